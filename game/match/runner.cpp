#include "game/match/runner.h"

#include "game/match/field.h"
#include "game/match/matchstate.h"

void RUNNER_Reset()
{
    MatchState& m = MATCH_state;
    for (uint32_t& r : m.runnerSlot) r = 0;
    for (int i = 0; i < 4; ++i) m.leadAggression[i] = m.runAggression[i] = m.stealOrder[i] = 0;
}

// Nobody is on base until the game flow puts a batter-runner there.
int32_t RUNNER_Update(int32_t) { return 0; }

void RUNNER_HalfInningReset() { RUNNER_Reset(); }

// No runner has a lead or an order yet: the slots are all the at-bat resets.
void RUNNER_ResetForAtBat() {}
void RUNNER_ResetPerPitch() {}
void RUNNER_ResetLeads()
{
    for (uint8_t& a : MATCH_state.leadAggression) a = 0;
}

void RUNNER_PrePitchStep() {}

// Steals and dives back come with the runner AI; until then nobody runs on a pitch.
int RUNNER_StealInProgress() { return 0; }
int32_t RUNNER_DivesBack(const PlayerActor*) { return 0; }

int RUNNER_AnyOnBase()
{
    MatchState& m = MATCH_state;
    for (uint32_t r : m.runnerSlot) {
        const PlayerActor* a = MATCH_Actor(m, r);
        if (a && (a->flags & ACTOR_ACTIVE) && a->base != 0) return 1;
    }
    return 0;
}

void RUNNER_PutOut(PlayerActor* runner)
{
    if (!runner) return;
    runner->flags |= ACTOR_OUT;
    runner->flags &= ~ACTOR_ACTIVE;
}

namespace {

bool live_runner(const PlayerActor* a) { return a && (a->flags & ACTOR_ACTIVE) && !(a->flags & ACTOR_OUT); }

bool stands_on(const PlayerActor* a, int32_t base)
{
    return FIELD_ActorAtBase(a, a->pos, base) || (a->flags2 & RUNNER2_ON_BASE_BY_SLIDE);
}

}  // namespace

bool RUNNER_IsSafeOnBase(const PlayerActor* r)
{
    MatchState& m = MATCH_state;
    if (!r || (r->flags & ACTOR_OUT)) return false;
    const bool onBase = FIELD_ActorAtBase(r, r->pos, r->base);
    if (!onBase && !FIELD_ActorAtBase(r, r->pos, r->target)) return false;
    if (r->flags & RUNNER_FORCED) {
        const bool owed = (r->flags & RUNNER_MUST_RETURN) && onBase;
        if (!owed && !FIELD_ActorAtBase(r, r->pos, r->base + 1)) return false;
    }
    for (int s = 0; s < 4; ++s) {
        const PlayerActor* o = MATCH_Actor(m, m.runnerSlot[s]);
        if (o == r || !live_runner(o) || (o->flags & RUNNER_FORCED) || o->base != r->base) continue;
        if (stands_on(o, o->base) && o->slot > r->slot) return false;
    }
    return true;
}

PlayerActor* RUNNER_ForcedAt(int32_t base)
{
    MatchState& m = MATCH_state;
    for (int s = 0; s < 4; ++s) {
        PlayerActor* r = MATCH_Actor(m, m.runnerSlot[s]);
        if (!r || !(r->flags & ACTOR_ACTIVE) || !(r->flags & RUNNER_FORCED)) continue;
        if (!(r->flags & RUNNER_MUST_RETURN) ? r->base == base - 1 : (s <= base && r->base >= base)) return r;
    }
    return nullptr;
}
