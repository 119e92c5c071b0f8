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

// Achievement words of the running match (kept in the settings beside the unlock sets): a
// 16-bit word per player by side (0 home) and roster slot, one per team, and two 8-bit
// history registers (0 home runs, 1 batting sides). Out-of-range arguments read 0 and store
// nothing.
uint16_t REWARD_GetPlayerWord(int32_t side, int32_t slot);
void REWARD_SetPlayerWord(int32_t side, int32_t slot, uint16_t word);
uint16_t REWARD_GetTeamWord(int32_t side);
void REWARD_SetTeamWord(int32_t side, uint16_t word);
uint8_t REWARD_GetHistory(int32_t n);
void REWARD_SetHistory(int32_t n, uint8_t value);
// A counter of `width` bits at `shift` inside a word, one up and held at its maximum.
uint16_t REWARD_AdvanceCounter(uint16_t word, int32_t shift, int32_t width);

// The reward checks run after every play.
void REWARD_CheckEndOfGame();
