// The object pages: point value, button, static text, the drawing objects, the
// trend, bar graph and log, and the placeholders that must not block their sheet.
#include "PageTestSupport.h"

#include "propertyeditors/gui/DataObjectPages.h"
#include "propertyeditors/gui/ShapePages.h"
#include "propertyeditors/gui/TextObjectPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace {

using kstest::Find;

// Acts as a user picking an entry. QComboBox does not emit activated for a change made in code, so
// it is emitted by hand after the index is set. The id must name a combo box, as the cast result
// is used unchecked.
void Choose(QWidget* root, UINT id, int index)
{
    auto* combo = qobject_cast<QComboBox*>(Control(root, id));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

TEST_F(PageTest, PointInfoAttributesPreviewAndWidthLimits)
{
    CPropPointInfo info(&m_info, &m_context);
    info.m_Value.m_strPointTag = "Level";
    // The width counts every character of the preview: 7 digits, the point and 2 decimals make 10.
    // With leading zeros on, the preview is "0000009.99"; clicking 23008 turns them off and fills
    // the digits with nines.
    info.m_Value.m_wWidth = 10;
    info.m_Value.m_wPrecision = 2;
    info.m_Value.m_bLeadingZero = 1;
    auto sheet = Show({info.CreatePage()});
    QWidget* w = sheet.get();
    auto* preview = Find<QLabel>(w, "23066");
    EXPECT_EQ(preview->text(), "0000009.99");
    kstest::Click(w, "23008");
    EXPECT_EQ(preview->text(), "9999999.99");
    Shoot(w, "point_info_page");
    struct Rule {
        int attribute;
        bool driveOut, precision;
        const char* preview;
    };
    // Attribute 2 previews the tag, 1 a run of M as long as the width, and 0 the number. The row
    // for 0 comes last because the stored display kind is expected to be 0 further down, and it
    // brings the precision controls back.
    for (const Rule& r : {Rule{2, false, false, "Level"}, Rule{1, true, false, "MMMMMMMMMM"},
                          Rule{0, true, true, "9999999.99"}}) {
        SCOPED_TRACE(r.attribute);
        Choose(w, 1108, r.attribute);
        EXPECT_EQ(!Control(w, 23147)->isHidden(), r.driveOut);
        for (UINT id : {18030u, 18032u, 18036u, 23008u, 23146u})
            EXPECT_EQ(!Control(w, id)->isHidden(), r.precision) << id;
        EXPECT_EQ(preview->text(), r.preview);
    }
    struct Width {
        const char* text;
        const char* message;
    };
    // The two refused widths come first, so the stored width can be seen to stay 10. 64 is the
    // largest accepted value and is checked after the loop.
    for (const Width& c : {Width{"0", "The Width value must be more than 0"},
                           Width{"65", "The Width value must be less than 65"}, Width{"64", nullptr}}) {
        SCOPED_TRACE(c.text);
        m_ui.Clear();
        Type(w, 18031, c.text);
        EXPECT_EQ(sheet->ApplyPages(), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(m_ui.Texts(), (std::vector<CString>{c.message}));
            // A refusal also moves the focus to the field at fault.
            EXPECT_EQ(w->focusWidget(), Control(w, 18031));
            EXPECT_EQ(info.m_Value.m_wWidth, 10);
        }
    }
    EXPECT_EQ(info.m_Value.m_wWidth, 64);
    EXPECT_EQ(info.m_Value.m_bLeadingZero, 0);
    EXPECT_EQ(info.m_Value.m_nDisplayKind, 0);
    // Only the last message is compared.
    Type(w, 1103, "");
    EXPECT_FALSE(sheet->ApplyPages());
    EXPECT_EQ(m_ui.Texts().back(), "You have not chosen a point");
}

// Pump brings width 1 and precision 0, Level brings 7 and 2, so numbers left over from an earlier
// browse would fail the later case.
TEST_F(PageTest, PointInfoTakesItsWidthFromTheBrowsedPoint)
{
    CPropPointInfo info(&m_info, &m_context);
    auto sheet = Show({info.CreatePage()});
    struct Case {
        const char* tag;
        const char* width;
        const char* precision;
    };
    for (const Case& c : {Case{"Pump", "1", "0"}, Case{"Other", "5", "0"}, Case{"Level", "7", "2"}}) {
        g_browse = SBrowseScript{KSDB_OK, c.tag, sheet.get(), {}};
        m_context.panelName = std::string(c.tag) == "Other" ? "Line 5" : "Line 4";
        kstest::Click(sheet.get(), "1101");
        EXPECT_EQ(Text(sheet.get(), 1103), c.tag);
        if (std::string(c.tag) != "Other") {
            EXPECT_EQ(Text(sheet.get(), 18031), c.width) << c.tag;
            EXPECT_EQ(Text(sheet.get(), 18032), c.precision) << c.tag;
        }
    }
}

// A value out of range keeps the sheet open and loses none of the other edits.
TEST_F(PageTest, ButtonRefusesOutOfRangeValuesAndKeepsTheSheetOpen)
{
    CPropButton button(&m_info, &m_context);
    button.m_Value.m_bBusyColour = false;
    button.m_Value.m_ColourBusy = RGB(1, 2, 3);
    auto sheet = Show({button.CreatePage()});
    QWidget* w = sheet.get();
    EXPECT_TRUE(Control(w, 1153)->isHidden());  // unchecked: no busy swatch, colour kept
    EXPECT_TRUE(Control(w, 1151)->isHidden());
    Shoot(w, "button_page");
    struct Case {
        UINT id;
        const char* text;
        const char* message;
    };
    // Each row goes one step past its limit: 641 for 640, 481 for 480, 101 for 100, and 33
    // characters for 32.
    const Case cases[] = {
        {1122, "641", "Please enter an integer between 0 and 640."},
        {1123, "481", "Please enter an integer between 0 and 480."},
        {1150, "101", "Please enter an integer between 0 and 100."},
        {1155, "123456789012345678901234567890123", "Enter no more than 32 characters."},
    };
    // This edit is valid and unrelated to the first three rows, so it must still be in its field
    // after each of those refusals.
    Type(w, 1155, "Start");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The old text is put back at the end of the round. Otherwise an earlier bad field would
        // still be there and could be the one reported in the next round.
        const QString previous = Text(w, c.id);
        Type(w, c.id, c.text);
        m_ui.Clear();
        EXPECT_FALSE(sheet->ApplyPages());
        EXPECT_EQ(m_ui.Texts(), (std::vector<CString>{c.message}));
        EXPECT_EQ(Text(w, 1155).left(5), QString(c.id == 1155 ? "12345" : "Start"));
        // No refused Apply may write a part of the page, so the width stays at the default 80
        // throughout.
        EXPECT_EQ(button.m_Value.m_wWidth, 80);
        Type(w, c.id, c.id == 1155 ? "Start" : previous);
    }
    // 640 and 0 are the inclusive ends of the two ranges, so both must be stored.
    Type(w, 1122, "640");
    Type(w, 1123, "0");
    kstest::Click(w, "1148");
    EXPECT_FALSE(Control(w, 1153)->isHidden());
    // The answer has to be queued before OnSwatch asks for a colour. Swatch 0 is the text colour,
    // as the check of m_ColourText shows.
    m_ui.QueueColour(RGB(9, 8, 7));
    static_cast<CDialogButton*>(sheet->GetPage(0))->OnSwatch(0);
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(button.m_Value.m_strText, "Start");
    EXPECT_EQ(button.m_Value.m_wWidth, 640);
    EXPECT_EQ(button.m_Value.m_wHeight, 0);
    EXPECT_TRUE(button.m_Value.m_bBusyColour);
    EXPECT_EQ(button.m_Value.m_ColourBusy, RGB(1, 2, 3));
    EXPECT_EQ(button.m_Value.m_ColourText, RGB(9, 8, 7));
    // Picking a colour does not switch its use on; the flag belongs to a separate choice.
    EXPECT_FALSE(button.m_Value.m_bTextColour);
    auto* busy = static_cast<CCanvasCell*>(Control(w, 1153));
    // Reads a pixel from inside the drawn swatch, to show that the colour kept while it was hidden
    // is the one now painted.
    EXPECT_EQ(FromQRgb(busy->Render().pixel(10, 10)), RGB(1, 2, 3));
}

TEST_F(PageTest, StaticTextTakesSymbolsIntoTheText)
{
    CPropStaticText text(&m_info, &m_context);
    text.m_Value.m_strText = "Temp";
    auto sheet = Show({text.CreatePage()});
    auto* symbols = Find<QListWidget>(sheet.get(), "23124");
    // The list has 128 entries and each is found by its code, not its row: row 0 carries code 128
    // as its user data.
    ASSERT_EQ(symbols->count(), 128);
    EXPECT_EQ(symbols->item(0)->data(Qt::UserRole).toInt(), 128);
    // The symbol is appended to "Temp" and reaches the value without an Apply, as typed text does
    // below.
    static_cast<CDialogStaticText*>(sheet->GetPage(0))->AddSymbol(176);
    EXPECT_EQ(text.m_Value.m_strText, CString("Temp") + CString(static_cast<char>(176), 1));
    Type(sheet.get(), 1017, "Tank");
    EXPECT_EQ(text.m_Value.m_strText, "Tank");  // at once
    Shoot(sheet.get(), "static_text_page");
    EXPECT_TRUE(sheet->ApplyPages());
}

// Shows three ways of treating odd input: the radius is clamped, the width wraps, and an unknown
// arc type is left alone.
TEST_F(PageTest, RectangleEllipseAndArcSizes)
{
    struct Radius {
        const char* typed;
        WORD stored;
    };
    // The radius is clamped to 0 to 32 rather than refused: 40 becomes 32 and -5 becomes 0. The
    // stored 50 is already shown as 32 when the page is filled.
    for (const Radius& r : {Radius{"40", 32}, Radius{"-5", 0}, Radius{"12", 12}}) {
        CPropRect rect(&m_info, &m_context);
        rect.m_Value.m_wRadius = 50;
        auto sheet = Show({rect.CreatePage()});
        EXPECT_EQ(Text(sheet.get(), 23136), "32");
        Type(sheet.get(), 23136, r.typed);
        // A negative width is accepted here, unlike on the button page. -1 goes into a 16-bit
        // field and reads back as 65535.
        Type(sheet.get(), 1122, "-1");
        ASSERT_TRUE(sheet->ApplyPages());
        EXPECT_EQ(rect.m_Value.m_wRadius, r.stored) << r.typed;
        EXPECT_EQ(rect.m_Value.m_wWidth, 0xFFFF);  // kept as a 16-bit value
    }
    CPropArc arc(&m_info, &m_context);
    // 7 matches none of the four radio buttons, so none is checked, and Apply must then keep the
    // stored type instead of replacing it with a default.
    arc.m_Value.m_nArcType = 7;
    auto sheet = Show({arc.CreatePage()});
    for (UINT id : {23137u, 23138u, 23139u, 23140u})
        EXPECT_FALSE(Checked(sheet.get(), id));
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(arc.m_Value.m_nArcType, 7);
    qobject_cast<QRadioButton*>(Control(sheet.get(), 23140))->click();
    Type(sheet.get(), 1123, "33");
    ASSERT_TRUE(sheet->ApplyPages());
    // The stored type does not follow the order of the ids: 23140, the highest of the four, stores
    // 2 and not 3.
    EXPECT_EQ(arc.m_Value.m_nArcType, 2);
    EXPECT_EQ(arc.m_Value.m_wHeight, 33);
    CPropEllipse ellipse(&m_info, &m_context);
    auto ellipseSheet = Show({ellipse.CreatePage()});
    EXPECT_EQ(Text(ellipseSheet.get(), 1122), "80");
    Type(ellipseSheet.get(), 1122, "wide");
    EXPECT_FALSE(ellipseSheet->ApplyPages());
}

// Follows a list of nodes through insert, move and remove, with a selection made before each step
// because the page acts on the selected row.
TEST_F(PageTest, NodesAreInsertedMovedAndStoredWhole)
{
    m_info.SetPanelType(EScreenType::eGraphic320);
    CPropLine line(&m_info, &m_context);
    line.m_Value.m_wNumNodes = 3;
    // Coordinates are cut towards zero, not rounded: 12.9 is listed as 12 and -3.7 as -3.
    line.m_Value.m_Nodes[0] = {12.9f, 1.f};
    line.m_Value.m_Nodes[1] = {2.f, 2.f};
    line.m_Value.m_Nodes[2] = {3.f, -3.7f};
    auto sheet = Show({line.CreatePage()});
    auto* page = static_cast<CNodesPage*>(sheet->GetPage(0));
    auto* list = Find<QTreeWidget>(sheet.get(), "1160");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "[1]");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "12");
    EXPECT_EQ(list->topLevelItem(2)->text(2), "-3");
    EXPECT_TRUE(Control(sheet.get(), 23148)->isHidden());
    page->OnRowClicked(1);
    // Set inside the modal callback and checked after it. Should the node dialog never open, the
    // checks in the callback would not run, and this flag would be what fails the test.
    bool spinsChecked = false;
    kstest::WhenModal([&](QWidget* dialog) {
        auto* x = Find<QSpinBox>(dialog, "1180");
        auto* y = Find<QSpinBox>(dialog, "1181");
        // The largest coordinate is the display's size less one, since positions count from 0. The
        // limits are taken from m_info so that they follow the chosen panel type.
        spinsChecked = x && y && x->maximum() == m_info.m_rcDisplay.right - m_info.m_rcDisplay.left - 1 &&
                       y->maximum() == m_info.m_rcDisplay.bottom - m_info.m_rcDisplay.top - 1;
        EXPECT_EQ(Text(dialog, 1178), "2");  // opens on the selected node
        Type(dialog, 1178, "10");
        Type(dialog, 1179, "20");
        kstest::Click(dialog, "1");
    });
    // Blocks until the dialog is closed, so the callback that fills it must be in place first. The
    // new node goes in before the selected row 1, which moves {2, 2} down to row 2.
    page->OnAdd();
    EXPECT_TRUE(spinsChecked);
    const auto order = [&] {
        std::vector<std::pair<int, int>> nodes;
        for (const POINT& p : page->Nodes())
            nodes.push_back({p.x, p.y});
        return nodes;
    };
    EXPECT_EQ(order(), (std::vector<std::pair<int, int>>{{12, 1}, {10, 20}, {2, 2}, {3, -3}}));
    // Adding a node clears the selection, so a row has to be clicked again before the next move.
    EXPECT_EQ(page->Selected(), -1);
    page->OnRowClicked(0);
    page->OnMove(-1);  // the first cannot go up
    EXPECT_EQ(order().front(), (std::pair<int, int>{12, 1}));
    page->OnRowClicked(3);
    page->OnMove(+1);  // the last cannot go down
    EXPECT_EQ(page->Selected(), 3);
    // Row 3 is still selected after the refused move, so this swaps the last two nodes.
    page->OnMove(-1);
    EXPECT_EQ(order(), (std::vector<std::pair<int, int>>{{12, 1}, {10, 20}, {3, -3}, {2, 2}}));
    // Removes {12, 1}, which leaves {10, 20}, {3, -3}, {2, 2}: three nodes again, after one was
    // added and one removed.
    page->OnRowClicked(0);
    page->OnRemove();
    Shoot(sheet.get(), "line_nodes_page");
    ASSERT_TRUE(sheet->ApplyPages());
    ASSERT_EQ(line.m_Value.m_wNumNodes, 3);
    EXPECT_EQ(line.m_Value.m_Nodes[0].x, 10.f);
    EXPECT_EQ(line.m_Value.m_Nodes[1].y, -3.f);
}

// The page shows whole hours, minutes or seconds, using the largest unit that fits at least once.
// What is left over is dropped, so merely applying the page can change the stored time.
TEST_F(PageTest, TrendTimesConvertByTheirUnits)
{
    struct Case {
        LONG stored;
        const char* count;
        int unit;
        LONG savedBack;
    };
    // 5400 seconds is shown as 1 hour and saved as 3600, and 90 seconds becomes 1 minute, saved as
    // 60. 59 is below a minute and stays in seconds.
    const Case cases[] = {
        {7200, "2", STrendTime::eHours, 7200}, {90, "1", STrendTime::eMinutes, 60}, {59, "59", STrendTime::eSeconds, 59},
        {3600, "1", STrendTime::eHours, 3600}, {60, "1", STrendTime::eMinutes, 60}, {5400, "1", STrendTime::eHours, 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CPropTrend trend(&m_info, &m_context);
        trend.m_Value.m_nInterval = c.stored;
        trend.m_Value.m_nSampleRate = c.stored;
        auto sheet = Show({trend.CreatePage()});
        EXPECT_EQ(Text(sheet.get(), 23151), c.count);
        EXPECT_EQ(Text(sheet.get(), 1010), c.count);
        EXPECT_EQ(qobject_cast<QComboBox*>(Control(sheet.get(), 23152))->currentIndex(), c.unit);
        EXPECT_EQ(qobject_cast<QComboBox*>(Control(sheet.get(), 23154))->currentIndex(), c.unit);
        ASSERT_TRUE(sheet->ApplyPages());
        EXPECT_EQ(trend.m_Value.m_nInterval, c.savedBack);
        EXPECT_EQ(trend.m_Value.m_nSampleRate, c.savedBack);
        EXPECT_EQ(trend.m_Value.m_strTimeTag, STrendTime::TimeTag(static_cast<STrendTime::EUnit>(c.unit)));
    }
    CPropTrend trend(&m_info, &m_context);
    auto sheet = Show({trend.CreatePage()});
    // Changes the unit of the sample rate alone. The time tag follows it, and 5 minutes is stored
    // as 300 seconds. In the loop above both units were equal, which could not show which one sets
    // the tag.
    Choose(sheet.get(), 23154, STrendTime::eMinutes);
    Type(sheet.get(), 1010, "5");
    Type(sheet.get(), 1124, "Level");
    Type(sheet.get(), 1125, "Pump");
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(trend.m_Value.m_strTimeTag, "SYS__CK_MINUTES");
    EXPECT_EQ(trend.m_Value.m_nSampleRate, 300);
    EXPECT_EQ(trend.m_Value.m_strTrendPoint, "Level");
    EXPECT_EQ(trend.m_Value.m_strResetPoint, "Pump");
    EXPECT_NE(Control(sheet.get(), 1103), nullptr);
    EXPECT_NE(Control(sheet.get(), 1104), nullptr);
    Shoot(sheet.get(), "trend_page");
    // The two values just outside the accepted range of 1 to 59.
    for (const char* bad : {"0", "60"}) {
        Type(sheet.get(), 23151, bad);
        m_ui.Clear();
        EXPECT_FALSE(sheet->ApplyPages());
        EXPECT_EQ(m_ui.Texts(), (std::vector<CString>{"Please enter an integer between 1 and 59."}));
    }
}

TEST_F(PageTest, BarGraphStylesAndChecks)
{
    CPropBarGraph bar(&m_info, &m_context);
    // A style that no radio button stands for. CheckedStyle reports -1 and Apply keeps the 7.
    bar.m_Value.m_nBarStyle = 7;
    bar.m_Value.m_strPointTag = "Level";
    auto sheet = Show({bar.CreatePage()});
    auto* page = static_cast<CDialogBarGraph*>(sheet->GetPage(0));
    EXPECT_EQ(page->CheckedStyle(), -1);
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(bar.m_Value.m_nBarStyle, 7);
    // The second click must release the first, so that CheckedStyle finds one button only: 1055,
    // which is style 1.
    qobject_cast<QRadioButton*>(Control(sheet.get(), 1057))->click();
    qobject_cast<QRadioButton*>(Control(sheet.get(), 1055))->click();
    EXPECT_EQ(page->CheckedStyle(), 1);
    Shoot(sheet.get(), "bar_graph_page");
    struct Case {
        UINT id;
        const char* text;
        const char* message;
    };
    // One fault at a time, with the earlier text restored after each, so that the single message
    // expected belongs to the field just typed.
    for (const Case& c : {Case{1124, "", "You have not chosen a point"}, Case{1122, "0", "The Width value must be more than 0"},
                          Case{23083, "49", "Please enter an integer between 0 and 48."}}) {
        const QString previous = Text(sheet.get(), c.id);
        Type(sheet.get(), c.id, c.text);
        m_ui.Clear();
        EXPECT_FALSE(sheet->ApplyPages());
        EXPECT_EQ(m_ui.Texts(), (std::vector<CString>{c.message}));
        Type(sheet.get(), c.id, previous);
    }
    Type(sheet.get(), 23083, "48");
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(bar.m_Value.m_nBarStyle, 1);
    EXPECT_EQ(bar.m_Value.m_w3DDepth, 48);
}

TEST_F(PageTest, LogSizeAndKindRules)
{
    CPropAlarm alarm(&m_info, &m_context);
    // 0.6 equals none of the four sizes on offer, so no radio is checked and Apply must leave it
    // as it is.
    alarm.m_Value.m_flSize = 0.6f;
    alarm.m_Value.m_bShowTag = alarm.m_Value.m_bShowValue = alarm.m_Value.m_bShowStatus = true;
    auto sheet = Show({alarm.CreatePage()});
    QWidget* w = sheet.get();
    for (UINT id : {23032u, 23033u, 23034u, 23035u})
        EXPECT_FALSE(Checked(w, id));
    Shoot(w, "log_page");
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(alarm.m_Value.m_flSize, 0.6f);
    // This kind clears and disables three of the columns but leaves 23044 available.
    qobject_cast<QRadioButton*>(Control(w, 23129))->click();
    for (UINT id : {23045u, 23041u, 23043u}) {
        EXPECT_FALSE(Control(w, id)->isEnabled());
        EXPECT_FALSE(Checked(w, id));
    }
    EXPECT_TRUE(Control(w, 23044)->isEnabled());
    // Going back to the first kind enables the columns again but does not restore their ticks,
    // which is why m_bShowTag ends up false below.
    qobject_cast<QRadioButton*>(Control(w, 23128))->click();
    for (UINT id : {23045u, 23041u, 23043u}) {
        EXPECT_TRUE(Control(w, id)->isEnabled());
        EXPECT_FALSE(Checked(w, id));
    }
    qobject_cast<QRadioButton*>(Control(w, 23034))->click();
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(alarm.m_Value.m_flSize, 0.5f);
    EXPECT_FALSE(alarm.m_Value.m_bShowTag);
    EXPECT_FALSE(alarm.m_Value.m_bShowEvents);
    // The remaining three sizes, each checked when a page is filled. The 0.5 case is covered above
    // in the other direction, from radio to value.
    for (float share : {0.25f, 0.75f, 1.0f}) {
        CPropAlarm other(&m_info, &m_context);
        other.m_Value.m_flSize = share;
        auto s = Show({other.CreatePage()});
        const UINT id = share == 0.25f ? 23035 : share == 0.75f ? 23033 : 23032;
        EXPECT_TRUE(Checked(s.get(), id)) << share;
    }
}

// These pages edit nothing; they must never keep their sheet from closing.
TEST_F(PageTest, PlaceholderPagesLetTheirSheetsClose)
{
    CPropThumbnail thumbnail(&m_info, &m_context);
    thumbnail.m_Value.m_strPageName = "Overview";
    CPropWebBrowser browser(&m_info, &m_context);
    browser.m_Value.m_strText = "kept";
    CPropMeter meter(&m_info, &m_context);
    meter.m_Value.m_strPointTag = "Level";
    CKSSheet sheet(0, "Object");
    sheet.AddPage(thumbnail.CreatePage());
    sheet.AddPage(browser.CreatePage());
    sheet.AddPage(meter.CreatePage());
    kstest::WhenModal([&](QWidget* w) {
        // Typed text must be ignored on OK: the values compared after DoModal are still the ones
        // set above.
        Type(w, 23095, "http://example.com/");
        Type(w, 23100, "Other");
        EXPECT_EQ(Text(w, 23103), "0");
        kstest::Click(w, "1");
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(thumbnail.m_Value.m_strPageName, "Overview");
    EXPECT_EQ(browser.m_Value.m_strText, "kept");
    EXPECT_EQ(meter.m_Value.m_strPointTag, "Level");
    EXPECT_TRUE(m_ui.Texts().empty());
}

}  // namespace
