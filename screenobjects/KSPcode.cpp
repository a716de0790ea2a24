// CKSPcode and CKSIntInstr: archive forms and packed instructions.
#include "KSPcode.h"

#include "KSScriptRec.h"
#include "ScriptPacking.h"


// Stores a script's compiled instructions in an archive and writes them as the packed byte stream
// of a script record. CKSScriptRec::Pack resets the shared byte count and current line, then packs
// the list from head to tail. Each instruction adds the bytes it writes to m_PackSum, from which
// later instructions take their offsets and Link finds the start of the stream. Symbols must be
// packed before the instructions, because symbol operands are written as positions in
// SymbolLookUp.
IMPLEMENT_SERIAL(CKSPcode, CKSObject, 1)
IMPLEMENT_SERIAL(CKSIntInstr, CKSPcode, 1)

DWORD CKSPcode::m_PackSum = 0;

namespace {
// The helper flag query: the callback leaves the named script's helper flag in
// the id.
constexpr DWORD kHelperQuery = 0xFFFFFFFC;

// A false result leaves `type` untouched and tells PackOperand that the operand is an inline value
// or a symbol, not a record reference.
bool ReferenceType(DWORD kind, SRecID::EType& type)
{
    switch (kind) {
    case CKSPcode::ePointRef:
        type = SRecID::ePoint;
        return true;
    case CKSPcode::eScriptRef:
        type = SRecID::eScript;
        return true;
    case CKSPcode::eScreenRef:
        type = SRecID::eScreen;
        return true;
    case CKSPcode::eRecipeRef:
        type = SRecID::eRecipe;
        return true;
    default:
        return false;
    }
}

// The index of `name` in the packed symbol order; one past the last when absent.
WORD SymbolIndex(const CString& name)
{
    WORD index = 0;
    // The index advances only when the loop goes on, so a match keeps its own position: with three
    // symbols the second gives 1 and an unknown name gives 3.
    for (POSITION pos = CKSScriptRec::SymbolLookUp.GetHeadPosition(); pos; ++index) {
        if (CKSScriptRec::SymbolLookUp.GetNext(pos) == name)
            break;
    }
    return index;
}
}  // namespace

// ---- CKSPcode ---------------------------------------------------------------------

void CKSPcode::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_Opcode;
    else
        ar >> m_Opcode;
}

void CKSPcode::Pack(CKSRecord*, CFile& file, PackCallback, void*)
{
    WriteValue(file, m_Opcode);
    // The count must grow by exactly the bytes written; a mismatch would shift every later offset
    // and the place where Link writes jump targets.
    m_PackSum += 1;
}

// ---- CKSIntInstr ------------------------------------------------------------------

void CKSIntInstr::Serialize(CArchive& ar)
{
    CKSPcode::Serialize(ar);
    if (ar.IsStoring()) {
        // Every value member is archived whichever one the opcode uses, so the layout is fixed and
        // loading must read in this same order.
        ar << m_ulValue << m_strValue << m_fValue << m_lValue << m_sValue << static_cast<BYTE>(m_bValue ? 1 : 0)
           << m_OperandKind << m_PackOffset;
        return;
    }
    BYTE flag = 0;
    ar >> m_ulValue >> m_strValue >> m_fValue >> m_lValue >> m_sValue >> flag >> m_OperandKind >> m_PackOffset;
    m_bValue = flag != 0;
}

void CKSIntInstr::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    // Taken before the opcode byte is written, so it is the offset of the opcode itself. A jump at
    // offset 10 has its target in bytes 11 to 14, which is why Link writes at offset + 1, and the
    // next instruction starts at 15.
    m_PackOffset = m_PackSum;
    CKSPcode::Pack(owner, file, callback, context);
    CString caption;
    caption.Format("Opcode Linking, Line %d", static_cast<int>(CKSScriptRec::m_CurrentLine));
    if (IsJump(m_Opcode)) {
        // The target's offset is patched in by the script record's Link.
        WriteValue(file, DWORD{0});
        m_PackSum += 4;
    } else if (m_Opcode == eOperand) {
        PackOperand(owner, file, callback, context, caption);
    } else if (m_Opcode == eCallScript) {
        PackScriptCall(owner, file, callback, context, caption);
    } else if (m_Opcode == eLine) {
        WriteValue(file, static_cast<WORD>(m_lValue));
        m_PackSum += 2;
        // Later captions name this line until the next line instruction.
        CKSScriptRec::m_CurrentLine = m_lValue;
    }
}

void CKSIntInstr::PackOperand(CKSRecord* owner, CFile& file, PackCallback callback, void* context,
                              const CString& caption)
{
    WriteValue(file, static_cast<BYTE>(m_OperandKind));
    m_PackSum += 1;
    SRecID::EType type = SRecID::ePoint;
    if (ReferenceType(m_OperandKind, type)) {
        PackScriptRef(file, owner, callback, caption, context, m_strValue, type);
        m_PackSum += 6;
        return;
    }
    switch (m_OperandKind) {
    case eBoolValue:
        WriteValue(file, static_cast<BYTE>(m_bValue ? 1 : 0));
        m_PackSum += 1;
        break;
    case eShortValue:
        WriteValue(file, m_sValue);
        m_PackSum += 2;
        break;
    case eLongValue:
        WriteValue(file, m_lValue);
        m_PackSum += 4;
        break;
    case eFloatValue:
        WriteValue(file, m_fValue);
        m_PackSum += 4;
        break;
    case eSymbol1:
    case eSymbol2:
    case eSymbol3:
        WriteValue(file, SymbolIndex(m_strValue));
        m_PackSum += 2;
        break;
    default:
        break;
    }
}

void CKSIntInstr::PackScriptCall(CKSRecord* owner, CFile& file, PackCallback callback, void* context,
                                 const CString& caption)
{
    SRecID id{SRecID::eScript, 0};
    DWORD helper = 0;
    if (callback) {
        CStringList keys = CKSScriptRec::ScriptCallKeys(m_strValue, owner);
        // The first call only asks for the helper flag; the id is then cleared so that the second
        // call can supply the script's number. Without a callback the number stays 0.
        id.m_Id = kHelperQuery;
        callback(owner, caption, keys, id, context);
        helper = id.m_Id;
        id.m_Id = 0;
        callback(owner, caption, keys, id, context);
    }
    if (helper)
        id.m_Type = SRecID::eHelperScript;
    WriteRecID(file, id);
    m_PackSum += 6;
}

// ---- CKSPcodeList -----------------------------------------------------------------

void CKSPcodeList::DeleteAll()
{
    while (!IsEmpty())
        delete RemoveHead();
}

void CKSPcodeList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CObList::Serialize(ar);
        return;
    }
    // Loading replaces the contents, so the instructions held so far are freed first.
    DeleteAll();
    // Read with a class check so that every entry really is an instruction, and
    // each instruction owned once however the archive refers to it.
    for (DWORD count = ar.ReadCount(); count--;) {
        CObject* instruction = ar.ReadOwnedObject(RUNTIME_CLASS(CKSPcode));
        // Null entries are not added, since packing calls through every pointer in the list.
        if (instruction)
            AddTail(static_cast<CKSPcode*>(instruction));
    }
}
