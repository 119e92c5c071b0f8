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
