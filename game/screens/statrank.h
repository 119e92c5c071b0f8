#pragma once
// Ranking a league's players in a statistic column and picking the all-star rosters: the
// league lists are every roster slot of the league's teams, team by team (index =
// (team - first team) x 25 + slot), 350 entries for the first league and 400 for the second.
#include <cstdint>

enum : int32_t {
    STATSCR_FIRST_LEAGUE_LIST = 350,
    STATSCR_SECOND_LEAGUE_LIST = 400,
    STATSCR_MAX_LIST = 400,
    STATSCR_ALLSTAR_ROSTER = 25,
    STATSCR_RANK_POINTS = 375,  // a rank adds this minus the rank to a player's points
};

// The all-star team of a league (30 first, 31 second): its list size and first team.
int32_t STATSCR_LeagueListSize(int32_t allStarTeam);
int32_t STATSCR_LeagueFirstTeam(int32_t allStarTeam);

// Ranks n values in descending order (0 = best; equal values in list order). n is capped at
// 350 when team is below 14, else at 400.
void STATSCR_RankValues(int32_t n, const int32_t* values, int32_t* ranks, int32_t team);
// The rank of every entry of the league's list in a column.
void STATSCR_RankLeague(int32_t* ranks, int32_t column, int32_t allStarTeam);
// Adds 375 - rank of a column to each entry's points.
void STATSCR_AddRankPoints(int32_t* points, int32_t column, int32_t allStarTeam);
// The ids of the count best entries of a position code by points (above 0; among equals the
// earliest). A place no such entry fills takes the first filled entry whose id is neither
// picked in this call nor among the taken ids (taken may be null).
void STATSCR_PickBestAtPosition(int32_t count, int32_t position, int16_t* ids, const int32_t* points,
                                int32_t allStarTeam, const int16_t* taken = nullptr, int32_t takenCount = 0);
// 25 ids: 0..8 pitchers, then two each of catcher, first, second, short, third, left, centre
// and right field.
void STATSCR_PickAllStarRoster(int16_t ids[STATSCR_ALLSTAR_ROSTER], int32_t allStarTeam);
