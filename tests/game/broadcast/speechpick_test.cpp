#include "game/broadcast/speechpick.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/shell/apprand.h"

namespace {

// The presentation generator's next value from a seed, worked out here independently.
int32_t firstDraw(uint32_t seed) {
    return static_cast<int32_t>(((seed * 214013u + 2531011u) >> 16) & 0x7FFF);
}

TEST(SpeechPick, TheDieFollowsTheGeneratorsRemainder) {
    const SpeechRange die[] = {{1, 1, 45}, {2, 2, 35}, {3, 3, 20}};
    std::set<int32_t> seen;
    for (uint32_t seed = 0; seed < 3000; ++seed) {
        const int32_t rest = firstDraw(seed) % 100;
        seen.insert(rest);
        APP_Srand(seed);
        const int32_t want = rest < 45 ? 1 : rest < 80 ? 2 : 3;
        ASSERT_EQ(SPEECH_PickWeighted(die, nullptr, 100, 0), want) << "remainder " << rest;
    }
    for (int32_t edge : {0, 44, 45, 79, 80, 99}) EXPECT_TRUE(seen.count(edge)) << edge;
}

TEST(SpeechPick, PlainPicksReachEveryValueOfASpan) {
    // Weight 2 over 3..5 and weight 1 over 7..7: remainders 0..1 give 3, 2..3 give 4 ...
    const SpeechRange table[] = {{3, 5, 2}, {7, 7, 1}};
    std::set<int32_t> values;
    APP_Srand(7);
    for (int i = 0; i < 200; ++i) values.insert(SPEECH_PickWeighted(table, nullptr, 7, 0));
    EXPECT_EQ(values, (std::set<int32_t>{3, 4, 5, 7}));
    // A total that is not positive gives the first record's low value, without a draw.
    APP_Srand(11);
    EXPECT_EQ(SPEECH_PickWeighted(table, nullptr, 0, 0), 3);
    EXPECT_EQ(SPEECH_PickWeighted(table, nullptr, -4, 0), 3);
    EXPECT_EQ(APP_Rand(), firstDraw(11));
}

TEST(SpeechPick, AHistoryOfOneNeverRepeatsTheLastPick) {
    const SpeechRange table[] = {{0, 1, 1}, {2, 3, 3}};
    int8_t history[2];
    SPEECH_ClearHistory(history, 1);
    APP_Srand(3);
    int32_t last = -1;
    std::set<int32_t> values;
    for (int i = 0; i < 300; ++i) {
        const int32_t v = SPEECH_PickWeighted(table, history, 8, 1);
        ASSERT_NE(v, last) << i;
        last = v;
        values.insert(v);
    }
    EXPECT_EQ(values.size(), 4u);

    // One value with a history comes back every time, through the reset.
    const SpeechRange one[] = {{6, 6, 5}};
    SPEECH_ClearHistory(history, 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(SPEECH_PickWeighted(one, history, 5, 1), 6);
    EXPECT_EQ(history[0], 1);
    EXPECT_EQ(history[1], 6);
}

TEST(SpeechPick, AFullHistoryRunsThroughEveryValueThenStartsOverWithTheFirst) {
    const SpeechRange table[] = {{0, 2, 1}, {3, 4, 4}};
    int8_t history[6];
    SPEECH_ClearHistory(history, 5);
    APP_Srand(21);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::set<int32_t> got;
        // The first round draws all five; each later one starts with the reset's 0.
        if (round > 0) got.insert(0);
        while (got.size() < 5) {
            const int32_t v = SPEECH_PickWeighted(table, history, 11, 5);
            ASSERT_TRUE(got.insert(v).second) << "repeated " << v;
        }
        EXPECT_EQ(SPEECH_PickWeighted(table, history, 11, 5), 0);
        EXPECT_EQ(history[0], 1);
        EXPECT_EQ((std::vector<int8_t>(history + 1, history + 6)), (std::vector<int8_t>{0, -1, -1, -1, -1}));
    }
}

TEST(SpeechPick, ClipListsInBothForms) {
    const uint8_t arithmetic[] = {0xFF, 0xFF, 0xF4, 0x01, 9, 0, 0, 0};
    for (int32_t i : {0, 1, 8}) EXPECT_EQ(SPEECH_DecodeClipList(arithmetic, i), 500 + i);

    // 9215 with 25 clips and the codes 6, 5, 5 (low nibble first).
    const uint8_t steps[] = {0xFF, 0x23, 25, 0, 0x56, 0x45};
    const int32_t want[] = {9215, 9217, 9218, 9219, 9219};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(SPEECH_DecodeClipList(steps, i), want[i]) << i;

    // +2, absolute 0x1234 (from a high nibble), relative -2, +11, -2, then absolute from a
    // low nibble whose high nibble is not read.
    const uint8_t coded[] = {100, 0, 7, 0, 0x06, 0x34, 0x12, 0xA1, 0xFE, 0x2F, 0xF0, 0x10, 0x27};
    const int32_t clips[] = {100, 102, 4660, 4658, 4669, 4667, 10000};
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(SPEECH_DecodeClipList(coded, i), clips[i]) << i;
    EXPECT_EQ(SPEECH_DecodeClipList(coded, -3), 100);
}

}  // namespace
