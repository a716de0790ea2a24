// CPortData and CDeviceData: archive forms, packed forms (by the panel type of the
// owning panel record) and dump lines. Also hands the run-time serial protocols
// the settings of a stored port.
#include "PortData.h"

#include "KSPanelRec.h"
#include "database/PackPrimitives.h"
#include "PointStrings.h"
#include "comms/Protocol.h"
#include "include/PanelInfo.h"
#include "protocolinfo/ProtocolInfo.h"
#include "screenobjects/OperationObj.h"

// Ports and their devices are turned into three forms here: a versioned archive, a packed stream
// for a panel, and text lines for a dump. The port drives each form and hands its devices their
// share in the middle of its own data, so a device's bytes sit between the port's timing and its
// flow settings. Packed data carries no field tags, so Pack and UnPack have to agree on order,
// widths and panel type. Archive reading branches on the loaded version instead. A static
// initialiser also registers the function through which serial protocols read a port's settings.
IMPLEMENT_SERIAL(CDeviceData, CKSObject, 1)
IMPLEMENT_SERIAL(CPortData, CKSObject, 1)

namespace {
// Lends pointers into the port rather than copies, so the settings are usable only while the port
// lives, and later edits to the port show through them. The port number alone is copied.
bool ReadPortSettings(CPortData* port, PortDataSettings& settings)
{
    settings.port = &port->m_PortProperties;
    settings.flow = &port->m_FlowProperties;
    settings.timing = &port->m_TimingProperties;
    settings.commNo = port->m_iCommNo;
    return true;
}

// The comma expression registers the reader as a side effect of initialising a bool, so it happens
// during static initialisation, with no call from elsewhere.
const bool readerInstalled = (CSerialProtocol::SetPortDataReader(&ReadPortSettings), true);

// Ports and devices live in the panel record, which is not panel-based itself.
int PanelTypeOf(const CKSRecord* owner)
{
    // A panel record supplies its own type. For another kind of owner, or null, the cast yields
    // null and the lookup goes to OwnerPanelType.
    if (const auto* panel = dynamic_cast<const CKSPanelRec*>(owner))
        return panel->m_PanelType;
    return OwnerPanelType(owner);
}

bool IsGraphicPanel(const CKSRecord* owner)
{
    return IsGraphicScreenType(static_cast<EScreenType>(PanelTypeOf(owner)));
}

// Devices take the graphic layout on every type from 6 on except the text panel 9.
bool IsGraphicDeviceLayout(const CKSRecord* owner)
{
    // Types 6, 7, 8 and 10 take the graphic layout, 5 and 9 the compact one. This test governs the
    // device part alone; the port's tail goes by IsGraphicPanel, so a change to one does not carry
    // over to the other.
    const int type = PanelTypeOf(owner);
    return type >= 6 && type != 9;
}

void AddLine(CStringArray& lines, const char* format, int value)
{
    CString line;
    line.Format(format, value);
    lines.Add(line);
}

void AddLine(CStringArray& lines, const char* format, const CString& value)
{
    CString line;
    // Format takes variable arguments, so the string goes in as a plain character pointer to match
    // %s.
    line.Format(format, value.GetString());
    lines.Add(line);
}
}  // namespace

// ---- CDeviceData ------------------------------------------------------------------

CDeviceData::CDeviceData() : CKSObject(3), m_TCPIPAddress("127.0.0.1"), m_DeviceType(0), m_pProtocolInfo(nullptr)
{
    (void)readerInstalled;
}

void CDeviceData::Serialize(CArchive& ar)
{
    // The base part goes first in both directions, ahead of the version tests on loading.
    CKSObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_DeviceName << m_DeviceAddress << m_DeviceType << m_TCPIPAddress;
        m_AdvancedSettings.Serialize(ar);
        return;
    }
    ar >> m_DeviceName >> m_DeviceAddress >> m_DeviceType;
    // The address stands before the advanced settings in the stream although it needs the higher
    // version. A version 2 archive goes straight from the type to the settings, and a new device
    // then keeps the constructor's 127.0.0.1.
    if (GetLoadedVersion() >= 3)
        ar >> m_TCPIPAddress;
    if (GetLoadedVersion() >= 2)
        m_AdvancedSettings.Serialize(ar);
}

void CDeviceData::Pack(CKSRecord* owner, CFile& file, PackCallback, void*, const SProtocolInfo& protocol)
{
    PackString(file, m_DeviceName);
    PackString(file, m_DeviceAddress);
    CString error;
    // The check needs a lent driver; without one the address is packed unchecked. The name and
    // address are already in the file when the exception leaves, so a failed pack leaves a partial
    // device behind.
    if (m_pProtocolInfo && !m_pProtocolInfo->ValidateDeviceAddress(m_DeviceAddress, error, m_DeviceType)) {
        CString message;
        message.Format(PointText(IDS_DEVICE_PACK_FAILED), m_DeviceName.GetString(), m_DeviceAddress.GetString(),
                       protocol.m_strName.GetString(), error.GetString());
        throw CPackingException(message);
    }
    // The graphic layout ends with type, advanced settings and TCP/IP address. The compact one
    // ends with the compressed address and then the type, and carries neither settings nor TCP/IP
    // address.
    if (IsGraphicDeviceLayout(owner)) {
        PackValue(file, m_DeviceType);
        PackBytes(file, m_AdvancedSettings.GetData(), static_cast<DWORD>(m_AdvancedSettings.GetSize()));
        PackString(file, m_TCPIPAddress);
        return;
    }
    CByteArray compressed;
    // With no driver the array stays empty, but it is still written below, because UnPack expects
    // a byte block before the type.
    if (m_pProtocolInfo)
        m_pProtocolInfo->CompressDeviceAddress(m_DeviceAddress, compressed, m_DeviceType);
    PackBytes(file, compressed.GetData(), static_cast<DWORD>(compressed.GetSize()));
    PackValue(file, m_DeviceType);
}

bool CDeviceData::UnPack(CKSRecord* owner, CFile& file, PackCallback, void*)
{
    m_DeviceName = UnPackString(file);
    m_DeviceAddress = UnPackString(file);
    if (IsGraphicDeviceLayout(owner)) {
        m_DeviceType = UnPackValue<BYTE>(file);
        UnPackBytes(file, m_AdvancedSettings);
        m_TCPIPAddress = UnPackString(file);
        return true;
    }
    // The compressed address is read just to reach the type byte behind it. The text form read
    // above is the one kept, so unpacking needs no driver.
    CByteArray compressed;
    UnPackBytes(file, compressed);
    m_DeviceType = UnPackValue<BYTE>(file);
    return true;
}

void CDeviceData::DumpData(CStringArray& lines)
{
    AddLine(lines, "Device Name='%s'", m_DeviceName);
    AddLine(lines, "Device Address='%s'", m_DeviceAddress);
    AddLine(lines, "Device Type='%d'", m_DeviceType);
    // Settings are binary, so the dump gives their size and not their content.
    AddLine(lines, "Advanced Settings='%d' bytes", static_cast<int>(m_AdvancedSettings.GetSize()));
    AddLine(lines, "TCPIP Address='%s'", m_TCPIPAddress);
}

// ---- CPortData --------------------------------------------------------------------

CPortData::CPortData() : CPackableObject(4), m_iCommNo(1)
{
    // These values stand when no protocol is registered. Otherwise entry, name and number are
    // replaced together. Neither Serialize nor Pack stores the name, so a port read back keeps the
    // one set here until other code changes it.
    m_Protocol.m_strName = "********";
    m_Protocol.m_dwProtocol = 0;
    if (CKSRegAccess::AnyVantrelProtocol()) {
        m_Protocol.m_strEntry = KS_DEFAULT_PORT_PROTOCOL;
        m_Protocol.m_strName = KS_DEFAULT_PORT_PROTOCOL;
        m_Protocol.m_dwProtocol = 3;
    }
}

CDeviceData* CPortData::GetDevice(int index) const
{
    // With two devices, 0 and 1 are valid while -1 and 2 give null. The list is walked from its
    // head, so the cost grows with the index.
    if (index < 0 || index >= m_Devices.GetCount())
        return nullptr;
    return m_Devices.GetAt(m_Devices.FindIndex(index));
}

CDeviceData* CPortData::FindDevice(const char* name) const
{
    for (POSITION pos = m_Devices.GetHeadPosition(); pos;) {
        CDeviceData* device = m_Devices.GetNext(pos);
        if (device->m_DeviceName == name)
            return device;
    }
    return nullptr;
}

bool CPortData::RemoveDevice(const char* name)
{
    for (POSITION pos = m_Devices.GetHeadPosition(); pos;) {
        // GetNext moves pos on to the following entry, so the position of the device under test
        // has to be saved first for RemoveAt.
        const POSITION at = pos;
        if (m_Devices.GetNext(pos)->m_DeviceName == name) {
            // The list deletes the device it drops, so pointers obtained earlier from GetDevice or
            // FindDevice are dead afterwards. Returning at once leaves later devices of the same
            // name in place.
            m_Devices.RemoveAt(at);
            return true;
        }
    }
    return false;
}

void CPortData::Serialize(CArchive& ar)
{
    CKSObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_PortProperties.m_wDataBits << m_PortProperties.m_dwBaudRate;
        // Enums are stored as DWORDs, which fixes their width in the archive. Loading goes through
        // DWORD temporaries of the same width before casting back.
        ar << static_cast<DWORD>(m_PortProperties.m_eParity) << static_cast<DWORD>(m_PortProperties.m_eStopBits)
           << static_cast<DWORD>(m_PortProperties.m_ePortProtocol);
        ar << m_Protocol.m_strEntry << m_Protocol.m_dwProtocol;
        m_ProtocolCmdLine.Serialize(ar);
        // Timeout and retries are stored in 16 bits, so they must lie within 0 to 65535 to
        // survive; 70000 would come back as 4464.
        ar << m_TimingProperties.m_InterBlockDelay << static_cast<WORD>(m_TimingProperties.m_Timeout)
           << static_cast<WORD>(m_TimingProperties.m_Retrys);
        ar << static_cast<DWORD>(m_iCommNo);
        SerializeOwnedList(ar, m_Devices, RUNTIME_CLASS(CDeviceData));
        m_FlowProperties.Serialize(ar);
        m_TCPIPProperties.Serialize(ar);
        return;
    }
    DWORD parity = 0, stopBits = 0, media = 0;
    ar >> m_PortProperties.m_wDataBits >> m_PortProperties.m_dwBaudRate >> parity >> stopBits >> media;
    m_PortProperties.m_eParity = static_cast<CPortProperties::PARITY_ENUM>(parity);
    m_PortProperties.m_eStopBits = static_cast<CPortProperties::STOPBITS_ENUM>(stopBits);
    m_PortProperties.m_ePortProtocol = static_cast<CPortProperties::MEDIA_ENUM>(media);
    ar >> m_Protocol.m_strEntry >> m_Protocol.m_dwProtocol;
    // Version 1 holds the command line as a string. It has to be read to keep the stream in step,
    // but its text is dropped and the byte form is left empty.
    if (GetLoadedVersion() <= 1) {
        CString oldCommandLine;
        ar >> oldCommandLine;
        m_ProtocolCmdLine.RemoveAll();
    } else {
        m_ProtocolCmdLine.Serialize(ar);
    }
    WORD timeout = 0, retries = 0;
    ar >> m_TimingProperties.m_InterBlockDelay >> timeout >> retries;
    m_TimingProperties.m_Timeout = timeout;
    m_TimingProperties.m_Retrys = retries;
    // Archives below version 4 hold no port number, so it is reset to 1 even if the object had
    // another value before loading.
    m_iCommNo = 1;
    if (GetLoadedVersion() >= 4) {
        DWORD commNo = 1;
        ar >> commNo;
        m_iCommNo = static_cast<LONG>(commNo);
    }
    SerializeOwnedList(ar, m_Devices, RUNTIME_CLASS(CDeviceData));
    // Flow settings need version 2 and TCP/IP settings version 3, while the version 4 port number
    // sits before the device list. The reading order is therefore not the order of the versions.
    if (GetLoadedVersion() >= 2)
        m_FlowProperties.Serialize(ar);
    if (GetLoadedVersion() >= 3)
        m_TCPIPProperties.Serialize(ar);
}

void CPortData::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    PackValue(file, m_PortProperties.m_wDataBits);
    PackValue(file, m_PortProperties.m_dwBaudRate);
    // The packed widths differ from the archive's: parity and stop bits take a WORD and the medium
    // a BYTE. UnPack reads the same widths, and a change on one side would shift everything behind
    // it.
    PackValue(file, static_cast<WORD>(m_PortProperties.m_eParity));
    PackValue(file, static_cast<WORD>(m_PortProperties.m_eStopBits));
    PackValue(file, static_cast<BYTE>(m_PortProperties.m_ePortProtocol));
    PackString(file, m_Protocol.m_strEntry);
    PackValue(file, m_Protocol.m_dwProtocol);
    PackBytes(file, m_ProtocolCmdLine.GetData(), static_cast<DWORD>(m_ProtocolCmdLine.GetSize()));
    PackValue(file, m_TimingProperties.m_InterBlockDelay);
    PackValue(file, static_cast<WORD>(m_TimingProperties.m_Timeout));
    PackValue(file, static_cast<WORD>(m_TimingProperties.m_Retrys));
    PackValue(file, static_cast<DWORD>(m_Devices.GetCount()));
    // The protocol goes along so that a device with a rejected address can name it in the
    // exception text. That exception passes through here and ends the port's packing too.
    for (POSITION pos = m_Devices.GetHeadPosition(); pos;)
        m_Devices.GetNext(pos)->Pack(owner, file, callback, context, m_Protocol);
    // Other panels get no flow, TCP/IP or port number fields, and their data ends with the last
    // device.
    if (!IsGraphicPanel(owner))
        return;
    PackValue(file, static_cast<BYTE>(m_FlowProperties.m_bEnableFlowControl));
    PackValue(file, m_FlowProperties.m_dwRTSCTSDelay);
    PackValue(file, static_cast<BYTE>(m_FlowProperties.m_eDTRControl));
    PackValue(file, static_cast<BYTE>(m_FlowProperties.m_eRTSControl));
    PackValue(file, static_cast<BYTE>(m_TCPIPProperties.m_bTCPIP));
    PackValue(file, static_cast<DWORD>(m_TCPIPProperties.m_iSocketNum));
    PackValue(file, static_cast<WORD>(m_iCommNo));
}

bool CPortData::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    // Emptying the list first keeps a second unpack into the same port from appending to the old
    // devices.
    m_Devices.RemoveAll();
    m_PortProperties.m_wDataBits = UnPackValue<WORD>(file);
    m_PortProperties.m_dwBaudRate = UnPackValue<DWORD>(file);
    m_PortProperties.m_eParity = static_cast<CPortProperties::PARITY_ENUM>(UnPackValue<WORD>(file));
    m_PortProperties.m_eStopBits = static_cast<CPortProperties::STOPBITS_ENUM>(UnPackValue<WORD>(file));
    m_PortProperties.m_ePortProtocol = static_cast<CPortProperties::MEDIA_ENUM>(UnPackValue<BYTE>(file));
    m_Protocol.m_strEntry = UnPackString(file);
    m_Protocol.m_dwProtocol = UnPackValue<DWORD>(file);
    UnPackBytes(file, m_ProtocolCmdLine);
    m_TimingProperties.m_InterBlockDelay = UnPackValue<DWORD>(file);
    m_TimingProperties.m_Timeout = UnPackValue<WORD>(file);
    m_TimingProperties.m_Retrys = UnPackValue<WORD>(file);
    // Every device takes at least its two string counts, so a damaged count ends at
    // the end of the data.
    for (DWORD count = UnPackValue<DWORD>(file); count--;) {
        auto* device = new CDeviceData;
        // The list takes ownership before the device is filled, so a device whose reading throws
        // is still freed with the list.
        m_Devices.AddTail(device);
        device->UnPack(owner, file, callback, context);
    }
    // On these panels flow, TCP/IP and port number keep what they held before the call, which for
    // a new port is what its constructor set.
    if (!IsGraphicPanel(owner))
        return true;
    m_FlowProperties.m_bEnableFlowControl = UnPackValue<BYTE>(file);
    m_FlowProperties.m_dwRTSCTSDelay = UnPackValue<DWORD>(file);
    m_FlowProperties.m_eDTRControl = static_cast<CFlowProperties::DTR_ENUM>(UnPackValue<BYTE>(file));
    m_FlowProperties.m_eRTSControl = static_cast<CFlowProperties::RTS_ENUM>(UnPackValue<BYTE>(file));
    m_TCPIPProperties.m_bTCPIP = UnPackValue<BYTE>(file);
    m_TCPIPProperties.m_iSocketNum = static_cast<LONG>(UnPackValue<DWORD>(file));
    // The number travels as an unsigned 16-bit value, so 0 to 65535 come back unchanged.
    m_iCommNo = UnPackValue<WORD>(file);
    return true;
}

// Dumps the full set of fields whatever the panel type, with the devices' lines set between their
// count and the flow settings. Some labels differ from the member names: m_strEntry appears as
// m_KeyName and m_dwProtocol as m_Number.
void CPortData::DumpData(CStringArray& lines)
{
    AddLine(lines, "m_wDataBits='%d'", m_PortProperties.m_wDataBits);
    // The int overload prints with %d, so a DWORD above 2147483647 would show as negative.
    AddLine(lines, "m_dwBaudRate='%d'", static_cast<int>(m_PortProperties.m_dwBaudRate));
    AddLine(lines, "m_eParity='%d'", m_PortProperties.m_eParity);
    AddLine(lines, "m_eStopBits='%d'", m_PortProperties.m_eStopBits);
    AddLine(lines, "m_ePortProtocol='%d'", m_PortProperties.m_ePortProtocol);
    AddLine(lines, "m_Protocol.m_KeyName='%s'", m_Protocol.m_strEntry);
    AddLine(lines, "m_Protocol.m_Number='%d'", static_cast<int>(m_Protocol.m_dwProtocol));
    AddLine(lines, "m_ProtocolCmdLine='%d' bytes", static_cast<int>(m_ProtocolCmdLine.GetSize()));
    AddLine(lines, "m_InterBlockDelay='%d'", static_cast<int>(m_TimingProperties.m_InterBlockDelay));
    AddLine(lines, "m_Timeout='%d'", static_cast<int>(m_TimingProperties.m_Timeout));
    AddLine(lines, "m_Retrys='%d'", static_cast<int>(m_TimingProperties.m_Retrys));
    AddLine(lines, "Number of Devices='%d'", static_cast<int>(m_Devices.GetCount()));
    for (POSITION pos = m_Devices.GetHeadPosition(); pos;)
        m_Devices.GetNext(pos)->DumpData(lines);
    AddLine(lines, "m_bEnableFlowControl='%d'", static_cast<int>(m_FlowProperties.m_bEnableFlowControl));
    AddLine(lines, "m_dwRTSCTSDelay='%d'", static_cast<int>(m_FlowProperties.m_dwRTSCTSDelay));
    AddLine(lines, "m_eDTRControl='%d'", m_FlowProperties.m_eDTRControl);
    AddLine(lines, "m_eRTSControl='%d'", m_FlowProperties.m_eRTSControl);
    AddLine(lines, "m_bTCPIP='%d'", static_cast<int>(m_TCPIPProperties.m_bTCPIP));
    AddLine(lines, "m_iSocketNum='%d'", static_cast<int>(m_TCPIPProperties.m_iSocketNum));
    AddLine(lines, "m_iCommNo='%d'", static_cast<int>(m_iCommNo));
}
