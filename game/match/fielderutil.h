#pragma once
// Small helpers the fielding modules share: the fielding team by position, distances and the
// tests on who steers a fielder.
#include <cstdint>

#include "game/league/difficulty.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/matchstate.h"
#include "game/render/anim.h"

namespace fielder_util {

// flags2 bits of a fielder.
constexpr uint32_t kGoingForBall = 1u << 9;
constexpr uint32_t kFieldingMove = 3u << 15;  // dive, leap or wall climb under way

inline MatchState& M() { return MATCH_state; }

// Position 0..8 of the fielding team (catcher, pitcher, the infield, left, centre, right).
inline PlayerActor* fielder_at(int32_t position) {
    MatchState& m = MATCH_state;
    if (!m.fieldingTeam || position < 0 || position > 8) return nullptr;
    return MATCH_Actor(m, m.fieldingTeam + static_cast<uint32_t>(position));
}
inline uint32_t handle_of(int32_t position) {
    return fielder_at(position) ? MATCH_state.fieldingTeam + position : 0;
}
inline int32_t position_of(const PlayerActor* a) {
    MatchState& m = MATCH_state;
    const uint32_t h = MATCH_ActorHandle(m, a);
    return h >= m.fieldingTeam && h < m.fieldingTeam + 9 && m.fieldingTeam
               ? static_cast<int32_t>(h - m.fieldingTeam)
               : -1;
}
inline bool is(const PlayerActor* a, uint32_t handle) {
    return a && handle && MATCH_Actor(MATCH_state, handle) == a;
}

inline int64_t ground_d2(const int32_t a[3], const int32_t b[3]) {
    const int64_t dx = int64_t{a[0]} - b[0], dz = int64_t{a[2]} - b[2];
    return dx * dx + dz * dz;
}
inline void point_of(const FieldPoint& p, int32_t out[3]) { out[0] = p.x, out[1] = p.y, out[2] = p.z; }

inline bool standing_at(const PlayerActor* a, const int32_t p[3]) {
    return a->pos[0] == p[0] && a->pos[2] == p[2];
}

inline bool locked(const PlayerActor* a) { return (a->figure.flags & ANIMF_LOCKED) != 0; }
// A dive, leap or wall climb whose animation is still playing.
inline bool mid_move(const PlayerActor* a) {
    return (a->flags2 & kFieldingMove) && !(a->figure.flags & ANIMF_ENDED);
}
// Reaction ticks, or what is left of a locked animation when that is longer.
inline int32_t delay_of(PlayerActor* a) {
    int32_t d = a->reaction;
    if (locked(a)) {
        const int32_t left = ANIM_TicksRemaining(&a->figure);
        if (left > d) d = left;
    }
    return d;
}

// The fielding-assist field of the difficulty word.
inline int32_t assist() { return DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_FIELDING); }
inline bool network_mode2() { return MATCH_state.networkGame == 2; }
inline int32_t fielding_side() { return (MATCH_state.battingSide & 1) ^ 1; }
// A ball on the ground that no longer rolls. Every tick the ground stops it and gravity then
// pulls it down again, so at rest it keeps at most one tick of downward speed.
inline bool ball_still(const BallState& b) {
    return b.vel[0] == 0 && b.vel[2] == 0 && b.vel[1] <= 0 && b.vel[1] >= BALL_GRAVITY && b.pos[1] == 0;
}

}  // namespace fielder_util
