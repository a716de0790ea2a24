// The simple screen editor as a host that knows only the plug-in interface sees
// it (loaded by name, over the sample's text screens and panel types 0, 1, 4 and
// 5), and end to end offscreen with the real LCD control: placing, moving,
// aligning, nudging and deleting items, read-only access, the summary, the PDF.
#include "EditorPlugin.h"
#include "PanelTypeCheck.h"

#include <limits>
#include "EditorSheets.h"
#include "PlainvaleFrame.h"
#include "PlainvaleLcd.h"
#include "PlainvaleView.h"
#include "QtEditorSheets.h"

#include "LcdCtrl.h"
#include "database/KSDB.h"
#include "records/KSScreenRec.h"
#include "propertyeditors/KeyActions.h"
#include "propertyeditors/ScreenObjectProps.h"
#include "propertyeditors/ScreenSettingsProps.h"
#include "propertyeditors/TextScreenProps.h"
#include "sheetwork/gui/KSQtSheet.h"
#include "larkpost/UiServices.h"
#include "qtui/HostWindow.h"
#include "qtui/MDIChildWnd.h"
#include "qtui/testing/GuiTestSupport.h"
#include "qtui/testing/ScriptedHost.h"
#include "screeneditor/common/testing/EditorHostFixture.h"
#include "registry/KSRegAccess.h"
#include "sample/SampleProject.h"
#include "screenobjects/FunctionKeys.h"
#include "screenobjects/ScreenEvents.h"
#include "screenobjects/ShapeItems.h"
#include "screenobjects/TextItems.h"

#include <QAction>
#include <QFile>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <typeinfo>

namespace {

// The sheet's property object of a class; null (and a failure) when the sheet has none.
template <class Object>
Object* ObjectOf(CEditorPropertyArray& pages)
{
    // The pages are searched in index order and the first one that casts to Object wins, so a
    // sheet holding two objects of one class would give up just the earlier one. The caller gets a
    // plain pointer into the array, which it must not delete.
    for (INT_PTR i = 0; i < pages.GetSize(); ++i)
        if (auto* object = dynamic_cast<Object*>(pages[i]))
            return object;
    // ADD_FAILURE marks the test as failed but lets it run on, so the null below really reaches
    // the caller. Each script that calls this helper therefore asserts the pointer before it reads
    // a member through it.
    ADD_FAILURE() << "no property object " << typeid(Object).name();
    return nullptr;
}

// Fixture for the tests that open editor windows on a scripted host. It owns the screens, answers
// the property sheets from a script in place of a person, and turns panel dots or character cells
// into the widget points that the mouse events need. The record handed to a window holds a pointer
// into m_screens, so a test can look straight at the objects that the editor changed.
class PlainvalePlugin : public kstest::EditorHostTest {
protected:
    PlainvalePlugin() : EditorHostTest("Plainvale") {}

    void SetUp() override
    {
        // The base is set up first, then the scripted runner goes in, and SetEditorSheets hands
        // back the runner it replaces. That pointer is kept so that TearDown can put the same one
        // back.
        EditorHostTest::SetUp();
        m_previousSheets = SetEditorSheets(&sheets);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the base is torn down while the scripted runner is still
        // installed, then the old runner returns. Without the second step the global runner would
        // go on pointing at a member of a fixture that is about to be destroyed.
        EditorHostTest::TearDown();
        SetEditorSheets(m_previousSheets);
    }

    // Reads a stored screen of the sample project. Tag name, panel name and panel type are filled
    // in before the read, so a test for another panel has to pass both the panel and its type, as
    // "Welcome" does with type 9. A failed read is reported but still returns the screen, with
    // whatever it holds by then.
    CKSScreenRec* SampleScreen(const char* name, const char* panel = kSampleTextPanel, int type = 4)
    {
        auto* screen = m_screens.emplace_back(std::make_unique<CKSScreenRec>()).get();
        screen->m_TagName = name;
        screen->m_PanelName = panel;
        screen->m_PanelType = type;
        EXPECT_EQ(KSDBReadRecord(s_db, screen), KSDB_OK) << name;
        return screen;
    }
    // Builds a screen in memory without reading the database, so its object list starts out empty.
    // Each call makes a new record under the same name, which lets one test open several windows
    // on unrelated screens.
    CKSScreenRec* EmptyScreen(int type)
    {
        auto* screen = m_screens.emplace_back(std::make_unique<CKSScreenRec>()).get();
        screen->m_TagName = "Empty";
        screen->m_PanelName = kSampleTextPanel;
        screen->m_PanelType = type;
        return screen;
    }
    // Wraps a screen in the record that the host passes to the editor. The type is a separate
    // argument because the record's type can differ from the screen's own, which the refused panel
    // types rely on.
    CZELSimple& Record(CKSScreenRec* screen, int type, bool readOnly = false)
    {
        CZELSimple& record = NewRecord(screen, type, readOnly);
        // Eight legends numbered from one: index 0 becomes "L1" and index 7 becomes "L8".
        for (int i = 0; i < 8; ++i)
            record.legends[i].Format("L%d", i + 1);
        return record;
    }
    // A window made by this program's own copy of the editor, for the tests that
    // reach its classes; the plug-in's exports build the same frame.
    CZELScreenFrame* OpenFrame(CZELSimple& record)
    {
        // The panel type is set on the frame before the frame is offered to the host. The result
        // can be null, which the static_cast passes through unchanged, so the tests assert it
        // before they go on to the view or the document.
        auto* frame = new CZELScreenFrame(0, &CScriptedHost::Callback);
        frame->PanelInfo().SetPanelType(record.screenType);
        return static_cast<CZELScreenFrame*>(CMDIChildWnd::OfferToHost(host.get(), &record, frame));
    }

    // An action carries its command number as its object name, so 33500 is looked up as "33500".
    // The search stops at direct children of the frame, and a command that is not there gives
    // null, which the callers do not expect.
    static QAction* Action(QWidget* frame, int command)
    {
        return frame->findChild<QAction*>(QString::number(command), Qt::FindDirectChildrenOnly);
    }
    static CLcdCtrl* Lcd(QWidget* frame) { return kstest::Find<CLcdCtrl>(frame, "18003"); }
    // Lists the toolbar in display order with hidden actions left out and a separator written as
    // 0. An action whose name is not a number would also read as 0, since toInt returns 0 when it
    // fails. A window without the toolbar gives an empty list.
    static std::vector<int> VisibleButtons(QWidget* frame)
    {
        std::vector<int> ids;
        auto* bar = kstest::Find<QToolBar>(frame, "18001");
        for (QAction* a : bar ? bar->actions() : QList<QAction*>())
            if (a->isVisible())
                ids.push_back(a->isSeparator() ? 0 : a->objectName().toInt());
        return ids;
    }
    // Sends the release alone, with no press before it, so the editor's key handling has to hang
    // on the release. sendEvent returns after the event has been handled, which is why the event
    // can live on the stack and the effect can be checked on the next line.
    static void Key(CLcdCtrl* lcd, int key)
    {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(lcd, &release);
    }
    // Turns a panel dot into a widget point. The extra pixel to the right and down moves the point
    // off the dot's top left corner, so that rounding at the edge cannot make the control take it
    // for the neighbouring dot.
    static QPoint DotPoint(CLcdCtrl* lcd, int x, int y)
    {
        const CPoint p = lcd->DotToScreen(CPoint(x, y));
        return QPoint(p.x + 1, p.y + 1);
    }
    // Aims at the middle of a character cell, away from its borders, for the panel types that
    // place items by column and row.
    static QPoint CellPoint(CLcdCtrl* lcd, int column, int row)
    {
        const CRect cell = lcd->CellGrid().Cell(column, row);
        return QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    }
    static void Pick(CLcdCtrl* lcd, QPoint at)
    {
        QTest::mouseMove(lcd, QPoint(1, 1));  // the hover follows a move onto the place
        QTest::mouseMove(lcd, at);
        QTest::mouseClick(lcd, Qt::LeftButton, {}, at);
    }
    // Reads one column of the summary's top-level rows. A missing list gives no rows, because the
    // loop tests the pointer before it asks for a count, so a test that expects rows fails on the
    // comparison and does not crash.
    static std::vector<std::string> SummaryTexts(QWidget* frame, int column = 1)
    {
        std::vector<std::string> rows;
        auto* list = kstest::Find<QTreeWidget>(frame, "19018");
        for (int i = 0; list && i < list->topLevelItemCount(); ++i)
            rows.push_back(list->topLevelItem(i)->text(column).toStdString());
        return rows;
    }
    // Counts the objects that the control should hold as text items, by adding the comparison's 0
    // or 1 for each object. Boxes, bitmaps, key assignments and other kinds add 0. GetNext moves
    // pos on, so the loop header has no step of its own.
    static int ShownItems(const COperationList& list)
    {
        int n = 0;
        for (POSITION pos = list.GetHeadPosition(); pos;)
            n += plainvale::KindOfObject(list.GetNext(pos)) == plainvale::KindTextTag;
        return n;
    }

    // The answers for the property sheets. Expect scripts a coming sheet, and a wizard opened
    // without a script counts as cancelled. The caption is recorded in both cases, which is why
    // the caption lists in the tests also contain the cancelled sheets.
    CScriptedSheetRunner sheets;
    CEditorSheetRunner* m_previousSheets = nullptr;
    // Owns the screens handed out as plain pointers. Each one is a separate heap object, so adding
    // another leaves the earlier pointers valid. The deque is destroyed with the fixture, after
    // TearDown, so a window that is still open during tear-down does not lose its screen.
    std::deque<std::unique_ptr<CKSScreenRec>> m_screens;
};

// Each text screen of the sample: its items on the control in list order, the
// summary, and a screenshot of the editor.
TEST_F(PlainvalePlugin, SampleTextScreensShowEveryItem)
{
    // Three screens of the text panel with type 4 and one of the language panel with type 9. The
    // type is needed twice below, for the read and for the record.
    const struct {
        const char* screen;
        const char* panel;
        int type;
    } cases[] = {{"Main", kSampleTextPanel, 4}, {"Alarms", kSampleTextPanel, 4}, {"Settings", kSampleTextPanel, 4},
                 {"Welcome", kSampleLanguagePanel, 9}};
    for (const auto& c : cases) {
        CKSScreenRec* screen = SampleScreen(c.screen, c.panel, c.type);
        CZELSimple& record = Record(screen, c.type);
        CMDIChildWnd* frame = host->OpenWindow(record);
        ASSERT_NE(frame, nullptr) << c.screen;
        EXPECT_EQ(record.accepted, 1);
        CLcdCtrl* lcd = Lcd(frame);
        ASSERT_NE(lcd, nullptr);
        EXPECT_EQ(lcd->GetPanelType(), c.type);
        // The control holds as many text items as the list has objects of the text and tag kind. A
        // fixed number would have to be changed along with the sample, while this one follows it.
        EXPECT_EQ(lcd->TextItemCount(), ShownItems(screen->m_Objects)) << c.screen;
        // Each item number the control holds names the object it was made from.
        for (POSITION pos = screen->m_Objects.GetHeadPosition(); pos;) {
            COperationObj* object = screen->m_Objects.GetNext(pos);
            // A negative number means that the object has no item on the control, as with a key
            // assignment, and such objects are skipped. For the rest, the number tells the kind,
            // and the kind tells which of the control's three stores has to hold the item.
            const int item = plainvale::ItemOfObject(screen->m_Objects, object);
            if (item < 0)
                continue;
            // The cast is used without a null check in the shape and bitmap branches, so an object
            // numbered as one of those kinds has to derive from CGDIObjData.
            auto* placed = dynamic_cast<CGDIObjData*>(object);
            if (plainvale::HasFarCorner(plainvale::KindOfItem(item))) {
                ASSERT_NE(lcd->Shape(item), nullptr) << c.screen << " " << item;
                EXPECT_EQ(lcd->Shape(item)->rect.left, placed->m_wX);
            } else if (plainvale::KindOfItem(item) == plainvale::KindTextTag) {
                ASSERT_NE(lcd->TextItem(item), nullptr);
            } else {
                ASSERT_NE(lcd->Bitmap(item), nullptr) << c.screen << " " << item;
                EXPECT_EQ(lcd->Bitmap(item)->left, placed->m_wX);
            }
        }
        Action(frame, 33500)->trigger();
        // The expected count comes from the same function that describes the rows for a panel
        // type. The check shows that the list drops and doubles nothing; it says nothing about the
        // wording of the rows.
        EXPECT_EQ(SummaryTexts(frame).size(), plainvale::DisplayRows(screen->m_Objects, record.screenType).size());
        EXPECT_FALSE(kstest::SaveScreenshot(frame, KS_TEST_BINARY_DIR, QString("Plainvale_") + c.screen).isEmpty());
        kstest::SaveScreenshot(kstest::Find<QWidget>(frame, "103"), KS_TEST_BINARY_DIR,
                               QString("Plainvale_summary_") + c.screen);
    }
    // The log is not cleared between the four windows, so this one zero covers opening, drawing
    // and showing the summary for all of them. None of these steps may mark a screen as changed.
    EXPECT_EQ(host->CountOf(APPN_MODIFIED), 0);
}

// Fixed texts reach the control with what each byte shows: code page 1252, and
// a panel symbol where the display text holds its placeholder (a single symbol,
// or a symbol of an uploaded text). The printed page copies the same picture.
TEST(PlainvaleLcd, FixedTextsShowCodePage1252AndThePanelSymbols)
{
    // The control is a widget, and Qt needs its application object before the first widget is
    // made. This test does not use the fixture, so it has to ask for the application itself.
    kstest::App();
    // Literals such as "25\xB0" "C" are split on purpose: C is a hex digit, so "\xB0C" would be
    // read as one oversized escape. The table also shows that the panel type decides the symbol:
    // display \x87 with panel \xF4 gives Ω on type 2 but ⌠ on type 4. The last row has two panel
    // codes for one display character, so the pairing is dropped and the code page 1252 character
    // is shown.
    const struct {
        short type;
        const char* display;
        const char* panel;
        QString shown;
    } cases[] = {
        {1, "25\xB0" "C", "25\xDF" "C", QString::fromUtf8("25°C")},
        {1, "\x87", "\xE0", QString::fromUtf8("α")},
        {1, "A\x87", "A\x7E", QString::fromUtf8("A→")},
        {2, "\x87", "\xF4", QString::fromUtf8("Ω")},
        {4, "\x87", "\xF4", QString::fromUtf8("⌠")},
        {4, "\xE4\xB5", "\x84\xE6", QString::fromUtf8("äµ")},
        {9, "\x87", "\x87", QString::fromUtf8("‡")},
        {1, "\x87", "\xE0\xE0", QString::fromUtf8("‡")},  // codes that do not stand one for one
    };
    const CString legends[8];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        CLcdCtrl lcd;
        lcd.SetPanelType(c.type);
        CKSScreenRec screen;
        screen.m_PanelType = c.type;
        // From type 4 on, a text is the extended class, which takes a size (1 here) between its
        // position and its alignment. Below that it is the plain class, which takes an operation
        // code there instead. The two constructors differ in that argument, so they cannot be
        // swapped by changing the class name alone.
        if (c.type >= 4)
            screen.m_Objects.AddTail(new CTextObjDataEx(c.display, 0, 0, 1, CTextObjData::eLeft, c.panel));
        else
            screen.m_Objects.AddTail(new CTextObjData(c.display, 0, 0, COperationObj::eText, CTextObjData::eLeft, c.panel));
        // The database is null here. That is enough because the screen holds one fixed text and no
        // image that would have to be looked up.
        FillLcd(lcd, nullptr, &screen, legends);
        ASSERT_EQ(lcd.TextItemCount(), 1);
        // The translated text is kept beside the stored bytes and does not replace them:
        // m_strShown holds the symbol while m_strText, checked next, is still the display text as
        // it came in.
        EXPECT_EQ(lcd.TextItem(0)->m_strShown, c.shown);
        EXPECT_EQ(lcd.TextItem(0)->m_strText, c.display);
    }
}

TEST_F(PlainvalePlugin, ToolbarByPanelTypeAndNoneWhenReadOnly)
{
    // The buttons are compared as whole lists, so their order and the places of the separators
    // count too. A 0 is a separator, in line with what VisibleButtons returns, and this group
    // begins with its own.
    const std::vector<int> alignment = {0, 32808, 32809, 32810, 32811, 32812, 32813, 32814, 32815, 32816};
    // The full toolbar, as type 5 shows it. The list for type 4 below is the same but for 32803
    // and 35000, which it lacks. Types 0 and 1 come down to the short list in the table, and type
    // 3 adds 50001 to that.
    std::vector<int> all = {32780, 32781, 0, 32784, 32803, 33500, 33000, 33001, 33002, 35000, 50000, 50001,
                            0, 32806, 32807};
    all.insert(all.end(), alignment.begin(), alignment.end());
    std::vector<int> four = {32780, 32781, 0, 32784, 33500, 33000, 33001, 33002, 50000, 50001, 0, 32806, 32807};
    four.insert(four.end(), alignment.begin(), alignment.end());
    const struct {
        int type;
        std::vector<int> buttons;
        bool snapCheck;
    } cases[] = {
        {0, {32780, 32781, 0, 32784, 33500, 0, 32806, 32807}, false},
        {1, {32780, 32781, 0, 32784, 33500, 0, 32806, 32807}, false},
        {3, {32780, 32781, 0, 32784, 33500, 50001, 0, 32806, 32807}, false},
        {4, four, true},
        {5, all, true},
    };
    for (const auto& c : cases) {
        CZELSimple& record = Record(EmptyScreen(c.type), c.type);
        CMDIChildWnd* frame = host->OpenWindow(record);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(VisibleButtons(frame), c.buttons) << c.type;
        // Snap can be switched on types 4 and 5, where items are placed by dots. On the others its
        // action is hidden, and it must not be checkable either.
        EXPECT_EQ(Action(frame, 33002)->isCheckable(), c.snapCheck) << c.type;
        EXPECT_NE(kstest::Find<QWidget>(frame, "59393"), nullptr);
        EXPECT_EQ(kstest::ToolBarButtonFaults(kstest::Find<QToolBar>(frame, "18001")), std::vector<std::string>());
        if (c.type == 5)
            kstest::SaveScreenshot(frame, KS_TEST_BINARY_DIR, "Plainvale_type5_empty");

        // The same panel type is opened again read-only on a fresh screen. The toolbar, the bar
        // 59393 and the summary are not made at all, so the checks look for missing widgets and
        // not for disabled ones.
        CZELSimple& readOnly = Record(EmptyScreen(c.type), c.type, true);
        CMDIChildWnd* viewer = host->OpenWindow(readOnly);
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(kstest::Find<QToolBar>(viewer, "18001"), nullptr);
        EXPECT_EQ(kstest::Find<QWidget>(viewer, "59393"), nullptr);
        EXPECT_EQ(kstest::Find<QWidget>(viewer, "103"), nullptr);
        EXPECT_EQ(Lcd(viewer)->GetAllowEdit(), 0);
    }
}

TEST_F(PlainvalePlugin, NoticesFromTheHost)
{
    CKSScreenRec* screen = SampleScreen("Main");
    CZELSimple& record = Record(screen, 4);
    // The 77 is a value of the host's own, and it has to come back unchanged with the callbacks.
    // The save notice below checks that.
    CMDIChildWnd* frame = host->OpenWindow(record, 77);
    ASSERT_NE(frame, nullptr);
    CLcdCtrl* lcd = Lcd(frame);
    // Whatever opening the window reported is dropped here, so that the comparison after the save
    // can demand exactly one callback and not just find one among others.
    host->ClearLog();

    host->Notify(APPC_SAVE, 0, &record);
    EXPECT_EQ(host->CallbackCodes(), (std::vector<int>{APPN_SAVED}));
    EXPECT_EQ(host->Callbacks()[0].userData, 77u);

    // Title and items together: the record's new title, the screen's new text.
    record.title = "Renamed";
    // The object goes straight into the host's list, past the editor. The count read next is still
    // the old one, because the control holds its own items until a refresh makes it fill them
    // again.
    screen->m_Objects.AddTail(new CTextObjDataEx("New", 0, 40, 1));
    const int before = lcd->TextItemCount();
    // Both flags travel in one notice and both have to be obeyed. A handler that acted on the
    // first flag it found and then left would fail one of the two checks that follow.
    host->Notify(APPC_UPDATE, APPU_TITLE | APPU_REFRESH, &record);
    EXPECT_EQ(frame->GetWindowText(), "Renamed");
    EXPECT_EQ(lcd->TextItemCount(), before + 1);

    host->Notify(APPC_SETACCESS, APPA_READONLY, &record);
    EXPECT_EQ(lcd->GetAllowEdit(), 0);
    EXPECT_FALSE(Action(frame, 32781)->isEnabled());
    host->Notify(APPC_SETACCESS, 0, &record);
    EXPECT_EQ(lcd->GetAllowEdit(), 1);
    EXPECT_TRUE(Action(frame, 32781)->isEnabled());
    // Neither of these notices may add a callback: the window has no changes to report, and the
    // save names no record. The log therefore still holds the one entry from the first save.
    host->Notify(APPC_QUERYMODIFIED, 0, &record);
    host->Notify(APPC_SAVE, 0, nullptr);
    EXPECT_EQ(host->CallbackCodes(), (std::vector<int>{APPN_SAVED}));

    // A window opened read-only stays so.
    CZELSimple& viewerRecord = Record(SampleScreen("Alarms"), 4, true);
    CMDIChildWnd* viewer = host->OpenWindow(viewerRecord);
    // The host grants write access to a window that was opened read-only. The first window
    // regained editing with this same notice, so the difference lies in how the window was opened.
    host->Notify(APPC_SETACCESS, 0, &viewerRecord);
    EXPECT_EQ(Lcd(viewer)->GetAllowEdit(), 0);

    frame->CloseFrame();
    // The count is read after the pending events have run, so a closing notice sent from the event
    // loop is included. The read-only window is still open, hence one notice and not two.
    CScriptedHost::ProcessEvents();
    EXPECT_EQ(host->CountOf(APPN_CLOSING), 1);
}

TEST_F(PlainvalePlugin, AddTextThenAPickPlacesTheItem)
{
    // Types 0 and 1 take the pick as column and row and store just that. Types 4 and 5 take dots:
    // on type 5 (16, 8) is stored as it is, while on type 4 a pick at (13, 20) is stored as (16,
    // 20), so x is moved to a place the panel can show and y is kept.
    const struct {
        int type;
        bool cells;
        CPoint at;
        CPoint stored;
    } cases[] = {{0, true, {5, 1}, {5, 1}}, {1, true, {2, 3}, {2, 3}}, {5, false, {16, 8}, {16, 8}},
                 {4, false, {13, 20}, {16, 20}}};
    for (const auto& c : cases) {
        CKSScreenRec* screen = EmptyScreen(c.type);
        CZELSimple& record = Record(screen, c.type);
        CMDIChildWnd* frame = host->OpenWindow(record);
        ASSERT_NE(frame, nullptr);
        CLcdCtrl* lcd = Lcd(frame);
        host->ClearLog();
        // Cancelled: nothing armed, nothing stored.
        Action(frame, 32781)->trigger();
        // No script was queued for the command above, so its wizard counts as cancelled. The pick
        // then has to be an ordinary click that stores nothing.
        Pick(lcd, c.cells ? CellPoint(lcd, c.at.x, c.at.y) : DotPoint(lcd, c.at.x, c.at.y));
        EXPECT_TRUE(screen->m_Objects.IsEmpty());

        // The pages are searched by class because their number depends on the panel type. The size
        // page is there on types 4 and 5 and missing on 0 and 1, where the script simply finds no
        // page to set to 2.
        sheets.Expect(ESheetResult::Finish, [](CEditorPropertyArray& pages) {
            for (INT_PTR i = 0; i < pages.GetSize(); ++i) {
                if (auto* text = dynamic_cast<CZELTextProp*>(pages[i])) {
                    text->TextDisplay = "Pump";
                    text->TextPanel = "Pump";
                } else if (auto* size = dynamic_cast<CFontSizeProperties*>(pages[i])) {
                    size->m_nSize = 2;
                }
            }
        });
        Action(frame, 32781)->trigger();
        // While the text waits for its place, the control already uses the chosen size, 2 here.
        // After the pick it has to be back at 1, which is checked further down, or the next item
        // would start out enlarged.
        EXPECT_EQ(lcd->GetCharacterSize(), c.cells ? 1 : 2);
        Pick(lcd, c.cells ? CellPoint(lcd, c.at.x, c.at.y) : DotPoint(lcd, c.at.x, c.at.y));
        // One object after two commands and two picks: the cancelled round added nothing and the
        // finished one added a single item.
        ASSERT_EQ(screen->m_Objects.GetCount(), 1) << c.type;
        auto* text = dynamic_cast<CTextObjData*>(screen->m_Objects.GetHead());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->m_strTextDisplay, "Pump");
        EXPECT_EQ(CPoint(text->m_wX, text->m_wY), c.stored) << c.type;
        auto* extended = dynamic_cast<CTextObjDataEx*>(text);
        // The class of the stored object follows the panel: plain on the cell panels and extended
        // on the dot panels. Only the extended one has a field for the size.
        EXPECT_EQ(extended != nullptr, !c.cells);
        if (extended) {
            EXPECT_EQ(extended->m_dwExpand, 2u);
        }
        EXPECT_EQ(lcd->GetCharacterSize(), 1);
        EXPECT_EQ(lcd->TextItemCount(), 1);
        EXPECT_EQ(host->CountOf(APPN_MODIFIED), 1);
    }
    // Four panel types with two wizards each, one cancelled and one finished, make eight captions.
    EXPECT_EQ(sheets.Captions().size(), 8u);
    EXPECT_EQ(sheets.Captions()[0], "Text Property");
}

TEST_F(PlainvalePlugin, AddPointPagesByPanelTypeAndTheTagItem)
{
    const struct {
        int type;
        size_t pages;
    } cases[] = {{0, 1}, {3, 2}, {5, 3}};
    for (const auto& c : cases) {
        CKSScreenRec* screen = EmptyScreen(c.type);
        CZELSimple& record = Record(screen, c.type);
        CMDIChildWnd* frame = host->OpenWindow(record);
        // Starts at 0, so a wizard that was not shown or whose script did not run fails the
        // comparison below. The lambda writes to it by reference, which works because the wizard
        // is over before the command returns.
        size_t seen = 0;
        sheets.Expect(ESheetResult::Finish, [&seen](CEditorPropertyArray& pages) {
            seen = static_cast<size_t>(pages.GetSize());
            // The point page writes into the item it was given.
            auto* point = dynamic_cast<CAttribProp*>(pages[0]);
            // An ASSERT inside a lambda returns from the lambda alone. It keeps the script from
            // using a null page, but the test itself goes on after the command.
            ASSERT_NE(point, nullptr);
            ASSERT_NE(point->m_pTagItem, nullptr);
            // A new point item starts with width 5. The script changes it to 7, so the check on
            // the stored item can tell a value taken from the page from one left at its preset.
            EXPECT_EQ(point->m_pTagItem->m_wWidth, 5);
            point->m_pTagItem->m_eType = CTagObjData::eMessage;
            point->m_pTagItem->m_strPointTag = "Mode";
            point->m_pTagItem->m_wWidth = 7;
        });
        Action(frame, 32780)->trigger();
        EXPECT_EQ(seen, c.pages) << c.type;
        CLcdCtrl* lcd = Lcd(frame);
        // The pick follows the panel type as for texts: by cell below type 4 and by dot from 4 on.
        Pick(lcd, c.type < 4 ? CellPoint(lcd, 1, 1) : DotPoint(lcd, 8, 8));
        ASSERT_EQ(screen->m_Objects.GetCount(), 1);
        auto* tag = dynamic_cast<CTagObjData*>(screen->m_Objects.GetHead());
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->m_eType, CTagObjData::eMessage);
        EXPECT_EQ(tag->m_strPointTag, "Mode");
        EXPECT_EQ(tag->m_wWidth, 7);
        EXPECT_EQ(dynamic_cast<CTagObjDataEx*>(tag) != nullptr, c.type >= 4);
    }
}

// Each Add command arms the control only after Finish, and the place the
// control reports then makes the prepared item; the page commands change the
// screen at once.
TEST_F(PlainvalePlugin, AddCommandsArmTheControlAndPageCommandsApply)
{
    CKSScreenRec* screen = EmptyScreen(5);
    CZELSimple& record = Record(screen, 5);
    // Opened as this program's own frame, because the test calls OnCommand and GetView on it and
    // those are not part of the plug-in interface.
    CZELScreenFrame* frame = OpenFrame(record);
    ASSERT_NE(frame, nullptr);
    CLcdCtrl* lcd = frame->GetView()->Lcd();
    // Press, move and release with the same button, given in panel dots. The control takes the two
    // ends as opposite corners, so this serves the kinds that have an area: box, bar graph and
    // touch region.
    const auto drag = [lcd](CPoint from, CPoint to) {
        QTest::mousePress(lcd, Qt::LeftButton, {}, DotPoint(lcd, from.x, from.y));
        QTest::mouseMove(lcd, DotPoint(lcd, to.x, to.y));
        QTest::mouseRelease(lcd, Qt::LeftButton, {}, DotPoint(lcd, to.x, to.y));
    };

    frame->OnCommand(35000);  // cancelled: a drag draws nothing
    drag({10, 10}, {40, 30});
    EXPECT_TRUE(screen->m_Objects.IsEmpty());
    sheets.Expect(ESheetResult::Finish, [](CEditorPropertyArray& pages) {
        auto* pen = ObjectOf<CPropBasicPen>(pages);
        ASSERT_NE(pen, nullptr);
        // The preset is checked before it is overwritten. The thickness goes from 1 to 2, so the
        // check on the stored box proves that the page's value was taken and not the preset.
        EXPECT_EQ(pen->m_Value.m_nThickness, 1);
        pen->m_Value.m_nThickness = 2;
        pen->m_Value.m_nStyle = 1;
    });
    frame->OnCommand(35000);
    drag({10, 10}, {40, 30});
    // A placed item is appended, so the tail is the item just made. The same holds for the graph,
    // the region and the images below.
    auto* box = dynamic_cast<CBoxShapeObjData*>(screen->m_Objects.GetTail());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_byPenSize, 2);
    EXPECT_EQ(box->m_byFillStyle, 1);

    sheets.Expect(ESheetResult::Finish, [](CEditorPropertyArray& pages) {
        auto* graph = ObjectOf<CTouchBargraphProp>(pages);
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->m_bShowBorder, 1);
        graph->m_strPointTag = "Level";
        // The style on the page and the type in the item are separate codes: eLeftToRight is
        // stored as m_byBarType 3, which is what the check on the stored graph expects.
        graph->m_nBarStyle = CTouchBargraphProp::eLeftToRight;
        graph->m_bShowBorder = 0;
    });
    frame->OnCommand(50000);
    drag({60, 10}, {90, 40});
    auto* graph = dynamic_cast<CGraphShapeObjData*>(screen->m_Objects.GetTail());
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->m_strPointTag, "Level");
    EXPECT_EQ(graph->m_byBarType, 3);
    EXPECT_EQ(graph->m_byShowBorder, 0);

    sheets.Expect(ESheetResult::Finish, [](CEditorPropertyArray& pages) {
        auto* action = ObjectOf<CFKeyProp1>(pages);
        auto* border = ObjectOf<CTouchBorderProp>(pages);
        ASSERT_TRUE(action && border);
        // For a region that does not exist yet the key page gets key 99 and no operation. The
        // sheet of an existing region uses 999 and shows the operation it has, so the two cases
        // must be kept apart.
        EXPECT_EQ(action->m_eKey, 99);
        EXPECT_EQ(action->m_pOperation, nullptr);
        EXPECT_EQ(action->m_strPanel, kSampleTextPanel);
        // The new operation is handed over through m_pResult, and the region keeps it as
        // m_pKeyOperation. The script must not delete it.
        action->m_pResult = new CFNGotoScreen(CFunctionKey::eF1, "Alarms");
        border->m_byBorderStyle = CTouchBorderProp::eNoBorders;
    });
    frame->OnCommand(32803);
    drag({100, 60}, {140, 90});
    auto* touch = dynamic_cast<CTouchObjData*>(screen->m_Objects.GetTail());
    ASSERT_NE(touch, nullptr);
    ASSERT_NE(touch->m_pKeyOperation, nullptr);
    EXPECT_EQ(touch->m_pKeyOperation->m_eOpCode, COperationObj::eGotoScreen);
    EXPECT_EQ(touch->m_byBorderStyle, CTouchBorderProp::eNoBorders);

    sheets.Expect(ESheetResult::Finish, [](CEditorPropertyArray& pages) {
        auto* image = ObjectOf<CStaticTBitmapProp>(pages);
        ASSERT_NE(image, nullptr);
        image->m_strImageTag = "Logo";
    });
    frame->OnCommand(33000);
    // An image takes its size from its picture, so one click places it and no drag is needed.
    Pick(lcd, DotPoint(lcd, 160, 8));
    auto* still = dynamic_cast<CStaticBitmapObjData*>(screen->m_Objects.GetTail());
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->m_strBitmap, "Logo");
    // Item numbers tell the kind: the first static image is 21000, and texts and tags count from
    // 0. The width check shows that the picture "Logo" was really found in the project.
    ASSERT_NE(lcd->Bitmap(21000), nullptr);
    EXPECT_GT(lcd->Bitmap(21000)->bitmap.width(), 0);

    sheets.Expect(ESheetResult::Finish, [](CEditorPropertyArray& pages) {
        auto* page = ObjectOf<CDynamicTBitmapProp>(pages);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->m_pItems, nullptr);
        // One point and two image names, which become two entries in the item's list: one for the
        // off state and one for the on state.
        page->SetStates("PumpRun", "PumpOff", "PumpOn");
    });
    frame->OnCommand(33001);
    Pick(lcd, DotPoint(lcd, 200, 8));
    auto* dynamic = dynamic_cast<CDynamicBitmapObjData*>(screen->m_Objects.GetTail());
    ASSERT_NE(dynamic, nullptr);
    EXPECT_EQ(dynamic->m_strPointTag, "PumpRun");
    EXPECT_EQ(dynamic->m_lstItems.GetCount(), 2);
    // Box, graph, region, static image and dynamic image make five. The first, cancelled box
    // command added nothing.
    EXPECT_EQ(screen->m_Objects.GetCount(), 5);

    // Carries the page's first value out of the script. The empty screen has no timeout object, so
    // the page has to show the preset of 30. The script then sets 45, so that the two values
    // cannot be mixed up.
    DWORD preset = 0;
    sheets.Expect(ESheetResult::Finish, [&preset](CEditorPropertyArray& pages) {
        auto* security = ObjectOf<CZELSecurityProp>(pages);
        ASSERT_NE(security, nullptr);
        EXPECT_EQ(security->m_ePanelType, EScreenType::eText30x16);
        preset = security->m_dwDriveTimeOut;
        security->m_dwSecurity = 5;
        security->m_dwDriveTimeOut = 45;
    });
    frame->OnCommand(32784);
    EXPECT_EQ(preset, 30u);
    EXPECT_EQ(screen->m_ScreenSecurity, 5u);
    // The timeout is put at the head of the list, not at the tail as placed items are. It needs no
    // place on the display, so no click follows the command.
    auto* timeout = dynamic_cast<CDriveTimeOut*>(screen->m_Objects.GetHead());
    ASSERT_NE(timeout, nullptr);
    EXPECT_EQ(timeout->m_wSeconds, 45);

    sheets.Expect(ESheetResult::Finish, [](CEditorPropertyArray& pages) {
        auto* events = ObjectOf<CScreenEventProp>(pages);
        ASSERT_NE(events, nullptr);
        events->m_strScript[CScreenEventProp::eOnDriven] = "Scale";
    });
    frame->OnCommand(50001);
    // The script for the screen event is put in front as well, so the head is now this object and
    // no longer the timeout.
    auto* driven = dynamic_cast<CEVRunScript*>(screen->m_Objects.GetHead());
    ASSERT_NE(driven, nullptr);
    EXPECT_EQ(driven->m_eOpCode, COperationObj::eOnDriven);
    EXPECT_EQ(sheets.Captions(),
              (std::vector<std::string>{"Box Properties", "Box Properties", "Bargraph Properties", "New Region",
                                        "Static Image Properties", "Dynamic Image Properties",
                                        "Screen Security Properties", "Screen Event Property"}));
    kstest::SaveScreenshot(frame, KS_TEST_BINARY_DIR, "Plainvale_type5_items");
    frame->CloseFrame();
    CScriptedHost::ProcessEvents();
}

// The view's modeless sheet over an item, its host requests, the status
// texts, help and snap.
TEST_F(PlainvalePlugin, ItemSheetHostRequestsStatusAndHelp)
{
    // Answers the message boxes in place of a person. The scope is declared after the services, so
    // it is destroyed first, and the services are still alive when it ends.
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    CKSScreenRec* screen = EmptyScreen(5);
    auto* text = new CTextObjDataEx("Old", 40, 20, 1);
    screen->m_Objects.AddTail(text);
    CZELSimple& record = Record(screen, 5);
    // The host's prepared replies. The device list is stored under the panel's name, and the two
    // protocol values have to turn up later in the structure that GetProtocolInfo fills.
    host->answers.devices[kSampleTextPanel] = {"PLC1", "PLC2"};
    host->answers.protocolName = "Ossaret";
    host->answers.protocolId = 7;
    CZELScreenFrame* frame = OpenFrame(record);
    ASSERT_NE(frame, nullptr);
    CZELScreenPanelView* view = frame->GetView();
    host->ClearLog();

    view->OnItemSelected(0, 3);  // double click: the item's properties
    ASSERT_TRUE(view->IsSheetOpen());
    EXPECT_EQ(sheets.Captions().back(), "Text Property");
    // Opening the sheet asks the host once for the devices of this panel and sends nothing else.
    // The log was cleared just before, so the whole list can be compared.
    ASSERT_EQ(host->CallbackCodes(), (std::vector<int>{APPN_GETDEVICES}));
    EXPECT_EQ(host->Callbacks()[0].name, kSampleTextPanel);
    // Runs the script on the open sheet's pages and then applies them, leaving the sheet open.
    // Inside the script, text is the page's object and hides the stored item of the same name
    // outside.
    EXPECT_TRUE(sheets.ApplyModeless([](CEditorPropertyArray& pages) {
        ASSERT_EQ(pages.GetSize(), 2);
        auto* text = dynamic_cast<CZELTextProp*>(pages[0]);
        auto* size = dynamic_cast<CFontSizeProperties*>(pages[1]);
        ASSERT_TRUE(text && size);
        EXPECT_EQ(text->TextDisplay, "Old");
        EXPECT_EQ(size->m_nSize, 1);
        text->TextDisplay = "New";
        text->TextPanel = "New";
        size->m_nSize = 3;
    }));
    EXPECT_EQ(text->m_strTextDisplay, "New");
    EXPECT_EQ(text->m_dwExpand, 3u);
    // The text and the size both changed in one apply, and the host hears of it once.
    EXPECT_EQ(host->CountOf(APPN_MODIFIED), 1);
    // Read-only: a sheet left open takes nothing back.
    frame->SetAccess(APPA_READONLY);
    // The sheet still accepts the apply, so the call returns true. It is the view that discards
    // the values, which is why the item and the count of notices are checked afterwards.
    EXPECT_TRUE(sheets.ApplyModeless([](CEditorPropertyArray& pages) {
        static_cast<CZELTextProp*>(pages[0])->TextDisplay = "Lost";
    }));
    EXPECT_EQ(text->m_strTextDisplay, "New");
    EXPECT_EQ(host->CountOf(APPN_MODIFIED), 1);
    frame->SetAccess(0);
    // Deleting the edited item closes the sheet.
    frame->GetDoc()->m_nSelectedItem = 0;
    // The answer is queued before the key is sent, because the question is asked and answered
    // while the key event is being handled.
    ui.QueueAnswer(IDYES);
    Key(view->Lcd(), Qt::Key_Delete);
    EXPECT_FALSE(view->IsSheetOpen());
    EXPECT_TRUE(screen->m_Objects.IsEmpty());
    EXPECT_EQ(host->CountOf(APPN_SHEETCLOSED), 1);

    // The pages' protocol requests.
    host->ClearLog();
    // Without a view there is no window to ask through, so the function returns null and the host
    // is not called.
    EXPECT_EQ(CZELScreenPanelView::GetProtocolInfo("TextPanel", "PLC1", nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(host->Callbacks().empty());
    SProtocolInfo info;
    // Starts at 99, so that the 0 checked below proves that the call wrote to it.
    int flags = 99;
    CZELScreenPanelView::GetProtocolInfo("TextPanel", "PLC1", view, &info, &flags);
    ASSERT_EQ(host->CallbackCodes(), (std::vector<int>{APPN_GETPROTOCOL}));
    EXPECT_EQ(host->Callbacks()[0].device, "PLC1");
    EXPECT_EQ(info.m_strEntry, "Ossaret");
    EXPECT_EQ(info.m_dwProtocol, 7u);
    EXPECT_EQ(flags, 0);

    // Status texts: the dot under the mouse, and the hints sent to the host.
    const CRect display(frame->PanelInfo().m_rcDisplay);
    // The point is 21 pixels right of the display's corner and 9 below it. At two pixels a dot,
    // with the remainder dropped, this is dot 10 across and 4 down, which gives the text "10 , 4".
    QTest::mouseMove(view->Lcd(), QPoint(display.left + 21, display.top + 9));
    EXPECT_EQ(kstest::Find<QLabel>(frame, "61293")->text(), "10 , 4");
    view->OnOverFunctionKey(2);
    ASSERT_FALSE(host->Messages().empty());
    EXPECT_EQ(host->Messages().back().text, "For help, press F1. For context menu, right click on function key.");

    // Help: the editor's context, the summary's while the summary is shown.
    frame->Action(57670) ? frame->Action(57670)->trigger() : frame->OnHelp();
    // Help has been asked for once by now. The summary is shown before the second request, so the
    // two requests differ in nothing but that.
    frame->OnCommand(33500);
    frame->OnHelp();
    CScriptedHost::ProcessEvents();
    std::vector<LPARAM> contexts;
    // The help numbers are collected in the order they were sent, with other messages left out.
    // Comparing the list therefore also shows that each request sent one message: 1512 with the
    // editor in front and 1518 with the summary.
    for (const CScriptedHost::SMessage& m : host->Messages())
        if (m.message == NMLAUNCHHELP)
            contexts.push_back(m.lParam);
    EXPECT_EQ(contexts, (std::vector<LPARAM>{1512, 1518}));

    // Snap is kept in the profile.
    frame->OnCommand(33002);
    // The default passed here is 0, so a value that was not written cannot pass for snap switched
    // on.
    EXPECT_EQ(frame->Profile().GetInt("Grid", "GridSelect", 0), 1u);
    EXPECT_TRUE(frame->Action(33002)->isChecked());
    frame->CloseFrame();
    CScriptedHost::ProcessEvents();
}

// The modeless sheet of each item kind hands the real property objects, preset
// from the item, and takes back what their pages hold after an apply.
TEST_F(PlainvalePlugin, ItemSheetsPresetAndTakeBackThePropertyObjects)
{
    // One object of each kind on one screen. Each kind counts from its own start (0, 20000, 21000,
    // 22000, 23000, 24000), so each of these objects is the first of its kind and keeps its number
    // whatever the order in the list.
    CKSScreenRec* screen = EmptyScreen(5);
    auto* tag = new CTagObjDataEx(CTagObjData::eValue, "Level", 8, 8, 6, 1, 2, CTagObjData::eLeft, 1, 0.0f, 50.0f);
    auto* touch = new CTouchObjData(CRect(20, 20, 60, 50), new CFNGotoScreen(CFunctionKey::eF1, "Alarms"), 0);
    auto* still = new CStaticBitmapObjData("Logo", 100, 8);
    auto* dynamic = new CDynamicBitmapObjData("PumpRun", 140, 8);
    dynamic->m_lstItems.AddTail(new CDynItem("PumpOff", 0));
    auto* box = new CBoxShapeObjData(CRect(10, 80, 50, 100));
    box->m_byPenSize = 1;
    auto* graph = new CGraphShapeObjData(CRect(70, 80, 90, 120));
    graph->m_strPointTag = "Level";
    graph->m_byBarType = 7;  // no style the page knows: shown as 0
    for (COperationObj* object : std::initializer_list<COperationObj*>{tag, touch, still, dynamic, box, graph})
        screen->m_Objects.AddTail(object);
    CZELSimple& record = Record(screen, 5);
    CZELScreenFrame* frame = OpenFrame(record);
    ASSERT_NE(frame, nullptr);
    CZELScreenPanelView* view = frame->GetView();
    // Opens an item's sheet by a double click, marked by the 3, and checks the caption. It is
    // called again while the sheet of the previous item is still open, so the view has to move
    // from one item to the next without being told to close.
    const auto open = [&](int item, const char* caption) {
        view->OnItemSelected(static_cast<short>(item), 3);
        ASSERT_TRUE(view->IsSheetOpen());
        EXPECT_EQ(sheets.Captions().back(), caption);
    };

    // The tag item: the point page edits the item itself; size and limits come back.
    open(0, "Point Data Properties");
    EXPECT_TRUE(sheets.ApplyModeless([tag](CEditorPropertyArray& pages) {
        ASSERT_EQ(pages.GetSize(), 3);
        auto* point = dynamic_cast<CAttribProp*>(pages[0]);
        auto* size = dynamic_cast<CFontSizeProperties*>(pages[1]);
        auto* limits = dynamic_cast<CDriveoutOptionsProp*>(pages[2]);
        ASSERT_TRUE(point && size && limits);
        // The page holds the item itself, so the new tag is in the record as soon as it is
        // written. Size and limits are plain page values instead, and they reach the item when the
        // sheet is applied.
        EXPECT_EQ(point->m_pTagItem, tag);
        EXPECT_EQ(point->m_PointData.panelName, kSampleTextPanel);
        EXPECT_EQ(point->m_PointData.screenType, EScreenType::eText30x16);
        EXPECT_EQ(size->m_nSize, 2);
        EXPECT_EQ(limits->m_fHighLimit, 50.0f);
        point->m_pTagItem->m_strPointTag = "Flow";
        size->m_nSize = 3;
        limits->m_bDataWrite = 0;
        limits->m_fHighLimit = 80.0f;
    }));
    EXPECT_EQ(tag->m_strPointTag, "Flow");
    EXPECT_EQ(tag->m_dwExpand, 3u);
    EXPECT_EQ(tag->m_bDataWrite, 0);
    EXPECT_EQ(tag->m_fHighLimit, 80.0f);

    // The touch region: a new operation replaces the old one; an apply without
    // one keeps it, and the action object shows the region's present operation.
    open(20000, "Region");
    EXPECT_TRUE(sheets.ApplyModeless([](CEditorPropertyArray& pages) {
        auto* action = dynamic_cast<CFKeyProp1*>(pages[0]);
        auto* border = dynamic_cast<CTouchBorderProp*>(pages[1]);
        ASSERT_TRUE(action && border);
        EXPECT_EQ(action->m_eKey, 999);
        ASSERT_NE(action->m_pOperation, nullptr);
        EXPECT_EQ(action->m_pOperation->m_eOpCode, COperationObj::eGotoScreen);
        // The region had a jump to another screen, and the disabled operation has to take its
        // place. The checks after the apply read the operation through the region, so they follow
        // whatever pointer it holds by then.
        action->m_pResult = new CFunctionKey(COperationObj::eDisabled, CFunctionKey::eF1);
        border->m_byBorderStyle = CTouchBorderProp::eNoBorders;
    }));
    ASSERT_NE(touch->m_pKeyOperation, nullptr);
    EXPECT_EQ(touch->m_pKeyOperation->m_eOpCode, COperationObj::eDisabled);
    EXPECT_EQ(touch->m_byBorderStyle, CTouchBorderProp::eNoBorders);
    // This script sets no result. It also shows that the page was given the new operation after
    // the first apply, since a pointer to the replaced one would differ from the region's.
    EXPECT_TRUE(sheets.ApplyModeless([touch](CEditorPropertyArray& pages) {
        EXPECT_EQ(static_cast<CFKeyProp1*>(pages[0])->m_pOperation, touch->m_pKeyOperation);
    }));
    ASSERT_NE(touch->m_pKeyOperation, nullptr);
    EXPECT_EQ(touch->m_pKeyOperation->m_eOpCode, COperationObj::eDisabled);
    // The Touch command's wizard takes the same objects: the region's sheet closes.
    frame->OnCommand(32803);
    EXPECT_FALSE(view->IsSheetOpen());
    EXPECT_EQ(sheets.Captions().back(), "New Region");

    open(21000, "Static Image Properties");
    EXPECT_TRUE(sheets.ApplyModeless([still](CEditorPropertyArray& pages) {
        auto* image = dynamic_cast<CStaticTBitmapProp*>(pages[0]);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->m_pStaticBitmapItem, still);
        EXPECT_EQ(image->m_strImageTag, "Logo");
        image->m_strImageTag = "Valve";
    }));
    EXPECT_EQ(still->m_strBitmap, "Valve");

    // The dynamic image: the page's new list replaces the item's images.
    open(22000, "Dynamic Image Properties");
    // The item starts with one image, "PumpOff". Two entries afterwards, with "FanOn" last, mean
    // that the list was replaced; appending would have left three.
    EXPECT_TRUE(sheets.ApplyModeless([dynamic](CEditorPropertyArray& pages) {
        auto* image = dynamic_cast<CDynamicTBitmapProp*>(pages[0]);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->m_pDynamicBitmapItem, dynamic);
        EXPECT_EQ(image->m_pItems, nullptr);
        image->SetStates("Fan", "FanOff", "FanOn");
    }));
    EXPECT_EQ(dynamic->m_strPointTag, "Fan");
    ASSERT_EQ(dynamic->m_lstItems.GetCount(), 2);
    EXPECT_EQ(dynamic->m_lstItems.GetTail()->m_strBitmap, "FanOn");

    open(23000, "Box Properties");
    EXPECT_TRUE(sheets.ApplyModeless([](CEditorPropertyArray& pages) {
        auto* pen = dynamic_cast<CPropBasicPen*>(pages[0]);
        ASSERT_NE(pen, nullptr);
        // The page shows the item's thickness, which was set to 1 above. The panel data checked
        // next has to be that of type 5, because the page needs to know which panel it is working
        // for.
        EXPECT_EQ(pen->m_Value.m_nThickness, 1);
        ASSERT_NE(pen->m_pPanelInfo, nullptr);
        EXPECT_EQ(pen->m_pPanelInfo->m_eType, EScreenType::eText30x16);
        pen->m_Value.m_nThickness = 3;
    }));
    EXPECT_EQ(box->m_byPenSize, 3);

    open(24000, "Bargraph Properties");
    EXPECT_TRUE(sheets.ApplyModeless([](CEditorPropertyArray& pages) {
        auto* bar = dynamic_cast<CTouchBargraphProp*>(pages[0]);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->m_strPointTag, "Level");
        EXPECT_EQ(bar->m_nBarStyle, 0);
        bar->m_nBarStyle = CTouchBargraphProp::eLeftToRight;
    }));
    // The graph was stored with type 7, shown as style 0, and is written back as 3 once a style is
    // chosen.
    EXPECT_EQ(graph->m_byBarType, 3);
    EXPECT_TRUE(sheets.CloseModeless());
    frame->CloseFrame();
    CScriptedHost::ProcessEvents();
}

// A plain tag item on panel type 2: the sheet has no size page and its apply
// changes the drive-out values only.
TEST_F(PlainvalePlugin, TagSheetOfACharacterPanelTakesDriveOutValuesOnly)
{
    CKSScreenRec* screen = EmptyScreen(2);
    auto* tag = new CTagObjData(CTagObjData::eValue, "Level", 1, 1, 6, 1);
    screen->m_Objects.AddTail(tag);
    CZELSimple& record = Record(screen, 2);
    CZELScreenFrame* frame = OpenFrame(record);
    ASSERT_NE(frame, nullptr);
    frame->GetView()->OnItemSelected(0, 3);
    EXPECT_TRUE(sheets.ApplyModeless([](CEditorPropertyArray& pages) {
        // Two pages here against three on type 5. The indexes shift with that: the limits are
        // pages[1] here and pages[2] there.
        ASSERT_EQ(pages.GetSize(), 2);
        EXPECT_NE(dynamic_cast<CAttribProp*>(pages[0]), nullptr);
        auto* limits = dynamic_cast<CDriveoutOptionsProp*>(pages[1]);
        ASSERT_NE(limits, nullptr);
        limits->m_fLowLimit = -5.0f;
    }));
    // The changed limit has arrived. The checks after it make sure that the apply left the width
    // alone, added no object and did not turn the plain item into the extended class.
    EXPECT_EQ(tag->m_fLowLimit, -5.0f);
    EXPECT_EQ(tag->m_wWidth, 6);
    EXPECT_EQ(screen->m_Objects.GetCount(), 1);
    EXPECT_EQ(dynamic_cast<CTagObjDataEx*>(screen->m_Objects.GetHead()), nullptr);
    frame->CloseFrame();
    CScriptedHost::ProcessEvents();
}

// The running editor's sheets are the property editors' own pages, which the
// plug-in registered when it loaded (this program does not even link them): the
// item's modeless sheet, and the Add wizards, finished and cancelled by hand.
TEST_F(PlainvalePlugin, RealSheetsShowThePropertyEditorsPages)
{
    // Replaces the scripted runner for this test. It is a local object, so the fixture's runner
    // goes back in at the end, before this one is destroyed.
    CQtEditorSheetRunner qtSheets;
    SetEditorSheets(&qtSheets);
    CKSScreenRec* screen = EmptyScreen(5);
    screen->m_Objects.AddTail(new CTextObjDataEx("Tank 1", 16, 8, 2));
    CZELSimple& record = Record(screen, 5);
    CZELScreenFrame* frame = OpenFrame(record);
    ASSERT_NE(frame, nullptr);
    CZELScreenPanelView* view = frame->GetView();
    // Finds an open sheet by its object name among the top-level windows. A window that exists but
    // is hidden is passed over, so a closed sheet is not mistaken for an open one.
    const auto topSheet = [](const char* name) -> QWidget* {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name && top->isVisible())
                return top;
        return nullptr;
    };

    view->OnItemSelected(0, 3);
    ASSERT_TRUE(view->IsSheetOpen());
    QWidget* sheet = topSheet("KSPinableSheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), "Text Property");
    auto* text = kstest::Find<QLineEdit>(sheet, "18017");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Tank 1");
    auto* size = kstest::Find<QComboBox>(sheet, "18052");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->count(), 16);  // one entry per text row of the 30 x 16 panel
    // The entries start at size 1 while the index starts at 0, so the text's size of 2 is index 1.
    EXPECT_EQ(size->currentIndex(), 1);
    EXPECT_FALSE(kstest::SaveScreenshot(sheet, KS_TEST_BINARY_DIR, "Plainvale_sheet_text").isEmpty());
    view->CloseModelessSheet();

    // Add Text: typed on the fixed-string page, Next, Finish: the pending text.
    bool shown = false;
    // Has to be arranged before the command, because the command does not return until the wizard
    // is closed. The lambda then works on the wizard from within that call.
    kstest::WhenModal([&shown](QWidget* wizard) {
        shown = wizard->objectName() == "KSWizSheet" && wizard->windowTitle() == "Text Property";
        if (auto* edit = kstest::Find<QLineEdit>(wizard, "18017"))
            edit->setText("Pump 2");
        kstest::SaveScreenshot(wizard, KS_TEST_BINARY_DIR, "Plainvale_wizard_text");
        kstest::Click(wizard, QString::number(ID_WIZNEXT));
        kstest::Click(wizard, QString::number(ID_WIZFINISH));
    });
    frame->OnCommand(32781);
    EXPECT_TRUE(shown);
    // The wizard is finished but nothing has been placed. The text waits in the document and the
    // view notes its kind, so the next place reported by the control would make a text.
    EXPECT_EQ(frame->GetDoc()->m_strDisplayText, "Pump 2");
    EXPECT_EQ(view->m_nPendingKind, CZELScreenPanelView::PendingText);

    // Add Point: three pages on this panel; cancelled, nothing is prepared.
    int pages = 0;
    kstest::WhenModal([&pages](QWidget* wizard) {
        if (auto* stack = wizard->findChild<QStackedWidget*>())
            pages = stack->count();
        kstest::SaveScreenshot(wizard, KS_TEST_BINARY_DIR, "Plainvale_wizard_point");
        kstest::Click(wizard, QString::number(IDCANCEL));
    });
    // A marker in the field that a finished wizard would overwrite. If it is still there after
    // Cancel, the command prepared nothing.
    frame->GetDoc()->m_strPointName = "Before";
    frame->OnCommand(32780);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(frame->GetDoc()->m_strPointName, "Before");

    // A new touch region: the action page of the view's own key object.
    kstest::WhenModal([](QWidget* wizard) {
        EXPECT_NE(kstest::Find<QComboBox>(wizard, "18024"), nullptr);
        kstest::SaveScreenshot(wizard, KS_TEST_BINARY_DIR, "Plainvale_wizard_region");
        kstest::Click(wizard, QString::number(IDCANCEL));
    });
    frame->OnCommand(32803);
    SetEditorSheets(&sheets);
    frame->CloseFrame();
    CScriptedHost::ProcessEvents();
}

// Images the project lacks, and a dynamic image without images, still give the
// control a valid record with an empty picture at the item's place.
TEST_F(PlainvalePlugin, BitmapRecordsOfMissingImages)
{
    // The three objects differ in why a picture may be lacking: the image is not in the project,
    // the dynamic item has no images, and "Logo" is the control case that does have one.
    CStaticBitmapObjData missing("NoSuchImage", 12, 7);
    CDynamicBitmapObjData empty("PumpRun", 3, 4);
    CStaticBitmapObjData logo("Logo", 1, 2);
    const struct {
        CGDIObjData* object;
        int kind;
        bool picture;
    } cases[] = {{&missing, 0, false}, {&empty, 1, false}, {&logo, 0, true}};
    for (const auto& c : cases) {
        std::unique_ptr<SLcdBitmapItem> item = MakeLcdBitmap(s_db, kSampleTextPanel, *c.object);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->kind, c.kind);
        EXPECT_EQ(!item->bitmap.isNull(), c.picture);
        // The rectangle starts at the item's place and is as large as the picture. A null picture
        // has size 0, so the missing image at (12, 7) gives the empty rectangle (12, 7, 12, 7) and
        // not a made-up size.
        EXPECT_EQ(CRect(item->left, item->top, item->right, item->bottom),
                  CRect(c.object->m_wX, c.object->m_wY, c.object->m_wX + item->bitmap.width(),
                        c.object->m_wY + item->bitmap.height()));
    }
    // A null database gives a record without a picture, not a null pointer, so the result can be
    // used straight away.
    EXPECT_TRUE(MakeLcdBitmap(nullptr, kSampleTextPanel, logo)->bitmap.isNull());
}

// Group moves and alignment through the control; keys nudge and delete; every
// one of them refused once the host made the window read-only.
TEST_F(PlainvalePlugin, GroupAlignKeysAndReadOnly)
{
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    CKSScreenRec* screen = EmptyScreen(5);
    auto* first = new CTextObjDataEx("AB", 40, 20, 1);
    auto* second = new CTextObjDataEx("CD", 80, 50, 1);
    auto* box = new CBoxShapeObjData(CRect(10, 100, 30, 120));
    screen->m_Objects.AddTail(first);
    screen->m_Objects.AddTail(second);
    screen->m_Objects.AddTail(box);
    CZELSimple& record = Record(screen, 5);
    CZELScreenFrame* frame = OpenFrame(record);
    ASSERT_NE(frame, nullptr);
    CLcdCtrl* lcd = frame->GetView()->Lcd();

    // Two texts selected: alignment follows the group count. Text items are hit
    // where they were last drawn.
    lcd->Picture();
    // Each click goes one dot inside the text's stored corner, (41, 21) for the text at (40, 20).
    // The Ctrl key in the second click adds to the selection where a plain click would start a new
    // one.
    QTest::mouseClick(lcd, Qt::LeftButton, {}, DotPoint(lcd, 41, 21));
    QTest::mouseClick(lcd, Qt::LeftButton, Qt::ControlModifier, DotPoint(lcd, 81, 51));
    EXPECT_EQ(frame->GetDoc()->m_nGroupCount, 2);
    EXPECT_TRUE(frame->Action(32808)->isEnabled());
    EXPECT_FALSE(frame->Action(32812)->isEnabled());
    EXPECT_TRUE(frame->Action(32814)->isEnabled());
    host->ClearLog();
    frame->Action(32808)->trigger();  // left align
    // Just the equality is checked, since which of the two texts moves depends on the text that
    // the alignment takes as its reference.
    EXPECT_EQ(first->m_wX, second->m_wX);
    EXPECT_GE(host->CountOf(APPN_MODIFIED), 1);

    // A move the control reports lands in the record, the far corner with it.
    lcd->ApplyPosition(23000, CRect(20, 90, -1, -1));
    // The control reported a new corner with -1 for the far one. The box was 20 by 20 dots from
    // (10, 100), so moving it to (20, 90) has to carry the far corner to (40, 110) and keep the
    // size.
    EXPECT_EQ(CRect(box->m_wX, box->m_wY, box->m_wRight, box->m_wBottom), CRect(20, 90, 40, 110));
    // The box dragged with the mouse: moved in the record, the summary refilled,
    // the host told once the series ends.
    host->ClearLog();
    lcd->Picture();
    // The first click selects the box and brings up the tracker. The drag proper starts with a
    // second press, so the test makes sure that the tracker is active before going on.
    QTest::mouseClick(lcd, Qt::LeftButton, {}, DotPoint(lcd, 25, 95));
    ASSERT_TRUE(lcd->IsTrackerActive());
    QTest::mousePress(lcd, Qt::LeftButton, {}, DotPoint(lcd, 25, 95));
    QTest::mouseMove(lcd, DotPoint(lcd, 25, 95) + QPoint(8, 4));
    QTest::mouseRelease(lcd, Qt::LeftButton, {}, DotPoint(lcd, 25, 95) + QPoint(8, 4));
    // The mouse moved 8 pixels right and 4 down, which at two pixels a dot is 4 and 2 dots: (20,
    // 90) becomes (24, 92), and the far corner moves along to (44, 112).
    EXPECT_EQ(CRect(box->m_wX, box->m_wY, box->m_wRight, box->m_wBottom), CRect(24, 92, 44, 112));
    EXPECT_EQ(host->CountOf(APPN_MODIFIED), 1);

    // Keys on the selected item: the right arrow nudges, at the edge it is refused.
    frame->GetDoc()->m_nSelectedItem = 1;
    // Read now and not taken from the constructor, because the left alignment above may have
    // changed it.
    const WORD x = second->m_wX;
    Key(lcd, Qt::Key_Right);
    EXPECT_EQ(second->m_wX, x + 1);
    Key(lcd, Qt::Key_Up);
    EXPECT_EQ(second->m_wY, 49);
    // Written straight into the record to put the text at the edge, where one more step to the
    // right has to be refused.
    second->m_wX = 239;
    Key(lcd, Qt::Key_Right);
    EXPECT_EQ(second->m_wX, 239);

    // Read-only: keys, moves, Delete, Add and right clicks on summary rows change nothing.
    frame->SetAccess(APPA_READONLY);
    host->ClearLog();
    Key(lcd, Qt::Key_Left);
    // An answer is ready in case the question is asked after all. It has to stay unused, which the
    // check for no requests confirms.
    ui.QueueAnswer(IDYES);
    Key(lcd, Qt::Key_Delete);
    // Had it been accepted, this move would have put the first text at x = 1. That is the value
    // ruled out below.
    frame->GetView()->OnPositionMoved(0, 1, 1);
    frame->GetView()->OnEnteredCell(3, 3);
    frame->OnCommand(32781);
    frame->OnCommand(32808);
    frame->GetView()->OnDeleteItem();
    EXPECT_EQ(second->m_wX, 239);
    EXPECT_EQ(screen->m_Objects.GetCount(), 3);
    EXPECT_NE(first->m_wX, 1);
    EXPECT_TRUE(host->Callbacks().empty());
    EXPECT_TRUE(ui.Requests().empty());

    // Editable again: Delete asks, and Yes removes the item.
    frame->SetAccess(0);
    // Drops the answer left over from the read-only part, so that the Delete that follows uses the
    // one queued after it.
    ui.Clear();
    ui.QueueAnswer(IDYES);
    Key(lcd, Qt::Key_Delete);
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_EQ(ui.Requests()[0].text, "Are you sure you want to delete this?");
    EXPECT_EQ(screen->m_Objects.GetCount(), 2);
    EXPECT_EQ(frame->GetDoc()->m_nSelectedItem, -1);
    // The deleted object was the second text. The control has dropped it as well and holds the
    // first one alone; the box does not count as a text item.
    EXPECT_EQ(lcd->TextItemCount(), 1);
    frame->CloseFrame();
    CScriptedHost::ProcessEvents();
}

TEST_F(PlainvalePlugin, SummaryTabsKeysAndMenus)
{
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    CKSScreenRec* screen = SampleScreen("Main");
    screen->m_Objects.AddTail(new CFNGotoScreen(CFunctionKey::eF16, "Far"));  // beyond the panel's keys
    CZELSimple& record = Record(screen, 4);
    CZELScreenFrame* frame = OpenFrame(record);
    ASSERT_NE(frame, nullptr);
    frame->OnCommand(33500);
    EXPECT_EQ(frame->HelpSelector(), CZELScreenFrame::HelpSummary);
    const std::vector<std::string> display = SummaryTexts(frame);
    ASSERT_GE(display.size(), 3u);
    EXPECT_EQ(display[0], "Tank overview");

    frame->GetSummaryBar()->Tabs()->setCurrentIndex(1);
    EXPECT_EQ(frame->HelpSelector(), CZELScreenFrame::HelpSummaryKeys);
    const std::vector<std::string> tasks = SummaryTexts(frame);
    // The key tab has a row for each key of the panel, assigned or not. The assignment to F16
    // added above has no key here, so it must not bring a row of its own.
    EXPECT_EQ(static_cast<int>(tasks.size()), frame->PanelInfo().m_arrKeyRects.GetSize());
    EXPECT_EQ(std::vector<std::string>(tasks.begin(), tasks.begin() + 6),
              (std::vector<std::string>{"Toggle drive out", "Increment drive out", "Decrement drive out", "Drive out",
                                        "Display another screen", "Unassigned"}));
    EXPECT_EQ(SummaryTexts(frame, 2)[0], "PumpRun  (0 & 1)");

    // Delete on a key row leaves the key disabled.
    QTreeWidget* list = kstest::Find<QTreeWidget>(frame, "19018");
    // The row has to be current before the key is sent, because Delete acts on the current row.
    list->setCurrentItem(list->topLevelItem(0));
    ui.QueueAnswer(IDYES);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(SummaryTexts(frame)[0], "Disabled");
    // Deleting leaves an assignment object whose code is "disabled". Unassign Key, tested next,
    // removes the object, so the lookup gives null. The two read differently in the list as well:
    // "Disabled" against "Unassigned".
    ASSERT_NE(frame->GetDoc()->FindFunctionKey(0), nullptr);
    EXPECT_EQ(frame->GetDoc()->FindFunctionKey(0)->m_eOpCode, COperationObj::eDisabled);

    // The key's context menu, then Unassign Key.
    frame->GetView()->OnButtonPressed(1, 2, 0, 0);
    // The menu is looked for after pending events have run, since it need not be open yet when the
    // button call returns.
    CScriptedHost::ProcessEvents();
    QMenu* menu = frame->GetView()->ContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "18019");
    menu->findChild<QAction*>("32792") ? menu->findChild<QAction*>("32792")->trigger()
                                       : menu->actions().front()->trigger();
    EXPECT_EQ(frame->GetDoc()->FindFunctionKey(1), nullptr);
    EXPECT_EQ(SummaryTexts(frame)[1], "Unassigned");

    // The key's properties in the modeless sheet: the page's operation is bound.
    frame->GetView()->OnButtonPressed(2, 2, 0, 0);
    CScriptedHost::ProcessEvents();
    frame->GetView()->OnProperties();
    ASSERT_TRUE(frame->GetView()->IsSheetOpen());
    EXPECT_EQ(sheets.Captions().back(), "F3 Key Assignment");
    EXPECT_TRUE(sheets.ApplyModeless([](CEditorPropertyArray& pages) {
        auto* action = dynamic_cast<CFKeyProp1*>(pages[0]);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->m_eKey, CFunctionKey::eF3);
        action->m_pResult = new CFNRunScript(CFunctionKey::eF3, "Scale", "");
    }));
    ASSERT_NE(frame->GetDoc()->FindFunctionKey(2), nullptr);
    EXPECT_EQ(frame->GetDoc()->FindFunctionKey(2)->m_eOpCode, COperationObj::eRunScript);
    host->ClearLog();
    // Closing the sheet reports just that it was closed. The operation was bound by the apply
    // before the log was cleared, so closing must not report a change again.
    EXPECT_TRUE(sheets.CloseModeless());
    EXPECT_EQ(host->CallbackCodes(), (std::vector<int>{APPN_SHEETCLOSED}));

    // Read-only: the summary's right click opens no menu.
    frame->GetSummaryBar()->Tabs()->setCurrentIndex(0);
    frame->SetAccess(APPA_READONLY);
    // Removes the menu left from the key test. Otherwise the old one could not be told from a menu
    // wrongly opened by the signal below.
    delete frame->GetView()->ContextMenu();
    emit frame->GetSummaryBar()->rowRightClicked(list->topLevelItem(0));
    CScriptedHost::ProcessEvents();
    EXPECT_EQ(frame->GetView()->ContextMenu(), nullptr);
    frame->CloseFrame();
    CScriptedHost::ProcessEvents();
}

// The control pulls an enlarged text that has no room at its stored place back
// onto the display; the place it stores changes the host's record, so the host
// hears of it. A screen with room for everything, or a read-only window, keeps
// its record as it is and says nothing.
// A panel type that is none of the suite's opens no window, so no item is moved to
// the edge of a model there is not; the person hears the panel and its type.
TEST_F(PlainvalePlugin, APanelTypeOutsideTheSuitesIsRefused)
{
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    // A number above the known types, a negative one and the largest int. The last would show up a
    // range check that calculates with the type before comparing it.
    for (const int type : {99, -5, std::numeric_limits<int>::max()}) {
        // The screen itself has the valid type 3 and the bad number stands in the record alone, so
        // the refusal has to go by the record's type.
        CKSScreenRec* screen = EmptyScreen(3);
        auto* text = new CTextObjDataEx("Kept", 5, 1, 1);
        screen->m_Objects.AddTail(text);
        CZELSimple& record = Record(screen, type);
        host->ClearLog();
        EXPECT_EQ(host->OpenWindow(record), nullptr) << type;
        CScriptedHost::ProcessEvents();
        EXPECT_EQ(record.accepted, 0);
        EXPECT_EQ(text->m_wX, 5);
        EXPECT_EQ(text->m_wY, 1);
        EXPECT_EQ(host->CountOf(APPN_MODIFIED), 0);
        // Comparing the whole list means that there is exactly one message and that it names both
        // the panel and the number.
        EXPECT_EQ(ui.TakeTexts(), std::vector<std::string>{UnknownPanelTypeText(kSampleTextPanel, type).str()});
    }
}

TEST_F(PlainvalePlugin, AClampMadeOnOpeningIsReportedToTheHost)
{
    // A text of size 2 needs two columns and two rows. At (39, 3) it reaches one too far each way
    // and is moved to (38, 2), which is reported once. Placed at (38, 2) from the start it fits,
    // so nothing is reported. In a read-only window (39, 3) stays in the record.
    const struct {
        WORD x, y;
        bool readOnly;
        WORD shownX, shownY;
        int modified;
    } cases[] = {
        {39, 3, false, 38, 2, 1},
        {38, 2, false, 38, 2, 0},
        {39, 3, true, 39, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readOnly ? "read-only" : "editable");
        CKSScreenRec* screen = EmptyScreen(3);
        auto* big = new CTextObjDataEx("BIG", c.x, c.y, 2);
        screen->m_Objects.AddTail(new CTextObjDataEx("Fits", 0, 0, 2));
        screen->m_Objects.AddTail(big);
        CZELSimple& record = Record(screen, 3, c.readOnly);
        // Cleared before the window opens, not after, because the notice being counted is sent
        // while it opens.
        host->ClearLog();
        CMDIChildWnd* frame = host->OpenWindow(record);
        ASSERT_NE(frame, nullptr);
        CScriptedHost::ProcessEvents();
        EXPECT_EQ(big->m_wX, c.shownX);
        EXPECT_EQ(big->m_wY, c.shownY);
        EXPECT_EQ(host->CountOf(APPN_MODIFIED), c.modified) << c.x << "," << c.y;
        frame->CloseFrame();
        CScriptedHost::ProcessEvents();
    }
}

// A screen whose sections run past one page prints on as many pages as its lines
// need: every point's line is in the PDF.
TEST_F(PlainvalePlugin, PrintedSectionsRunOnToFurtherPages)
{
    // The shell prints the path of each tool it finds and nothing for one it lacks, so looking for
    // both names in the output tells whether the PDF can be examined. If not, the test is skipped
    // and does not fail.
    const std::string tools = kstest::CommandOutput("command -v pdfinfo; command -v pdftotext");
    if (tools.find("pdfinfo") == std::string::npos || tools.find("pdftotext") == std::string::npos)
        GTEST_SKIP() << "poppler-utils is not installed";
    CKSScreenRec* screen = EmptyScreen(4);
    constexpr int kPoints = 150;
    for (int i = 1; i <= kPoints; ++i) {
        CString tag;
        // The zeros in front keep the names apart in the search below: without them "Point_1"
        // would be found inside "Point_10", and a missing line would go unnoticed.
        tag.Format("Point_%03d", i);
        screen->m_Objects.AddTail(new CTagObjData(CTagObjData::eValue, tag, 0, 0, 5));
    }
    const std::string pdf = std::string(KS_TEST_BINARY_DIR) + "/screenshots/Plainvale_long_page.pdf";
    // Clears away the file of an earlier run, so that the checks cannot pass on old output.
    std::filesystem::remove(pdf);
    CString error;
    ASSERT_TRUE(PrintScreenToPdf(s_db, *screen, EScreenType::eText40x8, pdf.c_str(), error)) << error.GetString();
    const std::string info = kstest::CommandOutput("pdfinfo '" + pdf + "'");
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    // The 6 skips the characters of "Pages:", and atoi passes over the spaces before the number.
    const int pages = std::atoi(info.c_str() + at + 6);
    EXPECT_GE(pages, 3);
    const std::string text = kstest::CommandOutput("pdftotext -layout '" + pdf + "' -");
    for (int i = 1; i <= kPoints; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof tag, "Point_%03d", i);
        EXPECT_NE(text.find(tag), std::string::npos) << tag << " is missing";
    }
    EXPECT_NE(text.find("Points on Page:"), std::string::npos);
}

TEST_F(PlainvalePlugin, PrintsThePageToPdf)
{
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    CKSScreenRec* screen = SampleScreen("Main");
    CZELSimple& record = Record(screen, 4);
    CMDIChildWnd* frame = host->OpenWindow(record);
    ASSERT_NE(frame, nullptr);
    const QString pdf = QString::fromStdString(std::string(KS_TEST_BINARY_DIR) + "/screenshots/Plainvale_Main.pdf");
    QFile::remove(pdf);
    // The file name that the print command asks for, queued before the command is triggered.
    ui.QueueText(CString(pdf.toUtf8().constData()));
    host->ClearLog();
    Action(frame, 32806)->trigger();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first four bytes mark a PDF. The size check after it rules out a file that has a header
    // and next to nothing in it.
    EXPECT_TRUE(file.read(4) == "%PDF");
    EXPECT_GT(file.size(), 1000);
    EXPECT_EQ(host->CountOfMessage(PRINTPREVIEW), 1);
    EXPECT_EQ(host->Messages().back().wParam, 0u);

    // The page itself, drawn into a picture: the header, the panel face in black
    // and white (no display colours left), and the three sections.
    CLcdCtrl* lcd = Lcd(frame);
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(40);
    painter.setFont(font);
    SPanelInfo info;
    info.SetPanelType(EScreenType::eText40x8);
    PrintPage(painter, 48, *screen, info, lcd);
    // Painting has to end before the image is saved, since a QImage should not be written out
    // while a painter is still active on it.
    painter.end();
    page.save(QString::fromStdString(std::string(KS_TEST_BINARY_DIR) + "/screenshots/Plainvale_Main_page.png"));
    // A separate copy of the panel's face, onto which the control draws its present picture. The
    // conversion to black and white is then given the display rectangle, and that is the part
    // checked.
    QImage face = lcd->FaceImage().convertToFormat(QImage::Format_RGB32);
    lcd->CopyToMemDC(&face);
    const CRect display(info.m_rcDisplay);
    MakeBlackAndWhite(face, display);
    // Right and bottom lie outside a CRect, so both loops stop before them.
    for (int y = display.top; y < display.bottom; ++y)
        for (int x = display.left; x < display.right; ++x) {
            // The mask removes the top byte, which this image format fills with 0xFF. Without it
            // neither comparison could hold, not even for pure black or white. The assertion stops
            // at the first bad pixel and so avoids a flood of failures.
            const QRgb c = face.pixel(x, y) & 0xFFFFFF;
            ASSERT_TRUE(c == 0 || c == 0xFFFFFF) << x << "," << y;
        }
    const auto sections = plainvale::PrintSections(screen->m_Objects, EScreenType::eText40x8);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].lines.front(), "On Startup  : CountBatch (0)");
    EXPECT_EQ(sections[1].lines.front(), "F1 = Toggle - Point:'PumpRun' Values:0 & 1");

    // Without an editor window, as `vantrel screen print` prints a stored screen.
    CKSScreenRec* welcome = SampleScreen("Welcome", kSampleLanguagePanel, 9);
    const std::string stored = std::string(KS_TEST_BINARY_DIR) + "/screenshots/Plainvale_Welcome.pdf";
    CString error;
    // Prints from the stored screen with no window and no control given, so the function has to
    // get its own picture of the panel.
    EXPECT_TRUE(PrintScreenToPdf(s_db, *welcome, EScreenType::eText53x30, stored.c_str(), error)) << error.GetString();
    EXPECT_GT(std::filesystem::file_size(stored), 1000u);
    // The folder does not exist, so the write has to fail with false and a reason in error. Find
    // returns -1 when the text is not there, hence the comparison that follows.
    EXPECT_FALSE(PrintScreenToPdf(s_db, *welcome, EScreenType::eText53x30, "/nonexistent/folder/page.pdf", error));
    EXPECT_NE(error.Find("cannot write"), -1);
}

}  // namespace
