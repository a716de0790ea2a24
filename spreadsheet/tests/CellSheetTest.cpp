// The cell property sheets over the sheet model and the fake grid, offscreen: which
// pages each cell opens, what OK does to the row, the host and the document, refused
// values, read-only sheets and the sheet that follows the cell. Screenshots of each.
#include "CellSheets.h"
#include "GridellaGuiStrings.h"
#include "InPlaceEdit.h"
#include "PointPages.h"
#include "SheetFixture.h"
#include "records/KSEvent.h"
#include "propertyeditors/gui/AttrimonPages.h"
#include "protocolinfo/ExternalFormatProperties.h"
#include "protocolinfo/gui/ExternalFormatPage.h"
#include "qtui/testing/GuiTestSupport.h"
#include "sheetwork/gui/KSQtPage.h"
#include "sheetwork/gui/KSQtSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Tests fill a panel through OpenPanel, open a cell's sheet with OpenSheet, set its controls by
// numeric object name and press a real button. They then compare the point record, the grid text,
// the host's notification counts and the document's modified flag. CCellSheets is built over the
// inherited sheet, document and host, and its two callbacks read m_access and count into
// m_callbacks, so a test sets the access by assigning the member before it opens a sheet. The
// panel type given to OpenPanel decides which pages a cell offers.
class CellSheetTest : public SheetModelTest {
protected:
    void SetUp() override
    {
        SheetModelTest::SetUp();
        // Qt needs its application object before the first QWidget is built, so this stands ahead
        // of anything that can open a sheet window.
        kstest::App();
        RegisterAttrimonPages();
        RegisterDalmirePages();
        m_sheets = std::make_unique<CCellSheets>(&m_sheet, &m_doc, &m_host);
        // The lambda reads the member when it is called, so a test only assigns m_access before it
        // opens a sheet. A sheet that is already open is switched through SetAccess instead.
        m_sheets->SetAccessSource([this] { return m_access; });
        m_sheets->SetCallbackDone([this] { ++m_callbacks; });
    }
    void TearDown() override
    {
        // The sheets go first, while the sheet model, the document and the host they were given
        // pointers to are still in use.
        m_sheets.reset();
        m_sheet.DeleteColumns();
        // The rows and their cells (and any open sheet) go with the store.
        Store().ClearAllRows();
        SheetModelTest::TearDown();
    }
    // A per-panel sheet of a panel of the given type with one point of each tag.
    void OpenPanel(int panelType, std::initializer_list<const char*> tags, CKSPointRec::eData type = CKSPointRec::e16Unsigned)
    {
        // Set before Open, so that the host can already answer the type of Line1 when the sheet
        // and its points are made.
        m_host.screenTypes["Line1"] = panelType;
        Open(false);
        for (const char* tag : tags) {
            CKSPointRec* point = Add(tag);
            // The record is changed directly and not through the grid, which is why RefreshGrid
            // follows the loop.
            point->m_DataType = type;
        }
        m_sheet.RefreshGrid();
        // Drops whatever opening and adding reported, so that the CountOf checks of a test start
        // from zero.
        m_host.codes.clear();
    }
    long Column(UINT title) const
    {
        // The search starts at 1 because column 0 holds the row headers; that leaves 0 free to
        // mean that no column has the title.
        for (long c = 1; c < m_grid.cols; ++c)
            if (m_sheet.TitleAt(c) == title)
                return c;
        return 0;
    }
    CKSPointRec* Point(int index)
    {
        // Store rows count from 0 and grid rows from 1 below the header, so Point(0) is the record
        // shown in grid row 1.
        CKSPointRec* point = nullptr;
        Store().GetRowPoint(index, point);
        return point;
    }
    CKSQtSheet* Window()
    {
        // The window is reached through the shown cell and its association. Either link may be
        // missing, and the answer is then null, which means that no sheet is open.
        CPropertyCell* cell = m_sheets->GetShownCell();
        if (!cell || !cell->GetAssociation().GetSheet())
            return nullptr;
        return cell->GetAssociation().GetSheet()->GetWindow();
    }
    // Opens the sheet of a cell and answers its window.
    CKSQtSheet* OpenSheet(long row, UINT title)
    {
        if (!m_sheets->ShowCellProperties(row, Column(title)))
            return nullptr;
        // Lets pending window events run before the lookup. The window answered may be a different
        // one from that of an earlier call, so callers take the new pointer each time.
        QApplication::processEvents();
        return Window();
    }
    std::vector<std::string> Captions(CKSQtSheet* window)
    {
        std::vector<std::string> captions;
        // A null window gives an empty list, so a sheet that did not open shows up as a caption
        // mismatch and not as a crash.
        for (int i = 0; window && i < window->GetPageCount(); ++i)
            captions.push_back(window->GetPage(i)->GetCaption().toStdString());
        return captions;
    }
    static void Press(CKSQtSheet* window, UINT button)
    {
        // A failed ASSERT leaves Press only and not the test that called it, so the test's later
        // checks still run.
        ASSERT_NE(window, nullptr);
        // Apply is enabled by a change typed into a page.
        if (button == ID_APPLY_NOW && window->GetActivePage())
            window->GetActivePage()->SetModified(true);
        QAbstractButton* b = window->GetButton(button);
        ASSERT_NE(b, nullptr);
        b->click();
        QApplication::processEvents();
    }
    template <class W>
    static W* Control(QWidget* root, UINT id)
    {
        // Controls carry their numeric id as object name, so 11019 is looked up as the text
        // "11019".
        return kstest::Find<W>(root, QString::number(id));
    }
    void Shoot(QWidget* window, const QString& name) { kstest::SaveScreenshot(window, KS_TEST_BINARY_DIR, name); }

    std::unique_ptr<CCellSheets> m_sheets;
    DWORD m_access = 0;
    int m_callbacks = 0;
};

TEST_F(CellSheetTest, EachCellOpensThePagesOfItsColumn)
{
    OpenPanel(7, {"Pump"});
    // Each entry pairs a column title with the page captions expected in order; the screenshot's
    // name doubles as the label of a failure.
    const struct {
        UINT title;
        std::vector<std::string> pages;
        const char* shot;
    } cases[] = {
        {IDS_COL_TAG, {"General"}, "cellsheet_tag"},
        {IDS_COL_DESCRIPTION, {"General"}, "cellsheet_description"},
        {IDS_COL_DATATYPE, {"General"}, "cellsheet_datatype"},
        {IDS_COL_READONLY, {"General"}, "cellsheet_readonly"},
        {IDS_COL_ADDRESS, {"External Address", "Poll Rate"}, "cellsheet_address"},
        {IDS_COL_SCALING, {"Limits"}, "cellsheet_scaling"},
        {IDS_COL_ORDERING, {"Ordering"}, "cellsheet_ordering"},
        {IDS_COL_MESSAGE, {"Messages"}, "cellsheet_messages"},
        {IDS_COL_ACTION, {"Actions"}, "cellsheet_actions"},
    };
    for (const auto& c : cases) {
        // No sheet is closed between the rounds, so from the second one on this also replaces a
        // sheet that is open with one of other pages.
        CKSQtSheet* window = OpenSheet(1, c.title);
        ASSERT_NE(window, nullptr) << c.shot;
        EXPECT_EQ(c.pages, Captions(window)) << c.shot;
        EXPECT_EQ(QString("'Pump'  %1 Properties").arg(GridellaString(c.title).GetString()), window->windowTitle());
        EXPECT_TRUE(CCellSheets::IsSheetOpen());
        Shoot(window, c.shot);
    }
    // The General page shows the cell's text.
    CKSQtSheet* window = OpenSheet(1, IDS_COL_TAG);
    auto* text = Control<QLabel>(window, 11004);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ("Pump", text->text());
}

TEST_F(CellSheetTest, PanelTypesZeroAndOneGetTheSingleActionPage)
{
    OpenPanel(1, {"Pump"});
    EXPECT_EQ(nullptr, OpenSheet(1, IDS_COL_ORDERING));  // dashes on panel types 0 and 1
    CKSQtSheet* window = OpenSheet(1, IDS_COL_ACTION);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ((std::vector<std::string>{"Action"}), Captions(window));
    // On panel type 7 the same cell has a second page, Poll Rate; here External Address stands
    // alone.
    EXPECT_EQ((std::vector<std::string>{"External Address"}), Captions(OpenSheet(1, IDS_COL_ADDRESS)));
    Shoot(OpenSheet(1, IDS_COL_ACTION), "cellsheet_action");
}

TEST_F(CellSheetTest, OkRewritesTheRowAndReportsTheChange)
{
    OpenPanel(7, {"Pump"});
    const long scaling = Column(IDS_COL_SCALING);
    EXPECT_STREQ("Not Used", Cell(1, scaling));
    CKSQtSheet* window = OpenSheet(1, IDS_COL_SCALING);
    ASSERT_NE(window, nullptr);
    auto* use = Control<QCheckBox>(window, 11019);
    ASSERT_NE(use, nullptr);
    // A click emits clicked as well as toggled. setChecked would emit toggled alone, and a page
    // that listens for clicks would miss it.
    use->click();
    // Ids and values pair up by position, so 11001 gets 4095 and 11018 gets 100; after OK the
    // record holds them in m_EU and m_IU.
    const UINT ids[4] = {11000, 11001, 11017, 11018};
    const char* values[4] = {"0", "4095", "0", "100"};
    for (int i = 0; i < 4; ++i)
        Control<QLineEdit>(window, ids[i])->setText(values[i]);
    Press(window, IDOK);
    CKSPointRec* point = Point(0);
    ASSERT_TRUE(point->m_Scaling.m_bUsed);
    ASSERT_NE(point->m_Scaling.m_pScaling, nullptr);
    EXPECT_EQ(4095, point->m_Scaling.m_pScaling->m_EU);
    EXPECT_EQ(100, point->m_Scaling.m_pScaling->m_IU);
    EXPECT_STREQ("Used", Cell(1, scaling));
    // Five controls were changed, yet one OK must reach the host as one modification.
    EXPECT_EQ(1, m_host.CountOf(APPN_MODIFIED));
    EXPECT_TRUE(m_doc.IsModified());
    // OK also closed the sheet: the host hears it and the view's flag is cleared.
    EXPECT_EQ(1, m_host.CountOf(APPN_SHEETCLOSED));
    EXPECT_EQ(2, m_callbacks);
    EXPECT_FALSE(CCellSheets::IsSheetOpen());
}

TEST_F(CellSheetTest, ARefusedValueKeepsTheSheetOpenAndTheRowUnchanged)
{
    OpenPanel(7, {"Pump"});
    Point(0)->m_FloatPrecision = 2;
    CKSQtSheet* window = OpenSheet(1, IDS_COL_SCALING);
    ASSERT_NE(window, nullptr);
    // The box is ticked as well, so that a partial write would show: m_bUsed has to stay false
    // although only the precision, 11, is out of range.
    Control<QCheckBox>(window, 11019)->click();
    Control<QLineEdit>(window, 11012)->setText("11");
    Press(window, IDOK);
    EXPECT_EQ((std::vector<std::string>{"Fixed precision must be in the range 0 to 10"}), Boxes());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(2, Point(0)->m_FloatPrecision);
    EXPECT_FALSE(Point(0)->m_Scaling.m_bUsed);
    EXPECT_STREQ("Not Used", Cell(1, Column(IDS_COL_SCALING)));
    EXPECT_EQ(0, m_host.CountOf(APPN_MODIFIED));
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(CellSheetTest, AReadOnlySheetOpensGreyedAndChangesNothing)
{
    OpenPanel(7, {"Pump"});
    m_access = APPA_READONLY;
    CKSQtSheet* window = OpenSheet(1, IDS_COL_ORDERING);
    ASSERT_NE(window, nullptr);
    auto* swap = Control<QCheckBox>(window, 11053);
    ASSERT_NE(swap, nullptr);
    EXPECT_FALSE(swap->isEnabled());
    Shoot(window, "cellsheet_ordering_readonly");
    swap->setChecked(true);  // as a script could
    Press(window, IDOK);
    EXPECT_EQ(0, Point(0)->m_Ordering);
    EXPECT_EQ(0, m_host.CountOf(APPN_MODIFIED));
    EXPECT_FALSE(m_doc.IsModified());

    // The read-only switch greys a sheet that is open already.
    m_access = 0;
    // The new sheet asks for the access again, so it has to come up enabled after the read-only
    // one.
    window = OpenSheet(1, IDS_COL_SCALING);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(Control<QCheckBox>(window, 11019)->isEnabled());
    // m_access stays 0 here: the switch has to reach the open sheet through this call and not
    // through the access source.
    m_sheets->SetAccess(APPA_READONLY);
    EXPECT_FALSE(Control<QCheckBox>(window, 11019)->isEnabled());
}

TEST_F(CellSheetTest, TheAddressCallbackHonoursReadOnly)
{
    OpenPanel(7, {"Pump"});
    Point(0)->SetAddress("N7:1");
    m_sheet.RefreshGrid();
    m_access = APPA_READONLY;
    CKSQtSheet* window = OpenSheet(1, IDS_COL_ADDRESS);
    ASSERT_NE(window, nullptr);
    auto* cell = dynamic_cast<CAddressCell*>(m_sheets->GetShownCell());
    ASSERT_NE(cell, nullptr);
    cell->m_pAddress->m_strAddress = "N7:9";  // whatever the page held
    Press(window, IDOK);
    // The cell's address object holds N7:9 by now, so this shows that OK on a read-only sheet does
    // not copy it into the point.
    EXPECT_STREQ("N7:1", Point(0)->GetAddress());
    EXPECT_EQ(0, m_host.CountOf(APPN_MODIFIED));

    m_access = 0;
    // The cell pointer taken before is used again after this opening, so the cell object has to
    // outlive its sheet and serve the same column again.
    window = OpenSheet(1, IDS_COL_ADDRESS);
    ASSERT_NE(window, nullptr);
    // What the address page leaves in its object after an accepted Apply.
    cell->m_pAddress->m_strAddress = "N7:9";
    // Calling the handler directly tests the copy from the address object to the row without going
    // through the page's own checks.
    window->m_onApplied();
    EXPECT_STREQ("N7:9", Point(0)->GetAddress());
    EXPECT_STREQ("N7:9", Cell(1, Column(IDS_COL_ADDRESS)));
    EXPECT_EQ(1, m_host.CountOf(APPN_MODIFIED));
}

TEST_F(CellSheetTest, TheAddressCellByDevice)
{
    OpenPanel(7, {"Pump", "Flag", "Lost"});
    Point(1)->m_DeviceName = KS_INTERNAL_DEVICE;
    Point(2)->m_DeviceName = "Nobus";
    m_sheet.RefreshGrid();
    const long address = Column(IDS_COL_ADDRESS);
    // An internal point of panel type 7: dashes and no sheet.
    EXPECT_STREQ("-------------------------------------------------------", Cell(2, address));
    EXPECT_FALSE(m_sheets->ShowCellProperties(2, address));
    // A device the host names no protocol for.
    EXPECT_FALSE(m_sheets->ShowCellProperties(3, address));
    // Two cells were refused but one message is expected: the internal point's dashes are refused
    // silently, and only the unknown device is explained.
    EXPECT_EQ((std::vector<std::string>{GridellaString(IDS_NO_DEVICE_FOR_ADDRESS).str()}), Boxes());
    // Opening twice for one device keeps the address object.
    ASSERT_NE(OpenSheet(1, IDS_COL_ADDRESS), nullptr);
    auto* cell = dynamic_cast<CAddressCell*>(m_sheets->GetShownCell());
    const CExternalFormatProperties* first = cell->m_pAddress.get();
    ASSERT_NE(OpenSheet(1, IDS_COL_ADDRESS), nullptr);
    EXPECT_EQ(first, cell->m_pAddress.get());

    // The same internal point on panel type 3 keeps its address.
    Point(1)->m_PanelType = 3;
    // Only the record's own panel type was changed and the host still answers 7 for Line1, so the
    // address column has to go by the point.
    m_sheet.RefreshGrid();
    EXPECT_STRNE("-------------------------------------------------------", Cell(2, address));
}

TEST_F(CellSheetTest, TheOpenSheetFollowsTheCell)
{
    OpenPanel(7, {"Pump", "Valve"});
    CKSQtSheet* first = OpenSheet(1, IDS_COL_SCALING);
    ASSERT_NE(first, nullptr);
    first->SetKeepState(true);
    // An unusual position, set together with the keep state, lets the checks below tell that both
    // were carried over to the next window.
    first->move(120, 80);
    CKSQtSheet* second = OpenSheet(2, IDS_COL_ORDERING);
    ASSERT_NE(second, nullptr);
    // Moving to another cell builds a new window, so the first pointer must not be used from here
    // on.
    EXPECT_NE(first, second);
    EXPECT_EQ("'Valve'  Ordering Properties", second->windowTitle());
    EXPECT_EQ(QPoint(120, 80), second->pos());
    EXPECT_TRUE(second->IsKeepOn());
    EXPECT_EQ(0, m_host.CountOf(APPN_SHEETCLOSED));  // moved, not closed
    // Cancel closes the sheet even with the keep state on, and this is the one close the host
    // hears.
    Press(second, IDCANCEL);
    EXPECT_EQ(1, m_host.CountOf(APPN_SHEETCLOSED));
    EXPECT_FALSE(CCellSheets::IsSheetOpen());
}

TEST_F(CellSheetTest, TheActionPageReplacesTheEventOnlyWhenAccepted)
{
    OpenPanel(1, {"Pump"});
    SAction print;
    print.m_Type = 1;  // screen and print
    print.m_Name = "Alarms";
    print.m_Value = 1;
    Point(0)->SetAction(&print);
    CKSQtSheet* window = OpenSheet(1, IDS_COL_ACTION);
    ASSERT_NE(window, nullptr);
    auto* type = Control<QComboBox>(window, 11022);
    // The list says plain "Screen" for the stored type 1. The page therefore has to remember the
    // finer type, or the OK below would lose the printing.
    EXPECT_EQ("Screen", type->currentText());
    EXPECT_EQ("Alarms", Control<QLineEdit>(window, 11006)->text());
    EXPECT_EQ("Screen to show", Control<QLabel>(window, 11020)->text());
    EXPECT_FALSE(Control<QLineEdit>(window, 11016)->isEnabled());
    Shoot(window, "cellsheet_action_screen");
    Press(window, IDOK);
    SAction kept;
    ASSERT_TRUE(Point(0)->GetAction(&kept));
    EXPECT_EQ(1, kept.m_Type);  // still screen and print
    // An OK without any edit still writes the event back: the point is polled and the host hears
    // one modification.
    EXPECT_EQ(1, Point(0)->m_PollAlways);
    EXPECT_EQ(1, m_host.CountOf(APPN_MODIFIED));

    window = OpenSheet(1, IDS_COL_ACTION);
    ASSERT_NE(window, nullptr);
    // The earlier list belonged to the sheet that OK closed, so it is looked up again in the new
    // window.
    type = Control<QComboBox>(window, 11022);

    // Drive out: texts of each kind are kept while the other is shown; a refused
    // value leaves the event as it was.
    type->setCurrentIndex(1);
    // setCurrentIndex emits no activated, a signal Qt keeps for a person's choice, so it is
    // emitted by hand to make the page change over.
    emit type->activated(1);
    EXPECT_EQ("Point Tag", Control<QLabel>(window, 11020)->text());
    // Both kinds share this field: "Alarms" is put aside and the empty text of the other kind
    // takes its place.
    EXPECT_EQ("", Control<QLineEdit>(window, 11006)->text());
    Control<QLineEdit>(window, 11005)->setText("1");
    Control<QLineEdit>(window, 11006)->setText("Valve");
    Press(window, ID_APPLY_NOW);
    EXPECT_EQ((std::vector<std::string>{"You have not specified the value to drive to the PLC."}), Boxes());
    ASSERT_TRUE(Point(0)->GetAction(&kept));
    // The refused Apply must not leave a half-changed event, so the stored type is still 1 and not
    // 2.
    EXPECT_EQ(1, kept.m_Type);
    Control<QLineEdit>(window, 11016)->setText("5e38");
    Press(window, ID_APPLY_NOW);
    EXPECT_EQ((std::vector<std::string>{"Value to Drive the PLC should be in the range -3.4E+38 to 3.4E+38"}), Boxes());
    Control<QLineEdit>(window, 11016)->setText("42");
    Press(window, ID_APPLY_NOW);
    ASSERT_TRUE(Point(0)->GetAction(&kept));
    EXPECT_EQ(2, kept.m_Type);
    EXPECT_STREQ("Valve", kept.m_Name);
    ASSERT_NE(kept.m_pDriveValue, nullptr);
    EXPECT_EQ(42, *kept.m_pDriveValue);
    // Going back to the first kind after the accepted Apply shows that the page still holds the
    // text typed for it.
    type->setCurrentIndex(0);
    emit type->activated(0);
    EXPECT_EQ("Alarms", Control<QLineEdit>(window, 11006)->text());

    // An empty activation value, then "(None)": no event, no polling.
    Control<QLineEdit>(window, 11005)->setText("");
    Press(window, ID_APPLY_NOW);
    EXPECT_EQ((std::vector<std::string>{"An activation value is required."}), Boxes());
    type->setCurrentIndex(2);
    emit type->activated(2);
    // The activation value is still empty, which was refused a moment ago; with "(None)" chosen it
    // no longer matters and OK goes through.
    Press(window, IDOK);
    EXPECT_EQ(0, Point(0)->m_Events.GetSize());
    EXPECT_EQ(0, Point(0)->m_PollAlways);
    EXPECT_STREQ("Not Used", Cell(1, Column(IDS_COL_ACTION)));
}

TEST_F(CellSheetTest, AListChoiceWhileASheetIsOpenMovesTheSheetToTheCell)
{
    OpenPanel(7, {"Pump"});
    ASSERT_NE(OpenSheet(1, IDS_COL_SCALING), nullptr);
    QWidget view;
    // Declared after the view so that it is destroyed before the widget it uses as a parent.
    CInPlaceEditing editing(&m_sheet, &m_doc, &view, &view);
    // There is no real grid widget to ask for a cell's place, so cells of 60 by 20 are assumed:
    // row 1, column 4 lies at (240, 20).
    editing.m_hooks.cellRect = [](long row, long column, QWidget*) { return QRect(column * 60, row * 20, 60, 20); };
    // This link makes the sheet follow a choice: the list reports its cell, and the open Scaling
    // sheet is replaced by that cell's sheet.
    editing.m_hooks.comboChanged = [this](long row, long column) { m_sheets->ShowCellProperties(row, column); };
    const long readOnly = Column(IDS_COL_READONLY);
    ASSERT_TRUE(editing.OpenList(1, readOnly));
    emit editing.GetList()->activated(1);
    EXPECT_EQ(1u, Point(0)->m_ReadWriteStatus);
    QApplication::processEvents();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ("'Pump'  Read Only Properties", Window()->windowTitle());
    EXPECT_EQ(0, m_host.CountOf(APPN_SHEETCLOSED));
}

}  // namespace
