/*
 * Checks a timer that runs registered callbacks on a secondary thread. The callbacks only raise
 * atomic counters, and tickuntil() signals the timer repeatedly until a counter reaches its
 * target. The timer and the counters outlive a single test, so targets are set relative to the
 * current count and each test removes the callbacks it registered.
 */
#include "tolm/pc/lowtimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> threadsSeen{0};
std::atomic<int> calls[10];
std::atomic<int> lastThread{0};

template <int N>
void callback() {
    thread_local const int mine = ++threadsSeen;  // one number per thread that calls
    lastThread = mine;
    ++calls[N];
}

// Wakes the thread for one tick and waits (bounded) until callback N has run once more.
void tickuntil(int n, int expected) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (calls[n].load() < expected) {
        LOWTIMER_signal();
        // A failed ASSERT returns from this helper only; the calling test goes on with the failure
        // recorded.
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << "callback " << n << " never ran";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(LowTimer, CallbacksRunOnTheSecondaryThreadUntilTheLastIsRemoved) {
    LOWTIMER_add(callback<0>);
    LOWTIMER_add(callback<0>);  // not twice
    LOWTIMER_add(callback<1>);
    tickuntil(0, calls[0].load() + 1);
    tickuntil(1, calls[1].load() + 1);
    const int first = lastThread.load();
    // One removal is enough although the callback was added twice, since the second add took no
    // slot.
    LOWTIMER_remove(callback<0>);
    const int before = calls[0].load();
    // Three more runs of callback 1 give callback 0 time to show up if it were still registered.
    tickuntil(1, calls[1].load() + 3);
    EXPECT_EQ(calls[0].load(), before);

    LOWTIMER_remove(callback<1>);  // the last one: the thread ends
    LOWTIMER_add(callback<2>);     // and a new one starts
    tickuntil(2, calls[2].load() + 1);
    EXPECT_NE(lastThread.load(), first);
    LOWTIMER_remove(callback<2>);
    LOWTIMER_stop();  // stopping a stopped timer does nothing
}

TEST(LowTimer, EightSlotsAtMost) {
    LOWTIMER_add(callback<0>);
    LOWTIMER_add(callback<1>);
    LOWTIMER_add(callback<2>);
    LOWTIMER_add(callback<3>);
    LOWTIMER_add(callback<4>);
    LOWTIMER_add(callback<5>);
    LOWTIMER_add(callback<6>);
    LOWTIMER_add(callback<7>);
    LOWTIMER_add(callback<8>);  // ignored
    const int before8 = calls[8].load();
    tickuntil(7, calls[7].load() + 2);
    EXPECT_EQ(calls[8].load(), before8);
    // Callback 8 is not in this list because it never got a slot.
    for (auto c : {callback<0>, callback<1>, callback<2>, callback<3>, callback<4>, callback<5>, callback<6>})
        LOWTIMER_remove(c);
    tickuntil(7, calls[7].load() + 1);
    LOWTIMER_remove(callback<7>);
}

std::atomic<int> selfremovals{0};
void removesitself() {
    ++selfremovals;
    // This runs on the timer's own thread, so the removal must not wait for that thread to end: it
    // would wait for itself.
    LOWTIMER_remove(removesitself);  // the last callback stops its own thread
}

TEST(LowTimer, ACallbackMayRemoveItselfAndStopItsThread) {
    selfremovals = 0;
    const int before = calls[9].load();
    LOWTIMER_add(removesitself);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (selfremovals.load() == 0) {
        LOWTIMER_signal();
        ASSERT_LT(std::chrono::steady_clock::now(), limit);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Further signals must find nothing to run, which keeps the count at exactly 1.
    for (int i = 0; i < 5; ++i) {
        LOWTIMER_signal();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(selfremovals.load(), 1);
    // Adding after such a stop has to start the timer again.
    LOWTIMER_add(callback<9>);
    tickuntil(9, before + 1);
    LOWTIMER_remove(callback<9>);
}

}  // namespace
