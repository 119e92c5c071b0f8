/*
 * Unlocks the items that depend on a final score, a championship or season statistics.
 * REWARD_CheckMatchResult judges the score for each side played by a person and then runs
 * REWARD_CheckSeasonRecords, while titles and season leaders have entry points of their own. The
 * record checks walk the rosters of the users' teams only. The two Find functions search all teams
 * of a league or of both, and REWARD_CheckSeasonLeaders then asks whether the winner is a user's
 * team.
 */
#include <cstdio>

#include "game/league/difficulty.h"
#include "game/league/league.h"
#include "game/league/matchside.h"
#include "game/league/reward.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/league/stats.h"
#include "tolm/cmn/print.h"

namespace {

constexpr uint32_t kBatting = 0, kPitching = 9, kAgainst = 15;
constexpr int32_t kLeagueTeams = 30;

const uint8_t* rec() { return LEAGUE_GetSeasonRecord(); }
bool season_mode() { return SETTINGS_block.statMode == 1; }
bool user_team(int32_t team) { return SEASON_IsUserTeam(rec(), team) != 0; }
// Each team has eight bytes in the standings, so n must stay within 0 to 7.
int32_t standing_byte(int32_t team, int32_t n) { return rec()[SEASON_STANDINGS + 8 * team + n]; }
bool completed_season(int32_t team) { return standing_byte(team, 6) == rec()[SEASON_CALENDAR + 1]; }

int32_t batting(int32_t team, int32_t slot, int32_t field) {
    BattingStats b;
    TEAM_GetBattingStats(team, slot, &b, 0);
    return STATS_GetBattingField(&b, field, kBatting);
}
int32_t pitching(int32_t team, int32_t slot, int32_t field, uint32_t split) {
    PitchingStats p;
    TEAM_GetPitchingStats(team, slot, &p, 0);
    return STATS_GetPitchingField(&p, field, split);
}

// A slot with a negative player id is passed over before f runs, so f can read statistics without
// testing for an empty slot.
template <typename F>
bool any_player_of(int32_t team, F f) {
    for (int32_t slot = 0; slot < LEAGUE_ROSTER; ++slot)
        if (PLAYER_GetIdAt(team, slot) >= 0 && f(slot)) return true;
    return false;
}

// Each distinct team of the season's user list.
template <typename F>
bool any_user_team(F f) {
    for (int32_t team = 0; team < kLeagueTeams; ++team)
        if (user_team(team) && f(team)) return true;
    return false;
}

// The factor k is in tenths of an at-bat per game. With nine innings, 162 games give 162 * 24 / 10
// = 388, rounded down; callers ask for more than this, so 389 qualifies.
int32_t qualifying_at_bats(int32_t team) {
    const int32_t innings = static_cast<int32_t>((SEASON_RecordWord(SEASON_OPTIONS) >> 13) & 0xF);
    const int32_t k = innings == 9 ? 24 : (innings == 1 || innings == 3) ? 9 : 19;
    return (standing_byte(team, 0) + standing_byte(team, 1)) * k / 10;
}

// The average is scaled by 65536: 200 hits in 500 at-bats give 26214. The product is formed in 64
// bits, and a player without at-bats gets 1 instead of a division by zero.
int64_t season_average(int32_t team, int32_t slot) {
    const int32_t atBats = batting(team, slot, 1);
    return atBats ? static_cast<int64_t>(batting(team, slot, 17)) * 65536 / atBats : 1;
}

// A running leader: equal to the best marks a tie, better clears it.
struct Lead {
    // Because best starts at 0, a first offer of 0 counts as a tie and names nobody. Offers of 30,
    // 30 and 31 set the tie at the second and clear it at the third.
    int64_t best = 0;
    bool tied = false;
    int32_t team = -1, slot = -1;
    void offer(int64_t value, int32_t t, int32_t s) {
        if (value > best) {
            best = value;
            tied = false;
            team = t;
            slot = s;
        } else if (value == best) {
            tied = true;
        }
    }
};

// Skipping a legend already held keeps it out of the match's own set, so it does not look newly
// won.
void unlock_legend_unless(int32_t n) {
    if (!REWARD_IsLegendUnlocked(n)) REWARD_UnlockLegend(n);
}

int32_t match_runs(int32_t side) {
    return static_cast<int32_t>(LEAGUE_MatchRead(MATCH_TEAM_TOTALS + MATCH_TEAM_TOTALS_SIZE * side, 1));
}

bool super_level() {
    const int32_t level = SETTINGS_block.difficultyLevel;
    const int32_t cpuPlay = DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_CPU_PLAY);
    return level == 2 || (level == DIFF_LEVEL_CUSTOM && cpuPlay >= 2);
}

bool stadium_for_bonus(int32_t stadium) {
    return stadium == 0 || stadium == 7 || stadium == 15 || stadium == 18;
}

}  // namespace

void REWARD_CheckMatchResult() {
    if (!REWARD_UnlocksAllowed()) return;
    for (int32_t side = 0; side < 2; ++side) {
        if (!REWARD_SidePlayedByPerson(side)) continue;
        // The two sides see opposite signs: a 7 to 3 result gives 4 for one and -4 for the other,
        // so the margin tests can pass for only one side.
        const int32_t margin = match_runs(side) - match_runs(1 - side);
        // This test does not depend on the side. The lock test comes first and spares the roster
        // scan once the legend is held.
        if (season_mode() && !REWARD_IsLegendUnlocked(20) && any_user_team([](int32_t team) {
                return any_player_of(team,
                                     [&](int32_t slot) { return pitching(team, slot, 14, kAgainst) >= 150; });
            }))
            REWARD_UnlockLegend(20);
        // The winner is the side with more runs: a tied, abandoned match has none.
        if (margin > 0 && LEAGUE_MatchRead(MATCH_LEVEL_CHANGED, 1) == 0 && super_level() &&
            !REWARD_IsEarned(DIFF_SUPER_REWARD))
            REWARD_Earn(DIFF_SUPER_REWARD);
        if (margin >= 10 && !REWARD_IsEarned(26)) REWARD_Earn(26);
        // Asks only that the fifth inning was reached and the opponent has no runs; the margin
        // plays no part.
        if (LEAGUE_MatchRead(MATCH_INNING, 1) >= 5 && match_runs(1 - side) == 0) unlock_legend_unless(19);
        if (margin >= 3 && stadium_for_bonus(static_cast<int32_t>(LEAGUE_MatchRead(MATCH_STADIUM, 4))) &&
            !REWARD_IsBonusStadiumUnlocked(1))
            REWARD_UnlockBonusStadium(1);
    }
    // Runs once, after both sides, but is not reached when the match may unlock nothing.
    REWARD_CheckSeasonRecords();
}

void REWARD_CheckChampionship(int32_t team) {
    if (LEAGUE_MatchRead(MATCH_LEVEL_CHANGED, 1) != 0 || !REWARD_UnlocksAllowed() || !REWARD_IsPlayoffFinal())
        return;
    // Pairs of team and legend: a title for team 29 unlocks legend 5. A team that is not listed
    // unlocks nothing.
    static constexpr int32_t kChampions[7][2] = {{10, 12}, {8, 0}, {29, 5}, {18, 2},
                                                 {19, 7},  {9, 4}, {6, 17}};
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t sideTeam = static_cast<int32_t>(LEAGUE_MatchRead(MATCH_SIDE_TEAMS + side, 1));
        // The test against 30 also keeps the index into the play-off user bytes below within the
        // league's teams.
        if (!REWARD_SidePlayedByPerson(side) || sideTeam != team || sideTeam >= kLeagueTeams) continue;
        if (static_cast<int8_t>(rec()[SEASON_PLAYOFF_USERS + sideTeam]) == 0) continue;
        for (const auto& c : kChampions)
            if (c[0] == team) unlock_legend_unless(c[1]);
    }
}

void REWARD_CheckSeasonRecords() {
    if (!season_mode()) return;
    // These are running totals, so a legend can be won before the season is over, as soon as a
    // player reaches 175 runs batted in, for example.
    if (any_user_team([](int32_t team) {
            return any_player_of(team, [&](int32_t slot) { return batting(team, slot, 10) >= 175; });
        }))
        unlock_legend_unless(1);
    if (any_user_team([](int32_t team) { return standing_byte(team, 0) >= 117; })) unlock_legend_unless(16);
    if (any_user_team([](int32_t team) {
            return any_player_of(team,
                                 [&](int32_t slot) { return pitching(team, slot, 41, kPitching) >= 25; });
        }))
        unlock_legend_unless(19);
}

void REWARD_CheckSeasonLeaders() {
    // Tied to team 25 alone, and with no need for a completed season, unlike the checks that
    // follow.
    if (user_team(25) && any_player_of(25, [](int32_t slot) { return batting(25, slot, 5) >= 50; }))
        unlock_legend_unless(11);
    static constexpr int32_t kCrownLegend[2] = {10, 13};
    for (int32_t league = 1; league >= 0; --league) {
        const int32_t team = REWARD_FindTripleCrown(league);
        // The test for -1 must come first, since the other two look the team up by its number.
        if (team < 0 || !user_team(team) || !completed_season(team)) continue;
        char line[64];
        std::snprintf(line, sizeof line, "REWARD: triple crown in league %d for team %d\n", league, team);
        PRINT_debugger(PRINT_GENERAL, line);
        unlock_legend_unless(kCrownLegend[league]);
    }
    if (any_user_team([](int32_t team) {
            return completed_season(team) && any_player_of(team, [&](int32_t slot) {
                       // The minimum must be exceeded, not just met. The limit 26214 is an average
                       // of .400: 200 hits in 500 at-bats pass, 199 give 26083 and fail.
                       const int32_t atBats = batting(team, slot, 1);
                       return atBats > qualifying_at_bats(team) && season_average(team, slot) >= 26214;
                   });
        }))
        unlock_legend_unless(8);
    if (REWARD_FindHomeRunLeaderTeam() == 22 && user_team(22) && completed_season(22))
        unlock_legend_unless(6);
}

int32_t REWARD_FindTripleCrown(int32_t league) {
    if (league != 0 && league != 1) return -1;
    Lead homeRuns, runsBattedIn, average;
    average.tied = true;  // nobody qualified yet
    // League 0 is teams 0 to 13 and league 1 is teams 14 to 29.
    for (int32_t team = league == 0 ? 0 : 14; team < (league == 0 ? 14 : kLeagueTeams); ++team)
        for (int32_t slot = 0; slot < LEAGUE_ROSTER; ++slot) {
            if (PLAYER_GetIdAt(team, slot) < 0) continue;
            // Every player on a roster competes for home runs and runs batted in, but only those
            // past the at-bat minimum for the average.
            homeRuns.offer(batting(team, slot, 5), team, slot);
            runsBattedIn.offer(batting(team, slot, 10), team, slot);
            if (batting(team, slot, 1) > qualifying_at_bats(team))
                average.offer(season_average(team, slot), team, slot);
        }
    if (homeRuns.tied || runsBattedIn.tied || average.tied) return -1;
    // Slots repeat from team to team, so a player is the same only when team and slot both agree.
    const bool samePlayer = homeRuns.team == runsBattedIn.team && homeRuns.slot == runsBattedIn.slot &&
                            homeRuns.team == average.team && homeRuns.slot == average.slot;
    return samePlayer ? homeRuns.team : -1;
}

int32_t REWARD_FindHomeRunLeaderTeam() {
    Lead lead;
    for (int32_t team = 0; team < kLeagueTeams; ++team)
        for (int32_t slot = 0; slot < LEAGUE_ROSTER; ++slot)
            if (PLAYER_GetIdAt(team, slot) >= 0) lead.offer(batting(team, slot, 5), team, slot);
    // When every player has 0 home runs the lead counts as tied, so the answer is -1 here too.
    return lead.tied ? -1 : lead.team;
}
