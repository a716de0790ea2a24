// CArchive.
#include "CArchive.h"
#include "ArchiveUniqueObjects.h"

#include <algorithm>
#include <iterator>
#include <cstring>

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void*)
    : m_pFile(pFile), m_nMode(nMode), m_nBufSize(static_cast<size_t>(std::max(nBufSize, 128)))
{
    if (pFile)
        m_strFileName = pFile->GetFilePath();
    if (pFile && pFile->IsKindOf(RUNTIME_CLASS(CMemFile)))
        m_pMemFile = static_cast<CMemFile*>(pFile);
}

CArchive::~CArchive()
{
    if (m_bClosed)
        return;
    if (IsStoring() && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Flush();
        } catch (CException* e) {
            e->Delete();
        }
    }
}

void CArchive::Flush()
{
    if (IsStoring()) {
        if (m_nBufPos) {
            size_t n = m_nBufPos;
            m_nBufPos = 0;
            m_pFile->Write(m_buffer.data(), static_cast<UINT>(n));
        }
    } else if (m_nBufPos < m_nBufEnd) {
        // Give back what was read ahead so the file position matches the archive.
        m_pFile->Seek(-static_cast<LONGLONG>(m_nBufEnd - m_nBufPos), CFile::current);
        m_nBufPos = m_nBufEnd = 0;
    }
}

void CArchive::Close()
{
    if (!m_bClosed)
        Flush();
    m_bClosed = true;
}

void CArchive::Restart()
{
    m_nBufPos = m_nBufEnd = 0;
    m_pLoad = nullptr;
    m_bClosed = false;
    m_nObjectSchema = static_cast<UINT>(-1);
    m_nMapCount = 1;
    if (m_nStored) {
        std::fill(m_pStoreSlots, m_pStoreSlots + m_nStoreSlots, StoreSlot{nullptr, 0});
        m_nStored = 0;
    }
    m_loadArray.clear();
    m_nWalked = 0;
    m_nDepth = 0;
    m_pFixedMemory = nullptr;
    m_bSourceKnown = false;
    // Memory that cannot move is taken as the window at once: the first value of the
    // next record then lies in the buffer like every other. Nothing is read from a
    // file of another kind until a value is asked for.
    if (!IsLoading() || !m_pFile)
        return;
    FindSource();
    if (m_pFixedMemory)
        m_pLoad = m_pFixedMemory->TakeRest(m_nBufEnd);
}

void CArchive::Abort()
{
    m_nBufPos = m_nBufEnd = 0;
    m_bClosed = true;
}

void CArchive::FillBuffer()
{
    if (!m_bSourceKnown)
        FindSource();
    m_nBufPos = 0;
    if (m_pFixedMemory) {
        // Memory that cannot move while it is read: the buffer is a window on all
        // of it that is left, and the file's position moves past the window as a
        // read would (Flush gives back what the archive did not take).
        m_pLoad = m_pFixedMemory->TakeRest(m_nBufEnd);
        return;
    }
    if (m_buffer.empty()) {
        // A memory file tells what is left: a short record needs no full buffer.
        size_t size = m_nBufSize;
        if (m_pMemFile) {
            ULONGLONG left = m_pFile->GetLength() - std::min(m_pFile->GetLength(), m_pFile->GetPosition());
            size = std::clamp<size_t>(static_cast<size_t>(std::min<ULONGLONG>(left, m_nBufSize)), 16, m_nBufSize);
        }
        m_buffer.resize(size);
    }
    m_pLoad = m_buffer.data();
    m_nBufEnd = m_pFile->Read(m_buffer.data(), static_cast<UINT>(m_buffer.size()));
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    if (IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
    auto* out = static_cast<BYTE*>(lpBuf);
    size_t done = 0;
    while (done < nMax) {
        if (m_nBufPos == m_nBufEnd) {
            // Large reads bypass the buffer.
            if (nMax - done >= m_nBufSize) {
                // A stream hands over what has arrived; keep reading until
                // the whole run is in or the file has nothing more.
                UINT n = m_pFile->Read(out + done, static_cast<UINT>(nMax - done));
                done += n;
                if (n == 0)
                    break;
                continue;
            }
            FillBuffer();
            if (m_nBufEnd == 0)
                break;
        }
        size_t n = std::min(static_cast<size_t>(nMax) - done, m_nBufEnd - m_nBufPos);
        std::memcpy(out + done, m_pLoad + m_nBufPos, n);
        m_nBufPos += n;
        done += n;
    }
    return static_cast<UINT>(done);
}

void CArchive::ReadExactSlow(void* lpBuf, size_t nCount)
{
    if (Read(lpBuf, static_cast<UINT>(nCount)) != nCount)
        AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    if (IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
    // An empty array hands over no buffer at all; memcpy must not see its null pointer.
    if (nMax == 0)
        return;
    const auto* in = static_cast<const BYTE*>(lpBuf);
    if (m_nBufPos + nMax > m_buffer.size()) {
        Flush();
        if (nMax >= m_nBufSize) {
            m_pFile->Write(in, nMax);
            return;
        }
        if (m_buffer.empty())
            m_buffer.resize(m_nBufSize);
    }
    std::memcpy(m_buffer.data() + m_nBufPos, in, nMax);
    m_nBufPos += nMax;
}

void CArchive::WriteString(const char* lpsz)
{
    if (lpsz)
        Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

BOOL CArchive::ReadString(CString& rString)
{
    std::string line;
    BYTE ch = 0;
    bool any = false;
    while (Read(&ch, 1) == 1) {
        any = true;
        if (ch == '\n')
            break;
        line += static_cast<char>(ch);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    rString = CString(std::move(line));
    return any ? TRUE : FALSE;
}

void CArchive::WriteCount(DWORD dwCount)
{
    if (dwCount < 0xFFFF) {
        *this << static_cast<WORD>(dwCount);
    } else {
        *this << static_cast<WORD>(0xFFFF);
        *this << dwCount;
    }
}

DWORD CArchive::ReadCountSlow()
{
    WORD wCount = 0;
    *this >> wCount;
    if (wCount != 0xFFFF)
        return wCount;
    DWORD dwCount = 0;
    *this >> dwCount;
    return dwCount;
}

void CArchive::CheckCount()
{
    if (m_nMapCount >= nMaxMapCount)
        AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
}

void CArchive::MapObject(const CObject* pOb)
{
    // Only an object takes an index; null is always the null tag.
    if (!pOb)
        return;
    CheckCount();
    if (IsStoring()) {
        MapStored(pOb, m_nMapCount++);
        return;
    }
    // An object mapped by hand belongs to whoever mapped it: no owner may take it.
    MapLoaded(pOb, false);
    m_loadArray.back().owned = true;
}

void CArchive::MapStored(const void* p, DWORD index)
{
    if ((m_nStored + 1) * 2 > m_nStoreSlots)
        GrowStoreTable();
    const size_t mask = m_nStoreSlots - 1;
    for (size_t i = StoreHash(p) & mask;; i = (i + 1) & mask) {
        StoreSlot& slot = m_pStoreSlots[i];
        if (slot.key == p) {
            // Mapped again by hand: later references take the later index.
            slot.index = index;
            return;
        }
        if (!slot.key) {
            slot = {p, index};
            ++m_nStored;
            return;
        }
    }
}

void CArchive::GrowStoreTable()
{
    std::vector<StoreSlot> grown(m_nStoreSlots * 2, StoreSlot{nullptr, 0});
    const size_t mask = grown.size() - 1;
    for (size_t n = 0; n < m_nStoreSlots; ++n) {
        const StoreSlot& old = m_pStoreSlots[n];
        if (!old.key)
            continue;
        size_t i = StoreHash(old.key) & mask;
        while (grown[i].key)
            i = (i + 1) & mask;
        grown[i] = old;
    }
    m_heapStoreSlots = std::move(grown);
    m_pStoreSlots = m_heapStoreSlots.data();
    m_nStoreSlots = m_heapStoreSlots.size();
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    if (pClassRef->m_wSchema == 0xFFFF)
        AfxThrowNotSupportedException();
    if (const DWORD nClassIndex = FindStored(pClassRef)) {
        if (nClassIndex < wBigObjectTag) {
            *this << static_cast<WORD>(wClassTag | nClassIndex);
        } else {
            *this << wBigObjectTag;
            *this << static_cast<DWORD>(dwBigClassTag | nClassIndex);
        }
        return;
    }
    *this << wNewClassTag;
    pClassRef->Store(*this);
    CheckCount();
    MapStored(pClassRef, m_nMapCount++);
}

void CArchive::WriteObject(const CObject* pOb)
{
    if (!pOb) {
        *this << wNullTag;
        return;
    }
    if (const DWORD nObIndex = FindStored(pOb)) {
        if (nObIndex < wBigObjectTag) {
            *this << static_cast<WORD>(nObIndex);
        } else {
            *this << wBigObjectTag;
            *this << nObIndex;
        }
        return;
    }
    // What a reader would refuse is refused here, before any byte of it is written.
    if (m_nDepth >= nMaxObjectDepth)
        AfxThrowArchiveException(CArchiveException::generic, m_strFileName);
    if (m_pRefusedClass && pOb->IsKindOf(m_pRefusedClass))
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    WriteClass(pOb->GetRuntimeClass());
    CheckCount();
    MapStored(pOb, m_nMapCount++);
    struct Nested {
        int& depth;
        explicit Nested(int& d) : depth(d) { ++depth; }
        ~Nested() { --depth; }
    } nested(m_nDepth);
    const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::FindClass(std::string_view name)
{
    const size_t nKnown = m_knownClasses.size();
    for (size_t n = 0, i = m_nNextKnownClass; n < nKnown; ++n, i = i + 1 == nKnown ? 0 : i + 1) {
        const auto& [known, pClass] = m_knownClasses[i];
        if (known.size() == name.size() && std::memcmp(known.data(), name.data(), name.size()) == 0) {
            m_nNextKnownClass = i + 1 == nKnown ? 0 : i + 1;
            return pClass;
        }
    }
    // A name that is not registered is not kept: a module loaded later may bring it.
    CRuntimeClass* pClass = CRuntimeClass::FromName(std::string(name).c_str());
    if (pClass)
        m_knownClasses.emplace_back(name, pClass);
    return pClass;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef)
{
    if (IsStoring())
        WriteClass(pClassRef);
    else
        ReadClass(pClassRef, &m_nObjectSchema);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    WORD wTag = 0;
    DWORD obTag = 0;
    *this >> wTag;
    if (wTag == wBigObjectTag)
        *this >> obTag;
    else
        obTag = (static_cast<DWORD>(wTag & wClassTag) << 16) | (wTag & ~wClassTag);

    if (!(obTag & dwBigClassTag)) {
        if (!pObTag)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        *pObTag = obTag;
        return nullptr;
    }

    CRuntimeClass* pClassRef = nullptr;
    UINT nSchema = 0;
    if (wTag == wNewClassTag) {
        // The blobs of a list name the same classes in the same order, each blob from an
        // empty map: when the schema and name lie in the buffer and the name is that of
        // the known class FindClass tries first, they are taken here without its search.
        if (!m_knownClasses.empty() && m_nBufPos + 2 * sizeof(WORD) <= m_nBufEnd) {
            const auto& [known, pKnown] = m_knownClasses[m_nNextKnownClass];
            WORD wHead[2];
            std::memcpy(wHead, m_pLoad + m_nBufPos, sizeof wHead);
            const size_t nAfter = m_nBufPos + sizeof wHead;
            if (wHead[1] == known.size() && known.size() <= m_nBufEnd - nAfter &&
                std::memcmp(m_pLoad + nAfter, known.data(), known.size()) == 0) {
                m_nBufPos = nAfter + known.size();
                m_nNextKnownClass = m_nNextKnownClass + 1 == m_knownClasses.size() ? 0 : m_nNextKnownClass + 1;
                pClassRef = pKnown;
                nSchema = wHead[0];
            }
        }
        if (!pClassRef)
            pClassRef = CRuntimeClass::Load(*this, &nSchema);
        if (!pClassRef)
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema && !(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
            AfxThrowArchiveException(CArchiveException::badSchema, m_strFileName);
        CheckCount();
        MapLoaded(pClassRef, true);
        m_loadArray.back().schema = nSchema;
    } else {
        DWORD nClassIndex = obTag & ~dwBigClassTag;
        if (nClassIndex == 0 || nClassIndex >= m_loadArray.size() || !m_loadArray[nClassIndex].isClass)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        pClassRef = static_cast<CRuntimeClass*>(const_cast<void*>(m_loadArray[nClassIndex].p));
        nSchema = m_loadArray[nClassIndex].schema;
    }

    if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested))
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    if (pSchema)
        *pSchema = nSchema;
    else
        m_nObjectSchema = nSchema;
    if (pObTag)
        *pObTag = obTag;
    return pClassRef;
}

namespace {
// The archives under a CArchiveUniqueObjects guard on this thread (rarely more than one).
thread_local std::vector<const CArchive*> t_uniqueObjectArchives;
}  // namespace

CArchiveUniqueObjects::CArchiveUniqueObjects(const CArchive& ar) : m_pArchive(&ar)
{
    t_uniqueObjectArchives.push_back(m_pArchive);
}

CArchiveUniqueObjects::~CArchiveUniqueObjects()
{
    auto& list = t_uniqueObjectArchives;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (*it == m_pArchive) {
            list.erase(std::next(it).base());
            break;
        }
    }
}

bool CArchiveUniqueObjects::Covers(const CArchive* ar)
{
    for (const CArchive* guarded : t_uniqueObjectArchives)
        if (guarded == ar)
            return true;
    return false;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    size_t slot = 0;
    return ReadObjectAt(pClassRefRequested, nullptr, slot);
}

CObject* CArchive::ReadOwnedObject(const CRuntimeClass* pClass, const CRuntimeClass* pRefused)
{
    size_t slot = 0;
    CObject* pOb = ReadObjectAt(pClass, pRefused, slot);
    if (!pOb)
        return nullptr;
    if (m_loadArray[slot].owned)
        AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    m_loadArray[slot].owned = true;
    return pOb;
}

CArchive::LoadedEntry& CArchive::ReferredEntry(DWORD obTag)
{
    if (obTag >= m_loadArray.size() || m_loadArray[obTag].isClass)
        AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    if (CArchiveUniqueObjects::Covers(this))
        AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    return m_loadArray[obTag];
}

CObject* CArchive::ReadObjectAt(const CRuntimeClass* pClassRefRequested, const CRuntimeClass* pRefused,
                                size_t& slot)
{
    UINT nSchema = 0;
    DWORD obTag = 0;
    slot = 0;
    CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
    if (!pClassRef) {
        if (obTag == wNullTag)
            return nullptr;
        const LoadedEntry& entry = ReferredEntry(obTag);
        // An object that a walk stepped over was never made: nothing to hand out.
        if (entry.walked)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        auto* pOb = static_cast<CObject*>(const_cast<void*>(entry.p));
        if (pOb && pClassRefRequested && !pOb->IsKindOf(pClassRefRequested))
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        if (pOb && pRefused && pOb->IsKindOf(pRefused))
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        slot = pOb ? obTag : 0;
        return pOb;
    }
    if (pRefused && pClassRef->IsDerivedFrom(pRefused))
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    if (m_nDepth >= nMaxObjectDepth)
        AfxThrowArchiveException(CArchiveException::generic, m_strFileName);

    CObject* pOb = pClassRef->CreateObject();
    if (!pOb)
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    CheckCount();
    MapLoaded(pOb, false);
    slot = m_loadArray.size() - 1;
    UINT nSchemaSave = m_nObjectSchema;
    m_nObjectSchema = nSchema;
    ++m_nDepth;
    try {
        pOb->Serialize(*this);
    } catch (...) {
        // A half-read object is of no use to anyone: free it so that a corrupt
        // archive costs nothing but the exception.
        m_loadArray[slot].p = nullptr;
        delete pOb;
        m_nObjectSchema = nSchemaSave;
        --m_nDepth;
        throw;
    }
    --m_nDepth;
    m_nObjectSchema = nSchemaSave;
    return pOb;
}

const CRuntimeClass* CArchive::WalkOwnedObject(const CRuntimeClass* pClassRefRequested, bool& bNew)
{
    // ReadObjectAt and ReadOwnedObject, refusal for refusal, with a walked entry in the
    // map where they make and map the object.
    bNew = false;
    UINT nSchema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClassRef = nullptr;
    // Most tags of a walked part refer to a class mapped before: ReadClass's test of
    // such a tag, on the word where it lies.
    WORD wTag = 0;
    if (m_nBufPos + sizeof wTag <= m_nBufEnd)
        std::memcpy(&wTag, m_pLoad + m_nBufPos, sizeof wTag);
    const DWORD nClassIndex = wTag & ~wClassTag;
    if ((wTag & wClassTag) && wTag != wNewClassTag && nClassIndex != 0 && nClassIndex < m_loadArray.size() &&
        m_loadArray[nClassIndex].isClass) {
        m_nBufPos += sizeof wTag;
        pClassRef = static_cast<CRuntimeClass*>(const_cast<void*>(m_loadArray[nClassIndex].p));
        nSchema = m_loadArray[nClassIndex].schema;
        if (pClassRefRequested && pClassRef != pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested))
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    } else {
        pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);
    }
    if (!pClassRef) {
        if (obTag == wNullTag)
            return nullptr;
        LoadedEntry& entry = ReferredEntry(obTag);
        if (!entry.p)
            return nullptr;
        const CRuntimeClass* pObClass = entry.walked ? static_cast<const CRuntimeClass*>(entry.p)
                                                     : static_cast<const CObject*>(entry.p)->GetRuntimeClass();
        if (pClassRefRequested && !pObClass->IsDerivedFrom(pClassRefRequested))
            AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
        if (entry.owned)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        // A made object cannot pass to a walked owner: the walk's bytes would have to
        // hand it over when they are read again on their own.
        if (!entry.walked)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
        entry.owned = true;
        return pObClass;
    }
    if (m_nDepth >= nMaxObjectDepth || m_nWalked >= nMaxObjectDepth)
        AfxThrowArchiveException(CArchiveException::generic, m_strFileName);
    if (!pClassRef->m_pfnCreateObject)
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    CheckCount();
    MapLoaded(pClassRef, false);
    m_loadArray.back().walked = true;
    m_walkedObjects[m_nWalked++] = {m_loadArray.size() - 1, m_nObjectSchema};
    m_nObjectSchema = nSchema;
    ++m_nDepth;
    bNew = true;
    return pClassRef;
}

void CArchive::RewindTo(const LoadPoint& point)
{
    m_nBufPos = point.pos;
    m_loadArray.resize(point.mapSize);
    m_nMapCount = point.mapCount;
    m_nDepth = point.depth;
    m_nWalked = 0;
}

void CArchive::WriteMapped(const void* lpBuf, UINT nCount, DWORD nMapEntries)
{
    Write(lpBuf, nCount);
    m_nMapCount += nMapEntries;
    CheckCount();
}

void CArchive::DeleteUntakenObjects(size_t mark)
{
    for (size_t slot = std::max<size_t>(mark, 1); slot < m_loadArray.size(); ++slot) {
        LoadedEntry& entry = m_loadArray[slot];
        if (entry.isClass || entry.owned || !entry.p || entry.walked)
            continue;
        // A later back-reference to it reads as a freed object does: null.
        delete static_cast<CObject*>(const_cast<void*>(entry.p));
        entry.p = nullptr;
    }
}

UINT CArchive::GetObjectSchema()
{
    UINT nResult = m_nObjectSchema;
    m_nObjectSchema = static_cast<UINT>(-1);
    return nResult;
}

// ---- strings and object operators ---------------------------------------

void AfxWriteStringLength(CArchive& ar, size_t nLength)
{
    if (nLength < 255) {
        ar << static_cast<BYTE>(nLength);
    } else if (nLength < 0xFFFE) {
        ar << static_cast<BYTE>(0xFF);
        ar << static_cast<WORD>(nLength);
    } else {
        ar << static_cast<BYTE>(0xFF);
        ar << static_cast<WORD>(0xFFFF);
        ar << static_cast<DWORD>(nLength);
    }
}

size_t AfxReadStringLength(CArchive& ar)
{
    BYTE bLen = 0;
    ar >> bLen;
    if (bLen < 0xFF)
        return bLen;
    WORD wLen = 0;
    ar >> wLen;
    if (wLen == 0xFFFE)  // marks a Unicode string, which this suite never writes
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    if (wLen < 0xFFFF)
        return wLen;
    DWORD dwLen = 0;
    ar >> dwLen;
    return dwLen;
}

CArchive& operator<<(CArchive& ar, const CString& string)
{
    AfxWriteStringLength(ar, static_cast<size_t>(string.GetLength()));
    ar.Write(string.GetString(), static_cast<UINT>(string.GetLength()));
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& string)
{
    size_t nLen = 0;
    if (const char* bytes = ar.TakeShortString(nLen)) {
        string.SetBytes(bytes, nLen);
        return ar;
    }
    nLen = AfxReadStringLength(ar);
    if (const BYTE* bytes = ar.TakeBuffered(nLen)) {
        string.SetBytes(reinterpret_cast<const char*>(bytes), nLen);
        return ar;
    }
    // Grow with what actually arrives, never by the announced length alone.
    constexpr size_t chunk = 64 * 1024;
    std::string text;
    text.reserve(std::min(nLen, chunk));
    while (text.size() < nLen) {
        size_t part = std::min(chunk, nLen - text.size());
        size_t old = text.size();
        text.resize(old + part);
        ar.ReadExact(text.data() + old, part);
    }
    string = CString(std::move(text));
    return ar;
}

CArchive& operator<<(CArchive& ar, const CObject* pOb)
{
    ar.WriteObject(pOb);
    return ar;
}

CArchive& operator>>(CArchive& ar, CObject*& pOb)
{
    pOb = ar.ReadObject(nullptr);
    return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& pOb)
{
    pOb = ar.ReadObject(nullptr);
    return ar;
}
