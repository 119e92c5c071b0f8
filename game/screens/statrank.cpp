/*
 * Turns a league's figures in one statistic column into ranks, ranks into points, and points into
 * a 25-place all-star roster of player ids. The three steps share one index, the entry number,
 * which runs through the league's teams 25 slots at a time, so values, ranks and points of a
 * player sit at the same place in their arrays. The roster picker runs them several times with
 * different columns, filling a group of places after each. It starts from a roster of -1, because
 * the places already filled tell later picks which players are gone.
 */
#include "game/screens/statrank.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "game/league/league.h"
#include "game/screens/leaders.h"
#include "game/screens/statfmt.h"

namespace {

constexpr int32_t kSecondLeagueFirstTeam = 14, kFirstLeagueCap = 14;
constexpr int32_t kSecondAllStarTeam = 31;
constexpr uint32_t kBattingSplit = 0, kPitchingSplit = 9;
// Marks an entry that is empty or plays elsewhere. Anything not above 0 is passed over when
// picking, so the marker never wins.
constexpr int32_t kNotAtPosition = -1000;
constexpr int32_t kStrikeouts = 73, kSaves = 36, kHomeRuns = 3, kStolenBases = 10, kRunsBattedIn = 4;

// First roster place of each group. Pitchers picked on strikeouts take 0 to 6 and those picked on
// saves 7 and 8; each fielding position then has two places, ending at 24.
enum Place : int32_t {
    PITCHERS = 0,
    CLOSERS = 7,
    CATCHERS = 9,
    FIRST_BASE = 11,
    SECOND_BASE = 13,
    SHORTSTOPS = 15,
    THIRD_BASE = 17,
    LEFT_FIELD = 19,
    CENTRE_FIELD = 21,
    RIGHT_FIELD = 23,
};

using List = std::array<int32_t, STATSCR_MAX_LIST>;

// For example, entry 27 of all-star team 31 is team 14 + 27 / 25 = 15, slot 2.
void entry_slot(int32_t allStarTeam, int32_t entry, int32_t* team, int32_t* slot) {
    *team = STATSCR_LeagueFirstTeam(allStarTeam) + entry / LEAGUE_ROSTER;
    *slot = entry % LEAGUE_ROSTER;
}

int32_t entry_id(int32_t allStarTeam, int32_t entry) {
    int32_t team = 0, slot = 0;
    entry_slot(allStarTeam, entry, &team, &slot);
    return PLAYER_GetIdAt(team, slot);
}

// The number a player is ranked by, arranged so that a larger one is better in the columns
// adjusted here.
int32_t league_value(int32_t team, int32_t slot, int32_t column, int32_t allStarTeam) {
    PlayerRecord record;
    BattingStats batting;
    PitchingStats pitching;
    TEAM_GetPlayerRecord(team, slot, &record);
    TEAM_GetBattingTotals(team, slot, &batting, 0);
    const bool pitcher = PLAYER_GetRecordField(&record, 10) == POS_P;
    if (pitcher) TEAM_GetPitchingTotals(team, slot, &pitching, 0);
    // The pitching totals are filled only for pitchers; a null pointer keeps the uninitialised
    // ones from being read for anybody else.
    const PitchingStats* p = pitcher ? &pitching : nullptr;
    int32_t value = 0;
    STATFMT_Column(nullptr, column, &batting, p, &record, &value, pitcher ? kPitchingSplit : kBattingSplit);
    // A low earned-run average is the better one, so it is turned round: a raw 250 then ranks
    // ahead of a raw 400.
    if (pitcher && column == STATFMT_ERA) value = LEADERS_INVERTED - value;
    const bool batterRule = !pitcher && (column == 0 || column == 13);
    const bool pitcherRule = pitcher && (column == 32 || column == STATFMT_ERA);
    // Must follow the inversion. A pitcher who does not qualify gets 0 here and sinks; done the
    // other way round, his 0 would become LEADERS_INVERTED and lead the list.
    if ((batterRule || pitcherRule) && !LEADERS_Qualifies(allStarTeam, &batting, p, 0, column)) value = 0;
    return value;
}

bool contains(const int16_t* ids, int32_t n, int32_t id) {
    return ids != nullptr && std::find(ids, ids + n, id) != ids + n;
}

// Fills count places from `at` of the roster with the best of a position; the roster's other
// places (-1 while unpicked) are the players it already holds.
void pick_into(int16_t* roster, int32_t at, int32_t count, int32_t position, const int32_t* points,
               int32_t allStarTeam) {
    STATSCR_PickBestAtPosition(count, position, roster + at, points, allStarTeam, roster,
                               STATSCR_ALLSTAR_ROSTER);
}

// Clears first, so the points come from this column alone and not from a sum with the previous
// one.
void add_ranks(List& points, int32_t column, int32_t allStarTeam) {
    points.fill(0);
    STATSCR_AddRankPoints(points.data(), column, allStarTeam);
}

}  // namespace

int32_t STATSCR_LeagueListSize(int32_t allStarTeam) {
    return allStarTeam == kSecondAllStarTeam ? STATSCR_SECOND_LEAGUE_LIST : STATSCR_FIRST_LEAGUE_LIST;
}

int32_t STATSCR_LeagueFirstTeam(int32_t allStarTeam) {
    return allStarTeam == kSecondAllStarTeam ? kSecondLeagueFirstTeam : 0;
}

void STATSCR_RankValues(int32_t n, const int32_t* values, int32_t* ranks, int32_t team) {
    n = std::clamp(n, int32_t{0},
                   team < kFirstLeagueCap ? int32_t{STATSCR_FIRST_LEAGUE_LIST} : int32_t{STATSCR_MAX_LIST});
    // Sorts indices, not values, and then writes each index's place back. Values 5, 9, 5 give the
    // order 1, 0, 2 and so the ranks 1, 0, 2; the stable sort keeps the earlier 5 ahead.
    std::array<int32_t, STATSCR_MAX_LIST> order;
    std::iota(order.begin(), order.begin() + n, 0);
    std::stable_sort(order.begin(), order.begin() + n,
                     [values](int32_t a, int32_t b) { return values[a] > values[b]; });
    for (int32_t place = 0; place < n; ++place) ranks[order[place]] = place;
}

void STATSCR_RankLeague(int32_t* ranks, int32_t column, int32_t allStarTeam) {
    const int32_t n = STATSCR_LeagueListSize(allStarTeam);
    List values{};
    const int32_t first = STATSCR_LeagueFirstTeam(allStarTeam);
    for (int32_t entry = 0; entry < n; ++entry) {
        const int32_t team = first + entry / LEAGUE_ROSTER, slot = entry % LEAGUE_ROSTER;
        // Empty slots keep the value 0 but still take a rank, so the ranks stay a full permutation
        // of the list.
        if (PLAYER_GetIdAt(team, slot) >= 0) values[entry] = league_value(team, slot, column, allStarTeam);
    }
    STATSCR_RankValues(n, values.data(), ranks, allStarTeam);
}

void STATSCR_AddRankPoints(int32_t* points, int32_t column, int32_t allStarTeam) {
    List ranks{};
    STATSCR_RankLeague(ranks.data(), column, allStarTeam);
    const int32_t n = STATSCR_LeagueListSize(allStarTeam);
    // The best entry gains 375. In the 400-entry list rank 375 gains 0 and rank 399 loses 24, so
    // on one column's points the last 25 cannot be picked on merit.
    for (int32_t entry = 0; entry < n; ++entry) points[entry] += STATSCR_RANK_POINTS - ranks[entry];
}

void STATSCR_PickBestAtPosition(int32_t count, int32_t position, int16_t* ids, const int32_t* points,
                                int32_t allStarTeam, const int16_t* taken, int32_t takenCount) {
    const int32_t n = STATSCR_LeagueListSize(allStarTeam);
    List own{};
    for (int32_t entry = 0; entry < n; ++entry) {
        int32_t team = 0, slot = 0;
        entry_slot(allStarTeam, entry, &team, &slot);
        PlayerRecord record;
        TEAM_GetPlayerRecord(team, slot, &record);
        const bool filled = PLAYER_GetIdAt(team, slot) >= 0;
        own[entry] =
            filled && PLAYER_GetRecordField(&record, 10) == position ? points[entry] : kNotAtPosition;
    }
    // Kept by entry and for this call only; the taken ids are looked at just in the fallback
    // below.
    std::array<bool, STATSCR_MAX_LIST> picked{};
    for (int32_t k = 0; k < count; ++k) {
        int32_t best = -1;
        // The strict comparison leaves the earliest entry in front when points are equal.
        for (int32_t entry = 0; entry < n; ++entry)
            if (!picked[entry] && own[entry] > 0 && (best < 0 || own[entry] > own[best])) best = entry;
        if (best < 0) {
            // Short of players at the position: never the same player twice on one roster.
            for (int32_t entry = 0; entry < n && best < 0; ++entry) {
                const int32_t id = entry_id(allStarTeam, entry);
                if (id >= 0 && !contains(ids, k, id) && !contains(taken, takenCount, id)) best = entry;
            }
        }
        if (best < 0) {
            // Nobody is left to take, so the place stays marked as empty and the loop goes on.
            ids[k] = -1;
            continue;
        }
        picked[best] = true;
        ids[k] = static_cast<int16_t>(entry_id(allStarTeam, best));
    }
}

void STATSCR_PickAllStarRoster(int16_t ids[STATSCR_ALLSTAR_ROSTER], int32_t allStarTeam) {
    std::fill_n(ids, STATSCR_ALLSTAR_ROSTER, int16_t{-1});
    List pitchers{}, fielders{};
    add_ranks(pitchers, kStrikeouts, allStarTeam);
    pick_into(ids, PITCHERS, 7, POS_P, pitchers.data(), allStarTeam);
    add_ranks(pitchers, kSaves, allStarTeam);
    pick_into(ids, CLOSERS, 2, POS_P, pitchers.data(), allStarTeam);
    // Someone leading in both strikeouts and saves would hold two places. In that case the split
    // is dropped and all nine pitchers come from the strikeout ranking. A -1 found in both groups
    // counts as a match too.
    if (contains(ids, CLOSERS, ids[CLOSERS]) || contains(ids, CLOSERS, ids[CLOSERS + 1])) {
        // The nine places are emptied before the second pick, or the fallback would treat the
        // discarded pitchers as taken.
        std::fill_n(ids, CATCHERS, int16_t{-1});
        // Needed again because the list now holds the points for saves.
        add_ranks(pitchers, kStrikeouts, allStarTeam);
        pick_into(ids, PITCHERS, 9, POS_P, pitchers.data(), allStarTeam);
    }
    // One set of points serves several positions: home runs for first base, left, right and
    // catcher, steals for second and centre, runs batted in for short and third.
    add_ranks(fielders, kHomeRuns, allStarTeam);
    pick_into(ids, FIRST_BASE, 2, POS_1B, fielders.data(), allStarTeam);
    pick_into(ids, LEFT_FIELD, 2, POS_LF, fielders.data(), allStarTeam);
    pick_into(ids, RIGHT_FIELD, 2, POS_RF, fielders.data(), allStarTeam);
    pick_into(ids, CATCHERS, 2, POS_C, fielders.data(), allStarTeam);
    add_ranks(fielders, kStolenBases, allStarTeam);
    pick_into(ids, SECOND_BASE, 2, POS_2B, fielders.data(), allStarTeam);
    pick_into(ids, CENTRE_FIELD, 2, POS_CF, fielders.data(), allStarTeam);
    add_ranks(fielders, kRunsBattedIn, allStarTeam);
    pick_into(ids, SHORTSTOPS, 2, POS_SS, fielders.data(), allStarTeam);
    pick_into(ids, THIRD_BASE, 2, POS_3B, fielders.data(), allStarTeam);
}
