// CCommsStats: counters, rates and the frame log of a communications link.
#include "CommsStats.h"

namespace {

// count * 1000 / total in floating point, truncated, as the status dialog shows it.
DWORD PerSecond(double count, DWORD totalMilliseconds)
{
    // The total must not be 0; callers test that first. Floating point keeps count * 1000 from
    // wrapping in 32 bits. For example, 3 blocks in 2000 ms give 1.5, returned as 1.
    return static_cast<DWORD>(count * 1000.0 / static_cast<double>(totalMilliseconds));
}

bool IsPrintable(BYTE b) { return b >= 0x20 && b < 0x7F; }

}  // namespace

CCommsStats::CCommsStats() = default;

CCommsStats::CCommsStats(const CCommsStats& other)
{
    // Only the source needs locking, since no other thread can know the new object yet. The log
    // lines and log switches are not copied.
    std::lock_guard guard(other.m_lock);
    m_counters = other.m_counters;
    m_strLastError = other.m_strLastError;
}

CCommsStats::~CCommsStats()
{
    std::lock_guard guard(m_lock);
    m_CommsLog.clear();
}

// Resets the counters and the last error only; log lines and log switches stay as they are.
void CCommsStats::ClearAllStatistics()
{
    std::lock_guard guard(m_lock);
    m_counters = Counters();
    m_strLastError.Empty();
}

// The caller must already hold m_lock. While no block time has been recorded the rate keeps its
// value, which avoids a division by zero. The cast makes the sum a double, so it cannot wrap.
void CCommsStats::UpdateBytesPerSecond()
{
    if (m_counters.totalTime != 0)
        m_counters.bytesPerSecond = PerSecond(static_cast<double>(m_counters.bytesIn) + m_counters.bytesOut,
                                              m_counters.totalTime);
}

void CCommsStats::AddBlockExecutionTime(DWORD milliseconds)
{
    std::lock_guard guard(m_lock);
    Counters& c = m_counters;
    // Counting the block first keeps the division below from dividing by zero on the first block.
    // Blocks of 10 and 15 ms give a total of 25, an average of 12 and 80 blocks per second.
    ++c.blockCount;
    c.totalTime += milliseconds;
    c.averageTime = c.totalTime / c.blockCount;
    if (c.totalTime != 0) {
        c.blocksPerSecond = PerSecond(c.blockCount, c.totalTime);
        UpdateBytesPerSecond();
    }
}

// The rate is taken over the summed block times, not over elapsed clock time.
void CCommsStats::AddBytesIn(DWORD count)
{
    std::lock_guard guard(m_lock);
    m_counters.bytesIn += count;
    UpdateBytesPerSecond();
}

void CCommsStats::AddBytesOut(DWORD count)
{
    std::lock_guard guard(m_lock);
    m_counters.bytesOut += count;
    UpdateBytesPerSecond();
}

// The member pointer picks the counter, so the simple counters share one locked path.
void CCommsStats::Increment(DWORD Counters::*counter)
{
    std::lock_guard guard(m_lock);
    ++(m_counters.*counter);
}

DWORD CCommsStats::Read(DWORD Counters::*counter) const
{
    std::lock_guard guard(m_lock);
    return m_counters.*counter;
}

void CCommsStats::IncrementStandardErrors() { Increment(&Counters::standardErrors); }
void CCommsStats::IncrementDeviceErrors() { Increment(&Counters::deviceErrors); }
void CCommsStats::IncrementCRCErrors() { Increment(&Counters::crcErrors); }
void CCommsStats::IncrementRetryCount() { Increment(&Counters::retries); }

// Increment is not used here because the count and the log entry must change under one lock.
void CCommsStats::IncrementTimeoutErrors()
{
    std::lock_guard guard(m_lock);
    ++m_counters.timeoutErrors;
    if (m_bLogActive)
        m_CommsLog.emplace_back("NR");
}

void CCommsStats::SetLastError(const char* text)
{
    std::lock_guard guard(m_lock);
    m_strLastError = text;
}

void CCommsStats::ActivateCommsLog(BOOL active)
{
    std::lock_guard guard(m_lock);
    m_bLogActive = active != FALSE;
    // Switching in either direction discards old lines, so a newly activated log starts empty.
    m_CommsLog.clear();
}

// Affects only frames logged from now on; stored lines keep the form they were written in.
void CCommsStats::LogAsHex(BOOL hex)
{
    std::lock_guard guard(m_lock);
    m_bLogAsHex = hex != FALSE;
}

void CCommsStats::AddToCommsLog(const CByteArray& frame, BOOL received)
{
    AddToCommsLog(frame.GetData(), frame.GetSize(), received);
}

void CCommsStats::AddToCommsLog(const BYTE* data, INT_PTR count, BOOL received)
{
    std::lock_guard guard(m_lock);
    if (!m_bLogActive || count <= 0)
        return;
    // The data follows the direction mark without a gap: received bytes 02 41 read "RX02 41 " in
    // hex and "RX.A" as text.
    CString line(received ? "RX" : "TX");
    for (INT_PTR i = 0; i < count; ++i) {
        const BYTE b = data[i];
        if (m_bLogAsHex)
            line.AppendFormat("%02X ", b);
        else
            line += IsPrintable(b) ? static_cast<char>(b) : '.';
    }
    m_CommsLog.push_back(line);
}

// Takes the oldest line out of the log. With nothing to take, line keeps its old content, so the
// caller cannot tell that from the call itself.
void CCommsStats::GetFromCommsLog(CString& line)
{
    std::lock_guard guard(m_lock);
    if (!m_bLogActive || m_CommsLog.empty())
        return;
    line = m_CommsLog.front();
    m_CommsLog.pop_front();
}

int CCommsStats::GetCommsLogCount() const
{
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_CommsLog.size());
}

// These getters lock one call at a time, so values from successive calls may belong to different
// moments.
DWORD CCommsStats::GetBlockCount() const { return Read(&Counters::blockCount); }
DWORD CCommsStats::GetTotalBlockExecutionTime() const { return Read(&Counters::totalTime); }
DWORD CCommsStats::GetAverageBlockExecutionTime() const { return Read(&Counters::averageTime); }
DWORD CCommsStats::GetBlocksPerSecond() const { return Read(&Counters::blocksPerSecond); }
DWORD CCommsStats::GetBytesPerSecond() const { return Read(&Counters::bytesPerSecond); }
DWORD CCommsStats::GetTotalBytesIn() const { return Read(&Counters::bytesIn); }
DWORD CCommsStats::GetTotalBytesOut() const { return Read(&Counters::bytesOut); }
DWORD CCommsStats::GetNumberStandardErrors() const { return Read(&Counters::standardErrors); }
DWORD CCommsStats::GetNumberDeviceErrors() const { return Read(&Counters::deviceErrors); }
DWORD CCommsStats::GetNumberCRCErrors() const { return Read(&Counters::crcErrors); }
DWORD CCommsStats::GetNumberTimeoutErrors() const { return Read(&Counters::timeoutErrors); }
DWORD CCommsStats::GetNumberOfRetries() const { return Read(&Counters::retries); }

CString CCommsStats::GetLastErrorString() const
{
    std::lock_guard guard(m_lock);
    // The returned copy is made while the lock is still held.
    return m_strLastError;
}
