// The renderer as a runtime viewer: screens read from the prepared panel's packed
// files by record number, redraws marked by changed point values, and the touch
// tests of the objects under a point of the window.
#include "DrawScreen.h"

#include "LogDisplay.h"
#include "RuntimeReader.h"
#include "records/KSScreenRec.h"
#include "screenobjects/ScreenEvents.h"
#include "screenobjects/WinObjData.h"

#include <vector>

namespace {

// The slot of a screen event script by its operation code; -1 for other codes.
int ScriptSlot(LONG code)
{
    switch (code) {
    case COperationObj::eOnEntry:
        return 0;
    case COperationObj::eOnExit:
        return 1;
    case COperationObj::eOnDriven:
        return 2;
    case COperationObj::ePinExpire:
        return 3;
    default:
        return -1;
    }
}

bool Inside(const CRect& r, CPoint p)
{
    // Every edge belongs to the area, unlike PtInRect.
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool IsEntryField(CWinObjData* object)
{
    auto* info = dynamic_cast<CWinObjPointInfo*>(object);
    return info && (info->m_PropPointInfo.m_nDisplayKind == CWinPropPointInfo::eValue ||
                    info->m_PropPointInfo.m_nDisplayKind == CWinPropPointInfo::eText);
}

CWinPropTouch* EnabledTouch(CWinObjData* object)
{
    return object->IsEnabledTouch() ? &object->m_PropTouch : nullptr;
}

}  // namespace

void CDrawScreen::SetRuntimeFolder(const char* folder)
{
    m_pRuntimeDatabase = std::make_unique<CRuntimeDatabase>(m_PanelType, folder);
    m_ImageCache.SetRuntimeDatabase(m_pRuntimeDatabase.get());
}

void CDrawScreen::ForgetRuntimeObjects()
{
    // Everything below points into the objects of the runtime screen, which a
    // read replaces.
    m_TouchList.clear();
    for (auto& pager : m_LogPagers)
        pager->ClearDisplays();
    if (m_pCurrentScreen == m_pRuntimeScreen.get())
        m_pCurrentScreen = nullptr;
    ForEachObject(m_pRuntimeScreen.get(), [this](CWinObjData* o) {
        if (o == m_pSelected)
            m_pSelected = nullptr;
    });
}

CKSScreenRec* CDrawScreen::ChangeScreen(DWORD key)
{
    m_ScriptEvents.fill(nullptr);
    if (m_bPageLocked)
        return m_pCurrentScreen;
    ForgetRuntimeObjects();
    m_RuntimeStatus = m_pRuntimeDatabase ? m_pRuntimeDatabase->ReadScreen(m_pRuntimeScreen.get(), key) : -1;
    if (m_RuntimeStatus != 0) {
        // A read that failed half way may have left some objects behind.
        m_pRuntimeScreen->m_Objects.RemoveAll();
        m_pCurrentScreen = nullptr;
        return nullptr;
    }
    m_pCurrentScreen = m_pRuntimeScreen.get();
    // A packed screen carries no panel name; it is the host's panel whose
    // points it shows.
    if (m_pHost && m_pHost->m_pScreen)
        m_pCurrentScreen->m_PanelName = m_pHost->m_pScreen->m_PanelName;
    // Its points are the folder's, named as the screen's read named them.
    if (m_pActivePoints)
        m_pActivePoints->SetRuntimeDatabase(m_pRuntimeDatabase.get());
    GetPointList(m_pCurrentScreen);
    SetupLogs();
    POSITION pos = m_pCurrentScreen->m_Objects.GetHeadPosition();
    while (pos) {
        COperationObj* object = m_pCurrentScreen->m_Objects.GetNext(pos);
        if (auto* item = dynamic_cast<CWinObjData*>(object))
            item->m_RedrawFlags[0] = true;
        const int slot = dynamic_cast<CEVRunScript*>(object) ? ScriptSlot(object->m_eOpCode) : -1;
        if (slot >= 0)
            m_ScriptEvents[static_cast<size_t>(slot)] = object;
    }
    HitTestList();
    return m_pCurrentScreen;
}

void CDrawScreen::MarkUnreadableScreen()
{
    // The display takes the error box as an object would whose frame it is.
    CWinObjData whole;
    whole.m_Rect = m_DisplayRect;
    m_pTarget = m_pCanvas.get();
    DrawErrorBox(&whole);
    m_Invalid.UnionRect(&m_Invalid, &m_DisplayRect);
}

void CDrawScreen::SetupLogs()
{
    CLogPager& alarms = *m_LogPagers[0];
    CLogPager& events = *m_LogPagers[1];
    CSingleLock first(&alarms.m_Lock, TRUE);
    CSingleLock second(&events.m_Lock, TRUE);
    alarms.m_Displays.clear();
    events.m_Displays.clear();
    ForEachObject(m_pRuntimeScreen.get(), [&](CWinObjData* o) {
        auto* log = dynamic_cast<CWinObjAlarm*>(o);
        if (!log || o->m_eOpCode != COperationObj::eWinAlarm)
            return;
        (log->m_PropAlarm.m_bShowEvents ? events : alarms).m_Displays.push_back(log);
    });
    second.Unlock();
    first.Unlock();
}

void CDrawScreen::PointValueChanged(CString tag) { ScanForRedraw(tag); }

void CDrawScreen::ScanForRedraw(CString tag)
{
    ForEachObject(m_pCurrentScreen, [&](CWinObjData* o) {
        if (!o->m_RedrawFlags[0] && IsTagUsedInElement(o, tag))
            o->m_RedrawFlags[0] = true;
    });
}

void CDrawScreen::ScanForRedraw(CWinObjData* object)
{
    if (!object)
        return;
    // The objects overlapping `object`, directly or through others; a work list
    // in place of recursion keeps a crowded screen off the stack's limit.
    std::vector<CWinObjData*> work{object};
    while (!work.empty()) {
        CWinObjData* from = work.back();
        work.pop_back();
        ForEachObject(m_pCurrentScreen, [&](CWinObjData* o) {
            CRect overlap;
            if (o->m_RedrawFlags[1] || !overlap.IntersectRect(&o->m_Rect, &from->m_Rect) || overlap.IsRectEmpty())
                return;
            o->m_RedrawFlags[1] = true;
            work.push_back(o);
        });
    }
}

bool CDrawScreen::IsMatchingTag(CString a, CString b) { return a == b; }

bool CDrawScreen::IsTagUsedInProperty(CWinElementProperty* prop, CString tag, int indexes)
{
    if (!prop)
        return false;
    for (int i = 0; i < indexes; ++i) {
        CString used;
        prop->GetPointTag(&used, i);
        if (!used.IsEmpty() && IsMatchingTag(used, tag))
            return true;
    }
    return false;
}

bool CDrawScreen::IsTagUsedInCommon(CWinObjData* object, CWinElementProperty* prop, CString tag)
{
    return object->IsUsedProp(prop) && IsTagUsedInProperty(prop, tag, 1);
}

bool CDrawScreen::IsTagUsedInVisible(CWinObjData* o, CString tag) { return IsTagUsedInCommon(o, &o->m_PropVisible, tag); }
bool CDrawScreen::IsTagUsedInBlink(CWinObjData* o, CString tag) { return IsTagUsedInCommon(o, &o->m_PropBlink, tag); }
bool CDrawScreen::IsTagUsedInFill(CWinObjData* o, CString tag) { return IsTagUsedInCommon(o, &o->m_PropFill, tag); }
bool CDrawScreen::IsTagUsedInMoveX(CWinObjData* o, CString tag) { return IsTagUsedInCommon(o, &o->m_PropMove_X, tag); }
bool CDrawScreen::IsTagUsedInMoveY(CWinObjData* o, CString tag) { return IsTagUsedInCommon(o, &o->m_PropMove_Y, tag); }
bool CDrawScreen::IsTagUsedInRotate(CWinObjData* o, CString tag) { return IsTagUsedInCommon(o, &o->m_PropRotate, tag); }

bool CDrawScreen::IsTagUsedInElement(CWinObjData* object, CString tag)
{
    if (!object)
        return false;
    // The kind's own point references; touch, pen and the meter's point do not
    // redraw an object.
    CWinElementProperty* own = nullptr;
    int indexes = 1;
    if (auto* o = dynamic_cast<CWinObjPointInfo*>(object))
        own = &o->m_PropPointInfo;
    else if (auto* o = dynamic_cast<CWinObjBarGraph*>(object))
        own = &o->m_PropBarGraph;
    else if (auto* o = dynamic_cast<CWinObjDyn2Bitmap*>(object))
        own = &o->m_PropDyn2Bitmap;
    else if (auto* o = dynamic_cast<CWinObjDyn16Bitmap*>(object))
        own = &o->m_PropDyn16Bitmap;
    else if (auto* o = dynamic_cast<CWinObjTrend*>(object)) {
        own = &o->m_PropTrend;
        indexes = 3;
    }
    return IsTagUsedInProperty(own, tag, indexes) || IsTagUsedInVisible(object, tag) ||
           IsTagUsedInBlink(object, tag) || IsTagUsedInFill(object, tag) || IsTagUsedInMoveX(object, tag) ||
           IsTagUsedInMoveY(object, tag) || IsTagUsedInRotate(object, tag);
}

void CDrawScreen::HitTestList()
{
    m_TouchList.clear();
    ForEachObject(m_pCurrentScreen, [this](CWinObjData* o) {
        if (o->IsUsedTouch()) {
            m_TouchList.push_back(&o->m_Rect);
        } else if (IsEntryField(o)) {
            if (!static_cast<CWinObjPointInfo*>(o)->m_PropPointInfo.m_bDisableDriveOut)
                m_TouchList.push_back(&o->m_Rect);
        } else if (auto* log = dynamic_cast<CWinObjAlarm*>(o)) {
            m_TouchList.push_back(&log->m_PageButtons[0].m_Rect);
            m_TouchList.push_back(&log->m_PageButtons[1].m_Rect);
        }
    });
}

bool CDrawScreen::HitTestForCursor(CPoint point)
{
    for (const CRect* r : m_TouchList)
        if (r->PtInRect(point))
            return true;
    return false;
}

CWinPropTouch* CDrawScreen::IsValidTouch(CPoint point, CWinObjData** hit)
{
    if (hit)
        *hit = nullptr;
    CWinPropTouch* result = nullptr;
    ForEachObject(m_pCurrentScreen, [&](CWinObjData* o) {
        if (o->IsUsedTouch()) {
            if (Inside(o->m_Rect, point) && ElementVisible(o)) {
                result = EnabledTouch(o);
                if (hit)
                    *hit = o;
            }
        } else if (IsEntryField(o)) {
            // An entry field has no touch of its own; the host opens its entry.
            if (Inside(o->m_Rect, point) && ElementVisible(o)) {
                result = nullptr;
                if (hit)
                    *hit = o;
            }
        } else if (auto* log = dynamic_cast<CWinObjAlarm*>(o)) {
            for (CWinObjButton& button : log->m_PageButtons) {
                if (!Inside(button.m_Rect, point) || !ElementVisible(o))
                    continue;
                result = EnabledTouch(&button);
                if (hit)
                    *hit = o;
            }
        }
    });
    return result;
}
