#include "game/screens/store.h"

#include "game/league/reward.h"
#include "game/league/settings.h"

int STORE_IsLegendBought(int32_t legend) {
    return legend >= 0 && legend < 21 && (SETTINGS_Get()->storeLegendsBought >> legend & 1u);
}

int STORE_IsStadiumBought(int32_t stadium) {
    return stadium >= 0 && stadium < 8 && (SETTINGS_Get()->storeStadiumsBought >> stadium & 1u);
}

void STORE_RevertSeasonPurchases() {
    for (int32_t n = 0; n < 21; ++n)
        if (STORE_IsLegendBought(n)) REWARD_LockLegend(n);
    for (int32_t n = 0; n < 8; ++n)
        if (STORE_IsStadiumBought(n)) REWARD_LockBonusStadium(n);
}

void STORE_ClearSeasonPurchases() {
    SETTINGS_Get()->storeLegendsBought = 0;
    SETTINGS_Get()->storeStadiumsBought = 0;
}
