// The panel watcher and the announcement listener.
#include "PanelWatcher.h"

#include "HostTransferInterface.h"
#include "TransferStrings.h"
#include "larkpost/KSLog.h"
#include "registry/KSRegAccess.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The longest wait for a datagram in one cycle.
constexpr int kReceiveSliceMs = 200;

constexpr const char* kSocketPortValue = "SocketPort";
constexpr const char* kAnnouncementPortValue = "AnnouncementPort";
constexpr const char* kAnnouncementSendersValue = "AnnouncementSenders";

bool ParseRange(const std::string& entry, in_addr_t& network, in_addr_t& mask)
{
    const size_t slash = entry.find('/');
    in_addr address{};
    if (::inet_pton(AF_INET, entry.substr(0, slash).c_str(), &address) != 1)
        return false;
    long bits = 32;
    if (slash != std::string::npos) {
        char* end = nullptr;
        const std::string text = entry.substr(slash + 1);
        bits = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || bits < 0 || bits > 32)
            return false;
    }
    // A length of 0 is handled apart because shifting a 32-bit value by 32 is undefined; its mask
    // of 0 matches every address.
    mask = bits == 0 ? 0 : ~in_addr_t{0} << (32 - bits);
    network = ntohl(address.s_addr) & mask;
    return true;
}

}  // namespace

// ---- CAnnouncementSenders ----

bool CAnnouncementSenders::Set(const char* list)
{
    // The new list is built in locals and stored only once every entry has parsed, so a false
    // return leaves the previous rules in force.
    std::vector<Range> ranges;
    bool any = false;
    std::string text(list != nullptr ? list : "");
    for (char& c : text)
        if (c == ',' || c == ';' || c == '\t')
            c = ' ';
    size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
        // For the last entry find returns npos: substr then takes the rest of the text, and the
        // next search starts at npos and ends the loop.
        const size_t end = text.find(' ', at);
        const std::string entry = text.substr(at, end - at);
        at = end;
        Range range{};
        if (entry == "*")
            any = true;
        else if (ParseRange(entry, range.network, range.mask))
            ranges.push_back(range);
        else
            return false;
    }
    // A list with no entries falls back to the machine's own networks; "*" alone also leaves
    // ranges empty but must not trigger this.
    if (ranges.empty() && !any)
        ranges = LocalNetworks();
    std::lock_guard<std::mutex> guard(m_lock);
    m_ranges = std::move(ranges);
    m_bAny = any;
    return true;
}

bool CAnnouncementSenders::Allows(in_addr_t address) const
{
    // The address comes in network byte order, as the socket gives it, while the ranges are kept
    // in host order.
    const in_addr_t host = ntohl(address);
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bAny)
        return true;
    for (const Range& range : m_ranges)
        if ((host & range.mask) == range.network)
            return true;
    return false;
}

// Loopback is put in first, so it is allowed even when the interfaces cannot be listed. The list
// is a snapshot: networks that come up later count only after another Set.
std::vector<CAnnouncementSenders::Range> CAnnouncementSenders::LocalNetworks()
{
    std::vector<Range> ranges{{ntohl(inet_addr("127.0.0.0")), ntohl(inet_addr("255.0.0.0"))}};
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return ranges;
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        // An interface may have no address or netmask, and the casts below hold only for IPv4
        // entries.
        if (i->ifa_addr == nullptr || i->ifa_netmask == nullptr || i->ifa_addr->sa_family != AF_INET)
            continue;
        const in_addr_t mask = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr);
        const in_addr_t address = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        ranges.push_back({address & mask, mask});
    }
    ::freeifaddrs(list);
    return ranges;
}

// ---- CSockListenThread ----

CSockListenThread::CSockListenThread()
    : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_nReceiveSlice(kReceiveSliceMs)
{
}

// The listener is stopped before the wake descriptor is closed, because its poll uses that
// descriptor.
CSockListenThread::~CSockListenThread()
{
    StopListen();
    if (m_wake >= 0)
        ::close(m_wake);
}

void CSockListenThread::StartListen(int pause, CPanelWatcher* watcher)
{
    // The watcher and the pause are set before the thread starts, so its first cycle already sees
    // them.
    m_pWatcher = watcher;
    SetPause(pause);
    StartThread();
}

void CSockListenThread::EndThread()
{
    // Without the wake, the program's end waited out the rest of a receive slice.
    const uint64_t one = 1;
    // The counter stays nonzero until it is read below, so a poll that begins after this write
    // also returns at once.
    if (m_wake >= 0 && ::write(m_wake, &one, sizeof one) < 0)
        KSLogMessage(10, "CSockListenThread: the listener's wake failed (%s); it ends after its receive slice",
                     std::strerror(errno));
    StopThread();
    // Reading resets the counter; otherwise the polls of a restarted listener would return
    // immediately instead of waiting. EAGAIN only means that the counter was already zero.
    uint64_t drained = 0;
    if (m_wake >= 0 && ::read(m_wake, &drained, sizeof drained) < 0 && errno != EAGAIN)
        KSLogMessage(10, "CSockListenThread: the listener's wake could not be read back (%s)", std::strerror(errno));
}

void CSockListenThread::StopListen()
{
    EndThread();
    // Run also closes the socket when it ends; a second close does nothing because CloseSocket
    // leaves the handle at -1.
    CloseSocket();
}

// Starts the thread again with the watcher and pause of the last StartListen. The socket is opened
// anew, so a changed port takes effect here.
void CSockListenThread::RestartListen()
{
    EndThread();
    StartThread();
}

void CSockListenThread::Run()
{
    while (!ShouldTerminate()) {
        CSingleLock* work = NotifyWorking();
        ListenForMsg();
        NotifyFinishedWork(work);
        ThreadSleepAfterWork();
    }
    CloseSocket();
}

// Does nothing when the socket is already open. After a failed bind the socket is closed again, so
// the next cycle starts over with a new one.
bool CSockListenThread::OpenSocket()
{
    if (m_socket >= 0)
        return true;
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return false;
    const int one = 1;
    ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = m_bindAddress;
    local.sin_port = htons(static_cast<uint16_t>(m_nPort.load()));
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        CloseSocket();
        return false;
    }
    return true;
}

void CSockListenThread::CloseSocket()
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

int CSockListenThread::ListenForMsg()
{
    // The socket stays bound between cycles, so that announcements sent during
    // the pause wait in the queue instead of being lost.
    if (!OpenSocket())
        return 0;
    // Without a wake descriptor only the socket is polled. A wake with no datagram waiting fails
    // the POLLIN test and ends the cycle with 0.
    pollfd p[2] = {{m_socket, POLLIN, 0}, {m_wake, POLLIN, 0}};
    if (::poll(p, m_wake >= 0 ? 2 : 1, m_nReceiveSlice) <= 0 || (p[0].revents & POLLIN) == 0)
        return 0;
    int delivered = 0;
    // Takes everything queued, not just one datagram per cycle. The receive does not block, so an
    // empty queue ends the loop through n < 0. Refused senders are skipped without being counted,
    // and a datagram longer than the buffer is cut to its size.
    for (;;) {
        char bytes[kMaxText];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(m_socket, bytes, sizeof bytes, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0)
            return delivered;
        if (length != sizeof from || from.sin_family != AF_INET)
            continue;
        if (!m_senders.Allows(from.sin_addr.s_addr)) {
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
            KSLogMessage(30, "CSockListenThread: announcement from %s ignored, sender not allowed", text);
            continue;
        }
        Deliver(from, bytes, static_cast<size_t>(n));
        ++delivered;
    }
}

// Runs on the listener's thread and hands ownership of the announcement to the watcher, so
// DetectedNet and the callback it makes run on that thread too.
void CSockListenThread::Deliver(const sockaddr_in& from, const char* bytes, size_t count)
{
    CPanelWatcher* watcher = m_pWatcher;
    if (watcher == nullptr)
        return;
    auto info = std::make_unique<BC_INFO>();
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    info->m_strIPAddress = text;
    // The text ends at the first zero byte, as a C string would.
    info->m_strText = CString(bytes, static_cast<int>(strnlen(bytes, count)));
    watcher->DetectedNet(std::move(info));
}

// ---- CPanelWatcher ----

CPanelWatcher::CPanelWatcher(CHostTransferInterface* standard, CHostTransferInterface* highSpeed)
    : CKSObject(1), m_pStandard(standard), m_pHighSpeed(highSpeed)
{
    ReadSettings();
}

CPanelWatcher::~CPanelWatcher()
{
    StopWatch();
}

void CPanelWatcher::ReadSettings()
{
    CKSRegAccess registry;
    const CString key = FerrydockString(IDS_REG_KEY);
    // The value in use is written back, so after a first run the registry holds the default for a
    // user to edit. The announcement port is not written back, and one outside 1 to 65535 leaves
    // the listener's port as it was.
    DWORD value = kDefaultSocketPort;
    if (!registry.GetKeyValue(HKEY_LOCAL_MACHINE, key, kSocketPortValue, &value))
        value = kDefaultSocketPort;
    m_dwSocketPort = value;
    registry.SetKeyValue(HKEY_LOCAL_MACHINE, key, kSocketPortValue, value);

    DWORD port = CSockListenThread::kDefaultPort;
    if (registry.GetKeyValue(HKEY_LOCAL_MACHINE, key, kAnnouncementPortValue, &port) && port > 0 && port < 65536)
        m_listener.SetPort(static_cast<int>(port));
    CString senders;
    registry.GetKeyValue(HKEY_LOCAL_MACHINE, key, kAnnouncementSendersValue, senders);
    // A failed Set changes nothing, so the empty list is set explicitly to fall back to the local
    // networks.
    if (!m_listener.Senders().Set(senders)) {
        KSLogMessage(10, "CPanelWatcher: %s \"%s\" holds no list of addresses; only this machine's networks announce",
                     kAnnouncementSendersValue, static_cast<const char*>(senders));
        m_listener.Senders().Set("");
    }
}

void CPanelWatcher::StartWatch()
{
    // Assigning to a std::thread that is still joinable would end the program, so a running watch
    // is stopped first. The stop event must also be reset, or the new thread could leave at its
    // first pause.
    if (m_thread.joinable())
        StopWatch();
    m_stop.ResetEvent();
    m_thread = std::thread([this] { WatcherThread(); });
    m_listener.StartListen(kListenPause, this);
}

void CPanelWatcher::StopWatch()
{
    // The join waits for a poll under way, including its callback. The caller must therefore hold
    // no lock that the callback needs, and a callback on the watcher thread must not call this,
    // since the thread would be joining itself.
    if (m_thread.joinable()) {
        m_stop.SetEvent();
        m_thread.join();
    }
    m_listener.StopListen();
}

void CPanelWatcher::ResumeWatch()
{
    m_bSuspended = false;
    // The listener is restarted only while a watch is running; otherwise just the suspension is
    // lifted.
    if (m_thread.joinable())
        m_listener.RestartListen();
}

// Each call adds a reference, but the slot has one callback, user pointer and method, so the
// latest caller's replace the earlier ones. Ids count from 1.
void CPanelWatcher::AddToWatch(BYTE id, PanelWatchCallback callback, void* user, SWatch::SEND_METHOD method)
{
    SWatch* slot = Slot(id);
    if (slot == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(slot->m_lock);
    ++slot->m_nRef;
    slot->m_bWatched = true;
    slot->m_pCallback = callback;
    slot->m_pUser = user;
    slot->m_eMethod = method;
    // -1 equals neither 0 nor 1, so the next poll reports the panel's state to the new callback
    // even if it has not changed.
    slot->m_bLastState = -1;
    KSLogMessage(30, "CPanelWatcher::AddToWatch(%d), m_Panels[%d].m_nRef(%d)", id, id - 1, slot->m_nRef);
}

void CPanelWatcher::RemoveFromWatch(BYTE id)
{
    SWatch* slot = Slot(id);
    if (slot == nullptr)
        return;
    SWatch::SEND_METHOD method = SWatch::SM_SERIAL;
    {
        std::lock_guard<std::recursive_mutex> guard(slot->m_lock);
        // The count is unsigned, so a surplus removal must not take it below zero. After two
        // AddToWatch calls the first removal leaves 1 and the panel stays watched; the second
        // clears the slot.
        if (slot->m_nRef > 0)
            --slot->m_nRef;
        KSLogMessage(30, "CPanelWatcher::RemoveFromWatch(%d), m_Panels[%d].m_nRef(%d)", id, id - 1, slot->m_nRef);
        if (slot->m_nRef == 0) {
            slot->m_bWatched = false;
            slot->m_pCallback = nullptr;
            slot->m_pUser = nullptr;
            slot->m_bPinned = false;
        }
        method = slot->m_eMethod;
    }
    // Called after the slot's lock is released, because ClosePort goes on to take the locks of all
    // slots in turn through GetWatchCount.
    ClosePort(method);
}

bool CPanelWatcher::IsWatched(BYTE id)
{
    SWatch* slot = Slot(id);
    if (slot == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> guard(slot->m_lock);
    return slot->m_bWatched;
}

WORD CPanelWatcher::GetRefCount(BYTE id)
{
    SWatch* slot = Slot(id);
    if (slot == nullptr)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(slot->m_lock);
    return slot->m_nRef;
}

// Slots are locked one at a time, so the count is no snapshot if others add or remove panels
// meanwhile.
DWORD CPanelWatcher::GetWatchCount()
{
    DWORD count = 0;
    for (int id = 1; id <= kSlots; ++id)
        count += IsWatched(static_cast<BYTE>(id)) ? 1 : 0;
    return count;
}

// Gives the lowest free id, or 0 when all are watched. Nothing is reserved: until AddToWatch is
// called, another caller can get the same id.
BYTE CPanelWatcher::GetAvailableId()
{
    for (int id = 1; id <= kSlots; ++id)
        if (!IsWatched(static_cast<BYTE>(id)))
            return static_cast<BYTE>(id);
    return 0;
}

void CPanelWatcher::GetAllAvailableIds(CStringArray& ids, BYTE keep)
{
    // `keep` is listed even while watched, so a panel being edited can retain its own id: with 1
    // and 3 watched and keep 3, the list begins 2, 3, 4.
    for (int id = 1; id <= kSlots; ++id)
        if (id == keep || !IsWatched(static_cast<BYTE>(id))) {
            CString text;
            text.Format("%d", id);
            ids.Add(text);
        }
}

// A network panel has no serial link and gives null, which makes OpenPort and ClosePort do nothing
// for it.
CHostTransferInterface* CPanelWatcher::Link(SWatch::SEND_METHOD method) const
{
    switch (method) {
    case SWatch::SM_SERIAL:
        return m_pStandard;
    case SWatch::SM_FAST_SERIAL:
        return m_pHighSpeed;
    default:
        return nullptr;
    }
}

int CPanelWatcher::IsConnected(BYTE id)
{
    SWatch* slot = Slot(id);
    if (slot == nullptr)
        return 0;
    const SWatch::SEND_METHOD method = GetMethodOfSending(id);
    // A network panel counts as connected once its address is known; nothing is sent to it. On the
    // serial links, IsConnected returning 0 means connected, hence the inversion below.
    if (method == SWatch::SM_NETWORK) {
        std::lock_guard<std::recursive_mutex> guard(slot->m_lock);
        return slot->m_strIPAddress.IsEmpty() ? 0 : 1;
    }
    CHostTransferInterface* link = Link(method);
    return link != nullptr && link->IsConnected(id) == 0 ? 1 : 0;
}

int CPanelWatcher::GetPanelsIPAddress(BYTE id, CString& address)
{
    SWatch* slot = Slot(id);
    if (slot == nullptr)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(slot->m_lock);
    if (slot->m_eMethod != SWatch::SM_NETWORK)
        return 0;
    // Success only means that this is a network panel; the address may still be empty.
    address = slot->m_strIPAddress;
    return 1;
}

SWatch::SEND_METHOD CPanelWatcher::GetMethodOfSending(BYTE id)
{
    SWatch* slot = Slot(id);
    if (slot == nullptr)
        return SWatch::SM_SERIAL;
    std::lock_guard<std::recursive_mutex> guard(slot->m_lock);
    return slot->m_eMethod;
}

// Only notes the new name. The watcher thread applies it at its next poll of a panel on this link,
// through OpenPort.
void CPanelWatcher::SetPortName(const CString& name)
{
    std::lock_guard<std::mutex> guard(m_portLock);
    m_strPortName = name;
    m_bPortNameChanged = true;
}

void CPanelWatcher::SetFastPortName(const CString& name)
{
    std::lock_guard<std::mutex> guard(m_portLock);
    m_strFastPortName = name;
    m_bFastPortNameChanged = true;
}

void CPanelWatcher::OpenPort(SWatch::SEND_METHOD method)
{
    CHostTransferInterface* link = Link(method);
    if (link == nullptr)
        return;
    const bool fast = method == SWatch::SM_FAST_SERIAL;
    std::lock_guard<std::mutex> guard(m_portLock);
    // Called at each serial poll, so it returns early when the port is open under the current
    // name. The flag is cleared only when the selection succeeds (0), so a failed one is tried
    // again at the next poll.
    bool& changed = fast ? m_bFastPortNameChanged : m_bPortNameChanged;
    if (!changed && link->IsPortOpen())
        return;
    if (link->SetPortSelection(fast ? m_strFastPortName : m_strPortName) == 0)
        changed = false;
}

void CPanelWatcher::ClosePort(SWatch::SEND_METHOD method)
{
    CHostTransferInterface* link = Link(method);
    if (link == nullptr)
        return;
    // The flag is copied under the port lock, which is released before GetWatchCount takes the
    // slot locks, so the two kinds of lock are not nested here. A port with a name change still
    // pending is left alone.
    const bool changed = [&] {
        std::lock_guard<std::mutex> guard(m_portLock);
        return method == SWatch::SM_FAST_SERIAL ? m_bFastPortNameChanged : m_bPortNameChanged;
    }();
    if (!changed && GetWatchCount() == 0)
        link->ClosePortSelection();
}

int CPanelWatcher::DetectedNet(std::unique_ptr<BC_INFO> info)
{
    // The text must be the id and nothing else but a line end: "12" names panel
    // 12, "12x" or "" nothing.
    const char* text = info->m_strText;
    char* end = nullptr;
    errno = 0;
    const long id = std::strtol(text, &end, 10);
    while (end != text && (*end == '\r' || *end == '\n'))
        ++end;
    // strtol would accept leading blanks and a sign, so the first character must be a digit: " 12"
    // and "+12" are refused, "12\r\n" is taken. errno catches numbers too large for a long.
    if (end == text || *end != '\0' || errno != 0 || !std::isdigit(static_cast<unsigned char>(text[0])) || id < 1 ||
        id > kSlots)
        return 1;
    SWatch& slot = m_Panels[id - 1];
    std::lock_guard<std::recursive_mutex> guard(slot.m_lock);
    if (slot.m_eMethod != SWatch::SM_NETWORK || !slot.m_bWatched || m_bSuspended)
        return 1;
    // While an address is pinned, an announcement from elsewhere must not redirect the panel; one
    // from the pinned address goes on as usual.
    if (slot.m_bPinned && slot.m_strIPAddress != info->m_strIPAddress) {
        KSLogMessage(KS_LOG_WARNING, "CPanelWatcher: announcement of panel %ld from %s ignored, its address is held at %s",
                     id, static_cast<const char*>(info->m_strIPAddress), static_cast<const char*>(slot.m_strIPAddress));
        return 1;
    }
    slot.m_nState = 1;
    if (slot.m_nState != slot.m_bLastState) {
        // The callback gets the index from 0, not the id from 1. It runs under the slot's lock,
        // which is recursive, so it may call back into the watcher for the same panel.
        if (slot.m_pCallback != nullptr)
            slot.m_pCallback(static_cast<BYTE>(id - 1), true, slot.m_pUser);
        slot.m_bLastState = slot.m_nState;
    }
    SetAddress(slot, static_cast<BYTE>(id), info->m_strIPAddress, "announced");
    return 1;
}

// The caller must hold the slot's lock. An unchanged address returns early, so repeated
// announcements do not fill the log.
void CPanelWatcher::SetAddress(SWatch& slot, BYTE id, const CString& address, const char* why)
{
    if (slot.m_strIPAddress == address)
        return;
    KSLogMessage(KS_LOG_INFO, "CPanelWatcher: panel %d address %s -> %s (%s)", id,
                 slot.m_strIPAddress.IsEmpty() ? "none" : static_cast<const char*>(slot.m_strIPAddress),
                 address.IsEmpty() ? "none" : static_cast<const char*>(address), why);
    slot.m_strIPAddress = address;
}

void CPanelWatcher::PinAddress(BYTE id, const CString& address)
{
    SWatch* slot = Slot(id);
    if (slot == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(slot->m_lock);
    // The address is replaced before the pin is set, both under one lock, so no announcement can
    // slip in between.
    SetAddress(*slot, id, address, "given for a command");
    slot->m_bPinned = true;
    slot->m_nState = 1;
}

void CPanelWatcher::ReleaseAddress(BYTE id)
{
    SWatch* slot = Slot(id);
    if (slot == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(slot->m_lock);
    // The address itself stays; from now on announcements may change it again.
    slot->m_bPinned = false;
}

// Also serves as the watcher's pause: it sleeps up to `ms` but returns early when a stop is
// signalled.
bool CPanelWatcher::StopAsked(DWORD ms)
{
    return m_stop.Lock(ms) != FALSE;
}

void CPanelWatcher::PollSlot(int index)
{
    SWatch& slot = m_Panels[index];
    const BYTE id = static_cast<BYTE>(index + 1);
    const SWatch::SEND_METHOD method = GetMethodOfSending(id);
    int state = 0;
    // The serial link is opened and asked before the slot's lock is taken, so a slow answer does
    // not hold up callers that need the slot.
    if (method != SWatch::SM_NETWORK) {
        OpenPort(method);
        CHostTransferInterface* link = Link(method);
        state = link != nullptr && link->IsConnected(id) == 0 ? 1 : 0;
    }
    std::lock_guard<std::recursive_mutex> guard(slot.m_lock);
    // The panel may have been removed while the link was being asked, in which case its callback
    // is already gone.
    if (!slot.m_bWatched)
        return;
    if (method == SWatch::SM_NETWORK)
        state = slot.m_strIPAddress.IsEmpty() ? 0 : 1;
    slot.m_nState = state;
    KSLogMessage(30, "PanelWatcher::WatcherThread, %d = IsConnected(%d), m_bLastState(%d)", state, id,
                 slot.m_bLastState);
    // Only a change is reported. From -1 the first poll calls back with 0 or 1, and later polls
    // stay silent until the state flips.
    if (state == slot.m_bLastState)
        return;
    if (slot.m_pCallback != nullptr)
        slot.m_pCallback(static_cast<BYTE>(index), state != 0, slot.m_pUser);
    slot.m_bLastState = state;
    if (method != SWatch::SM_NETWORK)
        SetAddress(slot, id, CString(), "serial panel");
}

void CPanelWatcher::WatcherThread()
{
    for (;;) {
        for (int index = 0; index < kSlots; ++index) {
            if (!m_bSuspended && IsWatched(static_cast<BYTE>(index + 1)))
                PollSlot(index);
            // The pause follows each slot, watched or not, so a round lasts at least kSlots times
            // the pause. A stop is noticed between slots, and suspension skips the polls while the
            // thread keeps running.
            if (StopAsked(m_dwSlotPause)) {
                KSLogMessage(30, "Exiting watch thread");
                return;
            }
        }
    }
}
