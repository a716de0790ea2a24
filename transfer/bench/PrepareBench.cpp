// Preparing one large panel (10,000 points, 500 screens, 100 scripts) beside a plain
// read of the same records' blobs from SQLite: the preparation's cost over reading
// what it packs. Set KS_DRIVER_DIR to the build's drivers folder.
#include "BenchProjects.h"
#include "database/KSDB.h"
#include "records/KSPanelRec.h"
#include "registry/KSRegAccess.h"
#include "sample/SampleProject.h"
#include "transfer/Ferrydock.h"
#include "transfer/PanelDrivers.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr unsigned kPoints = 10000;
constexpr unsigned kScreens = 500;
constexpr unsigned kScripts = 100;

// One large project for every run, with its drivers registered.
const std::string& LargeProject()
{
    // The static local runs its initialiser on the first call only, so both benchmarks share one
    // project and later calls just return the path. The sample's protocols are registered before
    // the project is created. A failure aborts the program, because there is no benchmark state
    // here to report it through.
    static const std::string path = [] {
        const std::string folder = BenchFolder("ferrydock-bench-prepare");
        RegisterSampleProtocols(folder);
        KSDBInit();
        const std::string project = folder + "/large.mdb";
        if (CreateLargeProject(project.c_str(), kPoints, kScreens, kScripts) != KSDB_OK)
            std::abort();
        return project;
    }();
    return path;
}

// The host callback of the preparation: it drops the messages, and its false answer lets the work
// go on, where true would ask it to stop.
bool Quiet(eMessageType, const char*, long, void*) { return false; }

void PrepareLargePanel(benchmark::State& state)
{
    // Fetched before the timed loop starts, so that building the project on the first call is not
    // counted as preparation time.
    const std::string& project = LargeProject();
    CDaoDatabase* db = nullptr;
    if (KSDBConnectToDatabase(db, project.c_str()) != KSDB_OK) {
        state.SkipWithError("the project did not open");
        return;
    }
    CKSPanelRec panel;
    // The tag name is the key by which the next call finds the panel's record, so it is set first.
    panel.m_TagName = kLargePanel;
    KSDBReadRecord(db, &panel);
    CString name = kLargePanel;
    const std::string out = std::filesystem::path(project).parent_path() / "out";
    {
        // Made once, outside the timed loop, and destroyed with this inner block, before the
        // database is disconnected below.
        CPanelDrivers drivers(panel);
        for (auto _ : state) {
            // A new exchange object for each iteration, so that no run starts with what an earlier
            // one left in it.
            CFerrydock dock(&db, &name, &panel, &Quiet, nullptr);
            // Both limits are raised to the largest DWORD, otherwise a project of this size could
            // be refused as too big for the panel.
            dock.m_dwTotalLimit = 0xFFFFFFFF;
            dock.m_dwIndexLimit = 0xFFFFFFFF;
            if (dock.PrepareDownLoad(out.c_str(), panel.m_PanelType) != CFerrydock::EState::Completed)
                state.SkipWithError("the preparation failed");
        }
    }
    KSDBDisconnectFromDatabase(db);
}

// Every blob of the panel's records, read straight from SQLite.
void ReadSameBlobs(benchmark::State& state)
{
    const std::string& project = LargeProject();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(project.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("the project did not open");
        return;
    }
    const char* tables[] = {"CKSPanelRec", "CKSPointRec", "CKSScreenRec", "CKSScriptRec"};
    for (auto _ : state) {
        // The sizes are summed and the sum handed to DoNotOptimize, so that the compiler cannot
        // drop the result of the reading.
        size_t bytes = 0;
        for (const char* table : tables) {
            const std::string sql = std::string("SELECT Blob FROM ") + table;
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
            while (sqlite3_step(statement) == SQLITE_ROW)
                bytes += static_cast<size_t>(sqlite3_column_bytes(statement, 0));
            sqlite3_finalize(statement);
        }
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(db);
}

// The preparation is held to three iterations, while the plain read leaves the count to the
// benchmark library.
BENCHMARK(PrepareLargePanel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadSameBlobs)->Unit(benchmark::kMillisecond);

}  // namespace
