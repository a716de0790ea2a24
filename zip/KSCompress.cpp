// CKSCompress: ZIP archives written and read through zlib's minizip, streamed in
// fixed-size chunks; PackData builds its archive in memory and UnPackData reads
// one straight from the caller's buffer.
#include "zip/KSCompress.h"

#include "larkpost/UiServices.h"
#include "zip/ZipSupport.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

using namespace kszip;

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

class CMemoryArchive;

// An archive being written. Close writes the central directory; an archive left
// open when the writer goes is closed all the same so the handle never leaks.
class CZipWriter {
public:
    explicit CZipWriter(const char* path) : m_zf(zipOpen(path, APPEND_STATUS_CREATE)) {}
    explicit CZipWriter(CMemoryArchive& archive);
    ~CZipWriter()
    {
        if (m_zf)
            zipClose(m_zf, nullptr);
    }
    CZipWriter(const CZipWriter&) = delete;
    CZipWriter& operator=(const CZipWriter&) = delete;

    bool IsOpen() const { return m_zf != nullptr; }
    zipFile Get() const { return m_zf; }
    bool Close()
    {
        zipFile zf = m_zf;
        m_zf = nullptr;
        return zipClose(zf, nullptr) == ZIP_OK;
    }

private:
    zipFile m_zf;
};

class CUnzReader {
public:
    explicit CUnzReader(const char* path) : m_uf(path ? unzOpen(path) : nullptr) {}
    explicit CUnzReader(CMemoryArchive& archive);
    ~CUnzReader()
    {
        if (m_uf)
            unzClose(m_uf);
    }
    CUnzReader(const CUnzReader&) = delete;
    CUnzReader& operator=(const CUnzReader&) = delete;

    bool IsOpen() const { return m_uf != nullptr; }
    unzFile Get() const { return m_uf; }

private:
    unzFile m_uf;
};

// ---- packing ---------------------------------------------------------------

// How one source file went: an abort ends the whole archive (its text is shown
// once, at the end); a file error has been shown and the next file follows.
enum class PackStep { Ok, FileError, Abort };

bool CopyFileToEntry(FILE* file, zipFile zf, const char* path, const char* zipPath, char* buffer)
{
    for (;;) {
        size_t n = std::fread(buffer, 1, kChunkSize, file);
        if (n < kChunkSize && std::ferror(file)) {
            AfxMessageBox(FormatText(kTextReadError, path));
            return false;
        }
        if (n == 0)
            return true;
        if (zipWriteInFileInZip(zf, buffer, static_cast<unsigned>(n)) != ZIP_OK) {
            AfxMessageBox(FormatText(kTextWriteError, zipPath));
            return false;
        }
    }
}

// Starts an entry: deflate at level 9, no extra fields or comment, and zero date
// fields and no attributes, so only the DOS stamp counts.
bool OpenEntry(zipFile zf, const char* name, DWORD dosDate)
{
    zip_fileinfo info{};
    info.dosDate = dosDate;
    return zipOpenNewFileInZip(zf, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9) == ZIP_OK;
}

PackStep PackOneFile(zipFile zf, const char* path, const char* zipPath, char* buffer, CString& abortText)
{
    if (!OpenEntry(zf, StoredEntryName(path), FileDosDateTime(path))) {
        abortText = FormatText(kTextWriteError, path);
        return PackStep::Abort;
    }
    FilePtr file(std::fopen(path, "rb"));
    if (!file) {
        abortText = kTextOpenFailed;
        return PackStep::Abort;
    }
    bool ok = CopyFileToEntry(file.get(), zf, path, zipPath, buffer);
    // Closing the entry flushes the deflate stream; a failure there is a write error.
    if (zipCloseFileInZip(zf) != ZIP_OK && ok) {
        AfxMessageBox(FormatText(kTextWriteError, zipPath));
        ok = false;
    }
    return ok ? PackStep::Ok : PackStep::FileError;
}

bool WriteArchive(const CStringList& files, const char* path, const char* zipPath, CString& abortText);

// The archive is built under a fresh name beside its final one and takes that
// name only when it is whole, so a failure never costs the archive it replaces.
class CPendingArchive {
public:
    explicit CPendingArchive(const char* zipPath) : m_final(zipPath)
    {
        for (int attempt = 0; attempt < 100 && m_path.IsEmpty(); ++attempt) {
            CString candidate;
            candidate.Format("%s.%s", zipPath, static_cast<const char*>(CScratchFolder::TickName("%010u")));
            candidate.AppendFormat("-%d-%d", static_cast<int>(::getpid()), attempt);
            const int fd = ::open(candidate, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                m_path = candidate;
            } else if (errno != EEXIST) {
                break;
            }
        }
    }
    ~CPendingArchive()
    {
        if (!m_path.IsEmpty())
            std::remove(m_path);
    }
    CPendingArchive(const CPendingArchive&) = delete;
    CPendingArchive& operator=(const CPendingArchive&) = delete;

    bool IsValid() const { return !m_path.IsEmpty(); }
    const CString& Path() const { return m_path; }
    bool Commit()
    {
        if (std::rename(m_path, m_final) != 0)
            return false;
        m_path.Empty();
        return true;
    }

private:
    CString m_final;
    CString m_path;
};

bool PackList(const CStringList& files, const char* zipPath, CString& abortText)
{
    CPendingArchive pending(zipPath);
    if (!pending.IsValid()) {
        abortText = FormatText(kTextWriteError, zipPath);
        return false;
    }
    if (!WriteArchive(files, pending.Path(), zipPath, abortText))
        return false;
    if (!pending.Commit()) {
        AfxMessageBox(FormatText(kTextWriteError, zipPath));
        return false;
    }
    return true;
}

// Writes the entries to `path`; texts name the archive by its final name.
bool WriteArchive(const CStringList& files, const char* path, const char* zipPath, CString& abortText)
{
    CZipWriter writer(path);
    if (!writer.IsOpen()) {
        abortText = FormatText(kTextWriteError, zipPath);
        return false;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunkSize]);
    if (!buffer) {
        abortText = kTextOutOfMemory;
        return false;
    }
    // Any file that fails makes the archive a failure: the caller must not send
    // or store an archive with a file missing or cut short.
    bool ok = true;
    for (POSITION pos = files.GetHeadPosition(); pos;) {
        const CString& path = files.GetNext(pos);
        PackStep step = PackOneFile(writer.Get(), path, zipPath, buffer.get(), abortText);
        if (step == PackStep::Abort)
            return false;
        ok = ok && step == PackStep::Ok;
    }
    if (!writer.Close()) {
        AfxMessageBox(FormatText(kTextWriteError, zipPath));
        return false;
    }
    return ok;
}

// ---- unpacking -------------------------------------------------------------

// The current entry's information and its whole name (ZIP names run up to 64 KiB;
// a cut name would extract under a name the archive never held).
bool CurrentEntry(unzFile uf, unz_file_info& info, CString& name)
{
    if (unzGetCurrentFileInfo(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    std::vector<char> buffer(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo(uf, &info, buffer.data(), static_cast<uLong>(buffer.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
        return false;
    name = CString(buffer.data());
    return true;
}

// Walks the central directory once before anything is written; the first name
// that would leave the target folder is returned in `badName`.
bool AllEntryNamesSafe(unzFile uf, CString& badName)
{
    for (int r = unzGoToFirstFile(uf); r == UNZ_OK; r = unzGoToNextFile(uf)) {
        unz_file_info info{};
        CString name;
        if (CurrentEntry(uf, info, name) && IsUnsafeEntryName(name)) {
            badName = name;
            return false;
        }
    }
    return true;
}

CString JoinPath(const char* folder, const CString& name)
{
    CString path(folder);
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '/')
        path += '/';
    return path + name;
}

// A link already in the folder is not followed: the entry would land wherever
// it points. The file is created with the ordinary modes the user's mask leaves.
FilePtr OpenOutputFile(const CString& path)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    FilePtr out(::fdopen(fd, "wb"));
    if (!out)
        ::close(fd);
    return out;
}

FilePtr CreateOutputFile(const char* folder, const CString& path)
{
    FilePtr out = OpenOutputFile(path);
    if (out || errno == ELOOP)
        return out;
    ::mkdir(folder, 0777);  // the folder may not exist yet: one level is made
    return OpenOutputFile(path);
}

bool CopyEntryToFile(unzFile uf, FILE* out, char* buffer)
{
    for (;;) {
        int n = unzReadCurrentFile(uf, buffer, kChunkSize);
        if (n < 0) {
            AfxMessageBox(kTextReadEntry);
            return false;
        }
        if (n == 0)
            return true;
        if (std::fwrite(buffer, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
            AfxMessageBox(kTextWriteExtracted);
            return false;
        }
    }
}

// Stamps the open file itself, so no link swapped in meanwhile is followed.
void SetLastWriteTime(FILE* file, DWORD dosDateTime)
{
    struct timespec times[2] {};
    times[0].tv_nsec = UTIME_OMIT;  // the last-access time stays as it was
    times[1].tv_sec = FromDosDateTime(dosDateTime);
    std::fflush(file);
    ::futimens(fileno(file), times);
}

// Writes the current entry to folder/<base name>. A file that did not come out
// whole (read, write or checksum error) is removed rather than left looking valid.
bool ExtractCurrentEntry(unzFile uf, const char* folder)
{
    unz_file_info info{};
    CString name;
    if (!CurrentEntry(uf, info, name)) {
        AfxMessageBox(kTextFileInfo);
        return false;
    }
    if (IsUnsafeEntryName(name)) {  // checked again in case the archive changed underneath
        AfxMessageBox(FormatText(kTextUnsafeName, name));
        return false;
    }
    if (IsFolderEntry(name))
        return true;  // entries' folders are dropped, so a folder entry has nothing to write
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunkSize]);
    if (!buffer) {
        AfxMessageBox(kTextAllocating);
        return false;
    }
    CString path = JoinPath(folder, EntryBaseName(name));
    if (unzOpenCurrentFile(uf) != UNZ_OK) {
        AfxMessageBox(kTextOpenEntry);
        return false;
    }
    FilePtr out = CreateOutputFile(folder, path);
    if (!out) {
        AfxMessageBox(kTextOpenWriteFile);
        unzCloseCurrentFile(uf);
        return false;
    }
    bool ok = CopyEntryToFile(uf, out.get(), buffer.get());
    if (ok)
        SetLastWriteTime(out.get(), info.dosDate);
    if (std::fclose(out.release()) != 0 && ok) {
        AfxMessageBox(kTextWriteExtracted);
        ok = false;
    }
    if (unzCloseCurrentFile(uf) != UNZ_OK && ok) {  // reports a bad CRC
        AfxMessageBox(kTextCloseEntry);
        ok = false;
    }
    if (!ok) {
        std::remove(path);
        return false;
    }
    return true;
}

// ---- memory forms ----------------------------------------------------------

struct MallocFree {
    void operator()(BYTE* p) const { std::free(p); }
};
using MallocPtr = std::unique_ptr<BYTE, MallocFree>;

// Moves to the first entry that is a file; false when there is none.
bool GoToFirstFileEntry(unzFile uf)
{
    for (int r = unzGoToFirstFile(uf); r == UNZ_OK; r = unzGoToNextFile(uf)) {
        unz_file_info info{};
        CString name;
        if (CurrentEntry(uf, info, name) && !IsFolderEntry(name))
            return true;
    }
    return false;
}

// Inflates the current entry into a malloc'ed buffer attached to `out`. The size
// the directory states is only a first guess: the data may say otherwise, and
// neither may pass the ceiling.
bool ReadCurrentEntry(unzFile uf, CMemFile* out)
{
    unz_file_info info{};
    CString name;
    if (!CurrentEntry(uf, info, name)) {
        AfxMessageBox(kTextFileInfo);
        return false;
    }
    if (info.uncompressed_size > CKSCompress::kMaxUnpackedData) {
        AfxMessageBox(kTextTooLarge);
        return false;
    }
    if (unzOpenCurrentFile(uf) != UNZ_OK) {
        AfxMessageBox(kTextOpenEntry);
        return false;
    }
    size_t capacity = static_cast<size_t>(info.uncompressed_size) + 1;  // one more shows data beyond the size
    MallocPtr buffer(static_cast<BYTE*>(std::malloc(capacity)));
    size_t used = 0;
    const char* failure = buffer ? nullptr : kTextAllocating;
    while (!failure) {
        if (used == capacity) {
            capacity = std::min<size_t>(capacity * 2, CKSCompress::kMaxUnpackedData + 1);
            BYTE* grown = used < capacity ? static_cast<BYTE*>(std::realloc(buffer.get(), capacity)) : nullptr;
            if (!grown) {
                failure = used < capacity ? kTextAllocating : kTextTooLarge;
                break;
            }
            buffer.release();
            buffer.reset(grown);
        }
        const unsigned want = static_cast<unsigned>(std::min<size_t>(capacity - used, kChunkSize));
        const int n = unzReadCurrentFile(uf, buffer.get() + used, want);
        if (n < 0)
            failure = kTextReadEntry;
        else if (n == 0)
            break;
        else
            used += static_cast<size_t>(n);
    }
    if (unzCloseCurrentFile(uf) != UNZ_OK && !failure)  // reports a bad CRC
        failure = kTextCloseEntry;
    if (failure) {
        AfxMessageBox(failure);
        return false;
    }
    out->Attach(used ? buffer.release() : nullptr, static_cast<UINT>(used), 0);
    return true;
}

// An archive in memory: minizip's file calls on a growing buffer, so an archive
// comes out exactly as it would in a file, seeks back included; or on a caller's
// bytes, read where they lie and never written.
class CMemoryArchive {
public:
    CMemoryArchive()
    {
        m_calls.zopen_file = &OpenCall;
        m_calls.zread_file = &ReadCall;
        m_calls.zwrite_file = &WriteCall;
        m_calls.ztell_file = &TellCall;
        m_calls.zseek_file = &SeekCall;
        m_calls.zclose_file = &CloseCall;
        m_calls.zerror_file = &ErrorCall;
        m_calls.opaque = this;
    }
    CMemoryArchive(const BYTE* data, size_t size) : CMemoryArchive()
    {
        m_pView = data;
        m_viewSize = size;
    }
    CMemoryArchive(const CMemoryArchive&) = delete;
    CMemoryArchive& operator=(const CMemoryArchive&) = delete;

    zipFile Create() { return m_pView ? nullptr : zipOpen2("", APPEND_STATUS_CREATE, nullptr, &m_calls); }
    unzFile OpenForReading() { return unzOpen2("", &m_calls); }
    bool Failed() const { return m_failed; }
    // Hands the bytes over in a malloc'ed buffer attached to `out` (growth step 0).
    bool AttachTo(CMemFile* out) const
    {
        const size_t size = m_bytes.size();
        if (size > UINT_MAX)
            return false;
        BYTE* data = size ? static_cast<BYTE*>(std::malloc(size)) : nullptr;
        if (size && !data)
            return false;
        if (size)
            std::memcpy(data, m_bytes.data(), size);
        out->Attach(data, static_cast<UINT>(size), 0);
        return true;
    }

private:
    static CMemoryArchive* Self(voidpf opaque) { return static_cast<CMemoryArchive*>(opaque); }
    static voidpf ZCALLBACK OpenCall(voidpf opaque, const char*, int) { return opaque; }
    const BYTE* Bytes() const { return m_pView ? m_pView : m_bytes.data(); }
    size_t Size() const { return m_pView ? m_viewSize : m_bytes.size(); }
    static uLong ZCALLBACK ReadCall(voidpf opaque, voidpf, void* buf, uLong size)
    {
        CMemoryArchive* self = Self(opaque);
        const size_t n = self->m_pos < self->Size() ? std::min<size_t>(size, self->Size() - self->m_pos) : 0;
        if (n)
            std::memcpy(buf, self->Bytes() + self->m_pos, n);
        self->m_pos += n;
        return static_cast<uLong>(n);
    }
    static uLong ZCALLBACK WriteCall(voidpf opaque, voidpf, const void* buf, uLong size)
    {
        CMemoryArchive* self = Self(opaque);
        if (self->m_pView) {  // a caller's bytes are only read
            self->m_failed = true;
            return 0;
        }
        try {
            if (self->m_pos + size > self->m_bytes.size())
                self->m_bytes.resize(self->m_pos + size);
        } catch (const std::bad_alloc&) {
            self->m_failed = true;
            return 0;
        }
        if (size)
            std::memcpy(self->m_bytes.data() + self->m_pos, buf, size);
        self->m_pos += size;
        return size;
    }
    static long ZCALLBACK TellCall(voidpf opaque, voidpf) { return static_cast<long>(Self(opaque)->m_pos); }
    static long ZCALLBACK SeekCall(voidpf opaque, voidpf, uLong offset, int origin)
    {
        CMemoryArchive* self = Self(opaque);
        size_t base = 0;
        if (origin == ZLIB_FILEFUNC_SEEK_CUR)
            base = self->m_pos;
        else if (origin == ZLIB_FILEFUNC_SEEK_END)
            base = self->Size();
        else if (origin != ZLIB_FILEFUNC_SEEK_SET)
            return -1;
        self->m_pos = base + offset;
        return 0;
    }
    static int ZCALLBACK CloseCall(voidpf, voidpf) { return 0; }
    static int ZCALLBACK ErrorCall(voidpf opaque, voidpf) { return Self(opaque)->m_failed ? 1 : 0; }

    zlib_filefunc_def m_calls{};
    const BYTE* m_pView = nullptr;
    size_t m_viewSize = 0;
    std::vector<BYTE> m_bytes;
    size_t m_pos = 0;
    bool m_failed = false;
};

// The name a block's entry carries. Blocks used to be packed from a scratch file,
// "<temporary folder>/kszip-XXXXXX/~KSCOMP<ticks>.tmp", and the entry kept that
// path; the name keeps its form and length so that an archive's size, which
// decides how a caller stores the block, stays what it was.
CString BlockEntryName()
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::minstd_rand random(std::random_device{}());
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string folder = "kszip-";
    for (int i = 0; i < 6; ++i)
        folder += kLetters[pick(random)];
    const CString tick = CScratchFolder::TickName("~KSCOMP%010u.tmp");
    return StoredEntryName(CString(std::string(CScratchFolder::Root()) + "/" + folder + "/" + tick.GetString()));
}

CZipWriter::CZipWriter(CMemoryArchive& archive) : m_zf(archive.Create()) {}
CUnzReader::CUnzReader(CMemoryArchive& archive) : m_uf(archive.OpenForReading()) {}

// Deflates the block as the single entry of an archive built in memory.
bool PackBlock(const BYTE* data, DWORD size, CMemoryArchive& archive)
{
    CZipWriter writer(archive);
    if (!writer.IsOpen() || !OpenEntry(writer.Get(), BlockEntryName(), ToDosDateTime(std::time(nullptr))))
        return false;
    bool ok = true;
    // Fed in the same chunks as a file, though deflate's output does not depend on them.
    for (DWORD done = 0; ok && done < size;) {
        const unsigned n = static_cast<unsigned>(std::min<DWORD>(size - done, kChunkSize));
        ok = zipWriteInFileInZip(writer.Get(), data + done, n) == ZIP_OK;
        done += n;
    }
    ok = zipCloseFileInZip(writer.Get()) == ZIP_OK && ok;
    return writer.Close() && ok && !archive.Failed();
}

}  // namespace

CKSCompress::~CKSCompress() = default;

int CKSCompress::PackFile(CStringList* files, const char* zipPath)
{
    if (!files || !zipPath)
        return 0;
    CWaitCursor wait;
    CString abortText;
    bool ok = PackList(*files, zipPath, abortText);
    if (!abortText.IsEmpty())
        AfxMessageBox(abortText);
    return ok ? 1 : 0;
}

int CKSCompress::PackFile(const char* file, const char* zipPath)
{
    if (!file)
        return 0;
    CStringList files;
    files.AddTail(file);
    return PackFile(&files, zipPath);
}

int CKSCompress::UnPackFile(const char* zipPath, const char* folder)
{
    if (!folder)
        return 0;
    CUnzReader archive(zipPath);
    if (!archive.IsOpen() && IsEmptyZipFile(zipPath))
        return 1;
    if (!archive.IsOpen()) {
        AfxMessageBox(kTextArchiveNotFound);
        return 0;
    }
    unzFile uf = archive.Get();
    CString badName;
    if (!AllEntryNamesSafe(uf, badName)) {
        AfxMessageBox(FormatText(kTextUnsafeName, badName));
        return 0;
    }
    bool ok = true;
    unz_global_info global{};
    if (unzGetGlobalInfo(uf, &global) != UNZ_OK) {
        AfxMessageBox(kTextGlobalInfo);
        ok = false;
    }
    int r = unzGoToFirstFile(uf);
    for (; r == UNZ_OK; r = unzGoToNextFile(uf))
        ok = ExtractCurrentEntry(uf, folder) && ok;
    if (r != UNZ_END_OF_LIST_OF_FILE) {
        AfxMessageBox(kTextNextFile);
        ok = false;
    }
    return ok ? 1 : 0;
}

int CKSCompress::GetFilesFromZip(const char* zipPath, CStringList* names)
{
    if (!names)
        return 0;
    CUnzReader archive(zipPath);
    if (!archive.IsOpen() && IsEmptyZipFile(zipPath))
        return 1;
    unz_global_info global{};
    if (!archive.IsOpen() || unzGetGlobalInfo(archive.Get(), &global) != UNZ_OK)
        return 0;
    unzFile uf = archive.Get();
    for (uLong i = 0; i < global.number_entry; ++i) {
        unz_file_info info{};
        CString name;
        if (!CurrentEntry(uf, info, name)) {
            AfxMessageBox(kTextListFileInfo);
            return 0;
        }
        if (!IsFolderEntry(name))  // a folder entry names no file
            names->AddTail(EntryBaseName(name));
        if (i + 1 < global.number_entry && unzGoToNextFile(uf) != UNZ_OK) {
            AfxMessageBox(kTextListNextFile);
            return 0;
        }
    }
    return 1;
}

int CKSCompress::PackData(void* data, DWORD size, CMemFile* out)
{
    if (!out || (!data && size))
        return 0;
    CMemoryArchive archive;
    if (!PackBlock(static_cast<const BYTE*>(data), size, archive) || !archive.AttachTo(out)) {
        AfxMessageBox(kTextOutOfMemory);
        return 0;
    }
    return 1;
}

int CKSCompress::UnPackData(void* data, DWORD size, CMemFile* out)
{
    if (!out || (!data && size))
        return 0;
    const auto* bytes = static_cast<const BYTE*>(data);
    CMemoryArchive memory(bytes, size);
    CUnzReader archive(memory);
    if (!archive.IsOpen()) {
        if (IsEmptyZipBytes(bytes, size))
            AfxMessageBox(kTextNoEntries);
        return 0;
    }
    unzFile uf = archive.Get();
    CString badName;
    if (!AllEntryNamesSafe(uf, badName)) {
        AfxMessageBox(FormatText(kTextUnsafeName, badName));
        return 0;
    }
    if (!GoToFirstFileEntry(uf)) {
        AfxMessageBox(kTextNoEntries);
        return 0;
    }
    return ReadCurrentEntry(uf, out) ? 1 : 0;
}
