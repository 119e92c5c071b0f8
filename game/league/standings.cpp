/*
 * Keeps the season's books: it sets up a scheduled game, records its result, moves the calendar on
 * and works out who leads or has clinched a league. SEASON_SetupScheduledGame stores the day and
 * game in the season record, and the recording functions later read them back to find the entry to
 * mark as played. Played and simulated games differ only in where teams, runs and statistics are
 * read from; both become a GameResult and pass through record_result. Once the last day is over a
 * flag in the season record sends finished games to the play-off hooks instead.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/league/league.h"
#include "game/league/matchside.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/league/setup.h"
#include "game/league/simblock.h"
#include "game/shell/joycfg.h"
#include "tolm/cmn/print.h"

namespace {

// Shares its word with the number of the current game, held in the low 4 bits; store_scheduled
// changes only those bits and leaves the flag alone.
constexpr uint32_t kSeasonOver = 1u << 8;
// Teams 0..13 form the first league, and those from 14 up to SEASON_LEAGUE_TEAMS the second.
constexpr int32_t kFirstLeagueTeams = 14;

uint8_t* rec() { return LEAGUE_GetSeasonRecord(); }

// A view of one team's 8 bytes: wins, losses, runs scored and runs allowed as low-byte-first
// 16-bit numbers, games played, and last the current run of wins, which book_winner keeps.
struct Standing {
    uint8_t* p;
    int32_t wins() const { return p[0]; }
    int32_t losses() const { return p[1]; }
    int32_t scored() const { return p[2] | p[3] << 8; }
    int32_t allowed() const { return p[4] | p[5] << 8; }
    int32_t played() const { return p[6]; }
    int32_t difference() const { return wins() - losses(); }
};
// The cast only lets one view type serve const records; the accessors just read.
Standing standing(const uint8_t* r, int32_t team) {
    return Standing{const_cast<uint8_t*>(r) + SEASON_STANDINGS + 8 * team};
}

// Counts saturate at their field's maximum.
void add_byte(uint8_t* p, int32_t n) { *p = static_cast<uint8_t>(*p + n > 255 ? 255 : *p + n); }
void add_u16(uint8_t* p, int32_t n) {
    int32_t v = (p[0] | p[1] << 8) + n;
    if (v > 0xFFFF) v = 0xFFFF;
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

int32_t first_team(int32_t league) { return league == 0 ? 0 : kFirstLeagueTeams; }
int32_t end_team(int32_t league) { return league == 0 ? kFirstLeagueTeams : SEASON_LEAGUE_TEAMS; }
bool league_team(int32_t t) { return t >= 0 && t < SEASON_LEAGUE_TEAMS; }
// Signed, so that a stored 255 reads as -1, the mark of a league without a winner yet.
int8_t& winner(uint8_t* r, int32_t league) { return reinterpret_cast<int8_t&>(r[SEASON_WINNERS + league]); }

// The day sits in bits 23..30 of the options word, so writes have to mask it in and keep the other
// options.
int32_t scheduled_day() { return static_cast<int32_t>((SEASON_RecordWord(SEASON_OPTIONS) >> 23) & 0xFF); }
int32_t scheduled_game() { return static_cast<int32_t>(SEASON_RecordWord(SEASON_CURRENT_GAME) & 0xF); }

void store_scheduled(int32_t day, int32_t game) {
    SEASON_SetRecordWord(SEASON_OPTIONS, (SEASON_RecordWord(SEASON_OPTIONS) & ~(0xFFu << 23)) |
                                             (static_cast<uint32_t>(day) & 0xFF) << 23);
    SEASON_SetRecordWord(SEASON_CURRENT_GAME, (SEASON_RecordWord(SEASON_CURRENT_GAME) & ~0xFu) |
                                                  (static_cast<uint32_t>(game) & 0xF));
}

void debug_line(const char* text) { PRINT_debugger(PRINT_GENERAL, text); }

// Points a user side at pad 1, or pad 0 where pad 1 has no device.
void give_user_pad(int32_t side) { FE_SetPadSide(JOYCFG_IsSlotAvailable(1) ? 1 : 0, side); }

void build_all_star_team(int32_t team) {
    int16_t ids[25];
    // Filled with -1 so that a missing hook passes on empty slots and not stale stack values.
    for (int16_t& id : ids) id = -1;
    const LEAGUE_Hooks& hooks = LEAGUE_GetHooks();
    if (hooks.pickAllStarRoster) hooks.pickAllStarRoster(ids, team);
    TEAM_SetRosterForAllStars(ids, team);
    TEAM_BuildAllStarLineup(ids, team);
    TEAM_BuildAllStarRotation(ids, team);
}

void prepare_cpu_lineup(int32_t team, int32_t mode) {
    const LEAGUE_Hooks& hooks = LEAGUE_GetHooks();
    if (hooks.buildCpuLineup) hooks.buildCpuLineup(team, mode);
    if (hooks.commitLineup) hooks.commitLineup(team, mode);
}

// Capped at 127 because the game word has 7 bits for each side's runs; a larger number would spill
// into its neighbour.
int32_t match_runs(int32_t side) {
    const int32_t runs = static_cast<int32_t>(LEAGUE_MatchRead(MATCH_TEAM_TOTALS + 12 * side, 1));
    return runs > 127 ? 127 : runs;
}

// Books all but the win and the streak, which are book_winner's. After a tie neither side has
// lost, so only runs and games played change.
void book_team(uint8_t* r, int32_t team, int32_t scored, int32_t allowed, bool lost) {
    uint8_t* p = r + SEASON_STANDINGS + 8 * team;
    add_u16(p + 2, scored);
    add_u16(p + 4, allowed);
    if (lost) add_byte(p + 1, 1);
    add_byte(p + 6, 1);
}

// A calendar without room is only reported on the debug output; the result already booked stands.
void make_up(uint8_t* r, int32_t a, int32_t b) {
    if (SEASON_AddMakeupGame(r, a, b)) return;
    char line[80];
    std::snprintf(line, sizeof line, "SEASON: no day left for the make-up game %d - %d\n", a, b);
    debug_line(line);
}

// A finished game of the current schedule entry, played or simulated.
struct GameResult {
    int32_t a, b;          // home, visitors
    int32_t runsA, runsB;  // at most 127
    void (*storeStats)(const uint8_t* season);
};

// A win adds to the streak in byte 7 and a loss clears it. A tie clears both streaks and gives no
// win.
void book_winner(uint8_t* r, const GameResult& g) {
    uint8_t* sa = r + SEASON_STANDINGS + 8 * g.a;
    uint8_t* sb = r + SEASON_STANDINGS + 8 * g.b;
    if (g.runsA == g.runsB) {
        sa[7] = sb[7] = 0;
        return;
    }
    uint8_t* won = g.runsA > g.runsB ? sa : sb;
    add_byte(won, 1);
    add_byte(won + 7, 1);
    (g.runsA > g.runsB ? sb : sa)[7] = 0;
}

// Returns 0, or 3 or 4 when this game lets a team clinch the first or second league. The result
// has to be booked before the clinch test, which reads the standings.
int32_t record_result(const GameResult& g) {
    uint8_t* r = rec();
    TEAM_AdvanceRotation(g.a);
    TEAM_AdvanceRotation(g.b);
    const int32_t day = scheduled_day(), game = scheduled_game();
    uint32_t word = 0;
    if (day < SEASON_MAX_DAYS && game < SEASON_GAMES_PER_DAY) {
        // Clears the 14 bits of the two scores before setting them, so recording an entry again
        // does not mix old and new runs. A 5 - 3 game stores 5 << 18 | 3 << 25, that is 0x6140000.
        word = SEASON_GameWord(r, day, game) & ~(0x3FFFu << 18);
        word |=
            SEASON_GAME_PLAYED | static_cast<uint32_t>(g.runsA) << 18 | static_cast<uint32_t>(g.runsB) << 25;
        SEASON_SetGameWord(r, day, game, word);
    }
    if (league_team(g.a) && league_team(g.b)) {  // the all-star teams keep no standings
        book_winner(r, g);
        g.storeStats(r);
        book_team(r, g.a, g.runsA, g.runsB, g.runsA < g.runsB);
        book_team(r, g.b, g.runsB, g.runsA, g.runsB < g.runsA);
        // A tie is played again: the same pair, with the same home team, goes onto a later free
        // day.
        if (g.runsA == g.runsB) make_up(r, g.a, g.b);  // in either league
    }
    int32_t result = 0;
    const int32_t league = (word & SEASON_GAME_SECOND_LEAGUE) ? 1 : 0;
    // Looked at only while the league has no winner, so a clinch is reported once and a later
    // result cannot replace it.
    if (winner(r, league) == -1) {
        const int32_t clinched = SEASON_FindClinchedTeam(league);
        if (clinched >= 0) {
            winner(r, league) = static_cast<int8_t>(clinched);
            result = 3 + league;
        }
    }
    LEAGUE_StoreSettings();
    return result;
}

}  // namespace

// Both words are zero for a number that is not a league team, such as the all-star sides.
void SEASON_GetTeamStanding(int32_t team, uint32_t out[2]) {
    out[0] = out[1] = 0;
    if (!league_team(team)) return;
    out[0] = SEASON_RecordWord(SEASON_STANDINGS + 8 * team);
    out[1] = SEASON_RecordWord(SEASON_STANDINGS + 8 * team + 4);
}

int32_t SEASON_GetDayCount() { return rec()[SEASON_CALENDAR]; }

// Returns 0 while days remain and 3 once the calendar is used up. The furthest day reached only
// moves up, and make-up games are placed from it onwards.
int32_t SEASON_AdvanceDay() {
    uint8_t* r = rec();
    uint8_t& today = r[SEASON_CALENDAR + 2];
    uint8_t& furthest = r[SEASON_CALENDAR + 3];
    today = static_cast<uint8_t>(today + 1);
    if (furthest < today) furthest = today;
    if (today < r[SEASON_CALENDAR]) return 0;
    // A league that nobody clinched goes to its leader now, so both winners are set before the
    // season is flagged as over.
    if (winner(r, 0) == -1 || winner(r, 1) == -1) {
        furthest = r[SEASON_CALENDAR];
        for (int32_t league = 0; league < 2; ++league)
            if (winner(r, league) == -1)
                winner(r, league) = static_cast<int8_t>(SEASON_FindLeagueLeader(r, league));
    }
    // From here on the recording functions leave the standings alone and call the play-off hooks.
    SEASON_SetRecordWord(SEASON_CURRENT_GAME, SEASON_RecordWord(SEASON_CURRENT_GAME) | kSeasonOver);
    return 3;
}

// Ranks by wins minus losses, then by runs scored minus allowed. With both teams at +18, run
// differences of 50 and 20 compare as 68 against 38. A full tie keeps the lower team number.
int32_t SEASON_FindLeagueLeader(const uint8_t* season, int32_t league) {
    int32_t best = first_team(league);
    for (int32_t t = best + 1; t < end_team(league); ++t) {
        const Standing s = standing(season, t), b = standing(season, best);
        const int32_t adjusted = s.difference() + s.scored() - s.allowed();
        const int32_t bestAdjusted = b.difference() + b.scored() - b.allowed();
        if (s.difference() > b.difference() || (s.difference() == b.difference() && adjusted > bestAdjusted))
            best = t;
    }
    return best;
}

// A team has clinched when losing all its remaining games still leaves it above every rival
// winning all of theirs. With 162 games, a team at 100-50 can fall to 50 - 12 = 38; a rival at
// 85-65 can reach only 20 + 12 = 32, but one at 90-60 could reach 42. Equality is not enough.
// Returns -1 when nobody qualifies.
int32_t SEASON_FindClinchedTeam(int32_t league) {
    const uint8_t* r = rec();
    const int32_t games = r[SEASON_CALENDAR + 1];
    for (int32_t t = first_team(league); t < end_team(league); ++t) {
        const Standing s = standing(r, t);
        const int32_t worst = s.difference() - (games - s.played());
        bool clinched = true;
        for (int32_t o = first_team(league); o < end_team(league) && clinched; ++o) {
            const Standing other = standing(r, o);
            if (o != t && worst <= other.difference() + (games - other.played())) clinched = false;
        }
        if (clinched) return t;
    }
    return -1;
}

void SEASON_SetupScheduledGame(int32_t day, int32_t game, int32_t simulate) {
    if (day < 0 || day >= SEASON_MAX_DAYS || game < 0 || game >= SEASON_GAMES_PER_DAY) return;
    uint8_t* r = rec();
    // Stored before anything else, as record_result finds the schedule entry through these two
    // fields.
    store_scheduled(day, game);
    uint32_t word = SEASON_GameWord(r, day, game);
    int32_t a = SEASON_TeamA(word), b = SEASON_TeamB(word);
    if (!league_team(a)) a = 29;
    if (!league_team(b)) b = 29;
    const bool allStar = (word & SEASON_GAME_ALL_STAR) != 0;
    if (allStar) {
        a = 31;
        b = 30;
        // The entry now names teams 31 and 30. Both lie outside the league, so record_result books
        // no standings for them.
        SEASON_SetGameWord(r, day, game, (word & ~0x3FFFu) | 31u | 30u << 7);
        SETTINGS_block.gameMode = 4;
        build_all_star_team(31);
        build_all_star_team(30);
        SETTINGS_block.allStarGame = 1;
        SETTINGS_block.allStarMatch = 1;
    } else {
        SETTINGS_block.gameMode = 1;
        if (simulate) {
            const int32_t mode = a < kFirstLeagueTeams ? 2 : 0;
            // Both line-ups must be committed before SETUP_LoadLineupsForMatch loads them. The
            // mode follows the home team's league and holds for both sides.
            prepare_cpu_lineup(a, mode);
            prepare_cpu_lineup(b, mode);
        }
    }
    SETUP_LoadLineupsForMatch(a, b);
    if (simulate && !allStar) {
        SETUP_VaryCpuLineup(0, a);
        SETUP_VaryCpuLineup(1, b);
    }
    const int32_t level = SEASON_SignedField(SEASON_OPTIONS, 17, 2);
    if (simulate) {
        SETUP_PrepareSimMatch(a, b, -1, level);
        return;
    }
    SETUP_PrepareMatch(a, b, -1, level);
    // A pad is pointed only when exactly one side is a user's; with two or none the sides stay as
    // the preparation left them.
    const bool userA = SEASON_IsUserTeam(r, a) != 0, userB = SEASON_IsUserTeam(r, b) != 0;
    if (userB && !userA) give_user_pad(1);
    if (userA && !userB) give_user_pad(0);
}

namespace {

// Where a finished game's statistics and stamina are read back from: the match or the simulation.
struct StatsSource {
    int32_t teams[2];
    uint8_t* (*batter)(int32_t side, int32_t slot);
    uint8_t* (*pitcher)(int32_t side, int32_t slot);  // null for non-pitchers
    const PitcherRecord* (*record)(int32_t side, int32_t slot);
};

// Roster slots without a player are passed over. Batting figures are stored for any man with a
// batter entry, but pitching figures and stamina only when both the pitcher entry and his record
// exist.
void store_stats(const StatsSource& source) {
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t team = source.teams[side];
        for (int32_t slot = 0; slot < LEAGUE_ROSTER; ++slot) {
            if (PLAYER_GetIdAt(team, slot) < 0) continue;
            if (uint8_t* entry = source.batter(side, slot))
                TEAM_SetBattingStats(team, slot, STATS_BatterRecord(entry, 0));
            uint8_t* entry = source.pitcher(side, slot);
            const PitcherRecord* p = source.record(side, slot);
            if (!entry || !p) continue;
            TEAM_SetPitchingStats(team, slot, STATS_PitcherRecord(entry, 0));
            PLAYER_SetStamina(team, slot, p);
        }
    }
}

const PitcherRecord* match_pitcher_record(int32_t side, int32_t slot) {
    // The index gives a row among the side's 18 pitcher records, so row 4 of side 1 is record 18 +
    // 4 = 22. A row beyond the table means the man has no pitcher record.
    const uint32_t row = LEAGUE_MatchRead(MATCH_PITCHER_INDEX + 25 * side + slot, 1);
    if (row >= STATS_SIDE_PITCHERS) return nullptr;
    return reinterpret_cast<const PitcherRecord*>(LEAGUE_MatchState() + MATCH_PITCHER_RECORDS +
                                                  sizeof(PitcherRecord) * (18 * side + row));
}

const PitcherRecord* sim_pitcher_record(int32_t side, int32_t slot) {
    return SIM_PitcherRecordAt(side, slot);
}

}  // namespace

// The unnamed argument is there to fit GameResult's storeStats pointer; the season record is
// reached by other means.
void SEASON_StoreMatchStats(const uint8_t*) {
    if (!LEAGUE_MatchState()) return;
    store_stats({{static_cast<int32_t>(LEAGUE_MatchRead(MATCH_SIDE_TEAMS, 1)),
                  static_cast<int32_t>(LEAGUE_MatchRead(MATCH_SIDE_TEAMS + 1, 1))},
                 STATS_BatterEntry,
                 STATS_PitcherEntry,
                 match_pitcher_record});
}

void SEASON_StoreSimMatchStats() {
    store_stats(
        {{SIM_Block.teams[0], SIM_Block.teams[1]}, SIM_BatterEntry, SIM_PitcherEntry, sim_pitcher_record});
}

// After the regular season a finished game is the play-off code's to record.
namespace {
bool season_over() { return (SEASON_RecordWord(SEASON_CURRENT_GAME) & kSeasonOver) != 0; }
}  // namespace

// For the match just played. Returns record_result's value, or 0 when the game went to the
// play-off hook.
int32_t SEASON_RecordGameResult() {
    if (season_over()) {
        const LEAGUE_Hooks& hooks = LEAGUE_GetHooks();
        if (hooks.recordPlayoffGame) hooks.recordPlayoffGame(rec());
        return 0;
    }
    const GameResult result = {static_cast<int32_t>(LEAGUE_MatchRead(MATCH_SIDE_TEAMS, 1)),
                               static_cast<int32_t>(LEAGUE_MatchRead(MATCH_SIDE_TEAMS + 1, 1)), match_runs(0),
                               match_runs(1), SEASON_StoreMatchStats};
    return record_result(result);
}

int32_t SEASON_RecordSimGameResult() {
    if (season_over()) {
        const LEAGUE_Hooks& hooks = LEAGUE_GetHooks();
        if (hooks.recordPlayoffSimGame) hooks.recordPlayoffSimGame(rec());
        return 0;
    }
    const auto capped = [](int32_t runs) { return runs > 127 ? 127 : runs; };
    // The lambda only drops the season argument, since SEASON_StoreSimMatchStats takes none.
    const GameResult result = {SIM_Block.teams[0], SIM_Block.teams[1], capped(SIM_Block.lineScore[0].runs),
                               capped(SIM_Block.lineScore[1].runs),
                               [](const uint8_t*) { SEASON_StoreSimMatchStats(); }};
    return record_result(result);
}

// Starts at the furthest day reached and takes the first day on which neither team plays and an
// entry is free. Past the end of the calendar it appends an empty day, which has neither team.
// Returns 0 once SEASON_MAX_DAYS is hit.
int32_t SEASON_AddMakeupGame(uint8_t* season, int32_t a, int32_t b) {
    uint8_t& days = season[SEASON_CALENDAR];
    for (int32_t day = season[SEASON_CALENDAR + 3];; ++day) {
        if (day >= SEASON_MAX_DAYS) return 0;
        if (day >= days) {
            if (days >= SEASON_MAX_DAYS) return 0;
            // The new day's entries must be emptied before the count takes it in, or old bytes
            // there would be read as games.
            for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g)
                SEASON_SetGameWord(season, days, g, SEASON_EMPTY_GAME);
            days = static_cast<uint8_t>(days + 1);
        }
        if (SEASON_DayHasTeam(season, day, a) || SEASON_DayHasTeam(season, day, b)) continue;
        for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g) {
            // Bit 0x40 in the first team's field marks a free entry; real team numbers are too
            // small to set it.
            if ((SEASON_GameWord(season, day, g) & 0x40) == 0) continue;
            // Teams 16 and 20 give 16 | 20 << 7 = 2576, to which the league and computer flags are
            // added. The new word has no played bit and no runs.
            uint32_t word = (static_cast<uint32_t>(a) & 0x7F) | (static_cast<uint32_t>(b) & 0x7F) << 7;
            if (a >= kFirstLeagueTeams) word |= SEASON_GAME_SECOND_LEAGUE;
            if (!SEASON_IsUserTeam(season, a) && !SEASON_IsUserTeam(season, b)) word |= SEASON_GAME_COMPUTER;
            SEASON_SetGameWord(season, day, g, word);
            return 1;
        }
    }
}

// Totals a team's played games up to today. Words 0 and 1 count wins at home and away, 2 and 3
// losses away and at home, 4..15 the same games by the opponent's division, and 16 tells whether a
// user runs the team.
void SEASON_GetTeamSummary(int32_t team, int32_t out[17]) {
    std::memset(out, 0, 17 * sizeof(int32_t));
    const uint8_t* r = rec();
    out[16] = SEASON_IsUserTeam(r, team) ? 1 : 0;
    // Words of wins and losses by the opponent's division, first league then second.
    static constexpr int32_t kDivisionEnd[6] = {4, 9, 14, 19, 25, 30};
    static constexpr int32_t kWinWord[6] = {6, 5, 4, 12, 11, 10};
    static constexpr int32_t kLossWord[6] = {9, 8, 7, 15, 14, 13};
    // After the last day the current day can equal the calendar's length, so it is held within the
    // schedule table.
    const int32_t last = std::min<int32_t>(r[SEASON_CALENDAR + 2], SEASON_MAX_DAYS - 1);
    for (int32_t day = 0; day <= last; ++day)
        for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g) {
            const uint32_t w = SEASON_GameWord(r, day, g);
            // Games fill a day from the front, so the first free entry ends it.
            if (w & 0x40) break;
            const int32_t a = SEASON_TeamA(w), b = SEASON_TeamB(w);
            if (!(w & SEASON_GAME_PLAYED) || (a != team && b != team)) continue;
            const bool home = a == team;
            const bool wonByB = SEASON_RunsB(w) > SEASON_RunsA(w);
            const bool won = home != wonByB;
            ++out[home ? (won ? 0 : 3) : (won ? 1 : 2)];
            const int32_t opponent = home ? b : a;
            // The ends are exclusive: opponent 9 is not below 9 but is below 14, so d = 2 and the
            // game goes to word 4 or 7. The break keeps it from being counted in later divisions
            // too.
            for (int32_t d = 0; d < 6; ++d)
                if (opponent < kDivisionEnd[d]) {
                    ++out[won ? kWinWord[d] : kLossWord[d]];
                    break;
                }
        }
}
