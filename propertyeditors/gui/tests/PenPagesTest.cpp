// The Line and Pen pages: "No Line", the 3D style and colour, thickness limits,
// colours, and the style a thick line keeps.
#include "PageTestSupport.h"

#include "propertyeditors/gui/PenPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

namespace {

using kstest::Find;

// Runs the page with and without the offer. The box exists both times and is merely hidden when
// not offered, so Find must succeed in either pass.
TEST_F(PageTest, NoLineIsOfferedOnlyWhenAskedAndDisablesEverything)
{
    for (bool offer : {false, true}) {
        SCOPED_TRACE(offer);
        CPropPen pen(&m_info, &m_context, offer, false);
        auto sheet = Show({pen.CreatePage()});
        auto* noLine = Find<QCheckBox>(sheet.get(), "23131");
        ASSERT_NE(noLine, nullptr);
        EXPECT_EQ(noLine->isHidden(), !offer);
        EXPECT_FALSE(noLine->isChecked());
        if (offer) {
            noLine->click();
            for (UINT id : {23132u, 1121u, 23133u, 23134u, 1156u, 1157u, 1166u, 1005u, 23135u, 1122u})
                EXPECT_FALSE(Control(sheet.get(), id)->isEnabled()) << id;
            Shoot(sheet.get(), "line_page_no_line");
        }
        ASSERT_TRUE(sheet->ApplyPages());
        // The flag doubles as the expected result: the box was clicked only in the pass that
        // offers it, so m_bNoLine must be true there and false in the other.
        EXPECT_EQ(pen.m_bNoLine, offer);
        if (offer) {
            // A second click unticks the box, which has to bring the controls back and clear the
            // stored flag on the next apply.
            noLine->click();
            EXPECT_TRUE(Control(sheet.get(), 1156)->isEnabled());
            ASSERT_TRUE(sheet->ApplyPages());
            EXPECT_FALSE(pen.m_bNoLine);
        }
    }
}

// Walks the style list through 3D and two other styles, then makes the line thick to see which
// controls go away and which value survives.
TEST_F(PageTest, The3DColourFollowsThe3DStyleOnAThinLine)
{
    CPropPen pen(&m_info, &m_context, false, true);
    pen.m_Value.m_Colour3D = 0x00FF00;
    auto sheet = Show({pen.CreatePage()});
    auto* styles = Find<QComboBox>(sheet.get(), "1005");
    ASSERT_EQ(styles->count(), 6);
    EXPECT_EQ(styles->itemText(5), "3D");
    EXPECT_FALSE(styles->isEditable());
    struct Case {
        int style;
        bool colour3D;
    };
    for (const Case& c : {Case{5, true}, Case{1, false}, Case{0, false}}) {
        styles->setCurrentIndex(c.style);
        // setCurrentIndex does not emit activated, the signal for a choice by the user, so it is
        // emitted here as well.
        emit styles->activated(c.style);
        EXPECT_EQ(Control(sheet.get(), 1122)->isEnabled(), c.colour3D) << c.style;
        EXPECT_EQ(Control(sheet.get(), 23135)->isEnabled(), c.colour3D) << c.style;
        if (c.colour3D)
            Shoot(sheet.get(), "line_page_3d");
    }
    // Back to 3D after the loop ended on style 0, so that the 5 expected after applying can be
    // told from a reset to the first entry.
    styles->setCurrentIndex(5);
    emit styles->activated(5);
    // A thick line has no style to choose and no 3D colour.
    Type(sheet.get(), 1156, "4");
    EXPECT_TRUE(Control(sheet.get(), 1005)->isHidden());
    EXPECT_TRUE(Control(sheet.get(), 1166)->isHidden());
    EXPECT_FALSE(Control(sheet.get(), 1122)->isEnabled());
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(pen.m_Value.m_nStyle, 5);  // kept while the list is hidden
    EXPECT_EQ(pen.m_Value.m_nThickness, 4);
    EXPECT_TRUE(pen.m_Value.m_bAllow3D);
}

TEST_F(PageTest, AStoredThicknessIsShownInsideOneToSixteen)
{
    // The pairs cover both ends: 0 and -3 are raised to 1, 20 is lowered to 16, and 7 lies inside
    // and is shown unchanged.
    const std::pair<LONG, const char*> cases[] = {{0, "1"}, {20, "16"}, {7, "7"}, {-3, "1"}};
    for (const auto& [stored, shown] : cases) {
        CPropPen pen(&m_info, &m_context, false, false);
        pen.m_Value.m_nThickness = stored;
        auto sheet = Show({pen.CreatePage()});
        EXPECT_EQ(Find<QLineEdit>(sheet.get(), "1156")->text(), shown) << stored;
        EXPECT_EQ(Find<QSpinBox>(sheet.get(), "1157")->value(), QString(shown).toInt());
        // The basic pen has its own page, so the same limits are checked there too.
        CPropBasicPen basic;
        basic.m_Value.m_nThickness = stored;
        auto other = Show({basic.CreatePage()});
        EXPECT_EQ(Find<QLineEdit>(other.get(), "1156")->text(), shown) << stored;
    }
}

// The limits are enforced on applying, not while typing: Type accepts the text, and ApplyPages
// then reports it, puts the focus back on the edit and leaves the pen alone.
TEST_F(PageTest, AThicknessOutsideOneToSixteenIsRefusedOnApplying)
{
    // One above the top, one below the bottom, and an empty field, which gets the same message as
    // a number out of range.
    for (const char* typed : {"17", "0", ""}) {
        SCOPED_TRACE(typed);
        // Without this the messages of the earlier passes would pile up and the comparison with a
        // single text would fail.
        m_ui.Clear();
        CPropPen pen(&m_info, &m_context, false, false);
        // A valid start value that differs from each typed one, so a refused apply that still
        // wrote something would show.
        pen.m_Value.m_nThickness = 2;
        auto sheet = Show({pen.CreatePage()});
        Type(sheet.get(), 1156, typed);
        EXPECT_FALSE(sheet->ApplyPages());
        EXPECT_EQ(m_ui.Texts(), (std::vector<CString>{"Please enter an integer between 1 and 16."}));
        EXPECT_EQ(sheet->focusWidget(), Control(sheet.get(), 1156));
        EXPECT_EQ(pen.m_Value.m_nThickness, 2);
    }
    // The spin steps the edit.
    CPropPen pen(&m_info, &m_context, false, false);
    auto sheet = Show({pen.CreatePage()});
    // A fresh pen shows 1, so one step has to put 2 into the edit, and applying then stores 2.
    Find<QSpinBox>(sheet.get(), "1157")->stepUp();
    EXPECT_EQ(Find<QLineEdit>(sheet.get(), "1156")->text(), "2");
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(pen.m_Value.m_nThickness, 2);
}

// Each click on a swatch takes one queued answer, so an answer has to be queued before its click
// and in the same order.
TEST_F(PageTest, TheSwatchesChooseTheColours)
{
    CPropPen pen(&m_info, &m_context, false, true);
    pen.m_Value.m_Colour = 0x112233;
    // Style 5 is 3D. The 3D swatch is disabled for other styles, and a click on a disabled button
    // would not ask for a colour.
    pen.m_Value.m_nStyle = 5;
    auto sheet = Show({pen.CreatePage()});
    m_ui.QueueColour(COLORREF(0x0000FF));
    kstest::Click(sheet.get(), "1121");
    m_ui.QueueColour(std::nullopt);  // cancelled: nothing changes
    kstest::Click(sheet.get(), "1122");
    m_ui.QueueColour(COLORREF(0x00FF00));
    kstest::Click(sheet.get(), "1122");
    Shoot(sheet.get(), "line_page");
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(pen.m_Value.m_Colour, 0x0000FFu);
    EXPECT_EQ(pen.m_Value.m_Colour3D, 0x00FF00u);
    // The cancelled choice counts as a request too: one for the line colour and two for the 3D
    // colour.
    EXPECT_EQ(m_ui.Requests().size(), 3u);
}

TEST_F(PageTest, TheTextPanelPenChangesOnlyTheThickness)
{
    CPropBasicPen pen;
    // Style, colour and thickness get distinct values, so an apply that reset one of the hidden
    // settings would be noticed.
    pen.m_Value.m_nStyle = 2;
    pen.m_Value.m_Colour = 0x445566;
    pen.m_Value.m_nThickness = 3;
    auto sheet = Show({pen.CreatePage()}, "Pen");
    EXPECT_TRUE(Control(sheet.get(), 1005)->isHidden());
    EXPECT_TRUE(Control(sheet.get(), 1166)->isHidden());
    Shoot(sheet.get(), "pen_page");
    Type(sheet.get(), 1156, "9");
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(pen.m_Value.m_nThickness, 9);
    EXPECT_EQ(pen.m_Value.m_nStyle, 2);
    EXPECT_EQ(pen.m_Value.m_Colour, 0x445566u);
    // 40 is above the limit of 16, so the apply is refused and the 9 from the previous apply
    // stays.
    Type(sheet.get(), 1156, "40");
    EXPECT_FALSE(sheet->ApplyPages());
    EXPECT_EQ(pen.m_Value.m_nThickness, 9);
}

}  // namespace
