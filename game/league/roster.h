#pragma once
// Team operations on the league database: batting orders, rotations, the default line-up
// files, jersey numbers, roster swaps and trade limits, all-star teams, store upgrades and
// the match-side accessors.
#include <cstddef>
#include <cstdint>

#include "game/league/league.h"
#include "game/league/matchside.h"

// One entry of a default line-up file, and the match-side line-up record (54 bytes).
struct MatchLineup {
    uint16_t ids[10];
    uint16_t positions[10];
    uint16_t rotation[5];
    uint16_t rotationCount;
    uint16_t nextStarter;
};
static_assert(sizeof(MatchLineup) == 54 && offsetof(MatchLineup, rotationCount) == 50);
extern MatchLineup SETUP_matchLineups[2];

void TEAM_GetLineupIds(int32_t team, int16_t out[10], int withDH);
void TEAM_GetLineupPositions(int32_t team, int16_t out[10], int withDH);
void TEAM_SetLineup(int32_t team, const int16_t ids[10], const int16_t positions[10], int withDH);
void TEAM_SetLineupIds(const int16_t ids[10], int32_t team, int withDH);
void TEAM_LoadLineupToMatch(int32_t side, int32_t team, int withDH);
void SETUP_GetMatchLineup(int32_t side, int16_t out[10]);
void SETUP_GetMatchLineupPositions(int32_t side, int16_t out[10]);

void TEAM_GetRotation(int32_t team, int16_t ids[5], int32_t* count);
void TEAM_SetRotation(int32_t team, const int16_t* ids, int32_t count);
void TEAM_SetRotationIds(const int16_t ids[5], int32_t team);
int32_t TEAM_GetNextStarterIndex(int32_t team);
int TEAM_IsInRotation(int32_t team, int32_t id);  // among the first (rotation count) starters
int TEAM_IsSlotInRotation(int32_t team, int32_t slot);
int32_t TEAM_FindPitcherOutsideRotation(int32_t team);  // -1 when there is none
void TEAM_ValidateRotation(int32_t team);
int32_t TEAM_GetNextStarter(int32_t team);
void TEAM_AdvanceRotation(int32_t team);

// Line-up files: parse a whole file over teams first..last (within 0..39).
void LEAGUE_ApplyLineupFile(const uint8_t* data, size_t size, int32_t first, int32_t last, int withDH);
void LEAGUE_LoadDefaultLineups(int32_t first, int32_t last);
void LEAGUE_LoadAllDefaultLineups();
void LEAGUE_LoadAllStarLineups();

void TEAM_SwapRosterSlots(int32_t teamA, int32_t slotA, int32_t teamB, int32_t slotB);
int32_t TEAM_CheckTradeRosterLimits(int32_t teamA, int32_t a1, int32_t a2, int32_t a3, int32_t teamB,
                                    int32_t b1, int32_t b2, int32_t b3);
int32_t TEAM_CountPitchers(int32_t team);
int32_t TEAM_PitchersAboveMinimum(int32_t team);
int32_t TEAM_PitchersBelowMaximum(int32_t team);
int32_t PLAYER_GetPositionCode(int32_t team, int32_t slot);

int32_t PLAYER_GetJerseyNumber(int32_t team, int32_t slot);
int32_t PLAYER_GetDefaultJerseyNumber(int32_t team, int32_t slot);
void TEAM_AssignJerseyNumber(int32_t team, int32_t slot);
void TEAM_AssignAllJerseyNumbers(int32_t team);
int JERSEY_IsFree(int32_t team, int32_t slot, int32_t number);

void TEAM_SetRosterForAllStars(const int16_t ids[25], int32_t team);
void TEAM_BuildAllStarLineup(const int16_t ids[25], int32_t team);
void TEAM_BuildAllStarRotation(const int16_t ids[25], int32_t team);

// What the match knows about the current play, for the upgrade bonuses.
struct LEAGUE_UpgradeFacts {
    int32_t battingSide;
    int32_t pitcherSlot;  // the fielding side's current pitcher
    int32_t batterSlot;
    int32_t batterFigureFlag;  // 1 cancels the batter's bonus
    int32_t matchByte;         // 3 cancels the batter's bonus; use 4 needs 0
    int32_t fieldingSide;      // the side and slot of the fielding-play player
    int32_t fieldingSlot;
};
using LEAGUE_UpgradeFactsHook = void (*)(LEAGUE_UpgradeFacts* out);
void LEAGUE_SetUpgradeFactsHook(LEAGUE_UpgradeFactsHook hook);
void LEAGUE_ClearUpgrades();
int32_t TEAM_GetPlayerUpgrades(int32_t team, int32_t slot);
void TEAM_SetPlayerUpgrades(int32_t team, int32_t slot, int32_t value);
void TEAM_LoadUpgradesToMatch(int32_t side, int32_t team);
int32_t PLAYER_GetMatchUpgrades(int32_t side, int32_t slot);
int PLAYER_MatchUpgradesEnabled(int32_t side);
int32_t PLAYER_GetUpgradeBonus(int32_t use);

int32_t TEAM_GetTotalRating(int32_t team);

struct LEAGUE_PlayerList {
    int32_t team[850];
    int32_t slot[850];
    int32_t rating[850];
    int32_t count;
};
static_assert(sizeof(LEAGUE_PlayerList) == 10204);
void LEAGUE_BuildPlayerList(LEAGUE_PlayerList* list);
void LEAGUE_RemoveFromPlayerList(LEAGUE_PlayerList* list, int32_t team, int32_t slot);

int32_t FE_GetSideTeam(int32_t side);
void FE_SetSideTeam(int32_t side, int32_t team);
int32_t FE_GetPadSide(int32_t pad);
void FE_SetPadSide(int32_t pad, int32_t side);
int32_t FE_GetMatchStadium();
void FE_SetMatchStadium(int32_t stadium);
int32_t TEAM_GetHomeStadium(int32_t team);
int32_t FE_DayOfWeek(int32_t day);
int SEASON_IsUserTeam(const uint8_t* season, int32_t team);
int32_t FE_SeasonFirstHumanByte();
int32_t FE_PlayoffHumanTeam();
int32_t FE_SeasonHumanCount();
