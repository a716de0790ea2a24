// The Move and Rotate pages: the end coordinate, the values they carry, the
// angle's range and the "DEL" they always show.
#include "PageTestSupport.h"

#include "propertyeditors/gui/MovePages.h"

#include <QCheckBox>
#include <QRadioButton>

namespace {

// Both directions run through one CWinPropMove reference, so the checks are the same for the X and
// the Y page.
TEST_F(PageTest, MovePagesStoreTheEndAsAMovementAndCarryTheRest)
{
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical);
        CPropMoveX moveX(&m_info, &m_context);
        CPropMoveY moveY(&m_info, &m_context);
        // The cast gives both branches the base type, so the reference binds to the page's own
        // value and the edits below reach it.
        CWinPropMove& value = vertical ? static_cast<CWinPropMove&>(moveY.m_Value) : moveX.m_Value;
        value.m_bRequired = true;
        value.m_strPointTag = "Nowhere";  // a point that is not there is accepted
        // The page shows the end, not the movement: 100 + 50 gives the "150" expected in 1126.
        value.m_BasePos = 100;
        value.m_Movement = 50;
        // Neither limit is typed in this test, so Apply must carry both through unchanged. Both
        // numbers are exact as floats, which lets the checks compare with plain equality.
        value.m_LowValue = -2.5f;
        value.m_HighValue = 1e6f;
        value.m_bCropLow = true;
        auto sheet = Show({vertical ? moveY.CreatePage() : moveX.CreatePage()});
        EXPECT_EQ(Text(sheet.get(), 23080), "100");
        EXPECT_FALSE(Control(sheet.get(), 23080)->isEnabled());
        EXPECT_EQ(Text(sheet.get(), 1126), "150");
        for (UINT hidden : {23079u, 1125u, 23077u, 23078u})
            EXPECT_TRUE(Control(sheet.get(), hidden)->isHidden()) << hidden;
        EXPECT_FALSE(Control(sheet.get(), 1116)->isHidden());  // shown although required
        Shoot(sheet.get(), vertical ? "move_y_page" : "move_x_page");
        Type(sheet.get(), 1126, "80");
        ASSERT_TRUE(sheet->ApplyPages());
        EXPECT_EQ(value.m_BasePos, 100);
        EXPECT_EQ(value.m_Movement, -20);  // 80 less the start, 100
        EXPECT_EQ(value.m_LowValue, -2.5f);
        EXPECT_EQ(value.m_HighValue, 1e6f);
        EXPECT_TRUE(value.m_bCropLow);
        EXPECT_FALSE(value.m_bCropHigh);
        EXPECT_EQ(value.m_strPointTag, "Nowhere");
        // The same sheet is still usable after a successful Apply. An empty tag is refused,
        // although the unknown "Nowhere" passed above.
        Type(sheet.get(), 1124, "");
        EXPECT_FALSE(sheet->ApplyPages());
        EXPECT_EQ(m_ui.Texts().back(), "You have not chosen a point");
    }
}

TEST_F(PageTest, RotateTakesAnglesFrom0To360)
{
    struct Case {
        const char* angle;
        bool accepted;
    };
    // Both ends of the range are accepted, 361 and -1 lie just outside it, and text that is no
    // number gets the same message as they do.
    for (const Case& c : {Case{"360", true}, Case{"0", true}, Case{"12.5", true}, Case{"361", false}, Case{"-1", false},
                          Case{"x", false}}) {
        SCOPED_TRACE(c.angle);
        CPropRotate rotate(&m_info, &m_context);
        rotate.m_Value.m_strPointTag = "Level";
        rotate.m_Value.m_CentOffsetX = -4;
        rotate.m_Value.m_CentOffsetY = 7;
        // 90 is none of the typed angles, so finding it afterwards shows that a refused Apply
        // wrote nothing.
        rotate.m_Value.m_Angle = 90;
        rotate.m_Value.m_bClockwise = true;
        auto sheet = Show({rotate.CreatePage()});
        EXPECT_TRUE(qobject_cast<QRadioButton*>(Control(sheet.get(), 23088))->isChecked());
        EXPECT_EQ(Text(sheet.get(), 23084), "-4");
        EXPECT_FALSE(Control(sheet.get(), 1116)->isHidden());
        Type(sheet.get(), 23094, c.angle);
        // The direction is changed along with the angle. An accepted angle stores both, while a
        // refused one must leave the direction clockwise too, hence the comparison with
        // !c.accepted.
        qobject_cast<QRadioButton*>(Control(sheet.get(), 23089))->click();
        m_ui.Clear();
        EXPECT_EQ(sheet->ApplyPages(), c.accepted);
        EXPECT_EQ(rotate.m_Value.m_bClockwise, !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(rotate.m_Value.m_Angle, std::stof(c.angle));
            EXPECT_EQ(rotate.m_Value.m_CentOffsetX, -4);
            EXPECT_EQ(rotate.m_Value.m_CentOffsetY, 7);
            EXPECT_TRUE(m_ui.Texts().empty());
        } else {
            EXPECT_EQ(m_ui.Texts(), (std::vector<CString>{"Please enter a number between 0 and 360."}));
            EXPECT_EQ(rotate.m_Value.m_Angle, 90.f);
        }
        if (std::string(c.angle) == "360")
            Shoot(sheet.get(), "rotate_page");
    }
}

}  // namespace
