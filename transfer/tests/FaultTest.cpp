// The faults panelsim injects, and what the link makes of each: the status code,
// after how many tries, and what the panel is told afterwards.
#include "LinkFixture.h"

#include "comms/ComBlock.h"

#include <functional>

namespace {

using Frames = std::vector<std::string>;

// `before`, then `frame` the given number of times.
Frames Repeat(const std::string& frame, int times, Frames before = {})
{
    for (int i = 0; i < times; ++i)
        before.push_back(frame);
    return before;
}

class HostTransferFaultTest : public LinkFixture {};

struct FaultCase {
    std::vector<std::string> args;
    std::function<UINT(CHostTransferProtocol&)> run;
    UINT result;
    Frames frames;
};

class HostTransferReplyFaultTest : public LinkFixture {
protected:
    // Each case on a panel of its own.
    void Check(const std::vector<FaultCase>& cases)
    {
        for (const FaultCase& c : cases) {
            SCOPED_TRACE(c.args[0] + " " + c.args[1]);
            std::vector<std::string> args{"--id", "7"};
            args.insert(args.end(), c.args.begin(), c.args.end());
            ASSERT_NO_FATAL_FAILURE(Start(args, 250));
            m_link->CreatePanel(7);
            EXPECT_EQ(c.run(*m_link), c.result);
            // A negative acknowledge goes without a reply; give it time to arrive.
            WaitUntil([&] { return HostFrames(Capture()).size() >= c.frames.size(); }, 1000);
            EXPECT_EQ(NewFrames(), c.frames);
            TearDown();
            m_seen = 0;
        }
    }
};

TEST_F(HostTransferReplyFaultTest, PingFaultsGiveTheirCodeAfterTheirTries)
{
    char revision = 0;
    const auto revisionOf = [&](CHostTransferProtocol& link) { return link.GetPanelRevision(7, revision); };
    ASSERT_NO_FATAL_FAILURE(Check({
        {{"--nak", "6"}, revisionOf, PROTOCOL_NAK_RECEIVED, Repeat("6@7", 3)},
        {{"--not-supported", "6"}, revisionOf, HT_NOT_SUPPORTED, Repeat("6@7", 3)},
        {{"--silent", "6"}, revisionOf, PROTOCOL_TIMEOUT, Repeat("6@7", 3)},
        {{"--wrong-id", "6"}, revisionOf, HT_WRONG_PANEL, Repeat("6@7", 3)},
        {{"--bad-check", "6"}, revisionOf, PROTOCOL_CHECKSUM_ERROR, {"6@7"}},
    }));
}

TEST_F(HostTransferReplyFaultTest, CommandFaultsGiveTheirCodeAfterTheirTries)
{
    CString text;
    ASSERT_NO_FATAL_FAILURE(Check({
        {{"--bad-check", "0"}, [](CHostTransferProtocol& link) { return link.SendModeExit(7); },
         PROTOCOL_CHECKSUM_ERROR, {"6@7", "0@7"}},
        {{"--not-supported", "25"}, [](CHostTransferProtocol& link) { return link.SendModeExit(7); },
         HT_NOT_SUPPORTED, Repeat("25@7", 3, {"6@7", "0@7"})},
        {{"--bad-check", "20"}, [&](CHostTransferProtocol& link) { return link.GetVersionInfo(7, text); },
         PROTOCOL_CHECKSUM_ERROR, {"6@7", "0@7", "20@7", "9@7"}},
        {{"--nak", "27"}, [](CHostTransferProtocol& link) { return link.SendEraseRequest(7); },
         PROTOCOL_NAK_RECEIVED, Repeat("27@7", 3, {"6@7", "0@7"})},
    }));
}

TEST_F(HostTransferReplyFaultTest, UploadFaultsAreAnsweredOrRetried)
{
    CString folder(m_host.Path().c_str());
    WriteWhole(m_panel / "a.pro", "content");
    const auto upload = [&](CHostTransferProtocol& link) { return link.UploadProtocol(7, &folder, nullptr, nullptr); };
    ASSERT_NO_FATAL_FAILURE(Check({
        {{"--bad-check", "18"}, upload, PROTOCOL_CHECKSUM_ERROR, {"6@7", "0@7", "18@7", "9@7"}},
        {{"--not-supported", "18"}, upload, HT_NOT_SUPPORTED, Repeat("18@7", 3, {"6@7", "0@7"})},
        {{"--bad-check", "16"}, upload, PROTOCOL_CHECKSUM_ERROR, {"6@7", "0@7", "18@7", "16@7", "9@7"}},
    }));
}

// The panel stops acknowledging in the middle of the second of three files: the
// frame's error after its tries, no end-of-transfer frame and no terminate; the
// panel keeps only the file it had whole.
TEST_F(HostTransferFaultTest, LostAcknowledgeEndsTheDownloadWithTheFramesError)
{
    for (const char* name : {"a.pro", "b.pro", "c.pro"})
        WriteWhole(m_host / name, Pattern(600, name[0]));
    ASSERT_NO_FATAL_FAILURE(Start({"--id", "7", "--lose-ack-after", "7"}, 100));
    ASSERT_NO_FATAL_FAILURE(Meet(7));
    CString folder(m_host.Path().c_str());
    EXPECT_EQ(m_link->DownloadProtocol(7, &folder, nullptr, nullptr), PROTOCOL_TIMEOUT);
    const Frames sent{"6@7", "0@7", "1@7", "7@7:5", "7@7:251", "7@7:251", "7@7:98", "7@7:0", "7@7:5", "7@7:251"};
    EXPECT_EQ(NewFrames(), Repeat("7@7:251", 3, sent));
    EXPECT_EQ(ReadWhole(m_panel / "a.pro"), ReadWhole(m_host / "a.pro"));
    EXPECT_FALSE(std::filesystem::exists(m_panel / "b.pro"));
    // The panel answers commands again, and drops the half file.
    EXPECT_EQ(m_link->IsConnected(7), 0u);
    EXPECT_FALSE(std::filesystem::exists(m_panel / "b.pro.part"));
}

TEST_F(HostTransferFaultTest, BootLoaderTakesFirmwareOnlyAtIdZero)
{
    WriteWhole(m_host / "panel.frm", Pattern(300, 3));
    ASSERT_NO_FATAL_FAILURE(Start({"--id", "7", "--boot-loader"}, 100));
    CString folder(m_host.Path().c_str());
    EXPECT_EQ(m_link->DownloadSoftware(0, &folder, nullptr, nullptr), 0u);
    EXPECT_EQ(NewFrames(), (Frames{"6@0", "0@0", "4@0", "7@0:9", "7@0:251", "7@0:49", "7@0:0", "7@0:0", "0@0"}));
    EXPECT_EQ(ReadWhole(m_panel / "panel.frm"), ReadWhole(m_host / "panel.frm"));

    // At its own id the panel is silent: the ping at 0 answers, but the terminate
    // and the ping that follow go to id 7.
    EXPECT_EQ(m_link->DownloadSoftware(7, &folder, nullptr, nullptr), PROTOCOL_TIMEOUT);
    EXPECT_EQ(NewFrames(), (Frames{"6@0", "0@7", "0@7", "0@7", "6@7"}));
}

TEST_F(HostTransferFaultTest, CancelThatCannotReachThePanelStopsItsNextExchange)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--id", "7", "--silent", "6"}, 100));
    CHostTransferPanel* panel = m_link->CreatePanel(7);
    EXPECT_EQ(m_link->CancelOperation(7), PROTOCOL_TIMEOUT);
    EXPECT_EQ(panel->IsCancelled(), 1);
    EXPECT_EQ(panel->TerminateHostLink(), HT_CANCELLED);
    EXPECT_EQ(NewFrames(), Repeat("6@7", 3));
}

}  // namespace
