/*
 * Checks how a banner is laid out, worded, coloured, queued and mapped to glyphs, without looking
 * at drawn letters. BANNER_Layout or BANNER_Show fills the global BANNER_State, and the tests read
 * positions, text and renderer choice from it. SCENE_RunBanner drives the running banner and takes
 * the next request once that has finished. A running banner blocks a new one, so a loop over ids
 * resets the scene state before BANNER_Show. Match totals, teams and the contest flag must be set
 * before a text is formatted.
 */
#include "game/broadcast/banner.h"

#include <gtest/gtest.h>

#include <string>

#include "game/match/derby.h"
#include "game/render/scene.h"
#include "game/shell/apprand.h"
#include "tests/game/broadcast/banner_fixture.h"

namespace {

using bannertest::Banners;
using bannertest::GLYPH_HEIGHT;
using bannertest::GLYPH_WIDTH;

// Layout units are 20 to a glyph pixel, so a 40-pixel glyph is 800 units wide.
constexpr int32_t LETTER = GLYPH_WIDTH * 20;

TEST_F(Banners, LinesStandAtTheirHeightsAfterLayout) {
    struct Case {
        const char* text;
        int32_t wide;
        int32_t firstY, secondY;  // secondY unused for one line
    };
    for (const Case c : {Case{"STRIKE", 0, 558, 0},
                         {"STRIKE", 1, 558, 0},
                         {"STRIKE|OUT!", 0, 1146, -30},
                         {"HOME RUN|44 FEET", 1, 1266, -150}}) {
        SCOPED_TRACE(c.text);
        BANNER_Layout(c.text, c.wide);
        const BannerState& s = BANNER_State;
        const bool two = std::string(c.text).find('|') != std::string::npos;
        for (int32_t i = 0; i < s.count; ++i)
            EXPECT_EQ(s.letters[i].y, two && i >= s.split ? c.secondY : c.firstY) << i;
    }
}

TEST_F(Banners, LettersFollowTheirNeighbourBySpacingAndBlanks) {
    struct Case {
        const char* text;
        int32_t gap;  // from the first letter's right edge to the second's left
    };
    // The gap depends on the letter before it: 5 after A or Y, 30 after R or U, 50 after B or 1. A
    // blank adds 600, so "R  B" gives 30 + 2 x 600 = 1230. '#' is not laid out as a letter but
    // counts as one blank.
    for (const Case c : {Case{"AB", 5},
                         {"YB", 5},
                         {"RB", 30},
                         {"UB", 30},
                         {"BB", 50},
                         {"1B", 50},
                         {"A B", 605},
                         {"R  B", 1230},
                         {"B#B", 650}}) {
        SCOPED_TRACE(c.text);
        BANNER_Layout(c.text, 0);
        ASSERT_EQ(BANNER_State.count, 2);
        EXPECT_EQ(BANNER_State.letters[1].x - (BANNER_State.letters[0].x + LETTER), c.gap);
        // The line is centred on x = 0.
        EXPECT_EQ(BANNER_State.letters[0].x, -BANNER_State.width / 2);
        // Two glyphs and one gap, with none after the last letter: "AB" is 1600 + 5 = 1605 and
        // starts at -802, the half being cut towards zero.
        EXPECT_EQ(BANNER_State.width, 2 * LETTER + c.gap);
    }
}

TEST_F(Banners, EachLineIsCentredAndTheWiderOneRecorded) {
    BANNER_Layout("AB|CDEF", 0);
    const BannerState& s = BANNER_State;
    ASSERT_EQ(s.count, 6);
    EXPECT_EQ(s.split, 2);
    // The gap after A is 5 and after C, D and E 50, so the lines are 1605 and 3350 wide and start
    // at -802 and -1675.
    const int32_t first = 2 * LETTER + 5, second = 4 * LETTER + 3 * 50;
    EXPECT_EQ(s.width, second);
    EXPECT_EQ(s.letters[0].x, -first / 2);
    EXPECT_EQ(s.letters[2].x, -second / 2);
    // A further bar is dropped.
    BANNER_Layout("A|B|C", 0);
    EXPECT_EQ(letters(), "ABC");
    // C shares B's height, so it stays on the second line.
    EXPECT_EQ(BANNER_State.letters[2].y, BANNER_State.letters[1].y);
}

TEST_F(Banners, LongTextsLayOutTheirFirst32Letters) {
    BANNER_Layout("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD", 0);
    EXPECT_EQ(BANNER_State.count, BANNER_MAXLETTERS);
    EXPECT_EQ(letters(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    // The score of two long names with three-digit runs: 40 letters, 32 laid out.
    std::snprintf(LANG_GameTexts[190 + 3], LANG_TEXTSIZE, "%s", "ABCDEFGHIJKLMNOPQR");
    std::snprintf(LANG_GameTexts[190 + 20], LANG_TEXTSIZE, "%s", "STUVWXYZABCDEFGHIJ");
    MATCH_state.totals[0].runs = 101;
    MATCH_state.totals[1].runs = 102;
    char text[120];
    BANNER_FormatScore(text, sizeof text);
    EXPECT_STREQ(text, "STUVWXYZABCDEFGHIJ 102|ABCDEFGHIJKLMNOPQR 101");
    BANNER_Show(2);
    EXPECT_EQ(BANNER_State.count, BANNER_MAXLETTERS);
    // 18 letters, 3 digits and the first 11 letters of the home name fill the 32; the blanks and
    // the bar take no place.
    EXPECT_EQ(letters(), "STUVWXYZABCDEFGHIJ102ABCDEFGHIJK");
}

TEST_F(Banners, TheTextsOfTheIdsReadAsTheyShould) {
    MATCH_state.totals[0].runs = 2;  // home HARBOR 2, visitors RIVERMEN 5: the visitors win
    MATCH_state.totals[1].runs = 5;
    struct Case {
        int32_t id;
        const char* text;
    };
    // The winner is taken from the run totals: 5 beats 2, so team 20 is the one named by ids 7 to
    // 10.
    for (const Case c : {Case{0, "HOME|RUN!"},
                         {2, "RIVERMEN 5|HARBOR 2"},
                         {6, "STRIKE|OUT!"},
                         {7, "RIVERMEN|WIN!"},
                         {8, "PRAIRIE SERIES|RIVERMEN"},
                         {9, "PENNANT WINNER|RIVERMEN!"},
                         {10, "WORLD CHAMPION|RIVERMEN!"},
                         {11, "9999 FEET|BONUS 9999"},
                         {13, ""},
                         {14, "INSIDE THE PARK|HOME RUN!"}}) {
        char text[120];
        BANNER_FormatText(c.id, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.id;
    }
    // Just the home total changes, to 9 against 5, so the winner becomes team 3 and the series
    // name changes with it.
    MATCH_state.totals[0].runs = 9;  // now the home side wins
    char text[120];
    BANNER_FormatText(7, text, sizeof text);
    EXPECT_STREQ(text, "HARBOR|WIN!");
    BANNER_FormatText(8, text, sizeof text);
    EXPECT_STREQ(text, "COASTAL SERIES|HARBOR");
    MATCH_state.teams[0] = 37;
    EXPECT_STREQ(BANNER_TeamName(37), "DREAM TEAM");
    EXPECT_STREQ(BANNER_TeamName(30), "COASTAL LEAGUE");
    EXPECT_STREQ(BANNER_TeamName(31), "PRAIRIE LEAGUE");
}

TEST_F(Banners, TheContestOutBannerCountsOuts) {
    MATCH_state.contest = 1;
    struct Case {
        int32_t outs;
        const char* text;
    };
    // A count of 1 takes the singular, larger counts the plural.
    for (const Case c : {Case{1, "1 OUT"}, {2, "2 OUTS"}, {5, "5 OUTS"}}) {
        DERBY_Write(DERBY_TURN_OUTS, 2, c.outs);
        char text[40];
        BANNER_FormatText(13, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    // Outside the contest the request shows nothing.
    MATCH_state.contest = 0;
    BANNER_Show(13);
    EXPECT_FALSE(BANNER_IsRunning());
}

TEST_F(Banners, ASecondShowIsIgnoredAndAQueuedEndingBannerWaits) {
    BANNER_Show(3);
    ASSERT_TRUE(BANNER_IsRunning());
    EXPECT_EQ(BANNER_State.id, 3);
    BANNER_Show(4);
    EXPECT_EQ(BANNER_State.id, 3);
    EXPECT_EQ(letters(), "DOUBLEPLAY!");
    SCENE_QueueBanner(7);
    SCENE_RunBanner();  // the running banner draws; the queue waits
    EXPECT_EQ(BANNER_State.id, 3);
    EXPECT_EQ(SCENE_QueuedBanner(), 7);
    // A renderer that returns non-zero ends its banner. The call that ends it starts nothing new,
    // so the queued 7 needs one more SCENE_RunBanner.
    BANNER_State.renderer = [] { return int32_t{1}; };  // this frame it finishes
    SCENE_RunBanner();
    EXPECT_FALSE(BANNER_IsRunning());
    SCENE_RunBanner();
    EXPECT_EQ(BANNER_State.id, 7);
    EXPECT_EQ(SCENE_QueuedBanner(), -1);
    // An unknown id clears the state; the reward request goes before the queue.
    SCENE_ResetBannerState();
    BANNER_Show(15);
    EXPECT_FALSE(BANNER_IsRunning());
    SCENE_QueueBanner(9);
    SCENE_RequestRewardBanner();
    SCENE_RunBanner();
    // The reward banner, id 12, starts and the queued 9 keeps its place.
    EXPECT_EQ(BANNER_State.id, 12);
    EXPECT_EQ(SCENE_QueuedBanner(), 9);
}

TEST_F(Banners, IdsPickTheirRendererColoursAndStyle) {
    struct Case {
        int32_t id;
        BannerRenderer renderer;
        BannerColours colours;
        uint8_t style, exitVariant, echo;
        int32_t wideGap;  // the second line's drop beyond the narrow spacing
    };
    for (const Case c : {Case{1, BANNER_RenderBig, BANNER_ColourFlashing, BANNER_SLIDE, 0, 1, 0},
                         {2, BANNER_RenderFlyIn, BANNER_ColourDigits, 0, 0, 0, 240},
                         {5, BANNER_RenderBig, BANNER_ColourLines, BANNER_GHOST, 1, 0, 0},
                         {8, BANNER_RenderFlyIn, BANNER_ColourYellowWhite, 0, 0, 0, 240},
                         {12, BANNER_RenderFlyIn, BANNER_ColourLines, 0, 0, 0, 240},
                         {14, BANNER_RenderFlyIn, BANNER_ColourLines, 0, 0, 0, 0}}) {
        // Without the reset the banner of the previous case would still be running and BANNER_Show
        // would be ignored.
        SCENE_ResetBannerState();
        BANNER_Show(c.id);
        const BannerState& s = BANNER_State;
        EXPECT_EQ(s.renderer, c.renderer) << c.id;
        EXPECT_EQ(s.colours, c.colours) << c.id;
        EXPECT_EQ(s.style, c.style) << c.id;
        EXPECT_EQ(s.exitVariant, c.exitVariant) << c.id;
        EXPECT_EQ(s.echo, c.echo) << c.id;
        EXPECT_EQ(s.near, 0) << c.id;
        // 1176 is the narrow drop, from 1146 to -30; ids laid out wide add 240.
        EXPECT_EQ(s.letters[0].y - s.letters[s.split].y, 1176 + c.wideGap) << c.id;
    }
    // The coin flips of 0 and 6 follow the library generator's lowest bit.
    int32_t big = 0, fly = 0;
    // The fixed seed makes the flips repeatable; over 40 shows both renderers have to turn up.
    APP_Srand(5);
    for (int n = 0; n < 40; ++n) {
        SCENE_ResetBannerState();
        BANNER_Show(0);
        if (BANNER_State.renderer == BANNER_RenderBig) {
            ++big;
            EXPECT_EQ(BANNER_State.style, BANNER_SLIDE);
        } else {
            ++fly;
            EXPECT_EQ(BANNER_State.near, 1);
        }
    }
    EXPECT_GT(big, 0);
    EXPECT_GT(fly, 0);
}

TEST_F(Banners, ColourCallbacksColourByLineDigitAndClock) {
    BANNER_Layout("A1|B.", 0);
    uint32_t c[4];
    struct Case {
        BannerColours colours;
        int32_t clock;
        uint32_t expected[4];  // per letter
    };
    // Letters 0 and 1 are on the first line, 2 and 3 on the second. The flashing colours swap
    // every 10 ticks: clock 9 is still in the first stretch, 10 is swapped and 20 is back. In the
    // digit colours the '1' and the '.' are yellow and the letters white.
    for (const Case k : {Case{BANNER_ColourLines, 0, {0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000}},
                         {BANNER_ColourFlashing, 9, {0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000}},
                         {BANNER_ColourFlashing, 10, {0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF}},
                         {BANNER_ColourFlashing, 20, {0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000}},
                         {BANNER_ColourDigits, 0, {0xFFFFFF, 0xFFFF00, 0xFFFFFF, 0xFFFF00}},
                         {BANNER_ColourWhiteYellow, 0, {0xFFFFFF, 0xFFFFFF, 0xFFFF00, 0xFFFF00}},
                         {BANNER_ColourYellowWhite, 0, {0xFFFF00, 0xFFFF00, 0xFFFFFF, 0xFFFFFF}}}) {
        SCENE_BannerClock = k.clock;
        for (int32_t i = 0; i < 4; ++i) {
            k.colours(i, c);
            EXPECT_EQ(c[0], k.expected[i]) << i << " clock " << k.clock;
            EXPECT_EQ(c[3], c[0]);
        }
    }
    // A one-line banner is the first line for the two-tone colours, the second for the others.
    BANNER_Layout("AB", 0);
    BANNER_ColourLines(1, c);
    EXPECT_EQ(c[0], 0x0000FFu);
    BANNER_ColourWhiteYellow(1, c);
    EXPECT_EQ(c[0], 0xFFFF00u);
}

TEST_F(Banners, GlyphsMapLettersDigitsAndMarks) {
    struct Case {
        char ch;
        int ok;
        int32_t glyph, page;
    };
    // Digits run from 430 and letters from 440 in order, so 'J' is 440 + 9 = 449. The page changes
    // from 426 to 427 at glyph 450, between 'J' and 'K'. Lower case, '-' and the blank have no
    // glyph and return 0.
    for (const Case c : {Case{'A', 1, 440, 426},
                         {'J', 1, 449, 426},
                         {'K', 1, 450, 427},
                         {'Z', 1, 465, 427},
                         {'0', 1, 430, 426},
                         {'9', 1, 439, 426},
                         {'!', 1, 428, 426},
                         {'.', 1, 429, 426},
                         {'a', 0, 0, 0},
                         {'-', 0, 0, 0},
                         {' ', 0, 0, 0}}) {
        int32_t glyph = 0, page = 0;
        EXPECT_EQ(BANNER_GlyphFor(c.ch, &glyph, &page), c.ok) << c.ch;
        EXPECT_EQ(glyph, c.glyph) << c.ch;
        EXPECT_EQ(page, c.page) << c.ch;
    }
}

}  // namespace
