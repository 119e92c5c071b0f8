/*
 * Checks the timed event table, the random, volume and direction helpers, the crowd's level and
 * reactions, and the choice of stadium clips. GAMEAUDIO_Schedule puts a routine with a delay into
 * a slot, GAMEAUDIO_RunEvents counts it down and calls it, and the value returned either frees the
 * slot or sets the next delay. Crowd reactions do much of their work by scheduling such events, so
 * their tests clear the table, trigger a reaction and look for what it left there. The table, the
 * crowd, the match and the settings are global, which is why many tests put values back at the
 * end. Random choices come from APP_Rand, and tests seed it to repeat a draw or try many seeds to
 * find the ends of a range.
 */
#include "game/broadcast/gameaudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "game/broadcast/camera.h"
#include "game/broadcast/stadiumbanks.h"
#include "game/league/settings.h"
#include "game/match/derby.h"
#include "game/match/flow.h"
#include "game/match/matchstate.h"
#include "game/shell/apprand.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"

namespace {

std::vector<int32_t> calls;  // argument 1 of each routine run, in order
// What record returns to the event table: 0 ends the event, any other value used here is the delay
// until it runs again.
int32_t nextDelay = 0;

int32_t record(int32_t a, int32_t) {
    calls.push_back(a);
    return nextDelay;
}

// A second routine with its own address, for cancelling by callback. Adding 1000 tells its entries
// apart from those of record in the shared list.
int32_t other(int32_t a, int32_t) {
    calls.push_back(1000 + a);
    return 0;
}

class AudioEvents : public ::testing::Test {
  protected:
    // Clearing the last handle and its tick makes the first handle of a test equal to the tick
    // count, 500. The pause flag and the driver lock would each keep events from running, so both
    // are taken off.
    void SetUp() override {
        GAMEAUDIO_ClearEvents();
        GAMEAUDIO_events.paused = 0;
        calls.clear();
        nextDelay = 0;
        SYS_setlockedbydriver(0);
        GAMEAUDIO_events.lastHandleTick = 0;
        GAMEAUDIO_events.lastHandle = 0;
        TIMER_setticks(500);
    }
    void TearDown() override {
        // Slots keep pointers to the routines of these tests, so the table is emptied before
        // another test can run it.
        GAMEAUDIO_ClearEvents();
        GAMEAUDIO_events.paused = 0;
        SYS_setlockedbydriver(0);
    }
};

TEST_F(AudioEvents, FullTableRefusesTheFortyNinthAndCallsNothing) {
    // The arguments are the delay, the routine, its two arguments and a tag. The delay of 5 keeps
    // every slot taken while the table fills up.
    for (int i = 0; i < GAMEAUDIO_EVENTS; ++i) ASSERT_GE(GAMEAUDIO_Schedule(5, record, i, 0, 0), 0);
    EXPECT_EQ(GAMEAUDIO_Schedule(0, other, 7, 0, 0), -1);
    // Five ticks in one call bring all events due. The list must hold 48 entries below 1000, so
    // the refused routine was neither stored nor called on the spot.
    GAMEAUDIO_RunEvents(0, 5);
    EXPECT_EQ(calls.size(), 48u);
    for (int32_t a : calls) EXPECT_LT(a, 1000);
}

// A handle is the tick count, raised by 6000 for each further one in the same tick: 500, 6500,
// 12500. In tick 501 the count starts from the tick again, which gives 501 and not 18500.
TEST_F(AudioEvents, HandlesInOneTickStepBy6000AndANewTickStartsAgain) {
    const int32_t a = GAMEAUDIO_Schedule(10, record, 0, 0, 0);
    const int32_t b = GAMEAUDIO_Schedule(10, record, 0, 0, 0);
    const int32_t c = GAMEAUDIO_Schedule(10, record, 0, 0, 0);
    EXPECT_EQ(a, 500);
    EXPECT_EQ(b - a, 6000);
    EXPECT_EQ(c - b, 6000);
    TIMER_setticks(501);
    EXPECT_EQ(GAMEAUDIO_Schedule(10, record, 0, 0, 0), 501);
    // Slots are filled from 0 upward, so the second event sits in slot 1. Cancelling a slot
    // returns the handle it held, and an index outside 0 to 47 returns -1.
    EXPECT_EQ(GAMEAUDIO_FindByHandle(b), 1);
    EXPECT_EQ(GAMEAUDIO_CancelSlot(1), b);
    EXPECT_EQ(GAMEAUDIO_FindByHandle(b), -1);
    EXPECT_EQ(GAMEAUDIO_CancelSlot(48), -1);
    EXPECT_EQ(GAMEAUDIO_CancelSlot(-1), -1);
}

TEST_F(AudioEvents, ZeroFreesTheSlotAndNRunsItAgainNTicksLater) {
    // Traced run by run: the delay of 2 passes silently once and calls on the second run. The
    // returned 3 gives two silent runs and a call on the third, which now returns 0 and frees the
    // slot.
    nextDelay = 3;
    const int32_t h = GAMEAUDIO_Schedule(2, record, 1, 0, 9);
    GAMEAUDIO_RunEvents(0, 1);
    EXPECT_TRUE(calls.empty());
    GAMEAUDIO_RunEvents(0, 1);
    EXPECT_EQ(calls.size(), 1u);
    GAMEAUDIO_RunEvents(0, 1);
    GAMEAUDIO_RunEvents(0, 1);
    EXPECT_EQ(calls.size(), 1u);
    nextDelay = 0;
    GAMEAUDIO_RunEvents(0, 1);
    EXPECT_EQ(calls.size(), 2u);
    // A freed slot loses its handle, state and tag, and ten more ticks no longer call the routine.
    const int32_t slot = GAMEAUDIO_FindByHandle(h);
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(GAMEAUDIO_events.slots[0].state, 0);
    EXPECT_EQ(GAMEAUDIO_events.slots[0].tag, 0);
    GAMEAUDIO_RunEvents(0, 10);
    EXPECT_EQ(calls.size(), 2u);
}

// The three events share a tag and a delay, so only the handle singles out the first. The other
// two run in slot order and leave 2 and 1003. In the second half the routine's address decides,
// whatever the arguments are.
TEST_F(AudioEvents, CancelByHandleAndByCallbackFreeOnlyTheirSlots) {
    const int32_t h = GAMEAUDIO_Schedule(0, record, 1, 0, 4);
    GAMEAUDIO_Schedule(0, record, 2, 0, 4);
    GAMEAUDIO_Schedule(0, other, 3, 0, 4);
    GAMEAUDIO_CancelByHandle(h);
    GAMEAUDIO_RunEvents(0, 1);
    EXPECT_EQ(calls, (std::vector<int32_t>{2, 1003}));
    calls.clear();
    GAMEAUDIO_Schedule(0, record, 5, 0, 0);
    GAMEAUDIO_Schedule(0, other, 6, 0, 0);
    GAMEAUDIO_CancelByCallback(record);
    GAMEAUDIO_RunEvents(0, 1);
    EXPECT_EQ(calls, (std::vector<int32_t>{1006}));
}

TEST_F(AudioEvents, PausedOnlyTheCrowdTickRuns) {
    // With level and target equal the crowd tick has nothing to move, and only its return value
    // matters here: 6, which becomes its new delay.
    GAMEAUDIO_crowd.level = GAMEAUDIO_crowd.target = 0;
    GAMEAUDIO_Schedule(0, record, 1, 0, 0);
    GAMEAUDIO_Schedule(0, GAMEAUDIO_CrowdTick, 0, 0, 1);
    GAMEAUDIO_events.paused = 1;
    GAMEAUDIO_RunEvents(0, 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(GAMEAUDIO_events.slots[1].delay, 6) << "the crowd tick ran and re-armed";
    // The paused event keeps its delay of 0, so the first run after the pause calls it.
    EXPECT_EQ(GAMEAUDIO_events.slots[0].delay, 0) << "the rest wait, not counted down";
    GAMEAUDIO_events.paused = 0;
    GAMEAUDIO_RunEvents(0, 1);
    EXPECT_EQ(calls.size(), 1u);
}

// The lock stops the whole table, unlike the pause, which lets the crowd tick through. Once it is
// released, a single run is enough for the event with delay 1.
TEST_F(AudioEvents, NothingRunsWhileTheRenderModuleHoldsTheLock) {
    GAMEAUDIO_Schedule(1, record, 1, 0, 0);
    SYS_setlockedbydriver(1);
    GAMEAUDIO_RunEvents(0, 1);
    GAMEAUDIO_RunEvents(0, 1);
    EXPECT_TRUE(calls.empty());
    SYS_setlockedbydriver(0);
    GAMEAUDIO_RunEvents(0, 1);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(AudioEvents, ARoutineThatCancelsItselfIsNotReArmed) {
    // Static, so that the lambda can use it without a capture and still serve as a plain routine
    // pointer.
    static int32_t own = -1;
    own = GAMEAUDIO_Schedule(
        0,
        [](int32_t, int32_t) {
            GAMEAUDIO_CancelByHandle(own);
            return 5;
        },
        0, 0, 0);
    // The routine frees its own slot and then returns 5. The table must see that the event is gone
    // and not take the 5 as a new delay.
    GAMEAUDIO_RunEvents(0, 1);
    EXPECT_EQ(GAMEAUDIO_FindByHandle(own), -1);
}

TEST(AudioRandom, HelpersFollowThePresentationGenerator) {
    APP_Srand(77);
    // Takes three raw draws first. After seeding again, the helpers must use up the same draws in
    // the same order.
    const int r1 = APP_Rand(), r2 = APP_Rand(), r3 = APP_Rand();
    APP_Srand(77);
    EXPECT_EQ(GAMEAUDIO_RandomInRange(10, 19), 10 + r1 % 10);
    EXPECT_EQ(GAMEAUDIO_RandomBelow(7), r2 % 7);
    // The two calls that must not draw sit between the second and third draw on purpose: if either
    // drew, the last line would no longer match r3.
    EXPECT_EQ(GAMEAUDIO_RandomInRange(4, 4), 4) << "no draw when equal";
    EXPECT_EQ(GAMEAUDIO_RandomBelow(0), 0) << "no draw for 0";
    EXPECT_EQ(GAMEAUDIO_RandomBetween(0, 99), r3 % 100);
}

TEST(AudioRandom, PickWeightedTakesTheFirstRunningSumAboveTheDraw) {
    static const int32_t table[] = {3, 2, 2, 6, 4, 1, 5, 5, 2, 3};
    for (uint32_t seed = 1; seed < 40; ++seed) {
        // Seeded twice: once to learn the draw, once so that PickWeighted gets the same one.
        APP_Srand(seed);
        const int32_t r = APP_Rand() % 10;
        APP_Srand(seed);
        // The weights that count here are 4, 1 and 5, with running sums 4, 5 and 10. A draw of 3
        // gives row 0, 4 gives row 1, and 5 to 9 give row 2.
        const int32_t row1 = r < 4 ? 0 : r < 5 ? 1 : 2;
        EXPECT_EQ(GAMEAUDIO_PickWeighted(table, 1), row1) << r;
    }
}

struct AttenuationCase {
    int32_t volume, distance, expected;
};

// The volume stays whole up to a distance of 800 and then falls as volume x 800 / distance: 64 at
// 1600 gives 32, and 127 at 40000 gives 2.54, cut to 2. Distances of 0 and below return the volume
// unchanged.
TEST(AudioPlacement, AttenuationByDistance) {
    const AttenuationCase cases[] = {
        {100, -1, 100}, {100, 0, 100},   {100, 15, 100},  {64, 800, 64}, {64, 1600, 32},
        {100, 16, 100}, {100, 3200, 25}, {127, 40000, 2}, {0, 800, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GAMEAUDIO_AttenuateByDistance(c.volume, c.distance), c.expected)
            << c.volume << " at " << c.distance;
}

struct PanCase {
    int32_t p[3];
    int32_t yaw;
    uint16_t azimuth;
    int32_t distance;
};

// Angles are 16-bit with 65536 to the full circle, so 16384 is a quarter turn. The camera stands
// at (100, 0, 100): a point 1000 to its right gives 16384, and a point 1000 to its left gives
// -16384, which a yaw of 16384 brings to 0. A point at the camera has no direction of its own.
TEST(AudioPlacement, PanFromTheLiveCamera) {
    const PanCase cases[] = {
        {{100, 0, 1000}, 0, 0, 900},         // straight ahead
        {{1100, 0, 100}, 0, 16384, 1000},    // to the right
        {{100, 0, 100}, 0x1234, 0x1234, 0},  // at the camera: the yaw alone
        {{-900, 0, 100}, 16384, 0, 1000},    // left, turned by the view
    };
    for (const auto& c : cases) {
        CAMERA_State.live.pos[0] = 100;
        CAMERA_State.live.pos[1] = 0;
        CAMERA_State.live.pos[2] = 100;
        CAMERA_State.live.yaw = c.yaw;
        SOUNDPLAY record;
        SOUND_initplay(&record);
        EXPECT_EQ(GAMEAUDIO_PanFromCamera(&record, c.p), c.distance);
        EXPECT_EQ(record.azimuth, c.azimuth);
        EXPECT_EQ(record.explicitdirection, 1);
    }
    // The live view is shared with the camera code, so it goes back to its default.
    CAMERA_State.live = CameraView{};
}

// The wide box runs from -4700 to 3500 in x and from -3500 to 4700 in z, the close one from -500
// to 2500 and from -2000 to 500. The wide test also requires a height of 0.
TEST(AudioPlacement, StandPointsStayInTheirBoxes) {
    APP_Srand(5);
    for (int i = 0; i < 200; ++i) {
        int32_t p[3];
        GAMEAUDIO_RandomStandPoint(p);
        EXPECT_EQ(p[1], 0);
        EXPECT_GE(p[0], -5200 + 500);
        EXPECT_LE(p[0], 3000 + 500);
        EXPECT_GE(p[2], -3500);
        EXPECT_LE(p[2], 5200 - 500);
        GAMEAUDIO_RandomCloseStandPoint(p);
        EXPECT_GE(p[0], -500);
        EXPECT_LE(p[0], 2500);
        EXPECT_GE(p[2], -2000);
        EXPECT_LE(p[2], 500);
    }
}

TEST(AudioPlacement, CrowdScaledValuesRoundAtBit15AndDivideBySurround) {
    // The rounded 51 is then divided with the remainder dropped: by 2 without hardware effects,
    // giving 25, and by 3 with them, giving 17. The effect volume below rounds the same way but is
    // not divided.
    SETTINGS_block.crowdVolume = 0x8000;  // one half: 101 x 0.5 = 50.5 rounds up
    SETTINGS_block.hardwareEffects = 0;
    EXPECT_EQ(GAMEAUDIO_CrowdScaled(101), 51 / 2);
    SETTINGS_block.hardwareEffects = 1;
    EXPECT_EQ(GAMEAUDIO_CrowdScaled(101), 51 / 3);
    SETTINGS_block.effectsVolume = 0x8000;
    EXPECT_EQ(GAMEAUDIO_EffectScaled(101), 51);
    SETTINGS_block.hardwareEffects = 0;
    // Level 256 is half of 512, so the plain lerp gives 100 + 200 / 2 = 200. The inverse one goes
    // from its first value toward its second as the crowd gets louder: 270 x -255 shifted right by
    // 9 is -135, which gives 165.
    GAMEAUDIO_crowd.level = 256;
    EXPECT_EQ(GAMEAUDIO_LerpByCrowd(100, 300), 200);
    EXPECT_EQ(GAMEAUDIO_LerpByCrowdInverse(300, 30), 30 - ((270 * (256 - 511)) >> 9));
    EXPECT_EQ(GAMEAUDIO_CrowdPreset(), 4);
    GAMEAUDIO_crowd.level = 511;
    // At the highest level the distance to 511 is 0, so the inverse lerp returns its second value
    // exactly.
    EXPECT_EQ(GAMEAUDIO_LerpByCrowdInverse(25, 1), 1);
    GAMEAUDIO_crowd.level = 0;
}

// ---- The crowd ---------------------------------------------------------------------------------

TEST(Crowd, LevelMovesUpBy16DownBy12AndStopsOnTheTarget) {
    GAMEAUDIO_Crowd& c = GAMEAUDIO_crowd;
    MATCH_state.flowState = 0;
    struct Step {
        int32_t from, target, to;
    };
    // A step that would pass the target stops on it: 96 goes to 100 and not 112, 5 goes to 0 and
    // not -7. The return value of 6 is the delay until the next crowd tick.
    const Step steps[] = {{0, 100, 16}, {96, 100, 100},  {100, 100, 100}, {100, 0, 88},
                          {5, 0, 0},    {500, 511, 511}, {511, 511, 511}};
    for (const auto& s : steps) {
        c.level = s.from;
        c.target = s.target;
        EXPECT_EQ(GAMEAUDIO_CrowdTick(), 6);
        EXPECT_EQ(c.level, s.to) << s.from << " toward " << s.target;
    }
}

// Momentum beyond 20 either way moves the excitement by 32, beyond 50 by 64; 20 and 50 themselves
// still belong to the smaller step.
TEST(Crowd, MomentumMovesTheTarget) {
    MatchState& m = MATCH_state;
    const uint8_t mode = SETTINGS_block.gameMode;
    SETTINGS_block.gameMode = 1;
    m.inning = 0;
    m.inningsToPlay = 9;
    std::memset(m.runnerSlot, 0, sizeof m.runnerSlot);
    m.battingSide = 1;
    m.strikes = 0;
    m.outs = 0;
    const int32_t before = PLAY_MomentumSum();
    struct Case {
        int32_t momentum, delta;
    };
    PLAY_SetMomentumSum(0);
    const int32_t base = GAMEAUDIO_ComputeExcitement();
    m.outs = 2;  // so that the negative steps stay above 0
    const int32_t counted = GAMEAUDIO_ComputeExcitement();
    // Two outs add 32, that is 16 each. The four outs set next give a base of 64, so the step of
    // -64 lands on 0 without being cut off.
    EXPECT_EQ(counted, base + 32);
    m.outs = 4;
    const Case cases[] = {{20, 0},  {21, 32},   {50, 32},   {51, 64},
                          {-20, 0}, {-21, -32}, {-50, -32}, {-51, -64}};
    for (const auto& c : cases) {
        PLAY_SetMomentumSum(c.momentum);
        EXPECT_EQ(GAMEAUDIO_ComputeExcitement(), 64 + c.delta) << c.momentum;
    }
    // Momentum and game mode are shared with other tests and go back to the values they had.
    PLAY_SetMomentumSum(before);
    SETTINGS_block.gameMode = mode;
    m.outs = 0;
}

TEST(Crowd, ExcitementAddsRunnersTheHomeBatsAndClamps) {
    MatchState& m = MATCH_state;
    const uint8_t mode = SETTINGS_block.gameMode;
    const int32_t before = PLAY_MomentumSum();
    PLAY_SetMomentumSum(0);
    SETTINGS_block.gameMode = 0;
    m.inning = 9;
    m.inningsToPlay = 9;
    std::memset(m.runnerSlot, 0, sizeof m.runnerSlot);
    m.battingSide = 1;
    m.strikes = m.outs = 0;
    // The starting value for the last scheduled inning with empty bases. A runner in slot 3 then
    // adds 64, giving 304.
    EXPECT_EQ(GAMEAUDIO_ComputeExcitement(), 240);
    m.runnerSlot[3] = 1;
    EXPECT_EQ(GAMEAUDIO_ComputeExcitement(), 304);
    // Home team at bat, three runners, two strikes and two outs together go past the top, so the
    // result stops at 511. The function also stores its result as the crowd's target, which the
    // next check reads.
    m.battingSide = 0;
    m.runnerSlot[1] = m.runnerSlot[2] = 1;
    m.strikes = 2;
    m.outs = 2;
    EXPECT_EQ(GAMEAUDIO_ComputeExcitement(), 511);
    EXPECT_EQ(GAMEAUDIO_crowd.target, 511);
    std::memset(m.runnerSlot, 0, sizeof m.runnerSlot);
    m.strikes = m.outs = 0;
    m.battingSide = 1;
    SETTINGS_block.gameMode = 1;
    m.inning = 6;
    GAMEAUDIO_CalmTarget();
    EXPECT_EQ(GAMEAUDIO_crowd.target, 106);
    SETTINGS_block.gameMode = mode;
    PLAY_SetMomentumSum(before);
}

// Idle time is the number of event runs since lastActivity. The counter is set by hand: at 600 the
// voice is kept, at 601 it is dropped.
TEST(Crowd, HeldVoiceIsForgottenAfter601IdleRuns) {
    GAMEAUDIO_Crowd& c = GAMEAUDIO_crowd;
    MATCH_state.flowState = 1;
    c.level = c.target = 0;
    c.lastActivity = 0;
    c.heldVoice = 0x1234;
    GAMEAUDIO_events.runs = 600;
    GAMEAUDIO_CrowdTick();
    EXPECT_EQ(c.heldVoice, 0x1234);
    GAMEAUDIO_events.runs = 601;
    GAMEAUDIO_CrowdTick();
    EXPECT_EQ(c.heldVoice, 0);
    GAMEAUDIO_events.runs = 0;
    MATCH_state.flowState = 0;
}

TEST(Crowd, IdleOf12001PlaysOnePAClipAndResetsTheCount) {
    GAMEAUDIO_Crowd& c = GAMEAUDIO_crowd;
    MATCH_state.flowState = 1;
    c.lastActivity = 0;
    GAMEAUDIO_ClearPAUsed();
    GAMEAUDIO_ClearPAGroups();
    // Exactly 12000 idle runs are not enough. The group flags tell whether a clip was picked, so
    // the test needs no audible output.
    GAMEAUDIO_events.runs = 12000;
    GAMEAUDIO_CrowdTick();
    int used = 0;
    for (int g = 0; g < 4; ++g) used += GAMEAUDIO_PAGroupUsed(g);
    EXPECT_EQ(used, 0);
    GAMEAUDIO_events.runs = 12001;
    GAMEAUDIO_CrowdTick();
    // Adds to the same counter, which the check above has shown to be 0.
    for (int g = 0; g < 4; ++g) used += GAMEAUDIO_PAGroupUsed(g);
    EXPECT_EQ(used, 1) << "one PA pick";
    EXPECT_EQ(c.lastActivity, 12001);
    // One run later the idle count is 1, so it is counted from the clip and the next clip is
    // another 12001 runs away.
    GAMEAUDIO_events.runs = 12002;
    GAMEAUDIO_CrowdTick();
    EXPECT_EQ(c.idle, 1);
    GAMEAUDIO_events.runs = 0;
    MATCH_state.flowState = 0;
}

// The table is empty before each round and fills from slot 0, so slot order is the order of
// scheduling and the delays may not fall along it. A faded sample also gets its own delay as first
// argument.
TEST(Crowd, ScatteredStandSamplesAreFiveToEightRisingEvents) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        GAMEAUDIO_ClearEvents();
        APP_Srand(seed);
        GAMEAUDIO_ScatterStandSamples();
        int32_t n = 0, last = -1;
        for (const AudioEvent& e : GAMEAUDIO_events.slots) {
            if (e.state == 0) continue;
            ++n;
            EXPECT_TRUE(e.callback == GAMEAUDIO_StandSample || e.callback == GAMEAUDIO_StandSampleFaded);
            if (e.callback == GAMEAUDIO_StandSampleFaded) {
                EXPECT_EQ(e.argument1, e.delay);
            }
            EXPECT_GE(e.delay, last);
            last = e.delay;
        }
        EXPECT_GE(n, 5);
        EXPECT_LE(n, 8);
    }
    GAMEAUDIO_ClearEvents();
}

// ---- Stadium banks ---------------------------------------------------------------------------------

TEST(StadiumBanks, PAGroupsResetAfterEightFruitlessTries) {
    GAMEAUDIO_ClearPAUsed();
    GAMEAUDIO_ClearPAGroups();
    APP_Srand(3);
    for (int i = 0; i < 40; ++i) {
        const int32_t e = GAMEAUDIO_PickPAEntry();
        EXPECT_GE(e, 0);
        EXPECT_LE(e, 108);
        int used = 0;
        for (int g = 0; g < 4; ++g) used += GAMEAUDIO_PAGroupUsed(g);
        // The number of used groups may rise and drop back to 0 during the forty picks, so only
        // its bounds are checked, together with the entry range of 0 to 108.
        EXPECT_GE(used, 0);
        EXPECT_LE(used, 4);
    }
    // Every group used: eight more draws all find used groups, so all four flags clear.
    auto usedGroups = [] {
        int used = 0;
        for (int g = 0; g < 4; ++g) used += GAMEAUDIO_PAGroupUsed(g);
        return used;
    };
    while (usedGroups() < 4) GAMEAUDIO_PickPAEntry();
    // This pick finds no free group. It clears the four flags and marks none itself, so the count
    // is 0 afterwards and not 1.
    GAMEAUDIO_PickPAEntry();
    EXPECT_EQ(usedGroups(), 0);
}

// Writes one directory record of eight bytes, offset then size, lowest byte first: 100 becomes the
// byte 100 and three zeros. Returns the place after it, so that records can be written one behind
// the other.
uint8_t* putRecord(uint8_t* p, uint32_t offset, uint32_t size) {
    for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(offset >> (8 * i));
    for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(size >> (8 * i));
    return p;
}

TEST(StadiumBanks, DirectoryIsReadWithinItsBankAndRefusedWhole) {
    uint8_t bytes[48];
    uint8_t* p = bytes;
    p = putRecord(p, 0, 100);
    p = putRecord(p, 100, 0);
    p = putRecord(p, 100, 900);
    p = putRecord(p, 0, 1000);
    p = putRecord(p, 999, 2);  // beyond a 1000-byte bank, past the four entries read
    uint32_t records[8];
    // Forty bytes hold five records, but the limit of 4 keeps the bad fifth from being looked at.
    // Results are stored as pairs, so indexes 4 and 5 belong to the third record.
    EXPECT_EQ(GAMEAUDIO_ParseBankDirectory(bytes, 40, 1000, 4, records), 4) << "at most the bank's entries";
    EXPECT_EQ(records[4], 100u);
    EXPECT_EQ(records[5], 900u);
    // With the limit at 5 the last record counts: 999 + 2 is 1001, one byte past the bank, and one
    // bad record refuses the whole directory.
    EXPECT_EQ(GAMEAUDIO_ParseBankDirectory(bytes, 40, 1000, 5, records), -1);
    // Fifteen bytes are one whole record and seven bytes of the next.
    EXPECT_EQ(GAMEAUDIO_ParseBankDirectory(bytes, 15, 1000, 5, records), 1) << "a partial record is not read";
    // In 32 bits this offset plus this size wraps round to 0x100, which would seem to lie inside
    // the bank. The check has to hold without that wrap.
    putRecord(bytes, 0xFFFFFF00u, 0x200u);
    EXPECT_EQ(GAMEAUDIO_ParseBankDirectory(bytes, 8, 0xFFFFFFF0u, 1, records), -1) << "no wrap past the end";
    // The bank is given as 8 MiB, so only the limit on a single clip can refuse this record. A
    // clip of exactly the limit is accepted below.
    putRecord(bytes, 0, GAMEAUDIO_MAXCLIP + 1);
    EXPECT_EQ(GAMEAUDIO_ParseBankDirectory(bytes, 8, 8u << 20, 1, records), -1) << "above 2 MiB";
    putRecord(bytes, 0, GAMEAUDIO_MAXCLIP);
    EXPECT_EQ(GAMEAUDIO_ParseBankDirectory(bytes, 8, 8u << 20, 1, records), 1);
}

TEST(StadiumBanks, WithoutStreamedAudioNoClipStarts) {
    GAMEAUDIO_SetStreamedAudioForTest(0);
    // A source is set first to show that even a start that fails takes it away, so it cannot stick
    // to a later clip.
    GAMEAUDIO_SetStreamSource(MATCH_state.ball.pos);
    static const uint32_t entry[2] = {0, 100};
    EXPECT_EQ(GAMEAUDIO_PlayStream("ZZZ2PAA.BIG", entry, 0), -1);
    EXPECT_EQ(GAMEAUDIO_state.source, nullptr) << "a start drops the earlier source";
    EXPECT_EQ(GAMEAUDIO_state.startPending[0], 0);
    EXPECT_EQ(GAMEAUDIO_PlayPAClip(), 0);
}

// ---- Crowd phrases -------------------------------------------------------------------------------

int32_t eventsOf(GAMEAUDIO_Routine routine) {
    int32_t n = 0;
    for (const AudioEvent& e : GAMEAUDIO_events.slots) n += e.state != 0 && e.callback == routine;
    return n;
}

// Returns the first taken slot with this routine, in slot order, or null. INT32_MIN as first
// argument means any. The pointer leads into the table itself, so it is good only until the slot
// is freed or used again.
const AudioEvent* eventOf(GAMEAUDIO_Routine routine, int32_t argument1 = INT32_MIN) {
    for (const AudioEvent& e : GAMEAUDIO_events.slots)
        if (e.state != 0 && e.callback == routine && (argument1 == INT32_MIN || e.argument1 == argument1))
            return &e;
    return nullptr;
}

// The class depends on the lead and on how near the end is. A tie gives 9 in the 8th of 9 innings
// and also in the 17th of 18, and 10 in the 9th of 9 as well as in the extra 10th. Early on the
// same tie counts less: 6 in the 4th.
TEST(Crowd, SituationClassByLeadAndInning) {
    MatchState& m = MATCH_state;
    struct Case {
        int32_t home, visitors, inning, innings, expected;
    };
    const Case cases[] = {
        {0, 7, 1, 9, 2},   {0, 5, 9, 9, 7},   {1, 5, 7, 9, 5},  {2, 4, 8, 9, 6},   {3, 4, 9, 9, 8},
        {4, 4, 9, 9, 10},  {4, 4, 8, 9, 9},   {4, 4, 4, 9, 6},  {4, 4, 10, 9, 10}, {5, 4, 7, 9, 7},
        {6, 4, 3, 9, 3},   {8, 4, 9, 9, 7},   {9, 4, 9, 9, 6},  {9, 0, 12, 9, 10}, {0, 9, 1, 18, 8},
        {0, 0, 10, 18, 3}, {3, 3, 17, 18, 9}, {1, 2, 11, 9, 9},
    };
    for (const Case& c : cases) {
        m.totals[0].runs = static_cast<uint8_t>(c.home);
        m.totals[1].runs = static_cast<uint8_t>(c.visitors);
        m.inning = static_cast<uint8_t>(c.inning);
        m.inningsToPlay = static_cast<uint8_t>(c.innings);
        EXPECT_EQ(GAMEAUDIO_SituationClass(), c.expected)
            << c.home << "-" << c.visitors << " in " << c.inning << "/" << c.innings;
    }
    m.totals[0].runs = m.totals[1].runs = 0;
    m.inning = 0;
}

TEST(Crowd, AmbienceStartSchedulesRallyIdleVendorAndHecklerUnlessAContest) {
    struct Case {
        uint8_t contest, battingSide;
        int32_t rally, idle, vendor, heckler5, variant;
    };
    // Without a contest everything is scheduled. The ordinary contest keeps only the two rally
    // clips, and the target form drops those too. The last column is the heckler's variant: 1 when
    // side 0 bats, 0 when side 1 does.
    const Case cases[] = {
        {0, 0, 2, 1, 1, 1, 1}, {0, 1, 2, 1, 1, 1, 0}, {1, 0, 2, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        // Emptied for each case, or the events of the case before would be counted again.
        GAMEAUDIO_ClearEvents();
        // 2: the target form of the contest.
        MATCH_state.contest = c.contest ? 1 : 0;
        DERBY_Write(DERBY_OPTIONS, 1, c.contest == 2 ? DERBY_OPTION_TARGETS : 0);
        MATCH_state.battingSide = c.battingSide;
        GAMEAUDIO_StartCrowdAmbience();
        EXPECT_EQ(eventsOf(GAMEAUDIO_PlayRALClip), c.rally) << int(c.contest);
        EXPECT_EQ(eventsOf(GAMEAUDIO_IdleCrowd), c.idle) << int(c.contest);
        EXPECT_EQ(eventOf(GAMEAUDIO_Heckle, 7) != nullptr, c.vendor == 1) << int(c.contest);
        const AudioEvent* heckler = eventOf(GAMEAUDIO_Heckle, 5);
        EXPECT_EQ(heckler != nullptr, c.heckler5 == 1) << int(c.contest);
        // The heckler is missing in the contest cases, so its delay and variant are read only
        // where it was found.
        if (heckler) {
            EXPECT_EQ(heckler->delay, 7000);
            EXPECT_EQ(heckler->argument2, c.variant);
        }
        if (const AudioEvent* e = eventOf(GAMEAUDIO_PlayRALClip, 6)) {
            EXPECT_EQ(e->delay, 700);
            EXPECT_EQ(e->argument2, 7);
            EXPECT_EQ(e->tag, 1);
        }
        if (const AudioEvent* e = eventOf(GAMEAUDIO_PlayRALClip, 0)) {
            EXPECT_EQ(e->delay, 2000);
            EXPECT_EQ(e->argument2, 5);
        }
        if (const AudioEvent* e = eventOf(GAMEAUDIO_IdleCrowd)) {
            EXPECT_GE(e->delay, 700);
            EXPECT_LE(e->delay, 12000);
        }
        if (const AudioEvent* e = eventOf(GAMEAUDIO_Heckle, 7)) {
            EXPECT_GE(e->delay, 1500);
            EXPECT_LE(e->delay, 3000);
        }
        EXPECT_EQ(GAMEAUDIO_crowd.situationClass, 1);
        EXPECT_EQ(GAMEAUDIO_crowd.bigHitArmed, 1);
    }
    // Ends the contest and clears its options, since other crowd tests read the same match state.
    MATCH_state.contest = 0;
    DERBY_Write(DERBY_OPTIONS, 1, 0);
    MATCH_state.battingSide = 0;
    GAMEAUDIO_ClearEvents();
}

TEST(Crowd, ABurstEndsAfter500TicksOrAtOnceWhenItCannotBeEnded) {
    GAMEAUDIO_ClearEvents();
    GAMEAUDIO_crowd.burst = 0;
    GAMEAUDIO_StartBurst();
    const AudioEvent* step = eventOf(GAMEAUDIO_BurstStep);
    ASSERT_NE(step, nullptr);
    // The second argument is the step's period, which the step later uses for its own next delay.
    EXPECT_EQ(step->argument2, 150);
    // The end of a burst is an event too: the cancel function itself is scheduled as a routine,
    // with the step's handle as its argument, 500 ticks ahead.
    const AudioEvent* end = eventOf(GAMEAUDIO_CancelByHandle);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->delay, 500);
    EXPECT_EQ(end->argument1, step->handle);
    EXPECT_EQ(GAMEAUDIO_crowd.burst, 1);

    // One slot left: the step takes it and has no end, so it goes at once.
    GAMEAUDIO_ClearEvents();
    // Takes 47 of the 48 slots. A step left behind without its end would go on re-arming itself,
    // so none may remain.
    for (int i = 0; i < GAMEAUDIO_EVENTS - 1; ++i) GAMEAUDIO_Schedule(1000, GAMEAUDIO_CrowdNote, 60, 0, 0);
    GAMEAUDIO_StartBurst();
    EXPECT_EQ(eventsOf(GAMEAUDIO_BurstStep), 0);
    GAMEAUDIO_ClearEvents();
}

TEST(Crowd, BurstStepsSinkToTwentyOneAndRearmWithinTheirPeriod) {
    GAMEAUDIO_crowd.burstLevel = 30;
    // Each step lowers the level by 2 but not below 21, so 22 goes to 21 and stays there. The next
    // delay lies between the period of 150 and twice that.
    const int32_t levels[] = {28, 26, 24, 22, 21, 21};
    for (int32_t expected : levels) {
        const int32_t next = GAMEAUDIO_BurstStep(9, 150);
        EXPECT_EQ(GAMEAUDIO_crowd.burstLevel, expected);
        EXPECT_GE(next, 150);
        EXPECT_LE(next, 300);
    }
    GAMEAUDIO_ClearEvents();
}

// Three kinds of event belong to a burst: its steps and the two preset holds. Cancelling removes
// them only if the burst latch is set, leaves the unrelated note in place and clears the latch.
TEST(Crowd, TheCancelBlockActsOnlyOnARunningBurst) {
    GAMEAUDIO_ClearEvents();
    GAMEAUDIO_Schedule(10, GAMEAUDIO_BurstStep, 9, 150, 1);
    GAMEAUDIO_Schedule(10, GAMEAUDIO_HoldPreset7, 0, 0, 1);
    GAMEAUDIO_Schedule(10, GAMEAUDIO_HoldLevelPreset, 0, 0, 1);
    GAMEAUDIO_Schedule(10, GAMEAUDIO_CrowdNote, 60, 0, 0);
    GAMEAUDIO_crowd.burst = 0;
    GAMEAUDIO_CancelBurst();
    EXPECT_EQ(eventsOf(GAMEAUDIO_BurstStep), 1) << "no burst latched: nothing cancelled";
    GAMEAUDIO_crowd.burst = 1;
    GAMEAUDIO_CancelBurst();
    EXPECT_EQ(
        eventsOf(GAMEAUDIO_BurstStep) + eventsOf(GAMEAUDIO_HoldPreset7) + eventsOf(GAMEAUDIO_HoldLevelPreset),
        0);
    EXPECT_EQ(eventsOf(GAMEAUDIO_CrowdNote), 1);
    EXPECT_EQ(GAMEAUDIO_crowd.burst, 0);
    GAMEAUDIO_ClearEvents();
}

// A hold asks to be run again after 30 to 100 ticks for as long as the latch is set. Once it is
// clear the hold returns 0, which frees its slot, so clearing the latch ends it at its next run.
TEST(Crowd, HoldsLastWhileTheBigCheerLatchIsSet) {
    for (GAMEAUDIO_Routine hold : {GAMEAUDIO_HoldLevelPreset, GAMEAUDIO_HoldPreset7}) {
        GAMEAUDIO_crowd.bigCheer = 1;
        for (uint32_t seed = 1; seed < 30; ++seed) {
            APP_Srand(seed);
            const int32_t next = hold(0, 0);
            EXPECT_GE(next, 30);
            EXPECT_LE(next, 100);
        }
        GAMEAUDIO_crowd.bigCheer = 0;
        EXPECT_EQ(hold(0, 0), 0);
    }
}

TEST(Crowd, IdleCrowdComesSoonerTheLouderTheCrowd) {
    struct Case {
        int32_t level, lo, hi;
    };
    // At level 0 the inverse lerp gives b + (a - b) x 511 / 512, rounded up.
    const Case cases[] = {{0, 17968, 23977}, {511, 1600, 12000}};
    // The low end runs from 18000 to 1600: at level 0 that is 1600 + 16400 x 511 / 512, or 17968
    // rounded up. The high end runs from 24000 to 12000 and gives 23977. At 511 the second values
    // come out exactly.
    for (const Case& c : cases) {
        GAMEAUDIO_crowd.level = c.level;
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            GAMEAUDIO_ClearEvents();
            APP_Srand(seed);
            const int32_t next = GAMEAUDIO_IdleCrowd();
            EXPECT_GE(next, c.lo) << c.level;
            EXPECT_LE(next, c.hi) << c.level;
        }
    }
    GAMEAUDIO_crowd.level = 0;
    GAMEAUDIO_ClearEvents();
}

// Three outcomes are possible: no claps, a fixed rhythm of nine, or three to seven scattered ones.
// The rhythm latch tells the last two apart, so it is cleared before each seed.
TEST(Crowd, RunScoredClapsAreTheRhythmOnceOrAScatteredRun) {
    int rhythms = 0, scattered = 0, none = 0;
    MATCH_state.battingSide = 1;
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        GAMEAUDIO_ClearEvents();
        GAMEAUDIO_crowd.rhythm = 0;
        APP_Srand(seed);
        GAMEAUDIO_RunScoredClaps();
        // Delays in slot order, which is the order of scheduling because the table was empty.
        std::vector<int32_t> at;
        for (const AudioEvent& e : GAMEAUDIO_events.slots)
            if (e.state != 0) {
                ASSERT_EQ(e.callback, GAMEAUDIO_CrowdNote);
                EXPECT_EQ(e.argument1, 60);
                at.push_back(e.delay);
            }
        if (at.empty()) {
            ++none;
            continue;
        }
        if (GAMEAUDIO_crowd.rhythm) {
            ++rhythms;
            ASSERT_EQ(at.size(), 9u);
            // Ticks after the first clap. Only the start of the rhythm is drawn, below 120; the
            // gaps inside it are fixed.
            const int32_t offsets[9] = {0, 15, 30, 60, 90, 120, 165, 180, 195};
            for (size_t i = 0; i < 9; ++i) EXPECT_EQ(at[i] - at[0], offsets[i]);
            EXPECT_LT(at[0], 120);
        } else {
            ++scattered;
            EXPECT_GE(at.size(), 3u);
            EXPECT_LE(at.size(), 7u);
            for (size_t i = 1; i < at.size(); ++i) {
                EXPECT_GE(at[i] - at[i - 1], 15);
                EXPECT_LE(at[i] - at[i - 1], 30);
            }
        }
    }
    // The 120 seeds must bring up each of the three outcomes, or one of the branches above was not
    // tested.
    EXPECT_GT(rhythms, 0);
    EXPECT_GT(scattered, 0);
    EXPECT_GT(none, 0);
    // Once the rhythm has been clapped, the next run gets scattered claps.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        GAMEAUDIO_ClearEvents();
        GAMEAUDIO_crowd.rhythm = 1;
        APP_Srand(seed);
        GAMEAUDIO_RunScoredClaps();
        int n = 0;
        for (const AudioEvent& e : GAMEAUDIO_events.slots) n += e.state != 0;
        // The rhythm needs nine claps, so at most seven proves that it was not chosen again.
        EXPECT_LE(n, 7);
    }
    GAMEAUDIO_crowd.rhythm = 0;
    MATCH_state.battingSide = 0;
    GAMEAUDIO_ClearEvents();
}

// The medium reaction leaves a pair soon after and another at 150 ticks. The big one sets the
// cheer latch and schedules the hold that lasts as long as the latch does.
TEST(Crowd, ReactionsScheduleTheirFollowUps) {
    GAMEAUDIO_crowd.level = 0;
    // A target of 0 is what keeps the medium reaction from scattering stand samples, which is
    // checked below.
    GAMEAUDIO_crowd.target = 0;
    GAMEAUDIO_ClearEvents();
    GAMEAUDIO_ReactMedium();
    const AudioEvent* pair7 = eventOf(GAMEAUDIO_CrowdPair7);
    ASSERT_NE(pair7, nullptr);
    EXPECT_GE(pair7->delay, 25);  // between the inverse lerps (25, 1) and (40, 10) at level 0
    EXPECT_LE(pair7->delay, 40);
    const AudioEvent* pair5 = eventOf(GAMEAUDIO_CrowdPair5);
    ASSERT_NE(pair5, nullptr);
    EXPECT_EQ(pair5->delay, 150);
    EXPECT_EQ(pair5->argument1, -1);
    EXPECT_EQ(eventsOf(GAMEAUDIO_ScatterStandSamples), 0) << "a calm target scatters nothing";

    GAMEAUDIO_ClearEvents();
    GAMEAUDIO_crowd.bigCheer = 0;
    GAMEAUDIO_ReactBig();
    EXPECT_EQ(GAMEAUDIO_crowd.bigCheer, 1);
    const AudioEvent* hold = eventOf(GAMEAUDIO_HoldLevelPreset);
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(hold->delay, 300);
    EXPECT_EQ(hold->tag, 1);
    ASSERT_NE(eventOf(GAMEAUDIO_CrowdPair5), nullptr);
    EXPECT_GE(eventOf(GAMEAUDIO_CrowdPair5)->delay, 300);
    EXPECT_LE(eventOf(GAMEAUDIO_CrowdPair5)->delay, 340);
    // Cleared by hand, as nothing has run here that would end the cheer.
    GAMEAUDIO_crowd.bigCheer = 0;
    GAMEAUDIO_ClearEvents();
}

TEST(Crowd, UmpireCallsAndTheBattersEventScheduleTheirFollowUps) {
    static constexpr int32_t at[3] = {0, 0, 0};
    const uint8_t homeTeam = MATCH_state.teams[0];
    MATCH_state.teams[0] = 27;
    for (int32_t side : {0, 1}) {
        MATCH_state.battingSide = static_cast<uint8_t>(side);
        bool heckled = false;
        // Whether an out is heckled is left to the draw, so up to forty calls are made and the
        // first heckle is checked. With side 1 at bat, none of the forty may bring one.
        for (int i = 0; i < 40 && !heckled; ++i) {
            GAMEAUDIO_ClearEvents();
            GAMEAUDIO_OnOutCall(at);
            const AudioEvent* h = eventOf(GAMEAUDIO_Heckle);
            if (!h) continue;
            heckled = true;
            EXPECT_EQ(side, 0) << "only the home crowd heckles an out";
            EXPECT_GE(h->delay, 50);
            EXPECT_LE(h->delay, 150);
            EXPECT_EQ(h->argument1, 3);
            EXPECT_EQ(h->argument2, 2) << "home team 27 has a heckle of its own";
        }
        EXPECT_EQ(heckled, side == 0);
        GAMEAUDIO_ClearEvents();
        // This event must bring its clip after 60 ticks whichever side bats, unlike the heckle
        // above.
        GAMEAUDIO_AnimEvent22(at);
        const AudioEvent* bal = eventOf(GAMEAUDIO_PlayBALClip);
        ASSERT_NE(bal, nullptr);
        EXPECT_EQ(bal->delay, 60);
    }
    MATCH_state.teams[0] = homeTeam;
    MATCH_state.battingSide = 0;
    GAMEAUDIO_ClearEvents();
}

// ---- Stadium clips -------------------------------------------------------------------------------

TEST(StadiumBanks, ChantEntriesByTeamAndSide) {
    struct Case {
        int32_t team, home, entry, variants;
    };
    const Case cases[] = {{9, 1, 93, 2},  {24, 1, 79, 4}, {5, 0, 95, 1},  {0, 1, 29, 2},
                          {10, 1, 47, 4}, {31, 1, 93, 2}, {0, 0, 0, 1},   {14, 0, 12, 2},
                          {24, 0, 22, 2}, {23, 0, 95, 1}, {40, 0, 95, 1}, {30, 0, 29, 1}};
    for (const Case& c : cases) {
        int32_t variants = 0;
        EXPECT_EQ(GAMEAUDIO_ChantEntry(c.team, c.home, &variants), c.entry) << c.team << " home " << c.home;
        EXPECT_EQ(variants, c.variants) << c.team << " home " << c.home;
    }
    // Each team's chants follow the previous team's without a gap or an overlap.
    for (int32_t home : {0, 1}) {
        int32_t prev = -1, prevVariants = 0;
        for (int32_t t = 0; t <= 29; ++t) {
            // The skipped teams have no place in the chain of entries and would break the
            // comparison. The next team is then compared with the last one that was not skipped.
            if ((home && t == 9) || (!home && (t == 5 || t == 9 || t == 23))) continue;
            int32_t variants = 0;
            const int32_t e = GAMEAUDIO_ChantEntry(t, home, &variants);
            if (prev >= 0) {
                // Away team 14, for example, has entry 12 with two variants, so team 15 must start
                // at 14.
                EXPECT_EQ(e, prev + prevVariants) << "team " << t << " home " << home;
            }
            prev = e;
            prevVariants = variants;
        }
    }
}

// Three hundred seeds per case must reach both ends of the range and nothing outside it. Where
// nothing may be said, low and high are both -1, so every seed has to give -1.
TEST(StadiumBanks, HeckleEntriesByKindVariantAndHomeTeam) {
    MatchState& m = MATCH_state;
    struct Case {
        int32_t kind, variant, homeTeam;
        uint8_t halfOver;
        int32_t lo, hi;  // -1, -1: nothing
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 16},     {0, 3, 0, 0, 17, 37},   {1, 0, 0, 0, 38, 63},   {1, 1, 0, 0, 64, 81},
        {2, 0, 0, 0, 82, 92},    {2, 1, 0, 0, 93, 102},  {3, 0, 0, 0, 103, 122}, {3, 2, 0, 0, 123, 127},
        {3, 1, 0, 0, -1, -1},    {4, 0, 3, 0, -1, -1},   {4, 0, 4, 0, -1, -1},   {4, 0, 5, 0, 129, 129},
        {4, 2, 27, 0, 137, 137}, {4, 1, 0, 0, 138, 141}, {4, 1, 1, 0, 142, 144}, {4, 1, 27, 0, 213, 221},
        {4, 1, 29, 0, 225, 227}, {4, 1, 30, 0, -1, -1},  {5, 1, 0, 0, 264, 294}, {6, 0, 0, 0, 228, 262},
        {5, 0, 0, 1, -1, -1},    {6, 1, 0, 1, -1, -1},   {7, 0, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        m.teams[0] = static_cast<uint8_t>(c.homeTeam);
        // Once the half inning is over, kinds 5 and 6 have no entry; the two cases with this flag
        // set check that.
        GAMEAUDIO_crowd.halfInningEnded = c.halfOver;
        // Both start outside the range of entries, so the first draw replaces them.
        int32_t low = 1000, high = -1000;
        for (uint32_t seed = 1; seed <= 300; ++seed) {
            APP_Srand(seed);
            const int32_t e = GAMEAUDIO_HeckleEntry(c.kind, c.variant);
            low = std::min(low, e);
            high = std::max(high, e);
        }
        EXPECT_EQ(low, c.lo) << "kind " << c.kind << " variant " << c.variant << " team " << c.homeTeam;
        EXPECT_EQ(high, c.hi) << "kind " << c.kind << " variant " << c.variant << " team " << c.homeTeam;
    }
    GAMEAUDIO_crowd.halfInningEnded = 0;
    m.teams[0] = 0;
}

// Kind 7 returns 4500 to 9000 even when no clip can play, so its event is armed again and the
// vendor comes back later. The other kinds tried return 0 and end there.
TEST(StadiumBanks, HecklesWithoutStreamedAudioOnlyKeepTheVendorGoing) {
    GAMEAUDIO_SetStreamedAudioForTest(0);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        APP_Srand(seed);
        const int32_t vendor = GAMEAUDIO_Heckle(7, 0);
        EXPECT_GE(vendor, 4500);
        EXPECT_LE(vendor, 9000);
        EXPECT_EQ(GAMEAUDIO_Heckle(5, 1), 0);
        EXPECT_EQ(GAMEAUDIO_Heckle(9, 0), 0);
    }
    EXPECT_EQ(GAMEAUDIO_state.startPending[0], 0);
}

// Kinds 1, 4 and 9 share entries 59 to 68, while the others have ranges of their own. The widest,
// 39 to 58, holds twenty entries, and the 200 seeds must reach both of its ends.
TEST(StadiumBanks, MusicEntriesByKind) {
    struct Case {
        int32_t kind, lo, hi;
    };
    const Case cases[] = {{0, 0, 7},   {1, 59, 68}, {2, 26, 38}, {3, 8, 16},
                          {4, 59, 68}, {5, 17, 25}, {6, 39, 58}, {9, 59, 68}};
    for (const Case& c : cases) {
        int32_t low = 1000, high = -1;
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            APP_Srand(seed);
            const int32_t e = GAMEAUDIO_PickMusicEntry(c.kind);
            low = std::min(low, e);
            high = std::max(high, e);
        }
        EXPECT_EQ(low, c.lo) << c.kind;
        EXPECT_EQ(high, c.hi) << c.kind;
    }
}

}  // namespace
