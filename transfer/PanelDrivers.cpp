// Lending a panel's devices their drivers while the panel is packed.
#include "PanelDrivers.h"

#include "records/KSPanelRec.h"
#include "records/PortData.h"
#include "protocolinfo/ProtocolInfo.h"
#include "registry/KSRegAccess.h"

namespace {

// The port keeps only its protocol's entry and number; the name and driver file
// are the registration's.
CProtocolInfo* DriverFor(CPortData& port, CDeviceData& device)
{
    // The lookup goes by the port's entry alone. The port's name and driver file are replaced
    // before the driver is created, so they stay replaced even if creation fails.
    SProtocolInfo registered;
    if (!CKSRegAccess::ReadProtocolInfo(port.m_Protocol.m_strEntry, registered, 0))
        return nullptr;
    port.m_Protocol.m_strName = registered.m_strName;
    port.m_Protocol.m_strDLLName = registered.m_strDLLName;
    CProtocolInfo* driver = CProtocolInfo::CreateProtocolInfo(registered);
    if (!driver)
        return nullptr;
    // The model is set before the stored settings are unpacked; a device with no stored settings
    // skips the unpacking.
    driver->SetPLCModelIndex(device.m_DeviceType);
    if (device.m_AdvancedSettings.GetSize() > 0)
        driver->UnPackProperties(&device.m_AdvancedSettings);
    return driver;
}

}  // namespace

CPanelDrivers::CPanelDrivers(CKSPanelRec& panel) : m_Panel(panel)
{
    for (INT_PTR p = 0; p < panel.m_Ports.GetSize(); ++p) {
        CPortData* port = panel.m_Ports.GetAt(p);
        for (POSITION pos = port->m_Devices.GetHeadPosition(); pos;) {
            CDeviceData* device = port->m_Devices.GetNext(pos);
            // A failure stores null in the device and adds nothing to m_Drivers, so the destructor
            // deletes just the drivers created here.
            device->m_pProtocolInfo = DriverFor(*port, *device);
            if (device->m_pProtocolInfo)
                m_Drivers.push_back(device->m_pProtocolInfo);
        }
    }
}

CPanelDrivers::~CPanelDrivers()
{
    // The devices' pointers are cleared before the drivers are deleted, so none is left dangling.
    // The panel is held by reference and must outlive this object.
    for (INT_PTR p = 0; p < m_Panel.m_Ports.GetSize(); ++p) {
        CPortData* port = m_Panel.m_Ports.GetAt(p);
        for (POSITION pos = port->m_Devices.GetHeadPosition(); pos;)
            port->m_Devices.GetNext(pos)->m_pProtocolInfo = nullptr;
    }
    for (CProtocolInfo* driver : m_Drivers)
        DeleteProtocolInfo(driver);
}
