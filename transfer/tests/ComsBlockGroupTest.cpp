// Cutting the sorted block points into communication blocks: which points share a
// block, their positions, the driver's block size, the address granularity and the
// progress the blocks cost.
#include "PanelSimSupport.h"
#include "protocolinfo/ProtocolInfo.h"
#include "protocolinfo/TableDefinition.h"
#include "database/KSDB.h"
#include "database/KSDBSet.h"
#include "records/KSEvent.h"
#include "records/KSPanelRec.h"
#include "records/PortData.h"
#include "registry/KSRegAccess.h"
#include "screenobjects/KSScriptRec.h"
#include "transfer/Ferrydock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace comsblockgrouptest {

using Type = CKSPointRec::eData;
using Unit = ProtocolBaseUnit;

// A driver with one table "D" of the given block size and unit.
class BlockDriver : public CProtocolInfo {
public:
    // Both values decide how points are grouped. The size limits how far a block may reach in
    // units of the table, and 0 puts each point in a block of its own; the unit says what one
    // address counts.
    BlockDriver(LONG maxBlockSize, Unit unit)
    {
        auto table = std::make_unique<CTableDefinition>();
        table->m_strTableName = "D";
        table->m_eBaseUnit = unit;
        table->m_nMaxBlockSize = maxBlockSize;
        AddTableDefinition(std::move(table));
    }
};

// The short form of a point in the case tables. The defaults are a 16-bit signed value on device 1
// in table "D", so a case names only what differs.
struct SPoint {
    DWORD id;
    DWORD location;
    Type type = CKSPointRec::e16Signed;
    DWORD device = 1;
    const char* table = "D";
};

// Each block as its points, "id@position".
using Blocks = std::vector<std::vector<std::string>>;

// What the callback has received, and the answer it gives: `stop` set to true asks the exchange
// object to end its work.
struct SHost {
    std::vector<long> steps;
    std::vector<std::string> severe;
    bool stop = false;
};

// Keeps the values of progress steps and the texts of severe errors, and passes over messages of
// other types. `user` is the SHost that was given to the exchange object together with this
// function.
bool Record(eMessageType type, const char* text, long value, void* user)
{
    auto* host = static_cast<SHost*>(user);
    if (type == mtProgressStep)
        host->steps.push_back(value);
    if (type == mtSevereError)
        host->severe.push_back(text);
    return host->stop;
}

class ComsBlockGroupTest : public testing::Test {
protected:
    // Stores the granularity in the registry before the exchange object is made, so that the
    // object finds it there. Each call replaces the object in m_dock, and a reference returned by
    // an earlier call is no longer valid.
    CFerrydock& Dock(DWORD granularity = 32)
    {
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Host Transfer",
                                   "AddressGranularity", granularity);
        m_dock = std::make_unique<CFerrydock>(&m_database, &m_name, &m_panel, &Record, &m_host);
        return *m_dock;
    }

    // Turns the short points into the records that the cutting works on. They go in through
    // InsertPoint, which sorts them, so the list ends up in address order whatever the order of
    // `points`. The records refer to `driver`, which must therefore live as long as the list is
    // used.
    void Fill(CPointInfoList& list, CProtocolInfo& driver, Unit unit, const std::vector<SPoint>& points)
    {
        for (const SPoint& p : points) {
            CAutoObjPtr<CPointInfo> info(new CPointInfo);
            info->m_pDriver = &driver;
            info->m_dwId = p.id;
            info->m_dwRawLocation = p.location;
            info->m_eDataType = p.type;
            info->m_eBaseUnit = unit;
            info->m_dwStringLength = 4;
            info->m_dwPortNum = 1;
            info->m_dwDeviceNum = p.device;
            info->m_csTable = p.table;
            CFerrydock::InsertPoint(list, info);
        }
    }

    // Calls CreateBlock until the list is empty or a stop is asked for. Each call takes the points
    // of one block out of the list and leaves the others for the next call, which is what ends the
    // loop. Each point is written as "id@position", with the position counted from the start of
    // its block.
    Blocks Cut(CFerrydock& dock, CPointInfoList& list, int progressStep = -1)
    {
        Blocks blocks;
        bool stop = false;
        while (!list.IsEmpty() && !stop) {
            std::unique_ptr<CKSComsBlockRec> block =
                dock.CreateBlock(stop, list, RUNTIME_CLASS(CKSComsBlockRec), SRecID::eComsBlock, progressStep);
            std::vector<std::string> points;
            for (POSITION pos = block->m_Points.GetHeadPosition(); pos;) {
                const CPointInfo* p = block->m_Points.GetNext(pos);
                points.push_back(std::to_string(p->m_dwId) + "@" + std::to_string(p->m_dwOffset));
            }
            blocks.push_back(points);
        }
        return blocks;
    }

    // Members are destroyed in reverse order, so the exchange object goes first, while the
    // database pointer, name, panel and host it was given still exist. The registry goes last.
    ScopedRegistry m_registry;
    CDaoDatabase* m_database = nullptr;
    CString m_name = "Line 1";
    CKSPanelRec m_panel;
    SHost m_host;
    std::unique_ptr<CFerrydock> m_dock;
};

TEST_F(ComsBlockGroupTest, PointsIntoBlocks)
{
    struct SCase {
        const char* what;
        LONG maxBlockSize;
        Unit unit;
        DWORD granularity;
        std::vector<SPoint> points;
        Blocks expected;
    };
    const Type text = CKSPointRec::eText;
    const Type bit = CKSPointRec::eBit;
    const Type longValue = CKSPointRec::e32Signed;
    // With a block size of 10, address 120 is too far from 100 to share its block. A 32-bit value
    // takes two words: at 108 it fills positions 8 and 9 and fits, at 109 it would need position
    // 10 and starts a new block. Point 2 on another device is left in the list while point 3 still
    // joins point 1 at position 2. With granularity 2, address 10 starts a new block although a
    // size of 100 would hold all four points.
    const std::vector<SCase> cases = {
        {"neighbours share, far one starts anew", 10, Unit::Word, 32,
         {{1, 100}, {2, 101}, {3, 120}}, {{"1@0", "2@1"}, {"3@0"}}},
        {"arrival order is not address order", 10, Unit::Word, 32,
         {{3, 120}, {2, 101}, {1, 100}}, {{"1@0", "2@1"}, {"3@0"}}},
        {"a text point stands alone", 10, Unit::Word, 32,
         {{1, 100, text}, {2, 101}, {3, 102, text}}, {{"1@0"}, {"2@0"}, {"3@0"}}},
        {"same offset joins at position 0", 10, Unit::Word, 32,
         {{1, 100}, {2, 100}}, {{"1@0", "2@0"}}},
        {"block size 0 gives one point a block", 0, Unit::Word, 32,
         {{1, 100}, {2, 101}}, {{"1@0"}, {"2@0"}}},
        {"a value must end inside the block", 10, Unit::Word, 32,
         {{1, 100}, {2, 108, longValue}, {3, 109, longValue}}, {{"1@0", "2@8"}, {"3@0"}}},
        {"other device or table waits its turn", 10, Unit::Word, 32,
         {{1, 100}, {2, 101, CKSPointRec::e16Signed, 2}, {3, 102}, {4, 103, CKSPointRec::e16Signed, 1, "E"}},
         {{"1@0", "3@2"}, {"2@0"}, {"4@0"}}},
        {"cut at the address granularity", 100, Unit::Word, 2,
         {{1, 0}, {2, 1}, {3, 10}, {4, 11}}, {{"1@0", "2@1"}, {"3@0", "4@1"}}},
        {"server-configured tables keep one data type", 10, Unit::ServerConfigured, 32,
         {{1, 0}, {2, 1, bit}, {3, 2}}, {{"1@0", "3@2"}, {"2@0"}}},
    };
    for (const SCase& c : cases) {
        // Driver, list and exchange object are new for each case, since size, unit and granularity
        // differ between them.
        BlockDriver driver(c.maxBlockSize, c.unit);
        CPointInfoList list;
        Fill(list, driver, c.unit, c.points);
        EXPECT_EQ(Cut(Dock(c.granularity), list), c.expected) << c.what;
    }
}

TEST_F(ComsBlockGroupTest, InsertKeepsArrivalOrderOfEqualOffsets)
{
    BlockDriver driver(0, Unit::Word);
    CPointInfoList list;
    // The offsets sort to 1, 3, 3, 5, 5. Of the two at 3, point 2 came before point 5, and of the
    // two at 5, point 1 came before point 3, which gives 4, 2, 5, 1, 3.
    Fill(list, driver, Unit::Word, {{1, 5}, {2, 3}, {3, 5}, {4, 1}, {5, 3}});
    std::vector<DWORD> ids;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        ids.push_back(list.GetNext(pos)->m_dwId);
    EXPECT_EQ(ids, (std::vector<DWORD>{4, 2, 5, 1, 3}));
}

TEST_F(ComsBlockGroupTest, BlocksCostProgressAndHonourStop)
{
    BlockDriver driver(10, Unit::Word);
    CPointInfoList list;
    Fill(list, driver, Unit::Word, {{1, 100}, {2, 101}, {3, 120}});
    CFerrydock& dock = Dock();
    // Points 100 and 101 share the first block and cost 2 * 3 = 6; the point at 120 is alone in
    // the second and costs 3.
    EXPECT_EQ(Cut(dock, list, 3).size(), 2u);
    EXPECT_EQ(m_host.steps, (std::vector<long>{6, 3})) << "each point of a block costs the step";

    m_host.steps.clear();
    // The first progress report is now answered with a stop. The block being built is still
    // returned, with the point at 100, while the point at 120 stays in the list.
    m_host.stop = true;
    Fill(list, driver, Unit::Word, {{1, 100}, {2, 120}});
    EXPECT_EQ(Cut(dock, list, 1).size(), 1u) << "the host's answer stops the cutting";
    EXPECT_EQ(list.GetCount(), 1);
}

// The ids of a packed file's index, in entry order (an empty entry reads as 0).
std::vector<DWORD> IndexIds(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<DWORD> ids;
    // An entry is two DWORDs, of which the first is the record id; the second is read but not
    // used. An incomplete entry at the end makes the read fail and is left out.
    DWORD entry[2];
    while (in.read(reinterpret_cast<char*>(entry), sizeof entry))
        ids.push_back(entry[0]);
    return ids;
}

TEST_F(ComsBlockGroupTest, BlockSetsWrittenNumberedAndWithinMemory)
{
    struct SCase {
        const char* name;
        DWORD totalLimit;
        UINT status;
        std::vector<DWORD> ids;
        size_t severe;
    };
    // Both cases cut the same four points. With a block size of 10 they form three blocks, {100,
    // 101}, {120} and {140}, which are numbered 1 to 3. A total limit of 1 cannot hold even the
    // first block, so the index stays empty and the call returns 13 with one severe error.
    const std::vector<SCase> cases = {
        {"room for all", 64000, 0, {1, 2, 3}, 0},
        {"the first block overflows and is taken out", 1, 13, {}, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        BlockDriver driver(10, Unit::Word);
        CPointInfoList list;
        Fill(list, driver, Unit::Word, {{1, 100}, {2, 101}, {3, 120}, {4, 140}});
        // Cleared before the exchange object starts to report, so that the severe errors counted
        // below belong to this case alone.
        m_host = SHost{};
        CFerrydock& dock = Dock();
        dock.m_dwTotalLimit = c.totalLimit;
        CPackedFile file(EScreenType(2));
        // The block number is a static counter that goes on from one set to the next. Reset here,
        // it makes the blocks of each case start at 1.
        CKSComsBlockRec::m_Id = 0;
        bool stop = false;
        const UINT status = dock.CreateBlockSet(stop, file, list, folder.Path().c_str(), "\\DB0004.zdb",
                                                RUNTIME_CLASS(CKSComsBlockRec), SRecID::eComsBlock, -1);
        // The file is closed before its index is read back from the disk.
        file.CloseFile();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(m_host.severe.size(), c.severe);
        if (c.severe) {
            EXPECT_EQ(m_host.severe[0],
                      "The database is too big for the panel. Reduce the number of points and/or screens.");
        }
        // The packed file is there in both cases: a set that does not fit leaves an empty file,
        // not a missing one.
        EXPECT_TRUE(std::filesystem::exists(folder / "DB0004.zdb"));
        EXPECT_EQ(IndexIds(static_cast<const char*>(CPackedFile::IndexPathFor((folder / "DB0004.zdb").c_str()))), c.ids);
    }
}

// A panel port on a protocol with one device; the device has no driver lent.
void AddPort(CKSPanelRec& panel, const char* entry, DWORD number, const char* device)
{
    // Port, device and panel are linked here by hand. The null driver pointer means that the
    // driver has to be found through the protocol's registry entry, which is what the tests below
    // exercise. The order of the calls matters, because the second port added is port 2 in the
    // results.
    auto* port = new CPortData;
    port->m_Protocol.m_strEntry = entry;
    port->m_Protocol.m_strName = entry;
    port->m_Protocol.m_dwProtocol = number;
    auto* data = new CDeviceData;
    data->m_DeviceName = device;
    data->m_pProtocolInfo = nullptr;
    port->m_Devices.AddTail(data);
    panel.m_Ports.Add(port);
}

TEST_F(ComsBlockGroupTest, PointsBecomeBlockPointsThroughTheirDevice)
{
    const CString protocols = "Software\\Kestrine Solutions\\Vantrel\\Protocols\\Ossaret";
    // Only "Ossaret" gets a registry entry with its number and driver library. "Nowhere" stays
    // unregistered, so its device has no driver to be found.
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, protocols, "Enum", 12);
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, protocols, "DLLName", "Ossaret.dll");
    AddPort(m_panel, "Nowhere", 40, "Ghost");
    AddPort(m_panel, "Ossaret", 12, "Drive");
    CFerrydock& dock = Dock();

    struct SCase {
        const char* device;
        const char* address;
        DWORD number;
    };
    // Two of the five points are taken. F42 and F41 become locations 42 and 41 of "F Table", and
    // 41 is sorted first although it came later. The refused address and the unknown device leave
    // nothing in the list and no severe error; only the unregistered protocol is reported.
    const std::vector<SCase> cases = {
        {"Drive", "F42", 7},    // taken, numbered by the caller
        {"Drive", "F43", 8},    // the driver refuses the address
        {"Missing", "F42", 9},  // no such device on the panel
        {"Drive", "F41", 10},   // taken, sorted before the first
        {"Ghost", "F42", 11},   // protocol not registered: reported, no driver
    };
    CBlockDrivers drivers;
    CPointInfoList list;
    for (const SCase& c : cases) {
        CKSPointRec point;
        point.m_DeviceName = c.device;
        point.m_Address = c.address;
        point.m_DataType = CKSPointRec::e32Unsigned;
        point.m_ModelIndex = 1;
        // Deliberately wrong: the result must show port 2 and device 1, taken from where "Drive"
        // stands on the panel and not from these numbers in the point.
        point.m_PortNum = 9;
        point.m_DeviceNum = 9;
        dock.AddPoint(point, list, drivers, c.number);
    }
    std::vector<std::string> taken;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const CPointInfo* p = list.GetNext(pos);
        taken.push_back(std::to_string(p->m_dwId) + " " + p->m_csTable.str() + " " + std::to_string(p->m_dwRawLocation) +
                        " port " + std::to_string(p->m_dwPortNum) + " device " + std::to_string(p->m_dwDeviceNum));
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"10 F Table 41 port 2 device 1", "7 F Table 42 port 2 device 1"}));
    // The drivers found are kept under their protocol number, so 12 has one and the unregistered
    // 40 has none.
    EXPECT_NE(drivers.Get(12), nullptr);
    EXPECT_EQ(drivers.Get(40), nullptr);
    EXPECT_EQ(m_host.severe,
              (std::vector<std::string>{"Failed to locate protocol 'Nowhere', not supported or missing from the registry."}));
}

// An event on the point with these actions.
void AddEvent(CKSPointRec& point, const std::vector<CAction::EType>& actions)
{
    // All the actions go into one event; a point with two events takes two calls. The difference
    // matters for deciding whether a point is polled once.
    auto* event = new CKSEvent;
    for (CAction::EType type : actions)
        event->m_Actions.Add(new CAction(type));
    point.m_Events.Add(event);
}

TEST_F(ComsBlockGroupTest, PollOnceAndAlwaysPolledPointsOfTheSet)
{
    TempFolder folder;
    ASSERT_EQ(KSDBInit(), KSDB_OK);
    ASSERT_EQ(KSDBCreateDatabase(m_database, (folder / "project.mdb").c_str()), KSDB_OK);
    const CString protocols = "Software\\Kestrine Solutions\\Vantrel\\Protocols\\Ossaret";
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, protocols, "Enum", 12);
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, protocols, "DLLName", "Ossaret.dll");
    AddPort(m_panel, "Ossaret", 12, "Drive");

    // A point with events on a device is polled always; one without is not.
    struct SPointCase {
        const char* tag;
        const char* address;
        std::vector<std::vector<CAction::EType>> events;
    };
    // The tags are in name order, so the points are numbered 1 to 6. Only A has a single event
    // whose single action is to poll once. A second action, as in D, or a second event, as in E,
    // makes a point always polled, like the other points with events, B and F. C has no events and
    // belongs to neither list.
    const std::vector<SPointCase> points = {
        {"A Once", "F30", {{CAction::ePollOnce}}},
        {"B Alarm", "F31", {{CAction::eRaiseAlarm}}},
        {"C Plain", "F32", {}},
        {"D Two actions", "F33", {{CAction::ePollOnce, CAction::eScreen}}},
        {"E Two events", "F34", {{CAction::ePollOnce}, {CAction::ePollOnce}}},
        {"F Screen action", "F35", {{CAction::eScreen}}},
    };
    for (const SPointCase& p : points) {
        CKSPointRec point;
        point.m_TagName = p.tag;
        // The same name as m_name, by which the exchange object knows the panel: a point of
        // another panel would not be its own.
        point.m_PanelName = "Line 1";
        point.m_DeviceName = "Drive";
        point.m_Address = p.address;
        point.m_DataType = CKSPointRec::e32Unsigned;
        point.m_ModelIndex = 1;
        point.m_PanelType = 7;
        for (const auto& actions : p.events)
            AddEvent(point, actions);
        ASSERT_EQ(KSDBWriteRecord(m_database, &point), KSDB_OK) << p.tag;
    }
    CFerrydock& dock = Dock();
    const auto ids = [](CPointInfoList& list) {
        std::vector<DWORD> found;
        for (POSITION pos = list.GetHeadPosition(); pos;)
            found.push_back(list.GetNext(pos)->m_dwId);
        return found;
    };
    {
        // Set, drivers and lists live in this inner block, so they are gone before the database is
        // disconnected. The set is opened in tag order, which gives the points their numbers, and
        // serves all three walks.
        CKSDBSet set(m_database);
        ASSERT_EQ(set.Open(RUNTIME_CLASS(CKSPointRec), dbOpenSnapshot, nullptr, "TagName"), KSDB_OK);
        CBlockDrivers drivers;
        CPointInfoList once;
        CPointInfoList always;
        bool stop = false;
        EXPECT_EQ(dock.CopyReadOncePoints(stop, once, set, drivers), KSDB_OK);
        EXPECT_TRUE(m_host.steps.empty()) << "the poll-once walk costs no progress";
        EXPECT_EQ(dock.CopyAlwaysPollPoints(stop, always, set, drivers), KSDB_OK);
        EXPECT_EQ(ids(once), (std::vector<DWORD>{1}));
        // Six points are walked and six steps reported, but only four points are taken: A and C
        // cost a step as well.
        EXPECT_EQ(ids(always), (std::vector<DWORD>{2, 4, 5, 6}));
        EXPECT_EQ(m_host.steps.size(), points.size()) << "every point walked costs a step";

        m_host.steps.clear();
        // The first step is answered with a stop, so the walk ends at point A. As A is polled
        // once, nothing has been taken. The status is still KSDB_OK, and only the flag tells that
        // the walk was cut short.
        m_host.stop = true;
        CPointInfoList stopped;
        stop = false;
        EXPECT_EQ(dock.CopyAlwaysPollPoints(stop, stopped, set, drivers), KSDB_OK);
        EXPECT_TRUE(stop);
        EXPECT_EQ(m_host.steps.size(), 1u);
        EXPECT_EQ(ids(stopped), (std::vector<DWORD>{}));
    }
    KSDBDisconnectFromDatabase(m_database);
    // The exchange object was given the address of this pointer and lives until the fixture goes,
    // so the pointer is cleared after the disconnect.
    m_database = nullptr;
}

// The exchange object with the panel model's limit of points per script.
class ScriptDock : public CFerrydock {
public:
    using CFerrydock::CFerrydock;
    // A low limit makes two points enough to reach the warning, whatever the panel model would
    // allow.
    void SetScriptPointLimit(int limit) { m_PanelInfo.m_nMaxScriptPoints = limit; }
};

struct SInfo {
    std::vector<std::string> texts;
};

// Keeps each message as its type number and text, such as "3 Script 'Quiet' ...", so that one
// comparison checks the severity and the wording. Progress steps are left out, and the false
// answer lets the work go on.
bool Texts(eMessageType type, const char* text, long, void* user)
{
    if (type != mtProgressStep)
        static_cast<SInfo*>(user)->texts.push_back(std::to_string(type) + " " + text);
    return false;
}

TEST_F(ComsBlockGroupTest, ScriptPointsByNameInThePanel)
{
    TempFolder folder;
    ASSERT_EQ(KSDBInit(), KSDB_OK);
    ASSERT_EQ(KSDBCreateDatabase(m_database, (folder / "project.mdb").c_str()), KSDB_OK);
    const CString protocols = "Software\\Kestrine Solutions\\Vantrel\\Protocols\\Ossaret";
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, protocols, "Enum", 12);
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, protocols, "DLLName", "Ossaret.dll");
    AddPort(m_panel, "Ossaret", 12, "Drive");

    struct SPointCase {
        const char* tag;
        const char* panel;
        const char* device;
        const char* address;
        bool event;
    };
    // In name order: Flow 1, Level 2, Memo 3, Other 4, Pump 5.
    for (const SPointCase& p : std::vector<SPointCase>{{"Flow", "Line 1", "Drive", "F31", false},
                                                       {"Level", "Line 1", "Drive", "F32", false},
                                                       {"Memo", "Line 1", KS_INTERNAL_DEVICE, "", false},
                                                       {"Other", "Line 2", "Drive", "F33", false},
                                                       {"Pump", "Line 1", "Drive", "F30", true}}) {
        CKSPointRec point;
        point.m_TagName = p.tag;
        point.m_PanelName = p.panel;
        point.m_PanelType = 7;
        point.m_DeviceName = p.device;
        point.m_Address = p.address;
        point.m_DataType = CKSPointRec::e32Unsigned;
        point.m_ModelIndex = 1;
        if (p.event)
            AddEvent(point, {CAction::eRaiseAlarm});
        ASSERT_EQ(KSDBWriteRecord(m_database, &point), KSDB_OK) << p.tag;
    }
    // Builds a script from pairs of value and kind. The symbols are named s0, s1 and so on in the
    // order given; for a symbol of the point kind the value is the point's tag name.
    const auto script = [](const char* name, std::vector<std::pair<const char*, DWORD>> symbols) {
        auto rec = std::make_unique<CKSScriptRec>();
        rec->m_TagName = name;
        int n = 0;
        for (const auto& [value, kind] : symbols) {
            auto* symbol = new CKSSymbols(("s" + std::to_string(n++)).c_str(), value);
            symbol->m_Kind = kind;
            rec->m_Symbols.Add(symbol);
        }
        return rec;
    };
    const DWORD point = CKSSymbols::ePoint;
    struct SCase {
        const char* what;
        int limit;
        std::unique_ptr<CKSScriptRec> script;
        std::vector<DWORD> ids;
        std::vector<std::string> messages;
    };
    // Filled with push_back because each case owns its script through a unique_ptr, which the
    // elements of an initializer list could not hand over without a copy.
    std::vector<SCase> cases;
    cases.push_back({"missing, polled, internal and other panel's points passed over", 10,
                     script("Fill", {{"Flow", point}, {"Ghost", point}, {"Level", point}, {"Pump", point},
                                     {"Memo", point}, {"Other", point}, {"Flow", CKSSymbols::eInteger}}),
                     {1, 2},
                     {}});
    // Flow uses up the limit of 1. Level is left out with a message of type 6 that names the
    // point, its address and the script, while the call itself still succeeds.
    cases.push_back({"the script limit warns and leaves the point out", 1,
                     script("Fill", {{"Flow", point}, {"Level", point}}),
                     {1},
                     {"6 Panel 'Line 1' is limited to 1 external points per script. Point 'Level' reading from address "
                      "'F32' will fail to read for script 'Fill'"}});
    // One no-blocking symbol is enough to keep the whole script out, even though Flow stands
    // before it; a message of type 3 says so.
    cases.push_back({"blocking suppressed", 10,
                     script("Quiet", {{"Flow", point}, {"", CKSSymbols::eNoBlocking}}),
                     {},
                     {"3 Script 'Quiet' has suppressed blocking for panel 'Line 1'"}});
    for (SCase& c : cases) {
        SInfo info;
        ScriptDock dock(&m_database, &m_name, &m_panel, &Texts, &info);
        dock.SetScriptPointLimit(c.limit);
        CKSDBSet set(m_database);
        // Opened without a filter, so the points of both panels are in the set and count in the
        // numbering: Other is 4 and Pump is 5.
        ASSERT_EQ(set.Open(RUNTIME_CLASS(CKSPointRec), dbOpenSnapshot, nullptr, "TagName"), KSDB_OK);
        CBlockDrivers drivers;
        CPointInfoList list;
        EXPECT_EQ(dock.CopyScriptPoints(*c.script, list, set, drivers), KSDB_OK) << c.what;
        std::vector<DWORD> ids;
        for (POSITION pos = list.GetHeadPosition(); pos;)
            ids.push_back(list.GetNext(pos)->m_dwId);
        EXPECT_EQ(ids, c.ids) << c.what;
        EXPECT_EQ(info.texts, c.messages) << c.what;
    }
    KSDBDisconnectFromDatabase(m_database);
    m_database = nullptr;
}

// The exchange object with the record sets of a preparation lent to it.
class SetsDock : public CFerrydock {
public:
    using CFerrydock::CFerrydock;
    void Lend(CKSDBSet* points, CKSDBSet* scripts)
    {
        // References are looked up in the sets kept in m_pSets. Only the points and the scripts
        // are needed here. The sets stay the test's own and must be open while the exchange object
        // uses them.
        m_pSets[setPoints] = points;
        m_pSets[setScripts] = scripts;
    }
};

TEST_F(ComsBlockGroupTest, ReferencesBecomeNumbersOfThePanelsRecords)
{
    TempFolder folder;
    ASSERT_EQ(KSDBInit(), KSDB_OK);
    ASSERT_EQ(KSDBCreateDatabase(m_database, (folder / "project.mdb").c_str()), KSDB_OK);
    for (const auto& [tag, panel] : std::vector<std::pair<const char*, const char*>>{
             {"Flow", "Line 1"}, {"Level", "Line 1"}, {"O'Brien", "Line 1"}, {"Other", "Line 2"}, {"Pump", "Line 1"}}) {
        CKSPointRec point;
        point.m_TagName = tag;
        point.m_PanelName = panel;
        // Points on the internal device need no port or driver, so the panel can stay without any.
        point.m_DeviceName = KS_INTERNAL_DEVICE;
        point.m_DataType = CKSPointRec::e32Unsigned;
        ASSERT_EQ(KSDBWriteRecord(m_database, &point), KSDB_OK) << tag;
    }
    CKSScriptRec fill;
    fill.m_TagName = "Fill";
    fill.m_PanelName = "Line 1";
    ASSERT_EQ(KSDBWriteRecord(m_database, &fill), KSDB_OK);

    SInfo info;
    SetsDock dock(&m_database, &m_name, &m_panel, &Texts, &info);
    const CString filter = "PanelName=" + KSDBQuoteLiteral(m_name);
    CKSDBSet points(m_database);
    CKSDBSet scripts(m_database);
    ASSERT_EQ(points.Open(RUNTIME_CLASS(CKSPointRec), dbOpenSnapshot, filter, "TagName"), KSDB_OK);
    ASSERT_EQ(scripts.Open(RUNTIME_CLASS(CKSScriptRec), dbOpenSnapshot, filter, nullptr), KSDB_OK);
    dock.Lend(&points, &scripts);
    CKSPointRec walked;
    // The set is moved to its second record, position 1 counted from zero, as if a walk were under
    // way. The check at the end of each case shows that looking up a reference does not move it.
    ASSERT_EQ(points.GetFirstRec(&walked), KSDB_OK);
    ASSERT_EQ(points.GetNextRec(&walked), KSDB_OK);

    struct SCase {
        SRecID::EType type;
        DWORD number;
        std::vector<std::string> keys;
        const char* caption;
        DWORD resolved;
        std::vector<std::string> keysAfter;
        std::vector<std::string> messages;
    };
    // Points found get their number; the apostrophe in O'Brien must not disturb the search. An
    // unknown one gets 0, with a message of type 6 that names the script when a caption is given,
    // and a plain "No record found" of type 4 without one. The script is found as "fill" although
    // it is stored as "Fill". Block references are not looked up and keep the numbers 7 and 3 they
    // came with.
    const std::vector<SCase> cases = {
        {SRecID::ePoint, 0, {"Flow", "Line 1"}, "Value", 1, {"Flow", "Line 1"}, {}},
        {SRecID::ePoint, 0, {"O'Brien", "Line 1"}, "Value", 3, {"O'Brien", "Line 1"}, {}},
        {SRecID::ePoint, 0, {"Pump", "Line 1"}, "Value", 4, {"Pump", "Line 1"}, {}},
        {SRecID::ePoint, 0, {"Other", "Line 1"}, "Value", 0, {"Other", "Line 1"},
         {"6 Script 'Fill' references an unknown Point 'Other' in 'Value'"}},
        {SRecID::ePoint, 0, {"Ghost", "Line 1"}, nullptr, 0, {"Ghost", "Line 1"}, {"4 No record found"}},
        // A script's keys become the row's key values, in place of those asked for.
        {SRecID::eScript, 0, {"fill", "Line 1"}, "Call", 1, {"Fill", "Line 1", "A"}, {}},
        {SRecID::eComsBlock, 7, {"Fill", "Line 1"}, nullptr, 7, {"Fill", "Line 1"}, {}},
        {SRecID::eScreenBlock, 3, {}, nullptr, 3, {}, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.keys.empty() ? "no keys" : c.keys[0]);
        info.texts.clear();
        CStringList keys;
        for (const std::string& k : c.keys)
            keys.AddTail(k.c_str());
        SRecID id{c.type, c.number};
        // `keys` and `id` are both changed by the call: the number is written to `id`, and for a
        // script the keys are replaced, so both are compared afterwards.
        CFerrydock::HandleCrossRef(&fill, c.caption, keys, id, &dock);
        EXPECT_EQ(id.m_Id, c.resolved);
        std::vector<std::string> after;
        for (POSITION pos = keys.GetHeadPosition(); pos;)
            after.push_back(static_cast<const char*>(keys.GetNext(pos)));
        EXPECT_EQ(after, c.keysAfter);
        EXPECT_EQ(info.texts, c.messages);
        EXPECT_EQ(points.GetCurrentPos(), 1) << "the walked set goes on where it was";
    }
    KSDBDisconnectFromDatabase(m_database);
    m_database = nullptr;
}

// The frames of a packed file as (record id, owner number in the body's last DWORD).
std::vector<std::pair<DWORD, DWORD>> ItemBlockFrames(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::pair<DWORD, DWORD>> frames;
    DWORD header[2];
    while (in.read(reinterpret_cast<char*>(header), sizeof header)) {
        // The length counts the header too.
        std::vector<char> body(header[1] - sizeof header);
        in.read(body.data(), static_cast<std::streamsize>(body.size()));
        DWORD owner = 0;
        // Copied with memcpy because the last four bytes of a body need not be aligned for a
        // DWORD. A body shorter than that leaves the owner at 0.
        if (body.size() >= sizeof owner)
            std::memcpy(&owner, body.data() + body.size() - sizeof owner, sizeof owner);
        frames.emplace_back(header[0], owner);
    }
    return frames;
}

TEST_F(ComsBlockGroupTest, ScriptBlocksOwnedByTheirScripts)
{
    TempFolder folder;
    ASSERT_EQ(KSDBInit(), KSDB_OK);
    ASSERT_EQ(KSDBCreateDatabase(m_database, (folder / "project.mdb").c_str()), KSDB_OK);
    const CString protocols = "Software\\Kestrine Solutions\\Vantrel\\Protocols\\Ossaret";
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, protocols, "Enum", 12);
    CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, protocols, "DLLName", "Ossaret.dll");
    AddPort(m_panel, "Ossaret", 12, "Drive");
    for (const auto& [tag, address] : std::vector<std::pair<const char*, const char*>>{{"Flow", "F31"}, {"Level", "F32"}}) {
        CKSPointRec point;
        point.m_TagName = tag;
        point.m_PanelName = "Line 1";
        point.m_PanelType = 7;
        point.m_DeviceName = "Drive";
        point.m_Address = address;
        point.m_DataType = CKSPointRec::e32Unsigned;
        point.m_ModelIndex = 1;
        ASSERT_EQ(KSDBWriteRecord(m_database, &point), KSDB_OK) << tag;
    }
    // A script whose point is gone keeps the blocks of its other points, and the
    // scripts after it keep theirs.
    const std::vector<std::pair<const char*, std::vector<const char*>>> scripts = {
        {"Alpha", {"Ghost", "Level"}}, {"Beta", {}}, {"Gamma", {"Flow", "Level"}}};
    for (const auto& [name, uses] : scripts) {
        CKSScriptRec script;
        script.m_TagName = name;
        script.m_PanelName = "Line 1";
        int n = 0;
        for (const char* use : uses) {
            auto* symbol = new CKSSymbols(("s" + std::to_string(n++)).c_str(), use);
            symbol->m_Kind = CKSSymbols::ePoint;
            script.m_Symbols.Add(symbol);
        }
        ASSERT_EQ(KSDBWriteRecord(m_database, &script), KSDB_OK) << name;
    }
    SInfo info;
    SetsDock dock(&m_database, &m_name, &m_panel, &Texts, &info);
    const CString filter = "PanelName=" + KSDBQuoteLiteral(m_name);
    CKSDBSet points(m_database);
    CKSDBSet scriptSet(m_database);
    ASSERT_EQ(points.Open(RUNTIME_CLASS(CKSPointRec), dbOpenSnapshot, filter, "TagName"), KSDB_OK);
    // Sorted by tag name, because a script's position in this set is the owner number written into
    // its blocks.
    ASSERT_EQ(scriptSet.Open(RUNTIME_CLASS(CKSScriptRec), dbOpenSnapshot, filter, "TagName"), KSDB_OK);
    // The sets are passed to the call below as arguments too; lending them makes them available
    // wherever the exchange object turns to its own m_pSets.
    dock.Lend(&points, &scriptSet);
    CBlockDrivers drivers;
    bool stop = false;
    ASSERT_EQ(dock.PrepareScriptBlocks(stop, folder.Path().c_str(), points, scriptSet, drivers), KSDB_OK);

    // The file is found in a subfolder named after the panel, below the folder that was passed in.
    const std::string file = folder / "Line 1/DB0007.zdb";
    // Alpha: Level; Gamma: Flow and Level, each a block of its own on this driver.
    EXPECT_EQ(ItemBlockFrames(file), (std::vector<std::pair<DWORD, DWORD>>{{1, 1}, {2, 3}, {3, 3}}));
    // A message at the start and one at the end, both of type 3. The missing point Ghost adds
    // none.
    EXPECT_EQ(info.texts, (std::vector<std::string>{"3 Preparing script communications blocks for 'Line 1'",
                                                    "3 Script blocks for 'Line 1' prepared in file '" + file + "'"}));
    KSDBDisconnectFromDatabase(m_database);
    m_database = nullptr;
}

}  // namespace comsblockgrouptest
