// CVistrelDoc: the document of one graphic screen editor window. It points at the
// host's screen record and is the one place that changes the screen's list as a
// whole (delete, reorder, function keys, event scripts, drive-out time-out) and
// that tells the host the screen changed.
#pragma once

#include "ScreenListOps.h"
#include "include/PanelInfo.h"

class CKSScreenRec;
struct CZELSimple;
class CVistrelFrame;

// What the document needs of its window: the notice to the host, the summary,
// and whether the view runs the screen (test mode edits nothing).
class CVistrelDocSite {
public:
    virtual ~CVistrelDocSite() = default;
    virtual void DocumentModified() = 0;
    virtual void FillSummary() = 0;
    virtual bool IsTestMode() const = 0;
};

class CVistrelDoc {
public:
    CVistrelDoc() = default;
    virtual ~CVistrelDoc() = default;
    CVistrelDoc(const CVistrelDoc&) = delete;
    CVistrelDoc& operator=(const CVistrelDoc&) = delete;

    void SetPanelType(EScreenType type) { m_PanelType = type; }
    EScreenType GetPanelType() const { return m_PanelType; }
    // The host's record and the screen record taken from it belong to the host.
    void SetRecord(CZELSimple* record, CKSScreenRec* screen) { m_pRecord = record; m_pRecordScreen = screen; }
    CZELSimple* GetRecord() const { return m_pRecord; }
    void SetSite(CVistrelDocSite* site) { m_pSite = site; }

    // The screen record becomes the host record's screen record. Returns false.
    bool AttachScreen();
    CKSScreenRec* GetScreen() const { return m_pScreen; }

    // Sets the modified flag and tells the host. Every edit ends with this call.
    bool SetModified();
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified) { m_bModified = modified; }
    void UpdateSummary();

    void RemoveObject(COperationObj* object);
    void ChangeOrder(COperationObj* object, EOrderMove move);
    bool FindFunctionKey(WORD key, COperationObj** operation) const;
    void SetFunctionKey(WORD key, CFunctionKey* operation);
    void SetScreenEvents(const CString& entry, const CString& entryParams, const CString& exit,
                         const CString& exitParams, const CString& driven, const CString& drivenParams,
                         const CString& pinExpire, const CString& pinExpireParams);
    void GetScreenEvents(CString& entry, CString& entryParams, CString& exit, CString& exitParams, CString& driven,
                         CString& drivenParams, CString& pinExpire, CString& pinExpireParams) const;
    void SetDriveTimeOut(DWORD seconds);
    void GetDriveTimeOut(DWORD& seconds) const;

    // The positioned object the view's property sheet edits.
    COperationObj* m_pCurrentObject = nullptr;
    // False when the screen has no panel type; set at the view's initial update.
    bool m_bPanelKnown = true;
    bool m_bReadOnly = false;

private:
    COperationList* List() const;

    EScreenType m_PanelType = EScreenType::eNone;
    CZELSimple* m_pRecord = nullptr;
    CKSScreenRec* m_pRecordScreen = nullptr;
    CKSScreenRec* m_pScreen = nullptr;
    CVistrelDocSite* m_pSite = nullptr;
    bool m_bModified = false;
};
