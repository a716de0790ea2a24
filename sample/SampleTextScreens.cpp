// The text screens of the character panels: fixed texts, point displays with and
// without data entry, bar graphs, boxes, bitmaps, key operations, touch areas and
// the screen events, and a screen group.
#include "SampleRecords.h"

#include "database/KSScreenRec.h"
#include "screenobjects/FunctionKeys.h"
#include "screenobjects/ScreenEvents.h"
#include "screenobjects/ShapeItems.h"
#include "screenobjects/TextItems.h"

namespace {

constexpr EScreenType kText = EScreenType::eText40x8;
constexpr EScreenType kLanguage = EScreenType::eText53x30;

using Tag = CTagObjData;
using Key = CFunctionKey;

CKSScreenRec& AddScreen(CSampleRecords& records, const char* name, const char* panel, EScreenType type, LONG order)
{
    auto& screen = records.Add(PanelRecord<CKSScreenRec>(name, panel, type));
    screen.m_Order = order;
    return screen;
}

void Put(CKSScreenRec& screen, COperationObj* object) { screen.m_Objects.AddTail(object); }

// A value display without data entry.
CTagObjData* Value(const char* point, WORD x, WORD y, WORD width, WORD precision = 0)
{
    return new CTagObjData(Tag::eValue, point, x, y, width, precision, COperationObj::eTag, Tag::eRight, 0);
}

// A value display the operator may write within [low, high].
CTagObjDataEx* Entry(const char* point, WORD x, WORD y, WORD width, float low, float high, WORD precision = 0)
{
    return new CTagObjDataEx(Tag::eValue, point, x, y, width, precision, 1, Tag::eRight, 1, low, high);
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
    Put(screen, new CTextObjDataEx("Tank overview", 0, 0, 2));
    Put(screen, new CBoxShapeObjData(CRect(0, 2, 39, 7)));
    Put(screen, new CTextObjData("Level", 1, 3));
    Put(screen, Value("Level", 12, 3, 6, 1));
    Put(screen, Bar("Level", CRect(20, 3, 38, 3)));
    Put(screen, new CTagObjData(Tag::eMessage, "PumpRun", 1, 4, 14, 0, COperationObj::eTag, Tag::eLeft, 0));
    Put(screen, new CTagObjData(Tag::eTagName, "Temperature", 1, 5, 12));
    Put(screen, Value("Temperature", 14, 5, 8, 1));
    Put(screen, new CStaticBitmapObjData("Logo", 30, 5));
    auto* pump = new CDynamicBitmapObjData("PumpRun", 34, 5);
    pump->AddItem("PumpOff", 0);
    pump->AddItem("PumpOn", 1);
    Put(screen, pump);
    Put(screen, new CFNDriveToggle(COperationObj::eToggle, Key::eF1, "PumpRun", 0.0f, 1.0f));
    Put(screen, new CFNDriveValue(COperationObj::eIncrement, Key::eF2, "SetSpeed", 10.0f));
    Put(screen, new CFNDriveValue(COperationObj::eDecrement, Key::eF3, "SetSpeed", 10.0f));
    Put(screen, new CFNDriveKnownPoint(COperationObj::eDriveKnownPoint, Key::eF4, "SetSpeed"));
    Put(screen, new CFNGotoScreen(Key::eF5, "Settings"));
    Put(screen, new CTouchObjData(CRect(30, 0, 39, 1), new CFNGotoScreen(kTouchKey, "Alarms"), 1));
    Put(screen, new CEVRunScript(COperationObj::eOnEntry, "CountBatch", "0"));
    Put(screen, new CEVRunScript(COperationObj::eOnExit, "ResetCounts", ""));
    Put(screen, new CDriveTimeOut(COperationObj::eDriveTimeOut, 30));
}

void FillAlarmScreen(CKSScreenRec& screen)
{
    Put(screen, new CTextObjData("Alarms", 17, 0, COperationObj::eText, CTextObjData::eCentre));
    const char* const points[] = {"Level", "Offset", "Counter", "Position", "Speed", "Speed2", "ShiftCount"};
    WORD row = 1;
    for (const char* point : points) {
        Put(screen, new CTagObjData(Tag::eTagName, point, 0, row, 12));
        Put(screen, Value(point, 14, row, 10));
        ++row;
    }
    Put(screen, new CTagObjData(Tag::eMessage, "Mode", 26, 1, 12, 0, COperationObj::eTag, Tag::eLeft, 0));
    Put(screen, new CFNGotoScreen(Key::eF1, "Main"));
    Put(screen, new CFNDriveValue(COperationObj::eContinuousDrive, Key::eF6, "SetSpeed", 100.0f, 0.0f));
    Put(screen, new CFNDriveValue(COperationObj::eDriveValue, Key::eF7, "SetSpeed", 50.0f));
}

void FillSettingsScreen(CKSScreenRec& screen)
{
    Put(screen, new CTextObjDataEx("Settings", 0, 0, 1));
    Put(screen, new CTextObjData("Batch", 0, 1));
    Put(screen, Entry("BatchName", 10, 1, 8, 0.0f, 0.0f));
    Put(screen, Entry("BatchCode", 20, 1, 8, 0.0f, 0.0f));
    Put(screen, new CTextObjData("Mode", 0, 2));
    Put(screen, Entry("Mode", 10, 2, 3, 0.0f, 3.0f));
    Put(screen, new CTextObjData("Offset", 0, 3));
    Put(screen, Entry("Offset", 10, 3, 6, -100.0f, 100.0f));
    Put(screen, new CTextObjData("Counter", 0, 4));
    Put(screen, Entry("Counter", 10, 4, 10, 0.0f, 1000000.0f));
    Put(screen, new CTextObjData("Speed", 0, 5));
    Put(screen, Entry("SetSpeed", 10, 5, 6, 0.0f, 1500.0f));
    Put(screen, new CFNRecipeActivate(Key::eF1, "BatchSmall"));
    Put(screen, new CFNRunScript(Key::eF2, "Scale", "1, 2.5"));
    Put(screen, new CFunctionKey(COperationObj::eDisabled, Key::eF4));
    Put(screen, new CEVRunScript(COperationObj::eOnDriven, "CountBatch", "2"));
    Put(screen, new CEVRunScript(COperationObj::ePinExpire, "ResetCounts", ""));
}

void FillWelcomeScreen(CKSScreenRec& screen)
{
    Put(screen, new CTextObjDataEx("Welcome", 20, 0, 2, CTextObjData::eCentre));
    Put(screen, new CTextObjData("Oven", 0, 4));
    Put(screen, Value("OvenTemp", 10, 4, 6));
    Put(screen, Entry("OvenSet", 20, 4, 6, 0.0f, 300.0f));
    Put(screen, new CTagObjData(Tag::eMessage, "Relay", 0, 6, 10, 0, COperationObj::eTag, Tag::eLeft, 0));
    Put(screen, Value("Timer", 20, 6, 6));
}

}  // namespace

void AddSampleTextScreens(CSampleRecords& records)
{
    FillMainScreen(AddScreen(records, "Main", kSampleTextPanel, kText, 1));
    FillAlarmScreen(AddScreen(records, "Alarms", kSampleTextPanel, kText, 2));
    FillSettingsScreen(AddScreen(records, "Settings", kSampleTextPanel, kText, 3));
    auto& group = records.Add(PanelRecord<CKSScreenGroupRec>("Overview", kSampleTextPanel, kText));
    group.m_Order = 4;
    group.m_ChildScreens.AddTail("Main");
    group.m_ChildScreens.AddTail("Alarms");

    FillWelcomeScreen(AddScreen(records, "Welcome", kSampleLanguagePanel, kLanguage, 1));
}
