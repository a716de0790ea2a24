// CKSCsvFile: a text file of comma-separated tokens, read token by token.
#pragma once

#include "KSString.h"
#include "afx/CFile.h"

class CKSCsvFile : public CStdioFile {
public:
    CKSCsvFile() = default;

    using CStdioFile::Open;
    // Opens the file by name for reading while denying other writers.
    BOOL Open(const char* lpszFileName, CFileException* pError = nullptr);

    // The next token of the current line, reading the next line once the current
    // one is used up. Nonzero when more tokens follow on the same line, 0 for the
    // line's last token, and 0 with an empty token at the end of the file.
    int GetNextToken(CString& token);

    // One line of fields from a text file: a line that ends inside a quoted
    // field goes on with the next ones, joined by "\n", until the quote closes
    // (or the file ends). False at the end of the file with nothing read.
    static BOOL ReadRecord(CStdioFile& file, CString& record);

private:
    CKSString m_line;
    int m_pos = -1;  // -1: no line read yet or the line is used up
};
