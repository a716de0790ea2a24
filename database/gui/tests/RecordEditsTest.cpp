// The record name check on an edit control: the name kept or refused with the
// rule's message, the edit's selection and the caller's value.
#include "database/gui/RecordEdits.h"

#include "larkpost/UiServices.h"
#include "qtui/testing/GuiTestSupport.h"

#include <gtest/gtest.h>

TEST(RecordEdits, NameFromAnEditIsCheckedByTheRecordRule)
{
    kstest::App();
    const struct {
        const char* text;
        bool allowEmpty;
        bool accepted;
    } cases[] = {
        {"Pump1", false, true},
        {"", true, true},
        {"", false, false},
        {"Pump's", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptedUiServices ui;
        UiServicesScope scope(ui);
        CEdit edit;
        edit.setText(c.text);
        edit.selectAll();
        CString name("kept");
        EXPECT_EQ(CKSRecordEdits::UpdateAndValidateName(&edit, name, c.allowEmpty), c.accepted);
        EXPECT_EQ(name, c.accepted ? CString(c.text) : CString("kept"));
        EXPECT_EQ(ui.Texts().size(), c.accepted ? 0u : 1u);
        if (!c.accepted)
            EXPECT_FALSE(edit.hasSelectedText());
    }
}
