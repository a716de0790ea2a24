// The packing primitives that every Pack and UnPack uses: the packed string, the
// packed record reference (PackRecID/UnPackRecID, inline so each user compiles
// them in), the long byte block and the text form of an unresolved reference.
#pragma once

#include "KSDBStrings.h"
#include "KSRecord.h"

// WORD byte count, then the bytes, no terminator. A text longer than 65535 bytes
// is cut to 65535 so that the count never wraps round to a shorter text.
void PackString(CFile& file, const CString& text);
// Reads a packed string; zero bytes are dropped. Throws at a short read.
CString UnPackString(CFile& file);

// Count of a long byte block: WORD n below 65535, else WORD 65535 and DWORD n.
void PackLength(CFile& file, DWORD length);
DWORD UnPackLength(CFile& file);
void PackBytes(CFile& file, const BYTE* data, DWORD length);
void UnPackBytes(CFile& file, CByteArray& data);

// "%010u%05u" of id and type: the name of a reference read without a callback.
CString UnresolvedRecIDText(const SRecID& id);

// Reads exactly `count` bytes or throws the end-of-file file exception.
void ReadExact(CFile& file, void* buffer, UINT count);
// Steps over `count` bytes, or throws the end-of-file file exception when fewer
// remain: a damaged length never moves a reader past the end of its data.
void SkipBytes(CFile& file, ULONGLONG count);

// The keys a reference announces: the referenced name, then the owner's panel
// name when the owner belongs to a panel.
inline void ReferenceKeys(CStringList& keys, const CString& name, CKSRecord* owner)
{
    keys.RemoveAll();
    keys.AddTail(name);
    if (auto* panelBased = dynamic_cast<CKSPanelBasedRec*>(owner))
        keys.AddTail(panelBased->m_PanelName);
}

// Asks the callback (when given) to resolve `id` from `keys`, then writes WORD
// type, DWORD id as it left them. `keys` holds what the callback left, for the
// objects that read more than the number from it.
inline void PackRecIDKeys(const char* caption, SRecID& id, CStringList& keys, CKSRecord* owner, CFile& file,
                          PackCallback callback, void* context)
{
    if (callback)
        callback(owner, caption, keys, id, context);
    const WORD type16 = static_cast<WORD>(id.m_Type);
    file.Write(&type16, sizeof type16);
    file.Write(&id.m_Id, sizeof id.m_Id);
}

// Reads the WORD type and DWORD id of a reference.
inline SRecID ReadRecID(CFile& file)
{
    WORD type16 = 0;
    SRecID id{SRecID::ePoint, 0};
    ReadExact(file, &type16, sizeof type16);
    ReadExact(file, &id.m_Id, sizeof id.m_Id);
    id.m_Type = static_cast<SRecID::EType>(type16);
    return id;
}

// The name of a reference just read: the callback's first key (false, name
// unchanged, when it gives none); without a callback the text form of the id.
inline bool ResolveRecID(CString& name, const char* caption, SRecID id, CKSRecord* owner, PackCallback callback,
                         void* context)
{
    if (!callback) {
        name = UnresolvedRecIDText(id);
        return true;
    }
    CStringList keys;
    callback(owner, caption, keys, id, context);
    if (keys.IsEmpty())
        return false;
    name = keys.GetHead();
    return true;
}

// Writes a reference to the record called `name`: WORD type, DWORD id as the
// callback left them (id 0 without a callback).
inline void PackRecID(CString name, UINT captionId, SRecID::EType type, CKSRecord* owner, CFile& file,
                      PackCallback callback, void* context)
{
    SRecID id{type, 0};
    CStringList keys;
    if (!callback) {
        PackRecIDKeys(nullptr, id, keys, owner, file, callback, context);
        return;
    }
    CAfxResourceScope resources(StorvikModule());
    CString caption;
    caption.LoadString(captionId);
    ReferenceKeys(keys, name, owner);
    PackRecIDKeys(caption.GetString(), id, keys, owner, file, callback, context);
}

// Reads a reference; false (name unchanged) when the callback cannot resolve it.
inline bool UnPackRecID(CString& name, UINT captionId, CKSRecord* owner, CFile& file, PackCallback callback,
                        void* context)
{
    const SRecID id = ReadRecID(file);
    if (!callback)
        return ResolveRecID(name, nullptr, id, owner, callback, context);
    CAfxResourceScope resources(StorvikModule());
    CString caption;
    caption.LoadString(captionId);
    return ResolveRecID(name, caption.GetString(), id, owner, callback, context);
}
