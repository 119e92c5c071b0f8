// The computer manager: its strategy tables, substitutions, the bullpen, save chances and
// the pitchers' credits, on a prepared match of the sample league.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/ingame/chartpitch.h"
#include "game/league/simmanager.h"
#include "game/league/stats.h"
#include "game/match/bat.h"
#include "game/match/bullpen.h"
#include "game/match/cpumgr.h"
#include "game/match/flow.h"
#include "game/match/manager.h"
#include "game/match/matchstate.h"
#include "tests/game/match/flow_fixture.h"

namespace {

// Puts the single global match block into a chosen situation (score, runners, outs, player
// ratings), calls one decision of the match manager and reads the result back from that block or
// from the match statistics. The fixture builds the match anew for each test, and the helpers
// below write straight into the shared block, so what one case sets stays set for the next case of
// the same test unless it is cleared. Three kinds of number run through the tests and must not be
// mixed: actor handles, field slots within a team's ten actors, and roster slots, for which 63
// means nobody.
constexpr int32_t kNone = 63;

// The visitors bat against the home team's starter; nobody on, nobody out, no score.
struct Manager : flowtest::MatchFlow {
    void SetUp() override {
        MatchFlow::SetUp();
        MatchState& m = MATCH_state;
        // The order of these steps matters: teams and batter come first, then the appearance
        // marks. The marks are what benchPitchers and the bench searches below use to tell
        // substitutes from the players already in the field.
        m.runByte = 1;
        PLAY_AssignTeams();
        PLAY_NextBatter();
        // The players on the field have appeared, as the match start marks them.
        for (int32_t i = 0; i < MATCH_ACTOR_COUNT; ++i)
            if (i % 10 != 9) STATS_MarkAppeared(&m.actors[i], nullptr);
        MANAGER_PrepareMatchPitching();
    }

    static PlayerActor* actor(uint32_t handle) { return MATCH_Actor(MATCH_state, handle); }
    // An actor is a fixed place on the field; the roster slot of the player filling it is packed
    // into its flags. After a substitution the same actor pointer therefore gives a different
    // slot, which many tests rely on.
    static int32_t slotOf(const PlayerActor* a) {
        return static_cast<int32_t>((a->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
    }
    static PlayerRecord* recordOf(int32_t team, int32_t slot) {
        return &MATCH_state.playerRecords[team][slot];
    }
    // Maps a roster slot to its row among the team's 18 pitcher records. A row of 18 or more means
    // the player has no pitcher record, and the answer is then null, so loops over a whole roster
    // must check it.
    static PitcherRecord* pitcherOf(int32_t team, int32_t slot) {
        const uint8_t row = MATCH_state.pitcherIndex[team][slot];
        return row < 18 ? &MATCH_state.pitcherRecords[team][row] : nullptr;
    }
    // Runs are stored in one byte, so scores must stay within 0 to 255. Entry 0 is the home team.
    static void setScore(int32_t home, int32_t visitors) {
        MATCH_state.totals[0].runs = static_cast<uint8_t>(home);
        MATCH_state.totals[1].runs = static_cast<uint8_t>(visitors);
    }
    // The team's pitchers who have not appeared, in roster order.
    static std::vector<int32_t> benchPitchers(int32_t team) {
        // The results are roster slots. A player counts only if his position field says pitcher,
        // he has a pitcher record and he has not appeared; a pitcher who has entered drops out of
        // later calls.
        std::vector<int32_t> out;
        for (int32_t s = 0; s < MATCH_state.rosterCounts[team]; ++s)
            if (PLAYER_GetRecordField(recordOf(team, s), 10) == POS_P && pitcherOf(team, s) &&
                !STATS_HasAppeared(team, s))
                out.push_back(s);
        return out;
    }
    // A batting-side runner standing on the base.
    static void putRunner(int32_t base) {
        MatchState& m = MATCH_state;
        // Each base gets its own actor, so runners on several bases never share one. The base's
        // runnerSlot holds a handle, and 0 there means an empty base.
        const uint32_t handle = m.battingTeam + 2 + static_cast<uint32_t>(base);
        PlayerActor* r = actor(handle);
        m.runnerSlot[base] = handle;
        r->flags = (r->flags | ACTOR_ACTIVE) & ~ACTOR_OUT;
        // Equal base and target make him a runner standing still and not one under way.
        r->base = r->target = static_cast<uint8_t>(base);
        r->pos[0] = m.basePoint[base].x;
        r->pos[1] = m.basePoint[base].y;
        r->pos[2] = m.basePoint[base].z;
    }
    // Adds one at a time; a count of zero or less adds nothing. The fields used here are 41 wins,
    // 42 losses, 46 complete games, 47 shutouts, 48 outs and 49 runs allowed.
    static void addPitching(int32_t team, int32_t slot, int32_t field, int32_t times) {
        for (int32_t i = 0; i < times; ++i) MANAGER_AddPitching(team, slot, field);
    }
    // Fields 41.. from the pitching total, the lower ones from the batting-against total.
    static int32_t pitching(int32_t team, int32_t slot, int32_t field) {
        return STATS_GetMatchStat(team, slot, 1, field, field >= 41 ? 9 : 15);
    }
};

TEST_F(Manager, TheScoreBucketCountsFromOneForEveryMargin) {
    // Walks all 169 scores from 0-0 to 12-12, so margins from -12 to 12 are covered and a bucket
    // of 0 or past 4 at either extreme would show.
    for (int32_t home = 0; home <= 12; ++home)
        for (int32_t visitors = 0; visitors <= 12; ++visitors) {
            setScore(home, visitors);
            const int32_t b = MANAGER_ScoreBucket(-3, 3);
            EXPECT_GE(b, 1) << home << "-" << visitors;
            EXPECT_LE(b, 4) << home << "-" << visitors;
        }
    // The fielding home side leads by 3 or more: the top bucket; trails by 3 or more: the first.
    setScore(5, 0);
    EXPECT_EQ(MANAGER_ScoreBucket(-3, 3), 4);
    // The same lead of 5 lands one bucket higher when only the lower bound moves from -3 to -5, so
    // bucket numbers can be compared only between calls with the same bounds.
    EXPECT_EQ(MANAGER_ScoreBucket(-5, 3), 5);
    setScore(0, 5);
    EXPECT_EQ(MANAGER_ScoreBucket(-3, 3), 1);
    setScore(2, 2);
    EXPECT_EQ(MANAGER_ScoreBucket(-3, 5), 2);
}

TEST_F(Manager, BatterStrengthAndRatingBuckets) {
    PlayerRecord* r = recordOf(1, 0);
    struct Case {
        int32_t power, contact, field19, strength, bucket;
    };
    // The rows fix the strength at 50 for all zeros and 350 for all 99s. They also place 50 in
    // bucket 0, 200 in 1, 299 in 2 and both 322 and 350 in 3, so the step from 2 to 3 lies between
    // 299 and 322.
    const Case cases[] = {{0, 0, 0, 50, 0},
                          {99, 99, 99, 350, 3},
                          {50, 50, 50, 200, 1},
                          {80, 90, 70, 299, 2},
                          {90, 95, 80, 322, 3}};
    for (const Case& c : cases) {
        PLAYER_SetRecordField(r, 20, c.power);
        PLAYER_SetRecordField(r, 18, c.contact);
        PLAYER_SetRecordField(r, 19, c.field19);
        EXPECT_EQ(MANAGER_BatterStrength(1, 0), c.strength) << c.power;
        // Uses the expected strength and not the computed one, so a fault in the strength formula
        // does not also fail the bucket check.
        EXPECT_EQ(MANAGER_StrengthBucket(c.strength), c.bucket);
    }
    // The scale runs backwards: the best rating gives bucket 0 and the worst gives the second
    // argument, which is the highest bucket. A rating above 255 must still give 0 and not fall
    // below it.
    EXPECT_EQ(MANAGER_RatingBucket(255, 4), 0);
    EXPECT_EQ(MANAGER_RatingBucket(0, 4), 4);
    EXPECT_EQ(MANAGER_RatingBucket(327, 4), 0);  // a 7-bit rating of 127, scaled
    EXPECT_EQ(MANAGER_RatingBucket(0, 10), 10);
    EXPECT_EQ(MANAGER_RatingBucket(128, 4), 4);  // level 4: (100 - 57) / 10
}

TEST_F(Manager, TheBuntChanceFollowsTheSituationTable) {
    MatchState& m = MATCH_state;
    PlayerActor* b = actor(m.batter);
    PlayerRecord* r = recordOf(1, slotOf(b));
    // A fielder's position and a middling 50 in field 25 keep the pitcher's and the fast batter's
    // extras out of the table cases, leaving only the situation and the score to add up.
    PLAYER_SetRecordField(r, 10, POS_LF);
    PLAYER_SetRecordField(r, 25, 50);
    m.inning = 1;
    setScore(0, 0);  // bucket 2: +7
    struct Case {
        int32_t outs;
        std::vector<int32_t> bases;
        int32_t percent;
    };
    // Each expectation is the table value plus 7 for the tied score: nobody out with a man on
    // first gives 15 + 7 = 22, and loaded bases with one out give -100 + 7 = -93. Negative results
    // are kept and not cut off at 0.
    const Case cases[] = {
        {1, {1, 2}, -50 + 7}, {0, {1}, 15 + 7}, {0, {}, 3 + 7}, {1, {1, 2, 3}, -100 + 7}, {0, {3}, -25 + 7},
    };
    for (const Case& c : cases) {
        // Runners of the previous case would otherwise stay on and change the situation.
        for (int32_t base = 1; base <= 3; ++base) m.runnerSlot[base] = 0;
        for (int32_t base : c.bases) putRunner(base);
        m.outs = static_cast<uint8_t>(c.outs);
        EXPECT_EQ(MANAGER_BuntPercent(), c.percent) << c.outs << " out, " << c.bases.size() << " on";
    }
    // A fast batter gets 5 and 5 more; a batting pitcher 30 when he has no runner to move up.
    PLAYER_SetRecordField(r, 25, 95);
    // Builds on the last case of the loop, a runner on third with nobody out. That gives -18, then
    // -8 with the speed bonus and 22 once the batter is a pitcher; adding a case at the end of the
    // table would change these sums.
    EXPECT_EQ(MANAGER_BuntPercent(), -25 + 7 + 10);
    PLAYER_SetRecordField(r, 10, POS_P);
    EXPECT_EQ(MANAGER_BuntPercent(), -25 + 7 + 10 + 30);
}

TEST_F(Manager, AStarterWhoGaveUpAHitAndEightRunsComesOut) {
    MatchState& m = MATCH_state;
    const int32_t team = 0;  // the home team fields
    const int32_t starter = m.currentPitcher[team];
    ASSERT_NE(starter, kNone);
    PitcherRecord* p = pitcherOf(team, starter);
    ASSERT_NE(p, nullptr);
    PLAYER_SetPitcherField(p, 67, 1);
    addPitching(team, starter, 49, 8);
    // The eight runs stay the same across both calls, so the hit count alone turns the answer from
    // no to yes.
    m.hitsAllowed[team] = 0;
    EXPECT_FALSE(MANAGER_CpuWantsChange()) << "without a hit allowed a starter stays";
    m.hitsAllowed[team] = 1;
    EXPECT_TRUE(MANAGER_CpuWantsChange());
    // Six runs in the half do it as well, whatever the game total.
    Manager::TearDown();
    // The rebuild discards the eight runs added above, so only the runs of the half can bring the
    // change. The pitcher's record is looked up afresh, and the hit allowed has to be set again
    // because a starter stays without one.
    Manager::SetUp();
    PLAYER_SetPitcherField(pitcherOf(team, MATCH_state.currentPitcher[team]), 67, 1);
    MATCH_state.hitsAllowed[team] = 1;
    MATCH_state.halfRuns[0] = 6;
    EXPECT_TRUE(MANAGER_CpuWantsChange());
}

TEST_F(Manager, AReliefSaveChanceDependsOnTheLeadAndTheRunnersStanding) {
    MatchState& m = MATCH_state;
    const std::vector<int32_t> bench = benchPitchers(0);
    ASSERT_GE(bench.size(), 3u);
    struct Case {
        int32_t lead;
        std::vector<int32_t> bases;
        uint32_t bits;
    };
    // With a lead of 3 and two on, the batter himself would be the tying run; with a lead of 5 and
    // the bases loaded, it would be the man after him. A tied score gives no chance at all.
    const Case cases[] = {
        {3, {}, MANAGER_SAVE_POSSIBLE},
        {3, {1, 2}, MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_CLOSE},
        {5, {1, 2, 3}, MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_WIDE},
        {0, {1}, 0},
    };
    size_t i = 0;
    for (const Case& c : cases) {
        for (int32_t base = 1; base <= 3; ++base) m.runnerSlot[base] = 0;
        for (int32_t base : c.bases) putRunner(base);
        setScore(c.lead, 0);
        // Takes another reliever for each case and goes round again when the bench has only three.
        // The save word is therefore cleared first, or bits from an earlier case could remain.
        const int32_t reliever = bench[i++ % bench.size()];
        MANAGER_SetSaveWord(0, reliever, 0);
        // Team 0 pitches, so the lead is the home score set just above.
        MANAGER_OpenSaveChance(0, reliever);
        EXPECT_EQ(MANAGER_SaveWord(0, reliever), c.bits)
            << "lead " << c.lead << ", " << c.bases.size() << " on";
    }
}

TEST_F(Manager, AClosePitcherLeavingAfterTwoOutsLosesHisChance) {
    MatchState& m = MATCH_state;
    const int32_t reliever = benchPitchers(0).front();
    struct Case {
        uint32_t bits;
        int32_t outs;
        bool kept;
    };
    // Outs only grow, so the cases go up with them.
    const Case cases[] = {{MANAGER_SAVE_POSSIBLE, 0, false},
                          {MANAGER_SAVE_POSSIBLE, 1, true},
                          {MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_CLOSE, 2, false},
                          {MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_CLOSE, 3, true},
                          {MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_WIDE, 8, false}};
    int32_t recorded = 0;
    for (const Case& c : cases) {
        // Adds only the difference, because outs accumulate in the match statistics. The steps are
        // 0, 1, 1, 1 and 5; a case with fewer outs than the one before it would add nothing and
        // stop at the check below.
        addPitching(0, reliever, 48, c.outs - recorded);
        recorded = c.outs;
        ASSERT_EQ(pitching(0, reliever, 48), c.outs);
        // A chance kept in the previous case leaves the reliever here, so it is cleared to show
        // what this call alone does.
        m.saveCandidate = kNone;
        MANAGER_SetSaveWord(0, reliever, c.bits);
        MANAGER_CloseSaveChance(0, reliever);
        EXPECT_EQ((MANAGER_SaveWord(0, reliever) & MANAGER_SAVE_POSSIBLE) != 0, c.kept) << c.outs << " outs";
        EXPECT_EQ(m.saveCandidate, c.kept ? reliever : kNone);
    }
}

TEST_F(Manager, AtMostTwoRelieversWarmUpAndThePitcherInTheGameNever) {
    MatchState& m = MATCH_state;
    const std::vector<int32_t> bench = benchPitchers(0);
    ASSERT_GE(bench.size(), 3u);
    EXPECT_FALSE(MANAGER_ToggleWarmup(1, 0, m.currentPitcher[0]));
    // The first argument picks the place in the bullpen, counted from 1, while the bullpen array
    // counts from 0: place 1 ends up in entry 0.
    EXPECT_TRUE(MANAGER_ToggleWarmup(1, 0, bench[0]));
    EXPECT_TRUE(MANAGER_ToggleWarmup(2, 0, bench[1]));
    EXPECT_FALSE(MANAGER_ToggleWarmup(1, 0, bench[2])) << "a third cannot start while two warm up";
    EXPECT_FALSE(MANAGER_IsWarming(0, bench[2]));
    EXPECT_EQ(m.bullpen[0][0], bench[0]);
    EXPECT_EQ(m.bullpen[0][1], bench[1]);
    // He warms up in place 1 but is switched off through place 2, so stopping goes by the pitcher
    // and not by the place named.
    EXPECT_TRUE(MANAGER_ToggleWarmup(2, 0, bench[0]));  // toggled off
    EXPECT_FALSE(MANAGER_IsWarming(0, bench[0]));
    // The same request that was refused above now succeeds, since one place has become free.
    EXPECT_TRUE(MANAGER_ToggleWarmup(1, 0, bench[2]));
    EXPECT_TRUE(MANAGER_IsWarming(0, bench[2]));
}

TEST_F(Manager, AWarmingRelieverReachesFullWarmthInTheFieldAndHoldsWhileHisTeamBats) {
    MatchState& m = MATCH_state;
    const int32_t fielding = 0, batting = 1;
    const int32_t reliever = benchPitchers(fielding).front();
    ASSERT_TRUE(MANAGER_ToggleWarmup(1, fielding, reliever));
    PitcherRecord* p = pitcherOf(fielding, reliever);
    // A fixed value makes the loss of stamina measurable whatever the sample league gives this
    // pitcher.
    p->stamina = 200;
    const int32_t stamina = p->stamina;
    // One step stands for one pitch. Level 31 is reached on the 24th step with the reliever still
    // marked as warming; the 25th only ends the warming, and the 26th takes the first level off.
    for (int32_t pitch = 1; pitch <= 24; ++pitch) {
        MANAGER_BullpenStep();
        ASSERT_TRUE(MANAGER_IsWarming(fielding, reliever)) << "pitch " << pitch;
    }
    EXPECT_EQ(MANAGER_WarmupLevel(fielding, reliever), 31);
    EXPECT_LT(p->stamina, stamina) << "warming above the rested level tires him";
    MANAGER_BullpenStep();
    EXPECT_FALSE(MANAGER_IsWarming(fielding, reliever));
    EXPECT_EQ(MANAGER_WarmupLevel(fielding, reliever), 31);
    MANAGER_BullpenStep();
    EXPECT_EQ(MANAGER_WarmupLevel(fielding, reliever), 30) << "and then he cools";

    const int32_t other = benchPitchers(batting).front();
    ASSERT_TRUE(MANAGER_ToggleWarmup(1, batting, other));
    // The same bullpen step serves both teams, but the side at bat makes no progress: after ten
    // steps its reliever is still at 7 and still warming.
    for (int32_t pitch = 0; pitch < 10; ++pitch) MANAGER_BullpenStep();
    EXPECT_EQ(MANAGER_WarmupLevel(batting, other), 7);
    EXPECT_TRUE(MANAGER_IsWarming(batting, other));
    (void)m;
}

TEST_F(Manager, PitchersOfRecordChangeOnlyWhenARunPutsATeamAheadByOne) {
    MatchState& m = MATCH_state;
    m.battingSide = 1;
    const int32_t visitorsPitcher = m.currentPitcher[1];
    const int32_t homePitcher = m.currentPitcher[0];
    setScore(0, 1);
    MANAGER_UpdatePitcherOfRecord(homePitcher);
    // Entry 1 is the winning pitcher and entry 2 the losing one. The argument becomes the loser,
    // while the winner comes from the leading team's current pitcher.
    EXPECT_EQ(m.pitchersOfRecord[1], visitorsPitcher);  // visitors winning
    EXPECT_EQ(m.pitchersOfRecord[2], homePitcher);      // home losing
    setScore(0, 2);
    // The 5 is what would appear as the losing pitcher if a lead of two wrongly caused an update.
    MANAGER_UpdatePitcherOfRecord(5);
    EXPECT_EQ(m.pitchersOfRecord[1], visitorsPitcher) << "a lead of two keeps them";
    EXPECT_EQ(m.pitchersOfRecord[2], homePitcher);
    setScore(2, 2);
    MANAGER_UpdatePitcherOfRecord(homePitcher);
    for (uint8_t r : m.pitchersOfRecord) EXPECT_EQ(r, kNone) << "a tie clears them";
}

TEST_F(Manager, ANineInningStarterBattingInAScorelessGameIsPinchHitForFromTheEighth) {
    MatchState& m = MATCH_state;
    m.inningsToPlay = 9;
    setScore(0, 0);
    // The visitors' starter comes up.
    const int32_t team = 1;
    PlayerActor* pitcher = &m.actors[10 * team + 1];
    // Puts the pitcher at the plate directly, without playing through the batting order.
    m.batter = MATCH_ActorHandle(m, pitcher);
    const int32_t starter = slotOf(pitcher);
    ASSERT_EQ(starter, m.startingPitcher[team]);
    // Every bench batter is stronger than the starter, who cannot hit at all.
    PLAYER_SetRecordField(recordOf(team, starter), 18, 0);
    PLAYER_SetRecordField(recordOf(team, starter), 19, 0);
    PLAYER_SetRecordField(recordOf(team, starter), 20, 0);
    // Both innings run on the same match, so the 8th starts from whatever the 7th left; the check
    // inside the loop makes sure he was not already replaced.
    for (int32_t inning : {7, 8}) {
        m.inning = static_cast<uint8_t>(inning);
        MANAGER_CpuPinchHitter();
        if (inning == 7) {
            EXPECT_EQ(slotOf(pitcher), starter) << "he bats on in the 7th";
        }
    }
    // The substitute takes over the same actor, so the old pointer now shows the new player's
    // roster slot.
    EXPECT_NE(slotOf(pitcher), starter);
    EXPECT_NE(PLAYER_GetRecordField(recordOf(team, slotOf(pitcher)), 10), POS_P);
    EXPECT_TRUE(STATS_HasAppeared(team, slotOf(pitcher)));
}

TEST_F(Manager, SwappingFieldSlotsKeepsBattingPlacesAndSwappingTheOrderAloneDoesNot) {
    MatchState& m = MATCH_state;
    const int32_t team = 0;
    const int32_t a = slotOf(&m.actors[2]), b = slotOf(&m.actors[5]);
    // The batting order holds field slots, not roster slots. It answers -1 for a slot that does
    // not bat.
    auto orderOf = [&m](int32_t slot) {
        for (int32_t i = 0; i < 9; ++i)
            if (m.battingOrder[0][i] == slot) return i;
        return -1;
    };
    const int32_t placeA = orderOf(2), placeB = orderOf(5);
    // Without these checks two missing slots would both give -1, and the comparisons below would
    // pass without testing anything.
    ASSERT_GE(placeA, 0);
    ASSERT_GE(placeB, 0);
    // Because the order names field slots, the swap must exchange two things at once: the players
    // in slots 2 and 5, and the entries 2 and 5 in the order. The place that held 2 then holds 5,
    // and the player who moved keeps his turn at bat.
    MANAGER_SwapFieldSlots(team, 2, 5);
    EXPECT_EQ(slotOf(&m.actors[2]), b);
    EXPECT_EQ(slotOf(&m.actors[5]), a);
    EXPECT_EQ(m.actors[2].position, 2);
    EXPECT_EQ(m.actors[5].position, 5);
    EXPECT_EQ(m.actors[2].record, MATCH_RecordHandle(team, b));
    // The player from slot 2 (now in 5) still bats where he did.
    EXPECT_EQ(orderOf(5), placeA);
    EXPECT_EQ(orderOf(2), placeB);
    // Exchanges only the order entries. They return to their first arrangement while the players
    // stay swapped, so each of the two now bats in the other's place.
    MANAGER_SwapBattingOrder(team, 2, 5);
    EXPECT_EQ(orderOf(2), placeA);
    EXPECT_EQ(orderOf(5), placeB);
    EXPECT_EQ(slotOf(&m.actors[2]), b) << "the players stay where they field";
}

// The pitch chart of the side at bat starts afresh with a new pitcher; the other side's stays.
TEST_F(Manager, APitchingChangeEmptiesTheBattingSidesPitchChart) {
    const int32_t team = 0;  // the home team fields
    for (bool tired : {false, true}) {
        SCOPED_TRACE(tired);
        // Each pass needs an untouched match, since a pitching change and the charts would carry
        // over from one to the next.
        Manager::TearDown();
        Manager::SetUp();
        MatchState& m = MATCH_state;
        const int32_t starter = m.currentPitcher[team];
        PLAYER_SetPitcherField(pitcherOf(team, starter), 67, 1);
        // Eight runs and a hit allowed are what makes the manager want a change; the untired pass
        // runs the same call as a control and must leave everything alone.
        if (tired) {
            addPitching(team, starter, 49, 8);
            m.hitsAllowed[team] = 1;
        }
        for (int32_t side : {0, 1}) {
            // The side at bat decides whose chart a pitch is recorded in, so switching it fills
            // both charts with three pitches each.
            m.battingSide = static_cast<uint8_t>(side);
            for (int32_t i = 0; i < 3; ++i) {
                CHART_ClearPendingPitch();
                CHART_RecordPitch(i & 1);
            }
        }
        m.battingSide = 1;
        ASSERT_EQ(CHART_PitchCount(1), 3);
        MANAGER_CpuPitchingChange();
        // A pending reliever of 25 means that nobody is waiting to come in.
        EXPECT_EQ(m.pendingReliever != 25, tired);
        EXPECT_EQ(CHART_PitchCount(1), tired ? 0 : 3);
        EXPECT_EQ(CHART_PitchCount(0), 3);
    }
}

TEST_F(Manager, ARelieverForThePitcherInTheFieldWaitsForHisEntrance) {
    MatchState& m = MATCH_state;
    const int32_t team = 0;
    const int32_t starter = m.currentPitcher[team];
    const int32_t reliever = benchPitchers(team).front();
    // The lead of three is what later gives the reliever his save chance, and the 40 pitches are
    // there to show that the count starts again with him.
    setScore(3, 0);
    m.sidePitches[team] = 40;
    // For the pitcher in the field the replacement is only noted: the starter keeps his actor
    // until the entrance call, which does the exchange and everything that goes with it.
    EXPECT_TRUE(MANAGER_ReplaceSlotPlayer(team, 1, reliever));
    EXPECT_EQ(slotOf(&m.actors[1]), starter);
    EXPECT_EQ(m.pendingReliever, reliever);
    EXPECT_NE(PLAY_DeliveryBank(), PLAY_NO_DELIVERY_BANK);
    MANAGER_EnterNewPitcher(&m.actors[1]);
    EXPECT_EQ(slotOf(&m.actors[1]), reliever);
    // The entrance uses up the pending reliever. If he stayed noted, the change would still look
    // outstanding.
    EXPECT_EQ(m.pendingReliever, 25);
    EXPECT_EQ(m.currentPitcher[team], reliever);
    EXPECT_EQ(m.sidePitches[team], 0);
    EXPECT_EQ(m.pitcherChanged, 1);
    // Field 0 counts the appearance, which is recorded once on entering.
    EXPECT_EQ(pitching(team, reliever, 0), 1);
    EXPECT_TRUE(MANAGER_SaveWord(team, reliever) & MANAGER_SAVE_POSSIBLE);
    EXPECT_EQ(m.saveSituation[team], 1);
    EXPECT_FALSE(MANAGER_ReplaceSlotPlayer(team, 1, reliever)) << "he already holds the slot";
}

TEST_F(Manager, APitchingChangeEmptiesThePitchChartOfTheSideAtBatOnly) {
    MatchState& m = MATCH_state;
    // Recording pitches for both teams changes the side at bat, and the chart to be emptied
    // depends on it, so the real value is put back before the change.
    const uint8_t batting = m.battingSide;
    for (int32_t team = 0; team < 2; ++team) {
        // Starts each log empty, so that the counts checked at the end are exact.
        CHART_ClearPitchLog(team);
        m.battingSide = static_cast<uint8_t>(team);
        for (int32_t n = 0; n < 3; ++n) {
            CHART_ClearPendingPitch();
            CHART_SetPendingPitch(0, 50, 0, 0, 0);
            CHART_RecordPitch(1);
        }
    }
    m.battingSide = batting;
    const int32_t team = 0;  // the home side pitches to the visitors (team 1)
    MANAGER_ReplaceSlotPlayer(team, 1, benchPitchers(team).front());
    MANAGER_EnterNewPitcher(&m.actors[1]);
    EXPECT_EQ(CHART_PitchCount(1), 0);
    EXPECT_EQ(CHART_PitchCount(0), 3) << "the home batters' chart is of the other pitcher";
}

TEST_F(Manager, ASubstitutionShowsThePitcherLineAgain) {
    MatchState& m = MATCH_state;
    for (const int32_t now : {0, 1}) {
        // Pairs the two modes with the two teams: 0 is tried on the visitors at bat and 1 on the
        // home team in the field. Each pass thus finds a team the other has not touched.
        const int32_t team = 1 - now;
        int32_t bench = -1;
        for (int32_t s = 0; s < m.rosterCounts[team] && bench < 0; ++s)
            if (!STATS_HasAppeared(team, s) && PLAYER_GetRecordField(recordOf(team, s), 10) != POS_P)
                bench = s;
        ASSERT_GE(bench, 0);
        // Cleared before each substitution, so a 1 left by the first pass cannot satisfy the
        // second.
        m.firstPitchShow = 0;
        MANAGER_MakeSubstitution(team, 5, bench, now);
        EXPECT_EQ(m.firstPitchShow, 1) << "now " << now;
    }
}

// The caption text follows the player at the plate: a pinch hitter brings his own line of the
// day, in the short form when the long one runs past 12 characters.
TEST_F(Manager, APinchHitterBringsHisOwnLineOfTheDayToTheCaption) {
    MatchState& m = MATCH_state;
    const int32_t team = 1;
    PlayerActor* batter = actor(m.batter);
    ASSERT_NE(batter, nullptr);
    // The batter's place among his team's ten actors is the field slot the substitution call
    // expects.
    const int32_t fieldSlot = static_cast<int32_t>(batter - &m.actors[10 * team]);
    STATS_AddMatchBatting(batter, nullptr, 2);  // a single
    PLAY_BuildBatterCaption();
    EXPECT_STREQ(m.caption, "Single");
    int32_t bench = -1;
    for (int32_t s = 0; s < m.rosterCounts[team] && bench < 0; ++s)
        if (!STATS_HasAppeared(team, s) && PLAYER_GetRecordField(recordOf(team, s), 10) != POS_P) bench = s;
    ASSERT_GE(bench, 0);
    // He came in earlier as a runner: two doubles, a walk and a strikeout.
    uint8_t* entry = STATS_BatterEntry(team, bench);
    // Field 3 is a double, 6 a walk and 14 a strikeout. They go to the bench player's own entry,
    // as no actor stands for him yet.
    for (int32_t field : {3, 3, 6, 14}) STATS_AddMatchBatting(nullptr, entry, field);
    MANAGER_MakeSubstitution(team, fieldSlot, bench, 1);
    ASSERT_EQ(slotOf(batter), bench);
    // The short form is exactly 12 characters long. The batter's single must be gone from it,
    // which shows that the caption was rebuilt for the new player.
    EXPECT_STREQ(m.caption, "2 2B, BoB, K");
}

// A pitcher who comes in during an at-bat: a switch hitter takes the other box before the next
// pitch; without a change the pre-pitch state leaves the batter standing in.
TEST_F(Manager, ASwitchHitterChangesBoxesForANewPitcherOfTheOtherHand) {
    MatchState& m = MATCH_state;
    const int32_t team = 0;  // the home side fields
    PlayerActor* batter = actor(m.batter);
    PlayerActor* pitcher = actor(m.pitcher);
    ASSERT_TRUE(batter && pitcher);
    // A 2 in field 8 makes him a switch hitter, and field 14 is the throwing hand. The starter
    // gets 0 and the reliever 1, so the change of pitcher is sure to change the hand.
    PLAYER_SetRecordField(MATCH_Record(m, batter->record), 8, 2);
    PLAYER_SetRecordField(MATCH_Record(m, pitcher->record), 14, 0);
    const int32_t reliever = benchPitchers(team).front();
    PLAYER_SetRecordField(recordOf(team, reliever), 14, 1);
    BAT_SetupBatter();
    const uint8_t box = m.batterSide;
    constexpr uint32_t kStandsIn = 8192;
    // The pass without a change must come first, because the second one leaves the reliever in the
    // game.
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change);
        // Serves as a marker: if the batter is set up again his action changes, and if he is left
        // alone it stays.
        batter->action = kStandsIn;
        if (change) {
            ASSERT_TRUE(MANAGER_ReplaceSlotPlayer(team, 1, reliever));
            MANAGER_EnterNewPitcher(pitcher);
            ASSERT_EQ(slotOf(pitcher), reliever);
        }
        PLAY_SetState(4);
        // Gives the state one tick to work with.
        MATCH_state.frameTicks = 1;
        PLAY_RunState();
        EXPECT_EQ(m.batterSetupDue, 0);
        // The boxes are numbered 0 and 1, so one minus the old box is the opposite one.
        EXPECT_EQ(m.batterSide, change ? 1 - box : box);
        EXPECT_EQ(batter->action == kStandsIn, !change);
    }
}

TEST_F(Manager, TheGameEndCreditsExactlyOneWinAndOneLoss) {
    MatchState& m = MATCH_state;
    m.battingSide = 0;
    m.inning = 9;
    setScore(1, 0);
    // The pitchers of record must be settled at 1-0 before the game is closed, since the win and
    // the loss go to them. The visitors' pitcher is passed because he is the one who loses.
    MANAGER_UpdatePitcherOfRecord(m.currentPitcher[1]);
    addPitching(0, m.currentPitcher[0], 48, 27);
    MANAGER_CreditGameEnd(0);
    int32_t wins = 0, losses = 0, complete = 0, shutouts = 0;
    for (int32_t team = 0; team < 2; ++team)
        for (int32_t s = 0; s < m.rosterCounts[team]; ++s) {
            // Players without a pitcher record have no pitching line to add up.
            if (!pitcherOf(team, s)) continue;
            wins += pitching(team, s, 41);
            losses += pitching(team, s, 42);
            complete += pitching(team, s, 46);
            shutouts += pitching(team, s, 47);
        }
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(losses, 1);
    EXPECT_EQ(pitching(0, m.currentPitcher[0], 41), 1);
    EXPECT_EQ(pitching(1, m.currentPitcher[1], 42), 1);
    EXPECT_EQ(complete, 2) << "both starters finished";
    // The visitors allowed the only run, so just the home starter earns a shutout although both
    // pitched to the end.
    EXPECT_EQ(shutouts, 1);
    // The result holds the winning side, then the roster slots of the winning and the losing
    // pitcher.
    EXPECT_EQ(m.gameResult[0], 0);
    EXPECT_EQ(m.gameResult[1], m.currentPitcher[0]);
    EXPECT_EQ(m.gameResult[2], m.currentPitcher[1]);
}

TEST_F(Manager, AGameEndingTiedCreditsNoDecisionButTheCompleteGamesAndShutouts) {
    MatchState& m = MATCH_state;
    m.battingSide = 0;
    m.inning = 9;
    setScore(1, 1);
    // The tied mark takes the place of a winning side, and no pitcher of record is set beforehand.
    MANAGER_CreditGameEnd(MANAGER_TIED_GAME);
    int32_t wins = 0, losses = 0, complete = 0, shutouts = 0;
    for (int32_t team = 0; team < 2; ++team)
        for (int32_t s = 0; s < m.rosterCounts[team]; ++s) {
            if (!pitcherOf(team, s)) continue;
            wins += pitching(team, s, 41);
            losses += pitching(team, s, 42);
            complete += pitching(team, s, 46);
            shutouts += pitching(team, s, 47);
        }
    EXPECT_EQ(wins, 0);
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(complete, 2) << "both starters finished";
    // At 1-1 each starter has allowed a run, so finishing the game brings neither of them a
    // shutout.
    EXPECT_EQ(shutouts, 0);
    EXPECT_EQ(m.gameResult[0], MANAGER_TIED_GAME);
    EXPECT_EQ(m.gameResult[1], 63);
    EXPECT_EQ(m.gameResult[2], 63);
}

}  // namespace
