#include "game/league/reward.h"

#include <cstring>

#include "game/league/matchside.h"
#include "game/league/settings.h"

namespace {

constexpr int32_t kTeams = 41;
constexpr int32_t kRewards = 30;

bool valid(int32_t id, int32_t team) { return id >= 0 && id < kRewards && team >= 0 && team < kTeams; }
bool network_match() { return LEAGUE_MatchRead(MATCH_NETWORK_GAME, 1) != 0; }
uint32_t bit(int32_t id) { return 1u << id; }

}  // namespace

int REWARD_IsActiveForTeam(int32_t id, int32_t team) {
    if (!valid(id, team) || network_match()) return 0;
    return (SETTINGS_block.teamRewards[team] & bit(id)) != 0;
}

void REWARD_ActivateForTeam(int32_t id, int32_t team) {
    if (valid(id, team) && !network_match()) SETTINGS_block.teamRewards[team] |= bit(id);
}

void REWARD_ToggleForTeam(int32_t id, int32_t team) {
    if (valid(id, team)) SETTINGS_block.teamRewards[team] ^= bit(id);
}

void REWARD_ClearTeamRewards() { std::memset(SETTINGS_block.teamRewards, 0, sizeof SETTINGS_block.teamRewards); }
