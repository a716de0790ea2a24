// vantrel panel, device and screen run as programs: a project made from an empty
// one by a script, prepared and downloaded to the stand-in panel byte for byte; and
// every refusal one line on standard error with the project left as it was.
#include "PanelSimProcess.h"
#include "ProjectRecords.h"
#include "SampleFixture.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "records/KSScreenRec.h"

#include <algorithm>

namespace projectcommandstest {

std::string Vantrel() { return std::string(KS_TEST_BINARY_DIR) + "/bin/vantrel"; }

class ProjectCommandsTest : public SampleFixture {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(Vantrel()))
            GTEST_SKIP() << "vantrel is not built";
        SampleFixture::SetUp();
        // The sample stays closed: the commands open projects exclusively.
        KSDBDisconnectFromDatabase(m_db);
        // A pseudo-terminal has no RS-485 mode to toggle RTS with.
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Host Transfer", "RTSControl",
                                   "RTSEnable");
        m_project = m_work / "road.mdb";
    }

    // Runs vantrel to its end; its exit code, its output in m_out and m_err.
    int Run(const std::vector<std::string>& args)
    {
        const std::string out = m_work / "out.txt", err = m_work / "err.txt";
        std::vector<std::string> all{Vantrel()};
        all.insert(all.end(), args.begin(), args.end());
        const int code = WaitProgram(StartProgram(all, out, err));
        m_out = ReadWhole(out);
        m_err = ReadWhole(err);
        return code;
    }

    // The CSV point file of one point, as the point export writes it.
    std::string PointFile(const char* tag, const char* panel, const char* device, const char* address)
    {
        CKSPointRec point;
        point.m_TagName = tag;
        point.m_PanelName = panel;
        point.m_DeviceName = device;
        point.SetPanelType(EScreenType::eText40x8);
        point.SetDataType(CKSPointRec::e16Unsigned);
        point.SetAddress(address);
        point.m_Description = "Drive speed";
        CString line;
        point.GetExport(line);
        const std::string path = m_work / "points.csv";
        // The import passes the header line over.
        WriteWhole(path, std::string("Origin,Tagname,PanelName,Device name\r\n") + line.GetString() + "\r\n");
        return path;
    }

    std::string m_project;
    std::string m_out;
    std::string m_err;
};

// From an empty project to the panel: every file the preparation wrote arrives.
TEST_F(ProjectCommandsTest, AProjectMadeByAScriptReachesThePanelByteForByte)
{
    const std::vector<std::vector<std::string>> steps = {
        {"db", "create", m_project},
        {"panel", "add", m_project, "Road", "--type", "4", "--revision", "B"},
        {"device", "add", m_project, "Road", "Drive1", "--protocol", "Ossaret", "--port", "1", "--address", "1"},
        {"device", "add", m_project, "Road", "Plc", "--protocol", "ZEL V18P3, V52P, V96R", "--port", "2", "--address",
         "01", "--model", "2"},
        {"points", "import", m_project, PointFile("Speed", "Road", "Drive1", "F42")},
        {"screen", "add", m_project, "Road", "Main"},
        {"screen", "add", m_project, "Road", "Spare", "--number", "7"},
        {"screen", "rename", m_project, "Road", "Spare", "Settings"},
        {"prepare", m_project, "Road"},
    };
    for (const auto& step : steps)
        ASSERT_EQ(Run(step), 0) << step[0] << " " << step[1] << ": " << m_err;

    ASSERT_EQ(Run({"panel", "list", m_project}), 0) << m_err;
    EXPECT_EQ(m_out, "Panel\tType\tRevision\tPorts\tDevices\tScreens\tPoints\nRoad\t4\tB\t2\t2\t2\t30\n");
    ASSERT_EQ(Run({"device", "list", m_project}), 0) << m_err;
    EXPECT_EQ(m_out, "Panel\tPort\tProtocol\tDevice\tAddress\tModel\n"
                     "Road\t1\tOssaret\tDrive1\t1\t1\n"
                     "Road\t2\tZEL V18P3, V52P, V96R\tPlc\t01\t2\n");

    TempFolder panelFiles;
    PanelSim sim({"--software", "2.4", "--revision", "B"}, 5, panelFiles.Path(), std::string());
    ASSERT_TRUE(sim.Ready());
    ASSERT_EQ(Run({"download", m_project, "Road", "--port", "COM5"}), 0) << m_err;
    const int files = ExpectFilesArrived(m_work / "Road", std::string(panelFiles.Path()));
    EXPECT_GT(files, 4);
}

// A refusal is one line on standard error, a nonzero exit, and no change.
TEST_F(ProjectCommandsTest, ARefusalIsOneLineAndChangesNothing)
{
    ASSERT_EQ(Run({"db", "create", m_project}), 0);
    ASSERT_EQ(Run({"panel", "add", m_project, "Road", "--type", "8"}), 0) << m_err;
    ASSERT_EQ(Run({"screen", "add", m_project, "Road", "Main"}), 0) << m_err;
    const std::string before = AllRecords(m_project);
    const struct {
        std::vector<std::string> args;
        int exit;
        const char* line;
    } rows[] = {
        {{"panel", "add", m_project, "ROAD", "--type", "4"}, 1,
         "vantrel panel: the project has a panel 'Road' already\n"},
        {{"panel", "add", m_project, "Other", "--type", "12"}, 1,
         "vantrel panel: '12' is no panel type: the types are 0 to 10 (see 'vantrel panel types')\n"},
        {{"panel", "add", m_project, "Other", "--type", "4", "--revision", "C"}, 1,
         "vantrel panel: 'C' is no hardware revision: give A or B\n"},
        {{"panel", "add", m_project, "Other"}, 2,
         "vantrel panel: add needs the panel type: --type N (see 'vantrel panel --help')\n"},
        {{"panel", "remove", m_project, "Nowhere"}, 1, "vantrel panel: there is no panel 'Nowhere'\n"},
        {{"device", "add", m_project, "Road", "D1", "--protocol", "Quarnet", "--port", "1", "--address", "999"}, 1,
         nullptr},
        {{"device", "add", m_project, "Road", "D1", "--protocol", "Quarnet", "--port", "3", "--address", "1"}, 1,
         "vantrel device: the panel 'Road' has 0 ports: give a port from 1 to 1\n"},
        {{"device", "add", m_project, "Road", "D1", "--protocol", "Quarnet", "--address", "1"}, 2,
         "vantrel device: add needs --port (see 'vantrel device --help')\n"},
        {{"screen", "add", m_project, "Road", "main"}, 1, "vantrel screen: the panel 'Road' has a screen 'Main' already\n"},
        {{"screen", "add", m_project, "Road", "Next", "--number", "1"}, 1,
         "vantrel screen: the screen 'Main' of the panel 'Road' has the number 1 already\n"},
        {{"screen", "rename", m_project, "Road", "Gone", "New"}, 1,
         "vantrel screen: the panel 'Road' has no screen 'Gone'\n"},
        {{"screen", "remove", m_project, "Road", "Gone"}, 1, "vantrel screen: the panel 'Road' has no screen 'Gone'\n"},
        {{"screen", "shuffle", m_project}, 2, "vantrel screen: unknown action 'shuffle' (see 'vantrel screen --help')\n"},
        {{"panel", "list", m_work / "missing.mdb"}, 1, nullptr},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Run(row.args), row.exit) << row.args[0] << " " << row.args[1] << ": " << m_err;
        EXPECT_EQ(std::count(m_err.begin(), m_err.end(), '\n'), 1) << m_err;
        if (row.line) {
            EXPECT_EQ(m_err, row.line);
        }
        EXPECT_EQ(AllRecords(m_project), before) << m_err;
    }
}

TEST_F(ProjectCommandsTest, EveryCommandAnswersHelp)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"panel", "--help"}, {"panel", "add", "--help"}, {"device", "--help"},
          {"device", "list", "-h"}, {"screen", "--help"}, {"screen", "rename", "--help"}}) {
        EXPECT_EQ(Run(args), 0) << args[0];
        EXPECT_EQ(m_out.rfind("usage: vantrel " + args[0] + " ", 0), 0u) << m_out;
        EXPECT_TRUE(m_err.empty()) << m_err;
    }
    ASSERT_EQ(Run({"screen", "--help"}), 0);
    EXPECT_NE(m_out.find("screen print <project>"), std::string::npos) << m_out;
    ASSERT_EQ(Run({"panel", "types"}), 0);
    EXPECT_NE(m_out.find(" 8  graphic, 640 x 480 pixels\n"), std::string::npos) << m_out;
}

}  // namespace projectcommandstest
