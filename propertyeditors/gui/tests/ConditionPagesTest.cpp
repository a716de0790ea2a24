// The Visible and Blink pages with the point-tag picker: conditions chosen by the
// point, what is kept and refused on applying, the point wizard, and Finish in a
// wizard sheet.
#include "PageTestSupport.h"

#include "propertyeditors/gui/ConditionPages.h"
#include "sheetwork/gui/KSWizSheet.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

namespace {

using kstest::Find;

const UINT kDigital[] = {1135, 1129, 1128};
const UINT kAnalogue[] = {1136, 1130, 1131, 1132, 1125, 1134, 1127};

void ExpectEnabled(QWidget* root, bool digital, bool analogue)
{
    for (UINT id : kDigital)
        EXPECT_EQ(Control(root, id)->isEnabled(), digital) << id;
    for (UINT id : kAnalogue)
        EXPECT_EQ(Control(root, id)->isEnabled(), analogue) << id;
}

struct ConditionKind {
    const char* name;
    std::function<std::unique_ptr<CAttrimonProperties>(const SPanelInfo*, SCEPointData*)> make;
    const char* onText;
};

std::vector<ConditionKind> Kinds()
{
    return {
        {"Visible", [](const SPanelInfo* i, SCEPointData* d) { return std::make_unique<CPropVisible>(i, d); },
         "Visible when point is ON"},
        {"Blink", [](const SPanelInfo* i, SCEPointData* d) { return std::make_unique<CPropBlink>(i, d); },
         "Blink when point is ON"},
    };
}

CWinPropCondition& Value(CAttrimonProperties& object) { return static_cast<CWinPropCondition&>(*object.GetEditedValue()); }

TEST_F(PageTest, TheEnteredPointChoosesTheConditions)
{
    struct Case {
        const char* tag;
        bool digital;
        bool analogue;
        LONG type;  // chosen by default, or stored
    };
    const Case cases[] = {
        {"Pump", true, false, 1},    // a bit: ON
        {"Level", false, true, 3},   // a float: "="
        {"Count", false, true, 3},   // 8 bit unsigned is a number too
        {"Name", false, false, 4},   // a text offers nothing; the stored type stays
        {"Nowhere", false, false, 4},
        {"Other", false, false, 4},  // a point of another panel is not this panel's
    };
    for (const ConditionKind& kind : Kinds()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << kind.name << " " << c.tag);
            m_ui.Clear();
            auto object = kind.make(&m_info, &m_context);
            Value(*object).m_nType = 4;
            Value(*object).m_strPointTag = "Start";
            auto sheet = Show({object->CreatePage()});
            EXPECT_EQ(Control(sheet.get(), 1128)->property("text").toString(), kind.onText);
            Type(sheet.get(), 1124, c.tag);
            ExpectEnabled(sheet.get(), c.digital, c.analogue);
            const UINT radio[] = {1129, 1128, 1130, 1131, 1132};
            EXPECT_TRUE(Checked(sheet.get(), radio[c.type]));
            // A tag that names no point of the panel is accepted all the same.
            ASSERT_TRUE(sheet->ApplyPages());
            EXPECT_EQ(Value(*object).m_strPointTag, c.tag);
            EXPECT_EQ(Value(*object).m_nType, c.type);
            EXPECT_TRUE(m_ui.Texts().empty());
        }
    }
}

// UpdatePage sets no defaults: a stored type stays even when the point has since
// become another kind, and stored limits keep their fractions and signs.
TEST_F(PageTest, OpeningAStoredConditionKeepsItsTypeAndLimits)
{
    for (const ConditionKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        auto object = kind.make(&m_info, &m_context);
        CWinPropCondition& value = Value(*object);
        value.m_strPointTag = "Level";
        value.m_nType = 0;  // OFF, though Level is now a float
        value.m_HighLimit = 90.25f;
        value.m_SetPoint = 0.1f;
        value.m_LowLimit = -2.5f;
        auto sheet = Show({object->CreatePage()});
        Shoot(sheet.get(), QString("%1_page").arg(QString(kind.name).toLower()));
        EXPECT_TRUE(Checked(sheet.get(), 1129));
        ExpectEnabled(sheet.get(), false, true);
        EXPECT_EQ(Find<QLineEdit>(sheet.get(), "1125")->text(), "90.25");
        EXPECT_EQ(Find<QLineEdit>(sheet.get(), "1134")->text(), "0.1");
        EXPECT_EQ(Find<QLineEdit>(sheet.get(), "1127")->text(), "-2.5");
        // The limits take digits only from the keyboard.
        auto* high = Find<QLineEdit>(sheet.get(), "1125");
        high->clear();
        QTest::keyClicks(high, "1x2.-3");
        EXPECT_EQ(high->text(), "123");
        ASSERT_TRUE(sheet->ApplyPages());
        EXPECT_EQ(value.m_nType, 0);
        EXPECT_EQ(value.m_HighLimit, 123.0f);
        EXPECT_EQ(value.m_SetPoint, 0.1f);
        EXPECT_EQ(value.m_LowLimit, -2.5f);
    }
}

TEST_F(PageTest, ApplyingRefusesAnEmptyTagAndALimitThatIsNoNumber)
{
    struct Case {
        const char* tag;
        const char* low;
        const char* message;
        UINT focus;
    };
    const Case cases[] = {
        {"", "5", "You have not chosen a point", 1124},
        {"Level", "", "Please enter a number.", 1127},
    };
    for (const ConditionKind& kind : Kinds()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << kind.name << " " << c.message);
            m_ui.Clear();
            auto object = kind.make(&m_info, &m_context);
            Value(*object).m_strPointTag = "Pump";
            auto sheet = Show({object->CreatePage()});
            Type(sheet.get(), 1124, c.tag);
            Type(sheet.get(), 1127, c.low);
            EXPECT_FALSE(sheet->ApplyPages());
            EXPECT_EQ(m_ui.Texts(), (std::vector<CString>{c.message}));
            EXPECT_EQ(sheet->focusWidget(), Control(sheet.get(), c.focus));
            EXPECT_EQ(Value(*object).m_strPointTag, "Pump");
        }
    }
}

// "<" edits the point the tag names, or starts a new one, with the caller's
// context passed on unchanged; a point written by the wizard becomes the tag.
TEST_F(PageTest, TheNewPointButtonStartsThePointWizard)
{
    m_context.screenType = EScreenType::eNone;  // left unset by the caller
    m_context.protocolCreator = [](const char*, const char*, void*, SProtocolInfo*, int*) -> CProtocolInfo* {
        return nullptr;
    };
    struct Case {
        const char* typed;
        unsigned answer;
        const char* newTag;
        const char* shown;
    };
    const Case cases[] = {
        {"Pump", 0, "Pump", "Pump"},
        {"Fresh", 0, "Level", "Level"},  // the wizard gave the point another name
        {"Fresh", 1, "Level", "Fresh"},  // closed without Finish: the page is unchanged
        {"Fresh", 2, "", "Fresh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typed << " " << c.answer);
        CPropVisible visible(&m_info, &m_context);
        auto sheet = Show({visible.CreatePage()});
        Type(sheet.get(), 1124, c.typed);
        const bool wasOn = Checked(sheet.get(), 1128);
        g_wizard = SWizardScript{c.answer, c.newTag, {}};
        kstest::Click(sheet.get(), "1102");
        ASSERT_EQ(g_wizard.calls.size(), 1u);
        const SWizardCall& call = g_wizard.calls[0];
        EXPECT_EQ(call.tag, c.typed);
        EXPECT_EQ(call.pointPanel, "Line 4");
        EXPECT_EQ(call.panel, "Line 4");
        EXPECT_EQ(call.devices, &m_devices);
        EXPECT_EQ(call.creator, m_context.protocolCreator);
        EXPECT_EQ(call.context, m_context.context);
        EXPECT_EQ(call.screenType, EScreenType::eNone);
        EXPECT_EQ(Find<QLineEdit>(sheet.get(), "1124")->text(), c.shown);
        if (c.answer == 0 && QString(c.shown) == "Level")
            EXPECT_TRUE(Checked(sheet.get(), 1131));  // the new point's defaults
        else
            EXPECT_EQ(Checked(sheet.get(), 1128), wasOn);
    }
}

// In a wizard sheet Finish follows the tag: off while it is empty, on with any text.
TEST_F(PageTest, InAWizardFinishIsAllowedExactlyWhileTheTagIsNotEmpty)
{
    CPropVisible visible(&m_info, &m_context);
    CPropBlink blink(&m_info, &m_context);
    blink.m_Value.m_strPointTag = "Pump";  // every page of the sheet is applied at Finish
    CKSWizSheet wizard(0, "New Object");
    wizard.AddPage(visible.CreatePage());
    wizard.AddPage(blink.CreatePage());
    std::vector<std::pair<QString, bool>> seen;
    kstest::WhenModal([&](QWidget* w) {
        QAbstractButton* finish = Find<QAbstractButton>(w, "12325");
        QWidget* page = static_cast<CKSQtPage*>(visible.GetPage())->GetSafeHwnd();
        for (const char* tag : {"", "X", "", "Pump"}) {
            Type(page, 1124, tag);
            seen.emplace_back(tag, finish->isEnabled());
        }
        Shoot(w, "visible_page_wizard");
        finish->click();
        if (w->isVisible())
            kstest::Click(w, "2");
    });
    EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
    EXPECT_EQ(seen, (std::vector<std::pair<QString, bool>>{{"", false}, {"X", true}, {"", false}, {"Pump", true}}));
    EXPECT_EQ(visible.m_Value.m_strPointTag, "Pump");
    EXPECT_EQ(visible.m_Value.m_nType, 1);
}

}  // namespace
