// The screen document of VistrelDoc.h.
#include "VistrelDoc.h"

#include "records/KSScreenRec.h"

// Until this call List() is null and the editing methods do nothing. A record given later through
// SetRecord is not used until this is called again.
bool CVistrelDoc::AttachScreen()
{
    m_pScreen = m_pRecordScreen;
    return false;
}

// Null means no screen is attached; every method that works on the list tests for it first.
COperationList* CVistrelDoc::List() const { return m_pScreen ? &m_pScreen->m_Objects : nullptr; }

// The flag is set before the notice, so a host that asks IsModified() from within it gets true.
// The editing methods below don't call this; their callers do, once the edit is complete.
bool CVistrelDoc::SetModified()
{
    m_bModified = true;
    if (m_pSite)
        m_pSite->DocumentModified();
    return true;
}

void CVistrelDoc::UpdateSummary()
{
    if (m_pSite)
        m_pSite->FillSummary();
}

void CVistrelDoc::RemoveObject(COperationObj* object)
{
    if ((m_pSite && m_pSite->IsTestMode()) || !List())
        return;
    // The sheet's object must not outlive its deletion.
    const bool current = object == m_pCurrentObject;
    // The current object is compared before the removal, while the pointer is still good. It is
    // cleared only if the list did remove the object.
    if (ScreenList::RemoveObject(*List(), object) && current)
        m_pCurrentObject = nullptr;
}

void CVistrelDoc::ChangeOrder(COperationObj* object, EOrderMove move)
{
    if ((m_pSite && m_pSite->IsTestMode()) || !List())
        return;
    ScreenList::ChangeOrder(*List(), object, move);
}

// On a miss, or without a screen, *operation is set to null as well as false being returned.
// Callers that only want to know whether the key is used may pass null.
bool CVistrelDoc::FindFunctionKey(WORD key, COperationObj** operation) const
{
    CFunctionKey* found = List() ? ScreenList::FindFunctionKey(*List(), key) : nullptr;
    if (operation)
        *operation = found;
    return found != nullptr;
}

void CVistrelDoc::SetFunctionKey(WORD key, CFunctionKey* operation)
{
    if (!List()) {
        delete operation;  // handed over, and there is no list to own it
        return;
    }
    ScreenList::SetFunctionKey(*List(), key, operation);
}

void CVistrelDoc::SetScreenEvents(const CString& entry, const CString& entryParams, const CString& exit,
                                  const CString& exitParams, const CString& driven, const CString& drivenParams,
                                  const CString& pinExpire, const CString& pinExpireParams)
{
    if (!List())
        return;
    SScreenEvents events;
    // The order entry, exit, driven, PIN expiry fixes the index of each event and must match the
    // arrays in GetScreenEvents, or scripts would come back under another event.
    const CString* scripts[] = {&entry, &exit, &driven, &pinExpire};
    const CString* params[] = {&entryParams, &exitParams, &drivenParams, &pinExpireParams};
    for (int i = 0; i < 4; ++i) {
        events.script[i] = *scripts[i];
        events.parameters[i] = *params[i];
    }
    ScreenList::SetScreenEvents(*List(), events);
}

void CVistrelDoc::GetScreenEvents(CString& entry, CString& entryParams, CString& exit, CString& exitParams,
                                  CString& driven, CString& drivenParams, CString& pinExpire,
                                  CString& pinExpireParams) const
{
    if (!List())
        return;
    CString* scripts[] = {&entry, &exit, &driven, &pinExpire};
    CString* params[] = {&entryParams, &exitParams, &drivenParams, &pinExpireParams};
    // Loaded with the caller's own strings first, so an event that the list lookup leaves alone
    // comes back unchanged.
    SScreenEvents events;
    for (int i = 0; i < 4; ++i) {
        events.script[i] = *scripts[i];
        events.parameters[i] = *params[i];
    }
    ScreenList::GetScreenEvents(*List(), events);
    for (int i = 0; i < 4; ++i) {
        *scripts[i] = events.script[i];
        *params[i] = events.parameters[i];
    }
}

void CVistrelDoc::SetDriveTimeOut(DWORD seconds)
{
    if (List())
        ScreenList::SetDriveTimeOut(*List(), seconds);
}

// Without a screen seconds keeps the caller's value, so it should be given a default beforehand.
void CVistrelDoc::GetDriveTimeOut(DWORD& seconds) const
{
    if (List())
        ScreenList::GetDriveTimeOut(*List(), seconds);
}
