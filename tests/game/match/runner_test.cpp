/*
 * Checks the base-running rules on the global MATCH_state: who holds which slot, who is forced or
 * safe, when outs and runs are booked, and how runners return or leave after a play. A typical
 * case clears the state, puts runners on bases, has the slots filled, computes forces where they
 * matter, gives an order or an arrival, and then reads the flags and totals. The earlier tests
 * mostly call the runner functions directly and let arrive() stand in for movement; the later ones
 * step real locomotion or the play flow. Because the state is shared, each row of a table has to
 * start from clear().
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "game/broadcast/gameaudio.h"
#include "game/league/gamelog.h"
#include "game/league/stats.h"
#include "game/match/fielder.h"
#include "game/match/flow.h"
#include "game/match/matchstate.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/render/anim.h"
#include "tests/game/match/locomotion_fixture.h"

namespace {

// Fixture whose helpers are static and work on MATCH_state. Setup order matters: clear() empties
// the bases, onBases() places runners and fills the slots, and forces exist only after
// RUNNER_ComputeForces() is called as well.
struct Runners : locomotion::Field {
    void SetUp() override {
        Field::SetUp();
        clear();
    }

    // Nobody on base, nobody out, no ball in the air: each case of a table starts here.
    static void clear() {
        // The inherited reset runs first; the assignments below then override whatever it leaves
        // in the fields these tests depend on.
        reset();
        MatchState& m = MATCH_state;
        m.outs = m.outsOnPlay = m.runsOnPlay = m.runnerAdvanced = 0;
        m.hitType = 0;
        m.strikeout = m.foulBall = 0;
        m.holder = 0;
        m.inning = 3;
        m.ball.onTheFly = m.ball.highBall = m.ball.outOfPlay = 0;
        m.ball.live = 1;
        for (PlayerActor& a : m.actors) {
            // A locked animation makes RUNNER_RunToBase put off its route, so a lock left over
            // from an earlier case would keep the next runner standing.
            a.figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
            a.routeFlags = 0;
            ROUTE_Reset(&a);
        }
        // The batting side is the ten consecutive handles from battingTeam, so with battingTeam at
        // 11 the loop would cover 11 to 20.
        for (uint32_t h = m.battingTeam; h < m.battingTeam + 10; ++h) {
            PlayerActor* a = MATCH_Actor(m, h);
            a->flags &= ~(ACTOR_ACTIVE | ACTOR_OUT | RUNNER_FORCED | RUNNER_MUST_RETURN | RUNNER_OVERRUN);
            a->flags2 &= ~(RUNNER2_RUN_PENDING | RUNNER2_RUN_COUNTED | RUNNER2_ON_BASE_BY_SLIDE);
            // Base 5 lies beyond the indices 0 to 4 used for base points. Slots are filled by
            // base, so these players get none until a test puts them on one.
            a->base = 5;
        }
        // The batter is set up after the loop because the loop has just given him base 5 too. He
        // starts at base 0 with no target, which earns him slot 0 when the slots are filled.
        PlayerActor* b = batter();
        place(b, m.basePoint[0]);
        b->base = 0;
        b->target = RUNNER_TARGET_NONE;
    }

    static PlayerActor* batter() { return MATCH_Actor(MATCH_state, MATCH_state.batter); }

    // A batting-side player other than the batter.
    static PlayerActor* teammate(int32_t k) {
        MatchState& m = MATCH_state;
        for (uint32_t h = m.battingTeam; h < m.battingTeam + 10; ++h) {
            if (h == m.batter) continue;
            if (k-- == 0) return MATCH_Actor(m, h);
        }
        return nullptr;
    }

    static void place(PlayerActor* a, const FieldPoint& p) {
        const int32_t at[3] = {p.x, p.y, p.z};
        PLAYER_PlaceAt(a, at, -1, 0);
    }

    // Runners standing on the given bases (1..3), slotted by them.
    static void onBases(std::initializer_list<int32_t> bases) {
        int32_t k = 0;
        for (int32_t base : bases) {
            PlayerActor* r = teammate(k++);
            place(r, MATCH_state.basePoint[base]);
            r->base = r->target = static_cast<uint8_t>(base);
        }
        RUNNER_FillSlots();
    }

    // Reads the slot table afresh on each call and gives null for an empty slot. Tests that refill
    // the slots keep the pointers they need beforehand, as the same index may then name another
    // player.
    static PlayerActor* slot(int32_t s) { return MATCH_Actor(MATCH_state, MATCH_state.runnerSlot[s]); }

    // Where a route ends the runner arrives, whether routes move players at once or step.
    static void arrive(PlayerActor* r) {
        place(r, MATCH_state.basePoint[r->target]);
        RUNNER_ArriveAtBase(r);
    }

    // Home as a destination is base 4, while the batter starts from base 0.
    static void reachHome(PlayerActor* r) {
        r->target = 4;
        arrive(r);
    }

    static int32_t sideOf(const PlayerActor* r) { return (r->flags & ACTOR_SIDE) ? 1 : 0; }

    // Steps the runner's own locomotion until his route is over.
    static void runRoute(PlayerActor* r) {
        for (int i = 0; i < 5000 && !ROUTE_Done(r); ++i) PLAYER_StepLocomotion(r);
        ASSERT_TRUE(ROUTE_Done(r));
    }
};

TEST_F(Runners, FillingTheSlotsPutsEachRunnerInTheSlotOfHisBase) {
    // Third is listed before first so that the order of the players and the order of the bases
    // disagree; a slot taken from team order would be caught here.
    onBases({3, 1});
    EXPECT_EQ(slot(0), batter());
    EXPECT_EQ(slot(1), teammate(1));
    EXPECT_EQ(slot(2), nullptr);
    EXPECT_EQ(slot(3), teammate(0));
    EXPECT_EQ(teammate(0)->slot, 3);
    EXPECT_EQ(teammate(0)->startBase, 3);
    EXPECT_EQ(MATCH_state.onDeckCopy, MATCH_state.onDeck);
    EXPECT_FALSE(RUNNER_BasesLoaded());
    EXPECT_EQ(RUNNER_SlotOf(teammate(1)), 1);
    // teammate(5) still has the base 5 that clear() gave him, so he belongs to no slot.
    EXPECT_EQ(RUNNER_SlotOf(teammate(5)), RUNNER_NO_SLOT);
}

// A force runs upwards from the batter and stops at the first empty slot. With runners on first
// and third, slots 0 and 1 are forced, slot 2 is empty, and the runner on third may stay: two
// forces in all.
TEST_F(Runners, ForcesFollowTheOccupiedSlotsBelow) {
    struct Case {
        std::vector<int32_t> bases;
        bool forced[4];
    };
    const Case cases[] = {
        {{1, 2, 3}, {true, true, true, true}},
        {{1, 3}, {true, true, false, false}},
        {{2}, {true, false, false, false}},
        {{2, 3}, {true, false, false, false}},
    };
    for (const Case& c : cases) {
        // Without this the runners of the previous row would keep their bases and extend the chain
        // of forces.
        clear();
        int32_t k = 0;
        for (int32_t base : c.bases) {
            PlayerActor* r = teammate(k++);
            place(r, MATCH_state.basePoint[base]);
            r->base = r->target = static_cast<uint8_t>(base);
        }
        RUNNER_FillSlots();
        RUNNER_ComputeForces();
        int32_t count = 0;
        for (int s = 0; s < 4; ++s) {
            // The table's entry for an empty slot is not checked, and it must be false in the row
            // for count to stay right.
            if (!slot(s)) continue;
            EXPECT_EQ((slot(s)->flags & RUNNER_FORCED) != 0, c.forced[s]) << "slot " << s;
            count += c.forced[s];
            // A forced runner can be put out at the next base, nobody else can there.
            EXPECT_EQ(RUNNER_ForcedAt(s + 1) == slot(s), c.forced[s]) << "slot " << s;
        }
        EXPECT_EQ(RUNNER_CountForced(), count);
    }
}

TEST_F(Runners, OfTwoRunnersOnSecondTheFollowingOneLosesTheBase) {
    onBases({1, 2});
    PlayerActor* fromFirst = slot(1);
    PlayerActor* fromSecond = slot(2);
    // The slots are left as they were filled, so the two runners on second still have slots 1 and
    // 2. That slot order tells the lead runner from the following one.
    place(fromFirst, MATCH_state.basePoint[2]);
    fromFirst->base = fromFirst->target = 2;
    EXPECT_TRUE(RUNNER_IsSafeOnBase(fromSecond));
    EXPECT_FALSE(RUNNER_IsSafeOnBase(fromFirst));
    int32_t distance = 0;
    const int32_t second[3] = {MATCH_state.basePoint[2].x, 0, MATCH_state.basePoint[2].z};
    // Both runners stand on the same spot, so distance cannot decide between them; the one ahead
    // is passed over because he is safe.
    EXPECT_EQ(RUNNER_NearestUnsafe(second, &distance), fromFirst);
    EXPECT_LT(distance, 40);
    EXPECT_EQ(RUNNER_LeadRunnerOnSameBase(fromFirst), fromSecond);
    EXPECT_EQ(RUNNER_LeadRunnerOnSameBase(fromSecond), nullptr);
}

TEST_F(Runners, SafetyOnABase) {
    onBases({1});
    PlayerActor* r = slot(1);
    EXPECT_TRUE(RUNNER_IsSafeOnBase(r));
    // Forced, he is safe only at the base he is forced to.
    r->flags |= RUNNER_FORCED;
    // He has not moved: the force alone takes away his right to first base.
    EXPECT_FALSE(RUNNER_IsSafeOnBase(r));
    place(r, MATCH_state.basePoint[2]);
    r->target = 2;
    EXPECT_TRUE(RUNNER_IsSafeOnBase(r));
    // Between the bases nobody is safe; out, nobody ever is.
    r->pos[0] = -700, r->pos[2] = 1430;
    EXPECT_FALSE(RUNNER_IsSafeOnBase(r));
    place(r, MATCH_state.basePoint[1]);
    r->flags &= ~RUNNER_FORCED;
    r->flags |= ACTOR_OUT;
    EXPECT_FALSE(RUNNER_IsSafeOnBase(r));
}

// On a catch the runner owes a return to first, which is expressed as a force at his starting
// base: RUNNER_ForcedAt(1) gives him and not the batter. Touching first pays the debt. Whether he
// stays forced then depends on the batter: with the batter out the force is gone, but a batter
// still running to first pushes him on again.
TEST_F(Runners, ACaughtFlyOwesTheReturnUntilTheRunnerIsBack) {
    struct Case {
        const char* name;
        uint8_t hitType;
        bool batterOut;
        bool forcedAfter;
    };
    const Case cases[] = {
        {"caught fly", 1, true, false},
        {"ball not in play", 0, false, false},
        {"batter still running", 1, false, true},
    };
    for (const Case& c : cases) {
        clear();
        onBases({1});
        MATCH_state.hitType = c.hitType;
        PlayerActor* r = slot(1);
        // He has left for second, yet his base stays 1, since base changes on arrival and target
        // when he is sent.
        r->target = 2;
        r->pos[0] = -730, r->pos[2] = 1430;  // halfway to second
        if (c.batterOut) batter()->flags |= ACTOR_OUT;
        RUNNER_OnFlyCaught();
        EXPECT_TRUE(r->flags & RUNNER_MUST_RETURN) << c.name;
        EXPECT_TRUE(r->flags & RUNNER_FORCED) << c.name;
        EXPECT_EQ(RUNNER_ForcedAt(1), r) << c.name;
        EXPECT_TRUE(RUNNER_PlayStillLive()) << c.name;
        r->target = 1;
        arrive(r);
        EXPECT_FALSE(r->flags & RUNNER_MUST_RETURN) << c.name;
        EXPECT_EQ((r->flags & RUNNER_FORCED) != 0, c.forcedAfter) << c.name;
        EXPECT_EQ(r->base, 1) << c.name;
    }
}

// Home has two numbers, 0 and 4, and a search for either must find the runner whose target is 4.
TEST_F(Runners, HeadingForHomeIsAskedAsBaseZero) {
    onBases({3});
    PlayerActor* r = slot(3);
    r->target = 4;
    r->pos[0] = -700, r->pos[2] = 15;
    EXPECT_EQ(RUNNER_FindHeadingFor(0), r);
    EXPECT_EQ(RUNNER_FindHeadingFor(4), r);
    EXPECT_EQ(RUNNER_FindHeadingFor(3), nullptr);
    // Standing on home he is safe and no longer sought.
    place(r, MATCH_state.basePoint[4]);
    EXPECT_EQ(RUNNER_FindHeadingFor(0), nullptr);
}

TEST_F(Runners, AnOutBatterRunnerKeepsThePlayLiveUntilHePassesTheMark) {
    struct Case {
        bool out;
        int32_t z;
        bool live;
    };
    // The mark lies between z 1280 and 1300. An out batter at 1280 still keeps the play going and
    // at 1300 no longer does, while a batter who is not out keeps it going at 1300 as well.
    const Case cases[] = {{true, 1000, true}, {true, 1280, true}, {true, 1300, false}, {false, 1300, true}};
    for (const Case& c : cases) {
        clear();
        // The empty list is needed to put the batter in slot 0; clear() by itself does not fill
        // the slots.
        onBases({});
        PlayerActor* b = batter();
        b->target = 1;
        b->pos[0] = -15, b->pos[2] = c.z;
        if (c.out) b->flags |= ACTOR_OUT;
        EXPECT_EQ(RUNNER_PlayStillLive() != 0, c.live) << c.out << " " << c.z;
    }
}

TEST_F(Runners, PathDistanceGrowsAroundTheBases) {
    onBases({1, 2, 3});
    const int32_t d1 = RUNNER_PathDistance(slot(1));
    const int32_t d2 = RUNNER_PathDistance(slot(2));
    const int32_t d3 = RUNNER_PathDistance(slot(3));
    // The batter at the plate is the low end of the order, so his distance is measured from the
    // start of the path and not from home as base 4.
    EXPECT_LT(RUNNER_PathDistance(batter()), d1);
    EXPECT_LT(d1, d2);
    EXPECT_LT(d2, d3);
    // A null runner is valid input and gives a fixed value, so callers may pass an empty slot.
    EXPECT_EQ(RUNNER_PathDistance(nullptr), RUNNER_NO_DISTANCE);
}

TEST_F(Runners, AWalkMovesOnlyTheForcedRunners) {
    onBases({1, 3});
    PlayerActor* first = slot(1);
    PlayerActor* third = slot(3);
    // The award goes by the forced flags, so they have to be current before it. The gap at second
    // leaves the runner on third unforced, and his target stays 3.
    RUNNER_ComputeForces();
    RUNNER_AwardBases();
    RUNNER_SendToBase(batter(), 1, RUNNER_ORDER_AWARDED);
    EXPECT_EQ(batter()->target, 1);
    EXPECT_EQ(first->target, 2);
    EXPECT_EQ(third->target, 3);
    for (int s = 0; s < 4; ++s)
        if (PlayerActor* r = slot(s)) arrive(r);
    EXPECT_EQ(batter()->base, 1);
    EXPECT_EQ(first->base, 2);
    EXPECT_EQ(third->base, 3);
    // The batter and the runner from first both moved up a base, yet the expected value is 1.
    EXPECT_EQ(MATCH_state.runnerAdvanced, 1);
    EXPECT_TRUE(RUNNER_AllSettled());
    RUNNER_CountRuns();
    EXPECT_EQ(MATCH_state.runsOnPlay, 0);
}

TEST_F(Runners, AWalkWithTheBasesLoadedForcesInARun) {
    MatchState& m = MATCH_state;
    onBases({1, 2, 3});
    PlayerActor* third = slot(3);
    const int32_t side = (third->flags & ACTOR_SIDE) ? 1 : 0;
    const uint8_t before = m.totals[side].runs;
    RUNNER_ComputeForces();
    // One order to the batter is enough: the runners ahead of him are forced, so they are pushed
    // on as well, from third to 4 and from second to 3.
    RUNNER_SendToBase(batter(), 1, RUNNER_ORDER_AWARDED);
    EXPECT_EQ(third->target, 4);
    EXPECT_EQ(slot(2)->target, 3);
    for (int s = 3; s >= 0; --s) arrive(slot(s));
    // Scoring has two stages. Reaching home marks the run as pending, and RUNNER_CountRuns() later
    // books it and sets the counted flag, which is what keeps a second call from adding it again.
    EXPECT_TRUE(third->flags2 & RUNNER2_RUN_PENDING);
    RUNNER_CountRuns();
    EXPECT_EQ(m.totals[side].runs, before + 1);
    EXPECT_TRUE(third->flags2 & RUNNER2_RUN_COUNTED);
    // Counting again books nothing more.
    RUNNER_CountRuns();
    EXPECT_EQ(m.totals[side].runs, before + 1);
}

TEST_F(Runners, AStoppedRunnerIsSentOnWhereTheOrderSays) {
    onBases({1});
    PlayerActor* r = slot(1);
    // Standing: the order is carried out at once.
    RUNNER_SendToBase(r, 2, RUNNER_ORDER_DECIDED);
    EXPECT_EQ(r->target, 2);
    EXPECT_EQ(r->ranThisPlay, 1);
    EXPECT_EQ(r->figure.queued, 106);
    EXPECT_EQ(r->figure.queuedHeading, 768);
    // A celebrating runner takes no order.
    r->target = 1;
    r->routeFlags |= 1u << 2;
    RUNNER_SendToBase(r, 3, RUNNER_ORDER_DECIDED);
    EXPECT_EQ(r->target, 1);
}

// The new target is recorded at once, but the runner stays put until the locked animation ends. A
// looping animation has no end to wait for, so the loop flag is dropped, and a callback is left on
// the figure for that moment.
TEST_F(Runners, ALockedAnimationDefersTheRouteToItsEnd) {
    onBases({1});
    PlayerActor* r = slot(1);
    const int32_t at[3] = {r->pos[0], r->pos[1], r->pos[2]};
    r->figure.flags |= ANIMF_LOCKED | ANIMF_LOOP;
    RUNNER_RunToBase(r, 1, 2, RUNNER_ORDER_DECIDED);
    EXPECT_EQ(r->target, 2);
    EXPECT_EQ(r->pos[0], at[0]);
    EXPECT_EQ(r->pos[2], at[2]);
    EXPECT_FALSE(r->figure.flags & ANIMF_LOOP);
    EXPECT_NE(r->figure.callback, 0u);
}

// ---- outs and runs ------------------------------------------------------------------------

TEST_F(Runners, PuttingOutCountsTheOutOnceAndRecordsIt) {
    MatchState& m = MATCH_state;
    onBases({1, 2});
    RUNNER_ComputeForces();
    m.outs = 1;
    m.outsOnPlay = 0;
    PlayerActor* first = slot(1);
    first->target = 2;
    RUNNER_PutOut(first);
    // The second call must change nothing: outs goes from 1 to 2 and stays there, and outsOnPlay
    // stays at 1.
    RUNNER_PutOut(first);
    EXPECT_EQ(m.outs, 2);
    EXPECT_EQ(m.outsOnPlay, 1);
    // Entries are indexed by the outs made before this one, so the second out of the inning goes
    // into entry 1.
    EXPECT_EQ(m.outBase[1], 2);  // nobody holds the ball: the runner's target
    EXPECT_EQ(m.outHolder[1], 0u);
    EXPECT_TRUE(first->flags & ACTOR_OUT);
    // The runner ahead of him is no longer forced; the batter behind still is.
    EXPECT_FALSE(first->flags & RUNNER_FORCED);
    EXPECT_FALSE(slot(2)->flags & RUNNER_FORCED);
    EXPECT_TRUE(batter()->flags & RUNNER_FORCED);
    EXPECT_EQ(RUNNER_CountForced(), 1);
    // Putting a runner out flags him but leaves him active; this separate step takes him off the
    // field.
    RUNNER_DropOutRunners();
    EXPECT_FALSE(first->flags & ACTOR_ACTIVE);
}

TEST_F(Runners, TheBatterOutOnStrikeThreeLeavesTheField) {
    MatchState& m = MATCH_state;
    onBases({});
    m.strikeout = 1;
    // Unlike a runner put out on the bases, he becomes inactive and gets the dugout as his base
    // within this call, with no RUNNER_DropOutRunners() needed.
    RUNNER_PutOut(batter());
    EXPECT_FALSE(batter()->flags & ACTOR_ACTIVE);
    EXPECT_EQ(batter()->base, ROUTE_DUGOUT);
    EXPECT_EQ(m.outs, 1);
}

// With two outs, an out of the batter would be the third and would cancel the run, so the run has
// to wait. Traced for the force play with two outs: the runner reaches home, the first count books
// nothing, the batter's out makes three, and the second count still books nothing. With one out
// the same out is the second and the run stands.
TEST_F(Runners, ARunDoesNotCountWhileTheThirdOutCanStillBeAForce) {
    struct Case {
        const char* name;
        uint8_t outs;
        bool strikeThree;  // else the ball is in play and the batter forced
        bool counts;
    };
    const Case cases[] = {
        {"force play, one out", 1, false, true},
        {"force play, two outs", 2, false, false},
        {"steal of home on strike three, one out", 1, true, true},
        {"steal of home on strike three, two outs", 2, true, false},
    };
    for (const Case& c : cases) {
        clear();
        MatchState& m = MATCH_state;
        onBases({3});
        m.outs = c.outs;
        if (c.strikeThree)
            m.strikeout = 1;
        else
            m.hitType = 3, RUNNER_ComputeForces();
        PlayerActor* runner = slot(3);
        const int32_t side = (runner->flags & ACTOR_SIDE) ? 1 : 0;
        const uint8_t before = m.totals[side].runs;
        reachHome(runner);
        // Either stage is accepted here, because the final check below decides whether the run was
        // booked.
        EXPECT_TRUE(runner->flags2 & (RUNNER2_RUN_PENDING | RUNNER2_RUN_COUNTED)) << c.name;
        RUNNER_CountRuns();
        // An out with no ball holder is recorded at the runner's target, so the batter needs first
        // base as his before he is put out.
        if (!c.strikeThree) batter()->target = 1;
        RUNNER_PutOut(batter());
        RUNNER_CountRuns();
        EXPECT_EQ(m.totals[side].runs, before + (c.counts ? 1 : 0)) << c.name;
        EXPECT_EQ((runner->flags2 & RUNNER2_RUN_COUNTED) != 0, c.counts) << c.name;
    }
}

TEST_F(Runners, AFlyInTheAirHoldsTheRun) {
    struct Case {
        uint8_t onTheFly, highBall, outOfPlay, live;
        bool counts;
    };
    // Either air flag alone holds the run back. A ball out of play releases it even with both
    // flags set, and so does a ball that is no longer live.
    const Case cases[] = {
        {1, 0, 0, 1, false}, {0, 1, 0, 1, false}, {0, 0, 0, 1, true}, {1, 1, 1, 1, true},  // out of the park
        {1, 0, 0, 0, true},                                                                // dead ball
    };
    for (const Case& c : cases) {
        clear();
        MatchState& m = MATCH_state;
        onBases({3});
        PlayerActor* runner = slot(3);
        // Home is reached before the ball flags are set. The first row still expects an uncounted
        // run, which shows that the arrival does not book it by itself.
        reachHome(runner);
        m.ball.onTheFly = c.onTheFly, m.ball.highBall = c.highBall;
        m.ball.outOfPlay = c.outOfPlay, m.ball.live = c.live;
        RUNNER_CountRuns();
        EXPECT_EQ((runner->flags2 & RUNNER2_RUN_COUNTED) != 0, c.counts)
            << int(c.onTheFly) << int(c.highBall) << int(c.outOfPlay) << int(c.live);
    }
}

TEST_F(Runners, ScoringBooksTheRunEverywhere) {
    MatchState& m = MATCH_state;
    onBases({2});
    PlayerActor* runner = slot(2);
    const int32_t side = (runner->flags & ACTOR_SIDE) ? 1 : 0;
    // The roster slot is packed into the actor's flags and is the key for both the statistics and
    // the log entry.
    const int32_t rosterSlot = static_cast<int32_t>((runner->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
    const PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    const int32_t pitcherSlot = static_cast<int32_t>((pitcher->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
    // The runner carries the roster slot of the pitcher who is charged with him. The old bits are
    // masked out first, as an OR alone would mix two slot numbers. The run is then charged to that
    // slot on the other side, hence 1 - side below.
    runner->flags2 = (runner->flags2 & ~RUNNER2_PITCHER_MASK) |
                     (static_cast<uint32_t>(pitcherSlot) << RUNNER2_PITCHER_SHIFT);
    const int32_t runsBefore = STATS_GetMatchStat(side, rosterSlot, 1, 11, 0);
    const int32_t allowedBefore = STATS_GetMatchStat(1 - side, pitcherSlot, 1, 49, 9);
    // These counters start at zero so that the checks below can expect exactly 1. Both halfRuns
    // entries go up, whichever side scored.
    m.runsOnPlay = m.halfRuns[0] = m.halfRuns[1] = m.halfRun3 = 0;
    const uint8_t line = m.runsByInning[side][m.inning - 1];
    const int32_t logLength = GAMELOG_Length();

    RUNNER_ScoreRun(runner);

    EXPECT_EQ(STATS_GetMatchStat(side, rosterSlot, 1, 11, 0), runsBefore + 1);
    EXPECT_EQ(STATS_GetMatchStat(1 - side, pitcherSlot, 1, 49, 9), allowedBefore + 1);
    EXPECT_EQ(m.runsOnPlay, 1);
    EXPECT_EQ(m.halfRuns[0], 1);
    EXPECT_EQ(m.halfRuns[1], 1);
    EXPECT_EQ(m.halfRun3, 1);
    EXPECT_EQ(m.runsByInning[side][m.inning - 1], line + 1);
    ASSERT_EQ(GAMELOG_Length(), logLength + 2);
    EXPECT_EQ(m.log[logLength], 34);
    // The second log entry packs two values: the roster slot in the low bits and the side in bit
    // 7. Slot 5 of side 1 would be 5 | 128 = 133.
    EXPECT_EQ(m.log[logLength + 1], rosterSlot | (side << 7));
    EXPECT_TRUE(runner->flags2 & RUNNER2_RUN_COUNTED);
    EXPECT_FALSE(runner->flags2 & RUNNER2_RUN_PENDING);
}

TEST_F(Runners, TotalsStopAt255AndLateInningsSkipTheLineScore) {
    struct Case {
        uint8_t inning, total;
        int32_t totalAfter;
        bool onLine;
    };
    // Innings count from 1 and the line score has 25 columns, so inning 25 uses the last one,
    // index 24, and inning 26 has none. A total of 255 stays at 255 instead of wrapping to 0,
    // though its inning column still goes up.
    const Case cases[] = {{1, 0, 1, true}, {25, 3, 4, true}, {26, 3, 4, false}, {5, 255, 255, true}};
    for (const Case& c : cases) {
        clear();
        MatchState& m = MATCH_state;
        onBases({1});
        PlayerActor* runner = slot(1);
        const int32_t side = (runner->flags & ACTOR_SIDE) ? 1 : 0;
        m.inning = c.inning;
        m.totals[side].runs = c.total;
        uint8_t lineBefore[2][25];
        std::memcpy(lineBefore, m.runsByInning, sizeof lineBefore);
        RUNNER_ScoreRun(runner);
        EXPECT_EQ(m.totals[side].runs, c.totalAfter) << int(c.inning);
        // The differences are summed over both sides and all innings, so a run written to the
        // wrong column or the wrong side shows up too.
        int32_t changed = 0;
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < 25; ++i) changed += m.runsByInning[s][i] - lineBefore[s][i];
        EXPECT_EQ(changed, c.onLine ? 1 : 0) << int(c.inning);
        if (c.onLine) {
            EXPECT_EQ(m.runsByInning[side][c.inning - 1], lineBefore[side][c.inning - 1] + 1);
        }
    }
}

TEST_F(Runners, AFoulSendsEveryoneBackToWhereHeStarted) {
    MatchState& m = MATCH_state;
    onBases({1});
    PlayerActor* r = slot(1);
    r->target = 2;
    r->pos[0] = -600, r->pos[2] = 1430;
    // The batter's place to return to is the point that boxPoint refers to. He is moved away from
    // it so that he too has to walk back.
    m.boxPoint = MATCH_FieldPointHandle(m, &m.boxPoints[0]);
    batter()->pos[0] = 200;
    // The call does two things: it sends back whoever is out of place and reports whether everyone
    // has returned. It is meant to be repeated until it gives true.
    EXPECT_FALSE(RUNNER_ReturnAfterFoul());
    EXPECT_EQ(r->target, 1);
    for (int s = 0; s < 2; ++s) {
        PlayerActor* a = slot(s);
        const FieldPoint& p = s == 0 ? m.boxPoints[0] : m.basePoint[1];
        a->pos[0] = p.x, a->pos[2] = p.z;
        // Standing on the right spot with no route left is the state that the next call has to
        // accept.
        ROUTE_Stop(a);
    }
    EXPECT_TRUE(RUNNER_ReturnAfterFoul());
    // After the third out nobody is waited for, even with a runner well away from his base.
    m.outs = 3;
    r->pos[0] = 0;
    EXPECT_TRUE(RUNNER_ReturnAfterFoul());
}

// A slot's player who is off the field without a run of this play pending (nothing brings
// him back): the foul waits for nobody on his account.
TEST_F(Runners, AFoulDoesNotWaitForARunnerWhoAlreadyLeftTheField) {
    MatchState& m = MATCH_state;
    onBases({3});
    m.boxPoint = MATCH_FieldPointHandle(m, &m.boxPoints[0]);
    PlayerActor* bat = batter();
    // The batter already stands in the box, so a wait could come only from the runner who has
    // left.
    bat->pos[0] = m.boxPoints[0].x, bat->pos[2] = m.boxPoints[0].z;
    PlayerActor* r = slot(3);
    r->flags &= ~ACTOR_ACTIVE;
    r->base = r->target = ROUTE_DUGOUT;
    r->pos[0] = -560, r->pos[2] = -560;
    ROUTE_Stop(r);
    EXPECT_TRUE(RUNNER_ReturnAfterFoul());
    EXPECT_EQ(r->base, ROUTE_DUGOUT);
    EXPECT_EQ(r->target, ROUTE_DUGOUT) << "not sent back to third";
}

// A fly with the bases loaded drifts foul only after the runner from third has crossed the
// plate and left for the dugout (still at home, on his walk, or already off the field). He
// keeps his slot until the slots are refilled after the play; the foul takes his run away and
// brings him back to third.
TEST_F(Runners, AFoulBringsBackARunnerWhoCrossedThePlateBeforeItWasRuled) {
    enum class Left { AtHome, Walking, OffTheField };
    for (Left left : {Left::AtHome, Left::Walking, Left::OffTheField}) {
        SCOPED_TRACE(static_cast<int>(left));
        clear();
        MatchState& m = MATCH_state;
        onBases({1, 2, 3});
        m.boxPoint = MATCH_FieldPointHandle(m, &m.boxPoints[0]);
        PlayerActor* bat = batter();
        bat->pos[0] = m.boxPoints[0].x, bat->pos[2] = m.boxPoints[0].z;
        PlayerActor* r = slot(3);
        place(r, m.basePoint[4]);
        r->base = r->target = 4;
        // The run is marked by hand because place() moves him without the arrival that would do
        // it. This mark sets him apart from the departed runner of the previous test, who is not
        // brought back.
        r->flags2 |= RUNNER2_RUN_PENDING;
        RUNNER_LeaveAfterScoring(r);
        if (left == Left::Walking) FIELDER_WalkToDugout(r);
        if (left == Left::OffTheField) {
            FIELDER_WalkToDugout(r);
            ROUTE_Stop(r);
            // The walk is cut short and the player made inactive, which gives the state at its end
            // without stepping through it.
            r->flags &= ~ACTOR_ACTIVE;
        }
        m.foulBall = 1;
        const int32_t side = m.battingSide & 1;
        const uint8_t runs = m.totals[side].runs;
        RUNNER_CountRuns();
        EXPECT_EQ(m.totals[side].runs, runs) << "no run scores on a foul";
        // One call undoes the whole departure: base and target go back to 3, he becomes active
        // again, he gets a route, and the pending run is dropped.
        EXPECT_FALSE(RUNNER_ReturnAfterFoul());
        EXPECT_EQ(r->target, 3);
        EXPECT_EQ(r->base, 3);
        EXPECT_TRUE(r->flags & ACTOR_ACTIVE);
        EXPECT_FALSE(ROUTE_Done(r)) << "on his way back";
        EXPECT_FALSE(r->flags2 & RUNNER2_RUN_PENDING);
        place(r, m.basePoint[3]);
        EXPECT_TRUE(RUNNER_ReturnAfterFoul());
        // Slots are filled by base, so this would lose him if his base had stayed at home or the
        // dugout.
        RUNNER_FillSlots();
        EXPECT_EQ(slot(3), r) << "still the runner on third";
    }
}

// A head-first slide or dive toward third that ended 211 units short of the bag, with no
// contact with it: told to go on, he runs the rest of the way instead of counting as still
// sliding for ever (the play never ended). One still in his slide is left to finish it.
TEST_F(Runners, ASlideThatEndedShortOfTheBaseNoLongerHoldsTheRunner) {
    struct Case {
        int32_t anim;
        uint32_t animFlags;
        bool runsOn;
    };
    // The figure tells whether the slide is over: it shows another animation, as in the first row,
    // or the slide's own one, 53, with the ended flag, as in the second. In the third row 53 is
    // still playing, so the order starts no route and the slide flag stays.
    const Case cases[] = {{106, 0, true}, {53, ANIMF_ENDED, true}, {53, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anim);
        clear();
        MatchState& m = MATCH_state;
        onBases({2});
        PlayerActor* r = slot(2);
        FieldPoint short_of_third = m.basePoint[3];
        short_of_third.z += 211;
        place(r, short_of_third);
        r->base = 2;
        r->target = 3;
        r->flags |= RUNNER_SLIDE_HEAD;
        r->figure.id = c.anim;
        // The whole flag word is replaced, so no ended or locked flag from the setup can influence
        // the row.
        r->figure.flags = c.animFlags;
        RUNNER_SendToBase(r, 3, RUNNER_ORDER_DECIDED);
        EXPECT_EQ(!ROUTE_Done(r), c.runsOn);
        EXPECT_EQ((r->flags & RUNNER_SLIDING) == 0, c.runsOn);
        EXPECT_EQ(r->target, 3);
    }
}

TEST_F(Runners, SettlingSendsAStrayRunnerBack) {
    MatchState& m = MATCH_state;
    onBases({2});
    PlayerActor* r = slot(2);
    r->target = 3;
    r->pos[0] = -1430, r->pos[2] = 700;
    // Base and target of the batter now agree, which leaves the stray runner as the one thing not
    // settled.
    batter()->target = 0;
    EXPECT_FALSE(RUNNER_AllSettled());
    // RUNNER_AllSettled() just reports, while this call also acts: it turns the runner back to 2,
    // the last base he reached, and must be called again once he is there.
    EXPECT_FALSE(RUNNER_SettleAfterPlay());
    EXPECT_EQ(r->target, 2);
    arrive(r);
    EXPECT_TRUE(RUNNER_AllSettled());
    EXPECT_TRUE(RUNNER_SettleAfterPlay());
    m.foulBall = 1;
    r->target = 3;
    // On a foul it does not hold the play, although the runner's target is again a base he has not
    // reached.
    EXPECT_TRUE(RUNNER_SettleAfterPlay());
}

TEST_F(Runners, TheHomeRunTrotCirclesTheBasesAndScoresEveryone) {
    MatchState& m = MATCH_state;
    onBases({2});
    const int32_t side = (batter()->flags & ACTOR_SIDE) ? 1 : 0;
    const uint8_t before = m.totals[side].runs;
    m.homeRun = 1;
    // The walk to the dugout starts when the current animation ends: here at once.
    for (int s = 0; s < 4; ++s)
        if (PlayerActor* r = slot(s)) r->figure.flags |= ANIMF_ENDED;
    int32_t calls = 0;
    // The trot is driven by repeated calls, each giving the next orders until it reports the end.
    // The test plays the part of locomotion in between. The batter needs four arrivals, so 20
    // calls leave ample room and still stop a trot that does not advance.
    while (!RUNNER_HomeRunTrot() && calls < 20) {
        ++calls;
        for (int s = 0; s < 4; ++s) {
            PlayerActor* r = slot(s);
            // Only runners on their way to a base are moved. The range check also protects
            // arrive(), which uses the target as an index into basePoint.
            if (r && r->target >= 1 && r->target <= 4 && r->base != r->target) {
                r->figure.flags |= ANIMF_ENDED;
                arrive(r);
            }
        }
    }
    EXPECT_LT(calls, 20);
    // Two runs: the batter and the runner from second.
    EXPECT_EQ(m.totals[side].runs, before + 2);
    EXPECT_EQ(slot(0)->target, ROUTE_DUGOUT);
    EXPECT_EQ(slot(2)->target, ROUTE_DUGOUT);
}

TEST_F(Runners, OutRunnersWalkOffAtTheirPace) {
    MatchState& m = MATCH_state;
    onBases({1});
    PlayerActor* r = slot(1);
    r->flags |= ACTOR_OUT;
    m.walkOffTicks = 0;
    m.frameTicks = 10;
    // Each call is worth 10 ticks. The first is not enough to send him off; the second is, and it
    // sets the timer back to 0 for the next player.
    RUNNER_WalkOffOutRunners(0);
    EXPECT_NE(r->target, ROUTE_DUGOUT);
    RUNNER_WalkOffOutRunners(0);
    EXPECT_EQ(r->target, ROUTE_DUGOUT);
    EXPECT_EQ(m.walkOffTicks, 0);
    // The batter out on strike three leaves by his own animation.
    m.strikeout = 1;
    batter()->flags |= ACTOR_OUT;
    batter()->target = 0;
    RUNNER_WalkOffOutRunners(1);
    EXPECT_EQ(batter()->target, 0);
}

// ---- the runners in the moving match ------------------------------------------------------

TEST_F(Runners, TheEndOfARunnersRouteIsHisArrivalAndHisRunCountsOnTheNextTick) {
    MatchState& m = MATCH_state;
    onBases({1, 3});
    PlayerActor* first = slot(1);
    PlayerActor* third = slot(3);
    const uint8_t before = m.totals[sideOf(third)].runs;
    // The two numbers are the base he leaves and the base he runs to. No arrive() follows in this
    // test: the end of the route itself must trigger the arrival.
    RUNNER_RunToBase(first, 1, 2, RUNNER_ORDER_DECIDED);
    RUNNER_RunToBase(third, 3, 4, RUNNER_ORDER_DECIDED);
    runRoute(first);
    runRoute(third);
    EXPECT_EQ(first->base, 2);
    EXPECT_EQ(first->lastTouched, 2);
    EXPECT_EQ(third->base, 4);
    EXPECT_EQ(m.runnerAdvanced, 1);
    EXPECT_TRUE(third->flags2 & RUNNER2_RUN_PENDING);
    EXPECT_EQ(m.totals[sideOf(third)].runs, before);
    // The run is still only pending when the route ends, and this update books it.
    RUNNER_Update(1);
    EXPECT_EQ(m.totals[sideOf(third)].runs, before + 1);
    EXPECT_TRUE(third->flags2 & RUNNER2_RUN_COUNTED);
}

TEST_F(Runners, ArrivingIntoTheHolderOnThePlateIsACollision) {
    constexpr int32_t kFallFielder = 112;
    struct Case {
        const char* name;
        bool tagOnArrival;
        int16_t burst;
        bool holderOnPlate;
        bool crash;
    };
    // A crash needs the holder on the plate together with either the order flag or burst ticks
    // left. The last two rows each take away one of these conditions.
    const Case cases[] = {
        {"ordered to crash into him", true, 0, true, true},
        {"coming home at speed", false, 10, true, true},
        {"at speed, holder off the plate", false, 10, false, false},
        {"trotting home", false, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        MatchState& m = MATCH_state;
        onBases({3});
        PlayerActor* r = slot(3);
        PlayerActor* catcher = MATCH_Actor(m, m.catcher);
        catcher->action = 0;
        // The catcher starts each row in animation 106, so a fall seen afterwards comes from this
        // arrival and not from the row before.
        ANIM_Play(&catcher->figure, 106, 0, 0);
        place(catcher, c.holderOnPlate ? m.basePoint[4] : m.basePoint[1]);
        m.holder = m.catcher;
        r->burstTicks = c.burst;
        if (c.tagOnArrival) r->flags |= RUNNER_TAG_ON_ARRIVAL;
        reachHome(r);
        EXPECT_EQ(catcher->figure.id == kFallFielder, c.crash);
    }
}

TEST_F(Runners, AWalkThroughTheFlowMovesOnlyTheForcedRunners) {
    MatchState& m = MATCH_state;
    onBases({1, 3});
    PlayerActor* first = slot(1);
    PlayerActor* third = slot(3);
    PlayerActor* walked = batter();
    // The handle is saved now because the check at the end needs this player, whoever is the
    // batter by then.
    const uint32_t walkedHandle = m.batter;
    // Four balls and flow state 17 start the walk; from here the flow itself gives the orders and
    // moves the players until state 23.
    m.balls = 4;
    PLAY_SetState(17);
    ASSERT_TRUE(runTo(23, 5000));
    EXPECT_EQ(walked->base, 1);
    EXPECT_EQ(first->base, 2);
    EXPECT_EQ(third->base, 3);
    EXPECT_EQ(m.runsOnPlay, 0);
    // The bookkeeping refills the slots from where everybody stands now.
    EXPECT_EQ(m.runnerSlot[1], walkedHandle);
    EXPECT_EQ(slot(2), first);
    EXPECT_EQ(slot(3), third);
}

TEST_F(Runners, AWalkWithTheBasesLoadedThroughTheFlowBooksTheRun) {
    MatchState& m = MATCH_state;
    onBases({1, 2, 3});
    PlayerActor* third = slot(3);
    const int32_t side = sideOf(third);
    const uint8_t before = m.totals[side].runs;
    const uint8_t inningBefore = m.runsByInning[side][m.inning - 1];
    m.balls = 4;
    PLAY_SetState(17);
    ASSERT_TRUE(runTo(23, 5000));
    EXPECT_EQ(m.totals[side].runs, before + 1);
    EXPECT_EQ(m.runsByInning[side][m.inning - 1], inningBefore + 1);
    // The runner who scored loses his slot in the refill, while the batter and the other two move
    // up one base each and load the bases again.
    EXPECT_EQ(RUNNER_SlotOf(third), RUNNER_NO_SLOT);
    EXPECT_TRUE(RUNNER_BasesLoaded());
}

TEST_F(Runners, AfterAFoulThePlayWaitsForTheRunnersToWalkBack) {
    MatchState& m = MATCH_state;
    onBases({1});
    PlayerActor* r = slot(1);
    // He is moved off first while his base stays 1, so the flow has to notice him by position.
    r->pos[0] = -600, r->pos[2] = 1430;
    m.foulBall = 1;
    PLAY_SetState(21);
    tick();
    // One tick is not enough for the walk back, so the state must not have moved on yet.
    EXPECT_EQ(m.flowState, 21);
    ASSERT_TRUE(runTo(22, 3000));
    EXPECT_EQ(r->pos[0], m.basePoint[1].x);
    EXPECT_EQ(r->pos[2], m.basePoint[1].z);
}

TEST_F(Runners, TheHomeRunTrotThroughTheFlowScoresEveryoneAndEnds) {
    MatchState& m = MATCH_state;
    onBases({2});
    PlayerActor* second = slot(2);
    const int32_t side = sideOf(second);
    const uint8_t before = m.totals[side].runs;
    m.homeRun = 1;
    // With the ball out of play, the flags of a fly in the air cannot hold the runs back.
    m.ball.outOfPlay = 1;
    // The timer starts at zero so that the limit checked below measures this trot alone.
    PLAY_Timer(PLAY_TIMER_TROT) = 0;
    PLAY_SetState(14);
    ASSERT_TRUE(runTo(20, 5000));
    EXPECT_LT(PLAY_Timer(PLAY_TIMER_TROT), 2700);
    EXPECT_EQ(m.totals[side].runs, before + 2);
    EXPECT_EQ(second->target, ROUTE_DUGOUT);
}

// The crowd cheers a runner who reaches the plate (the visitors' crowd event is always
// scheduled); reaching another base makes no such cheer.
TEST_F(Runners, TheCrowdCheersARunnerWhoReachesThePlateOnly) {
    MatchState& m = MATCH_state;
    auto armed = [] {
        // Counts the event slots in use; a slot with state 0 is free.
        int n = 0;
        for (const AudioEvent& e : GAMEAUDIO_events.slots) n += e.state != 0;
        return n;
    };
    for (const int32_t base : {2, 3, 4}) {
        SCOPED_TRACE(base);
        clear();
        m.battingSide = 1;
        onBases({base - 1});
        // Cleared after the setup and before the arrival, so any event found below was scheduled
        // by the arrival.
        GAMEAUDIO_ClearEvents();
        PlayerActor* r = slot(base - 1);
        r->target = static_cast<uint8_t>(base);
        arrive(r);
        EXPECT_EQ(r->base, base);
        EXPECT_EQ(armed() > 0, base == 4);
    }
    // The event table is global, so the cheer from the last round is removed before another test
    // runs.
    GAMEAUDIO_ClearEvents();
}

}  // namespace
