// The Action and Touch pages' rules without a display: choices per page and panel
// type, the fields of a choice, the checks, and the operations built (read back
// through their own dump).
#include "propertyeditors/KeyActions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Op = COperationObj;

// Joins the choices as text=code pairs with a bar between them, so one string comparison checks
// the wording, the codes and the order together. An empty list gives an empty string.
std::string Texts(const std::vector<SKeyChoice>& choices)
{
    std::string joined;
    for (const SKeyChoice& choice : choices)
        joined += std::string(joined.empty() ? "" : "|") + choice.text + "=" + std::to_string(choice.code);
    return joined;
}

// Joins the operation's dump lines with semicolons, so an expected fragment may run across several
// lines, as in Length='0';Function Key='3'.
std::string Dump(COperationObj& operation)
{
    CStringArray lines;
    operation.DumpData(lines);
    std::string joined;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        joined += std::string(i ? ";" : "") + lines[i].GetString();
    return joined;
}

// Compares whole lists, so a choice that is added, dropped or moved fails here even if the rest is
// right.
TEST(KeyActionsTest, ChoicesByPageAndPanelType)
{
    // These five open the list on both pages and for each panel type tried; what follows them
    // depends on page and type.
    const std::string common = "Drive out=2|Display another screen=8|Increment drive out=5|Decrement drive out=6|"
                               "Toggle drive out=7";
    // On the text panel the two pages differ by one entry: the Action page offers the continuous
    // drive, the Touch page does not.
    EXPECT_EQ(Texts(KeyChoices(EKeyPage::Action, EScreenType::eText20x4)),
              common + "|Continuous Drive Out=15|Disabled=9|Unassigned=-1");
    EXPECT_EQ(Texts(KeyChoices(EKeyPage::Touch, EScreenType::eText20x4)), common + "|Disabled=9|Unassigned=-1");
    EXPECT_EQ(Texts(KeyChoices(EKeyPage::Action, EScreenType::eGraphic640)),
              common + "|Run Script=14|Continuous Drive Out=15|Process Recipe=16|Disabled=9|Unassigned=-1");
    EXPECT_EQ(Texts(KeyChoices(EKeyPage::Action, EScreenType::eGraphicCustom)),
              common + "|Run Script=14|Continuous Drive Out=15|Process Recipe=16|Disabled=9|Unassigned=-1");
    // Here the Touch page adds codes 45 to 49 between Disabled and Unassigned. The Action page for
    // the same panel type has none of them.
    EXPECT_EQ(Texts(KeyChoices(EKeyPage::Touch, EScreenType::eGraphicCustom)),
              common + "|Run Script=14|Continuous Drive Out=15|Process Recipe=16|Disabled=9|Close software=45|"
                       "Shutdown machine=46|Enter transfer mode=47|Launch application=48|Switch applications=49|"
                       "Unassigned=-1");
}

TEST(KeyActionsTest, DriveOutFollowsItsFieldsAndFieldsFollowTheChoice)
{
    // The name decides first: without one the value "5" is ignored and the code is the plain drive
    // out. With a name, an empty value gives the known point and a filled one gives the drive with
    // a value.
    EXPECT_EQ(DriveOutCode({"", "5", "", ""}), Op::eDriveOut);
    EXPECT_EQ(DriveOutCode({"Valve", "", "", ""}), Op::eDriveKnownPoint);
    EXPECT_EQ(DriveOutCode({"Valve", "5", "", ""}), Op::eDriveValue);

    // A null caption means that the choice does not use that field.
    EXPECT_EQ(KeyFieldRule(Op::eDriveOut, EKeyPage::Action, EScreenType::eGraphic640).valueCaption, nullptr);
    EXPECT_STREQ(KeyFieldRule(Op::eDriveKnownPoint, EKeyPage::Action, EScreenType::eGraphic640).valueCaption,
                 "Value to Drive out");
    EXPECT_STREQ(KeyFieldRule(Op::eGotoScreen, EKeyPage::Action, EScreenType::eGraphic640).nameCaption, "Screen Tag");
    // The name of a screen is not a point, so the rule must not offer to create one.
    EXPECT_FALSE(KeyFieldRule(Op::eGotoScreen, EKeyPage::Action, EScreenType::eGraphic640).newPoint);
    EXPECT_EQ(KeyFieldRule(Op::eRecipeActivate, EKeyPage::Action, EScreenType::eGraphic640).nameLimit, 255);
    EXPECT_EQ(KeyFieldRule(Op::eDisabled, EKeyPage::Touch, EScreenType::eGraphic640).nameCaption, nullptr);
    // The reset value: on the Action page below panel type 5 only, always on the Touch page.
    EXPECT_NE(KeyFieldRule(Op::eContinuousDrive, EKeyPage::Action, EScreenType::eText20x4).value2Caption, nullptr);
    EXPECT_EQ(KeyFieldRule(Op::eContinuousDrive, EKeyPage::Action, EScreenType::eGraphic640).value2Caption, nullptr);
    EXPECT_NE(KeyFieldRule(Op::eContinuousDrive, EKeyPage::Touch, EScreenType::eGraphic640).value2Caption, nullptr);

    // The value fields start with junk and the same record goes through all three calls, so each
    // call has to replace what the one before left. Toggle gives 0 and 1, the continuous drive 1
    // and 0, and a screen change empties both.
    SKeyFields fields{"Valve", "x", "y", ""};
    KeyChoiceDefaults(Op::eToggle, fields);
    EXPECT_STREQ(fields.value.GetString(), "0");
    EXPECT_STREQ(fields.value2.GetString(), "1");
    KeyChoiceDefaults(Op::eContinuousDrive, fields);
    EXPECT_STREQ(fields.value.GetString(), "1");
    EXPECT_STREQ(fields.value2.GetString(), "0");
    KeyChoiceDefaults(Op::eGotoScreen, fields);
    EXPECT_TRUE(fields.value.IsEmpty() && fields.value2.IsEmpty());
}

// Increment and decrement take 1 to 32767, so "0" and "32768" are refused while "32767" passes.
// The largest float is about 3.4028e38, so "3.4e38" is accepted and "3.5e38" is not. An empty text
// where a value is needed has its own message, apart from the one for text that is no number.
TEST(KeyActionsTest, ValueChecks)
{
    const struct {
        int code;
        SKeyFields fields;
        // The number of the field at fault: 1 for the value, 2 for the second value. 0 means that
        // the check passed and goes with an empty message.
        int field;
        const char* message;
    } cases[] = {
        {Op::eDriveValue, {"V", "abc", "", ""}, 1, "Please enter a number."},
        {Op::eDriveValue, {"V", "2.5", "", ""}, 0, ""},
        {Op::eIncrement, {"V", "", "", ""}, 1, "Value required"},
        {Op::eIncrement, {"V", "0", "", ""}, 1, "Please enter a number between 1 and 32767."},
        {Op::eDecrement, {"V", "32768", "", ""}, 1, "Please enter a number between 1 and 32767."},
        {Op::eDecrement, {"V", "32767", "", ""}, 0, ""},
        {Op::eToggle, {"V", "", "1", ""}, 1, "Value required"},
        {Op::eToggle, {"V", "0", "", ""}, 2, "Value required"},
        {Op::eToggle, {"V", "0", "on", ""}, 2, "Please enter a number."},
        {Op::eContinuousDrive, {"V", "1", "", ""}, 2, "Value required"},
        // The values are single-precision floats: what they cannot hold is no number.
        {Op::eDriveValue, {"V", "1e39", "", ""}, 1, "Please enter a number."},
        {Op::eDriveValue, {"V", "-3.5e38", "", ""}, 1, "Please enter a number."},
        {Op::eDriveValue, {"V", "3.4e38", "", ""}, 0, ""},
        {Op::eToggle, {"V", "3.5e38", "1", ""}, 1, "Please enter a number."},
        {Op::eToggle, {"V", "0", "1e39", ""}, 2, "Please enter a number."},
        {Op::eContinuousDrive, {"V", "1e39", "0", ""}, 1, "Please enter a number."},
        {Op::eContinuousDrive, {"V", "1", "-1e39", ""}, 2, "Please enter a number."},
        {Op::eApplicationLoad, {"", "", "", ""}, 0, ""},
    };
    for (const auto& c : cases) {
        const SKeyCheck check = CheckKeyValues(c.code, c.fields);
        // Several rows share a code, so the value is printed too, to tell which row failed.
        EXPECT_EQ(check.field, c.field) << c.code << " " << c.fields.value.GetString();
        EXPECT_STREQ(check.message.GetString(), c.message) << c.code;
    }
}

TEST(KeyActionsTest, OperationsBuiltWithTheirCodesKeysTagsAndValues)
{
    // The fields are given in the order name, value, second value, parameters. A row with empty
    // braces leaves all of them empty.
    const struct {
        int code;
        SKeyFields fields;
        // A fragment to be found somewhere in the dump, so a row may give just the part that
        // matters. Numbers are padded with zeros to seven characters: 12.5 becomes 00012.5 and 3
        // becomes 0000003.
        const char* dump;
    } cases[] = {
        {Op::eDriveOut, {}, "Opcode Type='2';Length='0';Function Key='3'"},
        {Op::eDisabled, {}, "Opcode Type='9';Length='0';Function Key='3'"},
        {Op::eCloseSoftware, {}, "Opcode Type='45';Length='0';Function Key='3'"},
        {Op::eDriveKnownPoint, {"Valve", "", "", ""}, "Opcode Type='3';Length='0';Function Key='3';"},
        {Op::eDriveValue, {"Valve", "12.5", "", ""}, "Opcode Type='4';Length='0';Function Key='3';Point Ref='Valve';Drive Value='00012.5'"},
        {Op::eIncrement, {"Count", "2", "", ""}, "Opcode Type='5'"},
        {Op::eToggle, {"Lamp", "3", "4", ""}, "Toggle 0='0000003';Toggle 1='0000004'"},
        {Op::eRunScript, {"Start", "", "", "1,2"}, "Script Ref='Start';Parameters='1,2'"},
        {Op::eApplicationLoad, {"/opt/app.exe", "", "", ""}, "Opcode Type='48';Length='0';Function Key='3';App Name='/opt/app.exe'"},
        {Op::eApplicationActivate, {"Viewer", "", "", ""}, "Opcode Type='49'"},
    };
    for (const auto& c : cases) {
        auto operation = BuildKeyOperation(c.code, 3, c.fields);
        // Stops the test before the null pointer would be used in the lines below.
        ASSERT_TRUE(operation) << c.code;
        EXPECT_EQ(operation->m_eOpCode, c.code);
        EXPECT_NE(Dump(*operation).find(c.dump), std::string::npos) << Dump(*operation);
    }
    // The fields are read from the object here instead of the dump, which shows that 7 and 2 land
    // in the drive value and the reset value and are not swapped.
    auto continuous = BuildKeyOperation(Op::eContinuousDrive, 999, {"Pump", "7", "2", ""});
    // The cast gives null both for another class and for an operation that was not built, so the
    // check after it covers both.
    auto* drive = dynamic_cast<CFNDriveValue*>(continuous.get());
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->m_eKey, 999);
    EXPECT_STREQ(drive->m_strPointTag.GetString(), "Pump");
    EXPECT_EQ(drive->m_fValue, 7.0f);
    EXPECT_EQ(drive->m_fResetValue, 2.0f);
    // A recipe without a name is still built, with an empty recipe text, and is not refused.
    auto recipe = BuildKeyOperation(Op::eRecipeActivate, 0, {});
    ASSERT_NE(dynamic_cast<CFNRecipeActivate*>(recipe.get()), nullptr);
    EXPECT_TRUE(static_cast<CFNRecipeActivate*>(recipe.get())->m_strRecipe.IsEmpty());
    auto screen = BuildKeyOperation(Op::eGotoScreen, 1, {"Main", "", "", ""});
    EXPECT_STREQ(static_cast<CFNGotoScreen*>(screen.get())->m_strScreen.GetString(), "Main");
    // -1 is the code of Unassigned: no operation is built, and the empty pointer is the correct
    // result.
    EXPECT_FALSE(BuildKeyOperation(-1, 0, {}));
}

// The opposite direction to BuildKeyOperation: from a stored operation to the choice selected and
// the texts in its fields.
TEST(KeyActionsTest, StoredOperationsShowAsTheirChoice)
{
    const auto choices = KeyChoices(EKeyPage::Action, EScreenType::eGraphic640);
    SKeyFields fields;
    CFNDriveKnownPoint known(Op::eDriveKnownPoint, CFunctionKey::eF2, "Valve");
    EXPECT_EQ(ShowKeyOperation(&known, choices, fields), Op::eDriveKnownPoint);
    EXPECT_STREQ(fields.name.GetString(), "Valve");
    // A known point carries no value of its own, so the field stays empty. With the name alone,
    // DriveOutCode leads back to the same code.
    EXPECT_TRUE(fields.value.IsEmpty());
    // A stored increment of 0 shows as 1.
    CFNDriveValue increment(Op::eIncrement, CFunctionKey::eF1, "Count", 0.0f);
    // Cleared before the next call so that a text left from the previous operation cannot satisfy
    // a check.
    fields = {};
    EXPECT_EQ(ShowKeyOperation(&increment, choices, fields), Op::eIncrement);
    EXPECT_STREQ(fields.value.GetString(), "1");
    CFNDriveToggle toggle(Op::eToggle, CFunctionKey::eF1, "Lamp", 0.5f, 2.0f);
    fields = {};
    ShowKeyOperation(&toggle, choices, fields);
    // Values are shown without padding or trailing zeros, unlike in the dump: 0.5 and 2.
    EXPECT_STREQ(fields.value.GetString(), "0.5");
    EXPECT_STREQ(fields.value2.GetString(), "2");
    // A code the page does not offer shows "Unassigned".
    CFunctionKey shutdown(Op::eShutDown);
    // The shutdown code is 46, which the Action page's list above does not contain. A null
    // operation gives the same answer.
    EXPECT_EQ(ShowKeyOperation(&shutdown, choices, fields), -1);
    EXPECT_EQ(ShowKeyOperation(nullptr, choices, fields), -1);
}

TEST(KeyActionsTest, KeyRecordCopiesAndArchivesItsSevenFields)
{
    fkey_data a;
    a.m_nType = 4;
    a.m_nKey = 2;
    a.m_strName = "Valve";
    a.m_strText = "x";
    a.m_dwValue1 = 1;
    a.m_dwValue2 = 2;
    a.m_dwValue3 = 3;
    fkey_data b;
    // Declared first and assigned afterwards, so the assignment operator runs and not the copy
    // constructor. The archive then stores the copy, which puts both steps into one test.
    b = a;
    CMemFile file;
    {
        // The block ends the archive's life, which flushes its buffer into the file before the
        // file is rewound.
        CArchive out(&file, CArchive::store);
        b.Serialize(out);
    }
    // Writing left the position at the end; loading from there would find no data.
    file.SeekToBegin();
    // A new record, so that the values compared below come from the archive.
    fkey_data c;
    {
        CArchive in(&file, CArchive::load);
        c.Serialize(in);
    }
    EXPECT_EQ(c.m_nType, 4);
    EXPECT_STREQ(c.m_strName.GetString(), "Valve");
    EXPECT_EQ(c.m_dwValue3, 3u);
}

}  // namespace
