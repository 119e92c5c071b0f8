#pragma once
// Per-match scene detail words, the player's detail options with their presets, and the
// render-module states the match scene runs with.
#include <cstdint>

struct SceneDetail {
    int32_t layers, groups, ground, sky, players, models, hardwareLighting, shadows, hudText, chaseArrow,
        skyEffect, catchWatch;
};

// The six options in menu order: level of detail, shadows, sky, low resolution, filter,
// ball trail.
constexpr int SCENE_OPTIONS = 6;

extern SceneDetail SCENE_Detail;
extern int32_t SCENE_LodDistances[3];
extern int32_t SCENE_OptionsCopy[SCENE_OPTIONS];
extern int32_t SCENE_OptionsChanges;
// The low-resolution mode in force (the option is taken over when it changes).
extern int32_t SCENE_LowResMode;
extern int32_t SCENE_FullRepaint;
// 1 when the pause menu is driven on this machine.
extern int32_t SCENE_MenuOwnerLocal;

// The live option words in the game settings.
int32_t* SCENE_DetailOptions();
void SCENE_SetDetailWords();
void SCENE_ApplyDetailOptions();
void SCENE_SetLowResMode();
void SCENE_SetFilterState();
void SCENE_SetRenderStates();
int SCENE_SaveDetailOptions(uint32_t keys);
void SCENE_RestoreDetailOptions(int firstFrame);
void SCENE_DetailPresetLow();
void SCENE_DetailPresetMedium();
void SCENE_DetailPresetHigh();
