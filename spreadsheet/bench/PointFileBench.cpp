// vantrel points export and import of 100,000 points, each beside its plain anchor in
// the same run: the export (the stored points walked once, each written as its CSV
// line) beside a plain SELECT of the same rows writing one line each; the import (the
// file read and checked line by line, the stored keys, the save in one transaction)
// beside plain prepared inserts of the file's lines in one transaction.
#include "BenchProject.h"
#include "PointCsv.h"
#include "PointStore.h"
#include "dao/DaoDatabase.h"
#include "database/KSDB.h"
#include "records/KSPointRec.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr int kPoints = 100000;
const char kSheetFilter[] = "DeviceName <> '__System__'";
const char kSheetOrder[] = "PanelName, TagName";

// The frame as the command plays it: the bench panel is of type 7 with one device.
struct CommandOwner : CSheetOwner {
    CZELSimple record;
    CZELSimple* GetRecord() const override { return const_cast<CZELSimple*>(&record); }
    BOOL IsGlobalView() const override { return TRUE; }
    CString GetNewPointPanel() const override { return CString(); }
    CString GetNewPointDevice() const override { return CString(); }
    int NotifyHost(int code, void* payload) override
    {
        if (code == APPN_GETSCREENTYPE)
            static_cast<SAppScreenTypeQuery*>(payload)->screenType = 7;
        else if (code == APPN_GETDEVICES)
            static_cast<SAppNameList*>(payload)->names.AddTail(CString("Plc1"));
        return 0;
    }
};

LONG PanelType(const CString&) { return 7; }

// The project of 100,000 points, its CSV file, and an empty project to import into.
class Files {
public:
    Files()
    {
        m_dir = CreateBenchProject("gridella-points", kPoints, m_db);
        long written = 0;
        CString error;
        WriteStoredPointCsv(m_db, kSheetFilter, kSheetOrder, PanelType, Csv().c_str(), written, error);
        CDaoDatabase* empty = nullptr;
        KSDBCreateDatabase(empty, EmptyProject().c_str());
        // The point table made as the first write makes it.
        CKSPointRec point;
        point.m_TagName = CString("X");  // a temporary: GCC 12 at -O3 misreads the literal assignment as overlapping
        point.m_PanelName = "Line1";
        KSDBWriteRecord(empty, &point);
        KSDBDeleteRecord(empty, &point);
        KSDBDisconnectFromDatabase(empty);
    }
    ~Files()
    {
        KSDBDisconnectFromDatabase(m_db);
        std::filesystem::remove_all(m_dir);
    }
    CDaoDatabase* Db() const { return m_db; }
    std::string Csv() const { return m_dir + "/points.csv"; }
    std::string Out() const { return m_dir + "/out.csv"; }
    std::string EmptyProject() const { return m_dir + "/empty.mdb"; }
    std::string Target() const { return m_dir + "/target.mdb"; }

private:
    std::string m_dir;
    CDaoDatabase* m_db = nullptr;
};

Files& TheFiles()
{
    static Files files;
    return files;
}

// A fresh copy of the empty project, connected, for one import.
class Target {
public:
    Target()
    {
        std::filesystem::copy_file(TheFiles().EmptyProject(), TheFiles().Target(),
                                   std::filesystem::copy_options::overwrite_existing);
        KSDBConnectToDatabase(m_db, TheFiles().Target().c_str());
    }
    ~Target() { KSDBDisconnectFromDatabase(m_db); }
    CDaoDatabase* Db() const { return m_db; }

private:
    CDaoDatabase* m_db = nullptr;
};

void BM_PointsExport(benchmark::State& state)
{
    for (auto _ : state) {
        long written = 0;
        CString error;
        WriteStoredPointCsv(TheFiles().Db(), kSheetFilter, kSheetOrder, PanelType, TheFiles().Out().c_str(), written,
                            error);
        if (written != kPoints)
            state.SkipWithError(error.IsEmpty() ? "not every point was written" : error.GetString());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PointsExport)->Unit(benchmark::kMillisecond);

// The same rows by one plain statement, each written as a line of its keys and its blob.
void BM_PointsExportPlain(benchmark::State& state)
{
    sqlite3* db = TheFiles().Db()->GetHandle();
    const std::string sql = std::string("SELECT TagName, PanelName, DeviceName, Blob FROM CKSPointRec WHERE ") +
                            kSheetFilter + " ORDER BY " + kSheetOrder;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
        std::FILE* file = std::fopen(TheFiles().Out().c_str(), "wb");
        long rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < 3; ++c) {
                std::fwrite(sqlite3_column_text(stmt, c), 1, static_cast<size_t>(sqlite3_column_bytes(stmt, c)), file);
                std::fputc(',', file);
            }
            std::fwrite(sqlite3_column_blob(stmt, 3), 1, static_cast<size_t>(sqlite3_column_bytes(stmt, 3)), file);
            std::fputs("\r\n", file);
            ++rows;
        }
        std::fclose(file);
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PointsExportPlain)->Unit(benchmark::kMillisecond);

// Runs the import (as the command does, into a save-only store of the command's frame) on a
// fresh copy of the empty project once an iteration; the copy is made and the store
// and the copy dropped outside the timing. `save` adds the save to the timed part.
void ImportRuns(benchmark::State& state, bool save)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            Target target;
            CommandOwner owner;
            owner.record.database = target.Db();
            state.ResumeTiming();
            CPointStore store(&owner);
            store.SetSaveOnly();
            int added = 0;
            CString error;
            store.ImportPointsFrom(TheFiles().Csv().c_str(), nullptr, -1, "", "", added, error);
            const UINT code = save ? store.SavePoints(nullptr) : KSDB_OK;
            if (added != kPoints || code != KSDB_OK)
                state.SkipWithError(error.IsEmpty() ? "not every point was imported" : error.GetString());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// The command's import into a project that has the panel and none of the points.
void BM_PointsImport(benchmark::State& state) { ImportRuns(state, true); }
BENCHMARK(BM_PointsImport)->Unit(benchmark::kMillisecond);

// The import's first half alone: the file read and checked and every new point kept
// for the save, without the save.
void BM_PointsImportRead(benchmark::State& state) { ImportRuns(state, false); }
BENCHMARK(BM_PointsImportRead)->Unit(benchmark::kMillisecond);

// The file's lines read, and each inserted under its first three fields with the
// line as the blob, by one prepared statement in one transaction.
void BM_PointsImportPlain(benchmark::State& state)
{
    std::string line(70000, '\0');
    for (auto _ : state) {
        state.PauseTiming();
        {
            Target target;
            sqlite3* db = target.Db()->GetHandle();
            state.ResumeTiming();
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO CKSPointRec (TagName, PanelName, DeviceName, Blob) VALUES (?, ?, ?, ?)",
                               -1, &stmt, nullptr);
            std::FILE* file = std::fopen(TheFiles().Csv().c_str(), "rb");
            std::fgets(line.data(), static_cast<int>(line.size()), file);
            long rows = 0;
            while (std::fgets(line.data(), static_cast<int>(line.size()), file)) {
                const char* fields[4] = {};
                int lengths[3] = {};
                const char* p = std::strchr(line.data(), ',') + 1;
                for (int f = 0; f < 3; ++f) {
                    const char* comma = std::strchr(p, ',');
                    fields[f] = p;
                    lengths[f] = static_cast<int>(comma - p);
                    p = comma + 1;
                }
                sqlite3_bind_text(stmt, 1, fields[0], lengths[0], SQLITE_STATIC);
                sqlite3_bind_text(stmt, 2, fields[1], lengths[1], SQLITE_STATIC);
                sqlite3_bind_text(stmt, 3, fields[2], lengths[2], SQLITE_STATIC);
                sqlite3_bind_blob(stmt, 4, line.data(), static_cast<int>(std::strlen(line.data())), SQLITE_STATIC);
                sqlite3_step(stmt);
                sqlite3_reset(stmt);
                ++rows;
            }
            std::fclose(file);
            sqlite3_finalize(stmt);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            if (rows != kPoints)
                state.SkipWithError("not every line was inserted");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PointsImportPlain)->Unit(benchmark::kMillisecond);

}  // namespace
