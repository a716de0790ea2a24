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

namespace projectoperationstest {

using SOwned = CAuTypedPtrList<CObList, CKSRecord*>;

// The panel's points on the device "__System__", dumped in name order.
std::string SystemPoints(CDaoDatabase* db, const char* panel)
{
    SOwned records;
    const CString where = "PanelName = " + KSDBQuoteLiteral(panel) + " AND DeviceName = " +
                          KSDBQuoteLiteral(KS_SYSTEM_DEVICE);
    KSDBReadRecords(db, records, RUNTIME_CLASS(CKSPointRec), where, "TagName", nullptr, nullptr);
    std::string all;
    for (POSITION pos = records.GetHeadPosition(); pos;) {
        auto* point = static_cast<CKSPointRec*>(records.GetNext(pos));
        point->m_PanelName = "P";  // compared across panels
        all += Dumped(*point);
    }
    return all;
}

class ProjectOperationsTest : public SampleFixture {
protected:
    CProjectOperations Operations() { return CProjectOperations(m_db); }

    // A refused change: false, one line naming the problem, nothing changed.
    template <class Change>
    void ExpectRefused(Change&& change, const std::string& part)
    {
        const std::string before = AllRecords(m_db);
        CString error;
        EXPECT_FALSE(change(error));
        const std::string text = error.GetString();
        EXPECT_NE(text.find(part), std::string::npos) << text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        EXPECT_EQ(AllRecords(m_db), before) << part;
    }
};

// A new panel holds its model's system points exactly as the sample's panel of the
// same type holds them, and the display size of its model.
TEST_F(ProjectOperationsTest, ANewPanelHoldsTheSystemPointsOfTheSamplesPanels)
{
    const struct {
        const char* sample;
        int type;
        size_t count;
    } panels[] = {{kSampleTextPanel, 4, 29}, {kSampleGraphicPanel, 8, 46}, {kSampleLanguagePanel, 9, 25}};
    for (const auto& row : panels) {
        const CString name = CString("New") + row.sample;
        CString error;
        ASSERT_TRUE(Operations().AddPanel({name, row.type, 0}, error)) << error.GetString();
        const std::string made = SystemPoints(m_db, name);
        EXPECT_EQ(made, SystemPoints(m_db, row.sample)) << row.sample;
        UINT count = 0;
        KSDBCountRecords(m_db, count, RUNTIME_CLASS(CKSPointRec), "PanelName = " + KSDBQuoteLiteral(name));
        EXPECT_EQ(count, row.count);
        CKSPanelRec sample, record;
        sample.m_TagName = row.sample;
        record.m_TagName = name;
        ASSERT_EQ(KSDBReadRecord(m_db, &sample), KSDB_OK);
        ASSERT_EQ(KSDBReadRecord(m_db, &record), KSDB_OK);
        EXPECT_EQ(record.m_PanelType, row.type);
        EXPECT_EQ(record.m_XSize, sample.m_XSize);
        EXPECT_EQ(record.m_YSize, sample.m_YSize);
        EXPECT_EQ(record.m_HardwareRevision, 0);
        EXPECT_EQ(record.m_Ports.GetSize(), 0);
    }
}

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
    ASSERT_EQ(KSDBExecuteSQL(m_db,
                             "CREATE TRIGGER refuse BEFORE INSERT ON CKSPointRec BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                             0),
              KSDB_OK);
    ExpectRefused([&](CString& error) { return Operations().AddPanel({"Fresh", 4, 1}, error); },
                  "the project database failed");
    CKSPanelRec record;
    record.m_TagName = "Fresh";
    EXPECT_EQ(KSDBReadRecord(m_db, &record), KSDB_READ_NOT_FOUND);
}

TEST_F(ProjectOperationsTest, RemovingAPanelTakesEveryRecordOfItAndNothingElse)
{
    CProjectOperations operations = Operations();
    CString error;
    const std::string language = SystemPoints(m_db, kSampleLanguagePanel);
    ASSERT_TRUE(operations.RemovePanel("graphicpanel", error)) << error.GetString();
    EXPECT_EQ(AllRecords(m_db).find("GraphicPanel"), std::string::npos);
    EXPECT_EQ(SystemPoints(m_db, kSampleLanguagePanel), language);
    std::vector<SPanelSummary> panels;
    ASSERT_TRUE(operations.ListPanels(panels, error));
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0].name, CString(kSampleLanguagePanel));
    EXPECT_EQ(panels[1].name, CString(kSampleTextPanel));
    EXPECT_EQ(panels[1].screens, 3u);
    EXPECT_EQ(panels[1].ports, 2);
    EXPECT_EQ(panels[1].devices, 3);
    ExpectRefused([&](CString& e) { return Operations().RemovePanel("GraphicPanel", e); }, "there is no panel");
}

TEST_F(ProjectOperationsTest, ADeviceGoesOnAPortOfItsProtocolWithAnAddressItsDriverTakes)
{
    CString error;
    ASSERT_TRUE(Operations().AddPanel({"Line", 4, 1}, error)) << error.GetString();
    // The first device makes port 1, the second joins it, the third makes port 2.
    ASSERT_TRUE(Operations().AddDevice({"Line", "Drive1", "Ossaret", 1, "3", -1}, error)) << error.GetString();
    ASSERT_TRUE(Operations().AddDevice({"Line", "Drive2", "Ossaret", 1, "4", 1}, error)) << error.GetString();
    ASSERT_TRUE(Operations().AddDevice({"Line", "Plc", "ZEL V18P3, V52P, V96R", 2, "01", 2}, error)) << error.GetString();
    std::vector<SDeviceSummary> devices;
    ASSERT_TRUE(Operations().ListDevices("Line", devices, error));
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[1].port, 1);
    EXPECT_EQ(devices[1].name, CString("Drive2"));
    EXPECT_EQ(devices[1].address, CString("4"));
    EXPECT_EQ(devices[2].port, 2);
    EXPECT_EQ(devices[2].protocol, CString("ZEL V18P3, V52P, V96R"));
    EXPECT_EQ(devices[2].model, 2);
    CKSPanelRec panel;
    panel.m_TagName = "Line";
    ASSERT_EQ(KSDBReadRecord(m_db, &panel), KSDB_OK);
    EXPECT_EQ(panel.GetPort(0)->m_Protocol.m_dwProtocol, 5u);
    EXPECT_EQ(panel.GetPort(1)->m_iCommNo, 2);

    // The host answers the editors with the new device and its driver.
    CHostProject host;
    host.Database() = m_db;
    SHostProtocol answer;
    EXPECT_TRUE(host.QueryProtocol("Line", "Plc", answer));
    EXPECT_NE(answer.info, nullptr);
    EXPECT_EQ(answer.flags, 2);
    host.ForgetPanels();
    host.Database() = nullptr;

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
    for (const auto& row : rows)
        ExpectRefused([&](CString& e) { return Operations().AddDevice(row.device, e); }, row.problem);
}

TEST_F(ProjectOperationsTest, AScreenIsOfItsPanelsKindWithANameAndNumberOfItsOwn)
{
    CProjectOperations operations = Operations();
    CString error;
    // The text panel numbers its screens 1 to 3 and its group 4.
    EXPECT_EQ(operations.NextScreenNumber(kSampleTextPanel), 5);
    ASSERT_TRUE(operations.AddScreen(kSampleTextPanel, "Start", 0, error)) << error.GetString();
    ASSERT_TRUE(operations.AddScreen(kSampleGraphicPanel, "Start", 40, error)) << error.GetString();
    for (const auto& [panel, type, order] : {std::tuple{kSampleTextPanel, 4, 5}, std::tuple{kSampleGraphicPanel, 8, 40}}) {
        CKSScreenRec screen;
        screen.m_TagName = "Start";
        screen.m_PanelName = panel;
        ASSERT_EQ(KSDBReadRecord(m_db, &screen), KSDB_OK);
        EXPECT_EQ(screen.m_PanelType, type);
        EXPECT_EQ(screen.m_Order, order);
        EXPECT_TRUE(screen.m_Objects.IsEmpty());
    }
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
    before.m_TagName = "Home";
    EXPECT_EQ(Dumped(after), Dumped(before));
    EXPECT_EQ(after.m_Order, before.m_Order);
    CKSPanelRec panel;
    panel.m_TagName = kSampleTextPanel;
    ASSERT_EQ(KSDBReadRecord(m_db, &panel), KSDB_OK);
    EXPECT_EQ(panel.m_csStartingScreen, CString("Home"));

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

    ASSERT_TRUE(Operations().RemoveScreen(kSampleTextPanel, "HOME", error)) << error.GetString();
    EXPECT_EQ(KSDBReadRecord(m_db, &after), KSDB_READ_NOT_FOUND);
    ASSERT_EQ(KSDBReadRecord(m_db, &panel), KSDB_OK);
    EXPECT_TRUE(panel.m_csStartingScreen.IsEmpty());
    ExpectRefused([&](CString& e) { return Operations().RemoveScreen(kSampleTextPanel, "Home", e); },
                  "has no screen 'Home'");
}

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

TEST_F(ProjectOperationsTest, EveryPanelTypeIsOfferedWithItsWords)
{
    const std::vector<SPanelTypeChoice> choices = PanelTypeChoices();
    ASSERT_EQ(choices.size(), 11u);
    EXPECT_EQ(choices[0].text, CString("text, 20 x 2 characters, 4 keys"));
    EXPECT_EQ(choices[4].text, CString("text, 40 x 8 characters, 16 keys"));
    EXPECT_EQ(choices[8].text, CString("graphic, 640 x 480 pixels"));
    EXPECT_EQ(choices[9].text, CString("text, 53 x 30 characters, no keys"));
    EXPECT_EQ(choices[10].text, CString("graphic, display size of the project's choice"));
    EXPECT_TRUE(PanelTypeDescription(11).IsEmpty());
}

}  // namespace projectoperationstest
