#pragma once
// Small tests on the runners that the slot and the run-counting modules share.
#include <cstdint>

#include "game/match/matchstate.h"
#include "game/render/anim.h"

namespace runner_util {

constexpr int32_t kBaseStance = 106;
constexpr int32_t kQueueAtScale = 65536000;
constexpr int32_t kStanceHeading[4] = {0, 512, 768, 0};

inline MatchState& M() { return MATCH_state; }
inline PlayerActor* slot_runner(int32_t slot) {
    return MATCH_Actor(MATCH_state, MATCH_state.runnerSlot[slot]);
}
inline bool has(const PlayerActor* r, uint32_t bits) { return (r->flags & bits) != 0; }
inline bool active(const PlayerActor* r) { return has(r, ACTOR_ACTIVE); }
inline bool out(const PlayerActor* r) { return has(r, ACTOR_OUT); }
inline bool locked(const PlayerActor* r) { return (r->figure.flags & ANIMF_LOCKED) != 0; }

// The stance a runner takes on first, second or third, facing the play.
inline void queue_stance(PlayerActor* r, int32_t base) {
    if (base >= 1 && base <= 3) ANIM_QueueNext(&r->figure, kBaseStance, kStanceHeading[base], kQueueAtScale);
}

}  // namespace runner_util
