// CPanelWatcher and its announcement listener: watch counts, serial panels polled
// on fake links, announcements taken (from allowed senders only) and stops that end
// in bounded time.
#include "LinkFixture.h"
#include "transfer/HostTransferInterface.h"
#include "transfer/KSSockProtocol.h"
#include "transfer/PanelWatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
// How long a watcher thread may take to get to what a test waits for on a busy machine.
constexpr auto kEventDeadline = 60s;

// A link whose panels answer when the test says so; a ping can be made to hang.
class FakeLink : public CHostTransferInterface {
public:
    // The fixed answers below stand in for a port that is open and works; they keep no state, so
    // IsConnected is the one call whose result a test steers.
    UINT GetPanelFirmVersion(BYTE, UINT&, UINT&) override { return 0; }
    int IsPortOpen() override { return 1; }
    UINT SetPortSelection(const char*) override { return 0; }
    UINT ClosePortSelection() override { return 0; }
    // Returns 0 when the panel answers and 1 when it does not, so the name reads the other way
    // round from the result. The set of answering panels is read after the wait, so an Answer()
    // given during a hanging ping still decides that ping.
    UINT IsConnected(BYTE id) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The count goes up before the wait, so WaitForPings(1) returns when a ping has begun, not
        // when it has ended. StopsWhileAPingWaits depends on this to call the stop in the middle
        // of a ping.
        ++m_pings;
        m_cv.notify_all();
        // The wait gives up the lock, so Pings(), Answer() and SetPingTime() are not held up by a
        // hanging ping. With the default of 0 ms it returns at once.
        m_cv.wait_for(lock, m_pingTime);
        return m_answering.count(id) != 0 ? 0 : 1;
    }
    void Answer(BYTE id, bool answers)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (answers)
            m_answering.insert(id);
        else
            m_answering.erase(id);
    }
    void SetPingTime(std::chrono::milliseconds time)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pingTime = time;
    }
    int Pings()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_pings;
    }
    // The count runs from the link's construction, so a caller that wants a new ping must ask for
    // more than it has already seen. Returns false when the deadline passes first.
    bool WaitForPings(int count)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_cv.wait_for(lock, kEventDeadline, [&] { return m_pings >= count; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::set<BYTE> m_answering;
    std::chrono::milliseconds m_pingTime{0};
    int m_pings = 0;
};

// What the callbacks told, in order, as "slot:state".
class Reports {
public:
    // The slot is the panel id less one: panel 4 coming up is stored as "3:on". It runs on
    // whichever thread reports the change, hence the lock; user must point to a Reports that
    // outlives the registration's use.
    static bool Callback(BYTE slot, bool reachable, void* user)
    {
        auto* self = static_cast<Reports*>(user);
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_seen.push_back(std::to_string(slot) + (reachable ? ":on" : ":off"));
        self->m_cv.notify_all();
        return true;
    }
    // Counts reports since construction, not since the last call: after WaitFor(3), WaitFor(4)
    // waits for one more. Reports that are already there satisfy it without waiting.
    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_cv.wait_for(lock, kEventDeadline, [&] { return m_seen.size() >= count; });
    }
    bool WaitForReport(const std::string& report)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_cv.wait_for(
            lock, kEventDeadline, [&] { return std::find(m_seen.begin(), m_seen.end(), report) != m_seen.end(); });
    }
    // Hands out a copy made under the lock, so a test can compare it while the watcher thread may
    // still be adding reports.
    std::vector<std::string> Seen()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_seen;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::vector<std::string> m_seen;
};

// Sends one datagram from the given loopback address.
void Announce(const char* from, int port, const std::string& text)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    // The port stays 0, which lets the system choose one. The address is what matters, because the
    // listener judges a datagram by its sender.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    ::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(s, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(s);
}

// Gives each test a watcher on two fake links, with its listener on a free loopback port so that
// tests do not meet on the default port. The watcher is not started here; tests that need its
// threads call StartWatch themselves.
class Watcher : public testing::Test {
protected:
    Watcher() : m_watcher(&m_standard, &m_fast)
    {
        m_watcher.Listener().SetPort(FreeUdpPort());
        m_watcher.Listener().SetBindAddress(htonl(INADDR_LOOPBACK));
        m_watcher.SetSlotPause(1);
    }

    FakeLink m_standard;
    FakeLink m_fast;
    Reports m_reports;
    // Declared last so that it is destroyed first: it holds pointers to the two links, and
    // registrations point to m_reports, so these must still exist while it shuts down.
    CPanelWatcher m_watcher;
};

// Two registrations of one id need two removals. The third removal finds the count at 0 and must
// leave it there, since a WORD going below 0 would wrap to 65535 and make the panel look watched.
TEST_F(Watcher, CountsRegistrations)
{
    m_watcher.AddToWatch(5, &Reports::Callback, &m_reports, SWatch::SM_SERIAL);
    m_watcher.AddToWatch(5, &Reports::Callback, &m_reports, SWatch::SM_SERIAL);
    // After each removal: still watched, and the count.
    const std::vector<std::pair<bool, WORD>> afterRemoval{{true, 1}, {false, 0}, {false, 0}};
    for (const auto& [watched, count] : afterRemoval) {
        m_watcher.RemoveFromWatch(5);
        EXPECT_EQ(m_watcher.IsWatched(5), watched);
        EXPECT_EQ(m_watcher.GetRefCount(5), count);
    }
    EXPECT_EQ(m_watcher.GetWatchCount(), 0u);
    // The fixture gave the listener another port, yet this one still reads as the default: the two
    // settings are separate.
    EXPECT_EQ(m_watcher.GetSocketPort(), CPanelWatcher::kDefaultSocketPort);
}

// Callbacks may be null here because the watcher is not started and nothing is reported.
TEST_F(Watcher, ListsAvailableIds)
{
    m_watcher.AddToWatch(1, nullptr, nullptr, SWatch::SM_SERIAL);
    m_watcher.AddToWatch(3, nullptr, nullptr, SWatch::SM_SERIAL);
    EXPECT_EQ(m_watcher.GetAvailableId(), 2);
    CStringArray ids;
    // The id passed in is listed although it is watched, so of 255 ids just the watched 1 is
    // missing. That leaves 254 entries: index 0 holds "2", index 1 holds "3", and index 253 holds
    // "255".
    m_watcher.GetAllAvailableIds(ids, 3);
    ASSERT_EQ(ids.GetSize(), 254);
    EXPECT_STREQ(static_cast<const char*>(ids[0]), "2");
    EXPECT_STREQ(static_cast<const char*>(ids[1]), "3");
    EXPECT_STREQ(static_cast<const char*>(ids[2]), "4");
    EXPECT_STREQ(static_cast<const char*>(ids[253]), "255");
    // The counter is an int because a BYTE would wrap from 255 to 0 and the loop would not end.
    // Ids 1 and 3 are registered a second time, and with no id free the answer is 0, which is no
    // valid id.
    for (int id = 1; id <= 255; ++id)
        m_watcher.AddToWatch(static_cast<BYTE>(id), nullptr, nullptr, SWatch::SM_NETWORK);
    EXPECT_EQ(m_watcher.GetAvailableId(), 0);
}

TEST_F(Watcher, ReportsSerialPanelsComingAndGoing)
{
    m_standard.Answer(4, true);
    // Panel 9 answers on the fast link alone, so its "8:on" shows that the watch mode picks the
    // link that is pinged.
    m_fast.Answer(9, true);
    m_watcher.AddToWatch(4, &Reports::Callback, &m_reports, SWatch::SM_SERIAL);
    m_watcher.AddToWatch(9, &Reports::Callback, &m_reports, SWatch::SM_FAST_SERIAL);
    m_watcher.AddToWatch(6, &Reports::Callback, &m_reports, SWatch::SM_SERIAL);
    m_watcher.StartWatch();
    // Each wait fixes the order of the reports compared below: the first pass must have told about
    // slots 3, 5 and 8 before panel 4 goes silent, and that loss must be told before panel 6 is
    // registered again.
    ASSERT_TRUE(m_reports.WaitFor(3));
    m_standard.Answer(4, false);
    ASSERT_TRUE(m_reports.WaitFor(4));
    // A new registration reports the state again, changed or not.
    m_watcher.AddToWatch(6, &Reports::Callback, &m_reports, SWatch::SM_SERIAL);
    ASSERT_TRUE(m_reports.WaitFor(5));
    m_watcher.StopWatch();
    EXPECT_EQ(m_reports.Seen(), (std::vector<std::string>{"3:on", "5:off", "8:on", "3:off", "5:off"}));
    EXPECT_EQ(m_watcher.IsConnected(9), 1);
    EXPECT_EQ(m_watcher.IsConnected(4), 0);
}

TEST_F(Watcher, SuspendedWatcherNeitherPingsNorTakesAnnouncements)
{
    m_watcher.AddToWatch(4, &Reports::Callback, &m_reports, SWatch::SM_SERIAL);
    m_watcher.AddToWatch(12, &Reports::Callback, &m_reports, SWatch::SM_NETWORK);
    m_watcher.StartWatch();
    // Proves that the polling runs before it is suspended; otherwise a count that stands still
    // would show nothing.
    ASSERT_TRUE(m_standard.WaitForPings(1));
    m_watcher.SuspendWatch();
    // A pass over the slots takes more than 255 x 1 ms; after a pass the count holds.
    const int pings = m_standard.Pings() + 1;  // a ping may have been under way
    std::this_thread::sleep_for(600ms);
    EXPECT_LE(m_standard.Pings(), pings);
    auto info = std::make_unique<BC_INFO>();
    info->m_strIPAddress = "127.0.0.1";
    info->m_strText = "12";
    m_watcher.DetectedNet(std::move(info));
    CString address;
    // The result 1 says that this is a network slot, not that its address is known: the address
    // stays empty because the announcement came during the suspension.
    EXPECT_EQ(m_watcher.GetPanelsIPAddress(12, address), 1);
    EXPECT_TRUE(address.IsEmpty());
    m_watcher.ResumeWatch();
    // The count must pass the limit allowed during the suspension. If 5 pings were read, up to 6
    // were tolerated, so waiting for 7 needs at least one ping made after the resume.
    EXPECT_TRUE(m_standard.WaitForPings(pings + 1));
    m_watcher.StopWatch();
}

TEST_F(Watcher, AnnouncementsMarkNetworkPanels)
{
    m_watcher.AddToWatch(12, &Reports::Callback, &m_reports, SWatch::SM_NETWORK);
    struct Case {
        const char* text;
        const char* from;
        const char* address;  // the panel's address afterwards
    };
    // The rows run in order on one watcher, so a refused announcement is expected to leave the
    // address of the last accepted row. Refused are ids outside 1 to 255 and text with letters or
    // a sign; a line end after the number is accepted.
    const std::vector<Case> cases{
        {"12", "192.168.1.40", "192.168.1.40"},
        {"12", "192.168.1.41", "192.168.1.41"},  // moves, no second report
        {"0", "10.0.0.1", "192.168.1.41"},
        {"300", "10.0.0.1", "192.168.1.41"},
        {"abc", "10.0.0.1", "192.168.1.41"},
        {"12abc", "10.0.0.1", "192.168.1.41"},
        {"-12", "10.0.0.1", "192.168.1.41"},
        {"", "10.0.0.1", "192.168.1.41"},
        {"12\n", "192.168.1.42", "192.168.1.42"},
    };
    for (const Case& c : cases) {
        auto info = std::make_unique<BC_INFO>();
        info->m_strIPAddress = c.from;
        info->m_strText = c.text;
        // The result is 1 for refused texts too, so acceptance has to be read from the address.
        EXPECT_EQ(m_watcher.DetectedNet(std::move(info)), 1);
        CString address;
        EXPECT_EQ(m_watcher.GetPanelsIPAddress(12, address), 1);
        EXPECT_STREQ(static_cast<const char*>(address), c.address) << c.text;
    }
    // No wait is needed: the watcher was not started, and DetectedNet reports on the calling
    // thread. Two later changes of address add no report, because the panel was reachable all
    // along.
    EXPECT_EQ(m_reports.Seen(), std::vector<std::string>{"11:on"});
    EXPECT_EQ(m_watcher.IsConnected(12), 1);
    CString none;
    EXPECT_EQ(m_watcher.GetPanelsIPAddress(13, none), 0) << "a serial slot has no address";
}

// An address given for a command holds while the command holds the panel: another
// sender announcing the same id is logged and ignored; every change is logged.
TEST_F(Watcher, PinnedAddressIgnoresOtherAnnouncers)
{
    m_watcher.AddToWatch(3, &Reports::Callback, &m_reports, SWatch::SM_NETWORK);
    // Plays the listener's part by handing over an announcement directly, then returns the address
    // the watcher holds for panel 3 afterwards.
    const auto announce = [&](const char* from) {
        auto info = std::make_unique<BC_INFO>();
        info->m_strIPAddress = from;
        info->m_strText = "3";
        m_watcher.DetectedNet(std::move(info));
        CString address;
        m_watcher.GetPanelsIPAddress(3, address);
        return std::string(address.GetString());
    };
    ::setenv("KS_LOG_LEVEL", "3", 1);
    // Capturing starts before the pin because the pin itself writes the first expected line, the
    // change from none.
    testing::internal::CaptureStderr();
    m_watcher.PinAddress(3, "127.0.0.1");
    EXPECT_EQ(announce("127.0.0.9"), "127.0.0.1");
    EXPECT_EQ(announce("127.0.0.1"), "127.0.0.1");
    m_watcher.ReleaseAddress(3);
    EXPECT_EQ(announce("127.0.0.9"), "127.0.0.9");
    const std::string log = testing::internal::GetCapturedStderr();
    ::unsetenv("KS_LOG_LEVEL");
    EXPECT_NE(log.find("panel 3 address none -> 127.0.0.1"), std::string::npos) << log;
    EXPECT_NE(log.find("announcement of panel 3 from 127.0.0.9 ignored"), std::string::npos) << log;
    EXPECT_NE(log.find("panel 3 address 127.0.0.1 -> 127.0.0.9"), std::string::npos) << log;
}

TEST_F(Watcher, ListenerTakesAllowedSendersOnly)
{
    m_watcher.AddToWatch(7, &Reports::Callback, &m_reports, SWatch::SM_NETWORK);
    CSockListenThread& listener = m_watcher.Listener();
    ASSERT_TRUE(listener.Senders().Set("127.0.0.2, 127.0.5.0/24"));
    listener.SetWatcher(&m_watcher);
    // The test calls the listener on its own thread instead of starting one. This first call must
    // come before any Announce, since a datagram sent to a port nobody has bound is lost; once
    // bound, the socket keeps it until the next call.
    listener.ListenForMsg();  // binds the socket
    struct Case {
        const char* from;
        std::string text;
        // Tells whether the datagram passed the sender check and reached the watcher, which may
        // still refuse its text.
        int delivered;
        const char* address;
    };
    const std::vector<Case> cases{
        {"127.0.0.1", "7", 0, ""},
        {"127.0.0.3", "7", 0, ""},
        {"127.0.0.2", "abc", 1, ""},  // handed over, then ignored as no id
        {"127.0.0.2", std::string("7\0garbage", 9), 1, "127.0.0.2"},
        {"127.0.5.9", "7", 1, "127.0.5.9"},
        {"127.0.0.2", std::string(200, '7'), 1, "127.0.5.9"},  // cut at 80 bytes: no id
    };
    for (const Case& c : cases) {
        Announce(c.from, listener.GetPort(), c.text);
        EXPECT_EQ(listener.ListenForMsg(), c.delivered) << c.from << " " << c.text;
        CString address;
        m_watcher.GetPanelsIPAddress(7, address);
        EXPECT_STREQ(static_cast<const char*>(address), c.address) << c.from;
    }
    listener.StopListen();
}

TEST(AnnouncementSenders, ParsesLists)
{
    struct Case {
        const char* list;
        bool valid;
        std::vector<std::pair<const char*, bool>> senders;
    };
    const std::vector<Case> cases{
        {"10.0.0.0/8; 192.168.1.5", true, {{"10.1.2.3", true}, {"192.168.1.5", true}, {"192.168.1.6", false}}},
        {"*", true, {{"8.8.8.8", true}}},
        {"", true, {{"127.0.0.1", true}, {"127.9.9.9", true}, {"203.0.113.7", false}}},
        {"0.0.0.0/0", true, {{"203.0.113.7", true}}},
    };
    for (const Case& c : cases) {
        CAnnouncementSenders senders;
        ASSERT_EQ(senders.Set(c.list), c.valid) << c.list;
        for (const auto& [address, allowed] : c.senders)
            EXPECT_EQ(senders.Allows(inet_addr(address)), allowed) << c.list << " " << address;
    }
    CAnnouncementSenders senders;
    ASSERT_TRUE(senders.Set("10.0.0.1"));
    // A prefix above 32, a slash without a length and an address of three numbers are refused,
    // although inet_addr itself would take "1.2.3". Set must check the whole list before it
    // replaces the one in force.
    for (const char* bad : {"bogus", "10.0.0.1/33", "10.0.0.1/", "1.2.3"}) {
        EXPECT_FALSE(senders.Set(bad)) << bad;
        EXPECT_TRUE(senders.Allows(inet_addr("10.0.0.1"))) << "a bad list leaves the old one";
    }
}

// The watcher stops while a serial ping hangs: it waits for that ping and no longer.
TEST_F(Watcher, StopsWhileAPingWaits)
{
    m_standard.SetPingTime(400ms);
    m_watcher.AddToWatch(2, &Reports::Callback, &m_reports, SWatch::SM_SERIAL);
    m_watcher.StartWatch();
    ASSERT_TRUE(m_standard.WaitForPings(1));
    const auto started = Clock::now();
    m_watcher.StopWatch();
    // At most 400 ms of the ping are left when the stop begins; the rest of the limit is slack for
    // a busy machine.
    EXPECT_LT(Clock::now() - started, 1500ms);
    const size_t reported = m_reports.Seen().size();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(m_reports.Seen().size(), reported) << "no report after the stop";
}

// True once something holds the UDP port on loopback (a probe without SO_REUSEADDR
// cannot bind it then).
bool UdpPortHeld(int port)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Other bind errors do not count as held. errno is read before the close, which could
    // overwrite it.
    const bool held = ::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 && errno == EADDRINUSE;
    ::close(s);
    return held;
}

// The listener waits for datagrams in slices; a stop (the program's end) and the
// restart after a transfer end that wait at once instead of waiting it out.
TEST_F(Watcher, StopsAndRestartsWhileTheListenerWaits)
{
    CSockListenThread& listener = m_watcher.Listener();
    // The slice is far longer than the 30 s limits below, so a stop that merely waited for it to
    // run out would fail the test.
    listener.SetReceiveSlice(120000);
    // The first round restarts the listener and then stops it; the second starts the same watcher
    // again after that stop, so a full stop must leave it usable.
    for (const bool restart : {true, false}) {
        m_watcher.StartWatch();
        const auto waited = Clock::now() + kEventDeadline;
        // The listener binds on its own thread some time after StartWatch. Without this wait the
        // stop could come before the listener was receiving, and the test would pass without
        // trying the case.
        while (!UdpPortHeld(listener.GetPort()) && Clock::now() < waited)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(UdpPortHeld(listener.GetPort())) << "the listener never bound its port";
        const auto started = Clock::now();
        if (restart) {
            m_watcher.SuspendWatch();
            m_watcher.ResumeWatch();
            EXPECT_LT(Clock::now() - started, 30s) << "the restart waited out the receive slice";
            EXPECT_TRUE(listener.IsRunning());
        }
        m_watcher.StopWatch();
        EXPECT_LT(Clock::now() - started, 30s) << "the stop waited out the receive slice" << (restart ? " after a restart" : "");
        EXPECT_FALSE(listener.IsRunning());
    }
}

// panelsim on the network announces itself; the watcher learns its address and
// the TCP exchange reaches it there.
TEST_F(Watcher, FindsAnnouncingPanelsim)
{
    TempFolder folder;
    const int udpPort = FreeUdpPort();
    // Replaces the fixture's port, because the simulator must be told the same number to announce
    // to. It has to be set before StartWatch.
    m_watcher.Listener().SetPort(udpPort);
    m_watcher.AddToWatch(12, &Reports::Callback, &m_reports, SWatch::SM_NETWORK);
    m_watcher.StartWatch();
    PanelSim sim({"--id", "12", "--software", "4.2", "--announce", "127.0.0.1:" + std::to_string(udpPort),
                  "--announce-every", "100"},
                 folder.Path());
    ASSERT_TRUE(sim.Ready()) << sim.Line();
    // Before the first announcement a pass may have reported it unreachable.
    ASSERT_TRUE(m_reports.WaitForReport("11:on"));
    EXPECT_EQ(m_reports.Seen().back(), "11:on");
    CString address;
    ASSERT_EQ(m_watcher.GetPanelsIPAddress(12, address), 1);
    EXPECT_STREQ(static_cast<const char*>(address), "127.0.0.1");

    CKSSockProtocol host;
    // The announcement supplied the address; the TCP port comes from the simulator itself, because
    // the watcher is asked for an address alone.
    host.SetupConnection(address, sim.Port());
    host.SetReplyTimeout(2000);
    int major = 0, minor = 0;
    EXPECT_EQ(host.UploadSoftwareVersion(major, minor), 1);
    EXPECT_EQ(major, 4);
    EXPECT_EQ(minor, 2);
    const auto started = Clock::now();
    m_watcher.StopWatch();
    EXPECT_LT(Clock::now() - started, 1s);
}

// A panel that answers on a real serial link is reported; an absent one is not.
class WatcherOnSerialLink : public LinkFixture {};

TEST_F(WatcherOnSerialLink, ReportsTheAnsweringPanel)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--id", "3"}));
    // The constructor takes two links; both panels here are watched as SM_SERIAL, so the real link
    // does the work.
    FakeLink fast;
    CPanelWatcher watcher(m_link.get(), &fast);
    watcher.SetSlotPause(1);
    watcher.Listener().SetPort(FreeUdpPort());
    watcher.Listener().SetBindAddress(htonl(INADDR_LOOPBACK));
    Reports reports;
    watcher.AddToWatch(3, &Reports::Callback, &reports, SWatch::SM_SERIAL);
    watcher.AddToWatch(4, &Reports::Callback, &reports, SWatch::SM_SERIAL);
    watcher.StartWatch();
    ASSERT_TRUE(reports.WaitFor(2));
    watcher.StopWatch();
    // The simulator has id 3, so slot 2 comes up and slot 3, panel 4, stays silent on the same
    // line. The order follows the pass through the slots.
    EXPECT_EQ(reports.Seen(), (std::vector<std::string>{"2:on", "3:off"}));
}

}  // namespace
