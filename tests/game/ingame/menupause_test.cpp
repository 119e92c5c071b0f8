// The pause menu and its pages: what each kind of match shows, the controller sides, the
// replay slots and name entry, the view pages and the replay buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "game/broadcast/gameaudio.h"
#include "game/broadcast/replay.h"
#include "game/ingame/aim.h"
#include "game/ingame/aimstate.h"
#include "game/ingame/menupause.h"
#include "game/ingame/padnet.h"
#include "game/ingame/padquery.h"
#include "game/match/derby.h"
#include "game/shell/vmode.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "sound/voice.h"
#include "tests/game/ingame/menu_fixture.h"
#include "tolm/patch2/pc/key.h"

namespace {

using menutest::MenuWorld;

// Returns the indices of the pause items whose disabled bit is clear, so the expected sets below
// are item positions and shift if the menu's items are reordered.
std::set<int> shownPauseItems() {
    std::set<int> shown;
    const InGameMenu* pause = MENU_PauseMenu();
    for (int i = 0; i < pause->count; ++i)
        if (!(pause->items[i].kindWord & MENU_ITEM_DISABLED)) shown.insert(i);
    return shown;
}

// Fixture for the pause menu. The replay buffer is freed before the base teardown whether or not a
// test set it up, so recorded frames never reach the next test.
struct Pause : MenuWorld {
    void TearDown() override {
        REPLAY_Free();
        MenuWorld::TearDown();
    }
    static void withReplayFrames() {
        REPLAY_Init();
        ASSERT_NE(REPLAY_Buffer(), nullptr);
        // Just the count is set; the frames have no content. The ASSERT above leaves this helper
        // alone on failure, and the calling test goes on.
        REPLAY_Buffer()->frameCount = 3;
    }
};

TEST_F(Pause, ItemsShownByKindOfMatch) {
    struct Case {
        const char* name;
        bool frames, network, cinematic, barred;
        uint8_t flowState, contest, contestKind, statMode;
        int32_t owner;
        std::set<int> shown;
    };
    // Rows are best read against each other. Item 0 needs replay frames and no cinematic. Item 9
    // goes during a play but returns when flowState is 3. A network game drops item 3 and also
    // item 4 for owner 0 or item 5 for owner 1. A contest drops 3 and 9, and kind 1 drops 4 as
    // well. statMode 4 takes away item 3.
    const Case cases[] = {
        {"between plays", false, false, false, false, 0, 0, 0, 0, 0, {3, 4, 5, 8, 9, 10, 11}},
        {"with replay frames", true, false, false, false, 0, 0, 0, 0, 0, {0, 3, 4, 5, 8, 9, 10, 11}},
        {"a cinematic plays", true, false, true, false, 0, 0, 0, 0, 0, {3, 4, 5, 8, 9, 10, 11}},
        {"during a play", true, false, false, true, 0, 0, 0, 0, 0, {0, 3, 4, 5, 8, 10, 11}},
        {"waiting between plays", true, false, false, true, 3, 0, 0, 0, 0, {0, 3, 4, 5, 8, 9, 10, 11}},
        {"network, owner on slot 0", true, true, false, false, 0, 0, 0, 0, 0, {0, 5, 8, 9, 10, 11}},
        {"network, another owner", true, true, false, false, 0, 0, 0, 0, 1, {0, 4, 8, 9, 10, 11}},
        {"contest", true, false, false, false, 0, 1, 0, 0, 0, {0, 4, 5, 8, 10, 11}},
        {"contest kind 1", true, false, false, false, 0, 1, 1, 0, 0, {0, 5, 8, 10, 11}},
        {"selection-team match", false, false, false, false, 0, 0, 0, 4, 0, {4, 5, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        menutest::resetMatch();
        // Frees the buffer a previous row may have filled; otherwise item 0 would show in rows
        // that ask for no frames.
        REPLAY_Free();
        if (c.frames) withReplayFrames();
        MATCH_state.networkGame = c.network;
        MATCH_state.cinematic = c.cinematic;
        // The barred rows get 3 here, which hides item 9 unless flowState is 3; the others get 12.
        MATCH_state.pitchType = c.barred ? 3 : 12;
        MATCH_state.flowState = c.flowState;
        MATCH_state.contest = c.contest;
        MATCH_state.contestArea[DERBY_KIND] = c.contestKind;
        SETTINGS_block.statMode = c.statMode;
        MENU_OpenPause(c.owner);
        EXPECT_EQ(MENU_GetCurrent(), MENU_PauseMenu()) << c.name;
        EXPECT_EQ(shownPauseItems(), c.shown) << c.name;
        EXPECT_EQ(MATCH_state.paused, 1) << c.name;
        MENU_CloseAll();
    }
    // The settings block outlives the test, and the last row leaves statMode at 4, which would
    // hide item 3 for later tests.
    SETTINGS_block.statMode = 0;
}

// The sound page's two contest items are the block's pitch-type and pitcher-hand settings; the
// contest's participants, outs and option bits stay as they are.
TEST_F(Pause, ContestSettingsAreTheBlocksPitchSettings) {
    menutest::resetMatch();
    MatchState& m = MATCH_state;
    m.contest = 1;
    // These four bytes fill the start of the contest area and are compared again after the page
    // has written its settings, to show that the write stays within its own fields.
    const uint8_t head[4] = {2, 3, DERBY_OPTION_TARGETS | DERBY_OPTION_OUTS, 67};
    std::memcpy(m.contestArea, head, sizeof head);
    // Within the pitch settings the type is at offset 4 and the hand at offset 8, both four bytes
    // wide. The same offsets are read back after the update.
    DERBY_Write(DERBY_PITCH_SETTINGS + 4, 4, DERBY_PITCH_RANDOM);
    DERBY_Write(DERBY_PITCH_SETTINGS + 8, 4, DERBY_HAND_RANDOM);
    InGameMenu* page = MENU_SoundPage();
    // Items 3 and 4 carry a MenuChoice whose variable points at the value being edited. The test
    // changes that value directly instead of pressing keys.
    auto* type = static_cast<MenuChoice*>(page->items[3].data);
    auto* hand = static_cast<MenuChoice*>(page->items[4].data);
    // Loading copies the block's settings into the page's variables; the update further down
    // copies them back. Loading after an edit would therefore lose it.
    MENU_SoundPageLoad(0);
    EXPECT_EQ(*type->variable, DERBY_PITCH_RANDOM);
    EXPECT_EQ(*hand->variable, DERBY_HAND_RANDOM);
    *type->variable = 5;
    *hand->variable = 1;
    MENU_SoundPageUpdate(0);
    EXPECT_EQ(DERBY_Read(DERBY_PITCH_SETTINGS + 4, 4), 5);
    EXPECT_EQ(DERBY_Read(DERBY_PITCH_SETTINGS + 8, 4), 1);
    EXPECT_EQ(0, std::memcmp(m.contestArea, head, sizeof head));
    // The items show only in contest kind 1 without the target variant.
    struct Case {
        uint8_t kind, options;
        bool shown;
    };
    for (const Case& c :
         {Case{1, DERBY_OPTION_OUTS, true}, Case{1, DERBY_OPTION_OUTS | DERBY_OPTION_TARGETS, false},
          Case{3, DERBY_OPTION_OUTS, false}}) {
        m.contestArea[DERBY_KIND] = c.kind;
        m.contestArea[DERBY_OPTIONS] = c.options;
        // Opening the pause menu is enough to set the disabled bits on the sound page's items, so
        // the page itself need not be entered.
        MENU_OpenPause(0);
        for (int item : {3, 4})
            EXPECT_EQ((page->items[item].kindWord & MENU_ITEM_DISABLED) == 0, c.shown)
                << int(c.kind) << " " << int(c.options) << " item " << item;
        MENU_CloseAll();
    }
}

// While the ball is live the request is only remembered in pendingPause. MENU_Update looks at it
// again on later frames, opens the menu once the ball is dead and clears the request, so the menu
// does not open twice.
TEST_F(Pause, ARequestDuringAPlayWaitsForTheDeadBall) {
    MATCH_state.ball.live = 1;
    MENU_OpenPause(0);
    EXPECT_FALSE(MENU_IsOpen());
    MENU_Update();
    EXPECT_FALSE(MENU_IsOpen());
    MATCH_state.ball.live = 0;
    MENU_Update();
    EXPECT_EQ(MENU_GetCurrent(), MENU_PauseMenu());
    EXPECT_EQ(MENU_State.pendingPause, 0);
}

TEST_F(Pause, KeysAlreadyDownDoNotCountOnTheFirstFrame) {
    MATCH_state.pads[0].held = MENU_KEY_ENTER;
    MENU_OpenPause(0);
    // The selection is kept so the test can tell that the held key neither entered an item nor
    // moved the cursor.
    const int current = MENU_PauseMenu()->current;
    MENU_Update();
    EXPECT_EQ(MENU_GetCurrent(), MENU_PauseMenu()) << "the held ENTER is no new press";
    EXPECT_EQ(MENU_PauseMenu()->current, current);
}

TEST_F(Pause, OpeningStopsTheArgumentClipWhenTheMatchPauses) {
    // Working memory for the sound system, 256 KB. It is static because that is a lot for a stack,
    // and it must stay in place until SOUND_shutdown.
    alignas(16) static uint8_t area[262144];
    // The output is chosen and the earlier probe forgotten while the system is down, so that the
    // SOUND_init that follows starts with the mix-only output.
    SOUND_shutdown();
    SOUND_setoutput(&SOUND_mixonlyoutput);
    SOUND_forgetprobe();
    ASSERT_EQ(SOUND_init(area, sizeof area), 0);
    struct Case {
        const char* name;
        int32_t pad;
        uint8_t pausedBefore;
        int32_t done;
    };
    // Pad -1 marks a deferred request, which does not pause the match by itself. The clip then
    // stops only if the match was already paused, while a request from pad 0 pauses the match and
    // stops it in any case.
    const Case cases[] = {
        {"a pad's request pauses the match", 0, 0, 1},
        {"a deferred request while the match runs", -1, 0, 0},
        {"a deferred request while paused", -1, 1, 1},
    };
    for (const Case& c : cases) {
        menutest::resetMatch();
        int32_t a = -1, b = -1;
        ASSERT_GE(SOUND_allocvoices(1, SOUND_STREAMPRIORITY, &a), 0);
        ASSERT_GE(SOUND_allocvoices(1, SOUND_STREAMPRIORITY, &b), 0);
        // The two fresh voices stand in for the argument clip, which has two handles. Both must
        // end together, so both are checked.
        GAMEAUDIO_state.soundHandle = a, GAMEAUDIO_state.voiceB = b;
        MATCH_state.paused = c.pausedBefore;
        MENU_OpenPause(c.pad);
        EXPECT_EQ(SOUND_isdone(a), c.done) << c.name;
        EXPECT_EQ(SOUND_isdone(b), c.done) << c.name;
        // In the row where the match runs on, the voices are still active here. Stopping them lets
        // the next row allocate its own pair.
        SOUND_stop(a), SOUND_stop(b);
        MENU_CloseAll();
    }
    // The handles are set back to -1 before the shutdown so that no later opening tries to stop
    // voices that no longer exist.
    GAMEAUDIO_state.soundHandle = GAMEAUDIO_state.voiceB = -1;
    SOUND_shutdown();
}

// ---- controller page ----

struct Controllers : MenuWorld {};

// The given pad has just taken the given side, and any other pad there has to leave. It crosses
// over if the opposite side is empty and goes to the computer, value 2, if it is taken.
TEST_F(Controllers, RebalanceLeavesAtMostOnePadOnEachSide) {
    struct Case {
        const char* name;
        uint8_t before[3];
        int32_t pad, side;
        uint8_t after[3];
    };
    // In the first row pads 0 and 2 share side 0 and pad 1 holds side 1, so pad 0 ends at 2. In
    // the second row side 1 is free and pad 0 moves to 1. In the last row pad 2 is alone on side 1
    // and nothing changes.
    const Case cases[] = {
        {"the other side is taken: to the computer", {0, 1, 0}, 2, 0, {2, 1, 0}},
        {"the other side is empty: across", {0, 2, 0}, 2, 0, {1, 2, 0}},
        {"the same onto side 1", {2, 1, 1}, 2, 1, {2, 0, 1}},
        {"nobody to move", {2, 2, 1}, 2, 1, {2, 2, 1}},
    };
    for (const Case& c : cases) {
        // Pads from the fourth on are parked in the computer column, where they cannot count as
        // holding a side.
        for (int p = 0; p < MENU_PADS; ++p) MENU_State.workingSide[p] = p < 3 ? c.before[p] : 2;
        MENU_ControllerRebalance(c.pad, c.side);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(MENU_State.workingSide[p], c.after[p]) << c.name << " pad " << p;
    }
}

TEST_F(Controllers, RightTwiceFromTheComputerColumnReachesSideZeroAndStays) {
    MENU_OpenPause(0);
    MENU_PauseMenu()->current = PAUSE_CONTROLLERS;
    press(MENU_KEY_ENTER);
    ASSERT_EQ(MENU_GetCurrent(), MENU_ControllerPage());
    ASSERT_EQ(MENU_State.workingSide[1], 2);
    // A single press takes pad 1 from the computer column to side 0; the two further presses must
    // leave it there.
    const uint8_t expected[] = {0, 0, 0};
    for (uint8_t side : expected) {
        press(MENU_KEY_RIGHT, 1);
        EXPECT_EQ(MENU_State.workingSide[1], side);
    }
    EXPECT_EQ(MENU_State.workingSide[0], 1) << "pad 0 gave side 0 up to the empty side";
    press(MENU_KEY_LEFT, 1);
    EXPECT_EQ(MENU_State.workingSide[1], 2) << "left from side 0 goes to the computer column";
    EXPECT_EQ(MATCH_state.padSides[1], 2) << "nothing is stored before the page closes";
    press(MENU_KEY_RIGHT, 1);
    // Closing the page copies the working sides to padSides, which is why the match's values are
    // checked only after this key.
    press(MENU_KEY_DEL, 1);
    EXPECT_EQ(MENU_GetCurrent(), MENU_PauseMenu()) << "DEL returns to the pause menu";
    EXPECT_EQ(MATCH_state.padSides[0], 1);
    EXPECT_EQ(MATCH_state.padSides[1], 0);
}

TEST_F(Controllers, ASideWhoseHumanControlLeavesItsStartIsMarkedForGood) {
    struct Case {
        const char* name;
        std::vector<uint32_t> moves;  // pad 0's presses on the page
        uint32_t closeKey;
        uint8_t changed[2];
    };
    // A left press takes pad 0 from side 0 to the computer, and a second one to side 1. The start
    // state has a human on side 0 and none on side 1, so the first move changes side 0 alone and
    // the second changes both. The comparison is made at closing, so going away and back counts as
    // no change.
    const Case cases[] = {
        {"nothing moves", {}, MENU_KEY_ESC, {0, 0}},
        {"pad 0 to the computer", {MENU_KEY_LEFT}, MENU_KEY_ESC, {1, 0}},
        {"pad 0 across to side 1", {MENU_KEY_LEFT, MENU_KEY_LEFT}, MENU_KEY_DEL, {1, 1}},
        {"away and back before closing", {MENU_KEY_LEFT, MENU_KEY_RIGHT}, MENU_KEY_ESC, {0, 0}},
    };
    // Makes one full visit to the controller page: open, enter, move pad 0, leave with the given
    // key. It does not reset the match, so two visits in a row build on each other.
    const auto visit = [](const std::vector<uint32_t>& moves, uint32_t closeKey) {
        MENU_OpenPause(0);
        MENU_PauseMenu()->current = PAUSE_CONTROLLERS;
        press(MENU_KEY_ENTER);
        ASSERT_EQ(MENU_GetCurrent(), MENU_ControllerPage());
        for (uint32_t key : moves) press(key);
        press(closeKey);
        MENU_CloseAll();
    };
    for (const Case& c : cases) {
        menutest::resetMatch();
        MATCH_state.noHuman[0] = 0, MATCH_state.noHuman[1] = 1;  // as the match started
        visit(c.moves, c.closeKey);
        EXPECT_EQ(MATCH_state.controlChanged[0], c.changed[0]) << c.name;
        EXPECT_EQ(MATCH_state.controlChanged[1], c.changed[1]) << c.name;
    }
    // Once set, a side stays marked when a later visit gives it back its start control.
    menutest::resetMatch();
    MATCH_state.noHuman[0] = 0, MATCH_state.noHuman[1] = 1;
    visit({MENU_KEY_LEFT}, MENU_KEY_ESC);
    ASSERT_EQ(MATCH_state.controlChanged[0], 1);
    // No reset comes between the visits: pad 0 starts this one in the computer column and the
    // right press brings it back to side 0, its control at the start.
    visit({MENU_KEY_RIGHT}, MENU_KEY_ESC);
    EXPECT_EQ(MATCH_state.padSides[0], 0);
    EXPECT_EQ(MATCH_state.controlChanged[0], 1);
    EXPECT_EQ(MATCH_state.controlChanged[1], 0);
}

TEST_F(Controllers, AClickOnAnotherPadsArrowMovesItOncePerPress) {
    AIM_Init();
    MENU_OpenPause(0);
    MENU_PauseMenu()->current = PAUSE_CONTROLLERS;
    press(MENU_KEY_ENTER);
    ASSERT_EQ(MENU_GetCurrent(), MENU_ControllerPage());
    // A hand-made hotspot from (100,100), 10 wide and 12 high, with data naming pad 1. The point
    // (105,105) falls inside it and (90,105) to its left.
    AimHotspot arrow{};
    arrow.x = 100, arrow.y = 100, arrow.width = 10, arrow.height = 12;
    arrow.buttons = 1;
    arrow.direction = 0x300;  // left, toward side 1
    arrow.data = 1;
    struct Step {
        int32_t x, y, buttons;
        int inside;
        uint8_t side;
    };
    // The steps share one state and run in order. The return value says whether the cursor is
    // inside, even without a press, so hovering gives 1 while the side stays at 2.
    const Step steps[] = {
        {105, 105, 0, 1, 2},  // hovering moves nothing
        {90, 105, 1, 0, 2},   // a press beside the arrow neither
        {105, 105, 1, 1, 1},  // a press on it: the computer column to side 1
    };
    for (const Step& st : steps) {
        AIM_SetCursor(st.x, st.y);
        AIM_state.mouseButtons = st.buttons;
        EXPECT_EQ(MENU_ControllerPageClick(&arrow, 1, 1), st.inside) << st.x << "," << st.buttons;
        EXPECT_EQ(MENU_State.workingSide[1], st.side) << st.x << "," << st.buttons;
    }
    EXPECT_EQ(AIM_state.releaseMask, 1u) << "the button is taken until it is let go";
    // Puts the cursor, buttons and release mask back; the mask left by the click would otherwise
    // hold back the button in a later test.
    AIM_Init();
}

TEST_F(Controllers, ThePageDrawsClickableArrowsAndAClickOutsideIsEsc) {
    AIM_Init();
    MENU_OpenPause(0);
    MENU_Push(MENU_ControllerPage());
    // Hotspots left from opening the menus are dropped, so the counts below come from this one
    // draw.
    AIM_ClearHotspots();
    MENU_ControllerPageDraw();
    int32_t arrows = 0, escapes = 0;
    for (int32_t i = 0; i < AIM_HotspotCount(); ++i) {
        const AimHotspot* h = AIM_Hotspot(i);
        if (h->callback == MENU_ControllerPageClick && PAD_IsSlotInUse(h->data)) ++arrows;
        // The hotspot for a click outside is recognised by its ESC value and its full screen
        // width. Exactly one is expected, as narrower ESC spots are not counted.
        if (h->value == MENU_KEY_ESC && h->width == VMODE_Screen.width) ++escapes;
    }
    int32_t used = 0;
    // Counts the pads that are both in use and local. This is a lower limit for the arrows, since
    // a pad may have more than one.
    for (int32_t p = 0; p < 4; ++p) used += PAD_IsSlotInUse(p) && PAD_IsLocal(p) ? 1 : 0;
    ASSERT_GT(used, 0) << "the keyboard's pad is in use";
    EXPECT_EQ(escapes, 1);
    EXPECT_GE(arrows, used) << "every local pad has at least one arrow";
    AIM_Init();
}

// ---- replay slots and names ----

std::deque<uint32_t> typed;
// Takes the place of the keyboard reader and hands out the queued characters one per call, oldest
// first. 0 means that no key is waiting.
uint32_t typedKey() {
    if (typed.empty()) return 0;
    const uint32_t k = typed.front();
    typed.pop_front();
    return k;
}

// Fixture that feeds typed characters through KEY_readhook. The earlier hook is saved and put
// back, because it is global and later tests would otherwise read from this queue.
struct ReplaySlots : MenuWorld {
    KEY_ReadHook savedHook = nullptr;
    void SetUp() override {
        MenuWorld::SetUp();
        savedHook = KEY_readhook;
        KEY_readhook = typedKey;
        typed.clear();
    }
    void TearDown() override {
        KEY_readhook = savedHook;
        MenuWorld::TearDown();
    }
    static void openSavePage() {
        MENU_OpenPause(0);
        MENU_Push(MENU_ReplaySavePage());
        // The page is pushed directly, so the flag is set by hand and one update run to give the
        // page its opening pass.
        MENU_State.justOpened = 1;
        MENU_Update();
    }
};

TEST_F(ReplaySlots, ScrollingStopsWithTheLastTenSlotsVisible) {
    openSavePage();
    // 45 presses are more than the 40 slots. Ten rows are visible, so scrolling ends at 40 - 10 =
    // 30 with the cursor on row 10, and the chosen slot is 30 + 10 - 1 = 39. Row 0 is the title,
    // which is why the cursor stops at 1 on the way up.
    for (int i = 0; i < 45; ++i) press(MENU_KEY_DOWN);
    EXPECT_EQ(MENU_Slots.scroll, 30);
    EXPECT_EQ(MENU_ReplaySavePage()->current, 10);
    EXPECT_EQ(MENU_Slots.chosen, 39);
    EXPECT_STREQ(MENU_ReplaySavePage()->items[0].text, "REPLAY SAVE ( 40 )");
    EXPECT_STREQ(MENU_Slots.texts[9], "\tEmpty Slot\t");
    for (int i = 0; i < 45; ++i) press(MENU_KEY_UP);
    EXPECT_EQ(MENU_Slots.scroll, 0);
    EXPECT_EQ(MENU_ReplaySavePage()->current, 1);
}

TEST_F(ReplaySlots, NameEntryStopsAtTwentyNineCharactersAndBackspaceStopsAtEmpty) {
    openSavePage();
    press(MENU_KEY_ENTER);
    ASSERT_EQ(MENU_GetCurrent(), MENU_ReplayNamePage());
    EXPECT_EQ(MENU_IsTextEntryActive(), 1);
    EXPECT_STREQ(MENU_Slots.texts[0], "_") << "an empty slot starts with the cursor alone";
    for (int i = 0; i < 35; ++i) {
        // One character is queued per frame, cycling through a to z. Of the 35 typed, the last six
        // must be ignored.
        typed.push_back('a' + i % 26);
        frame(0);
    }
    const std::string name(MENU_Slots.texts[0]);
    EXPECT_EQ(name.size(), 30u) << "29 letters and the cursor";
    EXPECT_EQ(name.back(), '_');
    for (int i = 0; i < 40; ++i) {
        // 8 is the backspace character. 40 of them for 29 letters go past the empty name, and the
        // cursor mark must survive.
        typed.push_back(8);
        frame(0);
    }
    EXPECT_STREQ(MENU_Slots.texts[0], "_");
    press(MENU_KEY_DEL);
    EXPECT_EQ(MENU_GetCurrent(), MENU_ReplayNamePage()) << "DEL while typing does not leave";
    press(MENU_KEY_ESC);
    EXPECT_EQ(MENU_GetCurrent(), MENU_ReplaySavePage()) << "ESC returns to the list";
    EXPECT_EQ(MENU_IsTextEntryActive(), 0);
}

TEST(ReplayNameWidth, LimitByScreenWidth) {
    // The widths sit on both sides of the steps at 512 and 1024: 511 still gives 85 and 512 gives
    // 100, 1023 still gives 130 and 1024 gives 200.
    const int32_t cases[][2] = {{320, 85},   {511, 85},   {512, 100}, {640, 130},
                                {1023, 130}, {1024, 200}, {1280, 270}};
    for (const auto& c : cases) EXPECT_EQ(MENU_ReplayNameWidthLimit(c[0]), c[1]) << c[0];
}

// ---- view pages ----

struct Views : MenuWorld {};

TEST_F(Views, EachEntryStoresItsViewSetting) {
    struct Case {
        bool offence;
        int8_t entry;
        uint8_t stored;
    };
    // The list position is not the stored value. The defence page stores its entries 0, 1, 2 as 2,
    // 1, 0, and on the offence page entry 4 stores 5.
    const Case cases[] = {{false, 0, 2}, {false, 1, 1}, {false, 2, 0},
                          {true, 0, 2},  {true, 3, 3},  {true, 4, 5}};
    for (const Case& c : cases) {
        InGameMenu* page = c.offence ? MENU_OffenceViewPage() : MENU_DefenceViewPage();
        const int slot = c.offence ? 1 : 0;
        // 9 is none of the expected values, so an update that stores nothing is noticed.
        SETTINGS_block.cameraView[slot] = 9;
        MENU_Push(page);
        // The call with 1 is the opening pass, which selects the stored view. The entry must
        // therefore be set after it, and the call with 0 then stores that entry.
        MENU_ViewPageUpdate(1);
        page->current = c.entry;
        MENU_ViewPageUpdate(0);
        EXPECT_EQ(SETTINGS_block.cameraView[slot], c.stored) << c.offence << " " << int(c.entry);
        EXPECT_EQ(CAMERA_GetRawViewSetting(slot), c.stored);
        EXPECT_EQ(SETTINGS_block.difficultyLevel, 3) << "a view change makes the level custom";
        MENU_CloseAll();
    }
}

TEST_F(Views, OpeningSelectsTheStoredView) {
    // The opening pass runs the mapping backwards: stored value 0 belongs to defence entry 2.
    SETTINGS_block.cameraView[0] = 0;
    MENU_Push(MENU_DefenceViewPage());
    MENU_ViewPageUpdate(1);
    EXPECT_EQ(MENU_DefenceViewPage()->current, 2);
}

// ---- replay buttons ----

struct ReplayButtons : MenuWorld {};

// A button lights while it is the current control and acts after it has been let go. Four updates
// with it lit open nothing; once the control goes to 0, the fifth update opens the page.
TEST_F(ReplayButtons, AButtonActsFiveUpdatesAfterItStopsBeingCurrent) {
    struct Case {
        int32_t button;
        InGameMenu* (*page)();
        int updates;  // -1: never acts
    };
    const Case cases[] = {{10, MENU_PauseMenu, 5}, {7, MENU_ReplaySavePage, 5}, {3, nullptr, -1}};
    for (const Case& c : cases) {
        menutest::resetMatch();
        MATCH_state.replayShown = 1;
        MENU_ReplayControlState(c.button);
        for (int i = 0; i < 4; ++i) MENU_UpdateReplayButtons();
        ASSERT_FALSE(MENU_IsOpen()) << "the current control only lights";
        MENU_ReplayControlState(0);
        int acted = -1;
        // Twenty updates are the limit, so a button that opens no menu, such as 3, leaves acted at
        // -1 instead of looping forever.
        for (int i = 1; i <= 20 && acted < 0; ++i) {
            MENU_UpdateReplayButtons();
            if (MENU_IsOpen()) acted = i;
        }
        EXPECT_EQ(acted, c.updates) << c.button;
        if (c.page != nullptr) {
            EXPECT_EQ(MENU_GetCurrent(), c.page()) << c.button;
        }
        if (c.button == 7) {
            // Row 1 is the first slot, just below the title.
            EXPECT_EQ(MENU_ReplaySavePage()->current, 1);
        }
        MATCH_state.replayShown = 0;
        MENU_CloseAll();
    }
}

TEST_F(ReplayButtons, ControlFollowsTheReplayHeaderWithoutARequest) {
    REPLAY_Init();
    ASSERT_NE(REPLAY_Buffer(), nullptr);
    struct Case {
        uint8_t stepState, playMode, hidden;
        int32_t control;
    };
    // The step state goes first: 2 gives control 2 although playMode is 1. With no step, hidden 2
    // gives 8, playMode 2 gives 3 and playMode 4 gives 4, and all zero gives 0.
    const Case cases[] = {{1, 0, 0, 1}, {2, 1, 0, 2}, {0, 0, 0, 0}, {0, 0, 2, 8}, {0, 2, 0, 3}, {0, 4, 0, 4}};
    for (const Case& c : cases) {
        REPLAY_Buffer()->stepState = c.stepState;
        REPLAY_Buffer()->playMode = c.playMode;
        MENU_SetHidden(c.hidden);
        // 11 is not among the expected results, so a control left unchanged fails. The -1 passed
        // next means no button is requested, and the control is worked out from the replay header.
        MENU_ReplayButtons.current = 11;
        MENU_ReplayControlState(-1);
        EXPECT_EQ(MENU_ReplayButtons.current, c.control) << int(c.stepState) << " " << int(c.playMode);
    }
    REPLAY_Free();
}

}  // namespace
