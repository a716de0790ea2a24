// Link statistics: derived rates, error counts and the frame log lines.
#include "comms/CommsStats.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

CByteArray Frame(std::initializer_list<BYTE> bytes)
{
    CByteArray frame;
    for (BYTE b : bytes)
        frame.Add(b);
    return frame;
}

TEST(CommsStats, RatesFromCounts)
{
    CCommsStats stats;
    // A block of 0 ms counts as a block but leaves the total time at zero, so the rates must come
    // out as 0 rather than divide by it.
    stats.AddBlockExecutionTime(0);
    EXPECT_EQ(stats.GetBlockCount(), 1u);
    EXPECT_EQ(stats.GetBlocksPerSecond(), 0u);
    EXPECT_EQ(stats.GetBytesPerSecond(), 0u);

    // Drops the zero-length block above; otherwise the block count below would be 5.
    stats.ClearAllStatistics();
    stats.AddBytesIn(600);
    EXPECT_EQ(stats.GetBytesPerSecond(), 0u) << "no time yet";
    for (DWORD ms : {500u, 500u, 700u, 300u})
        stats.AddBlockExecutionTime(ms);
    // 600 + 400 = 1000 bytes in 2000 ms is 500 per second. The four blocks give 2 per second and
    // an average of 500 ms.
    stats.AddBytesOut(400);  // 1000 bytes in and out
    EXPECT_EQ(stats.GetBlockCount(), 4u);
    EXPECT_EQ(stats.GetTotalBlockExecutionTime(), 2000u);
    EXPECT_EQ(stats.GetAverageBlockExecutionTime(), 500u);
    EXPECT_EQ(stats.GetBlocksPerSecond(), 2u);
    EXPECT_EQ(stats.GetBytesPerSecond(), 500u);

    stats.AddBlockExecutionTime(1000);  // 5 blocks in 3000 ms: 1.67 per second, truncated
    EXPECT_EQ(stats.GetBlocksPerSecond(), 1u);
    // 1000 bytes in 3000 ms is 333.3 per second, truncated like the block rate.
    EXPECT_EQ(stats.GetBytesPerSecond(), 333u);
}

TEST(CommsStats, ClearKeepsTheLog)
{
    CCommsStats stats;
    stats.ActivateCommsLog(TRUE);
    stats.IncrementRetryCount();
    stats.IncrementCRCErrors();
    stats.IncrementDeviceErrors();
    stats.IncrementStandardErrors();
    stats.SetLastError("Checksum error");
    // Of the four increments, only this one writes a log line while logging is active, hence the
    // count of 1 at the end. It also leaves the last error string as it was set.
    stats.IncrementTimeoutErrors();

    // The copy takes over the counters and the error text but not the log lines.
    CCommsStats copy(stats);
    EXPECT_EQ(copy.GetNumberOfRetries(), 1u);
    EXPECT_EQ(copy.GetNumberTimeoutErrors(), 1u);
    EXPECT_STREQ(copy.GetLastErrorString(), "Checksum error");
    EXPECT_EQ(copy.GetCommsLogCount(), 0) << "a copy starts with an empty log";

    stats.ClearAllStatistics();
    EXPECT_EQ(stats.GetNumberCRCErrors(), 0u);
    EXPECT_EQ(stats.GetNumberTimeoutErrors(), 0u);
    EXPECT_STREQ(stats.GetLastErrorString(), "");
    EXPECT_EQ(stats.GetCommsLogCount(), 1);
}

TEST(CommsStats, LogLines)
{
    // Every line starts with RX or TX. Hex form writes two digits and a space for each byte,
    // including the last. Text form shows 0x20 to 0x7E as characters and puts a dot for anything
    // else, so 20 7E 7F 80 becomes a space, a tilde and two dots.
    struct Case {
        bool hex;
        bool received;
        std::initializer_list<BYTE> bytes;
        const char* line;
    } cases[] = {
        {true, true, {0x0A, 0xFF, 0x41}, "RX0A FF 41 "},
        {false, true, {0x0A, 0xFF, 0x41}, "RX..A"},
        {false, false, {0x20, 0x7E, 0x7F, 0x80}, "TX ~.."},
        {true, false, {0x00}, "TX00 "},
    };
    for (const Case& c : cases) {
        CCommsStats stats;
        stats.ActivateCommsLog(TRUE);
        stats.LogAsHex(c.hex);
        stats.AddToCommsLog(Frame(c.bytes), c.received);
        CString line;
        stats.GetFromCommsLog(line);
        EXPECT_STREQ(line, c.line);
    }
}

TEST(CommsStats, LogOnlyWhileActive)
{
    CCommsStats stats;
    // While logging is off, neither a time-out nor a frame leaves a line, and switching it on
    // later does not bring them back.
    stats.IncrementTimeoutErrors();
    stats.AddToCommsLog(Frame({0x41}), TRUE);
    EXPECT_EQ(stats.GetCommsLogCount(), 0);

    stats.ActivateCommsLog(TRUE);
    stats.AddToCommsLog(Frame({}), TRUE);
    EXPECT_EQ(stats.GetCommsLogCount(), 0) << "an empty frame adds nothing";
    stats.AddToCommsLog(Frame({0x41}), FALSE);
    stats.IncrementTimeoutErrors();
    ASSERT_EQ(stats.GetCommsLogCount(), 2);
    CString line;
    // Lines come out oldest first: the sent frame, then the NR that stands for the time-out.
    stats.GetFromCommsLog(line);
    EXPECT_STREQ(line, "TXA");
    stats.GetFromCommsLog(line);
    EXPECT_STREQ(line, "NR");

    stats.AddToCommsLog(Frame({0x42}), TRUE);
    // Switching the log off also empties it, so the line just added is gone.
    stats.ActivateCommsLog(FALSE);
    EXPECT_EQ(stats.GetCommsLogCount(), 0);
    // With an empty log the caller's string is left untouched. A reader that reuses one string
    // cannot tell an old line from a new one.
    line = "kept";
    stats.GetFromCommsLog(line);
    EXPECT_STREQ(line, "kept");
}

TEST(CommsStats, ReceiveThreadAndReaderMeet)
{
    CCommsStats stats;
    stats.ActivateCommsLog(TRUE);
    // The receiver adds lines and byte counts while the main thread takes lines and adds block
    // times, so both change the same object at once. The log has to hold all lines not yet taken,
    // up to 2000 if the reader falls behind.
    std::thread receiver([&] {
        for (int i = 0; i < 2000; ++i) {
            stats.AddToCommsLog(Frame({0x41, 0x42}), TRUE);
            stats.AddBytesIn(2);
        }
    });
    int taken = 0;
    while (taken < 2000) {
        // A fresh string in each round, because an empty log leaves the string alone and a kept
        // one would be counted again.
        CString line;
        stats.GetFromCommsLog(line);
        if (!line.IsEmpty())
            ++taken;
        stats.AddBlockExecutionTime(1);
    }
    // The last AddBytesIn comes after the last log line, so the reader can have all 2000 lines
    // before the total is complete. The join must come before the check.
    receiver.join();
    EXPECT_EQ(stats.GetTotalBytesIn(), 4000u);
}

}  // namespace
