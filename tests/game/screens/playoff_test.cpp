/*
 * Checks the play-off bracket logic on a sample league: resetting and validating the record,
 * seeding it from a finished season, ranking teams, numbering games and days, recording results
 * and moving winners on. The tests share one play-off record, because calls such as
 * PLAYOFF_AdvanceRound take no record and work on that same state. The usual path is reset,
 * preset, committed teams, then results, then a look at the record. Results come from a finished
 * match, from a simulated game, or straight from score(), which leaves the team totals alone, so a
 * test that needs both has to set both.
 */
#include "game/screens/playoff.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/league/matchside.h"
#include "game/league/settings.h"
#include "game/league/simblock.h"
#include "game/league/simgame.h"
#include "game/shell/lang.h"
#include "tests/game/league/league_fixture.h"
#include "tests/support/playoffseason.h"
#include "tolm/cmn/maths.h"

namespace {

// Offsets into the match state for LEAGUE_MatchWrite. Each side has 25 inning cells, home first,
// so the third inning of the visitors lies at 0x182D8 + 25 + 2 = 0x182F3.
constexpr int32_t kRunsByInning = 0x182D8;
// Four neighbouring cells with one roster slot each, in the order finish_match takes them.
constexpr int32_t kPitchersOfRecord = 0x18336;

// Gives all thirty clubs the same name on top of the sample league, so that the name comparison at
// the end of a ranking cannot decide a tie unless a test changes a name on purpose.
struct Playoffs : SampleLeague {
    uint8_t* record = PLAYOFF_Record();
    // A typed view of the bytes that record points to: a field changed through state is seen by
    // the functions that take record, and the other way round.
    PlayoffState* state = PLAYOFF_State(PLAYOFF_Record());
    // Holds copies, not pointers, because SetUp overwrites the text buffers in place and the old
    // names would be lost.
    std::vector<std::string> savedNames;

    void SetUp() override {
        SampleLeague::SetUp();
        // Text 8 + team is the name of that team. The names are saved in a loop of their own
        // before the first one is overwritten.
        for (int32_t team = 0; team < 30; ++team) savedNames.emplace_back(LANG_FrontEndTexts[8 + team]);
        for (int32_t team = 0; team < 30; ++team) std::strcpy(LANG_FrontEndTexts[8 + team], "Club");
    }
    void TearDown() override {
        // The text table outlives the fixture; without this step later tests would read "Club" for
        // all thirty teams.
        for (int32_t team = 0; team < 30; ++team)
            std::strcpy(LANG_FrontEndTexts[8 + team], savedNames[team].c_str());
        SampleLeague::TearDown();
    }

    // The preset sits in bits 17 to 19 of control and only those are replaced. The number of games
    // in a series follows from the preset, so the lengths are applied again right after the
    // change.
    void set_preset(int32_t preset) {
        state->control = (state->control & ~(7u << 17)) | static_cast<uint32_t>(preset) << 17;
        PLAYOFF_ApplySeriesLengths(record);
    }
    // Bits 11 and 12 hold the round, 0 to 2. Only the number changes here: the games of that round
    // get no teams, so a test that needs them writes them into the game words itself.
    void set_round(int32_t round) {
        state->control = (state->control & ~(3u << 11)) | static_cast<uint32_t>(round) << 11;
    }
    // The default bracket of a new play-off, everybody computer-played.
    void pick_default(int32_t preset) {
        // The order counts. Committing spreads the eight teams over the game slots, and the preset
        // says how many slots a series has, so it must be in place by then.
        PLAYOFF_ResetSeasonRecord(record);
        set_preset(preset);
        // Teams stand in pairs with team B first: seeds 0 and 1 make series 0, where 10 is team B
        // and 5 is team A, and seeds 6 and 7 make series 3 with 28 as B and 14 as A.
        const int8_t teams[8] = {10, 5, 3, 11, 21, 25, 28, 14};
        const int8_t users[8] = {};
        PLAYOFF_CommitPositions(record, teams, users);
    }
    void score(int32_t slot, int32_t runsA, int32_t runsB) {
        uint32_t& w = state->games[slot].word0;
        // The mask keeps the team numbers in bits 0 to 11 along with bits 12 and 14, and clears
        // the rest, old runs included. Runs of team A start at bit 15 and those of team B at bit
        // 22, so A's must stay below 128 or they would spill into B's.
        w = (w & 0x5FFFu) | PLAYOFF_GAME_PLAYED | static_cast<uint32_t>(runsA) << 15 |
            static_cast<uint32_t>(runsB) << 22;
    }
    // Packs the totals the way the accessors below unpack them. Games are taken as wins plus
    // losses, so a tie cannot be expressed here. For 1 win, 1 loss, 9 scored and 2 allowed, word0
    // becomes 0x00090101 and word1 0x00020002.
    void set_totals(int32_t seed, int32_t wins, int32_t losses, int32_t scored, int32_t allowed) {
        state->totals[seed].word0 = static_cast<uint32_t>(wins | losses << 8 | scored << 16);
        state->totals[seed].word1 = static_cast<uint32_t>(allowed | (wins + losses) << 16);
    }
    // A finished match: runs, hits and errors by side (home first), runs by inning, the
    // pitchers of record as roster slots (home winning, visitors winning, home losing,
    // visitors losing).
    void finish_match(int32_t home, int32_t visitors, const int32_t runs[2], const int32_t hits[2],
                      const int32_t errors[2], const std::vector<int32_t> innings[2],
                      const int32_t pitchers[4]) {
        LEAGUE_MatchWrite(MATCH_SIDE_TEAMS, static_cast<uint32_t>(home), 1);
        LEAGUE_MatchWrite(MATCH_SIDE_TEAMS + 1, static_cast<uint32_t>(visitors), 1);
        // The totals of the two sides lie 12 cells apart, with runs, hits and errors in the first
        // three cells of each.
        for (int32_t side = 0; side < 2; ++side) {
            LEAGUE_MatchWrite(MATCH_TEAM_TOTALS + 12 * side, static_cast<uint32_t>(runs[side]), 1);
            LEAGUE_MatchWrite(MATCH_TEAM_TOTALS + 12 * side + 1, static_cast<uint32_t>(hits[side]), 1);
            LEAGUE_MatchWrite(MATCH_TEAM_TOTALS + 12 * side + 2, static_cast<uint32_t>(errors[side]), 1);
            // Only the innings given are written; the cells after them keep what the match state
            // already held.
            for (size_t i = 0; i < innings[side].size(); ++i)
                LEAGUE_MatchWrite(kRunsByInning + 25 * side + static_cast<int32_t>(i),
                                  static_cast<uint32_t>(innings[side][i]), 1);
        }
        for (int32_t k = 0; k < 4; ++k)
            LEAGUE_MatchWrite(kPitchersOfRecord + k, static_cast<uint32_t>(pitchers[k]), 1);
    }
    static int32_t wins(const PlayoffTeamTotals& t) { return static_cast<int32_t>(t.word0 & 0xFF); }
    static int32_t losses(const PlayoffTeamTotals& t) { return static_cast<int32_t>((t.word0 >> 8) & 0xFF); }
    static int32_t scored(const PlayoffTeamTotals& t) { return static_cast<int32_t>(t.word0 >> 16); }
    static int32_t allowed(const PlayoffTeamTotals& t) { return static_cast<int32_t>(t.word1 & 0xFFFF); }
    // Counted apart from wins and losses because a tied game adds to this number alone.
    static int32_t games(const PlayoffTeamTotals& t) { return static_cast<int32_t>((t.word1 >> 16) & 0xFF); }
};

TEST_F(Playoffs, ResetEmptiesTheBracketWithPresetThreeAndNineInnings) {
    // A non-zero pattern goes in first, so that a field the reset forgets shows up instead of
    // passing because it happened to be zero.
    std::memset(record, 0x5A, PLAYOFF_RECORD_SIZE);
    PLAYOFF_ResetSeasonRecord(record);
    // Made up of preset 3 at bit 17 (0x00060000), innings index 4 at bit 23 (0x02000000) and bits
    // 27 to 29 (0x38000000). The round bits are zero.
    EXPECT_EQ(state->control, 0x3A060000u);
    EXPECT_EQ(PLAYOFF_Preset(record), 3);
    EXPECT_EQ(PLAYOFF_InningsIndex(record), 4);
    // The general settings lie outside the play-off record and have to agree with its innings
    // index.
    EXPECT_EQ(SETTINGS_Get()->innings, 4);
    for (const PlayoffGame& g : state->games) {
        EXPECT_EQ(PLAYOFF_GameTeamA(g.word0), PLAYOFF_UNKNOWN_TEAM);
        EXPECT_EQ(PLAYOFF_GameTeamB(g.word0), PLAYOFF_UNKNOWN_TEAM);
        // Nothing above the two team numbers may be set: no result, no runs and no flags.
        EXPECT_EQ(g.word0 & ~0xFFFu, 0u);
    }
    // -1 stands for an empty seed, and among the user flags for a team outside the bracket. Zero
    // would not do for either, since it is a real team number and the flag of a computer-played
    // team.
    for (int8_t seed : state->seeds) EXPECT_EQ(seed, -1);
    for (int8_t flag : state->userFlags) EXPECT_EQ(flag, -1);
    EXPECT_EQ(state->row, 0u);
    EXPECT_EQ(state->lines[7][24].w[3], 0u);
    EXPECT_EQ(state->totals[3].word0, 0u);
    EXPECT_EQ(PLAYOFF_CheckState(record, PLAYOFF_RECORD_SIZE), 1);
}

// Each case changes one field of a freshly reset record. Values on the edge of a range are tried
// from both sides: slot 40 passes and 41 does not, seed 29 passes and 30 does not. The untouched
// record passes too, so seeds of -1 and unknown teams are valid content.
TEST_F(Playoffs, CheckRefusesEveryOutOfRangeIndex) {
    struct Case {
        const char* what;
        void (*change)(PlayoffState*);
        int accepted;
    };
    // The round cases can simply OR their bits in because the reset leaves round 0. The preset and
    // the innings index are not zero after a reset and must be cleared first: 3 | 4 would give
    // preset 7, not 4.
    const Case cases[] = {
        {"as reset", [](PlayoffState*) {}, 1},
        {"preset 4", [](PlayoffState* s) { s->control = (s->control & ~(7u << 17)) | 4u << 17; }, 0},
        {"round 3", [](PlayoffState* s) { s->control |= 3u << 11; }, 0},
        {"round 2", [](PlayoffState* s) { s->control |= 2u << 11; }, 1},
        {"innings index 5", [](PlayoffState* s) { s->control = (s->control & ~(15u << 23)) | 5u << 23; }, 0},
        {"slot -1", [](PlayoffState* s) { s->currentSlot = -1; }, 0},
        {"slot 41", [](PlayoffState* s) { s->currentSlot = 41; }, 0},
        {"slot 40", [](PlayoffState* s) { s->currentSlot = 40; }, 1},
        {"seed -2", [](PlayoffState* s) { s->seeds[3] = -2; }, 0},
        {"seed 30", [](PlayoffState* s) { s->seeds[7] = 30; }, 0},
        {"seed 29", [](PlayoffState* s) { s->seeds[7] = 29; }, 1},
        {"team A 30", [](PlayoffState* s) { s->games[40].word0 = (s->games[40].word0 & ~0x3Fu) | 30u; }, 0},
        {"team B 62", [](PlayoffState* s) { s->games[0].word0 = (s->games[0].word0 & ~0xFC0u) | 62u << 6; },
         0},
        {"teams 0 and 29",
         [](PlayoffState* s) { s->games[9].word0 = (s->games[9].word0 & ~0xFFFu) | 29u << 6; }, 1},
    };
    for (const Case& c : cases) {
        PLAYOFF_ResetSeasonRecord(record);
        c.change(state);
        // The check works on a loader's buffer, aligned or not.
        std::vector<uint8_t> buffer(PLAYOFF_RECORD_SIZE + 1);
        // Starting one byte into the vector puts the word fields of the copy at odd addresses.
        std::memcpy(buffer.data() + 1, record, PLAYOFF_RECORD_SIZE);
        EXPECT_EQ(PLAYOFF_CheckState(buffer.data() + 1, PLAYOFF_RECORD_SIZE), c.accepted) << c.what;
    }
    // The record still holds the last case, which was accepted at full size, so the missing byte
    // alone has to cause the refusal.
    EXPECT_EQ(PLAYOFF_CheckState(record, PLAYOFF_RECORD_SIZE - 1), 0);
}

// A wild card does not meet the winner of its own division. In the first case it is team 1, from
// the division of 0, so it plays 4 while 0 plays 9. In the second, team 5 has the better record
// and shares a division with 4, so it plays 0 while 4 plays 9. The other league is the same both
// times: 15 plays 19 and 25 plays 14.
TEST_F(Playoffs, StartFromSeasonSeedsTheWildCardAgainstTheBestWinnerOfAnotherDivision) {
    struct Case {
        int32_t secondRunnerUpWins;  // team 5, runner-up of the division of q1
        int8_t seeds[8];
    };
    // q0 = 0, q1 = 4, q2 = 9; q3 = 14, q4 = 19, q5 = 25. The wild card is 1 (q0's division)
    // unless team 5 has the better record.
    const Case cases[] = {
        {90, {1, 4, 9, 0, 15, 19, 25, 14}},
        {98, {5, 0, 9, 4, 15, 19, 25, 14}},
    };
    for (const Case& c : cases) {
        uint8_t* season = LEAGUE_GetSeasonRecord();
        playoffseason::finished_season(season, 7, 2);
        // The losses fill the season up to 162 games: 90 wins give 90-72, 98 wins give 98-64.
        playoffseason::set_standing(season, 5, c.secondRunnerUpWins, 162 - c.secondRunnerUpWins, 700, 650);
        // One user team in each league, so exactly one series of each league has to come out
        // without the computer flag.
        season[SEASON_USER_TEAMS] = 9;
        season[SEASON_USER_TEAMS + 1] = 14;
        // Non-zero bytes planted in the batting and pitching tables; starting the play-offs has to
        // clear them.
        reinterpret_cast<uint8_t*>(&db().batting[3])[0] = 7;
        reinterpret_cast<uint8_t*>(&db().pitching[2])[5] = 7;

        PLAYOFF_StartFromSeason();
        for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(state->seeds[k], c.seeds[k]) << k;
        // The season was built with 7 and 2, which come back as innings index 3 and preset 2.
        EXPECT_EQ(PLAYOFF_Preset(record), 2);
        EXPECT_EQ(PLAYOFF_InningsIndex(record), 3);
        EXPECT_NE(state->control & PLAYOFF_CTRL_AFTER_SEASON, 0u);
        // After a season every team has a flag of 0 or 1, unlike a bracket committed by hand,
        // where teams outside it stay at -1.
        for (int32_t team = 0; team < 30; ++team)
            EXPECT_EQ(state->userFlags[team], team == 9 || team == 14 ? 1 : 0);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(&db().batting[3])[0], 0);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(&db().pitching[2])[5], 0);
        // Preset 2: three games a series, series 0 and 1 flagged, the user's series played by hand.
        for (int32_t slot = 0; slot < 12; ++slot) {
            // With three slots a series, slot 4 belongs to series 1, whose team B is seed 2 and
            // whose team A is seed 3.
            const int32_t series = slot / 3;
            const uint32_t w = state->games[slot].word0;
            EXPECT_EQ(PLAYOFF_GameTeamB(w), c.seeds[2 * series]);
            EXPECT_EQ(PLAYOFF_GameTeamA(w), c.seeds[2 * series + 1]);
            EXPECT_EQ((w & PLAYOFF_GAME_SERIES) != 0, series < 2) << slot;
            const bool user = c.seeds[2 * series] == 9 || c.seeds[2 * series + 1] == 9 ||
                              c.seeds[2 * series] == 14 || c.seeds[2 * series + 1] == 14;
            EXPECT_EQ((w & PLAYOFF_GAME_CPU) == 0, user) << slot;
        }
        // Slot 12 is the first of the next round, which has no teams until the round is advanced.
        EXPECT_EQ(PLAYOFF_GameTeamA(state->games[12].word0), PLAYOFF_UNKNOWN_TEAM);
    }
}

// The pair starts level in record, runs and name, and each case then tips the balance at the step
// it is named after.
TEST_F(Playoffs, EachTieBreakStepDecidesAPair) {
    // Teams 2 and 3 share a division; every case starts them level.
    struct Case {
        const char* step;
        void (*set)(uint8_t* season);
        // Handed on as the last argument of the comparison; 0 leaves the division record out.
        int divisionStep;
        int32_t first;  // the team that ranks higher
    };
    // For the run difference, 650 - 540 = 110 beats 700 - 600 = 100 although fewer runs were
    // scored. For the runs scored, 710 - 610 is 100 again, so 710 against 700 decides. Between
    // names, the one that sorts later ranks higher.
    const Case cases[] = {
        {"percentage", [](uint8_t* s) { playoffseason::set_standing(s, 3, 81, 79, 700, 600); }, 1, 3},
        {"user list order",
         [](uint8_t* s) {
             s[SEASON_USER_TEAMS] = 3;
             s[SEASON_USER_TEAMS + 1] = 2;
         },
         1, 3},
        {"user list against none", [](uint8_t* s) { s[SEASON_USER_TEAMS + 4] = 2; }, 1, 2},
        {"head to head",
         [](uint8_t* s) {
             playoffseason::add_game(s, 0, 2, 3, 1, 4);
             playoffseason::add_game(s, 1, 3, 2, 2, 2);  // a tie counts for neither
         },
         1, 3},
        {"division record", [](uint8_t* s) { playoffseason::add_game(s, 0, 0, 2, 1, 5); }, 1, 2},
        {"division record off",
         [](uint8_t* s) {
             // With the step left out, the win of team 2 over team 0 has no weight and the pair
             // stays level down to the names, where "Clubs" sorts after "Club".
             playoffseason::add_game(s, 0, 0, 2, 1, 5);
             std::strcpy(LANG_FrontEndTexts[8 + 3], "Clubs");
         },
         0, 3},
        {"run difference", [](uint8_t* s) { playoffseason::set_standing(s, 2, 80, 80, 650, 540); }, 1, 2},
        {"runs scored", [](uint8_t* s) { playoffseason::set_standing(s, 3, 80, 80, 710, 610); }, 1, 3},
        {"name text", [](uint8_t*) { std::strcpy(LANG_FrontEndTexts[8 + 2], "Clud"); }, 1, 2},
    };
    for (const Case& c : cases) {
        uint8_t* season = LEAGUE_GetSeasonRecord();
        playoffseason::finished_season(season, 9, 3);
        playoffseason::set_standing(season, 2, 80, 80, 700, 600);
        playoffseason::set_standing(season, 3, 80, 80, 700, 600);
        // The names are not part of the season record, so they are put back by hand in case the
        // previous case changed one.
        std::strcpy(LANG_FrontEndTexts[8 + 2], "Club");
        std::strcpy(LANG_FrontEndTexts[8 + 3], "Club");
        c.set(season);
        // -1 means that the first argument ranks higher. Asking in both orders catches a step that
        // favours whichever team is passed first.
        const int32_t expected = c.first == 2 ? -1 : 1;
        EXPECT_EQ(PLAYOFF_CompareTeams(2, 3, c.divisionStep), expected) << c.step;
        EXPECT_EQ(PLAYOFF_CompareTeams(3, 2, c.divisionStep), -expected) << c.step;
    }
}

// With preset 3 the rounds start on days 73, 80 and 90. The day of a game is that start plus its
// game number plus the travel days so far: one after the second game and, in a seven-game series,
// another after the fifth. Slot 4 gives 73 + 4 + 1 = 78 and slot 40 gives 90 + 6 + 2 = 98.
TEST_F(Playoffs, DayNumbersKeepTheTravelDaysOfTheLongSeries) {
    struct Case {
        int32_t round, slot, day, gameNumber, teamBHome;
    };
    // Team A hosts the first two games, then team B takes over. In a five-game series game number
    // 4 is back at team A's, while in a seven-game series it is still at team B's and number 5
    // goes back.
    const Case cases[] = {
        {0, 0, 73, 0, 0},  {0, 1, 74, 1, 0},  {0, 2, 76, 2, 1},  {0, 3, 77, 3, 1},
        {0, 4, 78, 4, 0},  {0, 9, 78, 4, 0},  {1, 20, 80, 0, 0}, {1, 22, 83, 2, 1},
        {1, 24, 85, 4, 1}, {1, 25, 87, 5, 0}, {2, 34, 90, 0, 0}, {2, 40, 98, 6, 0},
    };
    for (const Case& c : cases) {
        pick_default(3);
        set_round(c.round);
        PLAYOFF_PrepareGameDay(record, c.slot);
        EXPECT_EQ(PLAYOFF_Day(record), c.day) << c.slot;
        EXPECT_EQ(PLAYOFF_GameNumberField(record), c.gameNumber) << c.slot;
        EXPECT_EQ(PLAYOFF_GameHostFlag(c.round, c.slot), c.teamBHome) << c.slot;
        EXPECT_EQ(state->currentSlot, c.slot);
    }
}

// Slots run through the bracket round by round, and the number restarts at 0 with each series.
// Preset 0 has seven single games, and preset 1 differs only in a final of three. Preset 2 has six
// series of three and a final of five, and preset 3 has four series of five followed by three of
// seven.
TEST_F(Playoffs, GameNumbersOfEveryPreset) {
    const int32_t preset1[] = {0, 0, 0, 0, 0, 0, 0, 1, 2};
    for (int32_t slot = 0; slot < 9; ++slot)
        EXPECT_EQ(PLAYOFF_GameNumberOfSlot(1, slot), preset1[slot]) << slot;
    for (int32_t slot = 0; slot < 18; ++slot) EXPECT_EQ(PLAYOFF_GameNumberOfSlot(2, slot), slot % 3) << slot;
    for (int32_t slot = 18; slot < 23; ++slot)
        EXPECT_EQ(PLAYOFF_GameNumberOfSlot(2, slot), slot - 18) << slot;
    for (int32_t slot = 0; slot < 20; ++slot) EXPECT_EQ(PLAYOFF_GameNumberOfSlot(3, slot), slot % 5) << slot;
    // The first twenty slots are taken off because they are five to a series. Slot 30 gives (30 -
    // 20) % 7 = 3, the fourth game of the series that starts at slot 27.
    for (int32_t slot = 20; slot < 41; ++slot)
        EXPECT_EQ(PLAYOFF_GameNumberOfSlot(3, slot), (slot - 20) % 7) << slot;
    for (int32_t slot = 0; slot < 7; ++slot) EXPECT_EQ(PLAYOFF_GameNumberOfSlot(0, slot), 0) << slot;
}

// A side can clinch when one more win would be its third. The wins are counted by team A and team
// B but the bits are kept by home and visitors, so the host of the game decides which bit a team's
// lead sets. After three games team A leads 2-1.
TEST_F(Playoffs, ClinchBitsFollowTheHomeSide) {
    pick_default(3);  // series 0: team A 5, team B 10; best of five
    score(0, 4, 1);
    score(1, 2, 3);
    score(2, 6, 0);
    PLAYOFF_PrepareGameDay(record, 3);  // game 4 at team B's park: the visitors can clinch
    EXPECT_EQ(state->control & (PLAYOFF_CTRL_HOME_CLINCH | PLAYOFF_CTRL_AWAY_CLINCH),
              PLAYOFF_CTRL_AWAY_CLINCH);
    score(3, 0, 2);
    PLAYOFF_PrepareGameDay(record, 4);  // 2-2, game 5 at team A's: both can
    EXPECT_EQ(state->control & (PLAYOFF_CTRL_HOME_CLINCH | PLAYOFF_CTRL_AWAY_CLINCH),
              PLAYOFF_CTRL_HOME_CLINCH | PLAYOFF_CTRL_AWAY_CLINCH);
    // Slot 5 opens another series, so the wins of series 0 must not carry over and both bits have
    // to be cleared again.
    PLAYOFF_PrepareGameDay(record, 5);  // series 1, nothing played
    EXPECT_EQ(state->control & (PLAYOFF_CTRL_HOME_CLINCH | PLAYOFF_CTRL_AWAY_CLINCH), 0u);
}

// A match holds its numbers by home and visitors, while the bracket keeps them by team A and team
// B. Team 5 is team A in both cases but hosts only slot 0, so at slot 2 the two sides have to be
// swapped.
TEST_F(Playoffs, RecordedGameCreditsEachTeamItsOwnSide) {
    struct Case {
        int32_t slot;  // series 0 of preset 3: team A 5 (seed 1), team B 10 (seed 0)
        int32_t home, visitors;
    };
    const Case cases[] = {{0, 5, 10}, {2, 10, 5}};
    for (const Case& c : cases) {
        pick_default(3);
        PLAYOFF_PrepareGameDay(record, c.slot);
        const int32_t runs[2] = {6, 2}, hits[2] = {11, 5}, errors[2] = {0, 3};
        const std::vector<int32_t> innings[2] = {{0, 4, 0, 2}, {1, 0, 1}};
        const int32_t pitchers[4] = {3, 63, 63, 7};  // home won with slot 3, visitors lost with slot 7
        finish_match(c.home, c.visitors, runs, hits, errors, innings, pitchers);
        PLAYOFF_RecordPlayedGame(record);

        const PlayoffGame& g = state->games[c.slot];
        const bool aHome = c.home == 5;
        EXPECT_NE(g.word0 & PLAYOFF_GAME_PLAYED, 0u);
        EXPECT_EQ(PLAYOFF_GameTeamA(g.word0), 5);
        EXPECT_EQ(PLAYOFF_GameRunsA(g.word0), aHome ? 6 : 2);
        EXPECT_EQ(PLAYOFF_GameRunsB(g.word0), aHome ? 2 : 6);
        // The totals alternate team B and team A for runs, hits and errors. At slot 0 that is 2,
        // 6, 5, 11, 3, 0, and at slot 2, with team A visiting, 6, 2, 11, 5, 0, 3.
        const uint32_t expected[6] = {aHome ? 2u : 6u,  aHome ? 6u : 2u, aHome ? 5u : 11u,
                                      aHome ? 11u : 5u, aHome ? 3u : 0u, aHome ? 0u : 3u};
        for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(g.totals[k], expected[k]) << c.slot << " " << k;
        const uint32_t* homeLine = aHome ? g.inningsA : g.inningsB;
        const uint32_t* awayLine = aHome ? g.inningsB : g.inningsA;
        EXPECT_EQ(homeLine[1], 4u);
        EXPECT_EQ(homeLine[3], 2u);
        EXPECT_EQ(awayLine[0], 1u);
        EXPECT_EQ(awayLine[2], 1u);
        // The game keeps player ids, not roster slots: the winner's in bits 0 to 9 and the loser's
        // in bits 10 to 19.
        EXPECT_EQ(g.pitchers & 0x3FF, static_cast<uint32_t>(PLAYER_GetIdAt(c.home, 3)));
        EXPECT_EQ((g.pitchers >> 10) & 0x3FF, static_cast<uint32_t>(PLAYER_GetIdAt(c.visitors, 7)));
        EXPECT_EQ(state->lastTeamA, 5);
        EXPECT_EQ(state->lastTeamB, 10);
        // Team totals are indexed by seed, not by team number: team 5 is seed 1 and team 10 is
        // seed 0.
        const PlayoffTeamTotals& homeTotals = state->totals[c.home == 5 ? 1 : 0];
        const PlayoffTeamTotals& awayTotals = state->totals[c.home == 5 ? 0 : 1];
        EXPECT_EQ(wins(homeTotals), 1);
        EXPECT_EQ(losses(homeTotals), 0);
        EXPECT_EQ(scored(homeTotals), 6);
        EXPECT_EQ(allowed(homeTotals), 2);
        EXPECT_EQ(wins(awayTotals), 0);
        EXPECT_EQ(losses(awayTotals), 1);
        EXPECT_EQ(scored(awayTotals), 2);
        EXPECT_EQ(games(awayTotals), 1);
    }
}

// Takes a game through set-up, simulation and recording. The order is fixed, because the set-up
// fills SIM_Block, the simulation plays from it and the recording reads the result out of it.
TEST_F(Playoffs, SimulatedGameIsPreparedAndRecordedFromTheSimulationBlock) {
    struct Case {
        int32_t preset, round, slot;
        int32_t home, visitors;  // team A of every case is 5, team B 10
    };
    const Case cases[] = {{3, 0, 0, 5, 10}, {3, 0, 2, 10, 5}, {0, 2, 6, 5, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot);
        pick_default(c.preset);
        set_round(c.round);
        // The whole word is replaced. This gives slot 6, the final, teams it would not have yet,
        // and drops the flags that the bracket put on the other slots.
        state->games[c.slot].word0 = 5u | 10u << 6;
        state->control &= ~PLAYOFF_CTRL_LINES_ADDED;
        SETTINGS_block.gameMode = 2;
        SETTINGS_block.innings = 4;
        // 31 is neither of the two teams, so finding the home team's number below shows that the
        // set-up chose the stadium.
        FE_SetMatchStadium(31);
        // A fixed seed for each slot makes the simulated game the same on every run.
        RAND_seed(static_cast<uint32_t>(2024 + c.slot));
        PLAYOFF_SetupSimGame(record, state->games[c.slot].word0, c.slot);
        EXPECT_EQ(SIM_Block.teams[0], c.home);
        EXPECT_EQ(SIM_Block.teams[1], c.visitors);
        EXPECT_EQ(SIM_Block.tieInning, 255) << "prepared by the match set-up";
        EXPECT_EQ(FE_GetMatchStadium(), c.home);
        EXPECT_EQ(state->currentSlot, c.slot);
        EXPECT_GE(PLAYOFF_Day(record), 73);

        SIM_PlayGame();
        // The league's at-bats of team A's players before the game.
        auto league_at_bats = [] {
            int32_t sum = 0;
            for (int32_t slot = 0; slot < 25; ++slot) {
                // Empty roster places have a negative id and are left out of the sum.
                if (PLAYER_GetIdAt(5, slot) < 0) continue;
                BattingStats stats;
                TEAM_GetBattingStats(5, slot, &stats, 0);
                sum += STATS_GetBattingField(&stats, 1, 0);
            }
            return sum;
        };
        // Taken after the simulation but before the recording, so the difference further down is
        // what the recording itself added.
        const int32_t atBatsBefore = league_at_bats();
        PLAYOFF_RecordSimGame(record);
        const SimulationBlock& b = SIM_Block;
        // Side 0 is the home side, so team A is side 0 except at slot 2, where team 10 hosts.
        const int32_t sideA = c.home == 5 ? 0 : 1, sideB = 1 - sideA;
        const PlayoffGame& g = state->games[c.slot];
        ASSERT_NE(b.lineScore[0].runs, b.lineScore[1].runs) << "a finished simulation has a winner";
        EXPECT_NE(g.word0 & PLAYOFF_GAME_PLAYED, 0u);
        EXPECT_EQ(PLAYOFF_GameRunsA(g.word0), b.lineScore[sideA].runs);
        EXPECT_EQ(PLAYOFF_GameRunsB(g.word0), b.lineScore[sideB].runs);
        const uint32_t expected[6] = {b.lineScore[sideB].runs,   b.lineScore[sideA].runs,
                                      b.lineScore[sideB].hits,   b.lineScore[sideA].hits,
                                      b.lineScore[sideB].errors, b.lineScore[sideA].errors};
        for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(g.totals[k], expected[k]) << k;
        for (int32_t inning = 0; inning < 25; ++inning) {
            EXPECT_EQ(g.inningsA[inning], b.inningRuns[sideA][inning]) << inning;
            EXPECT_EQ(g.inningsB[inning], b.inningRuns[sideB][inning]) << inning;
        }
        const int32_t winSide = b.lineScore[0].runs > b.lineScore[1].runs ? 0 : 1;
        // The block names pitchers by roster slot within their own team, so the winner is looked
        // up in the winning team and the loser in the other one.
        EXPECT_EQ(g.pitchers & 0x3FF,
                  static_cast<uint32_t>(PLAYER_GetIdAt(b.teams[winSide], b.winningPitcher)));
        EXPECT_EQ((g.pitchers >> 10) & 0x3FF,
                  static_cast<uint32_t>(PLAYER_GetIdAt(b.teams[1 - winSide], b.losingPitcher)));
        const int32_t winnerSeed = b.teams[winSide] == 5 ? 1 : 0;
        EXPECT_EQ(wins(state->totals[winnerSeed]), 1);
        EXPECT_EQ(losses(state->totals[1 - winnerSeed]), 1);
        EXPECT_EQ(scored(state->totals[1]), b.lineScore[sideA].runs);
        int32_t gameAtBats = 0;
        for (int32_t slot = 0; slot < 25; ++slot)
            if (PLAYER_GetIdAt(5, slot) >= 0) gameAtBats += STATS_GetSimMatchStat(sideA, slot, 1, 1, 0);
        // If this were zero, the next comparison would hold even with nothing added to the league
        // record.
        EXPECT_GT(gameAtBats, 0);
        EXPECT_EQ(league_at_bats(), atBatsBefore + gameAtBats) << "the play-off record goes back, game added";

        // Only the final adds the series lines, from the simulation's statistics.
        int32_t stars = 0, atBats = 0, simAtBats = 0;
        // Row 1 belongs to seed 1, which is team 5. The low half of w[0] is the score that picks
        // the star of the series and the low byte of w[1] holds the at-bats; in the first round
        // both sums have to stay zero.
        for (int32_t slot = 0; slot < 25; ++slot) {
            stars += static_cast<int32_t>(state->lines[1][slot].w[0] & 0xFFFF);
            atBats += static_cast<int32_t>(state->lines[1][slot].w[1] & 0xFF);
            if (PLAYER_GetIdAt(5, slot) >= 0) simAtBats += STATS_GetSimMatchStat(sideA, slot, 1, 1, 0);
        }
        EXPECT_EQ(atBats, c.round == 2 ? simAtBats : 0);
        EXPECT_EQ(stars > 0, c.round == 2);
        EXPECT_GT(simAtBats, 0);
    }
}

// No pitcher is credited with a tie, even though the match names one in all four places.
TEST_F(Playoffs, TiedGameCountsAGameForBothAndAWinForNeither) {
    pick_default(3);
    PLAYOFF_PrepareGameDay(record, 1);
    const int32_t runs[2] = {3, 3}, hits[2] = {7, 7}, errors[2] = {1, 1};
    const std::vector<int32_t> innings[2] = {{3}, {3}};
    const int32_t pitchers[4] = {2, 4, 6, 8};
    finish_match(5, 10, runs, hits, errors, innings, pitchers);
    PLAYOFF_RecordPlayedGame(record);
    const PlayoffGame& g = state->games[1];
    EXPECT_EQ(g.pitchers & 0x3FF, static_cast<uint32_t>(PLAYOFF_NO_PITCHER));
    EXPECT_EQ((g.pitchers >> 10) & 0x3FF, static_cast<uint32_t>(PLAYOFF_NO_PITCHER));
    for (int32_t seed = 0; seed < 2; ++seed) {
        EXPECT_EQ(games(state->totals[seed]), 1);
        EXPECT_EQ(wins(state->totals[seed]), 0);
        EXPECT_EQ(losses(state->totals[seed]), 0);
        EXPECT_EQ(scored(state->totals[seed]), 3);
    }
    int32_t a, b;
    // The series count is made from the runs in the game words, not from the team totals, and
    // follows another rule: 3-3 is no win for team A, so it goes to team B.
    PLAYOFF_CountSeriesWins(&a, &b, record, 0, 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);  // a tie with a score counts for team B
}

TEST_F(Playoffs, SweptSeriesSendsTheFourWinTeamOn) {
    struct Case {
        bool teamASweeps;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        pick_default(3);
        set_round(1);
        // Round 1 series 0: team A 11, team B 5; series 1: team A 25, team B 21.
        for (int32_t g = 0; g < 7; ++g) {
            // Round 1 of preset 3 has two series of seven games, in slots 20 to 26 and 27 to 33.
            state->games[20 + g].word0 = 11u | 5u << 6;
            state->games[27 + g].word0 = 25u | 21u << 6;
        }
        for (int32_t g = 0; g < 4; ++g) {
            score(20 + g, c.teamASweeps ? 5 : 1, c.teamASweeps ? 1 : 5);
            score(27 + g, 3, 2);
        }
        // After four wins the three games left over are only marked as played and keep 0-0. Such a
        // game counts for neither team, so the series stays at 4-0, and the mark lets the round be
        // advanced.
        for (int32_t g = 4; g < 7; ++g) {
            state->games[20 + g].word0 |= PLAYOFF_GAME_PLAYED;
            state->games[27 + g].word0 |= PLAYOFF_GAME_PLAYED;
        }
        int32_t a, b;
        PLAYOFF_CountSeriesWins(&a, &b, record, 1, 0);
        EXPECT_EQ(a, c.teamASweeps ? 4 : 0);
        EXPECT_EQ(b, c.teamASweeps ? 0 : 4);
        EXPECT_EQ(PLAYOFF_AdvanceRound(), 1);
        EXPECT_EQ(PLAYOFF_Round(record), 2);
        // The winner of series 0 becomes team A of the final and the winner of series 1 team B, in
        // each of the seven slots.
        for (int32_t slot = 34; slot < 41; ++slot) {
            EXPECT_EQ(PLAYOFF_GameTeamA(state->games[slot].word0), c.teamASweeps ? 11 : 5);
            EXPECT_EQ(PLAYOFF_GameTeamB(state->games[slot].word0), 25);
        }
    }
}

// Preset 0 has one game a series, so round 0 is slots 0 to 3. With three of them played the
// advance returns 0 and game number 0 is still the current one. The fourth result completes the
// row, and the advance then returns 1.
TEST_F(Playoffs, AdvanceWaitsForEveryKnownGameOfTheRound) {
    pick_default(0);
    score(0, 2, 1);
    score(1, 2, 1);
    score(2, 2, 1);
    EXPECT_EQ(PLAYOFF_AdvanceRound(), 0);
    int32_t n = -1;
    EXPECT_EQ(PLAYOFF_CurrentGameNumber(&n), 1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(PLAYOFF_IsGameRowDone(0), 0);
    score(3, 2, 1);
    EXPECT_EQ(PLAYOFF_IsGameRowDone(0), 1);
    EXPECT_EQ(PLAYOFF_CurrentGameNumber(&n), 0);
    EXPECT_EQ(PLAYOFF_FirstSeriesIndex(), 0);
    EXPECT_EQ(PLAYOFF_AdvanceRound(), 1);
    // Series are counted through the whole bracket: round 0 has four, so round 1 begins with
    // series 4. At one slot a series, series 5 starts at slot 5.
    EXPECT_EQ(PLAYOFF_FirstSeriesIndex(), 4);
    EXPECT_EQ(PLAYOFF_FirstSlotOfSeries(1, 5), 5);
}

// The better of the two winners becomes team A of slot 4, by percentage first and then by run
// difference. A winner that came from the wild-card slot is put second whatever its totals are.
TEST_F(Playoffs, PairingAfterRoundZeroWithoutASeason) {
    // Preset 0: series 0 is 10 (seed 0) against 5 (seed 1), series 1 is 3 (seed 2) against 11 (seed 3).
    struct Case {
        const char* why;
        int series0AWins;  // 0: the wild-card slot (seed 0) goes on
        int32_t seed1[4];  // wins, losses, scored, allowed of the first winner (seed 1)
        int32_t seed3[4];
        int32_t teamA, teamB;
    };
    // In the second case 1-1 is .500 against 1.000, so 11 goes first in spite of its smaller run
    // difference. In the third both are 1-0, and 4 - 3 = 1 loses to 5 - 3 = 2.
    const Case cases[] = {
        {"better first team stays first", 1, {1, 0, 8, 2}, {1, 0, 5, 4}, 5, 11},
        {"lower percentage", 1, {1, 1, 9, 2}, {1, 0, 5, 4}, 11, 5},
        {"same percentage, smaller run difference", 1, {1, 0, 4, 3}, {1, 0, 5, 3}, 11, 5},
        {"a wild-card slot goes second", 0, {1, 0, 8, 2}, {1, 0, 5, 4}, 11, 10},
    };
    for (const Case& c : cases) {
        pick_default(0);
        score(0, c.series0AWins ? 3 : 1, c.series0AWins ? 1 : 3);
        score(1, 4, 2);
        score(2, 4, 2);
        score(3, 4, 2);
        // The wild card gets the best totals of all, one win with 9-0 in runs, so in the last case
        // it can only come second because of the slot it came from.
        set_totals(0, 1, 0, 9, 0);
        set_totals(1, c.seed1[0], c.seed1[1], c.seed1[2], c.seed1[3]);
        set_totals(3, c.seed3[0], c.seed3[1], c.seed3[2], c.seed3[3]);
        ASSERT_EQ(PLAYOFF_AdvanceRound(), 1) << c.why;
        EXPECT_EQ(PLAYOFF_GameTeamA(state->games[4].word0), c.teamA) << c.why;
        EXPECT_EQ(PLAYOFF_GameTeamB(state->games[4].word0), c.teamB) << c.why;
        EXPECT_EQ(state->games[4].word0 & PLAYOFF_GAME_SERIES, 0u);
        EXPECT_NE(state->games[5].word0 & PLAYOFF_GAME_SERIES, 0u);
    }
}

// As long as the after-season bit is set, the order of the season's qualifiers decides who becomes
// team A, and the play-off totals do not count. The bit lasts through the advance into round 1 and
// is cleared by the advance into the final.
TEST_F(Playoffs, PairingAfterASeasonFollowsTheQualifierOrder) {
    uint8_t* season = LEAGUE_GetSeasonRecord();
    playoffseason::finished_season(season, 9, 0);
    PLAYOFF_StartFromSeason();                                   // seeds 1, 4, 9, 0 | 15, 19, 25, 14
    for (int32_t slot = 0; slot < 4; ++slot) score(slot, 3, 1);  // every team A goes on
    // By the play-off totals team 4 would stay first; after a season q0 (team 0) ranks higher.
    set_totals(1, 1, 0, 9, 0);
    set_totals(3, 1, 0, 3, 2);
    // The advance into round 1 wipes the stored lines: of these 32 bits the low 29 are cleared and
    // the top three stay.
    state->lines[2][4].w[1] = 0xFFFFFFFFu;
    ASSERT_EQ(PLAYOFF_AdvanceRound(), 1);
    EXPECT_EQ(PLAYOFF_GameTeamA(state->games[4].word0), 0);
    EXPECT_EQ(PLAYOFF_GameTeamB(state->games[4].word0), 4);
    EXPECT_EQ(PLAYOFF_GameTeamA(state->games[5].word0), 14);  // q3 before q4
    EXPECT_EQ(PLAYOFF_GameTeamB(state->games[5].word0), 19);
    EXPECT_NE(state->control & PLAYOFF_CTRL_LINES_ADDED, 0u);
    EXPECT_EQ(state->lines[2][4].w[1], 0xE0000000u);  // only the kept bits survive
    EXPECT_NE(state->control & PLAYOFF_CTRL_AFTER_SEASON, 0u);
    // Team B of slot 4, which is 4, and team A of slot 5, which is 14, win their games and meet in
    // the final.
    score(4, 1, 2);
    score(5, 2, 1);
    ASSERT_EQ(PLAYOFF_AdvanceRound(), 1);
    EXPECT_EQ(state->control & PLAYOFF_CTRL_AFTER_SEASON, 0u);
    EXPECT_EQ(PLAYOFF_GameTeamA(state->games[6].word0), 4);
    EXPECT_EQ(PLAYOFF_GameTeamB(state->games[6].word0), 14);
}

// Once the final is decided the advance returns 2 and the round stays at 2, also when it is called
// again. Team A is champion only with more wins, so both 1-2 and 0-0 give the title to team B, 20.
TEST_F(Playoffs, FinalOverStoresTheChampionAndTheComputerOnlyBit) {
    struct Case {
        int32_t runsA, runsB;
        uint32_t cpu;
        int32_t champion;
    };
    const Case cases[] = {{5, 2, PLAYOFF_GAME_CPU, 7}, {1, 2, 0, 20}, {0, 0, 0, 20}};
    for (const Case& c : cases) {
        pick_default(0);
        set_round(2);
        // Teams and computer flag go in before the result, because score() builds on the word it
        // finds.
        state->games[6].word0 = 7u | 20u << 6 | c.cpu;
        score(6, c.runsA, c.runsB);
        EXPECT_EQ(PLAYOFF_AdvanceRound(), 2);
        EXPECT_EQ(state->champion, c.champion);
        EXPECT_EQ(state->cpuOnlyFinal, c.cpu ? 1 : 0);
        EXPECT_EQ(PLAYOFF_AdvanceRound(), 2);
        EXPECT_EQ(PLAYOFF_Round(record), 2);
    }
}

// Team 14 holds seed 7, so row 7 is searched for the highest low half of w[0]. Slot 1 has only 5
// there, slots 3 and 9 both have 12, and the first of the equals is taken.
TEST_F(Playoffs, FinalSeriesStarIsTheChampionsFirstBestLine) {
    pick_default(0);
    state->champion = 14;
    state->lastTeamA = 14;
    state->lastTeamB = 21;
    state->lines[7][1].w[0] = 0x00FF0005u;  // the high half is not the score
    state->lines[7][3].w[0] = 12;
    state->lines[7][9].w[0] = 12;
    state->lines[4][0].w[0] = 50;  // the loser's line does not count
    int32_t seed, slot;
    PLAYOFF_FinalSeriesStar(&seed, &slot);
    EXPECT_EQ(seed, 7);
    EXPECT_EQ(slot, 3);
    // Now neither team of the last game is the champion, so there is no star and both results are
    // -1.
    state->lastTeamA = 3;
    PLAYOFF_FinalSeriesStar(&seed, &slot);
    EXPECT_EQ(seed, -1);
    EXPECT_EQ(slot, -1);
}

// A team of the bracket answers 1 for a user and 0 for the computer, a team outside it answers -1,
// and a number beyond the thirty teams answers 0.
TEST_F(Playoffs, UserFlagsOfTheBracket) {
    PLAYOFF_ResetSeasonRecord(record);
    const int8_t teams[8] = {10, 5, 3, 11, 21, 25, 28, 14};
    const int8_t users[8] = {0, 1, 0, 0, 0, 0, 0, 1};
    PLAYOFF_CommitPositions(record, teams, users);
    EXPECT_EQ(PLAYOFF_IsUserTeam(5), 1);
    EXPECT_EQ(PLAYOFF_IsUserTeam(10), 0);
    EXPECT_EQ(PLAYOFF_IsUserTeam(0), -1);
    EXPECT_EQ(PLAYOFF_IsUserTeam(35), 0);
    // Preset 3: five slots a series.
    EXPECT_EQ(state->games[4].word0 & PLAYOFF_GAME_CPU, 0u);
    // Slot 5 opens series 1, where 3 and 11 are both computer-played. Slot 15 opens series 3,
    // where 14 belongs to a user, and one user is enough to keep the flag off.
    EXPECT_NE(state->games[5].word0 & PLAYOFF_GAME_CPU, 0u);
    EXPECT_EQ(state->games[15].word0 & PLAYOFF_GAME_CPU, 0u);
}

}  // namespace
