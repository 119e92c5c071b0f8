#pragma once
// Pitch types and their ratings as a pitcher record holds them.
#include <cstdint>

#include "game/league/player.h"

enum : int32_t {
    PITCH_FAST = 0, PITCH_CHNG = 1, PITCH_SINK = 2, PITCH_KNCL = 3, PITCH_SLDR = 4,
    PITCH_CURV = 5, PITCH_SCRW = 6, PITCH_SPLT = 7, PITCH_PITCHOUT = 8, PITCH_NONE = 12,
};

int32_t PITCH_GetRecordRating(const PitcherRecord* record, int32_t type);  // 0..99
int32_t PITCH_GetRating99(const PitcherRecord* record, int32_t type);
int32_t PITCH_GetRating255(const PitcherRecord* record, int32_t type);

// The current pitcher's pitch types 0..7 with a rating above 0, in ascending order, at
// most 4; the count.
int32_t PITCH_ListUsablePitches(uint8_t out[4]);
// Mode 2 a new batter, 1 and 0 between pitches: when pitcher and batter are ready.
void PITCH_SetReadyTimers(int32_t mode);
