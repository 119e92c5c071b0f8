/*
 * Checks that reverting a season's purchases locks the items marked as bought, leaves other
 * unlocked ones alone, and that clearing drops the marks.
 */
#include "game/screens/store.h"

#include <gtest/gtest.h>

#include "game/league/reward.h"
#include "game/league/settings.h"

namespace {

TEST(SeasonStore, LeavingTheSeasonLocksOnlyWhatWasBoughtAgain) {
    const GameSettings saved = *SETTINGS_Get();
    for (int32_t n : {0, 4, 20}) REWARD_UnlockLegend(n);
    for (int32_t n : {1, 2}) REWARD_UnlockBonusStadium(n);
    // Bit n stands for item n, so legends 4 and 20 and stadium 2 count as bought; legend 0 and
    // stadium 1 are merely unlocked.
    SETTINGS_Get()->storeLegendsBought = 1u << 4 | 1u << 20;
    SETTINGS_Get()->storeStadiumsBought = 1u << 2;
    EXPECT_TRUE(STORE_IsLegendBought(20));
    EXPECT_FALSE(STORE_IsLegendBought(21));
    EXPECT_FALSE(STORE_IsStadiumBought(-1));
    STORE_RevertSeasonPurchases();
    EXPECT_TRUE(REWARD_IsLegendUnlocked(0)) << "earned, not bought";
    EXPECT_FALSE(REWARD_IsLegendUnlocked(4));
    EXPECT_FALSE(REWARD_IsLegendUnlocked(20));
    EXPECT_TRUE(REWARD_IsBonusStadiumUnlocked(1));
    EXPECT_FALSE(REWARD_IsBonusStadiumUnlocked(2));
    STORE_ClearSeasonPurchases();
    EXPECT_FALSE(STORE_IsLegendBought(4));
    EXPECT_FALSE(STORE_IsStadiumBought(2));
    *SETTINGS_Get() = saved;
}

}  // namespace
