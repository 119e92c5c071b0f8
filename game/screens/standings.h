#pragma once
// The standings (screen 25): one division ranked by games behind with the season's team
// figures, and the league's wild-card race.
#include <cstdint>

// A club's entry of the season standings.
struct TeamStandingEntry {
    int32_t wins, losses;
    int32_t runsScored, runsAllowed;
};
void SEASONSCR_TeamStanding(int32_t team, TeamStandingEntry* out);

struct StandingsRow {
    int32_t team;  // -1 ends a group
    TeamStandingEntry standing;
    int32_t percentage;      // thousandths
    int32_t difference;      // wins - losses
    int32_t gamesBehind;     // half games
    int32_t rank;            // 1..6, -1 unranked
    int32_t wildCardBehind;  // half games
    int32_t wildCardRank;    // 1..4, -1 none
    int32_t candidate;
    int32_t average;  // thousandths
    int32_t homeRuns, stolenBases;
    int32_t earnedRuns, outs;
    int32_t era;  // 16.16
};

constexpr int32_t SEASONSCR_STANDINGS_GROUPS = 6, SEASONSCR_GROUP_ROWS = 7;
constexpr int32_t SEASONSCR_STANDINGS_COLUMNS = 18, SEASONSCR_VISIBLE_COLUMNS = 5;

struct StandingsState {
    int32_t league, division;
    int32_t firstColumn;                                                    // 0..13
    StandingsRow groups[SEASONSCR_STANDINGS_GROUPS][SEASONSCR_GROUP_ROWS];  // league x 3 + division
};
StandingsState* SEASONSCR_Standings();

// Figures of every club, games behind within each division.
void SEASONSCR_PrepareStandings();
void SEASONSCR_RankDivision(int32_t group);
void SEASONSCR_RankWildCard(int32_t league);

int32_t SEASONSCR_TeamBattingAverage(int32_t team);
int32_t SEASONSCR_TeamHomeRuns(int32_t team);
int32_t SEASONSCR_TeamStolenBases(int32_t team);
// 16.16; the earned runs and outs behind it when asked for.
int32_t SEASONSCR_TeamEra(int32_t team, int32_t* earnedRuns = nullptr, int32_t* outs = nullptr);

// Texts of the grids: games behind from half games ("3", "1.5"), and the earned-run average.
void SEASONSCR_FormatGamesBehind(char* out, int32_t halfGames);
void SEASONSCR_FormatEra(char* out, int32_t earnedRuns, int32_t outs);

int32_t SEASONSCR_StandingsScreen();
const char* SEASONSCR_StandingsSlotName(int32_t slot);  // null past the table
