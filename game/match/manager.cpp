#include "game/match/manager.h"

#include "game/match/bat.h"
#include "game/match/matchstate.h"
#include "game/render/anim.h"
#include "game/render/figures.h"

void MANAGER_PutInSubstitute(int32_t side, int32_t slot, int32_t /*previousIndex*/)
{
    if (side < 0 || side > 1 || slot < 0 || slot >= 10) return;
    MODEL_SetupPlayer(side, slot);
    MatchState& m = MATCH_state;
    PlayerActor& actor = m.actors[side * 10 + slot];
    const bool atBat = m.batter == MATCH_ActorHandle(m, &actor) && m.battingSide == side && m.outs < 3;
    if (atBat) {
        BAT_SetupBatter();
        BAT_EndSwingHold();
    }
    ANIM_UpdateFlags(&actor.figure);
}
