#pragma once
// Keyboard input: keys come from the main window's key ring and are translated from
// scan codes into the game's key codes by the modifier keys held when they are read.
// A key code holds a character in its low byte, or a special key in its high byte.
#include <atomic>
#include <cstdint>

// The keyboard device: on Linux the window layer's view of the keyboard, standing
// where the program opened its keyboard through the input device interface.
struct DIDEV_Device {
    int32_t type;
    int32_t buffersize;
    int32_t axismode;     // 2 absolute, 3 relative
    int32_t cooperation;  // 5 exclusive, else non-exclusive
    int32_t acquired;
};

struct KEY_Description {
    uint32_t type;
    uint32_t flags;  // bit 0: attached
    uint32_t axes;
    uint32_t buttons;
    uint32_t povs;
    char instancename[260];
    char productname[260];
};

struct KEY_StateBlock {
    uint8_t header[4];
    uint8_t keys[256];  // bit 7 set while held, by scan code with bit 7 for extended keys
};

using KEY_ReadHook = uint32_t (*)();
using KEY_SubRoutine = void (*)();

constexpr int KEY_MAXSUBS = 64;
constexpr int32_t KEY_TABLESIZE = 91;

extern KEY_ReadHook KEY_readhook;
extern std::atomic<int32_t> KEY_capslock;
extern KEY_Description KEY_description;
extern const uint8_t KEY_japanesemap[128];

int32_t KEY_init();
void KEY_shutdown();
int32_t KEY_setstate(int32_t setting, uintptr_t value);
void* KEY_getstate(int32_t state);
uint32_t KEY_get();
uint32_t KEY_getsub();
uint32_t KEY_getraw();
uint32_t KEY_peek();
int32_t KEY_flush();
uint32_t KEY_waitkey(int32_t ticks);
uint32_t KEY_waitalarm();
uint32_t KEY_translate(int32_t scan, int32_t extended);
uint8_t KEY_isdown(int32_t scan);
int32_t KEY_scancode(uint32_t code);
uint32_t KEY_substitute(uint32_t code);
void interpretsub(uint32_t code, KEY_SubRoutine routine);
void KEY_unsubstitute(uint32_t code);
void KEY_setlock(int32_t lock, int32_t on);
void KEY_numlockon();
void KEY_numlockoff();
int32_t KEY_checkjapanese();

int32_t DIDEV_pollstate(DIDEV_Device* device, void* buffer, int32_t bytes);
int32_t DIDEV_describe(DIDEV_Device* device, KEY_Description* description);
void DIDEV_setbuffersize(DIDEV_Device* device, int32_t entries);
void DIDEV_setaxismode(DIDEV_Device* device, int32_t mode);
int32_t DIDEV_getaxismode(DIDEV_Device* device);
void DIDEV_setcooperation(DIDEV_Device* device, int32_t mode);
int32_t DIDEV_getgranularity(DIDEV_Device* device, int32_t object);
