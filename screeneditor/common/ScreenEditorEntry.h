// What the entries of both screen editor plug-ins share: the frame of a host
// record and the save notice, which both answer at once because every edit was
// made in the host's own screen record.
#pragma once

#include "EditorPlugin.h"
#include "PanelTypeCheck.h"
#include "larkpost/UiServices.h"
#include "qtui/MDIChildWnd.h"
#include "records/KSScreenRec.h"

// The editor's frame of the record; null for a null record, a record without a
// frame, or a frame of another editor.
template <class Frame>
Frame* EditorFrameOf(CZELSimple* record)
{
    return record ? dynamic_cast<Frame*>(record->frame) : nullptr;
}

// APPC_SAVE: the host hears APPN_SAVED at once. True when the code was APPC_SAVE.
inline bool AnswerSave(int code, CMDIChildWnd* frame)
{
    if (code != APPC_SAVE || !frame)
        return false;
    frame->NotifyHost(APPN_SAVED, nullptr);
    return true;
}

// The read-only bit of APPC_SETACCESS.
inline bool RequestsReadOnly(LPARAM param) { return (static_cast<DWORD>(param) & APPA_READONLY) != 0; }

// A record whose panel type is none of the suite's opens no window: its model is
// unknown, and the items placed for one would be moved out of the screen. The
// person hears which panel and type; false then. A record without a panel type
// (eNone) opens and shows what it can.
inline bool AcceptsPanelType(const CZELSimple* record)
{
    if (!record || record->screenType == EScreenType::eNone ||
        IsSuitePanelType(static_cast<long long>(record->screenType)))
        return true;
    const CString panel = record->screenRecord ? record->screenRecord->m_PanelName : CString();
    GetUiServices().MessageBox(UnknownPanelTypeText(panel, static_cast<long long>(record->screenType)), nullptr,
                               MB_OK | MB_ICONEXCLAMATION);
    return false;
}
