// Whether a panel record's type is one of the suite's (EScreenType 0 to 10), and
// the one line that refuses a panel whose type is not: a damaged or foreign record
// that no model, editor or transfer knows. Shared by the host and the editors.
#pragma once

#include "afx/afx.h"

inline bool IsSuitePanelType(long long type) { return type >= 0 && type <= 10; }

inline CString UnknownPanelTypeText(const char* panel, long long type)
{
    CString text;
    text.Format("The panel '%s' has the type %lld, which is none of the suite's panel types (0 to 10): it is not "
                "opened and nothing of it is changed.",
                panel ? panel : "", type);
    return text;
}
