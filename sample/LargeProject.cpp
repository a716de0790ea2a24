// One large graphic panel for measuring the download preparation: points spread
// over four devices, screens of graphic objects showing them, scripts reading
// them, every reference resolving within the panel.
#include "SampleRecords.h"

#include "records/KSPanelRec.h"
#include "records/KSScreenRec.h"
#include "screenobjects/FunctionKeys.h"
#include "screenobjects/KSScriptRec.h"
#include "screenobjects/WinObjData.h"

#include <cstdio>
#include <string>

namespace {

constexpr EScreenType kType = EScreenType::eGraphic640;
constexpr unsigned kDevices = 4;
// The rows start at y 10 and step by 22, so the twentieth lands at 428, just above the button
// AddLargeScreens puts at y 430. A higher count would run rows into it.
constexpr unsigned kPointsPerScreen = 20;
constexpr unsigned kPointsPerScript = 8;

// The screens and scripts build their point references through this same function, which is what
// makes them match the points added. Five digits is a minimum width: 7 gives P00007, and 123456
// gives P123456, which still fits the buffer.
std::string PointName(unsigned index)
{
    char name[16];
    std::snprintf(name, sizeof name, "P%05u", index);
    return name;
}

std::string NumberedName(const char* prefix, unsigned index)
{
    return prefix + std::to_string(index);
}

void AddLargePanel(CSampleRecords& records, unsigned screens)
{
    auto panel = std::make_unique<CKSPanelRec>();
    panel->m_TagName = kLargePanel;
    panel->m_PanelType = static_cast<int>(kType);
    panel->m_XSize = 80;
    panel->m_YSize = 30;
    // These four device names must match the Line1 to Line4 that AddLargePoints derives from
    // kDevices, so changing that constant means changing this list too.
    AddPort(*panel, SampleProtocol("Tolvane4, Tolvane6, Tolvane7 & Corran7"), 1,
            {{"Line1", "1", 1}, {"Line2", "2", 1}, {"Line3", "3", 1}, {"Line4", "4", 1}});
    // With no screens, the starting screen stays unset instead of naming a screen that
    // AddLargeScreens never adds.
    if (screens > 0)
        panel->m_csStartingScreen = "Screen1";
    records.Add(std::move(panel));
}

// Point i lives on device i % 4, word i / 4: words run on within each device, so
// the blocks the panel polls fill up. Every fifth point is a bit within its word.
void AddLargePoints(CSampleRecords& records, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        const std::string device = NumberedName("Line", i % kDevices + 1);
        const unsigned word = i / kDevices;
        const bool bit = i % 5 == 4;
        // Point 9, for example, goes to Line2, word 2, and 9 % 5 is 4, so it is a bit: 2 * 16 + 9
        // gives %MX41. Point 10 is a plain word, %MW2 on Line3.
        const std::string address = bit ? "%MX" + std::to_string(word * 16 + i % 16) : "%MW" + std::to_string(word);
        auto point = MakePoint(PointName(i).c_str(), kLargePanel, kType, device.c_str(),
                               bit ? CKSPointRec::eBit : CKSPointRec::e16Unsigned, address.c_str(), "");
        // A multiple of 50 is also a multiple of 5, so the messages land on word points, not on
        // bits.
        if (i % 50 == 0)
            SetMessages(*point, {{"Off", 0}, {"On", 1}});
        records.Add(std::move(point));
    }
}

// Screen s shows points s * 20 ... (wrapping round the points there are) and
// leads on to the next screen.
void AddLargeScreens(CSampleRecords& records, unsigned count, unsigned points)
{
    for (unsigned s = 0; s < count; ++s) {
        auto& screen = records.Add(PanelRecord<CKSScreenRec>(NumberedName("Screen", s + 1).c_str(), kLargePanel, kType));
        screen.m_Order = static_cast<LONG>(s + 1);
        // Testing points first keeps the modulo below from dividing by zero; a screen then gets
        // its button alone.
        for (unsigned k = 0; points && k < kPointsPerScreen; ++k) {
            const std::string point = PointName((s * kPointsPerScreen + k) % points);
            const WORD y = static_cast<WORD>(10 + 22 * k);
            auto* label = new CWinObjStaticText(10, y);
            label->m_PropStaticText.m_strText = point.c_str();
            screen.m_Objects.AddTail(label);
            auto* value = new CWinObjPointInfo(200, y);
            value->m_PropPointInfo.m_strPointTag = point.c_str();
            screen.m_Objects.AddTail(value);
        }
        auto* next = new CWinObjButton(500, 430);
        next->m_PropButton.m_strText = "Next";
        // The target wraps round: with three screens, the last has s = 2 and leads to 3 % 3 + 1,
        // so Screen1. A single screen leads to itself.
        next->m_PropTouch.m_TouchItems[0].m_pKeyOperation =
            new CFNGotoScreen(kTouchKey, NumberedName("Screen", (s + 1) % count + 1).c_str());
        screen.m_Objects.AddTail(next);
    }
}

void AddLargeScripts(CSampleRecords& records, unsigned count, unsigned points)
{
    for (unsigned s = 0; s < count; ++s) {
        auto script = PanelRecord<CKSScriptRec>(NumberedName("Script", s + 1).c_str(), kLargePanel, kType);
        std::string source;
        for (unsigned k = 0; points && k < kPointsPerScript; ++k) {
            const std::string point = PointName((s * kPointsPerScript + k) % points);
            source += point + " = " + point + " + 1\n";
            auto* symbol = new CKSSymbols(point.c_str(), point.c_str());
            symbol->m_Kind = CKSSymbols::ePoint;
            script->m_Symbols.Add(symbol);
            const CString name(point.c_str());
            // Each pass adds one line to the source text, so k + 1 is the number of the source
            // line these instructions belong to.
            script->m_PCode.AddTail(new CKSIntInstr(CKSPcode::eLine, static_cast<LONG>(k + 1)));
            auto* operand = new CKSIntInstr(CKSPcode::eOperand, &name);
            operand->m_OperandKind = CKSPcode::ePointRef;
            script->m_PCode.AddTail(operand);
        }
        script->m_SourceText = source.c_str();
        records.Add(std::move(script));
    }
}

}  // namespace

// The same point count goes to the screens and scripts as to the points, so the names they wrap
// round to exist. The records are collected first and written together by the one Write call,
// whose result is returned.
UINT WriteLargeProject(CDaoDatabase* database, unsigned points, unsigned screens, unsigned scripts,
                       SSampleReport* report)
{
    CSampleRecords records;
    AddLargePanel(records, screens);
    AddLargePoints(records, points);
    AddLargeScreens(records, screens, points);
    AddLargeScripts(records, scripts, points);
    return records.Write(database, report);
}
