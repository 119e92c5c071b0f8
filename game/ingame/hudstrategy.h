#pragma once
// The strategy panels a human manager calls up with a strategy button, and the pitch menu
// under the pitcher's line: each choice prefixed with the key of the controller that
// plays for that side, or a click target when the mouse does.
#include <cstdint>

constexpr int32_t HUD_OFFENSE_CHOICES = 3;
constexpr int32_t HUD_OUTFIELD_CHOICES = 5;
constexpr int32_t HUD_INFIELD_CHOICES = 8;
constexpr int32_t HUD_STRATEGY_LINE = 48;
constexpr int32_t HUD_DISMISS_VALUE = 0x2222;
constexpr int32_t HUD_NO_MANAGER = 8;

enum : int32_t { HUD_GROUP_OUTFIELD, HUD_GROUP_INFIELD, HUD_GROUP_NONE };

// The line a choice shows for a controller device type.
void HUD_OffenseLine(int32_t choice, int32_t deviceType, char out[HUD_STRATEGY_LINE]);
void HUD_DefenseLine(int32_t group, int32_t choice, int32_t deviceType, char out[HUD_STRATEGY_LINE]);
int32_t HUD_OffenseClickValue(int32_t choice);
int32_t HUD_DefenseClickValue(int32_t group, int32_t choice);
// The group the fielding manager's held strategy button selects.
int32_t HUD_DefenseGroup();
// The key text of pitch position 1..4.
const char* HUD_PitchKey(int32_t position, int32_t deviceType);
// Columns of the pitch menu for a number of usable pitches.
int32_t HUD_PitchMenuColumns(int32_t usable);

void HUD_DrawOffenseStrategy();
void HUD_DrawDefenseStrategy();
