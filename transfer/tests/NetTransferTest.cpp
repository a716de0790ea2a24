// The TCP exchange with panelsim on the network: versions, files down, both groups
// of files up, byte for byte.
#include "PanelSimSupport.h"
#include "transfer/KSSockProtocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

class NetTransfer : public testing::Test {
protected:
    // A reply that is due may take long on a busy machine; a test that waits for
    // silence (a group's end, a silent panel) gives a short time-out instead.
    static constexpr int kDueReplyMs = 20000;
    static constexpr int kSilenceMs = 300;

    void Start(const std::vector<std::string>& args, int replyTimeoutMs = kDueReplyMs)
    {
        m_sim = std::make_unique<PanelSim>(args, m_panel.Path());
        ASSERT_TRUE(m_sim->Ready()) << m_sim->Line();
        m_host.SetupConnection("127.0.0.1", m_sim->Port());
        m_host.SetReplyTimeout(replyTimeoutMs);
    }

    TempFolder m_panel;
    TempFolder m_local;
    std::unique_ptr<PanelSim> m_sim;
    CKSSockProtocol m_host;
};

TEST_F(NetTransfer, VersionRequestsAnswerEachVersion)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--software", "3.7", "--protocol", "2.5", "--database", "9.1"}));
    struct Case {
        const char* name;
        int (CKSSockProtocol::*ask)(int&, int&);
        int major;
        int minor;
    };
    const std::vector<Case> cases{
        {"software", &CKSSockProtocol::UploadSoftwareVersion, 3, 7},
        {"protocol", &CKSSockProtocol::UploadProtocolVersion, 2, 5},
        {"database", &CKSSockProtocol::UploadDatabaseVersion, 9, 1},
    };
    for (const Case& c : cases) {
        int major = -1, minor = -1;
        EXPECT_EQ((m_host.*c.ask)(major, minor), 1) << c.name;
        EXPECT_EQ(major, c.major) << c.name;
        EXPECT_EQ(minor, c.minor) << c.name;
    }
}

TEST_F(NetTransfer, DownloadedFilesArriveWhole)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    // Index files first, then the packed files, each in name order; one file is
    // larger than any single read of the socket.
    const std::vector<std::pair<std::string, size_t>> database{
        {"a.idx", 40}, {"b.idx", 0}, {"a.zdb", 300000}, {"b.zdb", 5000}};
    for (size_t i = 0; i < database.size(); ++i) {
        WriteWhole(m_local / database[i].first, Pattern(database[i].second, static_cast<int>(i)));
        EXPECT_EQ(m_host.DownLoadDatabase((m_local / database[i].first).c_str()), 1) << database[i].first;
    }
    WriteWhole(m_local / "panel.frm", Pattern(70000, 9));
    WriteWhole(m_local / "drivers.pro", Pattern(1234, 8));
    EXPECT_EQ(m_host.DownLoadFirmware((m_local / "panel.frm").c_str()), 1);
    EXPECT_EQ(m_host.DownLoadProtocols((m_local / "drivers.pro").c_str()), 1);
    EXPECT_EQ(m_host.DownLoadProtocols(CKSSockProtocol::kNoProtocolMark), 1);
    EXPECT_EQ(m_host.TerminateTransferMode(), 1);
    // The panel answers in order: once this reply is in, every file is kept.
    int major = 0, minor = 0;
    ASSERT_EQ(m_host.UploadSoftwareVersion(major, minor), 1);

    for (const char* name : {"a.idx", "b.idx", "a.zdb", "b.zdb", "panel.frm", "drivers.pro"})
        EXPECT_EQ(ReadWhole(m_panel / name), ReadWhole(m_local / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(m_panel / "qqqq"));
}

TEST_F(NetTransfer, UploadFetchesBothGroups)
{
    const std::vector<std::pair<std::string, size_t>> offered{
        {"unit.idx", 100}, {"unit.zdb", 200000}, {"drivers.pro", 3000}, {"other.pro", 0}};
    for (size_t i = 0; i < offered.size(); ++i)
        WriteWhole(m_panel / offered[i].first, Pattern(offered[i].second, static_cast<int>(i) + 20));
    WriteWhole(m_panel / "panel.frm", "not offered");
    // Each group ends by silence: long enough for a file on a busy machine.
    ASSERT_NO_FATAL_FAILURE(Start({}, 3000));

    EXPECT_EQ(m_host.UpLoadDatabase(m_local.Path().c_str()), 1);
    for (const auto& file : offered) {
        ASSERT_TRUE(std::filesystem::exists(m_local / file.first)) << file.first;
        EXPECT_EQ(ReadWhole(m_local / file.first), ReadWhole(m_panel / file.first)) << file.first;
    }
    EXPECT_FALSE(std::filesystem::exists(m_local / "panel.frm"));
}

TEST_F(NetTransfer, UploadFromAPanelWithoutFilesFails)
{
    ASSERT_NO_FATAL_FAILURE(Start({}, kSilenceMs));
    EXPECT_EQ(m_host.UpLoadDatabase(m_local.Path().c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_empty(m_local.Path()));
}

TEST_F(NetTransfer, SilentPanelEndsInTimeOut)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--net-silent"}, kSilenceMs));
    int major = 77, minor = 78;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(m_host.UploadSoftwareVersion(major, minor), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_EQ(major, 77);
    EXPECT_EQ(minor, 78);
    EXPECT_TRUE(m_host.IsConnected());
}

// A reply whose bytes stop coming for longer than the time-out ends there, and a
// cancel ends any wait.
TEST_F(NetTransfer, TrickleAndCancelEndTheWait)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--net-trickle", "1500"}, kSilenceMs));
    int major = 0, minor = 0;
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(m_host.UploadSoftwareVersion(major, minor), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_TRUE(m_host.ConnectionLost());

    m_sim.reset();
    ASSERT_NO_FATAL_FAILURE(Start({"--net-silent"}));
    m_host.SetReplyTimeout(30000);
    started = std::chrono::steady_clock::now();
    m_host.SetCancelCheck([&] { return std::chrono::steady_clock::now() - started > std::chrono::milliseconds(200); });
    EXPECT_EQ(m_host.UploadSoftwareVersion(major, minor), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    EXPECT_TRUE(m_host.Cancelled());
}

TEST_F(NetTransfer, ClosingMessageDropsTheConnection)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--net-close"}));
    int major = 0, minor = 0;
    EXPECT_EQ(m_host.UploadSoftwareVersion(major, minor), 0);
    EXPECT_FALSE(m_host.IsConnected());
    // The next send connects again.
    EXPECT_EQ(m_host.TerminateTransferMode(), 1);
    EXPECT_TRUE(m_host.IsConnected());
}

TEST_F(NetTransfer, RefusedConnectionIsReported)
{
    ASSERT_NO_FATAL_FAILURE(Start({"--net-refuse"}));
    EXPECT_EQ(m_host.TerminateTransferMode(), 0);
    EXPECT_FALSE(m_host.IsConnected());
}

}  // namespace
