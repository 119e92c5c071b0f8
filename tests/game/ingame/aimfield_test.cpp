/*
 * Checks how the mouse interface plays the field: the throw and pickoff menus, steering a fielder
 * and snapping to a base. A test sets who holds the ball, lets enterPlay() choose the state from
 * that, then alternates ticks with frame(), which redraws the menu whose hot spots the next tick
 * reads. Skipping a redraw leaves the tick with the old list. The steering tests add a camera view
 * and its inverse, so that a screen point can be turned into a field point and actors or bases
 * placed at known distances from it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/ingame/aim.h"
#include "game/ingame/padnet.h"
#include "game/league/difficulty.h"
#include "game/render/view.h"
#include "tests/game/ingame/aim_fixture.h"

namespace {

using aimtest::kLeft;
using aimtest::kRight;

// The mouse fields for the home side; the ball is live.
struct AimField : aimtest::AimWorld {
    void SetUp() override {
        AimWorld::SetUp();
        fielding();
        MATCH_state.flowState = 9;
    }
    static void holder(int index) { MATCH_state.holder = handle(index); }
    // Call this after setting the holder: with one the tests expect AIM_FIELD_BALL, without one
    // AIM_FIELD_WAIT.
    static void enterPlay() {
        AIM_UpdateActivity();
        AIM_UpdateForPlayState(0);
    }
    // A frame of the overlay's menus after the tick.
    static void frame() {
        AIM_ClearHotspots();
        if (AIM_GetState() == AIM_PICKOFF)
            AIM_DrawPickoffMenu();
        else
            AIM_DrawThrowMenu();
    }
    // Opens the throw menu with a left press at (300, 200).
    static void openThrowMenu() {
        holder(2);
        enterPlay();
        // A failed ASSERT in this helper returns from the helper only; the calling test carries
        // on.
        ASSERT_EQ(AIM_GetState(), AIM_FIELD_BALL);
        pointer(300, 200);
        buttons(kLeft);
        tick();
        ASSERT_EQ(AIM_GetState(), AIM_THROW_LEFT);
        // The press only changes the state. The items become hot spots here, so without this call
        // a release would find nothing to choose.
        frame();
    }
    static void centreOf(int32_t item, int32_t* x, int32_t* y) { AIM_PopupItemCentre(item, x, y); }
};

TEST_F(AimField, ButtonsWithoutTheBallSwitchOrJump) {
    struct Case {
        int32_t buttons;
        uint16_t out;
    };
    // No hot spots are added: in this state the buttons themselves give the output, without a
    // direction.
    for (const Case& c : {Case{kRight, 0x1000}, Case{kLeft, 0x8000}}) {
        AIM_Init();
        enterPlay();
        ASSERT_EQ(AIM_GetState(), AIM_FIELD_WAIT);
        pointer(400, 300);
        buttons(c.buttons);
        tick();
        EXPECT_EQ(out(), c.out) << c.buttons;
        EXPECT_EQ(dir(), 1024) << c.buttons;
    }
}

TEST_F(AimField, LeftPressWithTheBallOpensTheThrowMenuAtTheCursor) {
    openThrowMenu();
    EXPECT_EQ(AIM_PopupItem(), 4);
    // Halving an odd width or height drops half a pixel, hence the tolerance of 1.
    EXPECT_NEAR(AIM_state.menuX + AIM_state.menuW / 2, 300, 1);
    EXPECT_NEAR(AIM_state.menuY + AIM_state.menuH / 2, 200, 1);
    int32_t x = 0, y = 0;
    centreOf(4, &x, &y);
    EXPECT_EQ(AIM_GetCursorX(), x) << "the cursor sits on the cut-off item";
    EXPECT_EQ(AIM_GetCursorY(), y);
}

TEST_F(AimField, CommunicationMode2DrawsNoThrowMenu) {
    openThrowMenu();
    EXPECT_GT(AIM_HotspotCount(), 0);
    PAD_SetNetCommMode(2);
    frame();
    EXPECT_EQ(AIM_HotspotCount(), 0);
    PAD_SetNetCommMode(1);
    frame();
    EXPECT_GT(AIM_HotspotCount(), 0);
    // Puts the mode back to 0, so that the test does not end with mode 1 set.
    PAD_SetNetCommMode(0);
}

TEST_F(AimField, ReleasingOnAnItemThrowsThereAndElsewhereGoesBack) {
    // Third base, to the left of the cut-off item: the throw there.
    openThrowMenu();
    // The button stays down through this move, so the tick only changes the chosen item; the throw
    // comes with the release.
    pointer(AIM_GetCursorX() - 30, AIM_GetCursorY());
    tick();
    EXPECT_EQ(AIM_PopupItem(), 1);
    frame();
    buttons(0);
    tick();
    EXPECT_EQ(out(), 0x4000);
    EXPECT_EQ(dir(), 768);
    EXPECT_EQ(AIM_GetState(), AIM_THROW_LEFT);
    // Until this call the state stays AIM_THROW_LEFT, even though the choice has already been
    // given.
    AIM_ThrowStarted();
    EXPECT_EQ(AIM_GetState(), AIM_THROWING_LEFT);
    ticks(3);
    EXPECT_EQ(out(), 0x4000) << "the choice is given again while the throw starts";
    EXPECT_EQ(dir(), 768);

    // No cut-off item (the pitcher holds the ball, no cut-off setting): released there, back.
    AIM_Init();
    // openThrowMenu() gives the ball to player 2, so this makes the holder the pitcher and removes
    // the middle item. The cursor still rests in the middle, and the release there hits no item.
    MATCH_state.pitcher = handle(2);
    openThrowMenu();
    buttons(0);
    tick();
    EXPECT_EQ(AIM_GetState(), AIM_FIELD_BALL);
    EXPECT_EQ(out(), 0);
}

TEST_F(AimField, PointerMotionJumpsFromItemToItem) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> moves;
        int32_t item;
    };
    // Items lie in a cross: 0 above, 1 left, 2 right, 3 below and 4 in the middle, where the
    // cursor starts. Up then down returns to 4, while down then left goes straight from 3 to 1.
    const Case cases[] = {
        {{{-30, 0}}, 1}, {{{30, 0}}, 2},           {{{0, -30}}, 0},          {{{0, 30}}, 3},
        {{{3, 2}}, 4},   {{{0, -30}, {0, 30}}, 4}, {{{30, 0}, {-30, 0}}, 4}, {{{0, 30}, {-30, 0}}, 1},
    };
    for (const Case& c : cases) {
        AIM_Init();
        openThrowMenu();
        for (auto [dx, dy] : c.moves) {
            // Moves count from the cursor, not the last pointer place, because a jump has put the
            // cursor on an item's centre.
            pointer(AIM_GetCursorX() + dx, AIM_GetCursorY() + dy);
            tick();
            int32_t x = 0, y = 0;
            centreOf(AIM_PopupItem(), &x, &y);
            // Only moves longer than 10 pixels must land on a centre. (3, 2) gives 9 + 4 = 13, too
            // short to jump, so its exact cursor place is left unchecked.
            if (dx * dx + dy * dy > 100) {
                EXPECT_EQ(AIM_GetCursorX(), x) << "never between items";
                EXPECT_EQ(AIM_GetCursorY(), y);
            }
        }
        EXPECT_EQ(AIM_PopupItem(), c.item)
            << c.moves.size() << " " << c.moves[0].first << "," << c.moves[0].second;
    }
}

TEST_F(AimField, CutOffItemOnlyWithItsSettingOrAHolderOtherThanThePitcher) {
    struct Case {
        int32_t throwing;
        bool pitcherHolds;
        bool shown;
    };
    // With the pitcher holding the ball only setting 1 shows the item; 0 and 2 both hide it.
    // Another holder gets it even at 0.
    const Case cases[] = {{0, true, false}, {1, true, true}, {2, true, false}, {0, false, true}};
    for (const Case& c : cases) {
        AIM_Init();
        SETTINGS_block.difficultyWord = DIFF_SetField(0, DIFF_THROWING, c.throwing);
        MATCH_state.pitcher = c.pitcherHolds ? handle(2) : handle(0);
        openThrowMenu();
        bool cutoff = false;
        for (int32_t i = 0; i < AIM_HotspotCount(); ++i) {
            const AimHotspot* h = AIM_Hotspot(i);
            // The missing direction and item number 4 tell the cut-off from the throws to bases,
            // which share button 0x4000.
            if (h->value == 0x4000 && h->direction == 1024 && h->data == 4) cutoff = true;
        }
        EXPECT_EQ(cutoff, c.shown) << c.throwing << " " << c.pitcherHolds;
    }
}

TEST_F(AimField, LeavingThePickoffMenuThroughTheCutOffGivesOneTickOfItsButton) {
    MATCH_state.flowState = 6;
    MATCH_state.pitcher = handle(0);
    holder(0);
    AIM_UpdateActivity();
    AIM_SetState(AIM_PITCH_ON_GRID);
    pointer(320, 240);
    buttons(kRight);
    tick();
    ASSERT_EQ(AIM_GetState(), AIM_PICKOFF);
    frame();
    tick();  // still held: nothing chosen yet
    frame();
    EXPECT_EQ(AIM_GetState(), AIM_PICKOFF);
    buttons(0);
    std::vector<uint16_t> seen;
    for (int t = 0; t < 3; ++t) {
        tick();
        seen.push_back(out());
        frame();
    }
    // The button comes on the release tick alone. A throw choice, by contrast, is repeated on
    // later ticks while the throw starts.
    EXPECT_EQ(seen, (std::vector<uint16_t>{0x2000, 0, 0}));
    EXPECT_EQ(AIM_GetState(), AIM_PITCH_WAIT) << "back to pitch aiming";
}

// A view of the field from behind and above home plate.
struct AimSteer : AimField {
    void SetUp() override {
        AimField::SetUp();
        const float a = -0.35f, b = 0.6f, g = 0.0f, ex = 400, ey = 1200, ez = -5000;
        VIEW_Build(&view, a, b, g, ex, ey, ez, 640, 480, 8.0f, -4.0f, 0.6f, 0.5f);
        // Takes the same arguments as the view above. Change both together, or screen points no
        // longer map to the field points the view shows.
        VIEW_BuildInverse(&view, &inverse, a, b, g, ex, ey, ez, 640, 480, 8.0f, -4.0f, 0.6f, 0.5f);
        AIM_SetViewMatrices(&view, &inverse);
        MATCH_state.pads[1].actor = handle(4);
    }
    // Kept in the fixture so that they exist for the whole test, as SetUp and the tests pass their
    // addresses.
    ViewRecord view{}, inverse{};
};

TEST_F(AimSteer, CursorNearTheFielderStopsSteeringAndHolds) {
    struct Case {
        int32_t dx, dz;  // the fielder's place from the cursor's field point
        bool holds;
    };
    // The holding cases are about 28 and 41 units away, the steering ones 300 and 200, so the
    // exact limit between them is not pinned down.
    const Case cases[] = {{20, 20, true}, {40, -10, true}, {300, 0, false}, {0, -200, false}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        AIM_Init();
        AIM_SetViewMatrices(&view, &inverse);
        enterPlay();
        ASSERT_EQ(AIM_GetState(), AIM_FIELD_WAIT);
        float p[3];
        // Finds the field point under (320, 300), where the pointer goes later, so the fielder's
        // offset from it is known.
        ASSERT_EQ(VIEW_ScreenToField(&inverse, 320, 300, p), 1);
        PlayerActor& a = actor(4);
        a.pos[0] = static_cast<int32_t>(p[0]) + c.dx;
        a.pos[1] = 0;
        a.pos[2] = static_cast<int32_t>(p[2]) + c.dz;
        pointer(320, 300);
        tick();
        const bool holds = (AIM_state.state & AIMS_HOLD) != 0;
        EXPECT_EQ(holds, c.holds) << i;
        if (c.holds)
            EXPECT_EQ(dir(), 1024) << i;
        else
            EXPECT_NE(dir(), 1024) << "steered toward the point " << i;
    }
}

TEST_F(AimSteer, CursorSnapsToABaseWithinItsReach) {
    struct Case {
        int32_t base, dx;  // the base's place from the cursor's field point
        bool snaps;
    };
    // The reach differs by base: 30 is too far for base 0, while base 2 still snaps at 40 and lets
    // go by 47.
    const Case cases[] = {{0, 25, true}, {0, 30, false}, {2, 40, true}, {2, 47, false}, {3, -30, true}};
    for (const Case& c : cases) {
        AIM_Init();
        AIM_SetViewMatrices(&view, &inverse);
        holder(4);
        enterPlay();
        ASSERT_EQ(AIM_GetState(), AIM_FIELD_BALL);
        float p[3];
        ASSERT_EQ(VIEW_ScreenToField(&inverse, 320, 300, p), 1);
        // Sends all bases far away first, so that only the one under test can be in reach.
        for (FieldPoint& b : MATCH_state.basePoint) b = {20000, 0, 20000};
        MATCH_state.basePoint[c.base] = {static_cast<int32_t>(p[0]) + c.dx, 0, static_cast<int32_t>(p[2])};
        // The fielder goes far off too. Near the cursor he would cause a hold by himself, and the
        // AIMS_HOLD check below would not prove the snap.
        actor(4).pos[0] = 20000;
        pointer(320, 300);
        tick();
        const bool snapped = (AIM_state.activity & AIMA_SNAP) != 0;
        EXPECT_EQ(snapped, c.snaps) << c.base << " " << c.dx;
        if (c.snaps) {
            EXPECT_EQ(
                static_cast<int32_t>((AIM_state.activity & AIMA_SNAP_BASE_MASK) >> AIMA_SNAP_BASE_SHIFT),
                c.base);
            EXPECT_NE(AIM_state.state & AIMS_HOLD, 0u) << "the cursor is held at the base";
        }
    }
}

}  // namespace
