// Preparing a download's points: packing points with events and message texts,
// and grouping point infos into communication blocks.
#include "records/ComsBlock.h"
#include "records/KSPointRec.h"
#include "protocolinfo/TableDefinition.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times two steps over made-up points. BM_PackPoints builds its points once and packs them all
// into a new memory file per iteration, without a callback. BM_BuildBlocks has to create its point
// infos inside the timed loop, because grouping them empties the pending list; its figure
// therefore includes those allocations.
std::vector<std::unique_ptr<CKSPointRec>> MakePoints(int count)
{
    std::vector<std::unique_ptr<CKSPointRec>> points;
    for (int i = 0; i < count; ++i) {
        auto point = std::make_unique<CKSPointRec>();
        point->m_TagName.Format("Tag%05d", i);
        point->m_PanelName = "Line 1";
        point->m_PanelType = 7;
        point->m_DeviceName = "PLC";
        point->m_Address.Format("D%d", i);
        for (int m = 0; m < 4; ++m)
            point->m_Messages.Add("State text");
        auto* event = new CKSEvent;
        event->m_Actions.Add(new CAction(CAction::eRaiseAlarm, "Alarm text"));
        event->m_Thresholds.Add(new CThreshHold(CThreshHold::eGreater, i));
        point->m_Events.Add(event);
        points.push_back(std::move(point));
    }
    return points;
}

void BM_PackPoints(benchmark::State& state)
{
    const auto points = MakePoints(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CMemFile file(64 * 1024);
        for (const auto& point : points)
            point->Pack(file, nullptr, nullptr, SRecID::ePoint);
        benchmark::DoNotOptimize(file.GetLength());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PackPoints)->Arg(1000);

void BM_BuildBlocks(benchmark::State& state)
{
    const auto count = static_cast<DWORD>(state.range(0));
    for (auto _ : state) {
        CPointInfoList pending;
        for (DWORD i = 0; i < count; ++i) {
            auto* info = new CPointInfo;
            info->m_dwId = i;
            // Offsets run 0, 3, 6 and so on, so neighbouring infos are never at consecutive
            // offsets.
            info->m_dwOffset = i * 3;
            info->m_eDataType = CKSPointRec::e16Signed;
            info->m_eBaseUnit = ProtocolBaseUnit::Word;
            pending.AddTail(info);
        }
        int blocks = 0;
        while (!pending.IsEmpty()) {
            CKSComsBlockRec block;
            // Takes at most 32 infos per block. The emptiness test covers a shorter last block,
            // since RemoveHead needs a non-empty list: 1000 infos fill 31 blocks and leave 8, if
            // the adjustment below leaves the list alone.
            for (int n = 0; n < 32 && !pending.IsEmpty(); ++n)
                block.AddPoint(pending.RemoveHead());
            // The call also receives the pending list, so the outer loop tests the list afresh
            // instead of working out the number of blocks beforehand.
            block.AdjustAccordingToGranularity(1, pending);
            ++blocks;
        }
        benchmark::DoNotOptimize(blocks);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildBlocks)->Arg(1000);

}  // namespace
