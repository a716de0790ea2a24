// CKSSymbols and CKSSymbolTable: archive forms, variable sizes and packed symbols.
#include "KSSymbols.h"

#include "ScriptPacking.h"
#include "database/PackPrimitives.h"

#include <climits>

// Keeps a compiled script's symbols by name, sizes their variable space and writes them to the
// archive or the packed script. Each packed symbol starts with its kind byte; a reference kind is
// followed by a record reference, the others by a flags byte and, where they apply, the array
// bound and the text. The table owns its symbols: Add, loading and cleanup delete the ones they
// displace, so a symbol must be allocated with new and belong to one table only.
IMPLEMENT_SERIAL(CKSSymbols, CKSObject, 1)
IMPLEMENT_SERIAL(CKSSymbolTable, CKSObject, 1)

namespace {
// Bits of the flags byte of a packed symbol.
constexpr BYTE kFlagArray = 0x01;
constexpr BYTE kFlagText = 0x02;
constexpr BYTE kFlagAttribute = 0x04;
// A packed text value holds at most this many characters.
constexpr int kMaxPackedText = 80;

// Sets `type` only when it returns true; for other kinds the caller's value stays.
bool IsReferenceKind(DWORD kind, SRecID::EType& type)
{
    switch (kind) {
    case CKSSymbols::eScript:
        type = SRecID::eScript;
        return true;
    case CKSSymbols::ePoint:
        type = SRecID::ePoint;
        return true;
    case CKSSymbols::eScreen:
        type = SRecID::eScreen;
        return true;
    case CKSSymbols::eRecipe:
        type = SRecID::eRecipe;
        return true;
    default:
        return false;
    }
}

int ElementSize(DWORD kind)
{
    switch (kind) {
    case CKSSymbols::eBool:
    case CKSSymbols::eByte:
        return 1;
    case CKSSymbols::eInteger:
        return 2;
    case CKSSymbols::eLong:
    case CKSSymbols::eSingle:
        return 4;
    case CKSSymbols::eString:
        return 82;
    default:
        return 0;
    }
}

// The search resumes behind each replacement, so inserted text is not scanned again. `from` must
// not be empty, or the loop would not end.
void ReplaceAll(CString& text, const char* from, const char* to)
{
    std::string& s = text.str();
    const std::string what(from);
    const std::string with(to);
    for (size_t pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos + with.size()))
        s.replace(pos, what.size(), with);
}
}  // namespace

// ---- CKSSymbols -------------------------------------------------------------------

CKSSymbols::CKSSymbols(const char* name, const char* value)
{
    if (name)
        m_Name = name;
    if (value)
        m_Value = value;
}

int CKSSymbols::GetPackSize() const
{
    const int size = ElementSize(m_Kind);
    // The upper bound is itself a valid index, hence the + 1 below: an eInteger array with bound 9
    // takes 2 * 10 = 20 bytes. A negative bound counts as a single element.
    if (!m_bArray || m_UpperBound < 0)
        return size;
    // A bound near the 32-bit limit must not wrap round to a small size.
    const long long bytes = static_cast<long long>(size) * (static_cast<long long>(m_UpperBound) + 1);
    return bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
}

void CKSSymbols::expand(CString& text)
{
    ReplaceAll(text, "\\r", "\r");
    ReplaceAll(text, "\\f", "\f");
    ReplaceAll(text, "\\n", "\n");
    ReplaceAll(text, "\\t", "\t");
    ReplaceAll(text, "\\\"", "\"");
    // This must come last, since the sequences above all begin with a backslash. Two backslashes
    // followed by n thus become a double quote and a line feed.
    ReplaceAll(text, "\\", "\"");
}

void CKSSymbols::Pack(CKSRecord* owner, CFile& file, PackCallback callback, void* context)
{
    const BYTE kind = static_cast<BYTE>(m_Kind);
    file.Write(&kind, 1);
    SRecID::EType type = SRecID::ePoint;
    if (IsReferenceKind(m_Kind, type)) {
        // A script is referenced by the symbol's own name, the other reference kinds by its value.
        const CString& name = m_Kind == eScript ? m_Name : m_Value;
        PackScriptRef(file, owner, callback, "Symbol table creation", context, name, type);
        return;
    }
    BYTE flags = 0;
    if (m_bArray)
        flags |= kFlagArray;
    if (m_Kind == eText)
        flags |= kFlagText;
    if (m_Attribute)
        flags |= kFlagAttribute;
    file.Write(&flags, 1);
    // The bound is present only when kFlagArray is set, so a reader has to test the flags first.
    if (m_bArray)
        file.Write(&m_UpperBound, sizeof m_UpperBound);
    if (m_Kind != eText)
        return;
    // Working on a copy keeps the escapes in m_Value. Cutting after expansion counts real
    // characters: 85 characters with five \n escapes shrink to 80 and stay whole.
    CString text = m_Value;
    expand(text);
    PackString(file, text.Left(kMaxPackedText));
}

void CKSSymbols::Serialize(CArchive& ar)
{
    CKSObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_bActive << m_Name << m_Value;
        ar << m_Aux1 << m_Attribute << m_Kind << m_bArray << m_UpperBound << m_Aux2 << m_ParamIndex;
        return;
    }
    ar >> m_bActive >> m_Name >> m_Value;
    ar >> m_Aux1 >> m_Attribute >> m_Kind >> m_bArray >> m_UpperBound >> m_Aux2 >> m_ParamIndex;
}

// ---- CKSSymbolTable ---------------------------------------------------------------

void CKSSymbolTable::CleanupTable()
{
    for (const auto& [name, symbol] : m_Table)
        delete symbol;
    m_Table.RemoveAll();
}

void CKSSymbolTable::ShowTable()
{
    for (const auto& [name, symbol] : m_Table)
        static_cast<CKSSymbols*>(symbol)->Show();
}

void CKSSymbolTable::Add(CKSSymbols* symbol)
{
    CObject* old = nullptr;
    // Adding the same symbol again must not delete it, or the table would keep a dangling pointer.
    if (m_Table.Lookup(symbol->m_Name, old) && old != symbol)
        delete old;
    m_Table.SetAt(symbol->m_Name, symbol);
}

CKSSymbols* CKSSymbolTable::Lookup(const char* name) const
{
    CObject* symbol = nullptr;
    return m_Table.Lookup(name, symbol) ? static_cast<CKSSymbols*>(symbol) : nullptr;
}

void CKSSymbolTable::Serialize(CArchive& ar)
{
    CKSObject::Serialize(ar);
    if (ar.IsStoring()) {
        m_Table.Serialize(ar);
        return;
    }
    // The map form, read with a class check so that every entry really is a
    // symbol, and with each symbol owned once however the archive refers to it.
    CleanupTable();
    for (DWORD count = ar.ReadCount(); count--;) {
        CString key;
        ar >> key;
        CObject* symbol = ar.ReadOwnedObject(RUNTIME_CLASS(CKSSymbols));
        // The key has already been read, so skipping a null entry keeps the archive in step; the
        // table then holds fewer entries than the count.
        if (!symbol)
            continue;
        CObject* old = nullptr;
        // For a repeated key the later symbol wins.
        if (m_Table.Lookup(key, old))
            delete old;  // stays taken in the archive, so a later reference to it is refused
        m_Table.SetAt(key, symbol);
    }
}
