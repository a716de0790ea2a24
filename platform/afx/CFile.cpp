// CFile, CMemFile and CStdioFile.
#include "CFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Implements three kinds of file behind one set of virtual methods: a POSIX descriptor, a block of
// memory and a buffered stdio stream. Opening by name gets a descriptor, takes the share lock,
// truncates if asked, and stores the descriptor in m_hFile only when all of that has succeeded.
// The stream file runs this same open first, then wraps the descriptor with fdopen, after which
// the stream owns it. The memory file leaves m_hFile at hFileNull and works on its own buffer,
// size and position. Open reports failure through its result and the optional exception object,
// while reads, writes and seeks throw.
IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {
// The low two bits are a number, not flags: modeRead is 0 and so falls to the default case. For
// example modeCreate | modeWrite (0x1001) gives O_CLOEXEC | O_WRONLY | O_CREAT.
int PosixFlags(UINT nOpenFlags)
{
    // Close-on-exec is set whether or not the caller passes modeNoInherit.
    int flags = O_CLOEXEC;
    switch (nOpenFlags & 3) {
    case CFile::modeWrite: flags |= O_WRONLY; break;
    case CFile::modeReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
    }
    // Truncation waits for the share lock (see CFile::Open): a refused open
    // must leave the file another CFile holds as it was.
    if (nOpenFlags & CFile::modeCreate)
        flags |= O_CREAT;
    return flags;
}

// modeCreate alone empties an existing file; with modeNoTruncate it creates a missing file but
// keeps the contents of one that exists.
bool Truncates(UINT nOpenFlags)
{
    return (nOpenFlags & CFile::modeCreate) && !(nOpenFlags & CFile::modeNoTruncate);
}

// Windows share modes become advisory locks. Exclusive, deny-read and a writer
// that denies writers take an exclusive flock; a reader that denies writers and
// a writer that shares take a shared one, so that readers denying writers read
// side by side. Those two still exclude each other through marks: open-file read
// locks on two bytes far past any real end, one for each kind. Each sets its own
// mark before it looks for the other's, so of two opening at once neither gets
// in unseen.
constexpr off_t kDenyWriteMark = off_t{1} << 62;
constexpr off_t kWriterMark = kDenyWriteMark + 1;

// The empty initialiser matters: the open-file lock commands require l_pid to be 0. A length of
// one byte keeps the two neighbouring marks from overlapping.
struct flock MarkRange(off_t at, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    return fl;
}

// A mark is only set where the descriptor can read and the file system keeps
// such locks; without it the open goes on as before.
void SetMark(int fd, off_t at)
{
    // Read locks do not conflict with each other, so many openers can hold the same mark. The lock
    // goes away when the open file description is closed, so nothing has to remove it.
    struct flock fl = MarkRange(at, F_RDLCK);
    ::fcntl(fd, F_OFD_SETLK, &fl);
}

// Asks whether a write lock would fit, since that conflicts with the read locks used as marks. The
// query places no lock and ignores those held through this same open file description, so an
// opener does not see its own mark. A query that fails counts as unmarked.
bool MarkedByOthers(int fd, off_t at)
{
    struct flock fl = MarkRange(at, F_WRLCK);
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

bool Writes(UINT nOpenFlags) { return (nOpenFlags & 3) != CFile::modeRead; }

bool SharesWriting(UINT nOpenFlags)
{
    // Share modes are values within these three bits and must be compared whole: shareDenyRead
    // (0x30) contains the bits of both shareExclusive (0x10) and shareDenyWrite (0x20).
    const UINT share = nOpenFlags & 0x70;
    return Writes(nOpenFlags) && (share == CFile::shareCompat || share == CFile::shareDenyNone);
}

// Does not wait: a conflict returns false at once, and the caller's close then drops any mark
// already set. For example, two shareDenyWrite readers both succeed, but a shareDenyNone writer
// arriving next finds kDenyWriteMark and is refused.
bool TakeShareLock(int fd, UINT nOpenFlags)
{
    const UINT share = nOpenFlags & 0x70;
    if (share == CFile::shareExclusive || share == CFile::shareDenyRead || (share == CFile::shareDenyWrite && Writes(nOpenFlags)))
        return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Writers with this mode were handled above, so only readers get here.
    if (share == CFile::shareDenyWrite) {
        SetMark(fd, kDenyWriteMark);
        return !MarkedByOthers(fd, kWriterMark) && ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    }
    // A reader that denies nothing takes neither lock nor mark, so it is not refused here.
    if (!Writes(nOpenFlags))
        return true;
    SetMark(fd, kWriterMark);
    return !MarkedByOthers(fd, kDenyWriteMark) && ::flock(fd, LOCK_SH | LOCK_NB) == 0;
}

// A writer that shares is opened for reading too where it may read, so that it
// can set its mark (a read lock).
int OpenDescriptor(const char* name, UINT nOpenFlags)
{
    int flags = PosixFlags(nOpenFlags);
    if (SharesWriting(nOpenFlags) && (flags & O_ACCMODE) == O_WRONLY) {
        int fd = ::open(name, (flags & ~O_ACCMODE) | O_RDWR, 0666);
        // Only a lack of permission is worth a second try with write access alone. A descriptor
        // from that second try cannot hold a read lock, so it goes unmarked.
        if (fd >= 0 || errno != EACCES)
            return fd;
    }
    return ::open(name, flags, 0666);
}

// Devices and pipes have no length to cut, as O_TRUNC ignores them.
bool TruncateRegular(int fd)
{
    // On failure errno is left for the caller to report.
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    return !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) == 0;
}

[[noreturn]] void ThrowErrno(const CString& name)
{
    // Saved first, because the calls below could change errno.
    const int error = errno;
    AfxThrowFileException(CFileException::OsErrorToException(error), error, name);
}
}  // namespace

// ---- CFile ---------------------------------------------------------------

CFile::CFile() = default;

// If this throws, the destructor does not run. Nothing leaks, because a failed Open has already
// closed its descriptor.
CFile::CFile(const char* lpszFileName, UINT nOpenFlags)
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

// Drops any close error, since a destructor must not throw; call Close first where the error
// matters.
CFile::~CFile()
{
    if (m_hFile != hFileNull)
        Abort();
}

BOOL CFile::Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // The earlier file is closed even if the new open then fails. The call is virtual, so a
    // CStdioFile closes its stream here as well.
    if (m_hFile != hFileNull)
        Abort();
    m_strFileName = lpszFileName;
    // The error number is passed in because the close before some of these calls may overwrite
    // errno.
    auto fail = [&](int cause, int err) {
        if (pError) {
            pError->m_cause = cause;
            pError->m_lOsError = err;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    };
    int fd = OpenDescriptor(lpszFileName, nOpenFlags);
    if (fd < 0) {
        const int err = errno;
        return fail(CFileException::OsErrorToException(err), err);
    }
    // A conflict found through a mark sets no errno, so a fixed code stands for every refusal.
    if (!TakeShareLock(fd, nOpenFlags)) {
        ::close(fd);
        return fail(CFileException::sharingViolation, EWOULDBLOCK);
    }
    if (Truncates(nOpenFlags) && !TruncateRegular(fd)) {
        const int err = errno;
        ::close(fd);
        return fail(CFileException::OsErrorToException(err), err);
    }
    m_hFile = fd;
    return TRUE;
}

// Repeats short reads, as pipes may give, so a result below nCount means the end was reached.
UINT CFile::Read(void* lpBuf, UINT nCount)
{
    size_t done = 0;
    auto* p = static_cast<char*>(lpBuf);
    while (done < nCount) {
        ssize_t n = ::read(m_hFile, p + done, nCount - done);
        if (n < 0) {
            // A signal interrupted the call before any data moved, so the same request is
            // repeated.
            if (errno == EINTR)
                continue;
            ThrowErrno(m_strFileName);
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<UINT>(done);
}

// Returns only when all bytes are written. If it throws, some of them may already be in the file.
void CFile::Write(const void* lpBuf, UINT nCount)
{
    size_t done = 0;
    const auto* p = static_cast<const char*>(lpBuf);
    while (done < nCount) {
        ssize_t n = ::write(m_hFile, p + done, nCount - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(m_strFileName);
        }
        done += static_cast<size_t>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    // Any nFrom other than current or end counts as begin.
    int whence = nFrom == current ? SEEK_CUR : (nFrom == end ? SEEK_END : SEEK_SET);
    off_t pos = ::lseek(m_hFile, lOff, whence);
    if (pos < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetPosition() const
{
    off_t pos = ::lseek(m_hFile, 0, SEEK_CUR);
    if (pos < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const
{
    struct stat st {};
    if (::fstat(m_hFile, &st) != 0)
        ThrowErrno(m_strFileName);
    return static_cast<ULONGLONG>(st.st_size);
}

// Growing fills with zeros, and the file position stays where it was either way.
void CFile::SetLength(ULONGLONG dwNewLen)
{
    if (::ftruncate(m_hFile, static_cast<off_t>(dwNewLen)) != 0)
        ThrowErrno(m_strFileName);
}

void CFile::Flush()
{
    // fsync gives EINVAL for descriptors that cannot be synchronised, such as pipes; that is not
    // treated as an error.
    if (m_hFile != hFileNull && ::fsync(m_hFile) != 0 && errno != EINVAL)
        ThrowErrno(m_strFileName);
}

void CFile::Close()
{
    if (m_hFile == hFileNull)
        return;
    int fd = m_hFile;
    // Cleared before the close, so that if this throws, the destructor does not close the same
    // number again after another open may have reused it.
    m_hFile = hFileNull;
    if (::close(fd) != 0)
        ThrowErrno(m_strFileName);
}

void CFile::Abort()
{
    if (m_hFile != hFileNull) {
        ::close(m_hFile);
        m_hFile = hFileNull;
    }
}

CString CFile::GetFileName() const
{
    // For "/tmp/a.txt" the slash is at 4 and Mid(5) gives "a.txt"; a name without a slash is
    // returned whole.
    int slash = m_strFileName.ReverseFind('/');
    return slash < 0 ? m_strFileName : m_strFileName.Mid(slash + 1);
}

void CFile::Rename(const char* lpszOldName, const char* lpszNewName)
{
    // An existing file under the new name is replaced. A failure is reported under the old name.
    if (::rename(lpszOldName, lpszNewName) != 0)
        CFileException::ThrowOsError(errno, lpszOldName);
}

void CFile::Remove(const char* lpszFileName)
{
    if (::unlink(lpszFileName) != 0)
        CFileException::ThrowOsError(errno, lpszFileName);
}

// ---- CMemFile ------------------------------------------------------------

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes ? nGrowBytes : 1024) {}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : m_nGrowBytes(0)
{
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile() { Close(); }

// Frees a buffer the object owned before. The new one stays the caller's: with m_bAutoDelete
// false, Close does not free it.
void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    Close();
    m_lpBuffer = lpBuffer;
    m_nBufferSize = nBufferSize;
    m_nGrowBytes = nGrowBytes;
    // A fixed buffer is a file of its full size to read; a growable one starts empty.
    m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
    m_nPosition = 0;
    m_bAutoDelete = false;
}

// Ownership passes to the caller, and the object is left empty but usable again.
BYTE* CMemFile::Detach()
{
    BYTE* p = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = true;
    return p;
}

// Raises only the capacity; m_nFileSize is left to the callers.
void CMemFile::GrowFile(size_t dwNewLen)
{
    if (dwNewLen <= m_nBufferSize)
        return;
    // A caller's buffer is not reallocated, even if it was attached with a nonzero grow size.
    if (m_nGrowBytes == 0 || !m_bAutoDelete)
        AfxThrowMemoryException();
    // Doubling keeps the number of copies low over many small writes. With 1024 grow bytes, an
    // empty file goes to 1024, then to 2048; if 10000 bytes are needed next, 4096 is too small and
    // 10000 is taken.
    size_t newSize = std::max(m_nBufferSize * 2, m_nBufferSize + m_nGrowBytes);
    newSize = std::max(newSize, dwNewLen);
    // Kept apart from m_lpBuffer, because a failed realloc leaves the old block valid and still to
    // be freed.
    auto* p = static_cast<BYTE*>(std::realloc(m_lpBuffer, newSize));
    if (!p)
        AfxThrowMemoryException();
    m_lpBuffer = p;
    m_nBufferSize = newSize;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    // Seek can put the position past the end, where the subtraction below would wrap around.
    if (m_nPosition >= m_nFileSize || nCount == 0)
        return 0;
    size_t n = std::min<size_t>(nCount, m_nFileSize - m_nPosition);
    std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    size_t end = m_nPosition + nCount;
    // Grows before anything changes, so a failure leaves the contents and position intact.
    GrowFile(end);
    std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = end;
    // Overwriting does not shorten the file: with size 10 and position 4, writing 3 bytes gives
    // position 7 and size still 10.
    m_nFileSize = std::max(m_nFileSize, end);
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LONGLONG base = nFrom == current ? static_cast<LONGLONG>(m_nPosition)
                                     : (nFrom == end ? static_cast<LONGLONG>(m_nFileSize) : 0);
    LONGLONG pos = base + lOff;
    if (pos < 0)
        AfxThrowFileException(CFileException::badSeek);
    if (static_cast<size_t>(pos) > m_nFileSize)
        GrowFile(static_cast<size_t>(pos));
    m_nPosition = static_cast<size_t>(pos);
    return static_cast<ULONGLONG>(pos);
}

void CMemFile::SetLength(ULONGLONG dwNewLen)
{
    if (dwNewLen > m_nBufferSize)
        GrowFile(static_cast<size_t>(dwNewLen));
    // Cleared explicitly, since realloc does not zero memory and an earlier shrink leaves old
    // bytes behind.
    if (dwNewLen > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, static_cast<size_t>(dwNewLen) - m_nFileSize);
    m_nFileSize = static_cast<size_t>(dwNewLen);
    m_nPosition = std::min(m_nPosition, m_nFileSize);
}

void CMemFile::Close()
{
    if (m_bAutoDelete)
        std::free(m_lpBuffer);
    // Resetting the pointer makes a second Close harmless, as free ignores null.
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = true;
}

// ---- CStdioFile ----------------------------------------------------------

CStdioFile::CStdioFile(const char* lpszFileName, UINT nOpenFlags)
{
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CStdioFile::~CStdioFile()
{
    if (m_pStream)
        Abort();
}

BOOL CStdioFile::Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (!CFile::Open(lpszFileName, nOpenFlags, pError))
        return FALSE;
    // fdopen does not truncate, so "wb" empties nothing here; CFile::Open has already made any
    // cut.
    const char* mode = "rb";
    switch (nOpenFlags & 3) {
    case modeWrite: mode = (nOpenFlags & modeNoTruncate) ? "ab" : "wb"; break;
    case modeReadWrite: mode = "r+b"; break;
    default: break;
    }
    m_pStream = ::fdopen(m_hFile, mode);
    if (!m_pStream) {
        int err = errno;
        // Called on the base by name: without a stream, CStdioFile::Abort would do nothing and the
        // descriptor would leak.
        CFile::Abort();
        if (pError) {
            pError->m_cause = CFileException::OsErrorToException(err);
            pError->m_lOsError = err;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    m_bText = !(nOpenFlags & typeBinary);
    return TRUE;
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    size_t n = std::fread(lpBuf, 1, nCount, m_pStream);
    // A short count can be the plain end of the file, so only the stream's error flag makes it a
    // failure.
    if (n < nCount && std::ferror(m_pStream))
        ThrowErrno(m_strFileName);
    return static_cast<UINT>(n);
}

// Data may stay in the stream's buffer, so a full disk may show only at Flush or Close.
void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    if (std::fwrite(lpBuf, 1, nCount, m_pStream) != nCount)
        ThrowErrno(m_strFileName);
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom)
{
    int whence = nFrom == current ? SEEK_CUR : (nFrom == end ? SEEK_END : SEEK_SET);
    if (::fseeko(m_pStream, lOff, whence) != 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return GetPosition();
}

ULONGLONG CStdioFile::GetPosition() const
{
    off_t pos = ::ftello(m_pStream);
    if (pos < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CStdioFile::GetLength() const
{
    // fstat cannot see bytes still buffered, so they are handed over first.
    std::fflush(m_pStream);
    return CFile::GetLength();
}

// Passes the data to the system but does not force it to disk, unlike CFile::Flush.
void CStdioFile::Flush()
{
    if (m_pStream && std::fflush(m_pStream) != 0)
        ThrowErrno(m_strFileName);
}

void CStdioFile::Close()
{
    if (!m_pStream)
        return;
    FILE* stream = m_pStream;
    // Both members are cleared before fclose, so a throw cannot lead to a second close.
    m_pStream = nullptr;
    m_hFile = hFileNull;  // fclose closes the descriptor
    if (std::fclose(stream) != 0)
        ThrowErrno(m_strFileName);
}

void CStdioFile::Abort()
{
    if (m_pStream) {
        std::fclose(m_pStream);
        m_pStream = nullptr;
        m_hFile = hFileNull;
    }
}

// The newline is consumed but not returned, so a blank line gives TRUE with an empty string. In
// text mode "ab\r\n" gives "ab". A last line without a newline still gives TRUE, and the next call
// FALSE.
BOOL CStdioFile::ReadString(CString& rString)
{
    std::string line;
    // An int, so that byte 0xFF stays distinct from EOF.
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(m_pStream)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line += static_cast<char>(c);
    }
    if (std::ferror(m_pStream))
        ThrowErrno(m_strFileName);
    if (m_bText && !line.empty() && line.back() == '\r')
        line.pop_back();
    rString = CString(std::move(line));
    return any ? TRUE : FALSE;
}

// Adds no newline of its own. In text mode "a\nb" is written as the four bytes a, \r, \n, b.
void CStdioFile::WriteString(const char* lpsz)
{
    if (!lpsz)
        return;
    for (const char* p = lpsz; *p; ++p) {
        if (m_bText && *p == '\n' && std::fputc('\r', m_pStream) == EOF)
            ThrowErrno(m_strFileName);
        if (std::fputc(*p, m_pStream) == EOF)
            ThrowErrno(m_strFileName);
    }
}
