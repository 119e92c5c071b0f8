#pragma once
// Rewards switched on for a team: one bit per reward id in the team's word of the settings.
#include <cstdint>

int REWARD_IsActiveForTeam(int32_t id, int32_t team);
void REWARD_ActivateForTeam(int32_t id, int32_t team);
void REWARD_ToggleForTeam(int32_t id, int32_t team);
void REWARD_ClearTeamRewards();

// Unlock sets: rewards earned, legend players, bonus stadiums and extra teams (32 and up).
// Nothing is unlocked in a network match; the "ever" forms read the current match's own set.
int REWARD_IsEarned(int32_t id);
int REWARD_WasEverEarned(int32_t id);
void REWARD_Earn(int32_t id);
void REWARD_UnlockLegend(int32_t n);
void REWARD_LockLegend(int32_t n);
int REWARD_IsLegendUnlocked(int32_t n);
int REWARD_WasLegendEverUnlocked(int32_t n);
int32_t REWARD_CountUnlockedLegends();
void REWARD_UnlockBonusStadium(int32_t n);
void REWARD_LockBonusStadium(int32_t n);
int REWARD_IsBonusStadiumUnlocked(int32_t n);
int REWARD_WasBonusStadiumEverUnlocked(int32_t n);
int REWARD_IsTeamAvailable(int32_t team);
void REWARD_UnlockTeam(int32_t team);
void REWARD_LockTeam(int32_t team);

// The constant table of rewards: tag, name, id (its row) and the ids it excludes (-1 none;
// the first is the row's own id).
struct RewardTableRow {
    char tag[5];
    char name[35];
    int32_t id;
    int32_t exclusions[4];
};
static_assert(sizeof(RewardTableRow) == 60);
enum : int32_t { REWARD_COUNT = 30, REWARD_LEGENDS = 21 };
extern const RewardTableRow RewardTable[REWARD_COUNT];
void REWARD_GetName(int32_t id, char* out);  // out[35]
int REWARD_ExclusionDiffers(int32_t a, int32_t k, int32_t b);

// Achievement words the match keeps in the settings: a word per side and roster slot, a word
// per side, and two registers of the last batted balls (home run; batting side).
enum : int32_t {
    REWARD_PLAYER_WORDS = 0,  // u16 [2][25] within GameSettings::rewardTracking
    REWARD_TEAM_WORDS = 100,  // u16 [2]
    REWARD_HOME_RUN_HISTORY = 104,
    REWARD_SIDE_HISTORY = 105,
};

void REWARD_ResetMatchTracking();
// After every play: the per-play checks for each side a person plays, then the announcement
// of anything new.
void REWARD_CheckEndOfGame();
void REWARD_CheckMatchResult();
void REWARD_CheckChampionship(int32_t team);
void REWARD_CheckSeasonRecords();
void REWARD_CheckSeasonLeaders();
int32_t REWARD_FindTripleCrown(int32_t league);  // the team, or -1
int32_t REWARD_FindHomeRunLeaderTeam();          // the team, or -1 when the lead is shared

// Shared by the checks: the play-off final is being played; a person plays the side; the
// match may unlock anything at all (not a lobby or network match, and someone plays).
bool REWARD_IsPlayoffFinal();
bool REWARD_SidePlayedByPerson(int32_t side);
bool REWARD_UnlocksAllowed();

// Any home run marks the side of the plate it was hit from in the batter's word.
void REWARD_NoteHomeRunSide(int32_t side, int32_t slot, int batsLeft);
// A home run over the fence into the achievement words: the side of the plate, the batter's
// long-home-run counter beyond 499 feet and the team's bit beyond 564.
void REWARD_NoteHomeRun(int32_t side, int32_t slot, int32_t feet, int batsLeft);

// Achievement words of the running match (kept in the settings beside the unlock sets): a
// 16-bit word per player by side (0 home) and roster slot, one per team, and two 8-bit
// history registers (0 home runs, 1 batting sides). Out-of-range arguments read 0 and store
// nothing.
uint16_t REWARD_GetPlayerWord(int32_t side, int32_t slot);
void REWARD_SetPlayerWord(int32_t side, int32_t slot, uint16_t word);
uint16_t REWARD_GetTeamWord(int32_t side);
void REWARD_SetTeamWord(int32_t side, uint16_t word);
void REWARD_AddTeamBits(int32_t side, uint16_t bits);
uint8_t REWARD_GetHistory(int32_t n);
void REWARD_SetHistory(int32_t n, uint8_t value);
// A counter of `width` bits at `shift` inside a word, one up and held at its maximum.
uint16_t REWARD_AdvanceCounter(uint16_t word, int32_t shift, int32_t width);
