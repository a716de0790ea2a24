// The TCP exchange with a networked panel.
#include "KSSockProtocol.h"

#include "comms/KSNetMsg.h"
#include "toolmere/MessagePump.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The longest single wait of the reply loop, so that the user interface keeps running.
constexpr int kPumpSliceMs = 50;
// The most one receive of the socket file takes.
constexpr size_t kMaxReceive = 64 * 1024;

// 1 ready, 0 time-out, -1 failure.
int WaitSocket(int socket, short events, int timeoutMs)
{
    pollfd p{socket, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, std::max(timeoutMs, 0));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n;
        return (p.revents & (events | POLLHUP | POLLERR)) != 0 ? 1 : -1;
    }
}

// The time-out of a drain, as a deadline on progress: it moves on whenever the
// panel has taken more of what we sent (our send queue, the bytes not yet sent or
// not yet acknowledged, went down), so a slow panel that keeps reading is waited
// for and one that stopped is not.
class CDrainDeadline {
public:
    using Clock = std::chrono::steady_clock;
    CDrainDeadline(int socket, int timeoutMs)
        : m_socket(socket), m_timeout(timeoutMs), m_until(Clock::now() + m_timeout), m_queued(Queued())
    {
    }
    // The time left, 0 once the time-out passed without the panel taking a byte.
    long long LeftMs()
    {
        const int queued = Queued();
        if (queued >= 0 && (m_queued < 0 || queued < m_queued))
            m_until = Clock::now() + m_timeout;
        m_queued = queued;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_until - Clock::now()).count();
        return std::max<long long>(left, 0);
    }

private:
    // -1 when the system does not tell.
    int Queued() const
    {
        int queued = 0;
        return ::ioctl(m_socket, SIOCOUTQ, &queued) == 0 ? queued : -1;
    }

    int m_socket;
    std::chrono::milliseconds m_timeout;
    Clock::time_point m_until;
    int m_queued;
};

// The panel's end of the connection came. It took everything only when every byte
// sent (our own end included) was acknowledged without a reset: a panel that hung
// up before the last file answers what it had not read with a reset, which can
// come after its end when the files were still on their way.
bool SentDataAcknowledged(int socket, CDrainDeadline& deadline)
{
    const auto failed = [socket] {
        int error = 0;
        socklen_t length = sizeof error;
        return ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0;
    };
    for (;;) {
        if (failed())
            return false;
        int queued = 0;
        if (::ioctl(socket, SIOCOUTQ, &queued) != 0)
            return true;  // nothing more to learn here: the end was clean
        // A reset empties the queue too, so the error is asked once more.
        if (queued == 0)
            return !failed();
        if (deadline.LeftMs() == 0)
            return false;
        ::usleep(2000);
    }
}

// A name from the panel must name a file in the upload folder and nothing else.
bool IsBareFileName(const CString& name)
{
    const char* text = name;
    if (*text == '\0' || std::strstr(text, "..") != nullptr)
        return false;
    return std::strpbrk(text, "/\\:") == nullptr;
}

// The name after the last folder separator of either kind.
CString FileNameOf(const CString& path)
{
    const char* text = path;
    const char* slash = std::max(std::strrchr(text, '/'), std::strrchr(text, '\\'));
    return slash != nullptr ? CString(slash + 1) : path;
}

// The whole file into `bytes`; false when it cannot be read.
bool ReadWholeFile(const CString& path, CByteArray& bytes)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && static_cast<size_t>(size) <= CKSNetMsg::kMaxPayloadLength &&
         std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.SetSize(size);
        ok = size == 0 || std::fread(bytes.GetData(), 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    }
    std::fclose(file);
    return ok;
}

long FileSize(const CString& path)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return -1;
    const long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    std::fclose(file);
    return size;
}

}  // namespace

// ---- CClientSocket ----

CClientSocket::~CClientSocket()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

bool CClientSocket::Connect(const char* address, UINT port, int timeoutMs)
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    if (port == 0 || port > 65535 || ::inet_pton(AF_INET, address, &peer.sin_addr) != 1)
        return false;
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_socket < 0)
        return false;
    int rc = ::connect(m_socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    if (rc != 0 && errno == EINPROGRESS && WaitSocket(m_socket, POLLOUT, timeoutMs) == 1) {
        int error = 0;
        socklen_t length = sizeof error;
        rc = ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0 ? 0 : -1;
    }
    if (rc != 0) {
        ::close(m_socket);
        m_socket = -1;
        return false;
    }
    const int one = 1;
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

// ---- CSocketFile ----

int CSocketFile::Wait(short events)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(m_nTimeout);
    for (;;) {
        if (m_interrupted && m_interrupted())
            return 0;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return 0;
        const int ready = WaitSocket(m_socket, events, static_cast<int>(std::min<long long>(left, kPumpSliceMs)));
        if (ready != 0)
            return ready;
    }
}

UINT CSocketFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    if (!HasBuffered()) {
        if (Wait(POLLIN) != 1)
            return 0;
        // What one receive may bring; a caller asking for more reads again.
        m_buffer.resize(std::clamp<size_t>(nCount, 4096, kMaxReceive));
        ssize_t got = -1;
        do
            got = ::recv(m_socket, m_buffer.data(), m_buffer.size(), 0);
        while (got < 0 && errno == EINTR);
        m_buffer.resize(got > 0 ? static_cast<size_t>(got) : 0);
        m_nPos = 0;
        if (got <= 0)
            return 0;
    }
    const size_t n = std::min<size_t>(nCount, m_buffer.size() - m_nPos);
    std::memcpy(lpBuf, m_buffer.data() + m_nPos, n);
    m_nPos += n;
    return static_cast<UINT>(n);
}

void CSocketFile::Write(const void* lpBuf, UINT nCount)
{
    const auto* bytes = static_cast<const BYTE*>(lpBuf);
    size_t done = 0;
    while (done < nCount) {
        if (Wait(POLLOUT) != 1)
            AfxThrowFileException(CFileException::generic);
        const ssize_t n = ::send(m_socket, bytes + done, nCount - done, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            AfxThrowFileException(CFileException::generic, errno);
        done += static_cast<size_t>(n);
    }
}

ULONGLONG CSocketFile::Seek(LONGLONG lOff, UINT nFrom)
{
    // Only an archive giving back its read-ahead moves a stream.
    if (nFrom == current && lOff <= 0 && static_cast<size_t>(-lOff) <= m_nPos)
        m_nPos -= static_cast<size_t>(-lOff);
    return 0;
}

// ---- CKSSockProtocol ----

CKSSockProtocol::CKSSockProtocol() = default;

CKSSockProtocol::~CKSSockProtocol()
{
    DropConnection();
}

void CKSSockProtocol::SetupConnection(const CString& address, UINT port)
{
    m_strAddress = address;
    m_nPort = port;
    m_bLost = false;
    m_bCancelled = false;
}

bool CKSSockProtocol::Interrupted()
{
    if (!m_bCancelled && m_cancelCheck && m_cancelCheck())
        m_bCancelled = true;
    if (m_bUploading && Clock::now() >= m_uploadDeadline)
        m_bOverBounds = true;
    return m_bCancelled || (m_bUploading && m_bOverBounds);
}

int CKSSockProtocol::InitConnection()
{
    if (m_pSocket)
        return 1;
    if (m_nFailedConnects > 0) {
        if (Clock::now() - m_lastFailure >= std::chrono::milliseconds(m_nRetryPause))
            m_nFailedConnects = 0;
        return 0;
    }
    auto socket = std::make_unique<CClientSocket>();
    if (!socket->Connect(m_strAddress, m_nPort, m_nReplyTimeout)) {
        ++m_nFailedConnects;
        m_lastFailure = Clock::now();
        return 0;
    }
    m_pSocket = std::move(socket);
    m_pFile = std::make_unique<CSocketFile>(m_pSocket->Handle(), m_nReplyTimeout);
    m_pFile->SetInterrupt([this] { return Interrupted(); });
    return 1;
}

void CKSSockProtocol::DropConnection()
{
    m_pFile.reset();
    m_pSocket.reset();
}

void CKSSockProtocol::LoseConnection()
{
    if (m_pSocket)
        m_bLost = true;
    DropConnection();
}

int CKSSockProtocol::Send(CKSNetMsg& msg)
{
    if (Interrupted() || !InitConnection())
        return 0;
    // A panel that has closed its end takes nothing more; noticed before the bytes
    // go, so that they are not taken for sent.
    pollfd p{m_pSocket->Handle(), POLLIN, 0};
    char peek = 0;
    if (!m_pFile->HasBuffered() && ::poll(&p, 1, 0) > 0 &&
        (p.revents & (POLLERR | POLLHUP) || ::recv(p.fd, &peek, 1, MSG_PEEK | MSG_DONTWAIT) == 0)) {
        LoseConnection();
        return 0;
    }
    try {
        CArchive ar(m_pFile.get(), CArchive::store);
        msg.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        LoseConnection();
        m_nFailedConnects = 0;
        return 0;
    }
    return 1;
}

// Only the panel's own end of the connection, with every byte of ours acknowledged
// and no error on the socket, tells that the panel took everything. A panel that
// stops reading (hung, or its cable pulled) neither closes nor resets: the bytes
// can sit acknowledged in its buffer or unsent in ours, so the time-out passing
// with no byte taken and without its end fails the transfer as a reset does.
int CKSSockProtocol::EndConnection()
{
    if (!m_pSocket)
        return m_bLost ? 0 : 1;
    const int socket = m_pSocket->Handle();
    CDrainDeadline deadline(socket, m_nReplyTimeout);
    bool ended = ::shutdown(socket, SHUT_WR) == 0;
    char bytes[4096];
    while (ended && !Interrupted()) {
        const long long left = deadline.LeftMs();
        if (left <= 0) {
            ended = false;
            break;
        }
        if (WaitSocket(socket, POLLIN, static_cast<int>(std::min<long long>(left, kPumpSliceMs))) == 0)
            continue;
        const ssize_t n = ::recv(socket, bytes, sizeof bytes, MSG_DONTWAIT);
        if (n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN)))
            continue;
        ended = n == 0 && SentDataAcknowledged(socket, deadline);
        break;
    }
    if (!ended && !m_bCancelled)
        m_bLost = true;
    DropConnection();
    return m_bLost || m_bCancelled ? 0 : 1;
}

int CKSSockProtocol::SetMsg(int code, const CString* text)
{
    CKSNetMsg msg;
    msg.m_nCode = code;
    if (text != nullptr)
        *msg.GetMessageA() = *text;
    return Send(msg);
}

int CKSSockProtocol::SendWithFile(LONG code, const CString& path, bool withContent, int compressed)
{
    CKSNetMsg msg;
    msg.m_nCode = code;
    *msg.GetMessageA() = FileNameOf(path);
    if (withContent) {
        if (!ReadWholeFile(path, msg.m_Payload))
            return 0;
        msg.m_nLength = static_cast<LONG>(msg.m_Payload.GetSize());
        msg.SetCompressed(compressed);
    } else {
        const long size = FileSize(path);
        if (size < 0)
            return 0;
        msg.m_nLength = static_cast<LONG>(size);
    }
    return Send(msg);
}

int CKSSockProtocol::SendFile(const CString& path, int compressed)
{
    return SendWithFile(kFile, path, true, compressed);
}

int CKSSockProtocol::SendFileHdr(const CString& path)
{
    return SendWithFile(kFileHeader, path, false, 0);
}

int CKSSockProtocol::DownLoadFirmware(const CString& path)
{
    const CString mark("\\");
    return SetMsg(kFirmwareFollows, &mark) ? SendFile(path, 0) : 0;
}

int CKSSockProtocol::DownLoadProtocols(const CString& path)
{
    const CString mark("\\");
    if (!SetMsg(kProtocolFollows, &mark))
        return 0;
    return path == kNoProtocolMark ? SetMsg(kNoProtocolFile) : SendFile(path, 0);
}

int CKSSockProtocol::DownLoadDatabase(const CString& path)
{
    const CString mark("\\");
    return SetMsg(kDatabaseFollows, &mark) ? SendFile(path, 0) : 0;
}

int CKSSockProtocol::TerminateTransferMode()
{
    return SetMsg(kEndTransferMode);
}

int CKSSockProtocol::UploadVersion(LONG code, int& flag, const Version& from, int& major, int& minor)
{
    flag = 0;
    if (!SetMsg(code) || !WaitForReply(flag))
        return 0;
    major = from.major;
    minor = from.minor;
    return 1;
}

int CKSSockProtocol::UploadSoftwareVersion(int& major, int& minor)
{
    return UploadVersion(kSoftwareVersion, m_bSoftwareVersion, m_software, major, minor);
}

int CKSSockProtocol::UploadProtocolVersion(int& major, int& minor)
{
    return UploadVersion(kProtocolVersion, m_bProtocolVersion, m_protocol, major, minor);
}

int CKSSockProtocol::UploadDatabaseVersion(int& major, int& minor)
{
    return UploadVersion(kDatabaseVersion, m_bDatabaseVersion, m_database, major, minor);
}

int CKSSockProtocol::WaitForReply(const int& flag)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_nReplyTimeout);
    while (!flag && m_pSocket) {
        ProcessWindowMessages();
        if (Interrupted())
            break;
        if (m_pFile->HasBuffered()) {
            ProcessPendingRead();
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        const int ready = WaitSocket(m_pSocket->Handle(), POLLIN, std::min<int>(static_cast<int>(left), kPumpSliceMs));
        if (ready != 0)
            ProcessPendingRead();
    }
    return flag ? 1 : 0;
}

// Only silence on a living connection ends a group: a connection the panel
// dropped, a cancel or a bound crossed is a failed upload, never a shorter one.
int CKSSockProtocol::UploadGroup(LONG first, LONG next)
{
    const CString mark("\\");
    m_bFirstFile = 0;
    if (!SetMsg(first, &mark) || !WaitForReply(m_bFirstFile) || m_bWriteFailed)
        return 0;
    for (;;) {
        m_bNextFile = 0;
        if (!SetMsg(next))
            return 0;
        if (!WaitForReply(m_bNextFile))
            return m_pSocket && !m_bLost && !m_bCancelled && !m_bOverBounds ? 1 : 0;
        if (m_bWriteFailed)
            return 0;
    }
}

// A file that arrived but could not be kept whole fails the upload: the folder
// must never look like a complete upload with a file missing or cut short.
int CKSSockProtocol::UpLoadDatabase(const CString& folder)
{
    m_strUploadFolder = folder;
    m_bWriteFailed = false;
    m_bOverBounds = false;
    m_nUploadFiles = 0;
    m_nUploadBytes = 0;
    m_uploadDeadline = Clock::now() + std::chrono::milliseconds(UploadBounds().ms);
    m_bUploading = true;
    int result = UploadGroup(kFirstOfFirstGroup, kNextFirstGroup);
    if (result && !m_bWriteFailed)
        result = UploadGroup(kFirstOfSecondGroup, kNextSecondGroup);
    m_bUploading = false;
    return result && !m_bWriteFailed && !m_bOverBounds && !m_bLost && !m_bCancelled ? 1 : 0;
}

bool CKSSockProtocol::WithinBounds(size_t bytes)
{
    const SUploadBounds& bounds = UploadBounds();
    ++m_nUploadFiles;
    m_nUploadBytes += bytes;
    if (m_nUploadFiles > bounds.files || m_nUploadBytes > bounds.bytes)
        m_bOverBounds = true;
    return !m_bOverBounds;
}

void CKSSockProtocol::ProcessPendingRead()
{
    if (!m_pFile)
        return;
    CKSNetMsg msg;
    try {
        // Each wait of the socket file ends after the time-out without a byte: a
        // message may take as long as its bytes keep coming (an upload as a whole
        // is bounded in time, UploadBounds.h).
        CArchive ar(m_pFile.get(), CArchive::load);
        msg.Serialize(ar);
        ar.Flush();
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        LoseConnection();
        return;
    }
    Handle(msg);
}

void CKSSockProtocol::Handle(CKSNetMsg& msg)
{
    if (msg.IsClosing()) {
        LoseConnection();
        return;
    }
    switch (msg.m_nCode) {
    case kNextSecondGroup:
    case kNextFirstGroup:
        m_bWriteFailed = !KeepFile(*msg.GetMessageA(), msg) || m_bWriteFailed;
        m_bNextFile = 1;
        break;
    case kFirstOfFirstGroup:
    case kFirstOfSecondGroup:
        m_bWriteFailed = !KeepFile(*msg.GetMessageA(), msg) || m_bWriteFailed;
        m_bFirstFile = 1;
        break;
    case kSoftwareVersion:
        m_software = {static_cast<int>(msg.m_nFirst), static_cast<int>(msg.m_nSecond)};
        m_bSoftwareVersion = 1;
        break;
    case kDatabaseVersion:
        m_database = {static_cast<int>(msg.m_nFirst), static_cast<int>(msg.m_nSecond)};
        m_bDatabaseVersion = 1;
        break;
    case kProtocolVersion:
        m_protocol = {static_cast<int>(msg.m_nFirst), static_cast<int>(msg.m_nSecond)};
        m_bProtocolVersion = 1;
        break;
    default:
        break;
    }
}

bool CKSSockProtocol::KeepFile(const CString& name, const CKSNetMsg& msg)
{
    if (!IsBareFileName(name))
        return false;
    if (m_bUploading && !WithinBounds(static_cast<size_t>(std::max<INT_PTR>(msg.m_Payload.GetSize(), 0))))
        return false;
    const CString path = m_strUploadFolder + "/" + name;
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    const size_t count = std::min<size_t>(static_cast<size_t>(std::max<LONG>(msg.m_nLength, 0)),
                                          static_cast<size_t>(msg.m_Payload.GetSize()));
    bool ok = count == 0 || std::fwrite(msg.m_Payload.GetData(), 1, count, file) == count;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
