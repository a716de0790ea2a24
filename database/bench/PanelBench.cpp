// Reading a panel record whose ports each ask whether any protocol is registered,
// with a registry of thirty protocols in a private folder.
#include "records/KSPanelRec.h"
#include "records/PortData.h"
#include "registry/KSRegAccess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

// Thirty registered protocols in a fresh registry folder for the whole run.
struct RegistryWithProtocols {
    RegistryWithProtocols()
    {
        char pattern[] = "/tmp/kspanel-bench-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        folder = pattern;
        setenv("KS_REGISTRY_DIR", pattern, 1);
        CKSRegAccess access;
        for (int i = 0; i < 30; ++i) {
            CString key;
            key.Format("%s\\Protocol %02d", KS_PROTOCOLS_KEY, i);
            access.SetKeyValue(HKEY_LOCAL_MACHINE, key, "Enum", static_cast<DWORD>(i + 1));
            access.SetKeyValue(HKEY_LOCAL_MACHINE, key, "DLLName", "Bench.dll");
        }
    }
    ~RegistryWithProtocols() { std::filesystem::remove_all(folder); }
    std::string folder;
};

void BM_LoadPanelWithAllItsPorts(benchmark::State& state)
{
    static RegistryWithProtocols registry;
    CKSPanelRec panel;
    panel.m_TagName = "Press";
    panel.m_PanelType = 8;
    for (DWORD i = 0; i < CKSPanelRec::kMaxPorts; ++i)
        panel.m_Ports.Add(new CPortData);
    CMemFile stored;
    {
        CArchive ar(&stored, CArchive::store);
        panel.Serialize(ar);
    }
    const ULONGLONG length = stored.GetLength();
    for (auto _ : state) {
        stored.SeekToBegin();
        CArchive ar(&stored, CArchive::load);
        CKSPanelRec back;
        back.Serialize(ar);
        benchmark::DoNotOptimize(back.m_Ports.GetSize());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * length));
}
BENCHMARK(BM_LoadPanelWithAllItsPorts);

}  // namespace
