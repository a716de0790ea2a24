// The sample project and the large-project generator: what they write reads back
// and validates, every reference resolves on its own panel, every address is one
// its driver accepts, and the sample covers what its users rely on it for.
#include "ProjectChecker.h"

#include "database/KSImageRec.h"
#include "database/KSRecipeRec.h"
#include "database/KSRecipeTemplate.h"
#include "records/KSScreenRec.h"
#include "records/PortData.h"
#include "include/PanelInfo.h"
#include "screenobjects/FunctionKeys.h"
#include "screenobjects/ShapeItems.h"
#include "screenobjects/TextItems.h"
#include "screenobjects/WinObjData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using namespace sampletest;

namespace {

namespace fs = std::filesystem;

// Puts each finding on its own line, so an empty list gives "" and a failed comparison prints
// every finding in full.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// One sample project for the whole suite: making it is the slow part.
class SampleProject : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The result of making the project is kept in created
    // instead of being asserted here, so each test's SetUp fails on it by itself.
    static void SetUpTestSuite()
    {
        ASSERT_EQ(KSDBInit(), KSDB_OK);
        // The process id keeps test runs going on at the same time apart; the removal that follows
        // clears what an earlier process with the same id may have left.
        folder = new fs::path(fs::temp_directory_path() / ("sample_project_" + std::to_string(::getpid())));
        fs::remove_all(*folder);
        fs::create_directories(*folder);
        path = (*folder / "plant.mdb").string();
        report = new SSampleReport;
        created = CreateSampleProject(path.c_str(), report);
    }
    static void TearDownTestSuite()
    {
        fs::remove_all(*folder);
        delete folder;
        delete report;
    }
    // Each test gets its own connection and its own checker on the shared file, so findings and
    // counts from one test don't reach the next.
    void SetUp() override
    {
        ASSERT_EQ(created, KSDB_OK);
        ASSERT_EQ(KSDBConnectToDatabase(database, path.c_str()), KSDB_OK);
        checker = std::make_unique<CProjectChecker>(database);
    }
    // Runs even when an assertion in SetUp failed, so the checker may be empty and the database
    // still null here.
    void TearDown() override
    {
        // The checker was built on this connection, so it goes before the connection is closed.
        checker.reset();
        if (database)
            KSDBDisconnectFromDatabase(database);
    }

    // Gives the checker's records of one class as pointers of their real type. The tests only read
    // through these pointers and never delete them.
    template <class T>
    std::vector<T*> All(CRuntimeClass* recordClass) const
    {
        return checker->Records(recordClass).template As<T>();
    }

    static fs::path* folder;
    static std::string path;
    static SSampleReport* report;
    static UINT created;
    CDaoDatabase* database = nullptr;
    std::unique_ptr<CProjectChecker> checker;
};

// Plain pointers, made in SetUpTestSuite and freed in TearDownTestSuite, so the folder is gone
// when the suite ends and not at some point during program exit.
fs::path* SampleProject::folder = nullptr;
std::string SampleProject::path;
SSampleReport* SampleProject::report = nullptr;
UINT SampleProject::created = 1;

TEST_F(SampleProject, EveryRecordReadsBackAsReportedAndValidates)
{
    // No check has been asked for yet, so a finding at this point comes from building the checker
    // on the database.
    EXPECT_EQ(checker->Findings(), std::vector<std::string>{});
    unsigned read = 0;
    for (const SRecordClass& kind : RecordClasses()) {
        // Every class in RecordClasses() is read through the common base, and each must have at
        // least one record: a class the sample leaves out fails here by name.
        const auto records = checker->Records(kind.recordClass).As<CKSRecord>();
        EXPECT_FALSE(records.empty()) << kind.recordClass->m_lpszClassName;
        read += static_cast<unsigned>(records.size());
        for (CKSRecord* record : records) {
            CString error;
            EXPECT_TRUE(CKSRecord::ValidateName(record->m_TagName, error, false)) << record->m_TagName.GetString();
            // Records that are not based on a panel give null here and skip the panel checks. For
            // the others, -1 counts as a panel type that was not set.
            if (const auto* based = dynamic_cast<CKSPanelBasedRec*>(record)) {
                EXPECT_TRUE(CKSRecord::ValidateName(based->m_PanelName, error, false));
                EXPECT_NE(based->m_PanelType, -1) << record->m_TagName.GetString();
            }
        }
    }
    // Compares the sum over all classes with what the generator said it wrote. If it reported 50
    // records and 49 read back, this fails although each of the 49 is valid.
    EXPECT_EQ(read, report->Total());
    for (const SSampleCount& count : report->counts)
        EXPECT_GT(count.count, 0u) << count.recordClass;

    // Scripts must be stored already compiled: no errors counted, and P-code present.
    for (CKSScriptRec* script : All<CKSScriptRec>(RUNTIME_CLASS(CKSScriptRec))) {
        CString error;
        EXPECT_TRUE(CKSScriptRec::ValidateScriptName(script->m_TagName, error)) << error.GetString();
        EXPECT_EQ(script->m_ErrorCount, 0);
        EXPECT_FALSE(script->m_PCode.IsEmpty());
    }
    for (CKSImageRec* image : All<CKSImageRec>(RUNTIME_CLASS(CKSImageRec)))
        EXPECT_TRUE(image->HasValidLayout()) << image->m_TagName.GetString();
    // A recipe repeats the number of points of its template, and must hold exactly that many
    // values: with 5 points in the template, 4 or 6 values fail.
    for (CKSRecipeRec* recipe : All<CKSRecipeRec>(RUNTIME_CLASS(CKSRecipeRec)))
        EXPECT_EQ(static_cast<DWORD>(recipe->m_Values.GetCount()), recipe->m_NofPointsInTemplate);
}

TEST_F(SampleProject, EveryReferenceResolvesOnItsOwnPanel)
{
    // Packing comes before both results are read. An empty list of findings alone would also come
    // from a run that looked nothing up, so the number of resolved references has a lower bound as
    // well.
    checker->PackEverything();
    EXPECT_EQ(Joined(checker->Findings()), "");
    // Screens, events, scripts, keys and recipes all refer to something.
    EXPECT_GT(checker->ReferencesResolved(), 100u);
}

// What a download packs, an upload reads back whole, on every panel type.
TEST_F(SampleProject, PackedRecordsReadBackToTheirEnd)
{
    // The checker packs and reads back by itself; what does not match ends up in its findings,
    // which start empty for this test.
    checker->RoundTrip();
    EXPECT_EQ(Joined(checker->Findings()), "");
}

TEST_F(SampleProject, EveryAddressIsOneItsDriverAccepts)
{
    checker->CheckAddresses();
    EXPECT_EQ(Joined(checker->Findings()), "");
    // A set, so two ports on the same driver count once. The comparison at the end is by number of
    // distinct names: if one driver were used twice in place of another, the set would be one
    // short.
    std::set<std::string> protocols;
    for (CKSPanelRec* panel : All<CKSPanelRec>(RUNTIME_CLASS(CKSPanelRec))) {
        for (INT_PTR p = 0; p < panel->m_Ports.GetSize(); ++p)
            protocols.insert(panel->GetPort(static_cast<int>(p))->m_Protocol.m_strEntry.GetString());
    }
    EXPECT_EQ(protocols.size(), SampleProtocols().size()) << "one port on every ZEL driver";
}

TEST_F(SampleProject, CoversTheKindsItsUsersRelyOn)
{
    // Data types are gathered per panel, so a type missing on the text panel is not hidden by a
    // point on the graphic panel. Points that share a type count once, and nine distinct types are
    // needed on each of the two panels.
    std::map<std::string, std::set<LONG>> dataTypes;
    bool events = false;
    bool messages = false;
    for (CKSPointRec* point : All<CKSPointRec>(RUNTIME_CLASS(CKSPointRec))) {
        dataTypes[point->m_PanelName.GetString()].insert(point->m_DataType);
        // One point with an event anywhere in the project is enough, and the same holds for
        // message alarms; these two are not counted per panel.
        events = events || point->m_Events.GetSize() > 0;
        messages = messages || point->m_MessageAlarms.GetSize() > 0;
    }
    EXPECT_TRUE(events);
    EXPECT_TRUE(messages);
    for (const char* panel : {kSampleTextPanel, kSampleGraphicPanel})
        EXPECT_EQ(dataTypes[panel].size(), 9u) << panel << ": every data type";

    // Operation codes are pooled over all screens. The list below therefore asks that each kind
    // occurs somewhere, not that it occurs on a particular panel.
    std::set<LONG> codes;
    for (CKSScreenRec* screen : All<CKSScreenRec>(RUNTIME_CLASS(CKSScreenRec))) {
        // GetNext returns the object at pos and moves pos on, to null after the last one, which is
        // why the loop has no step of its own.
        for (POSITION pos = screen->m_Objects.GetHeadPosition(); pos;)
            codes.insert(screen->m_Objects.GetNext(pos)->m_eOpCode);
    }
    using Op = COperationObj;
    // Both text panels have dot displays, which take the extended text and point items.
    for (LONG code : {Op::eTagEx, Op::eTextEx, Op::eGotoScreen, Op::eToggle, Op::eRunScript,
                      Op::eRecipeActivate, Op::eStaticBitmap, Op::eDynamicBitmap, Op::eGraphShape, Op::eBoxShape,
                      Op::eTouch, Op::eOnEntry, Op::eDriveTimeOut, Op::eWinRect, Op::eWinLine, Op::eWinShape,
                      Op::eWinStaticText, Op::eWinPointInfo, Op::eWinButton, Op::eWinBarGraph, Op::eWinTrend,
                      Op::eWinBitmap, Op::eWinDyn2Bitmap})
        EXPECT_TRUE(codes.count(code)) << "operation code " << code;

    const auto panels = All<CKSPanelRec>(RUNTIME_CLASS(CKSPanelRec));
    ASSERT_EQ(panels.size(), 3u);
    const auto text = std::find_if(panels.begin(), panels.end(),
                                   [](CKSPanelRec* p) { return p->m_TagName == kSampleTextPanel; });
    // Stops the test before the iterator is dereferenced below, which would be undefined if no
    // panel had that name.
    ASSERT_NE(text, panels.end());
    EXPECT_GT((*text)->m_FunctionKeys.GetSize(), 0);
    EXPECT_FALSE((*text)->m_StartScripts.IsEmpty());
}

// The Touch page builds every touch action with key number 999: the sample's touch
// actions carry it too, so opening one and closing it with OK changes nothing.
TEST_F(SampleProject, TouchActionsCarryTheTouchKey)
{
    unsigned actions = 0;
    // A null key means the item has no touch action: it is neither checked nor counted.
    auto check = [&actions](const CFunctionKey* key, const CString& screen) {
        if (!key)
            return;
        ++actions;
        EXPECT_EQ(key->m_eKey, kTouchKey) << screen.GetString() << " operation " << key->m_eOpCode;
    };
    for (CKSScreenRec* screen : All<CKSScreenRec>(RUNTIME_CLASS(CKSScreenRec))) {
        for (POSITION pos = screen->m_Objects.GetHeadPosition(); pos;) {
            COperationObj* object = screen->m_Objects.GetNext(pos);
            // Touch actions sit in two places: in touch regions that are objects of the screen's
            // list, and in the touch items within a windowed object's properties. Both are
            // searched, since either alone would miss actions.
            if (auto* region = dynamic_cast<CTouchObjData*>(object))
                check(region->m_pKeyOperation, screen->m_TagName);
            if (auto* windowed = dynamic_cast<CWinObjData*>(object)) {
                for (const CTouchObjData& item : windowed->m_PropTouch.m_TouchItems)
                    check(item.m_pKeyOperation, screen->m_TagName);
            }
        }
    }
    // Without a lower bound the test would also pass on a sample with no touch actions, where
    // check never gets as far as comparing a key.
    EXPECT_GE(actions, 7u);
}

// The text panels with a dot display (types 4, 5 and 9) place every item at a
// dot: texts and point displays are the extended items, and each item, drawn
// where the editor and the panel draw it, lies inside the display without
// covering another text; a fixed text carries its panel codes, one per character.
TEST_F(SampleProject, DotDisplayScreensPlaceExtendedItemsInsideTheDisplay)
{
    // Counts the screens that get past the type filter, so that the final comparison fails if the
    // filter skips screens it should measure.
    int screens = 0;
    for (CKSScreenRec* screen : All<CKSScreenRec>(RUNTIME_CLASS(CKSScreenRec))) {
        const LONG type = screen->m_PanelType;
        if (type != 4 && type != 5 && type != 9)
            continue;
        ++screens;
        SPanelInfo panel;
        // Setting the type fills in the display rectangle and the rows and columns that the
        // measures below are derived from.
        panel.SetPanelType(static_cast<EScreenType>(type));
        const CRect display(panel.m_rcDisplay);
        const int width = display.Width() / 2, height = display.Height() / 2;  // two pixels a dot
        // Kept as a fraction because the columns need not divide the width evenly. With 240 dots
        // and 53 columns a character takes about 4.53 dots, so ten characters take 45 dots;
        // rounding down to 4 first would give 40.
        const double advance = static_cast<double>(width) / panel.m_nColumns;
        const int rowHeight = height / panel.m_nRows;
        // Item positions are in dots from the top left corner. The right and bottom edges lie
        // outside a CRect, so the last dot that counts as inside is width - 1, height - 1.
        const CRect dots(0, 0, width, height);
        std::vector<CRect> texts;
        for (POSITION pos = screen->m_Objects.GetHeadPosition(); pos;) {
            // Objects without a position, such as events, are not CGDIObjData and have nothing to
            // measure.
            auto* object = dynamic_cast<CGDIObjData*>(screen->m_Objects.GetNext(pos));
            if (!object)
                continue;
            const std::string where = std::string(screen->m_TagName.GetString()) + " at (" +
                                      std::to_string(object->m_wX) + ", " + std::to_string(object->m_wY) + ")";
            // Adds the screen and position to every failure reported in this pass of the loop,
            // including those whose own message names neither.
            SCOPED_TRACE(where);
            auto* text = dynamic_cast<CTextObjData*>(object);
            auto* tag = dynamic_cast<CTagObjData*>(object);
            if (text || tag) {
                // GetDisplayText supplies the text as shown and its size factor; both go into the
                // measures below. A false result means the item is not an extended one.
                CString shown;
                DWORD size = 1;
                EXPECT_TRUE(object->GetDisplayText(shown, size)) << "an extended item";
                const LONG align = text ? static_cast<LONG>(text->m_eAlign) : static_cast<LONG>(tag->m_eAlign);
                // The size factor is applied before the fraction is dropped: ten characters of
                // 4.53 dots at size 2 give 90 dots.
                const int extent = static_cast<int>(shown.GetLength() * advance * size);
                // The stored x is the right edge for alignment 2, the middle for 1 and the left
                // edge otherwise. With x = 100 and an extent of 45, left becomes 55, 78 or 100.
                const int left = object->m_wX - (align == 2 ? extent : align == 1 ? extent / 2 : 0);
                const CRect drawn(left, object->m_wY, left + extent, object->m_wY + rowHeight * static_cast<int>(size));
                // The overlap with the display equals the rectangle itself only if no part of it
                // sticks out.
                EXPECT_EQ(drawn & dots, drawn) << "inside the display";
                // Comparing with the texts seen so far covers each pair once. Texts that only
                // touch at an edge have an empty overlap and pass. Shapes and bitmaps are never
                // added to the list, so a text may lie on them.
                for (const CRect& other : texts)
                    EXPECT_TRUE((drawn & other).IsRectEmpty()) << "covers the text at (" << other.left << ", " << other.top << ")";
                texts.push_back(drawn);
                if (text)
                    EXPECT_EQ(text->m_strTextPanel.GetLength(), text->m_strTextDisplay.GetLength()) << "panel codes";
            } else if (auto* rect = dynamic_cast<CRectObjData*>(object)) {
                // Both corners are tested as dots that get drawn, so a right edge equal to the
                // display width is already outside.
                EXPECT_TRUE(dots.PtInRect(CPoint(rect->m_wX, rect->m_wY)));
                EXPECT_TRUE(dots.PtInRect(CPoint(rect->m_wRight, rect->m_wBottom)));
            } else {
                // Whatever is left must be a bitmap that names an image. Any other kind of object,
                // or a dynamic bitmap without items, leaves the name empty and stops the test.
                CString image;
                if (auto* still = dynamic_cast<CStaticBitmapObjData*>(object))
                    image = still->m_strBitmap;
                else if (auto* dynamic = dynamic_cast<CDynamicBitmapObjData*>(object); dynamic && !dynamic->m_lstItems.IsEmpty())
                    image = dynamic->m_lstItems.GetHead()->m_strBitmap;
                ASSERT_FALSE(image.IsEmpty());
                // The screen object stores only the image's name. Name and panel are set as the
                // key before the read, and the read brings in the image's width and height.
                CKSImageRec record;
                record.m_TagName = image;
                record.m_PanelName = screen->m_PanelName;
                ASSERT_EQ(KSDBReadRecord(database, &record), KSDB_OK);
                const CRect picture(object->m_wX, object->m_wY, object->m_wX + static_cast<int>(record.m_dwCx),
                                    object->m_wY + static_cast<int>(record.m_dwCy));
                EXPECT_EQ(picture & dots, picture) << "inside the display";
            }
        }
    }
    EXPECT_EQ(screens, 4);
}

TEST_F(SampleProject, TheLanguagePanelHasBothLanguagesWithTheirFonts)
{
    const fs::path languages(report->languageFolder);
    // The folder in the report must be the one derived from the project's path, since a reader of
    // the project has only that path to find it by.
    ASSERT_EQ(languages, fs::path(SampleLanguageFolder(path.c_str())));
    const auto panels = All<CKSPanelRec>(RUNTIME_CLASS(CKSPanelRec));
    const auto panel = std::find_if(panels.begin(), panels.end(),
                                    [](CKSPanelRec* p) { return p->m_TagName == kSampleLanguagePanel; });
    ASSERT_NE(panel, panels.end());
    EXPECT_EQ((*panel)->m_PanelType, static_cast<int>(EScreenType::eText53x30));
    // The panel stores bare file names, which are resolved against the language folder.
    for (const CString& file : {(*panel)->m_csPrimaryLanguage, (*panel)->m_csSecondaryLanguage}) {
        std::ifstream in(languages / file.GetString());
        ASSERT_TRUE(in) << file.GetString();
        std::stringstream text;
        text << in.rdbuf();
        // The font name must follow its section heading directly, with a plain line feed between
        // them.
        EXPECT_NE(text.str().find("[Font]\nFontname="), std::string::npos);
        EXPECT_NE(text.str().find("[" + std::string((*panel)->m_csLanguageSection.GetString()) + "]\nT1="),
                  std::string::npos);
        // The 9 is the length of "Fontname=". The name runs from there to the end of the line, so
        // "Fontname=a.fnt" followed by a line feed gives "a.fnt".
        const std::string font = text.str().substr(text.str().find("Fontname=") + 9);
        // The font file must exist beside the language files and hold exactly 256 * 16 = 4096
        // bytes.
        EXPECT_EQ(fs::file_size(languages / font.substr(0, font.find('\n'))), 256u * 16u);
    }
}

TEST(SampleProjectFile, AnExistingFileIsLeftAlone)
{
    // The tests outside the fixture do not run its suite setup, so each initialises the database
    // layer itself.
    ASSERT_EQ(KSDBInit(), KSDB_OK);
    const fs::path file = fs::temp_directory_path() / ("sample_existing_" + std::to_string(::getpid()) + ".mdb");
    { std::ofstream(file) << "not a project"; }
    // A refusal is not enough: the file is read again below to show that its content was not
    // touched before the call gave up.
    EXPECT_NE(CreateSampleProject(file.string().c_str()), KSDB_OK);
    std::ifstream in(file);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "not a project");
    fs::remove(file);
}

TEST(SampleLargeProject, ScalesAndEveryReferenceResolves)
{
    ASSERT_EQ(KSDBInit(), KSDB_OK);
    const fs::path file = fs::temp_directory_path() / ("sample_large_" + std::to_string(::getpid()) + ".mdb");
    struct Case {
        unsigned points, screens, scripts;
        // The expected number of resolved references. The first case gives 273 + 112 + 1 = 386.
        // Without points only the buttons and the starting screen remain, 2 + 1 = 3, and without
        // screens there is no starting screen either, so 0.
        size_t references;
    } const cases[] = {
        // Per screen 20 point displays and a button, per script 8 symbols and 8
        // operands, and the panel's starting screen.
        {240, 13, 7, 13u * 21u + 7u * 16u + 1u},
        {0, 2, 1, 2u * 1u + 1u},
        {5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The cases share one path, so the project of the case before has to go first.
        fs::remove(file);
        SSampleReport report;
        ASSERT_EQ(CreateLargeProject(file.string().c_str(), c.points, c.screens, c.scripts, &report), KSDB_OK);
        // Looking up a class that the report leaves out gives 0, so a case with no screens or
        // scripts passes whether the report lists them as 0 or not at all.
        std::map<std::string, unsigned> counts;
        for (const SSampleCount& count : report.counts)
            counts[count.recordClass] = count.count;
        EXPECT_EQ(counts["CKSPanelRec"], 1u);
        EXPECT_EQ(counts["CKSPointRec"], c.points);
        EXPECT_EQ(counts["CKSScreenRec"], c.screens);
        EXPECT_EQ(counts["CKSScriptRec"], c.scripts);

        CDaoDatabase* database = nullptr;
        ASSERT_EQ(KSDBConnectToDatabase(database, file.string().c_str()), KSDB_OK);
        {
            // The inner block ends the checker's life before the connection it uses is closed.
            CProjectChecker checker(database);
            checker.CheckAddresses();
            checker.PackEverything();
            EXPECT_EQ(Joined(checker.Findings()), "") << c.points << " points";
            // An exact number, so a reference that is silently passed over fails here even though
            // it leaves no finding.
            EXPECT_EQ(checker.ReferencesResolved(), c.references) << c.points << " points";
        }
        KSDBDisconnectFromDatabase(database);
    }
    fs::remove(file);
}

// The checks above would pass on a checker that finds nothing: it must find a
// reference to a missing point, an address the driver refuses and an unknown device.
TEST(SampleProjectChecker, FindsWhatDoesNotResolve)
{
    ASSERT_EQ(KSDBInit(), KSDB_OK);
    const fs::path file = fs::temp_directory_path() / ("sample_faults_" + std::to_string(::getpid()) + ".mdb");
    fs::remove(file);
    // A small valid project supplies the panel that the three faulty records below are attached
    // to.
    ASSERT_EQ(CreateLargeProject(file.string().c_str(), 4, 1, 1), KSDB_OK);
    CDaoDatabase* database = nullptr;
    ASSERT_EQ(KSDBConnectToDatabase(database, file.string().c_str()), KSDB_OK);
    CKSScreenRec screen;
    screen.m_TagName = "Broken";
    screen.m_PanelName = kLargePanel;
    screen.m_PanelType = static_cast<int>(EScreenType::eGraphic640);
    // Made on the heap because the screen's list holds pointers to its objects.
    auto* info = new CWinObjPointInfo(0, 0);
    info->m_PropPointInfo.m_strPointTag = "Missing";
    screen.m_Objects.AddTail(info);
    CKSPointRec badAddress;
    badAddress.m_TagName = "BadAddress";
    badAddress.m_PanelName = kLargePanel;
    badAddress.m_DeviceName = "Line1";
    badAddress.SetPanelType(EScreenType::eGraphic640);
    // This record and the next differ in their fault: here the address is the bad part, while the
    // next one has a device name that no device bears.
    badAddress.SetAddress("%QQ1");
    CKSPointRec noDevice;
    noDevice.m_TagName = "NoDevice";
    noDevice.m_PanelName = kLargePanel;
    noDevice.m_DeviceName = "Nowhere";
    noDevice.SetPanelType(EScreenType::eGraphic640);
    noDevice.SetAddress("%MW1");
    // The writes themselves must succeed: the faults have to reach the database so that the
    // checker is what finds them.
    for (CKSRecord* record : std::initializer_list<CKSRecord*>{&screen, &badAddress, &noDevice})
        ASSERT_EQ(KSDBWriteRecord(database, record), KSDB_OK);
    {
        CProjectChecker checker(database);
        // Both passes are needed, and their findings collect in one list: the bad address is
        // expected once for the address itself and once for the point that could not be packed.
        checker.CheckAddresses();
        checker.PackEverything();
        const std::string findings = Joined(checker.Findings());
        // Each text is searched for within the joined findings, so further findings or a different
        // order do not matter.
        for (const char* expected : {"unknown record 'Missing'", "'BadAddress' of 'LargePanel' address '%QQ1'",
                                     "'NoDevice' of 'LargePanel' names an unknown device 'Nowhere'",
                                     "'BadAddress' of 'LargePanel' did not pack"})
            EXPECT_NE(findings.find(expected), std::string::npos) << expected << " in\n" << findings;
    }
    KSDBDisconnectFromDatabase(database);
    fs::remove(file);
}

}  // namespace
