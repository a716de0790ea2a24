// The point's property objects: the four steps of the point wizard (tag, data,
// scaling, the simple action of panel types 0 and 1), the message texts
// (CPropTxtMsg) and the events (CEventActionProp) that the wizard and the point
// sheets share. Their pages come with the GUI library.
#pragma once

#include "PropertyContext.h"
#include "records/KSPointRec.h"
#include "sheetwork/KSProperties.h"

// What every step of one wizard run reads and writes: the caller's record and
// context, and the capabilities of the panel type given to the wizard.
struct SPointWizState {
    CKSPointRec* point = nullptr;
    CStringList* devices = nullptr;
    CString panel;
    CDaoDatabase* database = nullptr;
    ProtocolInfoCreator creator = nullptr;
    void* context = nullptr;
    SPanelInfo panelInfo;
    // The tag the engineer already agreed to overwrite (asked once per tag).
    CString confirmedTag;
};

// A wizard step: holds no data of its own, only the run it belongs to.
class CPointWizStep : public CKSProperties {
    DECLARE_DYNAMIC(CPointWizStep)
public:
    explicit CPointWizStep(SPointWizState* state = nullptr) : m_pState(state) {}
    CKSPage* CreatePage() override;
    SPointWizState* m_pState;
};

#define KS_POINT_WIZ_STEP(Name)                                                         \
    class Name : public CPointWizStep {                                                 \
        DECLARE_DYNAMIC(Name)                                                           \
    public:                                                                             \
        explicit Name(SPointWizState* state = nullptr) : CPointWizStep(state) {}       \
    };
KS_POINT_WIZ_STEP(CPropTag)
KS_POINT_WIZ_STEP(CPropData)
KS_POINT_WIZ_STEP(CPropScale)
KS_POINT_WIZ_STEP(CPropActions)
#undef KS_POINT_WIZ_STEP

// The message texts and alarm states of a point; the point may be set later, the
// page reads it whenever it fills itself.
class CPropTxtMsg : public CKSProperties {
    DECLARE_DYNAMIC(CPropTxtMsg)
public:
    CPropTxtMsg(CKSPointRec* point = nullptr, UINT helpContext = 0, const char* caption = nullptr);
    ~CPropTxtMsg() override;
    CKSPage* CreatePage() override;

    CKSPointRec* m_pPoint;
    UINT m_nHelpContext;
    CString m_strCaption;
};

// A point's event (conditions and actions) on panel types 2 and up.
class CEventActionProp : public CKSProperties {
    DECLARE_DYNAMIC(CEventActionProp)
public:
    CEventActionProp(CKSPointRec* point = nullptr, const char* panel = nullptr, CDaoDatabase* database = nullptr,
                     UINT helpContext = 0, const char* caption = nullptr);
    ~CEventActionProp() override;
    CKSPage* CreatePage() override;

    CString m_strEmpty;
    CString m_strPanel;
    CDaoDatabase* m_pDatabase;
    CKSPointRec* m_pPoint;
    UINT m_nHelpContext;
    CString m_strCaption;
};
