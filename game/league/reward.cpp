/*
 * Keeps the reward and unlock sets as bits in the settings block, next to the reward table and the
 * byte-packed achievement words. Earning a reward, or unlocking a legend or a bonus stadium, sets
 * two bits: one in the settings and one in the current match's state, which the "ever" forms read.
 * Locking clears the settings bit alone, so the match still remembers the unlock. Extra teams have
 * no match set. Indexes are range-checked before they become a shift or an array offset.
 */
#include "game/league/reward.h"

#include <cstring>

#include "game/league/matchside.h"
#include "game/league/settings.h"
#include "game/netplay/online.h"

namespace {

constexpr int32_t kTeams = 41;
constexpr int32_t kRewards = REWARD_COUNT;

// Guards both the shift by id and the index into teamRewards, so it has to come first in every
// test that uses them.
bool valid(int32_t id, int32_t team) { return id >= 0 && id < kRewards && team >= 0 && team < kTeams; }
bool network_match() { return LEAGUE_MatchRead(MATCH_NETWORK_GAME, 1) != 0; }
// Callers check the range first, because a shift by a negative number or by 32 and more is
// undefined. The largest id used here is 29.
uint32_t bit(int32_t id) { return 1u << id; }

constexpr int32_t kLegends = REWARD_LEGENDS;
constexpr int32_t kBonusStadiums = 8;
// Team 32 is bit 0 of the extra-team byte and team 39 is bit 7.
constexpr int32_t kFirstExtraTeam = 32;
constexpr int32_t kExtraTeams = 8;
// Sets of the current match in the match state block.
constexpr int32_t kMatchEarned = 0x1831C;
// The sets start four bytes apart. Rewards and legends are read and written as four bytes,
// stadiums as one.
constexpr int32_t kMatchLegends = 0x18320;
constexpr int32_t kMatchStadiums = 0x18324;

bool in_range(int32_t n, int32_t count) { return n >= 0 && n < count; }
// Reads the set, adds the bit and writes it back. The width has to be the one match_has uses for
// the same offset.
void match_set(int32_t offset, int32_t n, int32_t bytes) {
    LEAGUE_MatchWrite(offset, LEAGUE_MatchRead(offset, bytes) | bit(n), bytes);
}
int match_has(int32_t offset, int32_t n, int32_t bytes) {
    return (LEAGUE_MatchRead(offset, bytes) & bit(n)) != 0;
}

}  // namespace

// During a network match the answer is 0 whatever is stored. The team's word is left as it is, so
// its rewards count again afterwards.
int REWARD_IsActiveForTeam(int32_t id, int32_t team) {
    if (!valid(id, team) || network_match()) return 0;
    return (SETTINGS_block.teamRewards[team] & bit(id)) != 0;
}

void REWARD_ActivateForTeam(int32_t id, int32_t team) {
    if (valid(id, team) && !network_match()) SETTINGS_block.teamRewards[team] |= bit(id);
}

// Flips the stored bit even during a network match, though REWARD_IsActiveForTeam keeps answering
// 0 until that match is over.
void REWARD_ToggleForTeam(int32_t id, int32_t team) {
    if (valid(id, team)) SETTINGS_block.teamRewards[team] ^= bit(id);
}

void REWARD_ClearTeamRewards() {
    std::memset(SETTINGS_block.teamRewards, 0, sizeof SETTINGS_block.teamRewards);
}

int REWARD_IsEarned(int32_t id) {
    return in_range(id, kRewards) && (SETTINGS_block.rewardsEarned & bit(id)) != 0;
}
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
// Leaves the match set untouched: after an unlock and a lock, REWARD_IsLegendUnlocked gives 0
// while REWARD_WasLegendEverUnlocked still gives 1.
void REWARD_LockLegend(int32_t n) {
    if (in_range(n, kLegends)) SETTINGS_block.legendsUnlocked &= ~bit(n);
}
int REWARD_IsLegendUnlocked(int32_t n) {
    return in_range(n, kLegends) && (SETTINGS_block.legendsUnlocked & bit(n)) != 0;
}
int REWARD_WasLegendEverUnlocked(int32_t n) {
    return in_range(n, kLegends) && match_has(kMatchLegends, n, 4);
}

// Legend 3 is not one the player earns, so it does not count.
int32_t REWARD_CountUnlockedLegends() {
    int32_t count = 0;
    for (int32_t n = 0; n < kLegends; ++n)
        if (n != 3 && REWARD_IsLegendUnlocked(n)) ++count;
    return count;
}

void REWARD_UnlockBonusStadium(int32_t n) {
    if (!in_range(n, kBonusStadiums) || network_match()) return;
    // The set is a single byte and n is at most 7, so the cast back from the wider OR loses
    // nothing.
    SETTINGS_block.bonusStadiums = static_cast<uint8_t>(SETTINGS_block.bonusStadiums | bit(n));
    match_set(kMatchStadiums, n, 1);
}
void REWARD_LockBonusStadium(int32_t n) {
    if (in_range(n, kBonusStadiums))
        SETTINGS_block.bonusStadiums = static_cast<uint8_t>(SETTINGS_block.bonusStadiums & ~bit(n));
}
int REWARD_IsBonusStadiumUnlocked(int32_t n) {
    return in_range(n, kBonusStadiums) && (SETTINGS_block.bonusStadiums & bit(n)) != 0;
}
int REWARD_WasBonusStadiumEverUnlocked(int32_t n) {
    return in_range(n, kBonusStadiums) && match_has(kMatchStadiums, n, 1);
}

// A lobby match makes every team unavailable, the regular ones too. Otherwise team 34 depends on
// bit 2, and team 40 gives n = 8, which is out of range and answers 0.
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
    if (in_range(n, kExtraTeams))
        SETTINGS_block.extraTeams = static_cast<uint8_t>(SETTINGS_block.extraTeams & ~bit(n));
}

// Rows are looked up by id, so row order and the id column must agree. Exclusions are read from
// the asking row alone: row 29 lists 27 and 28, but rows 27 and 28 do not list 29.
const RewardTableRow RewardTable[REWARD_COUNT] = {
    {"ftsy", "Skinny Players", 0, {0, 1, -1, -1}},     {"ftft", "Large Players", 1, {1, 0, -1, -1}},
    {"ftsm", "Strong Arm", 2, {2, -1, -1, -1}},        {"ftfs", "Fast Players", 3, {3, -1, -1, -1}},
    {"ftbe", "Big Glove", 4, {4, 5, 6, -1}},           {"fthe", "Huge Glove", 5, {5, 4, 6, -1}},
    {"ftfe", "Pulsating Glove", 6, {6, 4, 5, -1}},     {"ftbd", "Big Head", 7, {7, 8, 9, 13}},
    {"fthd", "Huge Head", 8, {8, 7, 9, 13}},           {"ftfd", "Pulsating Head", 9, {9, 7, 8, 13}},
    {"ftbl", "Big Ball", 10, {10, 11, 12, -1}},        {"fthl", "Huge Ball", 11, {11, 10, 12, -1}},
    {"ftfl", "Flaming Ball", 12, {12, 10, 11, -1}},    {"fths", "Pencil Head", 13, {13, 7, 8, 9}},
    {"ftts", "Tall Players", 14, {14, 15, 16, -1}},    {"fttr", "Tiny Players", 15, {15, 14, 16, -1}},
    {"ftfy", "Tiny Head", 16, {16, 14, 15, -1}},       {"ftps", "Powerup Offense", 17, {17, -1, -1, -1}},
    {"ftpe", "Powerup Defense", 18, {18, -1, -1, -1}}, {"ftpd", "Powerup Speed", 19, {19, -1, -1, -1}},
    {"ftne", "No Errors", 20, {20, -1, -1, -1}},       {"ftiy", "Invisible Players", 21, {21, -1, -1, -1}},
    {"ftbt", "Big Bat", 22, {22, 23, -1, -1}},         {"ftst", "Small Bat", 23, {23, 22, -1, -1}},
    {"ftpr", "Pulsating Bat", 24, {24, -1, -1, -1}},   {"ftsp", "Super Difficulty", 25, {25, -1, -1, -1}},
    {"ftet", "CPU Assist", 26, {26, -1, -1, -1}},      {"fspa", "Space Stadium", 27, {27, 28, -1, -1}},
    {"fisl", "Island Stadium", 28, {28, 27, -1, -1}},  {"fmil", "Dune Field", 29, {29, 27, 28, -1}},
};

// Copies the whole 35-byte field, not just the text, so the buffer must have that size even for a
// short name. A bad id writes only the terminator.
void REWARD_GetName(int32_t id, char* out) {
    if (!in_range(id, kRewards)) {
        out[0] = 0;
        return;
    }
    std::memcpy(out, RewardTable[id].name, sizeof RewardTable[id].name);
}

// Returns 0 on a match and 1 otherwise, bad arguments included. For row 0, entry 1 against reward
// 1 gives 0, while entry 2 holds -1 and gives 1. Entry 0 matches the row itself.
int REWARD_ExclusionDiffers(int32_t a, int32_t k, int32_t b) {
    if (!in_range(a, kRewards) || !in_range(b, kRewards) || k < 0 || k > 3) return 1;
    return RewardTable[a].exclusions[k] != RewardTable[b].id;
}

namespace {

constexpr int32_t kPlayerWords = REWARD_PLAYER_WORDS;
constexpr int32_t kTeamWords = REWARD_TEAM_WORDS;
constexpr int32_t kHistory = REWARD_HOME_RUN_HISTORY;
constexpr int32_t kSidePlayers = 25;

// Builds the word low byte first, so the stored layout does not depend on the machine's byte order
// or on alignment. Bytes 0x34, 0x12 read as 0x1234.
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
// Side 1, slot 3 lies at 2 * (25 + 3) = 56. The last player word starts at 98 and ends just before
// the team words at 100.
int32_t player_at(int32_t side, int32_t slot) { return kPlayerWords + 2 * (side * kSidePlayers + slot); }

}  // namespace

uint16_t REWARD_GetPlayerWord(int32_t side, int32_t slot) {
    return player_in_range(side, slot) ? tracking_word(player_at(side, slot)) : 0;
}

void REWARD_SetPlayerWord(int32_t side, int32_t slot, uint16_t word) {
    if (player_in_range(side, slot)) store_tracking_word(player_at(side, slot), word);
}

uint16_t REWARD_GetTeamWord(int32_t side) {
    return in_range(side, 2) ? tracking_word(kTeamWords + 2 * side) : 0;
}

void REWARD_SetTeamWord(int32_t side, uint16_t word) {
    if (in_range(side, 2)) store_tracking_word(kTeamWords + 2 * side, word);
}

void REWARD_AddTeamBits(int32_t side, uint16_t bits) {
    REWARD_SetTeamWord(side, REWARD_GetTeamWord(side) | bits);
}

uint8_t REWARD_GetHistory(int32_t n) {
    return in_range(n, 2) ? SETTINGS_block.rewardTracking[kHistory + n] : 0;
}

void REWARD_SetHistory(int32_t n, uint8_t value) {
    if (in_range(n, 2)) SETTINGS_block.rewardTracking[kHistory + n] = value;
}

// Holding at the maximum keeps the carry out of the neighbouring bits. With shift 4 and width 2,
// 0x0010 becomes 0x0020, and 0x0030 comes back unchanged. The field has to fit inside the 16 bits.
uint16_t REWARD_AdvanceCounter(uint16_t word, int32_t shift, int32_t width) {
    const uint32_t max = (1u << width) - 1;
    const uint32_t value = (word >> shift) & max;
    if (value == max) return word;
    return static_cast<uint16_t>((word & ~(max << shift)) | ((value + 1) << shift));
}
