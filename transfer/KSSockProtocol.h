// CKSSockProtocol: the host's TCP connection to one networked panel. Host and panel
// exchange whole CKSNetMsg messages: version requests, files sent down one by one,
// the panel's files fetched back group by group, the end of the transfer mode.
// Every wait is bounded by the reply time-out, as a deadline on progress: a connect,
// a missing reply, and any stretch of a message or of the closing drain in which
// no byte moves. A slow but steady panel is never failed for its speed.
#pragma once

#include "UploadBounds.h"
#include "afx/afx.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class CKSNetMsg;

// A connected stream socket, owned.
class CClientSocket {
public:
    CClientSocket() = default;
    ~CClientSocket();
    CClientSocket(const CClientSocket&) = delete;
    CClientSocket& operator=(const CClientSocket&) = delete;

    // Connects to a dotted IPv4 address within `timeoutMs`; false on any failure.
    bool Connect(const char* address, UINT port, int timeoutMs);
    int Handle() const { return m_socket; }

private:
    int m_socket = -1;
};

// The socket as a file for archives. Reads wait for the first byte at most the
// time-out and then hand over what has arrived, writes at most the time-out for
// room for the next byte; an archive's read-ahead is given back by a backwards Seek
// and served first by the next read.
class CSocketFile : public CFile {
public:
    using Clock = std::chrono::steady_clock;

    // Over a connected socket that stays the caller's.
    CSocketFile(int socket, int timeoutMs) : m_socket(socket), m_nTimeout(timeoutMs) {}

    // Asked between the slices of every wait; true ends the wait as a time-out.
    void SetInterrupt(std::function<bool()> interrupted) { m_interrupted = std::move(interrupted); }

    // 0 at the end of the stream, on an error or when nothing came in time.
    UINT Read(void* lpBuf, UINT nCount) override;
    // Throws CFileException when the bytes cannot all be written in time.
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    void Flush() override {}
    void Close() override {}
    void Abort() override {}
    // Bytes already read from the socket and not yet taken.
    bool HasBuffered() const { return m_nPos < m_buffer.size(); }

private:
    // 1 ready, 0 time-out, deadline or interrupt, -1 failure.
    int Wait(short events);

    int m_socket;
    int m_nTimeout;
    std::function<bool()> m_interrupted;
    // The bytes of the last receive; those before m_nPos are taken. A give-back
    // moves m_nPos back; a new receive comes only once all are taken.
    std::vector<BYTE> m_buffer;
    size_t m_nPos = 0;
};

class CKSSockProtocol {
public:
    // The codes of the exchange (the message's code field).
    enum Code : LONG {
        kProtocolFollows = 0,
        kDatabaseFollows = 1,
        kFirmwareFollows = 2,
        kNextSecondGroup = 4,
        kFileHeader = 6,
        kSoftwareVersion = 7,
        kDatabaseVersion = 8,
        kProtocolVersion = 9,
        kNoProtocolFile = 11,
        kFile = 12,
        kFirstOfFirstGroup = 13,
        kFirstOfSecondGroup = 14,
        kNextFirstGroup = 15,
        kEndTransferMode = 16,
    };
    static constexpr int kDefaultReplyTimeout = 10000;
    static constexpr int kDefaultRetryPause = 3000;
    // The caller's mark for "there is no protocol file".
    static constexpr const char* kNoProtocolMark = "qqqq";

    CKSSockProtocol();
    ~CKSSockProtocol();
    CKSSockProtocol(const CKSSockProtocol&) = delete;
    CKSSockProtocol& operator=(const CKSSockProtocol&) = delete;

    // Stores where the panel is; connects nothing.
    void SetupConnection(const CString& address, UINT port);
    // Nonzero when connected (now or before). After a failed connect nothing is
    // tried until the retry pause has passed and a call has noticed it.
    int InitConnection();
    BOOL IsConnected() const { return m_pSocket != nullptr; }

    // 1 when the message went out whole.
    int SetMsg(int code, const CString* text = nullptr);
    int SendFile(const CString& path, int compressed);
    int SendFileHdr(const CString& path);
    // Whole folders are not sent over the network.
    int SendDir(const CString&) { return 0; }

    int DownLoadFirmware(const CString& path);
    int DownLoadProtocols(const CString& path);
    int DownLoadDatabase(const CString& path);
    int TerminateTransferMode();

    // 1 with the panel's version; 0 (outputs untouched) when the request cannot be
    // sent or no reply comes within the reply time-out.
    int UploadSoftwareVersion(int& major, int& minor);
    int UploadProtocolVersion(int& major, int& minor);
    int UploadDatabaseVersion(int& major, int& minor);
    // Fetches both groups of the panel's files into `folder`; 1 when each group
    // gave at least its first file (files received before a failure are kept).
    int UpLoadDatabase(const CString& folder);

    // Reads and handles one message from the panel.
    void ProcessPendingRead();

    // An established connection ended by the panel (a close, a reset, a closing
    // message, a message that stopped half way) or left hanging at its end since
    // SetupConnection: whatever was sent just before may not have arrived.
    bool ConnectionLost() const { return m_bLost; }
    // Ends a transfer: our side says it has finished sending, then the panel's end
    // is awaited while the panel keeps taking our bytes (at most the reply time-out
    // without one taken). 1 only when the panel closed its end
    // with every byte acknowledged and no error on the socket; 0 when it reset the
    // connection (it dropped bytes it had not read), did not close in time (hung,
    // cable pulled), or the connection was lost before.
    int EndConnection();

    // Asked while any wait runs; true cancels the operation under way.
    void SetCancelCheck(std::function<bool()> cancelled) { m_cancelCheck = std::move(cancelled); }
    bool Cancelled() const { return m_bCancelled; }

    // The last UpLoadDatabase stopped at one of the bounds (UploadBounds.h).
    bool OverBounds() const { return m_bOverBounds; }

    // How long a reply or a connect may take, and how long a message or the closing
    // drain may go without a byte moving.
    void SetReplyTimeout(int ms) { m_nReplyTimeout = ms; }
    int GetReplyTimeout() const { return m_nReplyTimeout; }
    void SetRetryPause(int ms) { m_nRetryPause = ms; }

private:
    using Clock = std::chrono::steady_clock;
    struct Version {
        int major = 0;
        int minor = 0;
    };

    int Send(CKSNetMsg& msg);
    int SendWithFile(LONG code, const CString& path, bool withContent, int compressed);
    int UploadVersion(LONG code, int& flag, const Version& from, int& major, int& minor);
    // 1 once `flag` is set, 0 after the reply time-out or when the connection drops.
    int WaitForReply(const int& flag);
    // Requests the first and then every next file of one group; the group ends at
    // the first request that gets no file in time. 1 when the first file came.
    int UploadGroup(LONG first, LONG next);
    void Handle(CKSNetMsg& msg);
    bool KeepFile(const CString& name, const CKSNetMsg& msg);
    void DropConnection();
    // The connection ended by the panel or by an error.
    void LoseConnection();
    // True when a wait must end now (cancel, upload time bound).
    bool Interrupted();
    // Stops at the first bound crossed; false then.
    bool WithinBounds(size_t bytes);

    CString m_strAddress;
    UINT m_nPort = 0;
    std::unique_ptr<CClientSocket> m_pSocket;
    int m_nFailedConnects = 0;
    Clock::time_point m_lastFailure{};
    std::unique_ptr<CSocketFile> m_pFile;
    CString m_strUploadFolder;

    int m_bSoftwareVersion = 0;
    int m_bProtocolVersion = 0;
    int m_bDatabaseVersion = 0;
    int m_bFirstFile = 0;
    int m_bNextFile = 0;
    // A file of the running upload could not be written.
    bool m_bWriteFailed = false;
    Version m_software;
    Version m_protocol;
    Version m_database;

    int m_nReplyTimeout = kDefaultReplyTimeout;
    int m_nRetryPause = kDefaultRetryPause;

    bool m_bLost = false;
    std::function<bool()> m_cancelCheck;
    bool m_bCancelled = false;
    // The running upload: files and bytes kept, when it must end.
    bool m_bUploading = false;
    size_t m_nUploadFiles = 0;
    size_t m_nUploadBytes = 0;
    Clock::time_point m_uploadDeadline = Clock::time_point::max();
    bool m_bOverBounds = false;
};
