#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/broadcast/director.h"
#include "game/ingame/chartpitch.h"
#include "game/league/gamelog.h"
#include "game/match/align.h"
#include "game/match/ball.h"
#include "game/match/bat.h"
#include "game/match/fielder.h"
#include "game/match/flow.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/random.h"
#include "game/match/runner.h"
#include "game/render/anim.h"
#include "tests/game/match/flow_fixture.h"

namespace {

struct PitchStates : flowtest::MatchFlow {
    // A tick of the match loop with the clock's count and the ball's step.
    static void playTick() {
        MatchState& m = MATCH_state;
        m.frameTicks = 1;
        ++m.tickCounter;
        ++m.processedTicks;
        MATCH_StepFigures();
        PLAY_RunState();
        MATCH_StepBall();
    }

    // The states the flow passes through, each once, until it reaches one of the stops.
    static std::vector<int32_t> statesUntil(std::initializer_list<int32_t> stops, int limit = 3000) {
        std::vector<int32_t> seen = {MATCH_state.flowState};
        for (int i = 0; i < limit; ++i) {
            playTick();
            const int32_t s = MATCH_state.flowState;
            if (s != seen.back()) seen.push_back(s);
            for (int32_t stop : stops)
                if (s == stop) return seen;
        }
        return seen;
    }

    // A player of the batting side other than the batter, to put on a base.
    static uint32_t otherBatterHandle() {
        const MatchState& m = MATCH_state;
        return m.battingTeam + 3 == m.batter ? m.battingTeam + 4 : m.battingTeam + 3;
    }

    void SetUp() override {
        MatchFlow::SetUp();
        ASSERT_TRUE(runTo(6));
        // The computer manager chose the batter's play before the pitch; here he takes it,
        // so the pitch is called.
        MATCH_state.cpuBatStrategy = 10;
        PitcherRecord* r = PITCH_CurrentRecord();
        r->stamina = 255;
        // The test files carry one delivery bank, "zzp0006.mot".
        PLAYER_SetPitcherField(r, 81, 0);
        PLAYER_SetPitcherField(r, 82, 6);
        ANIM_LoadPitcherBank(1);
    }
};

TEST_F(PitchStates, ComputerPitcherDeliversAndTheCallFollows) {
    MatchState& m = MATCH_state;
    const size_t logBefore = m.logLength;
    const std::vector<int32_t> seen = statesUntil({11, 20});
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], 6);
    EXPECT_EQ(seen[1], 8);
    EXPECT_TRUE(seen[2] == 9 || seen[2] == 10) << seen[2];
    EXPECT_EQ(seen[3], 11);
    EXPECT_EQ(m.strikes + m.balls, 1);
    EXPECT_EQ(m.holder, m.catcher);
    EXPECT_LT(PITCH_CurrentRecord()->stamina, 255);

    // The log holds the pitch: its type, speed and location bytes.
    ASSERT_EQ(m.logLength, logBefore + 3);
    EXPECT_EQ(m.log[logBefore], m.pitchType + 0x90);
    EXPECT_EQ(m.log[logBefore + 1], PLAY_PitchSpeedByte());
    EXPECT_EQ(m.log[logBefore + 2], PLAY_PitchLocationByte());
}

TEST_F(PitchStates, ForcedOutcomesGiveAStrikeAndStrikeThree) {
    MatchState& m = MATCH_state;
    struct Case {
        int32_t forced;
        uint8_t outs;
        uint8_t strikes;
        int32_t next;
    };
    // Strike three with two outs goes on to the end of the play; with fewer to the after-pitch.
    for (const Case& c : {Case{1, 0, 1, 11}, Case{2, 0, 3, 11}, Case{2, 2, 3, 20}}) {
        SCOPED_TRACE(c.forced * 10 + c.outs);
        ASSERT_TRUE(runTo(6));
        m.cpuBatStrategy = 10;  // the batter takes; the forced outcome makes the strike
        m.strikes = m.balls = 0;
        m.outs = c.outs;
        m.forcedOutcome = c.forced;
        const std::vector<int32_t> seen = statesUntil({11, 20});
        ASSERT_GE(seen.size(), 4u);
        EXPECT_EQ(seen[2], 9);
        EXPECT_EQ(seen.back(), c.next);
        EXPECT_EQ(m.strikes, c.strikes);
        EXPECT_EQ(m.forcedOutcome, 0);
        EXPECT_EQ(m.strikeout, c.strikes == 3 ? 1 : 0);
        // The same batter set up again for the next case.
        PLAY_ResetPitchFlags();
        m.pitchType = PITCH_NONE;
        PLAY_SetState(2);
    }
}

// Strike three, called or swung through, ends in the batter's strikeout reaction, and its end
// puts him out; with two outs before the pitch that out ends the half.
TEST_F(PitchStates, StrikeThreeRetiresTheBatterCalledOrSwinging) {
    MatchState& m = MATCH_state;
    struct Case {
        uint8_t strategy;  // 10 takes every pitch, 9 swings through it
        uint8_t outs;
        int32_t after;  // the state the flow goes to after the at-bat
    };
    for (const Case& c : {Case{10, 0, 2}, Case{9, 0, 2}, Case{10, 2, 24}, Case{9, 2, 24}}) {
        SCOPED_TRACE(c.strategy * 10 + c.outs);
        ASSERT_TRUE(runTo(6));
        m.strikes = m.balls = 0;
        m.outs = c.outs;
        m.cpuBatStrategy = c.strategy;
        m.forcedOutcome = 2;
        PlayerActor* batter = MATCH_Actor(m, m.batter);
        ASSERT_NE(batter, nullptr);
        for (int i = 0; i < 3000 && m.flowState != 23; ++i) {
            m.cpuBatStrategy = c.strategy;
            playTick();
        }
        ASSERT_EQ(m.flowState, 23);
        EXPECT_EQ(batter->action, 4096u) << "put out by his reaction's end";
        EXPECT_TRUE(batter->flags & ACTOR_OUT);
        EXPECT_EQ(m.outs, c.outs + 1);
        EXPECT_EQ(m.totals[m.battingSide ^ 1].strikeouts, 1);
        PLAY_RunState();
        EXPECT_EQ(m.flowState, c.after);
        // A fresh at-bat for the next case.
        m.totals[m.battingSide ^ 1].strikeouts = 0;
        batter->flags &= ~ACTOR_OUT;
        batter->flags |= ACTOR_ACTIVE;
        m.outs = 0;
        m.strikes = m.balls = 0;
        PLAY_SetState(2);
    }
}

TEST_F(PitchStates, HitBatterGoesToTheAwardEvenOnAStrike) {
    MatchState& m = MATCH_state;
    m.forcedOutcome = 1;
    std::vector<int32_t> seen = statesUntil({8});
    ASSERT_EQ(m.flowState, 8);
    m.hitByPitch = 1;
    m.ball.pos[1] = 20;
    PLAY_RunState();  // the state's own tick, before the ball moves on
    EXPECT_EQ(m.flowState, 18);
    EXPECT_EQ(m.strikes, 0);
}

TEST_F(PitchStates, PickoffToAnEmptyBaseStillStartsLivePlay) {
    MatchState& m = MATCH_state;
    m.pickoffBase = 2;  // nobody on second
    std::vector<int32_t> seen = statesUntil({19});
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], 6);
    EXPECT_EQ(seen[1], 7);
    EXPECT_EQ(seen[2], 19);
    EXPECT_EQ(m.pickoffAttempted, 1);
    EXPECT_EQ(m.lastThrower, m.pitcher);
    EXPECT_EQ(m.playPhase, 2);

    // The throw itself: the pitcher's throw releases the ball toward the second baseman, who
    // takes it, and the live play ends without a pitch counted.
    const PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    ASSERT_NE(pitcher, nullptr);
    bool flew = false;
    for (int i = 0; i < 600 && m.flowState == 19; ++i) {
        playTick();
        flew = flew || (m.ball.moving && m.ball.kind == 0 && m.holder == 0);
    }
    EXPECT_TRUE(flew) << "the ball left the pitcher's hand";
    EXPECT_NE(m.flowState, 19);
    EXPECT_EQ(m.strikes + m.balls, 0);
}

// The pickoff throw's speed is the pitcher's arm x 1.3, and the baseman of the chosen base
// is the receiver; without the errors option no draw makes it wild.
TEST_F(PitchStates, PickoffThrowGoesToTheBasemanAtAFasterArm) {
    MatchState& m = MATCH_state;
    for (uint8_t base : {1, 2, 3}) {
        SCOPED_TRACE(base);
        ASSERT_TRUE(runTo(6));
        m.pickoffBase = base;
        statesUntil({7});
        ASSERT_EQ(m.flowState, 7);
        const uint32_t basemen[4] = {0, m.firstBaseman, m.secondBaseman, m.thirdBaseman};
        PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
        ASSERT_NE(pitcher, nullptr);
        EXPECT_EQ(m.thrower, m.pitcher);
        EXPECT_EQ(m.chaser, basemen[base]);
        EXPECT_EQ(m.ball.relaunchSpeed, (FIELDER_ThrowSpeed(pitcher) * 85197 + 32768) >> 16);
        EXPECT_EQ(m.wildThrow, 0);
        EXPECT_EQ(pitcher->action, static_cast<uint32_t>(PITCH_ACTION_PICKOFF));
        PLAY_ResetPitchFlags();
        m.pitchType = PITCH_NONE;
        PLAY_SetState(2);
    }
}

// The release starts the pitch phase (the runners' and fielders' play during the pitch), hides
// the line score, drops a pitch-chart entry left pending and stops the director's chatter.
TEST_F(PitchStates, ReleaseStartsThePitchPhase) {
    MatchState& m = MATCH_state;
    m.lineScoreShown = 1;
    CHART_PendingPitch.pending = 1;
    CHART_PendingPitch.type = 3;
    DIRECTOR_Current()->script.c = 0;
    statesUntil({8});
    ASSERT_EQ(m.flowState, 8);
    EXPECT_EQ(m.playPhase, 1);
    EXPECT_EQ(m.lineScoreShown, 0);
    EXPECT_EQ(CHART_PendingPitch.pending, 0);
    EXPECT_EQ(CHART_PendingPitch.type, 0);
    EXPECT_EQ(DIRECTOR_Current()->script.c, 1);
}

// A throw over times the replay afresh (the last pitch's marks go, the delivery is marked),
// closes the manager's menus, and the play it starts is live.
TEST_F(PitchStates, PickoffRestartsTheReplayMarksAndStartsALivePlay) {
    MatchState& m = MATCH_state;
    DIRECTOR_SetRegister(0, 0);
    DIRECTOR_MarkRegister(-20);
    m.cpuManager[0] = 0;
    m.pickoffBase = 1;
    statesUntil({7});
    ASSERT_EQ(m.flowState, 7);
    EXPECT_FALSE(DIRECTOR_IsRegisterSet(-20));
    EXPECT_TRUE(DIRECTOR_IsRegisterSet(-19));
    EXPECT_EQ(m.cpuManager[0], MANAGER_NO_MENU);
    EXPECT_EQ(m.livePlay, 0);
    PLAY_RunState();
    EXPECT_EQ(m.flowState, 19);
    EXPECT_EQ(m.livePlay, 1);
}

// Runners breaking while the pitch is on its way are marked once a pitch; a steal order before
// the pitch leaves or with no pitch in the air marks nothing.
TEST_F(PitchStates, ARunnerBreakingWithThePitchIsMarked) {
    MatchState& m = MATCH_state;
    statesUntil({8});
    ASSERT_EQ(m.flowState, 8);
    const uint32_t handle = otherBatterHandle();
    PlayerActor* runner = MATCH_Actor(m, handle);
    ASSERT_NE(runner, nullptr);
    struct Case {
        uint8_t order, inFlight, marked;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{0, 1, 0}, Case{1, 0, 0}}) {
        SCOPED_TRACE(int(c.order) * 10 + c.inFlight);
        runner->flags |= ACTOR_ACTIVE;
        runner->flags &= ~ACTOR_OUT;
        runner->base = runner->target = 1;
        m.runnerSlot[1] = handle;
        m.stealOrder[1] = c.order;
        m.pitchInFlight = c.inFlight;
        PLAY_Byte(PLAY_BYTE_STEAL_SEEN) = 0;
        PLAY_SetState(8);
        PLAY_RunState();
        EXPECT_EQ(PLAY_Byte(PLAY_BYTE_STEAL_SEEN), c.marked);
    }
}

// After the pitch: with a runner stealing the play goes on live; otherwise a runner off his
// base is sent back to it and the play ends.
TEST_F(PitchStates, AfterThePitchStealersPlayOnAndOthersGoBack) {
    MatchState& m = MATCH_state;
    const uint32_t handle = otherBatterHandle();
    PlayerActor* runner = MATCH_Actor(m, handle);
    ASSERT_NE(runner, nullptr);
    struct Case {
        uint8_t order;
        int32_t next;
        uint8_t livePlay, target;
    };
    for (const Case& c : {Case{1, 19, 1, 2}, Case{0, 20, 0, 1}}) {
        SCOPED_TRACE(int(c.order));
        runner->flags |= ACTOR_ACTIVE;
        runner->flags &= ~ACTOR_OUT;
        runner->base = 1;
        runner->target = 2;
        m.runnerSlot[1] = handle;
        m.stealOrder[1] = c.order;
        m.livePlay = 0;
        m.outs = 0;
        m.pitchType = 0;
        PLAY_SetState(11);
        PLAY_RunState();
        EXPECT_EQ(m.flowState, c.next);
        EXPECT_EQ(m.livePlay, c.livePlay);
        EXPECT_EQ(runner->target, c.target);
    }
}

// The entrance's events: the toss event leaves the change pending; the entrance event brings
// the reliever in once, and the end of the entrance then has nobody left to bring in.
TEST_F(PitchStates, RelieverComesInOnTheEntranceEvent) {
    MatchState& m = MATCH_state;
    const PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    ASSERT_NE(pitcher, nullptr);
    const int32_t side = 1 - (m.battingSide & 1);
    m.pendingReliever = static_cast<uint8_t>((pitcher->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
    m.sidePitches[side] = 7;
    PLAY_SetDeliveryBank(0);
    PLAY_RelieverCineEvent(0x200);
    EXPECT_EQ(PLAY_DeliveryBank(), 0);
    EXPECT_EQ(m.sidePitches[side], 7);
    PLAY_RelieverCineEvent(0x100);
    EXPECT_EQ(PLAY_DeliveryBank(), PLAY_NO_DELIVERY_BANK);
    EXPECT_EQ(m.pendingReliever, 25);
    EXPECT_EQ(m.sidePitches[side], 0) << "a new pitcher's count starts afresh";
    m.sidePitches[side] = 3;
    PLAY_RelieverCineEvent(0x100);
    EXPECT_EQ(m.sidePitches[side], 3) << "no second entrance";
}

// Steps the match generator until its next draw passes the test, so that the draw a routine
// takes next is known to lie in a range.
template <typename Test>
int32_t nextDrawWhere(Test test) {
    uint32_t saved[6];
    for (int i = 0; i < 200000; ++i) {
        MATCH_RandomGetState(saved);
        const int32_t r = MATCH_Rand15();
        MATCH_RandomSetState(saved);
        if (test(r)) return r;
        MATCH_Rand15();
    }
    ADD_FAILURE() << "no such draw";
    return -1;
}

// The computer throws over by the runner's lead: the lead's chance, less at second and third
// and for each time the runner dived back, against one draw (halved) per runner with a lead.
TEST_F(PitchStates, ComputerPickoffChanceByLeadBaseAndDivesBack) {
    MatchState& m = MATCH_state;
    const uint32_t handle = otherBatterHandle();
    PlayerActor* runner = MATCH_Actor(m, handle);
    ASSERT_NE(runner, nullptr);
    struct Case {
        int32_t base, lead, dives;
        int32_t low, high;  // the draw lies in low..high-1
        int32_t chosen;     // 19: no pickoff
    };
    const Case cases[] = {
        {1, 1, 0, 0, 2, 19},          // a one-step lead is never picked off
        {1, 2, 0, 6550, 6552, 1},     // 3,276 at first
        {1, 2, 0, 6552, 6560, 19},    //
        {2, 2, 0, 0, 2, 19},          // less 3,276 at second: nothing left
        {2, 3, 0, 6552, 6554, 2},     // 6,553 - 3,276
        {3, 3, 0, 6554, 6600, 19},    //
        {1, 4, 2, 20314, 20316, 1},   // 11,468 less 655 for each dive back
        {1, 4, 2, 20316, 22936, 19},  // would go without the dives back
        {3, 7, 0, 16382, 16384, 3},   // a longer lead counts as four steps: 11,468 - 3,276
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base * 100 + c.lead * 10 + c.dives);
        for (uint32_t& s : m.runnerSlot) s = 0;
        m.runnerSlot[c.base] = handle;
        runner->flags = (runner->flags & ~(7u << 11)) | ACTOR_ACTIVE | (static_cast<uint32_t>(c.lead) << 11);
        runner->base = static_cast<uint8_t>(c.base);
        for (uint8_t& b : m.baseFlags) b = 0;
        m.baseFlags[c.base] = static_cast<uint8_t>(c.dives);
        m.pickoffBase = 19;
        nextDrawWhere([&](int32_t r) { return r >= c.low && r < c.high; });
        PLAY_CpuChoosePickoff();
        EXPECT_EQ(int{m.pickoffBase}, c.chosen);
    }
    // Without a lead no draw is taken.
    runner->flags &= ~(7u << 11);
    m.pickoffBase = 19;
    uint32_t before[6], after[6];
    MATCH_RandomGetState(before);
    PLAY_CpuChoosePickoff();
    MATCH_RandomGetState(after);
    EXPECT_TRUE(std::equal(before, before + 6, after));
    EXPECT_EQ(int{m.pickoffBase}, 19);
}

// When the ball is put in play everybody starts late: each fielder by his reaction rating
// (21 to 50 ticks), so none is sent off at the contact itself; on a bunt a sixteenth of that.
TEST_F(PitchStates, FieldersReactLateToTheBallPutInPlayAndSoonerToABunt) {
    MatchState& m = MATCH_state;
    struct Case {
        int32_t swing;
        int32_t low, high;
    };
    for (const Case& c : {Case{BAT_NORMAL, 21, 50}, Case{BAT_BUNT, 1, 3}}) {
        SCOPED_TRACE(c.swing);
        ASSERT_TRUE(runTo(6));
        PLAY_ResetPitchFlags();
        m.swingKind = static_cast<uint8_t>(c.swing);
        m.ball.pos[1] = 30;
        PLAY_BallContact();
        EXPECT_EQ(m.hitType == 5, c.swing == BAT_BUNT);
        for (uint32_t f = 0; f < 9; ++f) {
            const PlayerActor* a = MATCH_Actor(m, m.fieldingTeam + f);
            ASSERT_NE(a, nullptr);
            SCOPED_TRACE(f);
            EXPECT_GE(a->reaction, c.low);
            EXPECT_LE(a->reaction, c.high);
        }
        PLAY_SetState(2);
    }
}

// The ball put in play forces the batter and each runner whose bases behind him are all
// taken; a runner with an empty base behind him is free, whatever an earlier play left.
TEST_F(PitchStates, BallPutInPlayForcesTheBatterAndTheRunnersHePushes) {
    MatchState& m = MATCH_state;
    struct Case {
        int32_t first, second;  // the two runners' bases
        bool forced[3];         // batter, first runner, second runner
    };
    for (const Case& c : {Case{1, 3, {true, true, false}}, Case{1, 2, {true, true, true}},
                          Case{2, 3, {true, false, false}}}) {
        SCOPED_TRACE(c.first * 10 + c.second);
        ASSERT_TRUE(runTo(6));
        std::vector<PlayerActor*> runners;
        for (uint32_t h = m.battingTeam; h < m.battingTeam + 10 && runners.size() < 2; ++h)
            if (h != m.batter) runners.push_back(MATCH_Actor(m, h));
        ASSERT_EQ(runners.size(), 2u);
        PlayerActor* batter = MATCH_Actor(m, m.batter);
        ASSERT_NE(batter, nullptr);
        for (uint32_t& s : m.runnerSlot) s = 0;
        m.runnerSlot[0] = m.batter;
        const int32_t bases[2] = {c.first, c.second};
        for (int i = 0; i < 2; ++i) {
            PlayerActor* r = runners[i];
            r->flags = (r->flags | ACTOR_ACTIVE | RUNNER_FORCED) & ~ACTOR_OUT;
            r->base = r->target = static_cast<uint8_t>(bases[i]);
            m.runnerSlot[bases[i]] = MATCH_ActorHandle(m, r);
        }
        PLAY_ResetPitchFlags();
        m.ball.pos[1] = 30;
        PLAY_BallContact();
        EXPECT_EQ((batter->flags & RUNNER_FORCED) != 0, c.forced[0]);
        EXPECT_EQ((runners[0]->flags & RUNNER_FORCED) != 0, c.forced[1]);
        EXPECT_EQ((runners[1]->flags & RUNNER_FORCED) != 0, c.forced[2]);
        PLAY_SetState(2);
    }
}

TEST(PitchLog, LocationByteByColumnAndRowClamped) {
    MatchState& m = MATCH_state;
    const int16_t zone[6] = {69, 32, -16, 16, 48, -16};
    std::copy(zone, zone + 6, m.zoneWords);
    struct Case {
        int32_t x, y, z;
        int32_t byte;
    };
    // Across the plate is 0.7071 (x + z); 16 columns over the width, 16 rows over the height.
    for (const Case& c : {Case{0, 50, 0, 16 * 8 + 7}, Case{-100, 10, -100, 0}, Case{100, 100, 100, 255},
                          Case{-11, 32, -11, 16 * 0 + 0}, Case{10, 68, 10, 16 * 15 + 15}}) {
        SCOPED_TRACE(c.x);
        m.ball.plateCross[0] = c.x;
        m.ball.plateCross[1] = c.y;
        m.ball.plateCross[2] = c.z;
        EXPECT_EQ(PLAY_PitchLocationByte(), c.byte);
    }
    m.pitchVelocity = 28;  // 90 miles per hour
    EXPECT_EQ(PLAY_PitchSpeedByte(), 87);
}

// The director stages a ball put in play by where it comes down and how it was hit: the fair
// ball's shots, a deep fly's, and a foul ball's by its side of the field, kind and depth.
TEST_F(PitchStates, ABattedBallStartsTheDirectorsShotsByWhereAndHowItGoes) {
    struct Case {
        const char* what;
        int32_t x, z;
        uint8_t hitType;
        int32_t label, a;
    };
    const Case cases[] = {
        {"grounder through the infield", -900, 900, 3, 13, 0},
        {"short fly to left", -1800, 900, 1, 13, 0},
        {"fly to the wall in left centre", -3800, 3200, 1, 20, 45},
        {"deep grounder in the gap", -3800, 3200, 3, 13, 0},
        {"foul grounder past third", -800, -60, 3, 33, 35},
        {"foul bunt up the first-base line", 40, 300, 5, 33, 40},
        {"foul pop behind home", 150, -150, 4, 33, 41},
        {"foul fly past third", -2400, -100, 1, 33, 38},
        {"deep foul fly into the left-field corner", -5000, -200, 1, 33, 39},
        {"deep foul fly into the right-field corner", 200, 5000, 2, 33, 43},
    };
    MatchState& m = MATCH_state;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DIRECTOR_Reset();
        m.ball.landingPoint[0] = c.x;
        m.ball.landingPoint[1] = 0;
        m.ball.landingPoint[2] = c.z;
        m.hitType = c.hitType;
        EXPECT_EQ(PLAY_StartBattedBallScript(), 1);
        EXPECT_EQ(DIRECTOR_LastLabel(), c.label);
        EXPECT_EQ(DIRECTOR_Current()->script.a, c.a);
    }
}

}  // namespace
