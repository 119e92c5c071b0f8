/*
 * Tests the joystick calls against virtual SDL sticks instead of hardware. A test sets axes,
 * buttons and the hat on the virtual device, then reads them back through the JOY functions as
 * mapped state bits, raw values or pair words. The device must be attached before JOY_init, which
 * finds the sticks and answers how many there are.
 */
#include "tolm/pc/joystick.h"

#include "platform/input/joystick.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

class VirtualStick : public ::testing::Test {
  protected:
    // Attaches a stick with 4 axes, 10 buttons and 1 hat. Requiring JOY_init to answer exactly 1
    // makes it stick 0, the index the tests use; another connected stick would fail the set-up.
    void SetUp() override {
        id_ = joystick_attach_virtual("Dugout Stick", 4, 10, 1);
        ASSERT_GE(id_, 0);
        ASSERT_EQ(JOY_init(), 1);
    }
    void TearDown() override { joystick_detach_virtual(id_); }
    // An axis value on the 0..65535 scale.
    void set_x(uint32_t value) { joystick_set_axis(id_, 0, static_cast<int16_t>(int32_t(value) - 32768)); }
    // The subtraction is done in signed 32 bits before narrowing: 0 becomes -32768, 32768 becomes
    // the centre 0 and 65535 becomes 32767.
    void set_y(uint32_t value) { joystick_set_axis(id_, 1, static_cast<int16_t>(int32_t(value) - 32768)); }
    int id_ = -1;
};

TEST_F(VirtualStick, ButtonsMapThroughTheTable) {
    // Both axes are centred so that no direction bits mix with the button bits compared below.
    set_x(32768);
    set_y(32768);
    const std::pair<int, uint32_t> cases[] = {
        {0, 0x10},  {1, 0x40},  {2, 0x20},  {3, 0x80},   {4, 0x100},
        {5, 0x200}, {6, 0x400}, {7, 0x100}, {8, 0x8000}, {9, 0x10000},
    };
    // Each button is released before the next is pressed, so the state must equal one bit exactly.
    // Buttons 4 and 7 share 0x100.
    for (auto [button, bit] : cases) {
        joystick_set_button(id_, button, true);
        EXPECT_EQ(JOY_getstate(0), bit) << button;
        joystick_set_button(id_, button, false);
    }
    EXPECT_EQ(JOY_getstate(0), 0u);
}

TEST_F(VirtualStick, DirectionsHaveStrictThresholds) {
    struct Case {
        uint32_t x, y, bits;
    };
    // The dead zone reaches 8192 either side of 32768, limits included: 40960 and 24576 give
    // nothing, one step further gives a direction.
    const Case cases[] = {
        {40960, 32768, 0},
        {40961, 32768, JOY_RIGHT},
        {24576, 32768, 0},
        {24575, 32768, JOY_LEFT},
        {32768, 40961, JOY_DOWN},
        {32768, 24575, JOY_UP},
        {65535, 0, JOY_RIGHT | JOY_UP},
    };
    for (const Case& c : cases) {
        set_x(c.x);
        set_y(c.y);
        EXPECT_EQ(JOY_getstate(0), c.bits) << c.x << "," << c.y;
    }
}

TEST_F(VirtualStick, ReadGivesOnlyTheAskedPartsAndTheHatAngle) {
    set_x(65535);
    joystick_set_axis(id_, 2, -32768);
    joystick_set_button(id_, 2, true);
    joystick_set_hat(id_, 0, SDL_HAT_RIGHT);
    // z starts at 1 because the expected reading is 0, so a call that did not write it would show.
    uint32_t buttons = 0, x = 0, z = 1, pov = 0;
    ASSERT_EQ(JOY_read(0, &buttons, &x, nullptr, &z, nullptr, nullptr, nullptr, &pov), 1);
    // This is the raw mask, where button 2 is 1 << 2; JOY_getstate gives 0x20 for the same button.
    EXPECT_EQ(buttons, 0x4u);
    EXPECT_EQ(x, 65535u);
    EXPECT_EQ(z, 0u);
    EXPECT_EQ(pov, 9000u);
    joystick_set_hat(id_, 0, SDL_HAT_CENTERED);
    ASSERT_EQ(JOY_read(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &pov), 1);
    EXPECT_EQ(pov, 0xFFFFu);
    EXPECT_EQ(JOY_read(1, &buttons, &x, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(JOY_read(-1, &buttons, &x, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(JOY_getstate(1), 0u);
}

TEST_F(VirtualStick, NameButtonsAndAxesWord) {
    char name[256];
    // Filling the buffer first means the string compares equal only if the call writes its own
    // terminator.
    std::memset(name, 'x', sizeof(name));
    int32_t buttons = 0, axes = 0;
    ASSERT_EQ(JOY_getname(0, name, &buttons, &axes), 1);
    EXPECT_STREQ(name, "Dugout Stick");
    EXPECT_EQ(buttons, 10);
    EXPECT_EQ(axes, 0x4F);  // x, y, z, r and the hat
    EXPECT_EQ(JOY_getname(1, name, &buttons, &axes), 0);
}

TEST_F(VirtualStick, PairWordsCoverBothSticks) {
    joystick_set_button(id_, 0, true);
    set_x(100);
    set_y(200);
    EXPECT_EQ(JOY_buttonspair(), 0x301u);  // joystick 1 is missing
    EXPECT_EQ(JOY_pollpair(), 0x301u);
    EXPECT_EQ(JOY_pairx[0], 100);
    EXPECT_EQ(JOY_pairy[0], 200);
}

TEST(Joystick, UnpluggedStickReadsNothing) {
    int id = joystick_attach_virtual("Spare", 2, 2, 0);
    ASSERT_GE(id, 0);
    ASSERT_GE(JOY_init(), 1);
    // Detached after JOY_init has counted it, so reading index 0 must notice that the device has
    // gone.
    joystick_detach_virtual(id);
    uint32_t x = 0;
    EXPECT_EQ(JOY_read(0, nullptr, &x, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(JOY_getstate(0), 0u);
}

}  // namespace
