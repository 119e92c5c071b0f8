#pragma once
// The replay controls: the panel with the focus name and the picture buttons the mouse can
// press, the progress bar, the focus list while the user steers the replay camera and the
// replay hint bar. HUD_DrawReplayControls (hudpanels.h) draws them each frame of a replay.
#include <cstdint>

constexpr int32_t HUD_REPLAY_BUTTONS = 11;
constexpr int32_t HUD_REPLAY_PANEL = 11;  // the record of the whole panel
constexpr int32_t HUD_REPLAY_SAVE_BUTTON = 7;
constexpr int32_t HUD_REPLAY_HELP_BUTTON = 8;
constexpr int32_t HUD_REPLAY_FOCUS_NAMES = 21;
constexpr int32_t HUD_REPLAY_FREE_CAMERA = 20;

struct ReplayButtonPicture {
    int32_t normal, lit;
    int32_t click;  // 0 never a click target
};
extern const ReplayButtonPicture HUD_ReplayButtonPictures[HUD_REPLAY_BUTTONS];
extern const char* const HUD_ReplayFocusNames[HUD_REPLAY_FOCUS_NAMES];

struct HudRect {
    int32_t x, y, w, h;
};
struct ReplayLayout {
    float x0;  // the panel's left edge, not truncated
    int32_t lb, row, total, height;
    HudRect panel;
    HudRect buttons[HUD_REPLAY_BUTTONS];
    int32_t barY;
};
// The panel for a screen width, the focus box width lb and a button picture of bw x bh.
ReplayLayout HUD_ReplayLayout(int32_t screenWidth, int32_t lb, int32_t bw, int32_t bh);
// Width of the yellow progress bar: 0 at the start, the panel's span at the last frame.
int32_t HUD_ReplayProgressWidth(const ReplayLayout& layout, int32_t position, int32_t frames);
// Registers the click targets of the panel; with the menu hidden only the help button.
void HUD_AddReplayHotspots(const ReplayLayout& layout, bool menuHidden);
// The focus row under a cursor height, -1 off the list.
int32_t HUD_ReplayFocusRow(int32_t cursorY);
// Moves the replay target to the row under the cursor when that row may be chosen.
void HUD_PickReplayTarget(int32_t cursorY);
