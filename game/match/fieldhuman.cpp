// Fielders at a controller, the tag-reach test, a step in the stick's direction, and two
// fielders running into each other.
#include <algorithm>
#include <cstdint>

#include "game/broadcast/camera.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/phrases.h"
#include "game/broadcast/sfx.h"
#include "game/broadcast/speech.h"
#include "game/ingame/padmap.h"
#include "game/match/action.h"
#include "game/match/ball.h"
#include "game/match/dive.h"
#include "game/match/field.h"
#include "game/match/fielder.h"
#include "game/match/fielderutil.h"
#include "game/match/flow.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/runnerai.h"
#include "game/match/runspeed.h"
#include "tolm/cmn/maths.h"

using namespace fielder_util;

namespace {

constexpr int32_t kTagReach = 320;
constexpr int32_t kFall = 112;
constexpr int32_t kCollisionPriority = 16;
constexpr uint32_t kActionDown = 32768;
constexpr int32_t kJumpOrDive = 32, kToBase = 33, kFielderAction = 34;
constexpr int32_t kThrowCamera = 20;
constexpr int32_t kChaseCode = 11;

bool live_state(int32_t s) { return s == 12 || s == 20 || s == 21; }

// While the batter gets ready and the pitch is chosen (states 5 and 6) the pitcher answers
// to the pitching input alone: there the stick aims the pitch or points at a pick-off base
// and the out-of-zone button is the run-to-base one, so the fielding controls would walk
// him off the rubber and he would pitch from wherever he stopped.
bool pitching_owns(const PlayerActor* a) {
    const MatchState& m = M();
    return (m.flowState == 5 || m.flowState == 6) && is(a, m.pitcher);
}

// A fielder whose pad has no slot reads as holding nothing, so callers need no null test.
bool held(const PlayerActor* a, int32_t condition) {
    const PadSlot* slot = MATCH_Pad(M(), a->pad);
    return slot && PAD_TestFieldingCondition(slot, condition);
}

// Does nothing for a base outside 0..3 or when he is already there. human_live hands over the
// pad's answer untested, so this range check keeps basePoint from being indexed out of range.
void run_to_base(PlayerActor* a, int32_t base) {
    if (base < 0 || base > 3 || FIELD_ActorAtBase(a, a->pos, base)) return;
    int32_t to[3];
    point_of(M().basePoint[base], to);
    PLAYER_RouteTo(a, a->pos, to, 8);
}

// The heading the stick asks for; a ball holder's snaps to a base lying within 16 units of it.
int32_t step_heading(PlayerActor* a, int32_t direction) {
    MatchState& m = M();
    // A full turn is 1024 and the stick counts the other way round from headings: direction 128
    // gives heading 0, direction 200 gives 952.
    int32_t heading = (1152 - direction) & 1023;
    if (!is(a, m.holder) || assist() == 0) return heading;
    int64_t best = INT64_MAX;
    int32_t snapped = heading;
    for (int32_t b = 1; b <= 4; ++b) {
        int32_t at[3];
        point_of(m.basePoint[b], at);
        const int32_t h = FIELDER_HeadingTo(a->pos, at);
        // Wraps the difference into -512..511 so a base just across heading 0 still counts: 1020
        // against 5 gives -9, not 1015.
        const int32_t diff = ((h - heading + 512) & 1023) - 512;
        if (diff < -16 || diff > 16) continue;
        const int64_t d = ground_d2(a->pos, at);
        // When several bases lie within the 16 units, the nearest on the ground wins, not the
        // closest in angle.
        if (d < best) best = d, snapped = h;
    }
    return snapped;
}

void human_outside_live(PlayerActor* a) {
    MatchState& m = M();
    const bool toBase = held(a, kToBase), action = held(a, kFielderAction);
    if (!toBase && !action) {
        // With both buttons up only a step route (kChaseCode) is cut short; a run to a base was
        // routed with code 8 and carries on.
        if (a->target == kChaseCode && !ROUTE_Done(a)) {
            if (is(a, m.holder))
                FIELDER_StopAndFace(a, 1024);
            else
                FIELDER_FaceBall(a);
        }
        a->flags2 &= ~ACTOR2_CHASING_RUNNER;
        return;
    }
    if (toBase) {
        if (is(a, m.holder) && CAMERA_IsNamedCameraActive()) CAMERA_RequestIfNew(0, 30);
        const int32_t base = PAD_GetPlayerBaseTarget(a);
        if (base != PAD_NO_BASE) {
            // The flag is dropped first, so choosing a base ends an earlier chase unless the
            // runner heading there is within tag reach.
            a->flags2 &= ~ACTOR2_CHASING_RUNNER;
            const PlayerActor* r = RUNNER_FindHeadingFor(base);
            if (r && FIELDER_CanTagRunner(a, r)) {
                a->flags2 |= ACTOR2_CHASING_RUNNER;
                RUNNER_NoteChasedRunner(r);
            }
            run_to_base(a, base);
        }
    }
    if (action) {
        const PlayerActor* r = RUNNER_NearestUnsafe(a->pos, nullptr);
        if (r && FIELDER_CanTagRunner(a, r)) a->flags2 |= ACTOR2_CHASING_RUNNER;
        FIELDER_StepAside(a);
    }
}

void chase_pick(PlayerActor* a) {
    MatchState& m = M();
    const BallState& b = m.ball;
    int32_t home[3];
    point_of(m.basePoint[0], home);
    bool ran = false;
    if ((assist() == 1 || assist() == 2) && !BALL_LineHitsWall(b.landingPoint, home)) {
        FIELDER_PickTick();
        int32_t idx[2];
        FieldPoint pts[2];
        FIELDER_PickChaser(idx, pts);
        int32_t pick[3];
        point_of(pts[0], pick);
        const PadSlot* slot = MATCH_Pad(m, a->pad);
        const int32_t dir = PAD_GetPlayerDirection(a);
        const int32_t toPick = FIELDER_HeadingTo(a->pos, pick);
        if (idx[0] >= 0 && (!slot || slot->deviceType != 4 || dir == PAD_NO_DIRECTION) &&
            ((dir - toPick) & 1023) < 256) {
            // Both run kinds are cleared so that one from an earlier run cannot linger. Kind 26
            // comes back only for a fly ball landing within 240 units of him, and not for headings
            // 513 to 767: 512 gets it, 600 does not.
            a->flags &= ~(ACTOR_RUN_KIND_26 | ACTOR_RUN_KIND_27);
            const bool close = PLAYER_GroundDistance(a->pos, b.landingPoint) < 240;
            if (b.onTheFly && close && (toPick < 513 || toPick >= 768)) a->flags |= ACTOR_RUN_KIND_26;
            PLAYER_RouteTo(a, a->pos, pick, kChaseCode);
            ran = true;
        }
    }
    if (!ran) FIELDER_StepAside(a);
    a->flags2 |= kGoingForBall;
    ANIM_SetLookTarget(&a->figure, 12);
}

void human_live(PlayerActor* a) {
    if (M().holder == 0 && CAMERA_GetCurrentId() != kThrowCamera) CAMERA_Request(0, 0);
    const bool toBase = held(a, kToBase), action = held(a, kFielderAction);
    // Assist 2 is left out because the job pass may be steering him while his stick is centred
    // (see computer_steers), and facing the ball here would work against that route.
    if (!toBase && !action && assist() != 2) FIELDER_FaceBall(a);
    if (toBase || action) PLAY_Timer(PLAY_TIMER_END_LIVE) = 0;
    if (toBase) run_to_base(a, PAD_GetPlayerBaseTarget(a));
    if (action) chase_pick(a);
    if (PAD_PlayerBaseButtonPressed(a) == 2) PLAYER_Burst(a, 10);
    if (held(a, kJumpOrDive)) FIELDER_JumpOrDive(a);
}

bool near_base(const PlayerActor* a) {
    for (int32_t b = 0; b < 4; ++b) {
        int32_t at[3];
        point_of(M().basePoint[b], at);
        // 16384 is 128 squared; exactly 128 units away no longer counts as near.
        if (ground_d2(a->pos, at) < 16384) return true;
    }
    return false;
}

bool wall_between(const PlayerActor* a) {
    // The line to home starts 160 units off him in -x and +z, so a wall he has almost reached on
    // that side counts too.
    const int32_t from[3] = {a->pos[0] - 160, a->pos[1], a->pos[2] + 160};
    int32_t home[3];
    point_of(M().basePoint[0], home);
    return BALL_LineHitsWall(from, home) != 0;
}

bool may_collide(const PlayerActor* a, const PlayerActor* b) {
    for (const PlayerActor* f : {a, b})
        if ((f->flags2 & ACTOR2_CHASING_RUNNER) || locked(f) || near_base(f) || wall_between(f)) return false;
    // A square box, not a circle: 31 apart on both axes collides, 32 on either axis does not.
    return std::abs(a->pos[0] - b->pos[0]) < 32 && std::abs(a->pos[2] - b->pos[2]) < 32;
}

void fall(PlayerActor* a, int32_t anim, int32_t heading) {
    ROUTE_Stop(a);
    a->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
    // The mask is needed because FIELDER_Collide passes a facing plus or minus 28: 10 - 28 = -18
    // becomes 1006.
    ANIM_Play(&a->figure, anim, heading & 1023, 0);
    a->action = kActionDown;
}

}  // namespace

void FIELDER_HumanControl() {
    MatchState& m = M();
    if (network_mode2()) return;
    for (int32_t p = 0; p < 9; ++p) {
        PlayerActor* a = fielder_at(p);
        // Locked fielders, the current chaser and the thrower take no orders here, so a held
        // button cannot reroute them in the middle of their action.
        if (!a || !a->pad || locked(a) || is(a, m.chaser) || is(a, m.thrower) || pitching_owns(a)) continue;
        if (live_state(m.flowState))
            human_live(a);
        else
            human_outside_live(a);
    }
}

int FIELDER_CanTagRunner(const PlayerActor* f, const PlayerActor* r) {
    if (!f || !r || (r->flags & (uint32_t{ACTOR_OUT} | RUNNER_FORCED | RUNNER_OVERRUN))) return 0;
    if (r->base >= 4 || r->target >= 4) return 0;
    // The batter cannot be tagged until he has left home.
    if (is(r, M().batter) && FIELD_AtBase(r->pos, 0)) return 0;
    // Height is ignored and the limit itself counts: 192 and 256 units apart give 36864 + 65536 =
    // 102400, exactly 320 squared, so the answer is 1.
    return ground_d2(f->pos, r->pos) <= int64_t{kTagReach} * kTagReach ? 1 : 0;
}

void FIELDER_StepAside(PlayerActor* a) {
    const int32_t direction = PAD_GetPlayerDirection(a);
    if (locked(a) || direction == PAD_NO_DIRECTION) return;
    const int32_t heading = step_heading(a, direction);
    // Scales 1024 headings to a 65536 turn: heading 256 becomes 16384, a quarter.
    const int32_t angle = heading * 64;
    const int32_t to[3] = {a->pos[0] - (FIXED_sin16(angle) >> 6), a->pos[1],
                           a->pos[2] + (FIXED_cos16(angle) >> 6)};
    // A stick held in one direction keeps the route he has instead of starting a new one on each
    // call.
    if (a->figure.heading == heading && a->routeTicks >= 30) return;
    PLAYER_RouteTo(a, a->pos, to, kChaseCode);
    if (!(a->flags2 & ACTOR2_WALL_STOP)) return;
    // Stopped by a wall at once: try one step, and stand if it does not get him anywhere.
    const int32_t before[3] = {a->pos[0], a->pos[1], a->pos[2]};
    const int32_t facing = a->figure.heading;
    PLAYER_StepLocomotion(a);
    const bool moved = a->pos[0] != before[0] || a->pos[2] != before[2];
    // The trial step only answers whether he can move, so his position is put back either way.
    std::copy(before, before + 3, a->pos);
    if (!moved) {
        FIELDER_StopAndFace(a, facing);
        return;
    }
    // The trial step ran on the route made above, so the route is set again from the restored
    // position.
    PLAYER_RouteTo(a, a->pos, to, kChaseCode);
}

void FIELDER_Collide() {
    MatchState& m = M();
    PlayerActor* a = MATCH_Actor(m, m.nearest[0]);
    PlayerActor* b = MATCH_Actor(m, m.nearest[1]);
    if (!a || !b || a == b || !may_collide(a, b)) return;
    const bool kinded = (b->flags & (ACTOR_RUN_KIND_26 | ACTOR_RUN_KIND_27)) != 0;
    const int32_t bAnim = kinded ? kFall : FIELDER_SpecialAnim(a, 15);
    // The two are turned 28 units in opposite directions: facings 100 and 600 become 128 and 572.
    fall(a, kFall, a->figure.heading + 28);
    fall(b, bAnim, b->figure.heading - 28);
    SPEECH_SetPriority(kCollisionPriority);
    PBP_SayThrow(static_cast<int16_t>(GAMEAUDIO_StreamedAudioAvailable() ? SFX_IsMusicDone() : 1));
    GAMEAUDIO_PlayThrow(a->pos);
    // While this is set, run_job leaves the fielder backing up the chase without orders.
    FIELDER_CollisionByte() = 1;
    PlayerActor* holder = is(a, m.holder) ? a : is(b, m.holder) ? b : nullptr;
    // The speed is 16.16, so the shift leaves whole units; the floor of 1 gives the loose ball
    // some speed even when the holder stood still.
    if (holder && MATCH_Rand15() < 12287)
        BALL_PopOut(holder->pos, std::max(holder->speed >> 16, 1), holder->figure.heading);
}
