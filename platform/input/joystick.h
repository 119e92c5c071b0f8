#pragma once
// Joysticks through SDL, numbered from 0 in SDL's device order as of the last scan.
// Axes are scaled to 0..65535 (32768 centred), the first hat becomes an angle in
// hundredths of a degree clockwise from up (JOYSTICK_POV_CENTRED when centred).
// Virtual joysticks stand in for real ones in tests.
#include <cstdint>

constexpr uint32_t JOYSTICK_POV_CENTRED = 0xFFFF;
constexpr int JOYSTICK_AXES = 6;  // x, y, z, r, u, v

struct JoystickCaps {
    char name[256];
    int32_t buttons;
    int32_t axes;
    int32_t hats;
};

struct JoystickState {
    uint32_t axes[JOYSTICK_AXES];
    uint32_t buttons;  // bit i = button i + 1
    uint32_t pov;
};

// Starts SDL's joysticks once for the process. A window's thread calls it before it pumps
// events: SDL's pump would otherwise meet the joystick state half made by another thread.
bool joystick_start();
// Opens every joystick SDL reports (closing those of the previous scan); the count.
int joystick_scan();
int joystick_count();
bool joystick_caps(int index, JoystickCaps* caps);
bool joystick_read(int index, JoystickState* state);
// The hat angle of an SDL hat position.
uint32_t joystick_hat_angle(uint8_t hat);

// Virtual joysticks: attach gives an id for the setters (not a device number).
int joystick_attach_virtual(const char* name, int axes, int buttons, int hats);
bool joystick_set_axis(int id, int axis, int16_t value);
bool joystick_set_button(int id, int button, bool down);
bool joystick_set_hat(int id, int hat, uint8_t sdl_hat);
bool joystick_detach_virtual(int id);
