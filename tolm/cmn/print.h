#pragma once
// Debug print channels and output devices, chosen at run time through the environment
// variables PRINT_CHANNEL and PRINT_DEVICE, and the monochrome text screen.
#include <cstdint>

constexpr int PRINT_MAXCHANNELS = 64;
constexpr int PRINT_MAXDEVICES = 8;

enum : int {
    PRINT_ALL = 0,
    PRINT_TOLM = 1,
    PRINT_ALERT = 2,
    PRINT_GENERAL = 3,
    PRINT_MEMORY = 4,
    PRINT_CONNECTION = 5,
    PRINT_GRAPHICS = 6,
    PRINT_FILE = 7,
    PRINT_INPUT = 8,
    PRINT_SYSTEM = 9,
    PRINT_3D = 10,
    PRINT_FONT = 11,
    PRINT_CODEC = 12,
    PRINT_MATH = 13,
    PRINT_QZGL = 14,
    PRINT_CAPTURE = 15,
};

enum : int { PRINT_DEVMONO = 0, PRINT_DEVCONSOLE = 1, PRINT_DEVDEBUGGER = 2 };

enum : uint32_t { PRINT_ON = 1, PRINT_DEFAULTSET = 2 };

using PRINT_Output = void (*)(int channel, const char* text);

struct PRINT_Channel {
    const char* name;
    uint32_t flags;
};

struct PRINT_Device {
    const char* name;
    PRINT_Output output;
    uint32_t flags;
};

void PRINT_printf(int channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PRINT_alertf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PRINT_setchannel(int channel, int on);
int PRINT_ischannelon(int channel);
void PRINT_namechannel(int channel, const char* name);
void PRINT_setdevice(int device, int on);
int PRINT_isdeviceon(int device);
void PRINT_definedevice(int device, const char* name, PRINT_Output output);
void PRINT_devicecall(int device, int channel, const char* text);
void PRINT_init();
void PRINT_shutdown();

void PRINT_mono(int channel, const char* text);
void PRINT_console(int channel, const char* text);
void PRINT_debugger(int channel, const char* text);

// The monochrome text screen: 80 x 25 cells of (character, attribute), backed by memory.
constexpr int MONO_COLUMNS = 80;
constexpr int MONO_ROWS = 25;
constexpr int MONO_BYTES = MONO_COLUMNS * MONO_ROWS * 2;
constexpr int MONO_PAGES = 2;

extern int32_t MONO_level;  // the mono routines do nothing below 2

int MONO_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int MONO_printat(int column, int row, const char* format, ...) __attribute__((format(printf, 3, 4)));
void MONO_puts(const char* text);
void MONO_clear();
void MONO_setscrolltop(int row);
void MONO_setattr(int attribute);
void MONO_settabwidth(int width);
void MONO_setpage(int page);
void MONO_scroll();
// The cell buffer of the current page and the cursor's byte offset in it.
uint8_t* MONO_buffer();
int32_t MONO_cursor();
