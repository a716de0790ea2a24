// The sample's panels with their ports and devices, and their points: every data
// type, on every ZEL driver, with message texts, alarms, scaling and events.
#include "SampleRecords.h"

#include "records/KSEvent.h"
#include "records/KSPanelRec.h"
#include "records/SystemPoints.h"
#include "screenobjects/FunctionKeys.h"
#include "screenobjects/KSScriptTrigger.h"

#include <map>
#include <string>

namespace {

// Sizes are in character cells, for the graphic panel too: its 80 by 30 cells stand for 640 x 480,
// so a cell is 8 by 16. The record belongs to the caller until it is moved into CSampleRecords;
// ports, keys and scripts are added in between.
std::unique_ptr<CKSPanelRec> MakePanel(const char* name, EScreenType type, WORD columns, WORD rows)
{
    auto panel = std::make_unique<CKSPanelRec>();
    panel->m_TagName = name;
    panel->m_PanelType = static_cast<int>(type);
    panel->m_XSize = columns;
    panel->m_YSize = rows;
    return panel;
}

// Covers triggers that need just a script and its parameters; the start type and timer fields keep
// what the constructor gave them. The script is named by text, so the name has to match a script
// record of the same panel, as "StartUp" does on both panels that use it.
void AddStartScript(CKSPanelRec& panel, const char* script, const char* parameters)
{
    auto trigger = std::make_unique<CKSScriptTrigger>();
    trigger->m_ScriptName = script;
    trigger->m_Parameters = parameters;
    panel.m_StartScripts.AddTail(trigger.release());
}

void AddTextPanel(CSampleRecords& records)
{
    auto panel = MakePanel(kSampleTextPanel, kText, 40, 8);
    // The point tables name these devices again by the same text, so renaming "PLC1" here means
    // changing its rows in AddTextPanelPoints as well.
    AddPort(*panel, SampleProtocol("ZEL V18P3, V52P, V96R"), 1, {{"PLC1", "01", 2}});
    AddPort(*panel, SampleProtocol("Ossaret"), 2, {{"Drive1", "1", 1}, {"Drive2", "2", 1}});
    // The keys refer to screens, scripts and recipes by name within this panel. ResetCounts
    // declares no parameters, hence the empty argument text; BatchSmall is one of the two recipes
    // on the "Batch" template.
    panel->m_FunctionKeys.Add(new CFNGotoScreen(CFunctionKey::eF1, "Main"));
    panel->m_FunctionKeys.Add(new CFNGotoScreen(CFunctionKey::eF2, "Alarms"));
    panel->m_FunctionKeys.Add(new CFNRunScript(CFunctionKey::eF3, "ResetCounts", ""));
    panel->m_FunctionKeys.Add(new CFNRecipeActivate(CFunctionKey::eF4, "BatchSmall"));
    AddStartScript(*panel, "StartUp", "");
    panel->m_csStartingScreen = "Main";
    panel->m_dwPackScriptSource = 1;
    // The pointer is empty after the move, so everything that fills the panel stands above this
    // line.
    records.Add(std::move(panel));
}

void AddGraphicPanel(CSampleRecords& records)
{
    auto panel = MakePanel(kSampleGraphicPanel, kGraphic, 80, 30);
    AddPort(*panel, SampleProtocol("Tolvane4, Tolvane6, Tolvane7 & Corran7"), 1, {{"Tolvane1", "1", 1}});
    AddPort(*panel, SampleProtocol("Quarnet"), 2, {{"Modbus1", "1", 1}, {"Modbus2", "2", 1}});
    // AddPort does not derive the TCP setting from the devices: the flag at the end marks the
    // port, and the fourth value gives the device its network address. The two are passed
    // together, and the device keeps its station address "1" besides.
    AddPort(*panel, SampleProtocol("Quarnet TCP"), 3, {{"Remote1", "1", 1, "192.168.10.21"}}, true);
    AddPort(*panel, SampleProtocol("Pellory"), 4, {{"Pellory1", "2", 1, "192.168.10.22"}}, true);
    AddStartScript(*panel, "StartUp", "");
    // Built by hand because AddStartScript sets no start type or timer. The parameter text follows
    // the order of the script's declaration: Scale(Factor, Gain) gets Factor 2 and Gain 1.5.
    auto timed = std::make_unique<CKSScriptTrigger>();
    timed->m_ScriptName = "Scale";
    timed->m_Parameters = "2, 1.5";
    timed->m_StartType = 1;
    timed->m_TimerMinute = 5;
    panel->m_StartScripts.AddTail(timed.release());
    panel->m_csStartingScreen = "Plant";
    records.Add(std::move(panel));
}

void AddLanguagePanel(CSampleRecords& records)
{
    auto panel = MakePanel(kSampleLanguagePanel, kLanguage, 53, 30);
    AddPort(*panel, SampleProtocol("Quillon"), 1, {{"Relay1", "01", 1}});
    AddPort(*panel, SampleProtocol("Calvetto"), 2, {{"Oven", "5", 0}});
    panel->m_csStartingScreen = "Welcome";
    // Bare file names: the folder depends on the project path, which is not known here, and comes
    // from SampleLanguageFolder when the project is written.
    panel->m_csPrimaryLanguage = "English.lng";
    panel->m_csSecondaryLanguage = "Deutsch.lng";
    panel->m_csLanguageSection = "LanguagePanel";
    records.Add(std::move(panel));
}

// ---- events ----------------------------------------------------------------------

std::unique_ptr<CKSEvent> Event(CThreshHold::EType condition, double value)
{
    // Starts an event with one threshold and no actions. The caller adds the actions and then
    // gives the event to AddEvent; until then the unique_ptr owns it.
    auto event = std::make_unique<CKSEvent>();
    event->m_Thresholds.Add(new CThreshHold(condition, value));
    return event;
}

// The point's array holds plain pointers, so ownership is released into it. A point may have
// several events, kept in the order of these calls.
void AddEvent(CKSPointRec& point, std::unique_ptr<CKSEvent> event) { point.m_Events.Add(event.release()); }

// ---- points ----------------------------------------------------------------------

void AddTextPanelEvents(CKSPointRec& pumpRun, CKSPointRec& level, CKSPointRec& mode);
void AddGraphicPanelEvents(CKSPointRec& valve, CKSPointRec& flow, CKSPointRec& alarm);

// The members point to string literals, so a table can be a local array of its function. Rows on
// KS_INTERNAL_DEVICE have an empty address, as no device register stands behind them.
struct SPointRow {
    const char* name;
    const char* device;
    CKSPointRec::eData type;
    const char* address;
    const char* description;
};

using MadePoints = std::map<std::string, CKSPointRec*>;

// Adds one record per row and returns a map from name to record, so that events can be attached
// afterwards. The pointers stay valid while `records` lives, because it keeps heap objects and
// later additions do not move them. Callers dereference made["..."] directly: a name without a row
// would insert a null pointer, so the names looked up must stand in the table. Of two rows with
// one name both are added, but the map keeps the later.
template <size_t N>
MadePoints AddPoints(CSampleRecords& records, const char* panel, EScreenType type, const SPointRow (&rows)[N])
{
    MadePoints made;
    for (const SPointRow& row : rows)
        made[row.name] =
            &records.Add(MakePoint(row.name, panel, type, row.device, row.type, row.address, row.description));
    return made;
}

// Every panel holds its model's system points, as a new panel of the host gets them.
void AddSystemPoints(CSampleRecords& records, const char* panel, EScreenType type)
{
    for (std::unique_ptr<CKSPointRec>& point : KSMakeSystemPoints(panel, type))
        records.Add(std::move(point));
}

void AddTextPanelPoints(CSampleRecords& records)
{
    // Events, scripts and recipes refer to these names as text; "Level", for one, is used by
    // CountBatch and by the "Batch" template, so a rename has to follow there.
    const SPointRow rows[] = {
        {"PumpRun", "PLC1", CKSPointRec::eBit, "M0010", "Pump running"},
        {"Level", "PLC1", CKSPointRec::e16Unsigned, "D0010", "Tank level"},
        {"Offset", "PLC1", CKSPointRec::e16Signed, "D0011", "Level offset"},
        {"Counter", "PLC1", CKSPointRec::e32Unsigned, "D0020", "Batch counter"},
        {"Position", "PLC1", CKSPointRec::e32Signed, "D0022", "Valve position"},
        {"Temperature", "PLC1", CKSPointRec::eFloat, "D0024", "Tank temperature"},
        {"BatchName", "PLC1", CKSPointRec::eText, "D0030", "Batch name"},
        {"BatchCode", "PLC1", CKSPointRec::ePackedText, "D0040", "Batch code"},
        {"Mode", "PLC1", CKSPointRec::e8Unsigned, "D0050", "Operating mode"},
        {"Speed", "Drive1", CKSPointRec::e16Unsigned, "F42", "Drive speed"},
        {"SetSpeed", "Drive1", CKSPointRec::e16Unsigned, "F10", "Drive speed set point"},
        {"Speed2", "Drive2", CKSPointRec::e16Unsigned, "F42", "Second drive speed"},
        {"ShiftCount", KS_INTERNAL_DEVICE, CKSPointRec::e16Unsigned, "", "Batches this shift"},
    };
    MadePoints made = AddPoints(records, kSampleTextPanel, kText, rows);
    AddTextPanelEvents(*made["PumpRun"], *made["Level"], *made["Mode"]);
}

void AddTextPanelEvents(CKSPointRec& pumpRun, CKSPointRec& level, CKSPointRec& mode)
{
    SetMessages(pumpRun, {{"Pump stopped", 0}, {"Pump running", 3}});
    // When the value equals 1, the actions name screen Main and script CountBatch. The "1" is
    // CountBatch's Step, so one start adds 1 to Counter.
    auto started = Event(CThreshHold::eEqual, 1);
    started->m_Actions.Add(new CAction(CAction::eScreen, "Main"));
    started->m_Actions.Add(new CScriptAction(CAction::eRunScript, "CountBatch", "1"));
    AddEvent(pumpRun, std::move(started));

    SetScaling(level, 0, 4000, 0, 100);
    auto high = Event(CThreshHold::eGreater, 90);
    high->m_Actions.Add(new CAction(CAction::eRaiseAlarm, "Tank level high"));
    // The target lies on another device than the point that triggers it: Level is read from PLC1
    // on port 1, SetSpeed belongs to Drive1 on port 2.
    high->m_Actions.Add(new CDriveoutAction(CAction::eDriveOut, "SetSpeed", 0));
    high->m_Actions.Add(new CAction(CAction::eScreenPrint, "Alarms"));
    AddEvent(level, std::move(high));
    auto low = Event(CThreshHold::eLess, 10);
    low->m_Actions.Add(new CAction(CAction::eLogEvent, "Tank level low"));
    low->m_Actions.Add(new CAction(CAction::eCopyValue, "Offset"));
    AddEvent(level, std::move(low));

    // Of the four modes just Fault carries an alarm kind, 2 for alarm and print; the others are
    // plain texts.
    SetMessages(mode, {{"Off", 0}, {"Manual", 0}, {"Automatic", 0}, {"Fault", 2}});
    auto changed = Event(CThreshHold::eChanged, 0);
    changed->m_Actions.Add(new CAction(CAction::eLogEvent, "Mode changed"));
    changed->m_Actions.Add(new CAction(CAction::eDriveOutStatus, "ShiftCount"));
    AddEvent(mode, std::move(changed));
}

void AddGraphicPanelPoints(CSampleRecords& records)
{
    const SPointRow rows[] = {
        {"ValveOpen", "Tolvane1", CKSPointRec::eBit, "%MX1", "Inlet valve open"},
        {"Flow", "Tolvane1", CKSPointRec::e16Unsigned, "%MW100", "Inlet flow"},
        {"Pressure", "Tolvane1", CKSPointRec::e16Signed, "%MW101", "Line pressure"},
        {"Energy", "Tolvane1", CKSPointRec::e32Unsigned, "%MD60", "Energy used"},
        {"Balance", "Tolvane1", CKSPointRec::e32Signed, "%MD62", "Tank balance"},
        {"TankTemp", "Modbus1", CKSPointRec::eFloat, "HR00010", "Tank temperature"},
        {"Product", "Modbus1", CKSPointRec::eText, "HR00020", "Product name"},
        {"LotCode", "Modbus2", CKSPointRec::ePackedText, "HR00030", "Lot code"},
        {"Alarm", "Modbus2", CKSPointRec::eBit, "CL00017", "Common alarm"},
        {"Stage", "Remote1", CKSPointRec::e8Unsigned, "HR00040", "Process stage"},
        {"RemoteLevel", "Remote1", CKSPointRec::e16Unsigned, "HR00041", "Remote tank level"},
        {"Mixer", "Pellory1", CKSPointRec::e16Unsigned, "%MW200", "Mixer speed"},
        {"Setpoint", KS_INTERNAL_DEVICE, CKSPointRec::eFloat, "", "Temperature set point"},
    };
    MadePoints made = AddPoints(records, kSampleGraphicPanel, kGraphic, rows);
    AddGraphicPanelEvents(*made["ValveOpen"], *made["Flow"], *made["Alarm"]);
}

void AddGraphicPanelEvents(CKSPointRec& valve, CKSPointRec& flow, CKSPointRec& alarm)
{
    SetMessages(valve, {{"Closed", 0}, {"Open", 0}});
    SetMessages(alarm, {{"Normal", 0}, {"Alarm", 2}});
    auto raised = Event(CThreshHold::eEqual, 1);
    raised->m_Actions.Add(new CAction(CAction::eScreen, "Alarms"));
    raised->m_Actions.Add(new CAction(CAction::eRaisePrintAlarm, "Common alarm raised"));
    AddEvent(alarm, std::move(raised));

    flow.m_PollRate = 5;
    // The limit of 200 below is again an internal value: with 0 to 32000 matched to 0 to 250, it
    // corresponds to 25600 on the device.
    SetScaling(flow, 0, 32000, 0, 250);
    auto high = Event(CThreshHold::eGreater, 200);
    high->m_Actions.Add(new CDriveoutAction(CAction::eDriveOut, "Mixer", 0));
    // Scale receives Factor 3 and Gain 0.5, so it computes 1.5 times Flow for Mixer.
    high->m_Actions.Add(new CScriptAction(CAction::eRunScript, "Scale", "3, 0.5"));
    AddEvent(flow, std::move(high));
    // Made without Event() because this one has no threshold: it carries just the polling action,
    // whose target text is empty.
    auto polled = std::make_unique<CKSEvent>();
    polled->m_Actions.Add(new CAction(CAction::ePollAlways, ""));
    AddEvent(flow, std::move(polled));
}

void AddLanguagePanelPoints(CSampleRecords& records)
{
    const SPointRow rows[] = {
        {"Relay", "Relay1", CKSPointRec::eBit, "HMI0F/4", "Relay output"},
        {"Timer", "Relay1", CKSPointRec::e16Unsigned, "T1", "Relay timer"},
        {"OvenTemp", "Oven", CKSPointRec::e16Signed, "C01", "Oven temperature"},
        {"OvenSet", "Oven", CKSPointRec::e16Signed, "C02", "Oven set point"},
    };
    MadePoints made = AddPoints(records, kSampleLanguagePanel, kLanguage, rows);
    SetMessages(*made["Relay"], {{"Aus", 0}, {"Ein", 1}});
}

}  // namespace

// Runs before the other parts of the sample. Groups are written in the order their classes first
// appear, so the panels reach the database ahead of the points, screens and scripts that name
// them.
void AddSamplePanels(CSampleRecords& records)
{
    AddTextPanel(records);
    AddGraphicPanel(records);
    AddLanguagePanel(records);
}

// The system points of all three panels go in first, followed by the panels' own points in the
// same panel order.
void AddSamplePoints(CSampleRecords& records)
{
    AddSystemPoints(records, kSampleTextPanel, kText);
    AddSystemPoints(records, kSampleGraphicPanel, kGraphic);
    AddSystemPoints(records, kSampleLanguagePanel, kLanguage);
    AddTextPanelPoints(records);
    AddGraphicPanelPoints(records);
    AddLanguagePanelPoints(records);
}
