// CHostTransferInterface: the face of one serial transfer link between the PC and
// the panels on it, its status codes, and the message callback of long transfers.
#pragma once

#include "afx/afx.h"
#include "toolmere/KSObject.h"

class CWnd;

// Status codes of the transfer operations (0 is success). The port codes (1100 to
// 1108) and the frame codes (2000 to 2004, 2013) are those of the communications
// base, passed through unchanged; these are the transfer's own.
enum : UINT {
    HT_NO_ERROR = 0,
    HT_INVALID_PARAMETER = 1301,
    HT_UNKNOWN_PANEL = 1302,
    HT_NOT_SUPPORTED = 1303,
    HT_WRONG_PANEL = 1304,
    HT_FILE_ERROR = 1305,
    HT_CANCELLED = 1306,
    HT_BAD_VERSION_REPLY = 1307,
    HT_WRONG_REVISION = 1308,
    HT_UNKNOWN_DOWNLOAD_ERROR = 2014,
};

// The kind of a message to the caller's callback.
enum eMessageType {
    mtProgressStep = 0,
    mtUploadEnd = 1,
    mtProgressRange = 2,
    mtInformation = 3,
    mtError = 4,
    mtSevereError = 5,
    mtWarning = 6,
};

// Answers true to ask the running operation to stop; `user` comes back unchanged.
using HostTransferCallback = bool (*)(eMessageType type, const char* text, long value, void* user);

class CHostTransferInterface : public CKSObject {
public:
    CHostTransferInterface() : CKSObject(1) {}
    ~CHostTransferInterface() override = default;

    // The base does nothing: every operation answers 2000 (not implemented).
    virtual UINT GetActivePorts(CStringArray* ports);
    virtual UINT SetPortSelection(int port);
    virtual UINT SetPortSelection(const char* name);
    virtual UINT GetPortSelection(int& port);
    virtual UINT GetPortSelection(CString& name);
    virtual UINT ClosePortSelection();
    virtual UINT SendModeExit(BYTE id);
    virtual UINT SendClockPacket(BYTE id);
    virtual UINT SendEraseRequest(BYTE id);
    virtual UINT DownloadSoftware(BYTE id, CString* path, HostTransferCallback callback, void* user);
    virtual UINT DownloadProtocol(BYTE id, CString* path, HostTransferCallback callback, void* user);
    virtual UINT DownloadDatabase(BYTE id, CString* path, HostTransferCallback callback, void* user);
    virtual UINT DownloadProtocolFile(BYTE id, CString* path, HostTransferCallback callback, void* user);
    virtual UINT DownloadDatabaseFile(BYTE id, CString* path, HostTransferCallback callback, void* user);
    virtual UINT UploadSoftware(BYTE id, CString* path, HostTransferCallback callback, void* user);
    virtual UINT UploadProtocol(BYTE id, CString* path, HostTransferCallback callback, void* user);
    virtual UINT UploadDatabase(BYTE id, CString* path, HostTransferCallback callback, void* user);
    virtual UINT CancelOperation(BYTE id);
    virtual UINT ChangeSystemId(BYTE oldId, BYTE newId);
    // 0 when the panel answers.
    virtual UINT IsConnected(BYTE id);
    virtual UINT GetVersionInfo(BYTE id, CString& text);
    virtual UINT GetPanelFirmVersion(BYTE id, UINT& major, UINT& minor) = 0;
    virtual UINT ShowStatsDialog(BYTE id, CWnd* parent);
    virtual UINT AskPanelId(BYTE& found);
    // Nonzero with `text` set when the library has a text for the code; 0 leaves
    // `text` as it was.
    virtual int GetErrorString(UINT code, CString& text);
    virtual int IsPortOpen();
    virtual UINT GetPanelRevision(BYTE id, char& revision);
};
