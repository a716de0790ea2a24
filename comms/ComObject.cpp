// The neutral port operations and the system error report shared by every port.
#include "comms/ComObject.h"

#include "comms/ComBlock.h"
#include "comms/CommsStrings.h"
#include "comms/Protocol.h"

#include <cerrno>
#include <cstring>

// Each operation answers "not implemented" and touches none of its arguments, so a port class
// overrides just the operations it supports and callers still get a status code.
DWORD CComObject::Open() { return COMMS_NOT_IMPLEMENTED_RESULT; }
DWORD CComObject::Close() { return COMMS_NOT_IMPLEMENTED_RESULT; }
DWORD CComObject::Init() { return COMMS_NOT_IMPLEMENTED_RESULT; }
DWORD CComObject::Clear() { return COMMS_NOT_IMPLEMENTED_RESULT; }
DWORD CComObject::Hangup() { return COMMS_NOT_IMPLEMENTED_RESULT; }
DWORD CComObject::Read(CCombuf*, DWORD, CCommsStats*) { return COMMS_NOT_IMPLEMENTED_RESULT; }
DWORD CComObject::Write(CCombuf*, CCommsStats*) { return COMMS_NOT_IMPLEMENTED_RESULT; }
DWORD CComObject::Poll(CCombuf*, DWORD, CCommsStats*, DWORD) { return COMMS_NOT_IMPLEMENTED_RESULT; }

// Must run directly after the failed call, before anything else can change errno.
void CComObject::NoteSystemError() { m_nSystemError = errno; }

void CComObject::OutputSystemMessage()
{
    // A number kept earlier wins over the current errno, which is read first because loading the
    // string may change it.
    const int error = m_nSystemError != 0 ? m_nSystemError : errno;
    if (m_pOwner == nullptr)
        return;
    CString format;
    if (!WirekitLoadString(10000 + PROTOCOL_SYSTEM_ERROR_FORMAT, format))
        return;
    CString text;
    // The loaded format must take a string, an int and a string, in that order.
    text.Format(format, static_cast<const char*>(m_pOwner->GetPortName()), error, std::strerror(error));
    m_pOwner->SendLogMessage(&text, 1);
}
