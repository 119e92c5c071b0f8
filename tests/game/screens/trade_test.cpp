/*
 * Checks the rules for trading players between two clubs. TRADE_CheckTrade either rejects a trade
 * with a code and message ids, carries out an even one at once, or returns a cost with payer and
 * payee that TRADE_AcceptUneven then settles. Those calls name players by roster slot, while the
 * trade records that are logged and executed name them by player id. Rosters and budgets are
 * shared league state, so the order of trades within a test matters.
 */
#include "game/screens/trade.h"

#include <gtest/gtest.h>

#include "game/screens/freeagent.h"
#include "tests/game/screens/tradeleague.h"

namespace {

using TradeRules = TradeLeague;

TEST_F(TradeRules, EvenTradesAreFreeAndCarriedOutAtOnce) {
    add(0, {{1, 70}, {1, 60}, {1, 50}, {1, 50}, {1, 50}, {1, 50}, {1, 50}});
    add(15, {{1, 72}, {1, 60}, {1, 43}, {1, 50}, {1, 50}, {1, 50}, {1, 50}});
    SETTINGS_Get()->seasonSetup288 = 1;
    // With budgets on and nothing to spend, the first trade can succeed only if it costs nothing.
    TEAM_SetBudget(0, 0);
    const int16_t a0 = id(0, 0), b0 = id(15, 0);
    // A side is a club and up to three roster slots, with -1 for an unused one. Here 70 meets 72,
    // close enough to be even.
    const TradeCheck even = TRADE_CheckTrade({0, {0, -1, -1}}, {15, {0, -1, -1}});
    EXPECT_EQ(even.code, 0);
    EXPECT_EQ(even.done, 1);
    EXPECT_EQ(id(0, 0), b0);
    EXPECT_EQ(id(15, 0), a0);
    EXPECT_EQ(TEAM_GetBudget(0), 0);
    // three each way, sums 9 apart: 9 < 9 fails, so club 0 (receiving more) pays for gap 9
    const TradeCheck uneven = TRADE_CheckTrade({0, {0, 1, 2}}, {15, {0, 1, 2}});
    // After the first swap club 0 offers 72 + 60 + 50 = 182 and club 15 offers 70 + 60 + 43 = 173.
    // The gap of 9 costs 35, paid by club 15, which gives the smaller sum.
    EXPECT_EQ(uneven.done, 0);
    EXPECT_EQ(uneven.cost, 35);
    EXPECT_EQ(uneven.payer, 15);  // club 0's side now holds the 72: its sum is the larger
    EXPECT_EQ(uneven.payee, 0);
    SETTINGS_Get()->seasonSetup288 = 0;
    // The uneven check moved nobody, so this is the same trade again, now without a price because
    // budgets are off.
    const TradeCheck free = TRADE_CheckTrade({0, {0, 1, 2}}, {15, {0, 1, 2}});
    EXPECT_EQ(free.payer, -1);
    EXPECT_EQ(free.cost, 0);
}

TEST_F(TradeRules, CostAtEachBoundary) {
    // Pairs of gap and cost, taken at both ends of each band: 7 and 8 cost 25, and 9 already costs
    // 35. From 110 on the cost stays at 350.
    const int32_t table[][2] = {
        {0, 10},   {4, 10},   {5, 15},   {6, 15},    {7, 25},    {8, 25},    {9, 35},   {10, 35},  {11, 50},
        {12, 50},  {13, 75},  {14, 75},  {15, 100},  {19, 100},  {20, 125},  {24, 125}, {25, 150}, {29, 150},
        {30, 175}, {34, 175}, {35, 200}, {44, 200},  {45, 225},  {54, 225},  {55, 250}, {64, 250}, {65, 275},
        {74, 275}, {75, 300}, {99, 300}, {100, 325}, {109, 325}, {110, 350}, {400, 350}};
    for (const auto& [gap, points] : table) EXPECT_EQ(TRADE_CostOfGap(gap), points) << gap;
}

TEST_F(TradeRules, PayerWithExactlyTheCostPays) {
    add(1, {{1, 60}, {1, 50}, {1, 50}, {1, 50}, {1, 50}, {1, 50}, {1, 50}});
    add(16, {{1, 69}, {1, 50}, {1, 50}, {1, 50}, {1, 50}, {1, 50}, {1, 50}});
    SETTINGS_Get()->seasonSetup288 = 1;
    const TradeSide a{1, {0, -1, -1}}, b{16, {0, -1, -1}};
    const TradeCheck check = TRADE_CheckTrade(a, b);
    ASSERT_EQ(check.payer, 1);
    ASSERT_EQ(check.cost, 35);
    const int16_t a0 = id(1, 0);
    // One point short of the cost of 35, so the trade is refused and neither rosters nor budgets
    // may change. With exactly 35 the payer drops to 0 and the payee rises from 100 to 135.
    TEAM_SetBudget(1, 34);
    TEAM_SetBudget(16, 100);
    EXPECT_EQ(TRADE_AcceptUneven(check, a, b), 0);
    EXPECT_EQ(id(1, 0), a0);
    EXPECT_EQ(TEAM_GetBudget(1), 34);
    EXPECT_EQ(TEAM_GetBudget(16), 100);
    TEAM_SetBudget(1, 35);
    EXPECT_EQ(TRADE_AcceptUneven(check, a, b), 1);
    EXPECT_EQ(id(16, 0), a0);
    EXPECT_EQ(TEAM_GetBudget(1), 0);
    EXPECT_EQ(TEAM_GetBudget(16), 135);
}

TEST_F(TradeRules, RuleMessagesOfBothScreens) {
    add(2, {{1, 50}, {1, 50}, {1, 50}, {1, 50}, {1, 50}, {1, 50}, {0, 50}});
    add(17, {{0, 50}, {0, 50}});
    struct Case {
        TradeSide a, b;
        int32_t code, tradeTitle, tradeBody;
    };
    const Case cases[] = {
        {{2, {0, 1, -1}}, {17, {0, -1, -1}}, 2, 1303, 1304},
        {{2, {0, -1, -1}}, {17, {0, -1, -1}}, 3, 1305, 1306},  // club 2 would keep five pitchers
    };
    for (const Case& c : cases) {
        const TradeCheck t = TRADE_CheckTrade(c.a, c.b);
        EXPECT_EQ(t.code, c.code);
        EXPECT_EQ(t.titleText, c.tradeTitle);
        EXPECT_EQ(t.bodyText, c.tradeBody);
        EXPECT_EQ(t.done, 0);
    }
    // A signing breaks the same pitcher rule and gets the same code, but under its own title.
    const TradeCheck signing = FREEAGENT_CheckSigning({2, {0, -1, -1}}, {38, {0, -1, -1}});
    EXPECT_EQ(signing.code, 3);
    EXPECT_EQ(signing.titleText, 1346);
    EXPECT_EQ(TRADE_CheckTrade({2, {-1, -1, -1}}, {17, {0, -1, -1}}).code, -1);
}

TEST_F(TradeRules, SixthLoggedTradeDropsTheOldest) {
    db().tradeLogCount = 0;
    for (int16_t n = 0; n < 6; ++n) {
        TradeRecord r{{n, 1, -1, -1, 20, 2, -1, -1}};
        TRADEGEN_LogTrade(&r);
    }
    EXPECT_EQ(db().tradeLogCount, 5);
    // The first words logged were 0 to 5; dropping 0 shifts the others down, so entry k holds k +
    // 1.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(db().tradeLog[k].words[0], k + 1);
    // An unused -1 reads back as 0xFFFF because the log's words are unsigned.
    EXPECT_EQ(db().tradeLog[4].words[2], 0xFFFF);
}

TEST_F(TradeRules, ExecutedRecordsSwapOnlyPlayersStillInPlace) {
    add(0, {{0, 50}, {4, 50}});
    add(5, {{0, 60}, {2, 60}});
    add(20, {{0, 70}, {4, 70}});
    const int16_t a0 = id(5, 0), a1 = id(5, 1), b0 = id(20, 0), b1 = id(20, 1), first = id(0, 0);
    // One bad id refuses the whole record, including the players that are still in place.
    const TradeRecord stale{{5, a0, a1, -1, 20, b0, 700, -1}};  // 700 is on no roster
    EXPECT_EQ(TRADEGEN_ExecuteTrade(&stale), 0);
    const TradeRecord moved{{5, a0, -1, -1, 20, first, -1, -1}};  // club 0's player, not club 20's
    EXPECT_EQ(TRADEGEN_ExecuteTrade(&moved), 0);
    EXPECT_EQ(id(0, 0), first);
    EXPECT_EQ(id(5, 0), a0);
    EXPECT_EQ(id(20, 1), b1);
    // This one has to come last, since it moves the players that the refused records name. Each
    // player takes the slot of the one he is traded for.
    const TradeRecord fine{{5, a0, a1, -1, 20, b0, b1, -1}};
    EXPECT_EQ(TRADEGEN_ExecuteTrade(&fine), 1);
    EXPECT_EQ(id(5, 0), b0);
    EXPECT_EQ(id(5, 1), b1);
    EXPECT_EQ(id(20, 0), a0);
    EXPECT_EQ(id(20, 1), a1);
}

}  // namespace
