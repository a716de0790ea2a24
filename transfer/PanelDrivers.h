// CPanelDrivers: lends every device of a panel record the driver of its port's
// protocol for as long as the panel is packed, as the host does before it prepares
// a panel; the drivers go (and their libraries with them) when the loan ends.
#pragma once

#include <vector>

class CKSPanelRec;
class CProtocolInfo;

class CPanelDrivers {
public:
    // Each device gets a driver of its own, set to the device's model and settings,
    // and each port its protocol's registered name. A device whose protocol is not
    // registered, or whose driver cannot be loaded, gets none.
    explicit CPanelDrivers(CKSPanelRec& panel);
    ~CPanelDrivers();
    CPanelDrivers(const CPanelDrivers&) = delete;
    CPanelDrivers& operator=(const CPanelDrivers&) = delete;

private:
    CKSPanelRec& m_Panel;
    std::vector<CProtocolInfo*> m_Drivers;
};
