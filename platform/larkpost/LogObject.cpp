// CLogObject: the log record, its archive form and its stream decoder.
#include "LogObject.h"

IMPLEMENT_SERIAL(CLogObject, CObject, 1)

namespace {

// A string whose announced length could never fit into one record is refused at
// once, before anything is read or reserved for it.
void ReadBoundedString(CArchive& ar, CString& text)
{
    const size_t length = AfxReadStringLength(ar);
    if (length > CLogObject::kMaxRecordBytes)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    std::string bytes(length, '\0');
    ar.ReadExact(bytes.data(), length);
    text = CString(std::move(bytes));
}

}  // namespace

CLogObject::CLogObject(const char* message, LONG level, const char* application)
    : m_nLevel(level), m_strMessage(message), m_strApplication(application)
{
    SetTime(COleDateTime::GetCurrentTime());
}

void CLogObject::SetTime(const COleDateTime& time)
{
    m_time = time;
    UpdateTimeString();
}

void CLogObject::UpdateTimeString() { m_strTime = m_time.Format("%d/%m/%Y %H:%M:%S"); }

CString CLogObject::GetColumnText(Column column) const
{
    CString text;
    switch (column) {
    case Column::Date: return m_time.Format("%d/%m/%Y");
    case Column::Time: return m_time.Format("%H:%M:%S");
    case Column::Level: text.Format("%d", static_cast<int>(m_nLevel)); return text;
    case Column::Application: return m_strApplication;
    case Column::Message: return m_strMessage;
    }
    return text;
}

void CLogObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_bClosing << m_nLevel << m_time << m_strMessage << m_strApplication;
        return;
    }
    ar >> m_bClosing >> m_nLevel >> m_time;
    ReadBoundedString(ar, m_strMessage);
    ReadBoundedString(ar, m_strApplication);
    UpdateTimeString();
}

CLogObject::DecodeResult CLogObject::Decode(const BYTE* data, size_t size, CLogObject& record, size_t& consumed)
{
    consumed = 0;
    if (size == 0)
        return DecodeResult::NeedMore;
    // Only the first record's worth is ever looked at, so a long stream of
    // records costs no more than one.
    const size_t window = std::min(size, kMaxRecordBytes + 1);
    CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(window));
    try {
        CArchive ar(&file, CArchive::load, 256);
        record.Serialize(ar);
        ar.Flush();  // gives back what the archive read ahead
    } catch (CException* e) {
        const auto* archiveError = dynamic_cast<CArchiveException*>(e);
        const bool shortData = archiveError && archiveError->m_cause == CArchiveException::endOfFile;
        e->Delete();
        return shortData && window <= kMaxRecordBytes ? DecodeResult::NeedMore : DecodeResult::Malformed;
    }
    consumed = static_cast<size_t>(file.GetPosition());
    if (consumed > kMaxRecordBytes || record.m_bClosing > 1)
        return DecodeResult::Malformed;
    return DecodeResult::Complete;
}

void CLogObject::Encode(std::vector<BYTE>& out) const
{
    CMemFile file(256);
    {
        CArchive ar(&file, CArchive::store, 256);
        const_cast<CLogObject*>(this)->Serialize(ar);
    }
    out.insert(out.end(), file.GetBuffer(), file.GetBuffer() + file.GetLength());
}
