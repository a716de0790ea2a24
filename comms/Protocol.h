// The run-time protocol bases that drivers derive from: CProtocol (statistics, log,
// address formats, port name, property sheet, start and stop), CSerialProtocol (serial
// line, flow and timing settings) and CNetworkProtocol (one time-out and the packet
// hooks of a polled network port).
#pragma once

#include "comms/CommsStats.h"
#include "comms/EDFFormat.h"
#include "sheetwork/GeneralProperties.h"
#include "sheetwork/KSSheet.h"
#include "sheetwork/NetworkProperties.h"
#include "sheetwork/SerialProperties.h"
#include "toolmere/KSObject.h"

#include <atomic>
#include <mutex>

class CComBlock;
class CCombuf;
class CPortData;

// Drivers give further values; the bases know only the defaults.
enum ProtocolType : LONG { PROTOCOL_TYPE_DEFAULT = 1 };
// 0 is a master; any other value is a slave (a TCP/IP port then listens).
enum ProtocolStyle : LONG { PROTOCOL_STYLE_MASTER = 0, PROTOCOL_STYLE_SLAVE = 1 };

class CProtocol : public CKSObject {
public:
    CProtocol();
    CProtocol(const char* deviceFormat, const char* remoteFormat);
    ~CProtocol() override;
    CProtocol(const CProtocol&) = delete;
    CProtocol& operator=(const CProtocol&) = delete;

    virtual DWORD StartProtocol();
    virtual DWORD StopProtocol();
    virtual DWORD TransferData(CComBlock* block);
    virtual DWORD TransferDeviceData(CComBlock* block);
    virtual CString GetVersionInfo();
    virtual WORD GetPortNumber();
    virtual DWORD DisplayModalPropertySheet();
    virtual void SerializeProperties(CArchive& ar);
    virtual bool PackedFileConvertProperties(CPortData* portData, int nUnused);
    virtual CString GetPortName();
    virtual void SetPortName(CString* name);
    virtual WORD GetFirstDevice();
    virtual void SetFirstDevice(WORD device);
    virtual ProtocolType GetProtocolType();
    virtual ProtocolStyle GetProtocolStyle();
    virtual void InterBlockDelay() {}
    virtual WORD GetSpecialDataFormat();
    virtual bool DumpToStringList(CStringList& list);
    virtual bool UpdateFromStringList(CStringList* list);
    virtual void SetUpProtocolProperties(CString*, CString*) {}
    virtual void SetUpProtocolDefaults() {}
    virtual void MasterConnected() {}
    virtual void MasterDisconnected() {}

    virtual DWORD GetBlockCount();
    virtual DWORD GetTotalCommsTime();
    virtual DWORD GetAveBlockExecutionTime();
    virtual DWORD GetBlocksPerSecond();
    virtual DWORD GetBytesPerSecond();
    virtual DWORD GetTotalBytesIn();
    virtual DWORD GetTotalBytesOut();
    virtual DWORD GetNumberStandardErrors();
    virtual DWORD GetNumberDeviceErrors();
    virtual DWORD GetNumberCRCErrors();
    virtual DWORD GetNumberTimeoutErrors();
    virtual DWORD GetNumberOfRetries();
    virtual CString GetLastErrorString();
    virtual void ResetStatistics();
    virtual void AddToCommsLog(CByteArray* frame, bool received);
    virtual void GetFromCommsLog(CString* line);
    virtual void ActivateCommsLog(bool active);
    virtual int GetCommsLogCount();
    virtual void LogAsHex(bool hex);

    virtual int BitOffsetActive() { return 0; }
    virtual int DeviceAddressActive() { return 0; }
    virtual int OffsetStyleActive() { return 0; }
    virtual int StringLengthActive() { return 0; }
    virtual DWORD LoadSubProtocol(CString* name);
    virtual void AddIPAddress(const char*, const char*) {}
    virtual void GetFirstIPAddress(CString&) {}
    virtual int IsNetworkProtocol() { return 0; }
    virtual int IsNoPortProtocol() { return 0; }
    virtual int IsSerialProtocol() { return 0; }
    virtual int IsNextPoint(CRemoteAddress*, CRemoteAddress*) { return 0; }
    virtual int IsBetweenPoints(CRemoteAddress*, CRemoteAddress*, CRemoteAddress*) { return 0; }
    virtual DWORD GetNextRemoteAddress(CRemoteAddress* address, CRemoteAddress& next);
    virtual DWORD GetNextDeviceAddress(CRemoteAddress* address, CRemoteAddress& next);
    virtual DWORD ValidateRemoteAddress(CRemoteAddress* address);
    virtual DWORD ValidateDeviceAddress(CRemoteAddress* address);
    virtual DWORD ValidateAdditionalParameters(CRemoteAddress*, WORD, int, int) { return 0; }
    virtual DWORD GetMaxBlockSize(CRemoteAddress*) { return 0; }
    virtual CEDFFormat* GetEDFFormatRemote() { return &m_RemoteFormat; }
    virtual CEDFFormat* GetEDFFormatDevice() { return &m_DeviceFormat; }
    virtual void GetProtocolTables(CStringArray* tables);
    virtual CString GetTableFromAddress(CRemoteAddress* address);
    // A slave's configured masters: the dotted addresses allowed to connect to its
    // TCP/IP port. None (the default) lets any master connect.
    virtual void GetAllowedMasters(CStringArray&) {}

    // Logs the text as it stands (never as a format) at that level.
    void SendLogMessage(CString* text, DWORD level);

    BOOL IsRunning() const { return m_bRunning; }
    CCommsStats& GetStatistics() { return m_Statistics; }
    CKSSheet& GetSheet() { return m_Sheet; }
    const CString& GetSubProtocolName() const { return m_strSubProtocol; }

protected:
    CGeneralProperties m_GeneralProperties;
    CString m_strVersion;
    CKSSheet m_Sheet;
    // Start and stop may come from the runtime while a port's thread asks.
    std::atomic<BOOL> m_bRunning{FALSE};
    CCommsStats m_Statistics;
    CString m_strPortName;
    ProtocolType m_eProtocolType = PROTOCOL_TYPE_DEFAULT;
    ProtocolStyle m_eProtocolStyle = PROTOCOL_STYLE_MASTER;
    CString m_strSubProtocol;
    WORD m_wSpecialDataFormat = 0;
    WORD m_wFirstDevice = 0;
    CEDFFormat m_RemoteFormat;
    CEDFFormat m_DeviceFormat;
    // The port name is read by port threads (error reports) while the runtime may set it.
    mutable std::recursive_mutex m_lock;

private:
    void Construct();
};

// The three settings objects that a stored communications port holds, as the
// serial base converts them.
struct PortDataSettings {
    CPortProperties* port = nullptr;
    CFlowProperties* flow = nullptr;
    CTimingProperties* timing = nullptr;
    int commNo = 1;
};

class CSerialProtocol : public CProtocol {
public:
    // The stored port record lives in the database library, which depends on this
    // one; it installs the reader that finds a record's settings.
    using PortDataReader = bool (*)(CPortData* portData, PortDataSettings& settings);
    static void SetPortDataReader(PortDataReader reader);

    CSerialProtocol();
    CSerialProtocol(const char* deviceFormat, const char* remoteFormat);

    WORD GetPortNumber() override;
    void SerializeProperties(CArchive& ar) override;
    // False when no reader is installed or the reader does not know the record.
    bool PackedFileConvertProperties(CPortData* portData, int nUnused) override;
    bool DumpToStringList(CStringList& list) override;
    bool UpdateFromStringList(CStringList* list) override;

    virtual int IsParityEnabled();
    virtual DWORD GetBaudRate();
    virtual CPortProperties::PARITY_ENUM GetParity();
    virtual CPortProperties::STOPBITS_ENUM GetStopBits();
    virtual WORD GetDataBits();
    virtual CPortProperties::MEDIA_ENUM GetMediaType();
    virtual void SetPortDefaults(int parityEnabled, DWORD baud, CPortProperties::PARITY_ENUM parity,
                                 CPortProperties::STOPBITS_ENUM stopBits, WORD dataBits, WORD port,
                                 CPortProperties::MEDIA_ENUM media);
    virtual int IsFlowControlEnabled();
    virtual DWORD GetRTSCTSDelay();
    virtual CFlowProperties::DTR_ENUM GetDTRControl();
    virtual CFlowProperties::RTS_ENUM GetRTSControl();
    virtual void SetFlowDefaults(int enabled, DWORD rtsCtsDelay, CFlowProperties::DTR_ENUM dtr,
                                 CFlowProperties::RTS_ENUM rts);
    virtual DWORD GetRequestMessageDelay();
    virtual DWORD GetRetryCount();
    virtual DWORD GetTimeout();
    virtual void SetTimingDefaults(DWORD requestMessageDelay, DWORD retryCount, DWORD timeout);

    // Takes a stored port's settings; the stored time-out is in seconds.
    void ConvertPortSettings(const PortDataSettings& settings);

    CPortProperties m_PortProperties;
    CFlowProperties m_FlowProperties;
    CTimingProperties m_TimingProperties;

private:
    void AddPages();
};

class CNetworkProtocol : public CProtocol {
public:
    CNetworkProtocol();
    CNetworkProtocol(const char* deviceFormat, const char* remoteFormat);

    void SerializeProperties(CArchive& ar) override;
    bool DumpToStringList(CStringList& list) override;
    bool UpdateFromStringList(CStringList* list) override;

    virtual DWORD GetTimeout();
    // The hooks of a polled network port: the block id a reply answers, where its
    // data starts, and the request frame for a poll (code 17) or a write (18).
    virtual DWORD GetBlockIdFromPacket(const CCombuf*) { return 0; }
    virtual DWORD GetDataOffsetInPacket() { return 0; }
    virtual DWORD FormatTxMessage(CCombuf*, CPollListItem*, BYTE) { return 0; }

    void SetTimeoutDefaults(DWORD timeout);

    CTimeoutOnlyProperties m_TimeoutProperties;
};
