// The whole road of a panel, timed: prepare, download to panelsim and upload back
// into a fresh project (fetch and unpack), over a pseudo-terminal at its full speed
// and over TCP on the loopback, for the sample project's text and graphic panels and
// for a large panel (10,000 points, 500 screens, 100 scripts). Each phase is a
// counter in milliseconds. Set KS_DRIVER_DIR to the build's drivers folder.
#include "../tests/PanelSimProcess.h"
#include "BenchProjects.h"

#include "database/KSDB.h"
#include "database/KSDBErrors.h"
#include "records/KSPanelRec.h"
#include "transfer/Ferrydock.h"
#include "transfer/HostTransferProtocol.h"
#include "transfer/PanelDrivers.h"
#include "transfer/PanelWatcher.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>

namespace {

constexpr int kCom = 7;
constexpr BYTE kId = 1;
const char* const kHostTransferKey = "SOFTWARE\\Kestrine Solutions\\Host Transfer";

// How the simulated panel is reached: over a pseudo-terminal standing for a COM port, or over TCP
// on the loopback.
enum class EWay { Pty, Tcp };

struct SRoadSetup {
    std::string folder;
    std::string sample;
    std::string large;
};

// The projects and the registry, made once; the registry is pointed at again by
// every benchmark, since others in this program use registries of their own.
const SRoadSetup& Setup()
{
    // Built on the first call only: the folder, the protocol files, the registry values and both
    // projects. Since callers ask for it before their timers start, none of this counts in a
    // phase.
    static const SRoadSetup setup = [] {
        SRoadSetup made;
        made.folder = BenchFolder("ferrydock-bench-road");
        RegisterSampleProtocols(made.folder);
        const std::string protocols = made.folder + "/protocols";
        std::filesystem::create_directories(protocols);
        // Numbers 0 to 40 with five suffixes give 205 small files, for example "/0018.pro" and
        // "/0018_01.pro". The longest name is 12 characters, well inside the buffer.
        for (int n = 0; n <= 40; ++n)
            for (const char* suffix : {"", "_01", "_02", "_03", "_04"}) {
                char name[32];
                std::snprintf(name, sizeof name, "/%04d%s.pro", n, suffix);
                std::ofstream(protocols + name) << "stand-in protocol file";
            }
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kestrine Solutions\\Vantrel\\Protocol Location",
                                   "Location", protocols.c_str());
        CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, kHostTransferKey, "RTSControl", "RTSEnable");
        KSDBInit();
        made.sample = made.folder + "/sample.mdb";
        made.large = made.folder + "/large.mdb";
        // Without both projects no benchmark here can run, and there is no benchmark state at hand
        // to carry the error, so the program ends.
        if (CreateSampleProject(made.sample.c_str()) != KSDB_OK ||
            CreateLargeProject(made.large.c_str(), 10000, 500, 100) != KSDB_OK)
            std::abort();
        return made;
    }();
    // Outside the static initialiser on purpose, so that it runs on each call and not just the
    // first.
    setenv("KS_REGISTRY_DIR", (setup.folder + "/registry").c_str(), 1);
    return setup;
}

// Discards the messages and answers false, so that the exchange is not asked to stop.
bool Quiet(eMessageType, const char*, long, void*) { return false; }

// The record callback of UnPackUpLoad: `context` is the target database that Road passes beside
// it.
void Store(CKSRecord* record, void* context) { KSDBWriteRecord(static_cast<CDaoDatabase*>(context), record); }

// The steady clock is not moved by changes of the system time, and the double keeps fractions of a
// millisecond.
double MillisSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The links and the watcher of one panel, reached one way.
class CReach {
public:
    // Sets up the whole link in a fixed order: the simulator first, then the two links, then the
    // watcher built over them, and last the panel put on watch in the way asked for. The links and
    // the watcher are static members of CFerrydock, so one CReach at a time may exist.
    CReach(EWay way, const std::string& panelFolder)
    {
        std::filesystem::create_directories(panelFolder);
        if (way == EWay::Pty) {
            m_sim = std::make_unique<PanelSim>(std::vector<std::string>{"--software", "2.4", "--revision", "B"}, kCom,
                                               panelFolder, "");
        } else {
            // The protocol file is put in the panel's folder before the simulator starts on it.
            // The port can be asked for only once the simulator exists, and it is stored as
            // SocketPort before the links are created.
            std::ofstream(panelFolder + "/0018.pro") << "stand-in panel runtime protocol";
            m_sim = std::make_unique<PanelSim>(std::vector<std::string>{"--software", "1.0", "--revision", "B"},
                                               panelFolder);
            CKSRegAccess().SetKeyValue(HKEY_LOCAL_MACHINE, kHostTransferKey, "SocketPort",
                                       static_cast<DWORD>(m_sim->Port()));
        }
        // Kept under its own type as well, because the serial branch selects the port and asks for
        // the connection through it.
        auto* standard = new CHostTransferProtocol(1);
        CFerrydock::m_aupPanelCom = standard;
        CFerrydock::m_aupFastPanelCom = new CHostTransferProtocol(0);
        CFerrydock::m_auWatcher = new CPanelWatcher(CFerrydock::m_aupPanelCom, CFerrydock::m_aupFastPanelCom);
        CFerrydock::SetNetReplyTimeout(300);
        if (way == EWay::Pty) {
            // The port has to be chosen before the panel can be asked for on it; after that the
            // panel is watched as a serial one.
            standard->SetPortSelection(kCom);
            standard->IsConnected(kId);
            CFerrydock::m_auWatcher->AddToWatch(kId, nullptr, nullptr, SWatch::SM_SERIAL);
        } else {
            CFerrydock::m_auWatcher->AddToWatch(kId, nullptr, nullptr, SWatch::SM_NETWORK);
            CFerrydock::m_auWatcher->DetectedNet(std::make_unique<BC_INFO>(BC_INFO{"127.0.0.1", "1"}));
        }
    }
    // Takes the links down in the reverse of the order they were set, the watcher before the two
    // links it was built over.
    ~CReach()
    {
        CFerrydock::m_auWatcher = nullptr;
        CFerrydock::m_aupFastPanelCom = nullptr;
        CFerrydock::m_aupPanelCom = nullptr;
    }
    CReach(const CReach&) = delete;
    CReach& operator=(const CReach&) = delete;

private:
    // Members are destroyed after the destructor's body, so the simulator is still there while the
    // watcher and the links are let go.
    std::unique_ptr<PanelSim> m_sim;
};

// Runs the three phases in turn for one panel and adds up the time of each. All of them use the
// same `out` folder: the preparation fills it, the download sends from it, and the upload fetches
// into it and unpacks from it. The clock is restarted before each phase, so the work between them
// is not counted.
void Road(benchmark::State& state, bool large, const char* panelName, EWay way)
{
    const SRoadSetup& setup = Setup();
    const std::string& project = large ? setup.large : setup.sample;
    CDaoDatabase* db = nullptr;
    if (KSDBConnectToDatabase(db, project.c_str()) != KSDB_OK) {
        state.SkipWithError("the project did not open");
        return;
    }
    CKSPanelRec panel;
    panel.m_TagName = panelName;
    KSDBReadRecord(db, &panel);
    CString name = panelName;
    const std::string out = setup.folder + "/out";
    const std::string fresh = setup.folder + "/fresh.mdb";
    double prepare = 0, download = 0, upload = 0;
    {
        CPanelDrivers drivers(panel);
        // The folder name holds both panel and link, for example "panel-GraphicPanel-tcp", so the
        // two ways never share a panel's files. Declared after the drivers, the link goes before
        // them, and both go before the database is disconnected.
        CReach reach(way, setup.folder + "/panel-" + panelName + (way == EWay::Pty ? "-pty" : "-tcp"));
        for (auto _ : state) {
            CFerrydock dock(&db, &name, &panel, &Quiet, nullptr);
            // The panel's memory is the model's, not the small default.
            dock.m_dwTotalLimit = 0xFFFFFFFF;
            dock.m_dwIndexLimit = 0xFFFFFFFF;
            auto start = std::chrono::steady_clock::now();
            const bool prepared = dock.PrepareDownLoad(out.c_str(), panel.m_PanelType) == CFerrydock::EState::Completed;
            prepare += MillisSince(start);
            start = std::chrono::steady_clock::now();
            const bool sent = dock.DownLoad(kId, out.c_str(), panel.m_PanelType) == CFerrydock::EState::Completed;
            download += MillisSince(start);
            // The database of the previous iteration is deleted, so the upload is stored in an
            // empty project each time. Removing and creating it happens before the clock is
            // restarted.
            std::filesystem::remove(fresh);
            CDaoDatabase* target = nullptr;
            KSDBCreateDatabase(target, fresh.c_str());
            start = std::chrono::steady_clock::now();
            bool back = dock.UpLoad(kId, out.c_str(), panel.m_PanelType) == CFerrydock::EState::Completed;
            // Guarded as the host's store is: a full disk ends the run with an error, not a throw.
            const UINT stored = KSDBGuard([&] {
                // All records go into one transaction, so the store is not committed record by
                // record. If the fetch failed, the && skips the unpacking, but the transaction is
                // still closed. The guard's own status is kept apart in `stored` and joined to the
                // result afterwards.
                target->BeginTrans();
                back = back && dock.UnPackUpLoad(out.c_str(), &Store, target, panel.m_PanelType) ==
                                   CFerrydock::EState::Completed;
                target->CommitTrans();
                return KSDB_OK;
            });
            back = back && stored == KSDB_OK;
            upload += MillisSince(start);
            KSDBDisconnectFromDatabase(target);
            // The earliest phase that failed is the one named, since the later phases depend on
            // what it should have produced.
            if (!prepared || !sent || !back)
                state.SkipWithError(!prepared ? "the preparation failed" : !sent ? "the download failed"
                                                                                  : "the upload failed");
        }
    }
    KSDBDisconnectFromDatabase(db);
    // The counters are averages over the iterations: three downloads of 40, 50 and 60 ms give a
    // download_ms of 50.
    const double runs = static_cast<double>(state.iterations());
    state.counters["prepare_ms"] = prepare / runs;
    state.counters["download_ms"] = download / runs;
    state.counters["upload_ms"] = upload / runs;
}

// The iteration counts are fixed, three for the sample panels and two for the large one, instead
// of being chosen by the library.
BENCHMARK_CAPTURE(Road, SampleTextPty, false, "TextPanel", EWay::Pty)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Road, SampleGraphicPty, false, "GraphicPanel", EWay::Pty)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(Road, SampleGraphicTcp, false, "GraphicPanel", EWay::Tcp)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(Road, LargePty, true, "LargePanel", EWay::Pty)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(Road, LargeTcp, true, "LargePanel", EWay::Tcp)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
