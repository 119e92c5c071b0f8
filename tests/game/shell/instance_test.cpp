/*
 * Checks the named lock that keeps the program to one instance, and the named event that asks a
 * running one to end. The first test takes the lock through the APP_ calls and then directly; the
 * second signals the event and watches the request flag.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "game/shell/instance.h"
#include "platform/system/instance.h"
#include "platform/system/namedevent.h"
#include "tests/support/waituntil.h"

namespace {

// The process id keeps test runs going on at the same time from sharing a lock or an event.
std::string unique(const char* stem) { return std::string(stem) + std::to_string(getpid()); }

TEST(PrimaryMutex, HeldDroppedAndFoundHeldElsewhere) {
    const std::string name = unique("primary-test-");
    EXPECT_EQ(APP_IsOtherInstanceRunning(name.c_str()), 0);
    ASSERT_EQ(APP_CreatePrimaryMutex(name.c_str()), 1);
    EXPECT_EQ(APP_CreatePrimaryMutex(name.c_str()), 0);      // already there, as a second creation finds it
    EXPECT_EQ(APP_IsOtherInstanceRunning(name.c_str()), 0);  // held by this process
    EXPECT_EQ(APP_DropPrimaryMutex(name.c_str()), 1);
    // Dropping a mutex that is no longer held also succeeds.
    EXPECT_EQ(APP_DropPrimaryMutex(name.c_str()), 1);
    // Someone else holds it.
    ASSERT_EQ(instance_lock(name.c_str()), 1);
    EXPECT_EQ(APP_IsOtherInstanceRunning(name.c_str()), 1);
    EXPECT_EQ(APP_CreatePrimaryMutex(name.c_str()), 0);
    instance_unlock(name.c_str());
    EXPECT_EQ(APP_IsOtherInstanceRunning(name.c_str()), 0);
    EXPECT_EQ(instance_lock(name.c_str()), 1) << "the probe must give the mutex back";
    instance_unlock(name.c_str());
}

TEST(ShutdownMonitor, TheSignalOnlySetsTheRequestFlag) {
    const std::string name = unique("shutdown-test-");
    ASSERT_EQ(APP_ShutdownRequested(), 0);
    ASSERT_EQ(APP_StartShutdownMonitor(name.c_str()), 1);
    EXPECT_EQ(APP_ShutdownRequested(), 0);
    ASSERT_EQ(named_event_signal(name.c_str()), 1);
    // The request may arrive some time after the signal, so the flag is polled for.
    EXPECT_TRUE(wait_until([] { return APP_ShutdownRequested() == 1; }));
    std::remove(user_runtime_file(name.c_str(), ".event").c_str());
}

}  // namespace
