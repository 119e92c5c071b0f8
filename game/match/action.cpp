#include "game/match/action.h"

#include "game/match/matchstate.h"
#include "game/match/runner.h"
#include "game/render/anim.h"

namespace {

constexpr int32_t kStanceOnBase = 106;
constexpr int32_t kFacingInfield = 512;

using ActionRoutine = void (*)(PlayerActor*);

// By code; the sequences' other routines join as their running and fielding parts arrive.
constexpr ActionRoutine kActions[ACTION_CODES] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, ACTION_StandOnFirst, nullptr, nullptr, nullptr,
};

}  // namespace

// Action sequences start from the fielding and running code; none has set a flag yet.
void ACTION_ClearFlags() {}

void ACTION_Run(PlayerActor* a, int32_t code)
{
    if (!a || code < 1 || code >= ACTION_CODES || !kActions[code]) return;
    kActions[code](a);
}

void ACTION_StandOnFirst(PlayerActor* a)
{
    a->flags &= ~RUNNER_OVERRUN;
    ANIM_Play(&a->figure, kStanceOnBase, kFacingInfield, 0);
}
