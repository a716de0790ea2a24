// Preparing a panel's folder: the files written, the record numbers behind every
// reference, the reports to the host, the failures, and the records read back.
#include "PanelSimSupport.h"
#include "PrepareProject.h"
#include "database/KSDBSet.h"
#include "database/KSPanelFontRec.h"
#include "database/KSTranslationRec.h"
#include "records/PackedFile.h"
#include "registry/Registry.h"
#include "transfer/Ferrydock.h"
#include "transfer/PanelDrivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace preparedownloadtest {

namespace fs = std::filesystem;
using namespace prepare_project;

// Prepares small projects in a temporary folder and checks the result from both ends: the messages
// the host callback receives and the files written. The fixture holds the database, the panel and
// the recording host, and hands their addresses to a new exchange object for a run; the host's
// texts pile up until a test clears them. What was written is then compared as raw bytes or
// unpacked again, with the numbers stored in one file turned back into names through another.
// Registry settings such as the protocol folder must be in place before a run.
constexpr const char* kProtocolKey = "SOFTWARE\\Kestrine Solutions\\Vantrel\\Protocol Location";

// The callback reaches this through its user pointer. Nothing resets it between runs, so a test
// that prepares twice and looks at single texts clears them first.
struct SHost {
    std::vector<std::string> texts;  // "<type> <text>" of every message but progress
    long range = 0;
    long steps = 0;
    long stopAfter = -1;  // answer true to the progress step after this many
};

// A true answer asks the preparation to stop, and only a progress step can give one. Texts are
// stored with the message type's number in front, so "3 " marks information, "5 " a severe error
// and "6 " a warning, and a test can check type and text in one comparison.
bool Record(eMessageType type, const char* text, long value, void* user)
{
    auto* host = static_cast<SHost*>(user);
    if (type == mtProgressRange) {
        host->range += value;
        return false;
    }
    if (type == mtProgressStep) {
        // A step with a value of 1 or less counts as one, a larger value as that many.
        host->steps += value > 1 ? value : 1;
        // With stopAfter at 3 and steps of one, the first three answers are false and the fourth
        // is true; the default of -1 never stops.
        return host->stopAfter >= 0 && host->steps > host->stopAfter;
    }
    host->texts.push_back(std::to_string(type) + " " + (text ? text : ""));
    return false;
}

// A file that cannot be opened reads as an empty string, so an empty result does not prove that
// the file exists.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder)
{
    // The map keeps the names sorted, whatever order the directory gives them in, and a whole
    // folder can be compared with one ==. Subfolders are left out.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
}

class PrepareDownLoadTest : public testing::Test {
protected:
    // The driver, a protocol file and the registry value naming its folder are in place before a
    // test starts. The database is still empty: a test writes the records it needs.
    void SetUp() override
    {
        ASSERT_EQ(KSDBInit(), KSDB_OK);
        ASSERT_EQ(KSDBCreateDatabase(m_db, (m_work / "project.mdb").c_str()), KSDB_OK);
        RegisterDriver();
        fs::create_directories(m_work / "protocols");
        WriteWhole(m_work / "protocols/0012.pro", "protocol 12");
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, kProtocolKey, "Location", (m_work / "protocols").c_str());
    }
    // Runs even when SetUp stopped at a failed assertion, so the pointer may still be null. The
    // database is closed here, before the members go and the folder is removed.
    void TearDown() override
    {
        if (m_db)
            KSDBDisconnectFromDatabase(m_db);
    }

    // configure runs after the exchange object is built and before the preparation, which is the
    // place to set limits. The object is gone when this returns, so a test that needs it
    // afterwards builds its own.
    CFerrydock::EState Prepare(int type, const std::function<void(CFerrydock&)>& configure = {})
    {
        CPanelDrivers drivers(m_panel);
        CFerrydock dock(&m_db, &m_name, &m_panel, &Record, &m_host);
        if (configure)
            configure(dock);
        return dock.PrepareDownLoad(m_work.Path().c_str(), type);
    }
    // Matches at the start of the stored text, so "6 " collects the warnings, in the order they
    // came.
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

    // Declared first and so destroyed last, after the folder is removed.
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

    // Returns the records in file order, or none if the file cannot be opened. A record that fails
    // to unpack ends the list just as the end of the file does, so callers check the count before
    // they index.
    template <class Record>
    std::vector<std::unique_ptr<Record>> Read(int type)
    {
        std::vector<std::unique_ptr<Record>> records;
        CPackedFile file(EScreenType::eText40x4);
        if (file.Open(m_folder.c_str(), FileName(type).c_str(), CPackedFile::openWithIndex) != 0)
            return records;
        // GetNextRec moves n on; the loop itself has no step and ends at the first non-zero
        // result.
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
    // Called while a record is unpacked, for a reference stored as type and number. It replaces
    // the keys by the name found in that type's file plus the panel, the reverse of what preparing
    // did. It is passed as a plain function, so the object arrives as context.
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
    // The folder map is sorted by name in byte order, so an upper-case IDX stands before the zdb
    // of the same number.
    for (const auto& [name, bytes] : FolderBytes(Folder()))
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"0012.pro", "DB0000.IDX", "DB0000.zdb", "DB0001.IDX", "DB0001.zdb",
                                               "DB0002.IDX", "DB0002.zdb", "DB0004.IDX", "DB0004.zdb", "DB0005.IDX",
                                               "DB0005.zdb", "DB0006.IDX", "DB0006.zdb", "DB0007.IDX", "DB0007.zdb",
                                               "DB0008.IDX", "DB0008.zdb", "DB0009.IDX", "DB0009.zdb", "DB0011.IDX",
                                               "DB0011.zdb", "SUCCESS.OK"}))
        << "the four block files (4, 5, 7, 11); no screen groups or images: no files for them";
    EXPECT_EQ(ReadBytes(Folder() / "0012.pro"), "protocol 12");
    // That the file exists is already proved by the list of names; a missing file would read as
    // empty too.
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
    // 1 panel, 6 points four times, 2 screens and 1 script twice, 1 template, 1 recipe.
    EXPECT_EQ(m_host.range, 1 + 6 * 4 + 2 * 2 + 1 * 2 + 1 + 1);
    // The range above comes to 1 + 24 + 4 + 2 + 1 + 1 = 33, and the steps must add up to the same
    // 33.
    EXPECT_EQ(m_host.steps, m_host.range) << "the progress reaches the range announced";
}

// Compares whole maps, so a leftover file, a missing one or a single changed byte fails it. Values
// that vary from run to run, such as a time, must therefore stay out of the prepared files.
TEST_F(PrepareDownLoadTest, PreparingTwiceGivesTheSameBytes)
{
    ASSERT_EQ(WriteSmallProject(m_db, m_panel, 3), KSDB_OK);
    ASSERT_EQ(Prepare(3), CFerrydock::EState::Completed);
    const auto first = FolderBytes(Folder());
    WriteWhole(Folder() / "stale.zdb", "left over");
    ASSERT_EQ(Prepare(3), CFerrydock::EState::Completed);
    EXPECT_EQ(FolderBytes(Folder()), first) << "emptied, then written again byte for byte";
}

// Follows references across files: a screen or a template stores the number of a point, and the
// name comes out right only if that number fits the point file written in the same run.
TEST_F(PrepareDownLoadTest, ReferencesResolveToTheRecordsNumbers)
{
    ASSERT_EQ(WriteSmallProject(m_db, m_panel, 3), KSDB_OK);
    ASSERT_EQ(Prepare(3), CFerrydock::EState::Completed);
    PreparedFolder prepared(Folder());
    // A static member shared by the panel-based records, so it is set before any of them is
    // unpacked; it is not reset here.
    CKSPanelBasedRec::m_dwPanelVersion = 100;

    // Points in tag order: Flow 1, Level 2, Memo 3, Pressure 4, Speed 5, Total 6.
    std::vector<std::string> tags;
    for (DWORD id = 1; id <= 6; ++id)
        tags.push_back(prepared.NameOf(SRecID::ePoint, id));
    EXPECT_EQ(tags, (std::vector<std::string>{"Flow", "Level", "Memo", "Pressure", "Speed", "Total"}));

    // Screens by their order, each item naming its point through the point file.
    const auto screens = prepared.Read<CKSScreenRec>(SRecID::eScreen);
    ASSERT_EQ(screens.size(), 2u);
    std::vector<std::string> shown;
    for (const auto& screen : screens) {
        std::string line = screen->m_TagName.str() + ":";
        // Screen objects of other kinds fail the cast and are passed over, so only items that show
        // a tag appear in the line.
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

// Both sides are in tag order, the stored points by the sort on TagName and the unpacked ones by
// their place in the file, so index i pairs the same point. The equal counts checked first keep
// that index in range.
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
        // The list hands out plain pointers, so the loop takes ownership of each point as it goes.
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
        // These numbers come from the preparation: 1 and 1 for a point of the single device, 0 and
        // 0 for an internal point.
        const bool external = !point->IsInternal();
        EXPECT_EQ(back.m_PortNum, external ? 1 : 0) << "the device's port on the panel";
        EXPECT_EQ(back.m_DeviceNum, external ? 1u : 0u);
    }
}

// Each case builds its own project and folder with a single defect, so the message can be tied to
// it. In all of them the abort line must be last and the status file missing.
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
        // The installed protocol file belongs to the fixture, so a case that renames it must put
        // it back before another one needs it.
        const fs::path installed = fs::path(m_work / "protocols/0012.pro");
        if (!c.protocolFile)
            fs::rename(installed, installed.string() + ".away");
        {
            // The inner block ends the exchange object before the database it points to is closed.
            CPanelDrivers drivers(panel);
            CFerrydock dock(&db, &name, &panel, &Record, &host);
            EXPECT_EQ(dock.PrepareDownLoad(work.Path().c_str(), 3), CFerrydock::EState::Failed);
        }
        KSDBDisconnectFromDatabase(db);
        if (!c.protocolFile)
            fs::rename(installed.string() + ".away", installed);
        // Only the start is compared, because the screen message goes on after "in " with text the
        // case does not give.
        const auto found = std::find_if(host.texts.begin(), host.texts.end(), [&](const std::string& t) {
            return t.rfind(c.message, 0) == 0;
        });
        EXPECT_NE(found, host.texts.end()) << testing::PrintToString(host.texts);
        ASSERT_FALSE(host.texts.empty());
        EXPECT_EQ(host.texts.back(), "3 Aborted whilst processing panel 'Line 1'");
        EXPECT_FALSE(fs::exists(work / "Line 1/SUCCESS.OK"));
    }
}

// A protocol file that is not installed: the error is followed by where it was
// looked for and the setting that chooses that folder, so it can be put right.
TEST_F(PrepareDownLoadTest, AMissingProtocolFileNamesTheFolderAndItsSetting)
{
    MakePanel(m_panel, 3, {{kDevice, "1"}});
    ASSERT_EQ(KSDBWriteRecord(m_db, &m_panel), KSDB_OK);
    ASSERT_EQ(WritePoint(m_db, {"Flow", "F10"}, 3), KSDB_OK);
    const std::string folder = m_work / "protocols";
    fs::rename(folder + "/0012.pro", folder + "/0012.pro.away");
    const std::string setting = "(value 'Location' of HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrine Solutions\\Vantrel\\"
                                "Protocol Location)";
    struct SCase {
        const char* what;
        std::function<void()> arrange;
        std::string detail;
    };
    // The order counts: the second case deletes the registry value and nothing puts it back, so
    // the folder case has to run first.
    const std::vector<SCase> cases = {
        {"not in the folder", [] {},
         "3 Protocol file '0012.pro' is not in '" + folder + "', the folder set by 'Protocol Location' " + setting},
        {"no folder set", [] { Registry::DeleteValue(HKEY_LOCAL_MACHINE, kProtocolKey, "Location"); },
         "3 No protocol folder is set: 'Protocol Location' " + setting + " is missing"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        m_host.texts.clear();
        EXPECT_EQ(Prepare(3), CFerrydock::EState::Failed);
        const auto error = std::find(m_host.texts.begin(), m_host.texts.end(),
                                     "4 Unable to locate protocol 'Ossaret' file '0012.pro' missing");
        ASSERT_NE(error, m_host.texts.end()) << testing::PrintToString(m_host.texts);
        // The detail must be the very next message; the check for the end comes first because the
        // iterator is read after it.
        ASSERT_NE(std::next(error), m_host.texts.end());
        EXPECT_EQ(*std::next(error), c.detail);
    }
}

// Points without an address are internal. There are 27, one more than the 26 allowed, hence
// "remove 1" in the message. The limit is checked before the folder is emptied, which the file
// planted there proves by surviving.
TEST_F(PrepareDownLoadTest, TooManyInternalPointsChangeNothing)
{
    MakePanel(m_panel, 0, {{kDevice, "1"}});
    ASSERT_EQ(KSDBWriteRecord(m_db, &m_panel), KSDB_OK);
    for (int n = 0; n < 27; ++n)
        ASSERT_EQ(WritePoint(m_db, {"Memo" + std::to_string(n), ""}, 0), KSDB_OK);
    fs::create_directories(Folder());
    WriteWhole(Folder() / "DB0000.zdb", "kept");
    EXPECT_EQ(Prepare(0), CFerrydock::EState::Failed);
    // The whole list is compared, so not even the usual "Preparing" lines may appear before the
    // refusal.
    EXPECT_EQ(m_host.texts,
              (std::vector<std::string>{"4 Panel 'Line 1' is limited to 26 internal points, 27 found, remove 1 using "
                                        "the spreadsheet.",
                                        "3 Aborted whilst processing panel 'Line 1'"}));
    EXPECT_EQ(ReadBytes(Folder() / "DB0000.zdb"), "kept");
}

// The host starts to answer true once the count passes 3, well inside this project's 33 steps. A
// stopped run ends as a failure, so it must not leave the file that marks a finished folder.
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

// The letters A to D fix the tag order and so the numbers 1 to 4. The helper and the broken script
// still use up 2 and 3, which keeps "D Normal" at 4; the helper has its 2 in the other file.
TEST_F(PrepareDownLoadTest, HelperScriptsOfARevisionBPanelGetTheirOwnFile)
{
    MakePanel(m_panel, 3, {{kDevice, "1"}}, kPanel, eRevB);
    ASSERT_EQ(KSDBWriteRecord(m_db, &m_panel), KSDB_OK);
    ASSERT_EQ(WritePoint(m_db, {"Flow", "F10"}, 3), KSDB_OK);
    ASSERT_EQ(WriteScript(m_db, "A Normal", {"Flow"}, 3), KSDB_OK);
    ASSERT_EQ(WriteScript(m_db, "B Helper", {"Flow"}, 3, 1), KSDB_OK);
    ASSERT_EQ(WriteScript(m_db, "C Broken", {}, 3, 0, 2), KSDB_OK);
    ASSERT_EQ(WriteScript(m_db, "D Normal", {}, 3), KSDB_OK);
    // For this panel the protocol file carries the port in its name, _01 for port 1, and it is
    // this file that must arrive in the folder.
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

// The limit is lowered on the exchange object just before the run. Running out of memory is not a
// failure: records are dropped with a warning, and the run still completes and writes its status
// file.
TEST_F(PrepareDownLoadTest, RecordsBeyondThePanelsMemoryAreDiscarded)
{
    ASSERT_EQ(WriteSmallProject(m_db, m_panel, 3), KSDB_OK);
    ASSERT_EQ(Prepare(3, [](CFerrydock& dock) { dock.m_dwTotalLimit = 700; }), CFerrydock::EState::Completed)
        << "a full panel still prepares";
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
    ASSERT_GE(m_host.texts.size(), 2u);
    // Second from the end, since the line that counts the discards follows the memory report.
    EXPECT_EQ(m_host.texts[m_host.texts.size() - 2].rfind("3 Prepared database is using 1", 0), 0u)
        << m_host.texts[m_host.texts.size() - 2];
}

// Among thousands of reports a full panel's discards are easy to miss: one closing
// warning counts them by record kind and names the limit that was passed.
TEST_F(PrepareDownLoadTest, AFullPanelEndsWithOneLineCountingTheDiscards)
{
    struct SCase {
        const char* name;
        std::function<void(CFerrydock&)> limit;
        // The limits named at the end of the closing line; empty when nothing should be discarded.
        std::string over;
    };
    // Index room for every file written before the points, and for one point: the
    // panel's settings, screen groups, screens and block files.
    DWORD indexRoom = 0;
    // The order counts: the first case measures the index files and sets indexRoom, which the
    // third case reads. Its lambda captures the variable by reference, so it sees the measured
    // value and not the 0 it starts with.
    const std::vector<SCase> cases = {
        {"room enough", [](CFerrydock&) {}, ""},
        {"single total", [](CFerrydock& dock) { dock.m_dwTotalLimit = 700; }, "the panel's memory"},
        {"index", [&](CFerrydock& dock) { dock.m_dwIndexLimit = indexRoom; }, "the record index"},
        {"segments",
         [](CFerrydock& dock) {
             dock.m_bSegmentedMemory = true;
             // The second and fifth entries are Graphics and Recipes, as the expected text shows.
             // A limit of 1 leaves no room for their records, while the 0 at the end sets no
             // limit.
             dock.m_dwSegmentLimits = {100000, 1, 100000, 100000, 1, 0};
         },
         "the Graphics segment, the Recipes segment"},
    };
    ASSERT_EQ(WriteSmallProject(m_db, m_panel, 3), KSDB_OK);
    for (const SCase& c : cases) {
        m_host.texts.clear();
        CPanelDrivers drivers(m_panel);
        // Built here instead of through Prepare, because the summary is read from the object after
        // the run.
        CFerrydock dock(&m_db, &m_name, &m_panel, &Record, &m_host);
        c.limit(dock);
        ASSERT_EQ(dock.PrepareDownLoad(m_work.Path().c_str(), 3), CFerrydock::EState::Completed) << c.name;
        std::map<std::string, int> kinds;
        int discarded = 0;
        for (const std::string& text : m_host.texts) {
            if (text.rfind("6 Packed database exceeded the panel's memory", 0) != 0)
                continue;
            ++discarded;
            // The text has an earlier apostrophe in "panel's", so the search starts from the word
            // before the quoted tag; 6 is the length of "item '".
            const size_t open = text.find("item '") + 6;
            const CString tag = text.substr(open, text.find('\'', open) - open).c_str();
            // The tag alone does not tell the kind, so the record classes are tried in turn until
            // the project has a record by that tag. The first hit decides, so a tag must not be
            // shared between kinds.
            for (const auto& [kind, cls] : std::vector<std::pair<std::string, CRuntimeClass*>>{
                     {"Point", RUNTIME_CLASS(CKSPointRec)}, {"Screen", RUNTIME_CLASS(CKSScreenRec)},
                     {"Script", RUNTIME_CLASS(CKSScriptRec)}, {"Recipe", RUNTIME_CLASS(CKSRecipeRec)},
                     {"Recipe Template", RUNTIME_CLASS(CKSRecipeTemplate)}}) {
                std::unique_ptr<CKSRecord> record(static_cast<CKSRecord*>(cls->CreateObject()));
                record->m_TagName = tag;
                if (auto* based = dynamic_cast<CKSPanelBasedRec*>(record.get()))
                    based->m_PanelName = m_panel.m_TagName;
                if (KSDBReadRecord(m_db, record.get()) == KSDB_OK) {
                    ++kinds[kind];
                    break;
                }
            }
        }
        if (c.over.empty()) {
            // Adds up the index files left by the run with room enough; a type without records has
            // no file and is skipped. The 8 added afterwards is the room for one point, so the
            // index case runs out among the points.
            for (const char* name : {"DB0002", "DB0003", "DB0001", "DB0004", "DB0005", "DB0007", "DB0011"})
                if (fs::exists(Folder() / (std::string(name) + ".IDX")))
                    indexRoom += static_cast<DWORD>(fs::file_size(Folder() / (std::string(name) + ".IDX")));
            indexRoom += 8;
            EXPECT_EQ(discarded, 0) << c.name;
            EXPECT_TRUE(dock.GetDiscardSummary().IsEmpty()) << c.name;
            EXPECT_EQ(m_host.texts.back().rfind("3 Prepared database is using", 0), 0u) << m_host.texts.back();
            continue;
        }
        ASSERT_GT(discarded, 0) << c.name;
        std::string counts;
        for (const auto& [kind, count] : kinds)
            counts += (counts.empty() ? "" : "|") + kind + " " + std::to_string(count);
        const std::string last = m_host.texts.back();
        EXPECT_EQ(last.rfind("6 " + std::to_string(discarded) + " items of panel 'Line 1' were discarded, the "
                             "panel's memory is full (", 0),
                  0u)
            << c.name << ": " << last;
        // 18 is the length of the text searched for, which leaves the list of limits up to the end
        // of the line.
        EXPECT_EQ(last.substr(last.find("; over its limit: ") + 18), c.over) << c.name;
        // The kinds in the line, in any order, are those the warnings named.
        const size_t open = last.find('(') + 1;
        std::string listed = last.substr(open, last.find(')') - open);
        std::vector<std::string> parts;
        // Splits at ", ". For "Point 4, Recipe 1" the comma is at 7, so the first part is "Point
        // 4" and at becomes 9; the next search finds nothing, the rest is taken and npos ends the
        // loop.
        for (size_t at = 0; at != std::string::npos;) {
            const size_t comma = listed.find(", ", at);
            parts.push_back(listed.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
            at = comma == std::string::npos ? comma : comma + 2;
        }
        // Sorting the parts gives the order of the map's keys, also for "Recipe 1" and "Recipe
        // Template 1", as a digit sorts before a letter.
        std::sort(parts.begin(), parts.end());
        std::string sorted;
        for (const std::string& part : parts)
            sorted += (sorted.empty() ? "" : "|") + part;
        EXPECT_EQ(sorted, counts) << c.name << ": " << last;
        EXPECT_EQ(CString(last.substr(2).c_str()), dock.GetDiscardSummary()) << c.name;
        EXPECT_NE(std::find_if(m_host.texts.begin(), m_host.texts.end(),
                               [](const std::string& t) { return t.rfind("3 Prepared database is using", 0) == 0; }),
                  m_host.texts.end())
            << "the memory report stays";
    }
}

// The exchange object of a panel model that reads two points per screen.
class TwoPointScreens : public CFerrydock {
public:
    using CFerrydock::CFerrydock;
    // Call it before PrepareDownLoad. The limit is lowered after the type has been set, so 2 is
    // what stands when this returns.
    void Limit(int type)
    {
        m_PanelInfo.SetPanelType(static_cast<EScreenType>(type));
        m_PanelInfo.m_nMaxScreenPoints = 2;
    }
};

// D is always polled and not counted, A and B fill the 2 places, and C is the third and draws the
// warning. The run still completes.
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

// Two limits of 26 are passed here: by the points with an action, 27 of them before the alarmed
// one, and by the 27 points read only for the screen. Neither stops the run; the messages say what
// will not be read.
TEST_F(PrepareDownLoadTest, TheSmallTextPanelsLimitsWarnAndKeepThePoints)
{
    MakePanel(m_panel, 0, {{kDevice, "1"}});
    ASSERT_EQ(KSDBWriteRecord(m_db, &m_panel), KSDB_OK);
    std::vector<std::string> tags;
    for (int n = 0; n < 27; ++n) {
        char address[8];
        std::snprintf(address, sizeof address, "F%02d", n);
        tags.push_back("P" + std::to_string(100 + n));
        // A small panel's event: one action, here showing the screen.
        CKSPointRec point;
        point.m_TagName = tags.back().c_str();
        point.m_PanelName = kPanel;
        point.m_PanelType = 0;
        point.m_DeviceName = kDevice;
        point.m_Address = address;
        SAction show;
        show.m_Name = "Crowded";
        point.SetAction(&show);
        ASSERT_EQ(KSDBWriteRecord(m_db, &point), KSDB_OK);
    }
    // A point made for a larger panel, with message alarms a small one cannot hold.
    CKSPointRec alarmed;
    // "Q" sorts after "P126", so this point comes when the limit is already passed, and its
    // warnings follow that of P126.
    alarmed.m_TagName = "Q Alarmed";
    alarmed.m_PanelName = kPanel;
    alarmed.m_PanelType = 3;
    alarmed.m_DeviceName = kDevice;
    alarmed.m_Address = "F40";
    alarmed.m_Messages.Add("Off");
    alarmed.m_MessageAlarms.Add(1);
    ASSERT_EQ(KSDBWriteRecord(m_db, &alarmed), KSDB_OK);
    // The screen shows 27 points read only for it; the polled ones do not count.
    std::vector<std::string> shown = {"P100"};
    for (int n = 0; n < 27; ++n) {
        char address[8];
        std::snprintf(address, sizeof address, "F%02d", n);
        // R100 to R126 have no action, so they are read only for the screen. With P100 the screen
        // shows 28 points, of which 27 count: one over 26.
        shown.push_back("R" + std::to_string(100 + n));
        ASSERT_EQ(WritePoint(m_db, {shown.back(), address}, 0), KSDB_OK);
    }
    ASSERT_EQ(WriteScreen(m_db, "Crowded", 1, shown, 0), KSDB_OK);
    ASSERT_EQ(Prepare(0), CFerrydock::EState::Completed) << testing::PrintToString(m_host.texts);
    EXPECT_EQ(TextsStartingWith("6 "),
              (std::vector<std::string>{
                  "6 Panel 'Line 1' is limited to 26 external points per screen. Screen 'Crowded' has exceeded this by "
                  "1, these points will not be read.",
                  "6 Panel 'Line 1' is limited to 26 points with actions or  message text alarms and events. Point "
                  "'P126' reading from address 'F26' will not read unless displayed on a screen.",
                  "6 Point 'Q Alarmed' had data that is incompatable with panel 'Line 1', this data has been removed.",
                  "6 Panel 'Line 1' is limited to 26 points with actions or  message text alarms and events. Point "
                  "'Q Alarmed' reading from address 'F40' will not read unless displayed on a screen.",
              }));
    // Tag order gives P100 number 1 and P126 number 27.
    EXPECT_EQ(PreparedFolder(Folder()).NameOf(SRecID::ePoint, 27), "P126") << "the point over the limit is written";
    EXPECT_FALSE(fs::exists(Folder() / "DB0004.zdb")) << "the small panels have no communication blocks";
}

// Calls the callback directly, with no preparation running. Numbers given as negative ones are
// questions: -2 for the poll-always flag, -3 for the data type, -4 for the helper flag. The answer
// comes back in the same field of the id, so it replaces the question.
TEST_F(PrepareDownLoadTest, SpecialRequestsOfThePackCallback)
{
    MakePanel(m_panel, 3, {{kDevice, "1"}});
    ASSERT_EQ(KSDBWriteRecord(m_db, &m_panel), KSDB_OK);
    ASSERT_EQ(WritePoint(m_db, {"Flow", "F10", true}, 3), KSDB_OK);
    ASSERT_EQ(WriteScript(m_db, "Helper", {}, 3, 1), KSDB_OK);
    CFerrydock dock(&m_db, &m_name, &m_panel, &Record, &m_host);

    struct SCase {
        const char* what;
        SRecID::EType type;
        DWORD number;
        std::vector<std::string> keys;
        const char* caption;
        DWORD answer;
        std::string message;
    };
    // "flow" in lower case still finds the point. With one key the id comes back unchanged, while
    // a missing point is answered with 0 and a message.
    const std::vector<SCase> cases = {
        {"poll-always flag", SRecID::ePoint, DWORD(-2), {"Flow", kPanel}, nullptr, 1, ""},
        {"data type", SRecID::ePoint, DWORD(-3), {"flow", kPanel}, nullptr, CKSPointRec::e16Unsigned, ""},
        {"one key only: nothing asked", SRecID::ePoint, DWORD(-3), {"Flow"}, nullptr, DWORD(-3), ""},
        {"a point the project lacks", SRecID::ePoint, DWORD(-2), {"Ghost", kPanel}, nullptr, 0,
         "4 Fail to find record requested for read"},
        {"helper flag", SRecID::eScript, DWORD(-4), {"Helper", kPanel}, nullptr, 1, ""},
        {"call parameter", SRecID::eScript, 1, {"Helper", "1,x"}, "Line 4", 1,
         "6 '1,x' in call to script 'Helper' from Point 'Flow' in 'Line 4'"},
        {"script warning", SRecID::eScript, 2, {}, "Too many variables", 2, "6 Too many variables"},
    };
    // Stands for the record being packed: its tag goes into the messages, and in the device cases
    // its port and device fields receive the answer.
    CKSPointRec owner;
    owner.m_TagName = "Flow";
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_host.texts.clear();
        CStringList keys;
        for (const std::string& key : c.keys)
            keys.AddTail(key.c_str());
        SRecID id{c.type, c.number};
        CFerrydock::HandleCrossRef(&owner, c.caption, keys, id, &dock);
        EXPECT_EQ(id.m_Id, c.answer);
        EXPECT_EQ(m_host.texts, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }

    // A point's device: its port and device on the panel, and the protocol file.
    struct SDevice {
        const char* device;
        WORD port;
        DWORD number;
        std::vector<std::string> messages;
    };
    // An unknown device gets the highest value of either field, so it cannot be mistaken for port
    // 0, device 0 of an internal point.
    const std::vector<SDevice> devices = {
        // Outside a preparation there is no folder to copy the protocol file into.
        {kDevice, 1, 1, {"4 Unable to locate protocol 'Ossaret' file '0012.pro' missing"}},
        {KS_INTERNAL_DEVICE, 0, 0, {}},
        {"Elsewhere", 0xFFFF, 0xFFFFFFFF, {"6 Point 'Flow' references unknown device 'Elsewhere'"}},
    };
    for (const SDevice& d : devices) {
        SCOPED_TRACE(d.device);
        m_host.texts.clear();
        owner.m_DeviceName = d.device;
        CStringList keys;
        keys.AddTail(kPanel);
        SRecID id{SRecID::ePanel, 1};
        CFerrydock::HandleCrossRef(&owner, nullptr, keys, id, &dock);
        EXPECT_EQ(owner.m_PortNum, d.port);
        EXPECT_EQ(owner.m_DeviceNum, d.number);
        EXPECT_EQ(m_host.texts, d.messages);
    }
}

// With segments on, the report has a heading, a line for each of five segments and one for the
// whole. The limits are so large for this project that the overall share comes out as 0%.
TEST_F(PrepareDownLoadTest, SegmentedMemoryIsReportedPerSegment)
{
    ASSERT_EQ(WriteSmallProject(m_db, m_panel, 3), KSDB_OK);
    ASSERT_EQ(Prepare(3,
                      [](CFerrydock& dock) {
                          dock.m_bSegmentedMemory = true;
                          dock.m_dwSegmentLimits = {100000, 100000, 100000, 100000, 100000, 0};
                      }),
              CFerrydock::EState::Completed);
    const auto report = std::find(m_host.texts.begin(), m_host.texts.end(),
                                  "3 Data segment report for panel 'Line 1'...");
    ASSERT_NE(report, m_host.texts.end());
    std::vector<std::string> lines;
    // Segment lines are cut after the first colon, as their figures depend on the size of the
    // records; a line without " : " is kept whole.
    for (auto it = report + 1; it != m_host.texts.end(); ++it)
        lines.push_back(it->find(" : ") == std::string::npos ? *it : it->substr(0, it->find(':') + 1));
    EXPECT_EQ(lines, (std::vector<std::string>{"3 Main Database :", "3 Graphics :", "3 Scripts :", "3 Helper Scripts :",
                                               "3 Recipes :", "3 Prepared database is using 0% of the available memory "
                                                              "on panel 'Line 1'."}))
        << "no bitmaps below panel type 4; a segment without a limit reads 0%";
}

// The files are copied to a folder named by the panel type, 10, under the runtime location in the
// registry. The old recipe file planted there must be overwritten, which the DB0009 comparison
// shows.
TEST_F(PrepareDownLoadTest, TheLocalPanelsFilesGoToTheRuntimeToo)
{
    const std::string runtime = m_work / "runtime";
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "Software\\Kestrine Solutions\\Vantrel\\Runtime Location",
                               "Location", runtime.c_str());
    fs::create_directories(runtime + "/10");
    WriteWhole(runtime + "/10/DB0009.zdb", "an old recipe file");
    ASSERT_EQ(WriteSmallProject(m_db, m_panel, 10), KSDB_OK);
    ASSERT_EQ(Prepare(10), CFerrydock::EState::Completed);
    for (const char* name : {"DB0000", "DB0001", "DB0002", "DB0006", "DB0009"}) {
        EXPECT_EQ(ReadBytes(runtime + "/10/" + name + ".zdb"), ReadBytes(Folder() / (std::string(name) + ".zdb")))
            << name;
        // The copy's index has a lower-case extension and the original an upper-case one, which
        // matters where file names are case-sensitive.
        EXPECT_EQ(ReadBytes(runtime + "/10/" + name + ".idx"), ReadBytes(Folder() / (std::string(name) + ".IDX")))
            << name;
    }
    EXPECT_FALSE(fs::exists(Folder() / "0012.pro")) << "the local panel's runtime has its protocols";
}

// Texts and fonts come from the language files named in the panel. The first file has both, the
// second has no font section, and a changed first file at the end names a glyph file outside the
// folder.
TEST_F(PrepareDownLoadTest, ALanguagePanelGetsItsTextsAndFonts)
{
    const std::string languages = m_work / "languages";
    fs::create_directories(languages);
    // Spaces around the equals sign and quotes around a value are not part of the text, so Bye
    // must come out as Good bye.
    WriteWhole(languages + "/first.lng", "[Texts]\nHello=Hello\nBye = \"Good bye\"\n[Font]\nFontname=glyphs.fnt\n"
                                         "Bpp=1\nChars=96\nWidth=8\nHeight=16\nCountry=44\n");
    // The section is written "texts" here and "Texts" in the panel: the name is matched whatever
    // its case.
    WriteWhole(languages + "/second.lng", "[texts]\nHello=Hallo\nBye=Tschuess\n");
    WriteWhole(languages + "/glyphs.fnt", "GLYPHS");
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Vantrel\\Translation Location",
                               "Location", languages.c_str());
    ASSERT_EQ(WriteSmallProject(m_db, m_panel, 9), KSDB_OK);
    // Set after the project was written, so the run takes them from the panel object it is handed
    // and not from the database.
    m_panel.m_csLanguageSection = "Texts";
    m_panel.m_csPrimaryLanguage = "first.lng";
    m_panel.m_csSecondaryLanguage = "second.lng";
    ASSERT_EQ(Prepare(9), CFerrydock::EState::Completed) << testing::PrintToString(m_host.texts);

    // Reads numbers 1, 2, ... until one is missing, so a gap in the numbers would show up as a
    // list that is too short.
    const auto texts = [&](const char* file) {
        std::vector<std::string> found;
        CPackedFile packed(EScreenType::eText53x30);
        EXPECT_EQ(packed.Open(Folder().c_str(), file, CPackedFile::openWithIndex), 0);
        for (DWORD id = 1;; ++id) {
            CKSTranslationRec text;
            if (packed.ReadRec(id, &text, nullptr, nullptr) != 0)
                break;
            found.push_back(text.m_csText.str());
        }
        return found;
    };
    EXPECT_EQ(texts("DB0012.zdb"), (std::vector<std::string>{"Hello", "Good bye"}));
    EXPECT_EQ(texts("DB0013.zdb"), (std::vector<std::string>{"Hallo", "Tschuess"}));

    CPackedFile fonts(EScreenType::eText53x30);
    ASSERT_EQ(fonts.Open(Folder().c_str(), "DB0014.zdb", CPackedFile::openWithIndex), 0);
    CKSPanelFontRec first;
    ASSERT_EQ(fonts.ReadRec(1, &first, nullptr, nullptr), 0);
    EXPECT_EQ(first.m_bHasFont, 1);
    EXPECT_EQ(first.m_wChars, 96);
    EXPECT_EQ(first.m_byHeight, 16);
    EXPECT_EQ(first.m_wCountry, 44);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.m_FontData.GetData()), first.m_FontData.GetSize()),
              "GLYPHS");
    // Record 2 belongs to the second language. It is written even without a font, with the flag at
    // 0, so the numbers stay paired with the languages.
    CKSPanelFontRec second;
    ASSERT_EQ(fonts.ReadRec(2, &second, nullptr, nullptr), 0);
    EXPECT_EQ(second.m_bHasFont, 0) << "a language file without a font";

    // A glyph file named outside the language folder is not read.
    WriteWhole(languages + "/first.lng", "[Texts]\nHello=Hello\n[Font]\nFontname=../../etc/passwd\n");
    // Cleared so that the search below sees only the second run.
    m_host.texts.clear();
    // A path in Fontname fails the whole preparation instead of only leaving the font out.
    EXPECT_EQ(Prepare(9), CFerrydock::EState::Failed);
    EXPECT_TRUE(Has("4 '../../etc/passwd' of panel 'Line 1' is not a plain file name; nothing was read from it"))
        << testing::PrintToString(m_host.texts);
}

}  // namespace preparedownloadtest
