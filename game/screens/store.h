#pragma once
// The season store: what it sells and at what price, the bonus stadium records, the upgrade
// levels packed in a roster slot's upgrade byte, and the purchase sets of this season (legends
// and bonus stadiums unlocked for this season only).
#include <cstddef>
#include <cstdint>

enum : int32_t {
    STORE_RUNNING = 0,
    STORE_PITCHING = 1,
    STORE_BATTING = 2,
    STORE_KINDS = 3,
    STORE_MAX_LEVEL = 15,
    STORE_LEGENDS = 21,
    STORE_LEGEND_TEAM = 36,
    STORE_NEVER_OFFERED = 3,  // the legend kept out of the store
    STORE_STADIUMS = 3,
};

extern const int32_t STORE_UpgradePrices[STORE_KINDS];
extern const int32_t STORE_LegendPrices[STORE_LEGENDS];

// A bonus stadium as the store shows it; texts by front-end text id.
struct StoreStadium {
    uint16_t nameText;
    uint16_t cityText;
    uint16_t clubText;
    char capacity[8];
    uint16_t surfaceText[2];
    char yearBuilt[8];
    char fences[3][4];  // left, centre, right
    char picture[10];
    uint32_t price;
};
static_assert(sizeof(StoreStadium) == 52);
static_assert(offsetof(StoreStadium, capacity) == 6 && offsetof(StoreStadium, surfaceText) == 14);
static_assert(offsetof(StoreStadium, yearBuilt) == 18 && offsetof(StoreStadium, fences) == 26);
static_assert(offsetof(StoreStadium, picture) == 38 && offsetof(StoreStadium, price) == 48);
extern const StoreStadium STORE_Stadiums[STORE_STADIUMS];

// Upgrade byte: running level in bits 4..7, pitching (pitchers) or batting (anyone else) in
// bits 0..3.
int32_t STORE_UpgradeLevel(int32_t upgrades, int32_t kind);
// The byte with the kind's level one higher; -1 when it is already at the top.
int32_t STORE_RaiseUpgrade(int32_t upgrades, int32_t kind);
// Whether the player in the roster slot can take upgrades of the kind (pitching for pitchers
// only, batting for everyone else).
int STORE_UpgradeFits(int32_t team, int32_t slot, int32_t kind);
// The level the marks of a kind show for the player (0 for the kind he cannot take).
int32_t STORE_ShownLevel(int32_t team, int32_t slot, int32_t kind);

// Legend indices still locked and offered, in order; the count.
int32_t STORE_LockedLegends(int32_t out[STORE_LEGENDS]);
// The next (direction 1) or previous (-1) locked bonus stadium after `from`, with wrap-around;
// `from` itself when it is the only one; -1 when every stadium is unlocked.
int32_t STORE_StepStadium(int32_t from, int32_t direction);
// The teams the user controls in the current mode; the count.
int32_t STORE_OwnedTeams(int32_t out[41]);

int STORE_IsLegendBought(int32_t legend);    // 0..20
int STORE_IsStadiumBought(int32_t stadium);  // 0..7
// What a confirmed purchase unlocks (nothing in a lobby match).
void STORE_UnlockLegend(int32_t legend);
void STORE_UnlockStadium(int32_t stadium);
// Locks again what the store unlocked this season; the caller empties the sets.
void STORE_RevertSeasonPurchases();
void STORE_ClearSeasonPurchases();
