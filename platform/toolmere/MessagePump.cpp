// The process-wide message pump hook.
#include "MessagePump.h"

#include <mutex>

namespace {
std::mutex g_pumpMutex;
std::function<void()> g_pump;
}  // namespace

void ProcessWindowMessages()
{
    std::function<void()> pump;
    {
        std::lock_guard<std::mutex> guard(g_pumpMutex);
        pump = g_pump;
    }
    // Called outside the lock: a pump may run code that installs another pump.
    if (pump)
        pump();
}

std::function<void()> SetProcessWindowMessagesHook(std::function<void()> pump)
{
    std::lock_guard<std::mutex> guard(g_pumpMutex);
    std::swap(g_pump, pump);
    return pump;
}
