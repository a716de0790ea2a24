// Multi-record writes and reads through the database API beside the same rows
// written and read with plain prepared SQLite statements in one transaction.
#include "database/KSDB.h"
#include "records/KSPointRec.h"
#include "database/tests/TestRecord.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
const CString kPayload('x', 200);

struct TempDatabase {
    TempDatabase()
    {
        char pattern[] = "/tmp/ksdb-bench-XXXXXX";
        folder = mkdtemp(pattern);
        path = folder + "/bench.mdb";
        KSDBInit();
        KSDBCreateDatabase(db, path.c_str());
    }
    ~TempDatabase()
    {
        if (db)
            KSDBDisconnectFromDatabase(db);
        std::filesystem::remove_all(folder);
    }
    std::string folder;
    std::string path;
    CDaoDatabase* db = nullptr;
};

CString Name(long i)
{
    CString name;
    name.Format("Point%06ld", i);
    return name;
}

// `devices` > 1 spreads the records over that many devices in turn, so that the
// device index no longer lists them in the order they were written.
void MakeList(KSDBRecordList& list, long count, long devices = 1)
{
    for (long i = 0; i < count; ++i) {
        CString device;
        device.Format("Dev%ld", 1 + i % devices);
        auto* rec = new CKSTestRec(Name(i), "Panel1", device);
        rec->m_Value = static_cast<LONG>(i);
        rec->m_Payload = kPayload;
        list.AddTail(rec);
    }
}

void FreeList(KSDBRecordList& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

void PlainWrite(sqlite3* db, long count)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO CKSTestRec (TagName, PanelName, DeviceName, Blob) VALUES (?, ?, ?, ?)", -1,
                       &insert, nullptr);
    for (long i = 0; i < count; ++i) {
        CString name = Name(i);
        sqlite3_bind_text(insert, 1, name, name.GetLength(), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, "Panel1", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, "Dev1", -1, SQLITE_STATIC);
        sqlite3_bind_blob(insert, 4, kPayload.GetString(), kPayload.GetLength(), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_KSDBWriteRecords(benchmark::State& state)
{
    KSDBRecordList list;
    MakeList(list, state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        {
            TempDatabase temp;
            state.ResumeTiming();
            if (KSDBWriteRecords(temp.db, list, RUNTIME_CLASS(CKSTestRec), nullptr, nullptr) != KSDB_OK)
                state.SkipWithError("write failed");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    FreeList(list);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlainWrite(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        {
            TempDatabase temp;
            state.ResumeTiming();
            PlainWrite(temp.db->GetHandle(), state.range(0));
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Both reads see the rows the database API wrote (key columns and archived blob).
void Fill(TempDatabase& temp, long count, long devices = 1)
{
    KSDBRecordList list;
    MakeList(list, count, devices);
    KSDBWriteRecords(temp.db, list, RUNTIME_CLASS(CKSTestRec), nullptr, nullptr);
    FreeList(list);
}

// Points of a graphic panel as a project holds them: address, description, no
// events (a blob of about 70 bytes beside the test record's 220).
void FillPoints(TempDatabase& temp, long count)
{
    KSDBRecordList list;
    for (long i = 0; i < count; ++i) {
        auto* point = new CKSPointRec;
        point->m_TagName = Name(i);
        point->m_PanelName = "Panel1";
        point->m_PanelType = 5;
        point->m_DeviceName = "Dev1";
        point->m_Description = "Pump pressure, line 2";
        point->SetAddress("D100");
        list.AddTail(point);
    }
    KSDBWriteRecords(temp.db, list, RUNTIME_CLASS(CKSPointRec), nullptr, nullptr);
    FreeList(list);
}

// range(1): the number of devices (see MakeList).
void BM_KSDBReadRecords(benchmark::State& state)
{
    TempDatabase temp;
    Fill(temp, state.range(0), state.range(1));
    KSDBRecordList list;
    for (auto _ : state) {
        if (KSDBReadRecords(temp.db, list, RUNTIME_CLASS(CKSTestRec), nullptr, nullptr, nullptr, nullptr) != KSDB_OK)
            state.SkipWithError("read failed");
        state.PauseTiming();
        FreeList(list);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

struct PlainRow {
    CString name, panel, device;
    std::vector<BYTE> blob;
};

// The project's own plain side: the rows read in one transaction into rows of the
// class library's strings, kept in memory as the API keeps its records.
std::string SelectRows(const char* table) { return std::string("SELECT TagName, PanelName, DeviceName, Blob FROM ") + table; }

void PlainReadRows(sqlite3* db, std::vector<PlainRow>& rows, const char* table = "CKSTestRec")
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, SelectRows(table).c_str(), -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
        PlainRow row;
        row.name = CString(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)), sqlite3_column_bytes(select, 0));
        row.panel = CString(reinterpret_cast<const char*>(sqlite3_column_text(select, 1)), sqlite3_column_bytes(select, 1));
        row.device = CString(reinterpret_cast<const char*>(sqlite3_column_text(select, 2)), sqlite3_column_bytes(select, 2));
        auto blob = static_cast<const BYTE*>(sqlite3_column_blob(select, 3));
        row.blob.assign(blob, blob + sqlite3_column_bytes(select, 3));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(select);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_PlainRead(benchmark::State& state)
{
    TempDatabase temp;
    Fill(temp, state.range(0));
    sqlite3* db = temp.db->GetHandle();
    for (auto _ : state) {
        std::vector<PlainRow> rows;
        PlainReadRows(db, rows);
        benchmark::DoNotOptimize(rows.data());
        state.PauseTiming();
        rows.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The plainest read of the same rows: one prepared SELECT, each row's blob kept
// in memory and nothing else, as one would measure from outside the suite.
void BM_PlainReadBlobs(benchmark::State& state)
{
    TempDatabase temp;
    Fill(temp, state.range(0));
    sqlite3* db = temp.db->GetHandle();
    for (auto _ : state) {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT Blob FROM CKSTestRec", -1, &select, nullptr);
        std::vector<std::vector<BYTE>> blobs;
        while (sqlite3_step(select) == SQLITE_ROW) {
            auto blob = static_cast<const BYTE*>(sqlite3_column_blob(select, 0));
            blobs.emplace_back(blob, blob + sqlite3_column_bytes(select, 0));
        }
        sqlite3_finalize(select);
        benchmark::DoNotOptimize(blobs.data());
        state.PauseTiming();
        blobs.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same rows as measured from outside the suite: one prepared SELECT of the
// record's columns into a vector of small structs (the blob copied), no
// transaction and no class library types.
struct OutsideRow {
    std::string name, panel, device;
    std::vector<unsigned char> blob;
};

std::string ColumnText(sqlite3_stmt* select, int column)
{
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(select, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(select, column))) : std::string();
}

void OutsideReadRows(sqlite3* db, std::vector<OutsideRow>& rows, const char* table = "CKSTestRec")
{
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, SelectRows(table).c_str(), -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
        OutsideRow row{ColumnText(select, 0), ColumnText(select, 1), ColumnText(select, 2), {}};
        auto blob = static_cast<const unsigned char*>(sqlite3_column_blob(select, 3));
        row.blob.assign(blob, blob + sqlite3_column_bytes(select, 3));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(select);
}

void BM_PlainReadStructs(benchmark::State& state)
{
    TempDatabase temp;
    Fill(temp, state.range(0));
    sqlite3* db = temp.db->GetHandle();
    for (auto _ : state) {
        std::vector<OutsideRow> rows;
        OutsideReadRows(db, rows);
        benchmark::DoNotOptimize(rows.data());
        state.PauseTiming();
        rows.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The three reads of the same rows in turn, each iteration timing one of each, so
// that a changing load on a shared machine weighs on every side alike: the counters
// give the milliseconds of each side and the API's ratio to either plain read.
// range(1): 0 reads the test records, 1 points.
void BM_KSDBReadRecordsBesidePlain(benchmark::State& state)
{
    TempDatabase temp;
    const bool points = state.range(1) != 0;
    if (points)
        FillPoints(temp, state.range(0));
    else
        Fill(temp, state.range(0));
    CRuntimeClass* recordClass = points ? RUNTIME_CLASS(CKSPointRec) : RUNTIME_CLASS(CKSTestRec);
    const char* table = recordClass->m_lpszClassName;
    sqlite3* db = temp.db->GetHandle();
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); };
    double api = 0, outside = 0, own = 0;
    for (auto _ : state) {
        KSDBRecordList list;
        auto start = Clock::now();
        if (KSDBReadRecords(temp.db, list, recordClass, nullptr, nullptr, nullptr, nullptr) != KSDB_OK)
            state.SkipWithError("read failed");
        double one = seconds(start);
        FreeList(list);
        std::vector<OutsideRow> structs;
        start = Clock::now();
        OutsideReadRows(db, structs, table);
        outside += seconds(start);
        std::vector<PlainRow> rows;
        start = Clock::now();
        PlainReadRows(db, rows, table);
        own += seconds(start);
        state.SetIterationTime(one);
        api += one;
    }
    state.counters["api_ms"] = benchmark::Counter(api * 1000, benchmark::Counter::kAvgIterations);
    state.counters["outside_ms"] = benchmark::Counter(outside * 1000, benchmark::Counter::kAvgIterations);
    state.counters["own_ms"] = benchmark::Counter(own * 1000, benchmark::Counter::kAvgIterations);
    state.counters["x_outside"] = outside > 0 ? api / outside : 0;
    state.counters["x_own"] = own > 0 ? api / own : 0;
}
}  // namespace

BENCHMARK(BM_KSDBWriteRecords)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_PlainWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_KSDBReadRecords)
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Args({100000, 7})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK(BM_PlainRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_PlainReadBlobs)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_PlainReadStructs)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_KSDBReadRecordsBesidePlain)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

namespace {
// One record at a time, as the editors read and save them.
void BM_KSDBReadRecordByKey(benchmark::State& state)
{
    TempDatabase temp;
    Fill(temp, 10000);
    long i = 0;
    for (auto _ : state) {
        CKSTestRec rec(Name(i++ % 10000), "Panel1");
        if (KSDBReadRecord(temp.db, &rec) != KSDB_OK)
            state.SkipWithError("read failed");
    }
}

void BM_KSDBWriteRecordSingly(benchmark::State& state)
{
    TempDatabase temp;
    Fill(temp, 10000);
    long i = 0;
    for (auto _ : state) {
        CKSTestRec rec(Name(i % 10000), "Panel1", "Dev1");
        rec.m_Value = static_cast<LONG>(i++);
        if (KSDBWriteRecord(temp.db, &rec) != KSDB_OK)
            state.SkipWithError("write failed");
    }
}
}  // namespace

BENCHMARK(BM_KSDBReadRecordByKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KSDBWriteRecordSingly)->Unit(benchmark::kMicrosecond);
