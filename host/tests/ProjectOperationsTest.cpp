// Panels, devices, screens and points made and deleted by hand on the sample
// project: what each writes, and that every refusal or failure leaves the project
// as it was with one line saying why.
#include "HostProject.h"
#include "ProjectOperations.h"
#include "ProjectRecords.h"
#include "SampleFixture.h"
#include "dao/DaoDatabase.h"
#include "records/KSPanelRec.h"
#include "records/KSScreenRec.h"

#include <algorithm>
#include <iterator>
#include <sstream>

namespace projectoperationstest {

using SOwned = CAuTypedPtrList<CObList, CKSRecord*>;

// The panel's points on the device "__System__", dumped in name order.
std::string SystemPoints(CDaoDatabase* db, const char* panel)
{
    SOwned records;
    // Names go into the condition as quoted literals, so a quote inside one cannot end the text
    // early.
    const CString where = "PanelName = " + KSDBQuoteLiteral(panel) + " AND DeviceName = " +
                          KSDBQuoteLiteral(KS_SYSTEM_DEVICE);
    // The fixed order by name lets two panels be compared as plain text; in storage order equal
    // sets of points could give different dumps.
    KSDBReadRecords(db, records, RUNTIME_CLASS(CKSPointRec), where, "TagName", nullptr, nullptr);
    std::string all;
    for (POSITION pos = records.GetHeadPosition(); pos;) {
        auto* point = static_cast<CKSPointRec*>(records.GetNext(pos));
        point->m_PanelName = "P";  // compared across panels
        all += Dumped(*point);
    }
    return all;
}

// Fixture that works on the open sample database itself. A change made in a test stays for the
// rest of that test, so later expectations may build on earlier ones.
class ProjectOperationsTest : public SampleFixture {
protected:
    // Gives a new object on each call, so one step can hand results to the next through the
    // database alone.
    CProjectOperations Operations() { return CProjectOperations(m_db); }

    // A refused change: false, one line naming the problem, nothing changed.
    template <class Change>
    void ExpectRefused(Change&& change, const std::string& part)
    {
        // The whole project is dumped before and after the change, so a write to any dumped record
        // is noticed and not just one to the record the change is about.
        const std::string before = AllRecords(m_db);
        CString error;
        // The change is a callable that takes the error text by reference and returns whether it
        // succeeded.
        EXPECT_FALSE(change(error));
        const std::string text = error.GetString();
        EXPECT_NE(text.find(part), std::string::npos) << text;
        // The text must hold no line break at all; the program's line on standard error, by
        // contrast, ends with one.
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        // The expected part is printed on failure, because it tells which row of a table went
        // wrong.
        EXPECT_EQ(AllRecords(m_db), before) << part;
    }
};

// A new panel holds its model's system points exactly as the sample's panel of the
// same type holds them, and the display size of its model.
TEST_F(ProjectOperationsTest, ANewPanelHoldsTheSystemPointsOfTheSamplesPanels)
{
    // One panel for each type that the sample uses, with the number of points a new panel of that
    // type has.
    const struct {
        const char* sample;
        int type;
        size_t count;
    } panels[] = {{kSampleTextPanel, 4, 29}, {kSampleGraphicPanel, 8, 46}, {kSampleLanguagePanel, 9, 25}};
    for (const auto& row : panels) {
        // The prefix keeps the new name clear of the sample's own panel, which has to stay for the
        // comparison.
        const CString name = CString("New") + row.sample;
        CString error;
        ASSERT_TRUE(Operations().AddPanel({name, row.type, 0}, error)) << error.GetString();
        const std::string made = SystemPoints(m_db, name);
        EXPECT_EQ(made, SystemPoints(m_db, row.sample)) << row.sample;
        UINT count = 0;
        KSDBCountRecords(m_db, count, RUNTIME_CLASS(CKSPointRec), "PanelName = " + KSDBQuoteLiteral(name));
        // This counts the panel's points on whatever device, so it also shows that a new panel has
        // none besides the system points. It guards the comparison above too, which would hold for
        // two empty dumps.
        EXPECT_EQ(count, row.count);
        CKSPanelRec sample, record;
        sample.m_TagName = row.sample;
        record.m_TagName = name;
        ASSERT_EQ(KSDBReadRecord(m_db, &sample), KSDB_OK);
        ASSERT_EQ(KSDBReadRecord(m_db, &record), KSDB_OK);
        EXPECT_EQ(record.m_PanelType, row.type);
        EXPECT_EQ(record.m_XSize, sample.m_XSize);
        EXPECT_EQ(record.m_YSize, sample.m_YSize);
        // Revisions are the numbers 0 and 1 here; the next test has 2 refused.
        EXPECT_EQ(record.m_HardwareRevision, 0);
        // A new panel has no ports: they come into being with the devices.
        EXPECT_EQ(record.m_Ports.GetSize(), 0);
    }
}

// Each row has one wrong field and valid ones around it, so the expected message can come from
// that field alone. The types -1 and 11 lie just outside the range 0 to 10, the long name has 22
// characters, and 'textpanel' shows that case does not make a name new.
TEST_F(ProjectOperationsTest, ABadPanelIsRefusedAndChangesNothing)
{
    const struct {
        SNewPanel panel;
        const char* problem;
    } rows[] = {
        {{"", 4, 1}, "Name is empty"},
        {{"Bad(Name)", 4, 1}, "invalid character ("},
        {{"ThisNameIsLongerThan20", 4, 1}, "longer than 20 characters"},
        {{"textpanel", 4, 1}, "has a panel 'TextPanel' already"},
        {{"Fresh", 11, 1}, "11 is no panel type"},
        {{"Fresh", -1, 1}, "-1 is no panel type"},
        {{"Fresh", 4, 2}, "revision is A or B"},
    };
    for (const auto& row : rows)
        ExpectRefused([&](CString& error) { return Operations().AddPanel(row.panel, error); }, row.problem);
}

// A failure half way (the system points cannot be written) takes the panel record
// back with it.
TEST_F(ProjectOperationsTest, AFailedPanelLeavesNoHalfOfIt)
{
    // The trigger lets the panel record be written and fails on the first point. In SQLite, ABORT
    // undoes the failing statement but leaves the transaction open with its earlier changes, so
    // the panel record goes away only if AddPanel rolls back itself.
    ASSERT_EQ(KSDBExecuteSQL(m_db,
                             "CREATE TRIGGER refuse BEFORE INSERT ON CKSPointRec BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                             0),
              KSDB_OK);
    ExpectRefused([&](CString& error) { return Operations().AddPanel({"Fresh", 4, 1}, error); },
                  "the project database failed");
    CKSPanelRec record;
    record.m_TagName = "Fresh";
    // Asks for the panel by its key as well, so the test does not rest on the comparison of dumps
    // alone.
    EXPECT_EQ(KSDBReadRecord(m_db, &record), KSDB_READ_NOT_FOUND);
}

// Removes a panel named in other case than it is stored, then looks both ways: nothing may be left
// of it, and the points of another panel must be as they were.
TEST_F(ProjectOperationsTest, RemovingAPanelTakesEveryRecordOfItAndNothingElse)
{
    CProjectOperations operations = Operations();
    CString error;
    const std::string language = SystemPoints(m_db, kSampleLanguagePanel);
    ASSERT_TRUE(operations.RemovePanel("graphicpanel", error)) << error.GetString();
    // Searching the dump of the whole project finds a leftover in records of whatever kind,
    // without a list of the kinds that can name a panel.
    EXPECT_EQ(AllRecords(m_db).find("GraphicPanel"), std::string::npos);
    EXPECT_EQ(SystemPoints(m_db, kSampleLanguagePanel), language);
    std::vector<SPanelSummary> panels;
    ASSERT_TRUE(operations.ListPanels(panels, error));
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0].name, CString(kSampleLanguagePanel));
    EXPECT_EQ(panels[1].name, CString(kSampleTextPanel));
    // The group Overview takes a number beside the three screens but is not counted as a screen.
    EXPECT_EQ(panels[1].screens, 3u);
    // Three devices on two ports: a port can carry several devices.
    EXPECT_EQ(panels[1].ports, 2);
    EXPECT_EQ(panels[1].devices, 3);
    // Removing it a second time is refused, so a missing panel is not quietly taken as done.
    ExpectRefused([&](CString& e) { return Operations().RemovePanel("GraphicPanel", e); }, "there is no panel");
}

// Builds a panel up device by device, looks at it through the list, the record and the host, and
// then tries what must be refused. The rows rely on the panel having two ports, the first of them
// speaking Ossaret.
TEST_F(ProjectOperationsTest, ADeviceGoesOnAPortOfItsProtocolWithAnAddressItsDriverTakes)
{
    CString error;
    ASSERT_TRUE(Operations().AddPanel({"Line", 4, 1}, error)) << error.GetString();
    // The first device makes port 1, the second joins it, the third makes port 2.
    ASSERT_TRUE(Operations().AddDevice({"Line", "Drive1", "Ossaret", 1, "3", -1}, error)) << error.GetString();
    // Model 1 is named outright here, while Drive1 passed -1. That value is accepted where 99 is
    // refused, so it stands for no model given.
    ASSERT_TRUE(Operations().AddDevice({"Line", "Drive2", "Ossaret", 1, "4", 1}, error)) << error.GetString();
    ASSERT_TRUE(Operations().AddDevice({"Line", "Plc", "ZEL V18P3, V52P, V96R", 2, "01", 2}, error)) << error.GetString();
    std::vector<SDeviceSummary> devices;
    ASSERT_TRUE(Operations().ListDevices("Line", devices, error));
    ASSERT_EQ(devices.size(), 3u);
    // The list goes by port and then by the order in which the devices were added, which puts
    // Drive2 second and Plc last.
    EXPECT_EQ(devices[1].port, 1);
    EXPECT_EQ(devices[1].name, CString("Drive2"));
    EXPECT_EQ(devices[1].address, CString("4"));
    EXPECT_EQ(devices[2].port, 2);
    EXPECT_EQ(devices[2].protocol, CString("ZEL V18P3, V52P, V96R"));
    EXPECT_EQ(devices[2].model, 2);
    CKSPanelRec panel;
    panel.m_TagName = "Line";
    ASSERT_EQ(KSDBReadRecord(m_db, &panel), KSDB_OK);
    // GetPort counts from 0 while port numbers start at 1, so GetPort(1) is the port with number
    // 2.
    EXPECT_EQ(panel.GetPort(0)->m_Protocol.m_dwProtocol, 5u);
    EXPECT_EQ(panel.GetPort(1)->m_iCommNo, 2);

    // The host answers the editors with the new device and its driver.
    CHostProject host;
    // The host works on the fixture's own connection, so it sees the devices just added.
    host.Database() = m_db;
    SHostProtocol answer;
    EXPECT_TRUE(host.QueryProtocol("Line", "Plc", answer));
    // A driver entry was found for the protocol of Plc; without one the editors would have nothing
    // to check its addresses against.
    EXPECT_NE(answer.info, nullptr);
    EXPECT_EQ(answer.flags, 2);
    // The host lets go of its panels and of the borrowed connection before it is destroyed, as the
    // rows below go on using m_db.
    host.ForgetPanels();
    host.Database() = nullptr;

    // With two ports the panel takes ports 1 to 3: 3 would make a new port, while 4 would leave a
    // gap and 0 is no port. A port keeps the protocol of its first device, so Quillon is refused
    // on port 1 although it is registered. The name Drive3 can be used again in row after row
    // because no row adds it.
    const struct {
        SNewDevice device;
        const char* problem;
    } rows[] = {
        {{"Line", "drive1", "Ossaret", 1, "5", -1}, "has a device 'Drive1' already (port 1)"},
        {{"Line", "__system__", "Ossaret", 1, "5", -1}, "reserved"},
        {{"Line", "Bad'Name", "Ossaret", 1, "5", -1}, "invalid character '"},
        {{"Line", "Drive3", "Nothing", 1, "5", -1}, "no protocol 'Nothing' is registered"},
        {{"Line", "Drive3", "Quillon", 1, "01", -1}, "port 1 of the panel 'Line' speaks 'Ossaret'"},
        {{"Line", "Drive3", "Ossaret", 4, "5", -1}, "has 2 ports: give a port from 1 to 3"},
        {{"Line", "Drive3", "Ossaret", 0, "5", -1}, "give a port from 1 to 3"},
        {{"Line", "Drive3", "Ossaret", 1, "", -1}, "device address '' is refused"},
        {{"Line", "Drive3", "Ossaret", 1, "1000", -1}, "device address '1000' is refused by the driver of 'Ossaret'"},
        {{"Line", "Drive3", "Ossaret", 1, "5", 99}, "has no model 99"},
        {{"Nowhere", "Drive3", "Ossaret", 1, "5", -1}, "there is no panel 'Nowhere'"},
    };
    // The lambda captures the row by reference, which is fine because ExpectRefused calls it
    // before it returns.
    for (const auto& row : rows)
        ExpectRefused([&](CString& e) { return Operations().AddDevice(row.device, e); }, row.problem);
}

// Screens and groups of a panel share one set of names and one set of numbers, while another panel
// has its own. The test adds a screen of the same name to two panels and then runs into names and
// numbers that are taken.
TEST_F(ProjectOperationsTest, AScreenIsOfItsPanelsKindWithANameAndNumberOfItsOwn)
{
    CProjectOperations operations = Operations();
    CString error;
    // The text panel numbers its screens 1 to 3 and its group 4.
    EXPECT_EQ(operations.NextScreenNumber(kSampleTextPanel), 5);
    // The number 0 asks for the next one. With 1 to 4 taken, the screen gets 5, which the loop
    // below reads back.
    ASSERT_TRUE(operations.AddScreen(kSampleTextPanel, "Start", 0, error)) << error.GetString();
    // A number given by hand is kept as it is, here 40, even though it leaves a gap.
    ASSERT_TRUE(operations.AddScreen(kSampleGraphicPanel, "Start", 40, error)) << error.GetString();
    for (const auto& [panel, type, order] : {std::tuple{kSampleTextPanel, 4, 5}, std::tuple{kSampleGraphicPanel, 8, 40}}) {
        // A screen is found by its name together with its panel, which is how both screens named
        // Start can exist.
        CKSScreenRec screen;
        screen.m_TagName = "Start";
        screen.m_PanelName = panel;
        ASSERT_EQ(KSDBReadRecord(m_db, &screen), KSDB_OK);
        // The caller gives no type: the screen takes that of its panel, 4 or 8.
        EXPECT_EQ(screen.m_PanelType, type);
        EXPECT_EQ(screen.m_Order, order);
        EXPECT_TRUE(screen.m_Objects.IsEmpty());
    }
    // 'Overview' is a group and not a screen, yet both its name and its number 4 are refused to a
    // new screen.
    const struct {
        const char* panel;
        const char* name;
        LONG number;
        const char* problem;
    } rows[] = {
        {kSampleTextPanel, "MAIN", 0, "has a screen 'Main' already"},
        {kSampleTextPanel, "overview", 0, "has a screen 'Overview' already"},
        {kSampleTextPanel, "Other", 2, "has the number 2 already"},
        {kSampleTextPanel, "Other", 4, "the screen 'Overview' of the panel 'TextPanel' has the number 4"},
        {kSampleTextPanel, "A*B", 0, "invalid character *"},
        {kSampleTextPanel, "", 0, "Name is empty"},
        {"Nowhere", "Other", 0, "there is no panel 'Nowhere'"},
    };
    for (const auto& row : rows)
        ExpectRefused([&](CString& e) { return Operations().AddScreen(row.panel, row.name, row.number, e); },
                      row.problem);
}

// Renaming keeps the screen's objects and number, and the panel that starts with it
// follows; deleting it leaves the panel starting with none.
TEST_F(ProjectOperationsTest, RenamingAndRemovingAScreenKeepThePanelsStartRight)
{
    // Read before the rename, to be compared with the renamed record afterwards.
    CKSScreenRec before;
    before.m_TagName = "Main";
    before.m_PanelName = kSampleTextPanel;
    ASSERT_EQ(KSDBReadRecord(m_db, &before), KSDB_OK);
    CString error;
    ASSERT_TRUE(Operations().RenameScreen(kSampleTextPanel, "main", "Home", error)) << error.GetString();
    CKSScreenRec after;
    after.m_TagName = "Home";
    after.m_PanelName = kSampleTextPanel;
    ASSERT_EQ(KSDBReadRecord(m_db, &after), KSDB_OK);
    // With the name changed by hand in the old copy, the two dumps must be equal: the rename may
    // change nothing else in the screen.
    before.m_TagName = "Home";
    EXPECT_EQ(Dumped(after), Dumped(before));
    EXPECT_EQ(after.m_Order, before.m_Order);
    CKSPanelRec panel;
    panel.m_TagName = kSampleTextPanel;
    ASSERT_EQ(KSDBReadRecord(m_db, &panel), KSDB_OK);
    EXPECT_EQ(panel.m_csStartingScreen, CString("Home"));

    // The screen is now called Home, so 'Main' is unknown. 'Overview' fails both ways for
    // different reasons: as the new name it is taken by the group, as the old name it is no
    // screen.
    const struct {
        const char* name;
        const char* newName;
        const char* problem;
    } rows[] = {
        {"Home", "Alarms", "has a screen 'Alarms' already"},
        {"Home", "Overview", "has a screen 'Overview' already"},
        {"Main", "Other", "has no screen 'Main'"},
        {"Overview", "Other", "has no screen 'Overview'"},
        {"Home", "Bad]", "invalid character ]"},
    };
    for (const auto& row : rows)
        ExpectRefused([&](CString& e) { return Operations().RenameScreen(kSampleTextPanel, row.name, row.newName, e); },
                      row.problem);

    // The screen is still named by the panel's records: removing it takes the word.
    ASSERT_TRUE(Operations().RemoveScreen(kSampleTextPanel, "HOME", error, true)) << error.GetString();
    // The record still carries the name Home and its panel from the earlier read, so it serves as
    // the key for this one.
    EXPECT_EQ(KSDBReadRecord(m_db, &after), KSDB_READ_NOT_FOUND);
    ASSERT_EQ(KSDBReadRecord(m_db, &panel), KSDB_OK);
    EXPECT_TRUE(panel.m_csStartingScreen.IsEmpty());
    // The last argument lifts the check for uses and not the one for existence: a screen that is
    // gone is refused all the same.
    ExpectRefused([&](CString& e) { return Operations().RemoveScreen(kSampleTextPanel, "Home", e, true); },
                  "has no screen 'Home'");
}

// The records' dumps as a sorted list of lines, every quoted `from` written `to`:
// what the project holds when a rename reached every place that names the screen
// (the renamed records may come in another order); a group's children are dumped
// one bare name a line.
std::vector<std::string> LinesRenamed(const std::string& all, const std::string& from, const std::string& to)
{
    std::vector<std::string> lines;
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) {
        // A group's child stands on its line without quotes, so just a line equal to the whole
        // name is changed.
        if (!from.empty() && line == from)
            line = to;
        // The quotes belong to the search, so renaming Main leaves 'Mainland' alone. The position
        // then moves past the new text and its two quotes: Main to Start replaces 6 characters by
        // 7 and goes on 7 further, so a new name that contains the old one is not replaced again.
        for (size_t at = 0; (at = line.find("'" + from + "'", at)) != std::string::npos; at += to.size() + 2)
            line.replace(at, from.size() + 2, "'" + to + "'");
        lines.push_back(line);
    }
    // Sorted for two reasons: renamed records may change places, and set_difference needs sorted
    // input.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A rename reaches every record of the panel that names the screen: the panel's
// start and keys, other screens' keys and touch areas, graphic objects' touch
// operations, group children and point events; nothing else changes.
TEST_F(ProjectOperationsTest, RenamingAScreenRenamesEveryRecordThatNamesIt)
{
    // The number of uses is a lower bound, so the sample may gain more of them without breaking
    // the test.
    const struct {
        const char* panel;
        const char* screen;
        const char* newName;
        size_t uses;
        bool wordsOnly;  // false: the screen's name is also a text on its screens
    } rows[] = {
        {kSampleTextPanel, "Main", "Start", 5, true},
        {kSampleTextPanel, "Alarms", "Alerts", 4, false},
        {kSampleGraphicPanel, "Plant", "Site", 3, true},
    };
    for (const auto& row : rows) {
        std::vector<SScreenUse> before, after, old;
        CString error;
        ASSERT_TRUE(Operations().ScreenUses(row.panel, row.screen, before, error)) << error.GetString();
        EXPECT_GE(before.size(), row.uses) << row.screen << ": " << DescribeScreenUses(before).GetString();
        // Taken right before the rename of this row, so the changes of earlier rows are part of
        // it.
        const std::string all = AllRecords(m_db);
        ASSERT_TRUE(Operations().RenameScreen(row.panel, row.screen, row.newName, error)) << error.GetString();
        if (row.wordsOnly) {
            // With empty names nothing is renamed and the dump is just split and sorted, which
            // brings both sides into the same form.
            const std::vector<std::string> stored = LinesRenamed(AllRecords(m_db), "", ""),
                                           expected = LinesRenamed(all, row.screen, row.newName);
            std::vector<std::string> onlyStored, onlyExpected;
            std::set_difference(stored.begin(), stored.end(), expected.begin(), expected.end(),
                                std::back_inserter(onlyStored));
            std::set_difference(expected.begin(), expected.end(), stored.begin(), stored.end(),
                                std::back_inserter(onlyExpected));
            // The two differences cannot have a line in common, so they are equal only when both
            // are empty. Comparing them instead of the full lists makes a failure print just the
            // lines that differ.
            EXPECT_EQ(onlyStored, onlyExpected) << row.screen;
        }
        ASSERT_TRUE(Operations().ScreenUses(row.panel, row.screen, old, error));
        // Nothing may still point at the old name; asking for the uses of a name that no longer
        // exists succeeds with an empty list.
        EXPECT_TRUE(old.empty()) << DescribeScreenUses(old).GetString();
        ASSERT_TRUE(Operations().ScreenUses(row.panel, row.newName, after, error));
        // A description tells where a screen is used, so the uses of the new name must read
        // exactly as those of the old name did.
        EXPECT_EQ(DescribeScreenUses(after), DescribeScreenUses(before));
    }
}

// A screen still named elsewhere is refused, naming every record that uses it,
// unless the caller takes that on; an unused one goes at once.
TEST_F(ProjectOperationsTest, RemovingAScreenStillUsedIsRefusedNamingItsUses)
{
    // The expected text holds all four kinds of place at once: the panel's keys, another screen, a
    // group and a point. The name is repeated as the caller wrote it, in lower case.
    ExpectRefused([&](CString& e) { return Operations().RemoveScreen(kSampleTextPanel, "alarms", e); },
                  "the screen 'alarms' is still used by the panel (key F2), the screen 'Main' (touch area), the "
                  "group 'Overview' (child screen), the point 'Level' (event print action)");
    CString error;
    ASSERT_TRUE(Operations().AddScreen(kSampleTextPanel, "Spare", 0, error)) << error.GetString();
    // Nothing names Spare, so it goes without the last argument that the next line needs for
    // Alarms.
    ASSERT_TRUE(Operations().RemoveScreen(kSampleTextPanel, "Spare", error)) << error.GetString();
    ASSERT_TRUE(Operations().RemoveScreen(kSampleTextPanel, "Alarms", error, true)) << error.GetString();
}

// Names that prepare refuses, that print as two lines or that the editors take for
// their own word are refused where they come in, with one line.
TEST_F(ProjectOperationsTest, NamesThatCannotStandAreRefusedEverywhere)
{
    // Each name is sent through all four ways a name can come in. '..' has no invalid character
    // but is refused for being dots only, and 7F is a control character although it lies above the
    // printable ones.
    const struct {
        const char* name;
        const char* problem;
    } names[] = {
        {"../x", "invalid character /"},
        {"a/b", "invalid character /"},
        {"..", "dots only"},
        {"Two\nLines", "'Two\\x0ALines' is refused: it holds a control character"},
        {"Tab\tbed", "control character"},
        {" Lead", "begins or ends with a space"},
        {"Trail ", "begins or ends with a space"},
        {"A\x7F", "control character"},
    };
    CString error;
    // The devices and screens below need a panel that exists, so that the name is the one thing
    // wrong.
    ASSERT_TRUE(Operations().AddPanel({"Line", 4, 1}, error)) << error.GetString();
    for (const auto& row : names) {
        ExpectRefused([&](CString& e) { return Operations().AddPanel({row.name, 4, 1}, e); }, row.problem);
        ExpectRefused([&](CString& e) { return Operations().AddDevice({"Line", row.name, "Ossaret", 1, "3", -1}, e); },
                      row.problem);
        ExpectRefused([&](CString& e) { return Operations().AddScreen("Line", row.name, 0, e); }, row.problem);
        // The screen Main is still there for each row, because the rename before it was refused.
        ExpectRefused([&](CString& e) { return Operations().RenameScreen(kSampleTextPanel, "Main", row.name, e); },
                      row.problem);
    }
    // The reserved word is refused in either spelling, so its case does not matter.
    for (const char* internal : {"Internal", "INTERNAL"})
        ExpectRefused([&](CString& e) { return Operations().AddDevice({"Line", internal, "Ossaret", 1, "3", -1}, e); },
                      "is reserved for the panel's own points");
    // Twenty characters of the code page are twenty, whatever their bytes in UTF-8.
    const char* twenty = "\xE4\xF6\xFC\xC4\xD6\xDC\xDF\xE9\xE8\xEA\xE0\xE7\xF1\xE5\xF8\xE6\x80\xA3\xA5\xB5";
    // The name is 20 bytes in the project's code page but would be 41 in UTF-8: nineteen
    // characters of two bytes and the euro sign, 80, of three. A limit counted in UTF-8 bytes
    // would refuse it.
    ASSERT_TRUE(Operations().AddPanel({twenty, 4, 1}, error)) << error.GetString();
}

// The screen numbers are what the record's number column holds: the highest there
// is leaves no number after it, and the next screen must be given one.
TEST_F(ProjectOperationsTest, ScreenNumbersStayWithinWhatTheRecordHolds)
{
    CString error;
    ASSERT_TRUE(Operations().AddPanel({"Line", 4, 1}, error)) << error.GetString();
    ASSERT_TRUE(Operations().AddScreen("Line", "Top", 2147483647, error)) << error.GetString();
    // 0 is the answer when no number is left after the highest. As AddScreen takes 0 as the
    // request for the next number, the refusal below follows from the same state.
    EXPECT_EQ(Operations().NextScreenNumber("Line"), 0);
    ExpectRefused([&](CString& e) { return Operations().AddScreen("Line", "Next", 0, e); },
                  "has a screen numbered 2147483647, the highest number there is");
    // The refusal concerns the automatic choice alone: 5 is free and is accepted although a higher
    // number exists.
    ASSERT_TRUE(Operations().AddScreen("Line", "Low", 5, error)) << error.GetString();
}

// A panel made by hand gets its starting screen, and a custom graphic panel its
// display size; every other change is refused as a whole.
TEST_F(ProjectOperationsTest, APanelsStartAndDisplaySizeAreSetWhereItTakesThem)
{
    // Type 10 is the custom graphic panel, the type that takes a display size of its own.
    CString error;
    ASSERT_TRUE(Operations().AddPanel({"Custom", 10, 1}, error)) << error.GetString();
    ASSERT_TRUE(Operations().AddScreen("Custom", "Home", 0, error)) << error.GetString();
    SPanelProperties set;
    // The flag is needed because an empty name is a valid value, meaning no starting screen.
    // Without the flag, leaving the start alone and clearing it could not be told apart.
    set.setStart = true;
    set.startingScreen = "home";
    set.width = 800;
    set.height = 600;
    // Start and size are set in one call, and both the panel and the screen are named in other
    // case than they are stored.
    ASSERT_TRUE(Operations().SetPanelProperties("custom", set, error)) << error.GetString();
    SPanelProperties now;
    int type = -1;
    std::vector<CString> screens;
    ASSERT_TRUE(Operations().PanelProperties("Custom", now, type, screens, error)) << error.GetString();
    // The start is kept in the screen's own spelling, not in the one passed in.
    EXPECT_EQ(now.startingScreen, CString("Home"));
    EXPECT_EQ(now.width, 800);
    EXPECT_EQ(now.height, 600);
    EXPECT_EQ(type, 10);
    ASSERT_EQ(screens.size(), 1u);

    // Changes the start alone, as the size is left at its default.
    const auto start = [](const char* screen) {
        SPanelProperties p;
        p.setStart = true;
        p.startingScreen = screen;
        return p;
    };
    // Changes the size alone: the start flag is not set, so the start is left as it is.
    const auto size = [](int width, int height) {
        SPanelProperties p;
        p.width = width;
        p.height = height;
        return p;
    };
    // The allowed range is 32 to 2048: a width of 20 lies below it and a height of 5000 above it.
    // The size 800 x 600 given to the text panel is within the range, so it is the panel's type
    // that refuses it.
    const struct {
        const char* panel;
        SPanelProperties properties;
        const char* problem;
    } rows[] = {
        {"Custom", start("Nowhere"), "the panel 'Custom' has no screen 'Nowhere'"},
        {"Custom", size(20, 600), "20 x 600 is no display size: width and height are 32 to 2048 pixels"},
        {"Custom", size(800, 5000), "is no display size"},
        {kSampleTextPanel, size(800, 600), "the panel 'TextPanel' is of type 4, whose display size is its model's"},
        {"Nowhere", start(""), "there is no panel 'Nowhere'"},
    };
    for (const auto& row : rows)
        ExpectRefused([&](CString& e) { return Operations().SetPanelProperties(row.panel, row.properties, e); },
                      row.problem);
    // An empty start passes on a text panel too; the type restricts the size and not the start.
    ASSERT_TRUE(Operations().SetPanelProperties(kSampleTextPanel, start(""), error)) << error.GetString();
    ASSERT_TRUE(Operations().PanelProperties(kSampleTextPanel, now, type, screens, error));
    EXPECT_TRUE(now.startingScreen.IsEmpty());
    // No size was set on this panel, whose display size belongs to its model, and the width is
    // reported as 0.
    EXPECT_EQ(now.width, 0);
}

// An ordinary point is found whatever the case of its name and is gone afterwards, so deleting it
// again is refused. A system point is refused although it exists.
TEST_F(ProjectOperationsTest, APointIsDeletedAsTheSpreadsheetDeletesOneButNoSystemPoint)
{
    CString error;
    ASSERT_TRUE(Operations().RemovePoint(kSampleTextPanel, "level", error)) << error.GetString();
    CKSPointRec point;
    point.m_TagName = "Level";
    point.m_PanelName = kSampleTextPanel;
    EXPECT_EQ(KSDBReadRecord(m_db, &point), KSDB_READ_NOT_FOUND);
    ExpectRefused([&](CString& e) { return Operations().RemovePoint(kSampleTextPanel, "Level", e); },
                  "has no point 'Level'");
    ExpectRefused([&](CString& e) { return Operations().RemovePoint(kSampleTextPanel, "SYS__CK_SECONDS", e); },
                  "'SYS__CK_SECONDS' is a system point of the panel 'TextPanel'");
}

// The place in the list is the panel type itself, so an entry put in between would shift the types
// behind it. The same words appear in what the program prints for 'panel types' and after 'panel
// add'.
TEST_F(ProjectOperationsTest, EveryPanelTypeIsOfferedWithItsWords)
{
    const std::vector<SPanelTypeChoice> choices = PanelTypeChoices();
    // ASSERT, because the lines below index up to 10 and need all eleven entries.
    ASSERT_EQ(choices.size(), 11u);
    EXPECT_EQ(choices[0].text, CString("text, 20 x 2 characters, 4 keys"));
    EXPECT_EQ(choices[4].text, CString("text, 40 x 8 characters, 16 keys"));
    EXPECT_EQ(choices[8].text, CString("graphic, 640 x 480 pixels"));
    EXPECT_EQ(choices[9].text, CString("text, 53 x 30 characters, no keys"));
    EXPECT_EQ(choices[10].text, CString("graphic, display size of the project's choice"));
    // A type past the last one, 10, gives an empty text.
    EXPECT_TRUE(PanelTypeDescription(11).IsEmpty());
}

}  // namespace projectoperationstest
