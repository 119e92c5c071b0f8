/*
 * Exercises locks, events, thread records and small system calls, mostly with real threads. The
 * usual pattern is to start a thread that blocks on an event, signal it from the test thread, and
 * join or wait before reading what the thread wrote. Events from EVENT_create are used up by one
 * successful wait, while those from SIGNAL_create stay set until reset. Several thread tests share
 * worker, g_ran and g_go, so each must store a fresh event in g_go before it starts worker.
 */
#include "tolm/pc/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tolm/pc/inittmr.h"

namespace {

constexpr uint32_t kLong = 10000;  // generous bound for anything that should happen at once

TEST(Lock, PoolReusesRecordsAndLocksAreReentrant) {
    LOCK_Record* a = LOCK_create();
    ASSERT_NE(a, nullptr);
    LOCK_enter(a);
    // The same thread enters twice, which would block forever on a lock that is not reentrant;
    // each enter is paired with a leave.
    LOCK_enter(a);
    LOCK_leave(a);
    LOCK_leave(a);
    LOCK_destroy(a);
    EXPECT_EQ(LOCK_create(), a);  // the freed record goes to the front of the pool
    // The create above handed out the same record again, so this ends its second use.
    LOCK_destroy(a);
    LOCK_destroy(nullptr);
    // Many locks at once: the pool refills a page at a time.
    std::vector<LOCK_Record*> many;
    for (int i = 0; i < 1000; i++) many.push_back(LOCK_create());
    for (LOCK_Record* l : many) ASSERT_NE(l, nullptr);
    for (LOCK_Record* l : many) LOCK_destroy(l);
    EXPECT_NE(SYS_applock, nullptr);
}

TEST(Lock, ExcludesOtherThreads) {
    LOCK_Record* lock = SYS_lockcreate();
    int counter = 0;
    std::vector<std::thread> ts;
    for (int t = 0; t < 4; t++)
        ts.emplace_back([&] {
            for (int i = 0; i < 10000; i++) {
                SYS_lockenter(lock);
                // A plain int on purpose: only the lock prevents lost updates, so 4 threads of
                // 10000 rounds must give exactly 40000.
                counter++;
                SYS_lockleave(lock);
            }
        });
    for (auto& t : ts) t.join();
    EXPECT_EQ(counter, 40000);
    SYS_lockdestroy(lock);
}

TEST(Event, AutoResetReleasesOneWaitManualStaysSet) {
    SYS_Handle e = EVENT_create();
    SYS_Handle s = SIGNAL_create();
    EXPECT_EQ(EVENT_poll(e), 0);
    EVENT_set(e);
    EXPECT_EQ(EVENT_poll(e), 1);
    EXPECT_EQ(EVENT_poll(e), 0);  // taken by the first wait
    SIGNAL_set(s);
    EXPECT_EQ(EVENT_poll(s), 1);
    EXPECT_EQ(EVENT_poll(s), 1);
    SIGNAL_reset(s);
    EXPECT_EQ(EVENT_poll(s), 0);
    EXPECT_EQ(EVENT_waitticks(s, 1), 0);  // times out
    EVENT_close(e);
    EVENT_close(s);
}

TEST(Event, WaitAnyGivesTheSignalledHandle) {
    SYS_Handle hs[3] = {EVENT_create(), EVENT_create(), SIGNAL_create()};
    // With a bound of 0 this is a poll, and null means that nothing was signalled.
    EXPECT_EQ(EVENT_waitany(3, hs, 0), nullptr);
    std::thread t([&] { EVENT_set(hs[1]); });
    // The successful wait also resets hs[1], which is why the poll after the join finds nothing.
    EXPECT_EQ(EVENT_waitany(3, hs, kLong), hs[1]);
    t.join();
    EXPECT_EQ(EVENT_waitany(3, hs, 0), nullptr);
    SIGNAL_set(hs[2]);
    EVENT_set(hs[0]);
    // This wait uses up hs[0], which leaves the manual hs[2] as the only one set for the next
    // call.
    EXPECT_EQ(SYS_eventwaitany(3, hs), hs[0]);  // the lowest signalled one first
    EXPECT_EQ(EVENT_waitanyforever(3, hs), hs[2]);
    EXPECT_EQ(EVENT_waitany(0, hs, 0), nullptr);  // a bad count is a failure
    for (SYS_Handle h : hs) EVENT_close(h);
}

// A set wakes only threads waiting on that object: one that comes before the wait is
// kept for it, one that comes while it waits releases it. Both orders, many times.
TEST(Event, SetReleasesAWaitThatCameBeforeOrAfterIt) {
    SYS_Handle e = EVENT_create();
    SYS_Handle other = SIGNAL_create();
    SIGNAL_set(other);  // nobody waits on this one
    for (int i = 0; i < 200; i++) {
        std::atomic<int> woken{0};
        std::thread waiter([&] {
            EVENT_wait(e);
            woken++;
        });
        // Odd rounds pause for 0 to 300 microseconds (i = 13 gives 50 x 6), which gives the waiter
        // time to block first; even rounds set the event at once, often before the wait begins.
        if (i % 2) std::this_thread::sleep_for(std::chrono::microseconds(50 * (i % 7)));
        EVENT_set(e);
        waiter.join();
        EXPECT_EQ(woken, 1);
        EXPECT_EQ(EVENT_poll(e), 0);  // the wait took the signal
    }
    EXPECT_EQ(EVENT_poll(other), 1);
    EVENT_close(e);
    EVENT_close(other);
}

TEST(Event, PulseReleasesOnlyThoseWaiting) {
    SYS_Handle manual = SIGNAL_create();
    SYS_Handle ready = SIGNAL_create();
    std::atomic<int> woken{0};
    std::vector<std::thread> ts;
    for (int i = 0; i < 3; i++)
        ts.emplace_back([&] {
            SIGNAL_wait(manual);
            woken++;
        });
    // Pulse until all three have been released; each pulse frees whoever waits at that moment.
    for (int i = 0; i < 100000 && woken < 3; i++) {
        // A pulse sent before a thread has reached its wait is lost on it, so a single pulse would
        // not be enough.
        SIGNAL_pulse(manual);
        std::this_thread::yield();
    }
    for (auto& t : ts) t.join();
    EXPECT_EQ(woken, 3);
    EXPECT_EQ(EVENT_poll(manual), 0);  // a pulse leaves the event unsignalled
    SIGNAL_pulse(manual);              // nobody waits: nothing is kept
    EXPECT_EQ(EVENT_poll(manual), 0);
    EVENT_setclose(ready);
    EVENT_close(manual);
}

TEST(Event, AutoPulseReleasesOneWaiter) {
    SYS_Handle e = EVENT_create();
    SYS_Handle done = SIGNAL_create();
    std::atomic<int> woken{0};
    std::thread a([&] {
        EVENT_wait(e);
        woken++;
        SIGNAL_set(done);
    });
    while (woken == 0) {
        SIGNAL_pulse(e);
        // The pulse may have come before the thread was waiting, so a short wait on done decides
        // whether to try again. As done is a manual event, it stays set once the thread got
        // through.
        if (EVENT_waitany(1, &done, 1)) break;
    }
    a.join();
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(EVENT_poll(e), 0);
    EVENT_close(e);
    EVENT_close(done);
}

std::atomic<int> g_ran{0};
SYS_Handle g_go = nullptr;

// Counts its start and then blocks, so a test can look at the record of a thread that is surely
// still running until g_go is set.
void worker() {
    g_ran++;
    EVENT_wait(g_go);
}

TEST(Thread, CreateRegistersAndEndsWhenTheEntryReturns) {
    g_ran = 0;
    g_go = SIGNAL_create();
    THREAD_Record r{};
    ASSERT_NE(THREAD_create(worker, 0x4000, THREAD_HIGHEST, &r), nullptr);
    EXPECT_EQ(r.stacksize, 0x4000u);
    EXPECT_EQ(r.reserved, 0u);
    // The position is the thread's place in the table; it is -1 when the table had no room, as the
    // full-table test checks.
    EXPECT_GE(r.position, 0);
    EXPECT_NE(r.serial, 0u);
    EXPECT_NE(THREAD_entry(&r), nullptr);
    EXPECT_EQ(THREAD_isdone(&r), 0);
    EXPECT_EQ(THREAD_getpriority(&r), THREAD_HIGHEST);
    EXPECT_EQ(THREAD_iscurrent(&r), 0);
    // The worker still blocks on g_go, so this bounded wait has to time out.
    EXPECT_EQ(THREAD_wait(&r, 1), 0);
    SIGNAL_set(g_go);
    // The thread may still be on its way out here, so the test relies on 0 meaning no time limit,
    // unlike in EVENT_waitany, where 0 returns at once.
    EXPECT_EQ(THREAD_wait(&r, 0), 1);
    EXPECT_EQ(THREAD_isdone(&r), 1);
    EXPECT_EQ(THREAD_entry(&r), nullptr);
    EXPECT_EQ(g_ran, 1);
    EVENT_close(g_go);
}

TEST(Thread, ArgumentPriorityAndCurrentThread) {
    // The thread fills this in and the test reads it only after THREAD_wait, so no lock is needed.
    // Both the probe and the record live on this stack and must outlast the thread.
    struct Probe {
        int current_self, current_main, current_any;
        int32_t priority;
        THREAD_Record* record;
    } probe{};
    THREAD_Record r{};
    probe.record = &r;
    SYS_threadcreatearg(
        [](void* p) {
            auto* pr = static_cast<Probe*>(p);
            pr->current_self = THREAD_iscurrent(pr->record);
            pr->current_main = THREAD_iscurrent(nullptr);
            pr->current_any = THREAD_iscurrent(THREAD_SELF);
            THREAD_setpriority(THREAD_SELF, 7);  // not on the scale: normal
            pr->priority = THREAD_getpriority(THREAD_SELF);
        },
        &probe, 0, THREAD_IDLE, &r);
    EXPECT_EQ(THREAD_wait(&r, 0), 1);
    EXPECT_EQ(probe.current_self, 1);
    EXPECT_EQ(probe.current_main, 0);
    EXPECT_EQ(probe.current_any, 1);
    // The thread was created at THREAD_IDLE, so reading normal shows that 7 was mapped to it and
    // not just ignored.
    EXPECT_EQ(probe.priority, THREAD_NORMAL);
    EXPECT_EQ(THREAD_iscurrent(nullptr), 1);  // the tests run on the thread that set the system up
    THREAD_setpriority(nullptr, THREAD_ABOVENORMAL);
    EXPECT_EQ(THREAD_getpriority(nullptr), THREAD_ABOVENORMAL);
    // Put back because the later tests run on this same thread.
    THREAD_setpriority(nullptr, THREAD_NORMAL);
}

TEST(Thread, ExitAndSelfKillReleaseTheEntry) {
    THREAD_Record a{}, b{};
    THREAD_create([] { SYS_threadexit(); }, 0, 0, &a);
    THREAD_create([] { THREAD_kill(THREAD_SELF); }, 0, 0, &b);
    EXPECT_EQ(THREAD_wait(&a, 0), 1);
    EXPECT_EQ(THREAD_wait(&b, 0), 1);
    EXPECT_EQ(THREAD_isdone(&a), 1);
    EXPECT_EQ(THREAD_isdone(&b), 1);
}

TEST(Thread, KillOfAnotherThreadIsARequest) {
    // Static because the entry is a plain function pointer, so its lambda cannot capture a local.
    static SYS_Handle left;
    left = SIGNAL_create();
    THREAD_Record r{};
    THREAD_create(
        [] {
            while (!THREAD_killrequested()) THREAD_sleep(kLong);  // the request ends the sleep
            SIGNAL_set(left);
        },
        0, 0, &r);
    // The request may arrive before the loop's first check or during the sleep; the thread has to
    // leave in both cases.
    THREAD_kill(&r);
    EXPECT_EQ(THREAD_isdone(&r), 1);  // the entry is released at once
    // THREAD_isdone speaks of the table entry, not of the running code, so the test waits for the
    // thread's own signal before closing the event.
    EXPECT_EQ(EVENT_waitany(1, &left, kLong), left);
    EVENT_close(left);
}

TEST(Thread, ForgetAndSerials) {
    g_go = SIGNAL_create();
    THREAD_Record a{}, b{};
    THREAD_create(worker, 0, 0, &a);
    // The worker is still blocked on g_go at this point; only its table entry is given up.
    THREAD_forget(&a);
    EXPECT_EQ(THREAD_isdone(&a), 1);
    THREAD_create(worker, 0, 0, &b);
    EXPECT_EQ(b.position, a.position);  // the released entry is taken again, under a new serial
    // Both records now name the same position, and the differing serial is what keeps a reported
    // as done while b runs there.
    EXPECT_GT(b.serial, a.serial);
    EXPECT_EQ(THREAD_isdone(&a), 1);
    EXPECT_EQ(THREAD_isdone(&b), 0);
    SIGNAL_set(g_go);
    EXPECT_EQ(THREAD_wait(&b, 0), 1);
    EVENT_close(g_go);
    THREAD_Record none{};
    EXPECT_EQ(THREAD_wait(&none, 1), 0);  // no handle
    EXPECT_GE(THREAD_capacity(), 100);
}

TEST(Thread, FullTableStillRunsTheThread) {
    g_go = SIGNAL_create();
    std::vector<THREAD_Record> fill(THREAD_capacity());
    int registered = 0;
    // Fills the table with records that have no thread behind them. Some places may already be
    // taken, so the count is only checked to be above zero.
    for (auto& r : fill) registered += THREAD_register(&r, nullptr, 0);
    THREAD_Record r{};
    g_ran = 0;
    ASSERT_NE(THREAD_create(worker, 0, 0, &r), nullptr);
    EXPECT_EQ(r.position, -1);
    SIGNAL_set(g_go);
    EXPECT_EQ(THREAD_wait(&r, 0), 1);
    EXPECT_EQ(g_ran, 1);
    THREAD_forget(&r);  // the record alone held its handle
    EXPECT_EQ(r.handle, nullptr);
    // Gives the places back by position and serial, so that later tests find room in the table.
    for (auto& f : fill) THREAD_unregister(f.position, f.serial);
    EXPECT_GT(registered, 0);
    EVENT_close(g_go);
}

TEST(Event, TicksFollowTheRunningTimer) {
    uint32_t saved = TIMERHZ.load();
    TIMERHZ.store(0);
    EXPECT_EQ(THREAD_tickstoms(3), 30u);  // 100 Hz while no timer runs
    TIMERHZ.store(1000);
    EXPECT_EQ(THREAD_tickstoms(3), 3u);
    TIMERHZ.store(60);
    // 6 ticks x 1000 / 60 Hz is 100 ms.
    EXPECT_EQ(THREAD_tickstoms(6), 100u);
    // The rate is global, so the saved value goes back before anything else uses it.
    TIMERHZ.store(saved);
    EXPECT_EQ(SYS_ticks(), TIMER_ticks());
}

TEST(SystemLayer, Placeholders) {
    char buffer[64];
    EXPECT_EQ(SYS_notimplemented(buffer), 0);
    EXPECT_STREQ(buffer, "[    0] sorry, not implemented");
    EXPECT_EQ(SYS_notimplemented(nullptr), 0);
    EXPECT_EQ(SYS_returnone(), 1);
    SYS_setlasterror(42);
    EXPECT_EQ(SYS_getlasterror(), 42u);
    EXPECT_EQ(SYS_islockedbydriver(), 0);
    SYS_setlockedbydriver(1);
    EXPECT_EQ(SYS_islockedbydriver(), 1);
    SYS_setlockedbydriver(0);
    int32_t keys[3] = {3, -1, 7}, values[3] = {30, -10, 70};
    // Sorts by key in descending order and moves the values along: keys 3, -1, 7 become 7, 3, -1
    // and the values 70, 30, -10.
    SYS_sortkeyvalue(3, keys, values);
    EXPECT_EQ(keys[0], 7);
    EXPECT_EQ(values[2], -10);
    // Starting from -1 lets the 0 in size[2] prove that the call wrote it.
    int32_t size[3] = {-1, -1, -1};
    EXPECT_EQ(SYS_screensize(size), size[1]);
    EXPECT_EQ(size[2], 0);
}

}  // namespace
