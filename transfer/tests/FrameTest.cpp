// The frame layer against a scripted panel on a pseudo-terminal: the bytes the
// host sends, how each reply is judged, how often it is tried, and the commands
// the host may not send at all.
#include "PanelSimSupport.h"

#include "comms/ComBlock.h"
#include "comms/ComPort.h"
#include "registry/KSRegAccess.h"
#include "transfer/HostTransferProtocol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace {

using ByteList = std::vector<BYTE>;

// Appends the check byte, the XOR of all bytes after the start byte. For 0x10, 0x1B, 0xFF it is
// 0x1B ^ 0xFF = 0xE4; the leading 0x10 does not count.
ByteList WithCheck(ByteList frame)
{
    BYTE check = 0;
    for (size_t i = 1; i < frame.size(); ++i)
        check ^= frame[i];
    frame.push_back(check);
    return frame;
}

// The panel object with its frame layer open to the tests.
class FramePanel : public CHostTransferPanel {
public:
    using CHostTransferPanel::CHostTransferPanel;
    using CHostTransferPanel::ConstructHostMessage;
    using CHostTransferPanel::SendHostMessage;
    using CHostTransferPanel::SendHostPacket;
    using CHostTransferPanel::TransmitFrame;
};

// Answers each frame the host writes with what `reply` gives for it, and keeps
// every frame it saw.
class ScriptedPanel {
public:
    // The thread starts here and uses the other members at once, so m_thread has to stay the last
    // one declared. The pty is held by reference and must outlive this object.
    explicit ScriptedPanel(const PtyPair& pty) : m_pty(pty), m_thread([this] { Run(); }) {}
    ~ScriptedPanel()
    {
        // Run looks at the flag at least after each 20 ms poll, so the join is short. The thread
        // must be joined before its member is destroyed, or the program would terminate.
        m_stop = true;
        m_thread.join();
    }
    void SetReply(std::function<ByteList(const ByteList&)> reply)
    {
        // Run calls the function under the same lock, so the change takes effect between two
        // frames, never during one.
        std::lock_guard<std::mutex> lock(m_lock);
        m_reply = std::move(reply);
    }
    std::vector<ByteList> Seen()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Returns a copy, which the test can examine while the thread goes on recording.
        return m_seen;
    }
    void Forget()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_seen.clear();
    }

private:
    // Gathers bytes into frames by their length, not by a start byte, so it relies on the host
    // writing whole frames. One read may hold part of a frame or several; pending carries the rest
    // over to the next byte.
    void Run()
    {
        ByteList pending;
        while (!m_stop) {
            pollfd p{m_pty.Master(), POLLIN, 0};
            // A time-out or an error goes back to the loop condition, which is how a quiet line
            // still notices the stop.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            BYTE chunk[512];
            const ssize_t n = ::read(m_pty.Master(), chunk, sizeof chunk);
            for (ssize_t i = 0; i < n; ++i) {
                pending.push_back(chunk[i]);
                // Zero means the length is not known yet. Frames other than command 7 have 4
                // bytes: start, command, id, check. Command 7 adds a length byte and the data, so
                // a length of 3 needs 3 + 5 = 8 bytes.
                const size_t need = pending.size() < 2 ? 0 : pending[1] != 7 ? 4 : pending.size() < 4 ? 0 : pending[3] + 5u;
                if (need == 0 || pending.size() < need)
                    continue;
                ByteList reply;
                {
                    // The frame is recorded before its reply is sent, so once the host has a
                    // reply, Seen already includes the frame it answers. The reply function runs
                    // under this lock, so it must not call SetReply, Seen or Forget, which would
                    // deadlock.
                    std::lock_guard<std::mutex> lock(m_lock);
                    m_seen.push_back(pending);
                    if (m_reply)
                        reply = m_reply(pending);
                }
                // An empty reply, or no reply function at all, plays a silent panel.
                if (!reply.empty())
                    m_pty.Send(reply);
                pending.clear();
            }
        }
    }

    const PtyPair& m_pty;
    std::mutex m_lock;
    std::function<ByteList(const ByteList&)> m_reply;
    std::vector<ByteList> m_seen;
    // Atomic because the destructor sets it and the thread reads it without the lock.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Builds a real port and panel object on one end of a pseudo-terminal, with ScriptedPanel at the
// other. Tests set a reply, run an exchange and then compare its result with the frames the script
// saw.
class HostTransferFrameTest : public testing::Test {
protected:
    static constexpr int kCom = 6;
    // The scripted panel's reply may come late on a busy machine: the wait for a
    // reply that is due is long, and ends as soon as the reply is in.
    static constexpr DWORD kDueReplyMs = 30000;
    // What a test of a silent panel waits, on every try.
    static constexpr DWORD kSilenceMs = 100;

    void SetUp() override
    {
        ASSERT_TRUE(m_pty.Ok());
        // The port is opened by number, so the number must be tied to the pty's path before Open.
        RegisterPort(m_pty.SlavePath(), kCom);
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Host Transfer", "RTSControl",
                                   "RTSEnable");
        m_link = std::make_unique<CHostTransferProtocol>(1);
        // The link has timing properties of its own, apart from m_timing, which goes to the port
        // and the panel.
        m_link->GetTimingProperties().m_Timeout = kDueReplyMs;
        m_portSettings.m_wPortNumber = kCom;
        // This counts tries in all, not repeats after the first: the tests below see three frames
        // for a panel that never gives a good answer.
        m_timing.m_Retrys = 3;
        m_timing.m_Timeout = kDueReplyMs;
        m_port = std::make_unique<CComPort>(&m_portSettings, &m_flow, &m_timing, nullptr);
        ASSERT_EQ(m_port->Open(), 0u);
        ASSERT_EQ(m_port->Init(), 0u) << m_port->GetSettingsError();
        m_panel = std::make_unique<FramePanel>(7, m_port.get(), &m_timing, m_link.get());
        m_script = std::make_unique<ScriptedPanel>(m_pty);
    }
    // For a panel that never answers: each try waits out a short time-out.
    void ExpectSilence()
    {
        // The port and the panel were given a pointer to m_timing, so the change is made in place.
        // The port is already open with the long time-out, hence the second Init.
        m_timing.m_Timeout = kSilenceMs;
        ASSERT_EQ(m_port->Init(), 0u) << m_port->GetSettingsError();
    }

    void TearDown() override
    {
        // The script's thread goes first, as it still reads the pty. The panel goes before the
        // port is closed because it holds a plain pointer to it.
        m_script.reset();
        m_panel.reset();
        m_port->Close();
    }

    ScopedRegistry m_registry;
    PtyPair m_pty;
    std::unique_ptr<CHostTransferProtocol> m_link;
    // These three are declared before m_port, which is given their addresses, so they are
    // destroyed after it.
    CPortProperties m_portSettings;
    CFlowProperties m_flow;
    CTimingProperties m_timing;
    std::unique_ptr<CComPort> m_port;
    std::unique_ptr<FramePanel> m_panel;
    std::unique_ptr<ScriptedPanel> m_script;
};

TEST_F(HostTransferFrameTest, FramesCarryTheirBytesAndCheck)
{
    CByteArray data;
    Fill(data, {0x41, 0x10, 0xFF});
    struct Case {
        BYTE command;
        BYTE id;
        ByteList data;
        ByteList frame;
    };
    // The last two rows show that command 7 has a length byte even with no data, and that a 0x10
    // inside the data is sent as it is, not doubled. The last check is 7 ^ 7 ^ 3 ^ 0x41 ^ 0x10 ^
    // 0xFF = 0xAD.
    const std::vector<Case> cases{
        {0, 7, {}, {0x10, 0x00, 0x07, 0x07}},
        {6, 0, {}, {0x10, 0x06, 0x00, 0x06}},
        {27, 255, {}, {0x10, 0x1B, 0xFF, 0xE4}},
        {7, 7, {}, {0x10, 0x07, 0x07, 0x00, 0x00}},
        {7, 7, {0x41, 0x10, 0xFF}, {0x10, 0x07, 0x07, 0x03, 0x41, 0x10, 0xFF, 0xAD}},
    };
    for (const Case& c : cases) {
        CByteArray bytes;
        Fill(bytes, c.data);
        EXPECT_EQ(m_panel->ConstructHostMessage(c.command, c.id, &bytes), 0u);
        // The cast prints the command as a number; a BYTE would be streamed as a character.
        EXPECT_EQ(commstest::Of(m_panel->TransmitFrame()), c.frame) << int(c.command);
    }
}

TEST_F(HostTransferFrameTest, CommandsTheHostMayNotSendAreRefusedBeforeTheWire)
{
    for (int command : {10, 11, 12, 13, 14, 15, 19, 22, 23, 24, 28, 0x10 + 0x0C, 255}) {
        EXPECT_EQ(m_panel->ConstructHostMessage(static_cast<BYTE>(command), 7, nullptr), PROTOCOL_INTERNAL_ERROR)
            << command;
        // A refusal leaves no frame behind that a later send could put on the wire.
        EXPECT_TRUE(m_panel->TransmitFrame().IsEmpty());
    }
    // The limit is 251 data bytes, although a length byte could hold 252 as well.
    CByteArray full, tooLong;
    full.SetSize(251);
    tooLong.SetSize(252);
    m_script->SetReply([](const ByteList&) { return WithCheck({0x10, 0x10, 7}); });
    EXPECT_EQ(m_panel->SendHostPacket(&tooLong, 7), PROTOCOL_INTERNAL_ERROR);
    EXPECT_EQ(m_panel->SendHostPacket(&full, 7), 0u);
    const auto seen = m_script->Seen();
    // One frame seen means that the packet of 252 bytes never left the host. The other has 4 bytes
    // of header, 251 of data and 1 check byte, 256 in all.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].size(), 256u);
}

TEST_F(HostTransferFrameTest, RepliesAreJudgedByTheCommandSentAndRetriedOnlyWhereThatHelps)
{
    struct Case {
        const char* name;
        BYTE command;
        ByteList reply;  // without its check byte
        UINT result;
        size_t tries;
        char revision;
    };
    // The command decides which reply fits: 16, 17 and 20 want data, the others here an
    // acknowledge. A wrong panel, a negative acknowledge or "not supported" uses up all three
    // tries; a malformed or unfitting reply ends after one. In the revision reply the id comes
    // after the revision letter, and a reply from panel 8 must not change the stored revision.
    const std::vector<Case> cases{
        {"ack", 6, {0x10, 0x10, 7}, 0, 1, 'A'},
        {"revision reply", 6, {0x10, 0x1C, 'C', 7}, 0, 1, 'C'},
        {"revision reply from another panel", 6, {0x10, 0x1C, 'C', 8}, HT_WRONG_PANEL, 3, 'A'},
        {"ack from another panel", 6, {0x10, 0x10, 9}, HT_WRONG_PANEL, 3, 'A'},
        {"nak", 0, {0x10, 0x09, 7}, PROTOCOL_NAK_RECEIVED, 3, 'A'},
        {"not supported", 25, {0x10, 0x13, 7}, HT_NOT_SUPPORTED, 3, 'A'},
        {"unknown reply", 0, {0x10, 0x55, 7}, PROTOCOL_INVALID_FORMAT, 1, 'A'},
        {"bad start", 0, {0x11, 0x10, 7}, PROTOCOL_INVALID_FORMAT, 1, 'A'},
        {"data for an ack", 27, {0x10, 0x07, 7, 0}, PROTOCOL_INVALID_FORMAT, 1, 'A'},
        {"ack for data", 20, {0x10, 0x10, 7}, PROTOCOL_INVALID_FORMAT, 1, 'A'},
        {"nak for data", 16, {0x10, 0x09, 7}, PROTOCOL_NAK_RECEIVED, 3, 'A'},
        {"not supported for data", 17, {0x10, 0x13, 7}, HT_NOT_SUPPORTED, 3, 'A'},
        {"data", 20, {0x10, 0x07, 7, 2, 0xAB, 0xCD}, 0, 1, 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain acknowledge to command 6 resets the revision. Without it the 'C' of the second
        // case would still be there in the cases that expect 'A'.
        m_script->SetReply([](const ByteList&) { return WithCheck({0x10, 0x10, 7}); });
        m_panel->ConstructHostMessage(6, 7, nullptr);
        m_panel->SendHostMessage(7, FALSE);  // the revision back to 'A'
        const ByteList reply = WithCheck(c.reply);
        m_script->SetReply([reply](const ByteList&) { return reply; });
        // Forgets the reset exchange, so that the count below holds this case's tries alone.
        m_script->Forget();
        ASSERT_EQ(m_panel->ConstructHostMessage(c.command, 7, nullptr), 0u);
        EXPECT_EQ(m_panel->SendHostMessage(7, TRUE), c.result);
        EXPECT_EQ(m_script->Seen().size(), c.tries);
        EXPECT_EQ(m_panel->GetPanelRevision(), c.revision);
    }
}

TEST_F(HostTransferFrameTest, BadCheckByteEndsTheExchangeAtOnce)
{
    // The right check would be 0x10 ^ 7 = 0x17, so 0x00 is wrong while the rest of the reply is a
    // good acknowledge.
    m_script->SetReply([](const ByteList&) { return ByteList{0x10, 0x10, 7, 0x00}; });
    m_panel->ConstructHostMessage(0, 7, nullptr);
    EXPECT_EQ(m_panel->SendHostMessage(7, TRUE), PROTOCOL_CHECKSUM_ERROR);
    EXPECT_EQ(m_script->Seen().size(), 1u);
    int crc = 0;
    m_panel->GetNumberCRCErrors(crc);
    EXPECT_EQ(crc, 1);
}

TEST_F(HostTransferFrameTest, SilentPanelCostsEveryTryAndCountsThem)
{
    ASSERT_NO_FATAL_FAILURE(ExpectSilence());
    m_panel->ConstructHostMessage(6, 7, nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_panel->SendHostMessage(7, TRUE), PROTOCOL_TIMEOUT);
    // Three tries of 100 ms make 300; the bound of 290 leaves room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(290));
    EXPECT_EQ(m_script->Seen().size(), 3u);
    int retries = 0, timeouts = 0, errors = 0;
    m_panel->GetNumberOfRetries(retries);
    m_panel->GetNumberTimeoutErrors(timeouts);
    m_panel->GetNumberStandardErrors(errors);
    // Retries count the tries after the first, so three tries give two, while each of the three
    // adds a time-out and an error.
    EXPECT_EQ(retries, 2);
    EXPECT_EQ(timeouts, 3);
    EXPECT_EQ(errors, 3);
}

TEST_F(HostTransferFrameTest, ZeroRetriesStillMakesOneTry)
{
    ASSERT_NO_FATAL_FAILURE(ExpectSilence());
    // Set through the shared object after the panel was built. Zero still has to give one frame,
    // so the count has a floor of one.
    m_timing.m_Retrys = 0;
    m_panel->ConstructHostMessage(6, 7, nullptr);
    EXPECT_EQ(m_panel->SendHostMessage(7, TRUE), PROTOCOL_TIMEOUT);
    EXPECT_EQ(m_script->Seen().size(), 1u);
}

TEST_F(HostTransferFrameTest, CancelFlagStopsTheNextExchangeBeforeItIsSent)
{
    m_panel->SetCancelled(1);
    m_panel->ConstructHostMessage(6, 7, nullptr);
    EXPECT_EQ(m_panel->SendHostMessage(7, TRUE), HT_CANCELLED);
    EXPECT_TRUE(m_script->Seen().empty());
    // The refused exchange uses up the flag, so a cancel stops one exchange and the next can go
    // out again.
    EXPECT_EQ(m_panel->IsCancelled(), 0);
}

TEST_F(HostTransferFrameTest, AbortLeavesTheCancelFlagForTheNextExchange)
{
    // The id is echoed from the frame, so both frames of the abort get an acknowledge that fits.
    m_script->SetReply([](const ByteList& frame) { return WithCheck({0x10, 0x10, frame[2]}); });
    EXPECT_EQ(m_panel->AbortOperation(), 0u);
    EXPECT_EQ(m_script->Seen().size(), 2u);  // abort, terminate
    // The flag is still set after the abort, so this terminate is stopped before it is sent and
    // the count stays at 2.
    EXPECT_EQ(m_panel->TerminateHostLink(), HT_CANCELLED);
    EXPECT_EQ(m_script->Seen().size(), 2u);
}

TEST_F(HostTransferFrameTest, VersionReplyOfTheWrongLengthOrFormIsABadVersionReply)
{
    UINT v[6] = {};
    const auto version = [&] { return m_panel->GetVersionInfo(v[0], v[1], v[2], v[3], v[4], v[5]); };
    // A version reply must hold six bytes, one for each output. Five bytes with a good check, and
    // below an acknowledge in place of data, both end as HT_BAD_VERSION_REPLY.
    m_script->SetReply([](const ByteList&) { return WithCheck({0x10, 0x07, 7, 5, 1, 2, 3, 4, 5}); });
    EXPECT_EQ(version(), HT_BAD_VERSION_REPLY);
    m_script->SetReply([](const ByteList&) { return WithCheck({0x10, 0x10, 7}); });
    EXPECT_EQ(version(), HT_BAD_VERSION_REPLY);
    m_script->Forget();
    // The length is right here but the check is not: 7 ^ 7 ^ 6 ^ 1 ^ 2 ^ 3 ^ 4 ^ 5 ^ 6 is 1, not
    // 0. That is reported as a checksum error, not as a bad version reply.
    m_script->SetReply([](const ByteList&) { return ByteList{0x10, 0x07, 7, 6, 1, 2, 3, 4, 5, 6, 0}; });
    EXPECT_EQ(version(), PROTOCOL_CHECKSUM_ERROR);
    // The call can return before the script's thread has read the negative acknowledge, so the
    // test waits for the second frame.
    WaitUntil([&] { return m_script->Seen().size() >= 2; }, kDueReplyMs);
    const auto seen = m_script->Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], WithCheck({0x10, 0x09, 7}));  // the host's negative acknowledge
}

TEST_F(HostTransferFrameTest, ClockFrameCarriesTheLocalTimeFields)
{
    std::tm when{};
    when.tm_year = 2031 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 14;
    when.tm_min = 7;
    when.tm_sec = 9;
    when.tm_wday = 3;  // Wednesday
    CByteArray data;
    CHostTransferPanel::ClockData(when, data);
    // The order is hour, minute, second, day, month, century, year, weekday. tm counts months and
    // weekdays from 0 and the frame from 1, so 2 becomes 3 and Wednesday's 3 becomes 4. The year
    // 2031 is split into 20 and 31.
    EXPECT_EQ(commstest::Of(data), (ByteList{14, 7, 9, 5, 3, 20, 31, 4}));
}

// An upload whose panel names a file outside the folder is refused with a
// negative acknowledge, and nothing is written outside the folder.
TEST_F(HostTransferFrameTest, UploadRefusesNamesThatAreNotBare)
{
    TempFolder folder;
    // Covers a parent path, a subfolder, a drive prefix, a backslash and the bare parent name. The
    // last one has no separator at all: two dots in a row are enough for a refusal.
    for (const char* name : {"../escape.pro", "sub/a.pro", "C:a.pro", "a\\b.pro", "..", "a..b.pro"}) {
        SCOPED_TRACE(name);
        const std::string text(name);
        ByteList data{0x10, 0x07, 7, static_cast<BYTE>(text.size())};
        data.insert(data.end(), text.begin(), text.end());
        const ByteList nameFrame = WithCheck(data);
        // Command 18 asks for the upload and gets the name; anything else gets an acknowledge. The
        // frame is captured by value because the script's thread uses it.
        m_script->SetReply([nameFrame](const ByteList& frame) {
            return frame[1] == 18 ? nameFrame : WithCheck({0x10, 0x10, 7});
        });
        m_script->Forget();
        CString target(folder.Path().c_str());
        EXPECT_EQ(m_panel->UploadProtocol(&target, nullptr, nullptr), HT_FILE_ERROR);
        WaitUntil([&] { return m_script->Seen().size() >= 2; }, kDueReplyMs);
        const auto seen = m_script->Seen();
        // Exactly the request and the refusal: the host neither asks for the file's content nor
        // sends a terminate.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1], WithCheck({0x10, 0x09, 7}));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    // The name ../escape.pro would land beside the target folder, where the check for an empty
    // folder would not see it.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.Path()).parent_path() / "escape.pro"));
}

}  // namespace
