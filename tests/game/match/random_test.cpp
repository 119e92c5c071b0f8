/*
 * Pins both random generators to exact outputs from fixed starting states: the match generator,
 * which runs on six words, and the application's seeded one.
 */
#include <gtest/gtest.h>

#include "game/match/random.h"
#include "game/shell/apprand.h"

TEST(MatchRandom, StartValuesGiveTheKnownSequence) {
    const uint32_t start[6] = {0xF22D0E56u, 0x883126E9u, 0xC624DD2Fu, 0x0702C49Cu, 0x9E353F7Du, 0x6FDF3B64u};
    MATCH_RandomSetState(start);
    EXPECT_EQ(MATCH_RandomNext(), 0x559A51EDu);
    EXPECT_EQ(MATCH_RandomNext(), 0x274EA7F5u);
    // Rand15 is the low fifteen bits of the next full draw, here 0x77E0.
    EXPECT_EQ(MATCH_Rand15(), static_cast<int>(0xE827F7E0u & 0x7FFF));
}

TEST(MatchRandom, TheCounterRipplesUpAfterTheAdditions) {
    // With the top words all ones, a single increment has to carry.
    const uint32_t s[6] = {10, 20, 30, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    MATCH_RandomSetState(s);
    MATCH_RandomNext();
    uint32_t out[6];
    MATCH_RandomGetState(out);
    EXPECT_EQ(out[5], 0u);  // wrapped
    // s4 = 0xFFFFFFFE after the chain, then the ripple adds one.
    EXPECT_EQ(out[4], 0xFFFFFFFFu);
}

TEST(AppRandom, FifteenBitLinearCongruence) {
    APP_Srand(1);
    EXPECT_EQ(APP_Rand(), 41);
    EXPECT_EQ(APP_Rand(), 18467);
    EXPECT_EQ(APP_Rand(), 6334);
}
