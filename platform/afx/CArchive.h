// CArchive: the class library's binary archive, byte for byte in the MFC 4.2 forms
// (little-endian values, length-prefixed strings, counts, class and object tags).
// A reader never trusts a length from the stream: short data throws
// CArchiveException::endOfFile before anything larger than what was read is kept.
#pragma once

#include "CException.h"
#include "CFile.h"
#include "CObject.h"
#include "CString.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    // Object and class tags of the archive format.
    static constexpr WORD wNullTag = 0;
    static constexpr WORD wNewClassTag = 0xFFFF;
    static constexpr WORD wClassTag = 0x8000;
    static constexpr DWORD dwBigClassTag = 0x80000000u;
    static constexpr WORD wBigObjectTag = 0x7FFF;
    static constexpr DWORD nMaxMapCount = 0x3FFFFFFE;
    // Objects nest no deeper than this: every record of the suite stays far below,
    // a damaged archive cannot run the stack out while loading, and storing refuses
    // an object nested deeper, which no reader would take.
    static constexpr int nMaxObjectDepth = 32;

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsByteSwapping() const { return FALSE; }
    CFile* GetFile() const { return m_pFile; }
    void Flush();
    void Close();
    void Abort();
    // Loading: starts over from the file's current position as a new archive on
    // it would (no objects or classes of the archive known, open again), for a
    // reader that loads many short archives in turn from one file object. A memory
    // file of fixed size is taken as the window at once; from any other file
    // nothing is read ahead. Classes found by name stay known.
    void Restart();

    // Raw bytes: Read returns what it got (short at the end); Write throws on failure.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    // Reads exactly nCount bytes or throws endOfFile. Bytes that lie whole in the
    // buffer (an array of values in a record's blob) are copied without a call.
    void ReadExact(void* lpBuf, size_t nCount)
    {
        if (nCount != 0 && nCount <= m_nBufEnd - m_nBufPos) {
            std::memcpy(lpBuf, m_pLoad + m_nBufPos, nCount);
            m_nBufPos += nCount;
            return;
        }
        ReadExactSlow(lpBuf, nCount);
    }
    // Loading: the next nCount bytes when they lie whole in the buffer (and are then
    // taken), else nullptr with nothing taken.
    const BYTE* TakeBuffered(size_t nCount)
    {
        if (m_nBufPos + nCount > m_nBufEnd)
            return nullptr;
        const BYTE* p = m_pLoad + m_nBufPos;
        m_nBufPos += nCount;
        return p;
    }

    // Loading: a string of fewer than 255 bytes (its one-byte length and its bytes)
    // when it lies whole in the buffer, and is then taken; else nullptr, nothing taken.
    const char* TakeShortString(size_t& nLength)
    {
        if (m_nBufPos >= m_nBufEnd || m_pLoad[m_nBufPos] == 0xFF)
            return nullptr;
        const size_t n = m_pLoad[m_nBufPos];
        if (n + 1 > m_nBufEnd - m_nBufPos)
            return nullptr;
        nLength = n;
        const char* p = reinterpret_cast<const char*>(m_pLoad + m_nBufPos + 1);
        m_nBufPos += n + 1;
        return p;
    }

    // Text lines (no length prefix), as the class library writes them.
    void WriteString(const char* lpsz);
    BOOL ReadString(CString& rString);

    // Collection counts: WORD, or 0xFFFF followed by a DWORD.
    void WriteCount(DWORD dwCount);
    DWORD ReadCount()
    {
        // Most counts are one WORD that lies in the buffer (never while storing).
        if (m_nBufPos + sizeof(WORD) <= m_nBufEnd) {
            WORD wCount = 0;
            std::memcpy(&wCount, m_pLoad + m_nBufPos, sizeof wCount);
            if (wCount != 0xFFFF) {
                m_nBufPos += sizeof wCount;
                return wCount;
            }
        }
        return ReadCountSlow();
    }

    // Objects with run-time class tags, back-references and the null tag.
    void WriteObject(const CObject* pOb);
    CObject* ReadObject(const CRuntimeClass* pClass);
    // Reads an object for an owner that will delete it: a back-reference to an
    // object that an owner of this archive already took is refused (badIndex), so
    // that no archive can hand one object to two owners. A class derived from
    // pRefused is refused before anything of it is made. Null stays null.
    CObject* ReadOwnedObject(const CRuntimeClass* pClass, const CRuntimeClass* pRefused = nullptr);
    // Loading: where the objects read from now on begin in the archive's map, for
    // DeleteUntakenObjects.
    size_t GetLoadMark() const { return m_loadArray.size(); }
    // Loading: deletes each object read since `mark` that no owner took and no failed
    // read freed already: the elements of the class library's collections, which
    // never delete what they hold. For a reader that throws away what it read (a
    // read that failed half-way, or a copy it has taken the state of); every owner
    // of read objects takes them through ReadOwnedObject, so nothing is freed twice.
    void DeleteUntakenObjects(size_t mark);
    // Storing: an object of this class, or of a class derived from it, is refused
    // wherever it nests (CArchiveException::badClass) before any byte of it is
    // written; null refuses nothing. Returns the class refused before.
    const CRuntimeClass* RefuseClass(const CRuntimeClass* pClass)
    {
        const CRuntimeClass* before = m_pRefusedClass;
        m_pRefusedClass = pClass;
        return before;
    }
    void WriteClass(const CRuntimeClass* pClassRef);

    // A walk: a reader that checks a part of a loading archive without making its
    // objects (a record that keeps the part's bytes and builds the objects when asked).
    // An object walked takes its index in the load map as a made one would, kept with
    // its class, so that every tag after it reads and is refused as before.
    //
    // Reads an owned object's tag with every refusal of ReadOwnedObject. A back-reference
    // is taken (owned) and returns its class with bNew false; a new object is entered
    // (depth, schema) and returns its class with bNew true, and the caller walks its
    // fields and then calls LeaveWalkedObject. Null for the null tag.
    const CRuntimeClass* WalkOwnedObject(const CRuntimeClass* pClass, bool& bNew);
    void LeaveWalkedObject()
    {
        const WalkedObject& walked = m_walkedObjects[--m_nWalked];
        --m_nDepth;
        m_nObjectSchema = walked.schemaSave;
        m_loadArray[walked.slot].owned = true;
    }
    // Loading: where the archive stands, to come back to (only where the rest of the
    // source lies in the buffer, a memory file of fixed size: else false).
    struct LoadPoint {
        size_t pos = 0;
        size_t mapSize = 0;
        DWORD mapCount = 0;
        int depth = 0;
    };
    bool GetLoadPoint(LoadPoint& point) const
    {
        if (!m_pFixedMemory || !m_pLoad)
            return false;
        point = {m_nBufPos, m_loadArray.size(), m_nMapCount, m_nDepth};
        return true;
    }
    // The bytes from `point` to the read position, and the map indices they took.
    const BYTE* BytesSince(const LoadPoint& point, size_t& nCount, DWORD& nMapEntries) const
    {
        nCount = m_nBufPos - point.pos;
        nMapEntries = m_nMapCount - point.mapCount;
        return m_pLoad + point.pos;
    }
    void RewindTo(const LoadPoint& point);
    // No object or class mapped yet: bytes archived at the start of an archive's map
    // read back alike here (loading: the map is empty; storing: nothing written yet).
    bool IsMapEmpty() const { return m_nMapCount == 1; }
    // Storing: bytes of an archive part kept as they were read at an empty map, taking
    // the map indices they took then, so that what follows is numbered as it was.
    void WriteMapped(const void* lpBuf, UINT nCount, DWORD nMapEntries);
    // A registered class by the name read from the archive. A class found is kept
    // for the archive's life (also over Restart), so that a reader of many short
    // archives looks each class up by name once.
    CRuntimeClass* FindClass(std::string_view name);
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                             DWORD* pObTag = nullptr);
    void SerializeClass(const CRuntimeClass* pClassRef);
    // The schema of the object being loaded, once; then (UINT)-1.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }
    // Records an object as already archived so that later references point at it.
    void MapObject(const CObject* pOb);

    // Values: int and LONG as 4 bytes, short and WORD as 2, char and BYTE as 1.
    CArchive& operator<<(BYTE by) { return PutRaw(by); }
    CArchive& operator<<(WORD w) { return PutRaw(w); }
    CArchive& operator<<(LONG l) { return PutRaw(l); }
    CArchive& operator<<(DWORD dw) { return PutRaw(dw); }
    CArchive& operator<<(float f) { return PutRaw(f); }
    CArchive& operator<<(double d) { return PutRaw(d); }
    CArchive& operator<<(short w) { return PutRaw(w); }
    CArchive& operator<<(char ch) { return PutRaw(ch); }
    CArchive& operator<<(signed char ch) { return PutRaw(ch); }
    CArchive& operator<<(LONGLONG ll) { return PutRaw(ll); }
    CArchive& operator<<(ULONGLONG ll) { return PutRaw(ll); }
    // `long` is 8 bytes here and 4 on Windows: callers say which they mean.
    CArchive& operator<<(long) = delete;
    CArchive& operator<<(unsigned long) = delete;
    CArchive& operator<<(bool) = delete;

    CArchive& operator>>(BYTE& by) { return GetRaw(by); }
    CArchive& operator>>(WORD& w) { return GetRaw(w); }
    CArchive& operator>>(LONG& l) { return GetRaw(l); }
    CArchive& operator>>(DWORD& dw) { return GetRaw(dw); }
    CArchive& operator>>(float& f) { return GetRaw(f); }
    CArchive& operator>>(double& d) { return GetRaw(d); }
    CArchive& operator>>(short& w) { return GetRaw(w); }
    CArchive& operator>>(char& ch) { return GetRaw(ch); }
    CArchive& operator>>(signed char& ch) { return GetRaw(ch); }
    CArchive& operator>>(LONGLONG& ll) { return GetRaw(ll); }
    CArchive& operator>>(ULONGLONG& ll) { return GetRaw(ll); }
    CArchive& operator>>(long&) = delete;
    CArchive& operator>>(unsigned long&) = delete;
    CArchive& operator>>(bool&) = delete;

    // The document or context that Serialize operations may consult.
    void* m_pDocument = nullptr;
    CString m_strFileName;

private:
    template <class T>
    CArchive& PutRaw(const T& v)
    {
        Write(&v, sizeof v);
        return *this;
    }
    template <class T>
    CArchive& GetRaw(T& v)
    {
        // Most values lie whole in the buffer (never while storing: m_nBufEnd is 0).
        if (m_nBufPos + sizeof v <= m_nBufEnd) {
            std::memcpy(&v, m_pLoad + m_nBufPos, sizeof v);
            m_nBufPos += sizeof v;
            return *this;
        }
        ReadExact(&v, sizeof v);
        return *this;
    }
    void FindSource()
    {
        m_bSourceKnown = true;
        if (m_pMemFile && !m_pMemFile->CanGrow())
            m_pFixedMemory = m_pMemFile;
    }
    void FillBuffer();
    DWORD ReadCountSlow();
    void ReadExactSlow(void* lpBuf, size_t nCount);
    void CheckCount();

    struct LoadedEntry {
        const void* p;
        bool isClass;
        bool owned = false;  // an owner took the object (ReadOwnedObject)
        bool walked = false; // an object walked, not made: p is its class
        UINT schema = 0;     // a class: the schema read with it
    };
    // Loading: records an object or class under the next map index (once per object
    // of a record's archive, so kept inline).
    void MapLoaded(const void* p, bool isClass)
    {
        if (m_loadArray.empty())
            m_loadArray.push_back({nullptr, false});  // index 0 is the null tag
        m_loadArray.push_back({p, isClass});
        ++m_nMapCount;
    }
    // The map entry an object tag refers back to, after the refusals every reader of
    // a back-reference makes (an index out of the map or at a class, any back-reference
    // where objects must be unique).
    LoadedEntry& ReferredEntry(DWORD obTag);
    // Reads an object; `slot` is its index in the load map (0 for null).
    CObject* ReadObjectAt(const CRuntimeClass* pClassRefRequested, const CRuntimeClass* pRefused, size_t& slot);

    CFile* m_pFile;
    CMemFile* m_pMemFile = nullptr;  // m_pFile when it is a memory file (found once)
    UINT m_nMode;
    size_t m_nBufSize;            // the buffer's size once it is needed
    std::vector<BYTE> m_buffer;   // made on first use: most record archives are short
    // Loading: where the buffered bytes lie, in m_buffer or, for a memory file of fixed
    // size, in the file's own memory (read where they are, never copied).
    const BYTE* m_pLoad = nullptr;
    CMemFile* m_pFixedMemory = nullptr;
    bool m_bSourceKnown = false;  // loading: m_pFixedMemory was looked for
    size_t m_nBufPos = 0;  // next byte to read, or bytes waiting to be written
    size_t m_nBufEnd = 0;  // loading: bytes in the buffer
    bool m_bClosed = false;

    UINT m_nObjectSchema = static_cast<UINT>(-1);
    DWORD m_nMapCount = 1;
    // Storing: object or class -> map index, open addressing with linear probing over a
    // table of a power-of-two size, at most half full. A record's archive maps a dozen
    // objects and classes: they fit the table kept in the archive itself, where a heap
    // node for each cost more than writing the object. A larger archive moves the table
    // to the heap. Index 0 is the null tag's, never an object's: FindStored answers 0
    // for an object not mapped.
    struct StoreSlot {
        const void* key;
        DWORD index;
    };
    static constexpr size_t nInlineStoreSlots = 32;
    DWORD FindStored(const void* p) const
    {
        const size_t mask = m_nStoreSlots - 1;
        for (size_t i = StoreHash(p) & mask;; i = (i + 1) & mask) {
            const StoreSlot& slot = m_pStoreSlots[i];
            if (slot.key == p)
                return slot.index;
            if (!slot.key)
                return 0;
        }
    }
    void MapStored(const void* p, DWORD index);
    void GrowStoreTable();
    static size_t StoreHash(const void* p)
    {
        // Fibonacci hashing: objects lie at multiples of their alignment, the high
        // bits of the product spread them.
        const auto v = static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p));
        return static_cast<size_t>((v * 0x9E3779B97F4A7C15ull) >> 32);
    }
    StoreSlot m_inlineStoreSlots[nInlineStoreSlots] = {};
    std::vector<StoreSlot> m_heapStoreSlots;
    StoreSlot* m_pStoreSlots = m_inlineStoreSlots;
    size_t m_nStoreSlots = nInlineStoreSlots;
    size_t m_nStored = 0;
    std::vector<LoadedEntry> m_loadArray;               // loading: index -> object or class (0: null)
    // Loading: the classes found by name so far, kept over Restart (few: one per class
    // the archives name).
    std::vector<std::pair<std::string, CRuntimeClass*>> m_knownClasses;
    // The known class looked at first: the one after the class found last. The blobs of
    // a list name their classes in the same order, so a name is mostly compared once.
    size_t m_nNextKnownClass = 0;
    int m_nDepth = 0;                                   // objects being read or written, nested
    // Loading: the objects a walk is in, each its map slot and the schema before it
    // (no more than the objects' depth allows, so kept in place).
    struct WalkedObject {
        size_t slot;
        UINT schemaSave;
    };
    WalkedObject m_walkedObjects[nMaxObjectDepth];
    int m_nWalked = 0;
    const CRuntimeClass* m_pRefusedClass = nullptr;     // storing: see RefuseClass
};

CArchive& operator<<(CArchive& ar, const CString& string);
CArchive& operator>>(CArchive& ar, CString& string);
CArchive& operator<<(CArchive& ar, const CObject* pOb);
CArchive& operator>>(CArchive& ar, CObject*& pOb);
CArchive& operator>>(CArchive& ar, const CObject*& pOb);

// The byte count of the string length prefix, as written before the bytes.
void AfxWriteStringLength(CArchive& ar, size_t nLength);
size_t AfxReadStringLength(CArchive& ar);
