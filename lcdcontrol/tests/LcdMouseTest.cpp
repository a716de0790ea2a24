// The mouse on the control, driven with QTest offscreen: the event sequences of
// clicks, group selection, rubber bands, the tracker, drops and alignment.
#include "LcdTestSupport.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every signal of the control, in the order fired.
class EventLog {
public:
    // The connections name no receiver object, so they last until the control is destroyed, not
    // the log. The log must therefore stay at one address and be in place whenever the control
    // fires.
    explicit EventLog(CLcdCtrl& c)
    {
        // The slots copy this lambda, and with it the pointer to the log, so they write into the
        // same list and the order across different signals is kept.
        auto add = [this](const QString& s) { lines << s; };
        auto n = [](short v) { return QString::number(v); };
        QObject::connect(&c, &CLcdCtrl::EnteredCell, [=](short x, short y) { add("EnteredCell(" + n(x) + "," + n(y) + ")"); });
        QObject::connect(&c, &CLcdCtrl::ButtonPressed, [=](short k, short t, int x, int y) {
            add(QString("ButtonPressed(%1,%2,%3,%4)").arg(k).arg(t).arg(x).arg(y));
        });
        QObject::connect(&c, &CLcdCtrl::PositionMoved,
                         [=](short i, short x, short y) { add("PositionMoved(" + n(i) + "," + n(x) + "," + n(y) + ")"); });
        QObject::connect(&c, &CLcdCtrl::ItemSelected, [=](short i, short b) { add("ItemSelected(" + n(i) + "," + n(b) + ")"); });
        QObject::connect(&c, &CLcdCtrl::ContextEvent, [=](short x, short y) { add("ContextEvent(" + n(x) + "," + n(y) + ")"); });
        QObject::connect(&c, &CLcdCtrl::OverFunctionKey, [=](short k) { add("OverFunctionKey(" + n(k) + ")"); });
        QObject::connect(&c, &CLcdCtrl::AreaSelected, [=](short l, short t, short r, short b) {
            add(QString("AreaSelected(%1,%2,%3,%4)").arg(l).arg(t).arg(r).arg(b));
        });
        QObject::connect(&c, &CLcdCtrl::PositionMovedEx, [=](short i, short l, short t, short r, short b) {
            add(QString("PositionMovedEx(%1,%2,%3,%4,%5)").arg(i).arg(l).arg(t).arg(r).arg(b));
        });
        QObject::connect(&c, &CLcdCtrl::BoxSelected, [=](short l, short t, short r, short b, short w, short s) {
            add(QString("BoxSelected(%1,%2,%3,%4,%5,%6)").arg(l).arg(t).arg(r).arg(b).arg(w).arg(s));
        });
        QObject::connect(&c, &CLcdCtrl::GraphSelected, [=](short l, short t, short r, short b, short w, short s) {
            add(QString("GraphSelected(%1,%2,%3,%4,%5,%6)").arg(l).arg(t).arg(r).arg(b).arg(w).arg(s));
        });
        QObject::connect(&c, &CLcdCtrl::GroupCount, [=](short k) { add("GroupCount(" + n(k) + ")"); });
    }
    // Empties the log as it hands it over, so an expectation sees just what fired since the
    // previous call. A test also calls it to throw away the events of its preparation.
    QStringList Take()
    {
        QStringList out = lines;
        lines.clear();
        return out;
    }
    QStringList lines;
};

QPoint Q(CPoint p) { return QPoint(p.x, p.y); }

// GoogleTest builds a new fixture for every test, so no items or modes carry over. Open has to
// come first, because the other helpers use the control it makes.
struct LcdMouse : ::testing::Test {
    std::unique_ptr<CLcdCtrl> ctrl;
    std::unique_ptr<EventLog> log;

    void Open(short type)
    {
        // On a second Open this destroys the former control while the log it writes to still
        // exists; the log is replaced last. Being attached after show(), the new log holds nothing
        // from the set-up.
        ctrl = MakeLcd(type);
        ctrl->show();
        log = std::make_unique<EventLog>(*ctrl);
    }
    // The middle of a cell of the character grid.
    QPoint CellPoint(int column, int row) const
    {
        const CRect cell = ctrl->CellGrid().Cell(column, row);
        return QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    }
    // Takes display dots and gives widget pixels. On panel type 5 a dot is two pixels wide and
    // high, as the tracker test's numbers show.
    QPoint DotPoint(int x, int y) const { return Q(ctrl->DotToScreen(CPoint(x, y))); }
    void Click(QPoint at, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(ctrl.get(), button, modifiers, at);
    }
    // One move goes straight from start to end, without modifiers. Whatever the control reports
    // for a drag thus comes from a single step.
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(ctrl.get(), Qt::LeftButton, {}, from);
        QTest::mouseMove(ctrl.get(), to);
        QTest::mouseRelease(ctrl.get(), Qt::LeftButton, {}, to);
    }
    // Delivers one event by itself, with no press before it or release after it, so a double click
    // leaves no traces of ordinary clicks in the log.
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button)
    {
        QMouseEvent event(type, at, ctrl->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(ctrl.get(), &event);
    }
    // A drop as the drag and drop system delivers it; true when accepted.
    bool Drop(const QMimeData& data, QPoint at)
    {
        // The drop is sent even when the enter event was refused, so a refusing test also runs the
        // control's drop handling and can check that nothing moved.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ctrl.get(), &enter);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ctrl.get(), &drop);
        return enter.isAccepted() && drop.isAccepted();
    }
};

TEST_F(LcdMouse, ClickSelectsAndCtrlClickAddsToTheGroup)
{
    Open(1);
    ctrl->AddText(0, 0, "AB", 0);
    ctrl->AddText(3, 1, "", 0);
    // The empty text at the same cell has taken id 1, so this one is id 2, the id the click on its
    // second character must report.
    ctrl->AddText(3, 1, "CD", 0);
    Click(CellPoint(4, 1));
    // The group's new size comes before the item. The second number of ItemSelected tells the kind
    // of click, 0 for the left button.
    EXPECT_EQ(log->Take(), QStringList({"GroupCount(1)", "ItemSelected(2,0)"}));
    Click(CellPoint(1, 0), Qt::ControlModifier);
    EXPECT_EQ(log->Take(), QStringList({"GroupCount(2)", "ItemSelected(0,0)"}));
    EXPECT_EQ(ctrl->Group().Current(), 0);  // the newest entry is the alignment reference
    // The dump lists the group in the order of selection, so id 2 stands before id 0, and the
    // unselected empty text is left out.
    EXPECT_EQ(ctrl->DumpText(), CString("Text: id=2 (3,1)(0,0)\r\nText: id=0 (0,0)(0,0)\r\ncurrent = 0\r\n"));
    // Without Ctrl the group shrinks to the clicked item, even though that item already belonged
    // to it.
    Click(CellPoint(0, 0));
    EXPECT_EQ(log->Take(), QStringList({"GroupCount(1)", "ItemSelected(0,0)"}));
    Click(CellPoint(10, 3));
    EXPECT_EQ(log->Take(), QStringList({"GroupCount(0)"}));
    // A read-only control selects nothing.
    ctrl->SetAllowEdit(0);
    Click(CellPoint(0, 0));
    // The same click gave GroupCount and ItemSelected while editing was allowed; now neither
    // fires.
    EXPECT_TRUE(log->Take().isEmpty());
}

TEST_F(LcdMouse, OtherButtonsKeysAndDoubleClicks)
{
    Open(1);
    ctrl->AddText(0, 0, "AB", 0);
    // The key's rectangle comes from the panel model table, with the index equal to the type
    // passed to Open, so the two must be changed together.
    const CRect key = CRect(ks_panel_model::kModels[1].keys.rects[2]);
    const QPoint onKey(key.left + 5, key.top + 5);
    Click(onKey, {}, Qt::RightButton);
    Click(onKey, {}, Qt::MiddleButton);
    Click(onKey);
    Send(QEvent::MouseButtonDblClick, onKey, Qt::LeftButton);  // nothing for a double click on a key
    // The second number is the button: 2 right, 1 middle, 0 left. Four actions give three lines
    // because the double click adds none.
    EXPECT_EQ(log->Take(), QStringList({QString("ButtonPressed(2,2,%1,%2)").arg(onKey.x()).arg(onKey.y()),
                                        QString("ButtonPressed(2,1,%1,%2)").arg(onKey.x()).arg(onKey.y()),
                                        QString("ButtonPressed(2,0,%1,%2)").arg(onKey.x()).arg(onKey.y())}));
    Click(CellPoint(1, 0), {}, Qt::RightButton);
    Click(CellPoint(1, 0), {}, Qt::MiddleButton);
    Send(QEvent::MouseButtonDblClick, CellPoint(0, 0), Qt::LeftButton);
    Click(CellPoint(7, 2), {}, Qt::RightButton);
    Send(QEvent::MouseButtonDblClick, CellPoint(8, 3), Qt::LeftButton);
    // On a text the codes are 2 right, 1 middle and 3 double click, and no GroupCount comes with
    // them. On an empty cell the right click and the double click report the cell through
    // ContextEvent.
    EXPECT_EQ(log->Take(), QStringList({"ItemSelected(0,2)", "ItemSelected(0,1)", "ItemSelected(0,3)", "ContextEvent(7,2)",
                                        "ContextEvent(8,3)"}));
}

TEST_F(LcdMouse, MovesOverKeysRepeatTheKeyAndFrameItOnce)
{
    Open(0);
    const CRect key = CRect(ks_panel_model::kModels[0].keys.rects[1]);
    QTest::mouseMove(ctrl.get(), QPoint(key.left + 3, key.top + 3));
    const QImage framed = ctrl->Picture();
    QTest::mouseMove(ctrl.get(), QPoint(key.left + 4, key.top + 3));
    // Both moves lie inside the same key and each is reported, so a listener must cope with
    // repeats.
    EXPECT_EQ(log->Take(), QStringList({"OverFunctionKey(1)", "OverFunctionKey(1)"}));
    EXPECT_EQ(PixelAt(framed, key.left, key.top), RGB(255, 255, 0));
    // This point is off the keys. The frame goes away, but no signal announces that the mouse has
    // left the key.
    QTest::mouseMove(ctrl.get(), QPoint(1, 1));
    EXPECT_NE(PixelAt(ctrl->Picture(), key.left, key.top), RGB(255, 255, 0));
    EXPECT_TRUE(log->Take().isEmpty());
}

TEST_F(LcdMouse, PositionSelectionReportsTheCellOrTheSnappedDot)
{
    Open(1);
    ctrl->SelectPosition();
    Click(CellPoint(3, 1));  // no cell hovered yet: stays armed
    EXPECT_TRUE(log->Take().isEmpty());
    QTest::mouseMove(ctrl.get(), CellPoint(3, 1));
    const CRect cell = ctrl->CellGrid().Cell(3, 1);
    // The highlight is drawn outside the cell, so its white shows one pixel beyond the top-left
    // corner.
    EXPECT_EQ(PixelAt(ctrl->Picture(), cell.left - 1, cell.top - 1), RGB(255, 255, 255));
    QTest::mouseMove(ctrl.get(), QPoint(2, 2));  // leaving the display erases the highlight
    EXPECT_NE(PixelAt(ctrl->Picture(), cell.left - 1, cell.top - 1), RGB(255, 255, 255));
    QTest::mouseMove(ctrl.get(), CellPoint(5, 2));
    Click(CellPoint(5, 2));
    Click(CellPoint(6, 2));  // disarmed: an ordinary click on nothing
    EXPECT_EQ(log->Take(), QStringList({"EnteredCell(5,2)", "GroupCount(0)"}));

    // A double-size character on the bottom row is lifted by one row.
    ctrl->SetCharacterSize(2);
    // The selection ended with the click that reported a cell, so it has to be armed again. The
    // move that follows is needed too, since a click without a hovered cell reports nothing.
    ctrl->SelectPosition();
    QTest::mouseMove(ctrl.get(), CellPoint(5, 3));
    Click(CellPoint(5, 3));
    // A character two rows high cannot start on row 3, the last one; reported at row 2 it covers
    // rows 2 and 3.
    EXPECT_EQ(log->Take(), QStringList({"EnteredCell(5,2)"}));

    Open(5);
    ctrl->SelectPosition();
    QTest::mouseMove(ctrl.get(), DotPoint(13, 5));
    Click(DotPoint(13, 5));
    // On the graphic display the position is in dots and just the column is snapped here: x 13
    // becomes 16, y stays 5.
    EXPECT_EQ(log->Take(), QStringList({"EnteredCell(16,5)"}));
}

TEST_F(LcdMouse, RubberBandsDrawRegionsBoxesAndGraphs)
{
    Open(5);
    ctrl->BlockMode();
    Drag(DotPoint(10, 10), DotPoint(11, 11));
    // A band of a single dot is grown by four dots on every side: 10 to 11 becomes 6 to 15 on both
    // axes.
    EXPECT_EQ(log->Take(), QStringList({"AreaSelected(6,6,15,15)"}));
    EXPECT_EQ(ctrl->Shape(20000)->rect, CRect(6, 6, 15, 15));
    ctrl->BoxDrawMode(3, 2);
    Drag(DotPoint(40, 30), DotPoint(20, 10));
    // The band was drawn from bottom right to top left, yet the corners are reported in order. The
    // last two numbers are the arguments of BoxDrawMode.
    EXPECT_EQ(log->Take(), QStringList({"BoxSelected(20,10,40,30,3,2)"}));
    ctrl->GraphDrawMode(1, 0);
    Drag(DotPoint(50, 50), DotPoint(60, 70));
    // GraphDrawMode's arguments come back in reverse, 1 and 0 as 0 and 1, unlike those of the box.
    // The leading 1 is what the new shape holds as High().
    EXPECT_EQ(log->Take(), QStringList({"GraphSelected(50,50,60,70,0,1)"}));
    EXPECT_EQ(ctrl->Shape(24000)->High(), 1);
    // Two modes armed together complete together from one band.
    ctrl->BlockMode();
    ctrl->BoxDrawMode(1, 0);
    Drag(DotPoint(100, 100), DotPoint(110, 105));
    // The region is reported before the box, with the same corners. This band of 10 by 5 dots is
    // large enough to be kept as drawn.
    EXPECT_EQ(log->Take(), QStringList({"AreaSelected(100,100,110,105)", "BoxSelected(100,100,110,105,1,0)"}));
    // Disarmed again: the next click is an ordinary click.
    Click(DotPoint(200, 120));
    EXPECT_EQ(log->Take(), QStringList({"GroupCount(0)"}));
}

TEST_F(LcdMouse, TrackerMovesAndResizesARegion)
{
    Open(5);
    ctrl->AddTouchRegion(10, 10, 30, 20);
    ctrl->AddTouchRegion(60, 60, 70, 70);
    Click(DotPoint(15, 15));
    EXPECT_EQ(log->Take(), QStringList({"GroupCount(1)", "ItemSelected(20000,0)"}));
    ASSERT_TRUE(ctrl->IsTrackerActive());
    // The tracker's rectangle is in widget pixels while the region keeps dots, hence the
    // conversion of both corners.
    EXPECT_EQ(ctrl->Tracker().m_rect, CRect(ctrl->DotToScreen({10, 10}), ctrl->DotToScreen({30, 20})));
    // A move: same size, the group follows and the series is closed.
    Drag(DotPoint(15, 15), DotPoint(15, 15) + QPoint(8, 4));
    // The drag of 8 by 4 pixels is 4 by 2 dots: left and right go from 10 and 30 to 14 and 34, top
    // and bottom from 10 and 20 to 12 and 22. The id -1 closes the series.
    EXPECT_EQ(log->Take(), QStringList({"PositionMovedEx(20000,14,12,34,22)", "PositionMoved(-1,0,0)"}));
    // Takes a picture first, so that the rectangle is checked as it stands after a paint.
    ctrl->Picture();
    EXPECT_EQ(ctrl->Tracker().m_rect, CRect(ctrl->DotToScreen({14, 12}), ctrl->DotToScreen({34, 22})));
    // A resize by the bottom-right handle: one rectangle, no closing event.
    const CRect r = ctrl->Tracker().m_rect;
    // The handle is gripped 3 pixels outside the corner. Moving it by 10 and 6 pixels adds 5 and 3
    // dots, so 34 becomes 39 and 22 becomes 25, with the top-left corner fixed.
    Drag(QPoint(r.right + 3, r.bottom + 3), QPoint(r.right + 13, r.bottom + 9));
    EXPECT_EQ(log->Take(), QStringList({"PositionMovedEx(20000,14,12,39,25)"}));
    // A click inside the tracker that moves nothing selects as any click does.
    Click(DotPoint(20, 15));
    EXPECT_EQ(log->Take(), QStringList({"GroupCount(1)", "ItemSelected(20000,0)"}));
    // Clicking nothing switches the tracker off.
    Click(DotPoint(200, 100));
    EXPECT_FALSE(ctrl->IsTrackerActive());
}

TEST_F(LcdMouse, TrackerResizeOnACharacterDisplayTakesCells)
{
    Open(1);
    // Regions keep dots, which the hit test compares with cells as they are.
    ctrl->AddTouchRegion(5, 2, 8, 4);
    // Cell (6, 3) hits because 6 lies between 5 and 8 and 3 between 2 and 4, though the region was
    // given in dots.
    Click(CellPoint(6, 3));
    EXPECT_EQ(log->Take(), QStringList({"GroupCount(1)", "ItemSelected(20000,0)"}));
    const CRect r = ctrl->Tracker().m_rect;
    Drag(QPoint(r.right + 3, r.bottom + 3), CellPoint(6, 2));
    // The resize turns the rectangle into cells: the untouched corner at dot (5, 2) becomes cell
    // (0, 0), and the dragged corner is the cell where it was released.
    EXPECT_EQ(log->Take(), QStringList({"PositionMovedEx(20000,0,0,6,2)"}));
}

TEST_F(LcdMouse, DroppedTextsMoveAsAGroup)
{
    Open(1);
    ctrl->AddText(0, 0, "AB", 0);
    ctrl->AddText(5, 2, "CD", 0);
    std::unique_ptr<QMimeData> dragged;
    QPoint hotSpot;
    // The runner takes the place of a real drag, keeping the data and the hot spot so that the
    // test can make the drop itself later.
    ctrl->SetDragRunner([&](std::unique_ptr<QMimeData> data, const QImage& image, QPoint hot) {
        EXPECT_FALSE(image.isNull());
        dragged = std::move(data);
        hotSpot = hot;
    });
    Click(CellPoint(5, 2));
    // Pressing on the first text and moving starts its drag.
    QTest::mousePress(ctrl.get(), Qt::LeftButton, Qt::ControlModifier, CellPoint(0, 0));
    QTest::mouseMove(ctrl.get(), CellPoint(2, 1));
    QTest::mouseRelease(ctrl.get(), Qt::LeftButton, Qt::ControlModifier, CellPoint(2, 1));
    // The last two events come from the press with Ctrl, which adds the text to the group before
    // the move starts the drag.
    EXPECT_EQ(log->Take(), QStringList({"GroupCount(1)", "ItemSelected(1,0)", "GroupCount(2)", "ItemSelected(0,0)"}));
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->text(), "0");
    // Dropped with the text's first cell on (3, 1): the other moves along.
    const CRect target = ctrl->CellGrid().Cell(3, 1);
    // The hot spot is added because a drop tells where the cursor is, not where the dragged text
    // begins.
    EXPECT_TRUE(Drop(*dragged, QPoint(target.left, target.top) + hotSpot));
    // The dragged text moves by 3 columns and 1 row, and the other follows from (5, 2) to (8, 3).
    // The order is that of selection, with the closing event last.
    EXPECT_EQ(log->Take(), QStringList({"PositionMoved(1,8,3)", "PositionMoved(0,3,1)", "PositionMoved(-1,0,0)"}));
    // A drop that would push one of them off the grid moves nothing and says nothing.
    const CRect far = ctrl->CellGrid().Cell(15, 1);
    // From column 3 to 15 is a shift of 12, which would take the other text from column 8 to 20.
    // The drop still counts as accepted.
    EXPECT_TRUE(Drop(*dragged, QPoint(far.left, far.top) + hotSpot));
    EXPECT_TRUE(log->Take().isEmpty());
    EXPECT_EQ(ctrl->TextItem(1)->m_ptAnchor, CPoint(8, 3));
}

TEST_F(LcdMouse, DropsFromElsewhereAreRefused)
{
    Open(1);
    ctrl->AddText(0, 0, "AB", 0);
    Click(CellPoint(0, 0));
    log->Take();
    QMimeData plain;
    // The same text that a real drag of item 0 carries, so the text alone must not be enough for a
    // drop.
    plain.setText("0");
    EXPECT_FALSE(Drop(plain, CellPoint(4, 2)));
    // Our own format, but from another control.
    CLcdCtrl other;
    // The other control has the same panel type and the same text, which leaves the origin of the
    // data as the difference.
    other.SetPanelType(1);
    other.AddText(0, 0, "AB", 0);
    EXPECT_FALSE(Drop(*other.MakeDragData(0), CellPoint(4, 2)));
    EXPECT_TRUE(log->Take().isEmpty());
    EXPECT_EQ(ctrl->TextItem(0)->m_ptAnchor, CPoint(0, 0));
}

TEST_F(LcdMouse, DroppedBitmapMovesOnAGraphicDisplay)
{
    Open(5);
    auto item = std::make_unique<SLcdBitmapItem>();
    item->left = 10, item->top = 10, item->right = 18, item->bottom = 18;
    item->bitmap = QImage(8, 8, QImage::Format_RGB32);
    item->bitmap.fill(Qt::white);
    ctrl->AddBitmap(std::move(item));
    std::unique_ptr<QMimeData> dragged;
    ctrl->SetDragRunner([&](std::unique_ptr<QMimeData> data, const QImage&, QPoint) { dragged = std::move(data); });
    // The press is 2 dots right of the bitmap's corner and 3 below it. The drop keeps that offset,
    // so (52, 33) puts the corner at (50, 30).
    QTest::mousePress(ctrl.get(), Qt::LeftButton, {}, DotPoint(12, 13));
    QTest::mouseMove(ctrl.get(), DotPoint(20, 20));
    QTest::mouseRelease(ctrl.get(), Qt::LeftButton, {}, DotPoint(20, 20));
    EXPECT_EQ(log->Take(), QStringList({"GroupCount(1)", "ItemSelected(21000,0)"}));
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->text(), "B21000");
    ctrl->SetSnapMode(1);  // bitmaps are not snapped
    EXPECT_TRUE(Drop(*dragged, DotPoint(52, 33)));
    EXPECT_EQ(log->Take(), QStringList({"PositionMoved(21000,50,30)", "PositionMoved(-1,0,0)"}));
}

TEST_F(LcdMouse, AlignGroupReportsChangedItemsThenCloses)
{
    Open(5);
    ctrl->AddTouchRegion(10, 10, 20, 20);
    ctrl->AddTouchRegion(30, 40, 50, 44);
    ctrl->AddTouchRegion(5, 60, 9, 70);
    Click(DotPoint(15, 15));
    Click(DotPoint(7, 65), Qt::ControlModifier);
    // Clicked last, so this region, id 20001, is the reference although it was added second.
    Click(DotPoint(40, 42), Qt::ControlModifier);
    log->Take();
    ctrl->AlignGroup(1);  // lefts to the last one clicked
    // Both take the reference's left edge of 30 and keep their widths: 10 to 20 becomes 30 to 40,
    // and 5 to 9 becomes 30 to 34. The reference itself is not reported.
    EXPECT_EQ(log->Take(), QStringList({"PositionMovedEx(20000,30,10,40,20)", "PositionMovedEx(20002,30,60,34,70)",
                                        "PositionMoved(-1,0,0)"}));
    // This point hits the first region at its new place, 30 to 40; before the alignment nothing
    // lay there.
    Click(DotPoint(35, 15));
    Click(DotPoint(40, 42), Qt::ControlModifier);
    log->Take();
    ctrl->AlignGroup(4);  // two entries: nothing to distribute
    // The closing event fires even when no item has moved.
    EXPECT_EQ(log->Take(), QStringList({"PositionMoved(-1,0,0)"}));
}

}  // namespace
