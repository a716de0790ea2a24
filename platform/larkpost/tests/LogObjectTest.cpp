// CLogObject: the exact wire bytes, decoding of partial, joined and hostile streams.
#include "larkpost/LogObject.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the exact bytes of an encoded log record and how Decode judges input that is whole, cut
// short, joined or invalid. Sample supplies records with a fixed time, Encoded turns them into
// bytes, and AppendDouble helps build record heads by hand. Decode reports the bytes it consumed
// through its last argument, which lets a reader step from one record to the next.
std::vector<BYTE> Encoded(const CLogObject& record)
{
    std::vector<BYTE> bytes;
    record.Encode(bytes);
    return bytes;
}

CLogObject Sample(const char* message = "Hi", LONG level = 3, const char* application = "app")
{
    CLogObject record(message, level, application);
    // Noon on 1 January 2000 is 36526.5 days after 30 December 1899, a value a double holds
    // exactly, so the expected bytes are fixed.
    record.SetTime(COleDateTime(2000, 1, 1, 12, 0, 0));
    return record;
}

// Copies the double in the host's own byte order, without conversion.
void AppendDouble(std::vector<BYTE>& out, double value)
{
    BYTE raw[8];
    std::memcpy(raw, &value, 8);
    out.insert(out.end(), raw, raw + 8);
}

}  // namespace

TEST(LogObject, WireBytes)
{
    // The closing flag, then level 3 with its low byte first, then four zero bytes; the time
    // follows.
    std::vector<BYTE> want = {0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    AppendDouble(want, 36526.5);
    // Each string follows its length, message before application: 2 for "Hi", 3 for "app".
    want.insert(want.end(), {0x02, 'H', 'i', 0x03, 'a', 'p', 'p'});
    EXPECT_EQ(Encoded(Sample()), want);

    CLogObject closing("Exit Msg", 1, "Exit Msg");
    closing.SetClosing();
    EXPECT_EQ(Encoded(closing)[0], 0x01);
}

TEST(LogObject, RoundTripAndColumns)
{
    const auto bytes = Encoded(Sample("Pump 3 stopped", 7, "Ferrydock"));
    CLogObject back;
    size_t used = 0;
    ASSERT_EQ(CLogObject::Decode(bytes.data(), bytes.size(), back, used), CLogObject::DecodeResult::Complete);
    EXPECT_EQ(used, bytes.size());
    EXPECT_FALSE(back.IsClosing());
    EXPECT_STREQ(back.GetTimeString(), "01/01/2000 12:00:00");
    const struct {
        CLogObject::Column column;
        const char* text;
    } columns[] = {
        {CLogObject::Column::Date, "01/01/2000"},      {CLogObject::Column::Time, "12:00:00"},
        {CLogObject::Column::Level, "7"},              {CLogObject::Column::Application, "Ferrydock"},
        {CLogObject::Column::Message, "Pump 3 stopped"},
    };
    for (const auto& c : columns)
        EXPECT_STREQ(back.GetColumnText(c.column), c.text);
}

TEST(LogObject, EveryPrefixNeedsMore)
{
    const auto bytes = Encoded(Sample());
    // The sample takes 17 + 3 + 4 = 24 bytes, so n runs from 0, an empty buffer, to 23, one byte
    // short of complete.
    for (size_t n = 0; n < bytes.size(); ++n) {
        CLogObject record;
        // A nonzero start shows that Decode itself sets the count to 0 when it needs more.
        size_t used = 99;
        EXPECT_EQ(CLogObject::Decode(bytes.data(), n, record, used), CLogObject::DecodeResult::NeedMore) << n;
        EXPECT_EQ(used, 0u);
    }
}

TEST(LogObject, TwoRecordsInOneBuffer)
{
    auto bytes = Encoded(Sample("first"));
    const size_t firstSize = bytes.size();
    const auto second = Encoded(Sample("second"));
    bytes.insert(bytes.end(), second.begin(), second.end());
    CLogObject record;
    size_t used = 0;
    ASSERT_EQ(CLogObject::Decode(bytes.data(), bytes.size(), record, used), CLogObject::DecodeResult::Complete);
    EXPECT_EQ(used, firstSize);
    EXPECT_STREQ(record.GetMessage(), "first");
    // The offset and remaining size are computed from the first record's count before Decode
    // overwrites that same variable.
    ASSERT_EQ(CLogObject::Decode(bytes.data() + used, bytes.size() - used, record, used),
              CLogObject::DecodeResult::Complete);
    EXPECT_STREQ(record.GetMessage(), "second");
}

TEST(LogObject, HostileStreamsAreMalformed)
{
    // A valid head of 17 bytes, so that only the tail added to it can make a case malformed.
    std::vector<BYTE> header = {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    AppendDouble(header, 1.0);
    auto with = [&](std::vector<BYTE> tail) {
        std::vector<BYTE> bytes = header;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    std::vector<BYTE> badFlag = Encoded(Sample());
    badFlag[0] = 0x02;
    std::vector<BYTE> oversized = header;
    // The byte 0xFF announces a two-byte length, low byte first. The whole record comes to 17 + 3
    // + 65,533 + 1 = 65,554 bytes, over 65,536 although its message length is well formed.
    oversized.insert(oversized.end(), {0xFF, 0xFD, 0xFF});  // 65,533-byte message
    oversized.resize(oversized.size() + 0xFFFD, 'x');
    oversized.insert(oversized.end(), {0x00});

    // In the 4 GiB and 1 MiB cases the announced text never follows, so the length alone must
    // bring rejection; NeedMore would leave a reader waiting for it.
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"closing flag other than 0 or 1", badFlag},
        {"announced length of 4 GiB", with({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"announced length of 1 MiB", with({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x10, 0x00})},
        {"unicode marker", with({0xFF, 0xFE, 0xFF, 0x02})},
        {"record over 64 KiB", oversized},
    };
    for (const auto& c : cases) {
        CLogObject record;
        size_t used = 0;
        EXPECT_EQ(CLogObject::Decode(c.bytes.data(), c.bytes.size(), record, used),
                  CLogObject::DecodeResult::Malformed)
            << c.what;
    }
}

TEST(LogObject, IncompleteRecordBeyondTheLimitIsMalformed)
{
    // A sender that announces a 65,530-byte message and sends it slowly is waited
    // for only until the bytes pass the record limit.
    std::vector<BYTE> bytes = {0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    AppendDouble(bytes, 1.0);
    bytes.insert(bytes.end(), {0xFF, 0xFA, 0xFF});
    CLogObject record;
    size_t used = 0;
    EXPECT_EQ(CLogObject::Decode(bytes.data(), bytes.size(), record, used), CLogObject::DecodeResult::NeedMore);
    // Grows the same unfinished record from 20 bytes to one past the limit, which turns the answer
    // from NeedMore to Malformed.
    bytes.resize(CLogObject::kMaxRecordBytes + 1, 'x');
    EXPECT_EQ(CLogObject::Decode(bytes.data(), bytes.size(), record, used), CLogObject::DecodeResult::Malformed);
}
