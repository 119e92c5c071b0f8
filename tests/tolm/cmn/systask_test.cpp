/*
 * Checks the task list behind SYNCTASK_add, SYNCTASK_remove and SYNCTASK_run against a virtual
 * clock, so due times can be tested tick by tick. A test adds recording tasks, moves time with
 * runticks and then calls SYNCTASK_run, which runs whatever is due; moving the clock alone runs
 * nothing. The runs land in two shared vectors, and these and the task list outlast a single test,
 * so a test resets them at its start and its end.
 */
#include "tolm/cmn/systask.h"

#include <vector>

#include "tests/tolm/pc/timerfixture.h"

namespace {

using SyncTask = VirtualTimer;

std::vector<int> ran;  // task number per run
// Pairs with ran by index, since task pushes to both in the same run.
std::vector<int32_t> lateness;

// A separate function per N, because the list tells tasks apart by function. With a nonzero
// argument the result is bit N, so task<1> gives 2 and task<2> gives 4 and both can be read from
// one combined result.
template <int N>
int32_t task(int32_t argument, int32_t late) {
    ran.push_back(N);
    lateness.push_back(late);
    return argument == 0 ? 0 : (1 << N);
}

template <int... N>
void removeall(std::integer_sequence<int, N...>) {
    (SYNCTASK_remove(task<N>), ...);
}

void reset() {
    // Covers task<0> to task<16>; waitinside is not among them, so its test removes it itself.
    removeall(std::make_integer_sequence<int, 17>{});
    ran.clear();
    lateness.clear();
}

TEST_F(SyncTask, PeriodZeroRunsOnceEveryTick) {
    reset();
    TIMER_init(100);
    SYNCTASK_add(task<0>, 0, 0);
    for (int tick = 0; tick < 5; ++tick) {
        runticks(1);
        for (int i = 0; i < 10; ++i) SYNCTASK_run(0);
    }
    EXPECT_EQ(ran.size(), 5u);
    reset();
}

TEST_F(SyncTask, DelayPeriodAndTheirResults) {
    reset();
    TIMER_init(100);
    SYNCTASK_add(task<1>, 3, 2);  // first at +2, then every 3
    SYNCTASK_add(task<2>, 1, 0);
    std::vector<int> onesAt;
    for (int tick = 1; tick <= 9; ++tick) {
        runticks(1);
        const int32_t result = SYNCTASK_run(1);
        if (result & 2) onesAt.push_back(tick);
        EXPECT_TRUE(result & 4) << tick;
    }
    EXPECT_EQ(onesAt, (std::vector<int>{2, 5, 8}));
    EXPECT_EQ(SYNCTASK_run(1), 0);  // nothing more in this tick
    reset();
}

TEST_F(SyncTask, MissedRunsAreDroppedAndLatenessPassed) {
    reset();
    TIMER_init(100);
    // Due at tick 1 but first run at tick 5, so the lateness is 4 and the next due tick is 5 + 2 =
    // 7.
    SYNCTASK_add(task<3>, 2, 1);
    runticks(5);  // nobody runs the tasks for 5 ticks
    SYNCTASK_run(0);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(lateness[0], 4);
    runticks(1);
    SYNCTASK_run(0);
    EXPECT_EQ(ran.size(), 1u);  // next due 2 ticks after the late run, not before
    runticks(1);
    SYNCTASK_run(0);
    EXPECT_EQ(ran.size(), 2u);
    EXPECT_EQ(lateness[1], 0);
    reset();
}

TEST_F(SyncTask, AddingAgainReplacesAndTheSeventeenthIsRefused) {
    reset();
    TIMER_init(100);
    // If this due time survived the second add, nothing would run at tick 1.
    SYNCTASK_add(task<0>, 1, 100);
    SYNCTASK_add(task<0>, 0, 0);  // same function: new period and due, same slot
    runticks(1);
    SYNCTASK_run(0);
    EXPECT_EQ(ran, (std::vector<int>{0}));
    SYNCTASK_add(task<1>, 0, 0);
    SYNCTASK_add(task<2>, 0, 0);
    SYNCTASK_add(task<3>, 0, 0);
    SYNCTASK_add(task<4>, 0, 0);
    SYNCTASK_add(task<5>, 0, 0);
    SYNCTASK_add(task<6>, 0, 0);
    SYNCTASK_add(task<7>, 0, 0);
    SYNCTASK_add(task<8>, 0, 0);
    SYNCTASK_add(task<9>, 0, 0);
    SYNCTASK_add(task<10>, 0, 0);
    SYNCTASK_add(task<11>, 0, 0);
    SYNCTASK_add(task<12>, 0, 0);
    SYNCTASK_add(task<13>, 0, 0);
    SYNCTASK_add(task<14>, 0, 0);
    SYNCTASK_add(task<15>, 0, 0);
    EXPECT_TRUE(reports().empty());
    SYNCTASK_add(task<15>, 0, 0);
    EXPECT_TRUE(reports().empty());
    SYNCTASK_add(task<16>, 0, 0);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], "SYNCTASK_add - LIST FULL\n");
    ran.clear();
    runticks(1);
    SYNCTASK_run(0);
    EXPECT_EQ(ran.size(), 16u);  // slot order
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ran[i], i);
    // A freed slot takes the next task.
    SYNCTASK_remove(task<7>);
    // Slot 7 is the free one, so task<16> runs eighth and shows up in ran[7].
    SYNCTASK_add(task<16>, 0, 0);
    EXPECT_EQ(reports().size(), 1u);
    ran.clear();
    runticks(1);
    SYNCTASK_run(0);
    EXPECT_EQ(ran[7], 16);
    reset();
}

int32_t waitinside(int32_t, int32_t);
int nested = 0;
int32_t waitinside(int32_t, int32_t) {
    ++nested;
    // A task that waits runs the other tasks, but is not entered again itself.
    for (int i = 0; i < 3; ++i) {
        virtualtimer::nexttick();
        SYNCTASK_run(0);
    }
    return 0;
}

TEST_F(SyncTask, ATaskThatWaitsIsNotReentered) {
    reset();
    nested = 0;
    TIMER_init(100);
    SYNCTASK_add(waitinside, 0, 0);
    SYNCTASK_add(task<5>, 0, 0);
    runticks(1);
    SYNCTASK_run(0);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(ran.size(), 4u);  // three passes inside the wait, one after it
    SYNCTASK_remove(waitinside);
    reset();
}

}  // namespace
