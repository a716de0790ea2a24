// A point's events: conditions (CThreshHold) and actions (CAction, CDriveoutAction,
// CScriptAction) grouped in CKSEvent, and SAction, the simple form of an event that
// the character panels hold (one "equal to" threshold, one action of type 0 to 2).
#pragma once

#include "database/KSPackable.h"
#include "include/PanelInfo.h"
#include "toolmere/AutoPtr.h"

#include <memory>

// A point's events, thresholds and actions are read, copied and freed with their
// points by the hundred thousand: each class takes its objects from blocks of slots
// of its own, as the point does.
class CThreshHold : public CKSObject {
    DECLARE_SERIAL(CThreshHold)
    DECLARE_FIXED_ALLOC(CThreshHold)
public:
    enum EType : LONG { eEqual = 0, eChanged = 1, eGreater = 2, eLess = 3 };

    CThreshHold() = default;
    CThreshHold(EType type, double value) : m_Type(type), m_Value(value) {}
    static CThreshHold* CreateObj(EType type) { return new CThreshHold(type, 0.0); }

    void Serialize(CArchive& ar) override;
    // The loading side of the archive form, written once for both readers of it: the
    // archive itself (Serialize, which makes the objects) and the events' walk
    // (WalkArchivedEvents, which checks the same bytes and makes nothing).
    template <class Reader>
    void LoadFields(Reader& ar);
    // BYTE type, float32 value.
    virtual void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context);
    // Reads the value (the event has read the type).
    virtual bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context);
    virtual void GetFieldData(CStringArray& fields);
    virtual bool IsBroken(double value) const;

    EType m_Type = eEqual;
    double m_Value = 0.0;
};

class CAction : public CPackableObject {
    DECLARE_SERIAL(CAction)
    DECLARE_FIXED_ALLOC(CAction)
public:
    enum EType : LONG {
        eScreen = 0,
        eScreenPrint = 1,
        eDriveOut = 2,
        eRaiseAlarm = 3,
        eRaisePrintAlarm = 4,
        eLogEvent = 5,
        eRunScript = 6,
        eDriveOutStatus = 7,
        eCopyValue = 8,
        ePollAlways = 9,
        ePollOnce = 10
    };

    CAction(EType type = eScreen, const char* name = nullptr) : m_Type(type), m_Name(name) {}
    ~CAction() override;
    // The class the type calls for, with its defaults; the caller owns it.
    static CAction* CreateObj(EType type);

    int GetKSIdentifier() const override { return m_Type; }
    void Serialize(CArchive& ar) override;
    template <class Reader>
    void LoadFields(Reader& ar);
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    virtual void GetFieldData(CStringArray& fields);

    // True for the types whose target is a record the packed form refers to.
    bool IsReference() const;

    EType m_Type;
    CString m_Name;
    // Extra data of the editors; freed by type, never archived or packed.
    void* m_pExtra = nullptr;

    // Running number of the referencing actions of the event being packed or read.
    static WORD m_PackCount;

protected:
    // WORD type, then the target: a reference announced with [name, panel name], or
    // the text. `keys` holds what the callback left.
    void PackBaseItems(CKSRecord* owner, CFile& file, PackCallback callback, void* context, CStringList& keys);
};

class CDriveoutAction : public CAction {
    DECLARE_SERIAL(CDriveoutAction)
    DECLARE_FIXED_ALLOC(CDriveoutAction)
public:
    CDriveoutAction() : CAction(eDriveOut) {}
    CDriveoutAction(EType type, const char* name, double value) : CAction(type, name), m_DriveValue(value) {}

    void Serialize(CArchive& ar) override;
    template <class Reader>
    void LoadFields(Reader& ar);
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void GetFieldData(CStringArray& fields) override;

    double m_DriveValue = 0.0;
};

class CScriptAction : public CAction {
    DECLARE_SERIAL(CScriptAction)
    DECLARE_FIXED_ALLOC(CScriptAction)
public:
    CScriptAction() : CAction(eRunScript) {}
    CScriptAction(EType type, const char* script, const char* parameters)
        : CAction(type, script), m_Parameters(parameters)
    {
    }

    void Serialize(CArchive& ar) override;
    template <class Reader>
    void LoadFields(Reader& ar);
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void GetFieldData(CStringArray& fields) override;

    CString m_Parameters;
};

// The simple form. The drive value is owned: whoever fills it allocates it when
// missing and reuses it otherwise.
struct SAction {
    int m_Type = 0;
    CString m_Name;
    double m_Value = 0.0;
    std::unique_ptr<double> m_pDriveValue;
};

class CKSEvent : public CPackableObject {
    DECLARE_SERIAL(CKSEvent)
    DECLARE_FIXED_ALLOC(CKSEvent)
public:
    explicit CKSEvent(SAction* action = nullptr);

    void Serialize(CArchive& ar) override;
    template <class Reader>
    void LoadFields(Reader& ar);
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    // False when the event read no action and threshold (and no "Poll Always").
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    virtual void GetFieldData(CStringArray& fields);
    virtual void DumpData(CStringArray& lines);

    // Replaces the actions and thresholds by the simple form.
    void SetAction(SAction* action);
    // False unless the event is of the simple form.
    bool GetAction(SAction* action) const;
    bool IsCompatable(EScreenType panelType) const;
    // Actions that raise an alarm (types 3 and 4).
    DWORD GetAlarmCount() const;

    CAuTypedPtrArray<CObArray, CThreshHold*> m_Thresholds;
    CAuTypedPtrArray<CObArray, CAction*> m_Actions;
};

// A class derived from the event classes that the walk does not know (none of the
// suite's): thrown by WalkArchivedEvents before any of the class's fields is read,
// for the caller to read the part again the full way.
struct SUnwalkableEventClass {};

// Walks an owning array of events (SerializeOwnedArray's form) from a loading archive
// whose rest lies in its buffer (CArchive::GetLoadPoint answers true):
// every class tag, back-reference, count, string length and bound that reading the
// events would check is checked, and refused with the same exception, but no object is
// made (each takes its index in the archive's map as it would). Returns the count.
DWORD WalkArchivedEvents(CArchive& ar);
