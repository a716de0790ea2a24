// The checks that property pages run on a script name or a script call's
// parameter-values text typed into an edit control.
#pragma once

#include "afx/afx.h"
#include "qtui/FloatEdit.h"

class CKSScriptRecEdits {
public:
    // Checks the edit's text as a script name; on success stores it in `name`.
    // Otherwise the reason is shown, the edit gets the focus with its selection
    // removed, and `name` stays as it was.
    static bool UpdateAndValidateScriptName(CEdit* edit, CString& name);
    // Checks the edit's text as a parameter-values text; on success stores it in
    // `parameters`. Otherwise the message names the text from the first bad value
    // on, the edit gets the focus with all its text selected, and `parameters`
    // stays as it was.
    static bool UpdateAndValidate(CEdit* edit, CString& parameters);
};
