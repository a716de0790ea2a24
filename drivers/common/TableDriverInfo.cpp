// The fixed-table drivers' common behaviour.
#include "TableDriverInfo.h"

#include "toolmere/StringResources.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

// Builds the current model's tables from a driver's fixed rows and traces written addresses back
// to those rows by prefix. Construction has two stages: this constructor copies the form and loads
// the texts, then the driver's own constructor calls Start, whose virtual calls can by then reach
// the driver's overrides. The model index in m_DeviceProperties decides which rows count as
// current. Packing runs an address through the base's check, finds its row by table name and emits
// the row's code with the offset. A property object, when given to Start, is saved and restored
// along with the base's settings.
CTableDriverInfo::CTableDriverInfo(const SDriverForm& form)
    : m_Form(form), m_strTooShort(DriverText(form.tooShort)), m_strNotValid(DriverText(form.notValid))
{
    for (const SDriverTable& row : m_Form.tables) {
        for (UINT id : {row.name, row.description}) {
            if (!m_Texts.contains(id))
                m_Texts[id] = DriverText(id);
        }
    }
}

void CTableDriverInfo::Start(CKSProperties* protocolProperties)
{
    // Model numbers start at 1 but name ids start at firstModel, so model 1 takes the id
    // firstModel itself. The index must be set before TableInfo, which picks the rows by model.
    if (m_Form.modelCount > 0 && m_Form.startOnFirstModel) {
        m_DeviceProperties.m_nModelIndex = 1;
        m_DeviceProperties.m_strModelName = DriverText(m_Form.firstModel);
    }
    DeviceAddressInfo();
    TableInfo();
    if (m_Form.warningsAtStart)
        ModelChangeWarnings();
    m_pProtocolProperties = protocolProperties;
    if (m_pProtocolProperties)
        m_DevicePropertySheet.AddPage(m_pProtocolProperties->CreatePage());
}

void CTableDriverInfo::EnumeratePLCModels(CStringArray& models)
{
    for (int i = 0; i < m_Form.modelCount; ++i)
        models.Add(DriverText(m_Form.firstModel + static_cast<UINT>(i)));
}

void CTableDriverInfo::DeviceAddressInfo()
{
    if (!m_Form.deviceAddress)
        return;
    const SDeviceAddressForm& d = *m_Form.deviceAddress;
    m_DeviceAddress = CKSLocation(TableOffsetRange{d.first, d.last}, KSLocationDescriptor{1, d.radix, d.digits, d.shortest});
}

void CTableDriverInfo::TableInfo()
{
    // AppendTables only adds, so without this a second call, as after a failed unpack, would list
    // the tables twice.
    DestroyTableDefinitions();
    AppendTables(GetPLCModelIndex());
}

// A table of every model stands whatever the index; the others only for a model
// of the mask.
bool CTableDriverInfo::ModelHas(const SDriverTable& row, int model)
{
    if (row.models == kAllModels)
        return true;
    // The range test comes first because shifting a 32-bit value by a negative count or by 32 and
    // more is undefined. ModelsOf({1, 3}) gives 2 + 8 = 10: model 3 tests 8 and has the table,
    // model 2 tests 4 and lacks it.
    return model >= 0 && model < 32 && (row.models & (1u << model)) != 0;
}

void CTableDriverInfo::AppendTables(int model)
{
    for (const SDriverTable& row : m_Form.tables) {
        if (!ModelHas(row, model))
            continue;
        CTableDefinition* table = AddTable(Text(row.name), Text(row.description), TableOffsetRange{row.first, row.last},
                                           KSLocationDescriptor{1, row.radix, row.digits, row.shortest});
        table->m_eBaseUnit = row.unit;
        table->m_nMaxBlockSize = row.maxBlock;
        table->m_bReadOnly = row.readOnly ? 1 : 0;
        table->m_bWriteOnly = row.writeOnly ? 1 : 0;
        table->m_strBitOffsetDelimiter = row.bitDelimiter;
        ForEachRange(row.readOnlyRanges, [table](LONG first, LONG last) { table->AddReadOnlyRange(first, last); });
        ForEachRange(row.excludedRanges, [table](LONG first, LONG last) { table->AddExcludedRange(first, last); });
    }
}

const CString& CTableDriverInfo::Text(UINT id) const
{
    // Static, so that the reference returned for an unknown id stays valid after the call.
    static const CString kNone;
    auto it = m_Texts.find(id);
    return it == m_Texts.end() ? kNone : it->second;
}

bool CTableDriverInfo::CurrentModelHas(const SDriverTable& row) const
{
    return ModelHas(row, m_DeviceProperties.m_nModelIndex);
}

const SDriverTable* CTableDriverInfo::RowOf(const CString& table) const
{
    // Holds the first row of that name from another model, used only when the loop meets none of
    // the current model.
    const SDriverTable* any = nullptr;
    for (const SDriverTable& row : m_Form.tables) {
        if (Text(row.name) != table)
            continue;
        if (CurrentModelHas(row))
            return &row;
        if (!any)
            any = &row;
    }
    return any;
}

const SDriverTable* CTableDriverInfo::RowOfPrefix(const CString& prefix) const
{
    for (const SDriverTable& row : m_Form.tables) {
        if (CurrentModelHas(row) && prefix == row.prefix)
            return &row;
    }
    return nullptr;
}

CString CTableDriverInfo::TablePrefix(const CString& table)
{
    const SDriverTable* row = RowOf(table);
    return row ? CString(row->prefix) : CString();
}

int CTableDriverInfo::ShortestPrefix() const
{
    // Zero means no length seen yet. Rows of all models count, so the length does not change with
    // the model, and the final max keeps it at 1 even without rows.
    int shortest = 0;
    for (const SDriverTable& row : m_Form.tables) {
        const int n = static_cast<int>(std::char_traits<char>::length(row.prefix));
        if (shortest == 0 || n < shortest)
            shortest = n;
    }
    return std::max(shortest, 1);
}

bool CTableDriverInfo::GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error)
{
    const CString text = address ? *address : CString();
    const CString& tooShort = m_strTooShort;
    prefixLength = ShortestPrefix();
    if (text.GetLength() < prefixLength) {
        error.Format(tooShort, prefixLength);
        return false;
    }
    // The letters read so far begin either a prefix of that length or only longer
    // ones, which then need all their letters.
    const CString head = text.Left(prefixLength);
    // With the prefixes "HR" and "STW" the shortest length is 2: "HR00001" is settled here, while
    // the "ST" of "STW0" is no whole prefix and goes on to the search below.
    if (const SDriverTable* row = RowOfAnyModel(head)) {
        table = Text(row->name);
        return true;
    }
    int longer = 0;
    for (const SDriverTable& row : m_Form.tables) {
        const CString prefix(row.prefix);
        // Keeps the shortest of the prefixes that begin with head, here 3 for "STW"; only this one
        // further length is tried.
        if (prefix.Left(prefixLength) == head && (longer == 0 || prefix.GetLength() < longer))
            longer = prefix.GetLength();
    }
    const CString& notValid = m_strNotValid;
    if (longer == 0) {
        error.Format(notValid, head.GetString(), GetModelName().GetString());
        return false;
    }
    prefixLength = longer;
    if (text.GetLength() < prefixLength) {
        error.Format(tooShort, prefixLength);
        return false;
    }
    if (const SDriverTable* row = RowOfAnyModel(text.Left(prefixLength))) {
        table = Text(row->name);
        return true;
    }
    error.Format(notValid, head.GetString(), GetModelName().GetString());
    return false;
}

const SDriverTable* CTableDriverInfo::RowOfAnyModel(const CString& prefix) const
{
    // Letters of another model's table are taken too: the base then refuses that
    // table, as it does every table the current model lacks.
    if (const SDriverTable* row = RowOfPrefix(prefix))
        return row;
    for (const SDriverTable& row : m_Form.tables) {
        if (prefix == row.prefix)
            return &row;
    }
    return nullptr;
}

void CTableDriverInfo::SetWarningMatrix(std::initializer_list<WORD> matrix)
{
    // The matrix needs its full size before it is filled: 3 models take 9 words. The cast makes
    // the multiplication run in INT_PTR.
    m_DeviceProperties.m_ModelWarnings.SetSize(static_cast<INT_PTR>(m_Form.modelCount) * m_Form.modelCount);
    SetModelWarnings(matrix);
}

void CTableDriverInfo::SerializeProperties(CArchive& ar)
{
    // The object comes before the base's data, and since Serialize serves both loading and
    // storing, changing this order would make existing archives unreadable.
    if (m_pProtocolProperties)
        m_pProtocolProperties->Serialize(ar);
    CDriverInfoBase::SerializeProperties(ar);
}

void CTableDriverInfo::AddProperties(CPropertiesArray& properties)
{
    CDriverInfoBase::AddProperties(properties);
    if (m_pProtocolProperties)
        properties.Add(m_pProtocolProperties);
}

bool CTableDriverInfo::DumpToStringList(CStringList& list)
{
    if (!m_pProtocolProperties)
        return CDriverInfoBase::DumpToStringList(list);
    // The object's lines go first, and UpdateFromStringList reads them in the same order. Both
    // return the object's result, though the base runs either way.
    const bool result = m_pProtocolProperties->DumpToStringList(list);
    CDriverInfoBase::DumpToStringList(list);
    return result;
}

bool CTableDriverInfo::UpdateFromStringList(CStringList* list)
{
    if (!m_pProtocolProperties)
        return CDriverInfoBase::UpdateFromStringList(list);
    const bool result = m_pProtocolProperties->UpdateFromStringList(list);
    CDriverInfoBase::UpdateFromStringList(list);
    return result;
}

bool CTableDriverInfo::UnPackProperties(CByteArray* bytes)
{
    if (!m_pProtocolProperties)
        return CDriverInfoBase::UnPackProperties(bytes);
    // The object's own string list is a copy that restores every member.
    CStringList kept;
    // Must be taken before the base starts unpacking, which may overwrite the object partway.
    m_pProtocolProperties->DumpToStringList(kept);
    if (CDriverInfoBase::UnPackProperties(bytes))
        return true;
    // The base rebuilt the tables while the object still held what it half read;
    // drivers whose tables come from the object need them built again.
    m_pProtocolProperties->UpdateFromStringList(&kept);
    DeviceAddressInfo();
    TableInfo();
    return false;
}

bool CTableDriverInfo::PackCheckedAddress(const char* address, CByteArray& bytes)
{
    CKSLocation offset;
    CString table;
    CString text(address ? address : "");
    CString error;
    // Bytes is not touched until both the address and its row are found, so a refusal leaves the
    // caller's array unchanged.
    if (!GetOffsetFromRemoteAddress(offset, table, &text, error))
        return false;
    const SDriverTable* row = RowOf(table);
    if (!row)
        return false;
    CString written;
    offset.Format(written);
    // A written offset of "0300" becomes 300, or 0x012C, and packs as code, 0x2C, 0x01. The digits
    // count as decimal whatever the table's radix, so "17" packs as 17 in an octal table too.
    PackCodeAndValue(bytes, row->code, DecimalAt(written, 0));
    return true;
}

void CTableDriverInfo::CompressAddress(const char* address, CByteArray& bytes, int) { PackCheckedAddress(address, bytes); }

void CTableDriverInfo::PackCodeAndValue(CByteArray& bytes, BYTE code, long value)
{
    bytes.SetSize(3);
    bytes[0] = code;
    bytes[1] = static_cast<BYTE>(value & 0xFF);
    // Only the low 16 bits travel: 65541 would pack as 5.
    bytes[2] = static_cast<BYTE>((value >> 8) & 0xFF);
}

BYTE CTableDriverInfo::CodeOfPrefix(const CString& text, int length, BYTE otherwise) const
{
    CString prefix = text.Left(length);
    prefix.MakeUpper();
    // Left returns fewer characters when the text is short; the length test then gives otherwise
    // instead of matching a shorter prefix.
    const SDriverTable* row = prefix.GetLength() == length ? RowOfPrefix(prefix) : nullptr;
    return row ? row->code : otherwise;
}

long DecimalAt(const CString& text, int from, int count)
{
    if (from >= text.GetLength())
        return 0;
    CString digits = count < 0 ? text.Mid(from) : text.Mid(from, count);
    errno = 0;
    // Base 10 is fixed, so leading zeros do not mean octal: "D012" read from 1 gives 12.
    return std::strtol(digits.GetString(), nullptr, 10);
}
