#pragma once
// The computer manager's strategy: what the offence tries on the next pitch, pitch-outs and
// intentional walks, whether to pinch-hit and whether the pitcher should come out, the
// computer batter's aim, the momentum of a play and the catch-up aid.
#include <cstdint>

// 50..350 from Power, Contact and field 19 of the roster player.
int32_t MANAGER_BatterStrength(int32_t team, int32_t rosterSlot);
// 0 below 151, 1 to 250, 2 to 300, 3 above.
int32_t MANAGER_StrengthBucket(int32_t strength);
// Fielding side's runs less the batting side's, clamped to lo..hi; counts from 1.
int32_t MANAGER_ScoreBucket(int32_t lo, int32_t hi);
// A 0..255 rating in tenths from the best (0) down, at most cap.
int32_t MANAGER_RatingBucket(int32_t rating255, int32_t cap);

// Offensive codes of cpuBatStrategy.
enum : uint8_t {
    MANAGER_POWER = 1,
    MANAGER_AIM_LOW = 2,
    MANAGER_SCORE_RUNNER = 3,
    MANAGER_SACRIFICE = 6,
    MANAGER_BUNT_HIT = 7,
    MANAGER_HIT_AND_RUN = 8,
    MANAGER_TAKE = 10,
    MANAGER_SQUEEZE = 12,
    MANAGER_SUICIDE_SQUEEZE = 13,
};

// The bunt test's percentage for the batter at the plate and the situation.
int32_t MANAGER_BuntPercent();
void MANAGER_CpuOffense();
bool MANAGER_CpuPitchOut();
bool MANAGER_CpuIntentionalWalk(int32_t nextBatterSlot);
bool MANAGER_CpuPinchHit(int32_t candidateSlot);
bool MANAGER_CpuWantsChange();
void MANAGER_CpuBatterAim();

// Clears the strategy bytes and the pitch approach before a pitch is set up.
void MANAGER_ResetSetups();
// The offence's choice and the aim plan once the pitch is about to start.
void MANAGER_PrePitch();

// The momentum of the play that just ended, positive for the home team.
int32_t MANAGER_PlayMomentum();
// The catch-up aid (reward 26 for either team): role 0 for the fielding side, role 1 for the
// batting side; true when that side has no controller and trails.
bool MANAGER_CatchUpActive(int32_t role);
