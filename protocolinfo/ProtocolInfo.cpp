// CProtocolInfo: the base behaviour every driver inherits, and the factory.
#include "ProtocolInfo.h"

#include "DalmireStrings.h"
#include "DriverLibrary.h"
#include "larkpost/UiServices.h"
#include "registry/KSRegAccess.h"
#include "toolmere/ObjectUtils.h"

#include <new>

namespace {


// Station addresses 1 to 255, three decimal characters, typed with at least one.
CKSLocation DefaultDeviceAddress() { return CKSLocation(TableOffsetRange{1, 255}, KSLocationDescriptor{1, RADIX_DECIMAL, 3, 1}); }

// Both ends belong to the range: 10 to 20 contains 10 and 20, but not 21.
bool InRange(const CKSLocation& offset, const TableOffsetRange* range)
{
    int raw = offset.GetRawLocation();
    return raw >= range->first && raw <= range->last;
}

// Whether any range a cursor walks contains the offset; the walk runs to the
// null so the cursor is left reset.
bool AnyRangeContains(CTableDefinition& table, TableOffsetRange* (CTableDefinition::*next)(), const CKSLocation& offset)
{
    bool inside = false;
    while (TableOffsetRange* range = (table.*next)())
        inside = inside || InRange(offset, range);
    return inside;
}

// Loads the object from the bytes; false when they do not read, or when bytes
// are left over (the settings of another driver that happen to start alike).
bool ReadsExactly(CObject& object, CByteArray& bytes)
{
    // Serialize reports truncated or malformed data by throwing, so both kinds of exception end in
    // the false at the bottom.
    try {
        CMemFile file(bytes.GetData(), static_cast<UINT>(bytes.GetSize()));
        CArchive ar(&file, CArchive::load);
        object.Serialize(ar);
        // One more byte is requested after the object has loaded. The read returns 0 when the
        // bytes are used up and 1 when something is left, which makes the result false.
        BYTE extra = 0;
        return ar.Read(&extra, 1) == 0;
    } catch (CException* e) {
        // MFC exceptions are caught by pointer and must be released with Delete.
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    return false;
}

}  // namespace

CProtocolInfo::CProtocolInfo() : m_DeviceAddress(DefaultDeviceAddress())
{
    // The sheet is filled once, here. Its page comes from m_DeviceProperties, the same object that
    // is serialized, packed and given to AddProperties.
    m_DevicePropertySheet.SetCaption(DalmireString(IDS_EXTERNAL_DEVICE_PROPERTIES));
    m_DevicePropertySheet.AddPage(m_DeviceProperties.CreatePage());
}

CProtocolInfo::~CProtocolInfo() { DestroyTableDefinitions(); }

void CProtocolInfo::Serialize(CArchive& ar) { SerializeProperties(ar); }

// One entry makes HasModel accept 0 and 1 and nothing else.
void CProtocolInfo::EnumeratePLCModels(CStringArray& models) { models.Add("Not implemented"); }

// Checks the table and the offset, but builds no text: address is empty on success as well as on
// failure.
bool CProtocolInfo::GetRemoteAddressFromOffset(CString& address, CKSLocation* offset, CString* table, CString& error)
{
    address = "";
    if (!table || !FindTableDefinition(table)) {
        error.Format(DalmireString(IDS_TABLE_NOT_VALID), table ? table->GetString() : "", GetModelName().GetString());
        return false;
    }
    // A null offset fails without a message; error keeps what it held.
    if (!offset)
        return false;
    if (!offset->IsValid()) {
        offset->FormatError(error);
        return false;
    }
    return true;
}

// Finds the table from the address, then checks the length of what follows the prefix. It does not
// write offset itself, so success here means no more than a known table and an acceptable length.
bool CProtocolInfo::GetOffsetFromRemoteAddress(CKSLocation& offset, CString& table, CString* address, CString& error)
{
    if (!address)
        return false;
    int prefixLength = 0;
    if (!GetTableFromRemoteAddress(table, prefixLength, address, error))
        return false;
    // With a prefix of 2 characters and an offset format of 1 to 4, addresses of 3 to 6 characters
    // pass. The messages add the prefix back, so they state limits for the whole address.
    int n = address->GetLength() - prefixLength;
    CKSLocation* first = GetFirstValidOffset(&table);
    if (!first)
        return false;
    if (n < first->GetShortestFormatLength()) {
        error.Format(DalmireString(IDS_ADDRESS_TOO_SHORT), first->GetShortestFormatLength() + prefixLength, table.GetString());
        return false;
    }
    if (n > first->GetTotalFormatLength()) {
        error.Format(DalmireString(IDS_ADDRESS_TOO_LONG), first->GetTotalFormatLength() + prefixLength, table.GetString());
        return false;
    }
    return true;
}

bool CProtocolInfo::GetOffsetFromDeviceAddress(CKSLocation& device, CString* text, CString& error)
{
    // A null text counts as length 0. With the default format of one to three characters, "" is
    // too short, "7" passes and "1234" is too long; the digits are not examined and device is not
    // written.
    int n = text ? text->GetLength() : 0;
    if (n < m_DeviceAddress.GetShortestFormatLength()) {
        error.Format(DalmireString(IDS_DEVICE_TOO_SHORT), m_DeviceAddress.GetShortestFormatLength());
        return false;
    }
    if (n > m_DeviceAddress.GetTotalFormatLength()) {
        error.Format(DalmireString(IDS_DEVICE_TOO_LONG), m_DeviceAddress.GetTotalFormatLength());
        return false;
    }
    return true;
}

void CProtocolInfo::GetEncodedEDFFromOffset(CByteArray& bytes, CKSLocation* offset, CString* table)
{
    CString address;
    CString error;
    GetRemoteAddressFromOffset(address, offset, table, error);
    // The current model index is passed on, so a SetPLCModelIndex call with it returns at once and
    // rebuilds nothing.
    CompressAddress(address, bytes, GetPLCModelIndex());
}

bool CProtocolInfo::GetOffsetAdvice(CKSLocation* offset, CString* table, OFFSET_ADVICE& advice, CString& error)
{
    // Set before the checks, so advice has a defined value even when an unknown table or a null
    // offset makes the call return false.
    advice = OFFSET_ADVICE::Usable;
    CTableDefinition* definition = table ? FindTableDefinition(table) : nullptr;
    if (!definition || !offset)
        return false;
    // Later tests win: write-only over read-only over excluded.
    definition->ResetExcludedRangeList();
    // The cursors belong to the table and are shared with other callers. A walk abandoned halfway
    // would otherwise resume in the middle here and miss the earlier ranges.
    definition->ResetReadOnlyRangeList();
    definition->ResetWriteOnlyRangeList();
    if (AnyRangeContains(*definition, &CTableDefinition::GetNextExcludedRange, *offset))
        advice = OFFSET_ADVICE::Excluded;
    // A flag for the whole table skips the walk over its ranges. An offset that is both excluded
    // and read only ends up as ReadOnly.
    if (definition->IsTableReadOnly() || AnyRangeContains(*definition, &CTableDefinition::GetNextReadOnlyRange, *offset))
        advice = OFFSET_ADVICE::ReadOnly;
    if (definition->IsTableWriteOnly() || AnyRangeContains(*definition, &CTableDefinition::GetNextWriteOnlyRange, *offset))
        advice = OFFSET_ADVICE::WriteOnly;
    return true;
}

DWORD CProtocolInfo::DisplayModalPropertySheet(int access)
{
    constexpr DWORD kSheetNotCreated = 2009;
    m_DeviceProperties.SetAccess(static_cast<DWORD>(access));
    // A result of 0 is returned as kSheetNotCreated and skips the refresh below.
    if (m_DevicePropertySheet.DoModal() == 0)
        return kSheetNotCreated;
    // Confirmed or cancelled, the model may have changed.
    DeviceAddressInfo();
    TableInfo();
    return 0;
}

void CProtocolInfo::SerializeProperties(CArchive& ar)
{
    // The properties go first because a load can change the model that the two refresh calls work
    // from. The refresh also runs when storing.
    m_DeviceProperties.Serialize(ar);
    DeviceAddressInfo();
    TableInfo();
}

// The array receives a pointer to a member, so the entry is valid only while this driver exists
// and must not be deleted through the array.
void CProtocolInfo::AddProperties(CPropertiesArray& properties) { properties.Add(&m_DeviceProperties); }

bool CProtocolInfo::PackProperties(CByteArray* bytes) { return bytes && PackObject(this, bytes); }

bool CProtocolInfo::UnPackProperties(CByteArray* bytes)
{
    if (!bytes)
        return false;
    // Bytes from a database or a panel that do not read leave the driver's settings
    // as they were, rather than half loaded.
    CDeviceProperties kept(m_DeviceProperties);
    // Bytes can read exactly and still carry a model this driver lacks, such as index 3 where two
    // models are listed, so the index is checked after the load.
    if (ReadsExactly(*this, *bytes) && HasModel(m_DeviceProperties.m_nModelIndex))
        return true;
    // The rejected load may already have refreshed the device address and tables through
    // SerializeProperties, so both are refreshed again once the old settings are back.
    m_DeviceProperties = kept;
    DeviceAddressInfo();
    TableInfo();
    return false;
}

bool CProtocolInfo::HasModel(int index)
{
    // 0 is "no model chosen": the state of a driver whose construction chooses
    // none, and what its own settings then carry.
    if (index == 0)
        return true;
    CStringArray models;
    EnumeratePLCModels(models);
    // Model indexes count from 1: with three models, 1 to 3 are accepted and 4 or -1 is refused.
    return index >= 1 && index <= models.GetSize();
}

int CProtocolInfo::GetPLCModelIndex() { return m_DeviceProperties.m_nModelIndex; }

void CProtocolInfo::SetPLCModelIndex(int index)
{
    // An unchanged index costs no refresh. This also lets a driver at 0 stay at 0, since the
    // change from 0 to 1 below is not reached.
    if (index == m_DeviceProperties.m_nModelIndex)
        return;
    CStringArray models;
    EnumeratePLCModels(models);
    // Without models the index is forced to 0. With models a request for 0 selects the first:
    // going from 2 to 0 stores index 1 and the name models[0].
    if (models.IsEmpty())
        index = 0;
    else if (index == 0)
        index = 1;
    m_DeviceProperties.m_nModelIndex = index;
    if (index == 0)
        m_DeviceProperties.m_strModelName = "";
    else if (index >= 1 && models.GetSize() >= index)
        m_DeviceProperties.m_strModelName = models[index - 1];
    // Both calls come after the index and name are stored, so that they work from the new model.
    DeviceAddressInfo();
    TableInfo();
}

bool CProtocolInfo::PackedFileConvertProperties(CByteArray* bytes) { return UnPackProperties(bytes); }

bool CProtocolInfo::DumpToStringList(CStringList&) { return true; }

bool CProtocolInfo::UpdateFromStringList(CStringList*)
{
    // The list is not read here; the call just refreshes the device address and tables from the
    // current settings.
    DeviceAddressInfo();
    TableInfo();
    return true;
}

bool CProtocolInfo::ValidateDeviceAddress(const char* text, CString& error, int model)
{
    // Validating is not free of side effects: the given model becomes the driver's current one and
    // stays so afterwards. The other methods that take a model do the same.
    SetPLCModelIndex(model);
    CKSLocation device;
    CString address(text);
    return GetOffsetFromDeviceAddress(device, &address, error);
}

bool CProtocolInfo::ValidateAddress(const char* address, CString& error, int model)
{
    SetPLCModelIndex(model);
    // The converted offset and table are discarded; the caller gets only the verdict and the error
    // text.
    CKSLocation offset;
    CString table;
    CString text(address);
    return GetOffsetFromRemoteAddress(offset, table, &text, error);
}

void CProtocolInfo::CompressDeviceAddress(const char* text, CByteArray& bytes, int model)
{
    SetPLCModelIndex(model);
    CKSLocation device;
    CString address(text);
    CString error;
    GetOffsetFromDeviceAddress(device, &address, error);
    // Earlier contents are dropped, so the result is exactly one byte. The default range of 1 to
    // 255 fits: a raw location of 18 becomes 0x12.
    bytes.RemoveAll();
    bytes.Add(static_cast<BYTE>(device.GetRawLocation() & 0xFF));
}

// Only the model is switched; no bytes are added or removed.
void CProtocolInfo::CompressAddress(const char*, CByteArray&, int model) { SetPLCModelIndex(model); }

// Proposes the next address by repeating the step from previous to current. Where no step can be
// taken, because the two are equal, lie on different tables or lead out of range, current is
// proposed again and the call still succeeds.
bool CProtocolInfo::IncAddress(CString& next, CString& previous, CString& current, CString& error, int model)
{
    SetPLCModelIndex(model);
    if (previous == current) {
        next = current;
        return true;
    }
    CKSLocation before;
    CKSLocation now;
    CString beforeTable;
    CString nowTable;
    if (!GetOffsetFromRemoteAddress(before, beforeTable, &previous, error))
        return false;
    if (!GetOffsetFromRemoteAddress(now, nowTable, &current, error))
        return false;
    if (beforeTable != nowTable) {
        next = current;
        return true;
    }
    // The smaller location is always subtracted from the larger, so the step is never negative.
    // From 100 to 104 the step is 4 and the candidate 108; from 104 to 100 it is 96.
    CKSLocation candidate = now > before ? now + (now - before) : now - (before - now);
    if (!candidate.IsValid()) {
        next = current;
        return true;
    }
    return GetRemoteAddressFromOffset(next, &candidate, &nowTable, error);
}

bool CProtocolInfo::GetAddressAdvice(CString& address, OFFSET_ADVICE& advice, CString& error, int model)
{
    advice = OFFSET_ADVICE::Usable;
    SetPLCModelIndex(model);
    CKSLocation offset;
    CString table;
    // An address that does not convert returns false with advice still Usable, so callers must
    // test the result before they rely on the advice.
    if (!GetOffsetFromRemoteAddress(offset, table, &address, error))
        return false;
    return GetOffsetAdvice(&offset, &table, advice, error);
}

// This false makes GetOffsetFromRemoteAddress give up before its length checks, so address
// conversion needs a driver that supplies its own table lookup.
bool CProtocolInfo::GetTableFromRemoteAddress(CString&, int&, CString*, CString&) { return false; }

// ---- tables -------------------------------------------------------------------

CTableDefinition* CProtocolInfo::FindTableDefinition(CString* name)
{
    if (!name)
        return nullptr;
    // The first table with the name wins if there are duplicates. The returned pointer still
    // belongs to the list and is dead once DestroyTableDefinitions has run.
    for (POSITION pos = m_TableDefinitions.GetHeadPosition(); pos;) {
        CTableDefinition* table = m_TableDefinitions.GetNext(pos);
        if (table->m_strTableName == *name)
            return table;
    }
    return nullptr;
}

CKSLocation* CProtocolInfo::GetFirstValidOffset(CString* name)
{
    CTableDefinition* table = FindTableDefinition(name);
    return table ? table->GetFirstValidOffset() : nullptr;
}

int CProtocolInfo::GetMaxBlockSize(CString* name)
{
    CTableDefinition* table = FindTableDefinition(name);
    // An unknown table gives 0, so test for it before dividing by the block size.
    return table ? table->GetMaxBlockSize() : 0;
}

ProtocolBaseUnit CProtocolInfo::GetProtocolBaseUnit(CString* name)
{
    CTableDefinition* table = FindTableDefinition(name);
    // An unknown table also answers Word; use IsValidTableName to tell the two cases apart.
    return table ? table->GetProtocolBaseUnit() : ProtocolBaseUnit::Word;
}

bool CProtocolInfo::IsValidTableName(CString* name) { return FindTableDefinition(name) != nullptr; }

void CProtocolInfo::GetFirstTableName(CString& name)
{
    // With no tables, name keeps its old value, since GetHead needs a list that is not empty.
    if (!m_TableDefinitions.IsEmpty())
        name = m_TableDefinitions.GetHead()->m_strTableName;
}

void CProtocolInfo::EnumerateTableNames(CStringArray& names)
{
    // Sizing the array to the table count first drops surplus old entries and lets the loop assign
    // by index in list order.
    names.SetSize(m_TableDefinitions.GetCount());
    INT_PTR i = 0;
    for (POSITION pos = m_TableDefinitions.GetHeadPosition(); pos;)
        names[i++] = m_TableDefinitions.GetNext(pos)->m_strTableName;
}

CTableDefinition* CProtocolInfo::GetNextTableDefinition() { return m_TableCursor.Next(m_TableDefinitions); }

void CProtocolInfo::ResetTableDefinitionList() { m_TableCursor.Reset(); }

void CProtocolInfo::DestroyTableDefinitions()
{
    while (!m_TableDefinitions.IsEmpty())
        delete m_TableDefinitions.RemoveHead();
    // A cursor into the freed list would walk freed nodes; start over instead.
    ResetTableDefinitionList();
}

CTableDefinition* CProtocolInfo::AddTableDefinition(std::unique_ptr<CTableDefinition> table)
{
    // The pointer is released only after AddTail has succeeded; if AddTail throws, the unique_ptr
    // still deletes the table. From then on the list owns it.
    m_TableDefinitions.AddTail(table.get());
    return table.release();
}

void CProtocolInfo::FormatOffsetRange(CString* table, CString& text)
{
    // Cleared first, so an unknown table gives an empty text. Otherwise limits of "000" and "377"
    // give "000-377".
    text = "";
    CKSLocation* first = GetFirstValidOffset(table);
    if (!first)
        return;
    CString low;
    CString high;
    CTableDefinition::FormatOffsetLimits(*first, low, high);
    text = low + "-" + high;
}

void CProtocolInfo::FormatDeviceRange(CString& text)
{
    CString low;
    CString high;
    CTableDefinition::FormatOffsetLimits(m_DeviceAddress, low, high);
    text = low + "-" + high;
}

void CProtocolInfo::FormatTableDefinition(CString* table, CString& text)
{
    // An unknown table leaves text as it was, unlike FormatOffsetRange, which clears it.
    if (CTableDefinition* definition = FindTableDefinition(table))
        definition->FormatTableDefinition(text);
}

void CProtocolInfo::FormatDeviceDefinition(CString& text)
{
    // Equal limits leave a single possible address, so there is nothing to choose and one line
    // says so.
    if (m_DeviceAddress.GetMinLocation() == m_DeviceAddress.GetMaxLocation()) {
        text += DalmireString(IDS_DEVICE_ADDRESS_NOT_USED) + kCrLf;
        return;
    }
    text = DalmireString(IDS_OFFSET_COMPONENTS) + kCrLf;
    CTableDefinition::FormatOffsetComponents(m_DeviceAddress, text);
    text += CTableDefinition::FormatOffsetRangeLine(m_DeviceAddress) + kCrLf;
}

// ---- factory ------------------------------------------------------------------

CProtocolInfo* CProtocolInfo::CreateProtocolInfo(CString* dllName)
{
    if (!dllName)
        return nullptr;
    HINSTANCE module = LoadDriverLibrary(*dllName);
    if (!module)
        return nullptr;
    using Factory = CProtocolInfo* (*)();
    // The lookup is by this exact name, so a driver must export its factory unmangled, as extern
    // "C" does. The cast is unchecked: the function must take no arguments and return a
    // CProtocolInfo pointer.
    auto factory = reinterpret_cast<Factory>(GetDriverProcAddress(module, "ProtocolInfoClassFactory"));
    CProtocolInfo* info = nullptr;
    try {
        if (factory)
            info = factory();
    } catch (CMemoryException* e) {
        // Running out of memory is shown to the user, then handled like a factory that returned
        // nothing: info stays null and the library is freed below.
        AfxMessageBox(e->GetErrorText(), MB_ICONEXCLAMATION);
        e->Delete();
    } catch (std::bad_alloc&) {
        // A bad_alloc has no user text of its own, so a local CMemoryException supplies the same
        // message as above.
        CMemoryException e;
        AfxMessageBox(e.GetErrorText(), MB_ICONEXCLAMATION);
    } catch (...) {
        // Not ours to handle, but the library must not stay loaded for good.
        FreeDriverLibrary(module);
        throw;
    }
    // Covers a missing factory symbol, a factory that returned null and both memory failures.
    if (!info) {
        FreeDriverLibrary(module);
        return nullptr;
    }
    // DeleteProtocolInfo later takes the handle from the object to close the library, so it has to
    // be stored before the driver is handed out.
    info->m_hModule = module;
    info->m_strDLLName = *dllName;
    return info;
}

void DeleteProtocolInfo(CProtocolInfo* info)
{
    if (!info)
        return;
    // The order matters: the handle is read while the object exists, and the library is closed
    // last because the driver's destructor may be code inside it. A plain delete would leave the
    // library loaded.
    HINSTANCE module = info->GetModule();
    delete info;
    FreeDriverLibrary(module);
}

CProtocolInfo* CProtocolInfo::CreateProtocolInfo(SProtocolInfo& protocol) { return CreateProtocolInfo(&protocol.m_strDLLName); }
