/*
 * Carries a play-off bracket from seeding to champion inside one packed record that occupies the
 * league block's season area. The bracket is filled from the season standings or from chosen
 * positions; then a slot is prepared, its match is set up for play or simulation, the result is
 * booked, and closing the round pairs the winners. Slot arithmetic goes through the shared
 * current_preset, so PLAYOFF_ApplySeriesLengths must run after a record is loaded or its preset
 * changes. Played and simulated matches are first brought into the same GameResults form, so one
 * recording path serves both.
 */
#include "game/screens/playoff.h"

#include <algorithm>
#include <cstring>

#include "game/league/league.h"
#include "game/league/matchside.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/league/simblock.h"
#include "game/league/setup.h"
#include "game/league/stats.h"
#include "game/screens/seasonscr.h"
#include "game/shell/joycfg.h"
#include "game/shell/lang.h"

// Each round's slots follow directly on those of the round before, so a round's first slot is the
// previous first slot plus series times games. In the last preset 4 x 5 puts round 1 at slot 20,
// and 2 x 7 more puts the final at 34. The wins needed are a majority of the games, 3 of 5 and 4
// of 7. Changing a length means recalculating the values that depend on it.
const SeriesLengthPreset PLAYOFF_Presets[4] = {
    {{4, 2, 1}, {1, 1, 1}, {0, 4, 6}, {1, 1, 1}, {2, 1, 1}},
    {{4, 2, 1}, {1, 1, 3}, {0, 4, 6}, {1, 1, 2}, {2, 1, 3}},
    {{4, 2, 1}, {3, 3, 5}, {0, 12, 18}, {2, 2, 3}, {6, 3, 5}},
    {{4, 2, 1}, {5, 7, 7}, {0, 20, 34}, {3, 4, 4}, {10, 7, 7}},
};

namespace {

// Pad sides are 0 for home and 1 for visitors; this third value takes a pad off both.
constexpr int32_t kNoSide = 2;
constexpr int32_t kChallengeMode = 4;
constexpr int32_t kPitcherCode = 1;
// Stands for no pitcher in the match state; pitcher_slot turns it into -1, the form GameResults
// uses.
constexpr int32_t kNoRosterSlot = 63;

// Match state offsets of the line score and the pitchers of record.
constexpr int32_t kMatchRunsByInning = 0x182D8;  // [2][25] home, visitors
constexpr int32_t kMatchPitchersOfRecord =
    0x18336;  // home winning, visitors winning, home losing, visitors losing

// A copy of the record's preset field, shared by all the slot arithmetic below. It does not follow
// the record by itself: PLAYOFF_ApplySeriesLengths has to refresh it, or slots are looked up with
// the wrong series lengths.
int32_t current_preset = 3;

// The division winners of the last start from a season in ranking order q0..q5: the season
// area that held the standings is the bracket's now, and the pairing after round 0 reads it.
int32_t qualifier_order[6] = {-1, -1, -1, -1, -1, -1};

// Width must stay below 32, because shifting 1u by 32 is undefined.
uint32_t field(uint32_t word, int shift, int width) { return (word >> shift) & ((1u << width) - 1); }
// The value is cut to the field's width, so one that is too large loses its high bits but cannot
// spill into the neighbouring fields.
void set_field(uint32_t& word, int shift, int width, uint32_t value) {
    const uint32_t mask = ((1u << width) - 1) << shift;
    word = (word & ~mask) | ((value << shift) & mask);
}
// A sum past the field's maximum wraps within the field: 255 plus 1 in an 8-bit field gives 0.
// Callers that need a ceiling must apply it beforehand.
void add_field(uint32_t& word, int shift, int width, int32_t value) {
    set_field(word, shift, width, field(word, shift, width) + static_cast<uint32_t>(value));
}

const SeriesLengthPreset& preset() { return PLAYOFF_Presets[current_preset]; }

// The two-bit field can hold 3, but the preset arrays have three rounds, so the value is limited
// to 2 before it is used as an index.
int32_t round_of(const PlayoffState* s) {
    return std::min<int32_t>(static_cast<int32_t>(field(s->control, 11, 2)), 2);
}

// Counts the slots the round occupies: 4 series of 5 games make 20.
int32_t round_slots(int32_t round) { return preset().series[round] * preset().games[round]; }

// Returns the bracket position that also indexes totals and lines, or -1 for a team outside the
// bracket. Callers must test for -1 before indexing.
int32_t seed_of(const PlayoffState* s, int32_t team) {
    for (int32_t k = 0; k < PLAYOFF_SEEDS; ++k)
        if (s->seeds[k] == team) return k;
    return -1;
}

// Team numbers outside the table, such as that of an undecided pairing, read as 0 and so never
// count as a user's.
int32_t user_flag(const PlayoffState* s, int32_t team) {
    return team >= 0 && team < PLAYOFF_TEAMS ? s->userFlags[team] : 0;
}

// The comparison is with 1 exactly, because a freshly reset record holds -1 in the user flags and
// that must not pass for a user team.
uint32_t cpu_only_bit(const PlayoffState* s, int32_t a, int32_t b) {
    return user_flag(s, a) != 1 && user_flag(s, b) != 1 ? PLAYOFF_GAME_CPU : 0;
}

// Both sides must be decided; a pairing with one open side is not yet a game that can hold up the
// round.
bool known(uint32_t word) {
    return PLAYOFF_GameTeamA(word) != PLAYOFF_UNKNOWN_TEAM && PLAYOFF_GameTeamB(word) != PLAYOFF_UNKNOWN_TEAM;
}

// A slot flagged as played with 0-0 counts as finished but gives neither team a win. This
// separates a slot that is merely closed from one with a result.
bool played_with_score(uint32_t word) {
    return (word & PLAYOFF_GAME_PLAYED) && PLAYOFF_GameRunsA(word) + PLAYOFF_GameRunsB(word) != 0;
}

bool team_a_won(uint32_t word) {
    return played_with_score(word) && PLAYOFF_GameRunsA(word) > PLAYOFF_GameRunsB(word);
}

// Replaces just the low twelve bits, so the flags and runs stored in the same word survive a new
// pairing.
void set_teams(uint32_t& word, int32_t a, int32_t b) {
    set_field(word, 0, 6, static_cast<uint32_t>(a));
    set_field(word, 6, 6, static_cast<uint32_t>(b));
}

// Team A only when it won more game slots than team B won, tied or left unplayed.
bool series_won_by_a(const PlayoffState* s, int32_t first, int32_t games) {
    // Team A needs a majority of all slots in the series, not just more wins than team B: with 7
    // slots, 4 wins pass as 4 > 3 while 3 wins fail as 3 > 4, even if other slots had no winner.
    int32_t wins = 0;
    for (int32_t g = 0; g < games; ++g)
        if (team_a_won(s->games[first + g].word0)) ++wins;
    return wins > games - wins;
}

// Works in ten-thousandths with integer division, so 97 wins and 65 losses give 970000 / 162 =
// 5987. A team without games gets 0 instead of a division by zero.
int32_t win_percentage(int32_t wins, int32_t losses) {
    return wins + losses == 0 ? 0 : wins * 10000 / (wins + losses);
}

// ---- Season standings for the qualifiers ----

struct Standing {
    int32_t wins, losses, scored, allowed;
};

// Unpacks the two standing words: wins and losses are the low two bytes of the first, runs scored
// its upper half, and runs allowed the lower half of the second.
Standing standing(int32_t team) {
    uint32_t w[2];
    SEASON_GetTeamStanding(team, w);
    return {static_cast<int32_t>(w[0] & 0xFF), static_cast<int32_t>((w[0] >> 8) & 0xFF),
            static_cast<int32_t>(w[0] >> 16), static_cast<int32_t>(w[1] & 0xFFFF)};
}

// Divisions are consecutive team number ranges with the end excluded, three per league. Their
// sizes are 4, 5, 5, 5, 6 and 5, and the two tables must stay in step, each end being the next
// first.
constexpr int32_t kDivisionFirst[6] = {0, 4, 9, 14, 19, 25};
constexpr int32_t kDivisionEnd[6] = {4, 9, 14, 19, 25, 30};

// The first range whose end lies above the team is the right one because the ranges ascend: team 4
// fails 4 < 4 and lands in division 1.
int32_t division_of(int32_t team) {
    for (int32_t d = 0; d < 6; ++d)
        if (team < kDivisionEnd[d]) return d;
    return 5;
}

// A team missing from the list gets PLAYOFF_TEAMS, one past the last position, so it ranks behind
// each listed team and level with other unlisted ones.
int32_t user_list_position(int32_t team) {
    const uint8_t* season = LEAGUE_GetSeasonRecord();
    for (int32_t k = 0; k < PLAYOFF_TEAMS; ++k)
        if (static_cast<int8_t>(season[SEASON_USER_TEAMS + k]) == team) return k;
    return PLAYOFF_TEAMS;
}

// Adds up head-to-head wins against the other teams of the division. The team itself is skipped,
// as it has no series against itself.
int32_t division_wins(int32_t team) {
    const int32_t d = division_of(team);
    int32_t total = 0;
    for (int32_t other = kDivisionFirst[d]; other < kDivisionEnd[d]; ++other) {
        if (other == team) continue;
        int32_t won, lost;
        SEASONSCR_HeadToHead(team, other, &won, &lost);
        total += won;
    }
    return total;
}

// -1 when the larger value ranks a first, 1 for b, 0 no difference.
int32_t prefer_larger(int32_t a, int32_t b) { return a > b ? -1 : (a < b ? 1 : 0); }

// Insertion sort, best team first. Neighbours swap only on a strictly positive comparison, so
// teams that compare equal keep their incoming order.
void sort_teams(int32_t* teams, int32_t n, int divisionStep) {
    for (int32_t i = 1; i < n; ++i)
        for (int32_t j = i; j > 0 && PLAYOFF_CompareTeams(teams[j - 1], teams[j], divisionStep) > 0; --j)
            std::swap(teams[j - 1], teams[j]);
}

// Series status of the coming game: which side clinches with a win.
void set_clinch_bits(PlayoffState* s, int32_t slot) {
    // The slot is assumed to lie in the current round, since only that round's series are searched
    // and the game's host pattern is taken from it.
    const int32_t round = round_of(s);
    const uint32_t word = s->games[slot].word0;
    const int32_t a = PLAYOFF_GameTeamA(word), b = PLAYOFF_GameTeamB(word);
    // Both bits are dropped first, so nothing from the previous game remains when no series
    // matches or neither side is one win short.
    s->control &= ~(PLAYOFF_CTRL_HOME_CLINCH | PLAYOFF_CTRL_AWAY_CLINCH);
    for (int32_t series = 0; series < preset().series[round]; ++series) {
        const uint32_t first = s->games[preset().firstSlot[round] + series * preset().games[round]].word0;
        const int32_t fa = PLAYOFF_GameTeamA(first), fb = PLAYOFF_GameTeamB(first);
        // The series is found by its two teams in either order, read from its first game.
        if (!((fa == a && fb == b) || (fa == b && fb == a))) continue;
        int32_t winsA, winsB;
        PLAYOFF_CountSeriesWins(&winsA, &winsB, reinterpret_cast<const uint8_t*>(s), round, series);
        // The counts follow the first game's team order, so they are exchanged when this slot
        // lists the teams the other way round.
        if (fa != a) std::swap(winsA, winsB);
        const int32_t needed = preset().winsNeeded[round];
        // Up to here home means team A. In a best of five at 2-1 for team A, 2 + 1 equals the 3
        // needed and 1 + 1 does not, so only team A's bit is due.
        bool homeClinch = winsA + 1 == needed, awayClinch = winsB + 1 == needed;
        // When the host pattern sends team A away, the two results trade places so that the bits
        // describe the real home and visiting sides.
        if (PLAYOFF_GameHostFlag(round, slot) != 0) std::swap(homeClinch, awayClinch);
        if (homeClinch) s->control |= PLAYOFF_CTRL_HOME_CLINCH;
        if (awayClinch) s->control |= PLAYOFF_CTRL_AWAY_CLINCH;
        return;
    }
}

// Days run on from 73. Each earlier round takes its games plus one day, and one more for five
// games or two more for seven. With 5, 7 and 7 games the rounds begin on days 73, 80 and 90, and
// the last possible game falls on 90 + 6 + 2 = 98, which fits the 8-bit day field.
int32_t day_number(int32_t round, int32_t gameNumber) {
    int32_t day = 73;
    for (int32_t r = 0; r < round; ++r) {
        const int32_t games = preset().games[r];
        day += games + 1 + (games == 5 ? 1 : 0) + (games == 7 ? 2 : 0);
    }
    day += gameNumber;
    const int32_t games = preset().games[round];
    if (games == 5 && gameNumber >= 2) day += 1;
    // A seven-game series pauses a day before game indexes 2 and 5, the points where the home
    // pattern changes sides.
    if (games == 7) day += (gameNumber >= 2 ? 1 : 0) + (gameNumber >= 5 ? 1 : 0);
    return day;
}

// ---- Recording ----

int32_t pitcher_id(int32_t team, int32_t rosterSlot) {
    if (rosterSlot < 0 || rosterSlot >= LEAGUE_ROSTER) return PLAYOFF_NO_PITCHER;
    const int32_t id = PLAYER_GetIdAt(team, rosterSlot);
    return id < 0 ? PLAYOFF_NO_PITCHER : id;
}

// The finished match as either source reports it: side 0 home, side 1 visitors.
struct GameResults {
    int32_t teams[2];
    int32_t totals[2][3];  // runs, hits, errors
    int32_t innings[2][25];
    int32_t winnerSlot, loserSlot;  // roster slots of the pitchers of record, -1 none
    int32_t (*stat)(int32_t side, int32_t slot, int32_t kind, int32_t field, uint32_t split);
    uint8_t* (*batter)(int32_t side, int32_t slot);  // statistics entries, null when none
    uint8_t* (*pitcher)(int32_t side, int32_t slot);
    const PitcherRecord* (*pitcherRecord)(int32_t side, int32_t slot);
};

void store_pitchers(PlayoffGame& game, const GameResults& r) {
    uint32_t winner = PLAYOFF_NO_PITCHER, loser = PLAYOFF_NO_PITCHER;
    const int32_t homeRuns = r.totals[0][0], awayRuns = r.totals[1][0];
    // A tie has no winning or losing pitcher, so both fields keep the none value and the slots in
    // the results are ignored.
    if (homeRuns != awayRuns) {
        const int32_t winSide = homeRuns > awayRuns ? 0 : 1;
        winner = static_cast<uint32_t>(pitcher_id(r.teams[winSide], r.winnerSlot));
        loser = static_cast<uint32_t>(pitcher_id(r.teams[1 - winSide], r.loserSlot));
    }
    // Clearing the whole word first also removes whatever lies above the two 10-bit ids.
    game.pitchers = 0;
    set_field(game.pitchers, 0, 10, winner);
    set_field(game.pitchers, 10, 10, loser);
}

// The match state keeps one byte per total for each side, in the order runs, hits, errors.
int32_t side_total(int32_t side, int32_t n) {
    return static_cast<int32_t>(LEAGUE_MatchRead(MATCH_TEAM_TOTALS + MATCH_TEAM_TOTALS_SIZE * side + n, 1));
}

int32_t pitcher_slot(uint32_t slot) { return slot == kNoRosterSlot ? -1 : static_cast<int32_t>(slot); }

GameResults played_results() {
    GameResults r{};
    const int32_t homeRuns = side_total(0, 0), awayRuns = side_total(1, 0);
    // A tie falls to side 1 here, which does no harm because store_pitchers discards the pitchers
    // of an even score.
    const int32_t winSide = homeRuns > awayRuns ? 0 : 1, loseSide = 1 - winSide;
    for (int32_t side = 0; side < 2; ++side) {
        r.teams[side] = static_cast<int32_t>(LEAGUE_MatchRead(MATCH_SIDE_TEAMS + side, 1));
        for (int32_t n = 0; n < 3; ++n) r.totals[side][n] = side_total(side, n);
        for (int32_t inning = 0; inning < 25; ++inning)
            r.innings[side][inning] =
                static_cast<int32_t>(LEAGUE_MatchRead(kMatchRunsByInning + 25 * side + inning, 1));
    }
    r.winnerSlot = pitcher_slot(LEAGUE_MatchRead(kMatchPitchersOfRecord + winSide, 1));
    // The two losing entries follow the two winning ones, home first in each pair. A home win
    // therefore reads entry 0 for the winner and 2 + 1 = 3 for the loser.
    r.loserSlot = pitcher_slot(LEAGUE_MatchRead(kMatchPitchersOfRecord + 2 + loseSide, 1));
    r.stat = STATS_GetMatchStat;
    r.batter = STATS_BatterEntry;
    r.pitcher = STATS_PitcherEntry;
    r.pitcherRecord = [](int32_t side, int32_t slot) -> const PitcherRecord* {
        // Pitching records are stored in rows of their own, not by roster slot, so the slot is
        // translated through the match's index table. A row past the side's records means this
        // player has none.
        const uint32_t row = LEAGUE_MatchRead(MATCH_PITCHER_INDEX + 25 * side + slot, 1);
        if (row >= STATS_SIDE_PITCHERS || LEAGUE_MatchState() == nullptr) return nullptr;
        return reinterpret_cast<const PitcherRecord*>(LEAGUE_MatchState() + MATCH_PITCHER_RECORDS +
                                                      sizeof(PitcherRecord) *
                                                          (STATS_SIDE_PITCHERS * side + row));
    };
    return r;
}

// Reads from SIM_Block, so it must be called before the next PLAYOFF_SetupSimGame, which clears
// the block.
GameResults simulated_results() {
    GameResults r{};
    for (int32_t side = 0; side < 2; ++side) {
        r.teams[side] = SIM_Block.teams[side];
        const SimLineScore& line = SIM_Block.lineScore[side];
        r.totals[side][0] = line.runs;
        r.totals[side][1] = line.hits;
        r.totals[side][2] = line.errors;
        for (int32_t inning = 0; inning < 25; ++inning)
            r.innings[side][inning] = SIM_Block.inningRuns[side][inning];
    }
    r.winnerSlot = SIM_Block.winningPitcher;
    r.loserSlot = SIM_Block.losingPitcher;
    r.stat = STATS_GetSimMatchStat;
    r.batter = SIM_BatterEntry;
    r.pitcher = SIM_PitcherEntry;
    r.pitcherRecord = [](int32_t side, int32_t slot) -> const PitcherRecord* {
        return SIM_PitcherRecordAt(side, slot);
    };
    return r;
}

// In play-off mode the match books its games into the play-off records, which the set-up loaded
// from the league; those go back (the first records hold the base statistics only).
void store_match_stats(const GameResults& r) {
    // Selects which of the several records in a statistics entry is copied back to the league.
    constexpr int32_t kPlayoffRecord = 2;
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t team = r.teams[side];
        for (int32_t slot = 0; slot < LEAGUE_ROSTER; ++slot) {
            // Empty roster places are passed over, so statistics are never written for a player
            // who is not there.
            if (PLAYER_GetIdAt(team, slot) < 0) continue;
            if (uint8_t* entry = r.batter(side, slot))
                TEAM_SetBattingStats(team, slot, STATS_BatterRecord(entry, kPlayoffRecord));
            uint8_t* entry = r.pitcher(side, slot);
            const PitcherRecord* p = r.pitcherRecord(side, slot);
            // Pitching statistics and stamina go back together or not at all; a player who lacks
            // either source keeps his old values.
            if (entry == nullptr || p == nullptr) continue;
            TEAM_SetPitchingStats(team, slot, STATS_PitcherRecord(entry, kPlayoffRecord));
            PLAYER_SetStamina(team, slot, p);
        }
    }
}

// Adds one game to a team's play-off totals; a team outside the bracket is ignored. A 5-3 win adds
// 1 to wins, 5 to runs scored, 3 to runs allowed and 1 to the game count. A tie raises only the
// runs and the game count.
void book_totals(PlayoffState* s, int32_t team, int32_t scored, int32_t allowed) {
    const int32_t k = seed_of(s, team);
    if (k < 0) return;
    PlayoffTeamTotals& t = s->totals[k];
    if (scored > allowed) add_field(t.word0, 0, 8, 1);
    if (scored < allowed) add_field(t.word0, 8, 8, 1);
    add_field(t.word0, 16, 16, scored);
    add_field(t.word1, 0, 16, allowed);
    add_field(t.word1, 16, 8, 1);
}

// Adds one game to a player's running line. The fields must match the masks in
// PLAYOFF_ClearFinalLines, which empties exactly the bits filled here.
void add_player_line(PlayoffPlayerLine& line, const GameResults& r, int32_t side, int32_t slot,
                     bool pitcher) {
    auto bat = [&](int32_t f) { return r.stat(side, slot, 1, f, 0); };
    // For anyone who is not a pitcher the pitching values are taken as 0 without asking the
    // statistics source.
    auto pitch = [&](int32_t f, uint32_t split) { return pitcher ? r.stat(side, slot, 1, f, split) : 0; };
    const int32_t p14 = pitch(14, 15), p41 = pitch(41, 9), p42 = pitch(42, 9), p43 = pitch(43, 9);
    // The star score is a weighted sum used to choose the series' best player. One each of fields
    // 2 and 5 and two of field 10 give 2 + 8 + 4 = 14. Fields 41 and 43 add a fixed bonus when
    // they are not zero, whatever their size.
    const int32_t star = 2 * bat(2) + 3 * bat(3) + 4 * bat(4) + 8 * bat(5) + 2 * bat(10) + bat(11) + bat(12) +
                         2 * p14 + (p41 != 0 ? 1 : 0) + (p43 != 0 ? 5 : 0);
    add_field(line.w[0], 0, 16, star);
    add_field(line.w[1], 0, 8, bat(1));
    add_field(line.w[1], 8, 7, bat(2) + bat(3) + bat(4) + bat(5));
    add_field(line.w[1], 15, 6, bat(5));
    add_field(line.w[1], 21, 8, bat(10));
    add_field(line.w[2], 0, 6, bat(12));
    add_field(line.w[2], 6, 7, pitch(48, 9));
    // These three counters rise by at most 1 per game, so they count games in which the value
    // occurred, not the value itself.
    add_field(line.w[2], 13, 3, p41 != 0 ? 1 : 0);
    add_field(line.w[2], 16, 3, p42 != 0 ? 1 : 0);
    add_field(line.w[2], 19, 3, p43 != 0 ? 1 : 0);
    add_field(line.w[2], 22, 7, p14);
    add_field(line.w[3], 0, 7, pitch(49, 9));
}

// The pairing of two round winners after round 0: the higher-ranked team goes first.
bool swap_pair(const PlayoffState* s, int32_t firstSeed, int32_t secondSeed) {
    // Returns true when the second seed should become team A, the side that hosts the opener.
    const int32_t first = s->seeds[firstSeed], second = s->seeds[secondSeed];
    if (s->control & PLAYOFF_CTRL_AFTER_SEASON) {
        // Whichever team appears first in the season ranking goes first. A team that is not among
        // the six division winners is never found, so it yields to one that is; with neither
        // listed the order stays.
        for (int32_t q : qualifier_order) {
            if (q == first) return false;
            if (q == second) return true;
        }
        return false;
    }
    // Outside a season the first place of each half of the bracket gives way whatever its results.
    if (firstSeed == 0 || firstSeed == 4) return true;
    const PlayoffTeamTotals& a = s->totals[firstSeed];
    const PlayoffTeamTotals& b = s->totals[secondSeed];
    const int32_t pa = win_percentage(static_cast<int32_t>(field(a.word0, 0, 8)),
                                      static_cast<int32_t>(field(a.word0, 8, 8)));
    const int32_t pb = win_percentage(static_cast<int32_t>(field(b.word0, 0, 8)),
                                      static_cast<int32_t>(field(b.word0, 8, 8)));
    // With no season ranking the play-off totals decide: win percentage first, then run
    // difference. A team at 3-0 has 10000 and stays ahead of one at 3-2 with 6000.
    if (pa != pb) return pa < pb;
    const int32_t da =
        static_cast<int32_t>(field(a.word0, 16, 16)) - static_cast<int32_t>(field(a.word1, 0, 16));
    const int32_t db =
        static_cast<int32_t>(field(b.word0, 16, 16)) - static_cast<int32_t>(field(b.word1, 0, 16));
    return da < db;
}

// Series k pairs seeds 2k and 2k + 1, and the odd seed becomes team A, which hosts the first game.
// All slots of the series get the same pairing, since later code reads the teams from its first
// slot.
void write_round_zero(PlayoffState* s) {
    for (int32_t series = 0; series < 4; ++series) {
        const int32_t b = s->seeds[2 * series], a = s->seeds[2 * series + 1];
        for (int32_t g = 0; g < preset().games[0]; ++g) {
            uint32_t& word = s->games[preset().firstSlot[0] + series * preset().games[0] + g].word0;
            set_teams(word, a, b);
            // The flags are cleared before the new ones go in, so a bracket written over an older
            // one starts with no game marked as played.
            word &= ~(PLAYOFF_GAME_CPU | PLAYOFF_GAME_PLAYED | PLAYOFF_GAME_SERIES);
            word |= cpu_only_bit(s, a, b) | (series < 2 ? PLAYOFF_GAME_SERIES : 0);
        }
    }
}

void add_final_lines(uint8_t* record, const GameResults& r) {
    PlayoffState* s = PLAYOFF_State(record);
    // The flag makes a second call for the same match do nothing; otherwise the player lines would
    // count that match twice.
    if (s->control & PLAYOFF_CTRL_LINES_ADDED) return;
    s->control |= PLAYOFF_CTRL_LINES_ADDED;
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t team = r.teams[side];
        const int32_t k = seed_of(s, team);
        if (k < 0) continue;
        for (int32_t slot = 0; slot < LEAGUE_ROSTER; ++slot) {
            if (PLAYER_GetIdAt(team, slot) < 0) continue;
            PlayerRecord player;
            TEAM_GetPlayerRecord(team, slot, &player);
            add_player_line(s->lines[k][slot], r, side, slot,
                            PLAYER_GetRecordField(&player, 10) == kPitcherCode);
        }
    }
}

// Books a finished match into the slot that PLAYOFF_PrepareGameDay selected. It must run once per
// match, because rotation, team totals and player lines all accumulate.
void record_game(uint8_t* record, const GameResults& r) {
    PlayoffState* s = PLAYOFF_State(record);
    const int32_t homeTeam = r.teams[0], awayTeam = r.teams[1];
    // Outside challenge mode both teams move on to their next starter.
    if (SETTINGS_Get()->statMode != kChallengeMode) {
        TEAM_AdvanceRotation(homeTeam);
        TEAM_AdvanceRotation(awayTeam);
    }
    store_match_stats(r);

    // The slot comes from the record, so it is limited to the table before it is used as an index.
    const int32_t slot = std::clamp<int32_t>(s->currentSlot, 0, PLAYOFF_SLOTS - 1);
    PlayoffGame& game = s->games[slot];
    const int32_t round = round_of(s);
    // The results are ordered home and visitors while the record is ordered team A and team B; the
    // host flag tells which result side is team A.
    const int32_t sideA = PLAYOFF_GameHostFlag(round, slot) == 0 ? 0 : 1, sideB = 1 - sideA;
    const int32_t teamA = r.teams[sideA], teamB = r.teams[sideB];
    s->lastTeamA = static_cast<int8_t>(teamA);
    s->lastTeamB = static_cast<int8_t>(teamB);
    for (int32_t n = 0; n < 3; ++n) {
        // Totals are interleaved with team B first: runs B, runs A, hits B, hits A, errors B,
        // errors A.
        game.totals[2 * n] = static_cast<uint32_t>(r.totals[sideB][n]);
        game.totals[2 * n + 1] = static_cast<uint32_t>(r.totals[sideA][n]);
    }
    for (int32_t inning = 0; inning < 25; ++inning) {
        game.inningsB[inning] = static_cast<uint32_t>(r.innings[sideB][inning]);
        game.inningsA[inning] = static_cast<uint32_t>(r.innings[sideA][inning]);
    }
    store_pitchers(game, r);
    // The slot word has 7 bits per score. Without the limit 130 runs would be stored as 2 and
    // could turn the winner around; the totals above keep the full number.
    const int32_t runsA = std::min(r.totals[sideA][0], 127), runsB = std::min(r.totals[sideB][0], 127);
    game.word0 |= PLAYOFF_GAME_PLAYED;
    set_field(game.word0, 15, 7, static_cast<uint32_t>(runsA));
    set_field(game.word0, 22, 7, static_cast<uint32_t>(runsB));

    // The new match has not been added to the player lines, so the flag is lifted before the final
    // adds it. In earlier rounds it stays clear, and PLAYOFF_AddFinalLines can still add the
    // match.
    s->control &= ~PLAYOFF_CTRL_LINES_ADDED;
    if (round == 2) add_final_lines(record, r);
    book_totals(s, teamA, runsA, runsB);
    book_totals(s, teamB, runsB, runsA);
    // Stored last, when the slot, the totals and the lines are complete.
    LEAGUE_StoreSettings();
}

// The game day of a slot, and its home side: team A unless the series' pattern sends it away.
void prepare_game_day(uint8_t* record, uint32_t gameWord, int32_t slot, int32_t* home, int32_t* visitors) {
    // Preparing the day changes the record, not the game word, so the teams can still be read from
    // the word passed in.
    PLAYOFF_PrepareGameDay(record, slot);
    const int32_t a = PLAYOFF_GameTeamA(gameWord), b = PLAYOFF_GameTeamB(gameWord);
    const bool teamAHome = PLAYOFF_GameHostFlag(round_of(PLAYOFF_State(record)), slot) == 0;
    *home = teamAHome ? a : b;
    *visitors = teamAHome ? b : a;
}

}  // namespace

int32_t PLAYOFF_GameTeamA(uint32_t word) { return static_cast<int32_t>(field(word, 0, 6)); }
int32_t PLAYOFF_GameTeamB(uint32_t word) { return static_cast<int32_t>(field(word, 6, 6)); }
int32_t PLAYOFF_GameRunsA(uint32_t word) { return static_cast<int32_t>(field(word, 15, 7)); }
int32_t PLAYOFF_GameRunsB(uint32_t word) { return static_cast<int32_t>(field(word, 22, 7)); }

// The stored value without the limit round_of applies. The control word holds the day in bits 3 to
// 10, the round in 11 and 12, the game number in 13 to 16, the preset in 17 to 19 and the innings
// index in 23 to 26.
int32_t PLAYOFF_Round(const uint8_t* record) {
    return static_cast<int32_t>(field(PLAYOFF_State(record)->control, 11, 2));
}
int32_t PLAYOFF_Day(const uint8_t* record) {
    return static_cast<int32_t>(field(PLAYOFF_State(record)->control, 3, 8));
}
int32_t PLAYOFF_Preset(const uint8_t* record) {
    return static_cast<int32_t>(field(PLAYOFF_State(record)->control, 17, 3));
}
int32_t PLAYOFF_InningsIndex(const uint8_t* record) {
    return static_cast<int32_t>(field(PLAYOFF_State(record)->control, 23, 4));
}
int32_t PLAYOFF_GameNumberField(const uint8_t* record) {
    return static_cast<int32_t>(field(PLAYOFF_State(record)->control, 13, 4));
}

// Points into the league block itself, so writing the bracket overwrites the season stored there.
uint8_t* PLAYOFF_Record() {
    return reinterpret_cast<uint8_t*>(LEAGUE_GetBlock()) + offsetof(LeagueBlock, season);
}
PlayoffState* PLAYOFF_State(uint8_t* record) { return reinterpret_cast<PlayoffState*>(record); }
const PlayoffState* PLAYOFF_State(const uint8_t* record) {
    return reinterpret_cast<const PlayoffState*>(record);
}

// Gives the game's index within its series, from 0. In the last preset slot 29 lies in round 1,
// which starts at 20, and (29 - 20) % 7 = 2 makes it the third game of the second series. Negative
// slots give 0.
int32_t PLAYOFF_GameNumberOfSlot(int32_t presetIndex, int32_t slot) {
    const SeriesLengthPreset& p = PLAYOFF_Presets[std::clamp(presetIndex, 0, 3)];
    int32_t round = 0;
    while (round < 2 && slot >= p.firstSlot[round + 1]) ++round;
    return std::max(slot - p.firstSlot[round], 0) % p.games[round];
}

// 0 means team A is at home and 1 that it is away. In seven games team A hosts indexes 0, 1, 5 and
// 6. Single games and indexes outside the series give 0.
int32_t PLAYOFF_HomePattern(int32_t gamesInSeries, int32_t gameNumber) {
    static constexpr uint8_t kThree[3] = {0, 1, 0};
    static constexpr uint8_t kFive[5] = {0, 0, 1, 1, 0};
    static constexpr uint8_t kSeven[7] = {0, 0, 1, 1, 1, 0, 0};
    if (gameNumber < 0) return 0;
    if (gamesInSeries == 3 && gameNumber < 3) return kThree[gameNumber];
    if (gamesInSeries == 5 && gameNumber < 5) return kFive[gameNumber];
    if (gamesInSeries == 7 && gameNumber < 7) return kSeven[gameNumber];
    return 0;
}

// Checks a loaded record before it is used: the preset, round, innings index, slot, seeds and
// teams later serve as indexes or table keys. Returns 1 when all are in range and changes nothing
// in the buffer.
int PLAYOFF_CheckState(const uint8_t* record, size_t size) {
    if (record == nullptr || size < PLAYOFF_RECORD_SIZE) return 0;
    // Copied: a loader's buffer need not be aligned.
    PlayoffState copy;
    std::memcpy(&copy, record, sizeof copy);
    const PlayoffState* s = &copy;
    if (field(s->control, 17, 3) > 3 || field(s->control, 11, 2) > 2 || field(s->control, 23, 4) > 4)
        return 0;
    if (s->currentSlot < 0 || s->currentSlot >= PLAYOFF_SLOTS) return 0;
    // -1 is accepted because it marks a seed that has not been filled.
    for (int8_t seed : s->seeds)
        if (seed < -1 || seed >= PLAYOFF_TEAMS) return 0;
    auto valid_team = [](int32_t t) { return t < PLAYOFF_TEAMS || t == PLAYOFF_UNKNOWN_TEAM; };
    for (const PlayoffGame& g : s->games)
        if (!valid_team(PLAYOFF_GameTeamA(g.word0)) || !valid_team(PLAYOFF_GameTeamB(g.word0))) return 0;
    return 1;
}

// Brings the settings and current_preset into line with the record. Game errors are also switched
// off for the play-offs, whatever the setting was.
void PLAYOFF_ApplySeriesLengths(uint8_t* record) {
    PlayoffState* s = PLAYOFF_State(record);
    GameSettings* settings = SETTINGS_Get();
    settings->innings = static_cast<uint8_t>(field(s->control, 23, 4));
    current_preset = std::min<int32_t>(static_cast<int32_t>(field(s->control, 17, 3)), 3);
    settings->errorsOption = 0;
}

void PLAYOFF_ClearFinalLines(uint8_t* record) {
    PlayoffState* s = PLAYOFF_State(record);
    for (auto& seed : s->lines)
        for (PlayoffPlayerLine& line : seed) {
            // The masks keep the bits that add_player_line does not use: its counters fill the low
            // 29 bits of words 1 and 2 and the low 7 of word 3.
            line.w[0] = 0;
            line.w[1] &= 0xE0000000u;
            line.w[2] &= 0xE0000000u;
            line.w[3] &= ~0x7Fu;
        }
    // The flag is set so that the match already recorded cannot be added to the emptied lines;
    // recording the next game lifts it.
    s->control |= PLAYOFF_CTRL_LINES_ADDED;
}

void PLAYOFF_ResetSeasonRecord(uint8_t* record) {
    std::memset(record, 0, PLAYOFF_RECORD_SIZE);
    PlayoffState* s = PLAYOFF_State(record);
    // All bits set reads as -1 in these signed bytes: no team in a seed, and no decision yet on
    // who controls a team.
    std::memset(s->seeds, 0xFF, sizeof s->seeds);
    std::memset(s->userFlags, 0xFF, sizeof s->userFlags);
    // Within the fields read here this gives round 0, preset 3 and innings index 4.
    s->control = 0x3A060000u;
    // After the clearing above each slot would name team 0 on both sides, so the pairings are
    // explicitly marked as unknown.
    for (PlayoffGame& g : s->games) set_teams(g.word0, PLAYOFF_UNKNOWN_TEAM, PLAYOFF_UNKNOWN_TEAM);
    PLAYOFF_ApplySeriesLengths(record);
    // The lines are already empty: the lines-added bit stays clear for the first game.
}

// Ranks two teams from the season standings; a negative result puts a first. Each test counts only
// when the ones before it are level, so the order of the steps is the tie-break rule. It needs the
// season data and cannot be used once the bracket has replaced it.
int32_t PLAYOFF_CompareTeams(int32_t a, int32_t b, int divisionStep) {
    const Standing sa = standing(a), sb = standing(b);
    if (int32_t d = prefer_larger(win_percentage(sa.wins, sa.losses), win_percentage(sb.wins, sb.losses)))
        return d;
    // Positions are negated so that the smaller one, nearer the head of the user list, wins. This
    // comes before head-to-head results, so a listed team beats an unlisted one with the same
    // percentage.
    if (int32_t d = prefer_larger(-user_list_position(a), -user_list_position(b))) return d;
    int32_t winsA, winsB;
    SEASONSCR_HeadToHead(a, b, &winsA, &winsB);
    if (int32_t d = prefer_larger(winsA, winsB)) return d;
    // FindQualifiers turns this step off for the runners-up, who come from different divisions.
    if (divisionStep)
        if (int32_t d = prefer_larger(division_wins(a), division_wins(b))) return d;
    if (int32_t d = prefer_larger(sa.scored - sa.allowed, sb.scored - sb.allowed)) return d;
    if (int32_t d = prefer_larger(sa.scored, sb.scored)) return d;
    const int32_t names =
        std::strcmp(LANG_FrontEndTexts[LANG_TeamTextId8(a)], LANG_FrontEndTexts[LANG_TeamTextId8(b)]);
    return names > 0 ? -1 : (names < 0 ? 1 : 0);
}

// Fills q with the three division winners of league 0 in ranking order, those of league 1 at 3 to
// 5, and the best runner-up of each league at 6 and 7.
void PLAYOFF_FindQualifiers(int32_t q[8]) {
    for (int32_t league = 0; league < 2; ++league) {
        int32_t winners[3], runnersUp[3];
        for (int32_t d = 0; d < 3; ++d) {
            const int32_t division = 3 * league + d;
            // Six entries hold the largest division, teams 19 to 24.
            int32_t teams[6];
            const int32_t n = kDivisionEnd[division] - kDivisionFirst[division];
            for (int32_t k = 0; k < n; ++k) teams[k] = kDivisionFirst[division] + k;
            sort_teams(teams, n, 1);
            winners[d] = teams[0];
            runnersUp[d] = teams[1];
        }
        sort_teams(winners, 3, 1);
        sort_teams(runnersUp, 3, 0);
        for (int32_t k = 0; k < 3; ++k) q[3 * league + k] = winners[k];
        q[6 + league] = runnersUp[0];
    }
}

// Everything needed from the season is copied out before the record is reset, because the bracket
// takes over the season's memory. Moving any of these reads below the reset would read cleared
// data.
void PLAYOFF_StartFromSeason() {
    int32_t q[8];
    PLAYOFF_FindQualifiers(q);
    std::copy(q, q + 6, qualifier_order);
    const uint8_t* season = LEAGUE_GetSeasonRecord();
    const uint32_t options = SEASON_RecordWord(SEASON_OPTIONS);
    const int32_t innings = static_cast<int32_t>(field(options, 13, 4));
    const uint32_t seriesPreset = std::min<uint32_t>(field(options, 19, 3), 3);
    int8_t users[PLAYOFF_TEAMS];
    std::memcpy(users, season + SEASON_USER_TEAMS, sizeof users);

    uint8_t* record = PLAYOFF_Record();
    PLAYOFF_ResetSeasonRecord(record);
    PlayoffState* s = PLAYOFF_State(record);
    set_field(s->control, 17, 3, seriesPreset);
    s->control |= PLAYOFF_CTRL_AFTER_SEASON;
    // Converts a number of innings to its index, where innings = index x 2 + 1: 5 innings become
    // 2. Any other number counts as 9, index 4.
    const int32_t inningsIndex = innings == 1   ? 0
                                 : innings == 3 ? 1
                                 : innings == 5 ? 2
                                 : innings == 7 ? 3
                                                : 4;
    set_field(s->control, 23, 4, static_cast<uint32_t>(inningsIndex));
    // Must follow both fields and precede write_round_zero, which spaces the series by the active
    // preset.
    PLAYOFF_ApplySeriesLengths(record);

    // The reset left -1 in the flags; here the controlling side is known for all teams, so the
    // rest become 0.
    std::memset(s->userFlags, 0, sizeof s->userFlags);
    for (int8_t team : users)
        if (team >= 0 && team < PLAYOFF_TEAMS) s->userFlags[team] = 1;
    for (int32_t league = 0; league < 2; ++league) {
        const int32_t best = q[3 * league], second = q[3 * league + 1], third = q[3 * league + 2];
        const int32_t wild = q[6 + league];
        // The wild card normally meets the best winner, but not one from its own division. With
        // best 5, second 0, third 10 and wild card 6, teams 5 and 6 share division 1, so the seeds
        // are 6, 0, 10, 5: team 0 meets 6 and team 5 meets 10.
        const bool sameDivision = division_of(wild) == division_of(best);
        const int32_t order[4] = {wild, sameDivision ? second : best, third, sameDivision ? best : second};
        for (int32_t k = 0; k < 4; ++k) s->seeds[4 * league + k] = static_cast<int8_t>(order[k]);
    }
    write_round_zero(s);
    LeagueBlock* db = LEAGUE_GetBlock();
    // The play-offs keep statistics of their own, so the batting and pitching tables start again
    // from zero.
    std::memset(db->batting, 0, sizeof db->batting);
    std::memset(db->pitching, 0, sizeof db->pitching);
}

// Builds round 0 from teams placed by hand. Flags change only for teams that are placed, and any
// nonzero choice is stored as 1, the value user_flag callers look for.
void PLAYOFF_CommitPositions(uint8_t* record, const int8_t teams[PLAYOFF_SEEDS],
                             const int8_t user[PLAYOFF_SEEDS]) {
    PLAYOFF_ApplySeriesLengths(record);
    PlayoffState* s = PLAYOFF_State(record);
    for (int32_t k = 0; k < PLAYOFF_SEEDS; ++k) {
        s->seeds[k] = teams[k];
        if (teams[k] >= 0 && teams[k] < PLAYOFF_TEAMS) s->userFlags[teams[k]] = user[k] ? 1 : 0;
    }
    // All rounds are emptied first, since a different preset moves the slot boundaries and an old
    // pairing could otherwise remain in a slot that now belongs to another series.
    for (PlayoffGame& g : s->games) set_teams(g.word0, PLAYOFF_UNKNOWN_TEAM, PLAYOFF_UNKNOWN_TEAM);
    write_round_zero(s);
}

// Makes a slot the current game. It must come before recording, which books into currentSlot, and
// the slot must belong to the current round, because the day and the clinch bits are worked out
// from that round.
void PLAYOFF_PrepareGameDay(uint8_t* record, int32_t slot) {
    PlayoffState* s = PLAYOFF_State(record);
    s->currentSlot = static_cast<int8_t>(slot);
    const int32_t gameNumber = PLAYOFF_GameNumberOfSlot(current_preset, slot);
    set_field(s->control, 13, 4, static_cast<uint32_t>(gameNumber));
    set_clinch_bits(s, slot);
    set_field(s->control, 3, 8, static_cast<uint32_t>(day_number(round_of(s), gameNumber)));
}

void PLAYOFF_SetupPlayedGame(uint8_t* record, uint32_t gameWord, int32_t slot) {
    int32_t home, visitors;
    prepare_game_day(record, gameWord, slot, &home, &visitors);
    const PlayoffState* s = PLAYOFF_State(record);
    FE_SetMatchStadium(home);
    SETUP_PrepareMatch(home, visitors, -1, -1);
    // All pads are released first, so none keeps the side it had in an earlier match.
    for (int32_t pad = 0; pad <= 5; ++pad) FE_SetPadSide(pad, kNoSide);
    if (!JOYCFG_IsSlotAvailable(1)) return;
    // Only pad 1 is given a side. If both teams belong to users it takes the home team.
    if (user_flag(s, home) == 1) {
        FE_SetPadSide(1, 0);
    } else if (user_flag(s, visitors) == 1) {
        FE_SetPadSide(1, 1);
    }
}

void PLAYOFF_SetupSimGame(uint8_t* record, uint32_t gameWord, int32_t slot) {
    int32_t home, visitors;
    prepare_game_day(record, gameWord, slot, &home, &visitors);
    // Clears the previous simulation's scores and statistics, so that game has to be recorded
    // before this call.
    std::memset(&SIM_Block, 0, sizeof SIM_Block);
    SETUP_PrepareSimMatch(home, visitors, -1, -1);
    FE_SetMatchStadium(home);
}

void PLAYOFF_AddFinalLines(uint8_t* record) { add_final_lines(record, played_results()); }

void PLAYOFF_RecordPlayedGame(uint8_t* record) { record_game(record, played_results()); }

void PLAYOFF_RecordSimGame(uint8_t* record) { record_game(record, simulated_results()); }

// Counts the wins so far for each team, in the order of the slot words. Slots without a score are
// skipped, which lets it be called in the middle of a series.
void PLAYOFF_CountSeriesWins(int32_t* winsA, int32_t* winsB, const uint8_t* record, int32_t round,
                             int32_t series) {
    *winsA = *winsB = 0;
    round = std::clamp(round, 0, 2);
    const PlayoffState* s = PLAYOFF_State(record);
    const int32_t games = preset().games[round];
    const int32_t first = preset().firstSlot[round] + series * games;
    for (int32_t g = 0; g < games; ++g) {
        // The round is limited but the series number is not, so each slot is checked against the
        // table.
        if (first + g < 0 || first + g >= PLAYOFF_SLOTS) continue;
        const uint32_t word = s->games[first + g].word0;
        if (!played_with_score(word)) continue;
        if (PLAYOFF_GameRunsA(word) > PLAYOFF_GameRunsB(word)) {
            ++*winsA;
        } else {
            ++*winsB;
        }
    }
}

// The slot's game number is worked out with the active preset, so the round passed in should be
// the one the slot lies in.
int32_t PLAYOFF_GameHostFlag(int32_t round, int32_t slot) {
    return PLAYOFF_HomePattern(preset().games[std::clamp(round, 0, 2)],
                               PLAYOFF_GameNumberOfSlot(current_preset, slot));
}

// Pairs the winners of the current round into the next round's slots. It leaves the round number
// alone, so it must run before that number is raised.
void PLAYOFF_SeedNextRound(uint8_t* record) {
    PlayoffState* s = PLAYOFF_State(record);
    const int32_t round = round_of(s);
    if (round >= 2) return;
    const int32_t games = preset().games[round];
    int32_t winners[4];
    for (int32_t series = 0; series < preset().series[round]; ++series) {
        // The teams are the same in all slots of a series, so the first slot is enough to name
        // both.
        const uint32_t word = s->games[preset().firstSlot[round] + series * games].word0;
        const int32_t team = series_won_by_a(s, preset().firstSlot[round] + series * games, games)
                                 ? PLAYOFF_GameTeamA(word)
                                 : PLAYOFF_GameTeamB(word);
        // Winners are kept as seeds, not teams, because swap_pair needs the bracket position and
        // the totals stored under it.
        winners[series] = seed_of(s, team);
    }
    for (int32_t j = 0; j < preset().series[round + 1]; ++j) {
        int32_t first = winners[2 * j], second = winners[2 * j + 1];
        if (first < 0 || second < 0) continue;
        // Only round 0's winners are reordered; in the final the winner of the first series stays
        // team A.
        if (round == 0 && swap_pair(s, first, second)) std::swap(first, second);
        const int32_t a = s->seeds[first], b = s->seeds[second];
        for (int32_t g = 0; g < preset().games[round + 1]; ++g) {
            uint32_t& word =
                s->games[preset().firstSlot[round + 1] + j * preset().games[round + 1] + g].word0;
            set_teams(word, a, b);
            word &= ~(PLAYOFF_GAME_CPU | PLAYOFF_GAME_SERIES);
            word |= cpu_only_bit(s, a, b) | ((j & 1) ? PLAYOFF_GAME_SERIES : 0);
        }
    }
    // The season ranking has served its purpose once the final is paired.
    if (round == 1) s->control &= ~PLAYOFF_CTRL_AFTER_SEASON;
}

// Closes the current round if it is finished. Returns 0 while a decided pairing is still unplayed,
// 1 after moving to the next round and 2 when the final has given a champion.
int32_t PLAYOFF_AdvanceRound() {
    uint8_t* record = PLAYOFF_Record();
    PlayoffState* s = PLAYOFF_State(record);
    PLAYOFF_ApplySeriesLengths(record);
    const int32_t round = round_of(s);
    const int32_t first = preset().firstSlot[round];
    for (int32_t slot = first; slot < first + round_slots(round); ++slot) {
        const uint32_t word = s->games[slot].word0;
        if (!(word & PLAYOFF_GAME_PLAYED) && known(word)) return 0;
    }
    if (round < 2) {
        // The order matters: pairing reads the old round number, and the player lines are emptied
        // last so that they cover the new round alone.
        PLAYOFF_SeedNextRound(record);
        set_field(s->control, 11, 2, static_cast<uint32_t>(round + 1));
        PLAYOFF_ClearFinalLines(record);
        return 1;
    }
    const uint32_t firstWord = s->games[first].word0;
    s->champion =
        static_cast<int8_t>(series_won_by_a(s, first, preset().games[2]) ? PLAYOFF_GameTeamA(firstWord)
                                                                         : PLAYOFF_GameTeamB(firstWord));
    // The final's slots share one pairing and hence the same flag, so the last one can speak for
    // the series.
    s->cpuOnlyFinal = (s->games[first + preset().games[2] - 1].word0 & PLAYOFF_GAME_CPU) ? 1 : 0;
    return 2;
}

// Searches game by game across all series, so the lowest game number still open anywhere in the
// round is found. If series 0 has played two games and series 1 one, the result is index 1.
// Returns 0 with n set to 0 when nothing is open.
int32_t PLAYOFF_CurrentGameNumber(int32_t* n) {
    const PlayoffState* s = PLAYOFF_State(PLAYOFF_Record());
    const int32_t round = round_of(s);
    for (int32_t g = 0; g < preset().games[round]; ++g)
        for (int32_t series = 0; series < preset().series[round]; ++series) {
            const uint32_t word =
                s->games[preset().firstSlot[round] + series * preset().games[round] + g].word0;
            if (!(word & PLAYOFF_GAME_PLAYED) && PLAYOFF_GameTeamA(word) != PLAYOFF_UNKNOWN_TEAM) {
                *n = g;
                return 1;
            }
        }
    *n = 0;
    return 0;
}

// True when game n has been played in each series of the round. A number outside the series length
// counts as done.
int32_t PLAYOFF_IsGameRowDone(int32_t n) {
    const PlayoffState* s = PLAYOFF_State(PLAYOFF_Record());
    const int32_t round = round_of(s);
    if (n < 0 || n >= preset().games[round]) return 1;
    for (int32_t series = 0; series < preset().series[round]; ++series)
        if (!(s->games[preset().firstSlot[round] + series * preset().games[round] + n].word0 &
              PLAYOFF_GAME_PLAYED))
            return 0;
    return 1;
}

// Series are numbered through the whole bracket: 0 to 3, then 4 and 5, then 6 for the final.
int32_t PLAYOFF_FirstSeriesIndex() {
    static constexpr int32_t kFirst[3] = {0, 4, 6};
    return kFirst[round_of(PLAYOFF_State(PLAYOFF_Record()))];
}

// Takes the bracket-wide series number. In the last preset series 5 of round 1 starts at 20 + (5 -
// 4) x 7 = 27.
int32_t PLAYOFF_FirstSlotOfSeries(int32_t round, int32_t seriesIndex) {
    static constexpr int32_t kFirst[3] = {0, 4, 6};
    round = std::clamp(round, 0, 2);
    return preset().firstSlot[round] + (seriesIndex - kFirst[round]) * preset().games[round];
}

int32_t PLAYOFF_IsUserTeam(int32_t team) { return user_flag(PLAYOFF_State(PLAYOFF_Record()), team); }

// Finds the champion's player with the highest star score. Both results stay -1 if the champion
// did not take part in the last recorded game or has no seed.
void PLAYOFF_FinalSeriesStar(int32_t* seed, int32_t* slot) {
    const PlayoffState* s = PLAYOFF_State(PLAYOFF_Record());
    *seed = *slot = -1;
    const int32_t champion = s->champion;
    if (champion != s->lastTeamA && champion != s->lastTeamB) return;
    const int32_t k = seed_of(s, champion);
    if (k < 0) return;
    *seed = k;
    uint32_t best = 0;
    for (int32_t n = 0; n < LEAGUE_ROSTER; ++n) {
        const uint32_t star = field(s->lines[k][n].w[0], 0, 16);
        // The first roster slot is taken whatever its score, so there is a result even if all
        // scores are 0; on equal scores the lower slot stays.
        if (*slot < 0 || star > best) {
            best = star;
            *slot = n;
        }
    }
}
