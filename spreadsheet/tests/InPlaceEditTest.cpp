// The in-place cell editors over the sheet model and the fake grid, offscreen: how an
// edit starts, what it refuses, and what its commit does to grid, point and host.
#include "GridellaGuiStrings.h"
#include "InPlaceEdit.h"
#include "SheetFixture.h"
#include "qtui/testing/GuiTestSupport.h"

#include <QApplication>
#include <QTest>

namespace {

// Exercises editing inside grid cells: a character, F2 or a double click opens an edit over a
// cell, and ending it takes the text through the sheet model to the point, the cell and the host.
// The fixture puts CInPlaceEditing on a bare widget and replaces its hooks with lambdas for cell
// geometry, scroll bar and access. A key or loss of focus only posts the commit, so those tests
// run the event loop before looking, while CommitPending works at once. Grid rows count from 1 and
// points from 0, so row 1 is Point(0), and the row after the last point is the empty one for a new
// tag.
class InPlaceEditTest : public SheetModelTest {
protected:
    void SetUp() override
    {
        SheetModelTest::SetUp();
        kstest::App();
        m_view = std::make_unique<QWidget>();
        m_view->resize(800, 400);
        m_editing = std::make_unique<CInPlaceEditing>(&m_sheet, &m_doc, m_view.get(), m_view.get());
        // Every cell is 60 by 20, so column c of row 1 lies at (c * 60, 20); the geometry checks
        // rely on this.
        m_editing->m_hooks.cellRect = [](long row, long column, QWidget*) { return QRect(column * 60, row * 20, 60, 20); };
        m_editing->m_hooks.enableScrollBar = [this](bool enable) { m_scrollEnabled = enable; };
        // Reads the member at each call, so a test can turn read-only on halfway through.
        m_editing->m_hooks.access = [this] { return m_access; };
    }
    void TearDown() override
    {
        // The editing object was given pointers to the view, so it goes first, and both go before
        // the base fixture's sheet and document.
        m_editing.reset();
        m_view.reset();
        SheetModelTest::TearDown();
    }
    // A per-panel sheet of Line1 with the points given, in grid rows from 1.
    void OpenWith(std::initializer_list<const char*> tags)
    {
        Open(false);
        for (const char* tag : tags)
            Add(tag);
        m_sheet.RefreshGrid();
        // Forgets the notices from filling the sheet, so a test counts only those of its own
        // edits.
        m_host.codes.clear();
    }
    CInPlaceEdit* Edit() const { return m_editing->GetEdit(); }
    // Ends the open edit with a key and lets the posted commit run.
    void Finish(Qt::Key key)
    {
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_NE(Edit(), nullptr);
        QTest::keyClick(Edit(), key);
        QApplication::processEvents();
    }
    CKSPointRec* Point(int index)
    {
        // Stays null if the store does not fill it in, which callers would then dereference; ask
        // only for rows that were added.
        CKSPointRec* point = nullptr;
        Store().GetRowPoint(index, point);
        return point;
    }
    // Finds a column by its title, so the tests do not depend on the column order. The search
    // starts at 1, which leaves 0 free to mean that the sheet has no such column.
    long Column(UINT title) const
    {
        for (long c = 1; c < m_grid.cols; ++c)
            if (m_sheet.TitleAt(c) == title)
                return c;
        return 0;
    }

    std::unique_ptr<QWidget> m_view;
    std::unique_ptr<CInPlaceEditing> m_editing;
    bool m_scrollEnabled = true;
    DWORD m_access = 0;
};

TEST_F(InPlaceEditTest, TypingStartsTheEditAndEnterCommitsThroughTheModel)
{
    OpenWith({"Pump"});
    const long description = Column(IDS_COL_DESCRIPTION);
    ASSERT_TRUE(m_editing->OnGridChar(1, description, "x", false));
    ASSERT_NE(Edit(), nullptr);
    EXPECT_EQ(QString::number(IDC_INPLACE_EDIT), Edit()->objectName());
    EXPECT_EQ("x", Edit()->text());
    EXPECT_EQ(QRect(description * 60, 20, 60, 20), Edit()->geometry());
    EXPECT_TRUE(m_doc.m_bEditing);
    EXPECT_FALSE(m_scrollEnabled);
    EXPECT_EQ(255, Edit()->maxLength());
    QTest::keyClicks(Edit(), "yz");
    // The document counts as modified from the typing on, before anything has been committed.
    EXPECT_TRUE(m_doc.IsModified());
    Finish(Qt::Key_Return);
    EXPECT_EQ(nullptr, Edit());
    EXPECT_FALSE(m_doc.m_bEditing);
    EXPECT_TRUE(m_scrollEnabled);
    EXPECT_FALSE(m_editing->IsEditMode());
    // The "x" that opened the edit is part of the text, followed by the typed "yz".
    EXPECT_STREQ("xyz", Point(0)->m_Description);
    EXPECT_STREQ("xyz", Cell(1, description));
    EXPECT_EQ(1, m_host.CountOf(APPN_MODIFIED));
}

TEST_F(InPlaceEditTest, EscapeKeepsTheOldValueButTellsTheHost)
{
    OpenWith({"Pump"});
    Point(0)->m_Description = "old";
    // The point was changed behind the grid's back, so the cell shows "old" only after a refresh.
    m_sheet.RefreshGrid();
    const long description = Column(IDS_COL_DESCRIPTION);
    ASSERT_TRUE(m_editing->OnGridF2(1, description));
    ASSERT_NE(Edit(), nullptr);
    EXPECT_EQ("old", Edit()->text());
    // F2 puts the cursor behind the three characters, so the keys below extend the text to "older"
    // before Escape throws it away.
    EXPECT_EQ(3, Edit()->cursorPosition());
    QTest::keyClicks(Edit(), "er");
    Finish(Qt::Key_Escape);
    EXPECT_STREQ("old", Point(0)->m_Description);
    EXPECT_STREQ("old", Cell(1, description));
    EXPECT_EQ(1, m_host.CountOf(APPN_MODIFIED));
    EXPECT_FALSE(m_doc.m_bEditing);
}

TEST_F(InPlaceEditTest, F2AndLossOfFocusKeepTheTypedText)
{
    OpenWith({"Pump"});
    const long description = Column(IDS_COL_DESCRIPTION);
    ASSERT_TRUE(m_editing->OnGridF2(1, description));
    // F2 opens the edit on the present text, so it is selected for the typing to replace it.
    Edit()->selectAll();
    QTest::keyClicks(Edit(), "by F2");
    Finish(Qt::Key_F2);
    EXPECT_STREQ("by F2", Point(0)->m_Description);
    // The F2 that closed the edit only clears its flag when it reaches the grid.
    EXPECT_TRUE(m_doc.m_bF2);
    EXPECT_TRUE(m_editing->OnGridF2(1, description));
    EXPECT_FALSE(m_doc.m_bF2);
    EXPECT_EQ(nullptr, Edit());

    ASSERT_TRUE(m_editing->OnGridDoubleClick(1, description));
    Edit()->selectAll();
    QTest::keyClicks(Edit(), "by focus");
    // Sent straight to the edit, so no other widget has to take the focus. The event is delivered
    // at once, but the commit still needs the event loop.
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(Edit(), &out);
    QApplication::processEvents();
    EXPECT_STREQ("by focus", Point(0)->m_Description);
    // One notice for each of the two edits; the F2 in between adds none.
    EXPECT_EQ(2, m_host.CountOf(APPN_MODIFIED));
}

TEST_F(InPlaceEditTest, TagEditRefusesTheExcludedCharactersAndKeepsTheFieldWidth)
{
    OpenWith({"Pump"});
    const long tag = Column(IDS_COL_TAG);
    // An excluded first character opens an empty edit.
    ASSERT_TRUE(m_editing->OnGridChar(2, tag, "*", false));
    ASSERT_NE(Edit(), nullptr);
    EXPECT_EQ("", Edit()->text());
    EXPECT_EQ(CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSPointRec), 0), Edit()->maxLength());
    // The quotes, brackets, parentheses, asterisk and backslash drop out, leaving V, a, l, v, e
    // and 1.
    QTest::keyClicks(Edit(), "Va'l\"v[e](1)*\\");
    EXPECT_EQ("Valve1", Edit()->text());
    // Text put in this way does not pass through key events, so the filter must hold for it too:
    // the quotes go and only the 2 is added.
    Edit()->insert("\"2\"");  // as a paste brings it
    EXPECT_EQ("Valve12", Edit()->text());
    Finish(Qt::Key_Return);
    EXPECT_EQ((std::vector<std::string>{"Pump", "Valve12"}), Rows());
    EXPECT_STREQ("Valve12", Cell(2, tag));
}

TEST_F(InPlaceEditTest, ACommitGoesThroughTheSheetChecksWithTheirMessages)
{
    OpenWith({"Pump"});
    const long tag = Column(IDS_COL_TAG);
    // With the keys below this makes "Pump", the tag row 1 already has. The commit shows a
    // message, adds no point and blanks the cell again.
    ASSERT_TRUE(m_editing->OnGridChar(2, tag, "P", false));
    QTest::keyClicks(Edit(), "ump");
    Finish(Qt::Key_Return);
    EXPECT_EQ((std::vector<std::string>{"Tag already exists..Choose another one"}), Boxes());
    EXPECT_EQ((std::vector<std::string>{"Pump"}), Rows());
    EXPECT_STREQ("", Cell(2, tag));

    // A bit number the point cannot hold is refused and the cell shows the point again.
    Point(0)->m_DataType = CKSPointRec::eBit;
    // The stored 3 appears in the cell as "2", so the two numbers below differ without
    // contradiction.
    Point(0)->m_BitOffset = 3;
    m_sheet.RefreshGrid();
    const long bitLen = Column(IDS_COL_BITLEN);
    EXPECT_STREQ("2", Cell(1, bitLen));
    ASSERT_TRUE(m_editing->OnGridChar(1, bitLen, "4", false));
    QTest::keyClicks(Edit(), "0");
    Finish(Qt::Key_Return);
    // The earlier tag message is no longer in the list, so reading the boxes also empties it. The
    // typed 40 was refused and the stored 3 kept.
    EXPECT_EQ((std::vector<std::string>{GridellaString(IDS_BIT_RANGE).str()}), Boxes());
    EXPECT_EQ(3, Point(0)->m_BitOffset);
    EXPECT_STREQ("2", Cell(1, bitLen));
}

TEST_F(InPlaceEditTest, WhenACellMayBeEdited)
{
    OpenWith({"Pump"});
    const long tag = Column(IDS_COL_TAG), description = Column(IDS_COL_DESCRIPTION),
               bitLen = Column(IDS_COL_BITLEN), dataType = Column(IDS_COL_DATATYPE);
    EXPECT_TRUE(m_editing->CanEdit(1, description));
    EXPECT_TRUE(m_editing->CanEdit(2, tag));           // a new row's tag
    EXPECT_FALSE(m_editing->CanEdit(2, description));  // no tag yet
    EXPECT_FALSE(m_editing->CanEdit(1, dataType));     // a list column
    EXPECT_FALSE(m_editing->CanEdit(1, bitLen));       // dashes for a 16-bit point
    // The result says whether the key was dealt with, not whether an edit opened: here it is
    // taken, yet no edit appears.
    EXPECT_TRUE(m_editing->OnGridChar(1, bitLen, "1", false));
    EXPECT_EQ(nullptr, Edit());
    // Enter and other control characters start nothing; a list column is not the edit's.
    EXPECT_FALSE(m_editing->OnGridChar(1, description, "\r", false));
    EXPECT_FALSE(m_editing->OnGridChar(1, dataType, "x", false));

    // Read-only overrides what was allowed above, such as the tag of a new row, and keeps lists
    // shut as well.
    m_access = APPA_READONLY;
    EXPECT_FALSE(m_editing->CanEdit(2, tag));
    EXPECT_TRUE(m_editing->OnGridChar(1, description, "x", false));
    EXPECT_EQ(nullptr, Edit());
    EXPECT_FALSE(m_editing->OpenList(1, dataType));
}

TEST_F(InPlaceEditTest, BackspaceOpensAnEmptyEditAndF2TogglesEditMode)
{
    OpenWith({"Pump"});
    Point(0)->m_Description = "text";
    m_sheet.RefreshGrid();
    const long description = Column(IDS_COL_DESCRIPTION);
    // The empty text with the last argument true is the Backspace case: the edit starts blank
    // instead of showing "text".
    ASSERT_TRUE(m_editing->OnGridChar(1, description, QString(), true));
    EXPECT_EQ("", Edit()->text());
    // F2 in the grid while edit mode is on turns it off and closes the edit.
    EXPECT_TRUE(m_editing->OnGridF2(1, description));
    QApplication::processEvents();
    EXPECT_EQ(nullptr, Edit());
    EXPECT_FALSE(m_doc.m_bEditing);
    // Closing with F2 commits rather than cancels, so the blank edit replaces the old description.
    EXPECT_STREQ("", Point(0)->m_Description);
}

TEST_F(InPlaceEditTest, TheInternalPointLimitRefusesANewRow)
{
    m_host.record.pointFilter = "PanelName='Line1'";
    m_host.record.defaultPanel = "Line1";
    m_host.record.defaultDevice = "Internal";
    m_host.record.screenType = static_cast<EScreenType>(7);
    // The columns are set up again because the record has changed since the base fixture's setup.
    m_sheet.SetupColumns();
    Add("Flag", "Line1", KS_INTERNAL_DEVICE);
    m_sheet.RefreshGrid();
    ASSERT_TRUE(m_sheet.IsInternalSheet());
    // Flag already uses up a limit of 1, so a tag in row 2 would make a second internal point.
    m_sheet.m_nInternalLimit = 1;
    const long tag = Column(IDS_COL_TAG), description = Column(IDS_COL_DESCRIPTION);
    EXPECT_TRUE(m_editing->OnGridChar(2, tag, "F", false));
    EXPECT_EQ(nullptr, Edit());
    EXPECT_EQ((std::vector<std::string>{"You cannot create more than 1 Internal points."}), Boxes());
    // A row that has its point is edited as ever.
    EXPECT_TRUE(m_editing->OnGridChar(1, description, "d", false));
    EXPECT_NE(nullptr, Edit());
    // The limit is checked only for a new row, so editing the description of row 1 brings no
    // message.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(InPlaceEditTest, ThePendingEditIsCommittedOnceBeforeASave)
{
    OpenWith({"Pump"});
    const long description = Column(IDS_COL_DESCRIPTION);
    ASSERT_TRUE(m_editing->OnGridChar(1, description, "s", false));
    QTest::keyClicks(Edit(), "aved");
    // No event loop runs before the next check, so the point must hold "saved" by the time this
    // returns.
    EXPECT_TRUE(m_editing->CommitPending());
    EXPECT_STREQ("saved", Point(0)->m_Description);
    EXPECT_FALSE(m_doc.m_bEditing);
    // Gives a commit that might still be posted its chance to run; a second one would raise the
    // count to 2.
    QApplication::processEvents();
    EXPECT_EQ(1, m_host.CountOf(APPN_MODIFIED));
    EXPECT_FALSE(m_editing->CommitPending());
}

TEST_F(InPlaceEditTest, TheListOffersTheColumnsChoicesAndStoresTheChoice)
{
    OpenWith({"Pump"});
    // A known type, so the entry the list opens on can be checked.
    Point(0)->m_DataType = CKSPointRec::e16Unsigned;
    m_sheet.RefreshGrid();
    const long dataType = Column(IDS_COL_DATATYPE), readOnly = Column(IDS_COL_READONLY);
    EXPECT_FALSE(m_editing->OpenList(2, dataType));  // no tag
    ASSERT_TRUE(m_editing->OpenList(1, dataType));
    CInPlaceCombo* list = m_editing->GetList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(QString::number(IDC_INPLACE_LIST), list->objectName());
    EXPECT_EQ(9, list->count());
    EXPECT_EQ("16 bit Unsigned", list->currentText());
    EXPECT_EQ(QRect(dataType * 60, 20, 60, 20), list->geometry());
    // Stands in for the person picking the third entry, since indexes count from 0. The list stays
    // open afterwards, which the checks below depend on.
    emit list->activated(2);
    EXPECT_EQ(CKSPointRec::e16Signed, Point(0)->m_DataType);
    EXPECT_STREQ("16 bit Signed", Cell(1, dataType));
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(1, m_host.CountOf(APPN_MODIFIED));

    // Hidden while its cell is out of sight; gone when the cell is left.
    m_editing->m_hooks.cellRect = [](long, long, QWidget*) { return QRect(); };
    m_editing->MoveEditors();
    EXPECT_FALSE(list->isVisible());
    m_editing->CloseList();
    EXPECT_EQ(nullptr, m_editing->GetList());

    ASSERT_TRUE(m_editing->OpenList(1, readOnly));
    EXPECT_EQ("No", m_editing->GetList()->currentText());
    // Disabling leaves the list open, so GetList still returns it.
    m_editing->EnableList(false);
    EXPECT_FALSE(m_editing->GetList()->isEnabled());
}

TEST_F(InPlaceEditTest, TheCommitReachesTheEditedRowAfterTheGridWasRefilled)
{
    OpenWith({"Pump", "Valve"});
    const long description = Column(IDS_COL_DESCRIPTION);
    ASSERT_TRUE(m_editing->OnGridChar(1, description, "a", false));
    // The edit has to remember its own row: had the commit gone to the store's current point, "a"
    // could have ended up in Valve, which the last check rules out.
    m_sheet.RefreshGrid();  // another row is the store's current one now
    Finish(Qt::Key_Return);
    EXPECT_STREQ("a", Point(0)->m_Description);
    EXPECT_STREQ("", Point(1)->m_Description);
}

}  // namespace
