#pragma once
// The difficulty and innings spinners of the match screens.
#include <cstdint>

#include "game/frontend/fewidget.h"

// A spinner over the front-end texts `ids` (value minimum 0).
FeSpinner SCREENS_TextSpinner(int32_t left, int32_t right, int32_t text, int32_t value, int32_t maximum,
                              const int32_t* ids, int32_t count);
FeSpinner SCREENS_LevelSpinner(int32_t left, int32_t right, int32_t text, int32_t level);
FeSpinner SCREENS_InningsSpinner(int32_t left, int32_t right, int32_t text, int32_t index);
// Both spinners from the settings' level and innings bytes, on the screen's "DIFFBUTLEFT",
// "DIFFBUTRIGHT", "DIFFICULTYTEXT" and "INNINGSBUTLEFT", "INNINGSBUTRIGHT", "INNINGSTEXT".
void SCREENS_InitLevelAndInnings(FeSpinner* level, FeSpinner* innings, int32_t (*slot)(const char* name));
// After a difficulty arrow: the chooser offers the three presets only, so the custom level is
// stepped over; the level is applied at once.
void SCREENS_StepDifficulty(FeSpinner* spinner, bool down);
// The seven game-option and twelve difficulty sub-option spinners of the option overlays, on
// the screen's elements of the same names ("INNINGBUTLEFT" ... "DOPMETERTEXT"); values 0.
void SCREENS_WireOptionSpinners(FeSpinner gameOptions[7], FeSpinner difficulty[12],
                                int32_t (*slot)(const char* name));
// One of the seven game-option spinners of SCREENS_WireOptionSpinners (0 innings, 1 radar,
// 2 wind, 3 weather, 4 time of day, 5 field view, 6 bat), value 0, not yet initialised.
FeSpinner SCREENS_GameOptionSpinner(int32_t option, int32_t (*slot)(const char* name));
// A spinner of 1..count (at most 10) shown as those numbers; its value is the count less one.
FeSpinner SCREENS_CountSpinner(int32_t left, int32_t right, int32_t text, int32_t count);
