// Screen and screen group records: packed bytes per panel type, the order in which
// a screen packs its objects, round trips for every panel type, older blobs,
// damaged packed screens, the database table and the child screen references.
#include "ScreenTestSupport.h"
#include "database/KSPackable.h"
#include "records/PackedFile.h"
#include "database/tests/DbFixture.h"
#include "screenobjects/ScreenEvents.h"

using namespace screentest;

namespace {

// Builds the expected front of a packed screen: the name, the security DWORD and, for a graphic
// type, colour 0xFF00 and position 5, 6. These three are fixed, so a caller passing true must give
// its record the same values. The object count is left to the caller.
Bytes ScreenHeader(const char* name, DWORD security, bool graphic)
{
    Bytes bytes;
    AppendText(bytes, name);
    AppendDword(bytes, security);
    if (graphic) {
        AppendDword(bytes, 0xFF00);
        AppendDword(bytes, 5);
        AppendDword(bytes, 6);
    }
    return bytes;
}

TEST(KSScreenRecTest, OnlyGraphicScreensPackBackgroundAndPosition)
{
    // Types 6, 7, 8 and 10 are the graphic ones. Type 9 lies between them but packs like a text
    // screen, so a plain "from 6 on" test would be wrong.
    for (int panelType = 0; panelType <= 10; ++panelType) {
        SCOPED_TRACE(panelType);
        auto screen = Screen(panelType);
        screen->m_ScreenSecurity = 0x2A5;
        screen->m_BackgroundColour = 0xFF00;
        screen->m_PosX = 5;
        screen->m_PosY = 6;
        const bool graphic = panelType == 6 || panelType == 7 || panelType == 8 || panelType == 10;
        Bytes expected = ScreenHeader("Main", 0x2A5, graphic);
        // The object count is a DWORD and is written even when the screen holds no objects.
        AppendDword(expected, 0);
        EXPECT_EQ(PackRecord(*screen), expected);

        auto read = Screen(panelType, "");
        // The reader gets the bytes built by hand, not the packer's output, so an error made the
        // same way in both directions cannot cancel out. The record starts without a name, so
        // "Main" has to come from the bytes.
        UnPackRecord(expected, *read);
        EXPECT_EQ(read->m_TagName, "Main");
        EXPECT_EQ(read->m_ScreenSecurity, 0x2A5u);
        EXPECT_EQ(read->m_BackgroundColour, graphic ? 0xFF00u : 0u);
    }
}

TEST(KSScreenRecTest, ScreenAnnouncesItselfAsScreenOrGroup)
{
    ASSERT_EQ(KSDBInit(), KSDB_OK);  // the table descriptions give the keys
    auto screen = Screen(3);
    // Only a request for eScreenGroup is announced as a group. Another type, such as ePoint here,
    // falls back to eScreen.
    for (auto [asked, announced] : {std::pair{SRecID::ePoint, SRecID::eScreen}, {SRecID::eScreen, SRecID::eScreen},
                                    {SRecID::eScreenGroup, SRecID::eScreenGroup}}) {
        Resolver resolver;
        const Bytes bytes = PackRecord(*screen, &Resolver::Callback, &resolver, asked);
        // Stops the test before calls[0] is used, because indexing an empty vector is undefined.
        ASSERT_FALSE(resolver.calls.empty());
        EXPECT_TRUE(resolver.calls[0].nullCaption);
        EXPECT_EQ(resolver.calls[0].type, announced);
        EXPECT_EQ(resolver.calls[0].keys, (std::vector<std::string>{"Main", "Panel1"}));
    }
}

TEST(KSScreenRecTest, OlderBlobsOfGraphicScreensLoadWhatTheyCarry)
{
    struct Case {
        int panelType;
        DWORD version;
        DWORD colour, x, y;
    };
    // Version 3 carries neither colour nor position, version 4 adds the colour and version 5 the
    // position. A text type such as 3 has none of them even at version 5, so its fields stay 0.
    const std::vector<Case> cases = {
        {7, 3, 0, 0, 0}, {7, 4, 0xAB, 0, 0}, {7, 5, 0xAB, 11, 12}, {3, 5, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.panelType << " version " << c.version);
        Bytes blob;
        AppendDword(blob, c.version);
        AppendDword(blob, static_cast<DWORD>(c.panelType));
        AppendDword(blob, 0x11);
        if (c.panelType == 7 && c.version >= 4)
            AppendDword(blob, 0xAB);
        if (c.panelType == 7 && c.version >= 5) {
            AppendDword(blob, 11);
            AppendDword(blob, 12);
        }
        // The empty object list is a WORD count in the archive, unlike the DWORD count of the
        // packed record.
        AppendWord(blob, 0);
        CKSDatabaseFile file(blob.data(), static_cast<UINT>(blob.size()));
        CArchive ar(&file, CArchive::load);
        CKSScreenRec screen;
        screen.Serialize(ar);
        EXPECT_EQ(screen.m_PanelType, c.panelType);
        EXPECT_EQ(screen.m_ScreenSecurity, 0x11u);
        EXPECT_EQ((std::vector<DWORD>{screen.m_BackgroundColour, screen.m_PosX, screen.m_PosY}),
                  (std::vector<DWORD>{c.colour, c.x, c.y}));
        EXPECT_EQ(file.GetPosition(), blob.size());
    }
}

// Positions of the point displays in the order a reader gets them back.
std::vector<std::pair<int, int>> TagOrder(int panelType, const std::vector<std::pair<int, int>>& positions)
{
    // Packs the displays in the given list order and reads them back, so the result shows the
    // order of the packed bytes. The list of the packed screen itself is not looked at.
    auto screen = Screen(panelType);
    for (const auto& [x, y] : positions)
        screen->m_Objects.AddTail(new CTagObjData(CTagObjData::eTagName, "P", WORD(x), WORD(y)));
    const Bytes bytes = PackRecord(*screen);
    // The scope opens after the packing, so only the reading runs under this panel version.
    PanelVersionScope panel(kCurrentPanelVersion, eRevA);
    auto read = Screen(panelType);
    UnPackRecord(bytes, *read);
    std::vector<std::pair<int, int>> order;
    for (POSITION pos = read->m_Objects.GetHeadPosition(); pos;) {
        // The cast holds because the screen was filled with point displays alone, and these derive
        // from CGDIObjData.
        auto* tag = static_cast<CGDIObjData*>(read->m_Objects.GetNext(pos));
        order.emplace_back(tag->m_wX, tag->m_wY);
    }
    return order;
}

TEST(KSScreenRecTest, PointDisplaysGoOutRowByRowLeftToRight)
{
    using Positions = std::vector<std::pair<int, int>>;
    // Y decides first, then X within a row: (3,0) is alone in row 0, and in row 1 X 1 comes before
    // X 5.
    EXPECT_EQ(TagOrder(2, {{5, 1}, {1, 1}, {3, 0}}), (Positions{{3, 0}, {1, 1}, {5, 1}}));
    // From type 4 on a row is 8 units high: Y 9 and Y 14 share a row.
    EXPECT_EQ(TagOrder(5, {{7, 9}, {2, 14}, {4, 3}}), (Positions{{4, 3}, {2, 14}, {7, 9}}));
    // The same positions on type 3, where each Y is a row of its own: 9 goes before 14 although
    // its X of 7 is the larger. On type 5 both fall into the row from 8 to 15, and X 2 wins.
    EXPECT_EQ(TagOrder(3, {{7, 9}, {2, 14}, {4, 3}}), (Positions{{4, 3}, {7, 9}, {2, 14}}));
    // Equal positions keep their list order.
    EXPECT_EQ(TagOrder(1, {{2, 1}, {2, 1}, {0, 0}}), (Positions{{0, 0}, {2, 1}, {2, 1}}));
}

TEST(KSScreenRecTest, ObjectsGoOutBitmapsFirstTouchAreasAndBoxesLast)
{
    // The objects are added in mixed order, with the touch area first and the bitmaps in the
    // middle, so the expected sequence can only come from the packing.
    auto screen = Screen(3);
    screen->m_Objects.AddTail(new CTouchObjData(CRect(), new CFunctionKey));
    screen->m_Objects.AddTail(new CTextObjData("T"));
    screen->m_Objects.AddTail(new CBoxShapeObjData);
    screen->m_Objects.AddTail(new CTagObjData);
    screen->m_Objects.AddTail(new CStaticBitmapObjData("Logo"));
    screen->m_Objects.AddTail(new CFunctionKey(COperationObj::eDisabled));
    screen->m_Objects.AddTail(new CDynamicBitmapObjData("P"));
    screen->m_Objects.AddTail(new CTagObjDataEx);
    screen->m_Objects.AddTail(new CEVRunScript(COperationObj::eOnEntry, "S"));
    screen->m_Objects.AddTail(new CGraphShapeObjData);
    const Bytes bytes = PackRecord(*screen);

    PanelVersionScope panel(kCurrentPanelVersion, eRevA);
    auto read = Screen(3);
    UnPackRecord(bytes, *read);
    std::vector<int> codes;
    for (POSITION pos = read->m_Objects.GetHeadPosition(); pos;)
        codes.push_back(read->m_Objects.GetNext(pos)->m_eOpCode);
    // Static bitmap 30 and dynamic bitmap 31 lead. Text 1, disabled key 9, entry script 35 and
    // graph 34 follow in their list order, then the point displays 0 and 10, and last the touch
    // area 29 and the box 33.
    EXPECT_EQ(codes, (std::vector<int>{30, 31, 1, 9, 35, 34, 0, 10, 29, 33}));
}

TEST(KSScreenRecTest, HasFunctionKeys)
{
    CKSScreenRec screen;
    EXPECT_FALSE(screen.HasFunctionKeys());
    screen.m_Objects.AddTail(new CTextObjData("T"));
    screen.m_Objects.AddTail(new CTouchObjData(CRect(), new CFunctionKey));
    // A key held inside a touch area does not count. Only a key lying directly in the screen's
    // object list does, as the next step shows.
    EXPECT_FALSE(screen.HasFunctionKeys());
    screen.m_Objects.AddTail(new CFNGotoScreen(CFunctionKey::eF1, "Next"));
    EXPECT_TRUE(screen.HasFunctionKeys());
}

// A screen holding every kind of object, as an editor would fill it.
std::unique_ptr<CKSScreenRec> FullScreen(int panelType)
{
    auto screen = Screen(panelType);
    screen->m_ScreenSecurity = 0x1F3;
    // Colour and position are set for every type, but a text type does not pack them. Such a
    // screen loses them in a round trip, so callers compare packed bytes instead of these fields.
    screen->m_BackgroundColour = 0x123456;
    screen->m_PosX = 100;
    screen->m_PosY = 200;
    auto& objects = screen->m_Objects;
    // The F3 key below runs the same script, and the round trip tests register parameters under
    // this name in their resolver. Renaming it means changing all of these places.
    objects.AddTail(new CEVRunScript(COperationObj::eOnEntry, "Enter", "1, \"a\""));
    objects.AddTail(new CDriveTimeOut(COperationObj::eDriveTimeOut, 45));
    // P1 stands at (3,1) and P2 at (0,2), so their packed order depends on the type. Below type 4,
    // P1 goes first because its row is higher up. From type 4 on both share an 8 unit row and P2
    // goes first by its X.
    objects.AddTail(new CTagObjData(CTagObjData::eValue, "P1", 3, 1, 6, 1, COperationObj::eTag, CTagObjData::eCentre,
                                    1, -5.0f, 50.0f, 1));
    objects.AddTail(new CTagObjData(CTagObjData::eTagName, "P2", 0, 2, 8));
    objects.AddTail(new CTagObjDataEx(CTagObjData::eMessage, "P3", 1, 0, 4, 0, 2, CTagObjData::eRight));
    objects.AddTail(new CTextObjData("Speed", 0, 0, COperationObj::eText, CTextObjData::eRight, "Speed"));
    objects.AddTail(new CTextObjDataEx("Big", 0, 3, 2, CTextObjData::eCentre, "Big"));
    objects.AddTail(new CStaticBitmapObjData("Logo", 2, 2));
    auto* dynamic = new CDynamicBitmapObjData("P1", 4, 4);
    dynamic->AddItem("Off", 0);
    dynamic->AddItem("On", 1);
    objects.AddTail(dynamic);
    auto* bar = new CGraphShapeObjData(CRect(0, 1, 10, 2));
    bar->m_strPointTag = "P2";
    objects.AddTail(bar);
    objects.AddTail(new CBoxShapeObjData(CRect(1, 1, 5, 3)));
    objects.AddTail(new CTouchObjData(CRect(), new CFNDriveValue(COperationObj::eContinuousDrive, CFunctionKey::eF2,
                                                                 "P1", 7.0f, 0.5f), 1));
    // A touch area without a key operation is allowed, and packing and reading must both cope with
    // the null pointer.
    objects.AddTail(new CTouchObjData(CRect(), nullptr, 2));
    objects.AddTail(new CFNGotoScreen(CFunctionKey::eF1, "Next"));
    objects.AddTail(new CFNRunScript(CFunctionKey::eF3, "Enter", "2, \"b\""));
    objects.AddTail(new CFNDriveToggle(COperationObj::eToggle, CFunctionKey::eF4, "P2", 0.0f, 1.0f));
    objects.AddTail(new CFNDriveValue(COperationObj::eContinuousDrive, CFunctionKey::eF5, "P3", 2.0f, 3.0f));
    objects.AddTail(new CFNRecipeActivate(CFunctionKey::eF6, ""));
    objects.AddTail(new CFNApplicationLoad(CFunctionKey::eF7, "app"));
    objects.AddTail(new CFunctionKey(COperationObj::eShutDown, CFunctionKey::eF8));
    return screen;
}

// What a panel of the current firmware gets is read back unchanged, whatever its
// panel type: packing the read screen again gives the same bytes.
TEST(KSScreenRecTest, EveryPanelTypeReadsBackWhatItPacked)
{
    PanelVersionScope panel(kCurrentPanelVersion, eRevA);
    for (int panelType = 0; panelType <= 10; ++panelType) {
        SCOPED_TRACE(panelType);
        auto screen = FullScreen(panelType);
        Resolver resolver;
        resolver.scriptParams["Enter"] = "ACF";
        const Bytes bytes = PackRecord(*screen, &Resolver::Callback, &resolver);

        auto read = Screen(panelType, "");
        // The same resolver serves both directions: the numbers it gave out while packing are
        // needed to get the names back.
        UnPackRecord(bytes, *read, &Resolver::Callback, &resolver);
        EXPECT_EQ(read->m_Objects.GetCount(), screen->m_Objects.GetCount());
        // Comparing the second packing covers each field that reaches the panel, without listing
        // them for every class. A field that is not packed goes unnoticed here.
        EXPECT_EQ(PackRecord(*read, &Resolver::Callback, &resolver), bytes);
    }
}

TEST(KSScreenRecTest, ArchivedScreenKeepsItsObjects)
{
    auto screen = FullScreen(7);
    CKSDatabaseFile file;
    {
        // The inner scope matters: the archive's destructor flushes its buffer into the file,
        // which has to happen before the file is rewound and read.
        CArchive ar(&file, CArchive::store);
        screen->Serialize(ar);
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CKSScreenRec loaded;
    loaded.Serialize(ar);
    EXPECT_EQ(loaded.m_PosY, 200u);
    ASSERT_EQ(loaded.m_Objects.GetCount(), screen->m_Objects.GetCount());
    // The archive carries neither the tag name nor the panel name. They are copied by hand, since
    // the name is part of the packed bytes compared below.
    loaded.m_TagName = screen->m_TagName;
    loaded.m_PanelName = screen->m_PanelName;
    EXPECT_EQ(PackRecord(loaded), PackRecord(*screen));
}

TEST(KSScreenRecTest, DamagedPackedScreenIsAnErrorNeverACrash)
{
    PanelVersionScope panel(kCurrentPanelVersion, eRevA);
    auto screen = FullScreen(3);
    const Bytes bytes = PackRecord(*screen);
    // Tries each length from 0 to one byte short of the whole. The full length is left out because
    // it reads without error.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        auto read = Screen(3);
        const Bytes prefix(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        // Even a cut exactly between two objects fails, because the count at the front still
        // announces the missing ones.
        EXPECT_EQ(ErrorOf([&] { UnPackRecord(prefix, *read); }), "file") << "cut at " << cut;
    }

    // More objects announced than follow, an unknown code with a length past the
    // end: errors. An unknown code whose length fits is kept as it is.
    struct Case {
        // The object part of the record: a DWORD count, then for each object a WORD code, a DWORD
        // length and its data.
        Bytes objects;
        const char* error;
        // Objects in the list after reading, also after a failed one: those read before the error
        // stay in the record.
        INT_PTR kept;
    };
    // The first row announces two objects but has bytes for only one, which is kept. In the
    // second, code 77 claims 50 bytes and a single one follows, so nothing is kept. The last row
    // has the same code with length 1, which fits.
    const std::vector<Case> cases = {
        {{2, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}, "file", 1},
        {{1, 0, 0, 0, 77, 0, 50, 0, 0, 0, 1}, "file", 0},
        {{1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0}, "none", 1},
        {{1, 0, 0, 0, 77, 0, 1, 0, 0, 0, 1}, "none", 1},
    };
    for (const auto& c : cases) {
        Bytes damaged = ScreenHeader("S", 0, false);
        damaged.insert(damaged.end(), c.objects.begin(), c.objects.end());
        auto read = Screen(3);
        EXPECT_EQ(ErrorOf([&] { UnPackRecord(damaged, *read); }), c.error);
        EXPECT_EQ(read->m_Objects.GetCount(), c.kept);
    }
}

TEST(KSScreenRecTest, PackingExceptionOfAnObjectPassesThrough)
{
    auto screen = Screen(3);
    screen->m_Objects.AddTail(new CTagObjData(CTagObjData::eValue, "P1", 0, 0, 5, 0, COperationObj::eTag,
                                              CTagObjData::eLeft, 1, 0.0f, 300.0f));
    Resolver resolver;
    resolver.dataType = 8;
    // The exception has to leave the screen's packing with its type intact, neither swallowed nor
    // turned into a file error.
    EXPECT_THROW(PackRecord(*screen, &Resolver::Callback, &resolver), CPackingException);
}

TEST(KSScreenRecTest, DumpListsTheScreenThenEachObject)
{
    auto screen = Screen(3);
    screen->m_ScreenSecurity = 0x2AB;
    screen->m_Objects.AddTail(new CDriveTimeOut);
    CStringArray lines;
    screen->DumpData(lines);
    // The security is dumped in hexadecimal without a prefix. The object's length is 0 because it
    // has not been packed, and 30 is the default time-out.
    EXPECT_EQ(Lines(lines), (std::vector<std::string>{"TagName='Main'", "PanelName='Panel1'", "Panel Type='3'",
                                                      "Security='2AB'", "Num of Screen Obj='1'", "Opcode Type='38'",
                                                      "Length='0'", "TimeoutDuration = 30"}));
}

TEST(KSScreenRecTest, GroupPacksItsChildScreenReferences)
{
    CKSScreenGroupRec group;
    group.m_TagName = "G";
    group.m_PanelName = "Panel1";
    group.m_PanelType = 3;
    group.m_ChildScreens.AddTail("A");
    group.m_ChildScreens.AddTail("B");
    Bytes expected = ScreenHeader("G", 0, false);
    AppendDword(expected, 0);
    AppendDword(expected, 2);
    // Each child takes six bytes: a 1 in the first two, then its number, which stays 0 because no
    // callback is there to supply one.
    Append(expected, {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
    EXPECT_EQ(PackRecord(group, nullptr, nullptr, SRecID::eScreen), expected);

    Resolver resolver;
    // Numbers are given out in order, so A becomes 1 and B becomes 2. The last six packed bytes
    // below depend on this.
    resolver.Number(SRecID::eScreen, "A");
    resolver.Number(SRecID::eScreen, "B");
    const Bytes bytes = PackRecord(group, &Resolver::Callback, &resolver, SRecID::eScreen);
    // One call for the group itself, then one for each child in list order, so calls[2] belongs to
    // B.
    ASSERT_EQ(resolver.calls.size(), 3u);
    EXPECT_EQ(resolver.calls[0].type, SRecID::eScreenGroup);
    EXPECT_EQ(resolver.calls[2].caption, "Child screen B");
    // A child is looked up under the group's own panel name, since the list stores only the tag
    // names of the screens.
    EXPECT_EQ(resolver.calls[2].keys, (std::vector<std::string>{"B", "Panel1"}));
    EXPECT_EQ(Bytes(bytes.end() - 6, bytes.end()), (Bytes{1, 0, 2, 0, 0, 0}));

    CKSScreenGroupRec read;
    // The packed bytes do not contain the panel type. It must be set before reading, because it
    // decides whether colour and position are expected after the security.
    read.m_PanelType = 3;
    UnPackRecord(bytes, read, &Resolver::Callback, &resolver);
    ASSERT_EQ(read.m_ChildScreens.GetCount(), 2);
    EXPECT_EQ(read.m_ChildScreens.GetTail(), "B");
    // While reading, the child's name is still unknown, so the caption has 2 where packing had
    // "B".
    EXPECT_EQ(resolver.calls.back().caption, "Child screen 2");

    CKSScreenGroupRec withoutCallback;
    withoutCallback.m_PanelType = 3;
    UnPackRecord(bytes, withoutCallback);
    // Without a callback the numbers cannot be turned into names. The references are dropped and
    // the record still reads without an error.
    EXPECT_TRUE(withoutCallback.m_ChildScreens.IsEmpty());
}

// Through the packed screen file: the reader's records take the file's panel
// type, and a file cut short reports a file error for the damaged record.
TEST(KSScreenRecTest, ScreensReadBackFromTheirPackedFile)
{
    ASSERT_EQ(KSDBInit(), KSDB_OK);  // the table descriptions give the keys the records are numbered by
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/ks-screens-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    PanelVersionScope panel(kCurrentPanelVersion, eRevA);
    Resolver resolver;
    resolver.scriptParams["Enter"] = "ACF";
    {
        CPackedFile file(EScreenType::eText40x8);
        ASSERT_EQ(file.Open(folder.c_str(), "/DB0001.zdb", CPackedFile::openCreate | CPackedFile::openWithIndex), 0u);
        for (const char* name : {"One", "Two"}) {
            auto screen = FullScreen(4);
            screen->m_TagName = name;
            ASSERT_EQ(file.AddRec(screen.get(), &Resolver::Callback, &resolver), 0u);
        }
        file.CloseFile();
    }
    {
        CPackedFile file(EScreenType::eText40x8);
        ASSERT_EQ(file.Open(folder.c_str(), "/DB0001.zdb", CPackedFile::openWithIndex), 0u);
        CKSScreenRec second;
        // The record number comes from the resolver that was used for adding, so the same object
        // has to live through both blocks.
        ASSERT_EQ(file.ReadRec(resolver.ids[{SRecID::eScreen, "Two"}], &second, &Resolver::Callback, &resolver), 0u);
        EXPECT_EQ(second.m_TagName, "Two");
        EXPECT_EQ(second.m_PanelType, 4);
        EXPECT_EQ(second.m_Objects.GetCount(), FullScreen(4)->m_Objects.GetCount());
        file.CloseFile();
    }
    const std::string path = folder + "/DB0001.zdb";
    // Three bytes off the end damage only the last record. "One" stays whole and still reads, and
    // the error appears at "Two".
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 3);
    {
        CPackedFile file(EScreenType::eText40x8);
        ASSERT_EQ(file.Open(folder.c_str(), "/DB0001.zdb", CPackedFile::openWithIndex), 0u);
        LONG counter = 0;
        CKSScreenRec screen;
        EXPECT_EQ(file.GetNextRec(counter, &screen, &Resolver::Callback, &resolver), 0u);
        // The result adds the cause of the file exception to the base code, so a caller can tell
        // an early end of file from other failures.
        EXPECT_EQ(file.GetNextRec(counter, &screen, &Resolver::Callback, &resolver),
                  KSDB_FILE_ERROR + CFileException::endOfFile);
        file.CloseFile();
    }
    std::filesystem::remove_all(folder);
}

// GoogleTest does not allow TEST and TEST_F under one suite name, so the database test needs a
// fixture class with a name of its own.
class KSScreenRecDbTest : public DbTest {};

TEST_F(KSScreenRecDbTest, ScreensAndGroupsKeepTheirOrderAndObjectsInTheDatabase)
{
    STableInfo* info = CKSRecord::GetTableInfo(RUNTIME_CLASS(CKSScreenGroupRec));
    // Compares addresses: groups and screens share one table description, not two equal ones.
    EXPECT_EQ(info, &CKSScreenRec::SGetTableInfo());
    EXPECT_EQ(info->GetNumFields(0), 3);
    EXPECT_EQ(info->GetNumFields(1), 2);
    EXPECT_EQ(CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSScreenRec), "Order"), 4);

    auto screen = FullScreen(7);
    screen->m_Order = 4;
    ASSERT_EQ(KSDBWriteRecord(m_db, screen.get()), KSDB_OK);
    CKSScreenGroupRec group;
    group.m_TagName = "Group";
    group.m_PanelName = "Panel1";
    group.m_PanelType = 3;
    group.m_Order = 9;
    group.m_ChildScreens.AddTail("Main");
    ASSERT_EQ(KSDBWriteRecord(m_db, &group), KSDB_OK);
    // Reopening between writing and reading makes the values below come from the stored database.
    Reopen();

    CKSScreenRec read;
    // Tag name and panel name are the keys and must be set before the read. The panel type is left
    // unset, so the equal bytes below also show that type 7 came back.
    read.m_TagName = "Main";
    read.m_PanelName = "Panel1";
    ASSERT_EQ(KSDBReadRecord(m_db, &read), KSDB_OK);
    // The order is not part of the packed bytes, so it needs a check of its own.
    EXPECT_EQ(read.m_Order, 4);
    EXPECT_EQ(PackRecord(read), PackRecord(*screen));

    CKSScreenGroupRec readGroup;
    readGroup.m_TagName = "Group";
    readGroup.m_PanelName = "Panel1";
    ASSERT_EQ(KSDBReadRecord(m_db, &readGroup), KSDB_OK);
    EXPECT_EQ(readGroup.m_Order, 9);
    ASSERT_EQ(readGroup.m_ChildScreens.GetCount(), 1);
    EXPECT_EQ(readGroup.m_ChildScreens.GetHead(), "Main");
}

}  // namespace
