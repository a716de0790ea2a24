// The packed record files that a panel reads: CPackedFile, a sequence of frames
// (DWORD id, DWORD length, body) one per record, and CIndexFile, its companion
// index of 8-byte entries {DWORD id, LONG frame offset} at (id - 1) * 8.
#pragma once

#include "database/KSRecord.h"
#include "include/PanelInfo.h"

#include <vector>

// A file written front to back. While only appends happen, its end (which is
// also its position) is known here, so that writing a record and measuring the
// file cost no calls for the position or the size. Any other operation hands
// the file back to the system's account of it.
class CAppendFile : public CFile {
public:
    BOOL Open(const char* lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG dwNewLen) override;
    void Close() override;
    void Abort() override;

protected:
    // The file's position is at its end, `end` bytes in.
    void TrackEnd(ULONGLONG end);
    bool IsAtTrackedEnd(ULONGLONG position) const { return m_bTracking && position == m_ullEnd; }
    // Writes at the tracked end (see IsAtTrackedEnd).
    void Append(const void* data, UINT count);

private:
    bool m_bTracking = false;
    ULONGLONG m_ullEnd = 0;
};

// The companion index of a packed record file; every operation positions itself.
class CIndexFile : public CAppendFile {
public:
    // Opens for reading and writing, never truncated; created when missing only
    // with `create`, so that reading never leaves a file behind; or, read-only,
    // only an index that is there, for reading.
    UINT Open(const char* path, bool create = true, bool readOnly = false);
    // Writes {id, offset} at (id - 1) * 8, growing the file with zero entries.
    UINT AddIndex(DWORD id, LONG offset);
    // The frame offset of id; 2000 when id has no entry (id 0, beyond the end, or
    // an entry inside a gap that was never written).
    UINT GetPos(DWORD id, LONG& offset);
    // Drops the last entry and gives its frame offset; offset stays -1 when the
    // index holds no entry.
    UINT RemoveLast(DWORD& offset);
    UINT CloseFile();
    LONG GetNumberOfEntries() const;
    DWORD GetSize() const;
    // The file is empty and positioned at its start.
    void StartEmpty() { TrackEnd(0); }
};

// Writes (flags 3) or reads (flags 2) the packed record file of one record kind.
class CPackedFile : public CAppendFile {
public:
    // openReadOnly (with openWithIndex) reads without ever writing: a missing
    // index is an error instead of a new empty file, as a viewer of a prepared
    // folder must leave the folder as it found it.
    enum : DWORD { openCreate = 1, openWithIndex = 2, openReadOnly = 4 };

    explicit CPackedFile(EScreenType panelType);
    ~CPackedFile() override;

    // The path is folder and name joined; name is a bare file name, optionally
    // behind one leading separator ("\DB0015.zdb").
    UINT Open(const char* folder, const char* name, DWORD flags);
    UINT AddRec(CKSRecord* record, PackCallback callback, void* context);
    UINT GetNextRec(LONG& counter, CKSRecord* record, PackCallback callback, void* context);
    UINT ReadRec(DWORD id, CKSRecord* record, PackCallback callback, void* context);
    UINT RemoveLast();
    UINT CloseFile();
    BOOL IsOpen() const { return CFile::IsOpen(); }
    LONG GetRecordCount() const;
    DWORD GetIndexSize() const;
    CString GetIndexPath() const { return m_Index.GetFilePath(); }

    // A file read back from a panel is read front to back while its references
    // are looked up through the index, so the two must agree: every frame whole
    // and named by its entry, every entry pointing at a frame of its id. False with
    // the disagreement (or the read error) in `reason`. Needs openWithIndex.
    bool IndexAgrees(CString& reason);
    // The index entries that name a record (ids never added leave zero entries,
    // which name none); -1 when the index cannot be read.
    LONG GetIndexedRecordCount();

    // The index path of a packed file: from the file name's last "." on replaced
    // by ".IDX" (".IDX" appended when the name has none).
    static CString IndexPathFor(const CString& path);
    // The file of the folder whose name equals that of `path` without regard to
    // case (file names from a panel may come in either case); `path` itself when it
    // exists or no such file is there.
    static CString ExistingPathFor(const CString& path);

private:
    struct SFrameHeader {
        DWORD id;
        DWORD length;
    };

    static void IdCallback(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id, void* context);
    void UpdateLength(DWORD length);
    void PrepareRecord(CKSRecord* record);
    UINT OpenPackedFile(const CString& path);
    // The code of an operation on a file that is not open (never opened, or its
    // Open failed): a file error, never an exception.
    UINT NotOpenCode() const;
    UINT SeekToFrame(DWORD id);
    // The whole index, two DWORDs an entry; false with the reason when it cannot
    // be read or is no whole number of entries.
    bool ReadIndexEntries(std::vector<DWORD>& entries, CString& reason);
    UINT FindFrame(DWORD id);
    void WriteFrame(ULONGLONG start);
    void UnPackBody(CKSRecord* record, PackCallback callback, void* context);

    CIndexFile m_Index;
    SFrameHeader m_FrameHeader{0, 0};
    LONG m_lFramePos = 0;
    DWORD m_dwFlags = 0;
    EScreenType m_eScreenType;
    PackCallback m_pCallback = nullptr;
    void* m_pContext = nullptr;
    bool m_bHeaderPending = true;
    // A record is packed into memory and written with one call, and its body read
    // with one call, rather than a file call for every field.
    CMemFile m_Frame;
    std::vector<BYTE> m_Body;
};
