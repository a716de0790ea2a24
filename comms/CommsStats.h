// CCommsStats: what one communications link did (blocks, time, bytes, errors,
// retries), the rates derived from it, the last error text and the frame log.
#pragma once

#include "afx/afx.h"

#include <deque>
#include <mutex>

class CCommsStats {
public:
    CCommsStats();
    // Copies the counters and the last error; the copy's log is empty and inactive.
    CCommsStats(const CCommsStats& other);
    CCommsStats& operator=(const CCommsStats&) = delete;
    ~CCommsStats();

    void ClearAllStatistics();
    void AddBlockExecutionTime(DWORD milliseconds);
    void AddBytesIn(DWORD count);
    void AddBytesOut(DWORD count);
    void IncrementStandardErrors();
    void IncrementDeviceErrors();
    void IncrementCRCErrors();
    // Counts a time-out; an active log gets the line "NR" (no reply).
    void IncrementTimeoutErrors();
    void IncrementRetryCount();
    void SetLastError(const char* text);

    // Turning the log on or off empties it.
    void ActivateCommsLog(BOOL active);
    void LogAsHex(BOOL hex);
    // One line per frame: "RX" or "TX", then the bytes in hex or as characters.
    void AddToCommsLog(const CByteArray& frame, BOOL received);
    // The same for the first `count` bytes at `data` (what a short read received).
    void AddToCommsLog(const BYTE* data, INT_PTR count, BOOL received);
    // Takes the oldest line; `line` stays as it was when there is none or the log is off.
    void GetFromCommsLog(CString& line);
    int GetCommsLogCount() const;

    DWORD GetBlockCount() const;
    DWORD GetTotalBlockExecutionTime() const;
    DWORD GetAverageBlockExecutionTime() const;
    DWORD GetBlocksPerSecond() const;
    DWORD GetBytesPerSecond() const;
    DWORD GetTotalBytesIn() const;
    DWORD GetTotalBytesOut() const;
    DWORD GetNumberStandardErrors() const;
    DWORD GetNumberDeviceErrors() const;
    DWORD GetNumberCRCErrors() const;
    DWORD GetNumberTimeoutErrors() const;
    DWORD GetNumberOfRetries() const;
    CString GetLastErrorString() const;

private:
    struct Counters {
        DWORD blockCount = 0;
        DWORD totalTime = 0;
        DWORD averageTime = 0;
        DWORD blocksPerSecond = 0;
        DWORD bytesPerSecond = 0;
        DWORD bytesIn = 0;
        DWORD bytesOut = 0;
        DWORD standardErrors = 0;
        DWORD deviceErrors = 0;
        DWORD crcErrors = 0;
        DWORD timeoutErrors = 0;
        DWORD retries = 0;
    };

    void UpdateBytesPerSecond();
    DWORD Read(DWORD Counters::*counter) const;
    void Increment(DWORD Counters::*counter);

    // The original counted from one thread and locked only the log; here a port's
    // receive thread and the user interface may meet, so one lock guards it all.
    mutable std::mutex m_lock;
    Counters m_counters;
    CString m_strLastError;
    bool m_bLogActive = false;
    bool m_bLogAsHex = false;
    std::deque<CString> m_CommsLog;
};
