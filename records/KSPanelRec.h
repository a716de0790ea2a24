// CKSPanelRec: one panel of the project: its type, display size, pins, function
// keys, communication ports with their devices, the scripts it starts, its
// starting screen and further settings. Archived into the database and packed into
// the panel settings file.
#pragma once

#include "database/KSRecord.h"
#include "PortData.h"
#include "screenobjects/KSScriptTrigger.h"
#include "screenobjects/OperationObj.h"
#include "toolmere/AutoPtr.h"

class CProtocolInfo;

class CKSPanelRec : public CKSRecord {
    DECLARE_SERIAL(CKSPanelRec)
public:
    static constexpr int kPinCount = 10;

    CKSPanelRec();

    STableInfo* GetTableInfo() const override { return &m_TableInfo; }
    static STableInfo& SGetTableInfo() { return m_TableInfo; }
    static void SetUpTableInfo();

    void Serialize(CArchive& ar) override;
    DWORD Pack(CFile& file, PackCallback callback, void* context, SRecID::EType type) override;
    void UnPack(CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    // 0-based; no range check.
    CPortData* GetPort(int index) const { return m_Ports.GetAt(index); }
    // 0-based; NULL when the port has no such device.
    CDeviceData* GetDeviceData(int port, int device) const { return GetPort(port)->GetDevice(device); }
    // The 1-based port and device numbers of the device called `deviceName`; port
    // 0xFFFF and device -1 (the rest unchanged) and false when no device has it.
    bool GetProtocolInfo(WORD& port, DWORD& device, int& deviceType, SProtocolInfo& protocol,
                         const char* deviceName, CProtocolInfo*& driver) const;

    BYTE m_DisableBeeper;
    WORD m_XSize;
    WORD m_YSize;
    DWORD m_Pins[kPinCount];
    WORD m_PinsTo[kPinCount];
    CAuTypedPtrArray<CObArray, COperationObj*> m_FunctionKeys;
    CAuTypedPtrArray<CObArray, CPortData*> m_Ports;
    // No panel model has more communication ports than this (its serial lines and
    // network links); a stored record that claims more is damaged.
    static constexpr DWORD kMaxPorts = 16;
    int m_PanelType;  // EScreenType; -1 = not set
    CAuTypedPtrList<CObList, CKSScriptTrigger*> m_StartScripts;
    DWORD m_dwPrintOptions;
    CString m_csStartingScreen;
    DWORD m_dwSetting1;
    WORD m_wSetting2;
    CString m_csPrimaryLanguage;
    CString m_csSecondaryLanguage;
    CString m_csLanguageSection;
    CString m_csSetting6[8];
    DWORD m_dwSetting7;
    LONG m_HardwareRevision;
    DWORD m_dwPackScriptSource;
    DWORD m_dwSetting9;
    DWORD m_dwSetting10;
    DWORD m_dwSetting11;
    DWORD m_dwSetting12;
    DWORD m_dwSetting13;

private:
    void SerializeSettings(CArchive& ar);
    void LoadSettings(CArchive& ar);
    void UnPackPins(CFile& file);
    void UnPackSettings(CFile& file, PackCallback callback, void* context);

    static STableInfo m_TableInfo;
};
