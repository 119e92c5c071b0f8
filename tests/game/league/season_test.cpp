/*
 * Exercises the regular-season code: building a schedule from binary files, booking results,
 * make-up games, standings, clinching and the change to the play-offs. The tests share one season
 * record, which they write and read as raw bytes and packed game words, along with SETTINGS_block,
 * the match block and the random seed. Most either build a schedule from files placed in the
 * fixture's file store or write game words by hand, then call one season function and read the
 * record back. To book a result, a test first selects the current day and slot and then fills in
 * the match, since the booking call takes no arguments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "game/frontend/ferunner.h"
#include "game/league/season.h"
#include "game/shell/appmain.h"
#include "game/shell/joycfg.h"
#include "tests/game/league/league_fixture.h"
#include "tests/support/schedulewriter.h"
#include "tolm/cmn/maths.h"

namespace {

using schedule_files::Entry;
using schedule_files::game;

struct Season : SampleLeague {
    void SetUp() override {
        SampleLeague::SetUp();
        for (const auto& [name, bytes] : schedule_files::all_files()) files.put(name, bytes);
        std::memset(rec(), 0, LEAGUE_SEASON_RECORD_SIZE);
        // Zero is a valid team id, so a cleared list would name team 0 as a user team. 255 marks a
        // slot as unused.
        std::memset(rec() + SEASON_USER_TEAMS, 255, 30);
        // Read back through winner() as -1, meaning the league is undecided. Zero would name team
        // 0 as the winner.
        std::memset(rec() + SEASON_WINNERS, 0xFF, 2);
        SETTINGS_block.statMode = 1;
        SETTINGS_block.gameMode = 1;
        // The schedule shuffle draws from this generator, so a fixed seed gives each test the same
        // team order on every run.
        RAND_seed(12345);
    }
    uint8_t* rec() { return LEAGUE_GetSeasonRecord(); }
    // Sets the day count and the games per team. The two bytes after them, which SEASON_AdvanceDay
    // moves, are left as they were, so tests that depend on them write them separately.
    void calendar(int32_t days, int32_t games) {
        rec()[SEASON_CALENDAR] = static_cast<uint8_t>(days);
        rec()[SEASON_CALENDAR + 1] = static_cast<uint8_t>(games);
    }
    // The calendar has to be in the record first: SEASON_BuildSchedule takes no arguments, so the
    // counts can reach it only through shared state.
    void build(int32_t length, int32_t days, int32_t games) {
        calendar(days, games);
        SEASON_LoadScheduleFiles(length);
        SEASON_BuildSchedule();
    }
    uint32_t word(int32_t day, int32_t g) { return SEASON_GameWord(rec(), day, g); }
    // Fills the list from its start and leaves later slots alone. A second call with fewer teams
    // would keep old entries, so reset the list to 255 before reusing it.
    void users(std::initializer_list<int32_t> teams) {
        int32_t k = 0;
        for (int32_t t : teams) rec()[SEASON_USER_TEAMS + k++] = static_cast<uint8_t>(t);
    }
    // Writes one eight-byte standings row. Runs are 16-bit with the low byte first, so 300 is
    // stored as 0x2C, 0x01. Byte 7, the run of wins that a loss sets back to 0, is not touched.
    void standing(int32_t team, int32_t wins, int32_t losses, int32_t played, int32_t scored = 0,
                  int32_t allowed = 0) {
        uint8_t* p = rec() + SEASON_STANDINGS + 8 * team;
        p[0] = static_cast<uint8_t>(wins);
        p[1] = static_cast<uint8_t>(losses);
        p[2] = static_cast<uint8_t>(scored);
        p[3] = static_cast<uint8_t>(scored >> 8);
        p[4] = static_cast<uint8_t>(allowed);
        p[5] = static_cast<uint8_t>(allowed >> 8);
        p[6] = static_cast<uint8_t>(played);
    }
    uint8_t standing_byte(int32_t team, int32_t n) { return rec()[SEASON_STANDINGS + 8 * team + n]; }
    // The cast to a signed byte turns the stored 0xFF into -1, so an undecided league compares
    // equal to -1.
    int8_t winner(int32_t league) { return static_cast<int8_t>(rec()[SEASON_WINNERS + league]); }
    // A finished match between home a and visitors b.
    void finish_match(int32_t a, int32_t b, int32_t runsA, int32_t runsB) {
        // Side 0 is the home team and side 1 the visitors. Their totals lie MATCH_TEAM_TOTALS_SIZE
        // bytes apart, and one byte of each is written, so runs must stay below 256.
        match[MATCH_SIDE_TEAMS] = static_cast<uint8_t>(a);
        match[MATCH_SIDE_TEAMS + 1] = static_cast<uint8_t>(b);
        match[MATCH_TEAM_TOTALS] = static_cast<uint8_t>(runsA);
        match[MATCH_TEAM_TOTALS + MATCH_TEAM_TOTALS_SIZE] = static_cast<uint8_t>(runsB);
    }
    // Selects the game that the booking functions will record. The day goes in bits 23 to 30 of
    // the options word and the slot in the low four bits of the current-game word. The masks keep
    // the neighbouring bits, including the 0x100 flag that marks the end of the regular season.
    // The values are not masked, so the day must fit in 8 bits and the slot in 4.
    void schedule_current(int32_t day, int32_t g) {
        SEASON_SetRecordWord(SEASON_OPTIONS,
                             (SEASON_RecordWord(SEASON_OPTIONS) & ~(0xFFu << 23)) | uint32_t(day) << 23);
        SEASON_SetRecordWord(SEASON_CURRENT_GAME,
                             (SEASON_RecordWord(SEASON_CURRENT_GAME) & ~0xFu) | uint32_t(g));
    }
};

// The visitors' id starts at bit 7 and the highest team id used here is 31, so bit 6 is never set
// by a real home team and can mark an empty slot. An all-zero word is therefore not empty: it
// reads as team 0 against team 0.
bool empty(uint32_t w) { return (w & 0x40) != 0; }

TEST_F(Season, PairOf15GameFilesBuildsRoundRobinDays) {
    build(0, 15, 15);
    EXPECT_EQ(SEASON_GetDayCount(), 15);
    std::set<std::pair<int32_t, int32_t>> meetings;
    for (int32_t day = 0; day < 15; ++day) {
        std::vector<int32_t> seen;
        for (int32_t g = 0; g < 15; ++g) {
            const uint32_t w = word(day, g);
            ASSERT_FALSE(empty(w)) << day << " " << g;
            const int32_t a = SEASON_TeamA(w), b = SEASON_TeamB(w);
            // The first league has teams 0 to 13 and fills slots 0 to 6. The second has teams 14
            // to 29 and fills the other eight slots.
            const bool second = g >= 7;
            EXPECT_EQ(a >= 14, second) << day << " " << g;
            EXPECT_EQ(b >= 14, second);
            EXPECT_EQ((w & SEASON_GAME_SECOND_LEAGUE) != 0, second);
            EXPECT_NE(w & SEASON_GAME_COMPUTER, 0u) << "no user team plays";
            EXPECT_EQ(w & (SEASON_GAME_PLAYED | SEASON_GAME_ALL_STAR), 0u);
            seen.push_back(a);
            seen.push_back(b);
            // Fourteen teams need 13 days to meet once each, and 13 days of 7 games make 91 pairs,
            // which is 14 * 13 / 2. Days 13 and 14 are left out because their pairs are repeats.
            // Ordering each pair by id makes home and away count as the same meeting.
            if (day < 13 && !second) meetings.insert({std::min(a, b), std::max(a, b)});
        }
        std::sort(seen.begin(), seen.end());
        // Thirty sorted ids equal to 0 to 29 leave no room for a duplicate, since one would shift
        // the ids after it.
        for (int32_t t = 0; t < 30; ++t) EXPECT_EQ(seen[t], t) << "every team once on day " << day;
    }
    EXPECT_EQ(meetings.size(), 91u) << "the shuffle renames teams, so every pair still meets once";
    for (int32_t g = 0; g < 15; ++g) EXPECT_TRUE(empty(word(15, g)));
    EXPECT_EQ(SETTINGS_block.leaderOptions[0], 1);
    EXPECT_EQ(SETTINGS_block.allStarGame, 0);
}

TEST_F(Season, ShuffleKeepsTeamsInTheirDivisions) {
    build(0, 1, 15);
    // Each value is the first id past a division, so upper_bound counts the divisions that end at
    // or before t: team 3 gives 0, team 4 gives 1 and team 29 gives 5.
    static const int32_t division_end[6] = {4, 9, 14, 19, 25, 30};
    auto division = [](int32_t t) {
        return int32_t(std::upper_bound(division_end, division_end + 6, t) - division_end);
    };
    // The same day before shuffling. Teams may trade places inside a division, so each slot must
    // still pair the same two divisions even where the ids differ.
    const std::vector<std::pair<int32_t, int32_t>> plain = schedule_files::round_robin_day(0, 14, 0);
    bool moved = false;
    for (int32_t g = 0; g < 7; ++g) {
        EXPECT_EQ(division(SEASON_TeamA(word(0, g))), division(plain[g].first));
        EXPECT_EQ(division(SEASON_TeamB(word(0, g))), division(plain[g].second));
        // Looks at home teams alone, and one that moved is enough. This depends on the seed set in
        // SetUp: a seed whose shuffle left these seven in place would fail here.
        moved |= SEASON_TeamA(word(0, g)) != plain[g].first;
    }
    EXPECT_TRUE(moved) << "seeded shuffle leaves some team elsewhere";
}

TEST_F(Season, FirstLeagueEndMarkHandsTheDayToTheSecondLeague) {
    // Raw teams (flag word 5) so the names read back as written.
    auto raw = [](int32_t a, int32_t b) {
        Entry e = game(a, b);
        e.w[5] = 1;
        return e;
    };
    struct Case {
        int32_t endSlot;  // first-league slot holding -1; 0 does not switch
    };
    // The end mark sits at the usual 7 games, early, in the last slot, and in slot 0, where it
    // leaves an empty game and the rest of the day still comes from the first file.
    for (const Case c : {Case{7}, Case{3}, Case{14}, Case{0}}) {
        std::vector<Entry> first, second;
        for (int32_t day = 0; day < 2; ++day)
            for (int32_t g = 0; g < 15; ++g) {
                first.push_back(g == c.endSlot ? schedule_files::league_end() : raw(g, 20 + day));
                Entry s = raw(14 + g, 29 - day);
                s.w[7] = day + 1;  // score field marks the day the entry belongs to
                second.push_back(s);
            }
        files.put("zsn15al.bin", schedule_files::write(first));
        files.put("zsn15nl.bin", schedule_files::write(second));
        build(0, 2, 15);
        for (int32_t day = 0; day < 2; ++day)
            for (int32_t g = 0; g < 15; ++g) {
                const uint32_t w = word(day, g);
                if (c.endSlot > 0 && g >= c.endSlot) {
                    // The second file is read from the start of its own 15-entry day, whatever
                    // slot the switch comes at. With the mark in slot 3, slot 5 of day 1 takes
                    // entry 15 * 1 + 2, so the home team is 14 + 2 = 16 and the score field reads
                    // 2.
                    EXPECT_EQ(SEASON_TeamA(w), 14 + g - c.endSlot)
                        << c.endSlot << " day " << day << " slot " << g;
                    EXPECT_EQ(SEASON_RunsA(w), day + 1) << "entry 15 d + (g - end)";
                } else if (c.endSlot == 0 && g == 0) {
                    EXPECT_TRUE(empty(w));
                } else {
                    EXPECT_EQ(SEASON_TeamA(w), g);
                    EXPECT_EQ(SEASON_TeamB(w), 20 + day);
                }
            }
    }
}

TEST_F(Season, FullScheduleNamesTeamsDirectly) {
    const schedule_files::Bytes file = schedule_files::full_file();
    // Two seeds must give the same teams, which shows that the shuffle does not touch this kind of
    // schedule.
    for (uint32_t seed : {1u, 99u}) {
        RAND_seed(seed);
        build(3, schedule_files::kFullFileDays, SEASON_FULL_SCHEDULE);
        for (int32_t day : {0, 40, schedule_files::kAllStarDay, 162})
            for (int32_t g = 0; g < 15; ++g) {
                int32_t a, b;
                // An entry is 36 bytes, with 15 entries to a day, and starts with the home and
                // visiting ids as 32-bit integers. Slot 2 of day 40 is entry 602, at byte 21672.
                std::memcpy(&a, file.data() + 36 * (15 * day + g), 4);
                std::memcpy(&b, file.data() + 36 * (15 * day + g) + 4, 4);
                const uint32_t w = word(day, g);
                if (day == schedule_files::kAllStarDay) {
                    if (g == 0) {
                        EXPECT_EQ(SEASON_TeamA(w), 31);
                        EXPECT_EQ(SEASON_TeamB(w), 30);
                        EXPECT_NE(w & SEASON_GAME_ALL_STAR, 0u);
                        EXPECT_EQ(w & SEASON_GAME_COMPUTER, 0u) << "the all-star game keeps its flags";
                    } else {
                        EXPECT_TRUE(empty(w)) << g;
                    }
                    continue;
                }
                EXPECT_EQ(SEASON_TeamA(w), a) << seed << " day " << day << " slot " << g;
                EXPECT_EQ(SEASON_TeamB(w), b);
            }
    }
}

TEST_F(Season, UserGamesComeFirstEachDay) {
    // One team from each league, so the two never meet and every day has exactly two user games.
    // Team 20 would normally play in slot 7 or later, so the build has to move its game ahead of
    // first-league games.
    users({20, 5});
    build(1, 30, 30);
    for (int32_t day = 0; day < 30; ++day) {
        std::set<int32_t> front;
        for (int32_t g = 0; g < 15; ++g) {
            const uint32_t w = word(day, g);
            const bool user =
                SEASON_IsUserTeam(rec(), SEASON_TeamA(w)) || SEASON_IsUserTeam(rec(), SEASON_TeamB(w));
            EXPECT_EQ(user, g < 2) << day << " " << g;
            EXPECT_EQ((w & SEASON_GAME_COMPUTER) != 0, !user);
            if (user)
                front.insert(SEASON_IsUserTeam(rec(), SEASON_TeamA(w)) ? SEASON_TeamA(w) : SEASON_TeamB(w));
        }
        EXPECT_EQ(front, (std::set<int32_t>{5, 20}));
    }
}

TEST_F(Season, ShortOrEmptyFilesEndTheSchedule) {
    const schedule_files::Bytes full = schedule_files::league_file(0, 15);
    const schedule_files::Bytes second = schedule_files::league_file(1, 15);
    struct Case {
        size_t firstBytes, secondBytes;
        int32_t days;
    };
    // A day takes 540 bytes, 15 entries of 36. The 1630 bytes of the second case hold three days
    // and 10 stray bytes. In the third case day 4 needs eight second-league entries and finds
    // five, so the whole day is dropped. 35 bytes do not make a single entry.
    const Case cases[] = {
        {full.size(), second.size(), 15},
        {36 * 15 * 3 + 10, second.size(), 3},  // a partial day is not a day
        {full.size(), 36 * (15 * 4 + 5), 4},   // the second league runs out in day 4
        {0, second.size(), 0},
        {full.size(), 0, 0},
        {35, 35, 0},
    };
    for (const Case& c : cases) {
        files.put("zsn15al.bin", schedule_files::Bytes(full.begin(), full.begin() + c.firstBytes));
        files.put("zsn15nl.bin", schedule_files::Bytes(second.begin(), second.begin() + c.secondBytes));
        // Preset to the opposite of the expected values, so the checks below prove that the build
        // writes them even when it yields no days.
        SETTINGS_block.leaderOptions[0] = 0;
        SETTINGS_block.allStarGame = 1;
        build(0, 15, 15);
        EXPECT_EQ(SEASON_GetDayCount(), c.days) << c.firstBytes << " " << c.secondBytes;
        for (int32_t g = 0; g < 15; ++g) EXPECT_TRUE(empty(word(c.days, g)));
        EXPECT_EQ(SETTINGS_block.leaderOptions[0], 1);
        EXPECT_EQ(SETTINGS_block.allStarGame, 0);
    }
    files.remove("zsn15nl.bin");  // a missing file ends it just the same
    build(0, 15, 15);
    EXPECT_EQ(SEASON_GetDayCount(), 0);
}

TEST_F(Season, ClinchingNeedsEveryRivalBelowTheWorstCase) {
    calendar(160, 152);
    struct Case {
        int32_t rivalWins, rivalLosses, rivalPlayed;
        // The team id that SEASON_FindClinchedTeam should return, or -1 when the league is still
        // open.
        int32_t clinched;
    };
    // Team 0 is 90-60 with 2 left: worst case 28, against the rival's best case.
    for (const Case c :
         {Case{80, 70, 150, 0}, Case{78, 62, 140, -1}, Case{77, 62, 140, 0}, Case{75, 50, 125, -1}}) {
        for (int32_t t = 0; t < 30; ++t) standing(t, 60, 90, 150);
        standing(0, 90, 60, 150);
        // Team 9 is in the same league as team 0 but in another division, so the rival check has
        // to cover the whole league.
        standing(9, c.rivalWins, c.rivalLosses, c.rivalPlayed);
        // Best case is wins plus games left, minus losses, in a 152-game season. The rivals reach
        // 82 - 70 = 12, 90 - 62 = 28, 89 - 62 = 27 and 102 - 50 = 52. Against a worst case of 90 -
        // 62 = 28 for team 0, a rival that can draw level at 28 already prevents clinching, while
        // 27 does not.
        EXPECT_EQ(SEASON_FindClinchedTeam(0), c.clinched) << c.rivalWins << "-" << c.rivalLosses;
        EXPECT_EQ(SEASON_FindClinchedTeam(1), -1);
    }
}

TEST_F(Season, LeaderIsATeamOfItsLeague) {
    for (int32_t t = 0; t < 30; ++t) standing(t, 2, 10, 12);
    // The best record of all 30 teams, placed in the second league so that a search running past
    // the first league's teams would return it for league 0.
    standing(20, 12, 0, 12);
    standing(6, 4, 8, 12, 30, 50);   // best difference of the first league
    standing(11, 4, 8, 12, 40, 50);  // the same difference, better runs
    EXPECT_EQ(SEASON_FindLeagueLeader(rec(), 0), 11);
    EXPECT_EQ(SEASON_FindLeagueLeader(rec(), 1), 20);
    standing(11, 4, 8, 12, 30, 50);
    EXPECT_EQ(SEASON_FindLeagueLeader(rec(), 0), 6) << "the lower id keeps a full tie";
}

TEST_F(Season, AdvanceDayEndsTheSeasonWithBothWinners) {
    calendar(2, 15);
    for (int32_t t = 0; t < 30; ++t) standing(t, 0, 1, 1);
    standing(3, 1, 0, 1);
    standing(17, 1, 0, 1);
    EXPECT_EQ(SEASON_AdvanceDay(), 0);
    EXPECT_EQ(rec()[SEASON_CALENDAR + 2], 1);
    EXPECT_EQ(rec()[SEASON_CALENDAR + 3], 1);
    EXPECT_EQ(SEASON_RecordWord(SEASON_CURRENT_GAME) & 0x100, 0u);
    // Team 17 has the best record in this league, so 25 surviving the last day shows that a winner
    // already set is not worked out again. League 0 is still -1 and gets its leader, team 3.
    rec()[SEASON_WINNERS + 1] = 25;  // decided earlier
    EXPECT_EQ(SEASON_AdvanceDay(), 3);
    EXPECT_EQ(winner(0), 3);
    EXPECT_EQ(winner(1), 25);
    EXPECT_NE(SEASON_RecordWord(SEASON_CURRENT_GAME) & 0x100, 0u);
    EXPECT_EQ(rec()[SEASON_CALENDAR + 3], 2);
}

TEST_F(Season, TheModeStepBooksTheGameOnceStartUpInstalledTheBooks) {
    build(0, 15, 15);
    schedule_current(2, 9);
    finish_match(SEASON_TeamA(word(2, 9)), SEASON_TeamB(word(2, 9)), 2, 7);
    // The match stays the same across both mode steps, so the installed books are the one thing
    // that can change the outcome.
    APP_SetModeBooks(nullptr);
    APP_ModeStep();
    EXPECT_EQ(word(2, 9) & SEASON_GAME_PLAYED, 0u) << "no books, nothing booked";
    APP_InstallModeBooks();
    APP_ModeStep();
    // The books are global state, so they are taken out again to keep them from acting in later
    // tests.
    APP_SetModeBooks(nullptr);
    EXPECT_NE(word(2, 9) & SEASON_GAME_PLAYED, 0u);
    EXPECT_EQ(SEASON_RunsB(word(2, 9)), 7);
}

TEST_F(Season, PlayedGameBooksStandingsAndDecidesTheLeague) {
    build(0, 15, 15);
    const uint32_t w = word(2, 9);  // a second-league game
    const int32_t a = SEASON_TeamA(w), b = SEASON_TeamB(w);
    // Home team a starts at 3-0 with 10 runs scored and 4 allowed. Losing 2-7 must take it to 3-1,
    // 12 scored and 11 allowed, and end its run of three wins, while b's run grows from 2 to 3.
    standing(a, 3, 0, 3, 10, 4);
    rec()[SEASON_STANDINGS + 8 * a + 7] = 3;
    rec()[SEASON_STANDINGS + 8 * b + 7] = 2;
    schedule_current(2, 9);
    finish_match(a, b, 2, 7);
    EXPECT_EQ(SEASON_RecordGameResult(), 0);
    const uint32_t after = word(2, 9);
    EXPECT_NE(after & SEASON_GAME_PLAYED, 0u);
    EXPECT_EQ(SEASON_RunsA(after), 2);
    EXPECT_EQ(SEASON_RunsB(after), 7);
    EXPECT_EQ(standing_byte(b, 0), 1);
    EXPECT_EQ(standing_byte(b, 7), 3);
    EXPECT_EQ(standing_byte(a, 1), 1);
    EXPECT_EQ(standing_byte(a, 7), 0);
    EXPECT_EQ(standing_byte(a, 6), 4);
    EXPECT_EQ(standing_byte(a, 2), 12);
    EXPECT_EQ(standing_byte(a, 4), 11);
    EXPECT_EQ(LEAGUE_GetBlock()->settings.gameMode, SETTINGS_block.gameMode) << "settings stored";

    // With one game left for all, a 13-1 team clinches on this win: 4 is the second league.
    calendar(15, 15);
    for (int32_t t = 14; t < 30; ++t) standing(t, 5, 9, 14);
    schedule_current(3, 9);
    const uint32_t next = word(3, 9);
    finish_match(SEASON_TeamA(next), SEASON_TeamB(next), 1, 0);
    // Must follow the loop over teams 14 to 29, which would overwrite this row. The win makes the
    // team 14-0 with one game left, so its worst case is 14 - 1 = 13, while a 5-9 rival can reach
    // at most 6 - 9 = -3.
    standing(SEASON_TeamA(next), 13, 0, 13);
    EXPECT_EQ(SEASON_RecordGameResult(), 4);
    EXPECT_EQ(winner(1), SEASON_TeamA(next));
    EXPECT_EQ(winner(0), -1);
}

TEST_F(Season, ResultsThatKeepOutOfTheStandings) {
    static int playoffBooks = 0;
    // The hook lambdas capture nothing, so the counters have to be static. Statics outlive the
    // test body and need a reset in case the test runs more than once in a process.
    playoffBooks = 0;
    // Starts from the installed hooks, so replacing two of them leaves the others working.
    LEAGUE_Hooks h = LEAGUE_GetHooks();
    static int playoffSimBooks = 0;
    playoffSimBooks = 0;
    // Adds one only if the hook is handed the live season record, so the later count checks the
    // argument as well as the call.
    h.recordPlayoffGame = [](uint8_t* season) { playoffBooks += season == LEAGUE_GetSeasonRecord(); };
    h.recordPlayoffSimGame = [](uint8_t* season) { playoffSimBooks += season == LEAGUE_GetSeasonRecord(); };
    LEAGUE_SetHooks(&h);
    build(3, schedule_files::kFullFileDays, SEASON_FULL_SCHEDULE);
    // 256 bytes cover 32 rows of eight, so the all-star teams 30 and 31 are compared too.
    const std::vector<uint8_t> standings(rec() + SEASON_STANDINGS, rec() + SEASON_STANDINGS + 256);

    // The all-star game is marked played, and even a tie makes nobody's record.
    SEASON_SetupScheduledGame(schedule_files::kAllStarDay, 0, 0);
    finish_match(31, 30, 2, 2);
    EXPECT_EQ(SEASON_RecordGameResult(), 0);
    EXPECT_NE(word(schedule_files::kAllStarDay, 0) & SEASON_GAME_PLAYED, 0u);
    EXPECT_EQ(SEASON_GetDayCount(), schedule_files::kFullFileDays) << "no make-up game";
    EXPECT_TRUE(std::equal(standings.begin(), standings.end(), rec() + SEASON_STANDINGS));

    // After the regular season the play-off code books the game.
    SEASON_SetRecordWord(SEASON_CURRENT_GAME, 0x100);
    // Has to come after the current-game word is set to 0x100, because that write replaces the
    // whole word and would clear the slot. This call changes just the low four bits there, so the
    // flag survives.
    schedule_current(5, 2);
    finish_match(SEASON_TeamA(word(5, 2)), SEASON_TeamB(word(5, 2)), 6, 1);
    EXPECT_EQ(SEASON_RecordGameResult(), 0);
    EXPECT_EQ(playoffBooks, 1);
    // A simulated game then goes to the play-off code's own recorder.
    EXPECT_EQ(SEASON_RecordSimGameResult(), 0);
    EXPECT_EQ(playoffSimBooks, 1);
    EXPECT_EQ(playoffBooks, 1);
    EXPECT_EQ(word(5, 2) & SEASON_GAME_PLAYED, 0u);
    EXPECT_TRUE(std::equal(standings.begin(), standings.end(), rec() + SEASON_STANDINGS));
}

TEST_F(Season, TieInEitherLeagueGetsAMakeupGame) {
    for (int32_t g : {2, 11}) {  // first league, second league
        // Rebuilt on each pass because the make-up game of the pass before added a 16th day.
        build(0, 15, 15);
        rec()[SEASON_CALENDAR + 3] = 4;
        const uint32_t w = word(4, g);
        const int32_t a = SEASON_TeamA(w), b = SEASON_TeamB(w);
        schedule_current(4, g);
        finish_match(a, b, 3, 3);
        EXPECT_EQ(SEASON_RecordGameResult(), 0);
        EXPECT_EQ(standing_byte(a, 0) + standing_byte(a, 1) + standing_byte(b, 0) + standing_byte(b, 1), 0);
        // A tie counts as a game played but as neither a win nor a loss. The second pass uses
        // teams of the other league, so counts left by the first cannot disturb this.
        EXPECT_EQ(standing_byte(a, 6), 1);
        // Every day has both teams, so the make-up goes on a new 16th day.
        ASSERT_EQ(SEASON_GetDayCount(), 16) << g;
        const uint32_t made = word(15, 0);
        EXPECT_EQ(SEASON_TeamA(made), a);
        EXPECT_EQ(SEASON_TeamB(made), b);
        EXPECT_EQ((made & SEASON_GAME_SECOND_LEAGUE) != 0, g >= 7);
        EXPECT_NE(made & SEASON_GAME_COMPUTER, 0u);
        EXPECT_EQ(made & (SEASON_GAME_PLAYED | SEASON_GAME_ALL_STAR), 0u);
        for (int32_t k = 1; k < 15; ++k) EXPECT_TRUE(empty(word(15, k)));
    }
}

TEST_F(Season, MakeupGameUsesTheFirstFreeDayAndStopsAt188) {
    calendar(10, 15);
    // SetUp leaves zero words, which read as games of team 0 against itself, so every slot must be
    // emptied before free slots can be found.
    for (int32_t d = 0; d < 188; ++d)
        for (int32_t g = 0; g < 15; ++g) SEASON_SetGameWord(rec(), d, g, SEASON_EMPTY_GAME);
    for (int32_t d = 0; d < 10; ++d) SEASON_SetGameWord(rec(), d, 0, 1u | 2u << 7);
    SEASON_SetGameWord(rec(), 7, 0, 5u | 6u << 7);  // teams 1 and 2 are free on day 7
    rec()[SEASON_CALENDAR + 3] = 3;
    users({2});
    // The search starts with the current day at 3. Teams 1 and 2 meet on every day up to the 10th
    // except day 7, where slot 0 is taken by others, so the game lands in slot 1 and no day is
    // added.
    EXPECT_EQ(SEASON_AddMakeupGame(rec(), 1, 2), 1);
    EXPECT_EQ(word(7, 1), 1u | 2u << 7) << "a user team plays: not a computer game";
    EXPECT_EQ(SEASON_GetDayCount(), 10);

    // No free day up to the 188th: nothing is added and the count stops there.
    calendar(186, 15);
    for (int32_t d = 0; d < 186; ++d) SEASON_SetGameWord(rec(), d, 0, 3u | 4u << 7);
    EXPECT_EQ(SEASON_AddMakeupGame(rec(), 3, 4), 1);
    // 186 days fill indexes 0 to 185, all with teams 3 and 4 busy, so the game opens day 186 and
    // the count becomes 187.
    EXPECT_EQ(SEASON_GetDayCount(), 187);
    for (int32_t g = 1; g < 15; ++g) SEASON_SetGameWord(rec(), 186, g, 3u | 4u << 7);
    EXPECT_EQ(SEASON_AddMakeupGame(rec(), 3, 4), 1);
    EXPECT_EQ(SEASON_GetDayCount(), 188);
    for (int32_t g = 1; g < 15; ++g) SEASON_SetGameWord(rec(), 187, g, 3u | 4u << 7);
    EXPECT_EQ(SEASON_AddMakeupGame(rec(), 3, 4), 0);
    EXPECT_EQ(SEASON_GetDayCount(), 188);
}

TEST_F(Season, TieWithNoDayLeftStaysRecorded) {
    calendar(188, 15);
    // Teams 7 and 8 play on all 188 days. Each day has 14 empty slots, but none is free for these
    // two teams, so the tie cannot get a make-up game.
    for (int32_t d = 0; d < 188; ++d)
        for (int32_t g = 0; g < 15; ++g)
            SEASON_SetGameWord(rec(), d, g, g == 0 ? (7u | 8u << 7) : SEASON_EMPTY_GAME);
    schedule_current(100, 0);
    finish_match(7, 8, 4, 4);
    EXPECT_EQ(SEASON_RecordGameResult(), 0);
    EXPECT_NE(word(100, 0) & SEASON_GAME_PLAYED, 0u);
    EXPECT_EQ(SEASON_RunsA(word(100, 0)), 4);
    EXPECT_EQ(standing_byte(7, 6), 1);
    EXPECT_EQ(SEASON_GetDayCount(), 188);
}

TEST_F(Season, TeamSummaryCountsPlayedGamesByDivision) {
    calendar(3, 15);
    for (int32_t d = 0; d < 3; ++d)
        for (int32_t g = 0; g < 15; ++g) SEASON_SetGameWord(rec(), d, g, SEASON_EMPTY_GAME);
    // Packs a played game: home id from bit 0, visitors from bit 7, home runs from bit 18 and
    // visitors' runs from bit 25. The top field has seven bits, so visitors' runs must stay below
    // 128.
    auto played = [](uint32_t a, uint32_t b, uint32_t ra, uint32_t rb) {
        return a | b << 7 | SEASON_GAME_PLAYED | ra << 18 | rb << 25;
    };
    SEASON_SetGameWord(rec(), 0, 0, played(5, 0, 4, 2));   // home win over division 0
    SEASON_SetGameWord(rec(), 0, 1, played(20, 5, 1, 3));  // away win over division 4
    SEASON_SetGameWord(rec(), 1, 0, played(27, 5, 6, 5));  // away loss to division 5
    SEASON_SetGameWord(rec(), 1, 1, played(5, 12, 0, 0));  // a tie goes to the home side
    SEASON_SetGameWord(rec(), 2, 0, played(5, 16, 1, 2));  // not reached yet
    SEASON_SetGameWord(rec(), 1, 2, 5u | 9u << 7);         // not played
    SEASON_SetGameWord(rec(), 0, 3, played(5, 9, 9, 0));   // behind an empty slot: not read
    // The current day itself is counted, so days 0 and 1 are read and day 2 is not. That leaves
    // four games for team 5: 2-0 at home, with the tie as a win, and 1-1 away.
    rec()[SEASON_CALENDAR + 2] = 1;
    users({5});
    int32_t out[17];
    SEASON_GetTeamSummary(5, out);
    const int32_t expected[17] = {2, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
    for (int32_t k = 0; k < 17; ++k) EXPECT_EQ(out[k], expected[k]) << k;
}

TEST_F(Season, ScheduledAllStarGameBuildsBothTeams) {
    static std::vector<int32_t> picked;
    picked.clear();
    LEAGUE_Hooks h = LEAGUE_GetHooks();
    h.pickAllStarRoster = [](int16_t ids[25], int32_t team) {
        picked.push_back(team);
        // Lends the all-star teams real players: team 31 gets the first 25 ids of team 0, and team
        // 30 those of team 14. The roster check below relies on this mapping.
        for (int32_t k = 0; k < 25; ++k)
            ids[k] = static_cast<int16_t>(PLAYER_GetIdAt(team == 31 ? 0 : 14, k));
    };
    LEAGUE_SetHooks(&h);
    build(3, schedule_files::kFullFileDays, SEASON_FULL_SCHEDULE);
    SEASON_SetupScheduledGame(schedule_files::kAllStarDay, 0, 0);
    EXPECT_EQ(picked, (std::vector<int32_t>{31, 30}));
    EXPECT_EQ(SETTINGS_block.gameMode, 4);
    EXPECT_EQ(SETTINGS_block.allStarGame, 1);
    EXPECT_EQ(SETTINGS_block.allStarMatch, 1);
    EXPECT_EQ(match[MATCH_SIDE_TEAMS], 31);
    EXPECT_EQ(match[MATCH_SIDE_TEAMS + 1], 30);
    EXPECT_EQ(PLAYER_GetIdAt(31, 0), PLAYER_GetIdAt(0, 0));
    EXPECT_EQ((SEASON_RecordWord(SEASON_OPTIONS) >> 23) & 0xFF, uint32_t(schedule_files::kAllStarDay));
    EXPECT_EQ(SEASON_RecordWord(SEASON_CURRENT_GAME) & 0xF, 0u);
}

TEST_F(Season, ScheduledGameGivesTheUserSideAPad) {
    build(0, 15, 15);
    // The user is expected on pad slot 1 when it is available and on slot 0 otherwise, so the test
    // holds on machines with different controllers.
    const int32_t pad = JOYCFG_IsSlotAvailable(1) ? 1 : 0;
    for (int32_t userSide : {1, 0}) {
        const uint32_t w = word(0, 3);
        std::memset(rec() + SEASON_USER_TEAMS, 255, 30);
        // Named after the build, so the game stays in slot 3. Had the user team been known
        // earlier, the build would have moved its game to the front of the day.
        users({userSide ? SEASON_TeamB(w) : SEASON_TeamA(w)});
        SEASON_SetupScheduledGame(0, 3, 0);
        EXPECT_EQ(SETTINGS_block.gameMode, 1);
        EXPECT_EQ(match[MATCH_SIDE_TEAMS], SEASON_TeamA(w));
        EXPECT_EQ(match[MATCH_SIDE_TEAMS + 1], SEASON_TeamB(w));
        // The pad's entry holds the side it controls, 0 for home and 1 for visitors, which is how
        // userSide is numbered.
        EXPECT_EQ(match[MATCH_PAD_SIDES + pad], userSide);
        EXPECT_EQ(SEASON_RecordWord(SEASON_CURRENT_GAME) & 0xF, 3u);
    }
}

}  // namespace
