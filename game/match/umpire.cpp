#include "game/match/umpire.h"

#include "game/match/field.h"
#include "game/match/matchstate.h"
#include "game/render/anim.h"

namespace {
constexpr int32_t kUmpireStance = 160;
}  // namespace

void UMPIRE_ResetAll()
{
    MatchState& m = MATCH_state;
    const FieldPoint& rubber = m.fieldSpot[1];
    const int32_t toward[3] = {rubber.x, rubber.y, rubber.z};
    for (int i = 0; i < MATCH_UMPIRES; ++i) {
        UmpireFigure& u = m.umpires[i];
        const FieldPoint& spot = m.umpireSpot[i];
        u.figure.flags = 0;
        u.word = 1;
        u.pos[0] = spot.x;
        u.pos[1] = spot.y;
        u.pos[2] = spot.z;
        ANIM_Play(&u.figure, kUmpireStance, FIELDER_HeadingTo(u.pos, toward), 0);
        u.signal = 0;
    }
}

// The plate umpire's pitch stance comes with the pitch; until he takes it there is none to leave.
void UMPIRE_TakePitchStance()
{
    if (UmpireFigure* u = MATCH_Umpire(MATCH_state, MATCH_state.plateUmpire)) ANIM_Play(&u->figure, 165, 1024, 0);
}

void UMPIRE_LeavePitchStance() {}
// No safe call is remembered until the umpires make calls at the bases.
void UMPIRE_ClearSafeCalls() {}
