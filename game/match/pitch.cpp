#include "game/match/pitch.h"

namespace {

// The pitcher-record field of each type; a pitchout is rated as a fastball.
constexpr int32_t rating_field[9] = {59, 61, 63, 66, 62, 60, 65, 64, 59};

}  // namespace

int32_t PITCH_GetRecordRating(const PitcherRecord* record, int32_t type) {
    if (!record || type < 0 || type > 8) return 99;
    return PLAYER_GetPitcherField(record, rating_field[type]);
}

int32_t PITCH_GetRating99(const PitcherRecord* record, int32_t type) { return PITCH_GetRecordRating(record, type); }

int32_t PITCH_GetRating255(const PitcherRecord* record, int32_t type) {
    return PITCH_GetRecordRating(record, type) * 255 / 99;
}

// Pitch choice, timers and aim come with pitching; the aim stays where the pitcher set it.
void PITCH_ResetForPitch() {}
void PITCH_SetReadyTimers(int32_t) {}
void PITCH_AimAtRelease() {}
