// CKSPointRec: one point (tag) of a panel: the device and address it lives at, its
// data type and format, scaling, polling, message texts with alarm kinds, and its
// events. Stored as a row of CKSPointRec, packed into the panel's point file and
// written as one line of the point export.
#pragma once

#include "KSEvent.h"
#include "PointEvents.h"
#include "database/KSRecord.h"
#include "include/PanelInfo.h"
#include "registry/KSRegAccess.h"

#include <memory>
#include <string_view>

class CProtocolInfo;

// The reserved device names of points without a device.
inline constexpr const char* KS_INTERNAL_DEVICE = "__Internal__";
inline constexpr const char* KS_SYSTEM_DEVICE = "__System__";

// EL, EU (external low and high), IL, IU (internal low and high).
struct SPointScaling {
    double m_EL = 0.0;
    double m_EU = 0.0;
    double m_IL = 0.0;
    double m_IU = 0.0;
};

// The used flag and the scaling block it covers (null while not used).
struct SPointScalingHolder {
    LONG m_bUsed = 0;
    std::unique_ptr<SPointScaling> m_pScaling;
};

class CKSPointRec : public CKSPanelBasedRec {
    DECLARE_SERIAL(CKSPointRec)
    // A project's points are read, copied and freed by the hundred thousand (a list
    // read, a sheet): blocks of slots cost a fraction of the heap's call per object.
    DECLARE_FIXED_ALLOC(CKSPointRec)
public:
    enum eData : LONG {
        eBit = 0,
        e16Unsigned = 1,
        e16Signed = 2,
        e32Unsigned = 3,
        e32Signed = 4,
        eFloat = 5,
        eText = 6,
        ePackedText = 7,
        e8Unsigned = 8
    };
    // Whether a point of data type `type` holds text; a number (neither a bit nor text).
    static constexpr bool IsTextType(LONG type) { return type == eText || type == ePackedText; }
    static constexpr bool IsNumberType(LONG type) { return (type >= e16Unsigned && type <= eFloat) || type == e8Unsigned; }

    CKSPointRec();

    STableInfo* GetTableInfo() const override { return &m_TableInfo; }
    static STableInfo& SGetTableInfo() { return m_TableInfo; }
    static void SetUpTableInfo();
    void UpdateKeyFields(int direction) override;
    CString* KeyTextMember(int index) override;

    void Serialize(CArchive& ar) override;
    void SerializeActions(CArchive& ar);
    // Throws CPackingException when the device's driver rejects the address.
    DWORD Pack(CFile& file, PackCallback callback, void* context, SRecID::EType type) override;
    void PackEvents(CFile& file, PackCallback callback, void* context);
    void UnPack(CFile& file, PackCallback callback, void* context) override;
    void UnPackEvents(CFile& file, PackCallback callback, void* context);
    void DumpData(CStringArray& lines) override;

    eData GetDataType() const { return m_DataType; }
    void SetDataType(eData type);
    CString GetAddress() const { return m_Address; }
    void SetAddress(const CString& address);
    // Whether the point keeps an address (the rule of SetAddress).
    bool TakesAddress() const;
    // True when the change removed or altered something.
    bool SetPanelType(EScreenType type);
    bool AssignEvents(CAuTypedPtrArray<CObArray, CKSEvent*>& events);
    bool AssignMessageAlarms(CDWordArray& alarms);
    void SetAction(SAction* action);
    bool GetAction(SAction* action) const;
    DWORD GetMessageAlarmCount(bool withEvents) const;
    DWORD GetActionAlarmCount() const;
    void GetExport(CString& line) const;

    static void GetRange(eData type, double& min, double& max);
    static UINT GetInternalPointCount(CDaoDatabase* database, const char* panel, DWORD& count);
    static DWORD GetInternalPointCount(CDaoDatabase* database, const char* panel);
    // The editors' name of a data type ("16 bit Unsigned"); empty for another value.
    static CString GetDataTypeName(eData type);

    // Compared as views: the lengths decide most points without a byte compared.
    bool IsInternal() const { return std::string_view(m_DeviceName.str()) == std::string_view(KS_INTERNAL_DEVICE); }
    bool IsSystem() const { return std::string_view(m_DeviceName.str()) == std::string_view(KS_SYSTEM_DEVICE); }

    eData m_DataType;
    CString m_Address;
    CString m_Description;
    CString m_DeviceName;
    LONG m_PollAlways;
    DWORD m_PollRate;
    DWORD m_ReadWriteStatus;
    DWORD m_StringLength;
    WORD m_FloatPrecision;
    BYTE m_BitOffset;
    BYTE m_Ordering;  // beside the other small fields: a sheet keeps thousands of points
    // Of the packing context below, placed here to fill the small fields' last word: a
    // point then takes 488 bytes (its kept events' address among them), one slot of 496.
    int m_ModelIndex;
    // Kept as read until an event is asked for (see CPointEvents).
    CPointEvents m_Events;
    CStringArray m_Messages;
    CDWordArray m_MessageAlarms;
    SPointScalingHolder m_Scaling;

    // The packing context: filled through the pack callback, never stored.
    DWORD m_DeviceNum;
    WORD m_PortNum;
    SProtocolInfo m_Protocol;
    CProtocolInfo* m_pProtocolInfo;

private:
    void PackRemoteAddress(CFile& file, PackCallback callback, void* context);
    WORD GetBaseUnit();
    void EncodedAddress(CByteArray& block);

    static STableInfo m_TableInfo;
};
