// Script name and parameter checks on an edit control: the message shown, the
// selection left, and the value stored only when the text passes.
#include "database/gui/ScriptEdits.h"
#include "larkpost/UiServices.h"
#include "qtui/testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>

// Both tests run a table of texts through a check on a line edit, with a new scripted UI service
// and edit per row, so requests recorded for one row cannot count in the next. A null message
// marks a text that must be stored without any request; otherwise the caller's value must stay
// "before".
TEST(ScriptEditsTest, NameCheck)
{
    kstest::App();
    struct Case {
        const char* text;
        const char* message;  // nullptr: accepted
    };
    // "While" holds only letters, so it passes the character rule and reaches the reserved name
    // rule.
    const Case cases[] = {
        {"Fill_Tank2", nullptr},
        {"go-2", "Error, function name contains invalid characters. A valid name can contain letters, numbers and underscores."},
        {"While", "Reserved name not allowed."},
    };
    for (const auto& c : cases) {
        ScriptedUiServices ui;
        UiServicesScope scope(ui);
        QLineEdit edit;
        edit.setText(c.text);
        // Without this selection, the check below that a refusal leaves nothing selected would
        // pass trivially.
        edit.selectAll();
        CString name = "before";
        const bool ok = CKSScriptRecEdits::UpdateAndValidateScriptName(&edit, name);
        EXPECT_EQ(ok, c.message == nullptr) << c.text;
        EXPECT_STREQ(name, c.message ? "before" : c.text);
        if (!c.message) {
            EXPECT_TRUE(ui.Requests().empty());
            continue;
        }
        // ASSERT leaves the test here, because the next lines index the first request.
        ASSERT_EQ(ui.Requests().size(), 1u);
        EXPECT_STREQ(ui.Requests()[0].text, c.message);
        EXPECT_EQ(ui.Requests()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
        EXPECT_FALSE(edit.hasSelectedText());
    }
}

TEST(ScriptEditsTest, ParameterCheck)
{
    kstest::App();
    struct Case {
        const char* text;
        const char* message;  // nullptr: accepted
    };
    // The comma inside the quotes must not split "a,b"; in "1,,2" the reported rest starts at the
    // second comma.
    const Case cases[] = {
        {"1, \"a,b\", true", nullptr},
        {"1, x", "Parameter error, starting at 'x'"},
        {"1,,2", "Parameter error, starting at ',2'"},
    };
    for (const auto& c : cases) {
        ScriptedUiServices ui;
        UiServicesScope scope(ui);
        QLineEdit edit;
        edit.setText(c.text);
        CString parameters = "before";
        const bool ok = CKSScriptRecEdits::UpdateAndValidate(&edit, parameters);
        EXPECT_EQ(ok, c.message == nullptr) << c.text;
        EXPECT_STREQ(parameters, c.message ? "before" : c.text);
        if (!c.message) {
            EXPECT_TRUE(ui.Requests().empty());
            continue;
        }
        ASSERT_EQ(ui.Requests().size(), 1u);
        EXPECT_STREQ(ui.Requests()[0].text, c.message);
        // Nothing was selected beforehand, so the refusal itself must select the whole text,
        // unlike a refused name.
        EXPECT_EQ(edit.selectedText(), edit.text());
    }
}
