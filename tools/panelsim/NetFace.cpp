// The panel's network face: announcements and the TCP exchange.
#include "NetFace.h"

#include "comms/KSNetMsg.h"
#include "transfer/KSSockProtocol.h"

#include <algorithm>
#include <cstdio>
#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace panelsim {

namespace {

using Code = CKSSockProtocol::Code;
// How long the rest of a message may take once its first bytes are in.
constexpr int kMessageTimeoutMs = 5000;
// Bounds one wait in Run, and so how late a set stop flag or a due announcement is noticed while
// no traffic comes in.
constexpr int kPollSliceMs = 50;

// The pace of --net-rate: a slice of the second's bytes every slice.
constexpr int kPaceSliceMs = 50;

// Bytes that may pass in one slice: 1000 bytes a second give 1000 * 50 / 1000 = 50. A rate of 10
// would come to 0 and is raised to 1, since a chunk of 0 could never move a message forward.
size_t PaceChunk(int bytesPerSecond)
{
    return std::max<size_t>(1, static_cast<size_t>(bytesPerSecond) * kPaceSliceMs / 1000);
}

// Reads the socket file a slice at a time, each slice after its share of the second.
class CPacedReader : public CFile {
public:
    CPacedReader(CSocketFile& socket, int bytesPerSecond) : m_socket(socket), m_chunk(PaceChunk(bytesPerSecond)) {}
    UINT Read(void* lpBuf, UINT nCount) override
    {
        // Hands over one chunk at most, so the caller has to accept fewer bytes than it asked for.
        // The sleep grows with what came: with a chunk of 50, a read of 25 bytes waits 25 ms and a
        // full one 50 ms.
        const UINT got = m_socket.Read(lpBuf, static_cast<UINT>(std::min<size_t>(nCount, m_chunk)));
        if (got > 0)
            ::usleep(static_cast<useconds_t>(kPaceSliceMs * 1000 * got / m_chunk));
        return got;
    }
    void Write(const void* lpBuf, UINT nCount) override { m_socket.Write(lpBuf, nCount); }
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override { return m_socket.Seek(lOff, nFrom); }
    void Flush() override {}
    void Close() override {}
    void Abort() override {}

private:
    // Borrowed, not owned: the socket file must outlive this reader, which is why CloseClient
    // drops the reader first.
    CSocketFile& m_socket;
    size_t m_chunk;
};

// Opening at the end makes tellg give the size. An empty file succeeds without a read; false means
// that the file could not be opened or read in full.
bool ReadFile(const std::filesystem::path& path, CByteArray& bytes)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamsize size = in.tellg();
    in.seekg(0);
    bytes.SetSize(static_cast<INT_PTR>(size));
    return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.GetData()), size));
}

}  // namespace

NetFace::NetFace(std::uint8_t id, const std::array<std::uint8_t, 6>& versions, PanelStore& store, NetOptions options)
    : m_id(id), m_versions(versions), m_store(store), m_options(std::move(options))
{
}

NetFace::~NetFace()
{
    CloseClient();
    for (int socket : {m_listen, m_announce})
        if (socket >= 0)
            ::close(socket);
}

// On failure the sockets made so far stay in their members, and the destructor closes them.
bool NetFace::Open(std::string& error)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Lets a new run take the port again while connections of an earlier one still linger in
    // TIME_WAIT.
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(static_cast<uint16_t>(m_options.port));
    socklen_t length = sizeof local;
    // A failed socket call is caught here too, before bind is tried. getsockname overwrites
    // `local` with the address really bound, so a requested port of 0 turns into the port the
    // system chose.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        error = "cannot take TCP port " + std::to_string(m_options.port);
        return false;
    }
    m_port = ntohs(local.sin_port);
    // A slow panel's small buffer: what the host sent waits in the host's queue
    // and leaves it at the panel's pace (taken connections inherit the size).
    if (m_options.bytesPerSecond > 0) {
        // At 20000 bytes a second the chunk is 1000 and the buffer stays at 4096; at 200000 the
        // chunk of 10000 sets it. The size must be set before listen, so that connections get it
        // from the start.
        const int buffer = static_cast<int>(std::max<size_t>(4096, PaceChunk(m_options.bytesPerSecond)));
        ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    }
    // A refusing panel holds its port without listening, so that connects are turned away.
    if (m_options.fault != NetFault::Refused && ::listen(m_listen, 4) != 0) {
        error = "cannot listen on TCP port " + std::to_string(m_port);
        return false;
    }
    // Without an announcement port m_announce stays -1, which is what keeps Run from announcing.
    if (m_options.announcePort > 0) {
        m_announce = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_announce < 0) {
            error = "cannot make the announcement socket";
            return false;
        }
    }
    return true;
}

// The datagram is the id as decimal text without a terminator: panel 7 sends the single character
// "7". An address that is not dotted IPv4 sends nothing and reports nothing.
void NetFace::Announce()
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(m_options.announcePort));
    if (::inet_pton(AF_INET, m_options.announceAddress.c_str(), &to.sin_addr) != 1)
        return;
    const std::string text = std::to_string(m_id);
    ::sendto(m_announce, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// A single thread does everything in turn: announce when due, serve what is buffered, then poll
// one socket. A long paced reply therefore also delays the announcements.
void NetFace::Run(const std::atomic<bool>& stop)
{
    m_pStop = &stop;
    m_nextAnnounce = Clock::now();
    while (!stop) {
        if (m_announce >= 0 && Clock::now() >= m_nextAnnounce) {
            Announce();
            m_nextAnnounce = Clock::now() + std::chrono::milliseconds(m_options.announceEveryMs);
        }
        // Bytes already read into the socket file are invisible to poll. Without this step, a
        // message that came in together with the one before it would wait until the host sent
        // something more.
        if (!m_bHung && m_file && m_file->HasBuffered()) {
            ServeOne();
            continue;
        }
        // On Linux, poll returns at once with POLLHUP for a stream socket that neither listens nor
        // is connected, so a refusing panel sleeps instead of polling; otherwise this loop would
        // spin.
        const bool listening = m_options.fault != NetFault::Refused;
        // A hung panel holds its connection and takes no other.
        const bool idle = m_bHung || (m_client < 0 && !listening);
        // While a client is connected the listener is not watched, so further connections wait in
        // the backlog until CloseClient sets m_client back to -1.
        pollfd p{m_client >= 0 ? m_client : m_listen, POLLIN, 0};
        if (idle || ::poll(&p, 1, kPollSliceMs) <= 0) {
            if (idle)
                ::usleep(kPollSliceMs * 1000);
            continue;
        }
        if (m_client >= 0)
            ServeOne();
        else
            Accept();
    }
}

// The message count starts again with each connection, but m_nFiles runs on across them.
void NetFace::Accept()
{
    m_client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (m_client < 0)
        return;
    m_file = std::make_unique<CSocketFile>(m_client, kMessageTimeoutMs);
    if (m_options.bytesPerSecond > 0)
        m_pacedReader = std::make_unique<CPacedReader>(*m_file, m_options.bytesPerSecond);
    m_nMessages = 0;
    // A limit of 0 must be handled here, for CountMessage compares only after a message has been
    // read and counted.
    m_bHung = m_options.hangAfterMessages == 0;
    if (m_options.dropAfterMessages == 0)
        CloseClient();
}

// The paced reader refers to the socket file and so goes first. Calling this again is harmless,
// which matters because Send may already have closed the connection when its caller does so too.
void NetFace::CloseClient()
{
    m_pacedReader.reset();
    m_file.reset();
    if (m_client >= 0)
        ::close(m_client);
    m_client = -1;
    m_bHung = false;
}

// Reads one whole message. Any exception while reading ends the connection, since the position
// within the byte stream is then no longer known.
void NetFace::ServeOne()
{
    CKSNetMsg msg;
    try {
        CArchive ar(Reader(), CArchive::load);
        msg.Serialize(ar);
        // In MFC, flushing a loading archive seeks the file back over bytes the archive read ahead
        // but did not use. CPacedReader passes that Seek on, so the start of the next message is
        // kept for the next archive.
        ar.Flush();
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        CloseClient();
        return;
    }
    if (msg.IsClosing()) {
        CloseClient();
        return;
    }
    // Serving may close the connection, so m_client and m_file must not be taken for granted
    // afterwards. CountMessage checks for this itself.
    Serve(msg);
    CountMessage();
}

void NetFace::Serve(CKSNetMsg& msg)
{
    switch (m_options.fault) {
    case NetFault::Silent:
        return;
    case NetFault::Closing: {
        CKSNetMsg closing;
        closing.SetClosing();
        Send(closing);
        CloseClient();
        return;
    }
    default:
        Answer(msg);
    }
}

// The equality makes the drop happen once in the life of the face: with a limit of 2 the second
// file closes the connection, and a host that connects again is not cut off by this count.
void NetFace::CountFile()
{
    if (++m_nFiles == m_options.dropAfter)
        DropClient();
}

void NetFace::CountMessage()
{
    // The connection may have gone while the message was served; a drop or hang must not then be
    // applied to it.
    if (m_client < 0)
        return;
    ++m_nMessages;
    // When both limits are equal, the drop wins over the hang.
    if (m_nMessages == m_options.dropAfterMessages)
        DropClient();
    else if (m_nMessages == m_options.hangAfterMessages)
        m_bHung = true;
}

void NetFace::DropClient()
{
    // Bytes already read ahead into our buffer were never taken: a panel whose
    // stack still held them unread would reset the connection, so this one does
    // too instead of ending it cleanly as if everything had been taken.
    if (m_file && m_file->HasBuffered() && m_client >= 0) {
        // Lingering switched on with a time of 0 makes close send a reset instead of the normal
        // end of a connection.
        const linger reset{1, 0};
        ::setsockopt(m_client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    CloseClient();
}

CFile* NetFace::Reader()
{
    return m_pacedReader ? m_pacedReader.get() : static_cast<CFile*>(m_file.get());
}

// Packs the whole message into memory first, so that it can be cut at any byte whatever the fields
// are. `chunk` must be above 0. False means that the stop flag was set or the socket took nothing
// more.
bool NetFace::SendPaced(CKSNetMsg& msg, size_t chunk, int pauseMs)
{
    CMemFile memory;
    {
        // The inner scope ends the archive before the length is taken; bytes still in its buffer
        // would otherwise be missing from the memory file.
        CArchive ar(&memory, CArchive::store);
        msg.Serialize(ar);
        ar.Close();
    }
    const ULONGLONG length = memory.GetLength();
    std::vector<BYTE> bytes(static_cast<size_t>(length));
    memory.SeekToBegin();
    memory.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    for (size_t done = 0; done < bytes.size();) {
        const size_t count = std::min(chunk, bytes.size() - done);
        // MSG_NOSIGNAL turns a write to a connection closed by the host into an error return; the
        // default SIGPIPE would end the process. A send may also take less than `count`, so `done`
        // advances by what was really sent.
        const ssize_t sent = m_client < 0 ? -1 : ::send(m_client, bytes.data() + done, count, MSG_NOSIGNAL);
        if ((m_pStop && *m_pStop) || sent <= 0)
            return false;
        done += static_cast<size_t>(sent);
        ::usleep(static_cast<useconds_t>(pauseMs) * 1000);
    }
    return true;
}

// Trickling takes precedence over the rate when both are set. On the unpaced path a failure closes
// the connection before false is returned.
bool NetFace::Send(CKSNetMsg& msg)
{
    if (m_options.trickleMs > 0)
        return SendPaced(msg, 1, m_options.trickleMs);
    if (m_options.bytesPerSecond > 0)
        return SendPaced(msg, PaceChunk(m_options.bytesPerSecond), kPaceSliceMs);
    try {
        CArchive ar(m_file.get(), CArchive::store);
        msg.Serialize(ar);
        ar.Close();
        return true;
    } catch (CException* e) {
        e->Delete();
        CloseClient();
        return false;
    }
}

void NetFace::Answer(CKSNetMsg& msg)
{
    // Replies under the code of the request with a major and minor pair: index 2 sends
    // m_versions[2] and m_versions[3], the protocol version.
    const auto version = [&](size_t index) {
        CKSNetMsg reply;
        reply.m_nCode = msg.m_nCode;
        reply.m_nFirst = m_versions[index];
        reply.m_nSecond = m_versions[index + 1];
        Send(reply);
    };
    switch (msg.m_nCode) {
    case Code::kSoftwareVersion:
        return version(0);
    case Code::kProtocolVersion:
        return version(2);
    case Code::kDatabaseVersion:
        return version(4);
    case Code::kFile: {
        // The length is the host's claim and is held to the payload that really arrived: a length
        // of 500 with 200 bytes stores 200, and a negative one stores none.
        const size_t count = std::min<size_t>(static_cast<size_t>(std::max<LONG>(msg.m_nLength, 0)),
                                              static_cast<size_t>(msg.m_Payload.GetSize()));
        const std::string name(static_cast<const char*>(*msg.GetMessageA()));
        // The chain stops at the first failing step, and Discard then drops the partial file. An
        // empty file skips Append but is still begun and finished. The host gets no reply in
        // either case.
        if (m_store.Begin(name) && (count == 0 || m_store.Append(msg.m_Payload.GetData(), count)) && m_store.Finish())
            return CountFile();
        m_store.Discard();
        return;
    }
    case Code::kFirstOfFirstGroup:
        return SendGroupFile(msg.m_nCode, true, UploadGroup::Database);
    case Code::kNextFirstGroup:
        return SendGroupFile(msg.m_nCode, false, UploadGroup::Database);
    case Code::kFirstOfSecondGroup:
        return SendGroupFile(msg.m_nCode, true, UploadGroup::Protocol);
    case Code::kNextSecondGroup:
        return SendGroupFile(msg.m_nCode, false, UploadGroup::Protocol);
    default:
        // Announcements of what follows, headers and the end of the transfer
        // mode need no answer.
        return;
    }
}

// The first request lists the group afresh and rewinds; the next ones walk that same list by
// m_next. Files added to the store in between show up only after another first request.
void NetFace::SendGroupFile(long code, bool first, UploadGroup group)
{
    if (first) {
        m_group.clear();
        for (const auto& path : m_store.Offered(group))
            m_group.push_back(path.string());
        m_next = 0;
    }
    CKSNetMsg reply;
    reply.m_nCode = code;
    if (m_options.endless && group == UploadGroup::Database) {
        // The running number makes each name new: DB000000.zdb, DB000001.zdb and so on, with no
        // payload. 32 characters hold even the largest size_t.
        char name[32];
        std::snprintf(name, sizeof name, "DB%06zu.zdb", m_next++);
        *reply.GetMessageA() = name;
        if (Send(reply))
            CountFile();
        return;
    }
    // The end of a group is told by silence.
    if (m_next >= m_group.size())
        return;
    const std::filesystem::path path(m_group[m_next++]);
    *reply.GetMessageA() = m_store.UploadName(path).c_str();
    if (!ReadFile(path, reply.m_Payload))
        return;
    reply.m_nLength = static_cast<LONG>(reply.m_Payload.GetSize());
    if (Send(reply))
        CountFile();
}

}  // namespace panelsim
