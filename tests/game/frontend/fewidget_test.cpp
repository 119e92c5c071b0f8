/*
 * Drives the front end's widgets (scroll bars, text fields, spinners, radio groups and button
 * faces) through small layouts written as strings. A test loads a layout, optionally with a list
 * of names whose positions become slot numbers, then calls the widget functions and reads the
 * elements back. Text entry is tested directly and through the key hook, which feeds queued
 * characters to the input step. The typed unlock and lock codes act on the global settings and
 * share a counter, so those tests reset both. Held faces run on a virtual clock, which makes their
 * timing exact.
 */
#include "game/frontend/fewidget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/league/reward.h"
#include "game/league/settings.h"
#include "tests/game/frontend/widget_fixture.h"
#include "tests/support/virtualtimer.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/pc/inittmr.h"

using widgetfixture::Widgets;

namespace {

// A vertical bar at (0, 0) whose track starts at y 20 and is 100 pixels long.
std::string bar_layout(int count, int thumb) {
    // The bar's 140 pixels are a 20-pixel button, the 100-pixel track and another 20-pixel button.
    // The thumb starts at the top of the track, and its length sets how far it can travel.
    return "SC:S:1:0:0:640:480:0\r\n"
           "  VS:BAR:1:0:0:20:140:" +
           std::to_string(count) +
           ":1\r\n"
           "    BU:SU:1:0:0:20:20:1\r\n"
           "    RT:SB:1:0:20:20:100:1:0:255:0:0:0:0:0:0:0:1\r\n"
           "    RT:SS:1:0:20:20:" +
           std::to_string(thumb) +
           ":1:255:255:0:0:0:0:0:0:0:1\r\n"
           "    BU:SD:1:0:120:20:20:1\r\n"
           "END\r\n";
}

// The thumb travels the track length less its own, shared over count - 1 steps. With thumb 21 and
// 4 positions, position 2 lies at 79 * 2 / 3 = 52.7 and is expected at 53, where truncation would
// give 52. The last position puts the thumb's end on the track's end: 79 + 21 = 100.
TEST_F(Widgets, ThumbFollowsThePositionAlongTheTrack) {
    struct Case {
        int count, thumb;
        std::vector<int> offsets;  // by position
    };
    const Case cases[] = {
        {6, 20, {0, 16, 32, 48, 64, 80}},  // range 80 over 5 steps, no remainder
        {4, 21, {0, 26, 53, 79}},          // range 79 over 3 steps: the remainder is spread
        {2, 30, {0, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " positions, thumb " << c.thumb);
        load(bar_layout(c.count, c.thumb));
        FeElement* bar = find("BAR");
        const FeElement* track = find("SB");
        const FeElement* thumb = find("SS");
        for (int v = 0; v < c.count; ++v) {
            FEELEM_SetScrollValue(bar, v, 0);
            EXPECT_EQ(bar->state, v);
            EXPECT_EQ(thumb->y - track->y, c.offsets[static_cast<size_t>(v)]) << "position " << v;
        }
    }
}

TEST_F(Widgets, PositionsPastTheEndsWrapOnlyOnWrappingBars) {
    struct Case {
        int wraps, value, expected;
    };
    const Case cases[] = {{0, 6, 3}, {1, 6, 0}, {1, -1, 5}, {0, -1, 3}, {0, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wraps " << c.wraps << ", value " << c.value);
        load(bar_layout(6, 20));
        FeElement* bar = find("BAR");
        bar->wraps = static_cast<uint8_t>(c.wraps);
        // Starting in the middle tells a refused position from a clamped one: without wrapping, 6
        // and -1 leave the bar at 3 instead of moving it to 5 or 0.
        FEELEM_SetScrollValue(bar, 3, 0);
        FEELEM_SetScrollValue(bar, c.value, 0);
        EXPECT_EQ(bar->state, c.expected);
        EXPECT_EQ(find("SS")->y - find("SB")->y, 16 * c.expected);
    }
}

TEST_F(Widgets, ScrollBarsBySlotAndByName) {
    load(bar_layout(6, 20), {"NOTHERE", "BAR"});
    // The new count has to take effect before the position, because 10 lies past the end of the
    // six positions the layout gives.
    FE_SetScrollBar(1, 11, 10);
    EXPECT_EQ(find("BAR")->count, 11);
    EXPECT_EQ(FE_GetValue(1), 10);
    // A count of -1 keeps the present count and changes the position alone.
    FE_SetScrollBarByName("BAR", -1, 2);
    EXPECT_EQ(find("BAR")->count, 11);
    int32_t value = -5;
    EXPECT_EQ(FE_GetValueByName(1, &value), 0);
    EXPECT_EQ(value, 2);
    // Slot 0 names an element the layout lacks and slot 7 is beyond the list; both answer -1.
    EXPECT_EQ(FE_GetValue(0), -1);
    EXPECT_EQ(FE_GetValueByName(0, &value), -1);
    EXPECT_EQ(FE_GetValue(7), -1);
}

// One editable text button; its text is a literal, so it has its own pool slot.
std::string field_layout(int width) {
    // The second field exists to be damaged: if editing F writes past its own text, the
    // neighbour's text shows it.
    return "SC:S:1:0:0:640:480:0\r\n"
           "  TB:F:1:0:0:" +
           std::to_string(width) +
           ":20:0:0:-1:,0:255:255:255:255:255:255:255:255:255:255:255:255:1:0:1\r\n"
           "  TB:G:1:0:40:100:20:0:0:-1:neighbour,0:255:255:255:255:255:255:255:255:255:255:255:255:1:0:0\r\n"
           "END\r\n";
}

// A refused character is dropped and typing goes on, so "12.a-5 " under filter 1 still takes the 5
// and gives "12.5". At width 80 there is room for eight letters and the caret, and the ninth
// letter is refused.
TEST_F(Widgets, TypedCharactersKeepToTheFilterTheLengthAndTheWidth) {
    struct Case {
        const char* what;
        int width, maxLength, filter;
        std::string typed;
        std::string expected;
    };
    const Case cases[] = {
        {"the maximum length refuses the 40th character though it fits", 600, 39, 0, std::string(45, 'a'),
         std::string(39, 'a')},
        {"the width counts the caret", 80, 39, 0, std::string(20, 'b'), std::string(8, 'b')},
        {"lengths above 78 give 78", 700, 90, 0, std::string(85, 'c'), std::string(78, 'c')},
        {"digits and points", 600, 39, 1, "12.a-5 ", "12.5"},
        {"digits, minus, comma and blank", 600, 39, 2, "1-2, 3.x", "1-2, 3"},
        {"digits only", 600, 39, 3, "a1b2.", "12"},
        {"anything", 600, 39, 0, "a1 .", "a1 ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(field_layout(c.width), {"F"});
        // Filter and maximum length are not tied to a field, so both are set for each case;
        // otherwise the previous case's limits would carry over.
        FE_SetInputFilter(c.filter);
        FE_SetTextMaxLength(c.maxLength);
        FeElement* f = find("F");
        FE_BeginTextEdit(0);
        ASSERT_EQ(FE_GetEditedElement(), f);
        EXPECT_STREQ(f->text, "_");
        for (char ch : c.typed) FE_TypeChar(f, ch);
        // While editing, the caret is a real character at the end of the element's text.
        // FE_GetText leaves it out, and ending the edit removes it.
        EXPECT_EQ(std::string(f->text), c.expected + "_");
        char out[FE_TEXTSLOT];
        FE_GetText(0, out);
        EXPECT_EQ(std::string(out), c.expected);
        FE_EndTextEdit(0);
        EXPECT_EQ(std::string(f->text), c.expected);
        EXPECT_EQ(FE_GetEditedElement(), nullptr);
    }
}

// Eighty letters are accepted as plain text, but editing needs one place for the caret, so the
// last letter is cut. It does not come back when the edit ends, and the neighbour must be
// untouched.
TEST_F(Widgets, AFullLiteralIsCutSoTheCaretFits) {
    load(field_layout(640), {"F"});
    FeElement* f = find("F");
    FEELEM_SetText(f, std::string(80, 'x').c_str());
    ASSERT_EQ(std::strlen(f->text), 80u);
    FEELEM_BeginTextEdit(f);
    EXPECT_EQ(std::string(f->text), std::string(79, 'x') + "_");
    FE_EndTextEdit(1);
    EXPECT_EQ(std::string(f->text), std::string(79, 'x'));
    EXPECT_STREQ(find("G")->text, "neighbour");
}

TEST_F(Widgets, FieldsWithoutTheirOwnTextAreNotEdited) {
    load(field_layout(640), {"F"});
    FeElement* f = find("F");
    static const char shared[] = "shared";
    // The element now points at the caller's constant string. Editing, typing or setting text must
    // not write through that pointer, and the last check compares addresses to show it was not
    // replaced either.
    FE_SetTextRef(0, shared);
    FEELEM_BeginTextEdit(f);
    EXPECT_EQ(FE_GetEditedElement(), nullptr);
    FE_TypeChar(f, 'q');
    FEELEM_SetText(f, "changed");
    EXPECT_STREQ(shared, "shared");
    EXPECT_EQ(f->text, shared);
}

// Keys come from a queue of the test's own through the runtime's key-read hook.
class TextKeys : public Widgets {
  protected:
    void SetUp() override {
        Widgets::SetUp();
        keys.clear();
        KEY_readhook = next_key;
    }
    void TearDown() override {
        // The runtime's own reader goes back in place, so later tests do not read from this queue.
        KEY_readhook = KEY_getsub;
        Widgets::TearDown();
    }
    static uint32_t next_key() {
        // Zero stands for no key waiting.
        if (keys.empty()) return 0;
        const uint32_t k = keys.front();
        keys.pop_front();
        return k;
    }
    // One input read per key; the codes it answered, 0 for none.
    std::vector<uint32_t> press(const std::string& typed) {
        std::vector<uint32_t> codes;
        for (char c : typed) {
            // The cast through uint8_t keeps characters above 127 from being sign-extended into
            // large key codes.
            keys.push_back(static_cast<uint8_t>(c));
            codes.push_back(FE_HandleTextKey(&FE_input));
        }
        return codes;
    }
    // Static because the hook is a plain function with no argument that could lead to the fixture;
    // SetUp therefore empties it for each test.
    static inline std::deque<uint32_t> keys;
};

// The typed "xy" and backspace turn "abc" into "abcx" and answer 0. Escape then restores "abc",
// while return and tab keep "abcx"; each of the three has its own code.
TEST_F(TextKeys, EditingKeysEndTheFieldWithTheirCodes) {
    struct Case {
        char key;
        uint32_t code;
        const char* text;
    };
    const Case cases[] = {
        {27, FENAV_TEXTCANCELLED, "abc"},  // the text from the start of editing
        {13, FENAV_TEXTACCEPTED, "abcx"},
        {9, FENAV_TEXTTAB, "abcx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        load(field_layout(640), {"F"});
        FeElement* f = find("F");
        FEELEM_SetText(f, "abc");
        FE_focus.focus = f;
        // The flag is set by hand to show that ending the edit releases the button.
        f->flags |= FEFLAG_PRESSED;
        FEELEM_BeginTextEdit(f);
        const std::vector<uint32_t> codes = press(std::string("xy\b") + c.key);
        EXPECT_EQ(codes, (std::vector<uint32_t>{0, 0, 0, c.code}));
        EXPECT_STREQ(f->text, c.text);
        EXPECT_EQ(FE_GetEditedElement(), nullptr);
        EXPECT_EQ(f->flags & FEFLAG_PRESSED, 0u);
        // With the edit over, a further letter must neither answer a code nor reach the text.
        EXPECT_EQ(press("z"), std::vector<uint32_t>{0});
        EXPECT_STREQ(f->text, c.text);
    }
}

// No field is being edited here, so the letters go to the code check. The unlock code sets every
// reward bit except bit 20, giving 0xFFEFFFFF. With netGame set, the lock code changes nothing;
// typed again afterwards, it clears the rewards.
TEST_F(TextKeys, TypedCodesPassThroughTheKeyStepOutsideNetworkSessions) {
    load(field_layout(640), {"F"});
    press(FE_UNLOCKCODE);
    EXPECT_EQ(SETTINGS_Get()->rewardsEarned, 0xFFEFFFFFu);
    SETTINGS_Get()->netGame = 1;
    press(FE_LOCKCODE);
    EXPECT_EQ(SETTINGS_Get()->rewardsEarned, 0xFFEFFFFFu);
    SETTINGS_Get()->netGame = 0;
    press(FE_LOCKCODE);
    EXPECT_EQ(SETTINGS_Get()->rewardsEarned, 0u);
}

// Lets the three unlock sets be compared in one step; the earned rewards are checked separately.
struct UnlockSets {
    uint32_t legends;
    uint8_t stadiums, teams;
    bool operator==(const UnlockSets&) const = default;
};

UnlockSets current_sets() {
    const GameSettings* s = SETTINGS_Get();
    return {s->legendsUnlocked, s->bonusStadiums, s->extraTeams};
}

// What the rewards accessors make of legends 0..24, bonus stadiums 0..7 and teams 32..37.
UnlockSets everything_unlocked() {
    // The expected sets are built through the accessors, so numbers they refuse drop out by
    // themselves. The second reset stops these unlocks from leaking into the test that asked for
    // them.
    SETTINGS_Reset();
    for (int n = 0; n < 25; ++n) REWARD_UnlockLegend(n);
    for (int n = 0; n < 8; ++n) REWARD_UnlockBonusStadium(n);
    for (int t = 32; t <= 37; ++t) REWARD_UnlockTeam(t);
    const UnlockSets sets = current_sets();
    SETTINGS_Reset();
    return sets;
}

bool all_unlocked(bool on, const UnlockSets& all) {
    const UnlockSets now = current_sets();
    // Equality alone would also hold if the accessors had unlocked nothing, so the expected sets
    // must be full too: eight stadium bits make 0xFF and six team bits make 0x3F. A partly
    // unlocked state fails for either value of the flag.
    return on ? now == all && all.stadiums == 0xFF && all.teams == 0x3F && all.legends != 0
              : now == UnlockSets{0, 0, 0};
}

TEST_F(Widgets, TypedCodesShareOneCounter) {
    const UnlockSets all = everything_unlocked();
    const std::string unlock = FE_UNLOCKCODE, lock = FE_LOCKCODE;
    // The cases cut the codes at fixed places and rely on these facts, above all that an 'l' after
    // four letters is wrong for the unlock code but right as the start of the lock code.
    ASSERT_EQ(unlock.size(), 26u);
    ASSERT_EQ(lock.size(), 15u);
    ASSERT_EQ(lock[0], 'l');
    ASSERT_NE(unlock[4], 'l');
    struct Case {
        const char* what;
        bool unlockedBefore;
        std::string typed;
        bool unlockedAfter;
    };
    const Case cases[] = {
        {"the unlock code", false, unlock, true},
        {"the lock code", true, lock, false},
        {"a wrong letter restarts the count", false, unlock.substr(0, 10) + "z" + unlock.substr(10), false},
        {"the count restarts before the whole code", false, unlock.substr(0, 10) + "z" + unlock, true},
        {"the lock code's first letter inside the unlock code starts the lock code", true,
         unlock.substr(0, 4) + lock, false},
        {"and the unlock count is gone", false, unlock.substr(0, 4) + "l" + unlock.substr(4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SETTINGS_Reset();
        FE_CheckCheatCode('#');  // restarts the counter
        if (c.unlockedBefore) {
            for (char k : unlock) FE_CheckCheatCode(static_cast<uint8_t>(k));
            ASSERT_TRUE(all_unlocked(true, all));
        }
        // In the last case four unlock letters are counted, then the 'l' starts the lock code at
        // one. The next unlock letter does not resume at five, so the remaining letters complete
        // nothing.
        for (char k : c.typed) FE_CheckCheatCode(static_cast<uint8_t>(k));
        EXPECT_TRUE(all_unlocked(c.unlockedAfter, all));
        EXPECT_EQ(SETTINGS_Get()->rewardsEarned, c.unlockedAfter ? 0xFFEFFFFFu : 0u);
    }
}

// An input read without a key yields 0, and such reads fall between typed letters. Here one
// follows each of the 26 letters, and the code must still complete.
TEST_F(Widgets, KeyZeroLeavesTheCountAsItWas) {
    const UnlockSets all = everything_unlocked();
    const std::string unlock = FE_UNLOCKCODE;
    FE_CheckCheatCode('#');
    for (size_t i = 0; i < unlock.size(); ++i) {
        FE_CheckCheatCode(static_cast<uint8_t>(unlock[i]));
        FE_CheckCheatCode(0);
    }
    EXPECT_TRUE(all_unlocked(true, all));
}

std::string spinner_layout() {
    return "SC:S:1:0:0:640:480:0\r\n"
           "  BU:LEFT:1:0:0:20:20:1\r\n"
           "  TX:VALUE:1:20:0:100:20:0:0:-1:,0:255:255:255:1\r\n"
           "  BU:RIGHT:1:120:0:20:20:1\r\n"
           "END\r\n";
}

TEST_F(Widgets, SpinnersStepAndWrapRound) {
    load(spinner_layout(), {"LEFT", "RIGHT", "VALUE"});
    // The first three numbers are the slots of the left arrow, the right arrow and the text,
    // followed by the value 2 and the range 0 to 2. The null pointer is filled in by
    // FE_InitSpinners.
    FeSpinner s = {0, 1, 2, 2, 0, 2, nullptr, {"zero", "one", "two"}};
    FE_InitSpinners(&s, 1);
    FeElement* left = find("LEFT");
    FeElement* right = find("RIGHT");
    ASSERT_EQ(s.text, find("VALUE"));
    EXPECT_STREQ(s.text->text, "two");
    EXPECT_EQ(FE_SpinnerOf(right), &s);

    struct Step {
        FeElement* arrow;
        int value;
        const char* text;
    };
    // The arrows wrap at both ends: from 2 the right arrow gives 0, and the left arrow goes back
    // to 2.
    const Step steps[] = {{right, 0, "zero"}, {left, 2, "two"}, {left, 1, "one"}, {right, 2, "two"}};
    for (const Step& st : steps) {
        st.arrow->onActivate(st.arrow);
        EXPECT_EQ(s.value, st.value);
        EXPECT_STREQ(s.text->text, st.text);
    }
    // Setting a value directly does not wrap: 3 is past the top and the spinner stays at 2, where
    // an arrow step would have given 0.
    FE_SetSpinnerValue(&s, 3);
    EXPECT_EQ(s.value, 2);
    FE_SetSpinnerValue(&s, 0);
    EXPECT_STREQ(s.text->text, "zero");
}

// Two radio buttons with their four faces each, on a screen that takes no clicks itself.
std::string group_layout() {
    std::string out = "SC:S:1:0:0:640:480:0\r\n";
    for (const char* name : {"A", "B", "C"}) {
        const int x = name[0] == 'A' ? 10 : name[0] == 'B' ? 100 : 200;
        out += std::string("  BU:") + name + ":1:" + std::to_string(x) + ":10:50:20:1\r\n";
        // The faces cover the same rectangle as their button, and face numbers count from 0 in
        // this order, so face 2 is BH.
        for (const char* face : {"BN", "BP", "BH", "BD"})
            out += std::string("    SH:") + face + ":0:" + std::to_string(x) + ":10:50:20\r\n";
    }
    return out + "END\r\n";
}

TEST_F(Widgets, APressedRadioMemberIgnoresClicksUntilAnotherIsClicked) {
    load(group_layout(), {"A", "B", "C"});
    // Three members with the values 10, 20 and 30 in slots 0 to 2, and 10 chosen. The 1 in the
    // last list marks C, which therefore starts with face 3.
    FeOptionGroup g = {3, 10, {10, 20, 30}, {0, 1, 2}, {0, 0, 1}, {}};
    FE_InitOptionGroups(&g);
    FeElement* a = find("A");
    FeElement* b = find("B");
    FeElement* c = find("C");
    EXPECT_EQ(FEELEM_GetButtonFace(a), 1);
    EXPECT_EQ(FEELEM_GetButtonFace(b), 0);
    EXPECT_EQ(FEELEM_GetButtonFace(c), 3);
    EXPECT_EQ(FE_OptionGroupOf(b), &g);

    auto hit = [this](int x, int y) {
        uint32_t code = 0;
        int32_t found = 0;
        return FEELEM_ElementAtPoint(root, x, y, &code, 0, 1, &found);
    };
    EXPECT_EQ(hit(20, 15), nullptr);  // passed over
    EXPECT_EQ(hit(110, 15), b);
    // Activating B stores its value, releases A and presses B. A then takes clicks again and B is
    // passed over, while C keeps its face.
    b->onActivate(b);
    EXPECT_EQ(g.value, 20);
    EXPECT_EQ(FEELEM_GetButtonFace(a), 0);
    EXPECT_EQ(FEELEM_GetButtonFace(b), 1);
    EXPECT_EQ(FEELEM_GetButtonFace(c), 3);
    EXPECT_EQ(hit(20, 15), a);
    EXPECT_EQ(hit(110, 15), nullptr);

    // A value written from outside reaches the faces through the refresh. C now shows the pressed
    // face in spite of its mark.
    g.value = 30;
    FE_RefreshOptionGroups(&g);
    EXPECT_EQ(FEELEM_GetButtonFace(b), 0);
    EXPECT_EQ(FEELEM_GetButtonFace(c), 1);
    // Face -1 shows none of the four, and the query then answers -1.
    FEELEM_ShowButtonFace(c, -1);
    EXPECT_EQ(FEELEM_GetButtonFace(c), -1);
}

TEST_F(Widgets, ElementParamsGoToTheNamedElement) {
    load(group_layout(), {"B", "NOTHERE"});
    FE_SetElementParam(root, 0, 77);
    // Neither a name without an element nor a slot beyond the list may have any effect.
    FE_SetElementParam(root, 1, 88);
    FE_SetElementParam(root, 5, 99);
    EXPECT_EQ(find("B")->value, 77);
    EXPECT_EQ(find("A")->value, 0);
    int32_t word = 0;
    FE_SetWord(&word, -4);
    EXPECT_EQ(word, -4);
}

// The runtime's timer on the virtual clock: one tick is 10 ms.
class HeldFaces : public Widgets {
  protected:
    void SetUp() override {
        // The virtual clock has to be in place before the timer starts on it, so tear-down runs in
        // the opposite order.
        virtualtimer::install();
        TIMER_init(100);
        Widgets::SetUp();
    }
    void TearDown() override {
        Widgets::TearDown();
        TIMER_shutdown();
        virtualtimer::uninstall();
    }
    static void ticks(uint32_t n) { virtualtimer::advance(10 * n); }
};

TEST_F(HeldFaces, AHeldFaceFallsBackAfterItsTicks) {
    load(group_layout());
    FeElement* a = find("A");
    FEELEM_ShowButtonFace(a, 0);
    // State 2 is held for 5 ticks: after 4 the expiry leaves it alone, and after the fifth it
    // returns to state 0 and hides BH.
    FEELEM_SetButtonState(a, 2, 5);
    EXPECT_EQ(a->state, 2);
    EXPECT_EQ(FEELEM_GetButtonFace(a), 2);
    ticks(4);
    FE_ExpireHeldFaces(root);
    EXPECT_EQ(FEELEM_GetButtonFace(a), 2);
    ticks(1);
    FE_ExpireHeldFaces(root);
    EXPECT_EQ(a->state, 0);
    EXPECT_EQ(FEELEM_GetButtonFace(a), 0);
    EXPECT_FALSE(FEELEM_IsVisible(find("BH")));

    // Without a hold the face stays.
    FEELEM_SetButtonState(a, 2, 0);
    // Ten times the earlier hold passes, so a hold of 0 cannot be taken for a very short one.
    ticks(50);
    FE_ExpireHeldFaces(root);
    EXPECT_EQ(FEELEM_GetButtonFace(a), 2);
}

}  // namespace
