#pragma once
// The runner AI: per-runner estimates of how long he needs against how long the ball needs,
// the decisions they give, and the moves before and during the pitch that carry them out.
#include <cstdint>

struct FigureAnim;
struct PlayerActor;

struct RunnerPlan {
    int32_t groupOrder;    // 0 none, 1 all advance, 2 all return
    int32_t holdAll;       // a base-throw button: every runner bursts
    int32_t baseOrder[4];  // by base: 1 advance, 2 return
    int32_t slideFeetOrder;
    int32_t slideHeadOrder;
    int32_t holdSafe[4];  // by slot
    int32_t tagUpMode;
    int32_t planValid;
    int32_t BallThrowTicks[5];  // by base, 4 home again
    int32_t BallTotalTicks[5];
    int32_t TicksNext[4];  // by slot
    int32_t TicksBack[4];
    int32_t TicksLeg[4];
    int32_t decision[4];
    int32_t slideMode[4];
    int32_t stallCount;
    int32_t undecided[4];
    int32_t advanceLatch;  // survives the reset: a held advance button must come up once
};

enum : int32_t {
    RUNNER_DECIDE_NONE = 0,
    RUNNER_DECIDE_STOP = 1,
    RUNNER_DECIDE_ADVANCE = 2,
    RUNNER_DECIDE_RETURN = 3,
    RUNNER_DECIDE_GO = 4,
    RUNNER_DECIDE_HOLD_OFF = 5,
    RUNNER_DECIDE_STEP_OFF = 6,
};

RunnerPlan& RUNNER_Plan();
void RUNNER_ResetPlan();
void RUNNER_UpdateTimings(int32_t always);
void RUNNER_Control();

int32_t RUNNER_TicksForDistance(PlayerActor* runner, int32_t distance);
int32_t RUNNER_TicksToBase(PlayerActor* runner, int32_t base);
int32_t RUNNER_TicksToDiveBack(PlayerActor* runner);
int32_t RUNNER_TicksTo(PlayerActor* runner, int32_t base);
int32_t RUNNER_MarginAtTarget(PlayerActor* runner, int32_t slot);
int32_t RUNNER_BallThrowTicks(int32_t base);
int32_t RUNNER_DiveBackCount(int32_t base);
int RUNNER_NearPitcherSpot(const int32_t point[3]);
void RUNNER_NoteChasedRunner(const PlayerActor* runner);
PlayerActor* RUNNER_ChasedRunner();
// The live-ball decision for one runner (the tag-up or advance rules); exposed for the tests.
void RUNNER_DecideLive(int32_t slot, PlayerActor* runner);

// ---- leads, steals, slides and running controls ---------------------------------------------
void RUNNER_PlanSteals();
void RUNNER_ReactToPickoff();
void RUNNER_ReactToContact();
bool RUNNER_CpuStealChoice(PlayerActor* runner);
void RUNNER_OrderSteal(int32_t base);
void RUNNER_ResetStealOrders();
void RUNNER_LatchAdvanceButton();
void RUNNER_TakeLead(PlayerActor* runner);
void RUNNER_ExtendLead(PlayerActor* runner);
void RUNNER_ShortenLead(PlayerActor* runner);
void RUNNER_HoldIfOffBase(PlayerActor* runner);
void RUNNER_HoldPastBase(PlayerActor* runner);
void RUNNER_PlayLeadAnim(PlayerActor* runner, int32_t anim, int32_t heading);
void RUNNER_EndOverrun(PlayerActor* runner);
void RUNNER_CpuLeadOff(int32_t slot, PlayerActor* runner);
void RUNNER_ChooseSlide(int32_t slot, PlayerActor* runner, int32_t nearMargin, int32_t farMargin);
void RUNNER_SlideHeadFirst(PlayerActor* runner);
void RUNNER_SlideFeetFirst(PlayerActor* runner);
void RUNNER_DiveBack(PlayerActor* runner);
void RUNNER_CheckSlideContact();
// The batting side's first pad: the orders of this tick into the plan.
void RUNNER_ReadOrders();
// Human orders for the runner on base 1..3: decision 2 or 3 (0 none) in the given phase.
int32_t RUNNER_ApplyOrders(int32_t slot, PlayerActor* runner);
// Reads the runner's lead step count (0..4).
int32_t RUNNER_LeadSteps(const PlayerActor* runner);
