/*
 * Checks when the controls help opens and closes, which page it picks and what the page tables
 * hold. The update turns a new press of a pad's help button into a page number, 0 meaning closed,
 * then claims the overlay and pauses the match; letting go undoes both. The tests set the
 * situation in MATCH_state and run an update after each change, because a press is recognised by
 * comparison with the update before.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "game/broadcast/banner.h"
#include "game/ingame/ctrlhelp.h"
#include "game/ingame/ctrlhelptext.h"
#include "pad_fixture.h"

namespace {

using padtest::PadWorld;

constexpr uint16_t kHelpButton = 0x0001;  // condition 26 on the common map

struct Help : PadWorld {
    void SetUp() override {
        PadWorld::SetUp();
        CTRLHELP_State = CtrlHelpState{};
        SETTINGS_block.gameMode = 0;
        // Pad 0 bats and pads 1 and 2 field, which in flow state 3 without runners gives page 1 to
        // pad 0 and page 4 to the others.
        MATCH_state.battingSide = 0;
        MATCH_state.padSides[0] = 0;  // batting
        MATCH_state.padSides[1] = 1;  // fielding
        MATCH_state.padSides[2] = 1;
        MATCH_state.flowState = 3;
        MATCH_state.pitchType = 12;
    }
    void TearDown() override {
        CTRLHELP_State = CtrlHelpState{};
        BANNER_Reset();
        PadWorld::TearDown();
    }
    static void hold(int pad, bool down) { slot(pad).held = down ? kHelpButton : 0; }
};

// The page is fixed at the press. The runner who appears during the hold calls for page 2, yet
// page 1 stays until the button is let go and pressed again.
TEST_F(Help, OpensOncePerPressAndClosesOnRelease) {
    hold(0, true);
    CTRLHELP_Update();
    EXPECT_EQ(CTRLHELP_State.page, 1u);
    EXPECT_EQ(CTRLHELP_OverlayShown, OVERLAY_CONTROLSHELP);
    EXPECT_EQ(MATCH_state.paused, 1);
    MATCH_state.runnerSlot[2] = 5;  // a runner now: held help keeps its page
    CTRLHELP_Update();
    EXPECT_EQ(CTRLHELP_State.page, 1u);
    hold(0, false);
    CTRLHELP_Update();
    EXPECT_EQ(CTRLHELP_State.page, 0u);
    EXPECT_EQ(CTRLHELP_OverlayShown, 0);
    EXPECT_EQ(MATCH_state.paused, 0);
    hold(0, true);
    CTRLHELP_Update();
    EXPECT_EQ(CTRLHELP_State.page, 2u) << "a new press reads the new situation";
}

// A press is used up even while another overlay blocks it, so a button still down after that
// overlay closes is no new press.
TEST_F(Help, AHoldThatBeganUnderAnotherOverlayDoesNotOpenLater) {
    CTRLHELP_OverlayShown = OVERLAY_PITCHCHART;
    hold(0, true);
    CTRLHELP_Update();
    EXPECT_EQ(CTRLHELP_State.page, 0u);
    EXPECT_EQ(CTRLHELP_OverlayShown, OVERLAY_PITCHCHART);
    CTRLHELP_OverlayShown = 0;
    CTRLHELP_Update();
    EXPECT_EQ(CTRLHELP_State.page, 0u) << "only a new press opens the help";
}

// Both pads field and would give page 4, so the device type is what tells which one won. One
// update sees the two presses together, so the order of the hold calls does not matter.
TEST_F(Help, TheLowerSlotDecidesPageAndDevice) {
    slot(1).deviceType = JOYCFG_TYPE_MOUSE;
    slot(2).deviceType = 7;
    hold(2, true);
    hold(1, true);
    CTRLHELP_Update();
    EXPECT_EQ(CTRLHELP_State.page, 4u);
    EXPECT_EQ(CTRLHELP_State.deviceType, JOYCFG_TYPE_MOUSE);
}

// For a batting pad, runners choose between pages 1 and 2 before the hit. For a fielding pad the
// pitch type matters in state 7, where 12 gives page 4 and 2 gives page 5. State 9 gives page 0 to
// either side.
TEST_F(Help, PagesBySideAndGameFlowState) {
    const struct {
        int pad;
        uint8_t state;
        uint8_t pitch;
        bool runners;
        uint32_t page;
    } cases[] = {
        {0, 3, 12, false, 1}, {0, 21, 12, true, 2}, {0, 12, 12, false, 3}, {0, 19, 12, false, 3},
        {0, 9, 12, false, 0}, {1, 3, 12, false, 4}, {1, 7, 12, false, 4},  {1, 7, 2, false, 5},
        {1, 5, 2, false, 4},  {1, 12, 2, false, 6}, {1, 19, 2, false, 7},  {1, 9, 2, false, 0},
    };
    for (const auto& c : cases) {
        MATCH_state.flowState = c.state;
        MATCH_state.pitchType = c.pitch;
        MATCH_state.runnerSlot[1] = c.runners ? 3 : 0;
        EXPECT_EQ(CTRLHELP_PageFor(c.pad), c.page) << c.pad << " state " << int(c.state);
    }
    SETTINGS_block.gameMode = 5;
    MATCH_state.flowState = 19;
    EXPECT_EQ(CTRLHELP_PageFor(1), 1u) << "the contest shows page 1 to everybody";
}

TEST_F(Help, NothingOpensUnderABannerAndTheHoldDoesNotOpenAfterIt) {
    BANNER_State.renderer = BANNER_RenderBig;
    hold(0, true);
    CTRLHELP_Update();
    EXPECT_EQ(CTRLHELP_State.page, 0u);
    EXPECT_EQ(MATCH_state.paused, 0);
    // The button stays down across the reset, so the next update meets a hold and not a press.
    BANNER_Reset();
    CTRLHELP_Update();
    EXPECT_EQ(CTRLHELP_State.page, 0u) << "the press was taken while the banner showed";
    hold(0, false);
    CTRLHELP_Update();
    hold(0, true);
    CTRLHELP_Update();
    EXPECT_EQ(CTRLHELP_State.page, 1u);
}

// Page 0 must leave the overlay mark and the pause alone, or the match would stand still with
// nothing to show.
TEST_F(Help, AFieldingPadInState9OpensNothing) {
    MATCH_state.flowState = 9;
    hold(1, true);
    CTRLHELP_Update();
    EXPECT_EQ(CTRLHELP_State.page, 0u);
    EXPECT_EQ(CTRLHELP_OverlayShown, 0);
    EXPECT_EQ(MATCH_state.paused, 0);
}

// The type is looked at first: a mouse stays a mouse whatever its name. Type 5 counts as a named
// pad only when the whole name matches, case included, and a null or empty name makes it a plain
// joystick.
TEST(HelpText, GroupsByDeviceAndWholeJoystickName) {
    const struct {
        uint16_t type;
        const char* name;
        int32_t group;
    } cases[] = {
        {0, nullptr, CTRLHELP_KEYBOARD},
        {4, "Logitech WingMan Gamepad Extreme", CTRLHELP_MOUSE},
        {7, "Microsoft SideWinder game pad", CTRLHELP_NAMED_PAD},
        {7, "Microsoft SideWinder Freestyle Pro", CTRLHELP_NAMED_PAD},
        {5, "Logitech WingMan Gamepad Extreme", CTRLHELP_NAMED_PAD},
        {5, "Logitech WingMan GamePad", CTRLHELP_NAMED_PAD},
        {5, "Logitech WingMan GamePad Extreme", CTRLHELP_JOYSTICK},  // the case of one letter differs
        {5, "Microsoft SideWinder game pad 2", CTRLHELP_JOYSTICK},   // a longer name
        {5, "Microsoft SideWinder", CTRLHELP_JOYSTICK},              // a shorter one
        {5, "", CTRLHELP_JOYSTICK},
        {5, nullptr, CTRLHELP_JOYSTICK},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTRLHELP_GroupOf(c.type, c.name), c.group) << (c.name ? c.name : "(none)");
}

TEST(HelpText, PagesAreWholeAndTitled) {
    static const char* const kTitles[7] = {"NO BASERUNNERS",   "WITH BASERUNNERS", "AFTER BALL IS HIT",
                                           "BEFORE SELECTION", "AFTER SELECTION",  "BEFORE CATCH",
                                           "AFTER CATCH"};
    static const uint32_t kShapes[7] = {469, 469, 470, 466, 466, 467, 467};
    // Rows are device groups and columns are pages, with page n at index n - 1 because page 0
    // means closed.
    static const int kLabels[4][7] = {
        {5, 9, 8, 3, 6, 6, 5}, {5, 9, 6, 2, 5, 5, 5}, {5, 9, 8, 5, 6, 6, 5}, {5, 9, 8, 5, 6, 6, 5}};
    for (int g = 0; g < CTRLHELP_GROUPS; ++g)
        for (int p = 0; p < CTRLHELP_PAGES; ++p) {
            const HelpPage& page = CTRLHELP_Pages[g][p];
            EXPECT_STREQ(page.title, kTitles[p]);
            EXPECT_EQ(page.titleShape, kShapes[p]);
            int n = 0;
            // A label with x -1 ends the list and is not counted.
            for (const HelpLabel* l = page.labels; l->x != -1; ++l, ++n) {
                EXPECT_EQ(l->x, 20);
                EXPECT_EQ(l->colour, 0xFFFFFFFFu);
                EXPECT_EQ(l->style, 0);
                EXPECT_LT(std::strlen(l->text), 80u);
            }
            EXPECT_EQ(n, kLabels[g][p]) << "group " << g << " page " << p + 1;
        }
    const HelpLabel* keyboard2 = CTRLHELP_Pages[CTRLHELP_KEYBOARD][1].labels;
    EXPECT_EQ(keyboard2[6].y, 270);
    EXPECT_EQ(keyboard2[7].y, 330) << "a gap before the leadoff rows";
    EXPECT_STREQ(keyboard2[8].text, "Right arrow key = Decrease leadoff for all runners");
    EXPECT_STREQ(CTRLHELP_Pages[CTRLHELP_NAMED_PAD][0].labels[0].text, "Y, Z = Open or Close Stance");
    EXPECT_STREQ(CTRLHELP_Pages[CTRLHELP_JOYSTICK][0].labels[0].text, "L1, R1 = Open or Close Stance");
}

}  // namespace
