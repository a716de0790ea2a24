// CLazyWrite: appends the received records' lines to the day's log file on its own
// thread, and moves files older than a week into the "Archive" folder.
#pragma once

#include "afx/afx.h"
#include "larkpost/LogObject.h"
#include "toolmere/WinThreadPlus.h"

#include <deque>
#include <functional>
#include <mutex>

class CLazyWrite : public CWinThreadPlus {
public:
    // The moment of writing; tests give their own clock.
    using Clock = std::function<COleDateTime()>;

    static constexpr size_t kMaxQueuedBytes = 64 * 1024 * 1024;

    explicit CLazyWrite(CString folder, Clock clock = {});
    ~CLazyWrite() override;
    CLazyWrite(const CLazyWrite&) = delete;
    CLazyWrite& operator=(const CLazyWrite&) = delete;

    // Starts the writer thread, which writes every pauseMs.
    void Start(int pauseMs);
    // Queues a line. While more than kMaxQueuedBytes wait (a folder that cannot
    // be written), further lines are counted instead, and the count is written
    // as a line of its own once writing works again.
    void QueueLine(CString text);
    // Ends the thread, then writes every queued line that can be written.
    void Stop();

    // One cycle: every line queued so far, each into the file of the moment it is
    // written. Lines that cannot be written stay queued, in order. True when at
    // least one line was written.
    bool WriteLines();
    size_t GetQueuedCount() const;
    // Lines written since start.
    unsigned long long GetWrittenCount() const;

    // A record's line in the daily file: time, level, application and message,
    // separated by blanks. One record is always exactly one line: line breaks and
    // other control bytes (a NUL too) become visible escapes, and a time that is
    // not a valid date keeps the field's fixed form.
    static CString RecordLine(const CLogObject& record);

    // "dd-mm-yyyy.log" of a moment.
    static CString FileNameFor(const COleDateTime& moment);
    // The date of a daily file name, when the name is exactly "dd-mm-yyyy.log"
    // (any case of ".log") with a real date; false for every other name.
    static bool ParseDailyFileName(const char* name, COleDateTime& date);
    // Moves the daily files dated seven or more days before `now` into "Archive".
    void ArchivePass(const COleDateTime& now);

    const CString& GetFolder() const { return m_folder; }

protected:
    void Run() override;

private:
    void ArchiveCheck(const COleDateTime& now);
    void Requeue(std::deque<CString>& lines, size_t from);
    // Takes the whole queue, with the note of refused lines in its place.
    std::deque<CString> TakeQueue();

    CString m_folder;
    Clock m_clock;
    mutable std::mutex m_mutex;  // guards the queue and the count written
    std::deque<CString> m_queue;
    size_t m_queuedBytes = 0;
    unsigned long long m_notQueued = 0;  // lines refused while the queue was full
    unsigned long long m_written = 0;
    COleDateTime m_lastArchive{1980, 3, 19, 22, 15, 0};
    bool m_reportedFailure = false;
};
