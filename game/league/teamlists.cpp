// The built-in team lists: which built-in players start on which team.
#include <array>

#include "game/league/league.h"

// Position code for each of the 25 slots of the two all-star rosters. The leading 17 entries of
// row 0 and 16 of row 1 are looked up as position players; the trailing 1s cover the slots
// build_lists fills with pitchers, so its fielder counts must change together with these rows.
constexpr uint16_t LEAGUE_AllStarPositions[2][25] = {
    {0, 0, 2, 2, 2, 3, 3, 4, 4, 4, 5, 6, 7, 7, 7, 8, 8, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 2, 2, 2, 3, 3, 4, 5, 5, 6, 6, 7, 8, 8, 8, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};

// Fielding position of the n-th position player of a league team (the player file follows it).
constexpr int32_t LEAGUE_DefaultFieldingPattern[14] = {0, 0, 2, 3, 4, 5, 6, 7, 8, 2, 3, 4, 6, 7};

namespace {

struct TeamList {
    uint16_t count;
    uint16_t ids[25];
};

// Teams 0..12 carry 14 position players and 11 pitchers, teams 13..29 carry 13 and 12:
// together the position players 369..771 and the pitchers 0..346. The rest of the built-in
// players belong to the special teams.
constexpr int32_t position_count(int32_t team) { return team < 13 ? 14 : 13; }

// Sums the sizes of the teams before this one, so ids run on without gaps: team 1 starts at 383
// and team 13 at 369 + 13 * 14 = 551.
constexpr int32_t first_position_id(int32_t team) {
    int32_t id = 369;
    for (int32_t t = 0; t < team; ++t) id += position_count(t);
    return id;
}

constexpr int32_t first_pitcher_id(int32_t team) {
    int32_t id = 0;
    for (int32_t t = 0; t < team; ++t) id += 25 - position_count(t);
    return id;
}

// Takes the first match, so a position listed twice yields the earlier player: code 7 gives n = 7,
// not 13. A code the pattern lacks, such as 1, falls back to the team's first player.
constexpr int32_t player_with_position(int32_t team, int32_t code) {
    for (int32_t n = 0; n < position_count(team); ++n)
        if (LEAGUE_DefaultFieldingPattern[n] == code) return first_position_id(team) + n;
    return first_position_id(team);
}

constexpr std::array<TeamList, 40> build_lists() {
    std::array<TeamList, 40> lists{};
    for (int32_t t = 0; t < 30; ++t) {
        TeamList& l = lists[t];
        l.count = 25;
        const int32_t np = position_count(t);
        for (int32_t n = 0; n < np; ++n) l.ids[n] = static_cast<uint16_t>(first_position_id(t) + n);
        for (int32_t n = np; n < 25; ++n) l.ids[n] = static_cast<uint16_t>(first_pitcher_id(t) + n - np);
    }
    // All-star teams: their slots follow the all-star slot positions.
    for (int32_t a = 0; a < 2; ++a) {
        TeamList& l = lists[30 + a];
        l.count = 25;
        // Row 0 draws on teams 0..13, row 1 on teams 14..29. Seventeen fielders wrap round
        // fourteen teams: slot 14 returns to team 0 with code 7 and takes id 376, while slot 0 has
        // 369.
        const int32_t firstTeam = a == 0 ? 0 : 14, teams = a == 0 ? 14 : 16;
        const int32_t fielders = a == 0 ? 17 : 16;
        for (int32_t j = 0; j < fielders; ++j)
            l.ids[j] = static_cast<uint16_t>(
                player_with_position(firstTeam + j % teams, LEAGUE_AllStarPositions[a][j]));
        for (int32_t k = 0; k < 25 - fielders; ++k)
            l.ids[fielders + k] = static_cast<uint16_t>(first_pitcher_id(firstTeam + k));
    }
    // Selection teams 32..35.
    for (int32_t s = 0; s < 4; ++s) {
        TeamList& l = lists[32 + s];
        l.count = 25;
        for (int32_t j = 0; j < 15; ++j) {
            // Steps of two visit 15 different teams, so no player is taken twice: s = 3, j = 14
            // gives 31 % 30 = team 1 and n = 5, id 388.
            const int32_t team = (s + 2 * j) % 30;
            const int32_t n = j % 9 < position_count(team) ? j % 9 : 0;
            l.ids[j] = static_cast<uint16_t>(first_position_id(team) + n);
        }
        for (int32_t k = 0; k < 10; ++k)
            l.ids[15 + k] = static_cast<uint16_t>(first_pitcher_id((s + 1 + 3 * k) % 30));
    }
    // Special teams.
    auto special = [&](int32_t team, int32_t firstId, int32_t lastId, int32_t firstPitcher,
                       int32_t lastPitcher) {
        // Both id ranges are inclusive and together must fit the 25 slots of ids. The table is
        // built at compile time, so an overrun stops the build.
        TeamList& l = lists[team];
        int32_t n = 0;
        for (int32_t id = firstId; id <= lastId; ++id) l.ids[n++] = static_cast<uint16_t>(id);
        for (int32_t id = firstPitcher; id <= lastPitcher; ++id) l.ids[n++] = static_cast<uint16_t>(id);
        l.count = static_cast<uint16_t>(n);
    };
    special(36, 791, 810, 353, 357);
    special(37, 772, 790, 347, 352);
    special(38, 791, 810, 353, 357);
    special(39, 811, 824, 358, 368);
    return lists;
}

constexpr std::array<TeamList, 40> team_lists = build_lists();
// The last league team must end exactly at 771 and 346, which checks the running sums above.
static_assert(team_lists[29].ids[12] == 771 && team_lists[29].ids[24] == 346);
static_assert(team_lists[37].count == 25 && team_lists[39].count == 25 && team_lists[36].count == 25);

}  // namespace

int32_t TEAM_GetDefaultRosterCount(int32_t team) {
    return team >= 0 && team < 40 ? team_lists[static_cast<size_t>(team)].count : 0;
}

int32_t TEAM_GetDefaultPlayerId(int32_t team, int32_t n) {
    // Failure is -1, since 0 is a real pitcher id.
    if (team < 0 || team >= 40 || n < 0 || n >= team_lists[static_cast<size_t>(team)].count) return -1;
    return team_lists[static_cast<size_t>(team)].ids[n];
}
