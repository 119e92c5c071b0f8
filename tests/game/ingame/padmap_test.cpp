/*
 * Checks how a slot's buttons and stick are turned into answers: whether a numbered control is
 * active, which base or pitch is meant, and which way the stick points. The tests write device
 * type, held, pressed and direction straight into slots and query them without a read. The device
 * type selects the button map, so the same bits can mean different controls on different pads.
 * Some answers also depend on state outside the slot, namely the ball holder, the camera's reverse
 * angle and the pitcher's record. Queries that start from a player go through the pad number
 * stored in the actor.
 */
#include "game/ingame/padmap.h"

#include <gtest/gtest.h>

#include "game/league/player.h"
#include "game/match/pitch.h"
#include "game/match/route.h"
#include "tests/game/ingame/pad_fixture.h"

namespace {

using padtest::PadWorld;

// Device type numbers. The keyboard goes through the default map here, the small pad through its
// own.
constexpr int32_t kKeyboard = 0, kSmallPad = 3, kMouse = 4;

// One row of input and the answer expected for it: the device type, the class and number of the
// condition, then the slot's held, pressed and direction.
struct ConditionCase {
    int32_t type, cls, number;
    uint16_t held, pressed;
    int32_t direction;
    int expected;
};

// Writes all four inputs, so nothing carries over from one case to the next. The device type
// always goes to slot 0, so s has to be that slot.
void load(PadSlot& s, const ConditionCase& c) {
    PAD_SetDeviceType(0, c.type);
    s.held = c.held;
    s.pressed = c.pressed;
    s.direction = c.direction;
}

class Conditions : public PadWorld {};

// The class picks a group of conditions: 1 general, 2 fielding, 3 running, 4 pitching, 5 batting;
// 0 and 6 do not exist and give 0. Many conditions reject foreign buttons: switching accepts
// 0x1010, since 0x0010 is only a direction, but not 0x3000, where 0x2000 is another button. Rows
// with pressed at zero show which controls work while merely held and which need a fresh press.
TEST_F(Conditions, TableOfTheDefaultAndTheSmallPadMaps) {
    const ConditionCase cases[] = {
        // Switch player: the switch button alone, directions allowed.
        {kKeyboard, 1, 1, 0x1000, 0x1000, 1024, 1},
        {kKeyboard, 1, 1, 0x1010, 0x1000, 1024, 1},
        {kKeyboard, 1, 1, 0x3000, 0x1000, 1024, 0},
        {kKeyboard, 1, 1, 0x1001, 0x1000, 1024, 0},
        {kKeyboard, 1, 1, 0x1000, 0x0000, 1024, 0},
        {kSmallPad, 1, 1, 0x2000, 0x2000, 1024, 1},
        {kSmallPad, 1, 1, 0x1000, 0x1000, 1024, 0},
        // Pause only on the tick it is pressed, alone.
        {kKeyboard, 1, 25, 0x0008, 0x0008, 1024, 1},
        {kKeyboard, 1, 25, 0x0018, 0x0018, 1024, 0},
        {kKeyboard, 1, 25, 0x0008, 0x0000, 1024, 0},
        {kSmallPad, 1, 25, 0x0008, 0x0008, 1024, 1},
        // Help and charts: every bit of the mask held.
        {kKeyboard, 1, 26, 0x0001, 0x0000, 1024, 1},
        {kKeyboard, 1, 27, 0x0C00, 0x0000, 1024, 1},
        {kKeyboard, 1, 27, 0x0400, 0x0000, 1024, 0},
        {kKeyboard, 1, 28, 0x0600, 0x0000, 1024, 1},
        // Layers.
        {kKeyboard, 1, 3, 0x0100, 0x0000, 1024, 1},
        {kKeyboard, 1, 3, 0x0300, 0x0000, 1024, 0},
        {kKeyboard, 1, 4, 0x8100, 0x8000, 1024, 1},
        {kKeyboard, 1, 7, 0x0200, 0x0000, 1024, 1},
        {kKeyboard, 1, 9, 0x0140, 0x0040, 1024, 1},
        {kKeyboard, 1, 9, 0x0240, 0x0040, 1024, 0},
        {kKeyboard, 1, 14, 0x0240, 0x0040, 1024, 1},
        {kKeyboard, 1, 18, 0x1200, 0x1000, 1024, 1},
        {kKeyboard, 1, 21, 0x8000, 0x8000, 1024, 1},
        {kKeyboard, 1, 21, 0x9000, 0x9000, 1024, 0},
        {kKeyboard, 1, 29, 0x2000, 0x2000, 1024, 1},
        {kKeyboard, 1, 29, 0x0010, 0x0010, 1024, 0},
        {kKeyboard, 1, 2, 0xFFFF, 0xFFFF, 1024, 0},
        {kKeyboard, 1, 30, 0x1000, 0x1000, 1024, 0},
        // Fielding, without the ball: throw buttons, jump, base buttons, the stick.
        {kKeyboard, 2, 30, 0x4000, 0x0000, 1024, 1},
        {kSmallPad, 2, 30, 0x4000, 0x0000, 1024, 0},
        {kKeyboard, 2, 31, 0x8000, 0x0000, 1024, 1},
        {kKeyboard, 2, 32, 0x8000, 0x0000, 1024, 1},
        {kSmallPad, 2, 32, 0x1000, 0x0000, 1024, 1},
        {kKeyboard, 2, 33, 0x2000, 0x0000, 1024, 1},
        {kSmallPad, 2, 33, 0x2000, 0x0000, 1024, 0},
        {kKeyboard, 2, 34, 0x0000, 0x0000, 256, 1},
        {kKeyboard, 2, 34, 0x0000, 0x0000, 1024, 0},
        {kKeyboard, 2, 35, 0x0010, 0x0010, 1024, 1},
        {kKeyboard, 2, 36, 0x0040, 0x0040, 1024, 1},
        {kKeyboard, 2, 36, 0x0040, 0x0000, 1024, 0},
        {kSmallPad, 2, 36, 0x0040, 0x0040, 1024, 0},
        {kSmallPad, 2, 36, 0x1000, 0x1000, 1024, 1},
        {kKeyboard, 2, 37, 0x0400, 0x0400, 1024, 1},
        {kKeyboard, 2, 38, 0x0800, 0x0800, 1024, 1},
        {kKeyboard, 2, 39, 0xFFFF, 0xFFFF, 0, 0},
        // Running.
        {kKeyboard, 3, 40, 0x2000, 0x0000, 1024, 1},
        {kSmallPad, 3, 40, 0x1000, 0x0000, 1024, 1},
        {kKeyboard, 3, 41, 0x8000, 0x0000, 1024, 1},
        {kKeyboard, 3, 55, 0x0400, 0x0000, 1024, 1},
        {kKeyboard, 3, 55, 0x0410, 0x0000, 1024, 0},
        {kKeyboard, 3, 56, 0x0800, 0x0000, 1024, 1},
        {kKeyboard, 3, 57, 0x0000, 0x0000, 256, 1},
        {kKeyboard, 3, 57, 0x0000, 0x0000, 1024, 0},
        {kKeyboard, 3, 57, 0x1000, 0x0000, 256, 0},
        {kKeyboard, 3, 58, 0x1000, 0x0000, 256, 1},
        {kKeyboard, 3, 58, 0x1000, 0x0000, 512, 0},
        {kKeyboard, 3, 58, 0x1000, 0x0000, 1024, 0},
        // Pitching.
        {kKeyboard, 4, 42, 0x4000, 0x4000, 1024, 1},
        {kKeyboard, 4, 42, 0x4000, 0x0000, 1024, 0},
        {kSmallPad, 4, 42, 0x8010, 0x0000, 16, 1},
        {kSmallPad, 4, 42, 0x8000, 0x8000, 1024, 0},
        {kKeyboard, 4, 43, 0x2040, 0x0000, 512, 1},
        {kKeyboard, 4, 43, 0x2400, 0x0000, 1024, 1},
        {kKeyboard, 4, 43, 0x3000, 0x0000, 1024, 0},
        {kKeyboard, 4, 44, 0x4000, 0x0000, 1024, 1},
        {kSmallPad, 4, 44, 0x8000, 0x0000, 1024, 1},
        {kKeyboard, 4, 45, 0x8000, 0x0000, 0, 1},
        {kKeyboard, 4, 45, 0x8000, 0x0000, 1024, 0},
        // Batting.
        {kKeyboard, 5, 49, 0x4000, 0x0000, 1024, 1},
        {kKeyboard, 5, 49, 0x4100, 0x0000, 1024, 0},
        {kSmallPad, 5, 49, 0x4000, 0x0000, 1024, 0},
        {kKeyboard, 5, 50, 0x2000, 0x0000, 1024, 1},
        {kKeyboard, 5, 51, 0x8000, 0x0000, 1024, 1},
        {kKeyboard, 5, 52, 0x0210, 0x0000, 0, 1},
        {kKeyboard, 5, 52, 0x2200, 0x0000, 1024, 1},
        {kKeyboard, 5, 52, 0x4200, 0x0000, 1024, 0},
        {kKeyboard, 5, 53, 0x0400, 0x0000, 1024, 1},
        {kKeyboard, 5, 53, 0x0410, 0x0000, 0, 1},
        {kKeyboard, 5, 54, 0x0800, 0x0000, 1024, 1},
        {kKeyboard, 5, 56, 0x0000, 0x0000, 256, 1},
        {kKeyboard, 5, 56, 0x0000, 0x0000, 0, 0},
        {kKeyboard, 5, 61, 0x1000, 0x0000, 0, 1},
        {kKeyboard, 5, 61, 0x1000, 0x0000, 256, 0},
        {kKeyboard, 5, 61, 0x1000, 0x0000, 1024, 0},
        // No such class.
        {kKeyboard, 0, 1, 0x1000, 0x1000, 1024, 0},
        {kKeyboard, 6, 1, 0x1000, 0x1000, 1024, 0},
    };
    PadSlot& s = slot(0);
    for (const ConditionCase& c : cases) {
        // Slot 0 has no player in this test, so the fielding rows are answered as for somebody
        // without the ball.
        load(s, c);
        EXPECT_EQ(PAD_TestCondition(&s, c.cls, c.number), c.expected)
            << "type " << c.type << " class " << c.cls << " no. " << c.number << " held " << std::hex
            << c.held << " pressed " << c.pressed << std::dec << " direction " << c.direction;
    }
    EXPECT_EQ(PAD_TestCondition(nullptr, 1, 1), 0);
}

// Condition 29 asks for any button. On a mouse slot the answer comes from MOUSE_State.buttons, and
// the slot's own pressed word is ignored.
TEST_F(Conditions, AnyButtonOfAMouseSlotFollowsTheMouseButtons) {
    PAD_SetDeviceType(1, kMouse);
    EXPECT_EQ(PAD_TestGeneralCondition(&slot(1), 29), 0);
    MOUSE_State.buttons = 1;
    EXPECT_EQ(PAD_TestGeneralCondition(&slot(1), 29), 1);
    // A pad button press does not count for a mouse slot.
    MOUSE_State.buttons = 0;
    slot(1).pressed = 0x4000;
    EXPECT_EQ(PAD_TestGeneralCondition(&slot(1), 29), 0);
}

TEST_F(Conditions, TheBallHolderNeitherJumpsNorMovesWhileAThrowButtonIsHeld) {
    PAD_SetDeviceType(0, kKeyboard);
    // Links actor 4 and slot 0 from both ends and makes him the holder, because the conditions
    // below change only for the player who has the ball.
    actor(4).pad = 1;
    slot(0).actor = handle(4);
    MATCH_state.holder = handle(4);
    slot(0).direction = 256;
    // 0x8000 would be a jump, and the stick to the right a move, for a fielder without the ball.
    // For the holder the button is a throw, so both are refused.
    slot(0).held = 0x8000;
    EXPECT_EQ(PAD_TestFieldingCondition(&slot(0), 32), 0);
    EXPECT_EQ(PAD_TestFieldingCondition(&slot(0), 34), 0);
    // A stopped holder (the set pitcher aiming his pitch) keeps one leg but is not moving.
    ROUTE_Stop(&actor(4));
    EXPECT_EQ(PAD_TestFieldingCondition(&slot(0), 34), 0);
    // On a route the stick steers even with a throw button down.
    actor(4).legCount = 2;
    // Two legs and ticks left on the route make the actor count as moving, which ROUTE_Stop had
    // ended.
    actor(4).routeTicks = 40;
    EXPECT_EQ(PAD_TestFieldingCondition(&slot(0), 34), 1);
    // The run-to-base button stops the stick move.
    slot(0).held = 0x2000;
    EXPECT_EQ(PAD_TestFieldingCondition(&slot(0), 34), 0);
    // The stick alone moves a standing holder (the set pitcher is kept out of this by the
    // fielding controls, not here).
    ROUTE_Stop(&actor(4));
    slot(0).held = 0;
    EXPECT_EQ(PAD_TestFieldingCondition(&slot(0), 34), 1);
}

// Slot 5 alone holds 0x0100, which satisfies condition 3, so the answer shows whether that slot
// was searched. Side -1 searches regardless of side and finds it even when the slot belongs to
// side 2.
TEST_F(Conditions, AnyPadSearchesOnlyTheSidesSlots) {
    for (int n = 0; n < 8; ++n) PAD_SetDeviceType(n, kKeyboard);
    slot(5).held = 0x0100;
    MATCH_state.padSides[5] = 1;
    EXPECT_EQ(PAD_AnyPadCondition(1, 1, 3), 1);
    EXPECT_EQ(PAD_AnyPadCondition(0, 1, 3), 0);
    MATCH_state.padSides[5] = 2;
    EXPECT_EQ(PAD_AnyPadCondition(1, 1, 3), 0);
    EXPECT_EQ(PAD_AnyPadCondition(-1, 1, 3), 1);
}

// Directions round to the nearest eighth or quarter turn, with a halfway value going up. For
// octants 63 gives 0 and 64 gives 128; for quadrants 127 gives 0 and 128 gives 256. Values near
// the top wrap, so 960 is octant 0 and not 1024. The centred 1024 is passed through, with index 8.
TEST(PadDirections, OctantsQuadrantsAndTheCentredStick) {
    struct Case {
        int32_t d, octant, index, quadrant;
    } cases[] = {{0, 0, 0, 0},       {63, 0, 0, 0},      {64, 128, 1, 0},      {127, 128, 1, 0},
                 {128, 128, 1, 256}, {383, 384, 3, 256}, {384, 384, 3, 512},   {895, 896, 7, 768},
                 {960, 0, 0, 0},     {1023, 0, 0, 0},    {1024, 1024, 8, 1024}};
    for (const Case& c : cases) {
        EXPECT_EQ(PAD_DirToOctant(c.d), c.octant) << c.d;
        EXPECT_EQ(PAD_DirToOctantIndex(c.d), c.index) << c.d;
        EXPECT_EQ(PAD_DirToQuadrant(c.d), c.quadrant) << c.d;
    }
}

class BaseTargets : public PadWorld {
  protected:
    // Points the stick of slot 0 and asks which base that means; no button is involved.
    static int32_t target(int32_t direction) {
        slot(0).direction = direction;
        return PAD_GetBaseTarget(&slot(0));
    }
    // View setting 3 in camera mode 1 gives the reverse angle, setting 0 the ordinary one. The
    // check confirms it took effect, since the results that follow would otherwise test the wrong
    // view.
    static void reverseAngle(bool on) {
        CAMERA_State.mode = 1;
        CAMERA_SetViewSetting(on ? 3 : 0, 0);
        ASSERT_EQ(CAMERA_IsReverseAngle() != 0, on);
    }
};

// Only with bit 15 set and the reverse angle on is the plan turned by half: each base number moves
// by two modulo four, so up changes from 2 to 0 and right from 1 to 3. Either one alone leaves the
// plan as it was.
TEST_F(BaseTargets, TheTurnedPlanNeedsBothTheSwitchAndTheReverseAngle) {
    struct Case {
        bool bit15, reverse;
        int32_t up, right, down, left;
    } cases[] = {{false, false, 2, 1, 0, 3},
                 {false, true, 2, 1, 0, 3},
                 {true, false, 2, 1, 0, 3},
                 {true, true, 0, 3, 2, 1}};
    for (const Case& c : cases) {
        SETTINGS_block.difficultyWord = c.bit15 ? 0x8000u : 0u;
        reverseAngle(c.reverse);
        EXPECT_EQ(target(0), c.up);
        EXPECT_EQ(target(250), c.right);  // a quadrant's neighbourhood counts
        EXPECT_EQ(target(512), c.down);
        EXPECT_EQ(target(768), c.left);
        EXPECT_EQ(target(1024), PAD_NO_BASE);
    }
    EXPECT_EQ(PAD_GetBaseTarget(nullptr), PAD_NO_BASE);
}

// The same held button, 0x0400, answers to condition 53 in the ordinary view and to 54 under the
// reverse angle, so the two stance controls trade places with the picture.
TEST_F(BaseTargets, StanceButtonsSwapUnderTheReverseAngle) {
    PAD_SetDeviceType(0, kKeyboard);
    slot(0).held = 0x0400;
    reverseAngle(false);
    EXPECT_EQ(PAD_TestBatCondition(&slot(0), 53), 1);
    EXPECT_EQ(PAD_TestBatCondition(&slot(0), 54), 0);
    reverseAngle(true);
    EXPECT_EQ(PAD_TestBatCondition(&slot(0), 53), 0);
    EXPECT_EQ(PAD_TestBatCondition(&slot(0), 54), 1);
}

TEST_F(BaseTargets, CameraDirectionTurnsWithTheHeadingAndKeepsCentred) {
    slot(0).direction = 1024;
    // Centred has to be handled before the heading is subtracted, or it would turn into a real
    // direction.
    EXPECT_EQ(PAD_GetCameraDirection(&slot(0)), 1024);
    slot(0).direction = 100;
    const int32_t heading = CAMERA_GetHeadingAndStore();
    // The mask keeps the difference within one turn of 1024. With a heading of 300, for example,
    // 100 - 300 = -200 becomes 824.
    EXPECT_EQ(PAD_GetCameraDirection(&slot(0)), (100 - heading) & 0x3FF);
}

// The base button query has three answers: 2 for a fresh press of one of its buttons, 1 for a
// valid slot without one, and 0 for no slot. Queries through a player without a pad fall back to
// neutral values instead of reading a slot.
TEST_F(BaseTargets, BaseButtonsAndPlayerQueriesWithoutASlot) {
    PAD_SetDeviceType(0, kKeyboard);
    const struct {
        uint16_t pressed;
        int32_t expected;
    } cases[] = {{0x4000, 2}, {0x0010, 2}, {0x0800, 2}, {0x2000, 1}, {0x0000, 1}};
    for (const auto& c : cases) {
        slot(0).pressed = c.pressed;
        EXPECT_EQ(PAD_BaseButtonPressed(&slot(0)), c.expected) << std::hex << c.pressed;
    }
    EXPECT_EQ(PAD_BaseButtonPressed(nullptr), 0);
    const PlayerActor* unlinked = &actor(3);
    EXPECT_EQ(PAD_GetPlayerDirection(unlinked), 1024);
    EXPECT_EQ(PAD_GetPlayerCameraDirection(nullptr), 1024);
    EXPECT_EQ(PAD_GetPlayerBaseTarget(unlinked), PAD_NO_BASE);
    EXPECT_EQ(PAD_PlayerBaseButtonPressed(unlinked), 0);
    EXPECT_EQ(PAD_GetPlayerSelectedPitch(unlinked), PAD_NO_PITCH);
    // Linking both ends makes the same actor pointer answer through slot 0: the stick to the
    // right, 256, now gives base 1.
    actor(3).pad = 1;
    slot(0).actor = handle(3);
    slot(0).direction = 256;
    EXPECT_EQ(PAD_GetPlayerBaseTarget(unlinked), 1);
}

// A pitcher of the fielding side with exactly two pitch kinds in his record.
class PitchChoice : public PadWorld {
  protected:
    // Builds the chain by which the pitcher's record is found. Batting side 0 makes side 1 the
    // pitching side, roster slot 4 in the actor's flags leads through pitcherIndex[1][4] = 2, and
    // that selects pitcherRecords[1][2]. If one link is changed, the others have to follow.
    void SetUp() override {
        PadWorld::SetUp();
        MatchState& m = MATCH_state;
        m.pitcher = handle(11);
        actor(11).record = MATCH_RecordHandle(1, 4);
        // The pitching side is the one not batting; the actor's roster slot picks his record.
        m.battingSide = 0;
        actor(11).flags = (actor(11).flags & ~ACTOR_SLOT_MASK) | (4u << ACTOR_SLOT_SHIFT);
        m.pitcherIndex[1][4] = 2;
        PitcherRecord& r = m.pitcherRecords[1][2];
        // Two bits are set, 0 and 4, so the record offers exactly two pitch kinds.
        r.mask = 0x11;
        r.valueA[0] = r.valueA[1] = 80;
        count = PITCH_ListUsablePitches(list);
    }
    // Sets up slot 0 with a device and a held word and returns the pitch chosen. The device type
    // matters because the small pad chooses by direction bits.
    int32_t choose(int32_t type, uint16_t held) {
        PAD_SetDeviceType(0, type);
        slot(0).held = held;
        return PAD_GetSelectedPitch(&slot(0));
    }
    // Room for four pitches, one for each position that can be chosen; only the first count
    // entries are filled.
    int32_t list[4] = {};
    int32_t count = 0;
};

// Positions 2 and 3 have buttons but no pitch behind them, so they must give PAD_NO_PITCH and not
// whatever the unused list entries hold.
TEST_F(PitchChoice, ATwoPitchPitcherNeverGetsTheThirdOrFourthPitch) {
    ASSERT_EQ(count, 2);
    EXPECT_EQ(choose(kKeyboard, PAD_PitchButtonMask(0)), list[0]);
    EXPECT_EQ(choose(kKeyboard, PAD_PitchButtonMask(1)), list[1]);
    EXPECT_EQ(choose(kKeyboard, PAD_PitchButtonMask(2)), PAD_NO_PITCH);
    EXPECT_EQ(choose(kKeyboard, PAD_PitchButtonMask(3)), PAD_NO_PITCH);
    EXPECT_EQ(choose(kKeyboard, 0), PAD_NO_PITCH);
    // The first matching position wins.
    EXPECT_EQ(choose(kKeyboard, 0x6000), list[0]);
    // The small pad picks by direction: up, left, down, right.
    EXPECT_EQ(choose(kSmallPad, 0x8010), list[0]);
    // On the small pad 0x8000 has to be held together with a direction bit: 0x0080, left, is
    // position 1. Down and right fall on the two empty positions, and 0x8000 alone chooses
    // nothing.
    EXPECT_EQ(choose(kSmallPad, 0x8080), list[1]);
    EXPECT_EQ(choose(kSmallPad, 0x8040), PAD_NO_PITCH);
    EXPECT_EQ(choose(kSmallPad, 0x8020), PAD_NO_PITCH);
    EXPECT_EQ(choose(kSmallPad, 0x8000), PAD_NO_PITCH);
    // A position beyond the four wraps round: 6 gives the same mask as 6 - 4 = 2.
    EXPECT_EQ(PAD_PitchButtonMask(6), PAD_PitchButtonMask(2));
}

// A zero pitcher handle means nobody is pitching, so even a valid pitch button gives no pitch; a
// null slot is answered the same way.
TEST_F(PitchChoice, NoPitcherChoosesNothing) {
    MATCH_state.pitcher = 0;
    EXPECT_EQ(choose(kKeyboard, 0x4000), PAD_NO_PITCH);
    EXPECT_EQ(PAD_GetSelectedPitch(nullptr), PAD_NO_PITCH);
}

}  // namespace
