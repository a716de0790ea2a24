// CKSScriptRec: table, archive form and the packed script (text block, symbol
// section and p-code with linked jumps).
#include "KSScriptRec.h"

#include "ScriptPacking.h"
#include "include/PanelInfo.h"
#include "database/KSDBStrings.h"
#include "database/PackPrimitives.h"
#include "zip/KSCompress.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

IMPLEMENT_SERIAL(CKSScriptRec, CKSPanelBasedRec, 1)

STableInfo CKSScriptRec::m_TableInfo;
CStringList CKSScriptRec::SymbolLookUp(10);
LONG CKSScriptRec::m_CurrentLine = 0;

namespace {
const bool kScriptRecRegistered =
    KSRegisterRecordTable(RUNTIME_CLASS(CKSScriptRec), &CKSScriptRec::SGetTableInfo, &CKSScriptRec::SetUpTableInfo);

// A plain text block carries its length in a WORD.
constexpr int kMaxPlainText = 0xFFFF;

// Writes a DWORD placeholder and gives its position.
ULONGLONG WritePlaceholder(CFile& file)
{
    const ULONGLONG position = file.GetPosition();
    WriteValue(file, DWORD{0});
    return position;
}

// Fills the placeholder at `position` with the number of bytes written after it.
void PatchLength(CFile& file, ULONGLONG position)
{
    const ULONGLONG end = file.GetPosition();
    file.Seek(static_cast<LONGLONG>(position), CFile::begin);
    WriteValue(file, static_cast<DWORD>(end - position - sizeof(DWORD)));
    file.Seek(static_cast<LONGLONG>(end), CFile::begin);
}

struct FreeDeleter {
    void operator()(BYTE* p) const { std::free(p); }
};
// The buffer the compressor attached to a memory file; ours to free.
using CompressedBuffer = std::unique_ptr<BYTE, FreeDeleter>;

using NamedSymbol = std::pair<CString, CKSSymbols*>;

// The function's own symbol, then the parameters by position, then the rest in
// table order: the order the panel numbers symbols by.
std::vector<NamedSymbol> PackedSymbolOrder(const CKSSymbolTable& table, const CString& scriptName)
{
    std::vector<NamedSymbol> order;
    std::vector<NamedSymbol> parameters;
    std::vector<NamedSymbol> rest;
    CKSSymbols* own = table.Lookup(scriptName);
    if (own)
        order.emplace_back(scriptName, own);
    for (const auto& [name, object] : table.m_Table) {
        auto* symbol = static_cast<CKSSymbols*>(object);
        if (symbol == own)
            continue;
        (symbol->m_ParamIndex > 0 ? parameters : rest).emplace_back(name, symbol);
    }
    std::stable_sort(parameters.begin(), parameters.end(), [](const NamedSymbol& a, const NamedSymbol& b) {
        return a.second->m_ParamIndex < b.second->m_ParamIndex;
    });
    order.insert(order.end(), parameters.begin(), parameters.end());
    order.insert(order.end(), rest.begin(), rest.end());
    return order;
}
}  // namespace

CKSScriptRec::CKSScriptRec()
    : m_ParamTypes("A"), m_AuxByte(0), m_ErrorCount(0), m_PackPos(0), m_bPackSource(1), m_bHelper(0)
{
    SetCurrentVersion(3);
    AddKeyField();
}

void CKSScriptRec::SetUpTableInfo()
{
    CKSPanelBasedRec::SetUpTableInfo(m_TableInfo);
    m_TableInfo.m_Fields[0].m_lSize = 255;
    AddIndex(m_TableInfo, "PrimaryIndex", TRUE, 0, -1);
    AddField(m_TableInfo, "Parameters", IDS_PARAMETERS, dbText, 255, 0);
}

void CKSScriptRec::UpdateKeyFields(int direction)
{
    CKSPanelBasedRec::UpdateKeyFields(direction);
    if (direction == 0) {
        m_FieldValues[2] = COleVariant(m_ParamTypes, VT_BSTRT);
        return;
    }
    KSKeyValueToText(m_FieldValues[2], m_ParamTypes);
}

void CKSScriptRec::Serialize(CArchive& ar)
{
    CKSPanelBasedRec::Serialize(ar);
    // In the database the parameter types live in their key column.
    const bool blob = ar.GetFile()->IsKindOf(RUNTIME_CLASS(CKSDatabaseFile));
    if (ar.IsStoring()) {
        ar << m_SourceText << m_AuxText << m_AuxByte << m_ErrorCount;
        if (!blob)
            ar << m_ParamTypes;
        ar << m_bHelper;
    } else {
        ar >> m_SourceText >> m_AuxText >> m_AuxByte >> m_ErrorCount;
        if (!blob)
            ar >> m_ParamTypes;
        m_bHelper = 0;
        if (GetLoadedVersion() >= 3)
            ar >> m_bHelper;
    }
    m_PCode.Serialize(ar);
    m_Symbols.Serialize(ar);
}

// ---- packing ----------------------------------------------------------------------

DWORD CKSScriptRec::Pack(CFile& file, PackCallback callback, void* context, SRecID::EType)
{
    const DWORD id = CKSPanelBasedRec::Pack(file, callback, context, SRecID::eScript);
    PackString(file, m_ParamTypes);
    PackString(file, m_AuxText);
    WriteValue(file, m_AuxByte);
    PackTextBlock(file);

    const ULONGLONG compiledPos = WritePlaceholder(file);
    m_PackPos = static_cast<LONG>(compiledPos);
    const ULONGLONG symbolsPos = WritePlaceholder(file);
    SymbolLookUp.RemoveAll();
    if (!m_Symbols.m_Table.IsEmpty())
        PackSymbols(file, callback, context);
    PatchLength(file, symbolsPos);

    m_CurrentLine = 1;
    CKSPcode::m_PackSum = 0;
    WriteValue(file, static_cast<DWORD>(m_PCode.GetCount()));
    for (POSITION pos = m_PCode.GetHeadPosition(); pos;)
        m_PCode.GetNext(pos)->Pack(this, file, callback, context);
    Link(file);
    PatchLength(file, compiledPos);
    return id;
}

void CKSScriptRec::PackTextBlock(CFile& file)
{
    const ULONGLONG blockPos = WritePlaceholder(file);
    if (m_bPackSource)
        ZipPack(file, 0);
    else
        WriteValue(file, static_cast<BYTE>(eNoText));
    PatchLength(file, blockPos);
}

void CKSScriptRec::ZipPack(CFile& file, int force)
{
    const int length = m_SourceText.GetLength();
    CMemFile zipped(1024);
    CKSCompress compress;
    const bool packed = compress.PackData(const_cast<char*>(m_SourceText.GetString()), static_cast<DWORD>(length),
                                          &zipped) != 0;
    if (!packed)
        return;  // the block stays empty; readers know an empty block holds no text
    const UINT zippedLength = static_cast<UINT>(zipped.GetLength());
    CompressedBuffer buffer(zipped.Detach());
    // A text too long for the plain form's WORD count always goes compressed.
    if (force || length >= static_cast<int>(zippedLength) || length > kMaxPlainText) {
        WriteValue(file, static_cast<BYTE>(eZippedText));
        if (zippedLength)
            file.Write(buffer.get(), zippedLength);
        return;
    }
    WriteValue(file, static_cast<BYTE>(ePlainText));
    WriteValue(file, static_cast<WORD>(length));
    file.Write(m_SourceText.GetString(), static_cast<UINT>(length));
}

void CKSScriptRec::ReportVariableSpace(PackCallback callback, void* context)
{
    long long bytes = 0;
    for (const auto& [name, symbol] : m_Symbols.m_Table)
        bytes += static_cast<CKSSymbols*>(symbol)->GetPackSize();
    SPanelInfo panel;
    panel.SetPanelType(static_cast<EScreenType>(m_PanelType));
    const int limit = panel.m_nMaxScriptVariableBytes;
    if (bytes <= limit || !callback)
        return;
    CString format;
    StorvikLoadString(IDS_SCRIPT_VARIABLES_EXCEED, format);
    CString warning;
    warning.Format(format, m_TagName.GetString(), limit);
    CStringList keys;
    SRecID id{SRecID::eScript, 2};
    callback(this, warning, keys, id, context);
}

void CKSScriptRec::PackSymbols(CFile& file, PackCallback callback, void* context)
{
    ReportVariableSpace(callback, context);
    const std::vector<NamedSymbol> order = PackedSymbolOrder(m_Symbols, m_TagName);
    WriteValue(file, static_cast<WORD>(order.size()));
    const ULONGLONG tablePos = file.GetPosition();
    for (size_t i = 0; i < order.size(); ++i)
        WriteValue(file, DWORD{0});
    std::vector<DWORD> offsets;
    offsets.reserve(order.size());
    for (const auto& [name, symbol] : order) {
        offsets.push_back(static_cast<DWORD>(file.GetPosition() - tablePos));
        symbol->Pack(this, file, callback, context);
        SymbolLookUp.AddTail(name);
    }
    const ULONGLONG end = file.GetPosition();
    file.Seek(static_cast<LONGLONG>(tablePos), CFile::begin);
    file.Write(offsets.data(), static_cast<UINT>(offsets.size() * sizeof(DWORD)));
    file.Seek(static_cast<LONGLONG>(end), CFile::begin);
}

void CKSScriptRec::Link(CFile& file)
{
    const ULONGLONG end = file.GetPosition();
    const ULONGLONG streamPos = end - CKSPcode::m_PackSum;
    for (POSITION pos = m_PCode.GetHeadPosition(); pos;) {
        auto* jump = dynamic_cast<CKSIntInstr*>(m_PCode.GetNext(pos));
        if (!jump || !CKSPcode::IsJump(jump->m_Opcode))
            continue;
        const POSITION targetPos = m_PCode.FindIndex(static_cast<INT_PTR>(jump->m_ulValue));
        // Only operand instructions record where they were packed.
        auto* target = targetPos ? dynamic_cast<CKSIntInstr*>(m_PCode.GetAt(targetPos)) : nullptr;
        if (!target)
            continue;
        file.Seek(static_cast<LONGLONG>(streamPos + jump->m_PackOffset + 1), CFile::begin);
        WriteValue(file, target->m_PackOffset);
    }
    file.Seek(static_cast<LONGLONG>(end), CFile::begin);
}

// ---- unpacking --------------------------------------------------------------------

void CKSScriptRec::UnPack(CFile& file, PackCallback callback, void* context)
{
    CKSPanelBasedRec::UnPack(file, callback, context);
    m_ParamTypes = UnPackString(file);
    m_AuxText = UnPackString(file);
    m_AuxByte = ReadValue<BYTE>(file);
    UnPackTextBlock(file);
    SkipBytes(file, ReadValue<DWORD>(file));  // the compiled form: the panel's alone
    m_PCode.DeleteAll();
    m_Symbols.CleanupTable();
    m_ErrorCount = -1;
}

void CKSScriptRec::UnPackTextBlock(CFile& file)
{
    const DWORD length = ReadValue<DWORD>(file);
    if (length > file.GetLength() - file.GetPosition())
        AfxThrowFileException(CFileException::endOfFile);
    // An empty block (the compressor failed) holds not even its form byte.
    if (length == 0)
        return;
    // The block is read on its own, so that no count inside it reaches the bytes
    // after it; whatever the form held, the block ends where its length says.
    std::vector<BYTE> bytes(length);
    ReadExact(file, bytes.data(), length);
    CMemFile block(bytes.data(), length);
    const BYTE form = ReadValue<BYTE>(block);
    if (form == ePlainText)
        m_SourceText = UnPackString(block);
    else if (form == eZippedText)
        ZipUnPack(block, length - 1);
    // Each known form fills its block exactly: bytes left over mean the block is
    // not what its length word says. A form this reader does not know is passed
    // over whole.
    if (form <= eNoText && block.GetPosition() != length)
        AfxThrowFileException(CFileException::invalidFile);
}

void CKSScriptRec::ZipUnPack(CFile& file, DWORD length)
{
    std::vector<BYTE> zipped(length);
    ReadExact(file, zipped.data(), length);
    CMemFile text(1024);
    CKSCompress compress;
    if (!compress.UnPackData(zipped.data(), length, &text))
        return;
    const UINT textLength = static_cast<UINT>(text.GetLength());
    CompressedBuffer buffer(text.Detach());
    m_SourceText = CString(reinterpret_cast<const char*>(buffer.get()), static_cast<int>(textLength));
}
