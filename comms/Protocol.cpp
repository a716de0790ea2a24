// The run-time protocol bases: neutral defaults that drivers override, the shared
// statistics and log, and the settings of serial and network protocols.
#include "comms/Protocol.h"

#include "comms/ComBlock.h"
#include "comms/CommsStrings.h"
#include "larkpost/KSLog.h"
#include "toolmere/ObjectUtils.h"

namespace {

// CProtocol::GetVersionInfo returns this text until a driver overrides it, so seeing it in a
// version display means the driver supplies none.
const char kNoVersion[] = "Protocol version string not implemented!";

// Wraps the load-into-argument call so that a resource text can be used directly in an expression
// or a return statement.
CString WirekitText(UINT id)
{
    CString text;
    WirekitLoadString(id, text);
    return text;
}

// One reader for the whole process, shared by all serial protocols and null until
// SetPortDataReader installs it. It is atomic because installing and converting need not happen on
// the same thread.
std::atomic<CSerialProtocol::PortDataReader> g_portDataReader{nullptr};

// The lines of one settings object in a list that several objects dumped into:
// its header up to the next header. A list without that header is passed whole,
// so that the object refuses it as before.
bool UpdateSection(CKSProperties& properties, CStringList* list)
{
    // A null list goes straight to the object, which decides what null means; the loop below would
    // dereference it.
    if (list == nullptr)
        return properties.UpdateFromStringList(list);
    // The header comes from the object's run-time class, so each settings class finds its own
    // lines whatever the order of the sections in the list.
    const CString header = CKSProperties::StringListHeader(properties.GetRuntimeClass());
    CStringList section;
    bool inside = false;
    for (POSITION pos = list->GetHeadPosition(); pos != nullptr;) {
        const CString& line = list->GetNext(pos);
        // Only a line starting with '[' can open or close a section. With the headers of port,
        // flow and timing in one list, a search for flow turns inside on at the flow header and
        // off again at the timing header. The header line itself is copied too, and lines before
        // the first header are dropped. If the same header occurs twice, the lines of both
        // sections are joined.
        if (!line.IsEmpty() && line[0] == '[')
            inside = line == header;
        if (inside)
            section.AddTail(line);
    }
    return properties.UpdateFromStringList(section.IsEmpty() ? list : &section);
}

}  // namespace

CProtocol::CProtocol() : CKSObject(2) { Construct(); }

// The parameters come device first, but the members are initialized in their declaration order,
// remote first. Swapping two arguments at a call compiles without complaint, as both are plain
// strings.
CProtocol::CProtocol(const char* deviceFormat, const char* remoteFormat)
    : CKSObject(2), m_RemoteFormat(remoteFormat, ""), m_DeviceFormat(deviceFormat, "")
{
    Construct();
}

CProtocol::~CProtocol() = default;

// Shared by both constructors. The general page is added here, and because a base is constructed
// before its derived class, it comes ahead of the pages that the serial and network constructors
// add to the same sheet.
void CProtocol::Construct()
{
    CString caption = WirekitText(IDS_PROTOCOL_PROPERTIES);
    // The caption is cut to at most 299 characters; a shorter one passes unchanged.
    m_Sheet.SetCaption(caption.Left(299));
    m_Statistics.ClearAllStatistics();
    // During base construction this virtual call reaches CProtocol::GetVersionInfo, not a driver's
    // override. m_strVersion therefore starts as the placeholder text in derived classes too.
    m_strVersion = GetVersionInfo();
    m_Sheet.AddPage(m_GeneralProperties.CreatePage());
}

// The test and the change of the running flag are one atomic step. If two threads start at once,
// exactly one gets COMMS_NO_ERROR and the other PROTOCOL_RESTART. StopProtocol mirrors this, so a
// second stop gets PROTOCOL_NOT_STARTED.
DWORD CProtocol::StartProtocol()
{
    BOOL expected = FALSE;
    return m_bRunning.compare_exchange_strong(expected, TRUE) ? COMMS_NO_ERROR : PROTOCOL_RESTART;
}

DWORD CProtocol::StopProtocol()
{
    BOOL expected = TRUE;
    return m_bRunning.compare_exchange_strong(expected, FALSE) ? COMMS_NO_ERROR : PROTOCOL_NOT_STARTED;
}

// The base moves no data: it only adds the block's communication time to the statistics. A null
// block adds nothing and still succeeds.
DWORD CProtocol::TransferData(CComBlock* block)
{
    if (block != nullptr)
        m_Statistics.AddBlockExecutionTime(block->GetComTime());
    return COMMS_NO_ERROR;
}

DWORD CProtocol::TransferDeviceData(CComBlock* block)
{
    // A virtual call, so a driver's own TransferData runs here. Its result is dropped, since the
    // answer is PROTOCOL_NOT_IMPLEMENTED whatever happened.
    TransferData(block);
    return PROTOCOL_NOT_IMPLEMENTED;
}

CString CProtocol::GetVersionInfo() { return kNoVersion; }
// The base has no port setting to report and answers 65535; CSerialProtocol overrides this with
// the number from its port properties.
WORD CProtocol::GetPortNumber() { return 0xFFFF; }

DWORD CProtocol::DisplayModalPropertySheet()
{
    // Only a zero result counts as a failure to show the sheet. Every other result gives
    // COMMS_NO_ERROR, so the caller does not learn how the sheet was closed.
    return m_Sheet.DoModal() == 0 ? PROTOCOL_PROPERTY_SHEET_FAILED : COMMS_NO_ERROR;
}

// Derived classes call this first and then add their own settings, which puts the general
// properties at the front of the archive.
void CProtocol::SerializeProperties(CArchive& ar) { m_GeneralProperties.Serialize(ar); }
// The base holds no port settings to convert, so it reports success without looking at the record.
bool CProtocol::PackedFileConvertProperties(CPortData*, int) { return true; }

CString CProtocol::GetPortName()
{
    // The returned copy is made before the guard releases the lock, so a caller never sees a name
    // that SetPortName is halfway through replacing.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_strPortName;
}

void CProtocol::SetPortName(CString* name)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Null is a valid argument and clears the name.
    m_strPortName = name != nullptr ? *name : CString();
}

WORD CProtocol::GetFirstDevice() { return m_wFirstDevice; }
void CProtocol::SetFirstDevice(WORD device) { m_wFirstDevice = device; }
ProtocolType CProtocol::GetProtocolType() { return m_eProtocolType; }
ProtocolStyle CProtocol::GetProtocolStyle() { return m_eProtocolStyle; }
WORD CProtocol::GetSpecialDataFormat() { return m_wSpecialDataFormat; }
// The base has no text form, so both directions report false. The serial and network overrides
// write and read only their own settings; the general properties travel through
// SerializeProperties alone.
bool CProtocol::DumpToStringList(CStringList&) { return false; }
bool CProtocol::UpdateFromStringList(CStringList*) { return false; }

// From here to ResetStatistics the figures are read from m_Statistics at each call and nothing is
// cached in the protocol, so a reset shows in the next call.
DWORD CProtocol::GetBlockCount() { return m_Statistics.GetBlockCount(); }
DWORD CProtocol::GetTotalCommsTime() { return m_Statistics.GetTotalBlockExecutionTime(); }
DWORD CProtocol::GetAveBlockExecutionTime() { return m_Statistics.GetAverageBlockExecutionTime(); }
DWORD CProtocol::GetBlocksPerSecond() { return m_Statistics.GetBlocksPerSecond(); }
DWORD CProtocol::GetBytesPerSecond() { return m_Statistics.GetBytesPerSecond(); }
DWORD CProtocol::GetTotalBytesIn() { return m_Statistics.GetTotalBytesIn(); }
DWORD CProtocol::GetTotalBytesOut() { return m_Statistics.GetTotalBytesOut(); }
DWORD CProtocol::GetNumberStandardErrors() { return m_Statistics.GetNumberStandardErrors(); }
DWORD CProtocol::GetNumberDeviceErrors() { return m_Statistics.GetNumberDeviceErrors(); }
DWORD CProtocol::GetNumberCRCErrors() { return m_Statistics.GetNumberCRCErrors(); }
DWORD CProtocol::GetNumberTimeoutErrors() { return m_Statistics.GetNumberTimeoutErrors(); }
DWORD CProtocol::GetNumberOfRetries() { return m_Statistics.GetNumberOfRetries(); }
CString CProtocol::GetLastErrorString() { return m_Statistics.GetLastErrorString(); }
void CProtocol::ResetStatistics() { m_Statistics.ClearAllStatistics(); }

void CProtocol::AddToCommsLog(CByteArray* frame, bool received)
{
    if (frame != nullptr)
        m_Statistics.AddToCommsLog(*frame, received);
}

void CProtocol::GetFromCommsLog(CString* line)
{
    if (line != nullptr)
        m_Statistics.GetFromCommsLog(*line);
}

void CProtocol::ActivateCommsLog(bool active) { m_Statistics.ActivateCommsLog(active); }
int CProtocol::GetCommsLogCount() { return m_Statistics.GetCommsLogCount(); }
void CProtocol::LogAsHex(bool hex) { m_Statistics.LogAsHex(hex); }

// Only records the name, which GetSubProtocolName then returns; null clears it. A driver that has
// real sub-protocols must override this to load one.
DWORD CProtocol::LoadSubProtocol(CString* name)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_strSubProtocol = name != nullptr ? *name : CString();
    return COMMS_NO_ERROR;
}

DWORD CProtocol::GetNextRemoteAddress(CRemoteAddress* address, CRemoteAddress& next)
{
    // With no address there is nothing to count from, and next stays as the caller passed it.
    if (address == nullptr)
        return PROTOCOL_NO_NEXT_ADDRESS;
    // An address without text is copied to next first, so next has the same content as the source
    // even if the increment check below ends the call.
    if (address->GetAddress().IsEmpty())
        next = *address;
    if (!address->IsAutoIncrementable())
        return PROTOCOL_NO_NEXT_ADDRESS;
    // The outcome of the address's own increment is passed on as the return code, so callers must
    // expect its codes besides PROTOCOL_NO_NEXT_ADDRESS.
    return static_cast<DWORD>(address->GetNextAddress(next));
}

DWORD CProtocol::GetNextDeviceAddress(CRemoteAddress* address, CRemoteAddress& next)
{
    GetNextRemoteAddress(address, next);
    return COMMS_NO_ERROR;
}

DWORD CProtocol::ValidateRemoteAddress(CRemoteAddress* address)
{
    // The address checks itself and its result code is widened to DWORD. Null gives EDF_FAILED
    // instead of being dereferenced.
    return address != nullptr ? static_cast<DWORD>(address->Validate()) : static_cast<DWORD>(EDF_FAILED);
}

DWORD CProtocol::ValidateDeviceAddress(CRemoteAddress* address)
{
    return address != nullptr ? static_cast<DWORD>(address->Validate()) : static_cast<DWORD>(EDF_FAILED);
}

void CProtocol::GetProtocolTables(CStringArray* tables)
{
    // Appends to the array without emptying it. The name is the same text that GetTableFromAddress
    // returns for any address, so a lookup of that result in this list succeeds.
    if (tables != nullptr)
        tables->Add(WirekitText(IDS_DATA));
}

CString CProtocol::GetTableFromAddress(CRemoteAddress*) { return WirekitText(IDS_DATA); }

void CProtocol::SendLogMessage(CString* text, DWORD level)
{
    // The fixed "%s" keeps percent signs in the text literal: "50%d" is logged as those four
    // characters and reads no further argument.
    if (text != nullptr)
        KSLogMessage(static_cast<int>(level), "%s", static_cast<const char*>(*text));
}

// ---- CSerialProtocol ----

void CSerialProtocol::SetPortDataReader(PortDataReader reader) { g_portDataReader = reader; }

CSerialProtocol::CSerialProtocol() { AddPages(); }

CSerialProtocol::CSerialProtocol(const char* deviceFormat, const char* remoteFormat)
    : CProtocol(deviceFormat, remoteFormat)
{
    AddPages();
}

// Runs from the constructor bodies, when the three settings objects already exist. Later calls
// would add the same three pages to the sheet again.
void CSerialProtocol::AddPages()
{
    m_Sheet.AddPage(m_PortProperties.CreatePage());
    m_Sheet.AddPage(m_FlowProperties.CreatePage());
    m_Sheet.AddPage(m_TimingProperties.CreatePage());
}

WORD CSerialProtocol::GetPortNumber() { return m_PortProperties.m_wPortNumber; }

// The order general, port, flow, timing is the layout of the archive. Loading and storing both
// pass through here, so changing the order or inserting an object makes archives already stored
// unreadable.
void CSerialProtocol::SerializeProperties(CArchive& ar)
{
    CProtocol::SerializeProperties(ar);
    m_PortProperties.Serialize(ar);
    m_FlowProperties.Serialize(ar);
    m_TimingProperties.Serialize(ar);
}

bool CSerialProtocol::PackedFileConvertProperties(CPortData* portData, int)
{
    // The atomic is read once into a local, so the pointer tested for null is the one called even
    // if another thread installs a different reader in between. The conditions run left to right:
    // the reader is never called with a null record.
    PortDataReader reader = g_portDataReader;
    PortDataSettings settings;
    if (portData == nullptr || reader == nullptr || !reader(portData, settings))
        return false;
    ConvertPortSettings(settings);
    return true;
}

// A null pointer in the settings leaves the matching object as it is.
void CSerialProtocol::ConvertPortSettings(const PortDataSettings& settings)
{
    if (settings.port != nullptr)
        AssignObjects(&m_PortProperties, settings.port);
    if (settings.flow != nullptr)
        AssignObjects(&m_FlowProperties, settings.flow);
    if (settings.timing != nullptr)
        AssignObjects(&m_TimingProperties, settings.timing);
    // Set after the port object is copied, so commNo wins over any port number inside the stored
    // object. A reader that leaves commNo alone gives port 1.
    m_PortProperties.m_wPortNumber = static_cast<WORD>(settings.commNo);
    // Turns seconds into milliseconds: a stored 3 becomes 3000. This must follow the copy above,
    // which would otherwise overwrite the scaled value.
    m_TimingProperties.m_Timeout *= 1000;
}

bool CSerialProtocol::DumpToStringList(CStringList& list)
{
    // Stops at the first object that fails; what earlier objects already added stays in the list,
    // so a caller should discard the list on false.
    return m_PortProperties.DumpToStringList(list) && m_FlowProperties.DumpToStringList(list) &&
           m_TimingProperties.DumpToStringList(list);
}

// Each object gets only its own section of the shared list. The updates run in order and stop at
// the first failure, and objects updated before it keep their new values.
bool CSerialProtocol::UpdateFromStringList(CStringList* list)
{
    return UpdateSection(m_PortProperties, list) && UpdateSection(m_FlowProperties, list) &&
           UpdateSection(m_TimingProperties, list);
}

int CSerialProtocol::IsParityEnabled() { return m_PortProperties.m_bEnableParity; }
DWORD CSerialProtocol::GetBaudRate() { return m_PortProperties.m_dwBaudRate; }
CPortProperties::PARITY_ENUM CSerialProtocol::GetParity() { return m_PortProperties.m_eParity; }
CPortProperties::STOPBITS_ENUM CSerialProtocol::GetStopBits() { return m_PortProperties.m_eStopBits; }
WORD CSerialProtocol::GetDataBits() { return m_PortProperties.m_wDataBits; }
CPortProperties::MEDIA_ENUM CSerialProtocol::GetMediaType() { return m_PortProperties.m_ePortProtocol; }

// Replaces all seven port settings at once, without checking ranges or combinations. Called after
// settings have been loaded, it overwrites them.
void CSerialProtocol::SetPortDefaults(int parityEnabled, DWORD baud, CPortProperties::PARITY_ENUM parity,
                                      CPortProperties::STOPBITS_ENUM stopBits, WORD dataBits, WORD port,
                                      CPortProperties::MEDIA_ENUM media)
{
    m_PortProperties.m_bEnableParity = parityEnabled;
    m_PortProperties.m_dwBaudRate = baud;
    m_PortProperties.m_eParity = parity;
    m_PortProperties.m_eStopBits = stopBits;
    m_PortProperties.m_wDataBits = dataBits;
    m_PortProperties.m_wPortNumber = port;
    m_PortProperties.m_ePortProtocol = media;
}

int CSerialProtocol::IsFlowControlEnabled() { return m_FlowProperties.m_bEnableFlowControl; }
DWORD CSerialProtocol::GetRTSCTSDelay() { return m_FlowProperties.m_dwRTSCTSDelay; }
CFlowProperties::DTR_ENUM CSerialProtocol::GetDTRControl() { return m_FlowProperties.m_eDTRControl; }
CFlowProperties::RTS_ENUM CSerialProtocol::GetRTSControl() { return m_FlowProperties.m_eRTSControl; }

void CSerialProtocol::SetFlowDefaults(int enabled, DWORD rtsCtsDelay, CFlowProperties::DTR_ENUM dtr,
                                      CFlowProperties::RTS_ENUM rts)
{
    m_FlowProperties.m_bEnableFlowControl = enabled;
    m_FlowProperties.m_dwRTSCTSDelay = rtsCtsDelay;
    m_FlowProperties.m_eDTRControl = dtr;
    m_FlowProperties.m_eRTSControl = rts;
}

// The names differ from the fields behind them: the request message delay is m_InterBlockDelay and
// the retry count is m_Retrys, here and in SetTimingDefaults.
DWORD CSerialProtocol::GetRequestMessageDelay() { return m_TimingProperties.m_InterBlockDelay; }
DWORD CSerialProtocol::GetRetryCount() { return m_TimingProperties.m_Retrys; }
DWORD CSerialProtocol::GetTimeout() { return m_TimingProperties.m_Timeout; }

void CSerialProtocol::SetTimingDefaults(DWORD requestMessageDelay, DWORD retryCount, DWORD timeout)
{
    m_TimingProperties.m_InterBlockDelay = requestMessageDelay;
    m_TimingProperties.m_Retrys = retryCount;
    m_TimingProperties.m_Timeout = timeout;
}

// ---- CNetworkProtocol ----

CNetworkProtocol::CNetworkProtocol() { m_Sheet.AddPage(m_TimeoutProperties.CreatePage()); }

CNetworkProtocol::CNetworkProtocol(const char* deviceFormat, const char* remoteFormat)
    : CProtocol(deviceFormat, remoteFormat)
{
    m_Sheet.AddPage(m_TimeoutProperties.CreatePage());
}

// As in the serial class, base first and then the time-out; this order is the stored layout.
void CNetworkProtocol::SerializeProperties(CArchive& ar)
{
    CProtocol::SerializeProperties(ar);
    m_TimeoutProperties.Serialize(ar);
}

bool CNetworkProtocol::DumpToStringList(CStringList& list) { return m_TimeoutProperties.DumpToStringList(list); }
// Only one object writes to the list here, so it is passed whole, without the section split that
// the serial class needs.
bool CNetworkProtocol::UpdateFromStringList(CStringList* list) { return m_TimeoutProperties.UpdateFromStringList(list); }
DWORD CNetworkProtocol::GetTimeout() { return m_TimeoutProperties.m_Timeout; }
void CNetworkProtocol::SetTimeoutDefaults(DWORD timeout) { m_TimeoutProperties.m_Timeout = timeout; }
