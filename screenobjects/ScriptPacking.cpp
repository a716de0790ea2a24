// References written by the script record, its symbols and its p-code.
#include "ScriptPacking.h"

#include "KSScriptRec.h"

// Writes references as six bytes, two of type and four of id. PackScriptRef lets the callback set
// the id first, then writes it here.
void WriteRecID(CFile& file, const SRecID& id)
{
    const WORD type = static_cast<WORD>(id.m_Type);
    file.Write(&type, sizeof type);
    file.Write(&id.m_Id, sizeof id.m_Id);
}

void PackScriptRef(CFile& file, CKSRecord* owner, PackCallback callback, const char* caption, void* context,
                   const CString& name, SRecID::EType type)
{
    // Stays at id 0 when there is no callback to fill it in.
    SRecID id{type, 0};
    if (callback) {
        CStringList keys = CKSScriptRec::ScriptCallKeys(name, owner);
        callback(owner, caption, keys, id, context);
    }
    WriteRecID(file, id);
}
