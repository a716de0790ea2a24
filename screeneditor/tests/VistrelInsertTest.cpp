// The insert commands of the graphic screen editor: each command's wizard through
// the scripted sheet runner (caption, pages in order, the flags and defaults they
// start with), Finish placing the object at a click, Cancel leaving everything as
// it was; and the insert flow of every kind through the real sheet, with screenshots.
#include "VistrelHostFixture.h"

#include "EditorSheets.h"
#include "QtEditorSheets.h"
#include "VistrelEditing.h"
#include "propertyeditors/ScreenObjectProps.h"
#include "propertyeditors/gui/AttrimonPages.h"
#include "sheetwork/gui/KSQtSheet.h"

#include <QLineEdit>
#include <QTreeWidget>

namespace {

using namespace vistreltest;
using EOp = COperationObj::EOpCode;

// Every stored field of an object, flags included, as bytes.
std::string ObjectBytes(CWinObjData* object)
{
    // Two objects of one kind with equal fields give equal strings here, so one comparison covers
    // everything Serialize stores, including fields no test names.
    CMemFile file;
    {
        // The archive buffers what it writes. Close pushes the rest into the file, so the buffer
        // and length read below cover the whole object.
        CArchive ar(&file, CArchive::store);
        object->Serialize(ar);
        ar.Close();
    }
    // The length is passed along because the bytes may hold zeros, which would end the string
    // early if it were built from the pointer alone.
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<size_t>(file.GetLength()));
}

// The kind's own property.
CWinElementProperty* OwnProp(CWinObjData* o)
{
    // The first cast that succeeds decides. The result points into the object itself, so it lives
    // no longer than the object does.
    if (auto* p = dynamic_cast<CWinObjStaticText*>(o))
        return &p->m_PropStaticText;
    if (auto* p = dynamic_cast<CWinObjPointInfo*>(o))
        return &p->m_PropPointInfo;
    if (auto* p = dynamic_cast<CWinObjRect*>(o))
        return &p->m_PropRect;
    if (auto* p = dynamic_cast<CWinObjEllipse*>(o))
        return &p->m_PropEllipse;
    if (auto* p = dynamic_cast<CWinObjShape*>(o))
        return &p->m_PropShape;
    if (auto* p = dynamic_cast<CWinObjArc*>(o))
        return &p->m_PropArc;
    if (auto* p = dynamic_cast<CWinObjLine*>(o))
        return &p->m_PropLine;
    if (auto* p = dynamic_cast<CWinObjBarGraph*>(o))
        return &p->m_PropBarGraph;
    if (auto* p = dynamic_cast<CWinObjButton*>(o))
        return &p->m_PropButton;
    if (auto* p = dynamic_cast<CWinObjBitmap*>(o))
        return &p->m_PropBitmap;
    if (auto* p = dynamic_cast<CWinObjDyn2Bitmap*>(o))
        return &p->m_PropDyn2Bitmap;
    if (auto* p = dynamic_cast<CWinObjDyn16Bitmap*>(o))
        return &p->m_PropDyn16Bitmap;
    if (auto* p = dynamic_cast<CWinObjTrend*>(o))
        return &p->m_PropTrend;
    if (auto* p = dynamic_cast<CWinObjAlarm*>(o))
        return &p->m_PropAlarm;
    // A kind missing from the chain gives null. The insert test asserts against that before it
    // reads the property, so a new kind in kCases needs a cast here too.
    return nullptr;
}

// Required, used, enabled as "RUE"; a lower-case letter for a flag that is off.
std::string Flags(const CWinElementProperty& p)
{
    // The order of the letters is fixed because FlagsMatch compares by position. An optional fill
    // that is switched off but may be edited reads "ruE".
    return std::string(p.m_bRequired ? "R" : "r") + (p.m_bUsed ? "U" : "u") + (p.m_bEnabled ? "E" : "e");
}

// A flag pattern as Flags writes it, '?' for a flag that may be either.
bool FlagsMatch(const CWinElementProperty& p, const char* pattern)
{
    // The pattern must have at least three characters. "?u?" accepts "ruE" and "RuE" but rejects
    // "rUE", whose second letter differs.
    const std::string actual = Flags(p);
    for (size_t i = 0; i < 3; ++i)
        if (pattern[i] != '?' && pattern[i] != actual[i])
            return false;
    return true;
}

// One row for each insert command, not for each kind: the filled and the empty rectangle are two
// commands with the same kind, and so are the two ellipses.
struct SInsertCase {
    int command;
    EOp kind;
    const char* caption;
    std::vector<std::string> pages;
    // What IsTemplateUsed must answer for the kind once its wizard has finished.
    bool remembers;
    // The template's font, fill, pen and touch after Finish ('?' either way).
    const char* font;
    const char* fill;
    const char* pen;
    const char* touch;
};

// The page order matters, since the tests take the first page as the kind's own. Commands sharing
// a kind differ in their flags: after 32811 the rectangle has an optional, used fill ("rUE"),
// after 32904 an unused one ("ruE") and a required pen. Rows whose only page is the object's own
// expect no remembered template.
const SInsertCase kCases[] = {
    {32801, EOp::eWinStaticText, "Static Text Properties", {"CPropStaticText", "CPropFont", "CPropFill"}, true, "RUE",
     "RUE", "?u?", "?u?"},
    {32802, EOp::eWinPointInfo, "Point Information Properties", {"CPropPointInfo", "CPropFont", "CPropFill"}, true,
     "RUE", "RUE", "?u?", "?u?"},
    {32811, EOp::eWinRect, "Rectangle / Square Properties", {"CPropRect", "CPropFill", "CPropPen"}, true, "?u?", "rUE",
     "rUE", "?u?"},
    {32904, EOp::eWinRect, "Rectangle / Square Properties", {"CPropRect", "CPropPen"}, true, "?u?", "ruE", "RUE",
     "?u?"},
    {32812, EOp::eWinEllipse, "Ellipse / Circle Properties", {"CPropEllipse", "CPropFill", "CPropPen"}, true, "?u?",
     "rUE", "rUE", "?u?"},
    {32905, EOp::eWinEllipse, "Ellipse / Circle Properties", {"CPropEllipse", "CPropPen"}, true, "?u?", "ruE", "RUE",
     "?u?"},
    {32809, EOp::eWinShape, "Shape Properties", {"CPropShape", "CPropFill", "CPropPen"}, true, "?u?", "RUE", "rUE",
     "?u?"},
    {32906, EOp::eWinArc, "Arc", {"CPropArc", "CPropPen"}, true, "?u?", "?u?", "RUE", "?u?"},
    {32810, EOp::eWinLine, "Line Properties", {"CPropLine", "CPropPen"}, true, "?u?", "?u?", "RUE", "?u?"},
    {32808, EOp::eWinBarGraph, "Bar Graph Properties", {"CPropBarGraph", "CPropFill"}, true, "?u?", "RUE", "?u?",
     "?u?"},
    {32806, EOp::eWinButton, "Button Properties", {"CPropButton", "CPropTouch"}, true, "?u?", "?u?", "?u?", "RUE"},
    {32803, EOp::eWinBitmap, "Bitmap Properties", {"CPropBitmap"}, false, "?u?", "?u?", "?u?", "?u?"},
    {32901, EOp::eWinDyn2Bitmap, "2 State Dynamic Bitmap", {"CPropDyn2Bitmap"}, false, "?u?", "?u?", "?u?", "?u?"},
    {32900, EOp::eWinDyn16Bitmap, "16 State Dynamic Bitmap", {"CPropDyn16Bitmap"}, false, "?u?", "?u?", "?u?", "?u?"},
    {32804, EOp::eWinTrend, "Trend Properties", {"CPropTrend", "CPropPen"}, true, "?u?", "?u?", "RUE", "?u?"},
    {32807, EOp::eWinAlarm, "Alarm / Event Properties", {"CPropAlarm", "CPropFont", "CPropFill", "CPropPen"}, true,
     "RUE", "RUE", "RUE", "?u?"},
};

// Names come from the MFC runtime class and keep the array's order, so comparing them with a row's
// pages checks both which pages the wizard has and their sequence.
std::vector<std::string> ClassNames(CEditorPropertyArray& objects)
{
    std::vector<std::string> names;
    for (INT_PTR i = 0; i < objects.GetSize(); ++i)
        names.push_back(objects[i]->GetRuntimeClass()->m_lpszClassName);
    return names;
}

// Finds the first page of the wanted type, or null when the wizard has none. The rectangle test
// relies on that null to show that the empty rectangle gets no fill page; elsewhere the callers
// read the result unchecked, so they must ask for a page the command really has.
template <class TProps>
TProps* Page(CEditorPropertyArray& objects)
{
    for (INT_PTR i = 0; i < objects.GetSize(); ++i)
        if (auto* page = dynamic_cast<TProps*>(objects[i]))
            return page;
    return nullptr;
}

// Drives the editor the way a user would, with the wizard answered by a script. Open comes first.
// Expect then queues an answer, Trigger runs the command and uses that answer up, Click places the
// object, and List or Last read the result from the screen record. Tests that need several windows
// call Close before the next Open.
class VistrelInsert : public VistrelPlugin {
protected:
    void SetUp() override
    {
        VistrelPlugin::SetUp();
        // The runner is global state. The one found here is kept so that TearDown can put it back.
        m_previous = SetEditorSheets(&m_sheets);
    }
    void TearDown() override
    {
        // The installed runner is a member of this fixture, or a local of the last test, so
        // leaving it in place would keep a pointer to an object that is gone.
        SetEditorSheets(m_previous);
        VistrelPlugin::TearDown();
    }
    // An editor over a screen of type 8 holding one rectangle, which is selected.
    CVistrelFrame* Open(bool readOnly = false, EScreenType type = EScreenType::eGraphic640)
    {
        // The vector holds the screen by unique_ptr, so this raw pointer stays valid when later
        // calls add more screens.
        m_screen = m_screens.emplace_back(std::make_unique<CKSScreenRec>()).get();
        m_screen->m_TagName = "Insert";
        m_screen->m_PanelName = kSampleGraphicPanel;
        m_screen->m_PanelType = 8;
        // The box sits at 300,300, away from the clicks that place or draw, which stay at 200 or
        // below in both directions. A click at 310,305 lands on it.
        m_box = Filled(new CWinObjRect(300, 300), 40, 20, RGB(200, 40, 40));
        m_screen->m_Objects.AddTail(m_box);
        m_record = &Record(m_screen, static_cast<int>(type), 0, 0, readOnly);
        // Built here rather than by the loaded plug-in, so the sheet runner the
        // tests install is the one the view calls.
        auto* frame = new CVistrelFrame(0, &CScriptedHost::Callback);
        // With eNone the panel keeps that type but still gets the 640 geometry. The window then
        // has a usable display area, and the missing type is the only thing that differs.
        frame->PanelInfo().SetPanelType(type);
        ApplyVistrelGeometry(frame->PanelInfo(), type == EScreenType::eNone ? EScreenType::eGraphic640 : type, 0, 0);
        // Any answer other than this frame means it was not taken up. Callers must assert on the
        // null, because m_frame and m_view would still hold what they held before.
        if (CMDIChildWnd::OfferToHost(host.get(), m_record, frame) != frame)
            return nullptr;
        m_frame = frame;
        m_view = frame->GetView();
        // Selecting the box gives every insert a selection to drop.
        m_view->SelectObject(m_box);
        // Opening may log notifications of its own. Clearing them lets a count of kModified speak
        // only for what the test does next.
        host->ClearLog();
        return frame;
    }
    void Close()
    {
        // Works with no window open too. The event loop runs before the pointers are cleared, so
        // that what the close left queued is done before another window opens.
        if (m_frame && m_frame->GetSubWindow())
            m_frame->GetSubWindow()->close();
        CScriptedHost::ProcessEvents();
        m_frame = nullptr;
        m_view = nullptr;
    }
    // Runs an insert command as its toolbar button does.
    void Trigger(int command)
    {
        // A disabled QAction ignores trigger(), which would look like a wizard that never came up,
        // so the state is asserted first. These assertions leave only this helper; the calling
        // test carries on. The wizard runs inside trigger(), so its outcome can be checked as soon
        // as this returns.
        QAction* action = Action(m_frame, command);
        ASSERT_NE(action, nullptr) << command;
        ASSERT_TRUE(action->isEnabled()) << command;
        action->trigger();
    }
    QPoint Client(int x, int y) const
    {
        // Turns screen coordinates into viewport ones: the display's origin is added and the
        // scroll position taken off. With the display starting at 80 and the view scrolled by 15,
        // x = 100 becomes 165.
        const QRect d = m_view->DisplayQRect();
        return QPoint(d.left() + x - m_view->horizontalScrollBar()->value(),
                      d.top() + y - m_view->verticalScrollBar()->value());
    }
    void Click(int x, int y)
    {
        QTest::mousePress(m_view->viewport(), Qt::LeftButton, {}, Client(x, y));
        QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, Client(x, y));
    }
    void Move(int x, int y)
    {
        // The event is sent straight to the viewport with no button held, so the view sees a plain
        // hover and the real pointer plays no part.
        const QPoint p = Client(x, y);
        QMouseEvent move(QEvent::MouseMove, p, m_view->viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(m_view->viewport(), &move);
    }
    void DoubleClick(int x, int y)
    {
        // Sends just the double-click and its release, without the ordinary press that comes
        // before it on a real mouse. Callers therefore Click the same point first.
        const QPoint p = Client(x, y);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, p, m_view->viewport()->mapToGlobal(p), Qt::LeftButton,
                        Qt::LeftButton, {});
        QApplication::sendEvent(m_view->viewport(), &dbl);
        QTest::mouseRelease(m_view->viewport(), Qt::LeftButton, {}, p);
    }
    std::vector<COperationObj*> List() const
    {
        // Keeps the order of the screen's list. Inserted objects are expected at its end, which is
        // what Last depends on.
        std::vector<COperationObj*> list;
        for (POSITION pos = m_screen->m_Objects.GetHeadPosition(); pos;)
            list.push_back(m_screen->m_Objects.GetNext(pos));
        return list;
    }
    // GetTail needs a list that is not empty; the box added by Open guarantees that. The result is
    // null if the tail is not a CWinObjData.
    CWinObjData* Last() const { return dynamic_cast<CWinObjData*>(m_screen->m_Objects.GetTail()); }
    // A wizard that ends with `result` after `set` wrote what a person would have entered.
    void Expect(ESheetResult result, CScriptedSheetRunner::Setter set = {}) { m_sheets.Expect(result, std::move(set)); }

    CScriptedSheetRunner m_sheets;
    CEditorSheetRunner* m_previous = nullptr;
    // The pointers from here on belong to the latest Open, and each new call overwrites them.
    // Close clears only the frame and the view, so the screen can still be read afterwards.
    CKSScreenRec* m_screen = nullptr;
    CWinObjRect* m_box = nullptr;
    CZELSimple* m_record = nullptr;
    CVistrelFrame* m_frame = nullptr;
    CVistrelPanelView* m_view = nullptr;
};

// Marks every value the sheet hands back, so the test can follow where each went.
void MarkAll(CEditorPropertyArray& objects)
{
    // The casts assume that every page derives from CAttrimonProperties; a page of another base
    // would make them undefined. The spare flag serves purely as a marker.
    for (INT_PTR i = 0; i < objects.GetSize(); ++i)
        static_cast<CAttrimonProperties*>(objects[i])->GetEditedValue()->m_bSpare = true;
}

// Lines and shapes need nodes to be placed whole.
void GiveNodes(CEditorPropertyArray& objects)
{
    // Pages without a node list are passed over, so this can be handed to any command. The three
    // nodes form a right angle, 30 wide and 20 high.
    for (INT_PTR i = 0; i < objects.GetSize(); ++i)
        if (auto* nodes = dynamic_cast<CWinPropNodes*>(static_cast<CAttrimonProperties*>(objects[i])->GetEditedValue())) {
            nodes->AddNode(0, 0);
            nodes->AddNode(30, 0);
            nodes->AddNode(30, 20);
        }
}

TEST_F(VistrelInsert, EveryCommandShowsItsPagesAndFinishPlacesTheObject)
{
    // Each case gets a window and screen of its own, so a leftover mode or object cannot carry
    // over to the next.
    for (const SInsertCase& c : kCases) {
        SCOPED_TRACE(c.command);
        ASSERT_NE(Open(), nullptr);
        // Filled in while the wizard runs and compared after Trigger returns. The setter captures
        // them by reference, so they have to outlive that call.
        std::vector<std::string> pages;
        std::vector<std::string> flags;
        bool ownDefaults = false;
        Expect(ESheetResult::Finish, [&](CEditorPropertyArray& objects) {
            pages = ClassNames(objects);
            for (INT_PTR i = 0; i < objects.GetSize(); ++i)
                flags.push_back(Flags(*static_cast<CAttrimonProperties*>(objects[i])->GetEditedValue()));
            // The own page starts from its property object's defaults (flags aside).
            CWinElementProperty* own = static_cast<CAttrimonProperties*>(objects[0])->GetEditedValue();
            // Read before MarkAll sets the same flag; the other way round this would be false for
            // every command.
            ownDefaults = !own->m_bSpare;
            MarkAll(objects);
            // Without nodes the shape and the line would go on to be drawn by hand and miss the
            // EditPlace expected below.
            GiveNodes(objects);
        });
        Trigger(c.command);
        EXPECT_EQ(m_sheets.Captions().back(), c.caption);
        EXPECT_EQ(pages, c.pages);
        // Every page starts as required, used and enabled, even where the template ends up
        // otherwise. For command 32811 the fill page shows "RUE" while the template's fill becomes
        // "rUE" after Finish.
        EXPECT_EQ(flags, std::vector<std::string>(c.pages.size(), "RUE"));
        EXPECT_TRUE(ownDefaults);
        // The selection was dropped before the sheet showed.
        EXPECT_EQ(m_view->GetSelected(), nullptr);
        EXPECT_EQ(m_view->GetBanding(), nullptr);

        // This is the view's own model for the kind, not a copy, so the changes made to its
        // position further down have to be undone.
        CWinObjData* model = m_view->Template(c.kind);
        EXPECT_EQ(m_view->GetPlaceKind(), c.kind);
        EXPECT_EQ(m_view->GetEditMode(), EditPlace);
        EXPECT_EQ(m_view->IsTemplateUsed(c.kind), c.remembers);
        EXPECT_PRED2(FlagsMatch, model->m_PropFont, c.font) << Flags(model->m_PropFont);
        EXPECT_PRED2(FlagsMatch, model->m_PropFill, c.fill) << Flags(model->m_PropFill);
        EXPECT_PRED2(FlagsMatch, model->m_PropPen, c.pen) << Flags(model->m_PropPen);
        EXPECT_PRED2(FlagsMatch, model->m_PropTouch, c.touch) << Flags(model->m_PropTouch);
        // The casts give the list a single element type. None of these properties has a page in
        // any wizard, so an insert must leave them switched off.
        for (CWinElementProperty* p : {static_cast<CWinElementProperty*>(&model->m_PropVisible),
                                       static_cast<CWinElementProperty*>(&model->m_PropBlink),
                                       static_cast<CWinElementProperty*>(&model->m_PropMove_X),
                                       static_cast<CWinElementProperty*>(&model->m_PropMove_Y),
                                       static_cast<CWinElementProperty*>(&model->m_PropRotate)})
            EXPECT_FALSE(p->m_bUsed);
        ASSERT_NE(OwnProp(model), nullptr);
        // The mark set on the page has arrived here, which shows that Finish copied the edited
        // value into the template.
        EXPECT_TRUE(OwnProp(model)->m_bSpare);
        EXPECT_EQ(Flags(*OwnProp(model)), "RUE");

        // The click places a copy of the template, texts standing above the pointer.
        const size_t before = List().size();
        Click(100, 120);
        ASSERT_EQ(List().size(), before + 1);
        CWinObjData* placed = Last();
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->m_eOpCode, c.kind);
        EXPECT_EQ(placed->m_wX, 100);
        // For a static text with a font height of 24, a click at y = 100 gives a top edge of 76.
        EXPECT_EQ(placed->m_wY, 120 - TextOffset(model));
        EXPECT_TRUE(OwnProp(placed)->m_bSpare);
        // The two objects should differ in position only. Lending the model the placed position
        // lets the bytes be compared whole, and the saved values are put back afterwards.
        const WORD modelX = model->m_wX, modelY = model->m_wY;
        model->m_wX = placed->m_wX;
        model->m_wY = placed->m_wY;
        EXPECT_EQ(ObjectBytes(placed), ObjectBytes(model));
        model->m_wX = modelX;
        model->m_wY = modelY;
        EXPECT_EQ(placed->m_PropFill.m_bUsed, model->m_PropFill.m_bUsed);
        EXPECT_EQ(placed->m_PropPen.m_bUsed, model->m_PropPen.m_bUsed);
        // One Finish is good for one object: after the click the view is idle again with the new
        // object selected.
        EXPECT_EQ(m_view->GetSelected(), placed);
        EXPECT_EQ(m_view->GetEditMode(), EditIdle);
        // At least one notification is required; how many the host gets is left open.
        EXPECT_GE(host->CountOf(kModified), 1);
        Close();
    }
}

TEST_F(VistrelInsert, CancelLeavesScreenTemplateAndModeAsTheyWere)
{
    ASSERT_NE(Open(), nullptr);
    // A finished insert waits for its click: Cancel of the next keeps that.
    Expect(ESheetResult::Finish);
    // This leaves a static text waiting to be placed, and every cancelled wizard in the loop has
    // to preserve that state. All the cases share this one window.
    Trigger(32801);
    ASSERT_EQ(m_view->GetEditMode(), EditPlace);
    const std::string box = ObjectBytes(m_box);
    for (const SInsertCase& c : kCases) {
        SCOPED_TRACE(c.command);
        // Even a cancelled insert drops the selection, so each round has to select the box again
        // for the null check below to mean something.
        m_view->SelectObject(m_box);
        host->ClearLog();
        CWinObjData* model = m_view->Template(c.kind);
        const std::string bytes = ObjectBytes(model);
        // Taken from the view because it is not the same for every case: the static text has
        // already been finished once, so its answer is true and must stay so.
        const bool used = m_view->IsTemplateUsed(c.kind);
        Expect(ESheetResult::Cancel, [](CEditorPropertyArray& objects) {
            MarkAll(objects);
            GiveNodes(objects);
        });
        Trigger(c.command);
        EXPECT_EQ(m_sheets.Captions().back(), c.caption);
        EXPECT_EQ(ObjectBytes(model), bytes);
        // The marks went onto the page values in the setter. Finding none here shows that the
        // pages worked on copies, which Cancel threw away.
        EXPECT_FALSE(model->m_PropFont.m_bSpare || model->m_PropFill.m_bSpare || model->m_PropPen.m_bSpare ||
                     model->m_PropTouch.m_bSpare);
        EXPECT_EQ(m_view->IsTemplateUsed(c.kind), used);
        EXPECT_EQ(m_view->GetPlaceKind(), EOp::eWinStaticText);
        EXPECT_EQ(m_view->GetEditMode(), EditPlace);
        EXPECT_EQ(m_view->GetSelected(), nullptr);
        // Only the box: nothing was placed and the waiting text has not had its click.
        EXPECT_EQ(List().size(), 1u);
        EXPECT_EQ(ObjectBytes(m_box), box);
        EXPECT_EQ(host->CountOf(kModified), 0);
    }
    // A command that failed to show its wizard would leave its answer in the queue.
    EXPECT_EQ(m_sheets.StepsLeft(), 0u);
}

TEST_F(VistrelInsert, StaticTextRemembersFontAndFillButNotItsText)
{
    ASSERT_NE(Open(), nullptr);
    // A cancelled wizard remembers nothing: the second one starts as the first.
    CWinPropFont firstFont;
    // All three answers are queued up front and used in order: a Cancel, a Finish with "Tank",
    // then a Finish with "Pump".
    Expect(ESheetResult::Cancel, [&](CEditorPropertyArray& objects) {
        firstFont = Page<CPropFont>(objects)->m_Value;
        Page<CPropFont>(objects)->m_Value.m_bBold = true;
    });
    Expect(ESheetResult::Finish, [&](CEditorPropertyArray& objects) {
        EXPECT_FALSE(Page<CPropFont>(objects)->m_Value.m_bBold);
        // The height was not altered in the cancelled wizard, so this compares two untouched
        // starting values.
        EXPECT_EQ(Page<CPropFont>(objects)->m_Value.m_nHeight, firstFont.m_nHeight);
        Page<CPropFont>(objects)->m_Value.m_bBold = true;
        Page<CPropFont>(objects)->m_Value.m_nHeight = 24;
        Page<CPropFill>(objects)->m_Value.m_ColourA = RGB(1, 2, 3);
        Page<CPropStaticText>(objects)->m_Value.m_strText = "Tank";
    });
    Expect(ESheetResult::Finish, [&](CEditorPropertyArray& objects) {
        EXPECT_TRUE(Page<CPropFont>(objects)->m_Value.m_bBold);
        EXPECT_EQ(Page<CPropFont>(objects)->m_Value.m_nHeight, 24);
        EXPECT_EQ(Page<CPropFill>(objects)->m_Value.m_ColourA, RGB(1, 2, 3));
        // Font and fill come back from the previous insert, but the text starts empty although
        // that insert had "Tank".
        EXPECT_EQ(Page<CPropStaticText>(objects)->m_Value.m_strText, "");
        Page<CPropStaticText>(objects)->m_Value.m_strText = "Pump";
    });
    Trigger(32801);
    // Checked between the two runs, because the Finish that follows marks the template as used.
    EXPECT_FALSE(m_view->IsTemplateUsed(EOp::eWinStaticText));
    Trigger(32801);
    Click(50, 100);
    auto* first = dynamic_cast<CWinObjStaticText*>(Last());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_PropStaticText.m_strText, "Tank");
    EXPECT_TRUE(first->m_PropFont.m_bBold);
    // The height of 24 entered in the wizard lifts the text above the click, to y = 76.
    EXPECT_EQ(first->m_wY, 100 - 24);
    Trigger(32801);
    Click(50, 200);
    auto* second = dynamic_cast<CWinObjStaticText*>(Last());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->m_PropStaticText.m_strText, "Pump");
    EXPECT_EQ(m_sheets.StepsLeft(), 0u);
}

TEST_F(VistrelInsert, FilledAndEmptyRectanglesShareTheirTemplate)
{
    ASSERT_NE(Open(), nullptr);
    Expect(ESheetResult::Finish, [](CEditorPropertyArray& objects) {
        // Two flags share a name here: the one in m_Value is part of the pen being edited, the
        // other belongs to the page itself.
        EXPECT_TRUE(Page<CPropPen>(objects)->m_Value.m_bAllow3D);
        EXPECT_TRUE(Page<CPropPen>(objects)->m_bOfferNoLine);
        EXPECT_TRUE(Page<CPropPen>(objects)->m_bAllow3D);
        Page<CPropPen>(objects)->m_Value.m_Colour = RGB(9, 9, 9);
        // Switched off on purpose, so that the next wizard can show it is not simply carried over
        // as the colour is.
        Page<CPropPen>(objects)->m_Value.m_bAllow3D = false;
        Page<CPropFill>(objects)->m_Value.m_ColourA = RGB(7, 7, 7);
    });
    // The empty rectangle starts with the filled one's pen, 3D forced on again.
    Expect(ESheetResult::Finish, [](CEditorPropertyArray& objects) {
        EXPECT_EQ(Page<CPropFill>(objects), nullptr);
        EXPECT_EQ(Page<CPropPen>(objects)->m_Value.m_Colour, RGB(9, 9, 9));
        EXPECT_TRUE(Page<CPropPen>(objects)->m_Value.m_bAllow3D);
        // An empty rectangle with no line would show nothing. Its pen is required, so the page
        // does not offer that choice.
        EXPECT_FALSE(Page<CPropPen>(objects)->m_bOfferNoLine);
        Page<CPropPen>(objects)->m_Value.m_Colour = RGB(5, 5, 5);
    });
    // The next filled one starts with the last fill and the empty one's pen.
    Expect(ESheetResult::Finish, [](CEditorPropertyArray& objects) {
        EXPECT_EQ(Page<CPropFill>(objects)->m_Value.m_ColourA, RGB(7, 7, 7));
        EXPECT_EQ(Page<CPropPen>(objects)->m_Value.m_Colour, RGB(5, 5, 5));
    });
    // There is no click between these two commands, so the second takes over and a single
    // rectangle is placed, the empty one.
    Trigger(32811);
    Trigger(32904);
    Click(20, 20);
    auto* empty = dynamic_cast<CWinObjRect*>(Last());
    ASSERT_NE(empty, nullptr);
    // The shared template was filled a moment ago; the empty command must switch the fill off for
    // its object.
    EXPECT_FALSE(empty->m_PropFill.m_bUsed);
    EXPECT_EQ(empty->m_PropPen.m_Colour, RGB(5, 5, 5));
    Trigger(32811);
    Click(200, 20);
    auto* filled = dynamic_cast<CWinObjRect*>(Last());
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(Flags(filled->m_PropFill), "rUE");
    // This colour was entered two wizards earlier. It outlived the empty rectangle, which turned
    // the fill off without losing its values.
    EXPECT_EQ(filled->m_PropFill.m_ColourA, RGB(7, 7, 7));
    EXPECT_EQ(m_sheets.StepsLeft(), 0u);
}

TEST_F(VistrelInsert, NoLineLeavesThePenUnused)
{
    // These are the commands with both a fill and an optional pen, so the object still shows when
    // its line is taken away.
    for (int command : {32811, 32812, 32809}) {
        SCOPED_TRACE(command);
        ASSERT_NE(Open(), nullptr);
        Expect(ESheetResult::Finish, [](CEditorPropertyArray& objects) {
            // Needed for the shape, which could not be placed with the single click below if it
            // had no nodes.
            GiveNodes(objects);
            Page<CPropPen>(objects)->m_bNoLine = true;
        });
        Trigger(command);
        Click(60, 60);
        CWinObjData* placed = Last();
        // If nothing had been placed, the last object would still be the box.
        ASSERT_NE(placed, m_box);
        // Without the choice the pen would be "rUE", so only the used flag changes.
        EXPECT_EQ(Flags(placed->m_PropPen), "ruE");
        EXPECT_TRUE(placed->m_PropFill.m_bUsed);
        Close();
    }
}

TEST_F(VistrelInsert, LogObjectAlwaysStartsWithHeight8AndRedFill)
{
    ASSERT_NE(Open(), nullptr);
    // The same expectations are queued twice. The second round is the telling one: the first
    // entered height 20 and green, yet the page must show 8 and red again.
    for (int round = 0; round < 2; ++round)
        Expect(ESheetResult::Finish, [](CEditorPropertyArray& objects) {
            EXPECT_EQ(Page<CPropFont>(objects)->m_Value.m_nHeight, 8);
            // A COLORREF keeps red in its lowest byte, so 0x0000FF is pure red.
            EXPECT_EQ(Page<CPropFill>(objects)->m_Value.m_ColourA, 0x0000FFu);
            Page<CPropFont>(objects)->m_Value.m_nHeight = 20;
            Page<CPropFont>(objects)->m_Value.m_bItalic = true;
            Page<CPropFill>(objects)->m_Value.m_ColourA = RGB(0, 255, 0);
            Page<CPropPen>(objects)->m_Value.m_nThickness = 3;
        });
    Expect(ESheetResult::Cancel, [](CEditorPropertyArray& objects) {
        // What was not forced is remembered.
        EXPECT_TRUE(Page<CPropFont>(objects)->m_Value.m_bItalic);
        EXPECT_EQ(Page<CPropPen>(objects)->m_Value.m_nThickness, 3);
        EXPECT_EQ(Page<CPropFont>(objects)->m_Value.m_nHeight, 8);
    });
    for (int round = 0; round < 3; ++round)
        Trigger(32807);
    // The forced height goes to the page and not to the template: the template still holds the 20
    // from the second Finish, and the Cancel after it changed nothing.
    EXPECT_EQ(m_view->Template(EOp::eWinAlarm)->m_PropFont.m_nHeight, 20);
    EXPECT_EQ(m_sheets.StepsLeft(), 0u);
}

TEST_F(VistrelInsert, ShapesAndLinesWithoutNodesAreDrawnNodeByNode)
{
    for (int command : {32809, 32810}) {
        SCOPED_TRACE(command);
        ASSERT_NE(Open(), nullptr);
        const EOp kind = command == 32809 ? EOp::eWinShape : EOp::eWinLine;
        // With no setter the node list stays empty, and that is what makes the view ask for the
        // first node instead of a place.
        Expect(ESheetResult::Finish);
        Trigger(command);
        EXPECT_EQ(m_view->GetEditMode(), EditFirstNode);
        EXPECT_EQ(m_view->GetPlaceKind(), kind);
        Click(10, 10);
        Click(50, 10);
        Click(50, 40);
        // Ends the drawing without adding a node: three clicks and this double-click on the last
        // point give exactly three nodes.
        DoubleClick(50, 40);
        CWinObjData* drawn = Last();
        ASSERT_EQ(drawn->m_eOpCode, kind);
        EXPECT_EQ(NodesOf(drawn)->m_wNumNodes, 3);
        EXPECT_EQ(m_view->GetEditMode(), EditIdle);

        // With nodes from the page the object is placed whole at the click.
        Expect(ESheetResult::Finish, GiveNodes);
        Trigger(command);
        EXPECT_EQ(m_view->GetEditMode(), EditPlace);
        Click(200, 200);
        CWinObjData* whole = Last();
        // Tells the new object from the drawn one, which also has three nodes.
        ASSERT_NE(whole, drawn);
        EXPECT_EQ(NodesOf(whole)->m_wNumNodes, 3);
        EXPECT_EQ(whole->m_wX, 200);
        EXPECT_EQ(whole->m_wY, 200);
        Close();
    }
}

TEST_F(VistrelInsert, AnInsertEndsTheLineBeingDrawn)
{
    for (ESheetResult result : {ESheetResult::Cancel, ESheetResult::Finish}) {
        ASSERT_NE(Open(), nullptr);
        Expect(ESheetResult::Finish);
        Trigger(32810);
        Click(10, 10);
        Click(50, 30);
        ASSERT_EQ(m_view->GetEditMode(), EditMoreNodes);
        // The line is already in the screen's list while it is being drawn, so it can be followed
        // from here on.
        CWinObjData* line = Last();
        Expect(result);
        Trigger(32801);
        // Cancel returns to idle and not to the drawing. This differs from an insert waiting for
        // its click, which a Cancel leaves waiting.
        EXPECT_EQ(m_view->GetEditMode(), result == ESheetResult::Cancel ? EditIdle : EditPlace);
        EXPECT_EQ(m_view->GetSelected(), nullptr);
        // The line keeps the two nodes it had when the command interrupted it, and stays on the
        // screen.
        EXPECT_EQ(NodesOf(line)->m_wNumNodes, 2);
        EXPECT_EQ(line->m_wX, 10);
        // The view edits again: a click selects, it adds no node to the line.
        if (result == ESheetResult::Cancel) {
            Click(310, 305);
            EXPECT_EQ(m_view->GetSelected(), m_box);
            EXPECT_EQ(NodesOf(line)->m_wNumNodes, 2);
        }
        Close();
    }
}

TEST_F(VistrelInsert, ASecondInsertBeforeTheClickReplacesTheKind)
{
    ASSERT_NE(Open(), nullptr);
    // One answer for each of the two commands below.
    Expect(ESheetResult::Finish);
    Expect(ESheetResult::Finish);
    Trigger(32801);
    Trigger(32806);
    EXPECT_EQ(m_view->GetPlaceKind(), EOp::eWinButton);
    Click(80, 80);
    EXPECT_EQ(Last()->m_eOpCode, EOp::eWinButton);
}

TEST_F(VistrelInsert, NothingHappensReadOnlyWithoutPanelTypeOrInADisplayMode)
{
    // Each window departs from an ordinary editable one in a single respect, so a failure points
    // at one condition.
    struct SWindow {
        const char* what;
        bool readOnly;
        EScreenType type;
        bool testMode;
    };
    for (const SWindow& w : {SWindow{"read-only", true, EScreenType::eGraphic640, false},
                             SWindow{"no panel type", false, EScreenType::eNone, false},
                             SWindow{"test mode", false, EScreenType::eGraphic640, true}}) {
        SCOPED_TRACE(w.what);
        ASSERT_NE(Open(w.readOnly, w.type), nullptr);
        if (w.testMode)
            m_view->OnStartTest();
        // Should a sheet open in spite of everything, it would finish and add nodes, and the
        // checks below would show it.
        m_sheets.Expect(ESheetResult::Finish, GiveNodes);
        const size_t captions = m_sheets.Captions().size();
        // The view is called directly because a disabled action would never reach it. True means
        // that the command was recognised, not that it did anything.
        for (const SInsertCase& c : kCases)
            EXPECT_TRUE(m_view->OnInsertCommand(static_cast<UINT>(c.command)));
        EXPECT_EQ(m_sheets.Captions().size(), captions);
        EXPECT_EQ(m_view->GetEditMode(), EditIdle);
        EXPECT_EQ(List().size(), 1u);
        EXPECT_EQ(host->CountOf(kModified), 0);
        if (w.testMode) {
            // Brings the actions up to date with the test mode before their state is read.
            m_frame->UpdateCommandUI();
            for (const SInsertCase& c : kCases)
                EXPECT_FALSE(Action(m_frame, c.command)->isEnabled()) << c.command;
            m_view->OnStopTest();
        }
        // Drops the unused answer so that it cannot reach the next window. Assigning keeps the
        // object's address, so the installed runner pointer still holds.
        m_sheets = CScriptedSheetRunner();
        Close();
    }
    // Meters, thumbnails and web browsers have no insert command.
    ASSERT_NE(Open(), nullptr);
    // The window is editable here, so false says that the command is not one of the insert
    // commands, rather than that it was blocked.
    for (UINT command : {32805u, 32898u, 32899u, 32855u})
        EXPECT_FALSE(m_view->OnInsertCommand(command)) << command;
}

// ---- The real sheets -----------------------------------------------------------------

struct SSheetFlow {
    int command;
    // Labels the failure trace and becomes part of the screenshot file names, so it has to be
    // unique and fit for a file name.
    const char* name;
    // Typed on the first page: control id and text.
    std::vector<std::pair<UINT, const char*>> typed;
    // A 16-state image's row to fill with the typed name.
    bool addRow;
};

// The ids are looked up as the object names of line edits. Rows with nothing typed finish on the
// defaults; the shape and the line then have no nodes and are drawn by hand afterwards.
const SSheetFlow kFlows[] = {
    {32801, "static_text", {{1017, "Tank level"}}, false},
    {32802, "point_info", {{1103, "Flow"}}, false},
    {32811, "rect", {}, false},
    {32904, "empty_rect", {}, false},
    {32812, "ellipse", {}, false},
    {32905, "empty_ellipse", {}, false},
    {32809, "shape", {}, false},
    {32906, "arc", {}, false},
    {32810, "line", {}, false},
    {32808, "bar_graph", {{1124, "Flow"}}, false},
    {32806, "button", {{1155, "Start"}}, false},
    {32803, "bitmap", {{1033, "Logo"}}, false},
    {32901, "two_state_bitmap", {{1124, "ValveOpen"}, {23117, "PumpOn"}, {1035, "PumpOff"}}, false},
    {32900, "sixteen_state_bitmap", {{1124, "Stage"}, {1033, "PumpOn"}}, true},
    {32804, "trend", {{1124, "Flow"}}, false},
    {32807, "log_object", {}, false},
};

void TypeInto(QWidget* root, UINT id, const char* text)
{
    // setText alone raises neither textEdited nor editingFinished, so both are emitted by hand for
    // pages that listen to them.
    auto* edit = kstest::Find<QLineEdit>(root, QString::number(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(QString::fromUtf8(text));
    emit edit->textEdited(edit->text());
    emit edit->editingFinished();
}

TEST_F(VistrelInsert, EveryKindThroughTheRealSheet)
{
    // The pages have to be registered before the first real sheet is built from them.
    RegisterAttrimonPages();
    CQtEditorSheetRunner qtSheets;
    // Takes the place of the scripted runner for this test; TearDown restores the one from before
    // SetUp.
    SetEditorSheets(&qtSheets);
    ScriptedUiServices ui;
    UiServicesScope scope(ui);
    for (const SSheetFlow& f : kFlows) {
        SCOPED_TRACE(f.name);
        ASSERT_NE(Open(), nullptr);
        // Large enough to show the whole 640 by 480 display in the screenshots.
        m_frame->GetSubWindow()->resize(820, 700);
        int pagesShown = 0;
        bool finished = false;
        std::string caption;
        // Has to be set up before Trigger, which blocks in the modal sheet until this handler
        // closes it.
        kstest::WhenModal([&](QWidget* modal) {
            auto* sheet = qobject_cast<CKSQtSheet*>(modal);
            // Some other dialog is closed at once, since the test would hang on it; finished then
            // stays false and the check after Trigger reports it.
            if (!sheet) {
                modal->close();
                return;
            }
            caption = sheet->windowTitle().toStdString();
            // Typing comes before the paging below, while the sheet is still on its first page.
            // The row is added after that, once the name is there.
            for (const auto& [id, text] : f.typed)
                TypeInto(sheet, id, text);
            if (f.addRow)
                kstest::Click(sheet, "23114");
            for (int page = 0; page < sheet->GetPageCount(); ++page) {
                sheet->SetActivePage(page);
                // Lets the newly active page lay itself out and paint before it is captured.
                QApplication::processEvents();
                kstest::SaveScreenshot(sheet, KS_TEST_BINARY_DIR,
                                       QString("Vistrel_insert_%1_page%2").arg(f.name).arg(page + 1));
                ++pagesShown;
            }
            sheet->AllowFinish(true);
            kstest::Click(sheet, QString::number(ID_WIZFINISH));
            // A sheet that is still visible has refused to finish. It is rejected so that Trigger
            // can return and the failure be reported.
            finished = !sheet->isVisible();
            if (!finished)
                sheet->reject();
        });
        Trigger(f.command);
        // On failure the last text shown through the UI services is printed, which may tell why
        // the sheet stayed open.
        EXPECT_TRUE(finished) << (ui.Texts().empty() ? "" : ui.Texts().back().GetString());
        EXPECT_GE(pagesShown, 1);
        EXPECT_FALSE(caption.empty());
        // The mode decides how to complete the insert: three clicks and a closing double-click for
        // an object without nodes, a single click for the others.
        if (m_view->GetEditMode() == EditFirstNode) {
            Click(100, 100);
            Click(200, 110);
            Click(150, 200);
            DoubleClick(150, 200);
        } else {
            ASSERT_EQ(m_view->GetEditMode(), EditPlace);
            // Hovers first, as a real pointer would, so the view also handles a move while an
            // object waits to be placed.
            Move(120, 150);
            Click(120, 150);
        }
        // The box and the one new object.
        EXPECT_EQ(List().size(), 2u);
        kstest::SaveScreenshot(m_frame, KS_TEST_BINARY_DIR, QString("Vistrel_insert_%1_placed").arg(f.name));
        Close();
    }
}

}  // namespace
