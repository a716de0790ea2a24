// The screen events and the drive-out time-out: archive and packed forms.
#include "ScreenEvents.h"

#include "ScreenObjectStrings.h"

// Makes two operation classes creatable by their codes, then archives, packs, reads back and dumps
// their settings. In each of these methods the COperationObj part comes first. Packing leaves a
// length word open there, which FillInLength closes after the last field, and UnPack has to read
// the fields in the order Pack wrote them.
IMPLEMENT_SERIAL(CEVRunScript, COperationObj, 1)
IMPLEMENT_SERIAL(CDriveTimeOut, COperationObj, 1)

namespace {
bool RegisterScreenEvents()
{
    using Op = COperationObj;
    // One class serves four codes; the creator passes the code on, since the constructor's default
    // would turn each of them into eOnEntry.
    for (Op::EOpCode code : {Op::eOnEntry, Op::eOnExit, Op::eOnDriven, Op::ePinExpire})
        Op::RegisterOperationClass(code, [](Op::EOpCode c) -> Op* { return new CEVRunScript(c); });
    Op::RegisterOperationClass(Op::eDriveTimeOut, [](Op::EOpCode c) -> Op* { return new CDriveTimeOut(c); });
    return true;
}
// The constant exists for its initialiser, which performs the registrations.
const bool kScreenEventsRegistered = RegisterScreenEvents();
}  // namespace

// ---- CEVRunScript -----------------------------------------------------------------

CEVRunScript::CEVRunScript(EOpCode code, const char* script, const char* parameters)
    : COperationObj(code), m_strScript(script), m_strParameters(parameters)
{
}

void CEVRunScript::Serialize(CArchive& ar)
{
    COperationObj::Serialize(ar);
    // The strings carry no names in the archive, so loading must take them in the order they were
    // stored.
    if (ar.IsStoring())
        ar << m_strScript << m_strParameters;
    else
        ar >> m_strScript >> m_strParameters;
}

void CEVRunScript::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    COperationObj::Pack(owner, file, callback, context);
    CString refCaption, paramCaption;
    refCaption.Format(ScreenObjectText(IDS_RUN_SCRIPT_EVENT), m_strScript.GetString());
    paramCaption.Format(ScreenObjectText(IDS_RUN_SCRIPT_EVENT_PARAMETERS), m_strScript.GetString(),
                        m_strParameters.GetString());
    PackOperationScriptCall(m_strScript, m_strParameters, refCaption, paramCaption, owner, file, callback, context);
    // Has to follow the last field: without a callback the script call is 2 + 4 + 1 bytes, so the
    // length word gets 7.
    FillInLength(file);
}

bool CEVRunScript::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    COperationObj::UnPack(owner, file, callback, context);
    // An event has no function key, hence key number 0. When the result is false the parameters
    // have been read even so.
    return UnPackOperationScriptCall(m_strScript, m_strParameters, IDS_RUN_SCRIPT_EVENT, 0, owner, file, callback,
                                     context);
}

void CEVRunScript::DumpData(CStringArray& lines)
{
    COperationObj::DumpData(lines);
    CString line;
    line.Format("Script Ref='%s'", m_strScript.GetString());
    lines.Add(line);
    line.Format("Parameters='%s'", m_strParameters.GetString());
    lines.Add(line);
}

// ---- CDriveTimeOut ----------------------------------------------------------------

CDriveTimeOut::CDriveTimeOut(EOpCode code, WORD seconds) : COperationObj(code), m_wSeconds(seconds) {}

void CDriveTimeOut::Serialize(CArchive& ar)
{
    COperationObj::Serialize(ar);
    if (ar.IsStoring())
        ar << m_wSeconds;
    else
        ar >> m_wSeconds;
}

void CDriveTimeOut::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    COperationObj::Pack(owner, file, callback, context);
    PackValue(file, m_wSeconds);
    FillInLength(file);
}

bool CDriveTimeOut::UnPack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    const bool result = COperationObj::UnPack(owner, file, callback, context);
    // Read whatever the base class returned, so that the file stands behind this field either way.
    m_wSeconds = UnPackValue<WORD>(file);
    return result;
}

void CDriveTimeOut::DumpData(CStringArray& lines)
{
    COperationObj::DumpData(lines);
    CString line;
    line.Format("TimeoutDuration = %d", m_wSeconds);
    lines.Add(line);
}
