/*
 * Judges, prices and carries out swaps of up to three roster slots between two clubs.
 * TRADE_CheckTrade tests the roster limits first and the rating totals second; an even trade is
 * executed there, an uneven one goes back to the caller, to be finished by TRADE_AcceptUneven.
 * Both paths end in TRADE_Execute, which fills the shared record, logs it and swaps the slots.
 * TRADEGEN_ExecuteTrade starts instead from a stored record and does no logging.
 */
#include "game/screens/trade.h"

#include <cstdlib>

#include "game/league/league.h"
#include "game/league/rating.h"
#include "game/league/roster.h"
#include "game/league/settings.h"

namespace {

struct RuleTexts {
    int32_t title, body;
};
constexpr RuleTexts kTradeTexts[5] = {{0, 0}, {1301, 1302}, {1303, 1304}, {1305, 1306}, {1357, 1358}};

int32_t side_sum(const TradeSide& s) {
    int32_t sum = 0;
    for (int32_t slot : s.slots)
        if (slot >= 0) sum += PLAYER_GetOverallRating(s.team, slot);
    return sum;
}

int32_t chosen(const TradeSide& s) { return (s.slots[0] >= 0) + (s.slots[1] >= 0) + (s.slots[2] >= 0); }

int32_t limits(const TradeSide& a, const TradeSide& b) {
    return TEAM_CheckTradeRosterLimits(a.team, a.slots[0], a.slots[1], a.slots[2], b.team, b.slots[0],
                                       b.slots[1], b.slots[2]);
}

// The first pair is swapped without a test, so callers must have both first slots filled; a later
// pair needs both of its slots. With a = {4, 7, -1} and b = {2, -1, -1} slots 4 and 2 change
// places and slot 7 stays.
void swap_pairs(int32_t teamA, const int32_t a[3], int32_t teamB, const int32_t b[3]) {
    TEAM_SwapRosterSlots(teamA, a[0], teamB, b[0]);
    for (int32_t k = 1; k < 3; ++k)
        if (b[k] >= 0 && a[k] >= 0) TEAM_SwapRosterSlots(teamA, a[k], teamB, b[k]);
}

bool on_team(int32_t id, int32_t team, int32_t* slot) {
    int32_t t = 0;
    LEAGUE_FindPlayer(id, &t, slot);
    return t == team && PLAYER_GetIdAt(team, *slot) == id;
}

}  // namespace

int TRADE_IsFairTrade(int32_t teamA, int32_t a1, int32_t a2, int32_t a3, int32_t teamB, int32_t b1,
                      int32_t b2, int32_t b3) {
    const TradeSide a{teamA, {a1, a2, a3}}, b{teamB, {b1, b2, b3}};
    // The margin is 3 points per player of side a, and a gap equal to it is uneven: one for one,
    // 82 against 80 is fair and 83 against 80 is not.
    return std::abs(side_sum(a) - side_sum(b)) < 3 * chosen(a);
}

int32_t TRADE_CostOfGap(int32_t gap) {
    struct Step {
        int32_t below, points;
    };
    static constexpr Step kSteps[] = {{5, 10},   {7, 15},   {9, 25},    {11, 35},  {13, 50},  {15, 75},
                                      {20, 100}, {25, 125}, {30, 150},  {35, 175}, {45, 200}, {55, 225},
                                      {65, 250}, {75, 275}, {100, 300}, {110, 325}};
    // Bounds are exclusive and ascending, so the first match is the price: a gap of 4 costs 10, a
    // gap of 5 costs 15, and 110 or more falls through to 350.
    for (const Step& s : kSteps)
        if (gap < s.below) return s.points;
    return 350;
}

TradeCheck TRADE_CheckTrade(const TradeSide& a, const TradeSide& b) {
    TradeCheck check{-1, 0, 0, 0, -1, -1, 0};
    if (a.slots[0] < 0 || b.slots[0] < 0) return check;
    check.code = limits(a, b);
    if (check.code >= 1 && check.code <= 4) {
        check.titleText = kTradeTexts[check.code].title;
        check.bodyText = kTradeTexts[check.code].body;
        return check;
    }
    if (check.code != 0) return check;
    if (TRADE_IsFairTrade(a.team, a.slots[0], a.slots[1], a.slots[2], b.team, b.slots[0], b.slots[1],
                          b.slots[2])) {
        TRADE_Execute(a.team, a.slots[0], a.slots[1], a.slots[2], b.team, b.slots[0], b.slots[1], b.slots[2]);
        check.done = 1;
        return check;
    }
    if (SETTINGS_Get()->seasonSetup288 == 0) return check;
    // The club receiving the higher total pays: 150 from a against 160 from b is a gap of 10, so a
    // pays b 35. Zero cannot arrive here, as it passes the fairness test.
    const int32_t gap = side_sum(b) - side_sum(a);
    check.payer = gap > 0 ? a.team : b.team;
    check.payee = gap > 0 ? b.team : a.team;
    check.cost = TRADE_CostOfGap(std::abs(gap));
    return check;
}

int32_t TRADE_AcceptUneven(const TradeCheck& check, const TradeSide& a, const TradeSide& b) {
    // Tested before the swap so that a refusal changes nothing; a price equal to the budget is
    // accepted and leaves 0.
    if (check.payer >= 0 && TEAM_GetBudget(check.payer) - check.cost < 0) return 0;
    TRADE_Execute(a.team, a.slots[0], a.slots[1], a.slots[2], b.team, b.slots[0], b.slots[1], b.slots[2]);
    if (check.payer >= 0) {
        TEAM_SetBudget(check.payer, TEAM_GetBudget(check.payer) - check.cost);
        TEAM_SetBudget(check.payee, TEAM_GetBudget(check.payee) + check.cost);
    }
    return 1;
}

void TRADE_Execute(int32_t teamA, int32_t a1, int32_t a2, int32_t a3, int32_t teamB, int32_t b1, int32_t b2,
                   int32_t b3) {
    const int32_t a[3] = {a1, a2, a3}, b[3] = {b1, b2, b3};
    TradeRecord* r = TRADEGEN_Record();
    r->words[0] = static_cast<int16_t>(teamA);
    r->words[4] = static_cast<int16_t>(teamB);
    // The ids must be read before the swap, after which the same slots hold the other club's
    // players.
    for (int32_t k = 0; k < 3; ++k) {
        r->words[1 + k] = a[k] >= 0 ? PLAYER_GetIdAt(teamA, a[k]) : int16_t{-1};
        r->words[5 + k] = b[k] >= 0 ? PLAYER_GetIdAt(teamB, b[k]) : int16_t{-1};
    }
    TRADEGEN_LogTrade(r);
    swap_pairs(teamA, a, teamB, b);
}

// A stale record (a player since traded, released or deleted) swaps nothing: the id lookup
// answers team 0, slot 0 for an id on no roster.
int32_t TRADEGEN_ExecuteTrade(const TradeRecord* record) {
    const int32_t teamA = record->words[0], teamB = record->words[4];
    int32_t a[3] = {-1, -1, -1}, b[3] = {-1, -1, -1};
    for (int32_t k = 0; k < 3; ++k) {
        const int32_t idA = record->words[1 + k], idB = record->words[5 + k];
        // Club B's word decides whether a second or third pair exists; a skipped pair keeps -1 on
        // both sides, which swap_pairs passes over.
        if (k > 0 && idB < 0) continue;
        if (idA < 0 || idB < 0 || !on_team(idA, teamA, &a[k]) || !on_team(idB, teamB, &b[k])) return 0;
    }
    swap_pairs(teamA, a, teamB, b);
    return 1;
}

void TRADEGEN_LogTrade(const TradeRecord* record) {
    LeagueBlock* db = LEAGUE_GetBlock();
    int32_t count = db->tradeLogCount;
    if (count < 0) count = 0;
    if (count >= 5) {
        for (int32_t k = 0; k < 4; ++k) db->tradeLog[k] = db->tradeLog[k + 1];
        count = 4;
    }
    for (int32_t w = 0; w < 8; ++w) db->tradeLog[count].words[w] = static_cast<uint16_t>(record->words[w]);
    db->tradeLogCount = static_cast<int8_t>(count + 1);
}

namespace {
TradeReview review{};
int32_t frontEndClub = 25;
}  // namespace

TradeReview* TRADE_Review() { return &review; }
int32_t TRADE_FrontEndClub() { return frontEndClub; }
void TRADE_SetFrontEndClub(int32_t club) { frontEndClub = club; }
