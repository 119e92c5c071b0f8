// The menu engine driven by injected pads: key reading with auto-repeat, the default
// navigation, the stack, number steps and formats, and the box layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/game/ingame/menu_fixture.h"

namespace {

using menutest::MenuWorld;

// Feeds held keys, mouse picks and stick directions into the menu engine, mostly one update at a
// time, and compares the open page, the cursor and the match state with what should follow. The
// engine works on global state, so the fixtures start from a fresh world, push a menu of their own
// and read the outcome back from MENU_State, MATCH_state or that menu. Number and choice items
// hold a pointer to the variable they edit, so the effect of a key ends in a local the test can
// read. The counter below records how many item actions ran.
int actions = 0;
void countAction() { ++actions; }

// A page of five lines: a label, two actions, a third action that tests disable, an action.
struct TestMenus {
    MenuHelpLine helpLines[1] = {{"K", "K", "Start", "Help text"}};
    MenuHelpPanel help{1, helpLines};
    // Both items run countAction, so a select that gets through on this page shows in the counter
    // whichever of them the cursor is on.
    MenuItem subItems[2] = {{"Sub one", MENU_ACTION, nullptr, countAction},
                            {"Sub two", MENU_ACTION, nullptr, countAction}};
    InGameMenu sub{2, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, subItems};
    // The tests address these items by index: 0 is the label, 1 the first selectable item, 2 opens
    // sub, and 4 is the one that gets disabled. The items and pages point at each other inside the
    // struct, so a copy of it would still lead into the original.
    MenuItem items[5] = {
        {"Title", MENU_ACTION | MENU_ITEM_LABEL, nullptr, nullptr},
        {"First", MENU_ACTION, nullptr, countAction},
        {"Enter sub", MENU_SUBMENU, &sub, nullptr},
        {"Third", MENU_ACTION, nullptr, countAction},
        {"Last", MENU_ACTION, nullptr, countAction},
    };
    InGameMenu top{5, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, items};
};

struct Engine : MenuWorld {
    TestMenus m;
    // The push comes last, on top of the base set-up, so top is the first page of the stack and a
    // single back key from it closes the menus.
    void SetUp() override {
        MenuWorld::SetUp();
        // The counter is a global and would otherwise carry its value from one test into the next.
        actions = 0;
        MENU_SetRepeatMask(0xF0);
        MENU_Push(&m.top);
    }
};

TEST_F(Engine, PushStartsOnTheFirstSelectableItem) {
    EXPECT_EQ(MENU_GetCurrent(), &m.top);
    EXPECT_EQ(m.top.current, 1) << "the label is skipped";
    EXPECT_TRUE(MENU_IsOpen());
}

// The key stays down for 40 frames. It acts at once in frame 1, again 16 frames later in 17, then
// at intervals of 9 in 26 and 35; the next repeat would fall in frame 44, after the loop.
TEST_F(Engine, HoldingDownRepeatsAfterSixteenFramesThenEveryNine) {
    std::vector<int> moves;
    m.top.count = 5;
    for (int f = 1; f <= 40; ++f) {
        const int before = m.top.current;
        frame(MENU_KEY_DOWN);
        // Moves are found by comparing the cursor before and after the frame. The four moves go 1
        // to 2, 3, 4 and then over the label back to 1, so none of them leaves the index unchanged
        // and escapes the list.
        if (m.top.current != before) moves.push_back(f);
    }
    EXPECT_EQ(moves, (std::vector<int>{1, 17, 26, 35}));
}

TEST_F(Engine, BothStopKeysHeldKeepTheRepeatCounterAtZero) {
    // Thirty frames is well past the 16 after which a held direction key would start to repeat, so
    // a counter that ran at all would be caught.
    for (int f = 0; f < 30; ++f) {
        frame(MENU_KEY_DOWN | 0x4 | 0x8);
        ASSERT_EQ(MENU_State.repeatCounter[0], 0) << "frame " << f;
    }
    EXPECT_EQ(m.top.current, 1) << "three keys at once are no navigation key";
}

// The cursor rests on item 1, which runs countAction, so an ENTER that slipped through would raise
// the counter, a DEL or ESC would change the page and a direction would move the cursor. As
// nothing may change, the pairs can share one open menu.
TEST_F(Engine, TwoNewKeysInOneFrameDoNothing) {
    const uint32_t pairs[] = {MENU_KEY_DOWN | MENU_KEY_ENTER, MENU_KEY_UP | MENU_KEY_DOWN,
                              MENU_KEY_DEL | MENU_KEY_ESC, MENU_KEY_ENTER | MENU_KEY_TAB};
    for (uint32_t keys : pairs) {
        press(keys);
        EXPECT_EQ(MENU_GetCurrent(), &m.top) << std::hex << keys;
        EXPECT_EQ(m.top.current, 1) << std::hex << keys;
        EXPECT_EQ(actions, 0) << std::hex << keys;
    }
}

TEST_F(Engine, CursorWrapsOverLabelsAndDisabledItems) {
    MENU_DisableItem(&m.top, 4);
    struct Case {
        int from;
        uint32_t key;
        int to;
    };
    const Case cases[] = {
        {1, MENU_KEY_UP, 3},    // wraps past the disabled last item and lands on the third
        {3, MENU_KEY_DOWN, 1},  // wraps past the disabled item and the label
        {1, MENU_KEY_DOWN, 2},
        {2, MENU_KEY_UP, 1},
    };
    for (const Case& c : cases) {
        // The cursor is placed by hand, so a case does not depend on where the one before it
        // ended.
        m.top.current = static_cast<int8_t>(c.from);
        press(c.key);
        EXPECT_EQ(m.top.current, c.to) << "from " << c.from;
    }
    // Index -1 names no single item, yet it brings item 4 back. Going up from 1 then passes only
    // the label and stops on 4 instead of 3.
    MENU_EnableItem(&m.top, -1);
    m.top.current = 1;
    press(MENU_KEY_UP);
    EXPECT_EQ(m.top.current, 4) << "enabled again, the last item is reached";
}

TEST_F(Engine, SelectPushesAndBackPops) {
    // Item 2 is the submenu entry. The page it opens has no label, so the next ENTER runs the
    // action of its first item, and that action leaves the stack as it is.
    m.top.current = 2;
    press(MENU_KEY_ENTER);
    ASSERT_EQ(MENU_GetCurrent(), &m.sub);
    EXPECT_EQ(m.sub.previous, &m.top);
    press(MENU_KEY_ENTER);
    EXPECT_EQ(actions, 1);
    press(MENU_KEY_DEL);
    EXPECT_EQ(MENU_GetCurrent(), &m.top);
    press(MENU_KEY_DEL);
    EXPECT_FALSE(MENU_IsOpen()) << "back from the first menu closes everything";
}

TEST_F(Engine, EscapeClosesEveryLevelAndClearsThePads) {
    m.top.current = 2;
    press(MENU_KEY_ENTER);
    // Set by hand after the submenu is open, so the zero checked below can only come from closing
    // the menus.
    MATCH_state.paused = 1;
    // One frame with the key still down, without a release after it: the held and previous words
    // must be zero because closing cleared them, not because the key was let go.
    frame(MENU_KEY_ESC);
    EXPECT_FALSE(MENU_IsOpen());
    EXPECT_EQ(MATCH_state.paused, 0);
    EXPECT_EQ(MENU_State.held[0], 0);
    EXPECT_EQ(MENU_State.previous[0], 0);
}

TEST_F(Engine, DeleteWhileTypingDoesNotPop) {
    m.top.current = 2;
    press(MENU_KEY_ENTER);
    // With this flag set, DEL and ENTER belong to the text being typed. The same DEL pops the page
    // once the flag is zero again, which shows that nothing else held it back.
    MENU_State.textEntry = 1;
    press(MENU_KEY_DEL);
    EXPECT_EQ(MENU_GetCurrent(), &m.sub);
    press(MENU_KEY_ENTER);
    EXPECT_EQ(actions, 0) << "select is blocked as well";
    MENU_State.textEntry = 0;
    press(MENU_KEY_DEL);
    EXPECT_EQ(MENU_GetCurrent(), &m.top);
}

// The hidden state decides what ESC does. In state 1, the help panel, it brings the menu back like
// DEL and TAB do; in state 2 it closes the menus. Each round ends with the menu visible, so the
// next TAB can open the panel again.
TEST_F(Engine, HelpPanelShowsOnTabAndEachReturnKeyBringsTheMenuBack) {
    m.top.helpPanel = &m.help;
    for (uint32_t back : {MENU_KEY_DEL, MENU_KEY_TAB, MENU_KEY_ESC}) {
        press(MENU_KEY_TAB);
        ASSERT_EQ(MENU_IsHidden(), 1);
        press(MENU_KEY_DOWN);
        EXPECT_EQ(m.top.current, 1) << "the hidden menu does not navigate";
        press(back);
        EXPECT_EQ(MENU_IsHidden(), 0) << std::hex << back;
        EXPECT_EQ(MENU_GetCurrent(), &m.top) << std::hex << back;
    }
    MENU_SetHidden(2);
    press(MENU_KEY_ESC);
    EXPECT_FALSE(MENU_IsOpen()) << "hidden by the replay viewer, ESC closes";
}

TEST_F(Engine, MousePickMovesTheCursorWithinTheItems) {
    MATCH_state.pads[3].mouseValue = 3;
    frame(0);
    EXPECT_EQ(m.top.current, 3);
    // The page has five items, so 9 is out of range. The pick must leave the cursor alone but
    // still be reset to -1, or it would be looked at again in the next update.
    MATCH_state.pads[3].mouseValue = 9;
    frame(0);
    EXPECT_EQ(m.top.current, 3) << "beyond the item count";
    EXPECT_EQ(MATCH_state.pads[3].mouseValue, -1) << "the value is taken";
}

TEST_F(Engine, AnalogueDirectionFoldsIntoTheDirectionKeys) {
    struct Case {
        int32_t direction;
        uint16_t bits;
    };
    // A full turn has 1024 units with up at 0, so the four directions lie 256 apart. 1000 is 24
    // short of a full turn and still counts as up, 128 lies halfway between up and right and gives
    // no key, and 1024 itself is out of range.
    const Case cases[] = {{0, MENU_KEY_UP},
                          {1000, MENU_KEY_UP},
                          {256, MENU_KEY_RIGHT},
                          {512, MENU_KEY_DOWN},
                          {768, MENU_KEY_LEFT},
                          {128, 0},
                          {1024, 0}};
    for (const Case& c : cases) {
        MATCH_state.pads[1].direction = c.direction;
        MATCH_state.pads[1].held = 0;
        // Only the reading step runs here, so the folded bits can be checked without the
        // navigation acting on them.
        MENU_ReadPads();
        EXPECT_EQ(MENU_State.held[1], c.bits) << c.direction;
    }
    MATCH_state.pads[1].held = MENU_KEY_LEFT;
    MATCH_state.pads[1].direction = 0;
    MENU_ReadPads();
    EXPECT_EQ(MENU_State.held[1], MENU_KEY_LEFT) << "a held direction key wins over the stick";
}

TEST_F(Engine, SharedInputTakesTheSidePadThatHoldsAKey) {
    MATCH_state.padSides[1] = 1;
    MATCH_state.pads[1].held = MENU_KEY_DOWN;
    // Pad 1 gets its key directly and a single update follows. That one update must both make pad
    // 1 the owner and act on its key, moving the cursor from 1 to 2.
    MENU_Update();
    EXPECT_EQ(MENU_GetOwnerPad(), 1);
    EXPECT_EQ(m.top.current, 2);
}

TEST_F(Engine, BackAndCloseApplyThePendingLineUp) {
    struct Case {
        uint32_t key;
        bool stillOpen;
    };
    // The order matters: DEL leaves top open for the next round, while ESC closes everything and
    // so has to come last.
    for (const Case& c : {Case{MENU_KEY_DEL, true}, Case{MENU_KEY_ESC, false}}) {
        m.top.current = 2;
        press(MENU_KEY_ENTER);
        ASSERT_EQ(MENU_GetCurrent(), &m.sub);
        // A record handle is side x 25 + row + 1 and an actor index is side x 10 + slot. Actor 14
        // is therefore slot 4 of side 1, holding row 3 with handle 29; after the change it holds
        // row 12 with handle 38.
        MATCH_state.actors[14].record = 25 + 3 + 1;
        MATCH_state.actors[4].record = 5;
        MENU_PendingLineup.side = 1;
        MENU_PendingLineup.slots[4] = 12;
        press(c.key);
        EXPECT_EQ(MENU_IsOpen() != 0, c.stillOpen) << std::hex << c.key;
        EXPECT_EQ(MATCH_state.actors[14].record, 25u + 12 + 1) << "visitors' slot 4 takes roster row 12";
        EXPECT_EQ(MATCH_state.actors[4].record, 5u) << "the other side is untouched";
        EXPECT_EQ(MENU_PendingLineup.side, -1);
        EXPECT_EQ(MENU_PendingLineup.slots[4], -1);
    }
}

// ---- numbers ----

struct Steps : MenuWorld {};

TEST_F(Steps, NumberStepsStopOnTheirBoundsAndKeepTheOtherHalf) {
    struct Case {
        uint32_t flags;
        int32_t start;     // the whole word
        uint32_t keys;     // right or left, with or without a shoulder key
        int32_t expected;  // the whole word after one press
    };
    // The bounds are -100 and 200, the step 10 and the big step 50. With a half-word flag only
    // that signed half moves: 0x0064 is 100, one step left gives 90 or 0x005A, and the low half
    // 0xABCD stays.
    const Case cases[] = {
        {0, 100, MENU_KEY_RIGHT, 110},
        {0, 100, MENU_KEY_RIGHT | MENU_KEY_BIG1, 150},
        {0, 170, MENU_KEY_RIGHT | MENU_KEY_BIG2, 200},  // a big step stops on the maximum
        {0, -80, MENU_KEY_LEFT | MENU_KEY_BIG1, -100},  // and on the minimum
        {0, -95, MENU_KEY_LEFT, -100},
        {MENU_NUMBER_LOW16, 0x12340000 | 5, MENU_KEY_RIGHT, 0x12340000 | 15},
        {MENU_NUMBER_LOW16, 0x1234FFB0, MENU_KEY_LEFT | MENU_KEY_BIG1, 0x1234FF9C},  // -80 - 50 stops at -100
        {MENU_NUMBER_HIGH16, 0x00C8ABCD, MENU_KEY_RIGHT, 0x00C8ABCD},                // 200 is the maximum
        {MENU_NUMBER_HIGH16, 0x0064ABCD, MENU_KEY_LEFT, 0x005AABCD},
    };
    for (const Case& c : cases) {
        int32_t word = c.start;
        MenuNumber number{-100, 200, 10, 50, c.flags, &word};
        MenuItem item{"N", MENU_NUMBER, &number, nullptr};
        InGameMenu menu{1, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, &item};
        MENU_Push(&menu);
        MATCH_state.pads[0].held = static_cast<uint16_t>(c.keys & (MENU_KEY_BIG1 | MENU_KEY_BIG2));
        // The shoulder key goes down one frame early. Two new keys in one frame are ignored, so
        // right or left has to be the only new key in the frame that counts.
        frame(MATCH_state.pads[0].held);
        frame(c.keys);
        EXPECT_EQ(word, c.expected) << std::hex << c.flags << " " << c.start;
        // The engine keeps the address of the pushed menu, which goes out of scope with this
        // round, so it has to be closed first.
        MENU_CloseAll();
    }
}

TEST_F(Steps, SelectAndTabOnANumberGoToTheMaximumAndTheCentre) {
    int32_t word = 3;
    MenuNumber number{-7, 20, 1, 5, 0, &word};
    MENU_NumberToMaximum(&number);
    EXPECT_EQ(word, 20);
    MENU_NumberCentre(&number);
    EXPECT_EQ(word, 6) << "(20 - 7) / 2";
    // The sum of the bounds is now -1. Division gives 0, where an arithmetic shift to the right
    // would give -1.
    number.maximum = 6;
    MENU_NumberCentre(&number);
    EXPECT_EQ(word, 0) << "signed division truncates toward zero";
}

// The index starts at 0 and the push moves it to 2, where the table holds 30. Next wraps from 2 to
// 0 and writes 10, previous wraps back and writes 30. Without the table, the wrap to index 0
// writes 0.
TEST_F(Steps, ChoicesWrapAndWriteTheirValue) {
    int32_t variable = 30;
    const int32_t values[3] = {10, 20, 30};
    const char* texts[3] = {"a", "b", "c"};
    MenuChoice c{3, 0, &variable, values, texts, nullptr};
    MenuItem item{"C", MENU_CHOICE, &c, nullptr};
    InGameMenu menu{1, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, &item};
    MENU_Push(&menu);
    EXPECT_EQ(c.current, 2) << "the push finds the variable's value";
    MENU_ChoiceNext(&c);
    EXPECT_EQ(variable, 10);
    MENU_ChoicePrevious(&c);
    EXPECT_EQ(variable, 30);
    c.values = nullptr;
    MENU_ChoiceNext(&c);
    EXPECT_EQ(variable, 0) << "without a value table the index is stored";
}

TEST(MenuFormat, TheThreeNumberFormatsAndThePlainOne) {
    struct Case {
        int32_t value;
        uint32_t format;
        const char* text;
    };
    // Format 1 reads 16.16 fixed point with five decimals, format 2 sixteenths with two, format 3
    // a 16.16 fraction as a percentage. These put a blank or a minus in front; other values, such
    // as 0 and 5, give a plain number six characters wide.
    const Case cases[] = {
        {0x18000, 1, " 1.50000"},
        {-0x18000, 1, "-1.50000"},
        {1, 1, " 0.00002"},  // 100000 / 65536 rounds up
        {0x10000 * 3 + 0x4000, 1, " 3.25000"},
        {40, 2, " 2.50"},
        {-41, 2, "-2.56"},  // (9 x 100 + 8) / 16
        {15, 2, " 0.94"},
        {0x8000, 3, " 50.00000%"},
        {-0x1000, 3, "-6.25000%"},
        {42, 0, "    42"},
        {-7, 5, "    -7"},
    };
    for (const Case& c : cases) {
        char out[32];
        // The slider flag is added to each format to show that it does not disturb the choice of
        // format.
        MENU_FormatNumber(out, sizeof out, c.value, c.format | MENU_NUMBER_SLIDER);
        EXPECT_STREQ(out, c.text) << c.value << " format " << c.format;
    }
}

// ---- layout ----

struct MenuLayout : MenuWorld {
    int32_t values[4] = {};
    MenuNumber numbers[4];
    MenuItem items[30];
    InGameMenu menu{4, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, items};
    void SetUp() override {
        MenuWorld::SetUp();
        // All 30 items are filled although the menu starts with 4, because the box test raises the
        // count to 25 without touching them. They share four numbers, as only the number of lines
        // matters.
        for (int i = 0; i < 30; ++i) {
            numbers[i % 4] = {0, 10, 1, 2, 0, &values[i % 4]};
            items[i] = {"N", MENU_NUMBER, &numbers[i % 4], nullptr};
        }
        MENU_Push(&menu);
    }
    void TearDown() override {
        // Both are globals that the box test overwrites, so they go back to their defaults here.
        HUD_Metrics = HudMetrics{};
        VMODE_Screen = ScreenSize{};
        MenuWorld::TearDown();
    }
};

TEST_F(MenuLayout, BoxFollowsTheScreenAndStaysBelowTheScoreStrip) {
    struct Case {
        int32_t w, h, line, count;
        int32_t x, y, width, height;
    };
    // The height is count x line + 10, for example 4 x 16 + 10 = 74, and the box is centred: (480
    // - 74) / 2 = 203. With 25 lines the centre would put the top at 35, so it is held at 96
    // instead.
    const Case cases[] = {
        {640, 480, 16, 4, 140, 203, 349, 74},
        {800, 600, 20, 4, 178, 255, 433, 90},   // m = 3 + 2, width = 423 + 10
        {640, 480, 16, 25, 140, 96, 349, 410},  // clamped: 24 + 48 + 12 + 10 + 2
    };
    for (const Case& c : cases) {
        VMODE_Screen = {c.w, c.h, 16};
        HUD_Metrics.xScale = static_cast<float>(c.w) / 640.0f;
        HUD_Metrics.yScale = static_cast<float>(c.h) / 480.0f;
        HUD_Metrics.lineHeight = c.line;
        menu.count = static_cast<uint8_t>(c.count);
        int32_t x = 0, y = 0, w = 0, h = 0;
        MENU_Layout(&x, &y, &w, &h);
        EXPECT_EQ(x, c.x) << c.w << " " << c.count;
        EXPECT_EQ(y, c.y) << c.w << " " << c.count;
        EXPECT_EQ(w, c.width) << c.w << " " << c.count;
        EXPECT_EQ(h, c.height) << c.w << " " << c.count;
    }
    menu.count = 4;
    MENU_DisableItem(&menu, 1);
    int32_t h = 0;
    // Outputs that are not wanted may be null. The line height is still the 16 of the last case,
    // so three shown items give 58.
    MENU_Layout(nullptr, nullptr, nullptr, &h);
    EXPECT_EQ(h, 3 * 16 + 10) << "a disabled item takes no line";
}

// With a corner at 10 and a size of 5, the points 11 to 15 are inside on either axis, which still
// makes five of them.
TEST(MenuRect, PointInRectExcludesTheLeftAndTopEdges) {
    EXPECT_FALSE(MENU_PointInRect(10, 10, 5, 5, 10, 12));
    EXPECT_TRUE(MENU_PointInRect(10, 10, 5, 5, 11, 11));
    EXPECT_TRUE(MENU_PointInRect(10, 10, 5, 5, 15, 15));
    EXPECT_FALSE(MENU_PointInRect(10, 10, 5, 5, 15, 16));
}

}  // namespace
