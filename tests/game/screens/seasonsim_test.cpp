/*
 * Checks when the season's trade check tries an offer and what becomes of one. The first test
 * predicts an attempt from the same random draw the check will make and reads the result from the
 * clubs' marks. The second gives two clubs matching needs and varies only whose clubs they are.
 * Settings, user list, last phase and seed are global and must be in place before
 * SEASONSCR_CheckTradeOffer is called.
 */
#include <gtest/gtest.h>

#include "game/screens/seasonscr.h"
#include "game/screens/tradegen.h"
#include "tests/game/screens/tradeleague.h"

namespace {

struct TradeOffers : TradeLeague {
    void SetUp() override {
        TradeLeague::SetUp();
        // Filling the list with 255 leaves no club to the user.
        std::memset(LEAGUE_GetSeasonRecord() + SEASON_USER_TEAMS, 255, 30);
        SETTINGS_Get()->seasonSetup290 = 1;
        SEASONSCR_hub.popupOpen = 0;
    }
    static bool any_mark() {
        for (int32_t t = 0; t < 30; ++t)
            if (TEAM_IsTradeOfferMarked(t)) return true;
        return false;
    }
    void users(std::initializer_list<int32_t> teams) {
        uint8_t* list = LEAGUE_GetSeasonRecord() + SEASON_USER_TEAMS;
        // Clears the whole list first, so a shorter one keeps no club from an earlier case.
        std::memset(list, 255, 30);
        int k = 0;
        for (int32_t t : teams) list[k++] = static_cast<uint8_t>(t);
    }
};

TEST_F(TradeOffers, HowOftenAnOfferIsTried) {
    for (int32_t phase = 1; phase <= 5; ++phase)
        for (int on : {0, 1}) {
            SETTINGS_Get()->seasonSetup290 = static_cast<uint8_t>(on);
            // The first day of the phase: phase 4 starts on day 93.
            day(31 * (phase - 1), 3);
            for (uint32_t seed = 1; seed <= 40; ++seed) {
                RAND_seed(seed);
                const uint32_t r = RAND_next();
                // From phase 4 on an offer is tried on any draw, in phases 2 and 3 on odd ones, in
                // phase 1 when the low two bits are 1. A draw of 3 counts in phase 2 but not in
                // phase 1, a draw of 5 in both.
                const bool wanted = on && (phase >= 4 || (phase == 1 ? (r & 3) == 1 : (r & 1) == 1));
                LEAGUE_ClearTradeOfferMarks();
                SEASONSCR_hub.lastTradePhase = phase;
                // Seeds again because the prediction used up the draw that the check has to see.
                RAND_seed(seed);
                EXPECT_EQ(SEASONSCR_CheckTradeOffer(), 0);
                EXPECT_EQ(any_mark(), wanted) << "phase " << phase << " seed " << seed;
            }
        }
    // A new phase forgets the marks of the last.
    day(0, 3);
    SEASONSCR_hub.lastTradePhase = 2;
    for (int32_t t = 0; t < 30; ++t) TEAM_MarkTradeOffer(t);
    RAND_seed(1);
    SEASONSCR_CheckTradeOffer();
    EXPECT_EQ(SEASONSCR_hub.lastTradePhase, 1);
}

// Club 3 (short at first base) and club 20 (short at third) trade one for one.
TEST_F(TradeOffers, ComputerPairsTradeUserPairsDrop) {
    struct Case {
        std::initializer_list<int32_t> users;
        int32_t popup;
        bool swapped;
    };
    // With one user club the offer waits in the popup and nothing moves yet; with two it is
    // dropped.
    const Case cases[] = {{{}, 0, true}, {{3}, 1, false}, {{20}, 1, false}, {{3, 20}, 0, false}};
    for (const Case& c : cases) {
        reset();
        SETTINGS_Get()->seasonSetup290 = 1;
        SEASONSCR_hub.popupOpen = 0;
        day(124, 3);  // phase 5: every day
        add(3, without(without(complete(), 2), 5));
        add(3, {{2, 50}, {5, 90}, {5, 70}});
        add(20, without(without(complete(), 5), 2));
        add(20, {{2, 90}, {2, 70}});
        users(c.users);
        db().tradeLogCount = 0;
        const int16_t before = id(3, 13);
        SEASONSCR_hub.lastTradePhase = 5;
        RAND_seed(seed_for({{1, 0}, {30, 3}, {3, 0}}));
        EXPECT_EQ(SEASONSCR_CheckTradeOffer(), c.popup);
        EXPECT_EQ(SEASONSCR_hub.popupOpen, c.popup);
        EXPECT_EQ(id(3, 13) != before, c.swapped);
        EXPECT_EQ(db().tradeLogCount, c.swapped ? 1 : 0);
    }
}

}  // namespace
