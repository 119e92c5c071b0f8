/*
 * Tests the named events and instance locks that processes of one user share through files in the
 * runtime directory. An event must be opened before a signal can reach it, and the signal's result
 * says whether anyone has it open. A lock is held until instance_unlock, and a second attempt
 * meanwhile gets 0.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "platform/system/instance.h"
#include "platform/system/namedevent.h"

namespace {

// The process id keeps test runs going on at the same time from sharing a file.
std::string unique(const char* stem) { return std::string(stem) + std::to_string(getpid()); }

TEST(NamedEvent, ASignalReachesTheWaiterAndIsLostWithoutOne) {
    const std::string name = unique("event-test-");
    EXPECT_EQ(named_event_signal(name.c_str()), 0);  // nobody waits yet
    const int fd = named_event_open(name.c_str());
    ASSERT_GE(fd, 0);
    std::atomic<int> woke{-1};
    // The signal may come before this thread reaches its wait; either order works, because the
    // open event keeps the signal.
    std::thread waiter([&] { woke = named_event_wait(fd); });
    EXPECT_EQ(named_event_signal(name.c_str()), 1);
    waiter.join();
    EXPECT_EQ(woke.load(), 1);
    // A signal sent before the wait is kept for it.
    EXPECT_EQ(named_event_signal(name.c_str()), 1);
    EXPECT_EQ(named_event_wait(fd), 1);
    named_event_close(fd);
    EXPECT_EQ(named_event_signal(name.c_str()), 0);
    std::remove(user_runtime_file(name.c_str(), ".event").c_str());
}

TEST(NamedEvent, SomethingElseInItsPlaceIsRefused) {
    const std::string name = unique("event-plain-");
    const std::string path = user_runtime_file(name.c_str(), ".event");
    ASSERT_FALSE(path.empty());
    { std::ofstream(path) << "x"; }
    EXPECT_EQ(named_event_open(name.c_str()), -1);
    EXPECT_EQ(named_event_signal(name.c_str()), 0);
    std::remove(path.c_str());
    const std::string link = user_runtime_file((name + "l").c_str(), ".event");
    // /dev/null accepts any write, so a signal that merely followed the link and wrote would seem
    // to succeed.
    ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
    EXPECT_EQ(named_event_open((name + "l").c_str()), -1);
    EXPECT_EQ(named_event_signal((name + "l").c_str()), 0);
    std::remove(link.c_str());
}

TEST(InstanceLock, UnlockGivesTheLockBack) {
    const std::string name = unique("unlock-test-");
    EXPECT_EQ(instance_unlock(name.c_str()), 0);
    ASSERT_EQ(instance_lock(name.c_str()), 1);
    EXPECT_EQ(instance_lock(name.c_str()), 0);
    EXPECT_EQ(instance_unlock(name.c_str()), 1);
    // Locking again proves that the unlock really released it.
    EXPECT_EQ(instance_lock(name.c_str()), 1);
    EXPECT_EQ(instance_unlock(name.c_str()), 1);
    // The slash in the name becomes an underscore, so the file stays directly inside the runtime
    // directory.
    EXPECT_EQ(user_runtime_file("a/b", ".lock").substr(std::string(user_runtime_dir()).size()), "/a_b.lock");
}

}  // namespace
