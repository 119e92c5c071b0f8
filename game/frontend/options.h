#pragma once
// options.bin and vmode.bin, the sound and video options the main menu keeps between runs.
#include <cstdint>

struct GameSettings;

// options.bin: music, effects, crowd and announcer volumes, then the playback option, as
// five little-endian words (effects before crowd, unlike the settings).
constexpr int32_t MENU_OPTIONS_BYTES = 20;
// vmode.bin: the chosen video-mode entry (nine words) and the five detail words.
constexpr int32_t MENU_VMODE_BYTES = 56;
constexpr int32_t MENU_VOLUME_MAX = 65535;

void MENU_OptionsToBytes(const GameSettings& settings, uint8_t out[MENU_OPTIONS_BYTES]);
// 1 when the bytes were taken: exactly 20 of them, each value within its range; otherwise
// the settings are left as they were.
int MENU_OptionsFromBytes(const uint8_t* bytes, int32_t size, GameSettings* settings);

// From the chosen copy of the video-mode list and the detail words of the settings.
void MENU_VModeToBytes(const GameSettings& settings, uint8_t out[MENU_VMODE_BYTES]);
// 1 when taken (exactly 56 bytes, detail words within range): the detail words are stored,
// and the stored mode, found again in the list, becomes the chosen one (640 x 480 when the
// list has no such mode).
int MENU_VModeFromBytes(const uint8_t* bytes, int32_t size, GameSettings* settings);

// The index in the video-mode list (first seven entries) of the chosen copy's mode, compared
// by mode index, width, height and depth; else the 640 x 480 entry.
int32_t MENU_VideoModeIndex();

// Reads both files from the Data folder when present and valid, and applies the volumes.
void MENU_LoadOptions();
// Write options.bin / vmode.bin into the Data folder: 1 when every byte was written.
int MENU_SaveOptions();
int MENU_SaveVideoOptions();
