// The CSV point file: the bytes written, the fields of L and M lines, the round trip
// through an empty project, and hostile files that must import nothing.
#include "PointCsv.h"
#include "SheetFixture.h"
#include "database/KSEvent.h"
#include "database/KSPanelRec.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/wait.h>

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
    // The file has five lines (one line break inside a description): range 0 .. 4.
    EXPECT_EQ(4, progress.high);
    EXPECT_EQ(4, progress.pos);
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
                     "M,A,Other,Plc9" + fixed + "0,0,\r\n" + "\n");
    CPointStore store(&m_owner);
    int added = 0;
    CString error;
    ASSERT_TRUE(store.ImportPointsFrom(path.c_str(), nullptr, 7, "Touch", "Drive", added, error)) << error.str();
    // The third line's key is the first's once the panel is replaced: it is dropped.
    EXPECT_EQ(2, added);
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), Tags(store));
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
        {"a line break in a quoted field, then junk", "M,P2,Touch,\"Plc\n1\",x\n", "line 3: field 5 (Data type) 'x'"},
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
    };
    CPointStore store(&m_owner);
    store.AddPoint("Kept", "Touch", &m_owner, NewPoint("Kept", "Touch"), -1, 7);
    for (const Case& c : cases) {
        const std::string path = m_dir + "/hostile.csv";
        WriteBytes(path, "header\r\n" + good + c.body);
        int added = -1;
        CString error;
        EXPECT_FALSE(store.ImportPointsFrom(path.c_str(), nullptr, -1, "", "", added, error)) << c.name;
        EXPECT_NE(std::string::npos, error.str().find(c.says)) << c.name << ": " << error.str();
        EXPECT_NE(std::string::npos, error.str().find("nothing was imported")) << c.name;
        EXPECT_EQ(0, added) << c.name;
        EXPECT_EQ((std::vector<std::string>{"Kept"}), Tags(store)) << c.name;
    }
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
    EXPECT_NE(std::string::npos, ReadBytes(err).find("nothing was imported: no panel 'Line1'")) << ReadBytes(err);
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
        {"export " + m_path, 2, "expects <project> <file.csv>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.exit, run(c.args)) << c.args;
        EXPECT_NE(std::string::npos, ReadBytes(err).find(c.says)) << c.args << ": " << ReadBytes(err);
    }
}

}  // namespace
