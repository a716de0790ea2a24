// Critical sections are re-entrant; events time out and wake waiters.
#include "afx/afx.h"

#include <gtest/gtest.h>

#include <thread>

// Checks the locks from two sides: what the owning thread may do again, and what another thread
// sees meanwhile. Short-lived threads play the other side and are joined before their result is
// read, so the shared flag needs no lock.
TEST(Sync, CriticalSectionIsReentrantAndExcludesOtherThreads)
{
    CCriticalSection cs;
    CSingleLock outer(&cs, TRUE);
    CSingleLock inner(&cs, TRUE);
    EXPECT_TRUE(inner.IsLocked());
    BOOL otherGotIt = TRUE;
    // The section is still held twice here, so this attempt must give up after 20 milliseconds.
    std::thread([&] { otherGotIt = cs.Lock(20); }).join();
    EXPECT_FALSE(otherGotIt);
    inner.Unlock();
    outer.Unlock();
    // Both levels are released by now. The thread that takes the section also unlocks it, because
    // ownership belongs to the thread.
    std::thread([&] {
        otherGotIt = cs.Lock(1000);
        cs.Unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST(Sync, EventResetModes)
{
    CEvent autoReset;
    EXPECT_FALSE(autoReset.Lock(10));
    autoReset.SetEvent();
    EXPECT_TRUE(autoReset.Lock(0));
    EXPECT_FALSE(autoReset.Lock(0));  // one waiter took it

    // The arguments mean not set at first, and manual reset.
    CEvent manual(FALSE, TRUE);
    std::thread setter([&] { manual.SetEvent(); });
    EXPECT_TRUE(manual.Lock(INFINITE));
    setter.join();
    EXPECT_TRUE(manual.Lock(0));  // stays set until reset
    manual.ResetEvent();
    EXPECT_FALSE(manual.Lock(0));
}
