// CLazyWrite: the daily log files and their archive pass.
#include "LazyWrite.h"

#include "larkpost/KSLog.h"
#include "toolmere/KSString.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kArchiveAgeDays = 6;  // files more whole days old than this move

CString JoinPath(const CString& folder, const char* name)
{
    CString path(folder);
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '/')
        path += '/';
    return path + name;
}

// Writes all of `bytes` to the end of the file; returns how many were written.
size_t AppendBytes(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

// The time field of a record whose time is no valid date: the same two blank-
// separated parts as "dd/mm/yyyy hh:mm:ss", so the columns of the file stay put.
constexpr char kNoTime[] = "--/--/---- --:--:--";

}  // namespace

CString CLazyWrite::RecordLine(const CLogObject& record)
{
    std::string line;
    line.reserve(static_cast<size_t>(record.GetMessage().GetLength() + record.GetApplication().GetLength()) + 40);
    // A time marked valid may still name no calendar day (1e300 days): it gets the
    // same placeholder as every other time that cannot be shown.
    const COleDateTime& time = record.GetTime();
    line += time.GetStatus() == COleDateTime::valid && time.GetYear() >= 0 ? record.GetTimeString() : kNoTime;
    line += ' ';
    line += std::to_string(record.GetLevel());
    line += ' ';
    CKSString::AppendVisible(line, record.GetApplication());
    line += ' ';
    CKSString::AppendVisible(line, record.GetMessage());
    return CString(std::move(line));
}

CLazyWrite::CLazyWrite(CString folder, Clock clock) : m_folder(std::move(folder)), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return COleDateTime::GetCurrentTime(); };
}

CLazyWrite::~CLazyWrite() { Stop(); }

void CLazyWrite::Start(int pauseMs)
{
    SetPause(pauseMs);
    StartThread(1);
}

void CLazyWrite::QueueLine(CString text)
{
    std::lock_guard lock(m_mutex);
    const size_t size = static_cast<size_t>(text.GetLength()) + 2;
    if (m_queuedBytes + size > kMaxQueuedBytes) {
        ++m_notQueued;
        return;
    }
    m_queuedBytes += size;
    m_queue.push_back(std::move(text));
}

std::deque<CString> CLazyWrite::TakeQueue()
{
    std::deque<CString> lines;
    std::lock_guard lock(m_mutex);
    lines.swap(m_queue);
    m_queuedBytes = 0;
    if (m_notQueued) {
        CString note;
        note.Format("%s 1 Tracewell %llu records were not written: the log folder could not be written and "
                    "the queue was full",
                    COleDateTime::GetCurrentTime().Format("%d/%m/%Y %H:%M:%S").GetString(), m_notQueued);
        lines.push_back(std::move(note));
        m_notQueued = 0;
    }
    return lines;
}

void CLazyWrite::Run()
{
    while (!ShouldTerminate()) {
        WriteLines();
        ThreadSleep(-1);
    }
}

void CLazyWrite::Stop()
{
    StopThread();
    WriteLines();
    // A folder that still cannot be written at exit would take these lines with
    // it; standard error is the last place they can go.
    std::lock_guard lock(m_mutex);
    for (const CString& line : m_queue)
        fprintf(stderr, "Tracewell: not written to %s: %s\n", m_folder.GetString(), line.GetString());
    m_queue.clear();
    m_queuedBytes = 0;
}

size_t CLazyWrite::GetQueuedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

unsigned long long CLazyWrite::GetWrittenCount() const
{
    std::lock_guard lock(m_mutex);
    return m_written;
}

CString CLazyWrite::FileNameFor(const COleDateTime& moment)
{
    CString name;
    name.Format("%02d-%02d-%04d.log", moment.GetDay(), moment.GetMonth(), moment.GetYear());
    return name;
}

bool CLazyWrite::ParseDailyFileName(const char* name, COleDateTime& date)
{
    static const char kPattern[] = "dd-mm-yyyy.log";
    if (!name || std::strlen(name) != sizeof kPattern - 1)
        return false;
    for (size_t i = 0; i < 10; ++i) {
        const bool wantDigit = kPattern[i] != '-';
        if (wantDigit ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != '-')
            return false;
    }
    if (AfxStrCmpNoCase(name + 10, ".log") != 0)
        return false;
    const int day = std::atoi(std::string(name, 2).c_str());
    const int month = std::atoi(std::string(name + 3, 2).c_str());
    const int year = std::atoi(std::string(name + 6, 4).c_str());
    date = COleDateTime(year, month, day, 0, 0, 0);
    return date.GetStatus() == COleDateTime::valid;
}

void CLazyWrite::Requeue(std::deque<CString>& lines, size_t from)
{
    std::lock_guard lock(m_mutex);
    for (size_t i = lines.size(); i > from; --i) {
        m_queuedBytes += static_cast<size_t>(lines[i - 1].GetLength()) + 2;
        m_queue.push_front(std::move(lines[i - 1]));
    }
}

// Writing a whole cycle's lines with one open per file keeps pace with thousands
// of records a second, where a line per cycle would fall ever further behind.
bool CLazyWrite::WriteLines()
{
    std::deque<CString> lines = TakeQueue();
    size_t next = 0;
    COleDateTime now;
    while (next < lines.size()) {
        now = m_clock();
        const CString name = FileNameFor(now);
        const CString path = JoinPath(m_folder, name);
        const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (!m_reportedFailure)
                KSLogMessage(KS_LOG_ERROR, "Tracewell cannot open %s: %s", path.GetString(), strerror(errno));
            m_reportedFailure = true;
            break;
        }
        m_reportedFailure = false;
        // Every line of this group belongs to the same day; the first line of
        // another day ends the group.
        std::string bytes;
        std::vector<size_t> ends;
        for (size_t i = next; i < lines.size(); ++i) {
            if (i > next) {
                now = m_clock();
                if (FileNameFor(now) != name)
                    break;
            }
            bytes += lines[i].str();
            bytes += "\r\n";
            ends.push_back(bytes.size());
        }
        const size_t written = AppendBytes(fd, bytes);
        close(fd);
        size_t complete = 0;
        while (complete < ends.size() && ends[complete] <= written)
            ++complete;
        next += complete;
        {
            std::lock_guard lock(m_mutex);
            m_written += complete;
        }
        if (complete < ends.size())
            break;
    }
    const bool wroteAny = next > 0;
    if (next < lines.size())
        Requeue(lines, next);
    if (wroteAny)
        ArchiveCheck(now);
    return wroteAny;
}

void CLazyWrite::ArchiveCheck(const COleDateTime& now)
{
    const COleDateTimeSpan since = now - m_lastArchive;
    if (static_cast<long>(since.GetTotalHours() + 0.5 / 3600.0) <= 0)
        return;
    m_lastArchive = now;
    ArchivePass(now);
}

void CLazyWrite::ArchivePass(const COleDateTime& now)
{
    const fs::path folder(m_folder.GetString());
    const fs::path archive = folder / "Archive";
    std::error_code ec;
    fs::create_directories(archive, ec);
    const COleDateTime today(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0);
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::error_code entryError;
        if (!entry.is_regular_file(entryError))
            continue;
        const std::string name = entry.path().filename().string();
        COleDateTime date;
        if (!ParseDailyFileName(name.c_str(), date))
            continue;
        if (static_cast<long>((today - date).GetTotalDays()) <= kArchiveAgeDays)
            continue;
        // The source goes only once its copy is safely in the archive.
        std::error_code copyError;
        fs::copy_file(entry.path(), archive / name, fs::copy_options::overwrite_existing, copyError);
        if (copyError) {
            KSLogMessage(KS_LOG_WARNING, "Tracewell cannot archive %s: %s", name.c_str(), copyError.message().c_str());
            continue;
        }
        fs::remove(entry.path(), copyError);
    }
}
