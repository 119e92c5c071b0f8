/*
 * Checks a one-for-one exchange between a club and the pool against the roster limits, carries it
 * out at once when the check answers 0, and otherwise returns the text numbers for codes 1 to 4.
 */
#include "game/screens/freeagent.h"

#include "game/league/roster.h"

namespace {

struct RuleTexts {
    int32_t title, body;
};
constexpr RuleTexts kSigningTexts[5] = {{0, 0}, {1301, 1302}, {1303, 1304}, {1346, 1306}, {1359, 1358}};

}  // namespace

TradeCheck FREEAGENT_CheckSigning(const TradeSide& club, const TradeSide& pool) {
    TradeCheck check{-1, 0, 0, 0, -1, -1, 0};
    // If either side has no slot chosen, the code stays -1 and nothing is swapped.
    if (club.slots[0] < 0 || pool.slots[0] < 0) return check;
    check.code =
        TEAM_CheckTradeRosterLimits(club.team, club.slots[0], -1, -1, pool.team, pool.slots[0], -1, -1);
    if (check.code >= 1 && check.code <= 4) {
        check.titleText = kSigningTexts[check.code].title;
        check.bodyText = kSigningTexts[check.code].body;
    } else if (check.code == 0) {
        FREEAGENT_Execute(club.team, club.slots[0], -1, -1, pool.team, pool.slots[0], -1, -1);
        check.done = 1;
    }
    return check;
}

void FREEAGENT_Execute(int32_t teamA, int32_t a1, int32_t a2, int32_t a3, int32_t poolTeam, int32_t b1,
                       int32_t b2, int32_t b3) {
    const int32_t a[3] = {a1, a2, a3}, b[3] = {b1, b2, b3};
    // A pair is swapped only when both of its slots are given; -1 marks an unused place.
    for (int32_t k = 0; k < 3; ++k)
        if (a[k] >= 0 && b[k] >= 0) TEAM_SwapRosterSlots(teamA, a[k], poolTeam, b[k]);
}
