// The Qt runner of QtEditorSheets.h.
#include "QtEditorSheets.h"

#include "sheetwork/gui/KSPinableSheet.h"
#include "sheetwork/gui/KSWizSheet.h"

namespace {

class CQtModelessSheet : public CEditorModelessSheet {
public:
    bool Open(const CString& caption, CEditorPropertyArray* objects, SheetCallback callback, void* context,
              UINT startPage, CWnd* parent) override
    {
        // The association gets the objects and the callback before CreateSheet shows anything over
        // them.
        m_Association.Construct(objects, callback, context);
        return m_Association.CreateSheet(caption, startPage, parent);
    }
    bool IsOpen() const override { return m_Association.ActiveAssociation(); }

private:
    CAssociation m_Association;
};

}  // namespace

ESheetResult CQtEditorSheetRunner::RunWizard(const CString& caption, CEditorPropertyArray& objects, CWnd* parent)
{
    CKSWizSheet sheet(0, caption, parent, 0);
    sheet.AddPageSet(&objects, true);
    // Every result other than ID_WIZFINISH counts as Cancel, so the caller copies values back only
    // after a real finish.
    return sheet.DoModal() == ID_WIZFINISH ? ESheetResult::Finish : ESheetResult::Cancel;
}

std::unique_ptr<CEditorModelessSheet> CQtEditorSheetRunner::CreateModeless()
{
    return std::make_unique<CQtModelessSheet>();
}

// Asks the association class rather than one sheet, since the runner keeps no list of those it
// created.
bool CQtEditorSheetRunner::IsAnyModelessOpen() const { return CAssociation::IsActive() != FALSE; }

void InstallQtEditorSheets()
{
    // Static because SetEditorSheets keeps only the pointer, which must stay valid after this
    // function returns.
    static CQtEditorSheetRunner runner;
    // Only over the fallback: a runner someone installed on purpose stays.
    CEditorSheetRunner* previous = SetEditorSheets(&runner);
    // Null means only the fallback was in use. On a second call `previous` is this same runner,
    // and putting it back changes nothing.
    if (previous)
        SetEditorSheets(previous);
}
