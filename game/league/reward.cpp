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

namespace {

constexpr int32_t kPlayerWords = 0;    // [2][25] from +9360
constexpr int32_t kTeamWords = 100;    // [2] from +9460
constexpr int32_t kHistory = 104;      // +9464, +9465
constexpr int32_t kSidePlayers = 25;

uint16_t tracking_word(int32_t at) {
    const uint8_t* t = SETTINGS_block.rewardTracking + at;
    return static_cast<uint16_t>(t[0] | (t[1] << 8));
}

void store_tracking_word(int32_t at, uint16_t word) {
    uint8_t* t = SETTINGS_block.rewardTracking + at;
    t[0] = static_cast<uint8_t>(word);
    t[1] = static_cast<uint8_t>(word >> 8);
}

bool player_in_range(int32_t side, int32_t slot) { return in_range(side, 2) && in_range(slot, kSidePlayers); }
int32_t player_at(int32_t side, int32_t slot) { return kPlayerWords + 2 * (side * kSidePlayers + slot); }

}  // namespace

uint16_t REWARD_GetPlayerWord(int32_t side, int32_t slot) {
    return player_in_range(side, slot) ? tracking_word(player_at(side, slot)) : 0;
}

void REWARD_SetPlayerWord(int32_t side, int32_t slot, uint16_t word) {
    if (player_in_range(side, slot)) store_tracking_word(player_at(side, slot), word);
}

uint16_t REWARD_GetTeamWord(int32_t side) { return in_range(side, 2) ? tracking_word(kTeamWords + 2 * side) : 0; }

void REWARD_SetTeamWord(int32_t side, uint16_t word) {
    if (in_range(side, 2)) store_tracking_word(kTeamWords + 2 * side, word);
}

uint8_t REWARD_GetHistory(int32_t n) { return in_range(n, 2) ? SETTINGS_block.rewardTracking[kHistory + n] : 0; }

void REWARD_SetHistory(int32_t n, uint8_t value) {
    if (in_range(n, 2)) SETTINGS_block.rewardTracking[kHistory + n] = value;
}

uint16_t REWARD_AdvanceCounter(uint16_t word, int32_t shift, int32_t width) {
    const uint32_t max = (1u << width) - 1;
    const uint32_t value = (word >> shift) & max;
    if (value == max) return word;
    return static_cast<uint16_t>((word & ~(max << shift)) | ((value + 1) << shift));
}

// The per-play checks are the rewards' own; until they are in place no play unlocks anything.
void REWARD_CheckEndOfGame() {}
