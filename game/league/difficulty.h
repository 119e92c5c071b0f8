#pragma once
// The difficulty: one packed word of small fields, three preset levels and a custom word.
// The current word and level live in the game settings; the match records the level it
// started with and whether the level changed while it ran.
#include <cstdint>

// Fields of the difficulty word: shift and width.
struct DIFF_FieldBits {
    uint8_t shift, width;
};
inline constexpr DIFF_FieldBits DIFF_FIELDING{0, 2}, DIFF_THROWING{2, 2}, DIFF_PITCHING{4, 1},
    DIFF_BASE_RUNNING{5, 1}, DIFF_GAME_SPEED{6, 2}, DIFF_CONTROL{8, 2}, DIFF_SKILL{10, 2},
    DIFF_CPU_PLAY{12, 2}, DIFF_PITCH_METER{14, 1}, DIFF_DISPLAY{15, 1}, DIFF_ERRORS{16, 1};

enum : int32_t {
    DIFF_LEVEL_CUSTOM = 3,
    DIFF_LEVEL_NONE = 255,   // while the settings are reset
    DIFF_SUPER_REWARD = 25,  // the Super Difficulty reward forces level 2
};
extern const uint32_t DIFF_Presets[3];
extern const uint8_t DIFF_PresetCameraViews[3];

int32_t DIFF_GetField(uint32_t word, DIFF_FieldBits field);
uint32_t DIFF_SetField(uint32_t word, DIFF_FieldBits field, int32_t value);

void DIFF_Reset(int32_t level);
void DIFF_Apply(int32_t level);
void DIFF_ApplyCameraForLevel(int32_t level);
void DIFF_SetLevel(int32_t level);
void DIFF_ApplyPresetOrCustom(int32_t level);
void DIFF_SetLevelKeepWord(int32_t level);
int DIFF_BytesEqual(const void* a, const void* b, int32_t count);
// 0..2 for a match figure (null: 1): the human sides' skill, or the mirror of the CPU play.
int32_t DIFF_GetSideSkill(const void* player);
// The preset level whose word this is, -1 for none.
int32_t DIFF_PresetLevelOf(uint32_t word);
