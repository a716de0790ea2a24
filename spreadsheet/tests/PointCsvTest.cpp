// The CSV point file: the bytes written, the fields of L and M lines, the round trip
// through an empty project, and hostile files that must import nothing.
#include "PointCsv.h"
#include "SheetFixture.h"
#include "records/KSEvent.h"
#include "records/KSPanelRec.h"
#include "records/PortData.h"
#include "testing/DiskFullBeyond.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

const std::string kHeader = std::string(kPointCsvHeader) + "\r\n";
const std::string kNoMessages(16, ',');

class PointCsvTest : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        m_owner.screenTypes = {{"Mono", 1}, {"Touch", 7}, {"Text", 3}};
        for (const char* panel : {"Mono", "Touch", "Text"})
            m_owner.devices[panel] = {"Plc1", "Plc2", "Drive"};
    }
    // Imports the file's bytes into the store; the error when it refused the file.
    std::string Import(CPointStore& store, const std::string& bytes, int& added, const char* panel = "",
                       const char* device = "", LONG panelType = -1)
    {
        const std::string path = m_dir + "/import.csv";
        WriteBytes(path, bytes);
        CString error;
        added = -1;
        if (store.ImportPointsFrom(path.c_str(), nullptr, panelType, panel, device, added, error))
            return "";
        EXPECT_NE(std::string::npos, error.str().find("nothing was imported")) << error.str();
        return error.str();
    }

    // A store holding the points (taken over) at the panel types the host gives.
    std::unique_ptr<CPointStore> StoreOf(std::vector<CKSPointRec*> points)
    {
        auto store = std::make_unique<CPointStore>(&m_owner);
        for (CKSPointRec* point : points) {
            const auto it = m_owner.screenTypes.find(point->m_PanelName.str());
            point->SetPanelType(static_cast<EScreenType>(it == m_owner.screenTypes.end() ? -1 : it->second));
            EXPECT_TRUE(store->AddPoint(point->m_TagName, point->m_PanelName, &m_owner, point, -1, point->m_PanelType));
        }
        return store;
    }
    std::string Export(CPointStore& store)
    {
        const std::string path = m_dir + "/out.csv";
        CString error;
        EXPECT_TRUE(store.ExportPointsTo(path.c_str(), error)) << error.str();
        return ReadBytes(path);
    }
    // The export lines of the store's rows, one string per row.
    static std::vector<std::string> Lines(const CPointStore& store)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < store.GetCount(); ++i) {
            CKSPointRec* point = nullptr;
            store.GetRowPoint(i, point);
            CString line;
            point->GetExport(line);
            lines.push_back(line.str());
        }
        return lines;
    }

    // A point of every kind of content: commas, quotes and line breaks in its texts,
    // scaling, messages with alarms, and events of its panel's kind.
    static std::vector<CKSPointRec*> RichPoints()
    {
        auto* m = NewPoint("Flow", "Touch", "Plc1", "Flow, \"main\" line\r\nsecond row");
        m->m_DataType = CKSPointRec::eFloat;
        m->m_Address = "N7:1,\"x\"";
        m->m_PollAlways = 1;
        m->m_PollRate = 250;
        m->m_ReadWriteStatus = 1;
        m->m_FloatPrecision = 3;
        m->m_Ordering = 5;
        m->m_Scaling.m_bUsed = 1;
        m->m_Scaling.m_pScaling = std::make_unique<SPointScaling>(SPointScaling{-12.5, 100.25, 0.0, 4095.0});
        m->m_Messages.Add("Off");
        m->m_Messages.Add("On, \"really\"");
        m->m_MessageAlarms.Add(1);
        m->m_MessageAlarms.Add(3);
        auto* event = new CKSEvent;
        event->m_Actions.Add(new CDriveoutAction(CAction::eDriveOut, "Valve", 12.5));
        event->m_Actions.Add(new CScriptAction(CAction::eRunScript, "Start", "a,b \"c\""));
        event->m_Actions.Add(new CAction(CAction::eRaiseAlarm, "Pump alarm"));
        event->m_Thresholds.Add(new CThreshHold(CThreshHold::eGreater, 90.0));
        event->m_Thresholds.Add(new CThreshHold(CThreshHold::eLess, 10.0));
        m->m_Events.Add(event);
        m->m_Events.Add(new CKSEvent);

        auto* l = NewPoint("Level", "Mono", KS_INTERNAL_DEVICE, "tank, left");
        l->m_DataType = CKSPointRec::e16Signed;
        SAction action;
        action.m_Type = CAction::eDriveOut;
        action.m_Name = "Pump";
        action.m_Value = 3.0;
        action.m_pDriveValue = std::make_unique<double>(7.25);
        l->SetAction(&action);

        auto* plain = NewPoint("Status", "Text", "Plc2");
        plain->m_DataType = CKSPointRec::eBit;
        plain->m_BitOffset = 8;
        plain->m_PollRate = 99;
        return {m, l, plain};
    }
};

TEST_F(PointCsvTest, AnEmptySheetIsTheHeaderLine)
{
    CPointStore store(&m_owner);
    EXPECT_EQ(kHeader, Export(store));
}

TEST_F(PointCsvTest, TheFieldsOfAnMAndAnLLine)
{
    auto* m = NewPoint("Pump1", "Touch", "Plc1", "Main pump");
    m->m_Address = "N7:0";
    m->m_PollRate = 500;
    auto* l = NewPoint("Pump2", "Mono", "Plc1");
    SAction action;
    action.m_Type = CAction::eScreenPrint;
    action.m_Name = "Overview";
    action.m_Value = 12.5;
    l->SetAction(&action);
    auto* t = NewPoint("Pump3", "Text", "Plc1");
    t->m_PollRate = 500;
    auto store = StoreOf({m, l, t});
    EXPECT_EQ(kHeader + "M,Pump1,Touch,Plc1,1,Main pump,N7:0,0,500,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages +
                  "0,0,\r\n" + "L,Pump2,Mono,Plc1,1,,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages +
                  "1,1,Overview,12.500000,0,\r\n" +
                  // Panel type 3 keeps no poll rate: field 9 is 0 whatever the point holds.
                  "M,Pump3,Text,Plc1,1,,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages + "0,0,\r\n",
              Export(*store));
}

TEST_F(PointCsvTest, ExportThenImportIntoAnEmptyProjectGivesTheSamePoints)
{
    auto store = StoreOf(RichPoints());
    const std::vector<std::string> before = Lines(*store);
    Export(*store);

    CPointStore empty(&m_owner);
    RecordingProgress progress;
    int added = 0;
    CString error;
    ASSERT_TRUE(empty.ImportPointsFrom((m_dir + "/out.csv").c_str(), &progress, -1, "", "", added, error))
        << error.str();
    EXPECT_EQ(3, added);
    EXPECT_EQ(before, Lines(empty));
    CKSPointRec* flow = nullptr;
    ASSERT_TRUE(empty.GetRowPoint(0, flow));
    EXPECT_EQ(CString("Flow, \"main\" line\r\nsecond row"), flow->m_Description);
    EXPECT_EQ(2, flow->m_MessageAlarms.GetSize());
    // The bar runs over the file's bytes and ends at its end.
    EXPECT_EQ(static_cast<int>(ReadBytes(m_dir + "/out.csv").size()), progress.high);
    EXPECT_EQ(progress.high, progress.pos);
    EXPECT_EQ(3, empty.GetLoadedCount());
    EXPECT_EQ(CString("Text"), empty.GetLastPanel());

    // And the whole way through the database: saved, loaded again, the same lines.
    ASSERT_EQ(0u, empty.SavePoints(nullptr));
    CPointStore loaded(&m_owner);
    m_owner.record.sortOrder = "TagName";
    loaded.LoadPoints(nullptr);
    EXPECT_EQ(before, Lines(loaded));
}

TEST_F(PointCsvTest, LinesReadIntoOnePanelAndAgainstTheSheetsKind)
{
    const std::string path = m_dir + "/in.csv";
    const std::string fixed = ",1,,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages;
    WriteBytes(path, "anything at all\n"
                     "L,A,Mono,Plc1" + fixed + "1,0,Main,1.000000,0,\n" +
                     "M,B,Touch,Plc1,1,,,,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages + "1,1,0,S,0,1,1,\n" +
                     "M,C,Other,Plc9" + fixed + "0,0,\r\n" + "\n");
    CPointStore store(&m_owner);
    int added = 0;
    CString error;
    ASSERT_TRUE(store.ImportPointsFrom(path.c_str(), nullptr, 7, "Touch", "Drive", added, error)) << error.str();
    EXPECT_EQ(3, added);
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), Tags(store));
    CKSPointRec *a = nullptr, *b = nullptr;
    store.GetRowPoint(0, a);
    store.GetRowPoint(1, b);
    EXPECT_EQ(CString("Touch"), a->m_PanelName);
    EXPECT_EQ(CString("Drive"), a->m_DeviceName);
    // An L line in a sheet of a graphic panel loses its event; the M line keeps its
    // event and its message alarm, though its action is of type 0.
    EXPECT_EQ(0, a->m_Events.GetSize());
    EXPECT_EQ(1, b->m_Events.GetSize());
    ASSERT_EQ(1, b->m_MessageAlarms.GetSize());
    EXPECT_EQ(1u, b->m_MessageAlarms[0]);
    // An empty poll-always field sets the flag.
    EXPECT_EQ(1, b->m_PollAlways);
    EXPECT_EQ(0, a->m_PollAlways);
}

TEST_F(PointCsvTest, HostileFilesImportNothingAndNameTheLine)
{
    const std::string fixed19 = "M,P1,Touch,Plc1,1,,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0,";
    const std::string good = fixed19 + kNoMessages + "0,0,\n";
    struct Case {
        std::string name;
        std::string body;  // after the header line and one good line
        const char* says;
    } cases[] = {
        {"data type 99", "M,P2,Touch,Plc1,99,,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages + "0,0,\n",
         "line 3: field 5 (Data type) 99 is outside 0 to 8"},
        {"a million events and nothing after", fixed19.substr(0, 3) + "2" + fixed19.substr(4) + kNoMessages + "1000000,",
         "line 3: field 36 (number of events) 1000000 is more than the fields that follow hold"},
        {"too few fields", "M,P2,Touch,Plc1,1,,\n", "line 3: field 7 (Remote Address) is missing"},
        {"too many fields", fixed19.substr(0, 3) + "2" + fixed19.substr(4) + kNoMessages + "0,0,7,\n",
         "line 3: field 38 (after the message alarms) 1 fields too many"},
        {"a quote inside a name", "M,\"P\"\"2\",Touch,Plc1,1,,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages + "0,0,\n",
         "line 3: field 2 (Tagname) 'P\"2': Name contains invalid character \""},
        // The quoted line break belongs to the name (which may not hold one), not to a line of its own.
        {"a line break in a quoted name", "M,P2,Touch,\"Plc\n1\",x\n", "line 3: field 4 holds a control character"},
        {"a line break in a quoted text, then junk", "M,P2,Touch,Plc1,1,\"de\r\nsc\",\"x\ny\",z\n",
         "line 3: field 8 (Reserved (poll always)) 'z' is neither 0 nor 1"},
        {"a quote inside a number", "M,P2,Touch,Plc1,1\"2,\n", "line 3: field 5 (Data type) '1\"2' is not a whole number"},
        {"a megabyte line", "M,P2,Touch,Plc1,1," + std::string(1 << 20, 'x') + ",\n", "line 3: is longer than 65536 bytes"},
        {"an unknown origin", "X" + fixed19.substr(1) + kNoMessages + "0,0,\n", "line 3: field 1 (Origin) 'X'"},
        {"an action type of 11", fixed19 + kNoMessages + "1,1,11,T,0,0,\n", "field 38 (action type) 11 is outside 0 to 10"},
        {"two events on an L line", "L" + fixed19.substr(1) + kNoMessages + "2,0,A,1,0,B,1,0,",
         "field 36 (number of events) 2 is outside 0 to 1"},
        {"17 message alarms", fixed19 + kNoMessages + "0,17,",
         "field 37 (number of message alarms) 17 is outside 0 to 16"},
        {"a scaling limit that is no number", fixed19.substr(0, 32) + "1,abc,0,0,0,0," + kNoMessages + "0,0,\n",
         "field 15 (Ext L) 'abc' is not a number"},
        {"a bit offset of 300", "M,P2,Touch,Plc1,0,,,0,0,0,1,0,300,0,0.0,0.0,0.0,0.0,0," + kNoMessages + "0,0,\n",
         "field 13 (Bit offset) 300 is outside 0 to 255"},
        // A NUL once cut the field short and the line was taken.
        {"a NUL in a description", "M,P2,Touch,Plc1,1,de" + std::string(1, '\0') + "sc,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," +
             kNoMessages + "0,0,\n",
         "line 3: field 6 holds a control character"},
        {"a control character in a tag", "M,P\x01" "2,Touch,Plc1,1,,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages + "0,0,\n",
         "line 3: field 2 holds a control character"},
        {"a tab in a quoted device name", "M,P2,Touch,\"Pl\tc1\",1,,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages + "0,0,\n",
         "line 3: field 4 holds a control character"},
        {"the reserved tag", "M,Tag,Touch,Plc1,1,,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages + "0,0,\n",
         "line 3: field 2 (Tagname) 'Tag' is reserved"},
        {"the system's device", "M,P2,Touch,__System__,1,,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages + "0,0,\n",
         "line 3: field 4 (Device name) '__System__' is the panel's system device"},
        {"the same tag twice", good, "line 3: field 2 (Tagname) 'P1' of the panel 'Touch' is on line 2 already"},
        {"the same tag in other letters", "M,p1" + fixed19.substr(4) + kNoMessages + "0,0,\n",
         "line 3: field 2 (Tagname) 'p1' of the panel 'Touch' is on line 2 already"},
        {"21 characters of a tag", "M," + std::string(21, '\xC4') + fixed19.substr(4) + kNoMessages + "0,0,\n",
         "line 3: field 2 (Tagname) is longer than 20 characters"},
        {"a message alarm state of 4", fixed19.substr(0, 3) + "2" + fixed19.substr(4) + kNoMessages + "0,1,4,\n",
         "line 3: field 38 (message alarm) 4 is outside 0 to 3"},
        {"four actions in an event", fixed19.substr(0, 3) + "2" + fixed19.substr(4) + kNoMessages + "1,4,0,A,0,B,0,C,0,D,0,0,\n",
         "line 3: field 37 (number of actions) 4 is outside 0 to 3"},
        {"three thresholds in an event", fixed19.substr(0, 3) + "2" + fixed19.substr(4) + kNoMessages +
             "1,0,3,0,1.0,0,2.0,0,3.0,0,\n",
         "line 3: field 38 (number of thresholds) 3 is outside 0 to 2"},
        {"a whole number past its range", "M,P2,Touch,Plc1,99999999999999999999,,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," +
             kNoMessages + "0,0,\n",
         "line 3: field 5 (Data type) '99999999999999999999' is not a whole number"},
        {"a plus sign before a whole number", "M,P2,Touch,Plc1,+1,,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages +
             "0,0,\n",
         "line 3: field 5 (Data type) '+1' is not a whole number"},
        {"a space before a scaling limit", fixed19.substr(0, 32) + "1, 1.5,0,0,0,0," + kNoMessages + "0,0,\n",
         "field 15 (Ext L) ' 1.5' is not a number"},
        {"an infinite scaling limit", fixed19.substr(0, 32) + "1,1e999,0,0,0,0," + kNoMessages + "0,0,\n",
         "field 15 (Ext L) '1e999' is not a number"},
        {"a threshold value with a tail", fixed19.substr(0, 3) + "2" + fixed19.substr(4) + kNoMessages +
             "1,0,1,0,2.5x,0,\n",
         "line 3: field 40 (threshold value) '2.5x' is not a number"},
    };
    // The window's store makes every point of the file; the command line's save-only
    // store checks the file first making only the points' keys: both refuse alike.
    CPointStore store(&m_owner);
    store.AddPoint("Kept", "Touch", &m_owner, NewPoint("Kept", "Touch"), -1, 7);
    CPointStore saveOnly(&m_owner);
    saveOnly.SetSaveOnly();
    for (const Case& c : cases) {
        const std::string path = m_dir + "/hostile.csv";
        WriteBytes(path, "header\r\n" + good + c.body);
        for (CPointStore* target : {&store, &saveOnly}) {
            const std::string name = c.name + (target == &saveOnly ? " (save-only)" : "");
            int added = -1;
            CString error;
            EXPECT_FALSE(target->ImportPointsFrom(path.c_str(), nullptr, -1, "", "", added, error)) << name;
            EXPECT_NE(std::string::npos, error.str().find(c.says)) << name << ": " << error.str();
            EXPECT_NE(std::string::npos, error.str().find("nothing was imported")) << name;
            EXPECT_EQ(0, added) << name;
        }
        EXPECT_EQ((std::vector<std::string>{"Kept"}), Tags(store)) << c.name;
        EXPECT_EQ(0, saveOnly.GetCount()) << c.name;
    }
    // The number forms the reader has always taken: a sign, a hexadecimal number, a
    // number without digits before or after its point, an exponent.
    std::unique_ptr<CKSPointRec> point(new CKSPointRec);
    CString error;
    ASSERT_TRUE(ParsePointLine((fixed19.substr(0, 32) + "1,+1.5,0x10,.5,1e3,-0," + kNoMessages + "0,0,").c_str(),
                               SPointCsvTarget{}, *point, error))
        << error.str();
    ASSERT_TRUE(point->m_Scaling.m_pScaling);
    EXPECT_EQ(1.5, point->m_Scaling.m_pScaling->m_EL);
    EXPECT_EQ(16.0, point->m_Scaling.m_pScaling->m_EU);
    EXPECT_EQ(0.5, point->m_Scaling.m_pScaling->m_IL);
    EXPECT_EQ(1000.0, point->m_Scaling.m_pScaling->m_IU);
}

TEST_F(PointCsvTest, FilesThatCannotBeWrittenOrReadGiveTheFilesError)
{
    auto store = StoreOf({NewPoint("A", "Touch")});
    CString error;
    const std::string missing = m_dir + "/no/such/folder/out.csv";
    EXPECT_FALSE(store->ExportPointsTo(missing.c_str(), error));
    EXPECT_EQ(CString(missing.c_str()) + ": No such file or directory", error);
    if (std::ifstream("/dev/full").good()) {
        EXPECT_FALSE(store->ExportPointsTo("/dev/full", error));
        EXPECT_EQ(CString("/dev/full: No space left on device"), error);
    }
    int added = 0;
    EXPECT_FALSE(store->ImportPointsFrom(missing.c_str(), nullptr, -1, "", "", added, error));
    EXPECT_EQ(CString(missing.c_str()) + ": No such file or directory", error);
    // A folder opens but cannot be read: the read error is reported.
    EXPECT_FALSE(store->ImportPointsFrom(m_dir.c_str(), nullptr, -1, "", "", added, error));
    EXPECT_NE(std::string::npos, error.str().find("Is a directory")) << error.str();
    EXPECT_EQ(1, store->GetCount());
}

TEST_F(PointCsvTest, TheDialogFormsAskForTheFileAndShowErrors)
{
    auto store = StoreOf({NewPoint("A", "Touch")});
    m_ui.QueueText(CString((m_dir + "/chosen").c_str()));
    store->ExportPoints();
    EXPECT_EQ(0u, ReadBytes(m_dir + "/chosen.csv").find(kHeader + "M,A,Touch,Plc1,"));
    WriteBytes(m_dir + "/bad.csv", "h\nM,B,Touch\n");
    m_ui.QueueText(CString((m_dir + "/bad.csv").c_str()));
    store->ImportPoints(nullptr, -1, "", "");
    ASSERT_EQ(1u, m_ui.Texts().size());
    EXPECT_NE(std::string::npos, m_ui.Texts()[0].str().find("line 2: field 4 (Device name) is missing"));
}

TEST_F(PointCsvTest, TheVantrelCommandsExportAndImportAProject)
{
    const std::string vantrel = std::string(KS_TEST_BINARY_DIR) + "/bin/vantrel";
    if (!std::ifstream(vantrel).good())
        GTEST_SKIP() << "vantrel is not built";
    WritePoint("Pump1", "Line1", "Plc1", "first, \"quoted\"");
    WritePoint("Pump2", "Line1", KS_INTERNAL_DEVICE);
    WritePoint("Valve", "Line2");
    const auto writePanels = [](CDaoDatabase* db) {
        for (const auto& [name, type] : {std::pair{"Line1", 7}, std::pair{"Line2", 1}}) {
            CKSPanelRec panel;
            panel.m_TagName = name;
            panel.m_PanelType = type;
            auto* port = new CPortData;
            auto* device = new CDeviceData;
            device->m_DeviceName = "Plc1";
            port->m_Devices.AddTail(device);
            panel.m_Ports.Add(port);
            ASSERT_EQ(KSDB_OK, KSDBWriteRecord(db, &panel));
        }
    };
    writePanels(m_db);
    KSDBDisconnectFromDatabase(m_db);
    m_db = nullptr;
    const std::string err = m_dir + "/err.txt";
    const auto run = [&](const std::string& args) {
        const int status = std::system((vantrel + " points " + args + " >/dev/null 2>" + err).c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string all = m_dir + "/all.csv", one = m_dir + "/one.csv", copy = m_dir + "/copy.mdb";
    ASSERT_EQ(0, run("export " + m_path + " " + all)) << ReadBytes(err);
    ASSERT_EQ(0, run("export " + m_path + " " + one + " --panel Line2")) << ReadBytes(err);
    const std::string allBytes = ReadBytes(all);
    EXPECT_EQ(4, std::count(allBytes.begin(), allBytes.end(), '\n'));
    EXPECT_NE(std::string::npos, ReadBytes(one).find("\r\nL,Valve,Line2,Plc1,"));

    CDaoDatabase* db = nullptr;
    ASSERT_EQ(KSDB_OK, KSDBCreateDatabase(db, copy.c_str()));
    KSDBDisconnectFromDatabase(db);
    // A project without the file's panels takes none of its points.
    EXPECT_EQ(1, run("import " + copy + " " + all));
    EXPECT_NE(std::string::npos, ReadBytes(err).find("line 2: field 3 (PanelName) no panel 'Line1' in the project"))
        << ReadBytes(err);
    ASSERT_EQ(KSDB_OK, KSDBConnectToDatabase(db, copy.c_str()));
    writePanels(db);
    KSDBDisconnectFromDatabase(db);
    ASSERT_EQ(0, run("import " + copy + " " + all)) << ReadBytes(err);
    const std::string again = m_dir + "/again.csv";
    ASSERT_EQ(0, run("export " + copy + " " + again)) << ReadBytes(err);
    EXPECT_EQ(allBytes, ReadBytes(again));
    // Importing again adds nothing; one panel's file goes into another panel.
    ASSERT_EQ(0, run("import " + copy + " " + all)) << ReadBytes(err);
    ASSERT_EQ(KSDB_OK, KSDBConnectToDatabase(db, copy.c_str()));
    EXPECT_EQ((std::vector<std::string>{"Line1/Pump1/Plc1/first, \"quoted\"", "Line1/Pump2/__Internal__/",
                                        "Line2/Valve/Plc1/"}),
              StoredIn(db));
    KSDBDisconnectFromDatabase(db);

    struct Case {
        std::string args;
        int exit;
        const char* says;
    } cases[] = {
        {"export " + m_path + " " + m_dir + "/none/x.csv", 1, "No such file or directory"},
        {"import " + copy + " " + m_dir + "/none.csv", 1, "No such file or directory"},
        {"import " + copy + " " + all + " --device D", 2, "--device needs --panel"},
        {"import " + copy + " " + all + " --panel Nowhere", 1, "no panel 'Nowhere'"},
        {"import " + copy + " " + one + " --panel Line2 --device NoSuchDevice", 1,
         "no device 'NoSuchDevice' on the panel 'Line2'"},
        {"import " + copy + " /dev/zero", 1, "/dev/zero: not a regular file"},
        {"export " + m_path, 2, "expects <project> <file.csv>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.exit, run(c.args)) << c.args;
        EXPECT_NE(std::string::npos, ReadBytes(err).find(c.says)) << c.args << ": " << ReadBytes(err);
    }
}

TEST_F(PointCsvTest, LineEndsOfEveryKindAndTagsCountedInCharacters)
{
    const std::string rest = ",Touch,Plc1,1,,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages + "0,0,";
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> tags;
    } cases[] = {
        {"CR only", "header\rM,A" + rest + "\rM,B" + rest + "\r", {"A", "B"}},
        {"CR only, no end on the last line", "header\rM,A" + rest + "\rM,B" + rest, {"A", "B"}},
        {"LF, CR LF and CR mixed", "header\nM,A" + rest + "\r\nM,B" + rest + "\rM,C" + rest + "\n", {"A", "B", "C"}},
        // Twenty characters of the project's code page fill the tag's column exactly.
        {"a tag of twenty letters", "header\r\nM," + std::string(20, '\xC4') + rest + "\r\n",
         {std::string(20, '\xC4')}},
    };
    for (const Case& c : cases) {
        CPointStore store(&m_owner);
        int added = 0;
        EXPECT_EQ("", Import(store, c.bytes, added)) << c.name;
        EXPECT_EQ(c.tags, Tags(store)) << c.name;
    }
    // A line break inside a quoted field stays in the field, a lone CR as well.
    CPointStore store(&m_owner);
    int added = 0;
    ASSERT_EQ("", Import(store, "h\rM,A,Touch,Plc1,1,\"one\rtwo\",,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages + "0,0,\r",
                         added));
    CKSPointRec* point = nullptr;
    ASSERT_TRUE(store.GetRowPoint(0, point));
    EXPECT_EQ(CString("one\rtwo"), point->m_Description);
}

TEST_F(PointCsvTest, OnlyARegularFileIsReadAndNeverWaitedFor)
{
    const std::string fifo = m_dir + "/fifo.csv";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    // The import runs aside: a reader that waited for a writer of the FIFO is let
    // go by opening the other end, so that the test ends either way.
    auto reading = std::async(std::launch::async, [this, fifo] {
        CPointStore store(&m_owner);
        int added = 0;
        CString error;
        const BOOL read = store.ImportPointsFrom(fifo.c_str(), nullptr, -1, "", "", added, error);
        return std::make_pair(read, error.str());
    });
    if (reading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        ADD_FAILURE() << "the import waited for a writer of the FIFO";
    }
    const auto [read, error] = reading.get();
    EXPECT_FALSE(read);
    EXPECT_EQ(fifo + ": not a regular file", error);

    // A device that never ends is not read at all.
    CPointStore store(&m_owner);
    int added = 0;
    CString message;
    EXPECT_FALSE(store.ImportPointsFrom("/dev/zero", nullptr, -1, "", "", added, message));
    EXPECT_EQ(CString("/dev/zero: not a regular file"), message);

    // The reading stops at the first line over the bound: what follows it (here a
    // second long line, then a valid point) is never looked at.
    const std::string path = m_dir + "/long.csv";
    WriteBytes(path, "h\n" + std::string(kPointCsvMaxLine + 1, 'x') + "\n" + std::string(kPointCsvMaxLine * 4, 'y') +
                         "\nM,A,Touch,Plc1,1,,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages + "0,0,\n");
    EXPECT_FALSE(store.ImportPointsFrom(path.c_str(), nullptr, -1, "", "", added, message));
    EXPECT_NE(std::string::npos, message.str().find("line 2: is longer than 65536 bytes")) << message.str();
    EXPECT_EQ(0, store.GetCount());
}

// The bar is given the file's size: no line is counted before the first is
// checked, so a huge file with a line over the bound is refused at once (the count
// read a 30 GB sparse file, or /proc/self/pagemap, for minutes first).
TEST_F(PointCsvTest, TheBarRunsOverTheFilesBytesWithoutALineCountFirst)
{
    const std::string path = m_dir + "/sparse.csv";
    WriteBytes(path, "h\n" + std::string(kPointCsvMaxLine + 1, 'x') + "\n");
    constexpr off_t kSize = 64 << 20;
    ASSERT_EQ(0, ::truncate(path.c_str(), kSize));
    struct Case {
        const char* path;
        const char* says;
    } cases[] = {
        {path.c_str(), "line 2: is longer than 65536 bytes"},
        {"/proc/self/pagemap", "line 1: is longer than 65536 bytes"},
    };
    for (const Case& c : cases) {
        CPointStore store(&m_owner);
        RecordingProgress progress;
        int added = 0;
        CString error;
        EXPECT_FALSE(store.ImportPointsFrom(c.path, &progress, -1, "", "", added, error)) << c.path;
        EXPECT_NE(std::string::npos, error.str().find(c.says)) << error.str();
        if (c.path == path.c_str())
            EXPECT_EQ(static_cast<int>(kSize), progress.high);
    }
}

// A file written as UTF-8 (with a byte order mark, or without one where its first
// line above ASCII is UTF-8) is read as such and stored in the project's code page;
// a character the code page lacks, or a line that is not UTF-8 in such a file, is
// refused with its line and field. A file in the code page reads as ever.
TEST_F(PointCsvTest, UtfEightFilesAreReadInTheProjectsCodePage)
{
    const std::string rest = ",1,,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages + "0,0,\r\n";
    const auto line = [&](const std::string& tag, const std::string& description) {
        return "M," + tag + ",Touch,Plc1,1," + description + rest.substr(3);
    };
    std::string elevenUmlauts;
    for (int i = 0; i < 11; ++i)
        elevenUmlauts += "\xC3\x84";
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> tags;  // in the code page; empty when refused
        std::string description;        // of the last point
        const char* says;
    } cases[] = {
        {"eleven letters of two bytes each", "h\r\n" + line(elevenUmlauts, "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC"),
         {std::string(11, '\xC4')}, "Gr\xF6\xDF" "e \x80", ""},
        {"a byte order mark before ASCII lines", "\xEF\xBB\xBFh\r\n" + line("A", "plain"), {"A"}, "plain", ""},
        {"a byte order mark and a letter later", "\xEF\xBB\xBFh\r\n" + line("A", "plain") + line("B", "\xC3\xA9t\xC3\xA9"),
         {"A", "B"}, "\xE9t\xE9", ""},
        {"the code page's own bytes", "h\r\n" + line("\xC4pfel", "\xE9t\xE9"), {"\xC4pfel"}, "\xE9t\xE9", ""},
        {"a character the code page lacks", "h\r\n" + line("A", "ok") + line("B", "\xCE\xA9hm"), {}, "",
         "line 3: field 6 holds the character U+03A9, which the project's code page does not hold"},
        {"a code page line after UTF-8 ones", "h\r\n" + line("\xC3\x84", "") + line("B", "\xE9t\xE9"), {}, "",
         "line 3: field 6 is not UTF-8, as line 2 is"},
        {"a byte order mark and a code page byte", "\xEF\xBB\xBFh\r\n" + line("A", "\xE9"), {}, "",
         "line 2: field 6 is not UTF-8, as line 1 is"},
    };
    for (const Case& c : cases) {
        CPointStore store(&m_owner);
        int added = 0;
        const std::string error = Import(store, c.file, added);
        if (c.tags.empty()) {
            EXPECT_NE(std::string::npos, error.find(c.says)) << c.name << ": " << error;
            EXPECT_EQ(0, store.GetCount()) << c.name;
            continue;
        }
        ASSERT_EQ("", error) << c.name;
        EXPECT_EQ(c.tags, Tags(store)) << c.name;
        CKSPointRec* last = nullptr;
        ASSERT_TRUE(store.GetRowPoint(store.GetCount() - 1, last)) << c.name;
        EXPECT_EQ(CString(c.description.c_str()), last->m_Description) << c.name;
    }
}

TEST_F(PointCsvTest, TheWindowsImportRefusesPanelsAndDevicesTheProjectLacks)
{
    const std::string rest = ",1,,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages + "0,0,\r\n";
    struct Case {
        const char* name;
        std::string line;
        const char* panel;
        const char* device;
        const char* says;  // empty: imported
    } cases[] = {
        {"a panel the project does not have", "M,A,Nowhere,Plc1" + rest, "", "",
         "line 2: field 3 (PanelName) no panel 'Nowhere' in the project"},
        {"a device of no panel", "M,A,Touch,Plc9" + rest, "", "",
         "line 2: field 4 (Device name) the panel 'Touch' has no device 'Plc9'"},
        {"the sheet's device not on its panel", "M,A,Mono,Plc1" + rest, "Touch", "NoSuchDevice",
         "line 2: field 4 (Device name) the panel 'Touch' has no device 'NoSuchDevice'"},
        {"a device named in other letters", "M,A,Touch,plc2" + rest, "", "", ""},
        {"an internal point", "M,A,Touch,__Internal__" + rest, "", "", ""},
        {"the sheet's panel and device", "M,A,Nowhere,Plc9" + rest, "Touch", "Drive", ""},
    };
    for (const Case& c : cases) {
        CPointStore store(&m_owner);
        WriteBytes(m_dir + "/window.csv", "header\r\n" + c.line);
        m_ui.QueueText(CString((m_dir + "/window.csv").c_str()));
        store.ImportPoints(nullptr, *c.panel ? 7 : -1, c.panel, c.device);
        const std::vector<CString> texts = m_ui.Texts();
        if (!*c.says) {
            EXPECT_TRUE(texts.empty()) << c.name << ": " << texts.front().str();
            EXPECT_EQ((std::vector<std::string>{"A"}), Tags(store)) << c.name;
        } else {
            ASSERT_EQ(1u, texts.size()) << c.name;
            EXPECT_NE(std::string::npos, texts[0].str().find(c.says)) << c.name << ": " << texts[0].str();
            EXPECT_EQ(0, store.GetCount()) << c.name;
        }
        m_ui.TakeTexts();
    }
}

TEST_F(PointCsvTest, StoredPointsCountAsPresentAndSystemPointsAreNeverReplaced)
{
    WritePoint("SYS__45", "Touch", KS_SYSTEM_DEVICE, "seconds");
    WritePoint("Stored", "Touch", "Plc1", "kept");
    const std::string rest = ",Touch,Plc1,1,new,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages + "0,0,\r\n";
    // In key order, which ignores case.
    const std::vector<std::string> stored{"Touch/Stored/Plc1/kept", "Touch/SYS__45/__System__/seconds"};

    // The global view never shows the system point, and this sheet not the other.
    CPointStore store(&m_owner);
    int added = 0;
    EXPECT_EQ("", Import(store, "h\r\nM,Stored" + rest + "M,Fresh" + rest, added));
    EXPECT_EQ(1, added);
    EXPECT_EQ((std::vector<std::string>{"Fresh"}), Tags(store));
    for (const char* tag : {"SYS__45", "sys__45"}) {
        CPointStore other(&m_owner);
        const std::string error = Import(other, "h\r\nM,Fresh" + rest + "M," + tag + rest, added);
        EXPECT_NE(std::string::npos,
                  error.find("line 3: field 2 (Tagname) '" + std::string(tag) + "' is a system point of the panel 'Touch'"))
            << error;
        EXPECT_EQ(0, other.GetCount());
    }
    ASSERT_EQ(0u, store.SavePoints(nullptr));
    EXPECT_EQ((std::vector<std::string>{"Touch/Fresh/Plc1/new", stored[0], stored[1]}), Stored());

    // Emptied first (the window's Import), the sheet takes the file's points again.
    CPointStore emptied(&m_owner);
    emptied.LoadPoints(nullptr);
    emptied.ClearAllRows();
    EXPECT_EQ("", Import(emptied, "h\r\nM,Stored" + rest, added));
    EXPECT_EQ(1, added);

    // Whatever put the row there, the save never writes it over the system point.
    CPointStore over(&m_owner);
    ASSERT_TRUE(over.AddPoint("Sys__45", "Touch", &m_owner, NewPoint("Sys__45", "Touch", "Plc1", "plain"), -1, 7));
    ASSERT_TRUE(over.AddPoint("Other", "Touch", &m_owner, NewPoint("Other", "Touch", "Plc1"), -1, 7));
    EXPECT_EQ(0u, over.SavePoints(nullptr));
    EXPECT_FALSE(over.GetSaveAccepted());
    EXPECT_TRUE(over.IsModified());
    EXPECT_EQ((std::vector<std::string>{"Touch/Fresh/Plc1/new", stored[0], stored[1]}), Stored());
    ASSERT_FALSE(m_ui.Texts().empty());
    EXPECT_EQ("The point 'Sys__45' of the panel 'Touch' would replace a system point of the panel.\nNothing was saved.",
              m_ui.Texts().back().str());
}

// What an import and its save leave behind: the import's answer, the counts, the save's
// code and texts, and the stored rows byte for byte in the order of their ids.
struct SImportOutcome {
    bool imported = false;
    std::string error;
    int added = 0;
    LONG read = 0;
    UINT saved = 0;
    BOOL accepted = 0;
    std::vector<std::string> texts;
    std::vector<std::string> rows;
    bool operator==(const SImportOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SImportOutcome& o)
{
    out << "imported " << o.imported << " '" << o.error << "' added " << o.added << " read " << o.read << " saved "
        << o.saved << " accepted " << o.accepted;
    for (const auto& text : o.texts)
        out << "\n  text: " << text;
    for (const auto& row : o.rows)
        out << "\n  row: " << row;
    return out;
}

// The command line's store keeps an import's points for the save alone, without rows:
// into a project as the window's sheet finds it, the same file gives the same answer,
// counts, texts and stored bytes either way, whether it goes in, is refused at a line
// or is refused by the save's limits.
TEST_F(PointCsvTest, ASaveOnlyStoreImportsAndSavesAsTheSheetDoes)
{
    m_owner.screenTypes["Line1"] = 0;  // allows 100 internal points
    const std::string touch = ",Touch,Plc1,1,new,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages + "0,0,\r\n";
    const std::string internal = ",Line1,__Internal__,1,,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages + "0,0,\r\n";
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"new points beside a stored one", "h\r\nM,Fresh" + touch + "M,Stored" + touch + "M,Another" + touch},
        {"a line the import refuses", "h\r\nM,Fresh" + touch + "M,fresh" + touch},
        {"over the panel's internal points", "h\r\nM,I98" + internal + "M,I99" + internal + "M,I100" + internal},
        {"up to the panel's internal points", "h\r\nM,I98" + internal + "M,Fresh" + touch},
    };
    int project = 0;
    const auto run = [&](const Case& c, bool saveOnly) {
        SImportOutcome o;
        CDaoDatabase* db = nullptr;
        const std::string path = m_dir + "/copy" + std::to_string(++project) + ".mdb";
        EXPECT_EQ(KSDBCreateDatabase(db, path.c_str()), KSDB_OK);
        m_owner.record.database = db;
        std::unique_ptr<CKSPointRec> stored(NewPoint("Stored", "Touch", "Plc1", "kept"));
        EXPECT_EQ(KSDBWriteRecord(db, stored.get()), KSDB_OK);
        for (int i = 0; i < 98; ++i) {
            CString tag;
            tag.Format("I%02d", i);
            std::unique_ptr<CKSPointRec> point(NewPoint(tag, "Line1", KS_INTERNAL_DEVICE));
            EXPECT_EQ(KSDBWriteRecord(db, point.get()), KSDB_OK);
        }
        m_ui.Clear();
        {
            CPointStore store(&m_owner);
            if (saveOnly)
                store.SetSaveOnly();
            o.error = Import(store, c.file, o.added);
            o.imported = o.error.empty();
            o.read = store.GetLoadedCount();
            if (o.imported) {
                o.saved = store.SavePoints(nullptr);
                o.accepted = store.GetSaveAccepted();
            }
        }
        o.texts = m_ui.TakeTexts();
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db->GetHandle(), "SELECT rowid, TagName, PanelName, DeviceName, hex(Blob) FROM CKSPointRec "
                                            "ORDER BY rowid", -1, &select, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW) {
            std::string row;
            for (int column = 0; column < 5; ++column)
                row += std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, column))) + " ";
            o.rows.push_back(row);
        }
        sqlite3_finalize(select);
        KSDBDisconnectFromDatabase(db);
        m_owner.record.database = m_db;
        return o;
    };
    for (const Case& c : cases) {
        const SImportOutcome rows = run(c, false);
        const SImportOutcome saveOnly = run(c, true);
        EXPECT_EQ(rows, saveOnly) << c.name;
        EXPECT_GE(rows.rows.size(), 99u) << c.name;
    }
    // The cases do what they are named for.
    const SImportOutcome added = run(cases[0], true);
    EXPECT_EQ(2, added.added);
    EXPECT_EQ(3, added.read);
    EXPECT_EQ(101u, added.rows.size());
    EXPECT_NE(std::string::npos, run(cases[1], true).error.find("line 3: field 2 (Tagname) 'fresh'"));
    const SImportOutcome over = run(cases[2], true);
    EXPECT_FALSE(over.accepted);
    EXPECT_EQ((std::vector<std::string>{"Panel ' Line1' is limited to 100 internal points. Limit Exceeded by 1\n"}),
              over.texts);
    EXPECT_TRUE(run(cases[3], true).accepted);
}

// The command line's store checks the whole file and keeps none of its points: the
// save reads the file again and writes each point as it comes. A file changed in
// between was never checked as it now stands, so the save refuses it and the
// project keeps what it had.
TEST_F(PointCsvTest, ASaveOnlyImportReadsTheFileAgainAtItsSave)
{
    const std::string touch = ",Touch,Plc1,1,new,,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," + kNoMessages + "0,0,\r\n";
    const std::string path = m_dir + "/import.csv";
    struct Case {
        const char* name;
        std::string after;  // the file at the save; empty: as it was
        UINT saved;
        std::vector<std::string> stored;
    } cases[] = {
        {"the file as it was", "", KSDB_OK, {"A", "B"}},
        {"a line changed", "h\r\nM,A" + touch + "M,B" + touch + "M,X,Nowhere" + touch.substr(6), KSDB_FILE_ERROR, {}},
        {"a line gone", "h\r\nM,A" + touch, KSDB_FILE_ERROR, {}},
    };
    for (const Case& c : cases) {
        sqlite3_exec(m_db->GetHandle(), "DELETE FROM CKSPointRec", nullptr, nullptr, nullptr);
        CPointStore store(&m_owner);
        store.SetSaveOnly();
        WriteBytes(path, "h\r\nM,A" + touch + "M,B" + touch);
        int added = 0;
        CString error;
        ASSERT_TRUE(store.ImportPointsFrom(path.c_str(), nullptr, -1, "", "", added, error)) << error.str();
        EXPECT_EQ(2, added) << c.name;
        if (!c.after.empty())
            WriteBytes(path, c.after);
        m_ui.Clear();
        EXPECT_EQ(c.saved, store.SavePoints(nullptr)) << c.name;
        const std::vector<std::string> texts = m_ui.TakeTexts();
        if (c.saved != KSDB_OK) {
            ASSERT_EQ(1u, texts.size()) << c.name;
            EXPECT_EQ(path + ": the file changed while it was being imported", texts[0]) << c.name;
        }
        std::vector<std::string> stored;
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(m_db->GetHandle(), "SELECT TagName FROM CKSPointRec WHERE DeviceName = 'Plc1' ORDER BY 1",
                           -1, &select, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW)
            stored.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
        sqlite3_finalize(select);
        EXPECT_EQ(c.stored, stored) << c.name;
    }
}

// The save of a save-only import writes the whole file's points in one transaction
// through the rollback journal. A disk that fills part way gives one message, and
// the project keeps exactly what it had: no point of the file, no journal left.
TEST_F(PointCsvTest, ASaveOnlyImportThatFillsTheDiskLeavesTheProjectAsItWas)
{
    WritePoint("Kept", "Touch", "Plc1", "before");
    // Closed and opened again, the project is one file of its own size.
    KSDBDisconnectFromDatabase(m_db);
    ASSERT_EQ(KSDB_OK, KSDBConnectToDatabase(m_db, m_path.c_str()));
    m_owner.record.database = m_db;
    const std::vector<std::string> before = Stored();
    const std::string touch = ",Touch,Plc1,1," + std::string(200, 'd') + ",,0,0,0,1,0,0,0,0.0,0.0,0.0,0.0,0," +
                              kNoMessages + "0,0,\r\n";
    std::string file = "h\r\n";
    for (int i = 0; i < 2000; ++i)
        file += "M,P" + std::to_string(i) + touch;
    const std::string path = m_dir + "/import.csv";
    WriteBytes(path, file);
    CPointStore store(&m_owner);
    store.SetSaveOnly();
    int added = 0;
    CString error;
    ASSERT_TRUE(store.ImportPointsFrom(path.c_str(), nullptr, -1, "", "", added, error)) << error.str();
    ASSERT_EQ(2000, added);
    m_ui.Clear();
    UINT saved = KSDB_OK;
    {
        std::error_code ignored;
        kstest::DiskFullBeyond full(static_cast<long long>(std::filesystem::file_size(m_path, ignored)) + 8192);
        saved = store.SavePoints(nullptr);
    }
    EXPECT_NE(KSDB_OK, saved);
    EXPECT_EQ(1u, m_ui.TakeTexts().size());
    EXPECT_EQ(before, Stored());
    KSDBDisconnectFromDatabase(m_db);
    m_db = nullptr;
    std::error_code ignored;
    EXPECT_FALSE(std::filesystem::exists(m_path + "-journal", ignored));
    EXPECT_FALSE(std::filesystem::exists(m_path + "-wal", ignored));
    ASSERT_EQ(KSDB_OK, KSDBConnectToDatabase(m_db, m_path.c_str()));
    m_owner.record.database = m_db;
    EXPECT_EQ(before, Stored());
}

}  // namespace
