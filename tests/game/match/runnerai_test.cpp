/*
 * Checks how base runners decide to advance, hold off or return, and how steals, pickoffs, leads
 * and slides are timed. The tests share the global MATCH_state and the plan behind RUNNER_Plan(),
 * and clear() puts both back to a known start. From there onBases() stands teammates on the bags
 * and fills the runner slots, which slot() reads. Most tests then write tick counts straight into
 * the plan, make one call into the runner code, and look at the decision, flags or counters it
 * leaves behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "game/league/player.h"
#include "game/match/fielder.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/runnerai.h"
#include "game/match/runspeed.h"
#include "game/render/anim.h"
#include "tests/game/match/locomotion_fixture.h"

namespace {

struct RunnerAi : locomotion::Field {
    void SetUp() override {
        Field::SetUp();
        clear();
    }

    // Leaves an empty diamond with nobody out, one batter at home and middle aggressiveness.
    // SetUp() runs it once per test; a loop that calls it again has to set up its bases and plan
    // afterwards, not before.
    static void clear() {
        reset();
        MatchState& m = MATCH_state;
        m.outs = m.balls = m.strikes = 0;
        m.holder = m.chaser = m.thrower = 0;
        m.pickoffBase = 0;
        m.ball.onTheFly = 0;
        m.ball.live = 0;
        // The function hands back a reference, so the flag is cleared by assigning to the call.
        FIELDER_CatchableOnFly() = 0;
        for (PlayerActor& a : m.actors) {
            a.figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
            a.reaction = 0;
            ROUTE_Reset(&a);
        }
        for (uint32_t h = m.battingTeam; h < m.battingTeam + 10; ++h) {
            PlayerActor* a = MATCH_Actor(m, h);
            a->flags &= ~(uint32_t{ACTOR_OUT} | RUNNER_FORCED | RUNNER_MUST_RETURN | RUNNER_OVERRUN |
                          RUNNER_OVERRUN_ENDED | RUNNER_ORDERED | RUNNER_SLIDING | RUNNER_LEAD_MASK);
            // The bases are numbered 0 to 4, home being both ends, so 5 matches none of them.
            a->base = 5;
        }
        // Comes after the loop, which would otherwise overwrite his base 0 with 5.
        PlayerActor* b = runner();
        place(b, m.basePoint[0]);
        b->base = 0;
        b->target = RUNNER_TARGET_NONE;
        RUNNER_ResetPlan();
        m.ball.pos[0] = m.ball.pos[1] = m.ball.pos[2] = 0;
        setWord(DIFF_BASE_RUNNING, 1);
        // Level 1 is the middle one: he goes on with 6 ticks to spare, against -2 at level 0 and
        // 14 at level 2.
        for (int i = 0; i < 4; ++i) m.leadAggression[i] = m.runAggression[i] = 1;
    }

    // Counts k down over the batting side's ten handles, passing over the batter, so 0 is the
    // first other player. It returns null when k is too large; onBases() does not check for that,
    // so its list must stay short.
    static PlayerActor* teammate(int32_t k) {
        MatchState& m = MATCH_state;
        for (uint32_t h = m.battingTeam; h < m.battingTeam + 10; ++h) {
            if (h == m.batter) continue;
            if (k-- == 0) return MATCH_Actor(m, h);
        }
        return nullptr;
    }

    static void place(PlayerActor* a, const FieldPoint& p, int32_t dx = 0, int32_t dz = 0) {
        const int32_t at[3] = {p.x + dx, p.y, p.z + dz};
        PLAYER_PlaceAt(a, at, -1, 0);
    }

    // Base and target are set alike, which makes each runner stand still on his bag.
    // RUNNER_FillSlots() has to come last because it works from the runners placed here; after
    // onBases({2}), slot(2) is the runner on second.
    static void onBases(std::initializer_list<int32_t> bases) {
        int32_t k = 0;
        for (int32_t base : bases) {
            PlayerActor* r = teammate(k++);
            r->flags |= ACTOR_ACTIVE;
            place(r, MATCH_state.basePoint[base]);
            r->base = r->target = static_cast<uint8_t>(base);
        }
        RUNNER_FillSlots();
    }

    static PlayerActor* slot(int32_t s) { return MATCH_Actor(MATCH_state, MATCH_state.runnerSlot[s]); }
    static void setSpeed(PlayerActor* r, int32_t rating) {
        PLAYER_SetRecordField(MATCH_Record(MATCH_state, r->record), 25, rating);
    }
};

// A runner on second with his margin to third n: the aggressive one goes above -3, the
// cautious one only above 13.
TEST_F(RunnerAi, AggressivenessSetsTheMarginToAdvance) {
    struct Case {
        uint8_t level;
        int32_t margin;
        bool advances;
    };
    // The cases come in pairs one tick apart, so a limit that moves by a single tick in either
    // direction fails one of them.
    const Case cases[] = {{0, -2, true}, {0, -3, false}, {1, 6, true},
                          {1, 5, false}, {2, 14, true},  {2, 13, false}};
    for (const Case& c : cases) {
        clear();
        onBases({2});
        MATCH_state.runAggression[2] = c.level;
        RunnerPlan& p = RUNNER_Plan();
        p.planValid = 1;
        p.TicksNext[2] = 100;
        p.TicksBack[2] = 100;
        p.BallTotalTicks[2] = 60;  // going back is hopeless too: no hold, no stay
        // The margin is the ball's ticks to third less the runner's own: with a margin of 6 the
        // ball needs 106 and he needs 100.
        p.BallTotalTicks[3] = 100 + c.margin;
        // Cleared first, so an ADVANCE found below must come from this call.
        p.decision[2] = 0;
        RUNNER_DecideLive(2, slot(2));
        EXPECT_EQ(p.decision[2] == RUNNER_DECIDE_ADVANCE, c.advances)
            << int(c.level) << " margin " << c.margin;
    }
}

// With a catchable fly in the air the runner waits to tag up at none or one out. With two out the
// catch would end the inning, so there is nothing to wait for and the mode must be 0.
TEST_F(RunnerAi, TwoOutsTurnTagUpOff) {
    MatchState& m = MATCH_state;
    const struct {
        uint8_t outs;
        int32_t tagUp;
    } cases[] = {{0, 1}, {1, 1}, {2, 0}};
    for (const auto& c : cases) {
        clear();
        onBases({1});
        m.flowState = 12;
        m.outs = c.outs;
        FIELDER_CatchableOnFly() = 1;
        RUNNER_UpdateTimings(1);
        EXPECT_EQ(RUNNER_Plan().tagUpMode, c.tagUp) << int(c.outs) << " out";
    }
}

// The undecided counter goes up by one in RUNNER_Control() and is tested after that. From 598 it
// reaches 599 and he still holds off; from 599 it reaches 600 and he is sent back.
TEST_F(RunnerAi, AStalledRundownSendsTheRunnersBack) {
    MatchState& m = MATCH_state;
    for (int32_t before : {598, 599}) {
        clear();
        onBases({2});
        m.flowState = 19;
        m.playPhase = 3;
        m.holder = m.fieldingTeam + 4;
        place(slot(2), m.basePoint[2], -200, 0);
        RunnerPlan& p = RUNNER_Plan();
        p.planValid = 1;
        // Safe enough to hold off the base, too far to go on: an undecided runner.
        p.TicksBack[2] = 20;
        p.TicksNext[2] = 200;
        // The ball needs 140 ticks to second against his 20, so he has 120 to spare going back.
        // Toward third he would be 100 ticks late.
        p.BallTotalTicks[2] = 20 + 120;
        p.BallTotalTicks[3] = 100;
        p.undecided[2] = before;
        RUNNER_Control();
        EXPECT_EQ(p.undecided[2], before + 1);
        EXPECT_EQ(p.decision[2], before + 1 >= 600 ? RUNNER_DECIDE_RETURN : RUNNER_DECIDE_HOLD_OFF) << before;
    }
}

// The same pickoff throw is run twice, differing only in the steal order. Without the order he
// turns back and dives; with it he keeps going and the flags of first base stay untouched.
TEST_F(RunnerAi, APickoffToFirstSendsHimDivingBackWhileAStealGoesOn) {
    MatchState& m = MATCH_state;
    ROUTE_InitSlideTravel();
    ASSERT_GT(m.slideLength[0], 100);
    for (bool steal : {false, true}) {
        clear();
        onBases({1});
        m.baseFlags[1] = 0;
        m.flowState = 7;
        m.playPhase = 2;
        m.pickoffBase = 1;
        m.stealOrder[1] = steal ? 1 : 0;
        PlayerActor* r = slot(1);
        place(r, m.basePoint[1], -120, 90);  // 150 off the bag
        r->target = 2;
        RunnerPlan& p = RUNNER_Plan();
        p.planValid = 1;
        p.TicksBack[1] = 40;
        // The ball beats him back to the bag by 10 ticks, 30 against 40, so an ordinary return
        // would be too slow.
        p.BallTotalTicks[1] = 30;
        p.BallTotalTicks[2] = 300;
        RUNNER_Control();
        if (steal) {
            EXPECT_EQ(p.decision[1], RUNNER_DECIDE_ADVANCE);
            EXPECT_EQ(m.baseFlags[1], 0);
        } else {
            EXPECT_EQ(p.decision[1], RUNNER_DECIDE_RETURN);
            EXPECT_EQ(p.slideMode[1], 3);
            EXPECT_TRUE(r->flags & RUNNER_SLIDE_HEAD);
            EXPECT_EQ(r->figure.id, 53);
            EXPECT_EQ(RUNNER_DiveBackCount(1), 1);
        }
    }
}

TEST_F(RunnerAi, TicksToBasesAheadFromThePlan) {
    onBases({1});
    RunnerPlan& p = RUNNER_Plan();
    p.TicksBack[1] = 7;
    p.TicksNext[1] = 40;
    PlayerActor* r = slot(1);
    EXPECT_EQ(RUNNER_TicksTo(r, 1), 7);
    EXPECT_EQ(RUNNER_TicksTo(r, 2), 40);
    // The plan holds only the ticks to the bases next to him, so the leg from second to third is
    // worked out from its length and added to the 40. One tick of difference is allowed for
    // rounding.
    const int32_t leg = RUNNER_TicksForDistance(
        r, PLAYER_GroundDistance(&MATCH_state.basePoint[2].x, &MATCH_state.basePoint[3].x));
    EXPECT_NEAR(RUNNER_TicksTo(r, 3), 40 + leg, 1);
    // Home, three bases ahead, gets the flat answer 300, and a null runner gets 0.
    EXPECT_EQ(RUNNER_TicksTo(r, 4), 300);
    EXPECT_EQ(RUNNER_TicksTo(nullptr, 2), 0);
}

// A 99-speed runner on first with the score tied steals exactly when the draw is below
// 13,106, and never (without a draw) at 3-0.
TEST_F(RunnerAi, TheComputerStealsByTheDrawAndTheCount) {
    MatchState& m = MATCH_state;
    onBases({1});
    PlayerActor* r = slot(1);
    setSpeed(r, 99);
    int seen[2] = {0, 0};
    for (int k = 0; k < 40; ++k) {
        m.balls = 1, m.strikes = 1;
        uint32_t state[6], after[6];
        MATCH_RandomGetState(state);
        const int draw = MATCH_Rand15();
        // Puts the generator back, so the choice below draws the very number just seen in draw.
        MATCH_RandomSetState(state);
        const bool go = RUNNER_CpuStealChoice(r);
        EXPECT_EQ(go, draw < 13106) << draw;
        ++seen[go ? 1 : 0];
        m.balls = 3, m.strikes = 0;
        MATCH_RandomGetState(state);
        // Comparing the generator's state before and after proves that this refusal is made
        // without drawing at all.
        EXPECT_FALSE(RUNNER_CpuStealChoice(r));
        MATCH_RandomGetState(after);
        EXPECT_EQ(std::memcmp(state, after, sizeof state), 0) << "no draw at 3-0";
    }
    // Both outcomes have to turn up in the 40 rounds, or the comparison with 13106 would have been
    // tried on one side only.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

TEST_F(RunnerAi, ALeftHandersPickoffShortensTheReactionByTwo) {
    MatchState& m = MATCH_state;
    PlayerRecord* pitcher = MATCH_Record(m, MATCH_Actor(m, m.pitcher)->record);
    int32_t reaction[2];
    uint32_t state[6];
    MATCH_RandomGetState(state);
    for (int32_t hand : {0, 1}) {
        clear();
        onBases({1});
        PLAYER_SetRecordField(pitcher, 14, hand);
        // Both hands start from the same generator state, so a random part of the reaction is
        // equal in both and cancels out in the difference.
        MATCH_RandomSetState(state);
        RUNNER_ReactToPickoff();
        reaction[hand] = slot(1)->reaction;
    }
    EXPECT_EQ(reaction[0] - reaction[1], 2);
}

// While the reaction still has ticks left, the order gives decision 0 and the runner is not marked
// as ordered. Once it is 0 the same order makes him advance.
TEST_F(RunnerAi, AnOrderDuringAPickoffWaitsForTheReaction) {
    MatchState& m = MATCH_state;
    onBases({1});
    m.playPhase = 2;
    PlayerActor* r = slot(1);
    RunnerPlan& p = RUNNER_Plan();
    for (uint8_t reaction : {12, 0}) {
        r->reaction = reaction;
        r->flags &= ~RUNNER_ORDERED;
        // Written again in each round, so the second round does not depend on what the first left
        // of the order.
        p.baseOrder[1] = 1;
        const int32_t d = RUNNER_ApplyOrders(1, r);
        EXPECT_EQ(d, reaction ? 0 : RUNNER_DECIDE_ADVANCE) << int(reaction);
        EXPECT_EQ((r->flags & RUNNER_ORDERED) != 0, reaction == 0);
    }
}

TEST_F(RunnerAi, TheLeadGrowsByAtMostFourSteps) {
    MatchState& m = MATCH_state;
    m.playPhase = 0;
    onBases({1});
    PlayerActor* r = slot(1);
    for (int i = 0; i < 8; ++i) {
        RUNNER_ExtendLead(r);
        // Ends the step's route at once, so that the next call finds him standing and can add
        // another.
        ROUTE_Reset(r);
        ANIM_Play(&r->figure, 56, r->figure.heading, 0);  // back in the stance between steps
        EXPECT_EQ(RUNNER_LeadSteps(r), std::min(i + 1, 4)) << i;
    }
    RUNNER_ShortenLead(r);
    EXPECT_EQ(RUNNER_LeadSteps(r), 3);
}

// The slides start only while the distance left, less the slide's reach, lies in their window.
TEST_F(RunnerAi, SlidesStartExactlyInsideTheirWindows) {
    MatchState& m = MATCH_state;
    ROUTE_InitSlideTravel();
    struct Case {
        bool head;
        int32_t left;
        bool slides;
    };
    // The cases pin both ends of each window: -15 to 1 for the head-first slide and -45 to 11 for
    // the feet-first one.
    const Case cases[] = {{true, -16, false},  {true, -15, true},  {true, 1, true},   {true, 2, false},
                          {false, -46, false}, {false, -45, true}, {false, 11, true}, {false, 12, false}};
    for (const Case& c : cases) {
        clear();
        onBases({1});
        PlayerActor* r = slot(1);
        r->target = 2;
        r->speed = RUNNER_SpeedValue(0);
        const int32_t reach = c.head ? m.slideLength[0] : m.slideLength[1];
        // 0xe666 is 0.9 in 16.16 fixed point, so a feet-first reach of 100 counts as 89 after the
        // shift, while the head-first reach counts in full.
        const int32_t scale = c.head ? 0x10000 : 0xe666;
        const int32_t d = c.left + static_cast<int32_t>((int64_t{reach} * scale) >> 16);
        // Moving him along z alone makes the ground distance exactly d, with no rounding from a
        // square root.
        place(r, m.basePoint[2], 0, -d);
        ASSERT_EQ(PLAYER_GroundDistance(r->pos, &m.basePoint[2].x), d);
        if (c.head)
            RUNNER_SlideHeadFirst(r);
        else
            RUNNER_SlideFeetFirst(r);
        EXPECT_EQ((r->flags & RUNNER_SLIDING) != 0, c.slides)
            << (c.head ? "head" : "feet") << " left " << c.left;
    }
}

}  // namespace
