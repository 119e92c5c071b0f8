/*
 * Tests the periodic tick timer: its rate, catching up, holds, alarms, waits, tick hooks and
 * failure reports. Apart from the last test, they run on a virtual clock, so time passes in exact
 * milliseconds when a test or a sync task moves it, and the log of armed delays can be compared
 * number by number. The timer is one process-wide object: a test starts it with TIMER_init, moves
 * the clock, then reads the counters. Switches that make the virtual service fail are set back
 * before the test goes on or ends.
 */
#include "tolm/pc/inittmr.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/tolm/pc/timerfixture.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/cpu.h"

namespace {

using Timer = VirtualTimer;

// A rate of 0 selects the default of 100. The first tick fires at 9 ms, so moving on 1000 ms
// reaches 1009 and takes in the ticks at 19, 29 and so on to 1009: 100 more, 101 in all.
TEST_F(Timer, StartsAtOneHundredTicksASecond) {
    TIMER_init(0);
    EXPECT_EQ(TIMERHZ.load(), 100u);
    EXPECT_EQ(TIMER_ticks(), 1u);  // TIMER_init returns once the first tick has come
    const uint32_t before = virtualtimer::now();
    virtualtimer::advance(1000);
    EXPECT_EQ(TIMER_ticks(), 101u);
    EXPECT_EQ(virtualtimer::now() - before, 1000u);
    // Each tick is armed 1 ms ahead of its due time, 10 ms after the previous one.
    const auto arms = virtualtimer::arms();
    ASSERT_GE(arms.size(), 100u);
    EXPECT_EQ(arms[0].at, 0u);
    EXPECT_EQ(arms[0].delay, 9u);
    for (size_t i = 1; i < arms.size(); ++i) {
        EXPECT_EQ(arms[i].delay, 10u) << i;
        // Each tick arms the next one as it fires: arms[1] is made at 9, arms[2] at 19.
        EXPECT_EQ(arms[i].at, 9 + 10 * (i - 1)) << i;
    }
    EXPECT_TRUE(reports().empty());
}

TEST_F(Timer, SixtyHertzAlternatesSixteenAndSeventeenMilliseconds) {
    TIMER_init(60);
    // Clears the arms made during start-up, so the log holds exactly one arm for each of the 600
    // ticks run below.
    virtualtimer::clearlog();
    const uint32_t t0 = virtualtimer::now();
    runticks(600);
    const auto arms = virtualtimer::arms();
    ASSERT_EQ(arms.size(), 600u);
    int sixteen = 0, seventeen = 0;
    for (const auto& a : arms) {
        ASSERT_TRUE(a.delay == 16 || a.delay == 17) << a.delay;
        (a.delay == 16 ? sixteen : seventeen)++;
    }
    // A period of 16 2/3 ms needs one 16 to every two 17s, about 200 and 400 in 600 ticks; the
    // bounds leave room for rounding.
    EXPECT_GT(sixteen, 150);
    EXPECT_GT(seventeen, 350);
    // 600 ticks of 65536000 / 60 (16.16 ms) come to 9999.99 ms: the fraction carries.
    const uint32_t elapsed = virtualtimer::now() - t0;
    EXPECT_TRUE(elapsed == 9999 || elapsed == 10000) << elapsed;
    const uint64_t period = 65536000 / 60;
    for (size_t k = 0; k < arms.size(); ++k) {
        // Due times are whole milliseconds of the accumulated period from the start at
        // 0; each tick fires 1 ms early. TIMER_init waited for the first, whose
        // successor was armed before the log was cleared.
        const uint64_t fire = arms[k].at + arms[k].delay;
        // For k = 0 the arm is made by the second tick and is for the third: 3 * 1092266 >> 16 is
        // 49, less 1 gives 48. Computing from the total rather than adding rounded delays keeps
        // the error from growing.
        ASSERT_EQ(fire, (((k + 3) * period) >> 16) - 1) << k;
    }
}

TEST_F(Timer, StallGivesUpTheLostTicksInsteadOfABurst) {
    TIMER_init(100);
    runticks(10);
    const uint32_t before = TIMER_ticks();
    virtualtimer::stall(2000);
    virtualtimer::advance(100);
    // One late tick, then the normal pace: about 11, never 200.
    EXPECT_LE(TIMER_ticks() - before, 12u);
    EXPECT_GE(TIMER_ticks() - before, 10u);

    // A shorter stall is caught up at 1 ms a tick, so the average stays exact.
    runticks(5);
    const uint32_t mark = TIMER_ticks();
    const uint32_t t = virtualtimer::now();
    virtualtimer::stall(500);
    // Moves on by whatever is left of 1000 ms since t. After 500 ms without ticks, each 1 ms tick
    // regains 9 ms, so about 56 quick ticks close the gap and the second still counts about 100.
    virtualtimer::advance(1000 - (virtualtimer::now() - t));
    EXPECT_NEAR(static_cast<double>(TIMER_ticks() - mark), 100.0, 1.0);
}

TEST_F(Timer, HeldTicksAreNotCounted) {
    TIMER_init(100);
    // Holds nest: two holds need two releases, so the count still stands after the first one.
    TIMER_hold();
    TIMER_hold();
    const uint32_t before = TIMER_ticks();
    virtualtimer::advance(100);
    EXPECT_EQ(TIMER_ticks(), before);
    TIMER_release();
    virtualtimer::advance(100);
    EXPECT_EQ(TIMER_ticks(), before);
    TIMER_release();
    TIMER_release();  // never below 0
    EXPECT_EQ(TIMER_holds(), 0);
    virtualtimer::advance(100);
    // Held ticks are dropped, not saved up: of the 300 ms that passed, only the last 100 add to
    // the count.
    EXPECT_EQ(TIMER_ticks(), before + 10);
}

TEST_F(Timer, CountersAlarmsAndTheWrap) {
    TIMER_init(100);
    const uint32_t sync = TIMER_syncticks.load();
    TIMER_reset();
    EXPECT_EQ(TIMER_ticks(), 0u);
    EXPECT_EQ(TIMER_elapsed(), 0u);
    runticks(7);
    // Each TIMER_elapsed call answers the ticks since the one before it and starts a new span,
    // hence 7 and then 2, not 9.
    EXPECT_EQ(TIMER_elapsed(), 7u);
    runticks(2);
    EXPECT_EQ(TIMER_elapsed(), 2u);
    EXPECT_EQ(TIMER_syncticks.load(), sync + 9);  // not reset

    // Both bases make the alarm cross an edge: 0x7FFFFFFC + 6 is 0x80000002, past the signed
    // limit, and 0xFFFFFFFC + 6 wraps to 2. A plain comparison of count and alarm would go wrong
    // in one of them.
    for (uint32_t base : {0x7FFFFFFCu, 0xFFFFFFFCu}) {
        TIMER_setticks(base);
        TIMER_setalarm(6);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(TIMER_alarmdue(), 0) << base << " " << i;
            runticks(1);
        }
        // Five ticks have passed in the loop with the alarm not due; this sixth one reaches it,
        // and it stays due afterwards.
        runticks(1);
        EXPECT_EQ(TIMER_alarmdue(), 1) << base;
        runticks(3);
        EXPECT_EQ(TIMER_alarmdue(), 1) << base;
    }
}

// A sync task that moves the virtual clock on by one tick each time it runs.
int32_t driveclock(int32_t, int32_t) {
    virtualtimer::nexttick();
    return 0;
}

std::atomic<int> drives{0};
int32_t driveandstop(int32_t, int32_t) {
    virtualtimer::nexttick();
    // Answers non-zero on the third pass only, so both the stop and the number of passes can be
    // checked.
    return ++drives == 3 ? 0x40 : 0;
}

TEST_F(Timer, WaitsRunTheSyncTasks) {
    TIMER_init(100);
    EXPECT_EQ(TIMER_wait(0), 0u);
    SYNCTASK_add(driveclock, 0, 0);
    const uint32_t before = TIMER_ticks();
    EXPECT_EQ(TIMER_wait(5), 0u);
    // Each pass of the wait runs driveclock once, which makes one tick, so a wait of 5 ends
    // exactly 5 higher with no overshoot.
    EXPECT_EQ(TIMER_ticks(), before + 5);

    TIMER_setalarm(4);
    EXPECT_EQ(TIMER_waitalarm(), 1);
    EXPECT_EQ(TIMER_alarmdue(), 1);
    SYNCTASK_remove(driveclock);

    drives = 0;
    SYNCTASK_add(driveandstop, 0, 0);
    runticks(1);
    EXPECT_EQ(TIMER_waittasks(100), 0x40);  // stops at the first non-zero pass
    EXPECT_EQ(drives.load(), 3);
    SYNCTASK_remove(driveandstop);
    EXPECT_EQ(TIMER_waittasks(0), 0);
}

// Hooks take no argument, so each needs its own function to have its own counter; the template
// makes nine, one more than the slots.
std::atomic<int> hookcalls[9];
template <int N>
void hook() {
    ++hookcalls[N];
}

TEST_F(Timer, HooksRunOnEveryTickInSlotOrder) {
    for (auto& c : hookcalls) c = 0;
    TIMER_init(100);
    TIMER_addhook(hook<0>);
    TIMER_addhook(hook<0>);  // already there
    TIMER_addhook(hook<1>);
    runticks(3);
    // Adding hook<0> twice took one slot: 3 ticks give 3 calls, not 6.
    EXPECT_EQ(hookcalls[0].load(), 3);
    EXPECT_EQ(hookcalls[1].load(), 3);
    TIMER_removehook(hook<0>);
    TIMER_addhook(hook<2>);
    TIMER_addhook(hook<3>);
    TIMER_addhook(hook<4>);
    TIMER_addhook(hook<5>);
    TIMER_addhook(hook<6>);
    TIMER_addhook(hook<7>);
    TIMER_addhook(hook<8>);  // eight slots taken: ignored
    TIMER_addhook(hook<0>);
    // Removing hook<0> freed a slot, so hook<1> to hook<8> fill all eight and it is the returning
    // hook<0> that is turned away. It stays at 3 while hook<8> runs twice.
    runticks(2);
    EXPECT_EQ(hookcalls[0].load(), 3);
    EXPECT_EQ(hookcalls[1].load(), 5);
    EXPECT_EQ(hookcalls[8].load(), 2);
    for (auto routine : {hook<1>, hook<2>, hook<3>, hook<4>, hook<5>, hook<6>, hook<7>, hook<8>})
        TIMER_removehook(routine);
    runticks(1);
    EXPECT_EQ(hookcalls[1].load(), 5);
}

TEST_F(Timer, StartFailuresAreReported) {
    TIMER_init(1000);  // 1 ms ticks work
    EXPECT_EQ(TIMERHZ.load(), 1000u);
    EXPECT_TRUE(reports().empty());

    // 65536000 / 1001 is 65470 in 16.16, just under the 65536 that make 1 ms. The timer is left
    // stopped, with the rate at 0.
    TIMER_init(1001);
    EXPECT_EQ(TIMERHZ.load(), 0u);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], "TIMER_init - MULTIMEDIA TIMER CANNOT SUPPORT THIS FREQUENCY.\n");

    reports().clear();
    // Unlike 1001, a rate outside the accepted range is reported and then replaced by the default,
    // so the timer does run.
    TIMER_init(10001);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0], "TIMER_init - BAD TIMER FREQUENCY SPECIFIED 10001\n");
    EXPECT_EQ(TIMERHZ.load(), 100u);

    reports().clear();
    TIMER_init(-5);
    EXPECT_EQ(reports().at(0), "TIMER_init - BAD TIMER FREQUENCY SPECIFIED -5\n");

    reports().clear();
    virtualtimer::setavailable(false);
    TIMER_init(100);
    EXPECT_EQ(TIMERHZ.load(), 0u);
    EXPECT_EQ(reports().at(0), "TIMER_init - MULTIMEDIA TIMER NOT FOUND.\n");
    virtualtimer::setavailable(true);

    reports().clear();
    virtualtimer::setbeginperiod(false);
    TIMER_init(100);
    EXPECT_EQ(TIMERHZ.load(), 0u);
    EXPECT_EQ(reports().at(0), "TIMER_init - FAILED TO INITIALIZE MULTIMEDIA TIMER.\n");
    virtualtimer::setbeginperiod(true);

    reports().clear();
    virtualtimer::setarm(false);
    // The count runs on from earlier starts, so only the difference shows that this failed start
    // ended the period it had begun.
    const int ends = virtualtimer::endperiods();
    TIMER_init(100);
    EXPECT_EQ(TIMERHZ.load(), 0u);
    EXPECT_EQ(reports().at(0),
              "TIMER_init - FAILED TO INITIALIZE WINDOWS MULTIMEDIA TIMER, TRY RE-RUNNING.\n");
    EXPECT_EQ(virtualtimer::endperiods(), ends + 1);  // the period is ended once
    virtualtimer::setarm(true);

    // A later start works again.
    reports().clear();
    TIMER_init(100);
    EXPECT_EQ(TIMERHZ.load(), 100u);
    EXPECT_TRUE(reports().empty());
}

TEST_F(Timer, ArmFailureWhileRunningStopsTheTimer) {
    TIMER_init(100);
    virtualtimer::setarm(false);
    // The tick armed before the switch still fires; its attempt to arm the next one fails, which
    // sets the rate to 0 and leaves nothing pending for nexttick.
    runticks(1);
    EXPECT_EQ(TIMERHZ.load(), 0u);
    EXPECT_FALSE(virtualtimer::nexttick());
    TIMER_shutdown();
    virtualtimer::setarm(true);
}

// Uses no fixture and the real clock, so the bounds are wide, 50 to 150 ticks for one second, to
// allow for a busy machine.
TEST(TimerRealTime, CountsAboutOneHundredTicksASecond) {
    TIMER_setservice(nullptr);
    TIMER_init(100);
    ASSERT_EQ(TIMERHZ.load(), 100u);
    const uint32_t before = TIMER_ticks();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const uint32_t counted = TIMER_ticks() - before;
    EXPECT_GT(counted, 50u);
    EXPECT_LT(counted, 150u);
    // The counting-loop clock estimate needs running ticks.
    EXPECT_GT(CPU_measureloop(), 0u);
    TIMER_shutdown();
    EXPECT_EQ(TIMERHZ.load(), 0u);
}

}  // namespace
