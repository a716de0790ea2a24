// Each panel command of the link against panelsim: its result and the frames the
// panel saw, in order.
#include "LinkFixture.h"

#include "comms/ComBlock.h"

#include <functional>

namespace {

using Frames = std::vector<std::string>;

class HostTransferLinkOperationTest : public LinkFixture {};

// One link and one panel run through the whole table, so the order of the rows matters: the first
// needs panel 7 still unknown, the ping creates it, and "new id" moves the panel to 9 for the two
// rows after it.
TEST_F(HostTransferLinkOperationTest, CommandsReachThePanelInTheirOrder)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--id", "7", "--revision", "C", "--software", "4.2", "--protocol", "3.1", "--database", "2.5"}));
    CHostTransferProtocol& link = *m_link;
    char revision = 0;
    CString text;
    UINT major = 0, minor = 0;
    struct Case {
        const char* name;
        std::function<UINT()> run;
        UINT result;
        Frames frames;
    };
    // Once the panel is known, a row's frames open with the same two as a plain ping, and the
    // command's own frames follow. "revision" has none of its own, so it costs no more than a
    // ping.
    const std::vector<Case> cases{
        {"unknown panel", [&] { return link.SendModeExit(7); }, HT_UNKNOWN_PANEL, {}},
        {"ping", [&] { return link.IsConnected(7); }, 0, {"6@7", "0@7"}},
        {"revision", [&] { return link.GetPanelRevision(7, revision); }, 0, {"6@7", "0@7"}},
        {"version text", [&] { return link.GetVersionInfo(7, text); }, 0, {"6@7", "0@7", "20@7", "0@7"}},
        {"firmware version", [&] { return link.GetPanelFirmVersion(7, major, minor); }, 0, {"6@7", "0@7", "20@7", "0@7"}},
        {"clock", [&] { return link.SendClockPacket(7); }, 0, {"6@7", "0@7", "26@7", "7@7:8", "0@7"}},
        {"mode exit", [&] { return link.SendModeExit(7); }, 0, {"6@7", "0@7", "25@7"}},
        {"erase", [&] { return link.SendEraseRequest(7); }, 0, {"6@7", "0@7", "27@7", "0@7"}},
        {"cancel", [&] { return link.CancelOperation(7); }, 0, {"6@7", "0@7", "8@7", "0@7"}},
        {"protocol without file", [&] { return link.DownloadProtocolFile(7, nullptr, nullptr, nullptr); }, 0,
         {"6@7", "0@7", "21@7"}},
        {"new id", [&] { return link.ChangeSystemId(7, 9); }, 0, {"6@7", "0@7", "5@7", "7@7:1", "0@9"}},
        {"at the new id", [&] { return link.IsConnected(9); }, 0, {"6@9", "0@9"}},
        {"old id silent", [&] { return link.IsConnected(7); }, PROTOCOL_TIMEOUT, {"6@7"}},
    };
    // NewFrames hands out just what came since its last call, so it must run once per row; a row
    // that skipped it would leave its frames to the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), c.result);
        EXPECT_EQ(NewFrames(), c.frames);
    }
    // The lambdas captured these variables by reference, so they hold what the rows left behind;
    // "4.2" from the command line arrives split into 4 and 2.
    EXPECT_EQ(revision, 'C');
    EXPECT_STREQ(text, "Kestrine Fenwold Display\nSoftware Version: 4.2\nProtocol Version: 3.1\nDatabase Version: 2.5");
    EXPECT_EQ(major, 4u);
    EXPECT_EQ(minor, 2u);
}

TEST_F(HostTransferLinkOperationTest, RevisionReplyCarriesTheLetterBeforeTheId)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--id", "3", "--revision", "D"}));
    char revision = 0;
    // The link must know panel 3 first, or the revision request would end in HT_UNKNOWN_PANEL.
    ASSERT_EQ(m_link->IsConnected(3), 0u);
    EXPECT_EQ(m_link->GetPanelRevision(3, revision), 0u);
    EXPECT_EQ(revision, 'D');
    // 10 1C 'D' 03, check 1C ^ 44 ^ 03 = 5B
    EXPECT_EQ(PanelFrames(Capture()).front(), "10 1C 44 03 5B");
}

TEST_F(HostTransferLinkOperationTest, PanelIdSearchStopsAtTheFirstPanelThatAnswers)
{
    // Ids 0 and 1 have no panel and each must run into the time-out before the search moves on,
    // hence the short 100 ms.
    ASSERT_NO_FATAL_FAILURE(Start({"--id", "2"}, 100));
    BYTE found = 0xFF;
    EXPECT_EQ(m_link->AskPanelId(found), 0u);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(NewFrames(), (Frames{"6@0", "6@1", "6@2", "0@2"}));
}

TEST_F(HostTransferLinkOperationTest, PanelIdSearchTriesEveryIdOnceWhenNoneAnswers)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--id", "2", "--silent", "all"}, 50));
    BYTE found = 0xFF;
    EXPECT_EQ(m_link->AskPanelId(found), PROTOCOL_TIMEOUT);
    // 0xFF lies outside the ids searched, so finding it here shows that a failed search leaves the
    // caller's value alone.
    EXPECT_EQ(found, 0xFF);
    Frames pings;
    // Both ends count: ids 0 to 10 make 11 pings, and with none answered no "0@" frame follows.
    for (int id = 0; id <= 10; ++id)
        pings.push_back("6@" + std::to_string(id));
    EXPECT_EQ(NewFrames(), pings);
}

}  // namespace
