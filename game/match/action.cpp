/*
 * Runs the short sequences a player goes through around first base, after an out and in a
 * celebration. ACTION_Run picks a routine by code when a leg or route ends; several routines start
 * an animation and leave an end callback that carries the sequence on. ACTION_DecideTurn hands its
 * decision to ACTION_ReachFirst through a bit of routeFlags, so it has to run before the arrival.
 * The callbacks find their player again through the figure's playerOwner handle.
 */
#include "game/match/action.h"

#include "game/broadcast/gameaudio.h"
#include "game/match/animevent.h"
#include "game/match/ball.h"
#include "game/match/fielder.h"
#include "game/match/matchstate.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/runnerai.h"
#include "game/match/runspeed.h"
#include "game/match/sequence.h"
#include "game/render/anim.h"

namespace {

constexpr int32_t kStanceOnBase = 106;
constexpr int32_t kFacingInfield = 512;
constexpr int32_t kStop = 46;
constexpr int32_t kJog = 59;
constexpr int32_t kTurnMargin = 60;  // ticks to spare at first before he takes the turn
constexpr int32_t kBallNearFirst = 800;
constexpr int32_t kTurnBurst = 30;
constexpr int32_t kWalkCode = 5;  // the arrival routine of the walk back to first

using ActionRoutine = void (*)(PlayerActor*);

// Indexed by action code, so the order must match the codes in action.h.
constexpr ActionRoutine kActions[ACTION_CODES] = {
    nullptr,           ACTION_ReachFirst,  ACTION_DecideTurn,
    ACTION_OutCheck,   ACTION_WalkOff,     ACTION_StandOnFirst,
    ACTION_DecideTurn, ACTION_StopAtFirst, ACTION_Celebrate,
};

MatchState& M() { return MATCH_state; }

PlayerActor* owner(const FigureAnim* fig) { return fig ? MATCH_Actor(M(), fig->playerOwner) : nullptr; }
bool is_out(const PlayerActor* a) { return (a->flags & ACTOR_OUT) != 0; }

void first_base(int32_t out[3]) {
    const FieldPoint& p = M().basePoint[1];
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
}

void place_on_first(PlayerActor* a) {
    int32_t at[3];
    first_base(at);
    PLAYER_PlaceAt(a, at, kStanceOnBase, SEQUENCE_FirstBaseFacing());
}

// A walk or a hit batter: the batter-runner stops on the bag instead of running through.
bool awarded_first() { return M().balls >= 4 || M().hitByPitch == 1; }

}  // namespace

void ACTION_ClearFlags() {
    for (PlayerActor& a : M().actors) {
        a.flags &= ~RUNNER_OVERRUN;
        a.flags2 &= ~(1u << 2);
    }
}

void ACTION_ClearOverrun(PlayerActor* a) {
    if (a) a->flags &= ~RUNNER_OVERRUN;
}

void ACTION_Run(PlayerActor* a, int32_t code) {
    // The routines use the actor without a null test of their own and rely on this one.
    if (!a || code < 1 || code >= ACTION_CODES || !kActions[code]) return;
    kActions[code](a);
}

void ACTION_ReachFirst(PlayerActor* a) {
    RUNNER_ArriveAtBase(a);
    // With the turn bit clear he runs through the bag and is marked as overrunning; with it set he
    // is put on first at once.
    if (!(a->routeFlags & ACTION_TAKE_TURN)) {
        a->flags |= RUNNER_OVERRUN;
        return;
    }
    a->flags &= ~RUNNER_OVERRUN;
    place_on_first(a);
}

void ACTION_DecideTurn(PlayerActor* a) {
    MatchState& m = M();
    // Cleared first so that an early return leaves no decision from an earlier run.
    a->routeFlags &= ~ACTION_TAKE_TURN;
    if (is_out(a) || m.balls >= 4) return;
    // A margin of exactly 60 ticks already takes the turn. Below that he runs through, with a
    // burst when the ball is within 800 units of first.
    if (RUNNER_MarginAtTarget(a, 0) >= kTurnMargin) {
        a->routeFlags |= ACTION_TAKE_TURN;
        return;
    }
    int32_t first[3];
    first_base(first);
    if (PLAYER_GroundDistance(m.ball.pos, first) <= kBallNearFirst) PLAYER_Burst(a, kTurnBurst);
}

void ACTION_OutCheck(PlayerActor* a) {
    if (!is_out(a)) return;
    ROUTE_Stop(a);
    ACTION_WalkOff(a);
}

void ACTION_WalkOff(PlayerActor* a) {
    FigureAnim* fig = &a->figure;
    fig->flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
    ANIM_Play(fig, kJog, fig->heading, 0);
    fig->queued = ROUTE_NO_ANIM;
    // The follow-up is chosen by the out flag as it stands now, not when the jog ends: an out
    // player goes to PLAY_WalkOffDone, any other turns back to first.
    ANIM_SetEndCallback(fig, is_out(a) ? PLAY_WalkOffDone : ACTION_BackToFirst, 0);
}

void ACTION_StandOnFirst(PlayerActor* a) {
    a->flags &= ~RUNNER_OVERRUN;
    ANIM_Play(&a->figure, kStanceOnBase, kFacingInfield, 0);
}

void ACTION_StopAtFirst(PlayerActor* a) {
    if (!awarded_first()) return;
    ROUTE_Stop(a);
    FigureAnim* fig = &a->figure;
    fig->queued = ROUTE_NO_ANIM;
    fig->flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
    ANIM_Play(fig, kStop, fig->heading, 0);
    ANIM_SetEndCallback(fig, ACTION_PlaceOnFirst, 0);
}

void ACTION_Celebrate(PlayerActor* a) {
    // Without the loop flag the current animation can reach its end, which is what starts the
    // celebration.
    a->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOOP);
    ANIM_SetEndCallback(&a->figure, ACTION_StartCelebration, 0);
}

void ACTION_BackToFirst(FigureAnim* fig) {
    fig->callback = 0;
    PlayerActor* a = owner(fig);
    if (!a) return;
    int32_t to[3];
    first_base(to);
    a->flags = (a->flags | ACTOR_RUN_KIND_27) & ~ACTOR_RUN_KIND_26;
    PLAYER_RouteTo(a, a->pos, to, 1);
    // Code 5 runs ACTION_StandOnFirst on arrival, which clears the overrun. A route already done
    // has no arrival to wait for.
    if (!ROUTE_Done(a)) a->arrivalCallback = kWalkCode;
}

void ACTION_PlaceOnFirst(FigureAnim* fig) {
    fig->callback = 0;
    if (PlayerActor* a = owner(fig)) place_on_first(a);
}

void ACTION_StartCelebration(FigureAnim* fig) {
    // Cleared before the work, as the end callback set below would otherwise be erased.
    fig->callback = 0;
    PlayerActor* a = owner(fig);
    if (!a) return;
    a->routeFlags |= ACTION_CELEBRATING;
    ROUTE_Stop(a);
    ANIM_Play(fig, SEQUENCE_Celebration(a), fig->heading, 0);
    const bool home = !(a->flags & ACTOR_SIDE);
    if (home || SEQUENCE_Identifier(a) == SEQUENCE_SPECIAL_PLAYER) GAMEAUDIO_CrowdCelebrate();
    ANIM_SetEndCallback(fig, ACTION_EndCelebration, 0);
}

void ACTION_EndCelebration(FigureAnim* fig) {
    fig->callback = 0;
    PlayerActor* a = owner(fig);
    if (!a) return;
    a->routeFlags &= ~ACTION_CELEBRATING;
    // The arrival is booked here because neither earlier step of the celebration does it.
    RUNNER_ArriveAtBase(a);
    FIELDER_WalkToDugout(a);
}
