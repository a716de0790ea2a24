// What the entries of both screen editor plug-ins share: the frame of a host
// record and the save notice, which both answer at once because every edit was
// made in the host's own screen record.
#pragma once

#include "EditorPlugin.h"
#include "qtui/MDIChildWnd.h"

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
