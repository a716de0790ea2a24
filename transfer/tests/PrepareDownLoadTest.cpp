// Preparing a panel's folder: the files written, the record numbers behind every
// reference, the reports to the host, the failures, and the records read back.
#include "PanelSimSupport.h"
#include "PrepareProject.h"
#include "database/KSDBSet.h"
#include "database/PackedFile.h"
#include "transfer/Ferrydock.h"
#include "transfer/PanelDrivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace prepare_project;

constexpr const char* kProtocolKey = "SOFTWARE\\Kestrine Solutions\\Vantrel\\Protocol Location";

struct SHost {
    std::vector<std::string> texts;  // "<type> <text>" of every message but progress
    long range = 0;
    long steps = 0;
    long stopAfter = -1;  // answer true to the progress step after this many
};

bool Record(eMessageType type, const char* text, long value, void* user)
{
    auto* host = static_cast<SHost*>(user);
    if (type == mtProgressRange) {
        host->range += value;
        return false;
    }
    if (type == mtProgressStep) {
        host->steps += value > 1 ? value : 1;
        return host->stopAfter >= 0 && host->steps > host->stopAfter;
    }
    host->texts.push_back(std::to_string(type) + " " + (text ? text : ""));
    return false;
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
}

class PrepareDownLoadTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(KSDBInit(), KSDB_OK);
        ASSERT_EQ(KSDBCreateDatabase(m_db, (m_work / "project.mdb").c_str()), KSDB_OK);
        RegisterDriver();
        fs::create_directories(m_work / "protocols");
        WriteWhole(m_work / "protocols/0012.pro", "protocol 12");
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, kProtocolKey, "Location", (m_work / "protocols").c_str());
    }
    void TearDown() override
    {
        if (m_db)
            KSDBDisconnectFromDatabase(m_db);
    }

    CFerrydock::EState Prepare(int type, DWORD totalLimit = 64000)
    {
        CPanelDrivers drivers(m_panel);
        CFerrydock dock(&m_db, &m_name, &m_panel, &Record, &m_host);
        dock.m_dwTotalLimit = totalLimit;
        return dock.PrepareDownLoad(m_work.Path().c_str(), type);
    }
    std::vector<std::string> TextsStartingWith(const std::string& start) const
    {
        std::vector<std::string> found;
        for (const std::string& text : m_host.texts)
            if (text.rfind(start, 0) == 0)
                found.push_back(text);
        return found;
    }
    fs::path Folder() const { return fs::path(m_work / kPanel); }
    bool Has(const std::string& text) const
    {
        return std::find(m_host.texts.begin(), m_host.texts.end(), text) != m_host.texts.end();
    }

    ScopedRegistry m_registry;
    TempFolder m_work;
    CDaoDatabase* m_db = nullptr;
    CString m_name = kPanel;
    CKSPanelRec m_panel;
    SHost m_host;
};

// The records of a prepared file in file order, unpacked with references named by
// the records they resolve to in the other prepared files.
class PreparedFolder {
public:
    explicit PreparedFolder(fs::path folder) : m_folder(std::move(folder)) {}

    template <class Record>
    std::vector<std::unique_ptr<Record>> Read(int type)
    {
        std::vector<std::unique_ptr<Record>> records;
        CPackedFile file(EScreenType::eText40x4);
        if (file.Open(m_folder.c_str(), FileName(type).c_str(), CPackedFile::openWithIndex) != 0)
            return records;
        for (LONG n = 0;;) {
            auto record = std::make_unique<Record>();
            if (file.GetNextRec(n, record.get(), &PreparedFolder::Name, this) != 0)
                break;
            records.push_back(std::move(record));
        }
        return records;
    }

    std::string NameOf(int type, DWORD id) const { return PreparedName(m_folder.string(), type, id); }

private:
    static std::string FileName(int type)
    {
        char name[16];
        std::snprintf(name, sizeof name, "DB%04d.zdb", type);
        return name;
    }
    static void Name(CKSRecord*, const char*, CStringList& keys, SRecID& id, void* context)
    {
        auto* self = static_cast<PreparedFolder*>(context);
        const std::string name = self->NameOf(id.m_Type, id.m_Id);
        keys.RemoveAll();
        if (!name.empty()) {
            keys.AddTail(name.c_str());
            keys.AddTail(kPanel);
        }
    }

    fs::path m_folder;
};

TEST_F(PrepareDownLoadTest, WritesEachRecordTypeWithItsIndex)
{
    ASSERT_EQ(WriteSmallProject(m_db, m_panel, 3), KSDB_OK);
    ASSERT_EQ(Prepare(3), CFerrydock::EState::Completed);

    std::vector<std::string> names;
    for (const auto& [name, bytes] : FolderBytes(Folder()))
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"0012.pro", "DB0000.IDX", "DB0000.zdb", "DB0001.IDX", "DB0001.zdb",
                                               "DB0002.IDX", "DB0002.zdb", "DB0004.IDX", "DB0004.zdb", "DB0005.IDX",
                                               "DB0005.zdb", "DB0006.IDX", "DB0006.zdb", "DB0007.IDX", "DB0007.zdb",
                                               "DB0008.IDX", "DB0008.zdb", "DB0009.IDX", "DB0009.zdb", "SUCCESS.OK"}))
        << "no screen groups, images or poll-once points: no files for them";
    EXPECT_EQ(ReadBytes(Folder() / "0012.pro"), "protocol 12");
    EXPECT_TRUE(ReadBytes(Folder() / "SUCCESS.OK").empty());

    const std::string dir = Folder().string();
    const std::vector<std::string> expected = {
        "3 Preparing panel settings for 'Line 1'",
        "3 Settings for 'Line 1', prepared in file '" + dir + "/DB0002.zdb'",
        "3 Preparing screens for 'Line 1'",
        "3 Screens for 'Line 1', prepared in file '" + dir + "/DB0001.zdb'",
        "3 Preparing Poll once communications blocks for 'Line 1'",
        "3 Poll once blocks for 'Line 1', prepared in file '" + dir + "/DB0011.zdb'",
        "3 Preparing priority communcations blocks for 'Line 1'",
        "3 Priority blocks for 'Line 1', prepared in file '" + dir + "/DB0004.zdb'",
        "3 Preparing screen communcations blocks for 'Line 1'",
        "3 Screen blocks for 'Line 1', prepared in file '" + dir + "/DB0005.zdb'",
        "3 Preparing script communications blocks for 'Line 1'",
        "3 Script blocks for 'Line 1' prepared in file '" + dir + "/DB0007.zdb'",
        "3 Preparing points for 'Line 1'",
        "3 Points for 'Line 1', prepared in file '" + dir + "/DB0000.zdb'",
        "3 Preparing scripts for 'Line 1'",
        "3 Scripts for 'Line 1', prepared in file '" + dir + "/DB0006.zdb'",
        "3 Preparing recipe templates for 'Line 1'",
        "3 Recipe templates for 'Line 1', prepared in file '" + dir + "/DB0008.zdb'",
        "3 Preparing recipes for 'Line 1'",
        "3 Recipes for 'Line 1', prepared in file '" + dir + "/DB0009.zdb'",
    };
    ASSERT_GE(m_host.texts.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::string>(m_host.texts.begin(), m_host.texts.begin() + expected.size()), expected);
    EXPECT_EQ(m_host.texts.back().rfind("3 Prepared database is using ", 0), 0u) << m_host.texts.back();
    // 1 panel, 5 points four times, 2 screens and 1 script twice, 1 template, 1 recipe.
    EXPECT_EQ(m_host.range, 1 + 5 * 4 + 2 * 2 + 1 * 2 + 1 + 1);
    EXPECT_EQ(m_host.steps, m_host.range) << "the progress reaches the range announced";
}

TEST_F(PrepareDownLoadTest, PreparingTwiceGivesTheSameBytes)
{
    ASSERT_EQ(WriteSmallProject(m_db, m_panel, 3), KSDB_OK);
    ASSERT_EQ(Prepare(3), CFerrydock::EState::Completed);
    const auto first = FolderBytes(Folder());
    WriteWhole(Folder() / "stale.zdb", "left over");
    ASSERT_EQ(Prepare(3), CFerrydock::EState::Completed);
    EXPECT_EQ(FolderBytes(Folder()), first) << "emptied, then written again byte for byte";
}

TEST_F(PrepareDownLoadTest, ReferencesResolveToTheRecordsNumbers)
{
    ASSERT_EQ(WriteSmallProject(m_db, m_panel, 3), KSDB_OK);
    ASSERT_EQ(Prepare(3), CFerrydock::EState::Completed);
    PreparedFolder prepared(Folder());
    CKSPanelBasedRec::m_dwPanelVersion = 100;

    // Points in tag order on a text panel: Flow 1, Level 2, Memo 3, Pressure 4, Speed 5.
    std::vector<std::string> tags;
    for (DWORD id = 1; id <= 5; ++id)
        tags.push_back(prepared.NameOf(SRecID::ePoint, id));
    EXPECT_EQ(tags, (std::vector<std::string>{"Flow", "Level", "Memo", "Pressure", "Speed"}));

    // Screens by their order, each item naming its point through the point file.
    const auto screens = prepared.Read<CKSScreenRec>(SRecID::eScreen);
    ASSERT_EQ(screens.size(), 2u);
    std::vector<std::string> shown;
    for (const auto& screen : screens) {
        std::string line = screen->m_TagName.str() + ":";
        for (POSITION pos = screen->m_Objects.GetHeadPosition(); pos;)
            if (const auto* tag = dynamic_cast<const CTagObjData*>(screen->m_Objects.GetNext(pos)))
                line += " " + tag->m_strPointTag.str();
        shown.push_back(line);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Main: Flow Pressure", "Detail: Speed Memo Pressure"}));

    const auto recipes = prepared.Read<CKSRecipeRec>(SRecID::eRecipe);
    ASSERT_EQ(recipes.size(), 1u);
    EXPECT_EQ(recipes[0]->m_TemplateName, "Batch");
    const auto templates = prepared.Read<CKSRecipeTemplate>(SRecID::eRecipeTemplate);
    ASSERT_EQ(templates.size(), 1u);
    std::vector<std::string> members;
    for (POSITION pos = templates[0]->m_Points.GetHeadPosition(); pos;)
        members.push_back(templates[0]->m_Points.GetNext(pos).str());
    EXPECT_EQ(members, (std::vector<std::string>{"Level", "Pressure"}));
}

TEST_F(PrepareDownLoadTest, PreparedPointsReadBackAsStored)
{
    ASSERT_EQ(WriteSmallProject(m_db, m_panel, 3), KSDB_OK);
    ASSERT_EQ(Prepare(3), CFerrydock::EState::Completed);
    CKSPanelBasedRec::m_dwPanelVersion = 100;
    const auto unpacked = PreparedFolder(Folder()).Read<CKSPointRec>(SRecID::ePoint);

    KSDBRecordList stored;
    ASSERT_EQ(KSDBReadRecords(m_db, stored, RUNTIME_CLASS(CKSPointRec), nullptr, "TagName", nullptr, nullptr), KSDB_OK);
    ASSERT_EQ(unpacked.size(), static_cast<size_t>(stored.GetCount()));
    size_t i = 0;
    for (POSITION pos = stored.GetHeadPosition(); pos; ++i) {
        std::unique_ptr<CKSPointRec> point(static_cast<CKSPointRec*>(stored.GetNext(pos)));
        const CKSPointRec& back = *unpacked[i];
        SCOPED_TRACE(point->m_TagName.str());
        EXPECT_EQ(back.m_TagName, point->m_TagName);
        EXPECT_EQ(back.m_Address, point->m_Address);
        EXPECT_EQ(back.m_DataType, point->m_DataType);
        EXPECT_EQ(back.m_PollAlways, point->m_PollAlways);
        EXPECT_EQ(back.m_StringLength, point->m_StringLength);
        ASSERT_EQ(back.m_Messages.GetSize(), point->m_Messages.GetSize());
        for (INT_PTR m = 0; m < point->m_Messages.GetSize(); ++m)
            EXPECT_EQ(back.m_Messages[m], point->m_Messages[m]);
        const bool external = !point->IsInternal();
        EXPECT_EQ(back.m_PortNum, external ? 1 : 0) << "the device's port on the panel";
        EXPECT_EQ(back.m_DeviceNum, external ? 1u : 0u);
    }
}

TEST_F(PrepareDownLoadTest, PackingErrorsFailThePreparation)
{
    struct SCase {
        const char* what;
        std::string deviceAddress;
        SPoint point;
        std::vector<std::string> screenTags;
        std::string message;
        bool protocolFile = true;
    };
    const std::vector<SCase> cases = {
        {"a point address the driver refuses", "1", {"Bad", "F43"}, {},
         "5 Point 'Bad' failed to pack, address 'F43' Incorrect for Protocol 'Ossaret'."},
        {"a device address the driver refuses", "99", {"Good", "F10"}, {},
         "5 Device 'Drive' failed to pack, address '99' incorrect for Protocol 'Ossaret'."},
        {"a screen showing a point the panel lacks", "1", {"Good", "F10"}, {"Ghost"},
         "6 Screen 'Main' references an unknown Point 'Ghost' in "},
        {"a protocol file that is not installed", "1", {"Good", "F10"}, {},
         "4 Unable to locate protocol 'Ossaret' file '0012.pro' missing", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder work;
        CDaoDatabase* db = nullptr;
        ASSERT_EQ(KSDBCreateDatabase(db, (work / "project.mdb").c_str()), KSDB_OK);
        CKSPanelRec panel;
        MakePanel(panel, 3, {{kDevice, c.deviceAddress.c_str()}});
        ASSERT_EQ(KSDBWriteRecord(db, &panel), KSDB_OK);
        ASSERT_EQ(WritePoint(db, c.point, 3), KSDB_OK);
        ASSERT_EQ(WriteScreen(db, "Main", 1, c.screenTags, 3), KSDB_OK);
        SHost host;
        CString name = kPanel;
        const fs::path installed = fs::path(m_work / "protocols/0012.pro");
        if (!c.protocolFile)
            fs::rename(installed, installed.string() + ".away");
        {
            CPanelDrivers drivers(panel);
            CFerrydock dock(&db, &name, &panel, &Record, &host);
            EXPECT_EQ(dock.PrepareDownLoad(work.Path().c_str(), 3), CFerrydock::EState::Failed);
        }
        KSDBDisconnectFromDatabase(db);
        if (!c.protocolFile)
            fs::rename(installed.string() + ".away", installed);
        const auto found = std::find_if(host.texts.begin(), host.texts.end(), [&](const std::string& t) {
            return t.rfind(c.message, 0) == 0;
        });
        EXPECT_NE(found, host.texts.end()) << testing::PrintToString(host.texts);
        ASSERT_FALSE(host.texts.empty());
        EXPECT_EQ(host.texts.back(), "3 Aborted whilst processing panel 'Line 1'");
        EXPECT_FALSE(fs::exists(work / "Line 1/SUCCESS.OK"));
    }
}

TEST_F(PrepareDownLoadTest, TooManyInternalPointsChangeNothing)
{
    MakePanel(m_panel, 0, {{kDevice, "1"}});
    ASSERT_EQ(KSDBWriteRecord(m_db, &m_panel), KSDB_OK);
    for (int n = 0; n < 27; ++n)
        ASSERT_EQ(WritePoint(m_db, {"Memo" + std::to_string(n), ""}, 0), KSDB_OK);
    fs::create_directories(Folder());
    WriteWhole(Folder() / "DB0000.zdb", "kept");
    EXPECT_EQ(Prepare(0), CFerrydock::EState::Failed);
    EXPECT_EQ(m_host.texts,
              (std::vector<std::string>{"4 Panel 'Line 1' is limited to 26 internal points, 27 found, remove 1 using "
                                        "the spreadsheet.",
                                        "3 Aborted whilst processing panel 'Line 1'"}));
    EXPECT_EQ(ReadBytes(Folder() / "DB0000.zdb"), "kept");
}

TEST_F(PrepareDownLoadTest, AStopRequestLeavesNoStatusFile)
{
    ASSERT_EQ(WriteSmallProject(m_db, m_panel, 3), KSDB_OK);
    m_host.stopAfter = 3;
    EXPECT_EQ(Prepare(3), CFerrydock::EState::Failed);
    EXPECT_FALSE(fs::exists(Folder() / "SUCCESS.OK"));
    EXPECT_EQ(m_host.texts.back(), "3 Aborted whilst processing panel 'Line 1'");
}

TEST_F(PrepareDownLoadTest, APanelNameThatLeavesTheFolderIsRefused)
{
    ASSERT_EQ(WriteSmallProject(m_db, m_panel, 3), KSDB_OK);
    m_name = "../Line 1";
    EXPECT_EQ(Prepare(3), CFerrydock::EState::Failed);
    EXPECT_EQ(m_host.texts.front(), "4 The panel name '../Line 1' cannot name a folder; nothing was prepared");
    EXPECT_FALSE(fs::exists(fs::path(m_work.Path()).parent_path() / "Line 1" / "DB0002.zdb"));
}

TEST_F(PrepareDownLoadTest, HelperScriptsOfARevisionBPanelGetTheirOwnFile)
{
    MakePanel(m_panel, 3, {{kDevice, "1"}}, kPanel, eRevB);
    ASSERT_EQ(KSDBWriteRecord(m_db, &m_panel), KSDB_OK);
    ASSERT_EQ(WritePoint(m_db, {"Flow", "F10"}, 3), KSDB_OK);
    ASSERT_EQ(WriteScript(m_db, "A Normal", {"Flow"}, 3), KSDB_OK);
    ASSERT_EQ(WriteScript(m_db, "B Helper", {"Flow"}, 3, 1), KSDB_OK);
    ASSERT_EQ(WriteScript(m_db, "C Broken", {}, 3, 0, 2), KSDB_OK);
    ASSERT_EQ(WriteScript(m_db, "D Normal", {}, 3), KSDB_OK);
    WriteWhole(m_work / "protocols/0012_01.pro", "protocol 12 on port 1");
    ASSERT_EQ(Prepare(3), CFerrydock::EState::Completed);

    PreparedFolder prepared(Folder());
    EXPECT_EQ(prepared.NameOf(SRecID::eScript, 1), "A Normal");
    EXPECT_EQ(prepared.NameOf(SRecID::eScript, 2), "<no record>") << "a helper leaves its number free";
    EXPECT_EQ(prepared.NameOf(SRecID::eScript, 3), "<no record>") << "a script with errors is left out";
    EXPECT_EQ(prepared.NameOf(SRecID::eScript, 4), "D Normal");
    EXPECT_EQ(prepared.NameOf(SRecID::eHelperScript, 2), "B Helper");
    EXPECT_EQ(TextsStartingWith("6 "),
              (std::vector<std::string>{"6 Script 'C Broken' contains 2 errors. The script has been discarded."}));
    EXPECT_EQ(ReadBytes(Folder() / "0012_01.pro"), "protocol 12 on port 1") << "one port, revision B";
}

TEST_F(PrepareDownLoadTest, RecordsBeyondThePanelsMemoryAreDiscarded)
{
    ASSERT_EQ(WriteSmallProject(m_db, m_panel, 3), KSDB_OK);
    ASSERT_EQ(Prepare(3, 700), CFerrydock::EState::Completed) << "a full panel still prepares";
    const auto discarded = TextsStartingWith("6 Packed database exceeded the panel's memory");
    ASSERT_FALSE(discarded.empty());
    PreparedFolder prepared(Folder());
    for (const std::string& text : discarded) {
        const size_t open = text.find('\'') + 1;
        const std::string name = text.substr(open, text.find('\'', open) - open);
        for (int type : {SRecID::ePoint, SRecID::eScript, SRecID::eRecipe, SRecID::eRecipeTemplate})
            for (DWORD id = 1; id <= 5; ++id)
                EXPECT_NE(prepared.NameOf(type, id), name) << "'" << name << "' is not in the files";
    }
    EXPECT_TRUE(fs::exists(Folder() / "SUCCESS.OK"));
    EXPECT_EQ(m_host.texts.back().rfind("3 Prepared database is using 1", 0), 0u) << m_host.texts.back();
}

// The exchange object of a panel model that reads two points per screen.
class TwoPointScreens : public CFerrydock {
public:
    using CFerrydock::CFerrydock;
    void Limit(int type)
    {
        m_PanelInfo.SetPanelType(static_cast<EScreenType>(type));
        m_PanelInfo.m_nMaxScreenPoints = 2;
    }
};

TEST_F(PrepareDownLoadTest, AScreenReadsNoMorePointsThanThePanelAllows)
{
    MakePanel(m_panel, 3, {{kDevice, "1"}});
    ASSERT_EQ(KSDBWriteRecord(m_db, &m_panel), KSDB_OK);
    for (const SPoint& p : std::vector<SPoint>{{"A", "F01"}, {"B", "F02"}, {"C", "F03"}, {"D", "F04", true}})
        ASSERT_EQ(WritePoint(m_db, p, 3), KSDB_OK);
    ASSERT_EQ(WriteScreen(m_db, "Crowded", 1, {"D", "A", "B", "C"}, 3), KSDB_OK);
    ASSERT_EQ(WriteScreen(m_db, "Empty", 2, {}, 3), KSDB_OK);
    CPanelDrivers drivers(m_panel);
    TwoPointScreens dock(&m_db, &m_name, &m_panel, &Record, &m_host);
    dock.Limit(3);
    ASSERT_EQ(dock.PrepareDownLoad(m_work.Path().c_str(), 3), CFerrydock::EState::Completed);
    EXPECT_EQ(TextsStartingWith("6 "),
              (std::vector<std::string>{"6 Panel 'Line 1' is limited to 2 external points per screen. Point 'C' "
                                        "reading from address 'F03' will fail to read on screen 'Crowded'"}))
        << "the always-polled point is read by its own blocks and does not count";
    CPackedFile blocks(EScreenType::eText40x4);
    ASSERT_EQ(blocks.Open(Folder().c_str(), "DB0005.zdb", CPackedFile::openWithIndex), 0);
    EXPECT_GE(blocks.GetRecordCount(), 1) << "A and B in blocks; the empty screen has none";
}

}  // namespace
