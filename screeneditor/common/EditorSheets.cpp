// The runner seam and the scripted runner of EditorSheets.h.
#include "EditorSheets.h"

namespace {

// Built at first use and kept until exit, so a call before any SetEditorSheets still gets a
// runner.
CScriptedSheetRunner& FallbackRunner()
{
    static CScriptedSheetRunner runner;
    return runner;
}

CEditorSheetRunner* g_pRunner = nullptr;

}  // namespace

CEditorSheetRunner& EditorSheets() { return g_pRunner ? *g_pRunner : FallbackRunner(); }

// Null puts the fallback back in force. A null result means it was in force, so handing the result
// back restores the earlier state.
CEditorSheetRunner* SetEditorSheets(CEditorSheetRunner* runner)
{
    CEditorSheetRunner* previous = g_pRunner;
    g_pRunner = runner;
    return previous;
}

// A sheet counts as open exactly while the runner's m_pOpen points at it. The runner must outlive
// its sheets, because their destructor still reads it.
class CScriptedModelessSheet : public CEditorModelessSheet {
public:
    explicit CScriptedModelessSheet(CScriptedSheetRunner& runner) : m_Runner(runner) {}
    ~CScriptedModelessSheet() override
    {
        // Destroying an open sheet does not call its callback; destroying one that is not open
        // leaves the open one alone.
        if (m_Runner.m_pOpen == this)
            m_Runner.m_pOpen = nullptr;
    }
    bool Open(const CString& caption, CEditorPropertyArray* objects, SheetCallback callback, void* context,
              UINT startPage, CWnd*) override
    {
        // Another open sheet is closed first and its callback hears it; reopening this same sheet
        // sends no close.
        if (m_Runner.m_pOpen && m_Runner.m_pOpen != this)
            m_Runner.CloseModeless();
        m_Runner.m_Captions.emplace_back(caption.GetString());
        m_Runner.m_StartPages.push_back(startPage);
        m_pObjects = objects;
        m_Callback = callback;
        m_pContext = context;
        m_Runner.m_pOpen = this;
        return true;
    }
    bool IsOpen() const override { return m_Runner.m_pOpen == this; }

    CEditorPropertyArray* m_pObjects = nullptr;
    SheetCallback m_Callback = nullptr;
    void* m_pContext = nullptr;

private:
    CScriptedSheetRunner& m_Runner;
};

ESheetResult CScriptedSheetRunner::RunWizard(const CString& caption, CEditorPropertyArray& objects, CWnd*)
{
    m_Captions.emplace_back(caption.GetString());
    if (m_Steps.empty())
        return ESheetResult::Cancel;
    // Taken off the queue before the setter runs, so a setter may itself call Expect or run
    // another wizard.
    SStep step = std::move(m_Steps.front());
    m_Steps.pop_front();
    if (step.set)
        step.set(objects);
    return step.result;
}

std::unique_ptr<CEditorModelessSheet> CScriptedSheetRunner::CreateModeless()
{
    return std::make_unique<CScriptedModelessSheet>(*this);
}

bool CScriptedSheetRunner::IsAnyModelessOpen() const { return m_pOpen != nullptr; }

CEditorPropertyArray* CScriptedSheetRunner::ModelessObjects() const { return m_pOpen ? m_pOpen->m_pObjects : nullptr; }

bool CScriptedSheetRunner::ApplyModeless(const Setter& set)
{
    if (!m_pOpen)
        return false;
    if (set && m_pOpen->m_pObjects)
        set(*m_pOpen->m_pObjects);
    if (m_pOpen->m_Callback)
        m_pOpen->m_Callback(m_pOpen->m_pContext, true, false);
    return true;
}

bool CScriptedSheetRunner::CloseModeless()
{
    CScriptedModelessSheet* sheet = m_pOpen;
    if (!sheet)
        return false;
    // Cleared before the callback, which therefore finds IsOpen false and may reopen or destroy
    // the sheet.
    m_pOpen = nullptr;
    if (sheet->m_Callback)
        sheet->m_Callback(sheet->m_pContext, false, true);
    return true;
}
