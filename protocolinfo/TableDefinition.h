// CTableDefinition: one address table of a device model (how its offsets are
// written, which exist, their unit, block size and access), and the base-unit
// helpers that translate between table units, their names and server data types.
#pragma once

#include "comms/KSLocation.h"
#include "protocolinfo/ListCursor.h"
#include "toolmere/KSObject.h"

// The unit in which a table's offsets count. Stored as a 32-bit value; values
// outside the list arrive from old data and are answered as Server Configured.
enum class ProtocolBaseUnit : LONG {
    Bit = 0,
    PackedBit = 1,
    Nibble = 2,
    Byte = 3,
    Word = 4,
    DoubleWord = 5,
    LongWord = 6,
    ServerConfigured = 7,
};

// What may be done at one offset.
enum class OFFSET_ADVICE : LONG {
    Usable = 0,
    Excluded = 1,  // the offset does not exist on the device
    ReadOnly = 2,
    WriteOnly = 3,
};

using CTableRangeList = CTypedPtrList<CPtrList, TableOffsetRange*>;

class CTableDefinition : public CKSObject {
    DECLARE_SERIAL(CTableDefinition)
public:
    CTableDefinition();
    CTableDefinition(const CTableDefinition& other);
    CTableDefinition& operator=(const CTableDefinition& other);
    ~CTableDefinition() override;

    void Serialize(CArchive& ar) override;

    CString* GetTableName() { return &m_strTableName; }
    CString* GetTableDescription() { return &m_strTableDescription; }
    CKSLocation* GetFirstValidOffset() { return &m_FirstValidOffset; }
    ProtocolBaseUnit GetProtocolBaseUnit() const { return m_eBaseUnit; }
    int GetMaxBlockSize() const { return m_nMaxBlockSize; }
    int IsTableReadOnly() const { return m_bReadOnly; }
    int IsTableWriteOnly() const { return m_bWriteOnly; }
    CString* GetBitOffsetDelimiter() { return &m_strBitOffsetDelimiter; }

    // The range lists, each with its own cursor: Next gives the first range after
    // a reset, then the following ones, then null, and is reset by that null.
    int DoReadOnlyRangesExist() const { return !m_ReadOnlyRanges.IsEmpty(); }
    int DoWriteOnlyRangesExist() const { return !m_WriteOnlyRanges.IsEmpty(); }
    int DoExcludedRangesExist() const { return !m_ExcludedRanges.IsEmpty(); }
    TableOffsetRange* GetNextReadOnlyRange() { return m_ReadOnlyCursor.Next(m_ReadOnlyRanges); }
    TableOffsetRange* GetNextWriteOnlyRange() { return m_WriteOnlyCursor.Next(m_WriteOnlyRanges); }
    TableOffsetRange* GetNextExcludedRange() { return m_ExcludedCursor.Next(m_ExcludedRanges); }
    void ResetReadOnlyRangeList() { m_ReadOnlyCursor.Reset(); }
    void ResetWriteOnlyRangeList() { m_WriteOnlyCursor.Reset(); }
    void ResetExcludedRangeList() { m_ExcludedCursor.Reset(); }

    // Drivers append ranges in their own order; ranges may overlap.
    void AddReadOnlyRange(LONG first, LONG last) { m_ReadOnlyRanges.AddTail(new TableOffsetRange{first, last}); }
    void AddWriteOnlyRange(LONG first, LONG last) { m_WriteOnlyRanges.AddTail(new TableOffsetRange{first, last}); }
    void AddExcludedRange(LONG first, LONG last) { m_ExcludedRanges.AddTail(new TableOffsetRange{first, last}); }

    // The description the external-address page shows for this table.
    void FormatTableDefinition(CString& text);

    // The component lines of an offset's form, most significant first, each
    // component's delimiter on the line after it, each line ended by CR LF, then
    // one more CR LF.
    static void FormatOffsetComponents(const CKSLocation& location, CString& text);
    // "Offset range:\t<min>-<max>" for an offset's form, without a line end.
    static CString FormatOffsetRangeLine(const CKSLocation& location);
    // The smallest and largest offset of a form as text; the location is not changed.
    static void FormatOffsetLimits(const CKSLocation& location, CString& low, CString& high);

    // Members in declared order; drivers assign them directly after construction.
    CString m_strTableName;
    CString m_strTableDescription;
    CKSLocation m_FirstValidOffset;
    ProtocolBaseUnit m_eBaseUnit = ProtocolBaseUnit::Bit;
    LONG m_nMaxBlockSize = 1;
    LONG m_bReadOnly = 0;
    LONG m_bWriteOnly = 0;
    CString m_strBitOffsetDelimiter;
    CTableRangeList m_ReadOnlyRanges;
    CTableRangeList m_WriteOnlyRanges;
    CTableRangeList m_ExcludedRanges;

private:
    using RangeCursor = CListCursor<CTableRangeList, TableOffsetRange*>;
    void CopyFrom(const CTableDefinition& other);
    void ResetCursors();

    RangeCursor m_ReadOnlyCursor;
    RangeCursor m_WriteOnlyCursor;
    RangeCursor m_ExcludedCursor;
};

CString GetBaseUnitString(ProtocolBaseUnit unit);
ProtocolBaseUnit GetBaseUnitFromString(CString* text);
int GetMaxBitOffset(ProtocolBaseUnit unit);
BOOL IsValidBitOffset(ProtocolBaseUnit unit, int bitOffset);
// Server data types are VARIANT type codes: 2 I2, 3 I4, 4 R4, 5 R8, 8 BSTR, 11 BOOL, 17 UI1.
WORD GetIdealServerType(ProtocolBaseUnit unit);
// How many units of a table one value of the server type occupies.
int GetDefaultDataTypeSize(WORD serverType, ProtocolBaseUnit unit, int serverConfiguredIsOne);
