#pragma once
// The pitcher's side of the duel: pitch types and ratings, the choice of the pitch, its
// location, speed and scatter, the pitcher's stamina and his input flow up to the delivery.
#include <cstdint>

#include "game/league/player.h"

enum : int32_t {
    PITCH_FAST = 0,
    PITCH_CHNG = 1,
    PITCH_SINK = 2,
    PITCH_KNCL = 3,
    PITCH_SLDR = 4,
    PITCH_CURV = 5,
    PITCH_SCRW = 6,
    PITCH_SPLT = 7,
    PITCH_PITCHOUT = 8,
    PITCH_NONE = 12,
};

// Values of the pitcher's action word while he pitches (one bit at a time).
enum : uint32_t {
    PITCH_ACTION_ON_RUBBER = 0x200,
    PITCH_ACTION_SETTING = 0x40000,
    PITCH_ACTION_SET = 0x80000,
    PITCH_ACTION_CHOSEN = 0x100000,
    PITCH_ACTION_READY = 0x200000,
    PITCH_ACTION_DELIVERING = 0x400000,
    PITCH_ACTION_PICKOFF = 0x2000000,
    PITCH_ACTION_BLOCKED = 1u << 26,
};

extern const char* const PITCH_Labels[8];

int32_t PITCH_GetRecordRating(const PitcherRecord* record, int32_t type);  // 0..99
int32_t PITCH_GetRating99(const PitcherRecord* record, int32_t type);
int32_t PITCH_GetRating255(const PitcherRecord* record, int32_t type);
// 0..255 with the store upgrade; the player with id 821 has every pitch at 255 (99 plain).
int32_t PITCH_GetEffectiveRating(int32_t side, int32_t rosterSlot, int32_t type);
int32_t PITCH_GetRatingForSlot(int32_t side, int32_t rosterSlot, int32_t type);
int PITCH_HasPitch(int32_t type);
int32_t PITCH_ListUsablePitches(int32_t out[4]);

// The current pitcher's record copy in the match block (a zeroed record for a position
// player on the mound), his side and roster slot.
PitcherRecord* PITCH_CurrentRecord();
int32_t PITCH_PitchingSide();

int32_t PITCH_GetFreshness();  // 16.16, 0.087..1.0
void PITCH_UseStamina(PitcherRecord* record, int32_t amount);
void PITCH_GetSpeedRange(int32_t* low, int32_t* high);

void PITCH_ForgetSpeed(int32_t side);
void PITCH_RememberSpeed(int32_t speed, int32_t side);
int32_t PITCH_GetRememberedSpeed(int32_t side);
// The memory as it stands (-1 nothing remembered), which a held match carries.
int32_t PITCH_SpeedMemory(int32_t side);
void PITCH_SetSpeedMemory(int32_t side, int32_t memory);
// The shared fraction of the stamina count (outside the match block).
uint16_t PITCH_StaminaFraction();
void PITCH_SetStaminaFraction(uint16_t fraction);

// 2 a new batter, 1 and 0 between pitches.
void PITCH_SetReadyTimers(int32_t mode);
int PITCH_ReadyTimeReached();
void PITCH_ResetForPitch();
void PITCH_CpuChoosePitch();
int PITCH_SelectPitch();
int PITCH_ReadHumanLocation();
void PITCH_CountMeterTick();
// 1 when the delivery (or a pitchout) starts this tick.
int PITCH_StepPitcher();
// The direction the pitcher's controller points (10-bit), 1024 none.
int32_t PITCH_ControllerDirection();
void PITCH_AimAtRelease();
