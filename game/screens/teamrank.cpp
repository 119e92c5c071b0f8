/*
 * Turns roster figures into raw category values, then into ranks that compare the teams.
 * FE_RankTeams gathers the values of the teams in play through FE_TeamCategoryValues, sorts them
 * one category at a time with FE_RankCategory, and last builds the overall rank from the rank
 * bytes already stored. The raw values therefore matter only by their order within a category;
 * their scales need not match between categories.
 */
#include "game/screens/teamrank.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/stats.h"
#include "game/screens/statfmt.h"
#include "game/shell/lang.h"
#include "tolm/cmn/maths.h"

namespace {

constexpr int32_t kPitcherCode = 1;
constexpr int32_t kFieldingColumn = 59;
constexpr int32_t kPitchingSplit = 9;

struct PlayerFigures {
    bool pitcher;
    BattingStats batting;
    PitchingStats pitching;
    PlayerRecord record;
    int32_t bat(int32_t f) const { return STATS_GetBattingField(&batting, f, 0); }
    int32_t pitch(int32_t f) const { return STATS_GetPitchingField(&pitching, f, kPitchingSplit); }
};

// Sorts in place, so the caller's order is lost. The arrays arrive zero-filled, so a team with
// fewer than nine non-pitchers just adds zeros.
int64_t sum_of_largest_nine(int32_t values[LEAGUE_ROSTER]) {
    std::sort(values, values + LEAGUE_ROSTER, std::greater<int32_t>());
    int64_t total = 0;
    for (int32_t k = 0; k < 9; ++k) total += values[k];
    return total;
}

// Packs the first three letters into one number that shrinks for later letters: a step in the
// first letter takes off 10000, in the second 500, in the third 10.
int32_t name_key(int32_t team) {
    const unsigned char* name =
        reinterpret_cast<const unsigned char*>(LANG_FrontEndTexts[LANG_TeamNameTextId(team)]);
    const int32_t c0 = name[0], c1 = name[1], c2 = name[2];
    return ((c1 + 20 * c0) * -50 + 157264 - c2) * 10;
}

}  // namespace

// Works in two passes, since each player's share is divided by team totals that must be complete
// first.
void FE_TeamCategoryValues(int32_t team, int32_t out[RANK_CATEGORIES]) {
    PlayerFigures players[LEAGUE_ROSTER];
    int32_t count = 0;
    const int32_t filled = std::min<int32_t>(TEAM_GetRosterCount(team), LEAGUE_ROSTER);
    // Empty slots are skipped and the rest packed, so only the first count entries of players hold
    // data.
    for (int32_t slot = 0; slot < filled; ++slot) {
        if (PLAYER_GetIdAt(team, slot) < 0) continue;
        PlayerFigures& p = players[count++];
        TEAM_GetPlayerRecord(team, slot, &p.record);
        TEAM_GetBattingStats(team, slot, &p.batting, 1);
        TEAM_GetPitchingStats(team, slot, &p.pitching, 1);
        p.pitcher = PLAYER_GetRecordField(&p.record, 10) == kPitcherCode;
    }
    int64_t weight = 0, battingBase = 0, fieldingBase = 0;
    int32_t power[LEAGUE_ROSTER] = {}, running[LEAGUE_ROSTER] = {};
    for (int32_t k = 0; k < count; ++k) {
        const PlayerFigures& p = players[k];
        if (p.pitcher) {
            weight += p.pitch(48);
            continue;
        }
        battingBase += p.bat(1) + p.bat(6) + p.bat(9);
        fieldingBase += p.bat(20) + p.bat(21) + p.bat(22);
        power[k] = p.bat(5);
        running[k] = p.bat(12) + p.bat(4);
    }
    int64_t pitching = 0, batting = 0, fielding = 0;
    for (int32_t k = 0; k < count; ++k) {
        const PlayerFigures& p = players[k];
        if (p.pitcher) {
            if (weight < 1) continue;
            const int64_t ratio = STATS_FormatRatio(p.pitch(49), p.pitch(48), nullptr);
            // A mean weighted by field 48. A ratio of 3.5, held as 229376, becomes 350 and scores
            // 650, so a lone pitcher yields 6500. The division truncates for each pitcher
            // separately.
            pitching += (1000 - ((ratio * 100) >> 16)) * p.pitch(48) * 10 / weight;
            continue;
        }
        if (battingBase != 0)
            batting += int64_t{p.bat(2) + p.bat(3) + p.bat(4) + p.bat(5) + p.bat(6)} * 25000 / battingBase;
        if (fieldingBase != 0) {
            int32_t raw = 0;
            char text[STATFMT_TEXTSIZE];
            STATFMT_Column(text, kFieldingColumn, &p.batting, &p.pitching, &p.record, &raw, 0);
            fielding += int64_t{raw} * (p.bat(20) + p.bat(21) + p.bat(22)) * 25 / fieldingBase;
        }
    }
    out[RANK_PITCHING] = static_cast<int32_t>(pitching);
    out[RANK_BATTING] = static_cast<int32_t>(batting);
    out[RANK_POWER] = static_cast<int32_t>(sum_of_largest_nine(power));
    out[RANK_FIELDING] = static_cast<int32_t>(fielding);
    out[RANK_RUNNING] = static_cast<int32_t>(sum_of_largest_nine(running));
    out[RANK_OVERALL] = 0;
    out[RANK_NAME] = name_key(team);
}

void FE_RankCategory(TeamRankTable* table, int32_t category, int32_t n, int32_t* values, int32_t* indices) {
    // Reorders both arrays, so the caller must refill them before the next category.
    SORT_keyvalue(n, values, indices);
    for (int32_t place = 0; place < n; ++place)
        table->rank[indices[place]][category] = static_cast<uint8_t>(n - 1 - place);
}

void FE_RankTeams(TeamRankTable* table, int32_t all) {
    // Without the all flag, teams 30..36 keep 0xFF.
    std::memset(table, 0xFF, sizeof *table);
    const int32_t n = all ? RANK_ALL_TEAMS : RANK_LEAGUE_TEAMS;
    int32_t values[RANK_ALL_TEAMS][RANK_CATEGORIES];
    for (int32_t team = 0; team < n; ++team) FE_TeamCategoryValues(team, values[team]);
    int32_t keys[RANK_ALL_TEAMS], indices[RANK_ALL_TEAMS];
    for (int32_t category :
         {RANK_PITCHING, RANK_BATTING, RANK_POWER, RANK_FIELDING, RANK_RUNNING, RANK_NAME}) {
        for (int32_t team = 0; team < n; ++team) {
            keys[team] = values[team][category];
            indices[team] = team;
        }
        FE_RankCategory(table, category, n, keys, indices);
    }
    for (int32_t team = 0; team < n; ++team) {
        const uint8_t* r = table->rank[team];
        // Needs the five category ranks finished first. The weights add up to 10: the top of 37
        // teams in everything gets 3 * 36 + 2 * 108 + 36 = 360.
        keys[team] =
            3 * r[RANK_PITCHING] + 2 * (r[RANK_BATTING] + r[RANK_POWER] + r[RANK_FIELDING]) + r[RANK_RUNNING];
        indices[team] = team;
    }
    FE_RankCategory(table, RANK_OVERALL, n, keys, indices);
}
