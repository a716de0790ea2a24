// Property editing in the graphic screen editor through the scripted sheet runner:
// the attribute commands, the object and key sheets with their copy back, the
// context menus, screen security and events read back from the screen record.
#include "VistrelHostFixture.h"

#include "EditorSheets.h"
#include "QtEditorSheets.h"

#include "propertyeditors/KeyActions.h"
#include "propertyeditors/ObjectEdit.h"
#include "propertyeditors/ScreenSettingsProps.h"
#include "propertyeditors/gui/AttrimonPages.h"
#include "screenobjects/ScreenEvents.h"
#include "sheetwork/gui/KSQtSheet.h"

#include "afx/CFile.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>

namespace {

using namespace vistreltest;
using Op = COperationObj::EOpCode;

// The nine common properties by name.
enum class P { Font, Fill, Pen, Touch, Visible, Blink, MoveX, MoveY, Rotate };
CWinElementProperty& Prop(CWinObjData& o, P p)
{
    switch (p) {
    case P::Font: return o.m_PropFont;
    case P::Fill: return o.m_PropFill;
    case P::Pen: return o.m_PropPen;
    case P::Touch: return o.m_PropTouch;
    case P::Visible: return o.m_PropVisible;
    case P::Blink: return o.m_PropBlink;
    case P::MoveX: return o.m_PropMove_X;
    case P::MoveY: return o.m_PropMove_Y;
    default: return o.m_PropRotate;
    }
}

class VistrelProperties : public VistrelPlugin {
protected:
    void SetUp() override
    {
        VistrelPlugin::SetUp();
        m_previousSheets = SetEditorSheets(&sheets);
        CVistrelPanelView::ContextMenuRunner() = [this](QMenu& menu, QPoint) {
            m_menu = Snapshot(menu);
            if (m_choose)
                if (QAction* a = menu.findChild<QAction*>(QString::number(m_choose)))
                    a->trigger();
            m_choose = 0;
        };
    }
    void TearDown() override
    {
        CVistrelPanelView::ContextMenuRunner() = [](QMenu& menu, QPoint at) { menu.exec(at); };
        VistrelPlugin::TearDown();
        SetEditorSheets(m_previousSheets);
    }

    // An editor (type 8) over a screen holding `objects`, with no callbacks logged yet.
    CVistrelFrame* Open(std::initializer_list<COperationObj*> objects, bool readOnly = false)
    {
        m_screen = m_screens.emplace_back(std::make_unique<CKSScreenRec>()).get();
        m_screen->m_TagName = "Props";
        m_screen->m_PanelName = kSampleGraphicPanel;
        m_screen->m_PanelType = 8;
        for (COperationObj* o : objects)
            m_screen->m_Objects.AddTail(o);
        CZELSimple& record = Record(m_screen, 8, 0, 0, readOnly);
        // Built here rather than by the loaded plug-in, so the runners the tests
        // install are the ones the view calls.
        auto* frame = new CVistrelFrame(0, &CScriptedHost::Callback);
        frame->PanelInfo().SetPanelType(EScreenType::eGraphic640);
        ApplyVistrelGeometry(frame->PanelInfo(), EScreenType::eGraphic640, 0, 0);
        if (CMDIChildWnd::OfferToHost(host.get(), &record, frame) != frame)
            return nullptr;
        m_frame = frame;
        m_view = frame->GetView();
        host->ClearLog();
        return frame;
    }
    void Select(CWinObjData* object)
    {
        m_view->SelectSummaryObject(object, false);
        host->ClearLog();
    }
    void Command(UINT command)
    {
        QAction* action = m_frame->Action(command);
        if (action)
            action->trigger();
        else
            m_frame->OnCommand(command);
    }
    // The client point of a display point.
    QPoint Client(int x, int y) const
    {
        const QRect d = m_view->DisplayQRect();
        return QPoint(d.left() + x, d.top() + y);
    }
    void RightPress(QPoint client)
    {
        QTest::mousePress(m_view->viewport(), Qt::RightButton, {}, client);
        QTest::mouseRelease(m_view->viewport(), Qt::RightButton, {}, client);
        CScriptedHost::ProcessEvents();
    }
    int Modified() const { return host->CountOf(kModified); }
    // The runtime class names of the open modeless sheet's objects.
    std::vector<std::string> SheetPages() const
    {
        std::vector<std::string> names;
        if (CEditorPropertyArray* objects = sheets.ModelessObjects())
            for (INT_PTR i = 0; i < objects->GetSize(); ++i)
                names.emplace_back(objects->GetAt(i)->GetRuntimeClass()->m_lpszClassName);
        return names;
    }
    template <class T>
    T* SheetObject(int index) const
    {
        CEditorPropertyArray* objects = sheets.ModelessObjects();
        return objects && index < objects->GetSize() ? dynamic_cast<T*>(objects->GetAt(index)) : nullptr;
    }
    std::string LastCaption() const { return sheets.Captions().empty() ? "" : sheets.Captions().back(); }

    // A menu as lines "id:enabled", submenus inline, separators "-".
    static std::vector<std::string> Snapshot(QMenu& menu)
    {
        std::vector<std::string> lines{menu.objectName().toStdString()};
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                if (a->isSeparator())
                    lines.emplace_back("-");
                else if (a->menu())
                    lines.push_back("[" + a->text().toStdString() + "]"), walk(a->menu());
                else
                    lines.push_back(a->objectName().toStdString() + (a->isEnabled() ? "" : ":off"));
            }
        };
        walk(&menu);
        return lines;
    }

    static CWinObjRect* Rect(WORD x, WORD y, bool fill)
    {
        auto* rect = new CWinObjRect(x, y);
        rect->m_PropRect.m_wWidth = 40;
        rect->m_PropRect.m_wHeight = 30;
        rect->m_PropFill.m_bUsed = fill;
        rect->m_PropFill.m_ColourA = RGB(200, 40, 40);
        rect->m_PropPen.m_bUsed = false;
        return rect;
    }

    CScriptedSheetRunner sheets;
    CEditorSheetRunner* m_previousSheets = nullptr;
    CKSScreenRec* m_screen = nullptr;
    CVistrelFrame* m_frame = nullptr;
    CVistrelPanelView* m_view = nullptr;
    std::vector<std::string> m_menu;
    UINT m_choose = 0;
};

// Each attribute command adds its property through a one-page wizard, tells the
// host at once and opens the object's sheet at the new page.
TEST_F(VistrelProperties, AttributeCommandsAddTheirPropertyAndNotifyTheHost)
{
    const struct {
        UINT command;
        bool button;  // on a button (which offers a font), else on a rectangle
        P prop;
        const char* caption;
        const char* sheet;
        UINT page;
    } cases[] = {
        {32821, false, P::Touch, "Touch Properties", "Rectangle / Square Properties", 2},
        {32822, true, P::Font, "Font Properties", "Button Properties", 1},
        {32823, false, P::Fill, "Colour Properties", "Rectangle / Square Properties", 1},
        {32824, false, P::Pen, "Line Properties", "Rectangle / Square Properties", 2},
        {32825, false, P::Visible, "Visible Properties", "Rectangle / Square Properties", 2},
        {32826, false, P::Blink, "Blink Properties", "Rectangle / Square Properties", 2},
        {32888, false, P::MoveX, "Move X", "Rectangle / Square Properties", 2},
        {32889, false, P::MoveY, "Move Y", "Rectangle / Square Properties", 2},
        {32891, false, P::Rotate, "Rotate", "Rectangle / Square Properties", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        CWinObjData* object =
            c.button ? static_cast<CWinObjData*>(new CWinObjButton(30, 30)) : Rect(30, 30, c.command != 32823);
        if (c.button)
            static_cast<CWinObjButton*>(object)->m_PropButton.m_wWidth = 60;
        ASSERT_NE(Open({object}), nullptr);
        Select(object);
        CWinElementProperty& prop = Prop(*object, c.prop);
        ASSERT_FALSE(prop.m_bUsed);
        // Cancel changes nothing and tells nobody.
        sheets.Expect(ESheetResult::Cancel);
        Command(c.command);
        EXPECT_FALSE(prop.m_bUsed);
        EXPECT_EQ(Modified(), 0);
        EXPECT_FALSE(m_view->IsSheetOpen());

        sheets.Expect(ESheetResult::Finish);
        Command(c.command);
        EXPECT_TRUE(prop.m_bUsed);
        EXPECT_TRUE(prop.m_bEnabled);
        EXPECT_EQ(Modified(), 1);  // before any apply of the sheet that follows
        EXPECT_TRUE(m_view->IsSheetOpen());
        const auto& captions = sheets.Captions();
        ASSERT_GE(captions.size(), 2u);
        EXPECT_EQ(captions[captions.size() - 2], c.caption);
        EXPECT_EQ(captions.back(), c.sheet);
        EXPECT_EQ(sheets.StartPages().back(), c.page);
        // The attribute bar shows the new property.
        EXPECT_TRUE(m_frame->Action(c.command)->isChecked());
        // A second time the property is used already: nothing happens.
        const size_t shown = captions.size();
        Command(c.command);
        EXPECT_EQ(sheets.Captions().size(), shown);
        sheets.CloseModeless();
        for (QMdiSubWindow* sub : host->Area()->subWindowList())
            sub->close();
        CScriptedHost::ProcessEvents();
    }
}

TEST_F(VistrelProperties, AttributeEdgeCases)
{
    CWinObjRect* filled = Rect(10, 10, true);
    auto* ellipse = new CWinObjEllipse(100, 100);
    ellipse->m_PropEllipse.m_wWidth = ellipse->m_PropEllipse.m_wHeight = 30;
    auto* alarm = new CWinObjAlarm(200, 200);
    alarm->m_PropPen.m_bUsed = true;
    ASSERT_NE(Open({filled, ellipse, alarm}), nullptr);

    // A rectangle that uses a fill: Colour does nothing; its button is pressed.
    Select(filled);
    EXPECT_TRUE(m_frame->Action(32823)->isChecked());
    Command(32823);
    EXPECT_TRUE(sheets.Captions().empty());
    EXPECT_EQ(Modified(), 0);
    EXPECT_TRUE(m_frame->Action(32823)->isChecked());

    // A pen for a rectangle offers 3D, for an ellipse not; neither offers "No Line".
    bool allow3D = false, noLine = true;
    auto readPen = [&](CEditorPropertyArray& objects) {
        auto* pen = dynamic_cast<CPropPen*>(objects[0]);
        ASSERT_NE(pen, nullptr);
        allow3D = pen->m_bAllow3D;
        noLine = pen->m_bOfferNoLine;
    };
    sheets.Expect(ESheetResult::Cancel, readPen);
    Command(32824);
    EXPECT_TRUE(allow3D);
    EXPECT_FALSE(noLine);
    Select(ellipse);
    sheets.Expect(ESheetResult::Cancel, readPen);
    Command(32824);
    EXPECT_FALSE(allow3D);
    EXPECT_FALSE(noLine);

    // Visible added to an object that uses a font and a pen: own 0, font 1, pen 2, visible 3.
    Select(alarm);
    sheets.Expect(ESheetResult::Finish, [](CEditorPropertyArray& objects) {
        static_cast<CPropVisible*>(objects[0])->m_Value.m_bRequired = true;
    });
    Command(32825);
    EXPECT_EQ(sheets.StartPages().back(), 3u);
    EXPECT_EQ(SheetPages(), (std::vector<std::string>{"CPropAlarm", "CPropFont", "CPropPen", "CPropVisible"}));
    // The page's required flag is kept; used and enabled are set.
    EXPECT_TRUE(alarm->m_PropVisible.m_bRequired);
    sheets.CloseModeless();

    // Nothing without a selection, nothing while a display mode is on.
    const size_t shown = sheets.Captions().size();
    m_view->SelectObject(nullptr);
    Command(32826);
    Select(ellipse);
    Command(32896);  // show movement
    m_view->OnAttribute(32826);
    Command(32896);
    EXPECT_EQ(sheets.Captions().size(), shown);
    EXPECT_FALSE(ellipse->m_PropBlink.m_bUsed);
}

TEST_F(VistrelProperties, PageIndexOfCountsTheUsedPropertiesInSheetOrder)
{
    auto* alarm = new CWinObjAlarm(10, 10);  // font used; fill, pen, touch, visible, blink offered
    alarm->m_PropPen.m_bUsed = true;
    alarm->m_PropBlink.m_bUsed = true;
    ASSERT_NE(Open({alarm}), nullptr);
    EXPECT_EQ(m_view->PageIndexOf(&alarm->m_PropFont), 0);  // nothing selected yet
    Select(alarm);
    const struct {
        CWinElementProperty* prop;
        int page;
    } cases[] = {
        {&alarm->m_PropFont, 1}, {&alarm->m_PropPen, 2},   {&alarm->m_PropBlink, 3},
        // Not used: the last page.
        {&alarm->m_PropFill, 3}, {&alarm->m_PropRotate, 3}, {nullptr, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_view->PageIndexOf(c.prop), c.page);
    // The context menu's entries open the sheet at that page.
    m_view->m_nEditKind = static_cast<int>(Op::eWinAlarm);
    for (UINT command : {32877u, 32879u, 32882u}) {
        m_view->OnPropertyPage(command);
        EXPECT_EQ(sheets.StartPages().back(), command == 32877 ? 1u : command == 32879 ? 2u : 3u);
    }
}

// The sheet of every kind: its caption, its pages in order, and whether editing it
// makes the kind's template the defaults of the next insert.
TEST_F(VistrelProperties, SheetOfEachKind)
{
    auto used = [](CWinObjData* o, std::initializer_list<P> props) {
        for (P p : props)
            Prop(*o, p).m_bUsed = Prop(*o, p).m_bEnabled = true;
        return o;
    };
    const struct {
        CWinObjData* object;
        const char* caption;
        std::vector<std::string> pages;
        bool remembers;
    } cases[] = {
        {new CWinObjStaticText(0, 0), "Static Text Properties", {"CPropStaticText", "CPropFont", "CPropFill"}, true},
        {used(new CWinObjPointInfo(0, 0), {P::Blink}), "Point Information Properties",
         {"CPropPointInfo", "CPropFont", "CPropFill", "CPropBlink"}, true},
        {used(new CWinObjBitmap(0, 0), {P::Touch}), "Bitmap Properties", {"CPropBitmap", "CPropTouch"}, false},
        {new CWinObjTrend(0, 0), "Trend Properties", {"CPropTrend", "CPropPen"}, false},
        {new CWinObjMeter(0, 0), "Meter Properties", {"CPropMeter", "CPropFont"}, false},
        {used(new CWinObjButton(0, 0), {P::Fill}), "Button Properties", {"CPropButton", "CPropFill", "CPropTouch"},
         true},
        {used(new CWinObjAlarm(0, 0), {P::Fill, P::Pen}), "Alarm / Event Properties",
         {"CPropAlarm", "CPropFont", "CPropFill", "CPropPen"}, true},
        {used(new CWinObjBarGraph(0, 0), {P::Fill, P::Visible}), "Bar Graph Properties",
         {"CPropBarGraph", "CPropFill", "CPropVisible"}, true},
        {used(new CWinObjShape(0, 0), {P::Pen, P::Rotate}), "Shape Properties",
         {"CPropShape", "CPropFill", "CPropPen", "CPropRotate"}, true},
        {used(new CWinObjLine(0, 0), {P::MoveX, P::MoveY}), "Line Properties",
         {"CPropLine", "CPropPen", "CPropMoveX", "CPropMoveY"}, true},
        {used(new CWinObjRect(0, 0), {P::Fill, P::Pen, P::Touch, P::Visible, P::Blink,
                                      P::MoveX, P::MoveY, P::Rotate}),
         "Rectangle / Square Properties",
         {"CPropRect", "CPropFill", "CPropPen", "CPropTouch", "CPropVisible", "CPropBlink", "CPropMoveX", "CPropMoveY",
          "CPropRotate"},
         true},
        {new CWinObjEllipse(0, 0), "Ellipse / Circle Properties", {"CPropEllipse"}, true},
        {new CWinObjDyn2Bitmap(0, 0), "2 State Dynamic Bitmap", {"CPropDyn2Bitmap"}, false},
        {new CWinObjDyn16Bitmap(0, 0), "16 State Dynamic Bitmap", {"CPropDyn16Bitmap"}, false},
        {new CWinObjThumbnail(0, 0), "Thumbnail", {"CPropThumbnail"}, false},
        {new CWinObjWebBrowser(0, 0), "Web Browser", {"CPropWebBrowser"}, false},
        {used(new CWinObjArc(0, 0), {P::Pen}), "Arc", {"CPropArc", "CPropPen"}, true},
    };
    CVistrelFrame* frame = Open({});
    ASSERT_NE(frame, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        m_screen->m_Objects.AddTail(c.object);
        m_view->SelectSummaryObject(c.object, true);
        EXPECT_EQ(LastCaption(), c.caption);
        EXPECT_EQ(SheetPages(), c.pages);
        EXPECT_EQ(sheets.StartPages().back(), 0u);
        EXPECT_EQ(m_view->IsTemplateUsed(c.object->m_eOpCode), c.remembers);
        sheets.CloseModeless();
    }
}

// Applying the sheet copies the kind's own property and the common ones into the
// object; the applied values become the next insert's defaults.
TEST_F(VistrelProperties, ApplyCopiesBackIntoTheObject)
{
    auto* text = new CWinObjStaticText(20, 30);
    text->m_PropStaticText.m_strText = "Before";
    text->m_PropFont.m_nHeight = 12;
    CWinObjRect* rect = Rect(200, 100, true);
    auto* bitmap = new CWinObjBitmap(300, 300);
    ASSERT_NE(Open({text, rect, bitmap}), nullptr);
    Select(text);
    m_view->m_nEditKind = static_cast<int>(Op::eWinStaticText);
    Command(32856);
    ASSERT_EQ(LastCaption(), "Static Text Properties");
    // The sheet edits copies: the object stays until the apply.
    SheetObject<CPropStaticText>(0)->m_Value.m_strText = "After";
    EXPECT_EQ(text->m_PropStaticText.m_strText, "Before");
    ASSERT_TRUE(sheets.ApplyModeless([](CEditorPropertyArray& objects) {
        static_cast<CPropFont*>(objects[1])->m_Value.m_nHeight = 24;
        static_cast<CPropFont*>(objects[1])->m_Value.m_bBold = true;
        static_cast<CPropFill*>(objects[2])->m_Value.m_ColourA = RGB(1, 2, 3);
    }));
    EXPECT_EQ(text->m_PropStaticText.m_strText, "After");
    EXPECT_EQ(text->m_PropFont.m_nHeight, 24);
    EXPECT_TRUE(text->m_PropFont.m_bBold);
    EXPECT_EQ(text->m_PropFill.m_ColourA, RGB(1, 2, 3));
    EXPECT_EQ(Modified(), 1);
    m_frame->OnCommand(32851);  // the summary, filled when shown
    EXPECT_EQ(SummaryRows(m_frame)[0], "(20, 30) | After");
    // The next static text starts with this font and fill.
    CWinObjData* model = m_view->Template(Op::eWinStaticText);
    EXPECT_TRUE(m_view->IsTemplateUsed(Op::eWinStaticText));
    EXPECT_EQ(model->m_PropFont.m_nHeight, 24);
    EXPECT_EQ(model->m_PropFill.m_ColourA, RGB(1, 2, 3));

    // The sheet follows a click on another object.
    const QRect d = m_view->DisplayQRect();
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, QPoint(d.left() + 210, d.top() + 110));
    EXPECT_EQ(m_view->GetSelected(), rect);
    EXPECT_EQ(LastCaption(), "Rectangle / Square Properties");
    ASSERT_TRUE(sheets.ApplyModeless([](CEditorPropertyArray& objects) {
        static_cast<CPropRect*>(objects[0])->m_Value.m_wWidth = 77;
    }));
    EXPECT_EQ(rect->m_PropRect.m_wWidth, 77);
    EXPECT_EQ(text->m_PropStaticText.m_strText, "After");

    // A bitmap's sheet does not make the bitmap the next insert's defaults.
    m_view->SelectSummaryObject(bitmap, true);
    EXPECT_EQ(LastCaption(), "Bitmap Properties");
    EXPECT_FALSE(m_view->IsTemplateUsed(Op::eWinBitmap));

    // Closing without applying sends only the close.
    host->ClearLog();
    sheets.CloseModeless();
    EXPECT_EQ(host->CallbackCodes(), std::vector<int>{APPN_SHEETCLOSED});
}

// The sheet's apply goes to what it was opened for, even after a right press on a
// key set the edit kind to a key without opening the key's sheet.
TEST_F(VistrelProperties, ApplyGoesToTheSheetsOwnKind)
{
    CWinObjRect* rect = Rect(20, 20, true);
    auto* key = new CFNGotoScreen(CFunctionKey::eF1, "Plant");
    ASSERT_NE(Open({rect, key}), nullptr);
    m_view->SelectSummaryObject(rect, true);
    m_view->m_nEditKind = 9;
    m_view->SetKeyIndex(0);
    ASSERT_TRUE(sheets.ApplyModeless([](CEditorPropertyArray& objects) {
        static_cast<CPropRect*>(objects[0])->m_Value.m_wHeight = 55;
    }));
    EXPECT_EQ(rect->m_PropRect.m_wHeight, 55);
    ASSERT_EQ(m_screen->m_Objects.GetCount(), 2);
    EXPECT_EQ(m_screen->m_Objects.GetTail(), key);
}

TEST_F(VistrelProperties, FunctionKeySheet)
{
    auto* f3 = new CFNGotoScreen(CFunctionKey::eF3, "Plant");
    auto* f4 = new CFNRunScript(CFunctionKey::eF4, "Scale", "");
    ASSERT_NE(Open({f3, f4}), nullptr);
    m_view->m_nEditKind = 9;
    m_view->SetKeyIndex(2);
    Command(32856);
    EXPECT_EQ(LastCaption(), "F3 Key Assignment");
    auto* action = SheetObject<CFKeyProp1>(0);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(SheetPages().size(), 1u);
    EXPECT_EQ(action->m_eKey, CFunctionKey::eF3);
    EXPECT_EQ(action->m_pOperation, f3);
    EXPECT_EQ(action->m_strPanel, kSampleGraphicPanel);
    EXPECT_EQ(action->m_pDatabase, s_db);
    EXPECT_EQ(action->m_pContext, m_view);
    EXPECT_NE(action->m_pCreator, nullptr);

    // An applied action replaces the key's operation in its place.
    auto* replacement = new CFNRunScript(CFunctionKey::eF3, "Reset", "1");
    ASSERT_TRUE(sheets.ApplyModeless([&](CEditorPropertyArray&) { action->m_pResult = replacement; }));
    EXPECT_EQ(m_screen->m_Objects.GetHead(), replacement);
    EXPECT_EQ(m_screen->m_Objects.GetCount(), 2);
    EXPECT_EQ(action->m_pResult, nullptr);
    EXPECT_EQ(action->m_pOperation, replacement);
    EXPECT_EQ(Modified(), 1);
    // "Unassigned" removes it, from the screen and from the summary's key tab.
    ASSERT_TRUE(sheets.ApplyModeless());
    EXPECT_EQ(m_screen->m_Objects.GetCount(), 1);
    EXPECT_EQ(m_screen->m_Objects.GetHead(), f4);
    EXPECT_EQ(action->m_pOperation, nullptr);
    sheets.CloseModeless();

    // ClearFunctionKey removes the current key's operation.
    m_view->SetKeyIndex(3);
    host->ClearLog();
    m_view->ClearFunctionKey();
    EXPECT_EQ(m_screen->m_Objects.GetCount(), 0);
    EXPECT_EQ(Modified(), 1);
}

TEST_F(VistrelProperties, ContextMenusAndTheirEnabling)
{
    CWinObjRect* rect = Rect(20, 20, true);
    auto* bitmap = new CWinObjBitmap(200, 20);
    bitmap->m_PropBitmap.m_nWidth = bitmap->m_PropBitmap.m_nHeight = 30;
    bitmap->m_PropTouch.m_bUsed = true;
    auto* thumbnail = new CWinObjThumbnail(300, 200);
    ASSERT_NE(Open({rect, bitmap, thumbnail}), nullptr);
    CScriptedHost::ProcessEvents();

    const std::vector<std::string> order = {"[Order]", "32863", "32864", "32861", "32862", "[Properties ]", "32856"};
    auto item = [&](std::vector<std::string> properties, bool resetSize) {
        std::vector<std::string> lines{"1036"};
        lines.insert(lines.end(), order.begin(), order.end());
        lines.insert(lines.end(), properties.begin(), properties.end());
        for (const char* tail : {"-", resetSize ? "32910" : "32910:off", "-", "32855", "32907", "32911"})
            lines.emplace_back(tail);
        return lines;
    };
    // A right press on the rectangle (fill used): Colour only, no Reset Size.
    RightPress(Client(30, 30));
    EXPECT_EQ(m_view->GetSelected(), rect);
    EXPECT_EQ(m_menu, item({"32877:off", "32878", "32879:off", "32880:off", "32881:off", "32882:off", "-", "32892:off",
                            "32893:off", "32895:off"},
                           false));
    // On the bitmap (from the summary: without a picture it covers nothing to press on):
    // Touch and Reset Size.
    m_view->SelectSummaryObject(bitmap, false);
    m_view->ShowContextMenu();
    EXPECT_EQ(m_menu, item({"32877:off", "32878:off", "32879:off", "32880", "32881:off", "32882:off", "-", "32892:off",
                            "32893:off", "32895:off"},
                           true));
    // A thumbnail is not one of the menu's kinds: every property entry is greyed.
    m_view->SelectSummaryObject(thumbnail, false);
    m_view->ShowContextMenu();
    EXPECT_EQ(m_menu, item({"32877:off", "32878:off", "32879:off", "32880:off", "32881:off", "32882:off", "-",
                            "32892:off", "32893:off", "32895:off"},
                           false));

    // A right press on a key of the face: menu 1044; its Properties opens the key's sheet.
    const CRect key = m_frame->PanelInfo().m_arrKeyRects[1];
    const QPoint onKey(key.CenterPoint().x, key.CenterPoint().y);
    QMouseEvent move(QEvent::MouseMove, onKey, m_view->viewport()->mapToGlobal(onKey), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(m_view->viewport(), &move);
    ASSERT_EQ(m_view->GetHotKey(), 2);
    m_choose = 32856;
    RightPress(onKey);
    EXPECT_EQ(m_menu, (std::vector<std::string>{"1044", "32856"}));
    EXPECT_EQ(LastCaption(), "F2 Key Assignment");
    sheets.CloseModeless();

    // Choosing "Colour" on the rectangle opens its sheet at the fill's page.
    m_choose = 32878;
    RightPress(Client(30, 30));
    EXPECT_EQ(LastCaption(), "Rectangle / Square Properties");
    EXPECT_EQ(sheets.StartPages().back(), 1u);
    sheets.CloseModeless();
    // "Reset Size" on the bitmap goes to the view's command.
    m_choose = 32910;
    m_view->SelectSummaryObject(bitmap, false);
    m_view->ShowContextMenu();
    EXPECT_EQ(bitmap->m_PropBitmap.m_nWidth, 0);

    // The summary's right click selects its row's object and shows the item menu.
    m_menu.clear();
    m_frame->OnCommand(32851);
    QTreeWidget* list = SummaryList(m_frame);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    emit list->customContextMenuRequested(list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_EQ(m_view->GetSelected(), rect);
    ASSERT_FALSE(m_menu.empty());
    EXPECT_EQ(m_menu[0], "1036");
    EXPECT_EQ(m_menu[9], "32878");
    // Below the last row: nothing.
    m_menu.clear();
    emit list->customContextMenuRequested(QPoint(5, list->viewport()->height() - 2));
    EXPECT_TRUE(m_menu.empty());
}

// Counts, and swallows, the context-menu events that reach a widget.
class ContextMenuCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ContextMenu)
            return false;
        ++count;
        return true;
    }
};

// The press that shows the view's menu keeps the frame's menu away; a press on
// empty display area leaves the event to the frame.
TEST_F(VistrelProperties, ViewMenuOrFrameMenu)
{
    ASSERT_NE(Open({Rect(20, 20, true)}), nullptr);
    ContextMenuCounter frameMenus;
    m_frame->installEventFilter(&frameMenus);
    auto rightClick = [&](QPoint client) {
        // As the window system delivers it: the press, then the menu event, then the rest.
        QTest::mousePress(m_view->viewport(), Qt::RightButton, {}, client);
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, client, m_view->viewport()->mapToGlobal(client));
        QApplication::sendEvent(m_view->viewport(), &menuEvent);
        QTest::mouseRelease(m_view->viewport(), Qt::RightButton, {}, client);
        CScriptedHost::ProcessEvents();
    };
    rightClick(Client(30, 30));
    EXPECT_EQ(frameMenus.count, 0);
    EXPECT_EQ(m_menu.front(), "1036");
    m_menu.clear();
    rightClick(Client(400, 400));
    EXPECT_EQ(frameMenus.count, 1);
    EXPECT_TRUE(m_menu.empty());
    m_frame->removeEventFilter(&frameMenus);
}

TEST_F(VistrelProperties, DoubleClickAndSummaryOpenTheSheet)
{
    CWinObjRect* rect = Rect(20, 20, true);
    auto* ellipse = new CWinObjEllipse(150, 150);
    ellipse->m_PropEllipse.m_wWidth = ellipse->m_PropEllipse.m_wHeight = 30;
    ASSERT_NE(Open({rect, ellipse}), nullptr);
    const QPoint p = Client(30, 30);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, p);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, p, m_view->viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(m_view->viewport(), &dbl);
    EXPECT_EQ(LastCaption(), "Rectangle / Square Properties");
    sheets.CloseModeless();
    // The summary's index opens the sheet when asked to, not otherwise.
    const size_t shown = sheets.Captions().size();
    m_view->SelectByIndex(1, false);
    EXPECT_EQ(m_view->GetSelected(), ellipse);
    EXPECT_EQ(sheets.Captions().size(), shown);
    m_view->SelectByIndex(0, true);
    EXPECT_EQ(m_view->GetSelected(), rect);
    EXPECT_EQ(LastCaption(), "Rectangle / Square Properties");
    // With the sheet open a summary selection re-targets it.
    m_view->SelectByIndex(1, false);
    EXPECT_EQ(LastCaption(), "Ellipse / Circle Properties");
    sheets.CloseModeless();
    // Past the last object nothing is selected or opened.
    m_view->SelectByIndex(5, true);
    EXPECT_EQ(m_view->GetSelected(), nullptr);
    EXPECT_FALSE(m_view->IsSheetOpen());
}

TEST_F(VistrelProperties, NoSheetInTestModeOrReadOnly)
{
    CWinObjRect* rect = Rect(20, 20, true);
    ASSERT_NE(Open({rect}), nullptr);
    Select(rect);
    m_view->m_nEditKind = static_cast<int>(Op::eWinRect);
    Command(32857);  // start test
    m_view->OnProperties();
    EXPECT_FALSE(m_view->IsSheetOpen());
    Command(32858);
    Command(32871);  // touch areas
    m_view->OnProperties();
    EXPECT_FALSE(m_view->IsSheetOpen());
    Command(32871);
    // A key kind without a key, an object kind without a selection: nothing.
    m_view->SelectObject(nullptr);
    m_view->OnProperties();
    EXPECT_FALSE(m_view->IsSheetOpen());

    // A window made read-only: no sheet, and an open sheet's apply changes nothing.
    Select(rect);
    m_view->OnProperties();
    ASSERT_TRUE(m_view->IsSheetOpen());
    host->Notify(APPC_SETACCESS, APPA_READONLY, m_frame->GetRecord());
    host->ClearLog();
    ASSERT_TRUE(sheets.ApplyModeless([](CEditorPropertyArray& objects) {
        static_cast<CPropRect*>(objects[0])->m_Value.m_wWidth = 99;
    }));
    EXPECT_EQ(rect->m_PropRect.m_wWidth, 40);
    EXPECT_EQ(Modified(), 0);
}

// Archives the screen record and reads it into a new one, as the project keeps it.
std::unique_ptr<CKSScreenRec> ThroughArchive(CKSScreenRec& screen)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        screen.Serialize(ar);
    }
    file.SeekToBegin();
    auto copy = std::make_unique<CKSScreenRec>();
    CArchive ar(&file, CArchive::load);
    copy->Serialize(ar);
    return copy;
}

TEST_F(VistrelProperties, ScreenSecurityIsWrittenIntoTheScreenRecord)
{
    ASSERT_NE(Open({Rect(20, 20, false)}), nullptr);
    m_screen->m_ScreenSecurity = 0x12;
    m_screen->m_PosX = 5;
    m_screen->m_PosY = 6;
    DWORD offered = 0;
    sheets.Expect(ESheetResult::Cancel, [&](CEditorPropertyArray& objects) {
        auto* security = dynamic_cast<CZELSecurityProp*>(objects[0]);
        ASSERT_NE(security, nullptr);
        EXPECT_EQ(security->m_dwSecurity, 0x12u);
        EXPECT_EQ(security->m_dwX, 5u);
        EXPECT_EQ(security->m_dwY, 6u);
        EXPECT_EQ(security->m_ePanelType, EScreenType::eGraphic640);
        offered = security->m_dwDriveTimeOut;
    });
    Command(32875);
    EXPECT_EQ(LastCaption(), "Screen Security Properties");
    EXPECT_EQ(offered, 30u);
    EXPECT_EQ(m_screen->m_Objects.GetCount(), 1);
    EXPECT_EQ(Modified(), 0);

    // Finish with the page's defaults: a drive-out time-out of 30 seconds is added.
    sheets.Expect(ESheetResult::Finish);
    Command(32875);
    std::unique_ptr<CKSScreenRec> stored = ThroughArchive(*m_screen);
    ASSERT_EQ(stored->m_Objects.GetCount(), 2);
    auto* timeOut = dynamic_cast<CDriveTimeOut*>(stored->m_Objects.GetHead());
    ASSERT_NE(timeOut, nullptr);
    EXPECT_EQ(timeOut->m_wSeconds, 30);
    EXPECT_EQ(Modified(), 1);

    sheets.Expect(ESheetResult::Finish, [](CEditorPropertyArray& objects) {
        auto* security = static_cast<CZELSecurityProp*>(objects[0]);
        EXPECT_EQ(security->m_dwDriveTimeOut, 30u);
        security->m_dwSecurity = 0x2345;
        security->m_dwDriveTimeOut = 120;
        security->m_dwX = 640;
        security->m_dwY = 2000;
    });
    Command(32875);
    stored = ThroughArchive(*m_screen);
    EXPECT_EQ(stored->m_ScreenSecurity, 0x2345u);
    EXPECT_EQ(stored->m_PosX, 640u);
    EXPECT_EQ(stored->m_PosY, 2000u);
    ASSERT_EQ(stored->m_Objects.GetCount(), 2);
    timeOut = dynamic_cast<CDriveTimeOut*>(stored->m_Objects.GetHead());
    ASSERT_NE(timeOut, nullptr);
    EXPECT_EQ(timeOut->m_wSeconds, 120);
}

TEST_F(VistrelProperties, ScreenEventsAreWrittenIntoTheScreenRecord)
{
    ASSERT_NE(Open({new CEVRunScript(Op::eOnExit, "Leave", "a=1"), Rect(20, 20, false)}), nullptr);
    sheets.Expect(ESheetResult::Finish, [](CEditorPropertyArray& objects) {
        auto* events = dynamic_cast<CScreenEventProp*>(objects[0]);
        ASSERT_NE(events, nullptr);
        EXPECT_EQ(events->m_PointData.panelName, kSampleGraphicPanel);
        EXPECT_EQ(events->m_PointData.screenType, EScreenType::eGraphic640);
        EXPECT_NE(events->m_PointData.protocolCreator, nullptr);
        const std::vector<std::string> shown = {events->m_strScript[0].GetString(), events->m_strScript[1].GetString(),
                                                events->m_strParameters[1].GetString(), events->m_strScript[3].GetString()};
        EXPECT_EQ(shown, (std::vector<std::string>{"", "Leave", "a=1", ""}));
        events->m_strScript[CScreenEventProp::eOnEntry] = "Arrive";
        events->m_strParameters[CScreenEventProp::eOnEntry] = "b=2";
        events->m_strScript[CScreenEventProp::eOnExit] = "";
        events->m_strScript[CScreenEventProp::ePinExpire] = "Expired";
    });
    Command(32902);
    EXPECT_EQ(LastCaption(), "Screen Event Property");
    EXPECT_EQ(Modified(), 1);
    std::unique_ptr<CKSScreenRec> stored = ThroughArchive(*m_screen);
    std::vector<std::string> scripts;
    for (POSITION pos = stored->m_Objects.GetHeadPosition(); pos;)
        if (auto* e = dynamic_cast<CEVRunScript*>(stored->m_Objects.GetNext(pos)))
            scripts.push_back(std::to_string(static_cast<int>(e->m_eOpCode)) + " " + e->m_strScript.GetString() + " " +
                              e->m_strParameters.GetString());
    EXPECT_EQ(scripts, (std::vector<std::string>{"35 Arrive b=2", "39 Expired "}));
    EXPECT_EQ(stored->m_Objects.GetCount(), 3);

    // Cancel leaves the record as it was.
    sheets.Expect(ESheetResult::Cancel, [](CEditorPropertyArray& objects) {
        static_cast<CScreenEventProp*>(objects[0])->m_strScript[0] = "Other";
    });
    Command(32902);
    EXPECT_EQ(static_cast<CEVRunScript*>(m_screen->m_Objects.GetHead())->m_strScript, "Arrive");
}

// The item menu and an object's sheet as a person sees them, with the real pages.
TEST_F(VistrelProperties, ScreenshotsOfContextMenuAndSheet)
{
    RegisterAttrimonPages();
    auto* text = new CWinObjStaticText(40, 60);
    text->m_PropStaticText.m_strText = "Pump 1";
    text->m_PropBlink.m_bUsed = true;
    ASSERT_NE(Open({text, Rect(200, 100, true)}), nullptr);
    Select(text);
    m_view->m_nEditKind = static_cast<int>(Op::eWinStaticText);
    std::unique_ptr<QMenu> menu = m_view->BuildContextMenu();
    menu->popup(QPoint(100, 100));
    QMenu* properties = menu->findChild<QMenu*>(QStringLiteral("Properties"));
    ASSERT_NE(properties, nullptr);
    menu->setActiveAction(properties->menuAction());
    properties->popup(QPoint(100 + menu->width(), 120));
    CScriptedHost::ProcessEvents();
    EXPECT_FALSE(kstest::SaveScreenshot(menu.get(), KS_TEST_BINARY_DIR, "Vistrel_contextmenu").isEmpty());
    EXPECT_FALSE(kstest::SaveScreenshot(properties, KS_TEST_BINARY_DIR, "Vistrel_contextmenu_properties").isEmpty());
    menu->close();

    CQtEditorSheetRunner qtSheets;
    SetEditorSheets(&qtSheets);
    m_view->OpenProperties(m_view->PageIndexOf(&text->m_PropBlink));
    ASSERT_TRUE(m_view->IsSheetOpen());
    CKSQtSheet* sheet = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<CKSQtSheet*>(w); s && s->isVisible())
            sheet = s;
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), "Static Text Properties");
    EXPECT_FALSE(kstest::SaveScreenshot(sheet, KS_TEST_BINARY_DIR, "Vistrel_propertysheet").isEmpty());

    // Typed into the real text page and applied: the object on the screen changes.
    // (The blink page would refuse the apply without its point: this sheet goes without.)
    text->m_PropBlink.m_bUsed = false;
    m_view->OpenProperties(0);
    sheet = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<CKSQtSheet*>(w); s && s->isVisible())
            sheet = s;
    ASSERT_NE(sheet, nullptr);
    QLineEdit* edit = nullptr;
    for (QLineEdit* e : sheet->findChildren<QLineEdit*>())
        if (e->text() == "Pump 1")
            edit = e;
    ASSERT_NE(edit, nullptr);
    host->ClearLog();
    QTest::keyClicks(edit, " on");
    QAbstractButton* apply = sheet->GetButton(ID_APPLY_NOW);
    ASSERT_NE(apply, nullptr);
    apply->click();
    EXPECT_EQ(text->m_PropStaticText.m_strText, "Pump 1 on");
    EXPECT_EQ(Modified(), 1);
    sheet->close();
    CScriptedHost::ProcessEvents();
    EXPECT_EQ(host->CountOf(APPN_SHEETCLOSED), 1);
    CScriptedHost::ProcessEvents();
    SetEditorSheets(&sheets);
}

}  // namespace
