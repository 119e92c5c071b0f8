/*
 * Feeds a virtual stick with known inputs and checks what the joystick layer reports for them. The
 * stick is attached and scanned first; after that the setters take the id from attaching, while
 * caps and read take an index into the scanned sticks.
 */
#include "platform/input/joystick.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

TEST(Joystick, VirtualStickReadsScaledAxesButtonsAndHat) {
    int id = joystick_attach_virtual("Bullpen Pad", 4, 12, 1);
    ASSERT_GE(id, 0);
    ASSERT_EQ(joystick_scan(), 1);
    JoystickCaps caps;
    ASSERT_TRUE(joystick_caps(0, &caps));
    EXPECT_STREQ(caps.name, "Bullpen Pad");
    EXPECT_EQ(caps.buttons, 12);
    EXPECT_EQ(caps.axes, 4);
    EXPECT_EQ(caps.hats, 1);

    ASSERT_TRUE(joystick_set_axis(id, 0, 32767));
    ASSERT_TRUE(joystick_set_axis(id, 1, -32768));
    ASSERT_TRUE(joystick_set_axis(id, 3, 0));
    ASSERT_TRUE(joystick_set_button(id, 0, true));
    ASSERT_TRUE(joystick_set_button(id, 11, true));
    ASSERT_TRUE(joystick_set_hat(id, 0, SDL_HAT_LEFTDOWN));
    JoystickState state;
    ASSERT_TRUE(joystick_read(0, &state));
    // Signed axis values are moved up by 32768: 32767 becomes 65535, -32768 becomes 0 and 0
    // becomes 32768.
    EXPECT_EQ(state.axes[0], 65535u);
    EXPECT_EQ(state.axes[1], 0u);
    EXPECT_EQ(state.axes[3], 32768u);
    EXPECT_EQ(state.axes[4], 32768u);  // an axis the stick lacks reads centred
    // Button n sets bit n, so buttons 0 and 11 give 0x001 + 0x800.
    EXPECT_EQ(state.buttons, 0x801u);
    EXPECT_EQ(state.pov, 22500u);

    ASSERT_TRUE(joystick_set_hat(id, 0, SDL_HAT_CENTERED));
    ASSERT_TRUE(joystick_read(0, &state));
    EXPECT_EQ(state.pov, JOYSTICK_POV_CENTRED);

    EXPECT_FALSE(joystick_read(1, &state));
    EXPECT_FALSE(joystick_read(-1, &state));
    EXPECT_TRUE(joystick_detach_virtual(id));
    // The index stops working as soon as the stick is detached, before another scan.
    EXPECT_FALSE(joystick_read(0, &state));
    EXPECT_EQ(joystick_scan(), 0);
}

TEST(Joystick, HatAngles) {
    // Angles are hundredths of a degree, clockwise from up.
    const std::pair<uint8_t, uint32_t> cases[] = {
        {SDL_HAT_UP, 0},
        {SDL_HAT_RIGHTUP, 4500},
        {SDL_HAT_RIGHT, 9000},
        {SDL_HAT_RIGHTDOWN, 13500},
        {SDL_HAT_DOWN, 18000},
        {SDL_HAT_LEFTDOWN, 22500},
        {SDL_HAT_LEFT, 27000},
        {SDL_HAT_LEFTUP, 31500},
        {SDL_HAT_CENTERED, JOYSTICK_POV_CENTRED},
    };
    for (auto [hat, angle] : cases) EXPECT_EQ(joystick_hat_angle(hat), angle) << int(hat);
}

}  // namespace
