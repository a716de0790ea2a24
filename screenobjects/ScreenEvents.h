// The settings a screen keeps as operations in its own list: the scripts it runs
// on entry, on exit, when a value is driven out and when the PIN expires
// (CEVRunScript), and its drive-out time-out (CDriveTimeOut).
#pragma once

#include "OperationObj.h"

// Runs a script when the screen is entered (code 35), left (36), when a value is
// driven out on it (37) or when the PIN expires (39).
class CEVRunScript : public COperationObj {
    DECLARE_SERIAL(CEVRunScript)
public:
    explicit CEVRunScript(EOpCode code = eOnEntry, const char* script = nullptr, const char* parameters = nullptr);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    CString m_strScript;
    CString m_strParameters;

protected:
    virtual CString* GetRefString() { return &m_strScript; }
};

// The drive-out time-out of a screen in seconds (code 38).
class CDriveTimeOut : public COperationObj {
    DECLARE_SERIAL(CDriveTimeOut)
public:
    explicit CDriveTimeOut(EOpCode code = eDriveTimeOut, WORD seconds = 30);

    void Serialize(CArchive& ar) override;
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    void DumpData(CStringArray& lines) override;

    WORD m_wSeconds;
};
