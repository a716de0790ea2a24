// CZELScreenDoc: the document of one text-screen editor window. It holds the
// host's record and screen, the item that the last Add command prepared, the
// selection, and keeps the LCD control's items in step with the screen.
#pragma once

#include "EditorPlugin.h"
#include "PlainvaleModel.h"
#include "ScreenListOps.h"

#include "records/KSScreenRec.h"
#include "screenobjects/TextItems.h"

#include <memory>

class CLcdCtrl;
class CZELScreenFrame;

class CZELScreenDoc {
public:
    CZELScreenDoc() = default;
    CZELScreenDoc(const CZELScreenDoc&) = delete;
    CZELScreenDoc& operator=(const CZELScreenDoc&) = delete;
    ~CZELScreenDoc();

    void SetFrame(CZELScreenFrame* frame) { m_pFrame = frame; }
    void SetLcd(CLcdCtrl* lcd) { m_pLcd = lcd; }
    void AttachScreen();
    CKSScreenRec* GetScreen() const { return m_pScreen; }
    const SPanelInfo* PanelInfo() const;

    // Rebuilds every item of the control from the screen.
    void RefreshLcd();
    bool IsRefreshing() const { return m_bRefreshing; }

    bool MoveItem(int item, int x, int y, int right, int bottom);
    bool NudgeItem(int item, int dx, int dy);
    bool DeleteItem(int item);
    bool DeleteObjectAt(int index, const COperationObj* selected);
    CGDIObjData* ObjectOfItem(int item) const;

    CFunctionKey* FindFunctionKey(int key) const;
    void SetFunctionKey(int key, CFunctionKey* operation);
    SScreenEvents GetScreenEvents() const;
    void SetScreenEvents(const SScreenEvents& events);
    void GetDriveTimeOut(DWORD& seconds) const;
    void SetDriveTimeOut(DWORD seconds);

    bool SetModified();
    bool IsModified() const { return m_bModified; }
    void UpdateSummary();

    // Pending item of the next position pick.
    EScreenType m_eType = EScreenType::eNone;
    CString m_strDisplayText;
    CString m_strPanelText;
    CString m_strPointName;
    int m_nPrecision = 0;
    int m_nWidth = 0;
    int m_nCharacterSize = 1;
    CZELSimple* m_pRecord = nullptr;
    COperationObj* m_pSelectedObject = nullptr;
    bool m_bEditable = true;
    bool m_bPanelKnown = true;
    bool m_bReadOnly = false;
    int m_nSelectedItem = -1;
    std::unique_ptr<CFunctionKey> m_pTouchOperation;
    std::unique_ptr<CAuTypedPtrList<CObList, CDynItem*>> m_pImages;
    int m_nTouchStyle = 0;
    CTextObjData::ETagAlign m_eAlign = CTextObjData::eLeft;
    int m_nDriveMode = 1;
    float m_fLowLimit = 0.0f;
    float m_fHighLimit = 0.0f;
    BYTE m_byLeadingZero = 0;
    bool m_bSeveralSelected = false;
    int m_nGroupCount = 0;

private:
    COperationList* List() const { return m_pScreen ? &m_pScreen->m_Objects : nullptr; }

    CKSScreenRec* m_pScreen = nullptr;
    CZELScreenFrame* m_pFrame = nullptr;
    CLcdCtrl* m_pLcd = nullptr;
    bool m_bModified = false;
    bool m_bRefreshing = false;
};
