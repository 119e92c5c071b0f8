#include "game/screens/statfmt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

BattingStats batting(int atBats, int singles, int doubles, int triples, int homeRuns, int rbi) {
    BattingStats b{};
    const int values[][2] = {{1, atBats}, {2, singles}, {3, doubles}, {4, triples}, {5, homeRuns}, {10, rbi}};
    for (const auto& v : values) STATS_SetBattingRecordField(&b, v[0], static_cast<uint32_t>(v[1]), 0);
    return b;
}

TEST(StatColumns, AverageHomeRunsAndRunsBattedIn) {
    struct Case {
        int column, atBats, singles, doubles, triples, homeRuns, rbi;
        const char* text;
        int raw;
    };
    const Case cases[] = {
        {0, 400, 60, 20, 5, 15, 70, ".250", 250},
        {0, 0, 0, 0, 0, 0, 0, ".000", 0},         // no at-bats
        {0, 3, 2, 1, 0, 0, 0, "1.00", 1000},      // a rate above 999 in hundredths
        {0, 600, 100, 0, 0, 493, 0, ".166", 166}, // home runs beyond 492 do not count as hits
        {3, 400, 0, 0, 0, 44, 0, "44", 44},
        {4, 400, 0, 0, 0, 0, 109, "109", 109},
    };
    for (const Case& c : cases) {
        const BattingStats b = batting(c.atBats, c.singles, c.doubles, c.triples, c.homeRuns, c.rbi);
        char text[32];
        int32_t raw = -5;
        EXPECT_EQ(std::string(STATFMT_Column(text, c.column, &b, nullptr, nullptr, &raw, 0)), c.text) << c.column;
        EXPECT_EQ(raw, c.raw);
    }
    // Without a buffer the shared one serves; columns not built here say so.
    int32_t raw = -5;
    const BattingStats b = batting(10, 1, 0, 0, 0, 0);
    EXPECT_EQ(std::string(STATFMT_Column(nullptr, 0, &b, nullptr, nullptr, &raw, 0)), ".100");
    EXPECT_EQ(std::string(STATFMT_Column(nullptr, 74, &b, nullptr, nullptr, &raw, 0)), "BAD");
    EXPECT_EQ(raw, 0);
}

}  // namespace
