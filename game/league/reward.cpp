#include "game/league/reward.h"

#include <cstring>

#include "game/league/matchside.h"
#include "game/league/settings.h"
#include "game/netplay/online.h"

namespace {

constexpr int32_t kTeams = 41;
constexpr int32_t kRewards = 30;

bool valid(int32_t id, int32_t team) { return id >= 0 && id < kRewards && team >= 0 && team < kTeams; }
bool network_match() { return LEAGUE_MatchRead(MATCH_NETWORK_GAME, 1) != 0; }
uint32_t bit(int32_t id) { return 1u << id; }

constexpr int32_t kLegends = 21;
constexpr int32_t kBonusStadiums = 8;
constexpr int32_t kFirstExtraTeam = 32;
constexpr int32_t kExtraTeams = 8;
// Sets of the current match in the match state block.
constexpr int32_t kMatchEarned = 0x1831C;
constexpr int32_t kMatchLegends = 0x18320;
constexpr int32_t kMatchStadiums = 0x18324;

bool in_range(int32_t n, int32_t count) { return n >= 0 && n < count; }
void match_set(int32_t offset, int32_t n, int32_t bytes) {
    LEAGUE_MatchWrite(offset, LEAGUE_MatchRead(offset, bytes) | bit(n), bytes);
}
int match_has(int32_t offset, int32_t n, int32_t bytes) { return (LEAGUE_MatchRead(offset, bytes) & bit(n)) != 0; }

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

int REWARD_IsEarned(int32_t id) { return in_range(id, kRewards) && (SETTINGS_block.rewardsEarned & bit(id)) != 0; }
int REWARD_WasEverEarned(int32_t id) { return in_range(id, kRewards) && match_has(kMatchEarned, id, 4); }

void REWARD_Earn(int32_t id) {
    if (!in_range(id, kRewards) || network_match()) return;
    SETTINGS_block.rewardsEarned |= bit(id);
    match_set(kMatchEarned, id, 4);
}

void REWARD_UnlockLegend(int32_t n) {
    if (!in_range(n, kLegends) || network_match()) return;
    SETTINGS_block.legendsUnlocked |= bit(n);
    match_set(kMatchLegends, n, 4);
}
void REWARD_LockLegend(int32_t n) {
    if (in_range(n, kLegends)) SETTINGS_block.legendsUnlocked &= ~bit(n);
}
int REWARD_IsLegendUnlocked(int32_t n) {
    return in_range(n, kLegends) && (SETTINGS_block.legendsUnlocked & bit(n)) != 0;
}
int REWARD_WasLegendEverUnlocked(int32_t n) { return in_range(n, kLegends) && match_has(kMatchLegends, n, 4); }

// Legend 3 is not one the player earns, so it does not count.
int32_t REWARD_CountUnlockedLegends() {
    int32_t count = 0;
    for (int32_t n = 0; n < kLegends; ++n)
        if (n != 3 && REWARD_IsLegendUnlocked(n)) ++count;
    return count;
}

void REWARD_UnlockBonusStadium(int32_t n) {
    if (!in_range(n, kBonusStadiums) || network_match()) return;
    SETTINGS_block.bonusStadiums = static_cast<uint8_t>(SETTINGS_block.bonusStadiums | bit(n));
    match_set(kMatchStadiums, n, 1);
}
void REWARD_LockBonusStadium(int32_t n) {
    if (in_range(n, kBonusStadiums)) SETTINGS_block.bonusStadiums = static_cast<uint8_t>(SETTINGS_block.bonusStadiums & ~bit(n));
}
int REWARD_IsBonusStadiumUnlocked(int32_t n) {
    return in_range(n, kBonusStadiums) && (SETTINGS_block.bonusStadiums & bit(n)) != 0;
}
int REWARD_WasBonusStadiumEverUnlocked(int32_t n) {
    return in_range(n, kBonusStadiums) && match_has(kMatchStadiums, n, 1);
}

int REWARD_IsTeamAvailable(int32_t team) {
    if (ONLINE_IsLobbyMatch()) return 0;
    if (team < kFirstExtraTeam) return 1;
    int32_t n = team - kFirstExtraTeam;
    return in_range(n, kExtraTeams) && (SETTINGS_block.extraTeams & bit(n)) != 0;
}
void REWARD_UnlockTeam(int32_t team) {
    int32_t n = team - kFirstExtraTeam;
    if (in_range(n, kExtraTeams) && !network_match())
        SETTINGS_block.extraTeams = static_cast<uint8_t>(SETTINGS_block.extraTeams | bit(n));
}
void REWARD_LockTeam(int32_t team) {
    int32_t n = team - kFirstExtraTeam;
    if (in_range(n, kExtraTeams)) SETTINGS_block.extraTeams = static_cast<uint8_t>(SETTINGS_block.extraTeams & ~bit(n));
}
