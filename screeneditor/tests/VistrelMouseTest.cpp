// The graphic screen editor edited as a user does: QTest mouse and key events on
// the offscreen view, the results read back from the screen record and the
// host's callback log; placing, insert copy, item grid, display modes, grid.
#include "VistrelHostFixture.h"

#include "VistrelDialogs.h"
#include "VistrelEditing.h"
#include "VistrelSummaryBar.h"
#include "EditorProfile.h"
#include "ActivePoints.h"

#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QSpinBox>

namespace {

using namespace vistreltest;

class VistrelMouse : public VistrelPlugin {
protected:
    void TearDown() override
    {
        CVistrelPanelView::DialogRunner() = [](QDialog& d) { return d.exec() == QDialog::Accepted; };
        VistrelPlugin::TearDown();
    }
    // An editor over a screen of type 8 holding `objects`, opened after the
    // grid settings were put into the profile.
    CMDIChildWnd* Open(std::initializer_list<CWinObjData*> objects, bool snap = false, int spacing = 10)
    {
        CEditorProfile profile("Vistrel");
        profile.WriteInt("Grid", "GridSnap", snap ? 1 : 0);
        profile.WriteInt("Grid", "GridSpace", static_cast<DWORD>(spacing));
        m_screen = m_screens.emplace_back(std::make_unique<CKSScreenRec>()).get();
        m_screen->m_TagName = "Edit";
        m_screen->m_PanelName = kSampleGraphicPanel;
        m_screen->m_PanelType = 8;
        for (CWinObjData* o : objects)
            m_screen->m_Objects.AddTail(o);
        m_record = &Record(m_screen, 8);
        // Built here rather than by the loaded plug-in, so that the view's dialog
        // runner the tests script is the one the view calls.
        auto* frame = new CVistrelFrame(0, &CScriptedHost::Callback);
        frame->PanelInfo().SetPanelType(EScreenType::eGraphic640);
        ApplyVistrelGeometry(frame->PanelInfo(), EScreenType::eGraphic640, 0, 0);
        if (CMDIChildWnd::OfferToHost(host.get(), m_record, frame) != frame)
            return nullptr;
        m_view = frame->GetView();
        host->ClearLog();
        return frame;
    }
    // The client point of a display point.
    QPoint Client(int x, int y) const
    {
        const QRect d = m_view->DisplayQRect();
        return QPoint(d.left() + x - m_view->horizontalScrollBar()->value(),
                      d.top() + y - m_view->verticalScrollBar()->value());
    }
    void Press(int x, int y, Qt::KeyboardModifiers keys = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(m_view->viewport(), button, keys, Client(x, y));
    }
    void Release(int x, int y) { QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, Client(x, y)); }
    void Move(int x, int y, Qt::KeyboardModifiers keys = {})
    {
        const QPoint p = Client(x, y);
        QMouseEvent move(QEvent::MouseMove, p, m_view->viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, keys);
        QApplication::sendEvent(m_view->viewport(), &move);
    }
    void Click(int x, int y)
    {
        Press(x, y);
        Release(x, y);
    }
    void DoubleClick(int x, int y)
    {
        const QPoint p = Client(x, y);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, p, m_view->viewport()->mapToGlobal(p), Qt::LeftButton,
                        Qt::LeftButton, {});
        QApplication::sendEvent(m_view->viewport(), &dbl);
        Release(x, y);
    }
    void Key(Qt::Key key) { QTest::keyClick(m_view, key); }
    int Modified() const
    {
        int n = 0;
        for (int code : host->CallbackCodes())
            n += code == kModified ? 1 : 0;
        return n;
    }
    std::vector<COperationObj*> List() const
    {
        std::vector<COperationObj*> list;
        for (POSITION pos = m_screen->m_Objects.GetHeadPosition(); pos;)
            list.push_back(m_screen->m_Objects.GetNext(pos));
        return list;
    }
    static CWinObjRect* Box(WORD x, WORD y, WORD w, WORD h)
    {
        auto* rect = Filled(new CWinObjRect(x, y), w, h, RGB(200, 40, 40));
        rect->m_PropPen.m_bUsed = 0;
        return rect;
    }
    // The handle point of the selected object, in display points.
    QPoint Handle(CWinObjData* o, int handle) const
    {
        const QRect d = m_view->DisplayQRect();
        CRect r(o->m_Rect);
        r.DeflateRect(6, 6);
        const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
        const QPoint points[] = {{0, 0}, {mx, r.top}, {mx, r.bottom}, {r.left, my}, {r.right, my},
                                 {r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}, {r.right, r.bottom}};
        return points[handle] - d.topLeft();
    }
    // Runs the next modal dialog with `script` on it, then OK (or Cancel).
    static void NextDialog(std::function<void(QDialog&)> script, bool ok = true)
    {
        CVistrelPanelView::DialogRunner() = [script, ok](QDialog& d) {
            script(d);
            if (ok)
                d.accept();
            return ok;
        };
    }
    DWORD ProfileInt(const char* section, const char* name, DWORD fallback = 12345) const
    {
        return CEditorProfile("Vistrel").GetInt(section, name, fallback);
    }

    CKSScreenRec* m_screen = nullptr;
    CZELSimple* m_record = nullptr;
    CVistrelPanelView* m_view = nullptr;
};

TEST_F(VistrelMouse, MoveSnapsClampsAndReports)
{
    CWinObjRect* box = Box(30, 12, 40, 20);
    ASSERT_NE(Open({box}, true), nullptr);
    // Grabbed 7, 7 from its origin, dropped with the pointer at (53, 27): (50, 30) - (10, 10).
    Press(37, 19);
    EXPECT_EQ(m_view->GetSelected(), box);
    EXPECT_EQ(m_view->GetEditMode(), EditMove);
    Move(53, 27);
    Release(53, 27);
    EXPECT_EQ(box->m_wX, 40);
    EXPECT_EQ(box->m_wY, 20);
    EXPECT_EQ(m_view->GetEditMode(), EditIdle);
    EXPECT_EQ(Modified(), 1);
    EXPECT_EQ(kstest::Find<QLabel>(m_view->window(), "32861")->text(), " Cursor=50,30 ");
    // Past the left and top edges it stops at 0.
    Press(45, 25);
    Move(2, 1);
    Release(2, 1);
    EXPECT_EQ(box->m_wX, 0);
    EXPECT_EQ(box->m_wY, 0);
    EXPECT_EQ(Modified(), 2);
    // A click on empty display clears the selection and reports no change: the
    // screen is as it was.
    Click(400, 300);
    EXPECT_EQ(m_view->GetSelected(), nullptr);
    EXPECT_EQ(Modified(), 2);
}

// A single click on an empty spot of a screen just opened leaves it unmodified.
TEST_F(VistrelMouse, AClickOnAnEmptySpotLeavesTheScreenUnmodified)
{
    CMDIChildWnd* frame = Open({Box(30, 12, 40, 20)});
    ASSERT_NE(frame, nullptr);
    Click(400, 300);
    EXPECT_EQ(Modified(), 0);
    EXPECT_FALSE(m_view->GetFrame()->GetDoc()->IsModified());
    // A click on the object is still an edit, as it was.
    Click(35, 15);
    EXPECT_EQ(Modified(), 1);
}

// The summary is filled only while it is shown: edits made while it is hidden
// fill nothing, and showing it fills it once with the screen as it is then.
TEST_F(VistrelMouse, SummaryIsRefilledOnlyWhileShown)
{
    CWinObjRect* box = Box(20, 20, 30, 20);
    CMDIChildWnd* frame = Open({box, Box(100, 100, 30, 20)});
    ASSERT_NE(frame, nullptr);
    CVistrelSummaryBar* summary = m_view->GetFrame()->GetSummaryBar();
    ASSERT_NE(summary, nullptr);
    const auto firstRow = [&] { return SummaryRows(frame).empty() ? std::string() : SummaryRows(frame)[0]; };
    EXPECT_EQ(summary->FillCount(), 0);
    Click(25, 25);
    Key(Qt::Key_Right);
    EXPECT_EQ(summary->FillCount(), 0);
    EXPECT_EQ(Modified(), 2);

    Action(frame, 32851)->trigger();
    ASSERT_TRUE(summary->isVisible());
    EXPECT_EQ(summary->FillCount(), 1);
    EXPECT_EQ(firstRow(), "(21, 20) | [RECT]");
    Key(Qt::Key_Right);
    EXPECT_EQ(summary->FillCount(), 2);
    EXPECT_EQ(firstRow(), "(22, 20) | [RECT]");

    Action(frame, 32851)->trigger();
    ASSERT_FALSE(summary->isVisible());
    Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    Click(400, 300);
    EXPECT_EQ(summary->FillCount(), 2);
    Action(frame, 32851)->trigger();
    EXPECT_EQ(summary->FillCount(), 3);
    EXPECT_EQ(firstRow(), "(23, 21) | [RECT]");
    // Shown again without a change in between: the rows it has stand.
    Action(frame, 32851)->trigger();
    Action(frame, 32851)->trigger();
    EXPECT_EQ(summary->FillCount(), 3);
}

// What the view shows after drag steps is its picture: the renderer's, with the
// selection frame over it.
TEST_F(VistrelMouse, DragStepsShowThePicture)
{
    CWinObjRect* box = Box(20, 20, 30, 20);
    ASSERT_NE(Open({Box(60, 22, 30, 20), box}), nullptr);
    Press(25, 25);
    ASSERT_EQ(m_view->GetSelected(), box);
    for (int x = 26; x < 50; x += 3)
        Move(x, 27);
    CScriptedHost::ProcessEvents();
    const QImage shown = m_view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = m_view->Picture().convertToFormat(QImage::Format_RGB32);
    const QPoint scroll(m_view->horizontalScrollBar()->value(), m_view->verticalScrollBar()->value());
    const QRect display = m_view->DisplayQRect();
    int differing = 0;
    for (int y = 0; y < display.height(); ++y)
        for (int x = 0; x < display.width(); ++x) {
            const QPoint p = display.topLeft() + QPoint(x, y);
            const QPoint at = p - scroll;
            if (shown.rect().contains(at))
                differing += shown.pixel(at) != picture.pixel(p) ? 1 : 0;
        }
    EXPECT_EQ(differing, 0);
    Release(47, 27);
}

TEST_F(VistrelMouse, OverlapReleaseOutsideAndFixedBitmaps)
{
    CWinObjRect* under = Box(100, 100, 60, 40);
    CWinObjRect* over = Box(120, 110, 60, 40);
    auto* fixed = new CWinObjBitmap(300, 300);
    fixed->m_PropBitmap.m_bFixToBackground = true;
    fixed->m_PropBitmap.m_strImageName = "Logo";  // the sample's picture
    fixed->m_PropBitmap.m_nWidth = 40;
    fixed->m_PropBitmap.m_nHeight = 30;
    ASSERT_NE(Open({under, over, fixed}), nullptr);
    Press(130, 120);  // on both: the later one wins
    EXPECT_EQ(m_view->GetSelected(), over);
    // Released outside the display the move goes on; it ends with a release inside.
    Move(135, 125);
    QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(m_view->GetEditMode(), EditMove);
    Move(140, 130);
    Release(140, 130);
    EXPECT_EQ(over->m_wX, 130);
    EXPECT_EQ(over->m_wY, 120);
    EXPECT_EQ(m_view->GetEditMode(), EditIdle);
    // A bitmap fixed to the background goes to the back when clicked.
    Click(310, 310);
    EXPECT_EQ(List().front(), fixed);
}

TEST_F(VistrelMouse, StretchWithShiftKeepsTheAspect)
{
    CWinObjRect* box = Box(100, 100, 100, 50);
    ASSERT_NE(Open({box}), nullptr);
    Click(150, 120);  // selects
    const QPoint h8 = Handle(box, 8);
    Press(h8.x(), h8.y());
    EXPECT_EQ(m_view->GetEditMode(), EditStretch);
    EXPECT_EQ(m_view->GetGrabbedHandle(), 8);
    Move(h8.x(), h8.y() + 10, Qt::ShiftModifier);
    Release(h8.x(), h8.y() + 10);
    EXPECT_EQ(box->m_PropRect.m_wWidth, 120);
    EXPECT_EQ(box->m_PropRect.m_wHeight, 60);
    EXPECT_EQ(box->m_wX, 100);
    // The left edge: the width follows the pointer, the right edge stays.
    const QPoint h3 = Handle(box, 3);
    Press(h3.x(), h3.y());
    Move(h3.x() - 20, h3.y());
    Release(h3.x() - 20, h3.y());
    EXPECT_EQ(box->m_wX, 80);
    EXPECT_EQ(box->m_PropRect.m_wWidth, 140);
    // A stretch to less than 2 pixels is ignored.
    const QPoint h4 = Handle(box, 4);
    Press(h4.x(), h4.y());
    Move(h3.x() - 20, h4.y());
    Release(h3.x() - 20, h4.y());
    EXPECT_EQ(box->m_PropRect.m_wWidth, 140);
    EXPECT_EQ(Modified(), 4);
}

// The smallest size is checked after snapping: a stretch that snaps to less than
// 2 x 2 pixels is ignored, one that snaps to more takes the snapped size.
TEST_F(VistrelMouse, StretchWithSnappingNeverGoesBelowTwoByTwo)
{
    CWinObjRect* box = Box(100, 100, 100, 50);
    ASSERT_NE(Open({box}, true, 10), nullptr);
    Click(150, 120);  // selects
    const QPoint h3 = Handle(box, 3), h4 = Handle(box, 4);
    Press(h4.x(), h4.y());
    ASSERT_EQ(m_view->GetEditMode(), EditStretch);
    Move(h3.x() + 4, h4.y());  // 4 pixels wide, none once snapped
    EXPECT_EQ(box->m_PropRect.m_wWidth, 100);
    Move(h3.x() + 16, h4.y());  // 16 wide, 20 once snapped
    EXPECT_EQ(box->m_PropRect.m_wWidth, 20);
    Release(h3.x() + 16, h4.y());
    const QPoint h2 = Handle(box, 2);  // the bottom edge's middle of the narrowed frame
    Press(h2.x(), h2.y());
    ASSERT_EQ(m_view->GetEditMode(), EditStretch);
    Move(h2.x(), h2.y() - 47);  // 3 high, none once snapped
    Release(h2.x(), h2.y() - 47);
    EXPECT_EQ(box->m_PropRect.m_wHeight, 50);
    EXPECT_EQ(box->m_wX, 100);
    EXPECT_EQ(box->m_wY, 100);
}

// A held arrow key arrives as one press with its repeat count: the object moves
// by the count, and not at all when the count would take it off the display.
TEST_F(VistrelMouse, ArrowsMoveByTheirRepeatCount)
{
    CWinObjRect* box = Box(100, 100, 20, 20);
    ASSERT_NE(Open({box}), nullptr);
    m_view->SelectObject(box);
    const struct {
        Qt::Key key;
        int count;
        WORD x, y;
    } cases[] = {
        {Qt::Key_Right, 5, 105, 100}, {Qt::Key_Down, 3, 105, 103},   {Qt::Key_Left, 2, 103, 103},
        {Qt::Key_Up, 104, 103, 103},  {Qt::Key_Up, 103, 103, 0},     {Qt::Key_Right, 537, 103, 0},
        {Qt::Key_Right, 536, 639, 0}, {Qt::Key_Down, 480, 639, 0},   {Qt::Key_Down, 1, 639, 1},
    };
    for (const auto& c : cases) {
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString(), true, static_cast<ushort>(c.count));
        QApplication::sendEvent(m_view, &press);
        EXPECT_EQ(box->m_wX, c.x) << c.key << " x " << c.count;
        EXPECT_EQ(box->m_wY, c.y) << c.key << " x " << c.count;
    }
}

// A window made read-only while an object waits for its click, or a line for its
// first node, places nothing, reports nothing and leaves the placing mode; a line
// already being drawn ends as its double click would end it.
TEST_F(VistrelMouse, MadeReadOnlyWhilePlacingPlacesNothing)
{
    const struct {
        const char* what;
        std::function<void(CVistrelPanelView*)> begin;
        size_t objects;
    } cases[] = {
        {"rectangle", [](CVistrelPanelView* v) { v->BeginPlace(COperationObj::eWinRect); }, 0},
        {"text", [](CVistrelPanelView* v) { v->BeginPlace(COperationObj::eWinStaticText); }, 0},
        {"first node", [](CVistrelPanelView* v) { v->BeginPlaceNodes(COperationObj::eWinLine); }, 0},
        {"more nodes",
         [this](CVistrelPanelView* v) {
             v->BeginPlaceNodes(COperationObj::eWinShape);
             Click(30, 30);
             Click(60, 30);
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMDIChildWnd* frame = Open({});
        ASSERT_NE(frame, nullptr);
        c.begin(m_view);
        host->Notify(APPC_SETACCESS, static_cast<LPARAM>(APPA_READONLY), m_record);
        EXPECT_EQ(m_view->GetEditMode(), EditIdle);
        host->ClearLog();
        Move(80, 80);
        Click(80, 80);
        DoubleClick(80, 80);
        ASSERT_EQ(List().size(), c.objects);
        if (c.objects) {
            auto* shape = dynamic_cast<CWinObjShape*>(List().back());
            ASSERT_NE(shape, nullptr);
            EXPECT_EQ(shape->m_PropShape.m_wNumNodes, 2);
        }
        EXPECT_EQ(m_view->GetEditMode(), EditIdle);
        EXPECT_TRUE(host->CallbackCodes().empty());
        frame->CloseFrame();
        CScriptedHost::ProcessEvents();
    }
}

TEST_F(VistrelMouse, NodeDragMovesTheOrigin)
{
    auto* line = new CWinObjLine(50, 50);
    line->m_PropLine.AddNode(0, 0);
    line->m_PropLine.AddNode(40, 0);
    line->m_PropLine.AddNode(40, 30);
    ASSERT_NE(Open({line}), nullptr);
    Click(70, 50);  // selects
    Press(90, 50);  // on the second node
    EXPECT_EQ(m_view->GetEditMode(), EditNodeDrag);
    Move(100, 40);
    Release(100, 40);
    EXPECT_EQ(line->m_wX, 50);
    EXPECT_EQ(line->m_wY, 40);
    const auto& n = line->m_PropLine.m_Nodes;
    EXPECT_EQ(std::vector<float>({n[0].x, n[0].y, n[1].x, n[1].y, n[2].x, n[2].y}),
              std::vector<float>({0, 10, 50, 0, 40, 40}));
}

TEST_F(VistrelMouse, KeysMoveDeleteAndOrder)
{
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    CWinObjRect* a = Box(639, 0, 20, 20);
    CWinObjRect* b = Box(100, 100, 20, 20);
    CMDIChildWnd* frame = Open({a, b});
    ASSERT_NE(frame, nullptr);
    m_view->SelectObject(a);
    Key(Qt::Key_Right);  // X + 1 is the display's width: stays
    Key(Qt::Key_Up);     // Y 0: stays
    Key(Qt::Key_Left);
    Key(Qt::Key_Down);
    EXPECT_EQ(a->m_wX, 638);
    EXPECT_EQ(a->m_wY, 1);
    EXPECT_EQ(Modified(), 4);
    Action(frame, 32864)->trigger();  // Send to Front
    EXPECT_EQ(List(), (std::vector<COperationObj*>{b, a}));
    Action(frame, 32861)->trigger();  // Send Backwards
    EXPECT_EQ(List(), (std::vector<COperationObj*>{a, b}));
    EXPECT_EQ(Modified(), 6);
    ui.QueueAnswer(IDNO);
    Key(Qt::Key_Delete);
    EXPECT_EQ(List().size(), 2u);
    ui.QueueAnswer(IDYES);
    Key(Qt::Key_Delete);
    EXPECT_EQ(List(), (std::vector<COperationObj*>{b}));
    EXPECT_EQ(m_view->GetSelected(), nullptr);
    EXPECT_EQ(Modified(), 7);
}

// A read-only window selects and shows, but changes nothing and reports nothing.
TEST_F(VistrelMouse, ReadOnlyWindowSelectsOnly)
{
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    CWinObjRect* box = Box(30, 30, 40, 20);
    CWinObjRect* other = Box(200, 200, 40, 20);
    CMDIChildWnd* frame = Open({box, other});
    ASSERT_NE(frame, nullptr);
    host->Notify(APPC_SETACCESS, static_cast<LPARAM>(APPA_READONLY), m_record);
    host->ClearLog();
    Press(40, 40);
    EXPECT_EQ(m_view->GetSelected(), box);
    EXPECT_EQ(m_view->GetEditMode(), EditIdle);
    Move(100, 100);
    Release(100, 100);
    Press(40, 40);  // a second press starts no gesture either
    Move(90, 90);
    Release(90, 90);
    Key(Qt::Key_Right);
    Key(Qt::Key_Delete);
    Action(frame, 32864)->trigger();
    Action(frame, 32907)->trigger();
    EXPECT_EQ(box->m_wX, 30);
    EXPECT_EQ(box->m_wY, 30);
    EXPECT_EQ(List(), (std::vector<COperationObj*>{box, other}));
    EXPECT_TRUE(ui.Texts().empty());
    EXPECT_TRUE(host->CallbackCodes().empty());
    // The display modes still switch.
    Action(frame, 32857)->trigger();
    EXPECT_TRUE(m_view->IsTestMode());
    Action(frame, 32858)->trigger();
    EXPECT_FALSE(m_view->IsTestMode());
}

TEST_F(VistrelMouse, PlacingTextsAndLines)
{
    ASSERT_NE(Open({}, true), nullptr);
    CWinObjData* model = m_view->Template(COperationObj::eWinStaticText);
    model->m_PropFont.m_nHeight = 24;
    static_cast<CWinObjStaticText*>(model)->m_PropStaticText.m_strText = "Placed";
    m_view->BeginPlace(COperationObj::eWinStaticText);
    Move(43, 58);
    Click(43, 58);
    ASSERT_EQ(List().size(), 1u);
    auto* text = dynamic_cast<CWinObjStaticText*>(List().back());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_wX, 40);
    EXPECT_EQ(text->m_wY, 40);
    EXPECT_EQ(text->m_PropStaticText.m_strText, "Placed");
    EXPECT_EQ(m_view->GetSelected(), text);
    EXPECT_EQ(m_view->GetBanding(), text);
    EXPECT_EQ(m_view->GetEditMode(), EditIdle);
    EXPECT_EQ(Modified(), 2);  // the placing and the release

    // Grid off: (43, 34); near the top the text stops at 0.
    CWinObjData* next = nullptr;
    m_view->ApplyGridSettings(CVistrelPanelView::SGrid{});
    m_view->BeginPlace(COperationObj::eWinStaticText);
    Click(43, 58);
    next = static_cast<CWinObjData*>(List().back());
    EXPECT_EQ(next->m_wX, 43);
    EXPECT_EQ(next->m_wY, 34);
    m_view->BeginPlace(COperationObj::eWinStaticText);
    Click(43, 5);
    next = static_cast<CWinObjData*>(List().back());
    EXPECT_EQ(next->m_wY, 0);
    // While placing a right press does nothing.
    m_view->BeginPlace(COperationObj::eWinRect);
    Press(200, 200, {}, Qt::RightButton);
    EXPECT_EQ(m_view->GetEditMode(), EditPlace);

    m_view->BeginPlaceNodes(COperationObj::eWinLine);
    Click(10, 10);
    Click(50, 10);
    Click(50, 40);
    DoubleClick(50, 40);
    auto* line = dynamic_cast<CWinObjLine*>(List().back());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(m_view->GetEditMode(), EditIdle);
    ASSERT_EQ(line->m_PropLine.m_wNumNodes, 3);
    EXPECT_EQ(line->m_wX, 10);
    EXPECT_EQ(line->m_wY, 10);
    const auto& n = line->m_PropLine.m_Nodes;
    EXPECT_EQ(std::vector<float>({n[0].x, n[0].y, n[1].x, n[1].y, n[2].x, n[2].y}),
              std::vector<float>({0, 0, 40, 0, 40, 30}));
    // A shape's node left of and above the first moves the origin; the nodes stay put.
    m_view->BeginPlaceNodes(COperationObj::eWinShape);
    Click(100, 100);
    Click(80, 90);
    DoubleClick(80, 90);
    auto* shape = dynamic_cast<CWinObjShape*>(List().back());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_wX, 80);
    EXPECT_EQ(shape->m_wY, 90);
    EXPECT_EQ(shape->m_PropShape.m_Nodes[0].x, 20);
    EXPECT_EQ(shape->m_PropShape.m_Nodes[0].y, 10);
}

TEST_F(VistrelMouse, InsertCopy)
{
    CWinObjRect* box = Box(30, 40, 20, 20);
    auto* text = new CWinObjStaticText(10, 5);
    text->m_PropFont.m_nHeight = 24;
    auto* thumbnail = new CWinObjThumbnail(300, 300);
    CMDIChildWnd* frame = Open({box, text, thumbnail});
    ASSERT_NE(frame, nullptr);
    m_view->SelectObject(box);
    Action(frame, 32907)->trigger();
    auto* copy = dynamic_cast<CWinObjRect*>(List().back());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, box);
    EXPECT_EQ(copy->m_wX, 40);
    EXPECT_EQ(copy->m_wY, 50);
    EXPECT_EQ(copy->m_PropFill.m_ColourA, box->m_PropFill.m_ColourA);
    EXPECT_EQ(m_view->GetSelected(), copy);
    EXPECT_EQ(Modified(), 1);
    // A text copy stands its font height higher; near the top it stops at 0.
    m_view->SelectObject(text);
    Action(frame, 32907)->trigger();
    EXPECT_EQ(static_cast<CWinObjData*>(List().back())->m_wX, 20);
    EXPECT_EQ(static_cast<CWinObjData*>(List().back())->m_wY, 0);
    m_view->SelectObject(thumbnail);
    Action(frame, 32907)->trigger();
    EXPECT_EQ(List().size(), 5u);
    EXPECT_EQ(Modified(), 2);
}

TEST_F(VistrelMouse, ItemGridWalksTagsAndStaysOnTheDisplay)
{
    auto* info = new CWinObjPointInfo(20, 20);
    info->m_PropPointInfo.m_strPointTag = "LAMP01";
    auto* log = new CWinObjAlarm(300, 300);
    CMDIChildWnd* frame = Open({info, log});
    ASSERT_NE(frame, nullptr);
    const CRect outer = info->m_Rect;
    m_view->SelectObject(info);
    NextDialog([](QDialog& d) {
        kstest::SaveScreenshot(&d, KS_TEST_BINARY_DIR, "Vistrel_itemgrid");
        d.findChild<QSpinBox*>("1023")->setValue(2);  // rows
        d.findChild<QSpinBox*>("1022")->setValue(3);  // columns
        d.findChild<QCheckBox*>("1029")->setChecked(false);  // Visible
    });
    Action(frame, 32911)->trigger();
    std::vector<std::string> tags;
    std::vector<std::pair<int, int>> places;
    for (COperationObj* o : List())
        if (auto* p = dynamic_cast<CWinObjPointInfo*>(o)) {
            tags.push_back(p->m_PropPointInfo.m_strPointTag.GetString());
            places.emplace_back(p->m_wX, p->m_wY);
        }
    EXPECT_EQ(tags, (std::vector<std::string>{"LAMP01", "LAMP02", "LAMP03", "LAMP04", "LAMP05", "LAMP06"}));
    const int dx = outer.Width() + 10 - 14, dy = outer.Height() + 10 - 14;
    EXPECT_EQ(places[2], std::make_pair(20 + 2 * dx, 20));
    EXPECT_EQ(places[3], std::make_pair(20, 20 + dy));
    EXPECT_EQ(m_view->GetSelected(), info);
    EXPECT_EQ(ProfileInt("ItemGrid", "ItemGridRows"), 2u);
    EXPECT_EQ(ProfileInt("ItemGrid", "ItemGridCols"), 3u);
    EXPECT_EQ(ProfileInt("ItemGrid", "ItemGridVisible"), 0u);
    EXPECT_EQ(ProfileInt("ItemGrid", "ItemGridSpacing"), 10u);
    EXPECT_EQ(Modified(), 1);

    // Cells beyond the display are left out; the dialog shows the stored values.
    // A box 40 wide: outer 52, column step 48, so only the cell below it fits.
    CWinObjRect* edge = Box(600, 20, 40, 20);
    m_screen->m_Objects.AddTail(edge);
    m_view->RefreshPanel();
    m_view->SelectObject(edge);
    int shownRows = 0;
    NextDialog([&](QDialog& d) { shownRows = d.findChild<QSpinBox*>("1023")->value(); });
    const size_t before = List().size();
    Action(frame, 32911)->trigger();
    EXPECT_EQ(shownRows, 2);
    for (size_t i = before; i < List().size(); ++i)
        EXPECT_LT(static_cast<CWinObjData*>(List()[i])->m_wX, 640);
    EXPECT_EQ(List().size(), before + 1);  // only the cell below the edge object fits
    // A log object gives no copies; Cancel builds nothing.
    m_view->SelectObject(log);
    NextDialog([](QDialog&) {});
    Action(frame, 32911)->trigger();
    NextDialog([](QDialog&) {}, false);
    m_view->SelectObject(info);
    Action(frame, 32911)->trigger();
    EXPECT_EQ(List().size(), before + 1);
}

TEST_F(VistrelMouse, DisplayModesExcludeEachOtherAndLockEditing)
{
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    CWinObjRect* box = Box(30, 30, 40, 20);
    auto* bar = new CWinObjBarGraph(200, 50);
    bar->m_PropBarGraph.m_strPointTag = "RemoteLevel";
    bar->m_PropBarGraph.m_wWidth = 30;
    bar->m_PropBarGraph.m_wHeight = 200;
    bar->m_PropFill.m_bUsed = 1;
    bar->m_PropFill.m_ColourA = RGB(0, 128, 255);
    auto* flow = new CWinObjPointInfo(100, 120);
    flow->m_PropPointInfo.m_strPointTag = "Flow";
    flow->m_PropPointInfo.m_nDisplayKind = CWinPropPointInfo::eValue;
    flow->m_PropPointInfo.m_wWidth = 8;
    CMDIChildWnd* frame = Open({box, bar, flow});
    ASSERT_NE(frame, nullptr);
    CDrawScreen& draw = static_cast<CVistrelFrame*>(frame)->Renderer();
    Action(frame, 32851)->trigger();  // the summary, which the modes hide
    const QImage editing = m_view->Picture();
    Click(40, 40);
    host->ClearLog();

    Action(frame, 32857)->trigger();
    EXPECT_TRUE(m_view->IsTestMode());
    EXPECT_TRUE(draw.m_bSimulate);
    EXPECT_EQ(m_view->GetBanding(), nullptr);
    EXPECT_FALSE(kstest::Find<QWidget>(frame, "1008")->isVisible());
    Action(frame, 32871)->trigger();  // excluded while testing
    EXPECT_FALSE(draw.m_bShowTouchAreas);
    // The simulated values move the bar from one redraw to the next.
    ASSERT_NE(draw.GetActivePoints(), nullptr);
    CRuntimePoint* level = draw.GetActivePoints()->Find("RemoteLevel");
    ASSERT_NE(level, nullptr);
    const float before = level->m_Value.As<float>();
    const QImage first = m_view->Picture();
    for (int i = 0; i < 40; ++i)
        m_view->RefreshPanel();
    EXPECT_NE(level->m_Value.As<float>(), before);
    // The point's value text follows.
    EXPECT_NE(m_view->Picture(), first);
    EXPECT_TRUE(m_view->IsTestMode());
    kstest::SaveScreenshot(frame, KS_TEST_BINARY_DIR, "Vistrel_testmode");
    EXPECT_TRUE(m_view->IsTestMode());
    // Editing is locked.
    Press(40, 40);
    EXPECT_EQ(box->m_wX, 30);
    Move(100, 100);
    EXPECT_EQ(box->m_wX, 30);
    Release(100, 100);
    Key(Qt::Key_Delete);
    EXPECT_EQ(box->m_wX, 30);
    EXPECT_TRUE(ui.Texts().empty());
    EXPECT_TRUE(host->CallbackCodes().empty());
    // The arrows still move the selected object, which is redrawn where it goes.
    Key(Qt::Key_Right);
    EXPECT_EQ(box->m_wX, 31);
    EXPECT_EQ(host->CallbackCodes(), std::vector<int>{APPN_MODIFIED});
    Key(Qt::Key_Left);
    EXPECT_EQ(box->m_wX, 30);
    Action(frame, 32858)->trigger();
    EXPECT_FALSE(m_view->IsTestMode());
    EXPECT_FALSE(draw.m_bSimulate);
    // Reset values and no selection frame.
    EXPECT_EQ(m_view->GetBanding(), nullptr);
    EXPECT_EQ(m_view->Picture(), editing);

    Action(frame, 32871)->trigger();
    EXPECT_TRUE(draw.m_bShowTouchAreas);
    Action(frame, 32896)->trigger();  // excluded
    EXPECT_FALSE(draw.m_bShowMovement);
    Action(frame, 32857)->trigger();  // excluded
    EXPECT_FALSE(m_view->IsTestMode());
    Action(frame, 32871)->trigger();
    EXPECT_FALSE(draw.m_bShowTouchAreas);
    Click(40, 40);  // editing again
    EXPECT_EQ(m_view->GetSelected(), box);
}

TEST_F(VistrelMouse, GridToggleSettingsAndProfile)
{
    CMDIChildWnd* frame = Open({Box(30, 30, 40, 20)});
    ASSERT_NE(frame, nullptr);
    CDrawScreen& draw = static_cast<CVistrelFrame*>(frame)->Renderer();
    std::vector<DWORD> modes;
    for (int i = 0; i < 3; ++i) {
        Action(frame, 32866)->trigger();
        modes.push_back(ProfileInt("Grid", "GridMode"));
        EXPECT_EQ(draw.IsGridVisible(), modes.back() != 0);
    }
    EXPECT_EQ(modes, (std::vector<DWORD>{2, 1, 0}));
    int shown = 0;
    NextDialog([&](QDialog& d) {
        kstest::SaveScreenshot(&d, KS_TEST_BINARY_DIR, "Vistrel_gridsettings");
        shown = d.findChild<QSpinBox*>("1020")->value();
        d.findChild<QSpinBox*>("1020")->setValue(20);
        d.findChild<QCheckBox*>("1023")->setChecked(true);
        d.findChild<QCheckBox*>("1024")->setChecked(true);
    });
    Action(frame, 32867)->trigger();
    EXPECT_EQ(shown, 10);
    EXPECT_EQ(ProfileInt("Grid", "GridSpace"), 20u);
    EXPECT_EQ(ProfileInt("Grid", "GridSnap"), 1u);
    EXPECT_EQ(ProfileInt("Grid", "GridOnTop"), 1u);
    EXPECT_EQ(ProfileInt("Grid", "GridColour"), 0x80FFFFu);
    // Cancel still writes the unchanged values.
    CEditorProfile("Vistrel").WriteInt("Grid", "GridSpace", 33);
    NextDialog([](QDialog& d) { d.findChild<QSpinBox*>("1020")->setValue(50); }, false);
    Action(frame, 32867)->trigger();
    EXPECT_EQ(ProfileInt("Grid", "GridSpace"), 20u);
    EXPECT_TRUE(m_view->Grid().snap);
}

// Spacings stored outside the dialog's range are held to 2-100; a colour of -1 is the default.
TEST_F(VistrelMouse, StoredGridSpacingIsHeldToTheDialogsRange)
{
    const struct {
        DWORD stored;
        int used;
    } cases[] = {{0, 2}, {1, 2}, {0xFFFFFFFF, 2}, {55, 55}, {500, 100}};
    for (const auto& c : cases) {
        CEditorProfile profile("Vistrel");
        profile.WriteInt("Grid", "GridColour", 0xFFFFFFFF);
        ASSERT_NE(Open({}, true, static_cast<int>(c.stored)), nullptr);
        EXPECT_EQ(m_view->Grid().spacing, c.used) << c.stored;
        EXPECT_EQ(m_view->Grid().colour, 0x80FFFFu);
    }
}

}  // namespace
