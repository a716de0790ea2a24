// KSLogMessage: formatting, the standard error copy and the hand-over to the sender.
#include "KSLog.h"

#include "LogSender.h"
#include "registry/Registry.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <unistd.h>

namespace {

bool StderrAllows(int level)
{
    const char* setting = std::getenv("KS_LOG_LEVEL");
    if (!setting || !*setting)
        return false;
    char* end = nullptr;
    const long limit = std::strtol(setting, &end, 10);
    return end != setting && level <= limit;
}

void WriteToStderr(int level, const CString& message)
{
    CString line;
    line.Format("%s[%d] %d: %s\n", program_invocation_short_name, static_cast<int>(getpid()), level,
                message.GetString());
    // One write per line so that lines of several threads never interleave.
    (void)!write(STDERR_FILENO, line.GetString(), static_cast<size_t>(line.GetLength()));
}

// The registry sits below this library: its notes (a key left out of a file)
// reach the log once the library is loaded.
const bool s_registryLogs = [] {
    Registry::SetLogSink([](const char* line) { KSLogMessage(KS_LOG_WARNING, "Registry: %s", line); });
    return true;
}();

}  // namespace

void KSLogMessage(int level, const char* format, ...)
{
    const int savedErrno = errno;
    try {
        CString message;
        va_list args;
        va_start(args, format);
        message.FormatV(format ? format : "", args);
        va_end(args);
        if (StderrAllows(level))
            WriteToStderr(level, message);
        CLogSender::Instance().Post(level, std::move(message));
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
        // Logging never takes its caller down, whatever runs out.
    }
    errno = savedErrno;
}

bool KSLogFlush(int timeoutMs) { return CLogSender::Instance().Flush(timeoutMs); }

unsigned long long KSLogDroppedCount() { return CLogSender::Instance().Dropped(); }
