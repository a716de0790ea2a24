// CKSScriptTrigger: archive form, packed start entry and diagnostic lines.
#include "KSScriptTrigger.h"

#include "KSScriptRec.h"
#include "ScriptPacking.h"
#include "database/KSDBStrings.h"

// Moves one start entry of a panel between memory, the archive, the packed file and diagnostic
// text. Pack writes the script reference and its parameter block, then the start type, the timer
// values and the start time. UnPack reads them back in the same order, as no tags separate the
// fields. The callback links names and ids: Pack announces the script by name, UnPack asks for the
// name behind a stored id.
IMPLEMENT_SERIAL(CKSScriptTrigger, CKSObject, 1)

namespace {
CString ActivationCaption()
{
    CString caption;
    StorvikLoadString(IDS_SCRIPT_ACTIVATION, caption);
    return caption;
}
}  // namespace

void CKSScriptTrigger::Serialize(CArchive& ar)
{
    // Both branches must list the same fields in the same order, because the archive holds bare
    // values without names.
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
    // Only the low byte is packed, so a start type must lie within 0 to 255: 258 would come back
    // as 2.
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
    SRecID id{SRecID::eScript, 0};
    id.m_Type = static_cast<SRecID::EType>(ReadValue<WORD>(file));
    id.m_Id = ReadValue<DWORD>(file);
    if (callback) {
        CStringList keys;
        callback(owner, ActivationCaption(), keys, id, context);
        // No keys means the script could not be named: m_ScriptName stays as it was and the result
        // is false. Without a callback the result is true.
        if (keys.IsEmpty())
            named = false;
        else
            m_ScriptName = keys.GetHead();
    }
    // The rest is read for an unnamed script too, so that the file stands behind this entry when
    // the caller drops it.
    CKSScriptRec::UnPackParamOfRecord(file, m_Parameters);
    m_StartType = ReadValue<BYTE>(file);
    for (WORD* value : {&m_TimerDay, &m_TimerHour, &m_TimerMinute, &m_TimerSecond})
        *value = ReadValue<WORD>(file);
    m_bSetStart = ReadValue<BYTE>(file);
    for (WORD* value : {&m_StartHour, &m_StartMinute, &m_StartSecond})
        *value = ReadValue<WORD>(file);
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
