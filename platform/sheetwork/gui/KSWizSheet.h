// CKSWizSheet: a modal wizard over property pages: Back, Next, Finish and Cancel.
// Finish writes every page back and ends the sheet with ID_WIZFINISH; Cancel leaves
// the property objects as they were. Back and Next send "NMWIZBUTTONPRESSED" with
// the button's id to the active page first.
#pragma once

#include "KSQtSheet.h"
#include "sheetwork/KSProperties.h"
#include "sheetwork/KSSheet.h"

using CPropertyPage = CKSPage;
using CKSPropertiesArray = CTypedPtrArray<CObArray, CKSProperties*>;

class CKSWizSheet : public CKSSheet {
public:
    CKSWizSheet(DWORD dwStyle = 0, const char* pszCaption = nullptr, CWnd* pParent = nullptr, UINT nFirstPage = 0);
    ~CKSWizSheet() override;

    // One page per object (its CreatePage); objects without a page are skipped.
    void AddPageSet(CKSPropertiesArray* pObjects, bool bUnused = true);

    // Nonzero: Finish is offered on every page, not only the last.
    void AllowFinish(int bAllow);
    // Sets Back, Next and Finish for that page (pages call it when they become active).
    void UpdateButtons(CKSPage* pPage);
    virtual BOOL OnInitDialog() { return TRUE; }

    // ID_WIZFINISH after Finish, IDCANCEL after Cancel, 0 when it could not be shown.
    INT_PTR DoModal() override;

    // The window while the sheet runs, else null.
    CKSQtSheet* GetWindow() const { return m_pWindow.data(); }

private:
    bool m_bFinishAllowed = false;
    QPointer<CKSQtSheet> m_pWindow;
};
