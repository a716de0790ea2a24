// The text-screen document of PlainvaleDoc.h.
#include "PlainvaleDoc.h"

#include "PlainvaleFrame.h"
#include "PlainvaleLcd.h"

#include "LcdCtrl.h"

// A screen document works on the object list of the screen that AttachScreen took from the record,
// and List() is null until then. Edits are handed to the list functions when there is a list and
// otherwise do nothing. RefreshLcd rebuilds the control from the same screen, and SetModified sets
// the flag and notifies the host through the frame.
CZELScreenDoc::~CZELScreenDoc() = default;

void CZELScreenDoc::AttachScreen()
{
    // Without a record the screen pointer stays as it was.
    if (m_pRecord)
        m_pScreen = m_pRecord->screenRecord;
}

const SPanelInfo* CZELScreenDoc::PanelInfo() const { return m_pFrame ? &m_pFrame->PanelInfo() : nullptr; }

void CZELScreenDoc::RefreshLcd()
{
    if (!m_pLcd)
        return;
    static const CString noLegends[8];
    // The control reports clamped places while it is filled; the view keeps them
    // until the fill is over, so the list is never changed while it is walked.
    m_bRefreshing = true;
    FillLcd(*m_pLcd, m_pRecord ? m_pRecord->database : nullptr, m_pScreen, m_pRecord ? m_pRecord->legends : noLegends);
    m_bRefreshing = false;
    // The flag is already cleared here, because this call makes the view apply the moves it kept
    // during the fill.
    if (m_pFrame)
        m_pFrame->RefreshFinished();
}

CGDIObjData* CZELScreenDoc::ObjectOfItem(int item) const
{
    return List() ? plainvale::ObjectOfItem(*List(), item) : nullptr;
}

bool CZELScreenDoc::MoveItem(int item, int x, int y, int right, int bottom)
{
    return List() && plainvale::MoveItem(*List(), item, x, y, right, bottom);
}

bool CZELScreenDoc::NudgeItem(int item, int dx, int dy)
{
    if (!m_pFrame || !List() || List()->IsEmpty())
        return false;
    return plainvale::NudgeItem(*List(), m_pFrame->PanelInfo(), item, dx, dy);
}

bool CZELScreenDoc::DeleteItem(int item)
{
    CGDIObjData* object = ObjectOfItem(item);
    // Compared before the deletion, so that the selection does not point to an object that has
    // left the list.
    if (object && object == m_pSelectedObject)
        m_pSelectedObject = nullptr;
    return List() && plainvale::DeleteItem(*List(), item);
}

bool CZELScreenDoc::DeleteObjectAt(int index, const COperationObj* selected)
{
    // Having no list counts as edited, so OnSummaryDelete closes the modeless sheet in this case
    // too.
    if (!List())
        return true;
    const bool edited = plainvale::DeleteObjectAt(*List(), index, selected);
    if (edited)
        m_pSelectedObject = nullptr;
    return edited;
}

CFunctionKey* CZELScreenDoc::FindFunctionKey(int key) const
{
    return List() ? ScreenList::FindFunctionKey(*List(), key) : nullptr;
}

// The caller gives up the operation in either case: without a list it is deleted here.
void CZELScreenDoc::SetFunctionKey(int key, CFunctionKey* operation)
{
    if (List())
        ScreenList::SetFunctionKey(*List(), key, operation);
    else
        delete operation;
}

SScreenEvents CZELScreenDoc::GetScreenEvents() const
{
    SScreenEvents events;
    if (List())
        ScreenList::GetScreenEvents(*List(), events);
    return events;
}

void CZELScreenDoc::SetScreenEvents(const SScreenEvents& events)
{
    if (List())
        ScreenList::SetScreenEvents(*List(), events);
}

// Without a list the caller's value is left alone, so it must be set beforehand.
void CZELScreenDoc::GetDriveTimeOut(DWORD& seconds) const
{
    if (List())
        ScreenList::GetDriveTimeOut(*List(), seconds);
}

void CZELScreenDoc::SetDriveTimeOut(DWORD seconds)
{
    if (List())
        ScreenList::SetDriveTimeOut(*List(), seconds);
}

bool CZELScreenDoc::SetModified()
{
    m_bModified = true;
    if (m_pFrame)
        m_pFrame->NotifyHost(APPN_MODIFIED, nullptr);
    return true;
}

void CZELScreenDoc::UpdateSummary()
{
    if (!m_pFrame)
        return;
    m_pFrame->RefreshKeyStates();
    m_pFrame->FillSummary();
}
