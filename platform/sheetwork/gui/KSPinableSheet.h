// CKSPinableSheet: a modeless property sheet that a person can pin open, so that
// OK applies the pages and the sheet stays; and CAssociation, which ties one such
// sheet to a set of property objects and tells its owner what happened.
#pragma once

#include "KSQtSheet.h"
#include "sheetwork/KSProperties.h"
#include "sheetwork/KSSheet.h"

using CKSPropertiesArray = CTypedPtrArray<CObArray, CKSProperties*>;

class CKSPinableSheet : public CKSSheet {
public:
    explicit CKSPinableSheet(const char* pszCaption = nullptr, CWnd* pParent = nullptr, UINT nSelectPage = 0);
    ~CKSPinableSheet() override;

    // Shows the sheet without waiting; false without pages or a QApplication.
    bool Create();
    // Closes the window (as Cancel would); the callbacks are not called.
    void DestroyWindow();
    bool IsOpen() const;

    // Returns the previous state; the second argument is kept for callers.
    bool SetKeepState(bool bKeep, bool bUnused = false);
    bool IsKeepOn() const;

    std::function<void()> m_onApplied;
    std::function<void()> m_onClosed;

    CKSQtSheet* GetWindow() const { return m_pWindow.data(); }

private:
    QPointer<CKSQtSheet> m_pWindow;
    bool m_bKeep = false;
};

class CAssociation {
public:
    using Callback = void (*)(void* pContext, bool bApplied, bool bClosed);

    CAssociation() = default;
    ~CAssociation();
    CAssociation(const CAssociation&) = delete;
    CAssociation& operator=(const CAssociation&) = delete;

    // The objects are read again at every CreateSheet; the array stays the caller's.
    void Construct(CKSPropertiesArray* pObjects, Callback pCallback, void* pContext);
    // Opens the sheet over the objects' pages, replacing one this association has
    // open; false when no object has a page.
    bool CreateSheet(const char* pszCaption, UINT nStartPage = 0, CWnd* pParent = nullptr);
    // This association's sheet is open.
    bool ActiveAssociation() const;
    // Some association's sheet is open.
    static BOOL IsActive();

    CKSPinableSheet* GetSheet() const { return m_pSheet.get(); }

private:
    void Closed();

    CKSPropertiesArray* m_pObjects = nullptr;
    Callback m_pCallback = nullptr;
    void* m_pContext = nullptr;
    std::unique_ptr<CKSPinableSheet> m_pSheet;
};
