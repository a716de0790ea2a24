// CKSNetMsg: the wire form of a network transfer message.
#include "KSNetMsg.h"

#include "ArchiveRead.h"

IMPLEMENT_SERIAL(CKSNetMsg, CObject, 1)

CKSNetMsg::CKSNetMsg() : m_Time(COleDateTime::GetCurrentTime()) {}

CKSNetMsg::CKSNetMsg(const CKSNetMsg& other)
    : CObject(),
      m_nFirst(other.m_nFirst),
      m_nSecond(other.m_nSecond),
      m_nCode(other.m_nCode),
      m_nLength(other.m_nLength),
      m_bClosing(other.m_bClosing),
      m_bCompressed(other.m_bCompressed),
      m_strMessage(other.m_strMessage),
      m_Time(other.m_Time)
{
    // The base starts fresh and the payload is copied here element by element, so the two messages
    // never share a buffer.
    m_Payload.Copy(other.m_Payload);
}

CKSNetMsg::~CKSNetMsg() = default;

// Field order on the wire: closing flag, code, length, text, time stamp, compressed
// flag, second value, first value, payload. Nothing precedes the first field.
void CKSNetMsg::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<LONG>(m_bClosing) << m_nCode << m_nLength << m_strMessage << m_Time
           << static_cast<LONG>(m_bCompressed) << m_nSecond << m_nFirst;
        // WriteCount stores a count below 0xFFFF in two bytes and a larger one as 0xFFFF followed
        // by four bytes; ReadCount undoes exactly that, so the two must stay paired.
        ar.WriteCount(static_cast<DWORD>(m_Payload.GetSize()));
        ar.Write(m_Payload.GetData(), static_cast<UINT>(m_Payload.GetSize()));
        return;
    }

    LONG closing = 0;
    ar >> closing >> m_nCode >> m_nLength;
    // The text is read by hand instead of with >>, so that its length can be checked before any
    // memory is taken for it.
    const size_t textLength = AfxReadStringLength(ar);
    if (textLength > kMaxTextLength)
        AfxThrowArchiveException(CArchiveException::generic);
    CByteArray text;
    wirekit::ReadCountedBytes(ar, textLength, text);
    // The bytes carry no closing zero, so the length has to be passed along.
    m_strMessage = CString(reinterpret_cast<const char*>(text.GetData()), static_cast<int>(textLength));

    LONG compressed = 0;
    ar >> m_Time >> compressed >> m_nSecond >> m_nFirst;
    const DWORD payloadLength = ar.ReadCount();
    if (payloadLength > kMaxPayloadLength)
        AfxThrowArchiveException(CArchiveException::generic);
    wirekit::ReadCountedBytes(ar, payloadLength, m_Payload);
    // Both flags are set last: a read that throws leaves them as they were, though the code,
    // length and text may already be new.
    m_bClosing = closing;
    m_bCompressed = compressed;
}
