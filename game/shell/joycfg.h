#pragma once
// The local input devices through fixed device slots: 0 the keyboard, 1 the mouse, 2..4 the
// first three joysticks. Each is turned into the game's 16-bit button mask and a direction
// (0..1023 clockwise from up, 1024 centred), and the keyboard and the mouse are routed to the
// controller slot they feed when joysticks are in use too.
#include <cstddef>
#include <cstdint>

constexpr int32_t JOYCFG_SLOTS = 5;
constexpr int32_t JOYCFG_CENTRED = 1024;
constexpr int32_t JOYCFG_TYPE_KEYBOARD = 0;
constexpr int32_t JOYCFG_TYPE_MOUSE = 4;

// One joystick's record in the "JSTICKS" block.
struct JoyDevice {
    uint32_t flags;  // bit 0 present, bits 2-5 button count, bits 6-13 device type
    char name[82];
    uint16_t raw;  // bit 0 up, 1 down, 2 right, 3 left, button k at bit k + 3
};
static_assert(sizeof(JoyDevice) == 88 && offsetof(JoyDevice, raw) == 86);

struct JoyState {
    int32_t xMin, yMin, xMax, yMax;
    int32_t x, y;
    int32_t centreX, centreY;
    int32_t deadX, deadY;  // half dead zones
    int32_t cellX, cellY;  // 16 x 16 grid cell of the last position
    uint16_t buttonMask;   // bit k-1 for button k
    uint16_t reserved;
};
static_assert(sizeof(JoyState) == 52);

void JOYCFG_InitDevices();
// By the name's maker prefix, else by the device's button count.
int32_t JOYCFG_DeviceTypeOfName(const JoyDevice* device);
int32_t JOYCFG_DeviceCount();
int32_t JOYCFG_DeviceTypeOfSlot(int32_t slot);
// The device record of a joystick (device index = slot - 2), or null.
const JoyDevice* JOYCFG_Device(int32_t index);
int JOYCFG_IsSlotAvailable(int32_t slot);
// mode 0 menu mode, non-zero game mode.
uint16_t JOYCFG_PollSlot(int32_t slot, int32_t mode);
uint16_t JOYCFG_PollDevice(int32_t slot, int32_t mode);
int32_t JOYCFG_ReadDirection(int32_t slot);
int32_t JOYCFG_KeyDirection(uint16_t mask);
// Cell (i, j) of the joystick direction table.
int32_t JOYCFG_JoyDirection(int32_t cellX, int32_t cellY);
void JOYCFG_SetOwnerChat();
void JOYCFG_ClearOwner();
void JOYCFG_SetOwnerMenu();
void JOYCFG_SetOwnerReplaySave();
// Sets the input mode (1 or 2) and finds the controller slots the keyboard (first pad) and the
// mouse (second pad) feed; answers the first pad.
int32_t JOYCFG_SetInputMode(int32_t mode);
int32_t JOYCFG_FirstPad();
int32_t JOYCFG_SecondPad();
// Forgets the devices and the input state (shut-down, tests).
void JOYCFG_Shutdown();
