// Communication blocks: ids, status texts and counting, data decoding, offset
// pairs, the log line and the archive form.
#include "comms/ComBlock.h"
#include "comms/CommsStats.h"

#include "ArchiveBytes.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

using commstest::Array;
using commstest::Bytes;
using commstest::Of;

// Elements of this unit are two bytes long, as ElementsBySize checks.
const ProtocolBaseUnit kWord = static_cast<ProtocolBaseUnit>(4);
// With this unit the block type decides the element size.
const ProtocolBaseUnit kServerConfigured = static_cast<ProtocolBaseUnit>(7);

// The array ends with this function, so tests that read the block later also rely on SetBlockData
// having taken the bytes over.
CComBlock WithData(const Bytes& bytes)
{
    CComBlock block;
    CByteArray data = Array(bytes);
    block.SetBlockData(&data);
    return block;
}

TEST(ComBlock, IdsComeFromOneCounter)
{
    CComBlock a;
    CComBlock b;
    // Exactly one apart, which holds only while no other thread makes blocks; the second thread
    // therefore starts further down.
    EXPECT_EQ(b.GetBlockId(), a.GetBlockId() + 1);
    const DWORD before = a.GetBlockId();
    // Assignment copies the contents but not the identity: a gets a new number, neither its old
    // one nor b's.
    a = b;
    EXPECT_GT(a.GetBlockId(), b.GetBlockId());
    EXPECT_NE(a.GetBlockId(), before);

    // A set drops repeats, so two threads drawing 500 ids each must leave 1000 entries; a counter
    // that is not atomic could fall short.
    std::set<DWORD> ids;
    std::vector<DWORD> first(500), second(500);
    std::thread t([&] {
        for (DWORD& id : first)
            id = CComBlock().GetBlockId();
    });
    for (DWORD& id : second)
        id = CComBlock().GetBlockId();
    // The vector the thread fills may be read only after the join.
    t.join();
    ids.insert(first.begin(), first.end());
    ids.insert(second.begin(), second.end());
    EXPECT_EQ(ids.size(), 1000u) << "ids from two threads never repeat";
}

TEST(ComBlock, StatusTexts)
{
    // Known codes give their fixed text and others the fallback with the number in it. The text of
    // 2015 comes back with its placeholders unfilled.
    struct Case {
        DWORD code;
        const char* text;
    } cases[] = {
        {0, "No error"},
        {1000, "Unknown standard error, code  1000"},
        {1103, "Com port failed to hang up (drop RTS)"},
        {1203, "Net port, no poll ist defined"},
        {1405, "TCP/IP port, socket operation would block"},
        {2001, "Operation timed out"},
        {2013, "Internal Protocol error - call support."},
        {2015, "%s : Reported Win32 error code %d, message \"%s\""},
        {4242, "Unknown standard error, code  4242"},
        // The ports' own texts are no status texts.
        {3100, "Unknown standard error, code  3100"},
        {3203, "Unknown standard error, code  3203"},
        {3210, "Unknown standard error, code  3210"},
        {0xFFFFFFFFu - 10000u + 9101u, "Unknown standard error, code  4294966396"},  // + 10000 wraps to 9100
    };
    for (const Case& c : cases) {
        CComBlock block;
        // Without statistics the error is only stored in the block. An unknown code is kept as
        // given, whatever its text says.
        block.SetStandardErrorCode(c.code, nullptr);
        EXPECT_EQ(block.GetStandardErrorCode(), c.code);
        EXPECT_STREQ(*block.GetStandardErrorString(), c.text) << c.code;
    }
}

TEST(ComBlock, ErrorsAreCounted)
{
    CCommsStats stats;
    // Switched on before the first error, because the test also expects that error's log line.
    stats.ActivateCommsLog(TRUE);
    CComBlock block;
    block.SetStandardErrorCode(2001, &stats);
    EXPECT_EQ(stats.GetNumberStandardErrors(), 1u);
    EXPECT_EQ(stats.GetNumberTimeoutErrors(), 1u);
    EXPECT_EQ(stats.GetCommsLogCount(), 1) << "the time-out logs its NR line";
    EXPECT_STREQ(stats.GetLastErrorString(), "Operation timed out");

    // Each kind has its own counter besides the common one: after one time-out and one CRC error
    // the common count is 2.
    block.SetStandardErrorCode(2002, &stats);
    EXPECT_EQ(stats.GetNumberCRCErrors(), 1u);
    EXPECT_EQ(stats.GetNumberStandardErrors(), 2u);

    CString text("Illegal data address");
    // Device errors have a counter of their own, but share the last error text, which now replaces
    // that of the CRC error.
    block.SetDeviceError(2, &text, &stats);
    EXPECT_EQ(block.GetDeviceErrorCode(), 2u);
    EXPECT_STREQ(*block.GetDeviceErrorString(), "Illegal data address");
    EXPECT_EQ(stats.GetNumberDeviceErrors(), 1u);
    EXPECT_STREQ(stats.GetLastErrorString(), "Illegal data address");
}

TEST(ComBlock, ElementsBySize)
{
    CString table("Holding");
    CKSLocation offset;
    // Six bytes in words make three elements. Element n starts at byte 2n, so element 1 is {3, 4}.
    CComBlock words(&table, 0, &offset, kWord, 3, 3);
    CByteArray data = Array({1, 2, 3, 4, 5, 6});
    words.SetBlockData(&data);
    CByteArray out;
    for (DWORD n = 0; n < 3; ++n) {
        ASSERT_TRUE(words.GetBlockElement(n, out)) << n;
        EXPECT_EQ(Of(out), (Bytes{BYTE(2 * n + 1), BYTE(2 * n + 2)}));
    }
    // Element 3 would need bytes 6 and 7, which lie past the end.
    EXPECT_FALSE(words.GetBlockElement(3, out));

    struct Case {
        WORD blockType;
        DWORD size;
    } byType[] = {{2, 2}, {3, 4}, {4, 4}, {5, 8}, {8, 1}, {11, 1}, {17, 1}, {7, 2}, {99, 2}};
    // Eight bytes are just enough for the largest size in the table, type 5. Type 99 yields 2
    // bytes, the same as type 7.
    for (const Case& c : byType) {
        CComBlock block(&table, 0, &offset, kServerConfigured, 1, 1);
        block.SetBlockType(c.blockType);
        CByteArray eight = Array({0, 1, 2, 3, 4, 5, 6, 7});
        block.SetBlockData(&eight);
        ASSERT_TRUE(block.GetBlockElement(0, out)) << c.blockType;
        EXPECT_EQ(static_cast<DWORD>(out.GetSize()), c.size) << c.blockType;
    }

    CRemoteAddress first("D1", "D[N1D 0 to 9]", "");
    // This constructor takes the element size directly as its last argument, here 0.
    CComBlock sized(&first, 17, 2, 2, 0);
    sized.SetBlockData(&data);
    EXPECT_FALSE(sized.GetBlockElement(0, out)) << "an element size of 0 has no elements";
}

TEST(ComBlock, Segments)
{
    CByteArray out;
    // One bit per byte, packed lowest bit first, with both bounds included. Bytes 0 to 7 set bits
    // 0, 2, 3 and 7, which is 1 + 4 + 8 + 128 = 0x8D; bytes 8 and 9 give 0x03.
    CComBlock bits = WithData({1, 0, 1, 1, 0, 0, 0, 1, 1, 1});
    ASSERT_TRUE(bits.GetBlockBitSegment(0, 9, out));
    EXPECT_EQ(Of(out), (Bytes{0x8D, 0x03}));

    // Only the low half of each byte counts, and the first goes into the low half of the result: 2
    // and 4 make 0x42, and 6 is left alone as 0x06.
    CComBlock nibbles = WithData({0x12, 0x34, 0x56});
    ASSERT_TRUE(nibbles.GetBlockNibbleSegment(0, 2, out));
    EXPECT_EQ(Of(out), (Bytes{0x42, 0x06}));
    ASSERT_TRUE(nibbles.GetBlockSegment(1, 2, out));
    EXPECT_EQ(Of(out), (Bytes{0x34, 0x56}));
    // The last valid index is 2, so an end of 3 is refused as a whole and not cut short; a
    // negative start is refused too.
    EXPECT_FALSE(nibbles.GetBlockSegment(2, 3, out));
    EXPECT_FALSE(nibbles.GetBlockSegment(-1, 0, out));

    // Here the data is packed already. Bits 4 to 7 come from 0xF0 and bit 8 from 0x01, five ones
    // that move down to 0x1F. The two bytes end at bit 15, so an end of 16 fails.
    CComBlock packed = WithData({0xF0, 0x01});
    ASSERT_TRUE(packed.GetBlockPackedBitSegment(4, 8, out));
    EXPECT_EQ(Of(out), (Bytes{0x1F}));
    EXPECT_FALSE(packed.GetBlockPackedBitSegment(4, 16, out));
}

TEST(ComBlock, BadOrEmptyBlockRefusesEveryDataOperation)
{
    CComBlock bad = WithData({1, 2, 3, 4});
    bad.SetBlockBad();
    CComBlock empty;
    for (CComBlock* block : {&bad, &empty}) {
        // A marker byte: every refused call must leave the caller's array as it was.
        CByteArray out = Array({0xEE});
        EXPECT_FALSE(block->GetBlockData(out));
        EXPECT_FALSE(block->GetBlockElement(0, out));
        EXPECT_FALSE(block->GetBlockSegment(0, 0, out));
        EXPECT_FALSE(block->GetBlockBitSegment(0, 0, out));
        EXPECT_FALSE(block->GetBlockPackedBitSegment(0, 0, out));
        EXPECT_FALSE(block->GetBlockNibbleSegment(0, 0, out));
        EXPECT_EQ(Of(out), Bytes{0xEE});
    }
    // The bad mark only bars access; the data is still there once the block is good again.
    bad.SetBlockGood();
    CByteArray out;
    EXPECT_TRUE(bad.GetBlockData(out));
}

TEST(ComBlock, OffsetPairsInOrder)
{
    CComBlock block;
    int first = 0, second = 0;
    // Without pairs the call fails and sets both numbers to -1, overwriting the zeros.
    EXPECT_FALSE(block.GetNextOffsetPair(&first, &second));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -1);

    // Pairs added singly and as a list end up in one sequence, in the order they were added.
    block.AddNewOffsetPair(1, 2);
    CList<BitOffsetMapping*, BitOffsetMapping*> more;
    more.AddTail(new BitOffsetMapping{3, 4});
    block.AddOffsetPairs(&more);
    EXPECT_EQ(block.GetOffsetPairCount(), 2);

    struct Step {
        BOOL result;
        // The last step repeats the failure, to show that reading past the end does not start over
        // at the first pair.
        int first, second;
    } steps[] = {{TRUE, 1, 2}, {TRUE, 3, 4}, {FALSE, -1, -1}, {FALSE, -1, -1}};
    for (const Step& s : steps) {
        EXPECT_EQ(block.GetNextOffsetPair(&first, &second), s.result);
        EXPECT_EQ(first, s.first);
        EXPECT_EQ(second, s.second);
    }
    // Puts the reading position back to the first pair and keeps the pairs themselves.
    block.RecycleBlock();
    EXPECT_TRUE(block.GetNextOffsetPair(&first, &second));
    EXPECT_EQ(first, 1);

    // Copied after one pair has been read; the copy still holds both.
    CComBlock copy(block);
    EXPECT_EQ(copy.GetOffsetPairCount(), 2);
}

TEST(ComBlock, RecycleClearsTheOutcome)
{
    CComBlock block = WithData({1, 2});
    block.SetComTime(40);
    block.SetStandardErrorCode(2001, nullptr);
    block.SetBlockBad();
    // Clears the time, the error and the bad mark, but keeps the two data bytes. The status text
    // becomes empty, not the "No error" that setting code 0 gives.
    block.RecycleBlockLeaveData();
    EXPECT_EQ(block.GetComTime(), 0u);
    EXPECT_EQ(block.GetStandardErrorCode(), 0u);
    EXPECT_STREQ(*block.GetStandardErrorString(), "");
    EXPECT_TRUE(block.IsBlockGood());
    EXPECT_EQ(block.GetBufferSize(), 2);
    // The full recycle drops the data as well.
    block.RecycleBlock();
    EXPECT_EQ(block.GetBufferSize(), 0);
}

TEST(ComBlock, LogString)
{
    CRemoteAddress first("D100", "D[N3D 0 to 999]", "");
    // Four items but three points: the log line counts the points.
    CComBlock block(&first, 2, 4, 3, 2);
    EXPECT_STREQ(block.CreateLogString(), "Generated read block containing 3 point(s), starting at address D100");
    CByteArray data = Array({0, 0});
    // Filling the write buffer is what turns the read block into a write block. The device part
    // appears only once a device address is set.
    block.FillWriteBuffer(&data);
    CRemoteAddress device("7", "[N1D 0 to 9]", "");
    block.SetDeviceAddress(&device);
    EXPECT_STREQ(block.CreateLogString(),
                 "Generated write block containing 3 point(s), starting at address D100, device 7");
    // A blank start address yields no log line at all.
    CRemoteAddress blank(" ", "[]", "");
    CComBlock none(&blank, 2, 1, 1, 2);
    EXPECT_STREQ(none.CreateLogString(), "");
}

TEST(ComBlock, ArchiveRoundTrip)
{
    CString table("Holding");
    CKSLocation offset(7, TableOffsetRange{0, 255}, KSLocationDescriptor{1, RADIX_DECIMAL, 3, 1});
    // Nearly every setting below gets a value a fresh block is not expected to have, so that a
    // field lost in the archive shows up. The 4 is the item count and the 3 the point count.
    CComBlock written(&table, 5, &offset, kWord, 4, 3);
    CByteArray data = Array({9, 8, 7});
    written.FillWriteBuffer(&data);
    CByteArray encoded = Array({0x2A, 0x00});
    written.SetEncodedEDF(&encoded);
    written.SetBlockPriority(static_cast<BlockPriority>(5));
    written.DisableBlock();
    written.SetComTime(12);
    written.SetStandardErrorCode(2004, nullptr);
    CString deviceText("busy");
    written.SetDeviceError(3, &deviceText, nullptr);
    written.SetBlockBad();
    written.SetStringLength(10);
    written.SetBitOffset(4);
    written.SetBlockType(3);
    written.AddNewOffsetPair(1, 2);
    written.AddNewOffsetPair(3, 4);
    CRemoteAddress device("7", "[N1D 0 to 9]", "");
    written.SetDeviceAddress(&device);

    Bytes bytes = commstest::Store([&](CArchive& ar) { written.Serialize(ar); });
    CComBlock read;
    // Taken before loading, to show that reading an archive leaves the block's own id alone.
    const DWORD id = read.GetBlockId();
    commstest::Load(bytes, [&](CArchive& ar) { read.Serialize(ar); });

    EXPECT_EQ(read.GetBlockId(), id) << "the id is not archived";
    EXPECT_EQ(read.GetProtocolBaseUnit(), kWord);
    EXPECT_EQ(read.GetBlockType(), 3);
    EXPECT_EQ(read.GetReadOrWrite(), ReadOrWrite::Write);
    EXPECT_EQ(read.GetPriority(), static_cast<BlockPriority>(5));
    EXPECT_FALSE(read.IsBlockEnabled());
    EXPECT_EQ(read.GetComTime(), 12u);
    EXPECT_EQ(read.GetStandardErrorCode(), 2004u);
    EXPECT_STREQ(*read.GetStandardErrorString(), "Negative Acknowledge (NAK) received");
    EXPECT_EQ(read.GetDeviceErrorCode(), 3u);
    EXPECT_STREQ(*read.GetDeviceErrorString(), "busy");
    EXPECT_FALSE(read.IsBlockGood());
    EXPECT_EQ(read.GetItemCount(), 4u);
    EXPECT_EQ(read.GetPointCount(), 3u);
    EXPECT_STREQ(*read.GetTableName(), "Holding");
    EXPECT_EQ(read.GetPLCDeviceType(), 5);
    EXPECT_TRUE(*read.GetTableOffset() == offset);
    EXPECT_EQ(read.GetStringLength(), 10);
    EXPECT_EQ(read.GetBitOffset(), 4);
    EXPECT_STREQ(read.GetDeviceAddress()->GetAddress(), "7");
    EXPECT_EQ(Of(*read.GetEncodedEDF()), (Bytes{0x2A, 0x00}));
    // The pairs are written second number first (then the 2 encoded-address bytes
    // and their count end the archive), and come back in place.
    Bytes pairs;
    for (LONG v : {2, 1, 4, 3})
        commstest::PutLong(pairs, v);
    // The tail is 6 bytes, a 4-byte count and 2 encoded bytes. Before it lie two pairs of two
    // 4-byte numbers, 16 bytes.
    EXPECT_EQ(Bytes(bytes.end() - 6 - 16, bytes.end() - 6), pairs);
    // Storing the loaded block again must give the same bytes, which also covers archived fields
    // that have no check of their own above.
    Bytes again = commstest::Store([&](CArchive& ar) { read.Serialize(ar); });
    EXPECT_EQ(again, bytes);

    // The bad mark came back with the archive and would refuse the data calls that follow.
    read.SetBlockGood();
    CByteArray out;
    ASSERT_TRUE(read.GetBlockData(out));
    EXPECT_EQ(Of(out), (Bytes{9, 8, 7}));
    ASSERT_TRUE(read.GetBlockElement(0, out)) << "size from base unit survives";
    EXPECT_EQ(out.GetSize(), 2);
    int first = 0, second = 0;
    // The first pair reads as 1, 2 again although the archive holds 2, 1, and reading starts at
    // the front.
    ASSERT_TRUE(read.GetNextOffsetPair(&first, &second));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST(ComBlock, CorruptDataCountIsRefused)
{
    CComBlock written = WithData({1, 2, 3});
    Bytes bytes = commstest::Store([&](CArchive& ar) { written.Serialize(ar); });
    // The archive ends with the data count, the 3 data bytes, the pair count and the
    // encoded-address count; make the data count about 2 GB.
    const size_t at = bytes.size() - (4 + 3 + 4 + 4);
    // The count is stored lowest byte first, so index 3 is its top byte: 3 becomes 0x7F000003, or
    // 2130706435. That is still positive as a signed number, so a check for negative counts alone
    // would not catch it.
    bytes[at + 3] = 0x7F;
    CComBlock read;
    // Only an exception of the class library passes; one of another type would escape the helper
    // and fail the test.
    EXPECT_TRUE(commstest::ThrowsLibraryException(
        [&] { commstest::Load(bytes, [&](CArchive& ar) { read.Serialize(ar); }); }));
}

}  // namespace
