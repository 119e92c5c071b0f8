/*
 * Drives the controller slots with virtual joysticks, a table of held keys, set mouse outputs and
 * a match state of its own, and checks the button masks and directions that come back. Slot 0 is
 * the keyboard, slot 1 the mouse, and the sticks follow from slot 2. JOYCFG_PollSlot reads a slot
 * in game mode (1) or menu mode (0), and JOYCFG_ReadDirection gives the direction that goes with
 * it. The later tests set sides and menus, from which JOYCFG_SetInputMode picks the pads that
 * keyboard and mouse feed.
 */
#include "game/shell/joycfg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/ingame/padquery.h"
#include "game/league/matchside.h"
#include "platform/input/joystick.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/startup.h"

namespace {

constexpr int kEnter = 0x1C, kEsc = 0x01, kUp = 0xC8, kDown = 0xD0, kRight = 0xCD, kTab = 0x0F, kS = 0x1F,
              kCtrl = 0x1D, kOne = 0x02;

// Virtual joysticks, the keyboard's key table, the mouse outputs and a bound match state in
// which every controller slot is without a side.
class Devices : public ::testing::Test {
  protected:
    void SetUp() override {
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
        LEAGUE_BindMatchState(match.data());
        // The state starts as zeros, and 0 is the home side, so each slot needs a 2 to be without
        // one.
        for (int s = 0; s < 8; ++s) side(s, 2);
        release_keys();
        AIM_SetOutputs({0, 0, 0, 1024});
        MENU_SetOpen(0, 0, 0);
        JOYCFG_Shutdown();
    }
    void TearDown() override {
        JOYCFG_Shutdown();
        for (int id : sticks) joystick_detach_virtual(id);
        joystick_scan();
        release_keys();
        AIM_SetOutputs({0, 0, 0, 1024});
        MENU_SetOpen(0, 0, 0);
        PAD_SetNetHost(0);
        PAD_ClearLocalPad();
        PAD_SetDeviceType(3, -1);
        // The vector goes away with the fixture, so the binding must not outlive it.
        LEAGUE_BindMatchState(nullptr);
    }
    int attach(const char* name, int buttons) {
        int id = joystick_attach_virtual(name, 2, buttons, 0);
        EXPECT_GE(id, 0);
        sticks.push_back(id);
        centre(id);
        return id;
    }
    // An axis on the 0..65535 scale.
    static void axes(int id, int32_t x, int32_t y) {
        // Moves the scale to the signed one: 0 becomes -32768, 32768 becomes 0 and 65535 becomes
        // 32767.
        joystick_set_axis(id, 0, static_cast<int16_t>(x - 32768));
        joystick_set_axis(id, 1, static_cast<int16_t>(y - 32768));
    }
    static void centre(int id) { axes(id, 32768, 32768); }
    // The table is indexed by the low seven bits of the code, so kUp, 0xC8, sets entry 0x48.
    static void key(int code, bool down) { GRAPH_keydown[code & 127] = down ? 1 : 0; }
    static void release_keys() {
        for (auto& k : GRAPH_keydown) k = 0;
    }
    void side(int slot, uint8_t s) { match[MATCH_PAD_SIDES + slot] = s; }

    std::vector<uint8_t> match = std::vector<uint8_t>(MATCH_STATE_SIZE);
    std::vector<int> sticks;
};

TEST_F(Devices, ButtonCountsAndTypes) {
    attach("Bullpen Pad", 12);
    attach("Gravis Xterminator Digital", 4);
    attach("Two Button Stick", 2);
    attach("Fourth Stick", 12);
    JOYCFG_InitDevices();
    ASSERT_EQ(JOYCFG_DeviceCount(), 4);
    // The flags hold the button count from bit 2 and the type from bit 6, so ten buttons of type 6
    // add 40 and 384 to the set bit 0. Twelve buttons count as ten on the first stick and as eight
    // on the fourth.
    struct Case {
        int32_t index, buttons, type;
    } cases[] = {{0, 10, 6}, {1, 4, 5}, {2, 2, 3}, {3, 8, 1}};
    for (const Case& c : cases) {
        const JoyDevice* d = JOYCFG_Device(c.index);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ((d->flags >> 2) & 15, static_cast<uint32_t>(c.buttons)) << c.index;
        EXPECT_EQ(static_cast<int32_t>((d->flags >> 6) & 255), c.type) << c.index;
        EXPECT_EQ(d->flags & 1, 1u);
    }
    EXPECT_EQ(JOYCFG_DeviceTypeOfSlot(0), 0);
    EXPECT_EQ(JOYCFG_DeviceTypeOfSlot(1), 4);
    EXPECT_EQ(JOYCFG_DeviceTypeOfSlot(3), 5);
    EXPECT_EQ(JOYCFG_IsSlotAvailable(4), 1);
    // Four devices are counted, yet the slot of the fourth, 5, is not available.
    EXPECT_EQ(JOYCFG_IsSlotAvailable(5), 0);
    match[MATCH_NETWORK_GAME] = 1;
    EXPECT_EQ(JOYCFG_IsSlotAvailable(3), 0);
    EXPECT_EQ(JOYCFG_IsSlotAvailable(1), 1);
    EXPECT_EQ(JOYCFG_PollDevice(3, 1), 0);
}

TEST_F(Devices, DirectionsOfAStick) {
    int id = attach("Bullpen Pad", 4);
    // Directions run clockwise from 0 for up through 256, 512 and 768, with 1024 for centred. The
    // mask has a threshold of its own: at x 16383 the left bit 0x0080 is set, at 16384 it is not,
    // though the direction is still 768.
    struct Case {
        int32_t x, y, direction;
        uint16_t game;
    } cases[] = {
        {32768, 32768, 1024, 0},     {65535, 32768, 256, 0x0020}, {32768, 0, 0, 0x0010},
        {32768, 65535, 512, 0x0040}, {0, 32768, 768, 0x0080},     {26000, 30000, 1024, 0},
        {16383, 32768, 768, 0x0080},  // the threshold itself still counts
        {16384, 32768, 768, 0},       // the direction comes from the grid, not the threshold
    };
    for (const Case& c : cases) {
        axes(id, c.x, c.y);
        EXPECT_EQ(JOYCFG_PollSlot(2, 1), c.game) << c.x << "," << c.y;
        EXPECT_EQ(JOYCFG_ReadDirection(2), c.direction) << c.x << "," << c.y;
    }
    EXPECT_EQ(JOYCFG_ReadDirection(3), 1024);  // no such stick
    EXPECT_EQ(JOYCFG_JoyDirection(8, 8), 1024);
}

TEST_F(Devices, ButtonMasksByButtonCountAndMode) {
    // One button can give different masks on different sticks: button 2 is 0x4000 with four
    // buttons and 0x2000 with eight. With two buttons the pair has its own mask, 0x2000, while
    // with four the game mask 0x9000 joins 0x8000 and 0x1000.
    struct Case {
        int buttons;
        std::vector<int> held;
        uint16_t game, menu;
    } cases[] = {
        {2, {0, 1}, 0x2000, 0x1000},  {2, {0}, 0x8000, 0x8000},  {2, {1}, 0x1000, 0x4000},
        {4, {0, 1}, 0x9000, 0x0001},  {4, {2}, 0x4000, 0x0000},  {4, {3}, 0x2000, 0x0008},
        {8, {1}, 0x4000, 0x0008},     {8, {2}, 0x2000, 0x2000},  {8, {3}, 0x1000, 0x0001},
        {8, {4, 5, 6, 7}, 0x0F00, 0}, {10, {8}, 0x0001, 0},      {10, {9}, 0x0008, 0},
        {10, {2}, 0x2000, 0x0008},    {10, {0}, 0x8000, 0x0001},
    };
    for (const Case& c : cases) {
        int id = attach("Bullpen Pad", c.buttons);
        JOYCFG_Shutdown();
        for (int b : c.held) joystick_set_button(id, b, true);
        EXPECT_EQ(JOYCFG_PollSlot(2, 1), c.game) << c.buttons << " buttons, first " << c.held[0];
        EXPECT_EQ(JOYCFG_PollSlot(2, 0), c.menu) << c.buttons << " buttons, first " << c.held[0];
        // The stick is removed so that the next case's stick is again the first one, in slot 2.
        // Its id leaves the list too, or TearDown would detach it a second time.
        joystick_detach_virtual(id);
        sticks.pop_back();
        JOYCFG_Shutdown();
        joystick_scan();
    }
}

TEST_F(Devices, MenuModeKeepsTheRawDirections) {
    int id = attach("Bullpen Pad", 4);
    axes(id, 65535, 0);
    EXPECT_EQ(JOYCFG_PollSlot(2, 0), 0x0005);  // up and right
}

TEST_F(Devices, KeyboardTablesByOwnerAndMode) {
    // The owner decides what a key gives, and without an owner an open menu does. S is 0x4000 in
    // play but nothing while the chat or the replay save owns the keyboard.
    struct Case {
        void (*owner)();
        int menuOpen;
        int code;
        uint16_t mask;
    } cases[] = {
        {JOYCFG_ClearOwner, 0, kS, 0x4000},
        {JOYCFG_ClearOwner, 0, kEnter, 0},
        {JOYCFG_ClearOwner, 0, kTab, 0},
        {JOYCFG_ClearOwner, 1, kEnter, 0x4000},
        {JOYCFG_ClearOwner, 1, kTab, 0x1000},
        {JOYCFG_SetOwnerChat, 0, kS, 0},
        {JOYCFG_SetOwnerChat, 0, kTab, 0x1000},
        {JOYCFG_SetOwnerMenu, 0, kEnter, 0x4000},
        {JOYCFG_SetOwnerMenu, 0, kOne, 0x0400},
        {JOYCFG_SetOwnerReplaySave, 0, kS, 0},
        {JOYCFG_SetOwnerReplaySave, 0, kEnter, 0x4000},
    };
    for (const Case& c : cases) {
        c.owner();
        MENU_SetOpen(c.menuOpen, 0, 0);
        key(c.code, true);
        EXPECT_EQ(JOYCFG_PollSlot(0, 1), c.mask) << c.code;
        key(c.code, false);
    }
    JOYCFG_ClearOwner();
    // Menu mode: the first held key in its order wins.
    key(kCtrl, true);
    key(kEnter, true);
    // The masks are not joined: Enter comes before Ctrl, so its 0x0008 hides the 0x4000 until
    // Enter is released.
    EXPECT_EQ(JOYCFG_PollSlot(0, 0), 0x0008);
    key(kEnter, false);
    EXPECT_EQ(JOYCFG_PollSlot(0, 0), 0x4000);
}

TEST_F(Devices, KeyboardDirectionsAndEscOncePerPress) {
    key(kUp, true);
    key(kRight, true);
    JOYCFG_PollSlot(0, 1);
    // Up is 0 and right is 256, so both together give the value halfway. Up with down, below,
    // cancels to the centred 1024.
    EXPECT_EQ(JOYCFG_ReadDirection(0), 128);
    key(kRight, false);
    key(kDown, true);
    JOYCFG_PollSlot(0, 1);
    EXPECT_EQ(JOYCFG_ReadDirection(0), 1024);
    key(kUp, false);
    key(kDown, false);

    key(kEsc, true);
    // A held Esc gives nothing on later polls, and it reports again when pressed after a poll that
    // found it up.
    EXPECT_EQ(JOYCFG_PollSlot(0, 1), 0x0008);
    EXPECT_EQ(JOYCFG_PollSlot(0, 1), 0x0000);
    EXPECT_EQ(JOYCFG_PollSlot(0, 1), 0x0000);
    key(kEsc, false);
    EXPECT_EQ(JOYCFG_PollSlot(0, 1), 0x0000);
    key(kEsc, true);
    EXPECT_EQ(JOYCFG_PollSlot(0, 1), 0x0008);
}

TEST_F(Devices, MouseSlotAndItsKeptBits) {
    AIM_SetOutputs({1, 0, 0x4000, 384});
    // Direction 384 lies between right, 256, and down, 512, so the bits 0x0020 and 0x0040 join the
    // button's 0x4000.
    EXPECT_EQ(JOYCFG_PollSlot(1, 1), 0x4060);
    EXPECT_EQ(JOYCFG_ReadDirection(1), 384);
    AIM_SetOutputs({0, 1, 0x4000, 384});  // inactive during a replay: buttons only
    EXPECT_EQ(JOYCFG_PollSlot(1, 1), 0x4000);
    EXPECT_EQ(JOYCFG_ReadDirection(1), 1024);
    EXPECT_EQ(JOYCFG_PollSlot(1, 0), 0);
}

TEST_F(Devices, InputModeRoutesKeyboardAndMouseToAJoystickSide) {
    attach("Bullpen Pad", 4);
    side(3, 0);  // the second stick plays for the home side
    // The first pad is the one the keyboard feeds, the second the one the mouse feeds. Each change
    // of sides or menu below is followed by a new JOYCFG_SetInputMode before the pads are read.
    EXPECT_EQ(JOYCFG_SetInputMode(2), 3);
    EXPECT_EQ(JOYCFG_FirstPad(), 3);
    EXPECT_EQ(JOYCFG_SecondPad(), 3);
    // Slot 0 gives nothing of its own while it feeds slot 3 in input mode 2.
    key(kS, true);
    EXPECT_EQ(JOYCFG_PollSlot(0, 1), 0);
    key(kS, false);

    // A keyboard with a side keeps to itself; the mouse still feeds the stick.
    side(0, 1);
    JOYCFG_SetInputMode(2);
    EXPECT_EQ(JOYCFG_FirstPad(), -1);
    EXPECT_EQ(JOYCFG_SecondPad(), 3);

    // A menu opened by pad 4, which has no side, takes both in input mode 2.
    side(0, 2);
    MENU_SetOpen(1, 4, 0);
    JOYCFG_SetInputMode(2);
    EXPECT_EQ(JOYCFG_FirstPad(), 4);
    EXPECT_EQ(JOYCFG_SecondPad(), 4);

    // During a replay only the menu owner's slot answers.
    MENU_SetOpen(1, 2, 0);
    // Slot 3 is still on side 0 as well, yet the answer is the menu owner's slot 2.
    side(2, 0);
    match[0x183EC] = 1;
    JOYCFG_SetInputMode(1);
    EXPECT_EQ(JOYCFG_FirstPad(), 2);
    match[0x183EC] = 0;
    MENU_SetOpen(0, 0, 0);
    side(2, 2);
    side(3, 2);
    EXPECT_EQ(JOYCFG_SetInputMode(2), -1);
}

TEST_F(Devices, InInputMode1AFedStickTakesOnlyEsc) {
    int id = attach("Bullpen Pad", 4);
    side(2, 0);
    JOYCFG_SetInputMode(1);
    ASSERT_EQ(JOYCFG_FirstPad(), 2);
    joystick_set_button(id, 0, true);
    key(kS, true);
    key(kEsc, true);
    // Button 0 gives 0x8000 and Esc 0x0008; the 0x4000 of the held S does not reach the stick.
    EXPECT_EQ(JOYCFG_PollSlot(2, 1), 0x8008);
    key(kEsc, false);
    key(kS, false);
    // In input mode 1 the keyboard still plays on slot 0, without Esc while it feeds a stick.
    key(kS, true);
    EXPECT_EQ(JOYCFG_PollSlot(0, 1), 0x4000);
}

TEST_F(Devices, NetworkJoinerFeedsItsLocalPad) {
    match[MATCH_NETWORK_GAME] = 1;
    PAD_SetNetHost(0);
    side(3, 1);
    PAD_NetRegisterPad(3);
    ASSERT_EQ(PAD_GetLocalPad(0), 3);
    PAD_SetDeviceType(3, 2);  // a stick drives slot 3 on this machine
    JOYCFG_SetInputMode(2);
    EXPECT_EQ(JOYCFG_FirstPad(), 3);
    EXPECT_EQ(JOYCFG_SecondPad(), 3);
    // With the keyboard driving slot 3 it has a side of its own.
    PAD_SetDeviceType(3, 0);
    JOYCFG_SetInputMode(2);
    // The -1 means that the keyboard feeds no other slot, while the mouse still feeds the local
    // pad.
    EXPECT_EQ(JOYCFG_FirstPad(), -1);
    EXPECT_EQ(JOYCFG_SecondPad(), 3);
}

}  // namespace
