/*
 * Reads all records of a project into memory, numbers them per panel, then packs, reads back and
 * validates them, keeping each problem as a text instead of stopping at the first. The constructor
 * builds the lookup tables and hands the devices their drivers, and the later passes depend on
 * both. While a record packs, it calls back into Answer, which turns names into numbers; while it
 * is read back, NameCallback turns the numbers into names again. The devices and points only
 * borrow their driver pointers from m_Drivers, so those pointers must not be used once the checker
 * is gone.
 */
#include "ProjectChecker.h"

#include "database/KSImageRec.h"
#include "database/KSRecipeRec.h"
#include "database/KSRecipeTemplate.h"
#include "records/KSScreenRec.h"
#include "records/PackedFile.h"
#include "records/PortData.h"
#include "comms/KSLocation.h"

namespace sampletest {

// The type beside each class is both the first part of the lookup keys and the type given to Pack,
// so it has to equal the type that references to such a record ask for.
std::vector<SRecordClass> RecordClasses()
{
    return {
        {RUNTIME_CLASS(CKSPanelRec), SRecID::ePanel},
        {RUNTIME_CLASS(CKSPointRec), SRecID::ePoint},
        {RUNTIME_CLASS(CKSScreenRec), SRecID::eScreen},
        {RUNTIME_CLASS(CKSScreenGroupRec), SRecID::eScreenGroup},
        {RUNTIME_CLASS(CKSScriptRec), SRecID::eScript},
        {RUNTIME_CLASS(CKSRecipeTemplate), SRecID::eRecipeTemplate},
        {RUNTIME_CLASS(CKSRecipeRec), SRecID::eRecipe},
        {RUNTIME_CLASS(CKSImageRec), SRecID::eImage},
    };
}

// Returns null for an entry that is not a sample protocol. The library name is copied into a local
// CString because the loader takes a pointer to a modifiable one.
DriverPtr LoadDriver(const CString& entry)
{
    const SSampleProtocol* protocol = FindSampleProtocol(entry);
    if (!protocol)
        return nullptr;
    CString name(protocol->dllName);
    return DriverPtr(CProtocolInfo::CreateProtocolInfo(&name));
}

namespace {

std::string Text(const CString& text) { return text.GetString(); }

// A record that is not panel based answers with its own name, so what a panel record refers to is
// looked up among that panel's own records. A null record gives an empty name.
CString PanelOf(const CKSRecord* record)
{
    if (const auto* based = dynamic_cast<const CKSPanelBasedRec*>(record))
        return based->m_PanelName;
    return record ? record->m_TagName : CString();
}

std::string Describe(const CKSRecord* record)
{
    if (!record)
        return "(no record)";
    return std::string(record->GetRuntimeClass()->m_lpszClassName) + " '" + Text(record->m_TagName) + "' of '" +
           Text(PanelOf(record)) + "'";
}

// The types AnswerReference may answer with a number. A panel is not among them: the one panel
// request that is expected, a point asking for its device, is handled earlier in Answer.
bool IsReferenceType(LONG type)
{
    switch (type) {
    case SRecID::ePoint:
    case SRecID::eScreen:
    case SRecID::eScreenGroup:
    case SRecID::eScript:
    case SRecID::eRecipeTemplate:
    case SRecID::eRecipe:
    case SRecID::eImage:
        return true;
    default:
        return false;
    }
}

}  // namespace

CProjectChecker::CProjectChecker(CDaoDatabase* database)
{
    for (const SRecordClass& kind : RecordClasses()) {
        auto records = std::make_unique<SOwnedRecords>();
        const UINT code = KSDBReadRecords(database, records->list, kind.recordClass, nullptr, nullptr, nullptr, nullptr);
        // A class without records is no finding. After any other code the list is still stored
        // below, so Records() finds an entry for each class.
        if (code != KSDB_OK && code != KSDB_NO_RECORD)
            Find(std::string("reading ") + kind.recordClass->m_lpszClassName + " gave " + std::to_string(code));
        std::map<std::string, DWORD> perPanel;
        for (CKSRecord* record : records->As<CKSRecord>()) {
            const std::string panel = kind.type == SRecID::ePanel ? std::string() : Text(PanelOf(record));
            const Key key{kind.type, panel, Text(record->m_TagName)};
            // Numbers start at 1 for each class and panel: the first point of one panel and the
            // first point of another are both 1. Panel records share the empty panel name and are
            // numbered through the project. If a name occurs twice within a panel, the later
            // record takes over the key, while both numbers still lead to the name.
            m_Numbers[key] = ++perPanel[panel];
            m_Names[{kind.type, panel, m_Numbers[key]}] = Text(record->m_TagName);
            m_ByKey[key] = record;
        }
        m_Records[kind.recordClass] = std::move(records);
    }
    // Needs the panel records, so it runs after the reading loop.
    LoadDrivers();
}

// Throws std::out_of_range for a class that RecordClasses() does not list.
const SOwnedRecords& CProjectChecker::Records(CRuntimeClass* recordClass) const
{
    return *m_Records.at(recordClass);
}

// Gives each port a driver instance of its own, shared by the devices on that port. A port whose
// driver cannot be loaded becomes a finding and its devices are left as they were read.
void CProjectChecker::LoadDrivers()
{
    for (CKSPanelRec* panel : Records(RUNTIME_CLASS(CKSPanelRec)).As<CKSPanelRec>()) {
        for (INT_PTR p = 0; p < panel->m_Ports.GetSize(); ++p) {
            CPortData* port = panel->GetPort(static_cast<int>(p));
            DriverPtr driver = LoadDriver(port->m_Protocol.m_strEntry);
            if (!driver) {
                Find("no driver for protocol '" + Text(port->m_Protocol.m_strEntry) + "'");
                continue;
            }
            // The lookup cannot give null here, since LoadDriver returned a driver only after
            // finding the same entry.
            port->m_Protocol.m_strName = FindSampleProtocol(port->m_Protocol.m_strEntry)->name;
            // The driver's model is set from the first device alone; the address checks pass the
            // model of each device or point themselves.
            if (CDeviceData* first = port->GetDevice(0))
                driver->SetPLCModelIndex(first->m_DeviceType);
            for (POSITION pos = port->m_Devices.GetHeadPosition(); pos;)
                port->m_Devices.GetNext(pos)->m_pProtocolInfo = driver.get();
            // Moving the pointer into the vector does not move the driver, so the addresses just
            // given to the devices stay valid.
            m_Drivers.push_back(std::move(driver));
        }
    }
}

CKSPanelRec* CProjectChecker::FindPanel(const CString& name) const
{
    // Panel records are stored under an empty panel name, so the key has to be built the same way.
    const auto found = m_ByKey.find(Key{SRecID::ePanel, std::string(), Text(name)});
    return found == m_ByKey.end() ? nullptr : dynamic_cast<CKSPanelRec*>(found->second);
}

CKSPointRec* CProjectChecker::FindPoint(const CString& panel, const CString& name) const
{
    const auto found = m_ByKey.find(Key{SRecID::ePoint, Text(panel), Text(name)});
    return found == m_ByKey.end() ? nullptr : dynamic_cast<CKSPointRec*>(found->second);
}

void CProjectChecker::PackEverything()
{
    for (const SRecordClass& kind : RecordClasses()) {
        for (CKSRecord* record : Records(kind.recordClass).As<CKSRecord>()) {
            // Each record packs into a memory file of its own that is then dropped. Only failures
            // count here: an exception, or a finding the callback adds while packing goes on.
            CMemFile file(4096);
            try {
                record->Pack(file, &CProjectChecker::Callback, this, kind.type);
            } catch (const CPackingException& e) {
                Find(Describe(record) + " did not pack: " + Text(e.m_strMessage));
            } catch (CException* e) {
                char text[512] = {};
                e->GetErrorMessage(text, sizeof text);
                Find(Describe(record) + " did not pack: " + text);
                // MFC exceptions are thrown as pointers, and the catcher has to delete them.
                e->Delete();
            }
        }
    }
}

// Pack takes a plain function, so the checker travels as the context pointer and is recovered
// here.
void CProjectChecker::Callback(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id, void* context)
{
    static_cast<CProjectChecker*>(context)->Answer(record, caption, keys, id);
}

// Sorts the requests of a packing record. The id works both ways: m_Id arrives with a request code
// and leaves with the answer. Requests without a caption are special ones or announcements. The
// script codes must be tested before AnswerReference, which would otherwise look them up as
// ordinary script references.
void CProjectChecker::Answer(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id)
{
    auto* point = dynamic_cast<CKSPointRec*>(record);
    if (!caption) {
        if (point && id.m_Type == SRecID::ePanel && id.m_Id == 1) {
            AnswerDevice(*point);
        } else if (id.m_Type == SRecID::ePoint && (id.m_Id == DWORD(-2) || id.m_Id == DWORD(-3))) {
            // The first key names the displayed point, looked up on the panel of the asking
            // record. Code -2 is answered with its polling flag and -3 with its data type.
            const CKSPointRec* shown = keys.IsEmpty() ? nullptr : FindPoint(PanelOf(record), keys.GetHead());
            if (!shown)
                Find(Describe(record) + " asks about an unknown point");
            else
                id.m_Id = static_cast<DWORD>(id.m_Id == DWORD(-2) ? shown->m_PollAlways : LONG(shown->m_DataType));
        } else {
            id.m_Id = 1;  // a record announcing itself
        }
        return;
    }
    if (id.m_Type == SRecID::eScript && id.m_Id == DWORD(-4)) {
        id.m_Id = 0;  // no sample script is a helper script
        return;
    }
    // Codes 1 and 2 carry a complaint rather than a question: the caption, with the last key as
    // detail if there is one, becomes a finding and the id stays unchanged.
    if (id.m_Type == SRecID::eScript && (id.m_Id == 1 || id.m_Id == 2)) {
        Find(Describe(record) + ": " + caption + (keys.IsEmpty() ? "" : ": " + Text(keys.GetTail())));
        return;
    }
    AnswerReference(record, caption, keys, id);
}

// Fills in the device data of a point from its panel and device name. The fields are cleared
// first, so internal and system points, and points whose device is unknown, keep zeros and a null
// driver instead of stale values.
void CProjectChecker::AnswerDevice(CKSPointRec& point)
{
    point.m_DeviceNum = 0;
    point.m_PortNum = 0;
    point.m_Protocol = SProtocolInfo{};
    point.m_pProtocolInfo = nullptr;
    if (point.IsInternal() || point.IsSystem())
        return;
    const CKSPanelRec* panel = FindPanel(point.m_PanelName);
    int model = 0;
    if (!panel || !panel->GetProtocolInfo(point.m_PortNum, point.m_DeviceNum, model, point.m_Protocol,
                                          point.m_DeviceName, point.m_pProtocolInfo)) {
        Find(Describe(&point) + " names an unknown device '" + Text(point.m_DeviceName) + "'");
        return;
    }
    point.m_ModelIndex = model;
}

// Resolves a name to the record's number. The keys arrive as the name and optionally a panel, and
// leave as name, panel and, for a script, its parameter types or, for a point, its device name. An
// unknown name leaves both id and keys untouched.
void CProjectChecker::AnswerReference(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id)
{
    if (!IsReferenceType(id.m_Type) || keys.IsEmpty()) {
        Find(Describe(record) + " made an unexpected request: " + caption);
        return;
    }
    const CString name = keys.GetHead();
    // A second key overrides the owner's panel: with only "Level" the search runs on the panel of
    // the asking record, with "Level" and another panel it runs there.
    const CString panel = keys.GetCount() > 1 ? keys.GetAt(keys.FindIndex(1)) : PanelOf(record);
    const Key key{id.m_Type, Text(panel), Text(name)};
    const auto found = m_Numbers.find(key);
    if (found == m_Numbers.end()) {
        Find(Describe(record) + " refers to an unknown record '" + Text(name) + "' (type " +
             std::to_string(id.m_Type) + ") in '" + caption + "'");
        return;
    }
    // Counts over all passes, so running RoundTrip after PackEverything adds the same references
    // again.
    ++m_Resolved;
    id.m_Id = found->second;
    CKSRecord* target = m_ByKey.at(key);
    keys.RemoveAll();
    keys.AddTail(name);
    keys.AddTail(panel);
    if (auto* script = dynamic_cast<CKSScriptRec*>(target))
        keys.AddTail(script->m_ParamTypes);
    else if (auto* shown = dynamic_cast<CKSPointRec*>(target))
        keys.AddTail(shown->m_DeviceName);
}

// The reverse of AnswerReference: finds the name for a number on the reading record's own panel
// and puts it in the keys as the single entry. Calls without a caption and panel requests need no
// name.
void CProjectChecker::NameCallback(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id,
                                   void* context)
{
    auto* self = static_cast<CProjectChecker*>(context);
    if (!caption || id.m_Type == SRecID::ePanel)
        return;
    const auto found = self->m_Names.find({id.m_Type, Text(PanelOf(record)), id.m_Id});
    if (found == self->m_Names.end()) {
        self->Find(Describe(record) + " read back an unknown reference in '" + caption + "'");
        return;
    }
    keys.RemoveAll();
    keys.AddTail(found->second.c_str());
}

void CProjectChecker::RoundTrip()
{
    // The panel version is static and shared by all panel based records, so it is saved here and
    // put back after the loop.
    const DWORD version = CKSPanelBasedRec::m_dwPanelVersion;
    CKSPanelBasedRec::m_dwPanelVersion = 100;
    for (const SRecordClass& kind : RecordClasses()) {
        for (CKSRecord* record : Records(kind.recordClass).As<CKSRecord>()) {
            CMemFile file(4096);
            std::unique_ptr<CKSRecord> read(static_cast<CKSRecord*>(kind.recordClass->CreateObject()));
            try {
                record->Pack(file, &CProjectChecker::Callback, this, kind.type);
                file.SeekToBegin();
                if (auto* based = dynamic_cast<CKSPanelBasedRec*>(read.get())) {
                    // Must be set before UnPack, because NameCallback uses the new record's panel
                    // to find the names. The cast of the original cannot fail, as both records are
                    // of the same class.
                    based->m_PanelName = PanelOf(record);
                    based->m_PanelType = dynamic_cast<CKSPanelBasedRec*>(record)->m_PanelType;
                }
                if (auto* panel = dynamic_cast<CKSPanelRec*>(read.get()))
                    panel->m_PanelType = dynamic_cast<CKSPanelRec*>(record)->m_PanelType;
                read->UnPack(file, &CProjectChecker::NameCallback, this);
            } catch (const CPackingException& e) {
                Find(Describe(record) + " did not pack: " + Text(e.m_strMessage));
                continue;
            } catch (CException* e) {
                char text[512] = {};
                e->GetErrorMessage(text, sizeof text);
                e->Delete();
                // The position tells how far reading came before it failed.
                Find(Describe(record) + " did not read back: " + text + " at " + std::to_string(file.GetPosition()) +
                     " of " + std::to_string(file.GetLength()));
                continue;
            }
            // Bytes left over mean that Pack and UnPack disagree on the layout. The field values
            // themselves are not compared.
            if (file.GetPosition() != file.GetLength())
                Find(Describe(record) + " reads back " + std::to_string(file.GetPosition()) + " of its " +
                     std::to_string(file.GetLength()) + " bytes");
        }
    }
    CKSPanelBasedRec::m_dwPanelVersion = version;
}

// Relies on the drivers LoadDrivers attached. Devices are checked first, then the points, each
// with the model of its device.
void CProjectChecker::CheckAddresses()
{
    for (CKSPanelRec* panel : Records(RUNTIME_CLASS(CKSPanelRec)).As<CKSPanelRec>()) {
        for (INT_PTR p = 0; p < panel->m_Ports.GetSize(); ++p) {
            const CPortData* port = panel->GetPort(static_cast<int>(p));
            for (POSITION pos = port->m_Devices.GetHeadPosition(); pos;) {
                const CDeviceData* device = port->m_Devices.GetNext(pos);
                CProtocolInfo* driver = device->m_pProtocolInfo;
                CString error;
                if (!driver) {
                    Find("device '" + Text(device->m_DeviceName) + "' has no driver");
                    continue;
                }
                if (!driver->ValidateDeviceAddress(device->m_DeviceAddress, error, device->m_DeviceType))
                    Find("device '" + Text(device->m_DeviceName) + "' address '" + Text(device->m_DeviceAddress) +
                         "': " + Text(error));
            }
        }
    }
    for (CKSPointRec* point : Records(RUNTIME_CLASS(CKSPointRec)).As<CKSPointRec>()) {
        // Such points have no device, hence no address for a driver to judge.
        if (point->IsInternal() || point->IsSystem())
            continue;
        const CKSPanelRec* panel = FindPanel(point->m_PanelName);
        WORD port = 0;
        DWORD device = 0;
        int model = 0;
        SProtocolInfo protocol;
        CProtocolInfo* driver = nullptr;
        if (!panel || !panel->GetProtocolInfo(port, device, model, protocol, point->m_DeviceName, driver) || !driver) {
            Find(Describe(point) + " has no device with a driver");
            continue;
        }
        CString error;
        CString table;
        // The driver gets a modifiable address, so it works on a copy and the record keeps its
        // own.
        CString address = point->m_Address;
        CKSLocation offset;
        // The offset is worked out only once the address is valid, so the error text belongs to
        // whichever of the two steps failed.
        if (!driver->ValidateAddress(point->m_Address, error, model) ||
            !driver->GetOffsetFromRemoteAddress(offset, table, &address, error))
            Find(Describe(point) + " address '" + Text(point->m_Address) + "': " + Text(error));
    }
}

}  // namespace sampletest
