#pragma once
// Rewards switched on for a team: one bit per reward id in the team's word of the settings.
#include <cstdint>

int REWARD_IsActiveForTeam(int32_t id, int32_t team);
void REWARD_ActivateForTeam(int32_t id, int32_t team);
void REWARD_ToggleForTeam(int32_t id, int32_t team);
void REWARD_ClearTeamRewards();
