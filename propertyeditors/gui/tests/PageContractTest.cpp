// What every page of the library shares: its dialog id, title and help, the
// "DEL" button and its question, and the pinned sheet around the pages.
#include "PageTestSupport.h"

#include "propertyeditors/ObjectEdit.h"
#include "propertyeditors/ScreenObjectProps.h"
#include "propertyeditors/gui/AttrimonPage.h"
#include "propertyeditors/gui/KeyActionPages.h"
#include "propertyeditors/gui/PendingPages.h"
#include "qtui/HostWindow.h"
#include "sheetwork/KSSheet.h"
#include "sheetwork/gui/KSPinableSheet.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

namespace {

using kstest::Find;

// One row of the page table. The object is built through a function because the property classes
// have different constructors, and because it needs the fixture's panel info and context.
struct PageRow {
    std::function<std::unique_ptr<CAttrimonProperties>(const SPanelInfo*, SCEPointData*)> make;
    UINT dialogId;
    const char* title;
    DWORD helpId;
};

// Makes the factory for a property class that is constructed from the panel info and the point
// data. Classes with other arguments, such as CPropPen and CPropBasicPen, get a lambda of their
// own in the tables.
template <class T>
std::function<std::unique_ptr<CAttrimonProperties>(const SPanelInfo*, SCEPointData*)> Make()
{
    return [](const SPanelInfo* info, SCEPointData* data) { return std::make_unique<T>(info, data); };
}

TEST_F(PageTest, EveryPageHasItsDialogIdTitleAndHelp)
{
    const PageRow rows[] = {
        {Make<CPropStaticText>(), 1014, "Static Text", 20101},
        {Make<CPropPointInfo>(), 1015, "Point Info", 20102},
        {Make<CPropBitmap>(), 1016, "Image", 20109},
        {Make<CPropDyn2Bitmap>(), 23016, "2 State Dynamic Bitmap", 20114},
        {Make<CPropDyn16Bitmap>(), 23020, "Dynamic Bitmap", 20115},
        {Make<CPropThumbnail>(), 23017, "Dialog", 20109},
        {Make<CPropWebBrowser>(), 23018, "Dialog", 20109},
        {Make<CPropTrend>(), 1021, "Trend", 20111},
        {Make<CPropMeter>(), 1020, "Meter", 20112},
        {Make<CPropTouch>(), 1011, "Touch", 20204},
        {Make<CPropMoveX>(), 23010, "Move (Horizontal)", 20207},
        {Make<CPropMoveY>(), 23011, "Move (Vertical)", 20208},
        {Make<CPropRotate>(), 23013, "Rotate", 20209},
        {Make<CPropButton>(), 1027, "Button", 20108},
        {Make<CPropAlarm>(), 1019, "Log", 20110},
        {Make<CPropBarGraph>(), 1018, "Bar Graph", 20107},
        {Make<CPropFont>(), 1008, "Font", 20201},
        {Make<CPropFill>(), 1002, "Colour", 20202},
        {[](const SPanelInfo* i, SCEPointData* d) { return std::make_unique<CPropPen>(i, d, false, false); }, 1017, "Line",
         20203},
        {Make<CPropRect>(), 1039, "Square / Rectangle", 20103},
        {Make<CPropArc>(), 23021, "Arc", 20113},
        {Make<CPropEllipse>(), 1040, "Circle / Ellipse", 20104},
        {Make<CPropShape>(), 1037, "Shape", 20105},
        {Make<CPropLine>(), 1038, "Line", 20106},
        {Make<CPropVisible>(), 1006, "Visible", 20205},
        {Make<CPropBlink>(), 1022, "Blink", 20206},
        {[](const SPanelInfo*, SCEPointData*) { return std::make_unique<CPropBasicPen>(); }, 23004, "Pen", 1520},
    };
    for (const PageRow& row : rows) {
        SCOPED_TRACE(row.title);
        // Declared before the sheet, so it is destroyed after it. The page refers back to this
        // object as its owner.
        auto object = row.make(&m_info, &m_context);
        auto* page = dynamic_cast<CAttrimonPage*>(object->CreatePage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetOwner(), object.get());
        EXPECT_EQ(page->GetDialogId(), row.dialogId);
        EXPECT_EQ(page->GetCaption(), row.title);
        CString file;
        DWORD context = 0;
        EXPECT_TRUE(page->GetHelpInfo(file, context));
        EXPECT_EQ(file, "Vantrel.chm");
        EXPECT_EQ(context, row.helpId);
        // Before a sheet shows it the page neither fills nor writes anything.
        EXPECT_TRUE(page->UpdatePage(object.get()));
        // From here on the page has a window. Its object name is "Dialog" followed by the dialog
        // id, for example "Dialog1014", and the lookup must find the page's own window.
        auto sheet = Show({page});
        EXPECT_EQ(sheet->findChild<QWidget*>(QString("Dialog%1").arg(row.dialogId)), page->GetSafeHwnd());
        // The two calls differ without an object: writing fails, while filling reports success and
        // does nothing that raises a message.
        EXPECT_FALSE(page->UpdateProperties(nullptr));
        EXPECT_TRUE(page->UpdatePage(nullptr));
        page->ProcessAccess(1);  // the screen editors apply no access levels
        // Not each page has this button, so its absence is allowed here; the text panel pen is the
        // case tested below.
        if (QWidget* del = Control(sheet.get(), 1116)) {
            EXPECT_TRUE(del->isEnabled());
        }
    }
    EXPECT_TRUE(m_ui.Texts().empty());
}

// The touch page builds key operations with key 999 and browses with the touch
// context, which it gets whole from its property object.
TEST_F(PageTest, TheTouchPageGetsKey999AndTheContext)
{
    CPropTouch touch(&m_info, &m_context);
    auto* page = dynamic_cast<CDialogTouch*>(touch.CreatePage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTouchContext().keyNumber, 999u);
    EXPECT_EQ(page->GetTouchContext().database, m_db);
    EXPECT_EQ(page->GetTouchContext().panelName, "Line 4");
    // Compares addresses: the page must work on the fixture's own device list, not on a copy.
    EXPECT_EQ(page->GetTouchContext().devices, &m_devices);
}

// The sheet's Help asks the host for the active page's context.
TEST_F(PageTest, HelpAsksTheHostForTheActivePagesContext)
{
    CPropFont font(&m_info, &m_context);
    CPropVisible visible(&m_info, &m_context);
    auto sheet = Show({font.CreatePage(), visible.CreatePage()});
    // Stands in for the main window and notes the context of each help request. Other messages are
    // ignored.
    struct Host : CHostWindow {
        LRESULT OnRegisteredMessage(UINT message, WPARAM, LPARAM lParam) override
        {
            if (message == NMLAUNCHHELP)
                contexts.push_back(lParam);
            return 0;
        }
        std::vector<LPARAM> contexts;
    } host;
    // The host is a local object, so it is registered before the first click and taken away again
    // before it goes out of scope.
    AfxSetMainHostWindow(&host);
    kstest::Click(sheet.get(), "9");
    sheet->SetActivePage(1);
    kstest::Click(sheet.get(), "9");
    // Runs the event loop while the host is still registered, so that a request still waiting in
    // the queue reaches it.
    QApplication::processEvents();
    AfxSetMainHostWindow(nullptr);
    // One request for each click, in order: the Font page's id first, then the Visible page's
    // after the switch.
    EXPECT_EQ(host.contexts, (std::vector<LPARAM>{20201, 20205}));
}

struct DelCase {
    const char* name;
    std::function<std::unique_ptr<CAttrimonProperties>(const SPanelInfo*, SCEPointData*)> make;
    const char* question;
};

// Each property is tried as required and as optional. Required hides the button and the sheet is
// cancelled; optional asks its question twice, first answered No and then Yes.
TEST_F(PageTest, DelFollowsTheRequiredFlagAndAsksBeforeEndingTheSheet)
{
    const DelCase cases[] = {
        {"Font", Make<CPropFont>(), "Are you sure you want to delete the FONT property?"},
        {"Pen", [](const SPanelInfo* i, SCEPointData* d) { return std::make_unique<CPropPen>(i, d, true, true); },
         "Are you sure you want to delete the PEN property?"},
        {"Visible", Make<CPropVisible>(), "Are you sure you want to delete the VISIBLE property?"},
        {"Blink", Make<CPropBlink>(), "Are you sure you want to delete the BLINK property?"},
    };
    for (const DelCase& c : cases) {
        for (bool required : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (required ? " required" : " optional"));
            auto object = c.make(&m_info, &m_context);
            object->GetEditedValue()->m_bEnabled = true;
            object->GetEditedValue()->m_bUsed = true;
            object->GetEditedValue()->m_bRequired = required;
            CKSSheet sheet(0, "Object");
            sheet.AddPage(object->CreatePage());
            m_ui.Clear();
            bool shown = false;
            bool openAfterNo = false;
            // Registered before DoModal, which does not return until the sheet ends. What the
            // callback sees is kept in the two flags, as the window can be examined only while the
            // sheet runs.
            kstest::WhenModal([&](QWidget* w) {
                auto* del = Find<QPushButton>(w, "1116");
                shown = del && !del->isHidden();
                if (c.name == std::string("Font") && !required)
                    Shoot(w, "font_page_del_shown");
                // With no button to end the sheet, Cancel has to do it, or DoModal would never
                // return.
                if (!shown) {
                    kstest::Click(w, "2");
                    return;
                }
                // The answer is queued before the click because the question is asked, and
                // answered, within the click itself.
                m_ui.QueueAnswer(IDNO);
                del->click();
                openAfterNo = w->isVisible();
                m_ui.QueueAnswer(IDYES);
                del->click();  // ends the sheet
            });
            const INT_PTR result = sheet.DoModal();
            EXPECT_EQ(shown, !required);
            if (required) {
                EXPECT_EQ(result, IDCANCEL);
                EXPECT_TRUE(object->GetEditedValue()->m_bUsed);
                // A required property never asked anything, so the checks of the questions do not
                // apply to it.
                continue;
            }
            EXPECT_TRUE(openAfterNo);
            // A confirmed deletion ends the sheet as OK does, so the caller goes on to write the
            // values back. The property becomes unused but stays enabled, which means it can be
            // offered again.
            EXPECT_EQ(result, IDOK);
            EXPECT_FALSE(object->GetEditedValue()->m_bUsed);
            EXPECT_TRUE(object->GetEditedValue()->m_bEnabled);
            const auto requests = m_ui.Requests();
            // One request for No and one for Yes. The mask leaves out the icon and default button
            // bits, so only the kind of buttons is compared.
            ASSERT_EQ(requests.size(), 2u);
            for (const auto& request : requests) {
                EXPECT_EQ(request.text, c.question);
                EXPECT_EQ(request.type & MB_TYPEMASK, MB_YESNO);
            }
        }
    }
}

TEST_F(PageTest, TheTextPanelPenHasNoDel)
{
    CPropBasicPen pen;
    auto sheet = Show({pen.CreatePage()});
    // The control does not exist at all here, whereas on a page with a required property it exists
    // but is hidden.
    EXPECT_EQ(Control(sheet.get(), 1116), nullptr);
}

// A pinned sheet ended by DEL tells its owner as after OK, so the object gets the
// change at once, and closes.
TEST_F(PageTest, DelOnAPinnedSheetReportsTheChangeAndCloses)
{
    CPropBlink blink(&m_info, &m_context);
    blink.m_Value.m_bEnabled = blink.m_Value.m_bUsed = true;
    CKSPropertiesArray objects;
    objects.Add(&blink);
    // Counters for the callback below. It takes a plain context pointer and captures nothing, so
    // the counts travel through that pointer. They are declared before the association and so
    // outlive it.
    struct Seen {
        int applied = 0;
        int closed = 0;
    } seen;
    CAssociation association;
    association.Construct(&objects, [](void* context, bool applied, bool closed) {
        auto* s = static_cast<Seen*>(context);
        // A bool adds 0 or 1, so each total is the number of calls with that flag set. A total of
        // 1 also rules out a change or a closing reported twice.
        s->applied += applied;
        s->closed += closed;
    }, &seen);
    ASSERT_TRUE(association.CreateSheet("Object"));
    CKSPinableSheet* sheet = association.GetSheet();
    // Pinning normally keeps the sheet in place; the deletion must close it all the same.
    sheet->SetKeepState(true);
    m_ui.QueueAnswer(IDYES);
    kstest::Click(sheet->GetWindow(), "1116");
    // Lets anything posted by the click finish before the results are checked.
    QApplication::processEvents();
    EXPECT_FALSE(blink.m_Value.m_bUsed);
    EXPECT_EQ(seen.applied, 1);
    EXPECT_EQ(seen.closed, 1);
    EXPECT_FALSE(association.ActiveAssociation());
}

// Browsing keeps the pinned sheet open while the browser runs and restores its
// pin afterwards, confirmed or cancelled; the filter quotes the panel's name.
TEST_F(PageTest, BrowsingFromAPinnedSheetRestoresItsPin)
{
    // The quote in the name must be doubled inside the SQL text, giving 'O''Brien'. Left single,
    // it would end the string early.
    m_context.panelName = "O'Brien";
    struct Case {
        bool pinned;
        UINT answer;
        const char* choice;
        const char* expectedTag;
    };
    // Confirmed and cancelled browses each run pinned and unpinned, because a sheet that was not
    // pinned must not be left pinned afterwards.
    const Case cases[] = {
        {false, KSDB_OK, "Quoted", "Quoted"},
        {true, KSDB_OK, "Quoted", "Quoted"},
        {false, KSDB_BROWSE_CANCELLED, "", "Start"},
        {true, KSDB_BROWSE_CANCELLED, "", "Start"},
        {false, KSDB_OK, "", "Start"},  // an empty choice changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pinned << " " << c.answer << " " << c.choice);
        CPropFont font(&m_info, &m_context);
        CPropVisible visible(&m_info, &m_context);
        visible.m_Value.m_strPointTag = "Start";
        CKSPinableSheet sheet("Object");
        sheet.AddPage(font.CreatePage());
        sheet.AddPage(visible.CreatePage());
        ASSERT_TRUE(sheet.Create());
        sheet.SetKeepState(c.pinned);
        QApplication::processEvents();
        if (c.pinned && c.answer == KSDB_OK)
            Shoot(sheet.GetWindow(), "pinned_sheet_font_page");
        // Page 1 is the Visible page, whose browse button and tag field are used below.
        sheet.GetWindow()->SetActivePage(1);
        // The script is replaced in each round, so its list of calls holds just the one made by
        // the next click.
        g_browse = SBrowseScript{c.answer, c.choice, sheet.GetWindow(), {}};
        kstest::Click(sheet.GetWindow(), "1101");
        ASSERT_EQ(g_browse.calls.size(), 1u);
        const SBrowseCall& call = g_browse.calls[0];
        EXPECT_EQ(call.title, "Point Browser");
        EXPECT_EQ(call.where, "PanelName='O''Brien'");
        EXPECT_EQ(call.order, "TagName ASC");
        EXPECT_EQ(call.flags, 0u);
        EXPECT_EQ(call.parent, nullptr);
        EXPECT_EQ(call.recordClass, RUNTIME_CLASS(CKSPointRec));
        // The browser is opened on the tag that the page shows at that moment.
        EXPECT_EQ(call.preset, "Start");
        EXPECT_TRUE(call.keptOpen);
        EXPECT_EQ(sheet.IsKeepOn(), c.pinned);
        EXPECT_EQ(qobject_cast<QLineEdit*>(Control(sheet.GetWindow(), 1124))->text(), c.expectedTag);
        // The quoted filter selects exactly the panel's points.
        UINT count = 0;
        // The recorded filter is run against the test database as well, which proves that the
        // doubled quote is valid there and matches the one point of this panel.
        ASSERT_EQ(KSDBCountRecords(m_db, count, RUNTIME_CLASS(CKSPointRec), call.where), KSDB_OK);
        EXPECT_EQ(count, 1u);
    }
}

// Apply with an empty tag keeps the page open with its message; the value is kept.
TEST_F(PageTest, ApplyWithAnEmptyTagKeepsThePinnedSheetOpen)
{
    CPropVisible visible(&m_info, &m_context);
    visible.m_Value.m_strPointTag = "Pump";
    CKSPinableSheet sheet("Object");
    sheet.AddPage(visible.CreatePage());
    ASSERT_TRUE(sheet.Create());
    QWidget* window = sheet.GetWindow();
    Type(window, 1124, "");
    auto* apply = Find<QPushButton>(window, "12321");
    // Clearing the tag counts as a change, so Apply must be enabled; a click on a disabled button
    // would do nothing and the test would prove nothing.
    ASSERT_TRUE(apply->isEnabled());
    apply->click();
    EXPECT_EQ(m_ui.Texts(), (std::vector<CString>{"You have not chosen a point"}));
    EXPECT_TRUE(sheet.IsOpen());
    EXPECT_EQ(window->focusWidget(), Control(window, 1124));
    EXPECT_EQ(visible.m_Value.m_strPointTag, "Pump");
    kstest::Click(window, "1");  // OK refuses the same way
    EXPECT_TRUE(sheet.IsOpen());
    // One message from Apply and one from OK, as the list is not cleared in between.
    EXPECT_EQ(m_ui.Texts().size(), 2u);
}

// The editor's road: the aggregate's pages in a sheet, "DEL" on the Font page,
// the values written back; the object keeps the font offered but unused, and
// the next sheet has no Font page.
TEST_F(PageTest, DelOnAnObjectsSheetRemovesThePropertyFromTheObject)
{
    CWinObjButton button;
    button.m_PropFont.m_bUsed = true;
    button.m_PropVisible.m_bUsed = true;
    button.m_PropVisible.m_strPointTag = "Pump";
    std::vector<QString> tabs;
    {
        // The array holds pointers to members of this object, so it is declared first and outlives
        // the array and the sheet. The inner block ends them all before the button is examined.
        CObjEditButton edit(&button, &m_info, &m_context);
        CKSPropertiesArray array;
        edit.AddPinable(&array);
        CKSSheet sheet(0, "Button");
        for (INT_PTR i = 0; i < array.GetSize(); ++i)
            sheet.AddPage(array[i]->CreatePage());
        kstest::WhenModal([&](QWidget* w) {
            auto* pages = Find<QTabWidget>(w, "Pages");
            for (int i = 0; i < pages->count(); ++i)
                tabs.push_back(pages->tabText(i));
            // Tab 1 is Font, as the order checked below shows. The button is looked up within the
            // current tab because other pages use the same id.
            pages->setCurrentIndex(1);
            m_ui.QueueAnswer(IDYES);
            kstest::Click(pages->currentWidget(), "1116");
        });
        ASSERT_EQ(sheet.DoModal(), IDOK);
        // The button's own value is copied separately; CopyToProps writes back the shared
        // properties such as Font and Visible.
        CopyPropValue(button.m_PropButton, edit.m_KindProp.m_Value);
        edit.CopyToProps(&button);
    }
    EXPECT_EQ(tabs, (std::vector<QString>{"Button", "Font", "Touch", "Visible"}));
    EXPECT_TRUE(button.IsEnabledFont());
    EXPECT_FALSE(button.IsUsedFont());
    EXPECT_TRUE(button.IsUsedVisible());
    EXPECT_EQ(button.m_PropVisible.m_strPointTag, "Pump");
    // A second editor is built from the object just written, as reopening the sheet would do. The
    // four pages less Font leave 3.
    CObjEditButton next(&button, &m_info, &m_context);
    CKSPropertiesArray array;
    next.AddPinable(&array);
    EXPECT_EQ(array.GetSize(), 3);
    for (INT_PTR i = 0; i < array.GetSize(); ++i)
        EXPECT_NE(array[i], &next.m_Font);
}

// A page filled again refills its lists rather than adding to them.
TEST_F(PageTest, FillingAPageAgainRefillsItsLists)
{
    CPropFont font(&m_info, &m_context);
    // A face that is not installed must still be shown and kept as the current one, also after the
    // list is refilled.
    font.m_Value.m_strFaceName = "No Such Face";
    CPropPen pen(&m_info, &m_context, false, true);
    auto sheet = Show({font.CreatePage(), pen.CreatePage()});
    // Both pages have a combo box with the id 1005, so each is searched for in its own page's
    // window and not in the sheet.
    auto* faces = Find<QComboBox>(sheet->GetPage(0)->GetSafeHwnd(), "1005");
    auto* styles = Find<QComboBox>(sheet->GetPage(1)->GetSafeHwnd(), "1005");
    // Taken after the sheet has filled the page once. Two more fills must give the same number; a
    // list that was not cleared first would grow each time.
    const int faceCount = faces->count();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(sheet->GetPage(0)->UpdatePage(&font));
        EXPECT_TRUE(sheet->GetPage(1)->UpdatePage(&pen));
    }
    EXPECT_EQ(faces->count(), faceCount);
    EXPECT_EQ(faces->currentText(), "No Such Face");
    EXPECT_EQ(styles->count(), 6);
}

}  // namespace
