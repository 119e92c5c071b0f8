/*
 * Checks how raw input becomes pad slot state, and how slots are tied to players on the field. The
 * reading tests plant input as key states, aim outputs or a virtual joystick; PAD_ResetSlots hands
 * out the devices and PAD_ReadAll then fills the held, pressed, direction and mouse fields. The
 * player tests mostly skip that path and write the slots directly before calling the assigning or
 * switching code. A link is stored on both sides as a number one above the index, with zero for
 * none, so both sides have to change together.
 */
#include "game/ingame/pad.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/input/joystick.h"
#include "tests/game/ingame/pad_fixture.h"

namespace {

using namespace padtest;

constexpr int32_t kKeyboard = 0, kMouse = 4;

// Keeps the ids of the virtual joysticks a test attaches, so that TearDown removes them even when
// an assertion ended the test early.
class PadRead : public PadWorld {
  protected:
    void TearDown() override {
        for (int id : sticks) joystick_detach_virtual(id);
        // The scan after detaching lets the joystick layer notice that the devices are gone before
        // the next test resets its slots.
        joystick_scan();
        PadWorld::TearDown();
    }
    std::vector<int> sticks;
};

TEST_F(PadRead, KeyboardButtonsAndPressesReachSlotZeroEveryTick) {
    PAD_ResetSlots();
    ASSERT_EQ(PAD_GetDeviceType(0), kKeyboard);
    key(kS, true);
    PAD_ReadAll();
    EXPECT_EQ(slot(0).held, 0x4000);
    EXPECT_EQ(slot(0).pressed, 0x4000);
    EXPECT_EQ(PadAnyHeld, 0x4000);
    EXPECT_EQ(PadAnyPressed, 0x4000);
    key(kA, true);
    // S is still down from the read before, so held grows to 0x4000 | 0x8000 = 0xC000 while
    // pressed carries just the new 0x8000.
    PAD_ReadAll();
    EXPECT_EQ(slot(0).held, 0xC000);
    EXPECT_EQ(slot(0).pressed, 0x8000);
    key(kS, false);
    key(kA, false);
    PAD_ReadAll();
    EXPECT_EQ(slot(0).held, 0);
    EXPECT_EQ(PadAnyHeld, 0);
    EXPECT_EQ(slot(0).mouseValue, -1);
}

TEST_F(PadRead, AnyHeldButtonEndsADemonstrationMatchOnly) {
    PAD_ResetSlots();
    MatchState& m = MATCH_state;
    m.runByte = 1;
    // The ordinary match runs first and must stay at 1 with a button held; the demonstration goes
    // from 1 to 4. The byte is put back to 1 after each pass so that both start alike.
    for (uint8_t demo : {0, 1}) {
        SCOPED_TRACE(demo ? "demonstration" : "ordinary match");
        m.demoMatch = demo;
        PAD_ReadAll();
        EXPECT_EQ(m.runByte, 1) << "nothing held";
        key(kS, true);
        PAD_ReadAll();
        EXPECT_EQ(m.runByte, demo ? 4 : 1);
        key(kS, false);
        m.runByte = 1;
    }
    m.demoMatch = 0;
}

TEST_F(PadRead, EveryCombinationOfTheFourDirectionKeys) {
    PAD_ResetSlots();
    // Bits: up, right, down, left. Alone and in neighbouring pairs they name a direction.
    const int32_t expected[16] = {1024, 0,   256,  128,  512, 1024, 384,  1024,
                                  768,  896, 1024, 1024, 640, 1024, 1024, 1024};
    const int keys[4] = {kUp, kRight, kDown, kLeft};
    for (int combo = 0; combo < 16; ++combo) {
        for (int b = 0; b < 4; ++b) key(keys[b], (combo >> b) & 1);
        PAD_ReadAll();
        EXPECT_EQ(slot(0).direction, expected[combo]) << combo;
        // The held word keeps every direction key, even in combinations whose direction is
        // neutral. Bit b of the combination lands at bit b + 4: up 0x10, right 0x20, down 0x40,
        // left 0x80.
        EXPECT_EQ(slot(0).held & 0x00F0, combo << 4) << combo;
    }
}

TEST_F(PadRead, MouseButtonsDirectionAndPickReachTheMouseSlot) {
    PAD_ResetSlots();
    ASSERT_EQ(PAD_GetDeviceType(1), kMouse);
    AimOutputs out = {1, 0, 0x4000, 256};
    out.value = 7;
    AIM_SetOutputs(out);
    PAD_ReadAll();
    // The mouse direction is also folded into the button word: 0x4000 from the outputs plus 0x0020
    // for direction 256, right.
    EXPECT_EQ(slot(1).held, 0x4020);
    EXPECT_EQ(slot(1).direction, 256);
    EXPECT_EQ(slot(1).mouseValue, 7);
    EXPECT_EQ(slot(0).held, 0);
    // Taking the pick hands it out once and leaves -1 in the slot, so the same click cannot be
    // used twice.
    EXPECT_EQ(PAD_TakeMouseValue(1), 7);
    EXPECT_EQ(slot(1).mouseValue, -1);
    // The keyboard's slot never sees the mouse's pick.
    EXPECT_EQ(PAD_GetMouseValue(0), -1);
    AIM_SetOutputs({0, 0, 0, 1024});
    EXPECT_EQ(PAD_GetMouseValue(1), -1);
}

TEST_F(PadRead, JoystickButtonsAndStickReachItsSlot) {
    const int id = joystick_attach_virtual("Bullpen Pad", 2, 12, 0);
    ASSERT_GE(id, 0);
    sticks.push_back(id);
    joystick_set_axis(id, 0, 0);
    joystick_set_axis(id, 1, 0);
    // The slots are reset after the stick is attached, because the reset is what gives slot 2 its
    // device.
    PAD_ResetSlots();
    EXPECT_EQ(PAD_GetDeviceType(2), 6);
    joystick_set_button(id, 0, true);
    joystick_set_axis(id, 0, 32767);  // full right
    PAD_ReadAll();
    // Button 0 arrives as 0x8000, and the full right deflection sets both the 0x0020 bit and
    // direction 256.
    EXPECT_EQ(slot(2).held, 0x8020);
    EXPECT_EQ(slot(2).direction, 256);
    joystick_set_button(id, 0, false);
    joystick_set_axis(id, 0, 0);
    PAD_ReadAll();
    EXPECT_EQ(slot(2).held, 0);
    EXPECT_EQ(slot(2).direction, 1024);
}

// Plants a two-way link between slot 5 and actor 2, stored as 3 and 6, and checks that the reset
// clears both ends. In flags the slot number sits in the four bits from bit 2 up, while bits 0, 1
// and 10 survive.
TEST_F(PadRead, ResetGivesEachSlotItsNumberIconAndNeutralState) {
    slot(5).held = 0x1234;
    slot(5).actor = 3;
    slot(5).flags = 1u << 10 | 3u;
    actor(2).pad = 6;
    PAD_ResetSlots();
    const int32_t icons[8] = {0, 1, 4, 3, 4, 4, 4, 4};
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ((slot(n).flags >> 2) & 15, static_cast<uint32_t>(n));
        EXPECT_EQ(PAD_GetConfigNibble(n), icons[n]);
        EXPECT_EQ(slot(n).direction, 1024);
        EXPECT_EQ(slot(n).mouseValue, -1);
    }
    EXPECT_EQ(slot(5).held, 0);
    EXPECT_EQ(slot(5).actor, 0u);
    EXPECT_EQ(slot(5).flags & (1u << 10 | 3u), 1u << 10 | 3u);  // set-up and pick-off bits stay
    EXPECT_EQ(actor(2).pad, 0u);
}

// An overlay value and whether a press of the pause key may open the menu while it is shown.
struct PauseCase {
    uint8_t overlay;
    bool opens;
};

TEST_F(PadRead, PauseOpensTheMenuOnlyWithoutAnOverlay) {
    PAD_ResetSlots();
    for (const PauseCase& c : {PauseCase{0, true}, PauseCase{1, false}, PauseCase{3, false}}) {
        MENU_SetOpen(0, 0, 0);
        CTRLHELP_OverlayShown = c.overlay;
        // Escape is read once as up before it goes down. Without that read the key would still be
        // held from the previous case and would not count as a new press.
        key(kEsc, false);
        PAD_ReadAll();
        key(kEsc, true);
        PAD_ReadAll();
        EXPECT_EQ(MENU_IsOpen() != 0, c.opens) << int(c.overlay);
        if (c.opens) {
            EXPECT_EQ(MENU_GetOwnerPad(), 0);
        }
    }
}

// Two teams on the field: home fields (actors 0..9), visitors bat (10..19).
class PadPlayers : public PadWorld {
  protected:
    // Fills the field with twenty active players and names pitcher and batter. All eight slots
    // become keyboards, so one set of button masks fits each of them.
    void SetUp() override {
        PadWorld::SetUp();
        MatchState& m = MATCH_state;
        m.battingSide = 1;
        m.fieldingTeam = handle(0);
        m.battingTeam = handle(10);
        m.pitcher = handle(1);
        m.batter = handle(13);
        for (int i = 0; i < 20; ++i) {
            actor(i).flags = ACTOR_ACTIVE | (i >= 10 ? uint32_t{ACTOR_SIDE} : 0u);
            // Spaces the players 1000 apart along one axis, so the nearest to a ball can be read
            // from its position: 7000 is actor 7.
            actor(i).pos[0] = 1000 * i;
        }
        for (int n = 0; n < 8; ++n) PAD_SetDeviceType(n, kKeyboard);
    }
    // Follows each link from both ends and expects to arrive back at the start. Stored numbers are
    // one above the index, hence the subtractions; zero entries are unlinked and skipped.
    static void expectTwoWay() {
        for (int n = 0; n < 8; ++n)
            if (slot(n).actor) {
                EXPECT_EQ(actor(static_cast<int>(slot(n).actor) - 1).pad, static_cast<uint32_t>(n + 1)) << n;
            }
        for (int i = 0; i < 20; ++i)
            if (actor(i).pad) {
                EXPECT_EQ(slot(static_cast<int>(actor(i).pad) - 1).actor, handle(i)) << i;
            }
    }
    static void pressSwitch(int n) {
        slot(n).held = 0x1000;
        slot(n).pressed = 0x1000;
    }
};

// Relinking has to clear the old partner on whichever side is being replaced; otherwise two slots
// could claim one player, or a player would point at a slot that has moved on.
TEST_F(PadPlayers, LinksStayTwoWay) {
    PAD_LinkPlayer(&actor(4), &slot(0));
    EXPECT_EQ(slot(0).actor, handle(4));
    EXPECT_EQ(actor(4).pad, 1u);
    // A new player on the slot lets the old one go.
    PAD_LinkPlayer(&actor(5), &slot(0));
    EXPECT_EQ(actor(4).pad, 0u);
    // The same player on another slot leaves the first slot empty.
    PAD_LinkPlayer(&actor(5), &slot(2));
    EXPECT_EQ(slot(0).actor, 0u);
    EXPECT_EQ(slot(2).actor, handle(5));
    expectTwoWay();
    // Linking again changes nothing; null arguments do nothing.
    PAD_LinkPlayer(&actor(5), &slot(2));
    PAD_LinkPlayer(nullptr, &slot(2));
    EXPECT_EQ(PAD_AssignPlayer(nullptr, &slot(2)), 0);
    EXPECT_EQ(PAD_AssignPlayer(&actor(6), nullptr), 0);
    EXPECT_EQ(slot(2).actor, handle(5));
    PAD_ReleaseSlotPlayer(2);
    EXPECT_EQ(slot(2).actor, 0u);
    EXPECT_EQ(actor(5).pad, 0u);
}

TEST_F(PadPlayers, ReleasingThePitcherRestartsTheReadyTimers) {
    MATCH_state.processedTicks = 500;
    PAD_LinkPlayer(&actor(1), &slot(0));
    PAD_ReleasePlayer(&actor(1));
    // Timed while the pitcher still had his pad: a human pitcher is ready at once.
    EXPECT_EQ(MATCH_state.pitcherReadyTick, 501);
    EXPECT_EQ(MATCH_state.batterReadyTick, 501);
    EXPECT_EQ(actor(1).pad, 0u);
}

// The holder comes first, then the player nearest a moving ball, then the pitcher. In the last
// case the ball at 7100 is closest to actor 7, who is already controlled, so the choice falls to
// actor 8 at distance 900 ahead of actor 6 at 1100.
TEST_F(PadPlayers, SwitchGivesTheHolderTheChaserOrThePitcher) {
    MATCH_state.padSides[0] = 0;
    struct Case {
        const char* what;
        uint32_t holder;
        uint8_t moving;
        int32_t ballX;
        int start, expected;
    } cases[] = {
        {"ball at rest: the pitcher", 0, 0, 0, 4, 1},
        {"a fielder holds the ball", handle(5), 0, 0, 4, 5},
        {"loose ball: the nearest", 0, 1, 7000, 4, 7},
        {"loose ball, nearest is his: the second", 0, 1, 7100, 7, 8},
    };
    for (const Case& c : cases) {
        MATCH_state.holder = c.holder;
        MATCH_state.ball.moving = c.moving;
        MATCH_state.ball.pos[0] = c.ballX;
        // Each case links its own starting player to slot 0, which also lets go of the player left
        // there by the case before.
        PAD_LinkPlayer(&actor(c.start), &slot(0));
        pressSwitch(0);
        PAD_SwitchFielders();
        EXPECT_EQ(slot(0).actor, handle(c.expected)) << c.what;
        EXPECT_EQ(actor(c.start).pad, 0u) << c.what;
        expectTwoWay();
    }
}

TEST_F(PadPlayers, SwitchNeedsTheSwitchControlAFieldingPadAndAPlayerInPlay) {
    MATCH_state.padSides[0] = 0;
    PAD_LinkPlayer(&actor(4), &slot(0));
    // The press itself is valid; the extra 0x0001 in held is what blocks the switch.
    slot(0).held = 0x1001;
    slot(0).pressed = 0x1000;
    PAD_SwitchFielders();
    EXPECT_EQ(slot(0).actor, handle(4));
    actor(4).flags &= ~ACTOR_ACTIVE;
    pressSwitch(0);
    PAD_SwitchFielders();
    EXPECT_EQ(slot(0).actor, handle(4));
    // A slot without a side never switches.
    actor(4).flags |= ACTOR_ACTIVE;
    MATCH_state.padSides[0] = 2;
    PAD_SwitchFielders();
    EXPECT_EQ(slot(0).actor, handle(4));
}

TEST_F(PadPlayers, BatterAndFieldersGoToTheirSidesPadsAndSideTwoGetsNobody) {
    MATCH_state.padSides[0] = 0;  // fielding
    MATCH_state.padSides[2] = 1;  // batting
    MATCH_state.padSides[4] = 1;
    PAD_AssignBatterAndFielders();
    EXPECT_EQ(slot(0).actor, MATCH_state.pitcher);
    // The batter has one pad: the later batting slot takes him.
    EXPECT_EQ(slot(4).actor, MATCH_state.batter);
    EXPECT_EQ(slot(2).actor, 0u);
    for (int n : {1, 3, 5, 6, 7}) EXPECT_EQ(slot(n).actor, 0u) << n;
    expectTwoWay();
    // Slot 0 is the only fielding slot, so the new player replaces the pitcher there. The batting
    // call below fills slot 2, which is still free, and the batter stays on slot 4.
    PAD_AssignToFieldingPad(&actor(6));
    EXPECT_EQ(slot(0).actor, handle(6));
    PAD_AssignToBattingPad(&actor(15));
    EXPECT_EQ(slot(2).actor, handle(15));
    EXPECT_TRUE(PAD_PlayerSideHasPad(&actor(15)));
    MATCH_state.padSides[2] = MATCH_state.padSides[4] = 2;
    EXPECT_FALSE(PAD_PlayerSideHasPad(&actor(15)));
    EXPECT_FALSE(PAD_PlayerSideHasPad(nullptr));
}

// Side 2 keeps a slot from getting a player but not from being read, so its buttons remain
// available.
TEST_F(PadPlayers, ASideTwoSlotIsStillRead) {
    PAD_SetDeviceType(0, kKeyboard);
    key(kS, true);
    PAD_ReadAll();
    EXPECT_EQ(slot(0).held, 0x4000);
    PAD_AssignBatterAndFielders();
    EXPECT_EQ(slot(0).actor, 0u);
}

}  // namespace
