// Packing 10,000 small records into a packed file with its index, and reading
// them back in order and by id.
#include "database/PackPrimitives.h"
#include "records/PackedFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Times writing and reading small records through CPackedFile. WriteFile creates the packed file
// and its index, while Number hands out ids from a running counter. The two read benchmarks write
// one such file before timing starts, then go through it with GetNextRec or with ReadRec from the
// highest id down. CBenchRec fixes what a record holds: the base part, a value and one reference.
constexpr DWORD kRecords = 10000;

class CBenchRec : public CKSRecord {
public:
    DWORD Pack(CFile& file, PackCallback callback, void* context, SRecID::EType) override
    {
        const DWORD id = CKSRecord::Pack(file, callback, context, SRecID::ePoint);
        file.Write(&m_Value, sizeof m_Value);
        // PackRecID passes the callback a non-null caption even when id 0 loads no text, so Number
        // skips this reference: its id stays 0 and the counter does not advance.
        PackRecID(m_TagName, 0, SRecID::eScreen, this, file, callback, context);
        return id;
    }
    void UnPack(CFile& file, PackCallback callback, void* context) override
    {
        CKSRecord::UnPack(file, callback, context);
        ReadExact(file, &m_Value, sizeof m_Value);
        CString ref;
        // The name is discarded, but the call must stay: it moves the file past the reference's
        // six bytes (WORD type, DWORD id).
        UnPackRecID(ref, 0, this, file, callback, context);
    }
    DWORD m_Value = 0;
};

// Numbers the record itself from the running counter in the context.
void Number(CKSRecord*, const char* caption, CStringList&, SRecID& id, void* context)
{
    // The context must point to a DWORD; incrementing before use makes the first id 1 when the
    // counter starts at 0.
    if (!caption)
        id.m_Id = ++*static_cast<DWORD*>(context);
}

struct TempFolder {
    TempFolder()
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array.
        char pattern[] = "/tmp/packed-bench-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

void WriteFile(const std::string& folder)
{
    CPackedFile file(EScreenType::eGraphic640);
    file.Open(folder.c_str(), "DB0001.zdb", CPackedFile::openCreate | CPackedFile::openWithIndex);
    CBenchRec record;
    DWORD counter = 0;
    for (DWORD i = 0; i < kRecords; ++i) {
        record.m_TagName.Format("Point%05u", static_cast<unsigned>(i));
        record.m_Value = i;
        file.AddRec(&record, &Number, &counter);
    }
    file.CloseFile();
}

void BM_PackRecords(benchmark::State& state)
{
    TempFolder folder;
    for (auto _ : state)
        WriteFile(folder.path);
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_PackRecords)->Unit(benchmark::kMillisecond);

void BM_ReadRecordsInOrder(benchmark::State& state)
{
    TempFolder folder;
    WriteFile(folder.path);
    CPackedFile file(EScreenType::eGraphic640);
    file.Open(folder.path.c_str(), "DB0001.zdb", CPackedFile::openWithIndex);
    CBenchRec record;
    for (auto _ : state) {
        // Starts again at 0 in each iteration, otherwise later passes would begin where the first
        // one ended.
        LONG counter = 0;
        while (file.GetNextRec(counter, &record, nullptr, nullptr) == 0) {
        }
        benchmark::DoNotOptimize(counter);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ReadRecordsInOrder)->Unit(benchmark::kMillisecond);

void BM_ReadRecordsById(benchmark::State& state)
{
    TempFolder folder;
    WriteFile(folder.path);
    CPackedFile file(EScreenType::eGraphic640);
    file.Open(folder.path.c_str(), "DB0001.zdb", CPackedFile::openWithIndex);
    CBenchRec record;
    for (auto _ : state) {
        // Ids run from 1 to kRecords. DWORD is unsigned, so the test must be against 1: a test for
        // >= 0 would never fail.
        for (DWORD id = kRecords; id >= 1; --id)
            file.ReadRec(id, &record, nullptr, nullptr);
        benchmark::DoNotOptimize(record.m_Value);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ReadRecordsById)->Unit(benchmark::kMillisecond);

}  // namespace
