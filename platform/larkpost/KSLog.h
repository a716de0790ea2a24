// KSLogMessage: the suite's logging call. It formats the text, writes it to standard
// error when KS_LOG_LEVEL allows, and hands a record to a background sender for the
// log viewer; it never blocks its caller and leaves errno as it found it.
#pragma once

// Levels: a smaller number is more important. The viewer shows levels 1 to 32;
// modules may use any level in that range, these are the common ones.
enum : int {
    KS_LOG_ERROR = 1,    // an operation failed
    KS_LOG_WARNING = 2,  // something unexpected that the code worked around
    KS_LOG_INFO = 3,     // a notable step (a file opened, a transfer started)
    KS_LOG_DEBUG = 4,    // detail for whoever chases a fault
    KS_LOG_TRACE = 5     // every frame, every record
};

// printf-style. Standard error receives the message when the environment
// variable KS_LOG_LEVEL is a number n >= level (unset: nothing on standard error).
// The record for the viewer is dropped when the queue is full (4,096 waiting) or
// when no viewer listens; a later message connects again once a second at most.
void KSLogMessage(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Waits up to timeoutMs for every record queued so far to be sent (or dropped).
// True when the queue drained in time. Programs need not call it: at exit the
// sender drains for up to a second and sends the closing record.
bool KSLogFlush(int timeoutMs);

// Records dropped since start because the queue was full or no viewer listened.
unsigned long long KSLogDroppedCount();
