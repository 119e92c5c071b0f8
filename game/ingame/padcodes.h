#pragma once
// Secret button sequences entered on any pad while the four-button layer is held.
#include <cstdint>

constexpr int32_t PAD_CODE_MASKS = 10;
constexpr int32_t PAD_CODE_COUNT = 11;
constexpr uint16_t PAD_CODE_END = 0xFFFF;
// The four buttons held down while a code is entered.
constexpr uint16_t PAD_CODE_LAYER = 0x0F00;
// Ticks a step's press or release keeps the pad's progress alive.
constexpr uint32_t PAD_CODE_STEP_TICKS = 60;

struct ButtonCodeEntry {
    uint32_t action;
    uint16_t masks[PAD_CODE_MASKS];  // ended by PAD_CODE_END
};
static_assert(sizeof(ButtonCodeEntry) == 24);

// Ended by an entry whose action is 0.
extern const ButtonCodeEntry PAD_ButtonCodeTable[PAD_CODE_COUNT + 1];

// Flipped by code 79; kept for the whole run of the program.
extern uint32_t PAD_WideScreenWord;

// The number of steps of code i.
int32_t PAD_ButtonCodeSteps(int32_t i);
// A pad's progress word for code i and its step timer.
uint32_t PAD_ButtonCodeProgress(int32_t pad, int32_t i);
uint32_t PAD_ButtonCodeTimer(int32_t pad);
