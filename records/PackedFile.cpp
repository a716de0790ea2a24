// CPackedFile and CIndexFile: writing, reading and trimming the packed record
// files of a panel and their indexes.
#include "PackedFile.h"

#include "database/KSDB.h"
#include "database/KSDBErrors.h"
#include "KSPanelRec.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr DWORD kEntrySize = 8;
constexpr DWORD kFrameHeaderSize = 8;

// The code of a file error that was reported rather than thrown; its text is kept
// for KSDBGetErrCodeMessage.
UINT FileErrorCode(const CFileException& error)
{
    const UINT code = KSDB_FILE_ERROR + static_cast<UINT>(error.m_cause);
    char text[256] = {};
    error.GetErrorMessage(text, sizeof text);
    KSDBStoreErrorText(code, text);
    return code;
}

UINT FileErrorCode(int cause, const char* fileName)
{
    return FileErrorCode(CFileException(cause, -1, fileName));
}

// File and memory errors become status codes; anything else a record throws
// (a packing exception among them) passes through to the caller.
template <class Body>
UINT FileGuard(Body&& body)
{
    try {
        return body();
    } catch (CFileException* e) {
        return KSDBCodeFromException(e);
    } catch (CMemoryException* e) {
        return KSDBCodeFromException(e);
    } catch (std::bad_alloc&) {
        return KSDB_NO_MEMORY;
    }
}

// Puts the file position back however the read ends.
class CPositionRestorer {
public:
    explicit CPositionRestorer(CFile& file) : m_file(file), m_position(file.GetPosition()) {}
    ~CPositionRestorer()
    {
        try {
            m_file.Seek(static_cast<LONGLONG>(m_position), CFile::begin);
        } catch (CException* e) {
            e->Delete();
        }
    }
    CPositionRestorer(const CPositionRestorer&) = delete;
    CPositionRestorer& operator=(const CPositionRestorer&) = delete;

private:
    CFile& m_file;
    ULONGLONG m_position;
};

// A name handed to Open must name a file inside the folder: one leading separator
// is allowed, no further separator, no "." or "..".
bool BareFileName(const char* name, CString& bare)
{
    bare = name ? name : "";
    bare.Replace('\\', '/');
    if (!bare.IsEmpty() && bare[0] == '/')
        bare = bare.Mid(1);
    return !bare.IsEmpty() && bare.Find('/') < 0 && bare != "." && bare != "..";
}

bool MakeFolder(const CString& folder)
{
    if (folder.IsEmpty())
        return true;
    struct stat info {};
    if (stat(folder.GetString(), &info) == 0)
        return S_ISDIR(info.st_mode);
    return mkdir(folder.GetString(), 0777) == 0;
}

}  // namespace

// --------------------------------------------------------------- CAppendFile

BOOL CAppendFile::Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    m_bTracking = false;
    return CFile::Open(lpszFileName, nOpenFlags, pError);
}

UINT CAppendFile::Read(void* lpBuf, UINT nCount)
{
    m_bTracking = false;
    return CFile::Read(lpBuf, nCount);
}

void CAppendFile::Write(const void* lpBuf, UINT nCount)
{
    m_bTracking = false;
    CFile::Write(lpBuf, nCount);
}

ULONGLONG CAppendFile::Seek(LONGLONG lOff, UINT nFrom)
{
    m_bTracking = false;
    return CFile::Seek(lOff, nFrom);
}

ULONGLONG CAppendFile::GetPosition() const
{
    return m_bTracking ? m_ullEnd : CFile::GetPosition();
}

ULONGLONG CAppendFile::GetLength() const
{
    return m_bTracking ? m_ullEnd : CFile::GetLength();
}

void CAppendFile::SetLength(ULONGLONG dwNewLen)
{
    m_bTracking = false;
    CFile::SetLength(dwNewLen);
}

void CAppendFile::Close()
{
    m_bTracking = false;
    CFile::Close();
}

void CAppendFile::Abort()
{
    m_bTracking = false;
    CFile::Abort();
}

void CAppendFile::TrackEnd(ULONGLONG end)
{
    m_bTracking = true;
    m_ullEnd = end;
}

void CAppendFile::Append(const void* data, UINT count)
{
    // A write cut short leaves the end unknown.
    m_bTracking = false;
    CFile::Write(data, count);
    TrackEnd(m_ullEnd + count);
}

// ---------------------------------------------------------------- CIndexFile

UINT CIndexFile::Open(const char* path, bool create, bool readOnly)
{
    CFileException error;
    const UINT flags = readOnly ? modeRead | shareDenyWrite | typeBinary
                                : (create ? modeCreate | modeNoTruncate : 0u) | modeReadWrite | shareDenyWrite | typeBinary;
    if (!CAppendFile::Open(path, flags, &error))
        return FileErrorCode(error);
    return 0;
}

UINT CIndexFile::AddIndex(DWORD id, LONG offset)
{
    // Id 0 has no entry; placing it would grow the index to 4 GB.
    if (id == 0)
        return FileErrorCode(CFileException::badSeek, GetFilePath());
    return FileGuard([&]() -> UINT {
        const ULONGLONG place = static_cast<ULONGLONG>(id - 1) * kEntrySize;
        const DWORD entry[2] = {id, static_cast<DWORD>(offset)};
        // Records mostly come in number order: each entry goes at the end.
        if (IsAtTrackedEnd(place)) {
            Append(entry, sizeof entry);
            return 0;
        }
        const ULONGLONG length = GetLength();
        if (place > length)
            SetLength(place);
        Seek(static_cast<LONGLONG>(place), begin);
        Write(entry, sizeof entry);
        if (place >= length)
            TrackEnd(place + kEntrySize);
        return 0;
    });
}

UINT CIndexFile::GetPos(DWORD id, LONG& offset)
{
    return FileGuard([&]() -> UINT {
        const ULONGLONG place = static_cast<ULONGLONG>(id) * kEntrySize;
        if (id == 0 || place > GetLength())
            return KSDB_NO_RECORD;
        Seek(static_cast<LONGLONG>(place - kEntrySize), begin);
        DWORD entry[2] = {0, 0};
        if (Read(entry, sizeof entry) != sizeof entry)
            AfxThrowFileException(CFileException::endOfFile, -1, GetFilePath());
        // A zero entry lies in a gap of ids that were never added: no record,
        // rather than the first frame that its offset 0 would point at.
        if (entry[0] == 0)
            return KSDB_NO_RECORD;
        offset = static_cast<LONG>(entry[1]);
        return 0;
    });
}

UINT CIndexFile::RemoveLast(DWORD& offset)
{
    return FileGuard([&]() -> UINT {
        const ULONGLONG length = GetLength();
        if (length < kEntrySize)
            return 0;
        Seek(static_cast<LONGLONG>(length - kEntrySize), begin);
        DWORD entry[2] = {0, 0};
        if (Read(entry, sizeof entry) != sizeof entry)
            AfxThrowFileException(CFileException::endOfFile, -1, GetFilePath());
        SetLength(length - kEntrySize);
        offset = entry[1];
        return 0;
    });
}

UINT CIndexFile::CloseFile()
{
    if (!IsOpen())
        return 0;
    return FileGuard([&]() -> UINT {
        Close();
        return 0;
    });
}

LONG CIndexFile::GetNumberOfEntries() const
{
    return static_cast<LONG>(GetSize() / kEntrySize);
}

DWORD CIndexFile::GetSize() const
{
    return IsOpen() ? static_cast<DWORD>(GetLength()) : 0;
}

// --------------------------------------------------------------- CPackedFile

CPackedFile::CPackedFile(EScreenType panelType) : m_eScreenType(panelType) {}

CPackedFile::~CPackedFile()
{
    m_Index.Abort();
    Abort();
}

CString CPackedFile::IndexPathFor(const CString& path)
{
    const int nameStart = path.ReverseFind('/') + 1;
    const int dot = path.ReverseFind('.');
    if (dot < nameStart)
        return path + ".IDX";
    return path.Left(dot) + ".IDX";
}

CString CPackedFile::ExistingPathFor(const CString& path)
{
    struct stat info {};
    if (stat(path.GetString(), &info) == 0)
        return path;
    const int slash = path.ReverseFind('/');
    const CString folder = slash < 0 ? CString(".") : (slash == 0 ? CString("/") : path.Left(slash));
    const CString name = path.Mid(slash + 1);
    DIR* dir = opendir(folder.GetString());
    if (!dir)
        return path;
    CString found = path;
    while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.GetString()) == 0) {
            found = slash < 0 ? CString(entry->d_name) : path.Left(slash + 1) + entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

UINT CPackedFile::Open(const char* folder, const char* name, DWORD flags)
{
    m_dwFlags = flags;
    CString bare;
    if (!BareFileName(name, bare))
        return FileErrorCode(CFileException::badPath, name);
    CString folderPath = folder ? folder : "";
    folderPath.Replace('\\', '/');
    if ((flags & openCreate) && !MakeFolder(folderPath))
        return KSDB_PATH_CREATE_FAILED;
    // Folder and bare name joined by one separator.
    const CString path = folderPath.IsEmpty() || folderPath.Right(1) == "/" ? folderPath + bare : folderPath + "/" + bare;
    const bool create = (flags & openCreate) != 0;
    if (UINT code = OpenPackedFile(create ? path : ExistingPathFor(path)))
        return code;
    if (!(flags & openWithIndex))
        return 0;
    // A packed file read back from a panel may come with "DB0001.idx": the index is
    // found without regard to case, and a missing one is an error, never created.
    const bool readOnly = (flags & openReadOnly) != 0 && !create;
    UINT code = create ? m_Index.Open(IndexPathFor(path))
                       : m_Index.Open(ExistingPathFor(IndexPathFor(path)), false, readOnly);
    // A created packed file starts empty, and so does its index: entries left from
    // an earlier packing would count records that are no longer there and point
    // into frames of other records.
    if (code == 0 && (flags & openCreate))
        code = FileGuard([&]() -> UINT {
            m_Index.SetLength(0);
            m_Index.Seek(0, begin);
            m_Index.StartEmpty();
            return 0;
        });
    if (code) {
        m_Index.Abort();
        Abort();
    }
    return code;
}

UINT CPackedFile::NotOpenCode() const
{
    return FileErrorCode(CFileException::invalidFile, GetFilePath());
}

UINT CPackedFile::OpenPackedFile(const CString& path)
{
    UINT mode = (m_dwFlags & openCreate) ? modeCreate | modeReadWrite | shareDenyWrite | typeBinary
                                         : modeReadWrite | shareExclusive | typeBinary;
    if ((m_dwFlags & openReadOnly) && !(m_dwFlags & openCreate))
        mode = modeRead | shareDenyWrite | typeBinary;
    CFileException error;
    if (!CAppendFile::Open(path, mode, &error))
        return FileErrorCode(error);
    if (m_dwFlags & openCreate)
        TrackEnd(0);  // created empty
    return 0;
}

void CPackedFile::IdCallback(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id, void* context)
{
    auto* self = static_cast<CPackedFile*>(context);
    if (self->m_pCallback)
        self->m_pCallback(record, caption, keys, id, self->m_pContext);
    if (!self->m_bHeaderPending)
        return;
    // The header goes where the record's first byte would, carrying the number
    // the callback gave the record itself. Until the frame is written out, the
    // frame position is its place in the memory frame.
    self->m_lFramePos = static_cast<LONG>(self->m_Frame.GetPosition());
    self->m_FrameHeader = {id.m_Id, 0};
    self->m_Frame.Write(&self->m_FrameHeader, sizeof self->m_FrameHeader);
    self->m_bHeaderPending = false;
}

void CPackedFile::UpdateLength(DWORD length)
{
    m_FrameHeader.length = length;
    const ULONGLONG end = m_Frame.GetPosition();
    m_Frame.Seek(m_lFramePos + 4, begin);
    m_Frame.Write(&length, sizeof length);
    m_Frame.Seek(static_cast<LONGLONG>(end), begin);
}

// Appends what the record packed so far and makes the frame position a file offset.
void CPackedFile::WriteFrame(ULONGLONG start)
{
    if (IsAtTrackedEnd(start)) {
        Append(m_Frame.GetBuffer(), static_cast<UINT>(m_Frame.GetLength()));
    } else {
        Seek(static_cast<LONGLONG>(start), begin);
        Write(m_Frame.GetBuffer(), static_cast<UINT>(m_Frame.GetLength()));
    }
    m_lFramePos = static_cast<LONG>(start + static_cast<ULONGLONG>(m_lFramePos));
}

UINT CPackedFile::AddRec(CKSRecord* record, PackCallback callback, void* context)
{
    if (!IsOpen())
        return NotOpenCode();
    m_pCallback = callback;
    m_pContext = context;
    m_bHeaderPending = true;
    m_lFramePos = 0;
    m_Frame.SetLength(0);
    m_Frame.SeekToBegin();
    return FileGuard([&]() -> UINT {
        const ULONGLONG start = GetPosition();
        DWORD id = 0;
        try {
            id = record->Pack(m_Frame, &CPackedFile::IdCallback, this, SRecID::ePoint);
        } catch (...) {
            WriteFrame(start);  // a begun frame stays in the file, without an index entry
            throw;
        }
        // A record that never announced itself has no frame: nothing is written
        // rather than a body the readers cannot walk.
        if (m_bHeaderPending)
            return FileErrorCode(CFileException::invalidFile, GetFilePath());
        UpdateLength(static_cast<DWORD>(m_Frame.GetLength() - static_cast<ULONGLONG>(m_lFramePos)));
        WriteFrame(start);
        if (!(m_dwFlags & openWithIndex))
            return 0;
        return m_Index.AddIndex(id, m_lFramePos);
    });
}

// Reads the body of the frame whose header was just read and unpacks the record
// from it; the file is left at the frame's end.
void CPackedFile::UnPackBody(CKSRecord* record, PackCallback callback, void* context)
{
    const DWORD size = m_FrameHeader.length - kFrameHeaderSize;
    if (size > GetLength() - GetPosition())
        AfxThrowFileException(CFileException::endOfFile, -1, GetFilePath());
    // The buffer is taken for the time of this record: the callback may read
    // another record of this same file (a screen naming a screen) while the body
    // is being unpacked, and must not reuse the bytes under it.
    std::vector<BYTE> bytes = std::move(m_Body);
    bytes.resize(size ? size : 1);
    if (Read(bytes.data(), size) != size)
        AfxThrowFileException(CFileException::endOfFile, -1, GetFilePath());
    CMemFile body(bytes.data(), size);
    PrepareRecord(record);
    record->UnPack(body, callback, context);
    // A reader that stops short of its frame's end read something else than
    // what was written: the record is damaged, not read.
    if (body.GetPosition() != size)
        AfxThrowFileException(CFileException::invalidFile, -1, GetFilePath());
    m_Body = std::move(bytes);
}

UINT CPackedFile::GetNextRec(LONG& counter, CKSRecord* record, PackCallback callback, void* context)
{
    if (!IsOpen())
        return NotOpenCode();
    return FileGuard([&]() -> UINT {
        if (counter == 0)
            SeekToBegin();
        const ULONGLONG framePos = GetPosition();
        SFrameHeader header{0, 0};
        const UINT got = Read(&header, sizeof header);
        if (got == 0)
            return KSDB_NO_RECORD;
        if (got != sizeof header)
            AfxThrowFileException(CFileException::endOfFile, -1, GetFilePath());
        if (header.length < kFrameHeaderSize)
            AfxThrowFileException(CFileException::invalidFile, -1, GetFilePath());
        m_FrameHeader = header;
        m_lFramePos = static_cast<LONG>(framePos);
        UnPackBody(record, callback, context);
        ++counter;
        return 0;
    });
}

UINT CPackedFile::ReadRec(DWORD id, CKSRecord* record, PackCallback callback, void* context)
{
    if (!IsOpen())
        return NotOpenCode();
    m_pCallback = callback;
    m_pContext = context;
    return FileGuard([&]() -> UINT {
        CPositionRestorer restore(*this);
        const UINT code = (m_dwFlags & openWithIndex) ? SeekToFrame(id) : FindFrame(id);
        if (code)
            return code;
        UnPackBody(record, callback, context);
        return 0;
    });
}

UINT CPackedFile::SeekToFrame(DWORD id)
{
    LONG offset = 0;
    if (UINT code = m_Index.GetPos(id, offset))
        return code;
    Seek(offset, begin);
    SFrameHeader header{0, 0};
    if (Read(&header, sizeof header) != sizeof header)
        AfxThrowFileException(CFileException::endOfFile, -1, GetFilePath());
    if (header.length < kFrameHeaderSize)
        AfxThrowFileException(CFileException::invalidFile, -1, GetFilePath());
    m_FrameHeader = header;
    m_lFramePos = offset;
    return 0;
}

UINT CPackedFile::FindFrame(DWORD id)
{
    const ULONGLONG fileLength = GetLength();
    SeekToBegin();
    for (;;) {
        const ULONGLONG framePos = GetPosition();
        SFrameHeader header{0, 0};
        const UINT got = Read(&header, sizeof header);
        if (got == 0)
            return KSDB_PACKED_NOT_FOUND;
        if (got != sizeof header || framePos + header.length > fileLength)
            AfxThrowFileException(CFileException::endOfFile, -1, GetFilePath());
        // A length below the header's own would make the walk stand still.
        if (header.length < kFrameHeaderSize)
            AfxThrowFileException(CFileException::invalidFile, -1, GetFilePath());
        if (header.id == id) {
            m_FrameHeader = header;
            m_lFramePos = static_cast<LONG>(framePos);
            return 0;
        }
        Seek(static_cast<LONGLONG>(header.length - kFrameHeaderSize), current);
    }
}

void CPackedFile::PrepareRecord(CKSRecord* record)
{
    // A panel record's body depends on its type as much as a panel-based one's:
    // read without it, the start scripts and settings would be skipped unseen.
    if (auto* panelBased = dynamic_cast<CKSPanelBasedRec*>(record)) {
        if (panelBased->m_PanelType == -1)
            panelBased->m_PanelType = static_cast<int>(m_eScreenType);
    } else if (auto* panel = dynamic_cast<CKSPanelRec*>(record)) {
        if (panel->m_PanelType == -1)
            panel->m_PanelType = static_cast<int>(m_eScreenType);
    }
}

UINT CPackedFile::RemoveLast()
{
    // A file never opened has removed nothing: it must not answer as if it had.
    if (!IsOpen())
        return NotOpenCode();
    if (!(m_dwFlags & openWithIndex))
        return 0;
    return FileGuard([&]() -> UINT {
        DWORD offset = static_cast<DWORD>(-1);
        const UINT code = m_Index.RemoveLast(offset);
        if (offset == static_cast<DWORD>(-1) || offset > GetLength())
            return code;
        const ULONGLONG position = GetPosition();
        SetLength(offset);
        if (position > offset)
            Seek(offset, begin);
        return code;
    });
}

UINT CPackedFile::CloseFile()
{
    const UINT code = FileGuard([&]() -> UINT {
        if (CFile::IsOpen())
            Close();
        return 0;
    });
    if (!(m_dwFlags & openWithIndex))
        return code;
    const UINT indexCode = m_Index.CloseFile();
    return code ? code : indexCode;
}

LONG CPackedFile::GetRecordCount() const
{
    if (!(m_dwFlags & openWithIndex))
        return -1;
    return m_Index.GetNumberOfEntries();
}

DWORD CPackedFile::GetIndexSize() const
{
    return m_Index.GetSize();
}

bool CPackedFile::ReadIndexEntries(std::vector<DWORD>& entries, CString& reason)
{
    if (!IsOpen() || !(m_dwFlags & openWithIndex) || !m_Index.IsOpen()) {
        reason = "the file is not open with its index";
        return false;
    }
    const UINT code = FileGuard([&]() -> UINT {
        const ULONGLONG length = m_Index.GetLength();
        if (length % kEntrySize != 0) {
            reason.Format("its index's %llu bytes are no whole number of %lu-byte entries",
                          static_cast<unsigned long long>(length), static_cast<unsigned long>(kEntrySize));
            return 0;
        }
        entries.assign(static_cast<size_t>(length / sizeof(DWORD)), 0);
        m_Index.Seek(0, begin);
        const UINT bytes = static_cast<UINT>(length);
        if (bytes != 0 && m_Index.Read(entries.data(), bytes) != bytes)
            AfxThrowFileException(CFileException::endOfFile, -1, m_Index.GetFilePath());
        return 0;
    });
    if (code != 0) {
        KSDBGetErrCodeMessage(reason, code);
        return false;
    }
    return reason.IsEmpty();
}

LONG CPackedFile::GetIndexedRecordCount()
{
    std::vector<DWORD> entries;
    CString reason;
    if (!ReadIndexEntries(entries, reason))
        return -1;
    LONG count = 0;
    for (size_t i = 0; i < entries.size(); i += 2)
        count += entries[i] != 0 ? 1 : 0;
    return count;
}

bool CPackedFile::IndexAgrees(CString& reason)
{
    reason.Empty();
    std::vector<DWORD> entries;
    if (!ReadIndexEntries(entries, reason))
        return false;
    // Every frame of the file, front to back: its offset and id.
    std::vector<std::pair<ULONGLONG, DWORD>> frames;
    ULONGLONG fileLength = 0;
    const UINT code = FileGuard([&]() -> UINT {
        CPositionRestorer restore(*this);
        const ULONGLONG length = fileLength = GetLength();
        for (ULONGLONG at = 0; at < length;) {
            SFrameHeader header{0, 0};
            Seek(static_cast<LONGLONG>(at), begin);
            if (length - at < kFrameHeaderSize || Read(&header, sizeof header) != sizeof header ||
                header.length < kFrameHeaderSize || header.length > length - at) {
                reason.Format("its record at byte %llu runs past the file's end or has no length",
                              static_cast<unsigned long long>(at));
                return 0;
            }
            frames.emplace_back(at, header.id);
            at += header.length;
        }
        return 0;
    });
    if (code != 0) {
        KSDBGetErrCodeMessage(reason, code);
        return false;
    }
    if (!reason.IsEmpty())
        return false;
    LONG named = 0;
    for (size_t i = 0; i + 1 < entries.size(); i += 2) {
        const DWORD id = entries[i];
        const ULONGLONG offset = entries[i + 1];
        const long number = static_cast<long>(i / 2 + 1);
        if (id == 0)
            continue;  // an id never added
        ++named;
        if (offset + kFrameHeaderSize > fileLength) {
            reason.Format("index entry %ld points past the file's end", number);
            return false;
        }
        const auto frame = std::lower_bound(frames.begin(), frames.end(), std::make_pair(offset, DWORD{0}));
        if (frame == frames.end() || frame->first != offset || frame->second != id ||
            id != static_cast<DWORD>(number)) {
            reason.Format("index entry %ld points at no record of that number", number);
            return false;
        }
    }
    if (static_cast<size_t>(named) != frames.size()) {
        reason.Format("its index names %ld of its %ld records", static_cast<long>(named),
                      static_cast<long>(frames.size()));
        return false;
    }
    return true;
}
