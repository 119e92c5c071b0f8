/*
 * Moves players over the field along routes of straight legs, one tick at a time. A request passes
 * the checks, becomes a list of legs with tick estimates and then picks a run class and animation.
 * Each later tick moves the player, measures the leg again and, at its end, runs the leg's action
 * and goes on to the next. The last leg clears the route, after which the runner code handles
 * arrivals of the batting side and this code those of the fielders. A routeTicks value above zero
 * marks a route as unfinished. The slide travel has to be measured before it is read.
 */
#include "game/match/route.h"

#include <array>
#include <cstdlib>

#include "game/ingame/pad.h"
#include "game/league/player.h"
#include "game/match/action.h"
#include "game/match/ball.h"
#include "game/match/baseplay.h"
#include "game/match/field.h"
#include "game/match/fielder.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/runner.h"
#include "game/match/runspeed.h"
#include "game/match/sequence.h"
#include "game/render/anim.h"
#include "tolm/cmn/maths.h"

namespace {

// This bit belongs to the actor's routeFlags, while the two masks below apply to his flags.
constexpr uint32_t ROUTE_ACTIVE = 1u << 0;
constexpr uint32_t ROUTE_KIND_BITS = 0x1Fu << 26;  // flags bits 26..30
constexpr uint32_t RUN_CLASS_BITS = 7u << 28;      // flags bits 28..30
constexpr int32_t kLastLeg = 999;
constexpr int32_t kStance = 107;
constexpr int32_t kStand = 46;
constexpr int32_t kFacingMound = 128;
constexpr int32_t kBuntHit = 5;
// Indexed by run_class: a plain run is class 7 and plays 49, a burst is class 8 and plays 47.
constexpr int16_t kRunAnims[11] = {107, 107, 107, 107, 59, 50, 50, 49, 47, 110, 48};
constexpr int32_t kFastRunAnim = 47;

// Whether the last step crossed a stadium wall; read by the arrival that follows it.
bool g_crossedWall = false;

// Ground travel of the two slides and the stop, measured once a match from the animations.
constexpr int32_t kTravelAnims[3] = {53, 52, kStand};
int32_t g_travel[3][3];  // x, z, length

MatchState& M() { return MATCH_state; }

void copy3(int32_t* to, const int32_t* from) {
    for (int i = 0; i < 3; ++i) to[i] = from[i];
}

// The index is held at 5 because legIndex may already have moved past the last of six legs. The
// height is the actor's own, since a leg carries only x and z.
void leg_point(const PlayerActor* a, int32_t out[3]) {
    const RouteLeg& l = a->legs[a->legIndex < 6 ? a->legIndex : 5];
    out[0] = l.x;
    out[1] = a->pos[1];
    out[2] = l.z;
}

// Speed is in 1/65536 units per tick, so 1440 units at 655360 (10 units a tick) take 144 ticks. A
// speed below 1 is raised to 1 to avoid dividing by zero, and the result is capped at 32767 to fit
// the 16-bit tick fields. A distance shorter than one tick's travel gives 0.
int16_t ticks_at(int32_t distance, int32_t speed) {
    if (speed < 1) speed = 1;
    const int64_t t = static_cast<int64_t>(distance) * 65536 / speed;
    return static_cast<int16_t>(t > 32767 ? 32767 : t);
}

// The holder is tested for zero first, so a ball held by nobody matches no actor.
bool holds_ball(const PlayerActor* a) { return M().holder && M().holder == MATCH_ActorHandle(M(), a); }
bool locked(const PlayerActor* a) { return (a->figure.flags & ANIMF_LOCKED) != 0; }

// For the batting side the two kind bits outrank a burst: both give class 0, bit 27 alone 6, bit
// 26 alone 10. A burst then gives 8, except during a home run, when it stays 7. Fielders ignore
// the kind bits; chasing a runner gives 9 even during a burst.
int32_t run_class(const PlayerActor* a) {
    const uint32_t kind = a->flags & (ACTOR_RUN_KIND_26 | ACTOR_RUN_KIND_27);
    if (PLAYER_Bats(a)) {
        if (kind == (ACTOR_RUN_KIND_26 | ACTOR_RUN_KIND_27)) return 0;
        if (kind == ACTOR_RUN_KIND_27) return 6;
        if (kind == ACTOR_RUN_KIND_26) return 10;
        return a->burstTicks > 0 && !M().homeRun ? 8 : 7;
    }
    if (a->flags2 & ACTOR2_CHASING_RUNNER) return 9;
    return a->burstTicks > 0 ? 8 : 7;
}

// Headings have 1024 steps to a turn, and the mask wraps values outside that range.
void face(PlayerActor* a, int32_t heading) { a->figure.heading = heading & 1023; }

// The fielding team's arrival: where he stands decides what he looks at.
void fielder_arrival(PlayerActor* a) {
    MatchState& m = M();
    // Target 8 is resolved to the base he happens to stand near. With no base near it stays 8 and
    // falls under the 7 to 9 case below.
    if (a->target == 8) {
        const int32_t at = FIELDER_BaseNear(a);
        if (at != FIELD_NO_BASE) a->target = static_cast<uint8_t>(at);
    }
    a->base = a->target;
    if (holds_ball(a)) FIELDER_ForceAtBase();
    if (a->target == 13) {
        const PlayerActor* ref = MATCH_Actor(m, m.reference182D4);
        ANIM_Play(&a->figure, 96, ref ? ROUTE_Heading(a->pos, ref->pos) : a->figure.heading, 0);
        return;
    }
    const bool chaser = m.chaser == MATCH_ActorHandle(m, a);
    // The chaser skips the stance and batter cases and goes straight to facing the ball.
    if (!chaser) {
        const FieldPoint& spot = m.fieldSpot[a->position < 10 ? a->position : 0];
        if (a->position == 0 && a->pos[0] == spot.x && a->pos[2] == spot.z) {
            if (a->figure.id == kStance)
                face(a, kFacingMound);
            else
                ANIM_Play(&a->figure, kStance, kFacingMound, 0);
            return;
        }
        // An animation waiting in the queue brings its own heading, so he is not turned here.
        if (a->figure.queued > 0 && a->figure.queued != ROUTE_NO_ANIM) return;
        if (a->target >= 7 && a->target <= 9) {
            if (const PlayerActor* b = MATCH_Actor(m, m.batter)) face(a, ROUTE_Heading(a->pos, b->pos));
            return;
        }
    }
    // The ball is with its holder and gives him no direction to look in, so he faces this fixed
    // point instead.
    static constexpr int32_t kThrowLook[3] = {-640, 0, 640};
    face(a, ROUTE_Heading(a->pos, holds_ball(a) ? kThrowLook : m.ball.pos));
}

void arrive(PlayerActor* a) {
    if (PLAYER_Bats(a))
        RUNNER_ArriveAtBase(a);
    else
        fielder_arrival(a);
}

}  // namespace

void ROUTE_InitSlideTravel() {
    static constexpr int32_t kOrigin[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        int32_t x = 0, z = 0;
        ANIM_GetTravel(kTravelAnims[i], &x, &z);
        const int32_t at[3] = {x, 0, z};
        g_travel[i][0] = x;
        g_travel[i][1] = z;
        g_travel[i][2] = PLAYER_GroundDistance(at, kOrigin);
    }
    // Entries 0 and 1 follow the order of kTravelAnims, so slide 53 goes first and 52 second; the
    // stop is left out.
    for (int i = 0; i < 2; ++i) M().slideLength[i] = static_cast<int16_t>(g_travel[i][2]);
}

void ROUTE_GetTravel(int32_t anim, int32_t out[3]) {
    out[0] = out[1] = out[2] = 0;
    for (int i = 0; i < 3; ++i)
        if (kTravelAnims[i] == anim)
            for (int k = 0; k < 3; ++k) out[k] = g_travel[i][k];
}

void ROUTE_SetRunnerWord(PlayerActor* a, int16_t value) { a->runnerWord = value; }

// Heading 0 points along +z and 256, a quarter turn, along -x. The 16-bit angle loses its low six
// bits: 16384 >> 6 = 256. Equal x and z leave no real direction, so callers should compare the
// points first if that matters.
int32_t ROUTE_Heading(const int32_t from[3], const int32_t to[3]) {
    const int32_t angle = FIXED_atan2_16(-(to[0] - from[0]), to[2] - from[2]);
    return (angle >> 6) & 1023;
}

// Ends the route where the player stands: with no ticks left ROUTE_Done holds, and the goal and
// route end become his position. The arrival animation, the callback and the legs themselves are
// kept; ROUTE_Reset clears those too.
void ROUTE_Stop(PlayerActor* a) {
    a->legTicks = a->totalTicks = a->legIndex = 0;
    a->prevLegTicks = 0;
    a->routeTicks = 0;
    a->routeFlags &= ~ROUTE_ACTIVE;
    a->flags &= ~ROUTE_KIND_BITS;
    a->legCount = 1;
    copy3(a->goal, a->pos);
    copy3(a->routeEnd, a->pos);
}

void ROUTE_Reset(PlayerActor* a) {
    ROUTE_Stop(a);
    a->startAnim = a->arrivalAnim = ROUTE_NO_ANIM;
    a->arrivalCallback = 0;
    a->runnerWord = 0;
    for (RouteLeg& l : a->legs) l = RouteLeg{0, 0, kLastLeg, 0, 0, 0};
}

void ROUTE_ResetAll() {
    for (PlayerActor& a : M().actors) {
        ROUTE_Reset(&a);
        a.flags &= ~1u;
        a.flags2 &= ~(1u << 2);
    }
}

int ROUTE_Done(const PlayerActor* a) { return a->routeTicks < 1; }

void ROUTE_StopAndStand(PlayerActor* a) {
    ROUTE_Stop(a);
    // runClass survives ROUTE_Stop, so it still tells how he was last moving. Classes 0 to 3 use
    // the stance animation and are left as they are.
    if (a->runClass >= 4 && a->runClass <= 10) ANIM_Play(&a->figure, kStand, a->figure.heading, 0);
}

void PLAYER_PlaceAt(PlayerActor* a, const int32_t point[3], int32_t anim, int32_t heading) {
    a->flags |= ACTOR_ACTIVE;
    copy3(a->pos, point);
    copy3(a->prevPos, point);
    // ROUTE_Stop copies the goal and route end from the position, so the new position has to be
    // written first.
    ROUTE_Stop(a);
    if (anim != -1) ANIM_Play(&a->figure, anim, heading, 0);
}

// Here `from` serves only the distance check; the legs are timed from the actor's real position.
// The batter's run to first and the trot home on a home run get their own leg builders, which also
// decide where the route ends, so the goal is copied back from routeEnd. Everything else is a
// single leg.
void ROUTE_To(PlayerActor* a, const int32_t from[3], const int32_t to[3], int32_t baseCode) {
    if (PLAYER_GroundDistance(from, to) > ROUTE_MAX_DISTANCE) return;
    g_crossedWall = false;
    a->legIndex = 0;
    copy3(a->routeStart, a->pos);
    copy3(a->goal, to);
    a->arrivalCallback = 0;
    if (baseCode == 1 && a->base == 0) {
        ROUTE_BuildBatterRun(a, baseCode);
        copy3(a->goal, a->routeEnd);
    } else if (baseCode == 4 && a->base == 3 && M().homeRun && PLAYER_Bats(a)) {
        ROUTE_BuildScoring(a, baseCode);
        copy3(a->goal, a->routeEnd);
    } else {
        copy3(a->routeEnd, to);
        a->legs[0] = RouteLeg{0, to[0], kLastLeg, to[2], static_cast<int16_t>(baseCode), 0};
        a->legCount = 1;
    }
    if (a->figure.id == -1) a->figure.id = kStance;
    a->routeFlags |= ROUTE_ACTIVE;
    if (a->base != ROUTE_DUGOUT) a->flags |= ACTOR_ACTIVE;
    a->speed = PLAYER_RunSpeed(a, 0);
    int32_t total = 0;
    const int32_t* prev = a->pos;
    for (int i = 0; i < a->legCount; ++i) {
        const int32_t point[3] = {a->legs[i].x, 0, a->legs[i].z};
        a->legs[i].ticks = ticks_at(PLAYER_GroundDistance(prev, point), a->speed);
        total += a->legs[i].ticks;
        // The leg's x, marker and z are read as one three-element point, so these fields must stay
        // adjacent and in this order.
        prev = &a->legs[i].x;
    }
    a->totalTicks = a->routeTicks = static_cast<int16_t>(total > 32767 ? 32767 : total);
    a->legTicks = a->prevLegTicks = a->legs[0].ticks;
    // A route with no ticks in its only leg finishes inside this call, which clears the active
    // bit; the run is then not started. Such a route does not pass through arrive, which is called
    // from PLAYER_StepLocomotion.
    ROUTE_Step(a);
    if (a->routeFlags & ROUTE_ACTIVE) ROUTE_StartRun(a);
}

int ROUTE_Check(PlayerActor* a, const int32_t from[3], const int32_t to[3], int32_t code) {
    if (!(a->flags & ACTOR_ACTIVE)) return 0;
    if (PLAYER_GroundDistance(from, to) > ROUTE_MAX_DISTANCE) return 1;
    if (from[0] == to[0] && from[2] == to[2]) {
        // A fielder already on the point would take no step and so get no arrival, so it is
        // handled at once. A runner is just refused.
        if (PLAYER_Bats(a)) return 1;
        ROUTE_Reset(a);
        a->target = static_cast<uint8_t>(code);
        copy3(a->goal, to);
        a->legs[0] = RouteLeg{0, to[0], kLastLeg, to[2], static_cast<int16_t>(code), 0};
        // Without this a queued animation would make fielder_arrival return before turning him.
        a->figure.queued = ROUTE_NO_ANIM;
        fielder_arrival(a);
        return 1;
    }
    if ((a->routeFlags & ROUTE_ACTIVE) && a->goal[0] == to[0] && a->goal[2] == to[2]) return 1;
    return locked(a) ? 1 : 0;
}

void ROUTE_ToChecked(PlayerActor* a, const int32_t from[3], const int32_t to[3], int32_t baseCode) {
    if (ROUTE_Check(a, from, to, baseCode) == 0) ROUTE_To(a, from, to, baseCode);
}

void PLAYER_RouteTo(PlayerActor* a, const int32_t from[3], const int32_t to[3], int32_t baseCode) {
    // A catcher about to crouch for the pitch stays behind the plate.
    if (a->position == 0 && !PLAYER_Bats(a) && FIELDER_CatcherCrouchPending()) {
        FIELDER_StopAndFace(a, 128);
        return;
    }
    if (a->action & ROUTE_BAT_OR_PITCH_ACTIONS) return;
    ROUTE_ToChecked(a, from, to, baseCode);
}

void ROUTE_PlayRunAnim(PlayerActor* a, int32_t heading) {
    FigureAnim* fig = &a->figure;
    // The right animation is already running, so he is only turned; its playback rate stays as
    // first computed.
    if (fig->id == a->runAnim) {
        face(a, heading);
        return;
    }
    int32_t v[3] = {0, 0, 0};
    ANIM_ComputeTravel(a->runAnim, 0, fig->heightScale > 0 ? fig->heightScale : 65536, v, 0);
    const int64_t travel = PLAYER_GroundDistance(v, std::array<int32_t, 3>{0, 0, 0}.data());
    const int32_t length = ANIM_GetLength(a->runAnim);
    // Playback is scaled so that the feet match the ground speed, 65536 being normal rate. An
    // animation of length 20 covering 200 units, at speed 983040 (15 units a tick), gets 983040 *
    // 20 / 200 = 98304, or one and a half times normal. An animation without travel plays at
    // normal rate.
    int64_t rate = travel > 0 ? static_cast<int64_t>(a->speed) * (length > 0 ? length : 1) / travel : 65536;
    if (rate < 1) rate = 1;
    fig->flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
    ANIM_Start(fig, a->runAnim, heading, 0, static_cast<int32_t>(rate > 0x7FFFFFFF ? 0x7FFFFFFF : rate),
               fig->heightScale);
}

void ROUTE_StartRun(PlayerActor* a) {
    MatchState& m = M();
    if (holds_ball(a)) FIELDER_ForceAtBase();
    int32_t point[3];
    leg_point(a, point);
    // The line to the end of the current leg is traced once here; the per-tick step traces its own
    // short move only when this found a wall.
    if (BALL_TraceWalls(a->pos, point))
        a->flags2 |= ACTOR2_WALL_STOP;
    else
        a->flags2 &= ~ACTOR2_WALL_STOP;
    a->target = static_cast<uint8_t>(a->legs[a->legIndex < 6 ? a->legIndex : 5].base);
    copy3(a->runStart, a->pos);
    a->runFacing = a->figure.heading;
    // 19 stands for no base while a fielder is on the move; fielder_arrival replaces it with the
    // target.
    if (!PLAYER_Bats(a)) a->base = 19;
    a->runClass = static_cast<int16_t>(run_class(a));
    a->runAnim = kRunAnims[a->runClass];
    if (a->runClass == 7 && !MATCH_IsSideHuman(m.battingSide & 1) && (m.flowState == 12 || m.flowState == 19))
        a->runAnim = kFastRunAnim;
    a->runParam = static_cast<int16_t>(1 << a->runClass);
    // The fine position restarts from whole units, dropping any fraction. The unsigned cast keeps
    // the shift defined for negative coordinates.
    for (int i = 0; i < 3; ++i) a->fine[i] = static_cast<int32_t>(static_cast<uint32_t>(a->pos[i]) << 16);
    a->flags &= ~RUN_CLASS_BITS;
    const bool onGoal = a->pos[0] == a->goal[0] && a->pos[2] == a->goal[2];
    if (!(onGoal && a->figure.id >= 0) && !locked(a)) ROUTE_PlayRunAnim(a, ROUTE_Heading(a->pos, a->goal));
    // The kind bits serve a single start. A later start, such as the one at the end of a burst,
    // picks its class without them.
    a->flags &= ~(ACTOR_RUN_KIND_26 | ACTOR_RUN_KIND_27);
}

void ROUTE_Step(PlayerActor* a) {
    int32_t point[3];
    leg_point(a, point);
    if (a->legTicks != 0) {
        const int16_t now = ticks_at(PLAYER_GroundDistance(a->pos, point), a->speed);
        // With legs still to come, the totals shrink by what this leg lost, keeping the estimates
        // of the others: a leg going from 50 to 49 takes a route of 120 to 119. On the last leg
        // the remaining time is the whole route.
        if (a->legIndex + 1 < a->legCount) {
            const int32_t change = a->legTicks - now;
            a->routeTicks = static_cast<int16_t>(a->routeTicks - change);
            a->totalTicks = static_cast<int16_t>(a->totalTicks - change);
        } else {
            a->routeTicks = a->totalTicks = now;
        }
        a->legTicks = now;
        face(a, ROUTE_Heading(a->routeStart, point));
    }
    if (a->legTicks != 0) return;
    // The leg's action runs while legIndex still points at the finished leg.
    ACTION_Run(a, static_cast<int32_t>(a->legs[a->legIndex < 6 ? a->legIndex : 5].action));
    ++a->legIndex;
    if (a->legIndex >= a->legCount) {
        ROUTE_Finish(a);
        return;
    }
    leg_point(a, point);
    a->legTicks = a->prevLegTicks = ticks_at(PLAYER_GroundDistance(a->pos, point), a->speed);
}

int ROUTE_Finish(PlayerActor* a) {
    const uint32_t callback = a->arrivalCallback;  // the reset below clears it: it runs once
    // If the last step hit a wall, the goal is moved to the player. Otherwise he is put exactly on
    // the goal, making up the 40 units in x and z that the leg test allows.
    if (g_crossedWall)
        copy3(a->goal, a->pos);
    else
        copy3(a->pos, a->goal);
    int played = 0;
    // This must come before the reset, which clears the arrival animation and overwrites the route
    // end used for the heading.
    if (a->arrivalAnim != ROUTE_NO_ANIM) {
        ANIM_Play(&a->figure, a->arrivalAnim, ROUTE_Heading(a->routeStart, a->routeEnd), 0);
        a->arrivalAnim = ROUTE_NO_ANIM;
        played = 1;
    }
    ROUTE_Reset(a);
    a->legs[0] = RouteLeg{0, a->pos[0], kLastLeg, a->pos[2], 0, 0};
    a->runParam = static_cast<int16_t>(32768);
    a->routeFlags &= ~ROUTE_ACTIVE;
    // Run last, so that a route started by the callback is not wiped by the reset above.
    ACTION_Run(a, static_cast<int32_t>(callback));
    return played;
}

void PLAYER_StepLocomotion(PlayerActor* a) {
    constexpr int32_t dt = 1;
    // Both counters run down even for a player without a route.
    a->reaction = static_cast<uint8_t>(a->reaction > dt ? a->reaction - dt : 0);
    a->idleTicks = static_cast<uint8_t>(a->idleTicks > dt ? a->idleTicks - dt : 0);
    if (ROUTE_Done(a)) return;
    if (a->burstTicks > 0) {
        a->burstTicks = static_cast<int16_t>(a->burstTicks - dt);
        if (a->burstTicks < 1) {
            a->burstTicks = 0;
            // The burst count is already 0 here, so the run restarts in the class for normal
            // speed.
            ROUTE_StartRun(a);
        }
    }
    copy3(a->prevPos, a->pos);
    int32_t point[3];
    leg_point(a, point);
    a->speed = PLAYER_RunSpeed(a, 0);
    // Movement aims at the end of the current leg, while the heading given to the animation below
    // aims at the final goal.
    const int32_t angle = FIXED_atan2_16(-(point[0] - a->pos[0]), point[2] - a->pos[2]);
    a->step[0] = static_cast<int32_t>(-static_cast<int64_t>(FIXED_sin16(angle)) * a->speed >> 16);
    a->step[2] = static_cast<int32_t>(static_cast<int64_t>(FIXED_cos16(angle)) * a->speed >> 16);
    const int32_t heading = ROUTE_Heading(a->pos, a->goal);
    if (a->figure.heading != heading || a->figure.id != a->runAnim) ROUTE_PlayRunAnim(a, heading);
    a->fine[0] += dt * a->step[0];
    a->fine[2] += dt * a->step[2];
    // The fraction stays in the fine position: at speed 32768, half a unit a tick, he moves one
    // whole unit every second tick.
    a->pos[0] = a->fine[0] >> 16;
    a->pos[2] = a->fine[2] >> 16;
    if (holds_ball(a)) FIELDER_ForceAtBase();
    g_crossedWall = (a->flags2 & ACTOR2_WALL_STOP) && BALL_TraceWalls(a->prevPos, a->pos);
    if (g_crossedWall) {
        // He goes back to where the tick began and his route ends without an arrival, since this
        // returns before arrive.
        copy3(a->pos, a->prevPos);
        ROUTE_Stop(a);
        face(a, a->figure.heading);
        return;
    }
    // A legTicks of 0 tells ROUTE_Step that the leg is over. Away from the point an estimate
    // rounded down to 0 is raised to 1, so the leg is measured again rather than ended.
    if (std::abs(a->pos[0] - point[0]) <= ROUTE_LEG_REACHED &&
        std::abs(a->pos[2] - point[2]) <= ROUTE_LEG_REACHED)
        a->legTicks = 0;
    else if (a->legTicks < 1)
        a->legTicks = 1;
    // Copied first because ROUTE_Finish clears it. A route that ended with its own animation skips
    // the rest of the arrival.
    const int16_t arrivalAnim = a->arrivalAnim;
    ROUTE_Step(a);
    if (!ROUTE_Done(a) || arrivalAnim != ROUTE_NO_ANIM) return;
    if (a->target == ROUTE_DUGOUT) {
        a->flags &= ~ACTOR_ACTIVE;
        PAD_ReleasePlayer(a);
    }
    // The queue is emptied before arrive, since a fielder with a queued animation would not be
    // turned.
    if (a->figure.queued > 0 && a->figure.queued != ROUTE_NO_ANIM) {
        ANIM_Play(&a->figure, a->figure.queued, a->figure.queuedHeading, 0);
        a->figure.queued = ROUTE_NO_ANIM;
    }
    arrive(a);
}

void PLAYER_Burst(PlayerActor* a, int32_t ticks) {
    if (ROUTE_Done(a)) return;
    if (a->position == 1 && !PLAYER_Bats(a) && a->target == 0) return;
    // A burst already running gets the new length in place of the old, not added to it; the run
    // class is unchanged, so no restart is needed.
    if (a->burstTicks > 0) {
        a->burstTicks = static_cast<int16_t>(ticks);
        return;
    }
    a->burstTicks = static_cast<int16_t>(ticks);
    ROUTE_StartRun(a);
    ROUTE_Step(a);
}

// The delay falls as record field 26 rises, and a missing record counts as 0. For a value of 99, k
// is 99 * 255 / 3168 = 7: a fielder waits (12 - 7) * 4.2 = 21 ticks and a runner 14 - 7 = 7. A
// runner ordered to steal does not wait. On a bunt the delay is divided by 16, so 21 becomes 1.
// Negative results become 0.
void PLAYER_SetReaction(PlayerActor* a) {
    MatchState& m = M();
    const PlayerRecord* r = MATCH_Record(m, a->record);
    const int32_t k = (r ? PLAYER_GetRecordField(r, 26) : 0) * 255 / 3168;
    int32_t ticks;
    if (!PLAYER_Bats(a))
        ticks = ((12 - k) * 275251 + 32768) >> 16;
    else
        ticks = (a->slot < 4 && m.stealOrder[a->slot]) ? 0 : 14 - k;
    if (m.hitType == kBuntHit) ticks >>= 4;
    a->reaction = static_cast<uint8_t>(ticks < 0 ? 0 : ticks);
}

void PLAYER_SetAllReactions() {
    for (PlayerActor& a : M().actors) PLAYER_SetReaction(&a);
}
