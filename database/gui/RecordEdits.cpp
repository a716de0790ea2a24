// Edit-control form of the record name check.
#include "RecordEdits.h"

#include "database/KSRecord.h"
#include "qtui/QtText.h"

bool CKSRecordEdits::UpdateAndValidateName(CEdit* edit, CString& name, bool allowEmpty)
{
    if (!edit)
        return false;
    if (CKSRecord::UpdateAndValidateName(FromQString(edit->text()), name, allowEmpty))
        return true;
    edit->setFocus(Qt::OtherFocusReason);
    edit->deselect();
    edit->setCursorPosition(edit->cursorPosition());  // keeps the caret in view
    return false;
}
