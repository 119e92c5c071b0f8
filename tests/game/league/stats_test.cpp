/*
 * Checks how player statistics are packed into bit fields, selected by split, turned into text and
 * booked during a match. The first tests work on bare blocks and records. The MatchTables tests
 * bind byte vectors as the entry tables and feed the situations from the global facts, which a
 * test fills before it evaluates them and books events. Split numbers choose a part of a record,
 * and derived fields are computed on reading and cannot be stored.
 */
#include "game/league/stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/league/settings.h"

namespace {

TEST(StatsFields, SaturateAtTheFieldWidth) {
    struct Case {
        int32_t field;
        uint32_t value, stored;
    };
    // A value too big for its field is stored as the largest the field can hold, not cut to its
    // low bits. Field 6 has nine bits, so 600 becomes 511, where plain masking would give 88.
    const Case cases[] = {
        {6, 600, 511},    {6, 511, 511}, {0, 300, 255}, {1, 1023, 1023},  {5, 5000, 1023},  {7, 40, 31},
        {19, 5000, 2047}, {24, 70, 63},  {41, 64, 63},  {48, 3000, 2047}, {54, 9000, 8191}, {55, 8191, 8191},
    };
    for (const Case& c : cases) {
        uint32_t block[7] = {};
        STATS_SetBlockField(block, c.field, c.value);
        EXPECT_EQ(STATS_GetBlockField(block, c.field), static_cast<int32_t>(c.stored)) << c.field;
        // only that field changed
        STATS_SetBlockField(block, c.field, 0);
        for (uint32_t w : block) EXPECT_EQ(w, 0u) << c.field;
    }
    uint32_t block[7] = {};
    // These numbers are sums worked out on reading, so a store to them must change nothing. Number
    // 58 lies past the last field and reads as 0.
    for (int32_t derived : {15, 16, 17, 18, 40, 56, 57}) STATS_SetBlockField(block, derived, 5);
    for (uint32_t w : block) EXPECT_EQ(w, 0u);
    EXPECT_EQ(STATS_GetBlockField(block, 58), 0);
}

// Fills one field with ones and expects the others of its group to stay 0, which shows that no two
// fields of a group overlap.
TEST(StatsFields, EveryFieldOwnsItsBits) {
    for (int32_t field = 0; field <= 55; ++field) {
        if (!STATS_FieldWidth(field)) continue;
        uint32_t block[7] = {};
        STATS_SetBlockField(block, field, 0xFFFFFFFFu);
        const bool batting = field <= 14, head = field >= 19 && field <= 39;
        for (int32_t other = 0; other <= 55; ++other) {
            if (other == field || !STATS_FieldWidth(other)) continue;
            // The groups are 0 to 14, 19 to 39 and the rest. Both answers have to agree: for field
            // 25, other 41 is as little batting but not head, so the pair is skipped. Fields of
            // different groups are not compared, since they belong to separate blocks.
            const bool sameGroup = (other <= 14) == batting && (other >= 19 && other <= 39) == head;
            if (sameGroup) {
                EXPECT_EQ(STATS_GetBlockField(block, other), 0) << field << " into " << other;
            }
        }
    }
}

TEST(StatsFields, DerivedSums) {
    uint32_t b[5] = {};
    STATS_SetBlockField(b, 2, 100);  // singles
    STATS_SetBlockField(b, 3, 20);
    STATS_SetBlockField(b, 4, 3);
    STATS_SetBlockField(b, 5, 493);  // career totals from 493 on are not hits
    EXPECT_EQ(STATS_GetBlockField(b, 17), 123);
    // Field 18 weighs fields 2 to 5 by 1, 2, 3 and 4. With 493 in field 5 this is 149 + 1972 =
    // 2121, so that field still counts here although field 17 leaves it out.
    EXPECT_EQ(STATS_GetBlockField(b, 18), 100 + 40 + 9 + 4 * 493);
    STATS_SetBlockField(b, 5, 500);  // the 500-home-run rule: not added into hits
    EXPECT_EQ(STATS_GetBlockField(b, 17), 123);
    STATS_SetBlockField(b, 5, 492);
    // At 492 the field is below the limit and counts again: 123 + 492 = 615.
    EXPECT_EQ(STATS_GetBlockField(b, 17), 615);
    STATS_SetBlockField(b, 9, 1);
    STATS_SetBlockField(b, 8, 2);
    STATS_SetBlockField(b, 1, 300);
    STATS_SetBlockField(b, 6, 40);
    // Fields 1, 6, 8 and 9 added up: 300 + 40 + 2 + 1.
    EXPECT_EQ(STATS_GetBlockField(b, 16), 343);
    STATS_SetBlockField(b, 12, 7);
    STATS_SetBlockField(b, 13, 2);
    EXPECT_EQ(STATS_GetBlockField(b, 15), 9);
}

TEST(StatsRecords, SplitSelection) {
    BattingStats r{};
    // Stores a different number in split after split, so the value read back tells which one was
    // chosen.
    for (uint32_t s = 0; s <= 8; ++s) STATS_SetBattingRecordField(&r, 1, 100 + s, s);
    STATS_SetBattingRecordField(&r, 20, 7, 0);
    STATS_SetBattingRecordField(&r, 1, 999, 9);  // ignored
    struct Case {
        uint32_t split;
        int32_t expected;
    };
    // Splits 16 and 17 read as 1 and 2, and a number with no batting split of its own gives the
    // total, 100. With STATS_SPLIT_EXCEPT the split is taken from the total without a floor, so
    // 100 - 101 is -1. For 12 there is nothing to subtract and the total comes back.
    const Case cases[] = {
        {0, 100},
        {1, 101},
        {8, 108},
        {9, 100},
        {16, 101},
        {17, 102},
        {12, 100},
        {23, 100},
        {1 | STATS_SPLIT_EXCEPT, -1},
        {16 | STATS_SPLIT_EXCEPT, -1},
        {12 | STATS_SPLIT_EXCEPT, 100},
    };
    for (const Case& c : cases) EXPECT_EQ(STATS_GetBattingField(&r, 1, c.split), c.expected) << c.split;
    // Head fields are held once per record, so split 5 reads what was stored through split 0.
    // Field 41 is not a batting field and reads as 0.
    EXPECT_EQ(STATS_GetBattingField(&r, 20, 5), 7);
    EXPECT_EQ(STATS_GetBattingField(&r, 41, 0), 0);

    PitchingStats p{};
    // A pitching record has two groups of splits with a total each: 9 for fields such as 48, and
    // 15 for fields such as 1. So 48 except split 10 is 27 - 9 = 18, and 1 except split 16 is 50 -
    // 20 = 30. A split outside the field's group reads as the total.
    STATS_SetPitchingRecordField(&p, 48, 27, 9);
    STATS_SetPitchingRecordField(&p, 48, 9, 10);
    STATS_SetPitchingRecordField(&p, 1, 50, 15);
    STATS_SetPitchingRecordField(&p, 1, 20, 16);
    STATS_SetPitchingRecordField(&p, 1, 5, 9);    // wrong group: ignored
    STATS_SetPitchingRecordField(&p, 48, 5, 15);  // wrong group: ignored
    EXPECT_EQ(STATS_GetPitchingField(&p, 48, 10), 9);
    EXPECT_EQ(STATS_GetPitchingField(&p, 48, 10 | STATS_SPLIT_EXCEPT), 18);
    EXPECT_EQ(STATS_GetPitchingField(&p, 48, 3), 27);
    EXPECT_EQ(STATS_GetPitchingField(&p, 1, 16 | STATS_SPLIT_EXCEPT), 30);
    EXPECT_EQ(STATS_GetPitchingField(&p, 1, 2), 50);
    EXPECT_EQ(STATS_GetPitchingField(&p, 20, 15), 0);
    // layout: pitching split 10 is the second 16-byte block; against split 16 at 96 + 20
    EXPECT_EQ((p.w[4 + 1] >> 12) & 2047u, 9u);
    // Split 16 is the second 20-byte block after byte 96, so it starts at word 29, with field 1 in
    // ten bits from bit 8.
    EXPECT_EQ((p.w[(96 + 20) / 4 + 0] >> 8) & 1023u, 20u);
}

TEST(StatsTexts, AveragesAndRatios) {
    struct Avg {
        int32_t count, total;
        const char* text;
        int32_t rate;
    };
    // The returned rate is in thousandths, so 1 of 3 is 333. A total of zero gives a dash and rate
    // 0 instead of a division.
    for (const Avg& c : {Avg{0, 0, "-", 0}, Avg{3, 3, "1.00", 1000}, Avg{1, 3, ".333", 333},
                         Avg{0, 5, ".000", 0}, Avg{7, 2, "3.50", 3500}}) {
        char out[16];
        EXPECT_EQ(STATS_FormatAverage(c.count, c.total, out), c.rate);
        EXPECT_STREQ(out, c.text);
    }
    EXPECT_EQ(STATS_FormatAverage(1, 4, nullptr), 250);
    struct Ratio {
        int32_t a, b;
        const char* text;
    };
    // The text keeps about three digits, so the decimals shrink as the number grows: 3.00, 27.0,
    // 100. Two thirds rounds up to 0.67, but 1/200 comes out as 0.00 and not 0.01.
    for (const Ratio& c :
         {Ratio{27 * 27, 27, "27.0"}, Ratio{0, 0, "-"}, Ratio{3 * 27, 27, "3.00"}, Ratio{27, 81, "0.33"},
          Ratio{2, 3, "0.67"}, Ratio{100 * 27, 27, "100"}, Ratio{1, 100, "0.01"}, Ratio{1, 200, "0.00"}}) {
        char out[16];
        STATS_FormatRatio(c.a, c.b, out);
        EXPECT_STREQ(out, c.text) << c.a << "/" << c.b;
    }
    // The return value is 16.16 fixed point, so one half is 32768; a zero divisor returns 0. A
    // null buffer asks for the number alone.
    EXPECT_EQ(STATS_FormatRatio(1, 2, nullptr), 32768);
    EXPECT_EQ(STATS_FormatRatio(1, 0, nullptr), 0);
}

// ---- situations and match booking ----

STATS_Facts facts;
// -1 matches neither side, so nobody counts as a starter until a test says so.
int starter_side = -1;
// The source takes plain function pointers, so the facts live outside the fixture, and SetUp has
// to clear them for the next test.
void give_facts(STATS_Facts* out) { *out = facts; }
int is_starter(int32_t side) { return side == starter_side; }

// Owns the tables the statistics code works on: two sides of 25 batters and two sides of 18
// pitcher rows. The same tables are bound for both arguments of STATS_BindTables, so a write
// through one is seen through the other.
struct MatchTables : ::testing::Test {
    std::vector<uint8_t> batters = std::vector<uint8_t>(2 * 25 * STATS_BATTER_ENTRY);
    std::vector<uint8_t> pitchers = std::vector<uint8_t>(2 * 18 * STATS_PITCHER_ENTRY);
    uint8_t rows[50];
    uint8_t counts[2] = {25, 20};
    void SetUp() override {
        // The map goes from side * 25 + slot to a pitcher row, and 255 means the slot has none.
        // Slot 12 of side 0 gets the first row and slot 3 of side 1 gets 17, the last one.
        std::memset(rows, 255, sizeof rows);
        rows[0 * 25 + 12] = 0;
        rows[1 * 25 + 3] = 17;
        STATS_Tables t = {batters.data(), pitchers.data(), rows, counts};
        STATS_BindTables(&t, &t);
        const STATS_SituationSource src = {give_facts, is_starter};
        STATS_SetSituationSource(&src, &src);
        facts = {};
        starter_side = -1;
        SETTINGS_block.gameMode = 0;
        SETTINGS_block.lightingCode = 1;
        SETTINGS_block.allStarGame = 0;
    }
    // Unbinds before the vectors are destroyed with the fixture.
    void TearDown() override {
        STATS_BindTables(nullptr, nullptr);
        STATS_SetSituationSource(nullptr, nullptr);
    }
};

TEST_F(MatchTables, SituationsFromTheFacts) {
    facts.pitcherHandBit = 1;
    facts.battingSide = 1;
    facts.stadium = 2;  // a stadium without the flag
    facts.twoStrikes = 1;
    starter_side = 0;  // the home side's starter pitches to the visitors
    SETTINGS_block.lightingCode = 3;
    STATS_EvalSituations();
    std::string got;
    for (int32_t n = 0; n < STATS_SITUATIONS; ++n) got += STATS_SituationHolds(n) ? '1' : '0';
    // Character n is situation n, so one comparison covers the whole set.
    EXPECT_EQ(got, "110000111111011100100111");
    // With side 0 batting, side 1 pitches, and starter_side names side 0; so situation 10, which
    // held before, no longer does. A number out of range is false as well.
    STATS_EvalSideSituation(0);  // as if the home side were batting: the visitors' pitcher
    EXPECT_FALSE(STATS_SituationHolds(10));
    EXPECT_FALSE(STATS_SituationHolds(99));
}

TEST_F(MatchTables, BookingFollowsTheModeAndTheSituations) {
    facts.basesLoaded = 1;
    facts.runnerOnSecondOrThird = 1;
    // Evaluated before booking, so that the event also reaches the splits that hold, such as 4 for
    // loaded bases.
    STATS_EvalSituations();
    uint8_t* e = STATS_BatterEntry(0, 4);
    ASSERT_NE(e, nullptr);
    SETTINGS_block.gameMode = 1;
    STATS_AddMatchBatting(nullptr, e, 5);
    EXPECT_EQ(STATS_GetMatchStat(0, 4, 0, 5, 0), 1);  // season record
    EXPECT_EQ(STATS_GetMatchStat(0, 4, 1, 5, 0), 1);  // this game
    EXPECT_EQ(STATS_GetMatchStat(0, 4, 2, 5, 0), 0);  // play-offs
    EXPECT_EQ(STATS_GetMatchStat(0, 4, 1, 5, 4), 1);  // bases loaded
    EXPECT_EQ(STATS_GetMatchStat(0, 4, 1, 5, 1), 0);  // not against a left-hander
    EXPECT_EQ(STATS_GetMatchStat(0, 4, 1, 5, 3), 1);  // home side bats
    // In mode 2 an event goes to records 1 and 2 and leaves record 0 alone, so after one event in
    // either mode the counts are 1, 2 and 1.
    SETTINGS_block.gameMode = 2;
    STATS_AddMatchBatting(nullptr, e, 5);
    EXPECT_EQ(STATS_GetMatchStat(0, 4, 0, 5, 0), 1);
    EXPECT_EQ(STATS_GetMatchStat(0, 4, 2, 5, 0), 1);
    EXPECT_EQ(STATS_GetMatchStat(0, 4, 1, 5, 0), 2);

    // pitchers: slot 12 of the home side is pitcher row 0
    STATS_AddMatchPitching(nullptr, STATS_PitcherEntry(0, 12), 48);
    STATS_AddMatchPitching(nullptr, STATS_PitcherEntry(0, 12), 48);
    STATS_AddMatchPitching(nullptr, STATS_PitcherEntry(0, 12), 49);
    EXPECT_EQ(STATS_GetMatchStat(0, 12, 1, 48, 9), 2);
    EXPECT_EQ(STATS_GetMatchStat(0, 12, 1, 48, 11), 0);  // pitcher's side is home, but the home side bats
    EXPECT_EQ(STATS_PitcherEntry(0, 4), nullptr);        // no pitcher row
    char era[16];
    // The text is 27 times field 49 over field 48: 27 * 1 / 2 = 13.5.
    STATS_FormatEra(0, 12, era, 1, 9);
    EXPECT_STREQ(era, "13.5");
    // Adds up one field over the side's players. One player has booked anything in either case, so
    // the sums equal that player's own counts.
    EXPECT_EQ(STATS_SumMatchTeamStat(0, 1, 48, 9), 2);
    EXPECT_EQ(STATS_SumMatchTeamStat(0, 1, 5, 0), 2);
    EXPECT_EQ(STATS_GetMatchStat(0, 4, 1, 60, 0), 0);
}

TEST_F(MatchTables, AddsFloorAtZeroAndSaturate) {
    BattingStats r{};
    // The fields are unsigned, so going below zero has to stop at 0 instead of wrapping to a huge
    // number.
    STATS_AddBattingInSituations(&r, 6, -3);
    EXPECT_EQ(STATS_GetBattingField(&r, 6, 0), 0);
    STATS_AddBattingInSituations(&r, 6, 600);
    EXPECT_EQ(STATS_GetBattingField(&r, 6, 0), 511);
    STATS_AddBattingInSituations(&r, 20, 2);  // head: once
    EXPECT_EQ(STATS_GetBattingField(&r, 20, 0), 2);
    STATS_AddBattingInSituations(&r, 17, 1);  // derived: nothing
    EXPECT_EQ(STATS_GetBattingField(&r, 17, 0), 0);
}

TEST_F(MatchTables, AppearedFlag) {
    uint8_t* e = STATS_BatterEntry(1, 2);
    EXPECT_FALSE(STATS_HasAppeared(1, 2));
    // Returns whether the flag was already set, and counts the appearance in field 0 on the first
    // call alone; two calls leave that count at 1.
    EXPECT_EQ(STATS_MarkAppeared(nullptr, e), 0);
    EXPECT_EQ(STATS_MarkAppeared(nullptr, e), 1);
    EXPECT_TRUE(STATS_HasAppeared(1, 2));
    EXPECT_TRUE(STATS_HasSimAppeared(1, 2));  // same tables bound for both here
    EXPECT_EQ(STATS_GetMatchStat(1, 2, 1, 0, 0), 1);
    STATS_ClearAppeared(1, 2);
    EXPECT_FALSE(STATS_HasAppeared(1, 2));
    // There are two sides, 0 and 1, so side 2 is answered with false instead of reading past the
    // table.
    EXPECT_FALSE(STATS_HasAppeared(2, 0));
}

TEST_F(MatchTables, HitDirections) {
    EXPECT_EQ(STATS_HitDirectionField(0, 0, 0), 29);      // ground ball to right field
    EXPECT_EQ(STATS_HitDirectionField(8000, 0, 1), 31);   // fly ball to centre
    EXPECT_EQ(STATS_HitDirectionField(16000, 0, 4), 30);  // fly ball to left
    // The first argument is an angle that grows from right field to left. 5461 is a third of
    // 16384, rounded down, and already goes to centre.
    EXPECT_EQ(STATS_HitDirectionField(5461, 1, 4), 34);   // home run to centre
    EXPECT_EQ(STATS_HitDirectionField(12000, 1, 0), 33);
    uint8_t* e = STATS_BatterEntry(0, 0);
    STATS_RecordHitDirectionAt(nullptr, e, 100, 1, 0);
    EXPECT_EQ(STATS_GetMatchStat(0, 0, 1, 35, 0), 1);
}

// A batted ball served to the recorder; the player object is the entry itself.
STATS_BattedBall served_ball;
// What serve_ball returns; 0 tells the recorder that there is no play.
int served = 0;
int chart_calls = 0;
int serve_ball(STATS_BattedBall* out) {
    *out = served_ball;
    return served;
}
void count_chart() { ++chart_calls; }
uint8_t* entry_of(const void* player, int, int) { return static_cast<uint8_t*>(const_cast<void*>(player)); }

TEST_F(MatchTables, RecordHitDirectionCountsAFairBallOncePerPlay) {
    uint8_t counted = 0;
    uint8_t* e = STATS_BatterEntry(1, 7);
    STATS_SetPlayerEntryHook(entry_of);
    STATS_SetBattedBallSource(serve_ball);
    served = 1;
    chart_calls = 0;
    // Along the third-base line (-x) lies left field.
    served_ball = {e, {-3000, 0, 100}, 1, 0, 1, &counted, count_chart};
    STATS_RecordHitDirection();
    // The first call sets the byte behind the counted pointer, and the second finds it set and
    // does nothing, so neither the field nor the chart callback counts twice.
    STATS_RecordHitDirection();
    EXPECT_EQ(STATS_GetMatchStat(1, 7, 1, 30, 0), 1);  // fly ball to left, once
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(chart_calls, 1);

    struct Case {
        int32_t x, z;
        uint8_t fair, homeRun, type;
        int32_t field;  // 0: nothing counted
    };
    const Case cases[] = {
        {0, 2000, 1, 0, 3, 29},      // ground ball down the first-base line: right
        {-1500, 1500, 1, 0, 6, 28},  // up the middle: centre
        {-1500, 1500, 1, 1, 1, 34},  // home run to centre
        {-2000, -50, 1, 0, 4, 30},   // behind the third-base line still counts as left
        {0, 2000, 0, 0, 3, 0},       // a foul is not counted
    };
    for (const Case& c : cases) {
        // The counts would add up from row to row, and a counted byte still set would block the
        // next ball, so both are cleared.
        std::fill(batters.begin(), batters.end(), 0);
        counted = 0;
        // No chart callback is given here; a ball is counted without one.
        served_ball = {e, {c.x, 0, c.z}, c.fair, c.homeRun, c.type, &counted, nullptr};
        STATS_RecordHitDirection();
        // Walks all the direction fields, so a ball booked in a second field or a wrong one fails
        // too.
        for (int32_t field = 27; field <= 35; ++field)
            EXPECT_EQ(STATS_GetMatchStat(1, 7, 1, field, 0), field == c.field ? 1 : 0) << c.x << " " << field;
        EXPECT_EQ(counted, c.field ? 1 : 0);
    }
    served = 0;  // no play: nothing happens
    counted = 0;
    STATS_RecordHitDirection();
    EXPECT_EQ(counted, 0);
    // TearDown does not clear these two hooks, so the test does it itself.
    STATS_SetBattedBallSource(nullptr);
    STATS_SetPlayerEntryHook(nullptr);
}

}  // namespace
