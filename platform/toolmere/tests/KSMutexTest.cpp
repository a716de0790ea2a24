// Named mutexes exclude other threads and other processes.
#include "toolmere/KSMutex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Exercises CKSMutex between a forked child and its parent, between threads, and within one
// thread. Contenders construct their own CKSMutex from a shared name, so any exclusion comes from
// the name and not from a shared object. The fork tests learn the child's result through its exit
// status or a pipe, because the child's memory is a separate copy.
CString UniqueName(const char* what)
{
    CString name;
    name.Format("KS test/%s %d", what, static_cast<int>(::getpid()));  // "/" must not reach the file system
    return name;
}

// Read-modify-write of a counter file, which loses increments unless serialised.
void IncrementUnderLock(const CString& name, const std::string& counterFile, int times)
{
    CKSMutex mutex(name);
    for (int i = 0; i < times; ++i) {
        CSingleLock* lock = mutex.Lock();
        ASSERT_NE(lock, nullptr);
        int value = 0;
        std::ifstream(counterFile) >> value;
        // The temporary stream closes at the end of this statement, so the new value is in the
        // file before Unlock lets the next holder read it.
        std::ofstream(counterFile, std::ios::trunc) << value + 1;
        mutex.Unlock();
    }
}

bool AnotherThreadLocks(const CString& name, DWORD timeout)
{
    bool gotIt = false;
    // Joining before the return keeps the captured references valid and makes gotIt final when it
    // is read.
    std::thread([&] {
        CKSMutex theirs(name);
        gotIt = theirs.Lock(timeout) != nullptr;
        if (gotIt)
            theirs.Unlock();
    }).join();
    return gotIt;
}

}  // namespace

TEST(KSMutex, ExcludesAnotherProcess)
{
    // Built before the fork: the name contains the process id, so a child building its own would
    // get a different mutex.
    const CString name = UniqueName("counter");
    const std::string counter = (std::filesystem::temp_directory_path() / ("kscount." + std::to_string(::getpid()))).string();
    std::ofstream(counter) << 0;
    constexpr int kTimes = 150;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child ends with _exit so that it never returns into the test runner and runs the
        // remaining tests a second time.
        IncrementUnderLock(name, counter, kTimes);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    IncrementUnderLock(name, counter, kTimes);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int value = 0;
    std::ifstream(counter) >> value;
    // Two processes add 150 each, giving 300; an increment lost to overlap would leave less.
    EXPECT_EQ(value, 2 * kTimes);
    std::filesystem::remove(counter);
}

TEST(KSMutex, TimesOutWhileAnotherProcessHoldsIt)
{
    const CString name = UniqueName("held");
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CKSMutex mutex(name);
        char c = mutex.Lock() ? 'L' : 'F';
        (void)!::write(toParent[1], &c, 1);
        (void)!::read(toChild[0], &c, 1);  // hold until told
        mutex.Unlock();
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child reports its lock, so the 50 ms attempt below surely meets a held
    // mutex.
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    ASSERT_EQ(c, 'L');
    CKSMutex mutex(name);
    EXPECT_EQ(mutex.Lock(50), nullptr);
    (void)!::write(toChild[1], "x", 1);
    EXPECT_NE(mutex.Lock(5000), nullptr);
    mutex.Unlock();
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);
}

TEST(KSMutex, SameThreadMayLockAgainOtherThreadsWait)
{
    const CString name = UniqueName("threads");
    CKSMutex mine(name);
    ASSERT_NE(mine.Lock(), nullptr);
    // The owner gets in again even with a zero timeout, and each Lock needs its own Unlock: two
    // succeed below and the third returns false.
    ASSERT_NE(mine.Lock(0), nullptr);
    EXPECT_FALSE(AnotherThreadLocks(name, 30));
    EXPECT_TRUE(mine.Unlock());
    EXPECT_TRUE(mine.Unlock());
    EXPECT_FALSE(mine.Unlock());
    EXPECT_TRUE(AnotherThreadLocks(name, 1000));
}
