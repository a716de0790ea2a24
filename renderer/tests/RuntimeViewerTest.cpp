// The runtime viewer and reader: screens read by number from a prepared panel
// folder (written here through the records' Pack), drawn as from the project,
// the page lock, script events and log pagers, redraw marks by changed points,
// touch tests at the edges of their areas, and damaged or missing files.
#include "DrawScreen.h"
#include "LogDisplay.h"
#include "RuntimeReader.h"
#include "RuntimeTestSupport.h"
#include "qtui/testing/GuiTestSupport.h"
#include "registry/KSRegAccess.h"
#include "screenobjects/FunctionKeys.h"
#include "screenobjects/ScreenEvents.h"
#include "screenobjects/WinObjData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

namespace {

using namespace ks_render_test;

// Checks how the renderer loads numbered screens from a packed panel folder and what state it
// keeps as screens change. The RuntimeViewer fixture packs two screens into DB0001.zdb and an
// image into DB0010.zdb; its tests load them with ChangeScreen, draw with Redraw, and look at
// pixels, script slots, log pagers and active points. Some damage the packed files first.
// RuntimeHitTests works without files: it fills a screen in memory, draws it so that the objects
// get their areas, and then checks touches and redraw marks.
constexpr DWORD kMainId = 5;
constexpr DWORD kSecondId = 6;
constexpr DWORD kLogoId = 3;
constexpr DWORD kTankId = 9;
constexpr COLORREF kScreenBack = RGB(0, 0, 96);

template <class T>
T* Add(CKSScreenRec& screen, std::unique_ptr<T> object)
{
    // The raw pointer is taken before release empties the unique_ptr. It stays usable as long as
    // the screen keeps the object.
    T* raw = object.get();
    screen.m_Objects.AddTail(object.release());
    return raw;
}

// Positions count from the display's corner, not the picture's: x 10, y 10 is drawn at pixel (90,
// 30) of the 320-pixel panel.
std::unique_ptr<CWinObjRect> MakeRect(WORD x, WORD y, WORD w, WORD h, COLORREF colour)
{
    auto rect = std::make_unique<CWinObjRect>(x, y);
    rect->m_PropRect.m_wWidth = w;
    rect->m_PropRect.m_wHeight = h;
    rect->m_PropFill.m_bEnabled = rect->m_PropFill.m_bUsed = true;
    rect->m_PropFill.m_ColourA = colour;
    return rect;
}

std::unique_ptr<CWinObjAlarm> MakeLog(WORD y, bool events)
{
    auto log = std::make_unique<CWinObjAlarm>(0, y);
    log->m_PropAlarm.m_flSize = 0.25f;
    // This flag decides the pager a display lands in: the tests find the one with events in pager
    // 1 and the other in pager 0.
    log->m_PropAlarm.m_bShowEvents = events;
    log->m_PropAlarm.m_bShowStatus = true;
    log->m_PropPen.m_bUsed = true;
    log->m_PropPen.m_Colour = RGB(255, 255, 0);
    return log;
}

void FillScreen(CKSScreenRec& screen, const char* name)
{
    screen.m_TagName = name;
    screen.m_PanelName = "Panel1";
    screen.m_PanelType = static_cast<int>(EScreenType::eGraphic320);
    screen.m_BackgroundColour = kScreenBack;
}

class RuntimeViewer : public ::testing::Test {
protected:
    RuntimeViewer()
    {
        kstest::App();  // the log displays' text
        m_Folder = m_Project.Folder("runtime/10");
        FillScreen(m_Main, "Main");
        auto bitmap = std::make_unique<CWinObjBitmap>(200, 10);
        bitmap->m_PropBitmap.m_strImageName = "Logo";
        Add(m_Main, std::move(bitmap));
        Add(m_Main, MakeRect(10, 10, 60, 40, RGB(0, 200, 0)));
        auto touched = MakeRect(100, 10, 40, 40, RGB(200, 0, 0));
        touched->m_PropTouch.m_bEnabled = touched->m_PropTouch.m_bUsed = true;
        touched->m_PropTouch.m_TouchItems[0].m_pKeyOperation = new CFNGotoScreen(CFunctionKey::eF1, "Second");
        Add(m_Main, std::move(touched));
        Add(m_Main, MakeLog(120, false));
        Add(m_Main, MakeLog(180, true));
        // Two entry scripts with a driven one between them: the tests use this to check which of
        // two scripts for the same event gets the slot.
        Add(m_Main, std::make_unique<CEVRunScript>(COperationObj::eOnEntry, "First", ""));
        Add(m_Main, std::make_unique<CEVRunScript>(COperationObj::eOnDriven, "Driven", ""));
        Add(m_Main, std::make_unique<CEVRunScript>(COperationObj::eOnEntry, "Second", ""));
        FillScreen(m_Second, "Second");
        CWinObjRect* tank = Add(m_Second, MakeRect(0, 0, 30, 30, RGB(0, 0, 200)));
        // The fill follows the point "Tank": ColourA is shown until the point has a value of 1,
        // then ColourB.
        tank->m_PropFill.m_bDynamic = true;
        tank->m_PropFill.m_strPointTag = "Tank";
        tank->m_PropFill.m_ColourB = RGB(200, 0, 0);

        m_Logo = SolidImage("Logo", 24, 16, 0xFFFFA000);
        m_Project.Store(m_Logo.get());
        // Only "Main" and the logo go into the project as well, for the comparison of both ways of
        // drawing. "Second" exists in the packed file alone.
        m_Project.Store(&m_Main);
        // All numbers are assigned before the first PackInto, whose resolver looks names up in
        // this table.
        m_Numbers.Assign(SRecID::eScreen, "Main", kMainId);
        m_Numbers.Assign(SRecID::eScreen, "Second", kSecondId);
        m_Numbers.Assign(SRecID::eImage, "Logo", kLogoId);
        m_Numbers.Assign(SRecID::ePoint, "Tank", kTankId);
        // The file number goes with the kind of record: screens are in file 1 and images in file
        // 10. The points file, number 0, is left out here and written by the test that needs it.
        PackInto(m_Folder, 1, {&m_Main, &m_Second}, m_Numbers);
        PackInto(m_Folder, 10, {m_Logo.get()}, m_Numbers);
    }
    // A renderer that reads the prepared folder, as `vantrel render --runtime` does.
    void InitRuntime(CDrawScreen& draw)
    {
        // No database or screen is set on this host, so what gets drawn has to come from the
        // folder set next.
        draw.Init(EScreenType::eGraphic320, &m_NoProject);
        draw.SetRuntimeFolder(m_Folder.c_str());
    }

    CTempProject m_Project;
    std::string m_Folder;
    CKSScreenRec m_Main;
    CKSScreenRec m_Second;
    std::unique_ptr<CKSImageRec> m_Logo;
    CPanelNumbers m_Numbers;
    SDrawScreenHost m_NoProject;
};

TEST_F(RuntimeViewer, APreparedFolderRendersAsTheProjectDoes)
{
    SDrawScreenHost host;
    host.m_pDatabase = m_Project.m_Db;
    host.m_pScreen = &m_Main;
    CDrawScreen fromProject;
    fromProject.SetBackgroundColour(kScreenBack);
    fromProject.Init(EScreenType::eGraphic320, &host);
    fromProject.Redraw(&m_Main);

    CDrawScreen fromFolder;
    InitRuntime(fromFolder);
    CKSScreenRec* screen = fromFolder.ChangeScreen(kMainId);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->m_TagName, CString("Main"));
    EXPECT_EQ(screen->m_Objects.GetCount(), m_Main.m_Objects.GetCount());
    // The folder's screen, and with it the background colour, is known only after ChangeScreen.
    // The colour is therefore set after Init, and EraseBackground has to paint it before the
    // objects are drawn.
    fromFolder.SetBackgroundColour(screen->m_BackgroundColour);
    fromFolder.EraseBackground();
    fromFolder.Redraw(screen);

    EXPECT_EQ(fromFolder.ImageCache().GetCount(), 1);  // the logo, from the panel's image file
    // The logo at (200, 10) starts at pixel (280, 30). Without this check the comparison below
    // would also pass if both pictures lacked it.
    EXPECT_EQ(fromProject.Image().pixel(80 + 200, 20 + 10), 0xFFFFA000u);
    EXPECT_TRUE(fromFolder.Image() == fromProject.Image());
}

TEST_F(RuntimeViewer, TheRuntimeLocationSettingNamesTheFolder)
{
    // The setting is a Windows path; its panel folder is "10" below it.
    CString location = (m_Project.m_Dir + "/runtime").c_str();
    location.Replace('/', '\\');
    ASSERT_TRUE(CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "Software\\Kestrine Solutions\\Vantrel\\Runtime Location",
                                          "Location", location));
    CRuntimeDatabase reader(EScreenType::eGraphic320);
    // The reader turns the backslashes back, appends the panel folder and ends the path with a
    // slash.
    EXPECT_EQ(reader.GetFolder(), CString((m_Project.m_Dir + "/runtime/10/").c_str()));
    CKSScreenRec screen;
    EXPECT_EQ(reader.ReadRecord(&screen, 1, kSecondId), 0);
    EXPECT_EQ(screen.m_TagName, CString("Second"));

    EXPECT_EQ(reader.ReadRecord(&screen, 1, 0), -1);  // no file touched
    // Number 0 and a null record both give exactly -1, while the failed lookups below only have to
    // give something other than 0.
    EXPECT_EQ(reader.ReadRecord(nullptr, 1, kMainId), -1);
    EXPECT_NE(reader.ReadRecord(&screen, 1, 99), 0);   // no such record
    EXPECT_NE(reader.ReadRecord(&screen, 12, 1), 0);   // no such file
    EXPECT_EQ(CRuntimeDatabase::FileName(1), CString("DB0001.zdb"));
    EXPECT_EQ(CRuntimeDatabase::FileName(12), CString("DB0012.zdb"));
}

TEST_F(RuntimeViewer, WithoutTheRuntimeSettingNothingIsRead)
{
    // The fixture's registry folder is new and this test writes no location into it, so the reader
    // has no folder to use.
    CRuntimeDatabase reader(EScreenType::eGraphic320);
    EXPECT_TRUE(reader.GetFolder().IsEmpty());
    CKSScreenRec screen;
    const int status = reader.ReadRecord(&screen, 1, kMainId);
    EXPECT_NE(status, 0);
    CString text;
    // The status is an error code that the database layer can put into words, and the text must
    // name the missing setting.
    KSDBGetErrCodeMessage(text, static_cast<UINT>(status));
    EXPECT_NE(text.Find("Runtime Location"), -1) << text.GetString();

    CDrawScreen draw;
    draw.Init(EScreenType::eGraphic320, nullptr);
    EXPECT_EQ(draw.ChangeScreen(kMainId), nullptr);
    EXPECT_EQ(draw.GetCurrentScreen(), nullptr);
}

TEST_F(RuntimeViewer, ChangeScreenFillsSlotsAndPagersAndHonoursTheLock)
{
    CDrawScreen draw;
    InitRuntime(draw);
    CKSScreenRec* main = draw.ChangeScreen(kMainId);
    ASSERT_NE(main, nullptr);
    const auto& events = draw.ScriptEvents();
    // Collected in the list's order, so back() is the entry script added last.
    std::vector<COperationObj*> entryScripts;
    for (POSITION p = main->m_Objects.GetHeadPosition(); p;) {
        COperationObj* o = main->m_Objects.GetNext(p);
        if (o->m_eOpCode == COperationObj::eOnEntry)
            entryScripts.push_back(o);
    }
    ASSERT_EQ(entryScripts.size(), 2u);
    // Slot 0 belongs to the entry event and slot 2 to the driven event. The screen has no scripts
    // for slots 1 and 3.
    EXPECT_EQ(events[0], entryScripts.back());  // the later entry script
    EXPECT_NE(events[2], nullptr);
    EXPECT_EQ(events[1], nullptr);
    EXPECT_EQ(events[3], nullptr);
    EXPECT_EQ(draw.LogPager(0).m_Displays.size(), 1u);
    EXPECT_EQ(draw.LogPager(1).m_Displays.size(), 1u);
    EXPECT_TRUE(draw.LogPager(1).m_Displays[0]->m_PropAlarm.m_bShowEvents);
    POSITION pos = main->m_Objects.GetHeadPosition();
    while (pos) {
        auto* o = dynamic_cast<CWinObjData*>(main->m_Objects.GetNext(pos));
        // The cast gives null for the script objects, which have no redraw flags; each drawable
        // object must be marked after a change of screen.
        EXPECT_TRUE(!o || o->m_RedrawFlags[0]);
    }

    draw.LockPage();
    EXPECT_TRUE(draw.GetLock());
    // While the page is locked the request for another screen returns the one already shown.
    EXPECT_EQ(draw.ChangeScreen(kSecondId), main);
    EXPECT_EQ(draw.ScriptEvents()[0], nullptr);  // cleared even while locked
    EXPECT_EQ(draw.LogPager(0).m_Displays.size(), 1u);
    // The lock has to go before the next request, or that would just return the current screen
    // again.
    draw.UnlockPage();

    // A screen that is not in the file: no current screen, nothing drawn.
    EXPECT_EQ(draw.ChangeScreen(77), nullptr);
    EXPECT_EQ(draw.GetCurrentScreen(), nullptr);
    EXPECT_TRUE(draw.TouchList().empty());
    EXPECT_TRUE(draw.LogPager(0).m_Displays.empty());
    // QImage shares its pixels until one copy is painted on, so this keeps the old picture if
    // Redraw changes anything.
    const QImage before = draw.Image();
    draw.Redraw(draw.GetCurrentScreen());
    EXPECT_TRUE(draw.Image() == before);
}

TEST_F(RuntimeViewer, TheTouchListFollowsTheScreenShown)
{
    CDrawScreen draw;
    InitRuntime(draw);
    CKSScreenRec* main = draw.ChangeScreen(kMainId);
    ASSERT_NE(main, nullptr);
    draw.Redraw(main);
    // The touched rectangle and the two page buttons of each log display.
    ASSERT_EQ(draw.TouchList().size(), 5u);
    // The rectangle at (100, 10) is 40 x 40, so the point (120, 30) in display coordinates is its
    // centre.
    const CPoint inTouched(80 + 120, 20 + 30);
    EXPECT_TRUE(draw.HitTestForCursor(inTouched));

    // The next screen replaces every object the list pointed into.
    CKSScreenRec* second = draw.ChangeScreen(kSecondId);
    ASSERT_NE(second, nullptr);
    draw.Redraw(second);
    EXPECT_TRUE(draw.TouchList().empty());
    EXPECT_FALSE(draw.HitTestForCursor(inTouched));
    // The second argument may be null when the caller does not want the object that was hit.
    EXPECT_EQ(draw.IsValidTouch(inTouched, nullptr), nullptr);
}

TEST_F(RuntimeViewer, LiveValuesOutlastARedraw)
{
    // A runtime names its points by number: the point record under that name.
    CKSPointRec point;
    point.m_TagName = "000000000900000";
    point.m_PanelName = "Panel1";
    point.SetDataType(CKSPointRec::eBit);
    m_Project.Store(&point);
    SDrawScreenHost host;
    // The folder has no points file in this test, so the point's record has to come from the
    // project database set here.
    host.m_pDatabase = m_Project.m_Db;
    host.m_pScreen = &m_Second;
    CDrawScreen draw;
    draw.Init(EScreenType::eGraphic320, &host);
    draw.SetRuntimeFolder(m_Folder.c_str());
    CKSScreenRec* second = draw.ChangeScreen(kSecondId);
    ASSERT_NE(second, nullptr);
    // Changing the screen is enough to put its point into the active set; nothing has been drawn
    // yet.
    ASSERT_EQ(draw.GetActivePoints()->GetCount(), 1);

    CString tag = point.m_TagName;
    UValue on;
    on.Set<BYTE>(1);
    draw.GetActivePoints()->SetPointValue(&tag, on, RuntimeQuality::Good, COleDateTime(), 1.0f);
    draw.PointValueChanged(tag);
    // The second round shows that drawing does not put the point back to its starting value, which
    // would bring back ColourA, RGB(0, 0, 200).
    for (int redraw = 0; redraw < 2; ++redraw) {
        draw.Redraw(second);
        EXPECT_EQ(FromQRgb(draw.Image().pixel(85, 25)), RGB(200, 0, 0)) << "redraw " << redraw;
    }
}

// A prepared folder names its points by number: the viewer finds each through the
// folder's points file, without any project, and a host's live value for the
// point's name reaches the object that shows it.
TEST_F(RuntimeViewer, PointsAreFoundThroughTheFoldersPointsFile)
{
    CKSPointRec tank;
    tank.m_TagName = "Tank";
    tank.m_PanelName = "Panel1";
    tank.m_PanelType = static_cast<int>(EScreenType::eGraphic320);
    tank.m_DeviceName = "__Internal__";
    tank.SetDataType(CKSPointRec::eBit);
    // Packed before ChangeScreen, which looks the screen's points up in this file. The table
    // already has "Tank" as number 9, the number the packed screen refers to.
    PackInto(m_Folder, 0, {&tank}, m_Numbers);

    CDrawScreen draw;
    InitRuntime(draw);
    CKSScreenRec* second = draw.ChangeScreen(kSecondId);
    ASSERT_NE(second, nullptr);
    auto* rect = dynamic_cast<CWinObjRect*>(second->m_Objects.GetHead());
    ASSERT_NE(rect, nullptr);
    // The packed screen refers to the point by number; after loading, the object has the point's
    // name again, so a host can address it by that.
    EXPECT_EQ(rect->m_PropFill.m_strPointTag, CString("Tank"));
    ASSERT_EQ(draw.GetActivePoints()->GetCount(), 1);
    draw.Redraw(second);
    // The first colour shows while no value has arrived. The tank covers pixels 80 to 109 across
    // and 20 to 49 down, so (85, 25) is inside it.
    EXPECT_EQ(FromQRgb(draw.Image().pixel(85, 25)), RGB(0, 0, 200));

    CString tag = "Tank";
    UValue on;
    on.Set<BYTE>(1);
    draw.GetActivePoints()->SetPointValue(&tag, on, RuntimeQuality::Good, COleDateTime(), 1.0f);
    // Cleared by hand, so that the mark checked below can come only from PointValueChanged.
    rect->m_RedrawFlags[0] = false;
    draw.PointValueChanged(tag);
    EXPECT_TRUE(rect->m_RedrawFlags[0]);
    draw.Redraw(second);
    EXPECT_EQ(FromQRgb(draw.Image().pixel(85, 25)), RGB(200, 0, 0));
}

TEST_F(RuntimeViewer, ADamagedPackedScreenIsRefusedWithoutHarm)
{
    // Every byte of the main screen's body after its header overwritten.
    const std::string path = m_Folder + "/DB0001.zdb";
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    ASSERT_GT(bytes.size(), 40u);
    // Starts at byte 16 and stops at half the file. "Main" is packed first and has eight objects
    // against one in "Second", so the damage stays clear of the second screen, which must still
    // load at the end.
    for (size_t i = 8 + 8; i < bytes.size() / 2; ++i)
        bytes[i] = static_cast<char>(0xFF);
    // The iterators read straight from the stream's buffer and leave its state flags alone, so the
    // write can follow without a clear().
    file.seekp(0);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();

    CDrawScreen draw;
    InitRuntime(draw);
    // Both results are allowed: a screen with the part that could be read, or null together with a
    // status other than 0.
    CKSScreenRec* screen = draw.ChangeScreen(kMainId);
    if (screen)
        draw.Redraw(screen);  // what could be read is drawn
    else
        EXPECT_NE(draw.GetRuntimeStatus(), 0);
    EXPECT_NE(draw.ChangeScreen(kSecondId), nullptr);  // the file's other screen still reads
}

TEST_F(RuntimeViewer, ADamagedPackedImageShowsAnErrorBox)
{
    struct SCase {
        const char* what;
        std::function<void(std::vector<char>&)> damage;
    };
    // The first case makes bytes 14 and 15 0x70 0x03, low byte first, so the width reads as 0x0370
    // = 880 in place of 24. The second drops the last 40 bytes; the minimum keeps the erase within
    // a shorter file.
    const std::vector<SCase> cases = {
        // Frame header 8, name 2 + 4: the width follows; a width the bytes do not hold.
        {"width", [](std::vector<char>& b) { b[14] = 0x70; b[15] = 0x03; }},
        // The picture's bytes cut short of what the record announces.
        {"cut", [](std::vector<char>& b) { b.erase(b.end() - std::min<std::ptrdiff_t>(40, std::ssize(b)), b.end()); }},
    };
    const std::string path = m_Folder + "/DB0010.zdb";
    std::vector<char> original;
    {
        std::ifstream in(path, std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const SCase& c : cases) {
        // Each case starts from the intact bytes, so the damage of one does not carry over to the
        // next.
        std::vector<char> bytes = original;
        c.damage(bytes);
        {
            // The inner block closes the stream, and so writes the bytes out, before the renderer
            // opens the file.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        CDrawScreen draw;
        InitRuntime(draw);
        CKSScreenRec* screen = draw.ChangeScreen(kMainId);
        ASSERT_NE(screen, nullptr) << c.what;
        draw.SetBackgroundColour(screen->m_BackgroundColour);
        draw.EraseBackground();
        draw.Redraw(screen);
        // The picture's own size is unknown: 16 x 16 at (200, 10), the box 2 inside it.
        int marked = 0;
        // Counts the changed pixels along the box's top line, at y 32. The box is narrower than
        // the 16 pixels looked at, so more than half is asked for and not all.
        for (int x = 80 + 200; x < 80 + 216; ++x)
            marked += FromQRgb(draw.Image().pixel(x, 20 + 10 + 2)) != kScreenBack;
        EXPECT_GT(marked, 8) << c.what;
        // An intact logo, 24 x 16 from (280, 30), would cover this pixel with its own colour.
        EXPECT_NE(draw.Image().pixel(80 + 205, 20 + 12), 0xFFFFA000u) << c.what;
        EXPECT_EQ(draw.ImageCache().GetCount(), 1) << c.what;  // not read again at every drawing
    }
}

TEST_F(RuntimeViewer, AnUnreadableScreenMarksTheDisplay)
{
    CDrawScreen draw;
    // Set before Init, so that the display already has this colour and the marks stand out against
    // it.
    draw.SetBackgroundColour(kScreenBack);
    InitRuntime(draw);
    EXPECT_EQ(draw.ChangeScreen(99), nullptr);
    draw.MarkUnreadableScreen();
    // The box runs 8 pixels inside the display (80, 20, 400, 260), corner to corner.
    EXPECT_NE(FromQRgb(draw.Image().pixel(200, 28)), kScreenBack);
    // The display runs from (80, 20) to (400, 260), so (240, 140) is its centre, where the two
    // diagonals cross. The pixel checked next lies inside the box but off both diagonals.
    EXPECT_NE(FromQRgb(draw.Image().pixel(240, 140)), kScreenBack);
    EXPECT_EQ(FromQRgb(draw.Image().pixel(200, 60)), kScreenBack);
}

// ---------------------------------------------------------------- in memory

class RuntimeHitTests : public ::testing::Test {
protected:
    RuntimeHitTests()
    {
        m_Draw.SetBackgroundColour(0);
        // Neither a host nor a folder is given: the tests pass their own screen in memory to
        // Redraw.
        m_Draw.Init(EScreenType::eGraphic320, nullptr);
    }
    CWinObjRect* Touchable(WORD x, WORD y)
    {
        auto rect = MakeRect(x, y, 20, 10, RGB(0, 200, 0));
        rect->m_PropTouch.m_bEnabled = rect->m_PropTouch.m_bUsed = true;
        return Add(m_Screen, std::move(rect));
    }
    CWinObjPointInfo* Entry(WORD x, WORD y, LONG mode, bool disabled)
    {
        auto info = std::make_unique<CWinObjPointInfo>(x, y);
        info->m_PropPointInfo.m_nDisplayKind = mode;
        info->m_PropPointInfo.m_bDisableDriveOut = disabled;
        return Add(m_Screen, std::move(info));
    }
    CKSScreenRec m_Screen;
    CDrawScreen m_Draw;
};

TEST_F(RuntimeHitTests, TouchAreasAtTheirEdges)
{
    CWinObjRect* rect = Touchable(10, 10);
    m_Draw.Redraw(&m_Screen);
    m_Draw.HitTestList();
    // The areas exist only after Redraw. Here 90 - 6 = 84, 30 - 6 = 24, 110 + 6 = 116 and 40 + 6 =
    // 46.
    ASSERT_EQ(rect->m_Rect, CRect(84, 24, 116, 46));  // drawing 90,30 - 110,40 plus the frame's 6

    struct SCase {
        CPoint point;
        bool cursor;  // left and top edges inside, right and bottom outside
        bool touch;   // every edge inside
    };
    // The cursor test ends at (115, 45) while a touch still counts at (116, 46). One pixel further
    // out on any side, such as 83 or 117 across, neither one hits.
    const std::vector<SCase> cases = {
        {{84, 24}, true, true},   {{115, 45}, true, true},  {{116, 30}, false, true}, {{90, 46}, false, true},
        {{116, 46}, false, true}, {{83, 30}, false, false}, {{90, 23}, false, false}, {{117, 30}, false, false},
        {{90, 47}, false, false},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(m_Draw.HitTestForCursor(c.point), c.cursor) << c.point.x << "," << c.point.y;
        // Starts as a made-up address that is only compared, so the check below shows that a miss
        // really writes null and does not just leave the variable alone.
        CWinObjData* hit = reinterpret_cast<CWinObjData*>(1);
        EXPECT_EQ(m_Draw.IsValidTouch(c.point, &hit) != nullptr, c.touch) << c.point.x << "," << c.point.y;
        EXPECT_EQ(hit, c.touch ? rect : nullptr);
    }
}

TEST_F(RuntimeHitTests, TheTopmostObjectWinsAndEntriesAreHitWithoutATouch)
{
    Touchable(10, 10);
    CWinObjRect* upper = Touchable(15, 12);
    CWinObjPointInfo* entry = Entry(100, 100, CWinPropPointInfo::eValue, true);
    CWinObjPointInfo* open = Entry(100, 150, CWinPropPointInfo::eText, false);
    Entry(100, 200, CWinPropPointInfo::eName, false);  // a tag name cannot be driven
    m_Draw.Redraw(&m_Screen);
    // Set after Redraw, which works out areas of its own, and before HitTestList, which builds the
    // touch list from the areas as they are now.
    entry->m_Rect.SetRect(170, 110, 200, 130);
    open->m_Rect.SetRect(170, 160, 200, 180);
    m_Draw.HitTestList();

    CWinObjData* hit = nullptr;
    // The point is inside both frames, 84 to 116 and 89 to 121 across, so the object added later
    // must win.
    EXPECT_EQ(m_Draw.IsValidTouch(CPoint(100, 33), &hit), &upper->m_PropTouch);
    EXPECT_EQ(hit, upper);

    // An entry whose driving is switched off is in no touch list, yet is hit.
    EXPECT_EQ(m_Draw.TouchList().size(), 3u);
    EXPECT_FALSE(m_Draw.HitTestForCursor(CPoint(180, 120)));
    // No touch is returned, yet the object is still reported through hit, so a caller must look at
    // both results.
    EXPECT_EQ(m_Draw.IsValidTouch(CPoint(180, 120), &hit), nullptr);
    EXPECT_EQ(hit, entry);
    EXPECT_TRUE(m_Draw.HitTestForCursor(CPoint(180, 170)));
}

TEST_F(RuntimeHitTests, ChangedPointsMarkOnlyTheObjectsThatShowThem)
{
    CWinObjRect* pen = Touchable(10, 10);
    pen->m_PropPen.m_bEnabled = pen->m_PropPen.m_bUsed = true;
    CWinObjRect* hidden = Touchable(40, 10);
    hidden->m_PropVisible.m_bEnabled = true;
    // The property names the tag but is not in use, so a change of "Tank" must not mark this
    // object.
    hidden->m_PropVisible.m_bUsed = false;
    hidden->m_PropVisible.m_strPointTag = "Tank";
    CWinObjRect* filled = Touchable(70, 10);
    filled->m_PropFill.m_bDynamic = true;
    filled->m_PropFill.m_strPointTag = "Tank";
    auto trend = std::make_unique<CWinObjTrend>(0, 100);
    CString third("Flow");
    // The tag goes into index 2 and the earlier ones are left unset, so the search has to look
    // beyond the first.
    trend->m_PropTrend.SetPointTag(&third, 2);
    CWinObjTrend* trendRaw = Add(m_Screen, std::move(trend));
    m_Draw.Redraw(&m_Screen);
    // DrawDone clears the marks left from loading and drawing; the ones seen below then come from
    // PointValueChanged.
    for (CWinObjData* o : std::vector<CWinObjData*>{pen, hidden, filled, trendRaw})
        o->DrawDone();

    m_Draw.PointValueChanged("Tank");
    EXPECT_FALSE(pen->m_RedrawFlags[0]);
    EXPECT_FALSE(hidden->m_RedrawFlags[0]);
    EXPECT_TRUE(filled->m_RedrawFlags[0]);
    EXPECT_FALSE(trendRaw->m_RedrawFlags[0]);
    m_Draw.PointValueChanged("flow");  // tags match by case
    EXPECT_FALSE(trendRaw->m_RedrawFlags[0]);
    m_Draw.PointValueChanged("Flow");
    EXPECT_TRUE(trendRaw->m_RedrawFlags[0]);
    EXPECT_TRUE(m_Draw.IsTagUsedInFill(filled, "Tank"));
    EXPECT_FALSE(m_Draw.IsTagUsedInVisible(hidden, "Tank"));
}

TEST_F(RuntimeHitTests, OverlapsAreMarkedThroughOtherObjects)
{
    CWinObjRect* a = Touchable(10, 10);  // frames 84..116
    CWinObjRect* b = Touchable(35, 10);  // 109..141: overlaps a
    CWinObjRect* c = Touchable(60, 10);  // 134..166: overlaps b only
    CWinObjRect* far = Touchable(150, 100);
    m_Draw.Redraw(&m_Screen);
    // The scan starts at the first rectangle, whose frame ends at 116 and does not reach the third
    // at 134. The third is marked only because the second, 109 to 141, touches both.
    m_Draw.ScanForRedraw(a);
    // These marks are in flag 1, whereas a changed point sets flag 0.
    EXPECT_TRUE(a->m_RedrawFlags[1]);
    EXPECT_TRUE(b->m_RedrawFlags[1]);
    EXPECT_TRUE(c->m_RedrawFlags[1]);
    // Its frame starts at 80 + 150 - 6 = 224 across and 20 + 100 - 6 = 114 down, clear of the
    // other three, so the scan must leave it alone.
    EXPECT_FALSE(far->m_RedrawFlags[1]);
}

}  // namespace
