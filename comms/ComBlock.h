// CComBlock: one read or write transaction of a run-time protocol driver, with its
// data, its outcome and the decoding of its data into elements and segments.
// The status codes of the communications base and their texts live here too.
#pragma once

#include "comms/EDFFormat.h"
#include "comms/KSLocation.h"

#include <atomic>
#include <memory>
#include <vector>

class CCommsStats;
class CKSProperties;

// The addressing unit of a table; defined with the address tables (the values are
// Bit 0 .. Server Configured 7). Blocks only store and compare it.
enum class ProtocolBaseUnit : LONG;

// Status codes of every port and protocol operation; the text of code n is string
// n + 10000 of the communications library.
enum : DWORD {
    COMMS_NO_ERROR = 0,
    COMMS_NOT_IMPLEMENTED_RESULT = 1000,
    COM_PORT_OPEN_FAILED = 1100,
    COM_PORT_CLOSE_FAILED = 1101,
    COM_PORT_INIT_FAILED = 1102,
    COM_PORT_HANGUP_FAILED = 1103,
    COM_PORT_LINE_STATE_FAILED = 1104,
    COM_PORT_WRITE_FAILED = 1105,
    COM_PORT_READ_FAILED = 1106,
    COM_PORT_NOT_CONNECTED = 1107,
    COM_PORT_HARDWARE_PROBLEM = 1108,
    NET_PORT_UNKNOWN_ERROR = 1200,
    NET_PORT_ACK_TIMEOUT = 1201,
    NET_PORT_POLL_LIST_TOO_SMALL = 1202,
    NET_PORT_NO_POLL_LIST = 1203,
    NET_PORT_BLOCK_NOT_SENT = 1204,
    TCPIP_PORT_SOCKET_ERROR = 1400,
    TCPIP_PORT_LISTEN_NOT_RUNNING = 1401,
    TCPIP_PORT_NOT_CONNECTED = 1402,
    TCPIP_PORT_READ_FAILED = 1403,
    TCPIP_PORT_WRITE_FAILED = 1404,
    TCPIP_PORT_WOULD_BLOCK = 1405,
    PROTOCOL_NOT_IMPLEMENTED = 2000,
    PROTOCOL_TIMEOUT = 2001,
    PROTOCOL_CHECKSUM_ERROR = 2002,
    PROTOCOL_INVALID_FORMAT = 2003,
    PROTOCOL_NAK_RECEIVED = 2004,
    PROTOCOL_INVALID_BLOCK = 2005,
    PROTOCOL_RESTART = 2006,
    PROTOCOL_NOT_STARTED = 2007,
    PROTOCOL_NO_NEXT_ADDRESS = 2008,
    PROTOCOL_PROPERTY_SHEET_FAILED = 2009,
    PROTOCOL_INVALID_BIT_OFFSET = 2010,
    PROTOCOL_INVALID_STRING_LENGTH = 2011,
    PROTOCOL_INVALID_DATA_TYPE = 2012,
    PROTOCOL_INTERNAL_ERROR = 2013,
    PROTOCOL_DEVICE_BACKED_OFF = 2014,
    PROTOCOL_SYSTEM_ERROR_FORMAT = 2015,
};

// An offset pair of a block; the driver gives the two numbers their meaning.
struct BitOffsetMapping {
    LONG first;
    LONG second;
};

enum class ReadOrWrite : LONG { Read = 0, Write = 1 };
// Drivers use further values of their own.
enum class BlockPriority : LONG { Normal = 2 };

class CComBlock : public CKSObject {
public:
    CComBlock();
    CComBlock(CRemoteAddress* first, WORD blockType, DWORD itemCount, DWORD pointCount, DWORD elementSize);
    CComBlock(CString* table, int plcDeviceType, CKSLocation* offset, ProtocolBaseUnit unit, DWORD itemCount,
              DWORD pointCount);
    CComBlock(const CComBlock& other);
    // Gives this block a new id and copies everything but the property array.
    CComBlock& operator=(const CComBlock& other);
    ~CComBlock() override;

    void Serialize(CArchive& ar) override;

    DWORD GetBlockId() const { return m_dwBlockId; }
    ProtocolBaseUnit GetProtocolBaseUnit() const { return m_eBaseUnit; }
    WORD GetBlockType() const { return m_wBlockType; }
    ReadOrWrite GetReadOrWrite() const { return m_eReadOrWrite; }
    BlockPriority GetPriority() const { return m_ePriority; }
    BOOL IsBlockEnabled() const { return !m_bDisabled; }
    DWORD GetComTime() const { return m_dwComTime; }
    DWORD GetStandardErrorCode() const { return m_dwStandardErrorCode; }
    DWORD GetDeviceErrorCode() const { return m_dwDeviceErrorCode; }
    CString* GetStandardErrorString() { return &m_strStandardError; }
    CString* GetDeviceErrorString() { return &m_strDeviceError; }
    BOOL IsBlockGood() const { return !m_bBad; }
    DWORD GetItemCount() const { return m_dwItemCount; }
    DWORD GetPointCount() const { return m_dwPointCount; }
    CString* GetTableName() { return &m_strTableName; }
    CKSLocation* GetTableOffset() { return &m_TableOffset; }
    CKSLocation* GetDeviceLocation() { return &m_DeviceLocation; }
    CByteArray* GetEncodedEDF() { return &m_EncodedEDF; }
    CTypedPtrArray<CPtrArray, CKSProperties*>* GetPropArray() { return &m_PropArray; }
    int GetStringLength() const { return m_nStringLength; }
    int GetBitOffset() const { return m_nBitOffset; }
    int GetPLCDeviceType() const { return m_nPLCDeviceType; }
    int GetBufferSize() const { return static_cast<int>(m_Data.GetSize()); }
    DWORD GetElementSize() const { return m_dwElementSize; }
    CRemoteAddress* GetFirstAddress() { return &m_FirstAddress; }
    CRemoteAddress* GetDeviceAddress() { return &m_DeviceAddress; }
    int GetOffsetPairCount() const { return static_cast<int>(m_OffsetPairs.size()); }

    void SetReadOrWrite(ReadOrWrite direction) { m_eReadOrWrite = direction; }
    void SetBlockPriority(BlockPriority priority) { m_ePriority = priority; }
    void DisableBlock() { m_bDisabled = TRUE; }
    void EnableBlock() { m_bDisabled = FALSE; }
    void SetComTime(DWORD milliseconds) { m_dwComTime = milliseconds; }
    void SetBlockGood() { m_bBad = FALSE; }
    void SetBlockBad() { m_bBad = TRUE; }
    void SetStringLength(int length) { m_nStringLength = length; }
    void SetBitOffset(int bitOffset) { m_nBitOffset = bitOffset; }
    void SetBlockType(WORD blockType) { m_wBlockType = blockType; }
    void SetDeviceLocation(CKSLocation* location);
    void SetDeviceAddress(CRemoteAddress* address);
    void SetBlockData(CByteArray* data);
    void SetEncodedEDF(CByteArray* bytes);
    // Copies the bytes to be written and turns the block into a write.
    void FillWriteBuffer(CByteArray* data);

    // Sets the status code and its text; the statistics, when given, count it.
    void SetStandardErrorCode(DWORD code, CCommsStats* stats);
    void SetDeviceError(DWORD code, CString* text, CCommsStats* stats);

    // Data readers: 0 (and `out` untouched) when the data is empty, the block is
    // bad or an index lies outside the data; otherwise 1.
    BOOL GetBlockData(CByteArray& out) const;
    BOOL GetBlockElement(DWORD n, CByteArray& out);
    BOOL GetBlockSegment(int first, int last, CByteArray& out) const;
    // One bit value per data byte, packed eight to a byte from bit 0.
    BOOL GetBlockBitSegment(int first, int last, CByteArray& out) const;
    // Data of packed bits; bits first to last packed from bit 0.
    BOOL GetBlockPackedBitSegment(int first, int last, CByteArray& out) const;
    // Low nibbles of the bytes first to last, two to a byte, the first in the low half.
    BOOL GetBlockNibbleSegment(int first, int last, CByteArray& out) const;

    void AddNewOffsetPair(int first, int second);
    // The block takes ownership of the pair objects of the list.
    void AddOffsetPairs(CList<BitOffsetMapping*, BitOffsetMapping*>* pairs);
    // The pairs in the order added, one per call; 0 with (-1, -1) after the last.
    BOOL GetNextOffsetPair(int* first, int* second);

    void RecycleBlock();
    void RecycleBlockLeaveData();
    CString CreateLogString() const;

private:
    DWORD GetSizeFromBaseUnit() const;
    bool DataUsable() const { return !m_Data.IsEmpty() && !m_bBad; }
    bool InData(int first, int last) const { return 0 <= first && first <= last && last < GetBufferSize(); }
    void TakeNextBlockId();

    static std::atomic<DWORD> m_dwNextBlockId;

    DWORD m_dwBlockId = 0;
    ProtocolBaseUnit m_eBaseUnit{};
    WORD m_wBlockType = 17;
    ReadOrWrite m_eReadOrWrite = ReadOrWrite::Read;
    BlockPriority m_ePriority = BlockPriority::Normal;
    BOOL m_bDisabled = FALSE;
    DWORD m_dwComTime = 0;
    DWORD m_dwStandardErrorCode = 0;
    DWORD m_dwDeviceErrorCode = 0;
    CString m_strStandardError;
    CString m_strDeviceError;
    BOOL m_bBad = FALSE;
    DWORD m_dwItemCount = 1;
    DWORD m_dwPointCount = 1;
    CString m_strTableName;
    int m_nPLCDeviceType = 0;
    CKSLocation m_TableOffset;
    CKSLocation m_DeviceLocation;
    CByteArray m_EncodedEDF;
    CByteArray m_Data;
    int m_nStringLength = -1;
    int m_nBitOffset = -1;
    BOOL m_bSizeFromBaseUnit = FALSE;
    CTypedPtrArray<CPtrArray, CKSProperties*> m_PropArray;  // not owned
    std::vector<std::unique_ptr<BitOffsetMapping>> m_OffsetPairs;
    size_t m_nNextPair = 0;
    DWORD m_dwElementSize = 1;
    CRemoteAddress m_FirstAddress{"", "[]", ""};
    CRemoteAddress m_DeviceAddress{"", "[]", ""};
};
