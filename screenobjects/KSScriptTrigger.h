// CKSScriptTrigger: one script the panel starts by itself, with the call's
// parameter values, how it is started, its timer setting and an optional start
// time of day. The panel record keeps a list of them.
#pragma once

#include "database/KSPackable.h"

class CKSScriptTrigger : public CPackableObject {
    DECLARE_SERIAL(CKSScriptTrigger)
public:
    CKSScriptTrigger() = default;

    void Serialize(CArchive& ar) override;
    // `owner` is the panel record: the script is announced as [script, panel name].
    void Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    // False when the callback could not name the script; the panel record then
    // drops the entry.
    bool UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context) override;
    virtual void DumpData(CStringArray& lines);

    CString m_ScriptName;
    CString m_Parameters;
    DWORD m_StartType = 0;
    WORD m_TimerDay = 0;
    WORD m_TimerHour = 0;
    WORD m_TimerMinute = 0;
    WORD m_TimerSecond = 0;
    BYTE m_bSetStart = 0;
    WORD m_StartHour = 0;
    WORD m_StartMinute = 0;
    WORD m_StartSecond = 0;
};
