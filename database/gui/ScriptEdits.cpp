// Edit-control checks of script names and parameter-values texts.
#include "ScriptEdits.h"

#include "larkpost/UiServices.h"
#include "qtui/QtText.h"
#include "screenobjects/KSScriptRec.h"

namespace {
void Warn(const CString& text) { GetUiServices().MessageBox(text, nullptr, MB_OK | MB_ICONEXCLAMATION); }
}  // namespace

// A null edit fails before any message is shown. The name rule itself belongs to CKSScriptRec;
// this method only joins it to the control.
bool CKSScriptRecEdits::UpdateAndValidateScriptName(CEdit* edit, CString& name)
{
    if (!edit)
        return false;
    const CString text = FromQString(edit->text());
    CString error;
    if (CKSScriptRec::ValidateScriptName(text, error)) {
        name = text;
        return true;
    }
    Warn(error);
    edit->setFocus();
    edit->deselect();
    return false;
}

bool CKSScriptRecEdits::UpdateAndValidate(CEdit* edit, CString& parameters)
{
    if (!edit)
        return false;
    const CString text = FromQString(edit->text());
    // A negative position means that no value was rejected, so 0 is already a failure. The same
    // position then lets ParamErrorText build the message.
    const int position = CKSScriptRec::ValidateParam(text);
    if (position < 0) {
        parameters = text;
        return true;
    }
    Warn(CKSScriptRec::ParamErrorText(text, position));
    edit->setFocus();
    edit->selectAll();
    return false;
}
