/*
 * Checks that reward words and history bytes land at fixed byte offsets in SETTINGS_block, low
 * byte first, and that a counter packed inside a word goes up by one and stops at its maximum. The
 * fixture blanks the global settings block before its test and puts the old contents back
 * afterwards. Writes go through the REWARD setters and are read back both as raw bytes and through
 * the getters.
 */
#include <gtest/gtest.h>

#include "game/league/reward.h"
#include "game/league/settings.h"

namespace {

struct AchievementWords : ::testing::Test {
    GameSettings saved = SETTINGS_block;
    void SetUp() override { SETTINGS_block = GameSettings{}; }
    void TearDown() override { SETTINGS_block = saved; }
    static uint16_t at(int32_t offset) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&SETTINGS_block) + offset;
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
};

TEST_F(AchievementWords, StoredLittleEndianWhereTheRewardChecksReadThem) {
    REWARD_SetPlayerWord(0, 0, 0x1234);
    REWARD_SetPlayerWord(1, 24, 0xBEEF);
    REWARD_SetTeamWord(1, 0x2001);
    REWARD_SetHistory(0, 0x81);
    REWARD_SetHistory(1, 0x7E);
    EXPECT_EQ(at(9360), 0x1234);
    // Side 0 owns 25 words, so index 24 of side 1 is word 25 + 24 = 49.
    EXPECT_EQ(at(9360 + 2 * 49), 0xBEEF);
    EXPECT_EQ(at(9462), 0x2001);
    EXPECT_EQ(at(9464), 0x7E81);
    EXPECT_EQ(REWARD_GetPlayerWord(1, 24), 0xBEEF);
    EXPECT_EQ(REWARD_GetTeamWord(1), 0x2001);
    EXPECT_EQ(REWARD_GetHistory(1), 0x7E);
    // Out of range: nothing read, nothing written (the all-star byte after the registers stays).
    REWARD_SetPlayerWord(2, 0, 0xFFFF);
    REWARD_SetPlayerWord(0, 25, 0xFFFF);
    REWARD_SetTeamWord(2, 0xFFFF);
    REWARD_SetHistory(2, 0xFF);
    EXPECT_EQ(REWARD_GetPlayerWord(-1, 0), 0);
    EXPECT_EQ(REWARD_GetTeamWord(2), 0);
    EXPECT_EQ(REWARD_GetHistory(-1), 0);
    EXPECT_EQ(SETTINGS_block.allStarMatch, 0);
    // Index 25 of side 0 would fall on side 1's first word, which must still be zero.
    EXPECT_EQ(at(9360 + 2 * 25), 0);
}

TEST(AchievementCounters, AdvanceOneAndHoldAtTheTop) {
    struct Case {
        uint16_t word;
        int32_t shift, width;
        uint16_t result;
    };
    const Case cases[] = {
        {0x0000, 4, 2, 0x0010}, {0x0020, 4, 2, 0x0030}, {0x0030, 4, 2, 0x0030},
        {0xFFCF, 4, 2, 0xFFDF},  // the bits around the counter stay
        {0x01C0, 6, 3, 0x01C0}, {0x0180, 6, 3, 0x01C0}, {0x0008, 3, 2, 0x0010},
    };
    // For {0x0180, 6, 3} the counter is (0x0180 >> 6) & 7 = 6 and becomes 7, giving 0x01C0.
    for (const Case& c : cases)
        EXPECT_EQ(REWARD_AdvanceCounter(c.word, c.shift, c.width), c.result) << c.word;
}

}  // namespace
