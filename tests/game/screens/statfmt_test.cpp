/*
 * Checks how player statistics become table cells: a column number and a record go in, a text and
 * a raw number come out. Most tests fill records through the field setters and compare both
 * outputs with tables of expected values. The expected rates are worked out from a fixture batter
 * and pitcher, so changing one fixture field can change several columns. Splits select the whole
 * period or one situation, with separate numbers for batting and pitching. The position, bats and
 * throws texts come from the shared language bank, which a fixture replaces for the length of a
 * test.
 */
#include "game/screens/statfmt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/shell/lang.h"

namespace {

// Builds a whole-period record, split 0, from the fields behind average, home runs and runs batted
// in; the others stay zero.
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
    // Hits are the sum of the four hit kinds: 60 + 20 + 5 + 15 = 100 in 400 at-bats is .250. In
    // the row with 493 home runs just the 100 singles count, and 100 / 600 is cut to .166.
    const Case cases[] = {
        {0, 400, 60, 20, 5, 15, 70, ".250", 250}, {0, 0, 0, 0, 0, 0, 0, ".000", 0},  // no at-bats
        {0, 3, 2, 1, 0, 0, 0, "1.00", 1000},       // a rate above 999 in hundredths
        {0, 600, 100, 0, 0, 493, 0, ".166", 166},  // home runs beyond 492 do not count as hits
        {3, 400, 0, 0, 0, 44, 0, "44", 44},       {4, 400, 0, 0, 0, 0, 109, "109", 109},
    };
    for (const Case& c : cases) {
        const BattingStats b = batting(c.atBats, c.singles, c.doubles, c.triples, c.homeRuns, c.rbi);
        char text[32];
        // Starts at a value no case expects, so a call that leaves the raw number unset fails the
        // check.
        int32_t raw = -5;
        EXPECT_EQ(std::string(STATFMT_Column(text, c.column, &b, nullptr, nullptr, &raw, 0)), c.text)
            << c.column;
        EXPECT_EQ(raw, c.raw);
    }
    // Without a buffer the shared one serves; columns not built here say so.
    int32_t raw = -5;
    // With a null buffer the returned text lies in shared storage, so it is copied into a string
    // at once, before another call can replace it.
    const BattingStats b = batting(10, 1, 0, 0, 0, 0);
    EXPECT_EQ(std::string(STATFMT_Column(nullptr, 0, &b, nullptr, nullptr, &raw, 0)), ".100");
    EXPECT_EQ(std::string(STATFMT_Column(nullptr, 74, &b, nullptr, nullptr, &raw, 0)), "BAD");
    EXPECT_EQ(raw, 0);
}

// ---- every column on a fixture batter and pitcher ----------------------------------------

namespace fixture {

void set_b(BattingStats& b, uint32_t split, std::initializer_list<std::pair<int, int>> fields) {
    for (const auto& f : fields)
        STATS_SetBattingRecordField(&b, f.first, static_cast<uint32_t>(f.second), split);
}
void set_p(PitchingStats& p, uint32_t split, std::initializer_list<std::pair<int, int>> fields) {
    for (const auto& f : fields)
        STATS_SetPitchingRecordField(&p, f.first, static_cast<uint32_t>(f.second), split);
}

// 500 at-bats, 160 hits (25 home runs), 569 plate appearances, 275 total bases; 200 at-bats
// with 60 hits in split 1 and 160 with 40 in split 2.
BattingStats batter() {
    BattingStats b{};
    // The on-base figure is (160 hits + 60 + 4) / 569 = .393, with fields 6 and 8 counted on both
    // sides and field 9 just in the 569. Slugging is 275 / 500 = .550, and steals are 15 of 20,
    // 75.0.
    set_b(b, 0,
          {{0, 150},
           {1, 500},
           {2, 100},
           {3, 30},
           {4, 5},
           {5, 25},
           {6, 60},
           {7, 3},
           {8, 4},
           {9, 5},
           {10, 90},
           {11, 80},
           {12, 15},
           {13, 5},
           {14, 100}});
    // These fields give the fielding figure: (250 + 40) / (250 + 40 + 10) = .966.
    set_b(b, 0, {{19, 7}, {20, 10}, {21, 250}, {22, 40}, {23, 3}});
    // Split 1 has 60 hits in 200 at-bats, .300. Taking it from the whole leaves 100 in 300, the
    // .333 expected of column 20.
    set_b(b, 1, {{0, 60}, {1, 200}, {2, 40}, {3, 10}, {4, 2}, {5, 8}});
    set_b(b, 2, {{0, 45}, {1, 160}, {2, 30}, {3, 5}, {4, 1}, {5, 4}});
    return b;
}

// The position is the only part that varies. Field 4 is a height in inches: 74 is 6 x 12 + 2,
// shown as 6'2".
PlayerRecord record(int position) {
    PlayerRecord r{};
    const int fields[][2] = {{0, 5}, {2, 70},        {3, 205}, {4, 74}, {7, 23},
                             {8, 1}, {10, position}, {14, 0},  {30, 12}};
    for (const auto& f : fields) PLAYER_SetRecordField(&r, f[0], f[1]);
    return r;
}

// 600 outs, 70 earned runs; 800 at-bats against with 193 hits.
PitchingStats pitcher() {
    PitchingStats p{};
    // Split 9 is a pitcher's whole period. Fields 41 and 42 give the winning percentage, 15 / 25 =
    // 60.0, and field 48 counts outs, so 600 appear as 200 innings.
    set_p(p, 9,
          {{41, 15},
           {42, 10},
           {43, 2},
           {44, 1},
           {45, 30},
           {46, 4},
           {47, 2},
           {48, 600},
           {49, 70},
           {50, 11},
           {53, 6}});
    set_p(p, 11, {{48, 90}, {53, 2}});
    // Batting against is kept under other split numbers: 15 goes with the whole period 9, and 18
    // with situation 11. Split 16 is read directly by its own number.
    set_p(p, 15, {{0, 32}, {1, 800}, {2, 130}, {3, 40}, {4, 3}, {5, 20}, {6, 55}, {7, 9}, {8, 6}, {14, 180}});
    set_p(p, 16, {{0, 20}, {1, 300}, {2, 50}, {5, 5}, {6, 20}, {8, 2}, {14, 70}});
    set_p(p, 18, {{0, 12}, {1, 100}, {2, 20}, {5, 3}, {6, 9}, {8, 1}, {14, 25}});
    return p;
}

}  // namespace fixture

// Bank texts the position, bats and throws columns show.
struct BankTexts : ::testing::Test {
    // The position column adds the position number to 93, so a pitcher (1) reads text 94 and a
    // centre fielder (7) reads text 100.
    static constexpr int kIds[] = {93 + 1, 93 + 7, 193, 196};
    std::vector<std::string> saved;
    void SetUp() override {
        // Known words replace the bank's own texts, so the expected cells do not depend on which
        // language is loaded. The old texts are saved in the order of kIds.
        for (int id : kIds) {
            saved.emplace_back(LANG_FrontEndTexts[id]);
            std::snprintf(LANG_FrontEndTexts[id], LANG_TEXTSIZE, "text%d", id);
        }
    }
    // Relies on saved having the same order as kIds. The old text is passed as an argument and not
    // as the format, so a percent sign in it is copied unchanged.
    void TearDown() override {
        for (size_t i = 0; i < saved.size(); ++i)
            std::snprintf(LANG_FrontEndTexts[kIds[i]], LANG_TEXTSIZE, "%s", saved[i].c_str());
    }
};

// One expected cell: the shown text and the raw number behind it, such as .320 with 320 or 6'2"
// with 74.
struct Expect {
    int column;
    const char* text;
    int raw;
};

// Runs each row through the formatter and compares text and raw number. The raw number starts at
// -77, which no table expects, so an unset one is noticed. Null records are passed on as they are.
void check(const std::vector<Expect>& table, const BattingStats* b, const PitchingStats* p,
           const PlayerRecord* r, uint32_t split) {
    for (const Expect& e : table) {
        char text[32];
        int32_t raw = -77;
        EXPECT_STREQ(STATFMT_Column(text, e.column, b, p, r, &raw, split), e.text) << "column " << e.column;
        EXPECT_EQ(raw, e.raw) << "column " << e.column;
    }
}

using StatColumnTable = BankTexts;

TEST_F(StatColumnTable, EveryColumnOfABatter) {
    const BattingStats b = fixture::batter();
    const PlayerRecord r = fixture::record(POS_CF);
    // A figure that cannot be given reads "-" with raw -1, while a column that is not built reads
    // BAD with raw 0. Mixing the two up would change the raw number even where nobody looks at the
    // text.
    check({{0, ".320", 320},
           {1, "150", 150},
           {2, "500", 500},
           {3, "25", 25},
           {4, "90", 90},
           {5, "100", 100},
           {6, "30", 30},
           {7, "5", 5},
           {8, "80", 80},
           {9, "160", 160},
           {10, "15", 15},
           {11, "5", 5},
           {12, "75.0", 750},
           {13, ".393", 393},
           {14, ".550", 550},
           {15, "275", 275},
           {16, "60", 60},
           {17, "4", 4},
           {18, "100", 100},
           {19, ".300", 300},
           {20, ".333", 333},
           {21, ".250", 250},
           {22, "250", 250},
           {23, "3", 3},
           {24, "BAD", 0},
           {25, "3", 3},
           {26, "5", 5},
           {27, "4", 4},
           {28, "160", 160},
           {29, "40", 40},
           // no pitching record: the pitching columns say so, 41 reads as nothing
           {30, "-", -1},
           {33, "-", -1},
           {35, "-", -1},
           {37, "-", -1},
           {38, "100", 100},
           {39, "-", -1},
           {41, "0", 0},
           {43, "-", -1},
           {47, "-", -1},
           {54, "-", -1},
           {55, "BAD", 0},
           {56, "-", -1},
           {57, "10", 10},
           {58, "40", 40},
           {59, ".966", 966},
           {60, "0", 0},
           {61, "text100", 7},
           {62, "205", 205},
           {63, "6'2\"", 74},
           {64, "29", 29},
           {65, "12", 12},
           {66, "text196", 1},
           {67, "text193", 0},
           {68, "23", 23},
           {69, "7", 7},
           {70, ".550", 550},
           {71, "-", -1},
           {72, "-", -1},
           {73, "-", -1},
           {74, "BAD", 0},
           {-1, "BAD", 0}},
          &b, nullptr, &r, 0);
    // A situation: split 1, and the head figures only for the whole period.
    check({{0, ".300", 300}, {2, "200", 200}, {22, "-", -1}, {57, "-", -1}, {23, "3", 3}}, &b, nullptr, &r,
          1);
}

TEST_F(StatColumnTable, EveryColumnOfAPitcher) {
    const PitchingStats p = fixture::pitcher();
    const PlayerRecord r = fixture::record(POS_P);
    const BattingStats b{};
    // ERA 70 x 27 / 600 outs: 3.15, raw the 16.16 quotient.
    const int32_t q = static_cast<int32_t>(int64_t{70 * 27} * 65536 / 600);
    // Hits against are 130 + 40 + 3 + 20 = 193, and 193 / 800 is .241. The figures per nine
    // innings are multiplied by 27, divided by outs and cut to whole numbers: 180 x 27 / 600 = 8.1
    // gives 8, and 55 x 27 / 600 = 2.475 gives 2. Column 35 shows innings but keeps the outs as
    // its raw number.
    check({{30, "15", 15},   {31, "10", 10},    {32, "60.0", 600}, {33, "3.15", q},   {34, "32", 32},
           {35, "200", 600}, {36, "2", 2},      {37, "1", 1},      {38, "0", 0},      {39, "6", 6},
           {40, "55", 55},   {41, "6", 6},      {42, "20", 20},    {43, ".241", 241}, {44, "8", 8},
           {45, "2", 2},     {46, "8", 8},      {47, "32", 32},    {48, "4", 4},      {49, "2", 2},
           {50, "30", 30},   {51, "800", 800},  {52, "20", 20},    {53, "6", 6},      {54, "9", 9},
           {56, "193", 193}, {61, "text94", 1}, {71, "70", 70},    {72, "11", 11},    {73, "180", 180}},
          &b, &p, &r, 9);
    // A pitching situation reads its batting-against split; the whole-period columns give "-".
    check({{30, "-", -1},
           {33, "-", -1},
           {39, "1", 1},
           {40, "9", 9},
           {41, "2", 2},
           {43, ".230", 230},
           {45, "2", 2},
           {47, "12", 12},
           {51, "100", 100},
           {73, "25", 25}},
          &b, &p, &r, 11);
    // The card's mound splits: 16 gives itself, walks a nine innings over the whole period's outs.
    check({{40, "20", 20}, {45, "0", 0}, {47, "32", 32}, {51, "300", 300}}, &b, &p, &r, 16);
    // The flag asks for everything but split 16, so at-bats against are 800 - 300 = 500. Column 47
    // keeps the whole period's 32 with or without it.
    check({{51, "500", 500}, {47, "32", 32}}, &b, &p, &r, 16 | STATS_SPLIT_EXCEPT);
    // Splits without a batting-against map.
    check({{39, "-", -1}, {43, "-", -1}, {73, "-", -1}}, &b, &p, &r, 10);
}

// Gives each rating field its own value from 61 to 72, so a column reading the wrong field shows
// up. The fields are scattered, but the values are dealt out so that columns 5 to 16 read 61 to 72
// in order.
PlayerRecord rated(int position) {
    PlayerRecord r = fixture::record(position);
    const int fields[][2] = {{18, 61}, {19, 62}, {20, 63}, {21, 64}, {22, 71}, {23, 72},
                             {24, 70}, {25, 67}, {26, 69}, {48, 68}, {49, 66}, {50, 65}};
    for (const auto& f : fields) PLAYER_SetRecordField(&r, f[0], f[1]);
    return r;
}

// The counterpart of check() for the rating columns, which also take a pitcher record; that may be
// null, as for the batter.
void check_ratings(const std::vector<Expect>& table, const BattingStats* b, const PitchingStats* p,
                   const PlayerRecord* r, const PitcherRecord* pr) {
    for (const Expect& e : table) {
        char text[32];
        int32_t raw = -77;
        EXPECT_STREQ(STATFMT_RatingColumn(text, e.column, b, p, r, pr, &raw, -1, -1), e.text)
            << "column " << e.column;
        EXPECT_EQ(raw, e.raw) << "column " << e.column;
    }
}

TEST_F(StatColumnTable, EveryRatingColumn) {
    const BattingStats b = fixture::batter();
    const PlayerRecord batter = rated(POS_CF);
    // Without pitching data columns 17 and 19 give raw -1, but the earned run average and the
    // pitch columns give "-" with raw 0.
    check_ratings(
        {{0, "text100", 7}, {1, "500", 500}, {2, ".320", 320}, {3, "25", 25},  {4, "90", 90},  {5, "61", 61},
         {6, "62", 62},     {7, "63", 63},   {8, "64", 64},    {9, "65", 65},  {10, "66", 66}, {11, "67", 67},
         {12, "68", 68},    {13, "69", 69},  {14, "70", 70},   {15, "71", 71}, {16, "72", 72}, {17, "-", -1},
         {19, "-", -1},     {20, "-", 0},    {21, "-", 0},     {22, "0", 0},   {23, "71", 71}, {24, "66", 66},
         {25, "-", 0},      {32, "-", 0},    {36, "-", 0}},
        &b, nullptr, &batter, nullptr);

    const PitchingStats p = fixture::pitcher();
    const PlayerRecord pitcher = rated(POS_P);
    PitcherRecord pr{};
    PLAYER_SetPitcherField(&pr, 58, 40);
    pr.mask = static_cast<uint8_t>(1 << PLAYER_FieldToPitchKind(59 + 3));  // a slider alone
    // The mask has one pitch, so its figures lie in slot 0: valueA is the strength and valueC the
    // number column 33 shows.
    pr.valueA[0] = 77;
    pr.valueC[0] = 9;
    const int32_t q = static_cast<int32_t>(int64_t{70 * 27} * 65536 / 600);
    // Column 33 shows 9 but its raw number is the strength, 77. The second pitch does not exist,
    // so columns 26, 30 and 34 give "-" with raw 0.
    check_ratings({{10, "-", 0},
                   {17, "15", 15},
                   {18, "10", 10},
                   {19, "2", 2},
                   {20, "3.15", q},
                   {21, "40", 40},
                   {25, "Slider", 77},
                   {26, "-", 0},
                   {29, "SL77", 77},
                   {30, "-", 0},
                   {33, "9", 77},
                   {34, "-", 0}},
                  &b, &p, &pitcher, &pr);
    // No outs: the average cannot be shown.
    const PitchingStats none{};
    check_ratings({{20, "-", 0}}, &b, &none, &pitcher, &pr);

    // Ids past the table leave the caller's text alone.
    char text[32] = "kept";
    int32_t raw = 5;
    // Only the text is checked here; the test makes no promise about the raw number.
    STATFMT_RatingColumn(text, 37, &b, &p, &pitcher, &pr, &raw, -1, -1);
    EXPECT_STREQ(text, "kept");
}

TEST(StatColumns, EdgeCases) {
    struct Case {
        const char* what;
        int column;
        std::vector<std::pair<int, int>> batting;   // split 0
        std::vector<std::pair<int, int>> pitching;  // split 9
        uint32_t split;
        const char* text;
        int raw;
    };
    // Empty denominators and changes of format. Slugging keeps three decimals above one, (4 + 2) /
    // 2 = 3.000, where an average drops to 1.00. With outs but no earned runs the raw number is 1
    // and not 0, which keeps a true 0.00 apart from a pitcher without outs. Seven outs are two
    // innings and one out, written 2.1.
    const Case cases[] = {
        {"no at-bats", 0, {}, {}, 0, ".000", 0},
        {"no at-bats", 14, {}, {}, 0, ".000", 0},
        {"no plate appearances", 13, {}, {}, 0, ".000", 0},
        {"all hits", 0, {{1, 3}, {2, 3}}, {}, 0, "1.00", 1000},
        {"always on base", 13, {{1, 2}, {2, 2}, {6, 1}}, {}, 0, "1.00", 1000},
        {"no errors", 59, {{21, 5}, {22, 2}}, {}, 0, "1.00", 1000},
        {"no chances", 59, {}, {}, 0, "-", 0},
        {"slugging above one", 14, {{1, 2}, {5, 1}, {3, 1}}, {}, 0, "3.000", 3000},
        {"no outs", 33, {}, {{49, 3}}, 9, "-", 0},
        {"no outs", 71, {}, {{49, 3}}, 9, "-", 0},
        {"no earned runs", 33, {}, {{48, 27}}, 9, "0.00", 1},
        {"no earned runs", 71, {}, {{48, 27}}, 9, "0", 1},
        {"era of ten or more", 33, {}, {{48, 27}, {49, 12}}, 9, "12.0", 12 * 27 * 65536 / 27},
        {"seven outs", 35, {}, {{48, 7}}, 9, "2.1", 7},
        {"nine outs", 35, {}, {{48, 9}}, 9, "3", 9},
        {"two outs", 35, {}, {{48, 2}}, 9, "0.2", 2},
        {"three steals in four", 12, {{12, 3}, {13, 1}}, {}, 0, "75.0", 750},
        {"no steal tries", 12, {}, {}, 0, "0.0", 0},
        {"no decisions", 32, {}, {}, 9, "0.0", 0},
        {"no outs per nine", 44, {}, {}, 9, "0", 0},
    };
    for (const Case& c : cases) {
        // Both records start empty for each case, and the player record is null, so these columns
        // must work without one.
        BattingStats b{};
        PitchingStats p{};
        for (const auto& f : c.batting)
            STATS_SetBattingRecordField(&b, f.first, static_cast<uint32_t>(f.second), 0);
        for (const auto& f : c.pitching)
            STATS_SetPitchingRecordField(&p, f.first, static_cast<uint32_t>(f.second), 9);
        char text[32];
        int32_t raw = -77;
        EXPECT_STREQ(STATFMT_Column(text, c.column, &b, &p, nullptr, &raw, c.split), c.text) << c.what;
        EXPECT_EQ(raw, c.raw) << c.what;
    }
}

TEST(StatColumns, ARecordWithoutSplitFiguresShowsOnlyItsGames) {
    BattingStats b = fixture::batter();
    // The value 511 in field 2 of the whole period marks a record that has no split figures. Split
    // 1 itself is still filled, so the dashes below come from the mark and not from missing
    // numbers.
    STATS_SetBattingRecordField(&b, 2, 511, 0);
    for (int column = 0; column <= 29; ++column) {
        // Column 24 is not built and reads BAD in any case, so it cannot show the dash checked
        // here.
        if (column == 24) continue;
        char text[32];
        int32_t raw = 0;
        const std::string shown = STATFMT_Column(text, column, &b, nullptr, nullptr, &raw, 1);
        // Games are the one figure still given for the split: 60, from field 0 of split 1.
        if (column == 1) {
            EXPECT_EQ(shown, "60");
        } else {
            EXPECT_EQ(shown, "-") << column;
            EXPECT_EQ(raw, -1) << column;
        }
    }
    // The whole period still has its figures.
    int32_t raw = 0;
    EXPECT_STREQ(STATFMT_Column(nullptr, 2, &b, nullptr, nullptr, &raw, 0), "500");
}

// Turns a pitch name into its place in display order, 0 to 7, or -1 for an unknown name such as
// "-".
int display_of(const char* name) {
    const char* const names[] = {"Fastball", "Curveball",   "Change-Up", "Slider",
                                 "Sinker",   "Splitfinger", "Screwball", "Knuckleball"};
    for (int d = 0; d < 8; ++d)
        if (std::string(names[d]) == name) return d;
    return -1;
}

TEST(StatColumns, NthStrongestPitch) {
    // Strengths by display order (fastball, curveball, change-up, slider, sinker ...).
    struct Case {
        std::vector<int> strengths;  // display order 0..7
        std::vector<const char*> names, codes;
        std::vector<int> values;
    };
    // In the first case the change-up at 75 comes before the fastball at 60, and the places left
    // over give "-" and 0. The code form joins two letters and the strength, as in CH75.
    const Case cases[] = {
        {{60, 0, 75, 0, 0, 0, 0, 0},
         {"Change-Up", "Fastball", "-", "-"},
         {"CH75", "FS60", "-", "-"},
         {75, 60, 0, 0}},
        // Equal strengths: the earlier kind first, then the next.
        {{50, 0, 0, 50, 0, 0, 0, 50},
         {"Fastball", "Slider", "Knuckleball", "-"},
         {"FS50", "SL50", "KN50", "-"},
         {50, 50, 50, 0}},
        {{0, 0, 0, 0, 0, 0, 0, 0}, {"-", "-", "-", "-"}, {"-", "-", "-", "-"}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PitcherRecord pr{};
        const int thirds = 10;
        // The mask is completed before any slot is looked up, because at that point the record
        // holds nothing else from which a slot could be found.
        for (int d = 0; d < 8; ++d)
            if (c.strengths[static_cast<size_t>(d)] != 0)
                pr.mask |= static_cast<uint8_t>(1 << PLAYER_FieldToPitchKind(59 + d));
        for (int d = 0; d < 8; ++d) {
            const int pitchSlot = PLAYER_FindPitchSlot(&pr, PLAYER_FieldToPitchKind(59 + d));
            if (pitchSlot < 0) continue;
            pr.valueA[pitchSlot] = static_cast<uint8_t>(c.strengths[static_cast<size_t>(d)]);
            // Each pitch gets 10 plus its display place, so the number shown later tells which
            // pitch was chosen even when strengths are equal.
            pr.valueC[pitchSlot] = static_cast<uint8_t>(thirds + d);
        }
        // Places count from 1. The last argument picks the full name (1) or the code with the
        // strength (0), and the strength is returned either way.
        for (int n = 1; n <= 4; ++n) {
            const size_t i = static_cast<size_t>(n - 1);
            char text[32];
            EXPECT_EQ(STATFMT_NthPitch(text, &pr, n, 1), c.values[i]);
            EXPECT_STREQ(text, c.names[i]) << n;
            EXPECT_EQ(STATFMT_NthPitch(text, &pr, n, 0), c.values[i]);
            EXPECT_STREQ(text, c.codes[i]) << n;
            EXPECT_EQ(STATFMT_NthPitchValue(text, &pr, n), c.values[i]);
            if (c.values[i] == 0) {
                EXPECT_STREQ(text, "-");
            } else {
                // Subtracting the 10 leaves the display place: a change-up shows 12, which gives
                // 2.
                EXPECT_EQ(std::atoi(text) - thirds, display_of(c.names[i])) << n;
            }
        }
    }
}

TEST(StatColumns, LeaguesAndDivisions) {
    // The first twelve entries are the first and last club of each division, where an error in a
    // limit would show. Numbers 30 and 39 lie past the last division and answer league 1, division
    // 0.
    const int teams[] = {0, 3, 4, 8, 9, 13, 14, 18, 19, 24, 25, 29, 30, 39};
    const int leagues[] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    const int divisions[] = {0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 0, 0};
    for (size_t i = 0; i < std::size(teams); ++i) {
        EXPECT_EQ(SEASONSCR_TeamLeague(teams[i]), leagues[i]) << teams[i];
        EXPECT_EQ(SEASONSCR_TeamDivision(teams[i]), divisions[i]) << teams[i];
    }
}

}  // namespace
