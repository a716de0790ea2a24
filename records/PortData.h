// The communication ports of a panel (CPortData: serial line, timing, flow control,
// TCP/IP, the protocol and its command line, and the devices on the port) and the
// devices on them (CDeviceData). Both live inside the panel record.
#pragma once

#include "database/KSPackable.h"
#include "registry/KSRegAccess.h"
#include "sheetwork/NetworkProperties.h"
#include "sheetwork/SerialProperties.h"
#include "toolmere/AutoPtr.h"

class CProtocolInfo;

// The protocol a new port speaks when any protocol is registered.
inline constexpr const char* KS_DEFAULT_PORT_PROTOCOL = "Tolvane4, Tolvane6, Tolvane7 & Corran7";

class CDeviceData : public CKSObject {
    DECLARE_SERIAL(CDeviceData)
public:
    CDeviceData();

    void Serialize(CArchive& ar) override;
    // Throws CPackingException when the driver rejects the device address.
    virtual void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context,
                      const SProtocolInfo& protocol);
    virtual bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context);
    virtual void DumpData(CStringArray& lines);

    CString m_DeviceName;
    CString m_DeviceAddress;
    CString m_TCPIPAddress;
    // Model index of the device within its protocol.
    BYTE m_DeviceType;
    CByteArray m_AdvancedSettings;
    // Lent by whoever packs the panel; not owned, not stored.
    CProtocolInfo* m_pProtocolInfo;
};

class CPortData : public CPackableObject {
    DECLARE_SERIAL(CPortData)
public:
    CPortData();

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    virtual void DumpData(CStringArray& lines);

    // 0-based; NULL when there is none.
    CDeviceData* GetDevice(int index) const;
    // The first device of that exact name; NULL when none.
    CDeviceData* FindDevice(const char* name) const;
    // Removes and deletes the first device of that name.
    bool RemoveDevice(const char* name);

    CPortProperties m_PortProperties;
    CTimingProperties m_TimingProperties;
    CFlowProperties m_FlowProperties;
    CTCPIPProperties m_TCPIPProperties;
    SProtocolInfo m_Protocol;
    CByteArray m_ProtocolCmdLine;
    CAuTypedPtrList<CObList, CDeviceData*> m_Devices;
    // The panel's serial port (COM number) this port uses.
    LONG m_iCommNo;
};
