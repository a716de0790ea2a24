// Network transfer message: exact wire bytes, field order and refusal of
// impossible lengths.
#include "comms/KSNetMsg.h"

#include "ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using commstest::Bytes;

// The message isn't const because Serialize handles both directions and fills the object when the
// archive is loading.
Bytes Write(CKSNetMsg& msg)
{
    return commstest::Store([&](CArchive& ar) { msg.Serialize(ar); });
}

// The cause of the archive exception reading the bytes throws, or -1 when none.
int ReadCause(const Bytes& bytes, CKSNetMsg& msg)
{
    // MFC throws its exceptions as pointers, so they are caught that way. An exception of another
    // type passes through and fails the test.
    try {
        commstest::Load(bytes, [&](CArchive& ar) { msg.Serialize(ar); });
    } catch (CArchiveException* e) {
        // The cause must be read before Delete, which frees the exception object.
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    // The archive causes start at 0, so -1 can't be mistaken for one of them.
    return -1;
}

// A message with the given text and payload sizes and the head bytes before them.
Bytes Head(LONG closing, LONG code, LONG length)
{
    Bytes bytes;
    for (LONG v : {closing, code, length})
        commstest::PutLong(bytes, v);
    return bytes;
}

// Appends what stands between the text and the payload: 4 bytes of status, 8 of date and three
// 4-byte numbers, 24 in all. The parameters follow the order on the wire, with second ahead of
// first.
void PutTimeAndValues(Bytes& bytes, LONG compressed, LONG second, LONG first)
{
    commstest::PutLong(bytes, 0);  // time stamp status
    // The fraction .5 is exact in binary, so the value survives the trip through raw bytes without
    // rounding.
    double date = 46000.5;
    BYTE raw[8];
    std::memcpy(raw, &date, 8);
    bytes.insert(bytes.end(), raw, raw + 8);
    for (LONG v : {compressed, second, first})
        commstest::PutLong(bytes, v);
}

TEST(KSNetMsg, EmptyMessageIs39Bytes)
{
    CKSNetMsg msg;
    Bytes bytes = Write(msg);
    // 12 bytes of head, 1 for the text length, 12 of time stamp, 12 for the three numbers and 2
    // for the payload count.
    ASSERT_EQ(bytes.size(), 39u);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i >= 13 && i < 25)
            continue;  // the time stamp
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    }
}

TEST(KSNetMsg, LengthPrefixes)
{
    // Numbers are stored low byte first. A text of 300 is 0x012C, so a 0xFF mark is followed by 2C
    // 01. At 0xFFFE a text already needs the four-byte length, while a payload count of 0xFFFE
    // still fits in two bytes. 70000 is 0x00011170, written as 70 11 01 00 after the 0xFFFF mark.
    struct Case {
        const char* what;
        size_t textLength;
        size_t payloadLength;
        // The text length follows the 12-byte head. The payload count is at 12 + 1 + 12 + 12 = 37,
        // which holds while the text is empty.
        size_t prefixAt;  // where the prefix under test starts
        Bytes prefix;
    } cases[] = {
        {"short text", 254, 0, 12, {0xFE}},
        {"300-byte text", 300, 0, 12, {0xFF, 0x2C, 0x01}},
        {"65534-byte text", 0xFFFE, 0, 12, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {"small payload", 0, 0xFFFE, 37, {0xFE, 0xFF}},
        {"70000-byte payload", 0, 70000, 37, {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        CKSNetMsg msg;
        *msg.GetMessageA() = CString('x', static_cast<int>(c.textLength));
        msg.m_Payload.SetSize(static_cast<INT_PTR>(c.payloadLength));
        Bytes bytes = Write(msg);
        // This has to stop the test, because the iterators below would otherwise run past the end
        // of a short result.
        ASSERT_GE(bytes.size(), c.prefixAt + c.prefix.size()) << c.what;
        EXPECT_EQ(Bytes(bytes.begin() + c.prefixAt, bytes.begin() + c.prefixAt + c.prefix.size()), c.prefix)
            << c.what;
    }
}

TEST(KSNetMsg, ReadsTheValuesInTheirOwnPlaces)
{
    // The last number of the head is 5 while the payload has 2 bytes: m_nLength is a value of its
    // own, and neither reading nor writing adjusts it to the payload.
    Bytes bytes = Head(1, 42, 5);
    bytes.push_back(3);
    bytes.insert(bytes.end(), {'A', '.', 'Z'});
    // The two values differ, so swapping them on reading shows up at once. A swap made in both
    // directions would escape the round trip below.
    PutTimeAndValues(bytes, 1, 7, 3);  // written second, then first
    bytes.insert(bytes.end(), {0x02, 0x00, 0xAB, 0xCD});

    CKSNetMsg msg;
    ASSERT_EQ(ReadCause(bytes, msg), -1);
    EXPECT_TRUE(msg.IsClosing());
    EXPECT_TRUE(msg.IsCompressed());
    EXPECT_EQ(msg.m_nCode, 42);
    EXPECT_EQ(msg.m_nLength, 5);
    EXPECT_STREQ(*msg.GetMessageA(), "A.Z");
    EXPECT_EQ(msg.m_nFirst, 3);
    EXPECT_EQ(msg.m_nSecond, 7);
    EXPECT_DOUBLE_EQ(static_cast<double>(msg.GetTimeStamp()), 46000.5);
    ASSERT_EQ(msg.m_Payload.GetSize(), 2);
    EXPECT_EQ(msg.m_Payload[1], 0xCD);

    // This includes the time stamp, so writing must keep the one that was read and not set a new
    // one.
    EXPECT_EQ(Write(msg), bytes) << "written back byte for byte";
}

TEST(KSNetMsg, CopyAndRoundTrip)
{
    CKSNetMsg msg;
    msg.m_nFirst = 4;
    msg.m_nSecond = 12;
    msg.m_nCode = 9;
    msg.m_nLength = 70000;
    msg.SetCompressed(1);
    *msg.GetMessageA() = "DB0001.zdb";
    // The size is above 0xFFFE so that the round trip uses the long payload count.
    msg.m_Payload.SetSize(70000);
    msg.m_Payload[69999] = 0x5A;
    CKSNetMsg copy(msg);
    // Clearing the byte in the original after copying shows whether both share one buffer: the
    // copy must still send 0x5A.
    msg.m_Payload[69999] = 0;

    CKSNetMsg read;
    ASSERT_EQ(ReadCause(Write(copy), read), -1);
    EXPECT_FALSE(read.IsClosing());
    EXPECT_EQ(read.m_nFirst, 4);
    EXPECT_EQ(read.m_nSecond, 12);
    EXPECT_EQ(read.m_nLength, 70000);
    EXPECT_STREQ(*read.GetMessageA(), "DB0001.zdb");
    EXPECT_EQ(read.m_Payload.GetSize(), 70000);
    EXPECT_EQ(read.m_Payload[69999], 0x5A) << "the copy has its own payload";
    EXPECT_TRUE(read.GetTimeStamp() == copy.GetTimeStamp());

    // MFC looks the class up by name at run time, which works if the class is declared and
    // implemented for dynamic creation. The caller owns the new object.
    std::unique_ptr<CObject> created(CRuntimeClass::CreateObject("CKSNetMsg"));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->IsKindOf(RUNTIME_CLASS(CKSNetMsg)));
}

TEST(KSNetMsg, ImpossibleLengthsAreRefused)
{
    // The cause tells the two kinds of failure apart: generic means the length itself was refused,
    // endOfFile that it was accepted and the data ran out.
    struct Case {
        const char* what;
        Bytes bytes;
        int cause;
    } cases[] = {
        {"text over the ceiling", [] {
             Bytes b = Head(0, 1, 0);
             // The long form claims 0x7FFFFFFF characters and none follow. A reader that trusted
             // the number would try to make room for them first and then report endOfFile.
             b.insert(b.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
             return b;
         }(), CArchiveException::generic},
        {"payload over the ceiling", [] {
             Bytes b = Head(0, 1, 0);
             b.push_back(0);
             PutTimeAndValues(b, 0, 0, 0);
             b.insert(b.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
             return b;
         }(), CArchiveException::generic},
        {"payload cut short", [] {
             Bytes b = Head(0, 1, 0);
             b.push_back(0);
             PutTimeAndValues(b, 0, 0, 0);
             // The count says 16 bytes and a single one is there.
             b.insert(b.end(), {0x10, 0x00, 0x01});
             return b;
         }(), CArchiveException::endOfFile},
        {"head cut short", Bytes{0, 0, 0}, CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        CKSNetMsg msg;
        EXPECT_EQ(ReadCause(c.bytes, msg), c.cause) << c.what;
    }
}

}  // namespace
