// The Colour page: its modes by the point, the default analogue table, the
// gradient and swatches by pixel, and the analogue colour table dialog.
#include "PageTestSupport.h"

#include "propertyeditors/gui/FillPage.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

using kstest::Find;

// Qt stores a pixel as 0xAARRGGBB, a COLORREF is 0x00BBGGRR. Without the conversion pure red would
// read 0xFFFF0000 and never equal RGB(255, 0, 0), which is 0x000000FF.
COLORREF At(const QImage& image, int x, int y) { return FromQRgb(image.pixel(x, y)); }

// Entries keep the order given and are not sorted, which the sorting test needs. The list must fit
// the table's fixed arrays, as nothing here checks its length.
SColourTable Table(std::initializer_list<std::pair<float, COLORREF>> entries)
{
    // The loop uses count as its first index, so it relies on a new SColourTable starting with a
    // count of 0.
    SColourTable table;
    for (const auto& [value, colour] : entries) {
        table.values[table.count] = value;
        table.colours[table.count] = colour;
        ++table.count;
    }
    return table;
}

TEST(AnalogueGradient, BlendsEachColumnBetweenItsNeighbours)
{
    struct Case {
        const char* name;
        SColourTable table;
        std::vector<std::pair<int, COLORREF>> pixels;  // column, colour in the middle row
    };
    // A channel halfway between 0 and 255 is 127.5 and is expected rounded up to 128. In the
    // three-colour table column 25 lies halfway between the entries at 0 and 50, hence RGB(128,
    // 128, 0).
    const Case cases[] = {
        {"black to white", Table({{0.f, 0x000000}, {100.f, 0xFFFFFF}}),
         {{0, 0x000000}, {50, RGB(128, 128, 128)}, {100, 0xFFFFFF}}},
        {"red through green to blue", Table({{0.f, RGB(255, 0, 0)}, {50.f, RGB(0, 255, 0)}, {100.f, RGB(0, 0, 255)}}),
         {{0, RGB(255, 0, 0)}, {25, RGB(128, 128, 0)}, {50, RGB(0, 255, 0)}, {75, RGB(0, 128, 128)},
          {100, RGB(0, 0, 255)}}},
        // A table whose values span nothing would divide by zero: its first colour.
        {"zero span", Table({{5.f, RGB(10, 20, 30)}, {5.f, RGB(200, 200, 200)}}), {{0, RGB(10, 20, 30)}, {100, RGB(10, 20, 30)}}},
        {"one entry", Table({{7.f, RGB(1, 2, 3)}}), {{0, RGB(1, 2, 3)}, {60, RGB(1, 2, 3)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With 101 columns the last is number 100, so for a table from 0 to 100 the column equals
        // the value.
        QImage image(101, 21, QImage::Format_RGB32);
        // Magenta is none of the expected colours, so a column left unpainted fails the
        // comparison.
        image.fill(Qt::magenta);
        CPixelCanvas canvas(image);
        PaintAnalogueGradient(canvas, RECT{0, 0, 101, 21}, c.table);
        // Row 10 is the middle one, clear of the triangles that mark an inner entry at the top and
        // bottom edges, such as the one at column 50.
        for (const auto& [x, colour] : c.pixels)
            EXPECT_EQ(At(image, x, 10), colour) << x;
    }
}

TEST(AnalogueGradient, MarksInnerEntriesWithTriangles)
{
    QImage image(101, 21, QImage::Format_RGB32);
    CPixelCanvas canvas(image);
    // All three entries are white, so the gradient is white throughout and a black pixel can only
    // belong to a mark. Value 30 falls on column 30.
    PaintAnalogueGradient(canvas, RECT{0, 0, 101, 21},
                          Table({{0.f, 0xFFFFFF}, {30.f, 0xFFFFFF}, {100.f, 0xFFFFFF}}));
    EXPECT_EQ(At(image, 30, 0), 0x000000u);   // the point at the top
    EXPECT_EQ(At(image, 30, 20), 0x000000u);  // and at the bottom
    EXPECT_EQ(At(image, 27, 3), 0x000000u);   // widening into the cell
    EXPECT_EQ(At(image, 30, 10), 0xFFFFFFu);
    EXPECT_EQ(At(image, 0, 0), 0xFFFFFFu);    // first and last entries carry no mark
}

TEST(AnalogueGradient, SortingKeepsValueAndColourTogether)
{
    // The colours 1 to 4 only label the entries. The value 50 occurs twice, with labels 1 and 3,
    // and label 1 must still come first: the sort has to be stable.
    SColourTable table = Table({{50.f, 1}, {-3.f, 2}, {50.f, 3}, {10.f, 4}});
    SortColourTable(table);
    EXPECT_EQ(std::vector<float>(table.values.begin(), table.values.begin() + 4), (std::vector<float>{-3.f, 10.f, 50.f, 50.f}));
    EXPECT_EQ(std::vector<COLORREF>(table.colours.begin(), table.colours.begin() + 4), (std::vector<COLORREF>{2, 4, 1, 3}));
}

class FillPageTest : public PageTest {
protected:
    // ASSERT_EQ returns from the function it stands in, so this must be void, and a failed write
    // ends only this helper, not the test that called it.
    void AddScaledPoint()
    {
        CKSPointRec point;
        point.m_TagName = "Flow";
        point.m_PanelName = "Line 4";
        point.m_DeviceName = "PLC";
        point.m_DataType = CKSPointRec::e16Signed;
        point.m_Scaling.m_bUsed = 1;
        // Raw values 0 to 4000 stand for -20 to 80. The two ranges differ so that the test can
        // tell which one the default table takes.
        point.m_Scaling.m_pScaling = std::make_unique<SPointScaling>(SPointScaling{0, 4000, -20, 80});
        ASSERT_EQ(KSDBWriteRecord(m_db, &point), KSDB_OK);
    }
    // The separator keeps empty labels visible in the result: "|||" means that all four are empty,
    // "|One|colour|" that the first and last are.
    static QString LabelTexts(QWidget* root)
    {
        QStringList texts;
        for (UINT id : {1097u, 1098u, 1099u, 1100u})
            texts << Find<QLabel>(root, QString::number(id))->text();
        return texts.join('|');
    }
};

TEST_F(FillPageTest, ThePointChoosesTheCellsAndTheDefaultTable)
{
    AddScaledPoint();
    struct Case {
        const char* tag;
        CDialogFill::EMode mode;
        const char* labels;
        bool digital2, analogue;
        LONG count;
        float low, high;
    };
    // The default table spans the point's range: 0 to 100 for the unscaled float Level, but the
    // scaled -20 to 80 for Flow, not its raw 0 to 4000. A text point and an unknown tag get no
    // cell and no entries.
    const Case cases[] = {
        {"Pump", CDialogFill::EMode::TwoState, "0|(False)|1|(True)", true, false, 0, 0, 0},
        {"Level", CDialogFill::EMode::Analogue, "lower|||Upper", false, true, 2, 0.f, 100.f},
        {"Flow", CDialogFill::EMode::Analogue, "lower|||Upper", false, true, 2, -20.f, 80.f},
        {"Name", CDialogFill::EMode::NoCell, "|||", false, false, 0, 0, 0},
        {"Nowhere", CDialogFill::EMode::NoCell, "|||", false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        CPropFill fill(&m_info, &m_context);
        fill.m_Value.m_bDigital4 = true;  // never kept while the colour follows a point
        auto sheet = Show({fill.CreatePage()});
        auto* page = static_cast<CDialogFill*>(sheet->GetPage(0));
        EXPECT_EQ(page->GetMode(), CDialogFill::EMode::Fixed);
        EXPECT_EQ(LabelTexts(sheet.get()), "|One|colour|");
        EXPECT_TRUE(Control(sheet.get(), 1089)->isHidden());
        // Clears "Fixed", the state a new CPropFill opens in; only then does the tag edit come
        // into view.
        kstest::Click(sheet.get(), "1088");
        Type(sheet.get(), 1089, c.tag);
        page->Layout();  // as when the tag edit loses the focus
        EXPECT_EQ(page->GetMode(), c.mode);
        EXPECT_EQ(LabelTexts(sheet.get()), c.labels);
        EXPECT_FALSE(Control(sheet.get(), 1089)->isHidden());
        ASSERT_TRUE(sheet->ApplyPages());
        EXPECT_TRUE(fill.m_Value.m_bDynamic);
        EXPECT_EQ(fill.m_Value.m_strPointTag, c.tag);
        EXPECT_EQ(fill.m_Value.m_bDigital2, c.digital2);
        EXPECT_FALSE(fill.m_Value.m_bDigital4);
        EXPECT_EQ(fill.m_Value.m_bAnalogue, c.analogue);
        EXPECT_EQ(fill.m_Value.m_nRef, c.count);
        if (c.count == 2) {
            EXPECT_EQ(fill.m_Value.m_Values[0], c.low);
            EXPECT_EQ(fill.m_Value.m_Values[1], c.high);
            // As COLORREFs these are a dark blue (blue 64, no red or green) for the low end and a
            // light blue (red and green 128, blue 255) for the high end.
            EXPECT_EQ(fill.m_Value.m_ColourRefs[0], 0x00400000u);
            EXPECT_EQ(fill.m_Value.m_ColourRefs[1], 0x00FF8080u);
        }
        // Flow reaches the same mode, so the tag is tested as well; otherwise its picture would be
        // taken under the same name.
        if (c.mode == CDialogFill::EMode::Analogue && std::string(c.tag) == "Level")
            Shoot(sheet.get(), "colour_page_analogue");
        if (c.mode == CDialogFill::EMode::TwoState)
            Shoot(sheet.get(), "colour_page_two_state");
    }
    // Checked once after the loop, so it covers every case: even "Nowhere", which names no point,
    // is applied without a message.
    EXPECT_TRUE(m_ui.Texts().empty());
}

TEST_F(FillPageTest, FixedEmptiesTheTableAndAnEmptyTagIsRefused)
{
    CPropFill fill(&m_info, &m_context);
    fill.m_Value.m_bDynamic = true;
    fill.m_Value.m_strPointTag = "Level";
    fill.m_Value.m_bAnalogue = true;
    // Three is neither the 2 of a default table nor the 0 of an emptied one, so either kind of
    // overwriting by the refused apply would show.
    fill.m_Value.m_nRef = 3;
    auto sheet = Show({fill.CreatePage()});
    Type(sheet.get(), 1089, "");
    EXPECT_FALSE(sheet->ApplyPages());
    EXPECT_EQ(m_ui.Texts(), (std::vector<CString>{"You have not chosen a point"}));
    EXPECT_EQ(fill.m_Value.m_nRef, 3);
    // The page opened on a point here, so this click sets "Fixed" rather than clearing it. The tag
    // is then no longer required, and the same empty text that was refused now passes.
    kstest::Click(sheet.get(), "1088");
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_FALSE(fill.m_Value.m_bDynamic);
    EXPECT_TRUE(fill.m_Value.m_strPointTag.IsEmpty());
    EXPECT_EQ(fill.m_Value.m_nRef, 0);
    EXPECT_FALSE(fill.m_Value.m_bAnalogue);
}

TEST_F(FillPageTest, SwatchesShowTheirColoursByPixel)
{
    CPropFill fill(&m_info, &m_context);
    fill.m_Value.m_ColourA = RGB(200, 10, 20);
    fill.m_Value.m_ColourB = RGB(5, 6, 7);
    fill.m_Value.m_ColourC = 0x123456;
    auto sheet = Show({fill.CreatePage()});
    auto* page = static_cast<CDialogFill*>(sheet->GetPage(0));
    Shoot(sheet.get(), "colour_page_fixed");
    const QImage fixed = page->Cell(0)->Render();
    EXPECT_EQ(page->Cell(0)->width(), 120);  // half the colour area, from its quarter
    EXPECT_EQ(page->Cell(0)->x(), 60);
    EXPECT_EQ(At(fixed, fixed.width() / 2, fixed.height() / 2), RGB(200, 10, 20));
    EXPECT_EQ(At(fixed, 0, 0), kSwatchFrame);
    // A click on the cell chooses colour A; the colour dialog opens on black.
    m_ui.QueueColour(RGB(1, 2, 3));
    page->OnCellClicked(CDialogFill::IDC_CELL_A);
    // The page draws the newly chosen colour at once, before the apply below writes it to the
    // properties.
    const QImage chosen = page->Cell(0)->Render();
    EXPECT_EQ(At(chosen, 10, 10), RGB(1, 2, 3));
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(fill.m_Value.m_ColourA, RGB(1, 2, 3));
    EXPECT_EQ(fill.m_Value.m_ColourB, RGB(5, 6, 7));
    EXPECT_EQ(fill.m_Value.m_ColourC, 0x123456u);  // never shown, kept

    kstest::Click(sheet.get(), "1088");
    Type(sheet.get(), 1089, "Pump");
    page->Layout();
    // With a two-state point the cells share the 240 pixel area: cell 1 starts at its middle, 120,
    // and shows colour B.
    EXPECT_EQ(At(page->Cell(1)->Render(), 30, 20), RGB(5, 6, 7));
    EXPECT_EQ(page->Cell(1)->x(), 120);
    Type(sheet.get(), 1089, "Level");
    page->Layout();
    const QImage gradient = page->Cell(0)->Render();
    EXPECT_EQ(gradient.width(), 240);
    // The gradient takes the whole width, columns 0 to 239, and its outermost columns already show
    // the end entries' colours.
    EXPECT_EQ(At(gradient, 0, 20), 0x00400000u);
    EXPECT_EQ(At(gradient, 239, 20), 0x00FF8080u);
}

// A sheet whose only page is the Colour page opens on a fixed colour, without the
// point row. Once "Fixed" is cleared and a numeric point chosen, the sheet grows
// for the point row and the gradient: its labels neither overlap the gradient
// nor are cut.
TEST_F(FillPageTest, TheSheetGrowsWhenThePointRowComesIn)
{
    CPropFill fill(&m_info, &m_context);
    auto sheet = Show({fill.CreatePage()});
    auto* page = static_cast<CDialogFill*>(sheet->GetPage(0));
    const QSize opened = sheet->size();
    kstest::Click(sheet.get(), "1088");
    Type(sheet.get(), 1089, "Level");
    // Type only changes the text in these tests; the signal stands for leaving the edit, upon
    // which the page lays itself out for the point.
    emit Find<QLineEdit>(sheet.get(), "1089")->editingFinished();
    // Each layout passes its request on to its parent's as a posted event.
    for (int pass = 0; pass < 8; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_EQ(page->GetMode(), CDialogFill::EMode::Analogue);
    EXPECT_GT(sheet->height(), opened.height());
    EXPECT_GE(sheet->width(), opened.width());
    Shoot(sheet.get(), "colour_page_point_chosen");
    // Widgets report their position relative to their own parent, so all rectangles are mapped to
    // the sheet before they are compared.
    const auto inSheet = [&](QWidget* w) { return QRect(w->mapTo(sheet.get(), QPoint(0, 0)), w->size()); };
    const QRect area = inSheet(Control(sheet.get(), CDialogFill::IDC_COLOUR_AREA));
    EXPECT_EQ(area.size(), QSize(240, 56));
    // For an analogue point only the first and last labels carry text, "lower" and "Upper".
    for (UINT id : {CDialogFill::IDC_LABEL_1, CDialogFill::IDC_LABEL_4}) {
        auto* label = Find<QLabel>(sheet.get(), QString::number(id));
        ASSERT_NE(label, nullptr);
        const QRect shown = inSheet(label);
        EXPECT_FALSE(shown.intersects(area)) << label->text().toStdString();
        // A label counts as cut when it is lower than its size hint or narrower than its text as
        // drawn in its own font.
        EXPECT_GE(label->height(), label->sizeHint().height()) << label->text().toStdString();
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
        EXPECT_TRUE(sheet->rect().contains(shown)) << label->text().toStdString();
    }
    EXPECT_TRUE(sheet->rect().contains(inSheet(Control(sheet.get(), CDialogFill::IDC_TAG))));
}

TEST_F(FillPageTest, TheTableDialogAddsUpdatesAndDeletesInOrder)
{
    SColourTable table = Table({{0.f, 0x000000}, {100.f, 0xFFFFFF}});
    // The dialog edits a working copy and writes to this table on accept, so the table has to
    // outlive it.
    CAnalogueColourDlg dialog(table, nullptr);
    dialog.show();
    auto* list = Find<QListWidget>(&dialog, "1117");
    // The list runs from the highest value down while the table is sorted upwards, so row 0 shows
    // the table's last entry.
    const auto rows = [&] {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text().trimmed();
        return texts.join(' ');
    };
    EXPECT_EQ(rows(), "100.000000 0.000000");
    EXPECT_EQ(dialog.SelectedEntry(), -1);
    EXPECT_FALSE(Control(&dialog, 1118)->isEnabled());
    EXPECT_FALSE(Control(&dialog, 1038)->isEnabled());
    // A value below all others goes to the bottom of the list, the left of the gradient.
    Type(&dialog, 19067, "-5");
    m_ui.QueueColour(RGB(9, 9, 9));
    dialog.OnSampleClicked();
    kstest::Click(&dialog, "1119");
    EXPECT_EQ(rows(), "100.000000 0.000000 -5.000000");
    // Adding keeps the table sorted: -5 is the lowest value and lands at index 0, moving the
    // others up.
    EXPECT_EQ(dialog.Working().colours[0], RGB(9, 9, 9));
    // SelectEntry counts in table order, not list rows. The table is now -5, 0, 100, so entry 1 is
    // 0.
    dialog.SelectEntry(1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(Control(&dialog, 19067))->text(), "0.000000");
    EXPECT_TRUE(Control(&dialog, 1038)->isEnabled());
    // Updating sorts again: 0 becomes 200 and moves from the middle to the end, leaving -5, 100,
    // 200.
    Type(&dialog, 19067, "200");
    kstest::Click(&dialog, "1118");
    EXPECT_EQ(rows(), "200.000000 100.000000 -5.000000");
    // Entry 0 is -5, the bottom row of the list, so 100 and 200 remain.
    dialog.SelectEntry(0);
    kstest::Click(&dialog, "1038");
    EXPECT_EQ(rows(), "200.000000 100.000000");
    dialog.SelectEntry(0);
    EXPECT_FALSE(Control(&dialog, 1038)->isEnabled());  // two entries stay
    Type(&dialog, 19067, "not a number");
    // Two entries are left, so 14 additions reach exactly 16, the count at which the Add button
    // goes off.
    for (int i = 0; i < 14; ++i)
        kstest::Click(&dialog, "1119");
    EXPECT_EQ(dialog.Working().count, 16);
    EXPECT_FALSE(Control(&dialog, 1119)->isEnabled());
    dialog.OnAdd();  // only beeps
    EXPECT_EQ(dialog.Working().count, 16);
    EXPECT_EQ(dialog.Working().values[0], 0.f);  // the texts that are no number read 0
    kstest::SaveScreenshot(&dialog, KS_TEST_BINARY_DIR, "analogue_colour_table");
    EXPECT_EQ(table.count, 2);  // nothing reaches the page before OK
    dialog.accept();
    EXPECT_EQ(table.count, 16);
}

TEST_F(FillPageTest, TheScaleShowsOneBandPerEntryHighestFirst)
{
    SColourTable table = Table({{0.f, RGB(0, 0, 255)}, {100.f, RGB(255, 0, 0)}});
    CAnalogueColourDlg dialog(table, nullptr);
    dialog.show();
    // Lets the pending show and layout events run, so that the scale has its final size before it
    // is rendered.
    QApplication::processEvents();
    const QImage scale = dialog.Scale()->Render();
    // The band height follows the dialog's font, which differs between machines, so the rows are
    // computed. With an ascent of 12 a band is 13 high, and the checks read rows 6, 19 and 28:
    // first band, second band, and below both.
    const int band = QFontMetrics(dialog.font()).ascent() + 1;
    EXPECT_EQ(At(scale, 20, band / 2), RGB(255, 0, 0));
    EXPECT_EQ(At(scale, 20, band + band / 2), RGB(0, 0, 255));
    EXPECT_EQ(At(scale, 20, 2 * band + 2), 0xFFFFFFu);
    EXPECT_EQ(At(scale, 3, band / 2), 0xFFFFFFu);
    // Entry 1 is the value 100, drawn as the top band. Column 3 lies left of the bands and was
    // white before; selecting also loads the entry's colour into the sample.
    dialog.SelectEntry(1);
    EXPECT_EQ(At(dialog.Scale()->Render(), 3, band / 2), 0x000000u);  // the marker
    EXPECT_EQ(At(dialog.Sample()->Render(), 10, 10), RGB(255, 0, 0));
}

}  // namespace
