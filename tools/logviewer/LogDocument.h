// CKestrineTracewellDoc: the records waiting to be shown, the level mask and the
// server; it knows its view only through the small interface below.
#pragma once

#include "larkpost/LogObject.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CLogServerThread;
struct TracewellSettings;

// What the document asks of its view.
class ILogView {
public:
    virtual ~ILogView() = default;
    // Adds a row for every record waiting in the document, in arrival order.
    virtual void ShowWaitingRecords() = 0;
    virtual void RemoveAllRows() = 0;
};

class CKestrineTracewellDoc {
public:
    static constexpr DWORD kAllLevels = 0xFFFFFFFFu;
    // Posts a call to the view's ShowWaitingRecords on the user-interface thread.
    using Poster = std::function<void()>;

    CKestrineTracewellDoc();
    ~CKestrineTracewellDoc();
    CKestrineTracewellDoc(const CKestrineTracewellDoc&) = delete;
    CKestrineTracewellDoc& operator=(const CKestrineTracewellDoc&) = delete;

    // Creates the server, listens and starts it with a pause of 100 ms. False
    // (with the reason in GetServer()->GetListenError()) when it cannot listen.
    // `watcher` connects the server's sockets to an event loop (none: Poll).
    // `resumeTimer` lets the server resume accepting after a pause (none: Poll does).
    bool StartServer(const TracewellSettings& settings, std::function<void(int fd, bool watch)> watcher = {},
                     std::function<void(int ms)> resumeTimer = {});
    CLogServerThread* GetServer() const { return m_server.get(); }

    void SetView(ILogView* view, Poster poster);

    // Takes a record from the server: shown only when its level is in the mask.
    void AddRecord(std::unique_ptr<CLogObject> record);
    // The records waiting for the view, handed over in arrival order.
    std::vector<std::unique_ptr<CLogObject>> TakeWaitingRecords();
    size_t GetWaitingCount() const { return m_waiting.size(); }

    // "Empty Log": the waiting records and every row go.
    void OnEmptyLog();

    // A saved log: the number of waiting records as a DWORD, then each record's own
    // form. Loading empties the log first and shows every record read; a damaged
    // file throws CArchiveException after showing what could be read.
    void Serialize(CArchive& ar);

    DWORD GetLevelMask() const { return m_levelMask; }
    void SetLevelMask(DWORD mask) { m_levelMask = mask; }
    // Bit n-1 for level n in 1..32; 0 for every other level, which never shows.
    static DWORD LevelBit(LONG level);

private:
    std::deque<std::unique_ptr<CLogObject>> m_waiting;
    DWORD m_levelMask = kAllLevels;
    ILogView* m_view = nullptr;
    Poster m_poster;
    std::unique_ptr<CLogServerThread> m_server;
};
