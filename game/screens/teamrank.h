#pragma once
// Team ranking by category for the team choosers' rating bars.
#include <cstdint>

enum : int32_t {
    RANK_PITCHING = 0,
    RANK_BATTING,
    RANK_POWER,
    RANK_FIELDING,
    RANK_RUNNING,
    RANK_OVERALL,
    RANK_NAME,
    RANK_CATEGORIES,
    RANK_LEAGUE_TEAMS = 30,
    RANK_ALL_TEAMS = 37,
};

// A rank byte counts the ranked teams below: the best of n has n - 1. 0xFF before ranking.
struct TeamRankTable {
    uint8_t rank[RANK_ALL_TEAMS][RANK_CATEGORIES];
};
static_assert(sizeof(TeamRankTable) == 37 * 7);

// Teams 0..29, or 0..36 with the all flag.
void FE_RankTeams(TeamRankTable* table, int32_t all);
// Sorts values (with their team indices) descending and gives each team n - 1 - its place.
void FE_RankCategory(TeamRankTable* table, int32_t category, int32_t n, int32_t* values, int32_t* indices);
// The raw category values of one team, before ranking (overall and name order included).
void FE_TeamCategoryValues(int32_t team, int32_t out[RANK_CATEGORIES]);
