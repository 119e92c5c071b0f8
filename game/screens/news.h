#pragma once
// The league news: all-star votes by position before the all-star game, the two award races
// after it, for each league (all-star team 30 or 31). The tables are kept between visits.
#include <cstdint>

enum : int32_t {
    NEWS_POSITIONS = 9,
    NEWS_AWARDS = 2,
    NEWS_CANDIDATES = 5,
    NEWS_NO_VOTES = -1,
    NEWS_VOTE_POOL = 500000,  // votes a candidate gathers by the all-star day
};

struct NewsEntry {  // 8 bytes
    int8_t team;
    int8_t slot;
    uint8_t unused[2];
    int32_t votes;
};
static_assert(sizeof(NewsEntry) == 8);

struct NewsTables {
    NewsEntry votes[2][NEWS_POSITIONS][NEWS_CANDIDATES];
    NewsEntry awards[2][NEWS_AWARDS][NEWS_CANDIDATES];
    int32_t day;  // the season day the votes were built for; -1 none
};

NewsTables* NEWS_Tables();
// The votes are built again on the next visit.
void NEWS_MarkDirty();
// The all-star day: half the schedule's days, at least 1.
int32_t NEWS_AllStarDay();
// Five vote counts in descending order for the day: drawn from [high - step, high) with
// step = 500000 / all-star day and high = step x day.
void NEWS_InventVotes(int32_t votes[NEWS_CANDIDATES], int32_t day, int32_t allStarDay);
// The stat column that ranks a position's candidates.
int32_t NEWS_PositionColumn(int32_t position);
void NEWS_BuildVotes(int32_t allStarTeam);
void NEWS_BuildAwards(int32_t allStarTeam);
// What the screen's opening rebuilds: the award races in all-star mode, else the votes when
// the season day moved on.
void NEWS_Refresh();

// Screen 45, and what its tests read of it: the position and league shown, the binding's names.
int32_t NEWS_Screen();
int32_t NEWS_ShownPosition();
int32_t NEWS_ShownLeague();
const char* NEWS_SlotName(int32_t slot);
