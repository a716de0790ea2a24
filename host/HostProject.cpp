// The host's open project: opening, creating and compacting it, the tree's
// contents, and the answers the editors get through the host callback.
#include "HostProject.h"

#include "dao/DaoFold.h"
#include "dao/DaoRecordset.h"
#include "database/KSDB.h"
#include "database/KSDBErrors.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "records/KSScreenRec.h"
#include "protocolinfo/ProtocolInfo.h"
#include "toolmere/AutoPtr.h"
#include "transfer/PanelDrivers.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <filesystem>
#include <set>

CString PanelWhere(const char* panel) { return "PanelName = " + KSDBQuoteLiteral(panel); }

namespace {

// The records of a multi-record read belong to the caller: the owning list frees them.
using SOwnedRecords = CAuTypedPtrList<CObList, CKSRecord*>;

// Runs one query of the tree's own over the project and hands each row to `row`.
// Only the key columns are read: a screen's objects or a point's settings are not
// needed to list them. A table the project does not hold yet has no rows.
template <class Row>
UINT Query(CDaoDatabase* db, const CString& sql, Row&& row)
{
    return KSDBGuard([&] {
        try {
            CDaoRecordset set(db);
            set.Open(dbOpenSnapshot, sql, 0);
            for (; !set.IsEOF(); set.MoveNext())
                row(set);
            return KSDB_OK;
        } catch (CDaoException* e) {
            if (e->m_pErrorInfo && e->m_pErrorInfo->m_lErrorCode == DAOERR_NO_INPUT_TABLE) {
                e->Delete();
                return KSDB_OK;
            }
            throw;
        }
    });
}

UINT ReadNames(CDaoDatabase* db, CRuntimeClass* recordClass, const char* where, std::vector<CString>& names)
{
    CString sql = CString("SELECT TagName FROM ") + recordClass->m_lpszClassName;
    if (where && *where)
        sql += CString(" WHERE ") + where;
    sql += " ORDER BY TagName";
    return Query(db, sql, [&](CDaoRecordset& set) { names.push_back(set.GetFieldValue(0).GetText()); });
}

}  // namespace

// A panel record read for the answers, with its devices' drivers on loan.
struct CHostProject::SPanelEntry {
    CKSPanelRec record;
    std::unique_ptr<CPanelDrivers> drivers;
};

CHostProject::CHostProject() = default;

CHostProject::~CHostProject() { Close(); }

UINT CHostProject::Open(const char* path)
{
    Close();
    if (const UINT code = KSDBInit())
        return code;
    UINT code = KSDBConnectToDatabase(m_pDb, path);
    // An older project opens: the library brings its tables up to date as they are used.
    if (code == KSDB_OLD_VERSION)
        code = KSDB_OK;
    return Keep(code, path);
}

UINT CHostProject::Keep(UINT code, const char* path)
{
    if (code != KSDB_OK) {
        if (m_pDb)
            KSDBDisconnectFromDatabase(m_pDb);
        m_pDb = nullptr;
        return code;
    }
    std::error_code noFolder;  // without a current folder the path stays as given
    const std::filesystem::path full = std::filesystem::absolute(path, noFolder);
    m_strPath = noFolder ? path : full.string().c_str();
    return KSDB_OK;
}

UINT CHostProject::Create(const char* path)
{
    Close();
    if (const UINT code = KSDBInit())
        return code;
    // Creating never replaces a project: that would lose it. A path that cannot be
    // looked at goes on to the creation, which names the reason.
    std::error_code unseen;
    if (std::filesystem::exists(path, unseen))
        return KSDB_PATH_EXISTS;
    return Keep(KSDBCreateDatabase(m_pDb, path), path);
}

void CHostProject::Close()
{
    ForgetPanels();
    if (m_pDb)
        KSDBDisconnectFromDatabase(m_pDb);
    m_pDb = nullptr;
    m_strPath.Empty();
}

UINT CHostProject::Compact(const char* path)
{
    if (const UINT code = KSDBInit())
        return code;
    return KSDBCompactDatabase(path);
}

CString CHostProject::ErrorText(UINT code)
{
    CString text;
    if (!KSDBGetErrCodeMessage(text, code) || text.IsEmpty())
        text.Format("project database error %u", code);
    return text;
}

UINT CHostProject::ReadTree(std::vector<SHostPanel>& panels) const
{
    panels.clear();
    if (!m_pDb)
        return KSDB_NULL_HANDLE;
    SOwnedRecords records;
    UINT code = KSDBReadRecords(m_pDb, records, RUNTIME_CLASS(CKSPanelRec), nullptr, "TagName", nullptr, nullptr);
    if (code != KSDB_OK && code != KSDB_NO_RECORD)
        return code;
    std::map<std::string, size_t> byKey;
    for (POSITION pos = records.GetHeadPosition(); pos;) {
        const auto* record = static_cast<const CKSPanelRec*>(records.GetNext(pos));
        SHostPanel panel;
        panel.name = record->m_TagName;
        panel.panelType = record->m_PanelType;
        byKey.emplace(PanelKey(panel.name), panels.size());
        panels.push_back(std::move(panel));
    }
    // Every panel's screens in one query, as the points are counted: a query per
    // panel would walk the screens' key index once a panel.
    return Query(m_pDb, "SELECT TagName, PanelName FROM CKSScreenRec ORDER BY TagName", [&](CDaoRecordset& set) {
        auto it = byKey.find(PanelKey(set.GetFieldValue(1).GetText()));
        if (it != byKey.end())
            panels[it->second].screens.push_back(set.GetFieldValue(0).GetText());
    });
}

std::string CHostProject::PanelKey(const char* panel) { return DaoFoldNoCase(panel ? panel : "").str(); }

namespace {

// The rows of one kind of CountPoints' statement, counted by name. A row's name is
// looked for first in a small table of slots picked from its length and two of its
// bytes, which holds the group last seen there (a project's names are mostly few, its
// panels, and then each has a slot of its own), so that a row costs one comparison
// and no hashing of the whole name; a miss looks among the groups (one by one while
// they are few, by an index past kLinearGroups) and takes the slot.
struct SNameGroups {
    static constexpr size_t kLinearGroups = 16;
    static constexpr size_t kSlots = 64;
    std::vector<std::pair<std::string, UINT>> groups;

    void Add(const char* text, size_t size)
    {
        size_t& slot = m_slots[Slot(text, size)];
        if (slot == 0 || !Is(groups[slot - 1].first, text, size))
            slot = Find(text, size) + 1;
        ++groups[slot - 1].second;
    }

private:
    static size_t Slot(const char* text, size_t size)
    {
        if (size == 0)
            return 0;
        const auto last = static_cast<unsigned char>(text[size - 1]);
        const auto middle = static_cast<unsigned char>(text[size / 2]);
        return (size + 7 * last + 31 * middle) % kSlots;
    }
    static bool Is(const std::string& name, const char* text, size_t size)
    {
        return name.size() == size && std::memcmp(name.data(), text, size) == 0;
    }
    // The group's index, the group made when the name is new.
    size_t Find(const char* text, size_t size)
    {
        if (groups.size() > kLinearGroups) {
            m_key.assign(text, size);
            const auto [at, added] = m_index.try_emplace(m_key, groups.size());
            if (added)
                groups.emplace_back(m_key, 0);
            return at->second;
        }
        for (size_t i = 0; i < groups.size(); ++i)
            if (Is(groups[i].first, text, size))
                return i;
        groups.emplace_back(std::string(text, size), 0);
        if (groups.size() > kLinearGroups)
            for (size_t i = 0; i < groups.size(); ++i)
                m_index.emplace(groups[i].first, i);
        return groups.size() - 1;
    }

    size_t m_slots[kSlots] = {};  // a group's index + 1; 0: none yet
    std::unordered_map<std::string, size_t> m_index;
    std::string m_key;
};

// The counting inside the statement: an aggregate that takes each row's name where
// SQLite holds it, so that no row is handed out through sqlite3_step and read back
// column by column (that was most of the count's time). Its second argument is the
// caller's groups, bound as a pointer of this type only; its result is nothing.
constexpr char kCountGroupsFunction[] = "ks_tree_count_groups";
constexpr char kCountGroupsPointer[] = "SNameGroups";

void CountGroupsStep(sqlite3_context*, int, sqlite3_value** values)
{
    auto* groups = static_cast<SNameGroups*>(sqlite3_value_pointer(values[1], kCountGroupsPointer));
    if (!groups)
        return;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const auto size = static_cast<size_t>(sqlite3_value_bytes(values[0]));
    groups->Add(text ? text : "", text ? size : 0);
}

void CountGroupsFinal(sqlite3_context* context) { sqlite3_result_null(context); }

// The statement on the project's connection; the function is added to the connection
// the first time it is missing. False with the statement null when it cannot be made.
bool PrepareCount(sqlite3* db, const char* sql, sqlite3_stmt*& statement)
{
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK)
        return true;
    sqlite3_finalize(statement);
    statement = nullptr;
    if (std::strstr(sqlite3_errmsg(db), kCountGroupsFunction) == nullptr)
        return false;
    if (sqlite3_create_function_v2(db, kCountGroupsFunction, 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, nullptr,
                                   &CountGroupsStep, &CountGroupsFinal, nullptr) != SQLITE_OK)
        return false;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK)
        return true;
    sqlite3_finalize(statement);
    statement = nullptr;
    return false;
}

// The connection's page cache held small while the count walks the key index: the walk
// reads each of its pages once (about 700 at 100,000 points), and a cache that keeps
// them takes fresh memory page by page as it fills (1,800 KiB, a page fault each, which
// costs tens of microseconds on a loaded machine), for pages not read again soon. The
// size the connection had comes back afterwards.
class CSmallPageCache {
public:
    explicit CSmallPageCache(sqlite3* db) : m_db(db)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA cache_size", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            m_size = sqlite3_column_int64(statement, 0);
            m_known = sqlite3_exec(db, "PRAGMA cache_size = 16", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        sqlite3_finalize(statement);
    }
    ~CSmallPageCache()
    {
        if (m_known)
            sqlite3_exec(m_db, ("PRAGMA cache_size = " + std::to_string(m_size)).c_str(), nullptr, nullptr, nullptr);
    }
    CSmallPageCache(const CSmallPageCache&) = delete;
    CSmallPageCache& operator=(const CSmallPageCache&) = delete;

private:
    sqlite3* m_db;
    sqlite3_int64 m_size = 0;
    bool m_known = false;
};

}  // namespace

UINT CHostProject::CountPoints(std::map<std::string, SHostPointCount>& counts) const
{
    counts.clear();
    if (!m_pDb)
        return KSDB_NULL_HANDLE;
    // One statement whatever the number of panels, walking the key index once: every
    // point's panel from the key index (no index starts with the panel's name, so a
    // count per panel walked that whole index once a panel, and a grouping sorted
    // every point first), the system points' panels through the device index, and the
    // panels' own names, which say which groups belong to a panel of the project. The
    // names are gathered as they are (a few groups), and folded as the key columns fold
    // them once a group.
    const CString sql = CString("SELECT ") + kCountGroupsFunction + "(PanelName, ?1) FROM CKSPointRec UNION ALL SELECT " +
                        kCountGroupsFunction + "(PanelName, ?2) FROM CKSPointRec WHERE DeviceName = " +
                        KSDBQuoteLiteral(KS_SYSTEM_DEVICE) + " UNION ALL SELECT " + kCountGroupsFunction +
                        "(TagName, ?3) FROM CKSPanelRec";
    return KSDBGuard([&] {
        sqlite3* db = m_pDb->GetHandle();
        sqlite3_stmt* statement = nullptr;
        if (!PrepareCount(db, sql.GetString(), statement)) {
            // A project without points or panels yet has nothing to count.
            const bool missing = std::strstr(sqlite3_errmsg(db), "no such table") != nullptr;
            return missing ? KSDB_OK : KSDB_COUNT_FAILED;
        }
        SNameGroups groups[3];
        const CSmallPageCache smallCache(db);
        for (int kind = 0; kind < 3; ++kind)
            sqlite3_bind_pointer(statement, kind + 1, &groups[kind], kCountGroupsPointer, nullptr);
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        sqlite3_finalize(statement);
        if (step != SQLITE_DONE)
            return KSDB_COUNT_FAILED;
        std::set<std::string> panels;
        for (const auto& [name, number] : groups[2].groups)
            panels.insert(PanelKey(name.c_str()));
        std::map<std::string, SHostPointCount> found;
        for (int kind = 0; kind < 2; ++kind)
            for (const auto& [name, number] : groups[kind].groups)
                (kind == 0 ? found[PanelKey(name.c_str())].user : found[PanelKey(name.c_str())].system) += number;
        for (auto& [key, count] : found) {
            if (!panels.count(key) || count.user == 0)
                continue;
            count.user -= std::min(count.user, count.system);
            counts.emplace(key, count);
        }
        return KSDB_OK;
    });
}

UINT CHostProject::ReadPointNames(const char* panel, bool system, std::vector<CString>& names) const
{
    names.clear();
    if (!m_pDb)
        return KSDB_NULL_HANDLE;
    const CString where = PanelWhere(panel) + " AND DeviceName " + (system ? "= " : "<> ") +
                          KSDBQuoteLiteral(KS_SYSTEM_DEVICE);
    return ReadNames(m_pDb, RUNTIME_CLASS(CKSPointRec), where, names);
}

std::vector<CString> CHostProject::PanelNames() const
{
    std::vector<CString> names;
    if (m_pDb)
        ReadNames(m_pDb, RUNTIME_CLASS(CKSPanelRec), nullptr, names);
    return names;
}

CHostProject::SPanelEntry* CHostProject::Panel(const char* name)
{
    if (!m_pDb || !name || !*name)
        return nullptr;
    const std::string key = PanelKey(name);
    if (auto found = m_Panels.find(key); found != m_Panels.end())
        return found->second.get();
    auto entry = std::make_unique<SPanelEntry>();
    entry->record.m_TagName = name;
    if (KSDBReadRecord(m_pDb, &entry->record) != KSDB_OK)
        return nullptr;
    entry->drivers = std::make_unique<CPanelDrivers>(entry->record);
    return m_Panels.emplace(key, std::move(entry)).first->second.get();
}

void CHostProject::ForgetPanels()
{
    // The drivers go before the records they were lent to.
    for (auto& [name, entry] : m_Panels)
        entry->drivers.reset();
    for (auto& entry : m_Retired)
        entry->drivers.reset();
    m_Panels.clear();
    m_Retired.clear();
}

void CHostProject::ForgetPanel(const char* name)
{
    const auto found = m_Panels.find(PanelKey(name));
    if (found == m_Panels.end())
        return;
    m_Retired.push_back(std::move(found->second));
    m_Panels.erase(found);
}

std::vector<CString> CHostProject::DeviceNames(const char* panel)
{
    std::vector<CString> names;
    SPanelEntry* entry = Panel(panel);
    if (!entry)
        return names;
    for (INT_PTR p = 0; p < entry->record.m_Ports.GetSize(); ++p)
        for (int d = 0; CDeviceData* device = entry->record.GetDeviceData(static_cast<int>(p), d); ++d)
            names.push_back(device->m_DeviceName);
    return names;
}

int CHostProject::ScreenType(const char* panel) const
{
    if (!m_pDb || !panel || !*panel)
        return -1;
    CKSPanelRec record;
    record.m_TagName = panel;
    return KSDBReadRecord(m_pDb, &record) == KSDB_OK ? record.m_PanelType : -1;
}

bool CHostProject::QueryProtocol(const char* panel, const char* device, SHostProtocol& answer)
{
    SPanelEntry* entry = Panel(panel);
    if (!entry || !device)
        return false;
    WORD port = 0;
    DWORD number = 0;
    int deviceType = 0;
    SProtocolInfo protocol;
    CProtocolInfo* driver = nullptr;
    if (!entry->record.GetProtocolInfo(port, number, deviceType, protocol, device, driver))
        return false;
    answer.info = driver;
    answer.flags = deviceType;
    answer.protocolName = protocol.m_strName;
    answer.protocolId = static_cast<int>(protocol.m_dwProtocol);
    return true;
}

bool CHostProject::IsReservedTag(const char* tag, const char* panel) const
{
    if (!m_pDb || !tag || !*tag || !panel)
        return false;
    const CString where = PanelWhere(panel) + " AND TagName = " + KSDBQuoteLiteral(tag) +
                          " AND DeviceName = " + KSDBQuoteLiteral(KS_SYSTEM_DEVICE);
    UINT count = 0;
    return KSDBCountRecords(m_pDb, count, RUNTIME_CLASS(CKSPointRec), where) == KSDB_OK && count > 0;
}

CProtocolInfo* CHostProject::DriverForEditors(const char* panel, const char* device, void* context, SProtocolInfo* info,
                                              int* model)
{
    SHostProtocol answer;
    if (!context || !static_cast<CHostProject*>(context)->QueryProtocol(panel, device, answer))
        return nullptr;
    if (info) {
        info->m_strName = answer.protocolName;
        info->m_dwProtocol = static_cast<DWORD>(answer.protocolId);
    }
    if (model)
        *model = answer.flags;
    return answer.info;
}
