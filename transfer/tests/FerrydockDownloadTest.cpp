// Downloads of a prepared folder to panelsim: the order of the frames and of the
// reports, the files as the panel keeps them, and every way a download fails.
#include "RoadFixture.h"

#include <unistd.h>

namespace {

class DownloadTest : public RoadFixture {
protected:
    // Runs the download and checks every prepared file arrived unchanged.
    void ExpectFilesAtPanel(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            EXPECT_EQ(ReadWhole(m_panelFiles / name), ReadWhole(PanelFolder() + "/" + name)) << name;
    }
};

// The working directory of the process, for one scope (firmware is looked up there).
class ScopedDirectory {
public:
    explicit ScopedDirectory(const std::string& path) : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~ScopedDirectory() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

const std::string kPanelText = "Line1";

TEST_F(DownloadTest, TextPanelGetsProtocolsIndexesPackedFilesAndTheClock)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
    WriteWhole(PanelFolder() + "/Corran.pro", Pattern(700, 3));
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.4"}));
    const std::vector<std::string> prepared = PreparedFiles();

    EXPECT_EQ(Dock()->DownLoad(kId, m_base.Path().c_str(), 3), CFerrydock::EState::Completed);

    ExpectFilesAtPanel(prepared);
    // Pings and ends of transfer left out: the version, the protocol file, the
    // database files, the clock.
    std::vector<int> commands;
    for (int command : Commands())
        if (command != 6 && command != 0)
            commands.push_back(command);
    EXPECT_EQ(commands, (std::vector<int>{20, 1, 2, 26}));
    const std::vector<std::string> info = Texts(mtInformation);
    ASSERT_GE(info.size(), 4u);
    EXPECT_EQ(info.front(), "Checking target panel for firmware.");
    EXPECT_EQ(info[1], "Firmware found.");
    EXPECT_NE(std::find(info.begin(), info.end(), "Downloading the protocol to panel 'Line1', Id '1'"), info.end());
    EXPECT_NE(std::find(info.begin(), info.end(), "Downloading configuration to panel 'Line1', Id '1'"), info.end());
    EXPECT_EQ(info.back(), "Finished downloading to panel 'Line1', Id '1'");
    EXPECT_TRUE(Texts(mtError).empty());
    // One unit per protocol, index and packed file.
    EXPECT_EQ(m_range, static_cast<long>(prepared.size()));
}

TEST_F(DownloadTest, IndexFilesGoBeforePackedFiles)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.4"}));
    EXPECT_EQ(Dock()->DownLoad(kId, m_base.Path().c_str(), 3), CFerrydock::EState::Completed);
    std::vector<std::string> sent;
    for (const std::string& text : Texts(mtInformation))
        if (text.rfind("Downloading '", 0) == 0)
            sent.push_back(text.substr(text.find_last_of('/') + 1));
    ASSERT_FALSE(sent.empty());
    const auto firstPacked = std::find_if(sent.begin(), sent.end(), [](const std::string& s) {
        return s.find(".zdb") != std::string::npos;
    });
    EXPECT_TRUE(std::all_of(sent.begin(), firstPacked, [](const std::string& s) {
        return s.find(".IDX") != std::string::npos || s.find(".idx") != std::string::npos;
    }));
    EXPECT_TRUE(std::none_of(firstPacked, sent.end(), [](const std::string& s) {
        return s.find(".IDX") != std::string::npos || s.find(".idx") != std::string::npos;
    }));
}

TEST_F(DownloadTest, FirmwareIsSentOnlyWhenThePanelHasNone)
{
    struct Case {
        const char* software;
        int firmwareFrames;
        CFerrydock::EState result;
        const char* error;
    };
    const std::vector<Case> cases{
        {"0.0", 1, CFerrydock::EState::Completed, nullptr},
        {"2.4", 0, CFerrydock::EState::Completed, nullptr},
        {"2.3", 0, CFerrydock::EState::Failed,
         "Panel 'Line1' currently contains old software, the panel flash must be cleared before downloading."},
    };
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
    TempFolder firmwareFolder;
    WriteWhole(firmwareFolder / "MidA.frm", Pattern(3000, 5));
    ScopedDirectory here(firmwareFolder.Path());
    for (const Case& c : cases) {
        TearDown();
        m_reports.clear();
        std::filesystem::remove(m_work / "capture.txt");
        ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", c.software}));
        EXPECT_EQ(Dock()->DownLoad(kId, m_base.Path().c_str(), 3), c.result) << c.software;
        const std::vector<int> commands = Commands();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), 4), c.firmwareFrames) << c.software;
        if (c.firmwareFrames) {
            EXPECT_EQ(ReadWhole(m_panelFiles / "MidA.frm"), ReadWhole(firmwareFolder / "MidA.frm"));
            const auto firmware = std::find(commands.begin(), commands.end(), 4);
            EXPECT_LT(firmware - commands.begin(), std::find(commands.begin(), commands.end(), 1) - commands.begin());
        }
        if (c.error) {
            EXPECT_EQ(Texts(mtError), std::vector<std::string>{c.error});
            EXPECT_EQ(std::count(commands.begin(), commands.end(), 2), 0) << "nothing is sent";
            EXPECT_EQ(Texts(mtInformation).back(), "Aborted whilst processing panel 'Line1'");
        }
    }
}

TEST_F(DownloadTest, GraphicPanelGetsItsProtocolSetAndLeavesTransferMode)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(7));
    WriteWhole(PanelFolder() + "/Tessfold.pro", Pattern(500, 1));
    WriteWhole(PanelFolder() + "/CECorran.dll", Pattern(900, 2));
    WriteWhole(PanelFolder() + "/CEV18P3 and V52P.dll", Pattern(400, 4));
    WriteWhole(PanelFolder() + "/Protlog.txt", "Tessfold.pro\r\n../outside.pro\r\n");
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "1.0"}));

    EXPECT_EQ(Dock()->DownLoad(kId, m_base.Path().c_str(), 7), CFerrydock::EState::Completed);

    EXPECT_EQ(ReadWhole(PanelFolder() + "/ProtocolVersion.txt"),
              "MajorVersion = 0\r\nMinorVersion = 0\r\nTessfold.pro\r\n../outside.pro\r\n");
    for (const char* name : {"Tessfold.pro", "ProtocolVersion.txt", "CECorran.dll", "CEV18P3 and V52P.dll"})
        EXPECT_EQ(ReadWhole(m_panelFiles / name), ReadWhole(PanelFolder() + "/" + name)) << name;
    EXPECT_TRUE(std::filesystem::exists(PanelFolder() + "/protocols.dat"));
    EXPECT_FALSE(std::filesystem::exists(m_panelFiles / "protocols.dat"));
    const std::vector<int> commands = Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 21), 1) << "the set ends once";
    EXPECT_EQ(commands.back(), 25) << "mode exit last";
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 26), 0) << "no clock for a graphic panel";
    EXPECT_EQ(m_ui.Texts(), std::vector<CString>{"Sent kill packet to panel"});
}

TEST_F(DownloadTest, ClockFollowsTheOptionByteAndTheLink)
{
    struct Case {
        int panelType;
        BYTE option;
        int clocks;
    };
    const std::vector<Case> cases{{2, 0, 1}, {5, 0, 1}, {3, 2, 0}, {1, 0, 0}, {9, 0, 0}};
    for (const Case& c : cases) {
        TearDown();
        std::filesystem::remove_all(PanelFolder());
        std::filesystem::remove(m_work / "capture.txt");
        ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(c.panelType));
        m_panelRec.m_DisableBeeper = c.option;
        ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.5"}));
        EXPECT_EQ(Dock()->DownLoad(kId, m_base.Path().c_str(), c.panelType), CFerrydock::EState::Completed)
            << c.panelType;
        const std::vector<int> commands = Commands();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), 26), c.clocks) << c.panelType;
    }
}

TEST_F(DownloadTest, PanelOnTheHighSpeedLinkOnlyDownloadsWithoutClock)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(2));
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.4"}, true));
    EXPECT_EQ(Dock()->DownLoad(kId, m_base.Path().c_str(), 2), CFerrydock::EState::Completed);
    ExpectFilesAtPanel(PreparedFiles());
    const std::vector<int> commands = Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 26), 0);
}

TEST_F(DownloadTest, FaultsEndWithTheLinkTextAndTheAbortMessage)
{
    struct Case {
        std::vector<std::string> args;
        const char* error;  // null: no error text
    };
    const std::vector<Case> cases{
        {{"--nak", "2"}, "The panel has responded with a negative acknowledgement"},
        {{"--silent", "1"}, "The panel has failed to respond within the allowed timeout period"},
        {{"--lose-ack-after", "2"}, "The panel has failed to respond within the allowed timeout period"},
        {{"--boot-loader"}, "The panel has failed to respond within the allowed timeout period"},
        {{"--revision", "B"},
         "The connected panel has a different revsion hardware to the configured panel. Please change in the panel "
         "properties."},
    };
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
    for (const Case& c : cases) {
        TearDown();
        m_reports.clear();
        std::vector<std::string> args{"--software", "2.4"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_NO_FATAL_FAILURE(StartSerial(args));
        EXPECT_EQ(Dock()->DownLoad(kId, m_base.Path().c_str(), 3), CFerrydock::EState::Failed) << c.args[0];
        EXPECT_EQ(Texts(mtError), std::vector<std::string>{c.error}) << c.args[0];
        EXPECT_EQ(Texts(mtInformation).back(), "Aborted whilst processing panel 'Line1'") << c.args[0];
    }
}

TEST_F(DownloadTest, CancelAbortsThePanelWithoutAnErrorText)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.4"}));
    m_stopAtStep = 1;
    EXPECT_EQ(Dock()->DownLoad(kId, m_base.Path().c_str(), 3), CFerrydock::EState::Failed);
    EXPECT_TRUE(Texts(mtError).empty());
    EXPECT_EQ(Texts(mtInformation).back(), "Aborted whilst processing panel 'Line1'");
    const std::vector<int> commands = Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 8), 1) << "abort sent to the panel";
}

TEST_F(DownloadTest, WatcherIsSuspendedForTheWholeDownload)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(3));
    ASSERT_NO_FATAL_FAILURE(StartSerial({"--software", "2.4"}));
    EXPECT_EQ(Dock()->DownLoad(kId, m_base.Path().c_str(), 3), CFerrydock::EState::Completed);
    EXPECT_GT(m_reports.size(), 3u);
    EXPECT_EQ(m_notSuspended, 0) << "reports made while the watcher ran";
    EXPECT_FALSE(CFerrydock::m_auWatcher->IsSuspended());
    EXPECT_EQ(m_ui.WaitCursorDepth(), 0);
}

// ---- Over the network ----

TEST_F(DownloadTest, NetworkSendsIndexAndPackedFilesAndKeepsThemAsDatabaseDat)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(7));
    WriteWhole(PanelFolder() + "/Tessfold.pro", Pattern(500, 1));
    ASSERT_NO_FATAL_FAILURE(StartNetwork({"--software", "1.2"}));
    const std::vector<std::string> prepared = PreparedFiles();

    EXPECT_EQ(Dock()->DownLoad(kId, m_base.Path().c_str(), 7), CFerrydock::EState::Completed);

    for (const std::string& name : prepared) {
        if (name.find(".pro") != std::string::npos) {
            EXPECT_FALSE(std::filesystem::exists(m_panelFiles / name)) << "protocols do not go over the network";
            continue;
        }
        EXPECT_EQ(ReadWhole(m_panelFiles / name), ReadWhole(PanelFolder() + "/" + name)) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(PanelFolder() + "/Database.dat"));
    EXPECT_FALSE(std::filesystem::exists(m_panelFiles / "Database.dat"));
    EXPECT_EQ(m_range, 20);
    EXPECT_EQ(m_steps, 20);
    const std::vector<std::string> info = Texts(mtInformation);
    EXPECT_EQ(info.front(), "Checking target panel for firmware.");
    EXPECT_EQ(info[1], "Firmware found - version 1.2");
    EXPECT_EQ(info.back(), "Finished downloading to panel 'Line1', Id '1'");
}

// A slow but steady panel is waited for as long as it keeps taking bytes: a file
// that takes it longer than the reply time-out to read, and the wait for its end
// after the last one, are no failure.
TEST_F(DownloadTest, NetworkDownloadToASlowSteadyPanelCompletes)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(7));
    // 3 s at the panel's pace, twice the reply time-out of the fixture.
    WriteWhole(PanelFolder() + "/DB0020.zdb", Pattern(60000, 4));
    WriteWhole(PanelFolder() + "/DB0020.IDX", Pattern(8, 5));
    ASSERT_NO_FATAL_FAILURE(StartNetwork({"--software", "1.2", "--net-rate", "20000"}));
    EXPECT_EQ(Dock()->DownLoad(kId, m_base.Path().c_str(), 7), CFerrydock::EState::Completed);
    EXPECT_TRUE(Texts(mtError).empty());
    ExpectFilesAtPanel({"DB0020.zdb", "DB0020.IDX", "DB0000.zdb"});
}

TEST_F(DownloadTest, NetworkFaultsEndWithTheTimeoutText)
{
    struct Case {
        std::vector<std::string> args;
        bool announced;
        std::vector<std::string> errors;
    };
    const std::string timeout = "The panel has failed to respond within the allowed timeout period";
    const std::vector<Case> cases{
        {{"--net-refuse"}, true, {timeout}},
        {{"--net-silent"}, true, {timeout}},
        {{}, false, {}},
        // The panel closes after two of the six files: what went into the dead
        // connection never arrived.
        {{"--net-drop-after", "2"}, true, {timeout}},
        // A reply whose bytes come further apart than the time-out ends there.
        {{"--net-trickle", "4000"}, true, {timeout}},
    };
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(7));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("no announcement") : c.args[0]);
        TearDown();
        m_reports.clear();
        ASSERT_NO_FATAL_FAILURE(StartNetwork(c.args, c.announced));
        EXPECT_EQ(Dock()->DownLoad(kId, m_base.Path().c_str(), 7), CFerrydock::EState::Failed);
        EXPECT_EQ(Texts(mtError), c.errors);
        EXPECT_EQ(Texts(mtInformation).back(), "Aborted whilst processing panel 'Line1'");
    }
}

// The messages of a network download of the prepared folder: the version request,
// two for each index and packed file, and the end of the transfer mode.
int NetDownloadMessages(const std::vector<std::string>& prepared)
{
    const auto sent = std::count_if(prepared.begin(), prepared.end(), [](const std::string& name) {
        const std::string extension = std::filesystem::path(name).extension().string();
        return extension == ".IDX" || extension == ".zdb";
    });
    return 2 + 2 * static_cast<int>(sent);
}

// A panel that stops reading neither closes nor resets: what was sent may sit in
// its buffers unread, so the download never counts as finished, wherever it hung.
// Each point is a panel that took `hangAfter` messages and then read nothing more.
TEST_F(DownloadTest, NetworkDownloadToAPanelThatStopsReadingFails)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(7));
    const int messages = NetDownloadMessages(PreparedFiles());
    ASSERT_EQ(messages, 14);
    const std::vector<int> points{1, 2, messages / 2, messages - 1, messages};
    std::vector<std::unique_ptr<PanelSim>> panels;
    for (int hangAfter : points)
        panels.push_back(std::make_unique<PanelSim>(
            std::vector<std::string>{"--net-hang-after", std::to_string(hangAfter)}, m_panelFiles.Path()));
    // Every point ends by the time-out, kept short here.
    CFerrydock::SetNetReplyTimeout(400);
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE("hangs after message " + std::to_string(points[i]));
        TearDown();
        m_reports.clear();
        ASSERT_NO_FATAL_FAILURE(UseNetwork(std::move(panels[i])));
        EXPECT_EQ(Dock()->DownLoad(kId, m_base.Path().c_str(), 7), CFerrydock::EState::Failed);
        EXPECT_EQ(Texts(mtError), std::vector<std::string>{"The panel has failed to respond within the allowed "
                                                           "timeout period"});
        EXPECT_EQ(Texts(mtInformation).back(), "Aborted whilst processing panel 'Line1'");
    }
}

// A panel that drops the connection fails the download whatever the moment, also
// when the files went into the socket's buffer before the drop was seen. Each point
// is a panel that closes after reading `dropAfter` messages; the last one has read
// everything and ends as a panel does, which is a finished download.
TEST_F(DownloadTest, NetworkDownloadFailsWhereverThePanelDrops)
{
    ASSERT_NO_FATAL_FAILURE(WritePreparedFolder(7));
    const int messages = NetDownloadMessages(PreparedFiles());
    std::vector<std::unique_ptr<PanelSim>> panels;
    for (int dropAfter = 0; dropAfter <= messages; ++dropAfter)
        panels.push_back(std::make_unique<PanelSim>(
            std::vector<std::string>{"--net-drop-after-messages", std::to_string(dropAfter)}, m_panelFiles.Path()));
    for (int dropAfter = 0; dropAfter <= messages; ++dropAfter) {
        SCOPED_TRACE("drops after message " + std::to_string(dropAfter));
        const bool whole = dropAfter == messages;
        TearDown();
        m_reports.clear();
        // The panel that takes everything must be given time to say so on a busy
        // machine; the others fail at once or at the end of a short wait.
        CFerrydock::SetNetReplyTimeout(whole ? 30000 : 400);
        ASSERT_NO_FATAL_FAILURE(UseNetwork(std::move(panels[static_cast<size_t>(dropAfter)])));
        EXPECT_EQ(Dock()->DownLoad(kId, m_base.Path().c_str(), 7),
                  whole ? CFerrydock::EState::Completed : CFerrydock::EState::Failed);
        EXPECT_EQ(Texts(mtInformation).back(), whole ? "Finished downloading to panel 'Line1', Id '1'"
                                                     : "Aborted whilst processing panel 'Line1'");
    }
}

TEST(FirmwareName, ByPanelTypeAndRevision)
{
    const std::string here = std::filesystem::current_path().string() + "/";
    const std::vector<std::tuple<int, char, std::string>> cases{
        {0, 'A', "LowA.frm"}, {1, 'B', "LowB.frm"},  {2, 'A', "MidA.frm"},      {4, 'B', "MidB.frm"},
        {5, 'A', "TchA.frm"}, {8, 'B', "UppB.frm"},  {10, 'A', "UppA.frm"},     {9, 'B', "panel0009.frm"},
        {11, 'A', ""},        {-1, 'A', ""},
    };
    for (const auto& [type, revision, name] : cases) {
        CString path;
        CFerrydock::BuildFirmwareName(path, type, revision);
        EXPECT_EQ(path.GetString(), name.empty() ? std::string() : here + name) << type;
    }
}

}  // namespace
