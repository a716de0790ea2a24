// The Qt sheets behind the editor sheet seam: the modal wizard sheet and the
// pinnable modeless sheet of the property-sheet library.
#pragma once

#include "EditorSheets.h"

class CQtEditorSheetRunner : public CEditorSheetRunner {
public:
    ESheetResult RunWizard(const CString& caption, CEditorPropertyArray& objects, CWnd* parent) override;
    std::unique_ptr<CEditorModelessSheet> CreateModeless() override;
    bool IsAnyModelessOpen() const override;
};

// Installs the Qt runner once for the process (a program with a display calls it
// before it opens an editor); a runner a test installed stays.
void InstallQtEditorSheets();
