#pragma once
// The base runners: the four runner slots, who stands where and who is forced, the running
// orders and the arrival at a base; outs, runs and the runners' rest at the end of a play.
#include <cstdint>

struct FigureAnim;
struct PlayerActor;

// Runner bits of PlayerActor::flags.
enum : uint32_t {
    RUNNER_OVERRUN = 1u << 0,  // ran through first base: counts as standing on it
    RUNNER_OVERRUN_ENDED = 1u << 2,
    RUNNER_FORCED = 1u << 10,
    RUNNER_LEAD_SHIFT = 11,
    RUNNER_LEAD_MASK = 7u << 11,
    RUNNER_PITCH_BIT17 = 1u << 17,
    RUNNER_JUDGED = 1u << 18,
    RUNNER_ORDERED = 1u << 19,
    RUNNER_TAG_ON_ARRIVAL = 1u << 20,
    RUNNER_MUST_RETURN = 1u << 25,
    RUNNER_SLIDE_WANTED = 1u << 28,
    RUNNER_SLIDE_HEAD = 1u << 29,
    RUNNER_SLIDE_FEET = 1u << 30,
    RUNNER_SLIDING = RUNNER_SLIDE_HEAD | RUNNER_SLIDE_FEET,
};

// Runner bits of PlayerActor::flags2.
enum : uint32_t {
    RUNNER2_ON_BASE_BY_SLIDE = 1u << 0,
    RUNNER2_CALL_MADE = 1u << 1,
    RUNNER2_ARRIVAL_BIT6 = 1u << 6,
    RUNNER2_PITCHER_SHIFT = 10,  // roster slot of the pitcher who let him on
    RUNNER2_PITCHER_MASK = 31u << 10,
    RUNNER2_PITCH_BIT17 = 1u << 17,
    RUNNER2_RUN_PENDING = 1u << 18,
    RUNNER2_RUN_COUNTED = 1u << 19,
};

enum : int32_t {
    RUNNER_SLOTS = 4,
    RUNNER_NO_SLOT = 19,
    RUNNER_NO_DISTANCE = 16000,
    RUNNER_TARGET_NONE = 7,
    RUNNER_TARGET_FACE = 13,  // stands and looks at the match's reference player
    RUNNER_TARGET_LEAD = 14,  // the lead-off point
    // Running orders.
    RUNNER_ORDER_NORMAL = 0,
    RUNNER_ORDER_DECIDED = 1,  // the runner AI or a human
    RUNNER_ORDER_AWARDED = 2,  // pushes the runners ahead
    RUNNER_ORDER_TROT = 3,
};

void RUNNER_Reset();
// Per-tick controller: mode 1 the ordinary pass, mode 0 the pass after a fielding update.
int32_t RUNNER_Update(int32_t mode);  // the base-running result byte
void RUNNER_HalfInningReset();
void RUNNER_ResetForAtBat();
void RUNNER_ResetPerPitch();
void RUNNER_ResetLeads();
// The runner controller before a pitch: leads and their looks come with the runner AI.
void RUNNER_PrePitchStep();
// Whether a runner is stealing on this pitch, and how often a runner dived back into his base.
int RUNNER_StealInProgress();
int32_t RUNNER_DivesBack(const PlayerActor* runner);

// ---- queries ----------------------------------------------------------------------------
PlayerActor* RUNNER_StandingOn(int32_t base);
int RUNNER_IsSafeOnBase(const PlayerActor* runner);
PlayerActor* RUNNER_WithBase(int32_t base);
PlayerActor* RUNNER_FindHeadingFor(int32_t base);  // 0 asks for home plate (4)
PlayerActor* RUNNER_NearestUnsafe(const int32_t point[3], int32_t* distance);
int RUNNER_AnyOffHome();
PlayerActor* RUNNER_LeadRunnerOnSameBase(const PlayerActor* runner);
int32_t RUNNER_BallHolderBase();
int32_t RUNNER_CountForced();
PlayerActor* RUNNER_ForcedAt(int32_t base);
int RUNNER_PlayStillLive();
int RUNNER_AnyOnBase();
int RUNNER_BasesLoaded();
int32_t RUNNER_SlotOf(const PlayerActor* runner);
int32_t RUNNER_PathDistance(const PlayerActor* runner);
int RUNNER_StealOrdered(int32_t* base);

// ---- changes ----------------------------------------------------------------------------
void RUNNER_FillSlots();
void RUNNER_ComputeForces();
void RUNNER_LiftForces(PlayerActor* runner);
void RUNNER_OnFlyCaught();
void RUNNER_ClearPitchFlags();
int RUNNER_ResetBasesToSlots();
void RUNNER_DropOutRunners();
void RUNNER_RunToBase(PlayerActor* runner, int32_t from, int32_t to, int32_t mode);
void RUNNER_SendToBase(PlayerActor* runner, int32_t base, int32_t mode);
void RUNNER_ArriveAtBase(PlayerActor* runner);
// True when the moving runner was stopped (he is not when standing, bound off the base paths
// or within 240 units of his target).
int RUNNER_Stop(PlayerActor* runner);
// End callbacks: the slide is over; a locked animation ended under a running order.
void RUNNER_EndSlide(FigureAnim* fig);
void RUNNER_ResumeAfterAnimation(FigureAnim* fig);

// ---- outs, runs and the end of a play ------------------------------------------------------
void RUNNER_PutOut(PlayerActor* runner);
void RUNNER_ScoreRun(PlayerActor* runner);
void RUNNER_CountRuns();
int RUNNER_SettleAfterPlay();
int RUNNER_AllSettled();
void RUNNER_AwardBases();
int RUNNER_ReturnAfterFoul();
int RUNNER_HomeRunTrot();
int RUNNER_WalkOffOutRunners(int always);
void RUNNER_LeaveAfterScoring(PlayerActor* runner);
void RUNNER_LeaveAfterOut(PlayerActor* runner);
