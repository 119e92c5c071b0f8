#pragma once
// The game-option and difficulty overlays of the pre-game screen. The screen owns the spinner
// records and shows the overlay (it is the input layer); these run it until OK or cancel.
#include <cstdint>

struct FeSpinner;

constexpr int32_t OPTUI_GAMEOPTIONS = 7;
constexpr int32_t OPTUI_DIFFICULTY = 12;

// Seven records: innings, bytes 231, 240, 242, 243 and the two view options. OK stores them,
// shows the innings in the summary record and its text slot and sets *dirty; cancel puts back
// what the overlay started from. 1 on OK.
int32_t OPTUI_GameOptionsOverlay(FeSpinner* records, FeSpinner* summary, int32_t okSlot, int32_t cancelSlot,
                                 int32_t summaryTextSlot, int32_t* dirty);
// Twelve records: the level and eleven fields of the difficulty word (with byte 230). The level's
// arrows cycle through the three presets; editing a field of a preset makes the level custom.
int32_t OPTUI_DifficultyOverlay(FeSpinner* records, FeSpinner* summary, int32_t okSlot, int32_t cancelSlot,
                                int32_t summaryTextSlot, int32_t* dirty);
// Whether the difficulty word's fields equal the preset's row (0 for presets outside 0..2).
int OPTUI_IsPreset(int32_t preset);

// The records' values from the settings, and their texts shown.
void OPTUI_InitGameOptions(FeSpinner* records);
void OPTUI_InitDifficulty(FeSpinner* records);
void OPTUI_RefreshSpinnerSet(FeSpinner* records, int32_t count);
