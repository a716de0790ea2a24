// CKestrineTracewellDoc: level filter, waiting records and the "Empty Log" command.
#include "LogDocument.h"

#include "LogServer.h"

CKestrineTracewellDoc::CKestrineTracewellDoc() = default;

CKestrineTracewellDoc::~CKestrineTracewellDoc()
{
    if (m_server)
        m_server->Stop();
}

bool CKestrineTracewellDoc::StartServer(const TracewellSettings& settings,
                                        std::function<void(int fd, bool watch)> watcher,
                                        std::function<void(int ms)> resumeTimer)
{
    m_server = std::make_unique<CLogServerThread>(settings);
    m_server->SetSocketWatcher(std::move(watcher));
    m_server->SetResumeTimer(std::move(resumeTimer));
    const bool listening = m_server->Listen(this);
    m_server->Start(100);
    return listening;
}

void CKestrineTracewellDoc::SetView(ILogView* view, Poster poster)
{
    m_view = view;
    m_poster = std::move(poster);
}

DWORD CKestrineTracewellDoc::LevelBit(LONG level)
{
    return level >= 1 && level <= 32 ? DWORD{1} << (level - 1) : 0;
}

void CKestrineTracewellDoc::AddRecord(std::unique_ptr<CLogObject> record)
{
    if (!record || !(LevelBit(record->GetLevel()) & m_levelMask))
        return;
    // One posted call shows every record that arrives before it runs, so a burst
    // costs one call rather than one per record.
    const bool first = m_waiting.empty();
    m_waiting.push_back(std::move(record));
    if (first && m_poster)
        m_poster();
}

std::vector<std::unique_ptr<CLogObject>> CKestrineTracewellDoc::TakeWaitingRecords()
{
    std::vector<std::unique_ptr<CLogObject>> records;
    records.reserve(m_waiting.size());
    for (auto& record : m_waiting)
        records.push_back(std::move(record));
    m_waiting.clear();
    return records;
}

void CKestrineTracewellDoc::OnEmptyLog()
{
    m_waiting.clear();
    if (m_view)
        m_view->RemoveAllRows();
}

void CKestrineTracewellDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_waiting.size());
        for (const auto& record : m_waiting)
            record->Serialize(ar);
        return;
    }
    OnEmptyLog();
    DWORD count = 0;
    ar >> count;
    // The count comes from the file: nothing is reserved by it, and a short file
    // ends the loop with the archive's end-of-file error.
    for (DWORD i = 0; i < count; ++i) {
        auto record = std::make_unique<CLogObject>();
        record->Serialize(ar);
        m_waiting.push_back(std::move(record));
        if (m_view)
            m_view->ShowWaitingRecords();
    }
}
