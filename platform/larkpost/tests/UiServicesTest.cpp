// UiServices: default answers, the scripted double and AfxMessageBox through the seam.
#include "larkpost/UiServices.h"

#include <gtest/gtest.h>

// Checks default answers, the headless fallback, the scripted queues and the nesting of scopes,
// mostly by calling AfxMessageBox as ordinary code would. The installed services are shared by the
// whole process, so tests that install a double do it through UiServicesScope, which puts the
// previous one back even when an assertion ends the test early.
TEST(UiServices, DefaultAnswerIsTheDefaultButton)
{
    const struct {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first
        {0x0000000Eu, IDOK},                // unknown button set
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiDefaultAnswer(c.type), c.answer) << std::hex << c.type;
}

TEST(UiServices, HeadlessDefaultAnswersWithoutAsking)
{
    // Also proves that no earlier test left its services installed.
    ASSERT_EQ(SetUiServices(nullptr), nullptr);
    EXPECT_EQ(AfxMessageBox("Delete the point?", MB_YESNO | MB_DEFBUTTON2), IDNO);
    CString path = "proposed.csv";
    EXPECT_FALSE(GetUiServices().FileDialog(UiFileDialog::Open, "Import", "CSV (*.csv)|*.csv||", path));
    EXPECT_STREQ(path, "proposed.csv");
}

TEST(UiServices, ScriptedRecordsTextsAndAnswersFromItsQueues)
{
    ScriptedUiServices ui;
    // Declared after ui and so destroyed before it, which means the installed pointer never
    // outlives its object.
    UiServicesScope scope(ui);
    ui.QueueAnswer(IDNO);
    // FileDialog and Question share this queue: the export dialog takes the path, then the rename
    // question takes the nullopt and is cancelled.
    ui.QueueText(CString("/tmp/points.csv"));
    ui.QueueText(std::nullopt);
    ui.QueueColour(COLORREF{0x00FF00});

    EXPECT_EQ(AfxMessageBox("Overwrite?", MB_YESNO), IDNO);
    EXPECT_EQ(AfxMessageBox("Saved.", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);  // queue empty: default
    CString path;
    EXPECT_TRUE(GetUiServices().FileDialog(UiFileDialog::Save, "Export", "CSV|*.csv||", path));
    EXPECT_STREQ(path, "/tmp/points.csv");
    CString name = "Tag1";
    EXPECT_FALSE(GetUiServices().Question("New name", "Rename", name));
    EXPECT_STREQ(name, "Tag1");
    COLORREF colour = 0;
    EXPECT_TRUE(GetUiServices().ColourDialog(colour));
    EXPECT_EQ(colour, 0x00FF00u);
    {
        // The inner block ends both cursors' lives, so the depth goes from 2 back to 0 before the
        // next check.
        CWaitCursor outer;
        CWaitCursor inner;
        EXPECT_EQ(ui.WaitCursorDepth(), 2);
    }
    EXPECT_EQ(ui.WaitCursorDepth(), 0);

    EXPECT_EQ(ui.Texts(), (std::vector<CString>{"Overwrite?", "Saved."}));
    const auto requests = ui.Requests();
    // Two message boxes, the file dialog, the question and the colour dialog, in call order; wait
    // cursors are not recorded as requests.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].type, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(requests[2].kind, ScriptedUiServices::Kind::FileDialog);
    EXPECT_STREQ(requests[2].text, "Export");
    EXPECT_EQ(requests[3].answer, FALSE);
}

TEST(UiServices, ScopeRestoresThePreviousServices)
{
    ScriptedUiServices outer;
    UiServicesScope outerScope(outer);
    {
        ScriptedUiServices inner;
        // Its destructor reinstalls outer, so the box shown after this block is recorded there.
        UiServicesScope innerScope(inner);
        AfxMessageBox("inner");
        EXPECT_EQ(inner.Texts().size(), 1u);
    }
    AfxMessageBox("outer");
    EXPECT_EQ(outer.Texts(), (std::vector<CString>{"outer"}));
}
