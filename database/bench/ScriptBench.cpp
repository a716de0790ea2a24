// Packing a compiled script for the panel's script file: a 2 KB source text, 60
// symbols and 600 instructions with jumps, symbol operands and references.
#include "screenobjects/KSScriptRec.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {
std::unique_ptr<CKSScriptRec> MakeScript(bool packSource)
{
    auto rec = std::make_unique<CKSScriptRec>();
    rec->m_TagName = "FillTank";
    rec->m_PanelName = "Line1";
    rec->m_PanelType = 8;
    rec->m_ParamTypes = "ACD";
    rec->m_bPackSource = packSource ? 1 : 0;
    for (int i = 0; i < 60; ++i)
        rec->m_SourceText += "    Level = Level + Step   ' keep the tank topped up\r\n";
    // The 60 lines of 54 characters make 3240, so the cut leaves 37 whole lines and 50 characters
    // of the next.
    rec->m_SourceText = rec->m_SourceText.Left(2048);
    auto* own = new CKSSymbols("FillTank", nullptr);
    own->m_Kind = CKSSymbols::eBool;
    rec->m_Symbols.Add(own);
    // Starts at 1 because the script's own symbol is the first of the 60. Only v01 and v02 get a
    // parameter index; every seventh, v07 to v56, is a point.
    for (int i = 1; i < 60; ++i) {
        CString name;
        name.Format("v%02d", i);
        auto* symbol = new CKSSymbols(name, "Pump1");
        symbol->m_Kind = i % 7 == 0 ? CKSSymbols::ePoint : CKSSymbols::eInteger;
        symbol->m_ParamIndex = i <= 2 ? static_cast<DWORD>(i) : 0;
        rec->m_Symbols.Add(symbol);
    }
    // Every tenth instruction is a jump five places on, 60 in all. The last, at 590, goes to 595,
    // so no target lies outside the list.
    for (int i = 0; i < 600; ++i) {
        if (i % 10 == 0) {
            rec->m_PCode.AddTail(new CKSIntInstr(BYTE{23}, static_cast<DWORD>((i + 5) % 600)));
            continue;
        }
        auto* use = new CKSIntInstr(BYTE{29});
        use->m_OperandKind = i % 3 == 0 ? CKSPcode::ePointRef : CKSPcode::eSymbol1;
        // Runs over v01 to v59 and starts again (i = 59 gives v01), so each operand names a symbol
        // added above.
        use->m_strValue.Format("v%02d", 1 + i % 59);
        rec->m_PCode.AddTail(use);
    }
    return rec;
}

// Answers 7 for every name, which keeps the cost of a real lookup out of the timing.
void Number(CKSRecord*, const char*, CStringList&, SRecID& id, void*) { id.m_Id = 7; }

void BM_PackScript(benchmark::State& state)
{
    auto rec = MakeScript(state.range(0) != 0);
    for (auto _ : state) {
        CMemFile file(64 * 1024);
        rec->Pack(file, &Number, nullptr, SRecID::eScript);
        benchmark::DoNotOptimize(file.GetLength());
    }
}
BENCHMARK(BM_PackScript)->Arg(0)->Arg(1)->ArgName("source")->Unit(benchmark::kMicrosecond);
}  // namespace
