// What the script tests share: the bytes of a memory file, and a pack callback
// that records every request and may answer it.
#pragma once

#include "database/KSRecord.h"

#include <functional>
#include <string>
#include <vector>

namespace scripttest {

using Bytes = std::vector<BYTE>;

inline Bytes MemBytes(CMemFile& file) { return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength()); }

inline std::vector<std::string> Texts(const CStringList& list)
{
    std::vector<std::string> texts;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        texts.push_back(list.GetNext(pos).str());
    return texts;
}

// Pass &Requests::Callback with the object as context.
struct Requests {
    struct Request {
        std::string caption;  // "(null)" for a record's own announcement
        std::vector<std::string> keys;
        LONG type;
        DWORD id;
    };
    static void Callback(CKSRecord*, const char* caption, CStringList& keys, SRecID& id, void* context)
    {
        auto* self = static_cast<Requests*>(context);
        self->made.push_back({caption ? caption : "(null)", Texts(keys), id.m_Type, id.m_Id});
        if (self->answer)
            self->answer(caption, keys, id);
    }
    std::vector<Request> made;
    std::function<void(const char* caption, CStringList& keys, SRecID& id)> answer;
};

}  // namespace scripttest
