#pragma once
// What the main menu's overlays share: the loop of an overlay with spinners, and the texts
// their values show.
#include <cstdint>

struct FeSpinner;

// The value texts: numbers, difficulty levels, innings.
enum class MenuTexts { Numbers, Difficulty, Innings };
FeSpinner MENU_Spinner(int32_t left, int32_t right, int32_t text, int32_t value, int32_t maximum,
                       MenuTexts texts);

// Runs an overlay until its OK (1) or cancel (0) button is pressed; everyPass (may be null)
// runs after navigation on each pass. The overlay is shown, takes the input and the pointer,
// and gives them back.
int32_t MENU_RunOverlayLoop(int32_t overlay, int32_t ok, int32_t cancel, void (*everyPass)());
