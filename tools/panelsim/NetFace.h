// NetFace: puts a panel's store on the network. It announces the panel's id by UDP
// datagrams to a given address and port, and serves the host's TCP exchange:
// version requests, files sent down (kept in the store), the two groups of files
// it offers for upload (first the database files, then the protocol files) and
// the end of the transfer mode.
#pragma once

#include "PanelStore.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFile;
class CKSNetMsg;
class CSocketFile;

namespace panelsim {

// How the network face misbehaves.
enum class NetFault {
    None,
    Silent,   // takes every message and answers none
    Closing,  // answers every message with a closing message
    Refused,  // holds the port but takes no connection
};

struct NetOptions {
    // TCP port of the exchange; 0: a free one, printed as "port N". -1: no network face.
    int port = -1;
    // Where the announcements go; no port: none are sent.
    std::string announceAddress = "127.0.0.1";
    int announcePort = 0;
    int announceEveryMs = 1000;
    NetFault fault = NetFault::None;
    // After this many files, taken or sent, the connection is closed without a
    // word; -1: never.
    int dropAfter = -1;
    // After this many messages read, the connection is closed without a word
    // (0: as soon as it is taken); -1: never.
    int dropAfterMessages = -1;
    // After this many messages read, nothing more is read or answered and the
    // connection stays open, as a panel that hung or lost its cable; -1: never.
    int hangAfterMessages = -1;
    // Every reply goes out one byte at a time, this many ms apart; 0: at once.
    int trickleMs = 0;
    // Bytes a second the panel sends and reads, steadily, as a slow link or a slow
    // panel would; its receive buffer is kept small so that the host sees the pace.
    // 0: as fast as the connection goes.
    int bytesPerSecond = 0;
    // The first group of an upload never ends: every request gets one more file.
    bool endless = false;
};

class NetFace {
public:
    // `versions`: software, protocol and database version, major then minor.
    NetFace(std::uint8_t id, const std::array<std::uint8_t, 6>& versions, PanelStore& store, NetOptions options);
    ~NetFace();
    NetFace(const NetFace&) = delete;
    NetFace& operator=(const NetFace&) = delete;

    // Opens the port on the loopback-or-any address; false with the reason in `error`.
    bool Open(std::string& error);
    int Port() const { return m_port; }
    // Serves until `stop` is set.
    void Run(const std::atomic<bool>& stop);

private:
    using Clock = std::chrono::steady_clock;

    void Announce();
    void Accept();
    void ServeOne();
    void Serve(CKSNetMsg& msg);
    void Answer(CKSNetMsg& msg);
    void SendGroupFile(long code, bool first, UploadGroup group);
    bool Send(CKSNetMsg& msg);
    void CloseClient();
    // One more file taken or sent; closes the connection at the drop point.
    void CountFile();
    // One more message read: the connection is dropped or hangs at its point.
    void CountMessage();
    // Closes the connection; with bytes read ahead and not taken, by a reset.
    void DropClient();
    // Sends the message `chunk` bytes at a time, `pauseMs` apart.
    bool SendPaced(CKSNetMsg& msg, size_t chunk, int pauseMs);
    // What messages are read from: the socket, or the socket at the set pace.
    CFile* Reader();

    std::uint8_t m_id;
    std::array<std::uint8_t, 6> m_versions;
    PanelStore& m_store;
    NetOptions m_options;
    int m_listen = -1;
    int m_client = -1;
    int m_announce = -1;
    int m_port = 0;
    std::unique_ptr<CSocketFile> m_file;
    std::unique_ptr<CFile> m_pacedReader;
    // The group being uploaded and the next file of it.
    std::vector<std::string> m_group;
    size_t m_next = 0;
    Clock::time_point m_nextAnnounce{};
    int m_nFiles = 0;
    int m_nMessages = 0;
    // Reads nothing more on the connection of the moment.
    bool m_bHung = false;
    const std::atomic<bool>* m_pStop = nullptr;
};

}  // namespace panelsim
