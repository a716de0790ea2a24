// What the screen-object tests share: packing an object or record to bytes and
// reading it back, a pack callback that numbers and resolves records by name, the
// panel version statics set for one test, and archive helpers.
#pragma once

#include "records/KSScreenRec.h"
#include "database/PackPrimitives.h"
#include "screenobjects/FunctionKeys.h"
#include "screenobjects/OperationObj.h"
#include "screenobjects/ShapeItems.h"
#include "screenobjects/TextItems.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace screentest {

using Bytes = std::vector<BYTE>;

inline Bytes FileBytes(CMemFile& file)
{
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// Little-endian pieces of expected packed bytes.
inline void Append(Bytes& bytes, std::initializer_list<BYTE> more) { bytes.insert(bytes.end(), more); }
inline void AppendWord(Bytes& bytes, WORD value) { Append(bytes, {BYTE(value), BYTE(value >> 8)}); }
inline void AppendDword(Bytes& bytes, DWORD value)
{
    Append(bytes, {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)});
}
inline void AppendFloat(Bytes& bytes, float value)
{
    DWORD raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    AppendDword(bytes, raw);
}
inline void AppendText(Bytes& bytes, const char* text)
{
    AppendWord(bytes, static_cast<WORD>(std::strlen(text)));
    bytes.insert(bytes.end(), text, text + std::strlen(text));
}

// The length word of a packed operation (bytes 2 to 5).
inline DWORD LengthWord(const Bytes& bytes)
{
    return bytes.size() < 6 ? 0xFFFFFFFF : DWORD(bytes[2]) | DWORD(bytes[3]) << 8 | DWORD(bytes[4]) << 16 | DWORD(bytes[5]) << 24;
}

// A screen of the given panel type, as the owner of the objects under test.
inline std::unique_ptr<CKSScreenRec> Screen(int panelType, const char* name = "Main", const char* panel = "Panel1")
{
    auto screen = std::make_unique<CKSScreenRec>();
    screen->m_TagName = name;
    screen->m_PanelName = panel;
    screen->m_PanelType = panelType;
    return screen;
}

// Numbers records per kind in the order they are first named and resolves numbers
// back to names; keeps every call. Set `unresolved` to answer with nothing.
struct Resolver {
    struct Call {
        std::string caption;
        bool nullCaption;
        std::vector<std::string> keys;
        LONG type;
        DWORD id;
    };

    std::map<std::pair<LONG, std::string>, DWORD> ids;
    std::map<std::pair<LONG, DWORD>, std::string> names;
    std::vector<Call> calls;
    bool unresolved = false;
    // Answers to the point requests of the tag item: device, polled always, data type.
    std::string device = "Dev1";
    DWORD pollAlways = 0;
    DWORD dataType = 5;
    // The script records' parameter types by name; a named script expands its keys.
    std::map<std::string, std::string> scriptParams;

    static void Callback(CKSRecord*, const char* caption, CStringList& keys, SRecID& id, void* context)
    {
        static_cast<Resolver*>(context)->Answer(caption, keys, id);
    }

    void Answer(const char* caption, CStringList& keys, SRecID& id)
    {
        Call call{caption ? caption : "", caption == nullptr, {}, id.m_Type, id.m_Id};
        for (POSITION pos = keys.GetHeadPosition(); pos;)
            call.keys.push_back(keys.GetNext(pos).GetString());
        calls.push_back(call);
        if (unresolved)
            return;
        if (keys.IsEmpty()) {
            auto found = names.find({id.m_Type, id.m_Id});
            if (found != names.end())
                keys.AddTail(found->second.c_str());
            return;
        }
        const std::string name = keys.GetHead().GetString();
        if (id.m_Id == static_cast<DWORD>(-2)) {
            id.m_Id = pollAlways;
            return;
        }
        if (id.m_Id == static_cast<DWORD>(-3)) {
            id.m_Id = dataType;
            return;
        }
        const bool wantsAllKeys = id.m_Id == static_cast<DWORD>(-1);
        id.m_Id = Number(id.m_Type, name);
        if (wantsAllKeys && keys.GetCount() == 2)
            keys.AddTail(device.c_str());
        if (id.m_Type == SRecID::eScript) {
            auto params = scriptParams.find(name);
            if (params != scriptParams.end() && keys.GetCount() == 2)
                keys.AddTail(params->second.c_str());
        }
    }

    DWORD Number(LONG type, const std::string& name)
    {
        auto found = ids.find({type, name});
        if (found != ids.end())
            return found->second;
        DWORD next = 1;
        for (const auto& [key, id] : ids)
            next += key.first == type ? 1 : 0;
        ids[{type, name}] = next;
        names[{type, next}] = name;
        return next;
    }
};

// Packs one operation on behalf of `owner`.
inline Bytes Pack(COperationObj& object, CKSRecord* owner, PackCallback callback = nullptr, void* context = nullptr)
{
    CMemFile file;
    object.Pack(owner, file, callback, context);
    return FileBytes(file);
}

// Reads one operation back as owners do; `unpacked` gets UnPack's result and
// `consumed` the bytes read.
inline std::unique_ptr<COperationObj> UnPack(const Bytes& bytes, CKSRecord* owner, bool& unpacked,
                                             PackCallback callback = nullptr, void* context = nullptr,
                                             ULONGLONG* consumed = nullptr)
{
    Bytes copy = bytes;
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    auto object = COperationObj::UnPackOperationObj(owner, file, callback, context, unpacked);
    if (consumed)
        *consumed = file.GetPosition();
    return object;
}

inline Bytes PackRecord(CKSRecord& record, PackCallback callback = nullptr, void* context = nullptr,
                        SRecID::EType type = SRecID::eScreen)
{
    CMemFile file;
    record.Pack(file, callback, context, type);
    return FileBytes(file);
}

// Returns how many bytes the record left unread.
inline size_t UnPackRecord(const Bytes& bytes, CKSRecord& record, PackCallback callback = nullptr,
                           void* context = nullptr)
{
    Bytes copy = bytes;
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    record.UnPack(file, callback, context);
    return static_cast<size_t>(file.GetLength() - file.GetPosition());
}

// The panel that wrote the files being read, for the length of one test.
class PanelVersionScope {
public:
    PanelVersionScope(DWORD version, EPanelRev revision)
        : m_version(CKSPanelBasedRec::m_dwPanelVersion), m_revision(CKSPanelBasedRec::m_Revision)
    {
        CKSPanelBasedRec::m_dwPanelVersion = version;
        CKSPanelBasedRec::m_Revision = revision;
    }
    ~PanelVersionScope()
    {
        CKSPanelBasedRec::m_dwPanelVersion = m_version;
        CKSPanelBasedRec::m_Revision = m_revision;
    }

private:
    DWORD m_version;
    EPanelRev m_revision;
};

// A panel of the current firmware, which reads every field the packer writes.
constexpr DWORD kCurrentPanelVersion = 30;

// Archives an object with its class (as owners do) and reads it back.
inline Bytes ArchiveObject(const CObject* object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << object;
    }
    return FileBytes(file);
}

// An object's own data without its class, as a record's blob holds it.
inline Bytes SerializeObject(CObject& object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
    }
    return FileBytes(file);
}

// Reads such data back as a record's blob is read: from memory where it lies, the
// archive's map empty.
inline void LoadSerialized(const Bytes& bytes, CObject& object)
{
    Bytes copy = bytes;
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
}

inline std::unique_ptr<CObject> LoadObject(const Bytes& bytes)
{
    Bytes copy = bytes;
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    CObject* object = nullptr;
    ar >> object;
    return std::unique_ptr<CObject>(object);
}

// The archive of an object of `className` whose own data (from the version word
// on) is `body`: the new-class tag, schema 1, the class name, then the body.
inline Bytes ArchiveOf(const char* className, const Bytes& body)
{
    Bytes bytes{0xFF, 0xFF, 0x01, 0x00};
    AppendText(bytes, className);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// What reading damaged data ended in: "file" or "archive" for the class
// library's exceptions (deleted here), "none" when it returned.
template <class F>
std::string ErrorOf(F&& read)
{
    try {
        read();
    } catch (CFileException* e) {
        e->Delete();
        return "file";
    } catch (CArchiveException* e) {
        e->Delete();
        return "archive";
    }
    return "none";
}

inline std::vector<std::string> Lines(const CStringArray& lines)
{
    std::vector<std::string> result;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        result.push_back(lines[i].GetString());
    return result;
}

}  // namespace screentest
