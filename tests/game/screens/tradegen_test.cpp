/*
 * Checks how trade offers between computer-picked clubs are made up. The generator draws a club,
 * finds its biggest need, picks a partner from the other league and chooses players by rank, and
 * the result is a record of two clubs with up to three player ids each, or -1 when there is no
 * trade. The first tests cover these steps singly and the later ones run the whole generator.
 * Outcomes depend on random draws, so a seed giving the wanted draws is set just before the call.
 */
#include "game/screens/tradegen.h"

#include <gtest/gtest.h>

#include "tests/game/screens/tradeleague.h"

namespace {

using TradeGen = TradeLeague;

TEST_F(TradeGen, NeedMeasures) {
    struct Case {
        std::vector<Spot> roster;
        int32_t (*measure)(int32_t);
        int32_t need;
    };
    const Case cases[] = {
        {{}, TRADEGEN_CloserNeed, 75},
        {{{10, 80}}, TRADEGEN_CloserNeed, 0},
        {{{10, 60}, {10, 70}, {10, 90}}, TRADEGEN_CloserNeed, 5},  // only the first two count
        {{{1, 80}, {1, 70}, {1, 60}, {1, 50}}, TRADEGEN_StarterNeed, 21},
        {{{1, 90}, {1, 90}}, TRADEGEN_StarterNeed, 51},
        {{{9, 40}, {9, 30}}, TRADEGEN_RelieverNeed, 30},
        {{{6, 80}, {6, 80}, {6, 70}, {6, 90}}, TRADEGEN_OutfieldNeed, 0},
        {{{0, 50}, {0, 60}, {0, 90}}, TRADEGEN_PositionNeed0, 5},
        {{{2, 79}}, TRADEGEN_PositionNeed2, 1},
        {{}, TRADEGEN_PositionNeed4, 75},
    };
    // Each case gets a club of its own, so no case sees players added for another.
    int32_t team = 0;
    for (const Case& c : cases) {
        add(team, c.roster);
        EXPECT_EQ(c.measure(team), c.need) << "team " << team;
        ++team;
    }
    // Needs compared in the order starters, relievers, closer, outfield, C, 1B, 2B, 3B, SS.
    add(20, without(complete(), 10));
    EXPECT_EQ(TRADEGEN_BiggestNeed(20), TRADE_NEED_CLOSER);
    add(21, complete());
    EXPECT_EQ(TRADEGEN_BiggestNeed(21), TRADE_NEED_NONE);
    add(22, without(without(complete(), 5), 4));  // a tie keeps the third baseman
    EXPECT_EQ(TRADEGEN_BiggestNeed(22), TRADE_NEED_THIRD);
}

TEST_F(TradeGen, RankedPicks) {
    add(3, {{0, 60}, {4, 99}, {0, 80}, {0, 70}});
    struct Case {
        int32_t team, kind, n, slot;
    };
    // The catchers sit in slots 0, 2 and 3 with 60, 80 and 70, so ranks 0, 1 and 2 give slots 2, 3
    // and 0. A rank beyond the last falls back to the best, and a kind the club lacks gives -1.
    const Case cases[] = {
        {3, 0, 0, 2}, {3, 0, 1, 3}, {3, 0, 2, 0}, {3, 0, 5, 2}, {3, 4, 1, 1}, {3, 4, 2, 1}, {3, 2, 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(TRADEGEN_PickRankedPlayer(c.team, c.kind, c.n), c.slot) << c.n;
}

TEST_F(TradeGen, PartnersComeFromTheOtherLeagueBestFirst) {
    add(2, {{0, 90}, {0, 90}});  // same league as 13: never a partner
    add(20, {{0, 50}});
    add(25, {{0, 70}, {0, 10}});  // total 80
    add(16, {{0, 60}});
    // Ordered by the clubs' catcher totals of 80, 60 and 50; the draw out of three selects the
    // place.
    const int32_t expected[3] = {25, 16, 20};
    for (uint32_t place = 0; place < 3; ++place) {
        RAND_seed(seed_for({{3, place}}));
        EXPECT_EQ(TRADEGEN_PickPartnerTeam(13, TRADE_NEED_CATCHER), expected[place]);
    }
    add(1, {{0, 40}});
    RAND_seed(seed_for({{3, 0}}));
    // Seen from club 14 the leagues are reversed: club 2 with a total of 180 comes ahead of club 1
    // with 40.
    EXPECT_EQ(TRADEGEN_PickPartnerTeam(14, TRADE_NEED_CATCHER), 2);
}

TEST_F(TradeGen, ThirtyRejectedDrawsGiveNoTrade) {
    for (int budgets : {0, 1}) {
        // Two ways to reject every club: with budgets off all are marked, and with budgets on the
        // marks are clear but no budget is above 0.
        LEAGUE_ClearTradeOfferMarks();
        for (int32_t t = 0; t < 30; ++t) {
            if (!budgets) TEAM_MarkTradeOffer(t);
            TEAM_SetBudget(t, t % 2 ? 0 : -5);
        }
        SETTINGS_Get()->seasonSetup288 = static_cast<uint8_t>(budgets);
        RAND_seed(99);
        EXPECT_EQ(TRADEGEN_GenerateOffer()->words[0], -1);
        const uint32_t after = RAND_next();
        RAND_seed(99);
        // Replays the seed past 30 draws; the next number matches only if the generator used
        // exactly that many.
        for (int k = 0; k < 30; ++k) RAND_next();
        EXPECT_EQ(after, RAND_next()) << "exactly 30 draws";
    }
}

TEST_F(TradeGen, MetNeedsGiveNoTradeButAMark) {
    add(7, complete());
    RAND_seed(seed_for({{30, 7}}));
    EXPECT_EQ(TRADEGEN_GenerateOffer()->words[0], -1);
    // The drawn club is marked although no offer came of it.
    EXPECT_TRUE(TEAM_IsTradeOfferMarked(7));
}

// Club 3 lacks a first baseman; club 20, short of a third baseman, has two first basemen.
TEST_F(TradeGen, OneForOneFirstPick) {
    struct Case {
        int32_t phaseDay, firstRating, ownFirst, returnCount;
        int32_t wantB;  // rating of the player club 20 gives, 0 no trade
    };
    const Case cases[] = {
        {0, 90, 50, 2, 70},   // phase 1: the best (above 85) gives way to the second best
        {0, 90, 66, 2, 90},   // ... unless the second best is no clear upgrade
        {0, 85, 50, 2, 85},   // 85 is not above 85
        {70, 90, 50, 2, 90},  // phase 3 takes the best
        {0, 90, 50, 1, 0},    // club 3's only player of club 20's need stays
    };
    for (const Case& c : cases) {
        // Cases share clubs 3 and 20, so players left from the previous case would change the
        // picks.
        reset();
        day(c.phaseDay, 3);
        // Both kinds that matter are taken out first, so the lines below decide exactly which
        // players of those kinds exist.
        add(3, without(without(complete(), 2), 5));
        add(3, {{2, c.ownFirst}});
        add(3, c.returnCount == 2 ? std::vector<Spot>{{5, 90}, {5, 70}} : std::vector<Spot>{{5, 70}});
        add(20, without(without(complete(), 5), 2));
        add(20, {{2, c.firstRating}, {2, 70}});
        // The first draw, out of 30, selects club 3 and the second, out of 3, the best partner.
        RAND_seed(seed_for({{30, 3}, {3, 0}}));
        const TradeRecord r = *TRADEGEN_GenerateOffer();
        if (c.wantB == 0) {
            for (int16_t w : r.words) EXPECT_EQ(w, -1);
            continue;
        }
        ASSERT_EQ(r.words[0], 3) << c.phaseDay << " " << c.ownFirst;
        EXPECT_EQ(r.words[4], 20);
        int32_t team = 0, slotA = 0, slotB = 0;
        // Making an offer moves nobody, so both players must still be found at their old clubs.
        LEAGUE_FindPlayer(r.words[1], &team, &slotA);
        EXPECT_EQ(team, 3);
        LEAGUE_FindPlayer(r.words[5], &team, &slotB);
        EXPECT_EQ(team, 20);
        EXPECT_EQ(PLAYER_GetOverallRating(20, slotB), c.wantB);
        // Club 3 gives the player closest in value: its 70 for a 70, its 90 for an 85 or a 90.
        EXPECT_EQ(PLAYER_GetOverallRating(3, slotA), c.wantB == 70 ? 70 : 90);  // within 5
        for (int k : {2, 3, 6, 7}) EXPECT_EQ(r.words[k], -1);
    }
}

// Club 4 lacks a closer and gives its second closer with a shortstop; club 25, short at
// shortstop, gives its best closer and its second shortstop.
TEST_F(TradeGen, TwoForTwoSumsWithinTwenty) {
    // Club 4 gives 78 + 50 = 128. Against 80 + 28 = 108 the gap is 20 and the trade fails; with 29
    // the gap is 19 and it goes through.
    for (int32_t secondShort : {28, 29}) {
        reset();
        day(90, 3);
        add(4, without(without(complete(), 10), 4));
        add(4, {{10, 60}, {10, 50}, {4, 78}});
        add(25, without(without(complete(), 10), 4));
        add(25, {{10, 80}, {10, 70}, {4, 60}, {4, secondShort}});
        RAND_seed(seed_for({{30, 4}, {3, 0}}));
        const TradeRecord r = *TRADEGEN_GenerateOffer();
        if (secondShort == 28) {
            EXPECT_EQ(r.words[0], -1) << "sums 128 and 108";
        } else {
            ASSERT_EQ(r.words[0], 4);
            int32_t t = 0, s[4] = {};
            // Maps k = 0 to 3 onto words 1, 2, 5 and 6, the two players of each club, stepping
            // over the partner's number in word 4.
            for (int k = 0; k < 4; ++k) LEAGUE_FindPlayer(r.words[k < 2 ? 1 + k : 3 + k], &t, &s[k]);
            EXPECT_EQ(PLAYER_GetOverallRating(4, s[0]), 78);
            EXPECT_EQ(PLAYER_GetOverallRating(4, s[1]), 50);
            EXPECT_EQ(PLAYER_GetOverallRating(25, s[2]), 80);
            EXPECT_EQ(PLAYER_GetOverallRating(25, s[3]), 29);
            EXPECT_EQ(r.words[3], -1);
            EXPECT_EQ(r.words[7], -1);
        }
    }
}

TEST_F(TradeGen, SeasonPhase) {
    struct Case {
        int32_t day, lengthCode, phase;
    };
    // The phase depends on the season length as well as the day: day 18 is phase 1 under code 3
    // but phase 6 under code 0. Day 21 under code 0 gives 8, so the result is not capped at 6.
    const Case cases[] = {
        {18, 3, 1}, {186, 3, 6}, {155, 7, 6}, {18, 0, 6}, {21, 0, 8}, {17, 1, 3}, {65, 2, 6}, {0, 0, 1},
    };
    for (const Case& c : cases) {
        day(c.day, c.lengthCode);
        EXPECT_EQ(TRADEGEN_SeasonPhase(), c.phase) << c.day << " " << c.lengthCode;
    }
}

}  // namespace
