// The text screens of the character panels: fixed texts, point displays with and
// without data entry, bar graphs, boxes, bitmaps, key operations, touch areas and
// the screen events, and a screen group.
#include "SampleRecords.h"

#include "records/KSScreenRec.h"
#include "screenobjects/FunctionKeys.h"
#include "screenobjects/ScreenEvents.h"
#include "screenobjects/ShapeItems.h"
#include "screenobjects/TextItems.h"

namespace {

using Tag = CTagObjData;
using Text = CTextObjData;
using Key = CFunctionKey;

CKSScreenRec& AddScreen(CSampleRecords& records, const char* name, const char* panel, EScreenType type, LONG order)
{
    auto& screen = records.Add(PanelRecord<CKSScreenRec>(name, panel, type));
    screen.m_Order = order;
    return screen;
}

void Put(CKSScreenRec& screen, COperationObj* object) { screen.m_Objects.AddTail(object); }

// Both text panels have a dot display: every item stands at a dot and texts and
// point displays are the extended items, as the editor places them there. On
// the 40 x 8 panel a character is 6 x 8 dots, so the screens below keep to that
// grid; the 53 x 30 panel keeps to the editor's snap step of 8 dots.

// A fixed text; panel, the same text in the panel's own codes, where it differs.
CTextObjDataEx* Label(const char* text, WORD x, WORD y, DWORD size = 1, Text::ETagAlign align = Text::eLeft,
                      const char* panel = nullptr)
{
    return new CTextObjDataEx(text, x, y, size, align, panel ? panel : text);
}

// A value display without data entry, ending at x.
CTagObjDataEx* Value(const char* point, WORD x, WORD y, WORD width, WORD precision = 0)
{
    return new CTagObjDataEx(Tag::eValue, point, x, y, width, precision, 1, Tag::eRight, 0);
}

// A value display the operator may write within [low, high], ending at x.
CTagObjDataEx* Entry(const char* point, WORD x, WORD y, WORD width, float low, float high, WORD precision = 0)
{
    return new CTagObjDataEx(Tag::eValue, point, x, y, width, precision, 1, Tag::eRight, 1, low, high);
}

// A point's message text or its name, from x.
CTagObjDataEx* Shows(Tag::ETagType what, const char* point, WORD x, WORD y, WORD width)
{
    return new CTagObjDataEx(what, point, x, y, width, 0, 1, Tag::eLeft, 0);
}

CGraphShapeObjData* Bar(const char* point, CRect rect)
{
    auto* bar = new CGraphShapeObjData(rect);
    bar->m_strPointTag = point;
    bar->m_byShowBorder = 1;
    return bar;
}

void FillMainScreen(CKSScreenRec& screen)
{
    Put(screen, Label("Tank overview", 0, 0, 2));
    Put(screen, new CBoxShapeObjData(CRect(0, 16, 239, 63)));
    Put(screen, Label("Level", 6, 24));
    Put(screen, Value("Level", 78, 24, 6, 1));
    Put(screen, Bar("Level", CRect(120, 24, 233, 31)));
    Put(screen, Shows(Tag::eMessage, "PumpRun", 6, 32, 14));
    Put(screen, Shows(Tag::eTagName, "Temperature", 6, 40, 12));
    Put(screen, Value("Temperature", 132, 40, 8, 1));
    // The degree sign is 0xF8 in the 40 x 8 panel's own codes.
    Put(screen, Label("\xB0" "C", 132, 40, 1, Text::eLeft, "\xF8" "C"));
    Put(screen, new CStaticBitmapObjData("Logo", 180, 40));
    auto* pump = new CDynamicBitmapObjData("PumpRun", 216, 40);
    pump->AddItem("PumpOff", 0);
    pump->AddItem("PumpOn", 1);
    Put(screen, pump);
    Put(screen, new CFNDriveToggle(COperationObj::eToggle, Key::eF1, "PumpRun", 0.0f, 1.0f));
    Put(screen, new CFNDriveValue(COperationObj::eIncrement, Key::eF2, "SetSpeed", 10.0f));
    Put(screen, new CFNDriveValue(COperationObj::eDecrement, Key::eF3, "SetSpeed", 10.0f));
    Put(screen, new CFNDriveKnownPoint(COperationObj::eDriveKnownPoint, Key::eF4, "SetSpeed"));
    Put(screen, new CFNGotoScreen(Key::eF5, "Settings"));
    Put(screen, new CTouchObjData(CRect(180, 0, 239, 15), new CFNGotoScreen(kTouchKey, "Alarms"), 1));
    Put(screen, new CEVRunScript(COperationObj::eOnEntry, "CountBatch", "0"));
    Put(screen, new CEVRunScript(COperationObj::eOnExit, "ResetCounts", ""));
    Put(screen, new CDriveTimeOut(COperationObj::eDriveTimeOut, 30));
}

void FillTextAlarmScreen(CKSScreenRec& screen)
{
    Put(screen, Label("Alarms", 120, 0, 1, Text::eCentre));
    const char* const points[] = {"Level", "Offset", "Counter", "Position", "Speed", "Speed2", "ShiftCount"};
    WORD y = 8;
    for (const char* point : points) {
        Put(screen, Shows(Tag::eTagName, point, 0, y, 12));
        Put(screen, Value(point, 144, y, 10));
        y = static_cast<WORD>(y + 8);
    }
    Put(screen, Shows(Tag::eMessage, "Mode", 156, 8, 12));
    Put(screen, new CFNGotoScreen(Key::eF1, "Main"));
    Put(screen, new CFNDriveValue(COperationObj::eContinuousDrive, Key::eF6, "SetSpeed", 100.0f, 0.0f));
    Put(screen, new CFNDriveValue(COperationObj::eDriveValue, Key::eF7, "SetSpeed", 50.0f));
}

void FillSettingsScreen(CKSScreenRec& screen)
{
    Put(screen, Label("Settings", 0, 0));
    Put(screen, Label("Batch", 0, 8));
    Put(screen, Entry("BatchName", 108, 8, 8, 0.0f, 0.0f));
    Put(screen, Entry("BatchCode", 168, 8, 8, 0.0f, 0.0f));
    Put(screen, Label("Mode", 0, 16));
    Put(screen, Entry("Mode", 78, 16, 3, 0.0f, 3.0f));
    Put(screen, Label("Offset", 0, 24));
    Put(screen, Entry("Offset", 96, 24, 6, -100.0f, 100.0f));
    Put(screen, Label("Counter", 0, 32));
    Put(screen, Entry("Counter", 120, 32, 10, 0.0f, 1000000.0f));
    Put(screen, Label("Speed", 0, 40));
    Put(screen, Entry("SetSpeed", 96, 40, 6, 0.0f, 1500.0f));
    Put(screen, new CFNRecipeActivate(Key::eF1, "BatchSmall"));
    Put(screen, new CFNRunScript(Key::eF2, "Scale", "1, 2.5"));
    Put(screen, new CFunctionKey(COperationObj::eDisabled, Key::eF4));
    Put(screen, new CEVRunScript(COperationObj::eOnDriven, "CountBatch", "2"));
    Put(screen, new CEVRunScript(COperationObj::ePinExpire, "ResetCounts", ""));
}

void FillWelcomeScreen(CKSScreenRec& screen)
{
    Put(screen, Label("Welcome", 160, 16, 2, Text::eCentre));
    Put(screen, Label("Oven", 16, 48));
    Put(screen, Value("OvenTemp", 112, 48, 6));
    Put(screen, Label("\xB0" "C", 112, 48));
    Put(screen, Entry("OvenSet", 208, 48, 6, 0.0f, 300.0f));
    Put(screen, Shows(Tag::eMessage, "Relay", 16, 64, 10));
    Put(screen, Value("Timer", 208, 64, 6));
}

}  // namespace

void AddSampleTextScreens(CSampleRecords& records)
{
    FillMainScreen(AddScreen(records, "Main", kSampleTextPanel, kText, 1));
    FillTextAlarmScreen(AddScreen(records, "Alarms", kSampleTextPanel, kText, 2));
    FillSettingsScreen(AddScreen(records, "Settings", kSampleTextPanel, kText, 3));
    auto& group = records.Add(PanelRecord<CKSScreenGroupRec>("Overview", kSampleTextPanel, kText));
    group.m_Order = 4;
    group.m_ChildScreens.AddTail("Main");
    group.m_ChildScreens.AddTail("Alarms");

    FillWelcomeScreen(AddScreen(records, "Welcome", kSampleLanguagePanel, kLanguage, 1));
}
