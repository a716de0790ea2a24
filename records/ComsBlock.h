// The communication blocks a panel polls: CPointInfo (one point placed in a block),
// CKSComsBlockRec (a run of neighbouring addresses on one device, split by the
// address granularity), CKSItemBlock (a block that belongs to one screen or
// script), and CKSBlockRec, a record that stores one attached object under a name.
#pragma once

#include "database/KSPackable.h"
#include "KSPointRec.h"
#include "toolmere/AutoPtr.h"

#include <unordered_map>

class CProtocolInfo;
enum class ProtocolBaseUnit : LONG;

class CPointInfo : public CPackableObject {
    DECLARE_DYNAMIC(CPointInfo)
public:
    CPointInfo();

    // Takes the point's values and converts its address through the driver; false
    // without a driver or when the driver refuses the address.
    bool Setup(CKSPointRec* point, CProtocolInfo* driver, DWORD id);
    // DWORD id, WORD data type, DWORD offset.
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    // A point info is never read back.
    bool UnPack(CKSRecord*, CFile&, PackCallback, void*) override { return false; }

    CProtocolInfo* m_pDriver;
    DWORD m_dwRawLocation;
    DWORD m_dwDeviceNum;
    DWORD m_dwPortNum;
    CString m_csTable;
    DWORD m_dwStringLength;
    int m_nModelIndex;
    CString m_csAddress;
    ProtocolBaseUnit m_eBaseUnit;
    CKSPointRec::eData m_eDataType;
    DWORD m_dwId;
    // Position inside the block, in the block's units, from its first unit.
    DWORD m_dwOffset;
};

using CPointInfoList = CAuTypedPtrList<CObList, CPointInfo*>;

class CKSComsBlockRec : public CKSRecord {
    DECLARE_DYNCREATE(CKSComsBlockRec)
public:
    CKSComsBlockRec();

    int GetPointCount() const { return static_cast<int>(m_Points.GetCount()); }
    DWORD GetNumOfUnits() const { return m_dwNumOfUnits; }
    static int GetBaseTypeSize(ProtocolBaseUnit unit);
    static int GetPointTypeSize(CKSPointRec::eData type);
    // Units of one value of `type` on a table of `unit`; at least 1.
    static DWORD GetUnitsPerValue(CKSPointRec::eData type, ProtocolBaseUnit unit);

    // Takes ownership when it returns true; false for an id the block holds.
    bool AddPoint(CPointInfo* point);
    // Cuts the block before the first gap wider than `granularity`; the points cut
    // off go to the head of `remaining`, in order, offsets counted from the first.
    void AdjustAccordingToGranularity(WORD granularity, CPointInfoList& remaining);
    // The block's body; returns m_Id. A block is packed only with points.
    DWORD Pack(CFile& file, PackCallback callback, void* context, SRecID::EType type) override;

    CPointInfoList m_Points;
    DWORD m_dwNumOfUnits;
    SRecID::EType m_Type;

    // The id of the block being packed; the transfer library moves it on.
    static DWORD m_Id;

protected:
    void CalculateNumberOfUnits(CPointInfo* point);

private:
    std::unordered_map<DWORD, CPointInfo*> m_PointMap;
};

class CKSItemBlock : public CKSComsBlockRec {
    DECLARE_DYNCREATE(CKSItemBlock)
public:
    CKSItemBlock() = default;

    // The block with type 5 (screen) or 7 (script), then DWORD the item's id.
    DWORD Pack(CFile& file, PackCallback callback, void* context, SRecID::EType type) override;

    // The keys of the screen or script the next item block belongs to.
    static CStringList m_Keys;
};

class CKSBlockRec : public CKSRecord {
    DECLARE_SERIAL(CKSBlockRec)
public:
    explicit CKSBlockRec(const char* name = nullptr, CObject* object = nullptr);

    STableInfo* GetTableInfo() const override { return &m_TableInfo; }
    static STableInfo& SGetTableInfo() { return m_TableInfo; }
    static void SetUpTableInfo();
    void Serialize(CArchive& ar) override;

    // Returns the object attached before; the caller owns it.
    CObject* Attach(const char* name, CObject* object);
    CObject* Detach();
    CObject* GetObject() const { return m_pObject; }

    // Whether a block may hold an object of this class: a serialisable class of the
    // class library that is no record. Storing any other object throws
    // CArchiveException::badClass (through the database API, 3251).
    static bool CanHold(const CRuntimeClass* objectClass);

private:
    // Not owned.
    CObject* m_pObject;
    static STableInfo m_TableInfo;
};
