/*
 * Tests the league's game simulator by setting up its global state, running one step, one game or
 * a whole season, and reading back the counters. The fixture reseeds the random generator and
 * installs two hooks, which fill shared lists with the chart records and the half-innings that
 * later checks compare with the score. A test of a single play first prepares the match, then
 * resets the game state, then places the runners, and only then starts the plate appearance. Other
 * tests cover the pitching and save rules, replay a copied state block in a second process, and
 * play a seeded season twice.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/league/simblock.h"
#include "game/league/simgame.h"
#include "game/league/simmanager.h"
#include "game/league/stats.h"
#include "tests/game/league/league_fixture.h"
#include "tests/support/schedulewriter.h"
#include "tests/support/simseason.h"
#include "tolm/cmn/maths.h"

namespace {

// Every record the chart writer is handed, with the player it was for.
struct ChartEntry {
    int32_t player;
    SIM_ChartRecord record;
};
std::vector<ChartEntry> charted;
// Copies the pending record at the moment of the call, since that one global is reused for the
// next play and a stored reference would show only the latest hit.
void record_chart(int32_t player) { charted.push_back({player, SIM_pendingHit}); }

// What the progress hook saw after each half-inning: who batted and the outs made.
struct Half {
    int32_t battingSide, outs;
};
std::vector<Half> halves;
int32_t game_ends = 0;
// Stage 1 is the end of a half-inning, when the batting side and outs can still be read from the
// block. Any other stage counts as a game end. It runs only for games whose progressHook is 1, the
// number it is registered under.
void watch_progress(int32_t stage) {
    if (stage == 1)
        halves.push_back({SIM_Block.battingSide, SIM_Block.outs});
    else
        ++game_ends;
}

// Shared fixture: a sample league with schedule files, cleared season records and no human
// players. The hooks table is a member, so it lives as long as the test whose code calls through
// it.
struct SimGame : SampleLeague {
    LEAGUE_Hooks hooks{};

    // The base fixture goes first because the lines after it write into the league state and files
    // it provides. The recording lists are globals that outlive a test, so they are emptied here,
    // and the fixed seed makes the sampled counts the same on each run.
    void SetUp() override {
        SampleLeague::SetUp();
        for (const auto& [name, bytes] : schedule_files::all_files()) files.put(name, bytes);
        std::memset(LEAGUE_GetSeasonRecord(), 0, LEAGUE_SEASON_RECORD_SIZE);
        std::memset(LEAGUE_GetSeasonRecord() + SEASON_USER_TEAMS, 255, 30);
        std::memset(LEAGUE_GetSeasonRecord() + SEASON_WINNERS, 0xFF, 2);
        SETTINGS_block.statMode = 1;
        SETTINGS_block.gameMode = 1;
        SETTINGS_block.innings = 4;  // nine innings
        SETTINGS_block.errorsOption = 1;
        for (int32_t pad = 0; pad < 8; ++pad) FE_SetPadSide(pad, 2);  // nobody plays
        hooks.appendHitRecord = record_chart;
        LEAGUE_SetHooks(&hooks);
        SIM_SetProgressRoutine(1, watch_progress);
        charted.clear();
        halves.clear();
        game_ends = 0;
        RAND_seed(2024);
    }
    void TearDown() override {
        SIM_SetProgressRoutine(1, nullptr);
        SampleLeague::TearDown();
    }

    // Loads both teams and selects progress routine 1, which feeds the halves list. The hook
    // number is set after the setup call because it lives in the block that call fills. Side 0 is
    // the home team and side 1 the visitors throughout.
    static void prepare(int32_t home = 3, int32_t visitors = 7) {
        SETUP_PrepareSimMatch(home, visitors, -1, 0);
        SIM_Block.progressHook = 1;
    }
    // Reads one statistic of the current game for a roster slot. The tests use split 0 for batting
    // and fielding numbers, and 9 or 15 for a pitcher's own.
    static int32_t game_stat(int32_t side, int32_t slot, int32_t field, uint32_t split = 0) {
        return STATS_GetSimMatchStat(side, slot, 1, field, split);
    }
    // Adds up all 25 roster slots rather than the ten figures on the field, so players who were
    // replaced during the game still count.
    static int32_t side_sum(int32_t side, int32_t field, uint32_t split = 0) {
        int32_t sum = 0;
        for (int32_t slot = 0; slot < 25; ++slot) sum += game_stat(side, slot, field, split);
        return sum;
    }
    // Figure 1 of a side is its pitcher. The slot behind that figure changes when a reliever comes
    // in, so it is looked up on each call and a test that needs the starter must save it
    // beforehand.
    static int32_t pitcher_slot(int32_t side) { return SIM_FigureSlot(SIM_SideFigure(side, 1)); }
    static PitcherRecord* pitcher_record(int32_t side) {
        return SIM_PitcherRecordAt(side, pitcher_slot(side));
    }
    // Visitors at bat facing the home side's figures, bases as given.
    static void batting_state(bool first, bool second, bool third, int32_t outs) {
        SIM_Block.inning = 3;
        SIM_Block.battingSide = 1;
        SIM_Block.pitcher = SIM_FigureHandle(0, 1);
        SIM_Block.outs = static_cast<uint8_t>(outs);
        const uint32_t on[4] = {0, first ? SIM_FigureHandle(1, 4) : 0, second ? SIM_FigureHandle(1, 5) : 0,
                                third ? SIM_FigureHandle(1, 6) : 0};
        std::memcpy(SIM_Block.runners, on, sizeof on);
        for (int32_t base = 1; base <= 3; ++base)
            if (SimFigure* f = SIM_Figure(on[base])) f->flags2 |= SIM_FLAGS2_RUN_EARNED;
        SIM_Block.battingIndex[1] = 0;
    }
};

TEST_F(SimGame, RestRaisesStaminaTowardItsMaximum) {
    struct Case {
        int32_t rating, stamina, days, expected;
    };
    // With rating 99, a stamina of 10 gains 128 in two days, while 200 gains 54 on the first day
    // and only 1 more on the second, stopping at 255. With rating 50 the values end at 127 and
    // 128, so the ceiling depends on the rating. Zero days must change nothing.
    const Case cases[] = {
        {99, 200, 1, 254}, {99, 200, 2, 255}, {99, 200, 0, 200},
        {99, 10, 2, 138},  {50, 100, 1, 127}, {50, 127, 1, 128},
    };
    prepare();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rating << "/" << c.stamina << " after " << c.days);
        PitcherRecord* p = pitcher_record(0);
        ASSERT_NE(p, nullptr);
        PLAYER_SetPitcherField(p, 58, c.rating);
        // Field 56 is raised so the last check can see it cleared by a rest of at least one day
        // and left at 1 when no day has passed.
        PLAYER_SetPitcherField(p, 56, 1);
        p->stamina = static_cast<uint8_t>(c.stamina);
        SIM_Block.restDays[0] = static_cast<uint8_t>(c.days);
        SIM_RestPitchers(0);
        EXPECT_EQ(p->stamina, c.expected);
        EXPECT_EQ(PLAYER_GetPitcherField(p, 56), c.days ? 0 : 1);
    }
}

TEST_F(SimGame, PreparationLoadsBothSidesWithoutAddresses) {
    prepare(3, 7);
    EXPECT_EQ(SIM_Block.teams[0], 3);
    EXPECT_EQ(SIM_Block.teams[1], 7);
    EXPECT_EQ(SIM_Block.tieInning, 255);
    EXPECT_EQ(SIM_Block.weekday, SEASON_GetWeekday());
    for (int32_t side = 0; side < 2; ++side) {
        EXPECT_EQ(SIM_Block.rosterCounts[side], TEAM_GetRosterCount(SIM_Block.teams[side]));
        // Guards against one player filling two figures of the same side.
        bool used[25] = {};
        for (int32_t k = 0; k < 10; ++k) {
            const SimFigure* f = SIM_SideFigure(side, k);
            EXPECT_EQ(f->position, k);
            EXPECT_EQ(SIM_FigureSide(f), side);
            const int32_t slot = SIM_FigureSlot(f);
            // The record is a one-based number, not a pointer: side 1, slot 3 gives 25 + 3 + 1 =
            // 29, and the lowest possible value is 1. This is part of what lets the block be
            // copied to another process.
            EXPECT_EQ(f->record, static_cast<uint32_t>(25 * side + slot + 1));
            EXPECT_FALSE(used[slot]) << "side " << side << " figure " << k;
            used[slot] = true;
            // The equality works both ways: figure 1 must be a pitcher and no other figure may be
            // one.
            EXPECT_EQ(PLAYER_GetRecordField(SIM_FigureRecord(f), 10) == POS_P, k == 1);
        }
        EXPECT_EQ(PLAYER_GetIdAt(SIM_Block.teams[side], pitcher_slot(side)),
                  TEAM_GetNextStarter(SIM_Block.teams[side]));
    }
}

TEST_F(SimGame, SaveClassFollowsInningsLeftAndLead) {
    struct Case {
        int32_t inning, own, other, expected;
    };
    // Before the seventh inning the class is 2 whatever the lead, as with 10-0 in the sixth. From
    // the seventh on, a lead of up to 5 gives 0, and so does trailing 0-2, while a lead of 6 gives
    // -1. The twelfth-inning rows show that the difference counts and not the runs: 9-4 is 0 and
    // 9-3 is -1.
    const Case cases[] = {
        {1, 0, 0, 2},  {6, 10, 0, 2}, {7, 3, 0, 0},  {7, 5, 0, 0},
        {7, 6, 0, -1}, {9, 0, 2, 0},  {12, 9, 4, 0}, {12, 9, 3, -1},
    };
    prepare();
    SIM_ResetGameState();
    for (const Case& c : cases) {
        SIM_Block.inning = static_cast<uint8_t>(c.inning);
        SIM_Block.lineScore[0].runs = static_cast<uint8_t>(c.own);
        SIM_Block.lineScore[1].runs = static_cast<uint8_t>(c.other);
        SIM_ClassifySaveSituation(0);
        EXPECT_EQ(SIM_Sides[0].saveClass, c.expected) << c.inning << " " << c.own << "-" << c.other;
    }
}

TEST_F(SimGame, BasesLoadedWalkForcesInARunWithoutAnAtBat) {
    prepare();
    SIM_ResetGameState();
    batting_state(true, true, true, 1);
    SIM_StartPlateAppearance();
    const SimFigure* batter = SIM_Figure(SIM_Block.batter);
    const int32_t batterSlot = SIM_FigureSlot(batter), third = SIM_FigureSlot(SIM_SideFigure(1, 6));
    // The at-bat is booked when the plate appearance starts, so the walk has to take it back.
    // Without this check the zero expected below could also mean that it was never booked.
    ASSERT_EQ(game_stat(1, batterSlot, 1), 1);
    SIM_Walk();
    EXPECT_EQ(game_stat(1, batterSlot, 1), 0) << "a walk is no at-bat";
    EXPECT_EQ(game_stat(0, pitcher_slot(0), 1, 15), 0) << "nor one against the pitcher";
    EXPECT_EQ(game_stat(1, batterSlot, 6), 1);
    EXPECT_EQ(game_stat(1, batterSlot, 10), 1) << "run batted in";
    EXPECT_EQ(game_stat(1, third, 11), 1);
    EXPECT_EQ(SIM_Block.lineScore[1].runs, 1);
    // Innings are counted from 1 but the run table from 0, so the third inning set by the helper
    // is index 2.
    EXPECT_EQ(SIM_Block.inningRuns[1][2], 1);
    EXPECT_EQ(game_stat(0, pitcher_slot(0), 49, 9), 1) << "earned";
    EXPECT_EQ(SIM_Block.runners[1], SIM_Block.batter);
    // Each runner moves up exactly one base: figure 4 from first to second and figure 5 from
    // second to third, while figure 6 has scored.
    EXPECT_EQ(SIM_Block.runners[2], SIM_FigureHandle(1, 4));
    EXPECT_EQ(SIM_Block.runners[3], SIM_FigureHandle(1, 5));
    EXPECT_EQ(SIM_Block.outs, 1);
}

TEST_F(SimGame, WalkMovesOnlyForcedRunners) {
    prepare();
    SIM_ResetGameState();
    // First base is empty, so the batter fills it and nobody is forced. The runners on second and
    // third must keep their bases and no run may score.
    batting_state(false, true, true, 0);
    SIM_StartPlateAppearance();
    SIM_Walk();
    EXPECT_EQ(SIM_Block.lineScore[1].runs, 0);
    EXPECT_EQ(SIM_Block.runners[1], SIM_Block.batter);
    EXPECT_EQ(SIM_Block.runners[2], SIM_FigureHandle(1, 5));
    EXPECT_EQ(SIM_Block.runners[3], SIM_FigureHandle(1, 6));
}

TEST_F(SimGame, DoublePlayBallTakesTheMostAdvancedRunnerAndAtMostTwoOuts) {
    struct Case {
        bool first, second, third;
        int32_t outs, outsAfter;
        int32_t removedBase;  // 0: nobody removed beyond the batter
    };
    // Loaded bases with no outs give 2 outs and clear third only. With one out and runners on
    // first and second, the count reaches 3 and second is cleared. With two outs already made,
    // only one more out fits, so no runner is removed.
    const Case cases[] = {
        {true, false, false, 0, 2, 1}, {true, true, true, 0, 2, 3},   {true, true, false, 1, 3, 2},
        {false, true, false, 0, 2, 2}, {true, false, false, 2, 3, 0},
    };
    // Errors are switched off so that a random misplay can't replace the outs this test counts
    // exactly.
    SETTINGS_block.errorsOption = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << c.second << c.third << " outs " << c.outs);
        prepare();
        SIM_ResetGameState();
        batting_state(c.first, c.second, c.third, c.outs);
        SIM_StartPlateAppearance();
        uint32_t before[4];
        // The bases are saved after the plate appearance starts, so the comparison shows only what
        // the double play itself changed. Runners who are not put out must neither advance nor
        // swap places.
        std::memcpy(before, SIM_Block.runners, sizeof before);
        SIM_DoublePlayBall();
        EXPECT_EQ(SIM_Block.outs, c.outsAfter);
        EXPECT_EQ(game_stat(0, pitcher_slot(0), 48, 9), c.outsAfter - c.outs) << "the pitcher's outs";
        for (int32_t base = 1; base <= 3; ++base)
            EXPECT_EQ(SIM_Block.runners[base], base == c.removedBase ? 0u : before[base]) << "base " << base;
    }
}

TEST_F(SimGame, ErrorsOnlyWithTheErrorsOption) {
    for (int32_t option : {0, 1}) {
        SETTINGS_block.errorsOption = static_cast<uint8_t>(option);
        int32_t errors = 0, booked = 0;
        // One game may well pass without an error, so forty are played for each option before at
        // least one is demanded. Field 20 summed over both sides must match the line score in
        // either case.
        for (int32_t game = 0; game < 40; ++game) {
            prepare();
            SIM_PlayGame();
            errors += SIM_Block.lineScore[0].errors + SIM_Block.lineScore[1].errors;
            booked += side_sum(0, 20) + side_sum(1, 20);
        }
        EXPECT_EQ(booked, errors) << "each error is booked to a fielder";
        if (option) {
            EXPECT_GT(errors, 0);
        } else {
            EXPECT_EQ(errors, 0);
        }
    }
}

TEST_F(SimGame, StaminaStopsAtZero) {
    prepare();
    SIM_ResetGameState();
    PitcherRecord* p = pitcher_record(0);
    ASSERT_NE(p, nullptr);
    PLAYER_SetPitcherField(p, 58, 0);  // never tired enough for the bullpen
    // Stamina is a byte: 2 minus a cost of 4 would wrap round to 254 and make a spent pitcher look
    // fresh, so the subtraction has to stop at zero.
    p->stamina = 2;
    SIM_Sides[0].costPerBatter = 4;
    SIM_Block.battingSide = 1;
    SIM_PlayHalfInning();
    EXPECT_EQ(p->stamina, 0) << "a tired pitcher stays tired";
}

TEST_F(SimGame, BullpenWaitsUntilStaminaFallsBelowHalfTheEndurance) {
    struct Case {
        int32_t stamina;
        bool changed;
    };
    // Half of 255 in whole numbers is 127. A stamina of 127 is not below it and keeps the starter,
    // while 126 brings in a reliever.
    const Case cases[] = {{255, false}, {127, false}, {126, true}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamina);
        prepare();
        SIM_ResetGameState();
        SIM_Block.battingSide = 1;
        SIM_Block.pitcher = SIM_FigureHandle(0, 1);
        SIM_Block.inning = 8;
        const int32_t starter = pitcher_slot(0);
        // The block names the current pitcher both by figure handle and by slot. Both are set to
        // the starter first, and the check after the choice makes sure they still agree whether or
        // not he was replaced.
        SIM_Block.currentPitcher[0] = static_cast<uint8_t>(starter);
        PitcherRecord* p = pitcher_record(0);
        PLAYER_SetPitcherField(p, 58, 99);  // endurance 255: half is 127
        p->stamina = static_cast<uint8_t>(c.stamina);
        MANAGER_CpuBullpenChoice();
        EXPECT_EQ(pitcher_slot(0) != starter, c.changed);
        EXPECT_EQ(SIM_Block.currentPitcher[0], pitcher_slot(0));
        if (c.changed) {
            const int32_t reliever = pitcher_slot(0);
            // The newcomer must be a pitcher, must not be one of team 3's rotation starters, and
            // must be marked as having appeared. Team 3 is the default home side.
            EXPECT_EQ(PLAYER_GetRecordField(&SIM_Block.records[0][reliever], 10), POS_P);
            EXPECT_FALSE(TEAM_IsSlotInRotation(3, reliever));
            EXPECT_TRUE(STATS_HasSimAppeared(0, reliever));
        }
    }
}

TEST_F(SimGame, SaveChanceFlagsOnEntryAndExit) {
    struct Entry {
        int32_t lead, runnersOn;
        uint32_t flags;
    };
    // No lead means no flags at all. Among the rows with a lead, a second flag appears where lead
    // minus runners is 2 or less: 3 - 2 = 1 and 2 - 0 = 2 give the close flag, and 5 - 3 = 2 gives
    // the wide one. A lead of 3 with empty bases gets only the basic flag.
    const Entry entries[] = {
        {3, 0, MANAGER_SAVE_POSSIBLE},
        {3, 2, MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_CLOSE},
        {5, 3, MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_WIDE},
        {2, 0, MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_CLOSE},
        {0, 3, 0},
        {-2, 0, 0},
    };
    for (const Entry& e : entries)
        EXPECT_EQ(MANAGER_SaveFlagsOnEntry(0, e.lead, e.runnersOn), e.flags) << e.lead << " " << e.runnersOn;
    struct Exit {
        uint32_t flags;
        int32_t outs, ratio;
        bool kept;
    };
    // The outs needed to keep the chance depend on the flags held: 1 for the basic flag alone, 3
    // with the close flag and 9 with the wide one. The wide case also limits the ratio, a
    // fixed-point number with 65536 for one: 163840 is 2.5 and still passes, and one unit more
    // loses the chance.
    const Exit exits[] = {
        {MANAGER_SAVE_POSSIBLE, 0, 0, false},
        {MANAGER_SAVE_POSSIBLE, 1, 0, true},
        {MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_CLOSE, 2, 0, false},
        {MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_CLOSE, 3, 0, true},
        {MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_WIDE, 8, 0, false},
        {MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_WIDE, 9, 163840, true},
        {MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_WIDE, 9, 163841, false},
    };
    for (const Exit& e : exits)
        EXPECT_EQ((MANAGER_SaveFlagsOnExit(e.flags, e.outs, e.ratio) & MANAGER_SAVE_POSSIBLE) != 0, e.kept)
            << e.flags << " " << e.outs << " " << e.ratio;
}

// The save chances are opened and closed by one routine over a view of any state: here a
// state of a few numbers.
namespace saveview {
// Stands in for both the live game and the stored row. A candidate of -1 means that no pitcher has
// been put forward for the save.
struct State {
    bool hasRow = true;
    uint32_t word = 0;
    int32_t runs[2] = {0, 0};
    int32_t fielding = 0, runnersOn = 0, outs = 0, charged = 0, candidate = -1;
};
State s;
// Leaves the caller's word untouched when there is no row, so the result has to be tested before
// the word is used.
bool read(int32_t, int32_t, uint32_t* word) {
    if (s.hasRow) *word = s.word;
    return s.hasRow;
}
void write(int32_t, int32_t, uint32_t word) { s.word = word; }
int32_t runs(int32_t side) { return s.runs[side]; }
int32_t fielding() { return s.fielding; }
int32_t runnersOn() { return s.runnersOn; }
// Answers only for field 48, the outs, and field 49, the runs charged. Any other field reads as
// zero.
int32_t stat(int32_t, int32_t, int32_t field) { return field == 48 ? s.outs : field == 49 ? s.charged : 0; }
void candidate(int32_t slot) { s.candidate = slot; }
// The entries are matched by position, so their order must follow the members of the view. Several
// share a signature, so a swap of runs with another function of the same type would still compile.
constexpr SaveChanceView kView{read, write, runs, fielding, runnersOn, stat, candidate};
}  // namespace saveview

TEST(SaveChanceView, OneRoutineOpensAndClosesOverAnyState) {
    using saveview::s;
    struct Open {
        int32_t own, other, side, runnersOn;
        uint32_t word;
    };
    // Side 0 is always fielding here. A lead of 5 with three on gives the wide flag to side 0, but
    // for side 1 the same runners don't count and only the basic flag is left.
    const Open opens[] = {
        {5, 2, 0, 0, MANAGER_SAVE_POSSIBLE},
        {5, 2, 0, 2, MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_CLOSE},
        {7, 2, 0, 3, MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_WIDE},
        {7, 2, 1, 3, MANAGER_SAVE_POSSIBLE},  // batting: the runners are his own side's
        {2, 2, 0, 3, 0},
    };
    for (const Open& o : opens) {
        // The state is rebuilt for each row, otherwise flags written by the previous row could
        // make this one pass.
        s = saveview::State{};
        s.runs[o.side] = o.own;
        s.runs[1 - o.side] = o.other;
        s.runnersOn = o.runnersOn;
        MANAGER_OpenSaveChanceIn(saveview::kView, o.side, 4);
        EXPECT_EQ(s.word, o.word) << o.own << "-" << o.other << " side " << o.side << " on " << o.runnersOn;
    }
    struct Close {
        uint32_t word;
        int32_t outs, charged;
        int32_t candidate;
    };
    // The candidate is slot 6, the slot passed to the closing routine, or -1 if the chance is
    // lost. Two outs fall short of the three the close flag needs. For the wide flag, 3 runs in 9
    // outs pass, while 23 in 9 are about 2.56 an out, above the 2.5 limit.
    const Close closes[] = {
        {MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_CLOSE, 2, 0, -1},
        {MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_CLOSE, 3, 1, 6},
        {MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_WIDE, 9, 3, 6},
        {MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_WIDE, 9, 23, -1},  // 2.5 runs an out or more
    };
    for (const Close& c : closes) {
        s = saveview::State{};
        s.word = c.word;
        s.outs = c.outs;
        s.charged = c.charged;
        EXPECT_EQ(MANAGER_CloseSaveChanceIn(saveview::kView, 1, 6),
                  STATS_FormatRatio(c.charged, c.outs, nullptr));
        EXPECT_EQ(s.candidate, c.candidate) << c.word << " " << c.outs << " " << c.charged;
        // The flag and the candidate must agree: a pitcher is put forward exactly when the basic
        // flag survives the close.
        EXPECT_EQ((s.word & MANAGER_SAVE_POSSIBLE) != 0, c.candidate >= 0);
    }
    // A player without a pitcher row has no word to open or close.
    s = saveview::State{};
    s.hasRow = false;
    // A lead of 4 and three outs would earn a chance and keep it, so only the missing row can
    // explain why the word and the candidate stay unset.
    s.runs[0] = 4;
    s.outs = 3;
    MANAGER_OpenSaveChanceIn(saveview::kView, 0, 2);
    MANAGER_CloseSaveChanceIn(saveview::kView, 0, 2);
    EXPECT_EQ(s.word, 0u);
    EXPECT_EQ(s.candidate, -1);
}

TEST_F(SimGame, RelieverEnteringWithRunnersOnGetsTheCloseSaveChance) {
    prepare();
    SIM_ResetGameState();
    batting_state(true, true, false, 0);  // the home side fields
    SIM_Block.lineScore[0].runs = 3;
    SIM_Block.currentPitcher[0] = static_cast<uint8_t>(pitcher_slot(0));
    int32_t reliever = -1;
    // Takes the first slot that has a pitcher record and isn't the current pitcher, so the
    // substitution below is a real change.
    for (int32_t s = 0; s < 25 && reliever < 0; ++s)
        if (s != pitcher_slot(0) && SIM_PitcherRecordAt(0, s)) reliever = s;
    ASSERT_GE(reliever, 0);
    EXPECT_EQ(MANAGER_SimSetSlotPlayer(0, 1, reliever), 1);
    EXPECT_EQ(MANAGER_SimSetSlotPlayer(0, 1, reliever), 0) << "he already holds the slot";
    EXPECT_EQ(SIM_Block.currentPitcher[0], reliever);
    // Flags are kept by pitcher row, not by roster slot, hence the lookup through pitcherRow. The
    // lead is 3 with two runners on, which leaves 1 and so gives the close flag.
    EXPECT_EQ(SIM_Manager.saveFlags[0][SIM_Block.pitcherRow[0][reliever]],
              MANAGER_SAVE_POSSIBLE | MANAGER_SAVE_CLOSE);
}

TEST_F(SimGame, TiredFielderMakesWayForTheBestUnusedPlayer) {
    prepare();
    SIM_ResetGameState();
    SimFigure* shortstop = SIM_SideFigure(1, 4);
    const int32_t before = SIM_FigureSlot(shortstop);
    // Field 28 is what marks this player as tired for the substitution routine. Only his record is
    // altered, so the other fielders keep their values.
    PLAYER_SetRecordField(&SIM_Block.records[1][before], 28, 11);
    int32_t best = -1, bestScore = -1;
    bool inLineup[25] = {};
    for (int32_t k = 0; k < 10; ++k) {
        inLineup[SIM_FigureSlot(SIM_SideFigure(1, k))] = true;
        // Marks the whole lineup as having appeared, so the routine has only bench players to
        // choose from, the same set the search below looks at.
        STATS_MarkSimAppeared(SIM_BatterEntry(1, SIM_FigureSlot(SIM_SideFigure(1, k))));
    }
    for (int32_t s = 0; s < SIM_Block.rosterCounts[1]; ++s) {
        const int32_t score = MANAGER_SimSlotScore(1, s, 4);
        // The strict comparison keeps the lowest slot when scores are equal, and the substitution
        // must settle ties the same way. Starting from -1 also shuts out pitchers, who score -1.
        if (!inLineup[s] && score > bestScore) {
            best = s;
            bestScore = score;
        }
        if (PLAYER_GetRecordField(&SIM_Block.records[1][s], 10) == POS_P) {
            EXPECT_EQ(score, -1);
        }
    }
    ASSERT_GE(best, 0);
    MANAGER_SimDefensiveSub(shortstop);
    // The figure object stays the same and only the roster slot behind it changes, so the pointer
    // taken before the substitution is still the right one to ask.
    EXPECT_EQ(SIM_FigureSlot(shortstop), best);
    EXPECT_EQ(SIM_FigureRecord(shortstop), &SIM_Block.records[1][best]);
}

TEST_F(SimGame, AngleBandsWithoutBaseStatisticsSplitEvenly) {
    prepare();
    db().rosters[40][0] = 825;  // a created player has no base statistics
    SIM_Block.teams[1] = 40;
    SIM_SetFigureSlot(SIM_SideFigure(1, 0), 0);
    SIM_Block.batter = SIM_FigureHandle(1, 0);
    constexpr int32_t kDraws = 30000;
    for (int32_t hit : {0, 1}) {
        charted.clear();
        int32_t bands[3] = {};
        // With 30000 draws the standard deviation of a one-third share is about 0.27 percentage
        // points, so the tolerance of 1.5 leaves ample room for chance and still catches a skewed
        // split.
        for (int32_t n = 0; n < kDraws; ++n) SIM_RecordPlay(hit, SIM_HIT_FLY);
        ASSERT_EQ(charted.size(), static_cast<size_t>(kDraws));
        for (const ChartEntry& e : charted) {
            EXPECT_EQ(e.player, 825);
            // 150 degrees and 120 degrees lie 34.6 units either side of the centre line.
            const int32_t a = e.record.angle;
            // Angles are whole numbers, so a border at 34.6 puts 35 and up in the first band, -34
            // to 34 in the middle one, and -35 and below in the last.
            ++bands[a >= 35 ? 0 : a >= -34 ? 1 : 2];
        }
        EXPECT_NEAR(bands[0] * 100.0 / kDraws, 33, 1.5) << hit;
        EXPECT_NEAR(bands[1] * 100.0 / kDraws, 33, 1.5) << hit;
        EXPECT_NEAR(bands[2] * 100.0 / kDraws, 34, 1.5) << hit;
    }
}

TEST_F(SimGame, ChartZonesAndDistances) {
    prepare();
    SIM_ResetGameState();
    batting_state(false, false, false, 0);
    SIM_StartPlateAppearance();
    struct Case {
        int32_t hit, kind;
        std::vector<int32_t> zones;
        int32_t minFeet, maxFeet;
    };
    const Case cases[] = {
        {0, SIM_HIT_GROUND, {9}, 0, 320},        {1, SIM_HIT_GROUND, {8}, 0, 320},
        {0, SIM_HIT_FLY, {1, 4, 7}, 0, 320},     {1, SIM_HIT_FLY, {0, 3, 6}, 0, 320},
        {1, SIM_HIT_HOME_RUN, {2, 5}, 220, 506},
    };
    for (const Case& c : cases) {
        charted.clear();
        for (int32_t n = 0; n < 500; ++n) SIM_RecordPlay(c.hit, c.kind);
        for (const ChartEntry& e : charted) {
            EXPECT_NE(std::find(c.zones.begin(), c.zones.end(), e.record.zone), c.zones.end())
                << int(e.record.zone);
            EXPECT_EQ(e.record.pending, 1);
            // The record keeps half the distance, which loses an odd foot. Adding 1 gives it back
            // at the lower limit: 221 feet are stored as 110 and read as 221 again. The upper
            // limit is compared without the addition.
            EXPECT_GE(2 * e.record.distance + 1, c.minFeet) << int(e.record.zone);
            EXPECT_LE(2 * e.record.distance, c.maxFeet) << int(e.record.zone);
        }
    }
}

TEST_F(SimGame, TiedGamesGoOnAndALeadingHomeSideSkipsItsLastHalf) {
    int32_t extra = 0, skipped = 0;
    for (int32_t game = 0; game < 300; ++game) {
        // The offset of 11 means a team never meets itself, and the remainder by 30 takes both
        // sides through the whole league.
        prepare(game % 30, (game + 11) % 30);
        halves.clear();
        SIM_PlayGame();
        const SimulationBlock& b = SIM_Block;
        const int32_t innings = b.inning;
        ASSERT_GE(innings, 9);
        ASSERT_NE(b.lineScore[0].runs, b.lineScore[1].runs);
        const bool homeBattedLast = halves.size() == static_cast<size_t>(2 * innings);
        // A full game has two halves per inning, and one half fewer is the only other count
        // allowed. A nine-inning game must therefore show 18 or 17 entries.
        ASSERT_EQ(halves.size(), static_cast<size_t>(homeBattedLast ? 2 * innings : 2 * innings - 1));
        int32_t throughNine[2] = {};
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t i = 0; i < 9; ++i) throughNine[side] += b.inningRuns[side][i];
        if (innings > 9) {
            EXPECT_EQ(throughNine[0], throughNine[1]) << "only a tie goes past nine";
            ++extra;
        }
        // Takes the runs of its last half away from the home total, which gives the score as that
        // half began. If the home side was already ahead at that point, the half should not have
        // been played.
        const int32_t homeBefore = b.lineScore[0].runs - (homeBattedLast ? b.inningRuns[0][innings - 1] : 0);
        if (!homeBattedLast) {
            EXPECT_GT(b.lineScore[0].runs, b.lineScore[1].runs);
            ++skipped;
        } else {
            EXPECT_LE(homeBefore, b.lineScore[1].runs) << "the home side bats last only when not ahead";
        }
    }
    EXPECT_GT(extra, 0);
    EXPECT_GT(skipped, 0);
}

TEST_F(SimGame, AbortByteStopsTheGame) {
    prepare();
    // Uses its own routine number, which replaces the one chosen during preparation. The fixture's
    // teardown clears only routine 1, so this test has to remove routine 2 itself.
    SIM_SetProgressRoutine(2, [](int32_t stage) {
        if (stage == 1 && SIM_Block.inning == 3) SIM_Block.abort = SIM_ABORT;
    });
    SIM_Block.progressHook = 2;
    SIM_PlayGame();
    SIM_SetProgressRoutine(2, nullptr);
    // The abort is set after the first half of the third inning, so that inning is unfinished and
    // the counter ends at 2.
    EXPECT_EQ(SIM_Block.inning, 2) << "stopped in the third and counted back";
}

// The block holds no addresses: its bytes play the same game in a fresh process.
std::vector<uint8_t> block_bytes() {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&SIM_Block);
    return std::vector<uint8_t>(p, p + sizeof SIM_Block);
}

// Runs in the child process. A block of the wrong size exits with 3, which fails the parent's
// check for 0. The output stream is a temporary that is flushed and closed at the end of its
// statement, which matters because _Exit runs no destructors.
void play_copied_block(const std::string& in, const std::string& out) {
    std::ifstream file(in, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() != sizeof SIM_Block) std::_Exit(3);
    std::memcpy(&SIM_Block, bytes.data(), bytes.size());
    RAND_seed(77);
    SIM_PlayGame();
    const std::vector<uint8_t> played = block_bytes();
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(played.data()), played.size());
    std::_Exit(0);
}

TEST_F(SimGame, CopiedBlockPlaysTheSameGameInAnotherProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child starts the program afresh
    prepare(5, 20);
    // The child runs this test again from its start; it finds the parent's folder by name.
    static constexpr const char* kFolder = "SIMBLOCK_TEST_FOLDER";
    const bool child = std::getenv(kFolder) != nullptr;
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a string literal.
    char made[] = "/tmp/simblockXXXXXX";
    if (!child) {
        ASSERT_NE(mkdtemp(made), nullptr);
        setenv(kFolder, made, 1);
    }
    const std::string dir = std::getenv(kFolder);
    const std::string in = dir + "/prepared", out = dir + "/played";
    // Only the parent writes the prepared block. The child also reaches this point, and writing
    // here would replace the parent's bytes with its own and defeat the comparison.
    if (!child) {
        const std::vector<uint8_t> prepared = block_bytes();
        std::ofstream(in, std::ios::binary)
            .write(reinterpret_cast<const char*>(prepared.data()), prepared.size());
    }
    // The child never gets past this statement. The parent waits here for it to finish and only
    // afterwards plays its own game, so the output file is complete when it is read.
    EXPECT_EXIT(play_copied_block(in, out), ::testing::ExitedWithCode(0), "");
    unsetenv(kFolder);
    // Must be the same seed as in the child, set just before the game, because the two games can
    // match only if both draw the same random numbers.
    RAND_seed(77);
    SIM_PlayGame();
    std::ifstream file(out, std::ios::binary);
    const std::vector<uint8_t> there((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    EXPECT_TRUE(there == block_bytes()) << "the other process played a different game";
    // Two games in which nothing happened would also be equal, so at least one run has to have
    // scored.
    EXPECT_GT(SIM_Block.lineScore[0].runs + SIM_Block.lineScore[1].runs, 0);
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(dir.c_str());
}

}  // namespace

namespace {

// Checks each simulated game of a season against its own line score.
struct SeasonCheck {
    int32_t games = 0, failures = 0;
    void fail(const char* what) {
        // Counts each failure but reports only the first five, so a broken rule doesn't flood the
        // log over 2430 games.
        if (++failures <= 5) ADD_FAILURE() << "game " << games << ": " << what;
    }
    static int32_t sum(int32_t side, int32_t field, uint32_t split) {
        int32_t total = 0;
        for (int32_t slot = 0; slot < 25; ++slot) total += STATS_GetSimMatchStat(side, slot, 1, field, split);
        return total;
    }
    void check() {
        ++games;
        const SimulationBlock& b = SIM_Block;
        if (b.lineScore[0].runs == b.lineScore[1].runs) fail("no winner");
        if (b.inning < 9) fail("fewer than nine innings");
        int32_t outs[2] = {};
        for (size_t n = 0; n < halves.size(); ++n) {
            outs[halves[n].battingSide] += halves[n].outs;
            // The last half-inning is exempt, since it can end early when the home side takes the
            // lead.
            if (n + 1 < halves.size() && halves[n].outs != 3) fail("a half-inning ended before three outs");
        }
        int32_t batted = 0;
        for (int32_t side = 0; side < 2; ++side) {
            int32_t byInning = 0;
            for (int32_t i = 0; i < SIM_INNING_RUNS; ++i) byInning += b.inningRuns[side][i];
            // The table holds only SIM_INNING_RUNS innings, so a longer game can't be added up
            // from it and the comparison is skipped.
            if (b.inning <= SIM_INNING_RUNS && byInning != b.lineScore[side].runs) fail("runs by inning");
            if (sum(side, 11, 0) != b.lineScore[side].runs) fail("runs of the batters");
            if (sum(side, 17, 0) != b.lineScore[side].hits) fail("hits of the batters");
            if (sum(side, 20, 0) != b.lineScore[side].errors) fail("errors of the fielders");
            // The pitchers of one side get the outs made while the other side bats, hence the
            // crossed index.
            if (sum(side, 48, 9) != outs[1 - side]) fail("outs of the pitchers");
            batted += sum(side, 1, 0) - sum(side, 14, 0);
        }
        // At-bats less field 14 is the number of balls put in play, and each of those must have
        // left exactly one chart record.
        if (static_cast<int32_t>(charted.size()) != batted) fail("a batted ball without its chart record");
        for (const ChartEntry& e : charted)
            if (!e.record.pending || e.record.zone > 9 || e.player < 0) fail("a bad chart record");
    }
};

// Runs before each game of the season. The setup done by the season player doesn't go through the
// fixture's helper, so the hook number is set here, and the lists are emptied to hold one game
// only.
void watch_game(void*) {
    SIM_Block.progressHook = 1;
    halves.clear();
    charted.clear();
}
void check_game(void* context) { static_cast<SeasonCheck*>(context)->check(); }

TEST_F(SimGame, SeededSeasonAgreesWithItsLineScoresAndReplays) {
    std::vector<uint8_t> first;
    for (int32_t run = 0; run < 2; ++run) {
        // Both runs start from a zeroed league block, a fresh init and the same seed. Anything
        // carried over from the first season could change the second and break the comparison of
        // the standings.
        std::memset(LEAGUE_GetBlock(), 0, sizeof(LeagueBlock));
        LEAGUE_Init();
        SETTINGS_block.statMode = 1;
        SETTINGS_block.innings = 4;
        SETTINGS_block.errorsOption = 1;
        for (int32_t pad = 0; pad < 8; ++pad) FE_SetPadSide(pad, 2);
        LEAGUE_SetHooks(&hooks);
        RAND_seed(1999);
        sim_season::reset_record();
        SeasonCheck check;
        // 30 teams with 162 games each, and two teams in each game, make 30 * 162 / 2 = 2430.
        EXPECT_EQ(sim_season::play(watch_game, check_game, &check), 2430);
        EXPECT_EQ(check.games, 2430);
        EXPECT_EQ(check.failures, 0);
        int32_t wins = 0, losses = 0;
        for (int32_t team = 0; team < 30; ++team) {
            // Each team has 8 bytes in the standings, with wins in the first and losses in the
            // second. They must add up to 162 for each team, and over the league wins and losses
            // must both equal the number of games.
            const uint8_t* s = LEAGUE_GetSeasonRecord() + SEASON_STANDINGS + 8 * team;
            EXPECT_EQ(s[0] + s[1], 162) << "team " << team;
            wins += s[0];
            losses += s[1];
        }
        EXPECT_EQ(wins, 2430);
        EXPECT_EQ(losses, 2430);
        if (run == 0) {
            first = sim_season::standings();
        } else {
            EXPECT_EQ(sim_season::standings(), first) << "one seed, one season";
        }
    }
}

}  // namespace
