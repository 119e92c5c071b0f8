#pragma once
// The controls help's pages: four groups of seven, by device kind.
#include <cstddef>
#include <cstdint>

constexpr int32_t CTRLHELP_GROUPS = 4;
constexpr int32_t CTRLHELP_PAGES = 7;
enum : int32_t { CTRLHELP_KEYBOARD = 0, CTRLHELP_MOUSE = 1, CTRLHELP_NAMED_PAD = 2, CTRLHELP_JOYSTICK = 3 };

// A line of a page; a list ends with x = -1 (0xFFFF).
struct HelpLabel {
    char text[80];
    uint8_t style;  // 1 would take the HUD's second text call
    uint8_t spare[3];
    uint32_t colour;
    int16_t x, y;  // HUD screen units
};
static_assert(sizeof(HelpLabel) == 92);
static_assert(offsetof(HelpLabel, colour) == 84 && offsetof(HelpLabel, x) == 88);

struct HelpPage {
    const HelpLabel* labels;
    uint32_t titleShape;
    char title[20];
};

extern const HelpPage CTRLHELP_Pages[CTRLHELP_GROUPS][CTRLHELP_PAGES];
