// Worker threads: prompt stops, even mid-pause, and one thread per object.
#include "toolmere/WinThreadPlus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Runs a counting worker on CWinThreadPlus to check its start, stop and restart. Run repeats one
// cycle of work followed by a pause until it is told to terminate, and its atomic counters let the
// test thread watch cycles, entries into Run and overlap. Tests poll those counters through
// WaitFor.
class CCountingThread : public CWinThreadPlus {
public:
    // Stopping here ends Run while this class's counters still exist; by the time the base
    // destructor runs they are gone.
    ~CCountingThread() override { StopThread(); }
    std::atomic<int> m_cycles{0};
    std::atomic<int> m_runs{0};
    std::atomic<int> m_inside{0};
    std::atomic<int> m_mostInside{0};

protected:
    void Run() override
    {
        ++m_runs;
        int now = ++m_inside;
        if (now > m_mostInside)
            m_mostInside = now;
        while (!ShouldTerminate()) {
            CSingleLock* lock = NotifyWorking();
            ++m_cycles;
            NotifyFinishedWork(lock);
            ThreadSleepAfterWork();
        }
        --m_inside;
    }
};

// Polls every millisecond and gives up after 10 seconds, so a thread that never starts fails the
// test and does not hang it.
bool WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

TEST(WinThreadPlus, StopWakesAPausingThreadAtOnce)
{
    CCountingThread thread;
    thread.SetPause(10000);
    ASSERT_TRUE(thread.StartThread(1));
    ASSERT_TRUE(WaitFor([&] { return thread.m_cycles >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // well inside the 10 s pause
    const auto start = Clock::now();
    EXPECT_TRUE(thread.StopThread());
    const auto took = Clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    EXPECT_FALSE(thread.IsRunning());
    // The woken thread sees the stop request before starting a second cycle, so the count stays at
    // 1.
    EXPECT_EQ(thread.m_cycles, 1);
}

TEST(WinThreadPlus, SecondStartKeepsOneThreadAndRestartMakesANewOne)
{
    CCountingThread thread;
    thread.SetPause(5);
    ASSERT_TRUE(thread.StartThread(1));
    ASSERT_TRUE(thread.StartThread(1));
    ASSERT_TRUE(WaitFor([&] { return thread.m_cycles >= 3; }));
    EXPECT_EQ(thread.m_runs, 1);
    ASSERT_TRUE(thread.RestartThread());
    ASSERT_TRUE(WaitFor([&] { return thread.m_runs == 2; }));
    // A peak of 1 shows that the old Run had left before the restarted one entered.
    EXPECT_EQ(thread.m_mostInside, 1);
    thread.StopThread();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.StopThread());  // stopping a stopped thread is harmless
}
