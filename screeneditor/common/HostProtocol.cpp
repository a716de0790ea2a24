// AskHostForProtocol of HostProtocol.h.
#include "HostProtocol.h"

#include "EditorPlugin.h"
#include "qtui/MDIChildWnd.h"
#include "registry/KSRegAccess.h"

CProtocolInfo* AskHostForProtocol(CMDIChildWnd* frame, const char* panel, const char* device, SProtocolInfo* info,
                                  DWORD* flags)
{
    // Without a frame neither `info` nor `flags` is touched, so the caller's own values stand.
    if (!frame)
        return nullptr;
    SAppProtocolQuery query;
    query.panel = panel;
    query.device = device;
    // The answer is read from `query` as soon as this returns. The record and flags are copied
    // even when the driver comes back null.
    frame->NotifyHost(APPN_GETPROTOCOL, &query);
    if (info) {
        info->m_strEntry = query.protocolName;
        info->m_strName = query.protocolName;
        info->m_dwProtocol = static_cast<DWORD>(query.protocolId);
    }
    if (flags)
        *flags = static_cast<DWORD>(query.flags);
    return query.info;
}
