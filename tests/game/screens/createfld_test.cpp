/*
 * Checks the rules behind the create-a-player fields: stepping values, visible rows, locks, name
 * filtering and the texts of a row. The tests write values straight into the shared CREATE_Fields
 * table, call the rule under test and read the table back. Because the table is global, set-up
 * restores both values and ranges before each test. Acceleration is kept apart from the table in a
 * CreateRepeat, which the caller passes to each step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/screens/createfld.h"

namespace {

class CreateFields : public ::testing::Test {
  protected:
    void SetUp() override {
        CREATE_SetDefaults();
        // Ranges are restored separately from the values because a hidden name can widen them.
        CREATE_ResetRanges();
    }
    void TearDown() override { CREATE_SetDefaults(); }
    // Writes past the stepping rules: no range, lock or distinctness check applies, which lets a
    // test set up a rating of 120.
    static void set(int32_t f, int v) { CREATE_Fields[f].value = static_cast<uint16_t>(v); }
    static int value(int32_t f) { return CREATE_Fields[f].value; }
    // A new fixture object is built for each test, so no acceleration carries over from one to the
    // next.
    CreateRepeat repeat;
};

// A step past either end lands on the opposite end: weight 80 goes down to 400 and height 96 goes
// up to 48. Skin going from 2 to 3 is the plain case inside the range.
TEST_F(CreateFields, SingleStepsWrapAtTheirEnds) {
    struct Case {
        int32_t field;
        int start, direction, expected;
    } cases[] = {
        {CF_JERSEY, 99, 1, 0},  {CF_WEIGHT, 80, -1, 400}, {CF_HEIGHT, 96, 1, 48},
        {CF_POSITION, 8, 1, 0}, {CF_POSITION, 0, -1, 8},  {CF_RATING1, 5, -1, 100},
        {CF_STANCE, 23, 1, 0},  {CF_SKIN, 2, 1, 3},       {CF_FASTBALL, 50, -1, 100},
    };
    for (const Case& c : cases) {
        set(c.field, c.start);
        // A new repeat state makes each case a first press, so the step size stays at its
        // smallest.
        CreateRepeat fresh;
        EXPECT_EQ(CREATE_StepField(c.field, c.direction, 1000, fresh, {}), 1) << c.field;
        EXPECT_EQ(value(c.field), c.expected) << c.field;
    }
}

TEST_F(CreateFields, QuickRepeatsAccelerateAndPausesStartOver) {
    set(CF_RATING1, 5);
    std::vector<int> values;
    uint32_t tick = 500;
    for (int press = 1; press <= 11; ++press) {
        set(CF_RATING1, press == 1 ? 5 : value(CF_RATING1));
        ASSERT_EQ(CREATE_StepField(CF_RATING1, 1, tick, repeat, {}), 1);
        values.push_back(value(CF_RATING1));
        // Presses 39 ticks apart still count as one run; together with the extra tick added below,
        // the gap becomes 40 and the run ends.
        tick += 39;
    }
    // 5 four times, 10 five times, then 25 (past 100 wraps to the minimum).
    EXPECT_EQ(values, (std::vector<int>{10, 15, 20, 25, 35, 45, 55, 65, 75, 100, 5}));
    // A pause of 40 ticks starts again at 5.
    tick += 1;
    ASSERT_EQ(CREATE_StepField(CF_RATING1, 1, tick, repeat, {}), 1);
    // The value was 5 after wrapping, so 10 shows a step of 5; a run that went on at 25 would have
    // given 30.
    EXPECT_EQ(value(CF_RATING1), 10);
    // Another field starts again too; choice fields never accelerate.
    for (int k = 0; k < 12; ++k) CREATE_StepField(CF_STANCE, 1, tick, repeat, {});
    // Twelve presses on the same tick moved the stance by exactly 12, so each step was 1 even
    // without a pause.
    EXPECT_EQ(value(CF_STANCE), 12);
}

TEST_F(CreateFields, PitchTypesStayDistinctAndKeepTheirOrder) {
    set(CF_POSITION, 1);
    set(CF_PITCH1, 2);
    // Slot 2 stepping up from none skips type 2, which slot 1 holds.
    set(CF_PITCH1 + 2, 1);
    ASSERT_EQ(CREATE_StepField(CF_PITCH1 + 2, 1, 0, repeat, {}), 1);
    // Up from 1 would be 2, but slot 1 holds that type, so the step goes on to 3. The slots' types
    // lie two fields apart, which is why slot 2 is CF_PITCH1 + 2.
    EXPECT_EQ(value(CF_PITCH1 + 2), 3);
    // With slots 1 and 2 set, slot 1 can't become none: down from 1 goes to the maximum.
    set(CF_PITCH1, 1);
    ASSERT_EQ(CREATE_StepField(CF_PITCH1, -1, 0, repeat, {}), 1);
    EXPECT_EQ(value(CF_PITCH1), 7);
    set(CF_PITCH1, 7);
    ASSERT_EQ(CREATE_StepField(CF_PITCH1, 1, 0, repeat, {}), 1);
    // Going up from 7 wraps, and none is skipped in this direction too while slot 2 is set, so the
    // result is 1 and not 0.
    EXPECT_EQ(value(CF_PITCH1), 1);
    // Slot 2, the last set one, can.
    set(CF_PITCH1 + 2, 1);
    ASSERT_EQ(CREATE_StepField(CF_PITCH1 + 2, -1, 0, repeat, {}), 1);
    EXPECT_EQ(value(CF_PITCH1 + 2), 0);
}

TEST_F(CreateFields, VisibleRowsFollowPositionAndPitches) {
    struct Case {
        int position, pitch1, pitch2, pitch3;
        int scrollItems, visible;
    } cases[] = {
        {2, 0, 0, 0, 13, 24}, {1, 0, 0, 0, 22, 24}, {1, 4, 0, 0, 22, 26},
        {1, 4, 5, 0, 22, 28}, {1, 4, 5, 6, 22, 30}, {1, 4, 0, 6, 22, 26},
    };
    // Each pitch slot in use adds two rows to the 24, counted from slot 1 up to the first empty
    // one. With 4, 0 and 6 the count stops at slot 2, so the third pitch adds nothing and 26 rows
    // remain.
    for (const Case& c : cases) {
        set(CF_POSITION, c.position);
        set(CF_PITCH1, c.pitch1);
        set(CF_PITCH1 + 2, c.pitch2);
        set(CF_PITCH1 + 4, c.pitch3);
        EXPECT_EQ(CREATE_ScrollItems(), c.scrollItems);
        EXPECT_EQ(CREATE_VisibleFieldCount(), c.visible);
    }
    // A field past the visible ones can't be stepped.
    set(CF_PITCH1, 0);
    // Position 1 is still set from the last case. With slot 1 empty, the field after it is out of
    // view and refuses the step, while the slot itself can still be stepped.
    EXPECT_EQ(CREATE_StepField(CF_PITCH1 + 1, 1, 0, repeat, {}), -1);
    EXPECT_EQ(CREATE_StepField(CF_PITCH1, 1, 0, repeat, {}), 1);
}

TEST_F(CreateFields, LocksRefuseSteps) {
    struct Case {
        int32_t field;
        CreateLocks locks;
        int result;
    } cases[] = {
        {CF_POSITION, {true, false}, -1}, {CF_JERSEY, {true, false}, -1}, {CF_HEIGHT, {true, false}, 1},
        {CF_SKIN, {false, true}, -1},     {CF_SKIN, {true, false}, 1},    {CF_POSITION, {false, true}, 1},
    };
    // The first lock holds position and jersey but leaves height and skin free; the second holds
    // skin but not position. A refused step returns -1, a step taken returns 1.
    for (const Case& c : cases) {
        CreateRepeat fresh;
        EXPECT_EQ(CREATE_StepField(c.field, 1, 0, fresh, c.locks), c.result) << c.field;
    }
}

TEST_F(CreateFields, NameFilterKeepsLettersAndSpaces) {
    struct Case {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"a", "a"}, {"a1", "a"}, {"ab", "ab"}, {"Jo Bo", "Jo Bo"}, {"x9_", "x_"},
        {"_", "_"}, {"", ""},    {"-", ""},    {"ab.!", "ab"},
    };
    // The underscore is kept along with letters and spaces. Dropped characters close up, so x9_
    // becomes x_ with no gap.
    for (const Case& c : cases) {
        char name[32];
        std::strcpy(name, c.typed);
        CREATE_FilterName(name);
        EXPECT_STREQ(name, c.kept) << c.typed;
    }
    // Typing one character a frame, as the name element takes them.
    char name[32] = "";
    for (char c : std::string("a1b")) {
        // The length is measured again for each character because the filter may have shortened
        // the name: after the 1 is dropped, b goes to index 1.
        const size_t n = std::strlen(name);
        name[n] = c;
        name[n + 1] = '\0';
        CREATE_FilterName(name);
    }
    EXPECT_STREQ(name, "ab");
    char spaced[32] = "Al  ";
    CREATE_TrimName(spaced);
    EXPECT_STREQ(spaced, "Al");
    EXPECT_TRUE(CREATE_NameIsBlank("   "));
    EXPECT_TRUE(CREATE_NameIsBlank(""));
    EXPECT_FALSE(CREATE_NameIsBlank(" a "));
}

TEST_F(CreateFields, AHiddenNameWidensRangesAndMaxesRatings) {
    EXPECT_FALSE(CREATE_ApplyHiddenName("Marblehead")) << "exact case only";
    EXPECT_FALSE(CREATE_ApplyHiddenName("marblehead "));
    // The two refused names must have left the ratings at their default of 50.
    EXPECT_EQ(value(CF_RATING1), 50);
    ASSERT_TRUE(CREATE_ApplyHiddenName("marblehead"));
    EXPECT_EQ(CREATE_Fields[CF_HEIGHT].minimum, 12);
    EXPECT_EQ(CREATE_Fields[CF_HEIGHT].maximum, 127);
    EXPECT_EQ(CREATE_Fields[CF_WEIGHT].minimum, 100);
    EXPECT_EQ(CREATE_Fields[CF_WEIGHT].maximum, 450);
    for (int f : {12, 13, 19, 22, 24, 26, 28}) EXPECT_EQ(value(f), 100) << f;
    EXPECT_EQ(value(CF_JERSEY), 10);
    set(CF_HEIGHT, 127);
    CREATE_StepField(CF_HEIGHT, 1, 0, repeat, {});
    // Stepping up from 127 gives 12, the widened minimum, so the step reads its range from the
    // table and not from fixed limits.
    EXPECT_EQ(value(CF_HEIGHT), 12);
    CREATE_ResetRanges();
    EXPECT_EQ(CREATE_Fields[CF_HEIGHT].maximum, 96);
    EXPECT_EQ(CREATE_Fields[CF_WEIGHT].minimum, 80);
}

TEST_F(CreateFields, RowTexts) {
    struct Case {
        int32_t field;
        int v;
        uint32_t flash;
        int textId;
        const char* text;
    } cases[] = {
        {CF_POSITION, 1, 0, 827, ""},       {CF_JERSEY, 7, 0, -1, "7"},    {CF_HEIGHT, 71, 0, -1, "5 ' 11\""},
        {CF_WEIGHT, 200, 0, -1, "200 lbs"}, {CF_RATING1, 0, 0, 310, ""},   {CF_RATING1, 16, 0, 822, ""},
        {CF_RATING1, 50, 0, 311, ""},       {CF_RATING1, 100, 0, 826, ""}, {CF_RATING1, 120, 0, 826, ""},
        {CF_RATING1, 85, 2000, -1, "85%"},  {CF_PITCH1, 3, 0, 291, ""},    {CF_STANCE, 23, 0, 1355, ""},
    };
    // A row gives either a text id with an empty string, or id -1 with the text itself. Height is
    // in inches: 71 is 5 times 12 plus 11. A rating shows its percentage while its flash time lies
    // ahead of the current 1000, and a worded grade after that; 120 gets the same grade as 100.
    for (const Case& c : cases) {
        set(c.field, c.v);
        CREATE_Fields[c.field].flash = c.flash;
        // The id starts at 0, a value no case expects, so the call has to write it each time.
        int32_t id = 0;
        char text[32];
        CREATE_ValueText(c.field, 1000, &id, text, sizeof text);
        EXPECT_EQ(id, c.textId) << c.field << "=" << c.v;
        EXPECT_STREQ(text, c.text) << c.field << "=" << c.v;
        // A flash left in place would change what later rows on the same field show.
        CREATE_Fields[c.field].flash = 0;
    }
    // A pitch rating's label names its type once the type's flash has passed.
    set(CF_PITCH1, 4);
    EXPECT_EQ(CREATE_LabelText(CF_PITCHRATING1, 1000), 874);
    CREATE_Fields[CF_PITCH1].flash = 1100;
    // With the flash set to 1100 and the time at 1000 the type is still flashing, so the label
    // stays the general one.
    EXPECT_EQ(CREATE_LabelText(CF_PITCHRATING1, 1000), 870);
    EXPECT_EQ(CREATE_LabelText(CF_RATING1, 1000), 235);
}

}  // namespace
