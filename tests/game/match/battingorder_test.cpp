// The live batting order's swap: which entries are searched with and without the designated
// hitter, and values that are not in the order.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "game/league/settings.h"
#include "game/match/battingorder.h"
#include "game/match/matchstate.h"

namespace {

using Order = std::array<uint8_t, 10>;

struct Case {
    uint8_t dh;
    int32_t side, a, b;
    Order want;
};

TEST(MatchBattingOrder, SwapsTheEntriesHoldingBothValues) {
    const Order start = {3, 4, 2, 8, 5, 7, 6, 0, 1, 9};
    const Case cases[] = {
        {0, 0, 3, 1, {1, 4, 2, 8, 5, 7, 6, 0, 3, 9}},  // first and ninth place
        {0, 1, 8, 4, {3, 8, 2, 4, 5, 7, 6, 0, 1, 9}},  // the other side's order
        {0, 0, 9, 3, start},                           // the tenth entry is not searched
        {1, 0, 9, 3, {9, 4, 2, 8, 5, 7, 6, 0, 1, 3}},  // it is with the designated hitter
        {1, 0, 11, 3, start},                          // one value not in the order
        {1, 0, 4, 4, start},
        {1, 2, 4, 3, start},  // no such side
    };
    const uint8_t savedDh = SETTINGS_block.dhRule[2];
    uint8_t saved[2][10];
    std::memcpy(saved, MATCH_state.battingOrder, sizeof saved);
    for (const Case& c : cases) {
        SETTINGS_block.dhRule[2] = c.dh;
        for (int side = 0; side < 2; ++side) std::memcpy(MATCH_state.battingOrder[side], start.data(), 10);
        MATCH_SwapBattingOrder(c.side, c.a, c.b);
        const int32_t shown = c.side == 1 ? 1 : 0;
        Order got;
        std::memcpy(got.data(), MATCH_state.battingOrder[shown], 10);
        EXPECT_EQ(got, c.want) << "dh " << int(c.dh) << " side " << c.side << " " << c.a << "/" << c.b;
        std::memcpy(got.data(), MATCH_state.battingOrder[1 - shown], 10);
        EXPECT_EQ(got, start) << "the other side is left alone";
    }
    std::memcpy(MATCH_state.battingOrder, saved, sizeof saved);
    SETTINGS_block.dhRule[2] = savedDh;
}

}  // namespace
