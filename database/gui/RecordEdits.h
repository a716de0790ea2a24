// The name check of a record's name typed into an edit control, for the
// property pages that name panels, points, screens and the other records.
#pragma once

#include "afx/afx.h"
#include "qtui/FloatEdit.h"

class CKSRecordEdits {
public:
    // Checks the edit's text with the record name rule; on success stores it in
    // `name`. Otherwise the reason is shown, the edit gets the focus with its
    // selection removed and its caret in view, and `name` stays as it was.
    static bool UpdateAndValidateName(CEdit* edit, CString& name, bool allowEmpty);
};
