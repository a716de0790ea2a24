// CKSScriptTrigger: archive form, packed start entry and diagnostic lines.
#include "KSScriptTrigger.h"

#include "KSScriptRec.h"
#include "database/KSDBStrings.h"
#include "database/PackPrimitives.h"

IMPLEMENT_SERIAL(CKSScriptTrigger, CKSObject, 1)

namespace {
CString ActivationCaption()
{
    CString caption;
    StorvikLoadString(IDS_SCRIPT_ACTIVATION, caption);
    return caption;
}

template <class T>
void WriteValue(CFile& file, const T& value)
{
    file.Write(&value, sizeof value);
}

template <class T>
void ReadValue(CFile& file, T& value)
{
    ReadExact(file, &value, sizeof value);
}
}  // namespace

void CKSScriptTrigger::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_ScriptName << m_Parameters << m_StartType << m_TimerDay << m_TimerHour << m_TimerMinute
           << m_TimerSecond << m_bSetStart << m_StartHour << m_StartMinute << m_StartSecond;
        return;
    }
    ar >> m_ScriptName >> m_Parameters >> m_StartType >> m_TimerDay >> m_TimerHour >> m_TimerMinute >>
        m_TimerSecond >> m_bSetStart >> m_StartHour >> m_StartMinute >> m_StartSecond;
}

void CKSScriptTrigger::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    CStringList keys;
    keys.AddTail(m_ScriptName);
    keys.AddTail(owner ? owner->m_TagName : CString());
    CKSScriptRec::PackScriptCall(file, owner, callback, ActivationCaption(), context, keys, m_ScriptName,
                                 m_Parameters);
    WriteValue(file, static_cast<BYTE>(m_StartType));
    for (WORD value : {m_TimerDay, m_TimerHour, m_TimerMinute, m_TimerSecond})
        WriteValue(file, value);
    WriteValue(file, m_bSetStart);
    for (WORD value : {m_StartHour, m_StartMinute, m_StartSecond})
        WriteValue(file, value);
}

bool CKSScriptTrigger::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    bool named = true;
    WORD type = 0;
    SRecID id{SRecID::eScript, 0};
    ReadValue(file, type);
    ReadValue(file, id.m_Id);
    id.m_Type = static_cast<SRecID::EType>(type);
    if (callback) {
        CStringList keys;
        callback(owner, ActivationCaption(), keys, id, context);
        if (keys.IsEmpty())
            named = false;
        else
            m_ScriptName = keys.GetHead();
    }
    CKSScriptRec::UnPackParam(file, m_Parameters);
    BYTE startType = 0;
    ReadValue(file, startType);
    m_StartType = startType;
    for (WORD* value : {&m_TimerDay, &m_TimerHour, &m_TimerMinute, &m_TimerSecond})
        ReadValue(file, *value);
    ReadValue(file, m_bSetStart);
    for (WORD* value : {&m_StartHour, &m_StartMinute, &m_StartSecond})
        ReadValue(file, *value);
    return named;
}

void CKSScriptTrigger::DumpData(CStringArray& lines)
{
    CString line;
    line.Format("Script Name='%s'", m_ScriptName.GetString());
    lines.Add(line);
    line.Format("Parameters='%s'", m_Parameters.GetString());
    lines.Add(line);
    line.Format("Start type='%d'", static_cast<int>(m_StartType));
    lines.Add(line);
    const std::pair<const char*, unsigned> numbers[] = {
        {"m_TimerDay", m_TimerDay},       {"m_TimerHour", m_TimerHour},     {"m_TimerMinute", m_TimerMinute},
        {"m_TimerSecond", m_TimerSecond}, {"m_bSetStart", m_bSetStart},     {"m_StartHour", m_StartHour},
        {"m_StartMinute", m_StartMinute}, {"m_StartSecond", m_StartSecond},
    };
    for (const auto& [name, value] : numbers) {
        line.Format("%s='%u'", name, value);
        lines.Add(line);
    }
}
