// CHostTransferPanel: the host side of the serial transfer protocol with one panel
// id: frames, one request and reply with retries, the panel commands, and the file
// downloads and uploads built on them.
#pragma once

#include "HostTransferInterface.h"
#include "comms/Combuf.h"
#include "comms/CommsStats.h"

#include <atomic>
#include <ctime>
#include <memory>

class CComPort;
class CTimingProperties;
class CHostTransferProtocol;
class CHostTransferPanel;

// The file groups of a transfer; each takes its extension from the link's settings.
enum HostFileType {
    HFT_PROTOCOL = 0,
    HFT_SOFTWARE = 1,
    HFT_DATABASE = 2,
    HFT_DATABASE_INDEX = 3,
};

// Bytes of the frames on the wire.
enum : BYTE {
    HT_FRAME_START = 0x10,
    HT_CMD_TERMINATE = 0,
    HT_CMD_DOWNLOAD_PROTOCOL = 1,
    HT_CMD_DOWNLOAD_DATABASE = 2,
    HT_CMD_UPLOAD_DATABASE = 3,
    HT_CMD_DOWNLOAD_SOFTWARE = 4,
    HT_CMD_SET_ID = 5,
    HT_CMD_PING = 6,
    HT_CMD_DATA = 7,
    HT_CMD_ABORT = 8,
    HT_CMD_NAK = 9,
    HT_CMD_ACK = 16,
    HT_CMD_UPLOAD_SOFTWARE = 17,
    HT_CMD_UPLOAD_PROTOCOL = 18,
    HT_CMD_VERSION = 20,
    HT_CMD_PROTOCOL_NO_FILE = 21,
    HT_CMD_MODE_EXIT = 25,
    HT_CMD_SET_CLOCK = 26,
    HT_CMD_ERASE = 27,
    HT_REPLY_ACK = 0x10,
    HT_REPLY_NAK = 0x09,
    HT_REPLY_NOT_SUPPORTED = 0x13,
    HT_REPLY_REVISION = 0x1C,
};

// The most data bytes one data frame carries.
constexpr int HT_MAX_DATA = 251;

// The statistics window of one panel; the windowed part of the suite supplies it.
class CCommsStatusView {
public:
    virtual ~CCommsStatusView() = default;
    virtual void Show(CWnd* parent) = 0;
    virtual void Hide() = 0;
};
using CommsStatusViewFactory = std::unique_ptr<CCommsStatusView> (*)(CHostTransferPanel& panel);

class CHostTransferPanel : public CKSObject {
public:
    CHostTransferPanel(BYTE id, CComPort* port, CTimingProperties* timing, CHostTransferProtocol* owner);
    ~CHostTransferPanel() override;
    CHostTransferPanel(const CHostTransferPanel&) = delete;
    CHostTransferPanel& operator=(const CHostTransferPanel&) = delete;

    // Panel commands; results are status codes.
    UINT TerminateHostLink();
    UINT HostPing(int useRetries);
    UINT HostPingKnownId(BYTE id, int useRetries);
    UINT HostPingUnknownId(BYTE& found, BYTE highestId, int useRetries);
    UINT SendModeExit();
    UINT SendClockPacket();
    UINT SendEraseRequest();
    UINT AbortOperation();
    UINT DownloadId(BYTE newId);
    UINT SetId(BYTE otherId);
    UINT GetVersionInfo(UINT& softwareMajor, UINT& softwareMinor, UINT& protocolMajor, UINT& protocolMinor,
                        UINT& databaseMajor, UINT& databaseMinor);

    // File transfers.
    UINT CreateWildCard(HostFileType type, CString* path, CString& pattern);
    UINT DownloadFile(CString* path, int endMarker, HostTransferCallback callback, void* user);
    UINT DownloadDirectory(HostFileType type, CString* folder, int endMarker, HostTransferCallback callback,
                           void* user);
    UINT UploadDirectory(HostFileType type, CString* folder, HostTransferCallback callback, void* user);
    UINT DownloadSoftware(CString* folder, HostTransferCallback callback, void* user);
    UINT DownloadProtocol(CString* folder, HostTransferCallback callback, void* user);
    UINT DownloadProtocolFile(CString* path, HostTransferCallback callback, void* user);
    UINT DownloadDatabase(CString* folder, HostTransferCallback callback, void* user);
    UINT DownloadDatabaseFile(CString* path, HostTransferCallback callback, void* user);
    UINT UploadSoftware(CString* folder, HostTransferCallback callback, void* user);
    UINT UploadProtocol(CString* folder, HostTransferCallback callback, void* user);
    UINT UploadDatabase(CString* folder, HostTransferCallback callback, void* user);

    BYTE GetPanelId() const { return m_PanelId; }
    char GetPanelRevision() const { return m_cRevision; }
    void SetCancelled(int cancelled) { m_bCancelled = cancelled; }
    int IsCancelled() const { return m_bCancelled; }
    // The panel whose ping is under way on this thread (the window runs during
    // it, also while the reply is awaited), or null: a cancel that the window's
    // messages ask meanwhile must not start an exchange of its own.
    static CHostTransferPanel* Exchanging();
    // Runs the caller's window once, unless it is running already further up.
    static void LetWindowsRun();

    UINT GetTotalCommsTime(int& value);
    UINT GetBytesPerSecond(int& value);
    UINT GetTotalBytesIn(int& value);
    UINT GetTotalBytesOut(int& value);
    UINT GetNumberStandardErrors(int& value);
    UINT GetNumberCRCErrors(int& value);
    UINT GetNumberTimeoutErrors(int& value);
    UINT GetNumberOfRetries(int& value);
    void ResetStatistics();
    CCommsStats& GetStatistics() { return m_Stats; }
    void ShowStatsDlg(CWnd* parent);
    void HideStatsDlg();
    static void SetStatusViewFactory(CommsStatusViewFactory factory);

    // The 8 bytes of the clock frame for a local time: hour, minute, second, day,
    // month, century, year in the century, day of the week (1 is Sunday).
    static void ClockData(const std::tm& local, CByteArray& data);

protected:
    // The frame layer.
    UINT ConstructHostMessage(BYTE command, BYTE id, CByteArray* data);
    UINT SendHostMessage(BYTE expectedId, int useRetries);
    UINT ValidateHostChecksum();
    UINT ValidateHostMessage();
    UINT SendHostPacket(CByteArray* data, BYTE expectedId);
    UINT SendHostAck();
    UINT SendHostNak();
    void GetPacketData(CByteArray* data);
    void ProcessCommsError(UINT error);

    const CCombuf& TransmitFrame() const { return m_TxBuffer; }
    const CCombuf& ReceiveFrame() const { return m_RxBuffer; }

private:
    UINT ReadReply();
    UINT ValidateReplyId(BYTE expectedId);
    UINT Exchange(BYTE command, BYTE id, BYTE expectedId, int useRetries, CByteArray* data = nullptr);
    UINT WriteOnce(BYTE command);
    UINT PingThenTerminate(BYTE id, int useRetries);
    UINT DownloadCommand(BYTE command);
    UINT UploadCommand(BYTE command, HostFileType type, CString* folder, HostTransferCallback callback,
                       void* user);
    UINT SendFile(const CString& path);
    UINT SendFiles(const CStringArray& files, HostTransferCallback callback, void* user, int& sent);
    UINT Cancel();
    const CString& Extension(HostFileType type) const;

    BYTE m_PanelId;
    CCommsStats m_Stats;
    std::unique_ptr<CCommsStatusView> m_pStatsDlg;
    CComPort* m_pComPort;
    CTimingProperties* m_pTimingProperties;
    CCombuf m_TxBuffer;
    CCombuf m_RxBuffer;
    CHostTransferProtocol* m_pOwner;
    // Written by a thread that cancels, read by the transferring one.
    std::atomic<int> m_bCancelled{0};
    char m_cRevision = 'A';
};
