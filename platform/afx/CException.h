// The class library's exceptions. As in the suite, they are thrown as pointers made
// with new and the catcher calls Delete(); the Afx* helpers below throw them.
#pragma once

#include "CObject.h"
#include "CString.h"

// Handlers catch these by pointer, so a catch of CException* also takes each class derived from it
// below; a handler for a derived class must come before it.
class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    CException() = default;
    virtual BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;
    // The message as a CString (helper for callers that do not keep a buffer).
    CString GetErrorText() const;
    // The object frees itself, so it must have come from new, and the pointer is dead afterwards.
    // A handler that rethrows the same pointer must not call this first.
    void Delete() { delete this; }
};

class CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
};

class CNotSupportedException : public CException {
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
};

class CUserException : public CException {
    // With no GetErrorMessage of its own, this class answers with the one inherited from
    // CException.
    DECLARE_DYNAMIC(CUserException)
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    // Causes are plain ints and mean something only together with their class: endOfFile is 14
    // here but 3 in CArchiveException, so find out the class before comparing m_cause.
    enum {
        none = 0,
        generic = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14
    };
    explicit CFileException(int cause = none, LONG lOsError = -1, const char* lpszFileName = nullptr)
        : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName) {}
    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    // The cause that matches an errno value.
    static int OsErrorToException(LONG lOsError);
    // Not marked noreturn, unlike the Afx helpers below, so the compiler assumes that control may
    // come back to the caller.
    static void ThrowOsError(LONG lOsError, const char* lpszFileName = nullptr);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    // CArchive reports badIndex for a back-reference to an object already owned, and badClass when
    // storing meets a refused class.
    enum { none = 0, generic = 1, readOnly = 2, endOfFile = 3, writeOnly = 4, badIndex = 5, badClass = 6, badSchema = 7 };
    explicit CArchiveException(int cause = none, const char* lpszArchiveName = nullptr)
        : m_cause(cause), m_strFileName(lpszArchiveName) {}
    BOOL GetErrorMessage(char* lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    int m_cause;
    CString m_strFileName;
};

// Because of noreturn, a function with a result may end in such a call without a return statement;
// a definition that did return would be undefined behaviour.
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, const char* lpszFileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, const char* lpszArchiveName = nullptr);
