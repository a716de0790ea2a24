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

// Runs the built vantrel program as a separate process and checks its exit code, both output
// streams and the project it leaves behind. Run replaces m_out and m_err, so what a test expects
// of a command's output has to be checked before the next Run. The refusal tests work alike: a few
// commands build a project, AllRecords takes a snapshot, and a table of bad commands is run, each
// row checked for its exit code, a single line on standard error and an unchanged snapshot. Two
// tests also read the result through the record classes, on a connection of their own that is
// closed again.
std::string Vantrel() { return std::string(KS_TEST_BINARY_DIR) + "/bin/vantrel"; }

// Fixture for tests that work through the command line alone. It adds to the sample fixture the
// path of a project of its own and the texts of the last run; a test makes the project itself,
// usually with 'db create' as its first command.
class ProjectCommandsTest : public SampleFixture {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once and keeps the test body from running, so a build
        // without the program reports these tests as skipped and not as failed.
        if (!std::filesystem::exists(Vantrel()))
            GTEST_SKIP() << "vantrel is not built";
        SampleFixture::SetUp();
        // The sample stays closed: the commands open projects exclusively.
        KSDBDisconnectFromDatabase(m_db);
        // A pseudo-terminal has no RS-485 mode to toggle RTS with.
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Host Transfer", "RTSControl",
                                   "RTSEnable");
        // Just the path is set here. No file is made, so that 'db create' can be tested on a name
        // that is still free.
        m_project = m_work / "road.mdb";
    }

    // Runs vantrel to its end; its exit code, its output in m_out and m_err.
    int Run(const std::vector<std::string>& args)
    {
        // Both names are fixed within the work folder and used again by the next run.
        const std::string out = m_work / "out.txt", err = m_work / "err.txt";
        // The program's path goes first and the arguments follow, each a string of its own. Names
        // with a space, a tab, a line break or bytes that are no UTF-8 can therefore be handed
        // over as they are.
        std::vector<std::string> all{Vantrel()};
        all.insert(all.end(), args.begin(), args.end());
        // The files are read after the program has ended; read earlier, they could hold just part
        // of what it prints.
        const int code = WaitProgram(StartProgram(all, out, err));
        m_out = ReadWhole(out);
        m_err = ReadWhole(err);
        return code;
    }

    // The CSV point file of one point, as the point export writes it.
    std::string PointFile(const char* tag, const char* panel, const char* device, const char* address)
    {
        // The record itself formats the line, so the file follows the export's columns without the
        // test spelling them out. The 40 x 8 text display set below is panel type 4, the type the
        // script test gives its panel.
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
        // The path is the same on each call, so a test that needs two point files has to import
        // the first before it makes the second.
        const std::string path = m_work / "points.csv";
        // The import passes the header line over.
        WriteWhole(path, std::string("Origin,Tagname,PanelName,Device name\r\n") + line.GetString() + "\r\n");
        return path;
    }

    // Path of the project under test, inside the fixture's work folder.
    std::string m_project;
    // Standard output of the last Run, replaced by the next one.
    std::string m_out;
    // Standard error of the last Run, replaced by the next one; the refusal tests expect exactly
    // one line here.
    std::string m_err;
};

// From an empty project to the panel: every file the preparation wrote arrives.
TEST_F(ProjectCommandsTest, AProjectMadeByAScriptReachesThePanelByteForByte)
{
    // The order counts: the panel comes before its devices and screens, and the device before the
    // point that names it. PointFile is called while this table is being built, so the CSV file is
    // there before the first command runs. Spare is added with number 7 and then renamed, so the
    // prepared panel has been through both.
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
    // ASSERT ends the test at the first step that fails, as the later steps build on the earlier
    // ones and would just fail for the same reason.
    for (const auto& step : steps)
        ASSERT_EQ(Run(step), 0) << step[0] << " " << step[1] << ": " << m_err;

    // The 30 points are the 29 system points that a panel of type 4 starts with and the imported
    // Speed. The two ports were made by the two devices, one each.
    ASSERT_EQ(Run({"panel", "list", m_project}), 0) << m_err;
    EXPECT_EQ(m_out, "Panel\tType\tRevision\tPorts\tDevices\tScreens\tPoints\nRoad\t4\tB\t2\t2\t2\t30\n");
    // Drive1 was added without --model and is listed with model 1. The address 01 of Plc keeps its
    // leading zero, so an address is handled as text and not as a number.
    ASSERT_EQ(Run({"device", "list", m_project}), 0) << m_err;
    EXPECT_EQ(m_out, "Panel\tPort\tProtocol\tDevice\tAddress\tModel\n"
                     "Road\t1\tOssaret\tDrive1\t1\t1\n"
                     "Road\t2\tZEL V18P3, V52P, V96R\tPlc\t01\t2\n");

    // Declared before the simulator and so destroyed after it: the folder is there for as long as
    // the simulator may write to it.
    TempFolder panelFiles;
    // The revision is the one the panel was added with, and the 5 belongs to the COM5 of the
    // download below; change them together.
    PanelSim sim({"--software", "2.4", "--revision", "B"}, 5, panelFiles.Path(), std::string());
    // The download may start once the simulator is ready, or it would find nobody answering at the
    // port.
    ASSERT_TRUE(sim.Ready());
    ASSERT_EQ(Run({"download", m_project, "Road", "--port", "COM5"}), 0) << m_err;
    // Prepare was given no folder, and its files are looked for in a folder named after the panel
    // next to the project.
    const int files = ExpectFilesArrived(m_work / "Road", std::string(panelFiles.Path()));
    // Without a lower bound the comparison would also pass on a folder with no files in it.
    EXPECT_GT(files, 4);
}

// A refusal is one line on standard error, a nonzero exit, and no change.
TEST_F(ProjectCommandsTest, ARefusalIsOneLineAndChangesNothing)
{
    // The rows below lean on this project: 'ROAD' and 'main' clash with its names although the
    // case differs, and number 1 is taken because Main got it without asking for one.
    ASSERT_EQ(Run({"db", "create", m_project}), 0);
    ASSERT_EQ(Run({"panel", "add", m_project, "Road", "--type", "8"}), 0) << m_err;
    ASSERT_EQ(Run({"screen", "add", m_project, "Road", "Main"}), 0) << m_err;
    const std::string before = AllRecords(m_project);
    // Exit code 1 stands for a command that was understood but refused, such as an unknown panel
    // or a bad value; 2 for a command line that is itself wrong, such as a missing option or an
    // unknown action. A null line leaves the wording open while the other checks still apply. A
    // port may be one past those the panel has, since that makes a new one: with 0 ports the range
    // is 1 to 1.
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
        // The message is put together after Run has returned, so m_err already holds this row's
        // text and not the one before.
        EXPECT_EQ(Run(row.args), row.exit) << row.args[0] << " " << row.args[1] << ": " << m_err;
        // Counting line breaks catches two mistakes: a second line gives 2, and a message without
        // its closing line break gives 0.
        EXPECT_EQ(std::count(m_err.begin(), m_err.end(), '\n'), 1) << m_err;
        if (row.line) {
            EXPECT_EQ(m_err, row.line);
        }
        // Compared after each row and not once at the end, so that a failure points at the command
        // that changed the project.
        EXPECT_EQ(AllRecords(m_project), before) << m_err;
    }
}

// How often `part` occurs in the packed files ("DB...") of a prepared folder.
size_t CountInPackedFiles(const std::filesystem::path& folder, const std::string& part)
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // test for the prefix.
        if (entry.path().filename().string().rfind("DB", 0) != 0)
            continue;
        const std::string bytes = ReadWhole(entry.path());
        // The search goes on behind each match, so matches do not overlap: "MainMain" holds "Main"
        // twice, at 0 and at 4. The part must not be empty, or the position would never move on.
        for (size_t at = 0; (at = bytes.find(part, at)) != std::string::npos; at += part.size())
            ++count;
    }
    return count;
}

// A renamed screen is renamed wherever the panel names it, so the panel prepares:
// its packed files name the new name wherever they named the old.
TEST_F(ProjectCommandsTest, ARenamedScreenIsPreparedUnderItsNewName)
{
    // This test needs screens that name one another, so it starts from the sample that the program
    // writes and not from an empty project.
    const std::string project = m_work / "made.mdb";
    const std::string before = m_work / "before", after = m_work / "after";
    // Two folders keep both preparations side by side, as the counts below compare them.
    std::filesystem::create_directories(before);
    std::filesystem::create_directories(after);
    ASSERT_EQ(Run({"sample", project}), 0) << m_err;
    ASSERT_EQ(Run({"prepare", project, "TextPanel", before}), 0) << m_err;
    ASSERT_EQ(Run({"screen", "rename", project, "TextPanel", "Main", "Start"}), 0) << m_err;
    EXPECT_EQ(m_out, "screen 'Main' of the panel 'TextPanel' renamed 'Start'\n");
    ASSERT_EQ(Run({"prepare", project, "TextPanel", after}), 0) << m_out << m_err;
    // If the first preparation holds Main n times and Start s times, the second must hold Main 0
    // times and Start s + n times. The count is of bytes and not of fields, so it stays right
    // while no other text in the packed files contains "Main".
    const size_t named = CountInPackedFiles(before + "/TextPanel", "Main");
    // Guards the sums below: with no Main at all they would hold even if the rename had reached
    // nothing.
    EXPECT_GT(named, 0u);
    EXPECT_EQ(CountInPackedFiles(after + "/TextPanel", "Main"), 0u);
    EXPECT_EQ(CountInPackedFiles(after + "/TextPanel", "Start"),
              CountInPackedFiles(before + "/TextPanel", "Start") + named);
}

// A screen that the panel still names is removed only when asked with --force.
TEST_F(ProjectCommandsTest, AScreenStillUsedIsRemovedOnlyWithForce)
{
    const std::string project = m_work / "made.mdb";
    ASSERT_EQ(Run({"sample", project}), 0) << m_err;
    // Taken before the refused removal, to show that the refusal is decided before anything is
    // deleted.
    const std::string stored = AllRecords(project);
    EXPECT_EQ(Run({"screen", "remove", project, "TextPanel", "Settings"}), 1);
    EXPECT_EQ(m_err, "vantrel screen: the screen 'Settings' is still used by the screen 'Main' (key F5); give --force "
                     "to remove it all the same\n");
    EXPECT_EQ(AllRecords(project), stored);
    // The same command with --force added, so the flag alone makes the difference between refusal
    // and removal.
    ASSERT_EQ(Run({"screen", "remove", project, "TextPanel", "Settings", "--force"}), 0) << m_err;
    EXPECT_EQ(m_out, "screen 'Settings' removed from the panel 'TextPanel'\n");
}

// A name typed on the terminal is stored in the project's code page, as the window
// stores it, and printed back as typed; a character the code page lacks is refused.
TEST_F(ProjectCommandsTest, ANameTypedOnTheTerminalIsKeptInTheProjectsCodePage)
{
    ASSERT_EQ(Run({"db", "create", m_project}), 0);
    ASSERT_EQ(Run({"panel", "add", m_project, "Kessel_\u00e4", "--type", "4"}), 0) << m_err;
    EXPECT_EQ(m_out, "panel 'Kessel_\u00e4' added: type 4 (text, 40 x 8 characters, 16 keys), revision B\n");
    // The panel is found although the typed name differs in the case of a letter outside ASCII,
    // and the answer repeats the name as typed, not as stored.
    ASSERT_EQ(Run({"screen", "add", m_project, "KESSEL_\u00c4", "Stra\u00dfe"}), 0) << m_err;
    EXPECT_EQ(m_out, "screen 'Stra\u00dfe' (number 1, text) added to the panel 'KESSEL_\u00c4'\n");
    // Twenty characters of the code page fit a name of twenty, forty bytes of UTF-8 or not.
    const std::string twenty = [] {
        std::string name;
        for (int i = 0; i < 20; ++i)
            name += "\u00fc";
        return name;
    }();
    ASSERT_EQ(Run({"device", "add", m_project, "Kessel_\u00e4", twenty, "--protocol", "Ossaret", "--port", "1",
                   "--address", "1"}),
              0)
        << m_err;
    const std::string stored = AllRecords(m_project);
    // In order: a character outside the code page, bytes that cannot occur in UTF-8, and a name of
    // 21 characters, one more than the device just added. The check after the loop reads m_err of
    // the last row, so the name that is too long has to stay last.
    const struct {
        std::vector<std::string> args;
        const char* line;
    } rows[] = {
        {{"panel", "add", m_project, "Kessel_\u4e2d", "--type", "4"},
         "vantrel panel: an argument is refused: the character U+4E2D is not in the project's code page "
         "(Windows-1252)\n"},
        {{"screen", "add", m_project, "Kessel_\u00e4", "Bad\xff\xfe"},
         "vantrel screen: an argument is refused: it is no UTF-8 text\n"},
        {{"device", "add", m_project, "Kessel_\u00e4", twenty + "\u00fc", "--protocol", "Ossaret", "--port", "1",
          "--address", "2"},
         nullptr},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Run(row.args), 1) << row.args[0];
        EXPECT_EQ(std::count(m_err.begin(), m_err.end(), '\n'), 1) << m_err;
        if (row.line) {
            EXPECT_EQ(m_err, row.line);
        }
        EXPECT_EQ(AllRecords(m_project), stored) << m_err;
    }
    // m_err is still that of the table's last row, whose full wording is left open there.
    EXPECT_NE(m_err.find("is longer than 20 characters"), std::string::npos) << m_err;

    // The project holds the code page's bytes, which the window shows as typed.
    CDaoDatabase* db = nullptr;
    ASSERT_EQ(KSDBConnectToDatabase(db, m_project.c_str()), KSDB_OK);
    CKSPanelRec panel;
    // E4 is the letter's single byte in Windows-1252, and the record is looked up by exactly these
    // bytes.
    panel.m_TagName = "Kessel_\xE4";
    EXPECT_EQ(KSDBReadRecord(db, &panel), KSDB_OK);
    // Ports and devices are counted from 0 here, so this is the first device on the first port. FC
    // is the one-byte form of the letter that was typed twenty times.
    EXPECT_EQ(panel.GetDeviceData(0, 0)->m_DeviceName, CString(std::string(20, '\xFC')));
    // Closed before the next Run, because the commands open a project exclusively.
    KSDBDisconnectFromDatabase(db);
    ASSERT_EQ(Run({"panel", "list", m_project}), 0);
    // One device, one screen and the 29 system points: none of the refused additions has left a
    // record.
    EXPECT_EQ(m_out, "Panel\tType\tRevision\tPorts\tDevices\tScreens\tPoints\nKessel_\u00e4\t4\tB\t1\t1\t1\t29\n");
}

// Names that prepare would refuse, that print as two lines, or that the editors
// take for their own word, each refused with one line by every command taking one.
TEST_F(ProjectCommandsTest, NamesThatCannotStandAreRefusedWithOneLine)
{
    ASSERT_EQ(Run({"db", "create", m_project}), 0);
    ASSERT_EQ(Run({"panel", "add", m_project, "Road", "--type", "4"}), 0) << m_err;
    ASSERT_EQ(Run({"screen", "add", m_project, "Road", "Main"}), 0) << m_err;
    const std::string stored = AllRecords(m_project);
    // Builds a device command in which everything but the name is valid, so a refusal can come
    // from the name alone.
    const auto device = [&](const std::string& name) {
        return std::vector<std::string>{"device", "add",    m_project, "Road",      name, "--protocol",
                                        "Ossaret", "--port", "1",      "--address", "1"};
    };
    // A refused name is itself part of the message, so its line break is printed as the four
    // characters \x0A; printed raw, it would split the refusal into two lines. The rename rows
    // start from the existing Main, which leaves the new name as the one thing to refuse.
    const struct {
        std::vector<std::string> args;
        const char* line;
    } rows[] = {
        {{"panel", "add", m_project, "../x", "--type", "4"},
         "vantrel panel: the panel name '../x' is refused: invalid character /\n"},
        {{"panel", "add", m_project, "a/b", "--type", "4"}, nullptr},
        {{"panel", "add", m_project, "Two\nLines", "--type", "4"},
         "vantrel panel: the panel name 'Two\\x0ALines' is refused: it holds a control character\n"},
        {{"screen", "add", m_project, "Road", "Tab\tbed"}, nullptr},
        {{"screen", "add", m_project, "Road", " Lead"},
         "vantrel screen: the screen name ' Lead' is refused: it begins or ends with a space\n"},
        {{"screen", "rename", m_project, "Road", "Main", "Trail "}, nullptr},
        {{"screen", "rename", m_project, "Road", "Main", "../Main"}, nullptr},
        {device("Internal"), "vantrel device: the device name 'Internal' is reserved for the panel's own points\n"},
        {device("a/b"), nullptr},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Run(row.args), 1) << row.args[3];
        EXPECT_EQ(std::count(m_err.begin(), m_err.end(), '\n'), 1) << m_err;
        if (row.line) {
            EXPECT_EQ(m_err, row.line);
        }
        EXPECT_EQ(AllRecords(m_project), stored) << m_err;
    }
}

// Screen numbers stay within what the record holds: after the highest there is,
// the next screen is refused instead of overflowing.
TEST_F(ProjectCommandsTest, TheHighestScreenNumberLeavesNoneAfterIt)
{
    ASSERT_EQ(Run({"db", "create", m_project}), 0);
    ASSERT_EQ(Run({"panel", "add", m_project, "Road", "--type", "4"}), 0) << m_err;
    // 2147483647 is the largest signed 32-bit number, so one more cannot be stored.
    ASSERT_EQ(Run({"screen", "add", m_project, "Road", "Top", "--number", "2147483647"}), 0) << m_err;
    // Without --number the program picks the number after the highest, which here would be
    // 2147483648.
    EXPECT_EQ(Run({"screen", "add", m_project, "Road", "Next"}), 1);
    EXPECT_EQ(m_err, "vantrel screen: the panel 'Road' has a screen numbered 2147483647, the highest number there "
                     "is: give the new screen a free number\n");
    EXPECT_EQ(Run({"screen", "add", m_project, "Road", "Next", "--number", "2147483648"}), 1);
    // Lower numbers are still free, so the panel is not full: a number given by hand is accepted.
    ASSERT_EQ(Run({"screen", "add", m_project, "Road", "Next", "--number", "2"}), 0) << m_err;
}

// A panel made from a script gets its starting screen and, when custom graphic,
// its display size.
TEST_F(ProjectCommandsTest, PanelSetGivesAPanelItsStartAndItsSize)
{
    // Wide is of type 10, whose display size is the project's choice; Road is of type 4 and is
    // there to have a size refused.
    ASSERT_EQ(Run({"db", "create", m_project}), 0);
    ASSERT_EQ(Run({"panel", "add", m_project, "Wide", "--type", "10"}), 0) << m_err;
    ASSERT_EQ(Run({"panel", "add", m_project, "Road", "--type", "4"}), 0) << m_err;
    ASSERT_EQ(Run({"screen", "add", m_project, "Wide", "Home"}), 0) << m_err;
    // The start is given as 'home' and echoed that way, while the record read at the end must hold
    // 'Home', the screen's own spelling.
    ASSERT_EQ(Run({"panel", "set", m_project, "Wide", "--start", "home", "--size", "800x600"}), 0) << m_err;
    EXPECT_EQ(m_out, "panel 'Wide' starts with the screen 'home'\npanel 'Wide' has a display of 800 x 600 pixels\n");
    const std::string stored = AllRecords(m_project);
    const struct {
        std::vector<std::string> args;
        int exit;
        const char* line;
    } rows[] = {
        {{"panel", "set", m_project, "Wide", "--start", "Nowhere"}, 1,
         "vantrel panel: the panel 'Wide' has no screen 'Nowhere'\n"},
        {{"panel", "set", m_project, "Wide", "--size", "800"}, 1,
         "vantrel panel: '800' is no display size: give <width>x<height> in pixels\n"},
        {{"panel", "set", m_project, "Wide", "--size", "8000x600"}, 1,
         "vantrel panel: 8000 x 600 is no display size: width and height are 32 to 2048 pixels\n"},
        {{"panel", "set", m_project, "Road", "--size", "800x600"}, 1, nullptr},
        {{"panel", "set", m_project, "Wide"}, 2,
         "vantrel panel: set needs --start or --size (see 'vantrel panel --help')\n"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Run(row.args), row.exit) << m_err;
        EXPECT_EQ(std::count(m_err.begin(), m_err.end(), '\n'), 1) << m_err;
        if (row.line) {
            EXPECT_EQ(m_err, row.line);
        }
        EXPECT_EQ(AllRecords(m_project), stored) << m_err;
    }
    CDaoDatabase* db = nullptr;
    ASSERT_EQ(KSDBConnectToDatabase(db, m_project.c_str()), KSDB_OK);
    CKSPanelRec panel;
    panel.m_TagName = "Wide";
    // EXPECT and not ASSERT, so that a failure here still reaches the disconnect below.
    EXPECT_EQ(KSDBReadRecord(db, &panel), KSDB_OK);
    EXPECT_EQ(panel.m_csStartingScreen, CString("Home"));
    EXPECT_EQ(panel.m_XSize, 800);
    EXPECT_EQ(panel.m_YSize, 600);
    KSDBDisconnectFromDatabase(db);
}

// Help is a success: exit code 0, text on standard output and nothing on standard error. It is
// also given when the action's arguments are missing, so 'panel add --help' needs no project.
TEST_F(ProjectCommandsTest, EveryCommandAnswersHelp)
{
    // The first entry spells out its type because the type of the whole braced list is deduced
    // from it; the bare entries after it cannot supply one.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"panel", "--help"}, {"panel", "add", "--help"}, {"device", "--help"},
          {"device", "list", "-h"}, {"screen", "--help"}, {"screen", "rename", "--help"}}) {
        EXPECT_EQ(Run(args), 0) << args[0];
        // The usage line must stand at the very start. It names the command and not the action, so
        // 'screen rename --help' is answered with the usage of screen.
        EXPECT_EQ(m_out.rfind("usage: vantrel " + args[0] + " ", 0), 0u) << m_out;
        EXPECT_TRUE(m_err.empty()) << m_err;
    }
    ASSERT_EQ(Run({"screen", "--help"}), 0);
    EXPECT_NE(m_out.find("screen print <project>"), std::string::npos) << m_out;
    ASSERT_EQ(Run({"panel", "types"}), 0);
    EXPECT_NE(m_out.find(" 8  graphic, 640 x 480 pixels\n"), std::string::npos) << m_out;
}

}  // namespace projectcommandstest
