/*
 * Holds the price tables and decides what is still for sale, which upgrades a player can take and
 * which teams can buy. Upgrade levels sit as two 4-bit fields in one byte of a roster slot. A
 * bought legend or stadium is recorded twice, as a bit in the settings and as an unlock in the
 * reward module, so the bits tell which unlocks came from the store. STORE_RevertSeasonPurchases
 * reads those bits, so it has to run before STORE_ClearSeasonPurchases empties them.
 */
#include "game/screens/store.h"

#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/reward.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/netplay/online.h"
#include "game/screens/draftrules.h"
#include "game/screens/playoff.h"

const int32_t STORE_UpgradePrices[STORE_KINDS] = {5000, 7500, 10000};
// Indexed by legend number. The 0 at index 3 belongs to STORE_NEVER_OFFERED, which
// STORE_LockedLegends leaves out of its list.
const int32_t STORE_LegendPrices[STORE_LEGENDS] = {60000, 70000,  60000,  0,      50000,  80000,  50000,
                                                   80000, 150000, 150000, 140000, 140000, 200000, 70000,
                                                   90000, 50000,  130000, 120000, 110000, 100000, 90000};

const StoreStadium STORE_Stadiums[STORE_STADIUMS] = {
    {1118, 1155, 1156, "41,200", {1161, 1163}, "1911", {"330", "404", "328"}, "bonus0", 30000},
    {1119, 1157, 1158, "38,500", {1162, 1164}, "1987", {"341", "410", "341"}, "bonus1", 35000},
    {1120, 1159, 1160, "52,000", {1161, 1163}, "1999", {"318", "399", "325"}, "bonus2", 40000},
};

int32_t STORE_UpgradeLevel(int32_t upgrades, int32_t kind) {
    return kind == STORE_RUNNING ? (upgrades >> 4) & 15 : upgrades & 15;
}

int32_t STORE_RaiseUpgrade(int32_t upgrades, int32_t kind) {
    if (STORE_UpgradeLevel(upgrades, kind) >= STORE_MAX_LEVEL) return -1;
    // The level is below 15 here, so adding 16 or 1 can't carry out of its field: 0x3E becomes
    // 0x4E for running and 0x3F for pitching or batting.
    return (upgrades & 0xFF) + (kind == STORE_RUNNING ? 16 : 1);
}

int STORE_UpgradeFits(int32_t team, int32_t slot, int32_t kind) {
    if (kind == STORE_RUNNING) return 1;
    const bool pitcher = DRAFT_PlayerPosition(team, slot) == POS_P;
    return (kind == STORE_PITCHING) == pitcher;
}

int32_t STORE_ShownLevel(int32_t team, int32_t slot, int32_t kind) {
    if (!STORE_UpgradeFits(team, slot, kind)) return 0;
    return STORE_UpgradeLevel(TEAM_GetPlayerUpgrades(team, slot), kind);
}

int32_t STORE_LockedLegends(int32_t out[STORE_LEGENDS]) {
    int32_t count = 0;
    for (int32_t n = 0; n < STORE_LEGENDS; ++n)
        if (n != STORE_NEVER_OFFERED && !REWARD_IsLegendUnlocked(n)) out[count++] = n;
    return count;
}

int32_t STORE_StepStadium(int32_t from, int32_t direction) {
    int32_t n = from;
    for (int32_t tries = 0; tries < STORE_STADIUMS; ++tries) {
        // Adding STORE_STADIUMS keeps the remainder from going negative: 0 with direction -1 gives
        // 2. Starting from -1 with direction 1 tries 0, 1, 2, which finds the first locked
        // stadium. From a real index the third try is `from` itself.
        n = (n + direction + STORE_STADIUMS) % STORE_STADIUMS;
        if (!REWARD_IsBonusStadiumUnlocked(n)) return n;
    }
    return -1;
}

int32_t STORE_OwnedTeams(int32_t out[41]) {
    int32_t count = 0;
    // Modes other than 1 and 2 give no teams at all.
    const int32_t mode = SETTINGS_Get()->statMode;
    if (mode == 1) {
        const uint8_t* users = LEAGUE_GetSeasonRecord() + SEASON_USER_TEAMS;
        // Entries above 40 are not team numbers and are passed over.
        for (int32_t k = 0; k < 30 && count < 41; ++k)
            if (users[k] <= 40) out[count++] = users[k];
    } else if (mode == 2) {
        const PlayoffState* state = PLAYOFF_State(PLAYOFF_Record());
        for (int32_t team = 0; team < PLAYOFF_TEAMS; ++team)
            if (state->userFlags[team] == 1) out[count++] = team;
    }
    return count;
}

int STORE_IsLegendBought(int32_t legend) {
    return legend >= 0 && legend < STORE_LEGENDS && (SETTINGS_Get()->storeLegendsBought >> legend & 1u);
}

int STORE_IsStadiumBought(int32_t stadium) {
    // The limit is the 8 bits of the stored set, not the three stadiums on sale.
    return stadium >= 0 && stadium < 8 && (SETTINGS_Get()->storeStadiumsBought >> stadium & 1u);
}

void STORE_UnlockLegend(int32_t legend) {
    if (ONLINE_IsLobbyMatch() || legend < 0 || legend >= STORE_LEGENDS) return;
    // Without this bit the unlock below could not be taken back by STORE_RevertSeasonPurchases.
    SETTINGS_Get()->storeLegendsBought |= 1u << legend;
    REWARD_UnlockLegend(legend);
}

void STORE_UnlockStadium(int32_t stadium) {
    if (ONLINE_IsLobbyMatch() || stadium < 0 || stadium >= STORE_STADIUMS) return;
    SETTINGS_Get()->storeStadiumsBought =
        static_cast<uint8_t>(SETTINGS_Get()->storeStadiumsBought | 1u << stadium);
    REWARD_UnlockBonusStadium(stadium);
}

void STORE_RevertSeasonPurchases() {
    for (int32_t n = 0; n < STORE_LEGENDS; ++n)
        if (STORE_IsLegendBought(n)) REWARD_LockLegend(n);
    for (int32_t n = 0; n < 8; ++n)
        if (STORE_IsStadiumBought(n)) REWARD_LockBonusStadium(n);
}

void STORE_ClearSeasonPurchases() {
    SETTINGS_Get()->storeLegendsBought = 0;
    SETTINGS_Get()->storeStadiumsBought = 0;
}
