// Token reader over CStdioFile.
#include "KSCsvFile.h"

BOOL CKSCsvFile::Open(const char* lpszFileName, CFileException* pError)
{
    m_line.Empty();
    m_pos = -1;
    return CStdioFile::Open(lpszFileName, modeRead | shareDenyWrite | typeText, pError);
}

int CKSCsvFile::GetNextToken(CString& token)
{
    token.Empty();
    if (m_pos < 0 || m_pos >= m_line.GetLength()) {
        CString line;
        if (!m_pStream || !ReadRecord(*this, line))
            return 0;
        m_line = line;
        m_pos = 0;
        if (m_line.IsEmpty())
            return 0;  // an empty line is one empty token
    }
    m_line.NextField(m_pos, token);
    return m_pos < m_line.GetLength() ? 1 : 0;
}

BOOL CKSCsvFile::ReadRecord(CStdioFile& file, CString& record)
{
    if (!file.ReadString(record))
        return FALSE;
    // Each line is scanned once, so a quote left open cannot make the reading slow.
    bool inside = CKSString(record).EndsInsideQuotes();
    CString next;
    while (inside && file.ReadString(next)) {
        record += "\n" + next;
        inside = CKSString(next).EndsInsideQuotes(true);
    }
    return TRUE;
}
