// The screen events and the drive-out time-out: archive and packed forms.
#include "ScreenEvents.h"

IMPLEMENT_SERIAL(CDriveTimeOut, COperationObj, 1)

namespace {
bool RegisterScreenEvents()
{
    using Op = COperationObj;
    Op::RegisterOperationClass(Op::eDriveTimeOut, [](Op::EOpCode c) -> Op* { return new CDriveTimeOut(c); });
    return true;
}
const bool registered = RegisterScreenEvents();
}  // namespace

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
