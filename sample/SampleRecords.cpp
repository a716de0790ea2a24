// The record collection of the generators, the makers they share and the
// protocol table of the sample's ports.
#include "SampleRecords.h"

#include "records/KSPanelRec.h"
#include "records/PortData.h"

#include <array>
#include <cstring>

namespace {

// The ZEL drivers as they register themselves.
constexpr std::array<SSampleProtocol, 8> kProtocols = {{
    {"ZEL V18P3, V52P, V96R", "ZEL V18P3, V52P, V96R", 2, "Corran.dll"},
    {"Ossaret", "Ossaret", 5, "Ossaret.dll"},
    {"Tolvane4, Tolvane6, Tolvane7 & Corran7", "Tolvane4, Tolvane6, Tolvane7 & Corran7", 3, "Tolvane.dll"},
    {"Quarnet", "Quarnet", 38, "Bremnet.dll"},
    {"Quarnet TCP", "Quarnet TCP", 49, "Skellan.dll"},
    {"Pellory", "Pellory", 32, "Pellory.dll"},
    {"Quillon", "Quillon", 34, "Quillon.dll"},
    {"Calvetto", "ZEL Temperature Controller", 27, "Calvetto.dll"},
}};

}  // namespace

// The span views the constant table, which lives as long as the program, so callers may keep it.
std::span<const SSampleProtocol> SampleProtocols() { return kProtocols; }

// Compares the registry entry exactly, case included, and not the display name: "Calvetto" is
// found, "ZEL Temperature Controller" is not. A null entry matches nothing and gives null.
const SSampleProtocol* FindSampleProtocol(const char* entry)
{
    for (const SSampleProtocol& protocol : kProtocols) {
        if (entry && std::strcmp(protocol.entry, entry) == 0)
            return &protocol;
    }
    return nullptr;
}

// Returns a reference, so there is no way to report an unknown entry: it yields the first row of
// the table. Code that must tell the difference uses FindSampleProtocol.
const SSampleProtocol& SampleProtocol(const char* entry)
{
    const SSampleProtocol* protocol = FindSampleProtocol(entry);
    // Every caller names an entry of the table above.
    return protocol ? *protocol : kProtocols.front();
}

unsigned SSampleReport::Total() const
{
    unsigned total = 0;
    for (const SSampleCount& count : counts)
        total += count.count;
    return total;
}

// Appends to the whole name, extension included: "plant.db" gives "plant.db.languages". The path
// must not be null, since a std::string is built from it.
std::string SampleLanguageFolder(const char* projectPath) { return std::string(projectPath) + ".languages"; }

// ---- CSampleRecords -----------------------------------------------------------------

CSampleRecords::~CSampleRecords()
{
    // The lists hold plain pointers and would not delete the records themselves. Write leaves the
    // records here, so they are freed at this point whether they were written or not.
    for (auto& group : m_Groups) {
        while (!group->records.IsEmpty())
            delete group->records.RemoveHead();
    }
}

// Finds the list of a class or appends a new one, so the order of m_Groups is the order of first
// use, which Write relies on. Groups are held through unique_ptr so that a returned list stays in
// place when the vector grows.
KSDBRecordList& CSampleRecords::Group(CRuntimeClass* recordClass)
{
    for (auto& group : m_Groups) {
        if (group->recordClass == recordClass)
            return group->records;
    }
    m_Groups.push_back(std::make_unique<SGroup>());
    m_Groups.back()->recordClass = recordClass;
    return m_Groups.back()->records;
}

// A group is reported after it has been written. If the third group fails, the first two stay in
// the database and the report has two entries. Counts are appended, so a report used twice holds
// both runs.
UINT CSampleRecords::Write(CDaoDatabase* database, SSampleReport* report) const
{
    for (const auto& group : m_Groups) {
        if (const UINT code = KSDBWriteRecords(database, group->records, group->recordClass, nullptr, nullptr))
            return code;
        if (report)
            report->counts.push_back({group->recordClass->m_lpszClassName,
                                      static_cast<unsigned>(group->records.GetCount())});
    }
    return KSDB_OK;
}

// ---- makers -------------------------------------------------------------------------

std::unique_ptr<CKSPointRec> MakePoint(const char* name, const char* panel, EScreenType type, const char* device,
                                      CKSPointRec::eData dataType, const char* address, const char* description)
{
    auto point = std::make_unique<CKSPointRec>();
    point->m_TagName = name;
    point->m_PanelName = panel;
    point->m_DeviceName = device;
    point->SetPanelType(type);
    point->SetDataType(dataType);
    point->SetAddress(address);
    point->m_Description = description;
    // Text points get a length of 8 and float points one decimal; the other types keep the
    // constructor's values.
    if (CKSPointRec::IsTextType(dataType))
        point->m_StringLength = 8;
    if (dataType == CKSPointRec::eFloat)
        point->m_FloatPrecision = 1;
    return point;
}

void SetMessages(CKSPointRec& point, std::initializer_list<std::pair<const char*, DWORD>> messages)
{
    // Texts and alarm kinds are matched by position. Texts are appended while the kinds are
    // assigned as one array, so call this once per point with the full list.
    CDWordArray alarms;
    for (const auto& [text, alarm] : messages) {
        point.m_Messages.Add(text);
        alarms.Add(alarm);
    }
    point.AssignMessageAlarms(alarms);
}

void SetScaling(CKSPointRec& point, double externalLow, double externalHigh, double internalLow,
                double internalHigh)
{
    // The flag and the values are set together. The values go in by position, the external range
    // first and then the internal one; a second call replaces them.
    point.m_Scaling.m_bUsed = 1;
    point.m_Scaling.m_pScaling = std::make_unique<SPointScaling>();
    *point.m_Scaling.m_pScaling = {externalLow, externalHigh, internalLow, internalHigh};
}

void AddPort(CKSPanelRec& panel, const SSampleProtocol& protocol, LONG comNumber,
             std::initializer_list<SSampleDevice> devices, bool overTcp)
{
    // The port number is stored twice, once narrowed to a WORD, so it has to fit 16 bits. The baud
    // rate is set for TCP ports too. Ownership passes from device to port and from port to panel.
    auto port = std::make_unique<CPortData>();
    port->m_Protocol.m_strEntry = protocol.entry;
    port->m_Protocol.m_strName = protocol.name;
    port->m_Protocol.m_dwProtocol = protocol.number;
    port->m_Protocol.m_strDLLName = protocol.dllName;
    port->m_iCommNo = comNumber;
    port->m_PortProperties.m_wPortNumber = static_cast<WORD>(comNumber);
    port->m_PortProperties.m_dwBaudRate = 19200;
    port->m_TCPIPProperties.m_bTCPIP = overTcp ? TRUE : FALSE;
    for (const SSampleDevice& device : devices) {
        auto data = std::make_unique<CDeviceData>();
        data->m_DeviceName = device.name;
        data->m_DeviceAddress = device.address;
        data->m_DeviceType = device.model;
        if (device.tcpAddress)
            data->m_TCPIPAddress = device.tcpAddress;
        port->m_Devices.AddTail(data.release());
    }
    panel.m_Ports.Add(port.release());
}

// ---- the generators -----------------------------------------------------------------

namespace {

template <class Write>
UINT CreateAndWrite(const char* path, Write write)
{
    // Starts as null so that the check below can tell whether there is a connection to close. It
    // is closed after a failed write too, and the first error wins: the closing status counts just
    // when everything before it returned 0.
    CDaoDatabase* database = nullptr;
    UINT code = KSDBCreateDatabase(database, path);
    if (code == KSDB_OK)
        code = write(database);
    if (database) {
        const UINT closed = KSDBDisconnectFromDatabase(database);
        code = code ? code : closed;
    }
    return code;
}

}  // namespace

UINT WriteSampleProject(CDaoDatabase* database, const char* path, SSampleReport* report)
{
    CSampleRecords records;
    AddSamplePanels(records);
    AddSamplePoints(records);
    AddSampleTextScreens(records);
    AddSampleGraphicScreens(records);
    AddSampleScripts(records);
    AddSampleRecipes(records);
    AddSampleImages(records);
    // The database is written before the language files, so a failure there leaves the records in
    // place. The report names the folder once its files have been written.
    if (const UINT code = records.Write(database, report))
        return code;
    const std::string folder = SampleLanguageFolder(path);
    if (const UINT code = WriteSampleLanguageFiles(folder))
        return code;
    if (report)
        report->languageFolder = folder;
    return KSDB_OK;
}

UINT CreateSampleProject(const char* path, SSampleReport* report)
{
    return CreateAndWrite(path, [&](CDaoDatabase* database) { return WriteSampleProject(database, path, report); });
}

UINT CreateLargeProject(const char* path, unsigned points, unsigned screens, unsigned scripts, SSampleReport* report)
{
    return CreateAndWrite(path, [&](CDaoDatabase* database) {
        return WriteLargeProject(database, points, screens, scripts, report);
    });
}
