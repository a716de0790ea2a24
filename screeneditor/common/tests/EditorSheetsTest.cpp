// The scripted sheet runner: wizards answer by the script, modeless sheets call
// their callback on apply and close.
#include "EditorSheets.h"

#include <gtest/gtest.h>

namespace {

struct SHeard {
    int applied = 0;
    int closed = 0;
};

// The scripted runner sends (true, false) for an apply and (false, true) for a close, so each call
// raises just one counter.
void Heard(void* context, bool applied, bool closed)
{
    auto* heard = static_cast<SHeard*>(context);
    heard->applied += applied ? 1 : 0;
    heard->closed += closed ? 1 : 0;
}

TEST(EditorSheets, ScriptedWizardsAnswerInTurnThenCancel)
{
    CScriptedSheetRunner runner;
    // The previous runner goes back at the end of the test, because this one is a local and the
    // installed pointer would outlive it.
    CEditorSheetRunner* previous = SetEditorSheets(&runner);
    int set = 0;
    // The array is empty, so the setter stores 0 + 10. Finding 10 rather than the initial 0 shows
    // that it ran inside RunWizard.
    runner.Expect(ESheetResult::Finish, [&](CEditorPropertyArray& objects) { set = static_cast<int>(objects.GetSize()) + 10; });
    runner.Expect(ESheetResult::Cancel);
    CEditorPropertyArray objects;
    EXPECT_EQ(EditorSheets().RunWizard("First", objects, nullptr), ESheetResult::Finish);
    EXPECT_EQ(set, 10);
    EXPECT_EQ(EditorSheets().RunWizard("Second", objects, nullptr), ESheetResult::Cancel);
    // No step is left for the third wizard, yet its caption is still recorded.
    EXPECT_EQ(EditorSheets().RunWizard("Third", objects, nullptr), ESheetResult::Cancel);
    EXPECT_EQ(runner.Captions(), (std::vector<std::string>{"First", "Second", "Third"}));
    SetEditorSheets(previous);
}

TEST(EditorSheets, ModelessSheetCallsBackOnApplyAndClose)
{
    CScriptedSheetRunner runner;
    SHeard heard;
    CEditorPropertyArray objects;
    {
        auto sheet = runner.CreateModeless();
        // Creating a sheet does not open it; only Open does.
        EXPECT_FALSE(runner.IsAnyModelessOpen());
        EXPECT_TRUE(sheet->Open("Properties", &objects, Heard, &heard, 0, nullptr));
        EXPECT_TRUE(sheet->IsOpen());
        // An apply leaves the sheet open, so a second one is heard too.
        EXPECT_TRUE(runner.ApplyModeless());
        EXPECT_TRUE(runner.ApplyModeless());
        EXPECT_TRUE(runner.CloseModeless());
        EXPECT_FALSE(sheet->IsOpen());
        // With no sheet open the callback is not called, and the applied count stays at 2.
        EXPECT_FALSE(runner.ApplyModeless());
        EXPECT_TRUE(sheet->Open("Again", &objects, Heard, &heard, 0, nullptr));
    }
    // Destroyed while open: nothing is left to apply to.
    EXPECT_FALSE(runner.IsAnyModelessOpen());
    EXPECT_EQ(heard.applied, 2);
    // Only CloseModeless was heard; the second opening ended in the destructor, which calls no
    // callback.
    EXPECT_EQ(heard.closed, 1);
}

}  // namespace
