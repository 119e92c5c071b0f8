#pragma once
// The mouse as the main window reports it, held inside a limit rectangle, and the
// public state the game reads after refreshing it through MOUSE_readhook.
#include <atomic>
#include <cstdint>

struct MOUSE_STATE {
    std::atomic<int32_t> x;
    std::atomic<int32_t> y;
    std::atomic<int32_t> buttons;  // bit 0 left, bit 1 right, bit 2 middle
};

extern MOUSE_STATE MOUSE_State;

using MOUSE_Hook = int32_t (*)();
using MOUSE_ButtonHook = int32_t (*)(int32_t buttons);
extern MOUSE_Hook MOUSE_readhook;
extern MOUSE_Hook MOUSE_showhook;
extern MOUSE_Hook MOUSE_hidehook;
extern MOUSE_ButtonHook MOUSE_buttonhook;

// The empty hook every slot holds until MOUSE_init.
int32_t SYS_nullhook();

int32_t MOUSE_init();
void MOUSE_setlimits(int32_t left, int32_t top, int32_t right, int32_t bottom);
void MOUSE_getlimits(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
int32_t MOUSE_poll();
int32_t MOUSE_read();
void MOUSE_get(int32_t* buttons, int32_t* x, int32_t* y);
void MOUSE_setpos(int32_t x, int32_t y);
void MOUSE_event(int32_t x, int32_t y, int32_t buttons, int32_t notify);
int32_t MOUSE_show();
int32_t MOUSE_hide();
int32_t MOUSE_showcount();
