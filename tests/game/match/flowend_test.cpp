/*
 * Checks how a match books a finished play and then ends the play, the half-inning or the game.
 * Each test writes the flags that a play would have left, runs the state routines by hand, and
 * reads the statistics, the log, the reward words, the banner or the next state. State 22 does the
 * bookkeeping, 20 waits for the play to settle, 24 and 25 close a half, and 26 to 28 finish the
 * game. Tables of cases copy the whole match block first and put it back before each case, while
 * values such as reward words and the banner are reset separately. Figures are not stepped here
 * unless a test does so itself.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "game/broadcast/banner.h"
#include "game/broadcast/linewatch.h"
#include "game/league/gamelog.h"
#include "game/league/reward.h"
#include "game/league/stats.h"
#include "game/match/fielder.h"
#include "game/match/flow.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/pitcher.h"
#include "game/match/route.h"
#include "game/render/anim.h"
#include "game/render/scene.h"
#include "game/render/scenedetail.h"
#include "tests/game/match/flow_fixture.h"

namespace {

// A match with the visitors at bat and the roles of the half-inning assigned; plays are
// crafted by setting the play's flags and running the states by hand.
struct PlayEnds : flowtest::MatchFlow {
    // The order counts: the started match comes first, then the handles of both teams, then the
    // batter, who is looked up through them. The log's length is taken last, so entries written by
    // this set-up stay out of newLog.
    void SetUp() override {
        MatchFlow::SetUp();
        PLAY_AssignTeams();
        PLAY_NextBatter();
        PLAY_ResetPitchFlags();
        SETTINGS_block.gameMode = 0;
        logStart = MATCH_state.logLength;
    }

    // Length of the log when the crafted play begins. A test that puts the block back takes it
    // again, because the log belongs to the block.
    size_t logStart = 0;

    static PlayerActor* actor(uint32_t handle) { return MATCH_Actor(MATCH_state, handle); }
    static PlayerActor* batter() { return actor(MATCH_state.batter); }
    static PlayerActor* pitcher() { return actor(MATCH_state.pitcher); }
    static PlayerActor* catcher() { return actor(MATCH_state.catcher); }

    // Copies the entries added since logStart, widened to int32_t so that they compare directly
    // with lists of plain numbers. It is empty when the play logged nothing.
    std::vector<int32_t> newLog() const {
        const MatchState& m = MATCH_state;
        return std::vector<int32_t>(m.log + logStart, m.log + m.logLength);
    }

    // The last argument picks the total that is read, and 0 is the batting one, which the
    // catcher's steal fields are read from too.
    static int32_t batting(const PlayerActor* a, int32_t field) {
        return STATS_GetMatchPlayerStat(a, 1, field, 0);
    }
    // Pitching fields 41..57 from the pitching total, 0..18 from the batting-against total.
    static int32_t pitching(int32_t field) {
        // The two totals number their fields separately, so the field alone decides: 48 is read
        // from total 9, while 1, an at-bat against him, is read from total 15.
        return STATS_GetMatchPlayerStat(pitcher(), 1, field, field >= 41 ? 9 : 15);
    }

    // A runner of the batting team, never the batter, standing in a runner slot.
    static PlayerActor* runnerIn(int32_t slot) {
        MatchState& m = MATCH_state;
        // For the visitors, whose first handle is 11, slot 1 gives handle 15, which is actors[14].
        // Should that be the batter, handle 19 stands in, which none of slots 1 to 3 would
        // otherwise use.
        uint32_t handle = m.battingTeam + 3 + static_cast<uint32_t>(slot);
        if (handle == m.batter) handle = m.battingTeam + 8;
        PlayerActor* r = actor(handle);
        m.runnerSlot[slot] = handle;
        r->flags |= ACTOR_ACTIVE;
        r->flags &= ~ACTOR_OUT;
        // Base and target are equal, so he counts as standing still. A test that wants him
        // stealing or running changes one of them afterwards, while runnerSlot keeps the base he
        // started from.
        r->base = r->target = static_cast<uint8_t>(slot);
        return r;
    }

    // Enters the state and runs its routine once. Unlike the fixture's tick, it moves no figures
    // and ages no widgets, so what changes comes from that one routine.
    static void runState(int32_t state) {
        MATCH_state.frameTicks = 1;
        PLAY_SetState(state);
        PLAY_RunState();
    }

    // Runs the state routines one tick at a time until a stop; the states passed, each once.
    static std::vector<int32_t> statesUntil(std::initializer_list<int32_t> stops, int limit) {
        MatchState& m = MATCH_state;
        // The list opens with the state the flow is in already, so the expected lists begin with
        // it too.
        std::vector<int32_t> seen = {m.flowState};
        for (int i = 0; i < limit; ++i) {
            m.frameTicks = 1;
            PLAY_RunState();
            if (m.flowState != seen.back()) seen.push_back(m.flowState);
            // The stops are tested after a tick, not before, so a stop equal to the starting state
            // does not end the run at once.
            for (int32_t stop : stops)
                if (m.flowState == stop) return seen;
        }
        // When the limit runs out the list simply lacks the stop, and the caller's comparison
        // fails on it.
        return seen;
    }
};

// ---- bookkeeping -----------------------------------------------------------------------

struct Play {
    const char* name;
    // A plain function pointer, so the crafting lambdas capture nothing and work through their
    // arguments and the global play bytes.
    void (*craft)(MatchState& m, PlayerActor* batter);
    std::map<int32_t, int32_t> battingFields;  // of the batter; unnamed fields of 1..14 stay 0
    std::map<int32_t, int32_t> pitchingFields;
    std::vector<int32_t> log;
    // Whether the batter's turn is over afterwards. A ball, a strike or a foul that leaves him at
    // bat expects false.
    bool atBatCompleted;
};

// Base and target are set together, so the bookkeeping finds a batter who has arrived, not one
// still running.
void reached(PlayerActor* b, int32_t base) { b->base = b->target = static_cast<uint8_t>(base); }

TEST_F(PlayEnds, BookkeepingOfEachOutcome) {
    const Play plays[] = {
        {"single",
         [](MatchState&, PlayerActor* b) { reached(b, 1); },
         {{1, 1}, {2, 1}},
         {{1, 1}, {2, 1}},
         {1},
         true},
        {"double",
         [](MatchState&, PlayerActor* b) { reached(b, 2); },
         {{1, 1}, {3, 1}},
         {{1, 1}, {3, 1}},
         {2},
         true},
        {"triple",
         [](MatchState&, PlayerActor* b) { reached(b, 3); },
         {{1, 1}, {4, 1}},
         {{1, 1}, {4, 1}},
         {3},
         true},
        {"home run",
         [](MatchState& m, PlayerActor*) {
             // The batter is not moved round the bases: the flag alone makes the hit a home run.
             // The one run on the play is his own and goes to field 10, the runs batted in.
             m.homeRun = 1;
             m.runsOnPlay = 1;
         },
         {{1, 1}, {5, 1}, {10, 1}},
         {{1, 1}, {5, 1}},
         {4},
         true},
        {"error",
         [](MatchState& m, PlayerActor* b) {
             // He stands on first as after a single, but the error flag keeps the hit out: the
             // at-bat in field 1 counts, field 2 does not, and the log gets 7 instead of 1.
             reached(b, 1);
             m.errorOnPlay = 1;
         },
         {{1, 1}},
         {{1, 1}},
         {7},
         true},
        {"fielder's choice",
         [](MatchState&, PlayerActor* b) {
             // Like the error, this gives an at-bat without a hit, with 8 in the log.
             reached(b, 1);
             PLAY_Byte(PLAY_BYTE_FIELDERS_CHOICE) = 1;
         },
         {{1, 1}},
         {{1, 1}},
         {8},
         true},
        // The fielders' throw bytes of the play never read as the bookkeeping's play bytes.
        {"single after a hard pivot throw",
         [](MatchState&, PlayerActor* b) {
             // The expected values are those of the plain single above, so a throw byte that was
             // read as a play byte would show up as a difference.
             reached(b, 1);
             FIELDER_HardThrow() = FIELDER_PivotByte() = FIELDER_SnapThrow() = 1;
             FIELDER_ChasedRunnerByte() = 1;
         },
         {{1, 1}, {2, 1}},
         {{1, 1}, {2, 1}},
         {1},
         true},
        {"ground out moving a runner up after a pivot throw",
         [](MatchState& m, PlayerActor* b) {
             // The sacrifice byte is set, but the hit type is 3 and not the bunt's 5, so the
             // at-bat still counts. The log entry is the same 0x0D as for the bunt below.
             b->flags |= ACTOR_OUT;
             m.hitType = 3;
             m.outs = 1;
             PLAY_Byte(PLAY_BYTE_SACRIFICE) = 1;
             FIELDER_HardThrow() = FIELDER_PivotByte() = 1;
         },
         {{1, 1}},
         {{1, 1}},
         {0x0D},
         true},
        {"sacrifice bunt",
         [](MatchState& m, PlayerActor* b) {
             // With hit type 5 the sacrifice goes to the batter's field 9 and he is charged no
             // at-bat, while the total against the pitcher still counts one.
             b->flags |= ACTOR_OUT;
             m.hitType = 5;
             m.outs = 1;
             PLAY_Byte(PLAY_BYTE_SACRIFICE) = 1;
         },
         {{9, 1}},
         {{1, 1}},
         {0x0D},
         true},
        {"fly out",
         [](MatchState& m, PlayerActor* b) {
             // For a batter who is out in the air the hit type picks the entry: 1 gives 0x0B here,
             // and 2 gives 0x0E in the next case.
             b->flags |= ACTOR_OUT;
             m.hitType = 1;
         },
         {{1, 1}},
         {{1, 1}},
         {0x0B},
         true},
        {"line out",
         [](MatchState& m, PlayerActor* b) {
             b->flags |= ACTOR_OUT;
             m.hitType = 2;
         },
         {{1, 1}},
         {{1, 1}},
         {0x0E},
         true},
        {"out stretching a single",
         [](MatchState& m, PlayerActor* b) {
             // He is out, but he had reached first, so the single stands for both him and the
             // pitcher and is what the log gets.
             b->flags |= ACTOR_OUT;
             reached(b, 1);
             m.hitType = 3;
         },
         {{1, 1}, {2, 1}},
         {{1, 1}, {2, 1}},
         {1},
         true},
        {"hit by pitch",
         [](MatchState& m, PlayerActor*) { m.hitByPitch = 1; },
         {{8, 1}},
         {{8, 1}},
         {6},
         true},
        {"walk with a strike",
         [](MatchState& m, PlayerActor*) {
             // The fourth ball is logged twice over, first as a ball, 0x80, and then as the walk,
             // 5. The strike in the count keeps field 7 at 0.
             m.ballCalled = 1;
             m.balls = 4;
             m.strikes = 1;
         },
         {{6, 1}},
         {{6, 1}},
         {0x80, 5},
         true},
        {"walk without a strike",
         [](MatchState& m, PlayerActor*) {
             // With no strike in the count the batter's field 7 rises along with the walk in field
             // 6. The pitcher's expected fields stay the same.
             m.ballCalled = 1;
             m.balls = 4;
         },
         {{6, 1}, {7, 1}},
         {{6, 1}},
         {0x80, 5},
         true},
        {"ball",
         [](MatchState& m, PlayerActor*) {
             // Two balls leave the batter at bat, so the ball is logged and no statistic changes.
             m.ballCalled = 1;
             m.balls = 2;
         },
         {},
         {},
         {0x80},
         false},
        {"called strike",
         [](MatchState& m, PlayerActor*) {
             m.strikeCalled = 1;
             m.strikes = 1;
         },
         {},
         {},
         {0x81},
         false},
        {"called strikeout",
         [](MatchState& m, PlayerActor*) {
             // The third strike is logged as the strikeout alone, 9, without the 0x81 that a
             // lesser strike gets.
             m.strikeCalled = m.strikeout = 1;
             m.strikes = 3;
         },
         {{1, 1}, {14, 1}},
         {{1, 1}},
         {9},
         true},
        {"swinging strikeout",
         [](MatchState& m, PlayerActor*) {
             // The swing byte is the one difference from the called strikeout, and it turns the
             // log entry from 9 into 10.
             m.strikeCalled = m.strikeout = 1;
             m.strikes = 3;
             PLAY_Byte(PLAY_BYTE_SWUNG) = 1;
         },
         {{1, 1}, {14, 1}},
         {{1, 1}},
         {10},
         true},
        {"foul",
         [](MatchState& m, PlayerActor*) {
             // The count stays at two and the batter's turn goes on. The hit type set here must be
             // gone after the bookkeeping, which the loop checks for each play.
             m.foulBall = 1;
             m.strikes = 2;
             m.hitType = 1;
         },
         {},
         {},
         {0x82},
         false},
        {"bunt foul on strike three",
         [](MatchState& m, PlayerActor*) {
             // Strikes of 3 with the bunt's hit type 5 end the at-bat: the foul is logged first
             // and the strikeout after it.
             m.foulBall = 1;
             m.strikes = 3;
             m.hitType = 5;
         },
         {{1, 1}, {14, 1}},
         {{1, 1}, {14, 1}},
         {0x82, 10},
         true},
    };
    MatchState& m = MATCH_state;
    // Taken after the set-up, so each play starts with the same batter, count and totals.
    const MatchState fresh = m;
    for (const Play& p : plays) {
        m = fresh;
        // Putting the block back would not clear play flags kept elsewhere, so they are reset as
        // well before the play is crafted.
        PLAY_ResetPitchFlags();
        logStart = m.logLength;
        PlayerActor* b = batter();
        p.craft(m, b);
        runState(22);
        EXPECT_EQ(m.flowState, 23) << p.name;
        EXPECT_EQ(m.atBatCompleted != 0, p.atBatCompleted) << p.name;
        EXPECT_EQ(newLog(), p.log) << p.name;
        // Fields the case does not name must be 0, so an outcome booked under a second heading
        // fails as surely as one that is missing. The counts are absolute, since no earlier play
        // is left in them.
        for (int32_t field = 1; field <= 14; ++field) {
            const auto want = p.battingFields.find(field);
            EXPECT_EQ(batting(b, field), want == p.battingFields.end() ? 0 : want->second)
                << p.name << " batting " << field;
        }
        // Just the listed fields are compared on the pitcher's side. Field 7, for one, is not
        // among them.
        for (int32_t field : {1, 2, 3, 4, 5, 6, 8, 14}) {
            const auto want = p.pitchingFields.find(field);
            EXPECT_EQ(pitching(field), want == p.pitchingFields.end() ? 0 : want->second)
                << p.name << " pitching " << field;
        }
        EXPECT_EQ(m.hitType, 0) << p.name;
    }
}

TEST_F(PlayEnds, TeamTotalsAndWordsOfHitsAndStrikeouts) {
    MatchState& m = MATCH_state;
    reached(batter(), 2);
    runState(22);
    // Both are references into the block, so they show the later plays of this test as well, which
    // runs on without putting the block back.
    const TeamTotals& visitors = m.totals[1];
    const TeamTotals& home = m.totals[0];
    EXPECT_EQ(visitors.hits, 1);
    EXPECT_EQ(visitors.doubles, 1);
    // The hit is booked on both sides: to the visitors' totals and, under index 0, as one allowed
    // by the home team.
    EXPECT_EQ(m.hitsAllowed[0], 1);
    EXPECT_EQ(m.halfCounters[1], 1);
    EXPECT_EQ(REWARD_GetHistory(1) & 1, 1);  // the visitors batted
    EXPECT_EQ(REWARD_GetHistory(0) & 1, 0);  // no home run

    // Two strikeouts in a row build the fielding team's run; a walk ends it.
    for (int k = 0; k < 2; ++k) {
        PLAY_ResetPitchFlags();
        m.strikeCalled = m.strikeout = 1;
        m.strikes = 3;
        runState(22);
    }
    EXPECT_EQ(home.strikeouts, 2);
    // Bits 6 to 8 of the team word hold the length of the run of strikeouts: two of them store 2
    // shifted left by six, which is 0x80.
    EXPECT_EQ((REWARD_GetTeamWord(0) >> 6) & 7, 2);
    EXPECT_EQ(REWARD_GetTeamWord(0) & 0x0020, 0);
    PLAY_ResetPitchFlags();
    m.ballCalled = 1;
    m.balls = 4;
    runState(22);
    // The walk returns that count to 0, while the home team's strikeout total is not part of it.
    EXPECT_EQ((REWARD_GetTeamWord(0) >> 6) & 7, 0);

    // An error with nobody out is charged to the fielder.
    PLAY_ResetPitchFlags();
    reached(batter(), 1);
    m.errorOnPlay = 1;
    m.errorFielder = 4;
    runState(22);
    EXPECT_EQ(home.errors, 1);
    // The error is counted twice: in the home team's total, and in field 20 of the fielder whose
    // number, 4, was put into errorFielder.
    EXPECT_EQ(STATS_GetMatchStat(0, 4, 1, 20, 0), 1);
}

TEST_F(PlayEnds, GrandSlamOnlyWithMoreThanThreeRunsOnThePlay) {
    MatchState& m = MATCH_state;
    const MatchState fresh = m;
    // The bases are loaded in both cases, so what tells them apart is the number of runs: 3 leaves
    // a plain home run and 4 makes it a grand slam.
    for (int32_t runs : {3, 4}) {
        m = fresh;
        PLAY_ResetPitchFlags();
        // The word is zeroed by hand so that the 0x1000 bit read below belongs to this case.
        REWARD_SetTeamWord(1, 0);
        runnerIn(1);
        runnerIn(2);
        runnerIn(3);
        m.homeRun = 1;
        m.runsOnPlay = static_cast<uint8_t>(runs);
        runState(22);
        EXPECT_EQ(m.totals[1].homeRuns, 1) << runs;
        EXPECT_EQ(m.totals[1].grandSlams, runs > 3 ? 1 : 0) << runs;
        EXPECT_EQ((REWARD_GetTeamWord(1) & 0x1000) != 0, runs > 3) << runs;
        EXPECT_EQ(m.totals[1].runsBattedIn, runs) << runs;
        // The lowest bit of the fielding side's history marks a home run given up. The double of
        // the test above left it at 0.
        EXPECT_EQ(REWARD_GetHistory(0) & 1, 1) << runs;
    }
}

TEST_F(PlayEnds, DoublePlayDrivesInNoRun) {
    MatchState& m = MATCH_state;
    const MatchState fresh = m;
    // With one out on the play the run counts as batted in. With two, field 10 stays 0 and the
    // home team's doubleOuts goes up by one instead.
    for (int32_t outsOnPlay : {1, 2}) {
        m = fresh;
        PLAY_ResetPitchFlags();
        batter()->flags |= ACTOR_OUT;
        m.hitType = 3;
        m.runsOnPlay = 1;
        PLAY_Byte(PLAY_BYTE_OUTS_ON_PLAY) = static_cast<uint8_t>(outsOnPlay);
        runState(22);
        EXPECT_EQ(batting(batter(), 10), outsOnPlay < 2 ? 1 : 0) << outsOnPlay;
        EXPECT_EQ(m.totals[0].doubleOuts, outsOnPlay == 2 ? 1 : 0) << outsOnPlay;
    }
}

TEST_F(PlayEnds, TwoBasesStolenOnOnePitchAreTwoSteals) {
    MatchState& m = MATCH_state;
    PlayerActor* fast = runnerIn(1);
    PlayerActor* caught = runnerIn(2);
    // The fast runner still occupies slot 1 although his base is 3. The bookkeeping needs both, as
    // the gap between them is the number of bases stolen.
    fast->base = fast->target = 3;  // first to third during the pitch
    caught->flags |= ACTOR_OUT;     // thrown out going to third
    // An ordinary strike, so that the pitch has an outcome of its own and the runners' entries can
    // be seen to follow it.
    m.strikeCalled = 1;
    m.strikes = 1;
    m.outs = 1;
    runState(22);
    const int32_t fastId = 0x80 | static_cast<int32_t>((fast->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
    const int32_t caughtId =
        0x80 | static_cast<int32_t>((caught->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
    // The strike comes first, then one entry with the runner's byte for each base the fast runner
    // took, and last the entry for the man thrown out.
    EXPECT_EQ(newLog(), (std::vector<int32_t>{0x81, 0x28, fastId, 0x26, fastId, 0x2A, caughtId}));
    EXPECT_EQ(batting(fast, 12), 2);
    EXPECT_EQ(batting(caught, 13), 1);
    EXPECT_EQ(m.totals[1].stolenBases, 2);
    // The steals are held against the catcher too: field 25 counts the two bases taken and field
    // 26 the runner caught.
    EXPECT_EQ(batting(catcher(), 25), 2);
    EXPECT_EQ(batting(catcher(), 26), 1);
    EXPECT_EQ(pitching(48), 1);  // the runner caught is an out recorded
    const int32_t slot = static_cast<int32_t>((catcher()->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
    // Bits 2 and 3 of the catcher's reward word read 1 after the one runner caught. The two steals
    // do not add to it.
    EXPECT_EQ((REWARD_GetPlayerWord(0, slot) >> 2) & 3, 1);
    EXPECT_FALSE(m.atBatCompleted);
}

// The bookkeeping shows the play's banner: two or three out at once, a steal (not on a pickoff),
// a change of score; a plain called strike none.
TEST_F(PlayEnds, TheBookkeepingShowsThePlaysBanner) {
    struct Case {
        const char* name;
        void (*craft)(MatchState& m, PlayerActor* batter);
        // The banner's number, or -1 when none may show.
        int32_t banner;
    };
    const Case cases[] = {
        {"called strike", [](MatchState& m, PlayerActor*) { m.strikeCalled = 1, m.strikes = 1; }, -1},
        {"two out on the play",
         [](MatchState& m, PlayerActor* b) {
             b->flags |= ACTOR_OUT;
             m.hitType = 3;
             PLAY_Byte(PLAY_BYTE_OUTS_ON_PLAY) = 2;
         },
         3},
        {"three out on the play",
         [](MatchState& m, PlayerActor* b) {
             b->flags |= ACTOR_OUT;
             m.hitType = 3;
             PLAY_Byte(PLAY_BYTE_OUTS_ON_PLAY) = 3;
         },
         4},
        {"stolen base",
         [](MatchState& m, PlayerActor*) {
             // A base above the slot he started from is what makes it a steal: slot 1 with base 2
             // is second base stolen.
             runnerIn(1)->base = 2;
             m.strikeCalled = 1, m.strikes = 1;
         },
         5},
        {"stolen base on a pickoff",
         [](MatchState& m, PlayerActor*) {
             // The runner has moved exactly as in the case before, and the pickoff mark alone
             // keeps the banner away.
             runnerIn(1)->base = 2;
             m.pickoffAttempted = 1;
         },
         -1},
        {"score changed", [](MatchState& m, PlayerActor* b) { reached(b, 1), m.halfRuns[1] = 1; }, 2},
    };
    MatchState& m = MATCH_state;
    const MatchState fresh = m;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m = fresh;
        PLAY_ResetPitchFlags();
        // The banner is not the flow's to clear between cases, so one left by the case before
        // would pass for this one's.
        BANNER_Reset();
        c.craft(m, batter());
        runState(22);
        EXPECT_EQ(BANNER_State.id, c.banner);
    }
}

// A steal of home late in the game that puts the home team one run ahead is the one-run-game
// line at the steal's priority; an earlier inning, a two-run lead, the visitors or a steal of
// another base say nothing of it.
std::vector<int32_t>* oneRunLines = nullptr;
// The observer is a plain function with no room for a test's own data, so it reaches the list
// through the pointer above. It keeps the priority of the one line it knows by name and drops the
// others, and it does nothing while the pointer is null.
void hearOneRunLine(const char* name, const int16_t*, int32_t, int32_t priority) {
    if (oneRunLines && std::string(name) == "PBP_SayOneRunGame") oneRunLines->push_back(priority);
}

TEST_F(PlayEnds, AStealOfHomeThatPutsTheHomeTeamOneAheadLateIsTheOneRunGameLine) {
    struct Case {
        const char* name;
        // The scores are those after the steal, so 4 to 3 means the run from home plate is already
        // on the board. The last number is the base the runner leaves.
        int32_t battingSide, inning, home, visitors, from;
        std::vector<int32_t> priorities;
    };
    const Case cases[] = {
        {"home steals home in the ninth", 0, 9, 4, 3, 3, {26}},
        {"in extra innings", 0, 11, 4, 3, 3, {26}},
        {"in the sixth", 0, 6, 4, 3, 3, {}},
        {"a two-run lead", 0, 9, 5, 3, 3, {}},
        {"the visitors steal home", 1, 9, 3, 4, 3, {}},
        {"a steal of third", 0, 9, 4, 3, 2, {}},
    };
    MatchState& m = MATCH_state;
    const MatchState fresh = m;
    std::vector<int32_t> heard;
    oneRunLines = &heard;
    PBP_SetLineObserverForTest(hearOneRunLine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m = fresh;
        // The copied block has the visitors at bat. After the side changes, the handles and the
        // batter must be worked out again, or the runner would be taken from the wrong team.
        m.battingSide = static_cast<uint8_t>(c.battingSide);
        PLAY_AssignTeams();
        PLAY_NextBatter();
        PLAY_ResetPitchFlags();
        m.inning = static_cast<uint8_t>(c.inning);
        m.inningsToPlay = 9;
        m.totals[0].runs = static_cast<uint8_t>(c.home);
        m.totals[1].runs = static_cast<uint8_t>(c.visitors);
        // Leaving slot 3 for base 4 is a steal of home, and leaving slot 2 for base 3 a steal of
        // third.
        runnerIn(c.from)->base = static_cast<uint8_t>(c.from + 1);
        m.strikeCalled = 1, m.strikes = 1;
        // Emptied just before the bookkeeping, so that a line spoken while the case was being set
        // up does not count.
        heard.clear();
        runState(22);
        EXPECT_EQ(heard, c.priorities);
    }
    // The list is a local of this test, so the observer and the pointer to it are taken away
    // before it goes out of scope.
    PBP_SetLineObserverForTest(nullptr);
    oneRunLines = nullptr;
}

// The trot starts the home-run banner (the grand slam's with the bases loaded) and, for the
// home team, the sky effect; the contest shows neither.
TEST_F(PlayEnds, TheTrotStartsWithTheHomeRunBanner) {
    struct Case {
        bool loaded, home, contest;
        int32_t banner, sky;
    };
    // The banner is 0 for a plain home run, 1 with the bases loaded and -1 for none. The last case
    // would earn both the banner and the sky effect, and the contest withholds them.
    const Case cases[] = {{false, false, false, 0, 0},
                          {true, false, false, 1, 0},
                          {false, true, false, 0, 1},
                          {true, true, true, -1, 0}};
    MatchState& m = MATCH_state;
    const MatchState fresh = m;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "loaded " << c.loaded << " home " << c.home << " contest " << c.contest);
        m = fresh;
        BANNER_Reset();
        SCENE_SetSkyEffect(0);
        if (c.loaded)
            for (int32_t slot = 1; slot <= 3; ++slot) runnerIn(slot);
        m.battingSide = c.home ? 1 : 0;
        m.contest = c.contest ? 1 : 0;
        // The timer at 0 makes the next run the first tick of the trot, which is when the banner
        // and the sky effect start.
        PLAY_Timer(PLAY_TIMER_TROT) = 0;
        runState(14);
        EXPECT_EQ(BANNER_State.id, c.banner);
        EXPECT_EQ(SCENE_Detail.skyEffect, c.sky);
        // Only the first tick starts them.
        BANNER_Reset();
        runState(14);
        // The timer is past 0 by now, so a second run leaves the banner that was just reset alone.
        EXPECT_EQ(BANNER_State.id, -1);
    }
}

TEST_F(PlayEnds, EachPlayerPutOutIsOneOutForThePitcher) {
    struct Case {
        const char* what;
        bool batterOnFirst;  // the batter-runner reached first during the play
        bool batterOut;
        bool runnerOut;  // the runner who stood on second
        int32_t outs;
    };
    const Case cases[] = {
        {"batter-runner out after reaching first", true, true, false, 1},
        {"batter-runner and the runner from second out", true, true, true, 2},
        {"batter out at home plate", false, true, false, 1},
        {"batter-runner safe, runner out", true, false, true, 1},
    };
    MatchState& m = MATCH_state;
    const MatchState fresh = m;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m = fresh;
        PlayerActor* runner = runnerIn(2);
        PlayerActor* b = batter();
        // The batter-runner takes slot 0, and slot 1 as well once he has reached first. He then
        // stands in two slots, and his out must still be counted once.
        m.runnerSlot[0] = m.batter;
        if (c.batterOnFirst) {
            reached(b, 1);
            m.runnerSlot[1] = m.batter;
        }
        if (c.batterOut) b->flags |= ACTOR_OUT;
        if (c.runnerOut) runner->flags |= ACTOR_OUT;
        // The block's own count of outs agrees with the flags, as it would after a real play.
        m.outs = static_cast<uint8_t>(c.outs);
        m.pickoffAttempted = 1;  // no outcome of the pitch to book: the outs alone
        // The pitcher's outs are compared as a difference, so the expected number is that of this
        // play alone.
        const int32_t before = pitching(48);
        runState(22);
        EXPECT_EQ(pitching(48) - before, c.outs);
    }
}

TEST_F(PlayEnds, RunnersLeftOnAtTheThirdOut) {
    MatchState& m = MATCH_state;
    PlayerActor* second = runnerIn(2);
    PlayerActor* third = runnerIn(3);
    batter()->flags |= ACTOR_OUT;
    m.hitType = 1;
    // The third out is what makes the runners count as left on. The runs of this file with fewer
    // outs and runners on base log no such entries.
    m.outs = 3;
    runState(22);
    const auto id = [](const PlayerActor* a) {
        return 0x80 | static_cast<int32_t>((a->flags & ACTOR_SLOT_MASK) >> 3);
    };
    // After the fly out comes one pair for each runner left, second base before third: 0x30 or
    // 0x31, and then the player's slot with the top bit set.
    EXPECT_EQ(newLog(), (std::vector<int32_t>{0x0B, 0x30, id(second), 0x31, id(third)}));
    EXPECT_EQ(m.flowState, 23);
    // The bookkeeping stops at state 23, and with three out that state passes straight on to 24,
    // the end of the half.
    runState(23);
    EXPECT_EQ(m.flowState, 24);
}

TEST(FoulRuling, StrikeThreeOnAFoul) {
    struct Case {
        uint8_t strikes, hitType, strikesAfter;
        bool batterOut;
    };
    // At three strikes an ordinary foul takes the count back to 2 and the batter stays in. A bunt,
    // hit type 5, keeps the 3 and puts him out. Below three strikes the ruling changes nothing,
    // bunt or not.
    const Case cases[] = {
        {3, 1, 2, false}, {3, 3, 2, false}, {3, 5, 3, true}, {2, 5, 2, false}, {1, 1, 1, false}};
    MatchState& m = MATCH_state;
    for (const Case& c : cases) {
        // No match is started here, so a batter is made by hand: actors[10] has handle 11. Writing
        // the flags whole also removes the out left by the case before.
        m.actors[10].flags = ACTOR_ACTIVE | ACTOR_SIDE;
        m.batter = 11;
        m.strikes = c.strikes;
        m.hitType = c.hitType;
        PLAY_FoulCount();
        EXPECT_EQ(m.strikes, c.strikesAfter) << int(c.strikes) << " " << int(c.hitType);
        EXPECT_EQ((m.actors[10].flags & ACTOR_OUT) != 0, c.batterOut)
            << int(c.strikes) << " " << int(c.hitType);
    }
    // The block is shared with the tests that follow, so the made-up batter is taken out again.
    m.batter = 0;
    m.actors[10].flags = 0;
}

TEST(FinalScore, ClassOfTheScore) {
    struct Case {
        int32_t w, l, h, cls;
    };
    // The margin alone does not decide the class: 8-7 is 3, while 5-4 and 6-5 are 4. With the
    // third number at 10, a single run less for the loser takes 7-5 from class 1 to class 4 at
    // 7-4.
    const Case cases[] = {{3, 0, 9, 2}, {8, 7, 10, 3}, {5, 1, 12, 3}, {5, 4, 10, 4},
                          {6, 5, 8, 4}, {7, 5, 10, 1}, {7, 4, 10, 4}};
    for (const Case& c : cases) EXPECT_EQ(PLAY_FinalScoreClass(c.w, c.l, c.h), c.cls) << c.w << "-" << c.l;
}

// ---- the end of the play, the half-inning and the game ------------------------------------

TEST_F(PlayEnds, FoulWaitsThenRulesAndEndsThePlay) {
    MatchState& m = MATCH_state;
    m.ball.foul = 1;
    m.ball.fair = 0;
    m.ball.kind = 1;
    // Three strikes on a ball that was not bunted, so the ruling must bring the count back to 2.
    m.strikes = 3;
    m.hitType = 3;
    PLAY_SetState(12);
    const std::vector<int32_t> seen = statesUntil({20}, 100);
    // The play stays in state 12 while the foul timer runs and then goes directly to 20, without
    // passing through a live play.
    EXPECT_EQ(seen, (std::vector<int32_t>{12, 20}));
    EXPECT_EQ(m.foulBall, 1);
    EXPECT_EQ(m.strikes, 2);
    EXPECT_EQ(PLAY_Timer(PLAY_TIMER_FOUL), 46);
}

TEST_F(PlayEnds, BallLeavingTheFieldDecidesThePlay) {
    struct Case {
        uint8_t kind, onTheFly;
        int32_t state;
        uint16_t teamBits;
    };
    // Kind 1 leaving on the fly is the home run and goes to the trot in state 14. Without the fly
    // it goes to 15 and marks the team word with 0x2000. The other two kinds end in 16, whether on
    // the fly or not.
    const Case cases[] = {{1, 1, 14, 0}, {1, 0, 15, 0x2000}, {4, 0, 16, 0}, {0, 1, 16, 0}};
    MatchState& m = MATCH_state;
    const MatchState fresh = m;
    for (const Case& c : cases) {
        m = fresh;
        REWARD_SetTeamWord(1, 0);
        m.ball.outOfPlay = 1;
        m.ball.kind = c.kind;
        m.ball.onTheFly = c.onTheFly;
        m.ball.landingPoint[2] = 300 * 16;
        m.hitType = 1;
        runState(12);
        // State 12 may hand the ball to state 13, which settles the home run on its own run, so
        // one more is needed before the result is read.
        if (m.flowState == 13) PLAY_RunState();
        EXPECT_EQ(m.flowState, c.state) << int(c.kind) << int(c.onTheFly);
        EXPECT_EQ(REWARD_GetTeamWord(1), c.teamBits) << int(c.kind) << int(c.onTheFly);
    }
}

TEST_F(PlayEnds, LongHomeRunsMarkTheBatterAndTheTeam) {
    struct Case {
        int32_t feet;
        uint16_t longCount;
        bool teamBit;
    };
    // The batter's count begins at 500 feet and not at 499. The team's bit needs more: 564 does
    // not set it and 566 does.
    const Case cases[] = {{499, 0, false}, {500, 1, false}, {564, 1, false}, {566, 1, true}};
    MatchState& m = MATCH_state;
    const MatchState fresh = m;
    const PlayerActor* b = batter();
    const int32_t side = (b->flags & ACTOR_SIDE) ? 1 : 0;
    const int32_t slot = static_cast<int32_t>((b->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
    for (const Case& c : cases) {
        m = fresh;
        REWARD_SetPlayerWord(side, slot, 0);
        REWARD_SetTeamWord(1, 0);
        m.ball.outOfPlay = 1;
        // Straight out to centre field, 16 units a foot.
        const int32_t along = ((c.feet * 16 + 8) * 46341) >> 16;
        // 46341 over 65536 is one over the root of two, so equal steps on both axes add up to the
        // wanted distance. For 500 feet that is 8008 units, giving 5662 on each axis, and the half
        // foot added keeps the rounding from dropping it to 499.
        m.ball.landingPoint[0] = m.basePoint[0].x - along;
        m.ball.landingPoint[2] = m.basePoint[0].z + along;
        m.hitType = 1;
        m.batterSide = 1;
        runState(13);
        EXPECT_EQ(m.flowState, 14);
        EXPECT_EQ(m.homeRun, 1);
        const uint16_t word = REWARD_GetPlayerWord(side, slot);
        // Bits 4 and 5 of the batter's word hold the count of long home runs.
        EXPECT_EQ((word >> 4) & 3, c.longCount) << c.feet;
        EXPECT_EQ(word & 0x0600, 0x0400) << c.feet;
        EXPECT_EQ((REWARD_GetTeamWord(1) & 0x0004) != 0, c.teamBit) << c.feet;
        EXPECT_EQ(batting(b, 34), 1) << c.feet;  // a home run to centre, counted once
        // The at-bat passes through another state that deals with hits, and the home run to centre
        // must not be booked there a second time.
        PLAY_SetState(15);
        PLAY_RunState();
        EXPECT_EQ(batting(b, 34), 1) << c.feet;
    }
}

TEST_F(PlayEnds, PitcherSettlesAfterThePitch) {
    struct Case {
        uint32_t action;
        bool ended;
        uint8_t outs;
        int result;
        uint32_t after;
    };
    // The result is 1 once the pitcher no longer holds up the play. A finished follow-through or
    // celebration first turns into the walk back, and the walk already counts as settled. At three
    // out a follow-through settles at once into 0x200, without the walk, but a celebration is
    // still waited for.
    const Case cases[] = {
        {0x8000000, true, 0, 0, 0x800000},  // follow-through over: he walks back
        {0x8000000, false, 0, 0, 0x8000000},
        {0x1000000, false, 0, 0, 0x1000000},  // still celebrating
        {0x1000000, true, 0, 0, 0x800000},
        {0x800000, false, 0, 1, 0x800000},  // walking back counts as settled
        {0x800000, true, 0, 1, 0x40000},    // back on the rubber, with the ball, into his set
        {0x40000, false, 0, 1, 0x200},
        {0x1000000, false, 3, 0, 0x1000000},  // the third out waits for the celebration
        {0x8000000, false, 3, 1, 0x200},
    };
    MatchState& m = MATCH_state;
    PlayerActor* p = pitcher();
    // The cases run on one pitcher without putting the block back. Each gives him the action and
    // the figure flag that the answer depends on.
    for (const Case& c : cases) {
        m.outs = c.outs;
        p->action = c.action;
        p->figure.flags = c.ended ? static_cast<uint32_t>(ANIMF_ENDED) : 0u;
        EXPECT_EQ(PITCH_UpdatePhase(), c.result) << std::hex << c.action << " " << c.ended;
        EXPECT_EQ(p->action, c.after) << std::hex << c.action << " " << c.ended;
    }
    // The finished walk put him on his fielding spot, and the cases after it have not moved him
    // from there.
    EXPECT_EQ(p->pos[0], m.fieldSpot[1].x);
    EXPECT_EQ(p->pos[2], m.fieldSpot[1].z);
}

TEST_F(PlayEnds, PlayThatNeverSettlesEndsAfter601Ticks) {
    MatchState& m = MATCH_state;
    m.lineScoreShown = 0;
    PlayerActor* r = runnerIn(1);
    // Base 1 and target 2 make him a runner still on his way, and since nothing steps the figures
    // here he stays one.
    r->target = 2;  // never arrives
    // The count is kept from play to play, so it starts from 0 to make the number of ticks exact.
    PLAY_SetSafetyCount(0);
    PLAY_SetState(20);
    // After 600 ticks the play is still waiting. The next one goes over the limit, moves the flow
    // to 21 and clears the count for the play after it.
    for (int i = 0; i < 600; ++i) {
        m.frameTicks = 1;
        PLAY_RunState();
    }
    EXPECT_EQ(m.flowState, 20);
    m.frameTicks = 1;
    PLAY_RunState();
    EXPECT_EQ(m.flowState, 21);
    EXPECT_EQ(PLAY_SafetyCount(), 0);
    EXPECT_EQ(m.lineScoreShown, 1) << "the score box shows the play's outcome";
}

TEST_F(PlayEnds, SettledPlayEndsAtOnce) {
    MatchState& m = MATCH_state;
    // His base and his target are the same, so nobody is on the move and the first tick is enough.
    runnerIn(1);
    runState(20);
    EXPECT_EQ(m.flowState, 21);
}

// The home team bats in the last inning and has just gone ahead.
void walkOffSituation(uint8_t outs) {
    MatchState& m = MATCH_state;
    // The set-up left the visitors at bat, so the side is changed first and the handles and the
    // batter are then worked out for the home team.
    m.battingSide = 0;
    PLAY_AssignTeams();
    PLAY_NextBatter();
    m.inning = m.inningsToPlay;
    m.totals[0].runs = 4;
    m.totals[1].runs = 3;
    m.outs = outs;
    // The end of a half waits for active players to reach the dugout. With nobody active the end
    // states follow one another without that walk.
    for (PlayerActor& a : m.actors) a.flags &= ~ACTOR_ACTIVE;
}

TEST_F(PlayEnds, WalkOffEndsTheGameFromBallInPlayAndLivePlay) {
    MatchState& m = MATCH_state;
    const MatchState fresh = m;
    // A walk-off may come while the ball is in play, state 12, or in the live play that follows,
    // 19. Both must take the same road to the end.
    for (int32_t from : {12, 19}) {
        m = fresh;
        walkOffSituation(1);
        batter()->base = batter()->target = 1;
        m.hitType = 3;
        PLAY_SetState(from);
        const std::vector<int32_t> seen = statesUntil({26}, 200);
        EXPECT_EQ(seen, (std::vector<int32_t>{from, 20, 21, 22, 23, 24, 25, 26})) << from;
        // The game ends on the run alone: the outs do not go up to three and no further inning
        // begins.
        EXPECT_EQ(m.outs, 1) << from;
        EXPECT_EQ(m.inning, m.inningsToPlay) << from;
        EXPECT_EQ(m.finalScore, 1) << from;
        const std::vector<int32_t> log = newLog();
        // Keeps the iterators below from reaching in front of the list when too little was logged.
        ASSERT_GE(log.size(), 5u) << from;
        // The half is numbered from 0, two to an inning, with the home team's half as the odd one:
        // the fourth inning gives 7. The entry carries the visitors' 3 runs before the home team's
        // 4.
        const int32_t half = (m.inning - 1) * 2 + 1;
        EXPECT_EQ(std::vector<int32_t>(log.end() - 5, log.end()),
                  (std::vector<int32_t>{0xA1, half, 3, 4, 0xA2}))
            << from;
    }
}

TEST_F(PlayEnds, InningRisesAfterTheHomeHalfOnly) {
    MatchState& m = MATCH_state;
    for (PlayerActor& a : m.actors) a.flags &= ~ACTOR_ACTIVE;
    m.inning = 2;
    m.outs = 3;
    m.battingSide = 1;
    // The visitors' half ends: the side changes and the inning stays at 2. The run below ends the
    // home half, and that one takes it to 3.
    runState(25);
    EXPECT_EQ(m.flowState, 1);
    EXPECT_EQ(m.inning, 2);
    EXPECT_EQ(m.battingSide, 0);
    EXPECT_EQ(m.halfInningChange, 1);
    // The three outs are given again, so that the second half is over too, whatever the change of
    // sides did with them.
    m.outs = 3;
    runState(25);
    EXPECT_EQ(m.inning, 3);
    EXPECT_EQ(m.battingSide, 1);
}

// The end of a half raises the HUD's end-of-half byte, so that the line score of the half
// shows; the end of the game has its own final display and leaves it alone.
TEST_F(PlayEnds, TheEndOfAHalfRaisesTheEndOfHalfByteButTheEndOfTheGameDoesNot) {
    MatchState& m = MATCH_state;
    struct Case {
        int32_t inning;
        int32_t homeRuns;
        uint8_t expected;
    };
    // The first case is an ordinary half of the second inning. In the other the home team leads
    // 2-1 after the visitors' last half, so there is no home half left to play.
    const Case cases[] = {{2, 0, 1}, {m.inningsToPlay, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inning);
        for (PlayerActor& a : m.actors) a.flags &= ~ACTOR_ACTIVE;
        m.inning = static_cast<uint8_t>(c.inning);
        m.battingSide = 1;
        m.outs = 3;
        m.totals[0].runs = c.homeRuns;
        m.totals[1].runs = 1;
        // Cleared for each case, so that the byte raised in the first is not mistaken for one
        // raised in the second.
        m.endOfHalf = 0;
        runState(24);
        EXPECT_EQ(m.flowState, 25);
        EXPECT_EQ(m.endOfHalf, c.expected);
    }
}

TEST_F(PlayEnds, HalfOverWaitsForThePlayersToReachTheDugout) {
    MatchState& m = MATCH_state;
    for (PlayerActor& a : m.actors) a.flags &= ~ACTOR_ACTIVE;
    PlayerActor* walker = actor(m.outfielders[0]);
    // He is the one active player, so he alone can hold up the change of sides.
    walker->flags |= ACTOR_ACTIVE;
    m.outs = 3;
    m.battingSide = 1;
    runState(25);
    EXPECT_EQ(walker->target, ROUTE_DUGOUT);
    EXPECT_EQ(m.flowState, 25) << "he is still on his way";
    int ticks = 0;
    while (m.flowState == 25 && ticks < 2000) {
        // The state routine sends him off but does not move him, so the test takes his steps
        // itself. Without them the loop would run to its limit of 2000.
        PLAYER_StepLocomotion(walker);
        m.frameTicks = 1;
        PLAY_RunState();
        ++ticks;
    }
    EXPECT_EQ(m.flowState, 1);
    EXPECT_FALSE(walker->flags & ACTOR_ACTIVE) << "off the field in the dugout";
}

TEST_F(PlayEnds, FinishedComputerGamePassesTheEndStatesToRunByteFive) {
    MatchState& m = MATCH_state;
    for (PlayerActor& a : m.actors) a.flags &= ~ACTOR_ACTIVE;
    m.inning = m.inningsToPlay;
    m.battingSide = 1;
    m.outs = 3;
    // The home team leads 2-1 when the visitors' last half ends, so the game is over without a
    // home half.
    m.totals[0].runs = 2;
    m.totals[1].runs = 1;
    PLAY_SetState(24);
    // The game-end celebration plays its scene in state 27 before the final score.
    std::vector<int32_t> seen = statesUntil({28}, 2000);
    // The game goes from the end of the half through each of the closing states in turn, with none
    // skipped.
    EXPECT_EQ(seen, (std::vector<int32_t>{24, 25, 26, 27, 28}));
    // The final score shows for 600 ticks when nobody is at a controller.
    int ticks = 0;
    // runByte holds 1 while the match runs. The limit of 1000 leaves room above the 600 ticks and
    // still ends the loop if the score never goes away.
    while (m.runByte == 1 && ticks < 1000) {
        m.frameTicks = 1;
        PLAY_RunState();
        ++ticks;
    }
    EXPECT_EQ(m.runByte, 5);
    EXPECT_EQ(ticks, 600);
    EXPECT_EQ(m.finalScore, 0);
    for (const UmpireFigure& u : m.umpires) EXPECT_EQ(u.figure.id, 0);
}

TEST_F(PlayEnds, ATieAfterTheNinthGoesOnUnlessTheTieRuleEndsItWithoutADecision) {
    constexpr int32_t kWins = 41, kLosses = 42, kNoPitcher = 63;
    struct Case {
        const char* what;
        uint8_t tieInning;
        bool over;
    };
    const Case cases[] = {
        {"no tie rule: extra innings", 255, false},
        {"tie rule at the ninth: a tied game", 9, true},
    };
    MatchState& m = MATCH_state;
    const MatchState fresh = m;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m = fresh;
        for (PlayerActor& a : m.actors) a.flags &= ~ACTOR_ACTIVE;
        // The tie is put in the last inning with the home half over, the moment at which the tie
        // rule decides.
        m.inning = m.inningsToPlay = 9;
        m.tieInning = c.tieInning;
        m.battingSide = 0;
        m.outs = 3;
        m.totals[0].runs = m.totals[1].runs = 2;
        PLAY_SetState(24);
        // State 1 means that another half begins and state 26 that the game is over, so the first
        // of the two reached answers the case.
        const std::vector<int32_t> seen = statesUntil({1, 26}, 50);
        int32_t wins = 0, losses = 0;
        for (int32_t side = 0; side < 2; ++side) {
            // Both sides are added up, so a win or a loss credited to any pitcher would show,
            // whichever team he is on.
            wins += STATS_SumMatchTeamStat(side, 1, kWins, 9);
            losses += STATS_SumMatchTeamStat(side, 1, kLosses, 9);
        }
        EXPECT_EQ(wins, 0);
        EXPECT_EQ(losses, 0);
        if (!c.over) {
            EXPECT_EQ(seen, (std::vector<int32_t>{24, 25, 1}));
            EXPECT_EQ(m.inning, 10);
            EXPECT_EQ(m.battingSide, 1) << "the visitors open the tenth";
            continue;
        }
        EXPECT_EQ(seen, (std::vector<int32_t>{24, 25, 26}));
        EXPECT_EQ(m.inning, 9);
        // The winner's field holds 2, which is neither side's number, and the two pitcher fields
        // hold 63 for nobody.
        EXPECT_EQ(m.gameResult[0], 2) << "no side won";
        EXPECT_EQ(m.gameResult[1], kNoPitcher);
        EXPECT_EQ(m.gameResult[2], kNoPitcher);
    }
}

TEST_F(PlayEnds, FinalScoreWaitsForAPlayerWhenOneIsAtAController) {
    MatchState& m = MATCH_state;
    // Pad 0 now plays the home side, so somebody is there to dismiss the score. It must stay up,
    // and the match must keep running.
    m.padSides[0] = 0;
    m.finalScore = 1;
    for (int i = 0; i < 2000; ++i) runState(28);
    EXPECT_EQ(m.runByte, 1);
    EXPECT_EQ(m.finalScore, 1);
}

}  // namespace
