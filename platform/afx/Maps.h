// The class library's maps: the CMap template and its concrete classes. Entries are
// kept sorted by key, so iteration (and therefore every archive, file or listing made
// from a map) never depends on hashing. The archive forms are the class library's:
// a count, then each key followed by its value.
#pragma once

#include "CArchive.h"
#include "CObject.h"
#include "CString.h"
#include "Collections.h"

#include <map>

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
    using Storage = std::map<KEY, VALUE>;
    using Entry = typename Storage::value_type;

public:
    explicit CMap(INT_PTR nBlockSize = 10) {}
    CMap(const CMap& other) : CObject(), m_map(other.m_map) {}
    CMap& operator=(const CMap& other)
    {
        m_map = other.m_map;
        return *this;
    }

    INT_PTR GetCount() const { return static_cast<INT_PTR>(m_map.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    BOOL IsEmpty() const { return m_map.empty(); }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        auto it = m_map.find(KEY(key));
        if (it == m_map.end())
            return FALSE;
        rValue = it->second;
        return TRUE;
    }
    // The value under key, added with its default when missing.
    VALUE& operator[](ARG_KEY key) { return m_map[KEY(key)]; }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { m_map[KEY(key)] = newValue; }
    BOOL RemoveKey(ARG_KEY key) { return m_map.erase(KEY(key)) > 0; }
    void RemoveAll() { m_map.clear(); }

    // Hash tables size themselves here; kept for callers that still ask.
    void InitHashTable(UINT, BOOL = TRUE) {}
    UINT GetHashTableSize() const { return static_cast<UINT>(m_map.size()); }

    // Walks the entries in key order. A position stays valid while other keys are
    // added or removed; removing the key a position points at ends its use.
    POSITION GetStartPosition() const { return m_map.empty() ? nullptr : Pos(&*m_map.begin()); }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        const Entry* entry = reinterpret_cast<const Entry*>(rNextPosition);
        rKey = entry->first;
        rValue = entry->second;
        auto next = m_map.upper_bound(entry->first);
        rNextPosition = next == m_map.end() ? nullptr : Pos(&*next);
    }

    void Serialize(CArchive& ar) override
    {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<DWORD>(m_map.size()));
            for (auto& [key, value] : m_map) {
                SerializeElements(ar, const_cast<KEY*>(&key), 1);
                SerializeElements(ar, &value, 1);
            }
            return;
        }
        RemoveAll();
        for (DWORD nCount = ar.ReadCount(); nCount--;) {
            KEY key{};
            VALUE value{};
            SerializeElements(ar, &key, 1);
            SerializeElements(ar, &value, 1);
            SetAt(key, value);
        }
    }

    // Range-for support, in key order.
    auto begin() const { return m_map.begin(); }
    auto end() const { return m_map.end(); }

private:
    static POSITION Pos(const Entry* entry) { return reinterpret_cast<POSITION>(const_cast<Entry*>(entry)); }

    Storage m_map;
};

// Keys compare byte for byte, as the class library's string maps do.
class CMapStringToOb : public CMap<CString, const char*, CObject*, CObject*> {
    DECLARE_SERIAL(CMapStringToOb)
public:
    explicit CMapStringToOb(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
    // Each value is archived as an object with its run-time class.
    void Serialize(CArchive& ar) override;
};

class CMapStringToString : public CMap<CString, const char*, CString, const char*> {
    DECLARE_SERIAL(CMapStringToString)
public:
    explicit CMapStringToString(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};

class CMapStringToPtr : public CMap<CString, const char*, void*, void*> {
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    explicit CMapStringToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
    void Serialize(CArchive& ar) override { CObject::Serialize(ar); }  // pointers are never archived
};

class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    explicit CMapPtrToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
    void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};

class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
    DECLARE_DYNAMIC(CMapWordToPtr)
public:
    explicit CMapWordToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
    void Serialize(CArchive& ar) override { CObject::Serialize(ar); }
};

class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
    DECLARE_SERIAL(CMapWordToOb)
public:
    explicit CMapWordToOb(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
    // Each key as a WORD, each value as an object with its run-time class.
    void Serialize(CArchive& ar) override;
};
