/*
 * Fills the tables behind the league news: five ranked candidates for each position or award, in
 * each of two leagues. NEWS_Refresh picks the kind by the all-star setting and calls
 * NEWS_BuildVotes or NEWS_BuildAwards once per all-star team. Both rank real players first and
 * then attach invented, sorted vote counts by rank. The results stay in one shared table, which
 * readers reach through NEWS_Tables after a refresh.
 */
#include "game/screens/news.h"

#include <algorithm>
#include <functional>

#include "game/league/league.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/screens/leaders.h"
#include "game/screens/statrank.h"
#include "tolm/cmn/maths.h"

namespace {

constexpr int32_t kAllStarTeams[2] = {30, 31};
constexpr int32_t kPositionColumns[NEWS_POSITIONS] = {3, 73, 3, 10, 4, 4, 3, 10, 3};

// Day -1 matches no real season day, so the first refresh in votes mode builds the votes. Until a
// build has run the entries are zero, which reads as team 0, slot 0 and not as empty, so refresh
// before reading.
NewsTables tables = [] {
    NewsTables t{};
    t.day = -1;
    return t;
}();

// A team other than 31 falls into league 0.
int32_t league_index(int32_t allStarTeam) { return allStarTeam == kAllStarTeams[1] ? 1 : 0; }

void clear(NewsEntry* entries) {
    for (int32_t i = 0; i < NEWS_CANDIDATES; ++i) entries[i] = NewsEntry{-1, -1, {0, 0}, NEWS_NO_VOTES};
}

// Gives the invented counts to the entries that have a candidate, in rank order.
void give_votes(NewsEntry* entries) {
    int32_t votes[NEWS_CANDIDATES];
    // The counts come back in descending order and the entries are already ranked, so the best
    // candidate gets the largest. Empty entries keep NEWS_NO_VOTES.
    NEWS_InventVotes(votes, SEASON_GetCurrentDay(), NEWS_AllStarDay());
    for (int32_t i = 0; i < NEWS_CANDIDATES; ++i)
        if (entries[i].team >= 0) entries[i].votes = votes[i];
}

// Type 1 is the pitcher race, and another type is the batter race. A batter whose record field 10
// is zero scores 0 but is still offered to the ranking.
int32_t award_score(int32_t type, int32_t team, int32_t slot) {
    if (type == 1) return SEASON_PitcherAwardScore(slot, team);
    PlayerRecord record;
    TEAM_GetPlayerRecord(team, slot, &record);
    return PLAYER_GetRecordField(&record, 10) == 0 ? 0 : SEASON_BatterAwardScore(slot, team);
}

}  // namespace

NewsTables* NEWS_Tables() { return &tables; }

void NEWS_MarkDirty() { tables.day = -1; }

int32_t NEWS_AllStarDay() { return std::max(SEASON_GetDayCount() >> 1, 1); }

int32_t NEWS_PositionColumn(int32_t position) {
    return position >= 0 && position < NEWS_POSITIONS ? kPositionColumns[position] : kPositionColumns[0];
}

// With an all-star day of 80 the step is 6250, so on day 40 the counts fall between 243750 and
// 249999. The ranges of successive days do not overlap, so a later day's counts are higher.
void NEWS_InventVotes(int32_t votes[NEWS_CANDIDATES], int32_t day, int32_t allStarDay) {
    const int32_t step = NEWS_VOTE_POOL / std::max(allStarDay, 1);
    const int32_t high = step * day;
    for (int32_t i = 0; i < NEWS_CANDIDATES; ++i)
        votes[i] = high - step + static_cast<int32_t>(RAND_next() % static_cast<uint32_t>(step));
    std::sort(votes, votes + NEWS_CANDIDATES, std::greater<>());
}

void NEWS_BuildVotes(int32_t allStarTeam) {
    for (int32_t position = 0; position < NEWS_POSITIONS; ++position) {
        // Zeroed for each position, because the rank points are added to what the array holds.
        int32_t points[STATSCR_MAX_LIST] = {};
        STATSCR_AddRankPoints(points, kPositionColumns[position], allStarTeam);
        int16_t ids[NEWS_CANDIDATES];
        STATSCR_PickBestAtPosition(NEWS_CANDIDATES, position, ids, points, allStarTeam);
        NewsEntry* entries = tables.votes[league_index(allStarTeam)][position];
        clear(entries);
        for (int32_t i = 0; i < NEWS_CANDIDATES; ++i) {
            int32_t team = -1, slot = -1;
            // A negative id means no candidate: team and slot stay -1, which give_votes takes as
            // empty.
            if (ids[i] >= 0) LEAGUE_FindPlayer(ids[i], &team, &slot);
            entries[i].team = static_cast<int8_t>(team);
            entries[i].slot = static_cast<int8_t>(slot);
        }
        give_votes(entries);
    }
}

void NEWS_BuildAwards(int32_t allStarTeam) {
    const int32_t first = STATSCR_LeagueFirstTeam(allStarTeam);
    // The list size divided by the roster size is the number of teams, so last is inclusive.
    const int32_t last = first + STATSCR_LeagueListSize(allStarTeam) / LEAGUE_ROSTER - 1;
    for (int32_t type = 0; type < NEWS_AWARDS; ++type) {
        NewsEntry* entries = tables.awards[league_index(allStarTeam)][type];
        clear(entries);
        int32_t scores[NEWS_CANDIDATES];
        std::fill_n(scores, NEWS_CANDIDATES, -1);
        for (int32_t team = first; team <= last; ++team)
            for (int32_t slot = 0; slot < LEAGUE_ROSTER; ++slot) {
                if (PLAYER_GetIdAt(team, slot) < 0) continue;
                const int32_t score = award_score(type, team, slot);
                int32_t at = 0;
                if (!LEADERS_FindInsertPos(scores, score, &at, NEWS_CANDIDATES)) continue;
                // Scores and entries shift together so that index i means the same player in both.
                // An insertion at 1 moves 1..3 to 2..4 and drops the old last one.
                std::copy_backward(scores + at, scores + NEWS_CANDIDATES - 1, scores + NEWS_CANDIDATES);
                std::copy_backward(entries + at, entries + NEWS_CANDIDATES - 1, entries + NEWS_CANDIDATES);
                scores[at] = score;
                entries[at] =
                    NewsEntry{static_cast<int8_t>(team), static_cast<int8_t>(slot), {0, 0}, NEWS_NO_VOTES};
            }
        give_votes(entries);
    }
}

void NEWS_Refresh() {
    if (SETTINGS_block.allStarGame != 0) {
        for (int32_t team : kAllStarTeams) NEWS_BuildAwards(team);
        return;
    }
    const int32_t day = SEASON_GetCurrentDay();
    // The counts are random, so skipping a rebuild on the same day keeps them steady between
    // visits. The award races above have no such check and are rebuilt on each refresh.
    if (day == tables.day) return;
    for (int32_t team : kAllStarTeams) NEWS_BuildVotes(team);
    tables.day = day;
}
