// Run-time classes and the class registry, and the class library's exceptions.
#include "CObject.h"
#include "CArchive.h"
#include "CException.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {
// Keeps a process-wide map from class name to run-time class, filled by static AFX_CLASSINIT
// objects and searched when an object is to be created by name. The map is reached through
// Registry(), and both registration and lookup hold its mutex. Store and Load write and read a
// class's schema and name in an archive, with Load leaving the name lookup to the archive. The
// rest builds exceptions and their message texts, where a cause number picks a pattern and the
// file name is put into it.
struct ClassRegistry {
    std::mutex lock;
    std::map<std::string, CRuntimeClass*, std::less<>> byName;  // found by a plain pointer, no copy
};

// Built on first use, because registrations in other source files may run before this file's own
// statics are initialised.
ClassRegistry& Registry()
{
    static ClassRegistry registry;
    return registry;
}
}  // namespace

// The null base pointer ends the walk in IsDerivedFrom. There is no factory either, so creating
// "CObject" by name gives null.
CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};
static AFX_CLASSINIT _init_CObject(&CObject::classCObject);

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass)
{
    auto& r = Registry();
    std::lock_guard guard(r.lock);
    // Stores the pointer itself, so the run-time class must outlive the registry's use. A second
    // class of the same name replaces the first.
    r.byName[pNewClass->m_lpszClassName] = pNewClass;
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

CRuntimeClass* CRuntimeClass::FromName(const char* lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    auto& r = Registry();
    std::lock_guard guard(r.lock);
    auto it = r.byName.find(std::string_view(lpszClassName));
    return it == r.byName.end() ? nullptr : it->second;
}

// Null means either an unknown name or a class without a factory. The caller owns the new object.
CObject* CRuntimeClass::CreateObject(const char* lpszClassName)
{
    CRuntimeClass* c = FromName(lpszClassName);
    return c ? c->CreateObject() : nullptr;
}

// Writes schema, name length, then the name without its terminator; Load must read in exactly this
// order. For "CFile" the length is 5 and five characters follow.
void CRuntimeClass::Store(CArchive& ar) const
{
    WORD nLen = static_cast<WORD>(std::strlen(m_lpszClassName));
    ar << static_cast<WORD>(m_wSchema) << nLen;
    ar.Write(m_lpszClassName, nLen);
}

// The schema is handed back even when the class is not found and the result is null.
CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
    WORD wSchema = 0;
    WORD nLen = 0;
    ar >> wSchema >> nLen;
    *pwSchemaNum = wSchema;
    char szClassName[64];
    // The length comes from the archive, so it is checked before it can overrun the array. Names
    // of up to 63 characters pass; for a longer one the name itself is left unread.
    if (nLen >= sizeof szClassName)
        return nullptr;
    // A record's archive names its classes again in every blob: the name is matched
    // where it lies when the buffer holds it, without a copy.
    if (const BYTE* inBuffer = ar.TakeBuffered(nLen))
        return ar.FindClass(std::string_view(reinterpret_cast<const char*>(inBuffer), nLen));
    // Reached when the name could not be taken from the buffer. The view carries its own length,
    // so the array needs no terminator.
    if (ar.Read(szClassName, nLen) != nLen)
        return nullptr;
    return ar.FindClass(std::string_view(szClassName, nLen));
}

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void CObject::Serialize(CArchive&) {}

// The schema of the object's actual class decides, so a class made with IMPLEMENT_DYNAMIC or
// IMPLEMENT_DYNCREATE is not serializable even if its base is.
BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

// ---- exceptions ----------------------------------------------------------

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {
BOOL CopyMessage(const CString& text, char* lpszError, UINT nMaxError)
{
    if (!lpszError || nMaxError == 0)
        return FALSE;
    std::strncpy(lpszError, text, nMaxError - 1);
    // strncpy adds no terminator when the text fills the space. With nMaxError 4, "Out of memory."
    // becomes "Out".
    lpszError[nMaxError - 1] = '\0';
    return TRUE;
}

CString WithName(const char* pattern, const CString& fileName)
{
    CString text(pattern);
    text.Replace("%1", fileName.IsEmpty() ? "an unnamed file" : fileName.GetString());
    return text;
}
}  // namespace

// The base has no text: it empties the caller's buffer and returns FALSE, which GetErrorText turns
// into an empty string.
BOOL CException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT*) const
{
    if (lpszError && nMaxError)
        *lpszError = '\0';
    return FALSE;
}

CString CException::GetErrorText() const
{
    // Limits the text to 511 characters; a longer one, say with a long path, is cut.
    char buffer[512];
    if (!GetErrorMessage(buffer, sizeof buffer))
        return CString();
    return CString(buffer);
}

BOOL CMemoryException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT*) const
{
    return CopyMessage("Out of memory.", lpszError, nMaxError);
}

BOOL CNotSupportedException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT*) const
{
    return CopyMessage("Unsupported operation was attempted.", lpszError, nMaxError);
}

BOOL CFileException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT*) const
{
    // Indexed by m_cause, so the order must match the cause constants, and a new cause needs its
    // text at the same place.
    static const char* const texts[] = {
        "No error occurred.",
        "An unknown error occurred while accessing %1.",
        "%1 was not found.",
        "%1 contains an incorrect path.",
        "%1 could not be opened because there are too many open files.",
        "Access to %1 was denied.",
        "An incorrect file handle was associated with %1.",
        "%1 could not be removed because it is the current directory.",
        "%1 could not be created because the directory is full.",
        "Seek failed on %1.",
        "A hardware I/O error was reported while accessing %1.",
        "A sharing violation occurred while accessing %1.",
        "A locking violation occurred while accessing %1.",
        "Disk full while accessing %1.",
        "An attempt was made to access %1 past its end.",
    };
    // A cause outside the table is shown as the generic error instead of reading past the array.
    int cause = (m_cause >= 0 && m_cause <= endOfFile) ? m_cause : generic;
    return CopyMessage(WithName(texts[cause], m_strFileName), lpszError, nMaxError);
}

// Several system errors share one cause, so the original number is worth keeping beside it, as
// ThrowOsError does.
int CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY: return removeCurrentDir;
    case ESPIPE:
    case EINVAL: return badSeek;
    case EIO: return hardIO;
    // The code CFile::Open passes for a refused share lock. On Linux it equals EAGAIN, which
    // therefore lands here too.
    case EWOULDBLOCK: return sharingViolation;
    case ENOLCK:
    case EDEADLK: return lockViolation;
    case ENOSPC:
    case EDQUOT: return diskFull;
    default: return generic;
    }
}

void CFileException::ThrowOsError(LONG lOsError, const char* lpszFileName)
{
    AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

BOOL CArchiveException::GetErrorMessage(char* lpszError, UINT nMaxError, UINT*) const
{
    // Indexed by cause like the file texts, with badSchema as the last entry.
    static const char* const texts[] = {
        "No error occurred.",
        "An unexpected error occurred while reading %1.",
        "An attempt was made to write to the reading %1.",
        "An attempt was made to access %1 past its end.",
        "An attempt was made to read from the writing %1.",
        "%1 has a bad format.",
        "%1 contained an unexpected object.",
        "%1 contains an incorrect schema.",
    };
    int cause = (m_cause >= 0 && m_cause <= badSchema) ? m_cause : generic;
    return CopyMessage(WithName(texts[cause], m_strFileName), lpszError, nMaxError);
}

// Exceptions are thrown as pointers to heap objects, so a handler must catch the pointer type and
// dispose of the object.
void AfxThrowMemoryException() { throw new CMemoryException; }
void AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AfxThrowUserException() { throw new CUserException; }
void AfxThrowFileException(int cause, LONG lOsError, const char* lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}
void AfxThrowArchiveException(int cause, const char* lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}
