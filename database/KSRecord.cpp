// CKSRecord, CKSPanelBasedRec, CKSDatabaseFile, STableInfo and the registry of
// stored record classes.
#include "KSRecord.h"

#include "larkpost/UiServices.h"

#include "KSDBStrings.h"
#include "PackPrimitives.h"

#include <cstring>
#include <vector>

// Keeps a record's key values in step with its members, writes records to archives and packed
// files, and holds the registry through which table descriptions are found. Pack calls the virtual
// UpdateKeyFields(0) first, so the keys of derived classes reach m_FieldValues before their text
// goes to the callback. Descriptions grow by appending: a derived set-up runs its base's first,
// then adds its own fields, and an index is added after the index fields it covers. The lookup by
// class and both order functions work on a fresh, sorted copy of the registry at each call.
IMPLEMENT_DYNAMIC(CKSDatabaseFile, CMemFile)
IMPLEMENT_SERIAL(CKSRecord, CKSObject, 1)
IMPLEMENT_SERIAL(CKSPanelBasedRec, CKSRecord, 1)

CString CKSRecord::m_Version = "1";
EPanelRev CKSPanelBasedRec::m_Revision = eRevA;
DWORD CKSPanelBasedRec::m_dwPanelVersion = 0;

// ---- STableInfo -------------------------------------------------------------------

long STableInfo::GetNumFields(int which) const
{
    if (which == 0)
        return static_cast<long>(m_Fields.GetSize());
    // The two counts can differ: the system record has two key columns, but its primary index
    // covers one, so 0 gives 2 and 1 gives 1.
    for (const auto& index : m_Indexes) {
        if (index.m_bPrimary)
            return index.m_nFields;
    }
    return 0;
}

// The set-up functions append to these arrays, so a second set-up without this call would double
// the columns, captions and indexes.
void STableInfo::Clear()
{
    m_Fields.RemoveAll();
    m_Captions.RemoveAll();
    m_Indexes.RemoveAll();
    m_IndexFields.RemoveAll();
    m_BlobField = CDaoFieldInfo{};
}

// ---- key values -------------------------------------------------------------------

bool KSKeyValueToText(const COleVariant& value, CString& text)
{
    switch (value.vt) {
    case VT_I1:
        text.Format("%d", value.cVal);
        return true;
    case VT_UI1:
        text.Format("%d", value.bVal);
        return true;
    case VT_I2:
        text.Format("%d", value.iVal);
        return true;
    case VT_UI2:
        text.Format("%d", value.uiVal);
        return true;
    case VT_I4:
    case VT_INT:
        text.Format("%d", static_cast<int>(value.lVal));
        return true;
    case VT_UI4:
    case VT_UINT:
        text.Format("%d", static_cast<int>(value.ulVal));
        return true;
    // Reals carry six decimals, so 1.5 becomes "1.500000".
    case VT_R4:
        text.Format("%f", static_cast<double>(value.fltVal));
        return true;
    case VT_R8:
        text.Format("%f", value.dblVal);
        return true;
    case VT_BSTR:
        text = value.GetText();
        return true;
    default:
        return false;
    }
}

// ---- CKSRecord --------------------------------------------------------------------

CKSRecord::CKSRecord(const char* tagName) : CKSObject(1), m_TagName(tagName) {}

void CKSRecord::Serialize(CArchive& ar)
{
    CKSObject::Serialize(ar);
    // The key columns hold the name when the archive is a database blob.
    if (ar.GetFile()->IsKindOf(RUNTIME_CLASS(CKSDatabaseFile)))
        return;
    if (ar.IsStoring())
        ar << m_TagName;
    else
        ar >> m_TagName;
}

void CKSRecord::UpdateKeyFields(int direction)
{
    // Derived overrides call this method before they touch slot 1 and rely on this line to have
    // sized the array for their keys too.
    EnsureKeyValues();
    if (direction == 0) {
        m_FieldValues[0] = COleVariant(m_TagName, VT_BSTRT);
        return;
    }
    m_TagName = m_FieldValues[0].GetText();
}

DWORD CKSRecord::Pack(CFile& file, PackCallback callback, void* context, SRecID::EType type)
{
    UpdateKeyFields(0);
    CStringList keys;
    STableInfo* info = GetTableInfo();
    // Only as many keys as the primary index has fields are handed over, so key columns outside
    // that index stay out of the list.
    long count = info ? info->GetNumFields(1) : 0;
    for (long i = 0; i < count && i < m_FieldValues.GetSize(); ++i) {
        CString text;
        // A value without a text form still adds an empty string, which keeps the later keys at
        // their positions.
        KSKeyValueToText(m_FieldValues[i], text);
        keys.AddTail(text);
    }
    SRecID id{type, 0};
    // The callback may put a number into id; without a callback the method returns 0. The number
    // is returned, not written to the file.
    if (callback)
        callback(this, nullptr, keys, id, context);
    PackString(file, m_TagName);
    return id.m_Id;
}

void CKSRecord::UnPack(CFile& file, PackCallback, void*)
{
    WORD length = 0;
    if (file.Read(&length, sizeof length) != sizeof length)
        AfxThrowFileException(CFileException::endOfFile);
    m_TagName.Empty();
    // Zero bytes count towards the length but are dropped: length 4 with the bytes A, B, 0, 0
    // gives "AB". If the file ends early, the exception leaves the characters read so far in
    // m_TagName.
    for (WORD i = 0; i < length; ++i) {
        char c = 0;
        if (file.Read(&c, 1) != 1)
            AfxThrowFileException(CFileException::endOfFile);
        if (c)
            m_TagName += c;
    }
}

void CKSRecord::DumpData(CStringArray& lines)
{
    CString line;
    line.Format("TagName='%s'", m_TagName.GetString());
    lines.Add(line);
}

STableInfo* CKSRecord::GetTableInfo(CRuntimeClass* recordClass)
{
    if (!recordClass)
        return nullptr;
    // The system record is stored but has no entry here, so that nothing recreates
    // its table behind the version check's back.
    for (const auto& table : KSRecordTablesInCreationOrder()) {
        // The address is that of the class's static description, so it stays valid after the
        // temporary list walked here is gone.
        if (table.recordClass == recordClass && std::strcmp(recordClass->m_lpszClassName, "CKSSystemRec") != 0)
            return &table.getTableInfo();
    }
    return nullptr;
}

long CKSRecord::GetFieldWidth(CRuntimeClass* recordClass, int column)
{
    STableInfo* info = GetTableInfo(recordClass);
    if (!info || column < 0 || column >= info->m_Fields.GetSize())
        return -1;
    return info->m_Fields[column].m_lSize;
}

long CKSRecord::GetFieldWidth(CRuntimeClass* recordClass, const char* name)
{
    STableInfo* info = GetTableInfo(recordClass);
    if (!info || !name)
        return -1;
    // The blob column is kept apart from m_Fields, so asking for "Blob" gives -1 as an unknown
    // name does.
    for (const auto& field : info->m_Fields) {
        if (field.m_strName == name)
            return field.m_lSize;
    }
    return -1;
}

bool CKSRecord::ValidateName(CString name, CString& error, bool allowEmpty)
{
    CAfxResourceScope scope(StorvikModule());
    if (name.IsEmpty() && !allowEmpty) {
        error.LoadString(IDS_NAME_EMPTY);
        return false;
    }
    // The first forbidden character is the one reported: "Pump(1)" stops at index 4 and names "(".
    // An allowed empty name finds nothing and passes.
    int bad = name.FindOneOf("\\'\"[]()*");
    if (bad < 0)
        return true;
    CString format;
    format.LoadString(IDS_NAME_INVALID_CHARACTER);
    error.Format(format, CString(name[bad]).GetString());
    return false;
}

bool CKSRecord::UpdateAndValidateName(const CString& text, CString& name, bool allowEmpty)
{
    CString error;
    if (!ValidateName(text, error, allowEmpty)) {
        GetUiServices().MessageBox(error, nullptr, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    name = text;
    return true;
}

// TagName takes column 0 and index field 0. Derived classes build on these positions, because
// AddIndex picks its fields by position and not by name.
void CKSRecord::SetUpTableInfo(STableInfo& info)
{
    AddField(info, "TagName", IDS_TAG_NAME, dbText, 20, 0);
    info.m_BlobField = CDaoFieldInfo{};
    info.m_BlobField.m_strName = "Blob";
    info.m_BlobField.m_nType = dbLongBinary;
    AddFieldIndexInfo(info, "TagName", FALSE);
}

void CKSRecord::AddField(STableInfo& info, const char* name, UINT captionId, short daoType, long size, long attributes)
{
    CDaoFieldInfo field;
    field.m_strName = name;
    field.m_nType = daoType;
    field.m_lSize = size;
    field.m_lAttributes = attributes;
    info.m_Fields.Add(field);
    // Captions run parallel to the fields, so the caption of column i is always at index i.
    info.m_Captions.SetSize(info.m_Fields.GetSize());
    CString caption;
    StorvikLoadString(captionId, caption);
    info.m_Captions[info.m_Fields.GetSize() - 1] = caption;
}

void CKSRecord::AddFieldIndexInfo(STableInfo& info, const char* name, int descending)
{
    CDaoIndexFieldInfo field;
    field.m_strName = name;
    field.m_bDescending = descending;
    info.m_IndexFields.Add(field);
}

void CKSRecord::AddIndex(STableInfo& info, const char* name, int primary, int firstIndexField, short fieldCount)
{
    CDaoIndexInfo index;
    index.m_strName = name;
    index.m_bPrimary = primary;
    int available = static_cast<int>(info.m_IndexFields.GetSize());
    int first = firstIndexField < 0 ? 0 : firstIndexField;
    // -1 asks for all index fields, and the clamps below cut the run to what exists. With two
    // index fields, first 1 and count -1, the count starts as 2 and ends as 1.
    int count = fieldCount == -1 ? available : fieldCount;
    if (first > available)
        first = available;
    if (count > available - first)
        count = available - first;
    index.SetFields(info.m_IndexFields.GetData() + first, count);
    info.m_Indexes.Add(index);
}

// ---- CKSPanelBasedRec -------------------------------------------------------------

CKSPanelBasedRec::CKSPanelBasedRec() : m_PanelType(-1)
{
    // Version 2 is the form that carries the panel type; Serialize tests the loaded version
    // against it.
    SetCurrentVersion(2);
    // Makes room for the panel name in slot 1; without it EnsureKeyValues would size the array for
    // the tag name alone.
    AddKeyField();
}

void CKSPanelBasedRec::Serialize(CArchive& ar)
{
    CKSRecord::Serialize(ar);
    bool blob = ar.GetFile()->IsKindOf(RUNTIME_CLASS(CKSDatabaseFile));
    if (ar.IsStoring()) {
        if (!blob)
            ar << m_PanelName;
        ar << static_cast<LONG>(m_PanelType);
        return;
    }
    if (!blob)
        ar >> m_PanelName;
    // Archives older than version 2 hold no panel type, so the member is reset to "not set" rather
    // than keeping what the object had before loading.
    m_PanelType = -1;
    if (GetLoadedVersion() >= 2) {
        LONG type = -1;
        ar >> type;
        m_PanelType = type;
    }
}

void CKSPanelBasedRec::UpdateKeyFields(int direction)
{
    CKSRecord::UpdateKeyFields(direction);
    if (direction == 0) {
        m_FieldValues[1] = COleVariant(m_PanelName, VT_BSTRT);
        return;
    }
    m_PanelName = m_FieldValues[1].GetText();
}

void CKSPanelBasedRec::DumpData(CStringArray& lines)
{
    CKSRecord::DumpData(lines);
    CString line;
    line.Format("PanelName='%s'", m_PanelName.GetString());
    lines.Add(line);
    line.Format("Panel Type='%d'", m_PanelType);
    lines.Add(line);
}

void CKSPanelBasedRec::SetUpTableInfo(STableInfo& info)
{
    CKSRecord::SetUpTableInfo(info);
    AddField(info, "PanelName", IDS_PANEL_NAME, dbText, 50, 0);
    AddFieldIndexInfo(info, "PanelName", FALSE);
}

// ---- registry of stored record classes --------------------------------------------

namespace {
// The vector is made on first use, because record classes register from static initialisers of
// other source files, whose order is not fixed. A plain global could be used before it was
// constructed.
std::vector<SRecordTable>& Registered()
{
    static std::vector<SRecordTable> tables;
    return tables;
}

// The suite's classes in their fixed orders; classes not listed follow in the order
// they registered.
constexpr const char* kSetUpOrder[] = {"CKSPointRec",  "CKSBlockRec",  "CKSScreenRec",      "CKSPanelRec", "CKSSystemRec",
                                       "CKSScriptRec", "CKSRecipeRec", "CKSRecipeTemplate", "CKSImageRec"};
// Entries are matched with the run-time class name as text, so a renamed class drops out of its
// place and moves behind the listed ones. CKSScreenGroupRec is listed here only; in set-up order
// it comes after the listed classes.
constexpr const char* kCreationOrder[] = {"CKSSystemRec",      "CKSPointRec",  "CKSBlockRec",  "CKSScreenRec",
                                          "CKSPanelRec",       "CKSScreenGroupRec", "CKSScriptRec", "CKSRecipeRec",
                                          "CKSRecipeTemplate", "CKSImageRec"};

// Listed names come first, and those that nobody registered are skipped. If CKSImageRec, an
// unlisted class and CKSPointRec registered in that order, the result is CKSPointRec, CKSImageRec,
// then the unlisted class.
template <size_t N>
std::vector<SRecordTable> Ordered(const char* const (&order)[N])
{
    std::vector<SRecordTable> result;
    for (const char* name : order) {
        for (const auto& table : Registered()) {
            if (std::strcmp(table.recordClass->m_lpszClassName, name) == 0)
                result.push_back(table);
        }
    }
    for (const auto& table : Registered()) {
        bool listed = false;
        for (const char* name : order)
            listed = listed || std::strcmp(table.recordClass->m_lpszClassName, name) == 0;
        if (!listed)
            result.push_back(table);
    }
    return result;
}
}  // namespace

bool KSRegisterRecordTable(CRuntimeClass* recordClass, STableInfo& (*getTableInfo)(), void (*setUpTableInfo)())
{
    // A class counts once: a second registration returns false and leaves the first one's
    // functions in place.
    for (const auto& table : Registered()) {
        if (table.recordClass == recordClass)
            return false;
    }
    Registered().push_back({recordClass, getTableInfo, setUpTableInfo});
    return true;
}

std::vector<SRecordTable> KSRecordTablesInSetUpOrder() { return Ordered(kSetUpOrder); }
std::vector<SRecordTable> KSRecordTablesInCreationOrder() { return Ordered(kCreationOrder); }
