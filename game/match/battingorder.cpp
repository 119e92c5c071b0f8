/*
 * Exchanges two players' places in one side's batting order. It writes only after both have been
 * found, so a value missing from the searched entries leaves the order untouched.
 */
#include "game/match/battingorder.h"

#include <utility>

#include "game/league/settings.h"
#include "game/match/matchstate.h"

void MATCH_SwapBattingOrder(int32_t side, int32_t a, int32_t b) {
    if (side < 0 || side > 1 || a == b) return;
    const int32_t entries = SETTINGS_block.dhRule[2] != 0 ? 10 : 9;
    uint8_t* order = MATCH_state.battingOrder[side];
    int32_t at = -1, bt = -1;
    for (int32_t i = 0; i < entries; ++i) {
        if (order[i] == a && at < 0)
            at = i;
        else if (order[i] == b && bt < 0)
            bt = i;
    }
    if (at >= 0 && bt >= 0) std::swap(order[at], order[bt]);
}
