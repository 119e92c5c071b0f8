#pragma once
// The base runners' entry points the match loop and the game flow call.
#include <cstdint>

struct PlayerActor;

// Runner bits of PlayerActor::flags.
enum : uint32_t {
    RUNNER_OVERRUN = 1u << 0,         // ran through first base; counts as standing on it
    RUNNER_FORCED = 1u << 10,
    RUNNER_JUDGED = 1u << 18,         // a tag or force call was made at the current base
    RUNNER_TAG_ON_ARRIVAL = 1u << 20,
    RUNNER_MUST_RETURN = 1u << 25,
    RUNNER_SLIDE_WANTED = 1u << 28,
    RUNNER_SLIDE_HEAD = 1u << 29,
    RUNNER_SLIDE_FEET = 1u << 30,
};
// Runner bits of PlayerActor::flags2.
enum : uint32_t {
    RUNNER2_ON_BASE_BY_SLIDE = 1u << 0,
};

void RUNNER_Reset();
// Per-tick controller: mode 1 the ordinary pass, mode 0 the pass after a fielding update.
int32_t RUNNER_Update(int32_t mode);  // the base-running result byte
void RUNNER_HalfInningReset();
void RUNNER_ResetForAtBat();
void RUNNER_ResetPerPitch();
void RUNNER_ResetLeads();
int RUNNER_AnyOnBase();
// The runner controller before a pitch: leads and their looks come with the runner AI.
void RUNNER_PrePitchStep();
// Whether a runner is stealing on this pitch, and how often a runner dived back into his base.
int RUNNER_StealInProgress();
int32_t RUNNER_DivesBack(const PlayerActor* runner);
void RUNNER_PutOut(PlayerActor* runner);
// Whether the runner is entitled to the base he stands on.
bool RUNNER_IsSafeOnBase(const PlayerActor* runner);
// The runner who can be forced out at the base, null when none.
PlayerActor* RUNNER_ForcedAt(int32_t base);
