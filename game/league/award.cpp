/*
 * Scores a season's batters and pitchers for the awards and finds the best of a league. Stepped
 * point curves turn single statistics into points, and the two score functions add them up after
 * checking that the player took part enough. find_best runs either score over the league's
 * rosters.
 */
#include <cstdint>

#include "game/league/league.h"
#include "game/league/season.h"
#include "game/league/stats.h"

namespace {

constexpr uint32_t kBatting = 0, kPitching = 9, kAgainst = 15;
constexpr int32_t kPitcherPosition = 1;

const uint8_t* rec() { return LEAGUE_GetSeasonRecord(); }
int32_t games_per_team() { return rec()[SEASON_CALENDAR + 1]; }
int32_t innings_field() { return static_cast<int32_t>((SEASON_RecordWord(SEASON_OPTIONS) >> 13) & 0xF); }

// The rate grows with the total: 99 gives 99, 120 gives 130 and 140 gives 161. Integer division
// drops the half points.
int32_t rbi_points(int32_t r) {
    if (r < 100) return r;
    if (r < 140) return (r - 99) * 3 / 2 + 99;
    return 2 * r - 119;
}
// Nothing counts up to 30. After that 40 gives 10, 45 gives 17, 60 gives 45 and 61 gives 50.
int32_t home_run_points(int32_t h) {
    if (h < 31) return 0;
    if (h <= 40) return h - 30;
    if (h <= 50) return (h - 40) * 3 / 2 + 10;
    if (h <= 60) return 2 * h - 75;
    return (h - 51) * 5;
}
int32_t average_points(int32_t avg) {
    if (avg <= 250) return 0;
    if (avg <= 300) return avg - 250;
    if (avg <= 325) return (3 * avg - 900) / 2 + 50;
    return 2 * avg - 562;
}
// The twentieth win is a jump: 19 gives 21 points, 20 gives 31, and each further win adds 10.
int32_t win_points(int32_t w) {
    if (w <= 15) return w;
    if (w <= 19) return (w - 15) * 3 / 2 + 15;
    return 10 * w - 169;
}
int32_t strikeout_points(int32_t k) {
    if (k <= 150) return k;
    if (k <= 200) return (k - 150) * 3 / 2 + 150;
    if (k <= 250) return 2 * k - 175;
    if (k <= 300) return 3 * k - 425;
    return (k - 205) * 5;
}
int32_t save_points(int32_t v) {
    if (v <= 20) return v;
    if (v <= 30) return (v - 21) * 3 / 2 + 20;
    if (v <= 40) return 2 * v - 27;
    return (v - 29) * 5;
}
int32_t run_points(int32_t earnedRuns, int32_t outs) {
    // Turns a ratio in 65536ths into hundredths, in 64 bits so that the product cannot overflow.
    // Lower is better: 199 gives 1510, 200 gives 500, and 500 or more gives nothing.
    const int64_t q = static_cast<int64_t>(STATS_FormatRatio(earnedRuns, outs, nullptr)) * 100 / 65536;
    if (q <= 199) return static_cast<int32_t>((350 - q) * 10);
    if (q <= 300) return static_cast<int32_t>(1100 - 3 * q);
    if (q <= 499) return static_cast<int32_t>(500 - q);
    return 0;
}

int32_t minimum_at_bats() {
    const int32_t n = innings_field();
    // The factor is in tenths of an at-bat per game: with nine innings, 162 games ask for 502.
    const int32_t f = n == 9 ? 31 : (n == 1 || n == 3) ? 10 : 20;
    return games_per_team() * f / 10;
}

using Score = int32_t (*)(int32_t slot, int32_t team);

void find_best(int32_t league, int32_t* bestTeam, int32_t* bestSlot, Score score) {
    *bestTeam = 0;
    *bestSlot = 0;
    // An unknown league keeps team 0 and slot 0, the same result as a league with no players.
    if (league != 0 && league != 1) return;
    // Lies below the -1 of an unqualified player, so a league where nobody qualifies still yields
    // its first player.
    int32_t best = -10000;
    for (int32_t team = league == 0 ? 0 : 14; team < (league == 0 ? 14 : 30); ++team)
        for (int32_t slot = 0; slot < LEAGUE_ROSTER; ++slot) {
            if (PLAYER_GetIdAt(team, slot) < 0) continue;
            const int32_t s = score(slot, team);
            // Strictly greater, so a tie stays with the lower team and then the lower slot.
            if (s > best) {
                best = s;
                *bestTeam = team;
                *bestSlot = slot;
            }
        }
}

}  // namespace

int32_t SEASON_BatterAwardScore(int32_t slot, int32_t team) {
    BattingStats b;
    TEAM_GetBattingStats(team, slot, &b, 0);
    const int32_t atBats = STATS_GetBattingField(&b, 1, kBatting);
    // Leaves before the average is formed, so too few at-bats score -1 whatever the other figures
    // are.
    if (atBats < minimum_at_bats()) return -1;
    const int32_t avg = STATS_FormatAverage(STATS_GetBattingField(&b, 17, kBatting), atBats, nullptr);
    return average_points(avg) + STATS_GetBattingField(&b, 11, kBatting) +
           STATS_GetBattingField(&b, 12, kBatting) + home_run_points(STATS_GetBattingField(&b, 5, kBatting)) +
           rbi_points(STATS_GetBattingField(&b, 10, kBatting));
}

int32_t SEASON_PitcherAwardScore(int32_t slot, int32_t team) {
    PlayerRecord r;
    TEAM_GetPlayerRecord(team, slot, &r);
    if (PLAYER_GetIdAt(team, slot) < 0 || PLAYER_GetRecordField(&r, 10) != kPitcherPosition) return -1;
    const int32_t n = innings_field() ? innings_field() : 9;
    PitchingStats p;
    TEAM_GetPitchingStats(team, slot, &p, 0);
    const int32_t outs = STATS_GetPitchingField(&p, 48, kPitching);
    // Scales the outs to the game length in use and asks for one unit per scheduled game. With
    // nine innings 486 outs give 162, just enough for 162 games.
    if (outs * 9 / (3 * n) < games_per_team()) return -1;
    const int32_t wins = STATS_GetPitchingField(&p, 41, kPitching);
    const int32_t losses = STATS_GetPitchingField(&p, 42, kPitching);
    // Winning share in thousandths, so 20 wins and 5 losses add 800; a pitcher with no decision
    // adds 0 and avoids a division by zero.
    const int32_t winning = wins + losses ? wins * 1000 / (wins + losses) : 0;
    return run_points(STATS_GetPitchingField(&p, 49, kPitching), outs) +
           STATS_GetPitchingField(&p, 47, kPitching) + STATS_GetPitchingField(&p, 46, kPitching) +
           save_points(STATS_GetPitchingField(&p, 43, kPitching)) + winning + outs / 3 +
           strikeout_points(STATS_GetPitchingField(&p, 14, kAgainst)) + win_points(wins);
}

void SEASON_FindBestBatter(int32_t league, int32_t* team, int32_t* slot) {
    find_best(league, team, slot, SEASON_BatterAwardScore);
}

void SEASON_FindBestPitcher(int32_t league, int32_t* team, int32_t* slot) {
    find_best(league, team, slot, SEASON_PitcherAwardScore);
}
