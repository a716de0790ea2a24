// The Action page of a function key and the Touch page: stored operations shown as
// their choice, the drive-out code following its fields, the fields per choice,
// the checks that keep the page, the operation built on commit, the touch slots.
#include "PageTestSupport.h"

#include "propertyeditors/gui/KeyActionPages.h"
#include "screenobjects/ShapeItems.h"
#include "screenobjects/TouchProperty.h"

#include <QComboBox>
#include <QRadioButton>

namespace {

using kstest::Find;
using Op = COperationObj;

QComboBox* Choice(QWidget* root) { return Find<QComboBox>(root, "18024"); }

// Picks an entry as a user would. The assertion leaves only this helper when the text is not
// offered; the calling test carries on with the old choice.
void Choose(QWidget* root, const QString& text)
{
    QComboBox* combo = Choice(root);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand to make the page react.
    emit combo->activated(index);
}

// Asks whether the control itself was hidden, so the answer does not depend on its parents being
// on screen.
bool Shown(QWidget* root, UINT id) { return !Control(root, id)->isHidden(); }

class KeyActionPagesTest : public PageTest {
protected:
    // The operation stays the caller's: tests pass the address of a local or null. Such a local is
    // declared before the object so that it outlives it.
    std::unique_ptr<CFKeyProp1> KeyObject(COperationObj* operation, EScreenType type)
    {
        auto object = std::make_unique<CFKeyProp1>();
        object->m_pOperation = operation;
        object->m_pDatabase = m_db;
        object->m_eKey = CFunctionKey::eF3;
        object->m_strPanel = "Line 4";
        object->m_eScreenType = type;
        object->m_pDevices = &m_devices;
        return object;
    }
};

// The single choice "Drive out" covers three codes, picked from the fields: no tag gives
// eDriveOut, a tag alone eDriveKnownPoint, and a tag with a value eDriveValue.
TEST_F(KeyActionPagesTest, DriveOutFollowsTheTagAndTheValue)
{
    CFNDriveKnownPoint known(Op::eDriveKnownPoint, CFunctionKey::eF3, "Pump");
    auto object = KeyObject(&known, EScreenType::eGraphic640);
    auto sheet = Show({object->CreatePage()}, "Function Key");
    auto* page = dynamic_cast<CFKeyPage1*>(object->GetPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Choice(sheet.get())->currentText(), "Drive out");
    EXPECT_EQ(page->Form().GetSelType(), Op::eDriveKnownPoint);
    EXPECT_EQ(Control(sheet.get(), 18028)->property("text").toString(), "Pump");
    EXPECT_TRUE(Shown(sheet.get(), 18039));
    Type(sheet.get(), 18039, "5");
    EXPECT_EQ(page->Form().GetSelType(), Op::eDriveValue);
    Shoot(sheet.get(), "key_action_page");
    // Clearing the tag hides the value field but keeps the 5 typed in it. Once the tag is back,
    // the commit therefore builds eDriveValue with 5 and not eDriveKnownPoint.
    Type(sheet.get(), 18028, "");
    EXPECT_EQ(page->Form().GetSelType(), Op::eDriveOut);
    EXPECT_FALSE(Shown(sheet.get(), 18039));
    Type(sheet.get(), 18028, "Pump");
    ASSERT_TRUE(sheet->ApplyPages());
    ASSERT_NE(object->m_pResult, nullptr);
    // The page allocates the result and leaves it to the caller, so the test takes ownership to
    // free it.
    std::unique_ptr<COperationObj> built(object->m_pResult);
    auto* drive = dynamic_cast<CFNDriveValue*>(built.get());
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->m_eOpCode, Op::eDriveValue);
    EXPECT_EQ(drive->m_eKey, CFunctionKey::eF3);
    EXPECT_EQ(drive->m_fValue, 5.0f);
}

TEST_F(KeyActionPagesTest, TheFieldsOfEachChoiceAndTheChecks)
{
    CFNDriveValue increment(Op::eIncrement, CFunctionKey::eF3, "Count", 0.0f);
    auto object = KeyObject(&increment, EScreenType::eText20x4);
    auto sheet = Show({object->CreatePage()}, "Function Key");
    EXPECT_EQ(Control(sheet.get(), 18039)->property("text").toString(), "1");  // a stored 0 shows as 1
    EXPECT_EQ(Control(sheet.get(), 18042)->property("text").toString(), "Amount to Increment by");

    // Panel type 1: the Action page offers continuous drive-out with a reset value.
    Choose(sheet.get(), "Continuous Drive Out");
    EXPECT_TRUE(Shown(sheet.get(), 18047));
    EXPECT_EQ(Control(sheet.get(), 18039)->property("text").toString(), "1");
    EXPECT_EQ(Control(sheet.get(), 18047)->property("text").toString(), "0");
    EXPECT_FALSE(Choice(sheet.get())->findText("Run Script") >= 0);

    // The tag Count is still in place from the stored operation, so the emptied value is what
    // stops the commit.
    Choose(sheet.get(), "Toggle drive out");
    Type(sheet.get(), 18039, "");
    EXPECT_FALSE(sheet->ApplyPages());
    ASSERT_FALSE(m_ui.Texts().empty());
    EXPECT_STREQ(m_ui.Texts().back().GetString(), "Value required");
    // A refused commit must not leave a half-built operation behind.
    EXPECT_EQ(object->m_pResult, nullptr);

    Choose(sheet.get(), "Display another screen");
    EXPECT_EQ(Control(sheet.get(), 18050)->property("text").toString(), "Screen Tag");
    EXPECT_FALSE(Shown(sheet.get(), 18025));
    // Screen names are checked for characters as well as for being present, and the asterisk is
    // refused.
    Type(sheet.get(), 18028, "Main*");
    EXPECT_FALSE(sheet->ApplyPages());
    EXPECT_STREQ(m_ui.Texts().back().GetString(), "Name contains invalid character *");

    // "Unassigned" leaves the result as it was.
    Choose(sheet.get(), "Unassigned");
    EXPECT_FALSE(Shown(sheet.get(), 18028));
    // The name refused a moment ago no longer holds up the page, since this choice has no tag to
    // check. Nothing is built, so the result is still null.
    ASSERT_TRUE(sheet->ApplyPages());
    EXPECT_EQ(object->m_pResult, nullptr);
}

TEST_F(KeyActionPagesTest, BrowsingAndThePointWizardFromTheActionPage)
{
    // A key without a stored operation opens as "Unassigned".
    auto object = KeyObject(nullptr, EScreenType::eGraphic640);
    object->m_strPanel = "O'Brien";
    auto sheet = Show({object->CreatePage()}, "Function Key");
    EXPECT_EQ(Choice(sheet.get())->currentText(), "Unassigned");
    Choose(sheet.get(), "Process Recipe");
    g_browse.answer = KSDB_OK;
    g_browse.choice = "Batch";
    Find<QPushButton>(sheet.get(), "18007")->click();
    ASSERT_EQ(g_browse.calls.size(), 1u);
    // The panel name goes into an SQL filter here, so its apostrophe is doubled. The wizard below
    // gets the same name as plain text, unchanged.
    EXPECT_STREQ(g_browse.calls[0].where.GetString(), "PanelName='O''Brien'");
    EXPECT_STREQ(g_browse.calls[0].title.GetString(), "Select a recipe tag");
    EXPECT_EQ(Control(sheet.get(), 18028)->property("text").toString(), "Batch");

    Choose(sheet.get(), "Toggle drive out");
    g_wizard.answer = 0;
    // The wizard's new tag replaces Batch, which the recipe browse left in the same field.
    g_wizard.newTag = "Lamp";
    Find<QPushButton>(sheet.get(), "18025")->click();
    ASSERT_EQ(g_wizard.calls.size(), 1u);
    EXPECT_STREQ(g_wizard.calls[0].panel.GetString(), "O'Brien");
    EXPECT_EQ(Control(sheet.get(), 18028)->property("text").toString(), "Lamp");
    ASSERT_TRUE(sheet->ApplyPages());
    std::unique_ptr<COperationObj> built(object->m_pResult);
    auto* toggle = dynamic_cast<CFNDriveToggle*>(built.get());
    ASSERT_NE(toggle, nullptr);
    // No values were typed, so these are the defaults the toggle choice brings: 0 first, then 1.
    EXPECT_EQ(toggle->m_fToggle0, 0.0f);
    EXPECT_EQ(toggle->m_fToggle1, 1.0f);
}

TEST_F(KeyActionPagesTest, TheTouchPageEditsFiveSlots)
{
    CPropTouch touch(&m_info, &m_context);
    touch.m_TouchContext.screenType = EScreenType::eGraphicCustom;
    // Slot 1 starts with a stored operation and slot 0 with none, so the test covers both building
    // a new one and replacing an old one. The operation is handed over to the touch value; the
    // test does not delete it.
    touch.m_Value.m_TouchItems[1].m_pKeyOperation = new CFNGotoScreen(static_cast<CFunctionKey::EKey>(999), "Main");
    auto sheet = Show({touch.CreatePage()}, "Touch");
    auto* page = dynamic_cast<CDialogTouch*>(touch.GetPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Choice(sheet.get())->findText("Launch application") >= 0);
    EXPECT_TRUE(Shown(sheet.get(), 1116));
    Choose(sheet.get(), "Toggle drive out");
    Type(sheet.get(), 18028, "Lamp");
    // Changing slots first commits the one being left, and a toggle without its first value cannot
    // be committed.
    Type(sheet.get(), 18039, "");
    // A refused slot keeps the selection where it was.
    Find<QRadioButton>(sheet.get(), "23148")->click();
    EXPECT_EQ(page->CurrentSlot(), 0);
    // The click had already moved the radio button, so the page has to set it back to match the
    // slot still being edited.
    EXPECT_TRUE(Find<QRadioButton>(sheet.get(), "23147")->isChecked());
    Type(sheet.get(), 18039, "2");
    Find<QRadioButton>(sheet.get(), "23148")->click();
    EXPECT_EQ(page->CurrentSlot(), 1);
    EXPECT_EQ(Choice(sheet.get())->currentText(), "Display another screen");
    Shoot(sheet.get(), "touch_page");
    Choose(sheet.get(), "Launch application");
    // The browse button asks for the program as text for this choice, so the answer must be queued
    // before the click.
    m_ui.QueueText(CString("/opt/viewer.exe"));
    Find<QPushButton>(sheet.get(), "18007")->click();
    ASSERT_TRUE(sheet->ApplyPages());

    // Slot 0 was accepted when the selection left it, and slot 1 is accepted by ApplyPages. Both
    // must have reached the value.
    const auto& items = touch.m_Value.m_TouchItems;
    auto* toggle = dynamic_cast<CFNDriveToggle*>(items[0].m_pKeyOperation);
    ASSERT_NE(toggle, nullptr);
    // Slot 0 had no operation to copy a key from, so the page itself supplies 999.
    EXPECT_EQ(toggle->m_eKey, 999);
    EXPECT_EQ(toggle->m_fToggle0, 2.0f);
    auto* launch = dynamic_cast<CFNApplicationLoad*>(items[1].m_pKeyOperation);
    ASSERT_NE(launch, nullptr);
    EXPECT_STREQ(launch->m_strApplication.GetString(), "/opt/viewer.exe");
    ASSERT_FALSE(m_ui.Requests().empty());
    EXPECT_STREQ(m_ui.Requests().back().text.GetString(), "Program File");

    // A character panel's Touch page offers no continuous drive-out.
    CPropTouch text(&m_info, &m_context);
    // This is the same screen type for which the function key's Action page does offer that
    // choice, so the two pages must keep separate lists.
    text.m_TouchContext.screenType = EScreenType::eText20x4;
    auto second = Show({text.CreatePage()}, "Touch");
    EXPECT_LT(Choice(second.get())->findText("Continuous Drive Out"), 0);
}

}  // namespace
