/*
 * Turns moments in the figures' animations into match actions: marks on actors, sounds, effects,
 * releases of the ball and the next step of a run. Installation hands the animation system one
 * dispatcher, which picks a handler by event id, and one table of completion callbacks, which
 * figures refer to by position. Handlers and callbacks work on the shared match state, so a throw
 * needs its thrower, chaser and speed set there before the release. Callbacks chain by installing
 * the next one: a swing leads to the batter's start animation, whose end puts him on the route to
 * first base.
 */
#include "game/match/animevent.h"

#include "game/broadcast/camera.h"
#include "game/broadcast/gameaudio.h"
#include "game/ingame/aim.h"
#include "game/ingame/hud.h"
#include "game/match/action.h"
#include "game/match/ball.h"
#include "game/match/baseplay.h"
#include "game/match/bat.h"
#include "game/match/field.h"
#include "game/match/fielder.h"
#include "game/match/match.h"
#include "game/match/catching.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/umpire.h"
#include "game/render/anim.h"
#include "game/render/scene.h"
#include "tolm/cmn/maths.h"

namespace {

using Handler = void (*)(FigureAnim* fig);

constexpr int32_t kHandJoint = 12;
constexpr uint32_t kActionSwing = 0x40000;
constexpr uint32_t kActionThrowing = 1u << 5;
// Bit 5 here is also kActionThrowing, so the mask is meaningful only on the batter's action word.
constexpr uint32_t kActionSpecialBatting = 0x3E;  // bits 1..5
constexpr uint32_t kActionNoRunStart = 0x40;
constexpr uint32_t kActionBatterOut = 4096;
constexpr int32_t kCatcherReturn = 157;
constexpr int32_t kAdmireDistance = 6800;
constexpr int32_t kThrowHeight = 80;
constexpr int32_t kLowThrowHeight = 16;
constexpr int32_t kWildThrowReach = 160;
constexpr int32_t kHandHeight = 80;
constexpr int32_t kPitchoutType = 8;
constexpr int32_t kSpeedUnit = 64;  // animation speeds given in 1024ths of the normal rate

int32_t tossJoint = kHandJoint;

MatchState& M() { return MATCH_state; }
PlayerActor* actor(uint32_t handle) { return MATCH_Actor(M(), handle); }
PlayerActor* owner(FigureAnim* fig) { return fig ? MATCH_Actor(M(), fig->playerOwner) : nullptr; }
// Handle 0 stands for nobody and never matches, so an empty holder, pitcher or catcher field
// cannot be mistaken for an actor.
bool is(const PlayerActor* a, uint32_t handle) {
    return a && MATCH_ActorHandle(M(), a) == handle && handle != 0;
}

// Clears before it sets, so a bit named in both masks ends up set. With marks 1 and 4 on (18), ev0
// leaves just mark 0 (1). A figure with no owning actor is ignored.
void set_events(FigureAnim* fig, uint16_t set, uint16_t clear) {
    if (PlayerActor* a = owner(fig)) a->animEvents = static_cast<uint16_t>((a->animEvents & ~clear) | set);
}

// Animations also run on actors without the ball; their marks are dropped here, so only the actor
// holding the ball can report them.
void set_if_holder(FigureAnim* fig, uint16_t set, uint16_t clear) {
    if (is(owner(fig), M().holder)) set_events(fig, set, clear);
}

// A speed of 1024 becomes a rate of 65536, which is 1.0 in 16.16.
void play_at_speed(FigureAnim* fig, int32_t id, int32_t speed) {
    ANIM_PlayAtRate(fig, id, 1024, 0, speed * kSpeedUnit);
}

const int32_t* where(FigureAnim* fig) { return ANIM_OwnerPosition(fig); }

// Points into the batter's own record, or at a static origin when there is no batter, so callers
// never need a null check.
const int32_t* batter_position() {
    const PlayerActor* b = actor(M().batter);
    static constexpr int32_t plate[3] = {0, 0, 0};
    return b ? b->pos : plate;
}

void joint(FigureAnim* fig, int32_t j, int32_t out[3]) { ANIM_GetJointPosition(fig, j, out); }

// ---- handlers by id ------------------------------------------------------------------

void ev_nothing(FigureAnim*) {}
void ev0(FigureAnim* f) {
    set_events(f, EVENT_MARK0, EVENT_MARK1 | EVENT_MARK4);
    f->lookFlags &= ~7u;
}
void ev1(FigureAnim* f) { set_if_holder(f, EVENT_MARK1, EVENT_MARK0 | EVENT_MARK4); }
void ev2(FigureAnim* f) {
    set_events(f, EVENT_MARK4, 0);
    // In a cinematic this mark also ends the flight of a ball of kind 5; in normal play it does
    // nothing but set the bit.
    if (M().cinematic && M().ball.kind == 5) BALL_EndFlight(1);
}
void ev3(FigureAnim* f) {
    set_if_holder(f, EVENT_MARK1, 0);
    const PlayerActor* a = owner(f);
    if (is(a, M().catcher) && is(a, M().holder)) {
        // The lock comes off before the return animation is requested. Only a catcher who holds
        // the ball gets this far.
        f->flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
        play_at_speed(f, kCatcherReturn, 1024);
    }
}
void ev4(FigureAnim* f) {
    if (is(owner(f), M().batter)) BAT_Release();
    set_if_holder(f, EVENT_RELEASE, 0);
}
void ev5(FigureAnim* f) { set_if_holder(f, EVENT_SECOND, 0); }
void ev6(FigureAnim* f) { set_events(f, EVENT_MARK0, 0); }
void ev7(FigureAnim* f) { set_events(f, EVENT_MARK1, 0); }
void ev8(FigureAnim* f) { set_events(f, EVENT_MARK4, 0); }
void ev9(FigureAnim* f) { set_events(f, EVENT_MARK5, 0); }
void ev10(FigureAnim* f) {
    PlayerActor* a = owner(f);
    if (is(a, M().batter)) {
        BAT_Release();
        return;
    }
    // The pitch leaves on this event only if the pitcher holds the ball and is playing an id from
    // 0x1000 to 0x1FFF. The same event in another animation, or on another fielder, wipes all his
    // marks instead.
    const bool delivery = f->id >= 0x1000 && f->id <= 0x1FFF;
    if (M().holder == M().pitcher && is(a, M().pitcher) && delivery)
        PLAY_PitchRelease(f);
    else if (a)
        a->animEvents = 0;
}
void ev11(FigureAnim* f) {
    PlayerActor* a = owner(f);
    // PLAY_BatterStartsRun zeroes the action word, so once the run has started a repeated event
    // stops here.
    if (!a || !(a->action & kActionSwing)) return;
    f->flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
    int32_t travel[3];
    // The swing's travel is added to the batter's position before the run starts, because the
    // start animation may replace the id, and the travel is worked out from the id, heading and
    // rate still on the figure. The shift by 7 turns a travel of 1280 into 10 units.
    ANIM_ComputeTravel(f->id, f->heading, f->travelRate, travel, (f->flags & ANIMF_MIRRORED) ? 1 : 0);
    a->pos[0] += travel[0] >> 7;
    a->pos[2] += travel[2] >> 7;
    PLAY_BatterStartsRun(f);
}
void ev15(FigureAnim*) { GAMEAUDIO_AnimEvent15(); }
void ev16(FigureAnim*) { GAMEAUDIO_PlayAt(61, 112, batter_position()); }
void ev17(FigureAnim*) { GAMEAUDIO_PlayAt(60, 100, batter_position()); }
void ev18(FigureAnim*) { GAMEAUDIO_PlayAt(59, 32, batter_position()); }
void ev22(FigureAnim*) { GAMEAUDIO_AnimEvent22(batter_position()); }
void ev23(FigureAnim*) { GAMEAUDIO_PlayAt(46, 86, batter_position()); }
void ev24(FigureAnim* f) {
    GAMEAUDIO_CrowdReactToPlay();
    GAMEAUDIO_PlayPlayerImpact(where(f));
}
void ev25(FigureAnim* f) {
    HUD_ShowCall(HUD_CALL_OUT);
    GAMEAUDIO_OnOutCall(where(f));
}
void ev28(FigureAnim* f) {
    HUD_ShowCall(HUD_CALL_SAFE);
    GAMEAUDIO_OnSafeCall(where(f));
}
void ev29(FigureAnim* f) { GAMEAUDIO_PlayThrow(where(f)); }
void ev30(FigureAnim* f) { GAMEAUDIO_PlayAt(62, 16, where(f)); }
void ev31(FigureAnim* f) { GAMEAUDIO_PlayPlayerImpact(where(f)); }
void ev32(FigureAnim*) { GAMEAUDIO_AnimEvent32(); }
void ev33(FigureAnim* f) { GAMEAUDIO_PlayAt(67, 96, where(f)); }
void ev34(FigureAnim* f) { GAMEAUDIO_PlayAt(68, 64, where(f)); }
void ev37(FigureAnim* f) {
    int32_t a[3], b[3];
    joint(f, 15, a);
    joint(f, 18, b);
    // The lower of the two joints gets the effect, but only when their heights differ by at least
    // 8. With heights 20 and 5 the second is chosen; with 20 and 15 the fixed point is used.
    const int32_t diff = a[1] - b[1];
    static constexpr int32_t fallback[3] = {0, 10, 0};
    SCENE_AddEffect(3, diff >= 8 || diff <= -8 ? (a[1] < b[1] ? a : b) : fallback, 0);
}
void ev39(FigureAnim* f) {
    int32_t a[3], b[3], c[3];
    joint(f, 15, a);
    joint(f, 18, b);
    joint(f, 2, c);
    // With joint 2 at height 32 or more the lower of the two joints is taken, and below 32 the
    // higher one. For heights 4 and 30, joint 2 at 50 picks the first and at 20 the second. The
    // factor 64 turns a 10-bit heading into a 16-bit one.
    SCENE_AddEffect(0, (a[1] < b[1]) != (c[1] < 32) ? a : b, f->heading * 64);
}
void ev40(FigureAnim* f) {
    int32_t c[3];
    joint(f, 2, c);
    // Adding 256 turns the effect a quarter of the 1024-step circle from the figure's heading.
    SCENE_AddEffect(0, c, (f->heading + 256) * 64);
}
void ev_voice_exclaim(FigureAnim*) { GAMEAUDIO_NamedSoundD(); }
void ev_voice_grunt(FigureAnim*) { GAMEAUDIO_NamedSoundB(); }
void ev_voice_effort(FigureAnim*) { GAMEAUDIO_NamedSoundA(); }
void ev_voice_shout(FigureAnim*) { GAMEAUDIO_NamedSoundC(); }

// The index is the event id, so a handler must keep its place; unused ids hold ev_nothing because
// the dispatcher calls the entry without a null check. Raising PLAY_EVENT_HANDLERS without adding
// entries would leave null pointers at the end.
constexpr Handler kHandlers[PLAY_EVENT_HANDLERS] = {
    ev0,
    ev1,
    ev2,
    ev3,
    ev4,
    ev5,
    ev6,
    ev7,
    ev8,
    ev9,  // 0..9
    ev10,
    ev11,
    ev_nothing,
    ev_nothing,
    ev9,
    ev15,
    ev16,
    ev17,
    ev18,
    ev_nothing,  // 10..19
    ev_nothing,
    ev_nothing,
    ev22,
    ev23,
    ev24,
    ev25,
    ev_nothing,
    ev_nothing,
    ev28,
    ev29,  // 20..29
    ev30,
    ev31,
    ev32,
    ev33,
    ev34,
    ev_nothing,
    ev_nothing,
    ev37,
    ev_nothing,
    ev39,  // 30..39
    ev40,
    ev40,
    ev40,
    ev_nothing,
    ev_nothing,
    ev_nothing,
    ev_nothing,
    ev_nothing,
    ev_nothing,  // 40..48
    ev_voice_exclaim,
    ev_voice_grunt,
    ev_voice_effort,
    ev_voice_shout,
    ev_voice_exclaim,  // 49..53
    ev_voice_shout,
    ev_voice_shout,
    ev_voice_shout,
    ev_voice_shout,
    ev_voice_exclaim,  // 54..58
    ev_voice_grunt,
    ev_voice_exclaim,
    ev_voice_exclaim,
    ev_voice_effort,
    ev_voice_exclaim,  // 59..63
    ev_voice_effort,   // 64
};

// The order is the ids the figure heads keep: append, never reorder.
constexpr ANIM_Callback kCallbacks[] = {
    PLAY_WalkOffDone,
    PLAY_BatterOutDone,
    PLAY_BatterRunStart,
    PLAY_BatterStartsRun,
    PLAY_ThrowRelease,
    PLAY_TossRelease,
    PLAY_BounceThrowRelease,
    PLAY_BatterToFirstDone,
    PLAY_RunnerLegDone,
    PLAY_PitchoutCatchDone,
    PLAY_PitchLeavesHand,
    PLAY_ClearAnimFlags,
    BAT_SwingEnded,
    BAT_RelaxEnded,
    BAT_SquaredEnded,
    BAT_PullBackEnded,
    BAT_TakeEnded,
    RUNNER_EndSlide,
    RUNNER_ResumeAfterAnimation,
    FIELDER_TagEnd,
    FIELDER_CatchDone,
    ACTION_BackToFirst,
    ACTION_PlaceOnFirst,
    ACTION_StartCelebration,
    ACTION_EndCelebration,
};

void dispatch(FigureAnim* fig, int id) { PLAY_HandleEvent(fig, id); }

// Callbacks call this before their own work, so that a callback installed later in the same call
// is not wiped. The flags are cleared only on request.
void clear_callback(FigureAnim* fig, bool flags) {
    fig->callback = 0;
    fig->callbackFrame = 0;
    if (flags) fig->flags = 0;
}

void route_between(PlayerActor* a, int32_t fromBase, int32_t toBase, int32_t code) {
    const FieldPoint& f = M().basePoint[fromBase];
    const FieldPoint& t = M().basePoint[toBase];
    const int32_t from[3] = {f.x, f.y, f.z}, to[3] = {t.x, t.y, t.z};
    PLAYER_RouteTo(a, from, to, code);
}

// ---- throws ---------------------------------------------------------------------------

void throw_view(PlayerActor* thrower, const PlayerActor* receiver) {
    MatchState& m = M();
    // The camera stays where it is for a pitcher's pickoff, a wild throw of kind 3 and a
    // cinematic. A throw back to the pitcher skips the first request but still asks for the throw
    // view.
    const bool pitcherPickoff = m.pickoffAttempted && is(thrower, m.pitcher);
    if (pitcherPickoff || m.wildThrow == 3 || m.cinematic) return;
    if (!is(receiver, m.pitcher)) CAMERA_Request(0, 20);
    CAMERA_RequestThrowView(MATCH_ActorHandle(m, thrower), thrower->throwArg);
}

int32_t scaled_height(const PlayerActor* thrower, int32_t x, int32_t z, int32_t height) {
    // The height scale is 16.16: a height of 80 at a scale of 1.5 (98304) gives 120 above the
    // ground. The product is formed in 64 bits so that it cannot overflow.
    const int64_t h = static_cast<int64_t>(height) * thrower->figure.heightScale;
    return BALL_GroundHeight(x, z) + static_cast<int32_t>(h >> 16);
}

void end_throw_motion(PlayerActor* thrower) {
    thrower->figure.callback = 0;
    thrower->action &= ~kActionThrowing;
}

void hand_over(PlayerActor* thrower, PlayerActor* receiver) {
    MatchState& m = M();
    // The holder changes first, since the pad slot below and the force check both follow the new
    // holder.
    m.holder = MATCH_ActorHandle(m, receiver);
    m.ball.moving = 0;
    AIM_RequestRecentre();
    // A pad that controls the thrower follows the ball. The slot's actor and the pad fields of
    // both actors must change together, or the slot and the actors would disagree about who is
    // controlled.
    if (thrower->pad) {
        if (PadSlot* pad = MATCH_Pad(m, thrower->pad)) pad->actor = m.holder;
        receiver->pad = thrower->pad;
        thrower->pad = 0;
    }
    FIELDER_ForceAtBase();
    m.thrower = 0;
}

}  // namespace

void PLAY_HandleEvent(FigureAnim* fig, int id) {
    // Handlers use the figure without checking it, so the null test here protects them; ids
    // outside 0 to 64 are ignored.
    if (fig && id >= 0 && id < PLAY_EVENT_HANDLERS) kHandlers[id](fig);
}

void PLAY_InstallAnimEvents() {
    ANIM_SetEventHandler(dispatch);
    ANIM_SetCallbackTable(kCallbacks, static_cast<int>(sizeof kCallbacks / sizeof kCallbacks[0]));
}

int32_t PLAY_CallbackCount() { return static_cast<int32_t>(sizeof kCallbacks / sizeof kCallbacks[0]); }

uint32_t PLAY_CallbackId(void (*callback)(FigureAnim*)) {
    // Ids start at 1 because 0 on a figure means no callback: PLAY_WalkOffDone is 1 and
    // PLAY_ThrowRelease is 5.
    for (uint32_t i = 0; i < sizeof kCallbacks / sizeof kCallbacks[0]; ++i)
        if (kCallbacks[i] == callback) return i + 1;
    return 0;
}

void PLAY_SetTossJoint(int32_t j) { tossJoint = j; }

// ---- completion callbacks --------------------------------------------------------------

void PLAY_WalkOffDone(FigureAnim* fig) {
    clear_callback(fig, false);
    FIELDER_WalkToDugout(owner(fig));
}

void PLAY_BatterOutDone(FigureAnim* fig) {
    clear_callback(fig, true);
    PlayerActor* batter = actor(M().batter);
    if (!batter) return;
    batter->action = kActionBatterOut;
    RUNNER_PutOut(batter);
}

void PLAY_BatterRunStart(FigureAnim* fig) {
    clear_callback(fig, true);
    PlayerActor* batter = actor(M().batter);
    if (!batter) return;
    batter->figure.lookFlags &= ~7u;
    route_between(batter, 0, 1, 1);
    // A swing of kind 3 adds 20 burst ticks to those he already has.
    if (M().swingKind == 3) batter->burstTicks = static_cast<int16_t>(batter->burstTicks + 20);
}

void PLAY_BatterToFirstDone(FigureAnim* fig) {
    clear_callback(fig, true);
    // An awarded base: forced runners ahead move up with him.
    if (PlayerActor* batter = actor(M().batter)) RUNNER_RunToBase(batter, 0, 1, RUNNER_ORDER_AWARDED);
}

void PLAY_RunnerLegDone(FigureAnim* fig) {
    clear_callback(fig, true);
    PlayerActor* runner = owner(fig);
    // The target indexes the base points, so anything above 4 is refused. The route begins at the
    // runner's present position, not at a base.
    if (!runner || runner->target > 4) return;
    const FieldPoint& t = M().basePoint[runner->target];
    const int32_t to[3] = {t.x, t.y, t.z};
    PLAYER_RouteTo(runner, runner->pos, to, runner->target);
}

void PLAY_PitchoutCatchDone(FigureAnim* fig) {
    clear_callback(fig, true);
    if (PlayerActor* catcher = owner(fig)) ROUTE_Stop(catcher);
    fig->heading = 128;
}

void PLAY_PitchLeavesHand(FigureAnim* fig) {
    clear_callback(fig, false);
    PLAY_SetupPitchFlight();
}

void PLAY_ClearAnimFlags(FigureAnim* fig) { fig->flags = 0; }

// ---- releases -----------------------------------------------------------------------------

void PLAY_PitchRelease(FigureAnim* fig) {
    MatchState& m = M();
    PlayerActor* batter = actor(m.batter);
    // The bat pose is kept when any of the special batting bits is set.
    if (batter && !(batter->action & kActionSpecialBatting)) m.batPose = 0;
    m.pitchReleased = 1;
    // Called directly here, though it also serves as a completion callback. It clears the figure's
    // callback first, so a pending one cannot launch the same pitch again.
    PLAY_PitchLeavesHand(fig);
    GAMEAUDIO_OnPitchReleased();
    if (batter) batter->animEvents |= EVENT_SECOND;
}

void PLAY_SetupPitchFlight() {
    MatchState& m = M();
    PlayerActor* pitcher = actor(m.pitcher);
    if (!pitcher) return;
    if (!m.contest) {
        HUD_RemoveWidget(8);
        HUD_RemoveWidget(17);
        HUD_RemoveWidget(19);
    }
    // Runs before the target is read below, so any change it makes to the aim reaches the box.
    PITCH_AimAtRelease();
    int32_t release[3];
    ANIM_GetJointPosition(&pitcher->figure, kHandJoint, release);
    const int32_t aim = m.pitchTargetX;
    // The target's height is an offset from the middle of the two zone words: 30 and 70 with an
    // offset of 5 give 55.
    const int32_t height = (m.zoneWords[0] + m.zoneWords[1]) / 2 + m.pitchTargetY;
    int32_t low = aim - 32, high = aim + 32;
    // The box is 64 wide in both cases. Normally it is centred on the aim; for this type it is
    // shifted to one side by the batter's side. With an aim of 0, side 1 gives -80 to -16 and the
    // other side 16 to 80.
    if (m.pitchType == kPitchoutType) {
        low = m.batterSide == 1 ? aim - 80 : aim + 16;
        high = m.batterSide == 1 ? aim - 16 : aim + 80;
        if (PlayerActor* catcher = actor(m.catcher))
            ANIM_SetEndCallback(&catcher->figure, PLAY_PitchoutCatchDone, 0);
        m.fieldersPositioned = 0;
    }
    const int32_t boxLow[3] = {low, height, 0}, boxHigh[3] = {high, height, 0};
    BALL_LaunchPitch(release, boxLow, boxHigh);
    // A pitch fills the same thrower and chaser fields that the throw releases read.
    m.thrower = m.pitcher;
    m.chaser = m.catcher;
}

void PLAY_BatterStartsRun(FigureAnim* fig) {
    MatchState& m = M();
    PlayerActor* batter = owner(fig);
    if (!batter) return;
    const int32_t side = m.batterSide ? 1 : 0;
    const int32_t kind = m.swingKind;
    const FieldPoint& plate = m.basePoint[0];
    const int32_t dx = m.ball.landingPoint[0] - plate.x, dz = m.ball.landingPoint[2] - plate.z;
    // Squared distances are compared, in 64 bits, so no root is needed. A fair ball landing 4800
    // by 4900 from the plate gives 47,050,000, just over the limit of 46,240,000, and earns one of
    // the long-ball animations.
    const int64_t far2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dz) * dz;
    int32_t anim = -1;
    if (!m.ball.foul && far2 > static_cast<int64_t>(kAdmireDistance) * kAdmireDistance) {
        const int32_t team = (batter->flags & ACTOR_SIDE) ? 1 : 0;
        const int32_t slot = static_cast<int32_t>((batter->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
        const int32_t player = m.photoIds[team][slot];
        static constexpr int32_t others[2][6] = {{0x7005, 0x700B, 0x7009, 0x7007, 0x7001, 0x7003},
                                                 {0x7004, 0x700A, 0x7008, 0x7006, 0x7000, 0x7002}};
        // Two player ids have a fixed animation for one swing kind each. Everyone else gets a
        // random one: two choices for kind 1, six for the other kinds, from the set for the
        // batter's side.
        if (player == 123 && kind == 1)
            anim = side ? 0x6002 : 0x6003;
        else if (player == 488 && kind == 2)
            anim = side ? 0x7004 : 0x7005;
        else if (kind == 1)
            anim = (side ? 0x6000 : 0x6001) + 2 * (MATCH_Rand15() & 1);
        else
            anim = others[side][MATCH_Rand15() % 6];
    } else if (!(batter->action & kActionNoRunStart)) {
        static constexpr int32_t starts[2][5] = {{0x1A, 0x18, 0x1C, 0x1A, 0x1A},
                                                 {0x19, 0x17, 0x1B, 0x19, 0x19}};
        // Kinds outside 1 to 5 use the first column. Kind 3 on side 1 gives 0x1B.
        anim = starts[side][(kind >= 1 && kind <= 5 ? kind : 1) - 1];
    }
    if (anim >= 0) play_at_speed(fig, anim, 128);
    UMPIRE_LeavePitchStance();
    // Set even when no start animation was chosen, so the run to first base still follows.
    ANIM_SetEndCallback(fig, PLAY_BatterRunStart, 0);
    // Must come last, since the choice above reads kActionNoRunStart from this word.
    batter->action = 0;
}

void PLAY_ThrowRelease(FigureAnim*) {
    MatchState& m = M();
    PlayerActor* thrower = actor(m.thrower);
    PlayerActor* receiver = actor(m.chaser);
    if (!thrower || !receiver) return;
    int32_t release[3], target[3];
    ANIM_GetJointPosition(&thrower->figure, kHandJoint, release);
    const int32_t speed = m.ball.relaunchSpeed;
    FIELDER_LeadPoint(thrower, receiver, target, speed, 1);
    // The catcher's throws in play phase 1 arrive low, at 16 instead of 80, before scaling by the
    // thrower's height.
    const int32_t height = m.playPhase == 1 && is(thrower, m.catcher) ? kLowThrowHeight : kThrowHeight;
    if (m.wildThrow == 1) {
        // The target moves 160 units in a random direction, and the chaser is dropped so that the
        // intended receiver is no longer tied to the ball.
        const int32_t angle = MATCH_Rand15() & 1023;
        target[0] += static_cast<int32_t>((-static_cast<int64_t>(FIXED_sin(angle)) * kWildThrowReach) >> 16);
        target[2] += static_cast<int32_t>((static_cast<int64_t>(FIXED_cos(angle)) * kWildThrowReach) >> 16);
        m.chaser = 0;
    }
    target[1] = scaled_height(thrower, target[0], target[2], height);
    // A throw that would meet a wall is aimed at the thrower's own spot instead. The gap below is
    // then 0, so a remaining chaser is handed the ball and no throw is launched.
    if (BALL_LineHitsWall(release, target)) {
        target[0] = thrower->pos[0];
        target[2] = thrower->pos[2];
    }
    end_throw_motion(thrower);
    throw_view(thrower, receiver);
    const int32_t gap = FIXED_length2(target[0] - thrower->pos[0], target[2] - thrower->pos[2]);
    // Looked up again because a wild throw may have cleared the chaser; the earlier receiver
    // pointer would still name him. A gap of 127 hands the ball over, one of 128 throws it.
    PlayerActor* catcher = actor(m.chaser);
    if (gap < PLAY_HANDOVER_REACH && catcher)
        hand_over(thrower, catcher);
    else
        BALL_LaunchThrow(release, target, speed, 0);
    GAMEAUDIO_PlayThrow(thrower->pos);
}

void PLAY_TossRelease(FigureAnim*) {
    MatchState& m = M();
    PlayerActor* thrower = actor(m.thrower);
    if (!thrower) return;
    int32_t release[3];
    ANIM_GetJointPosition(&thrower->figure, tossJoint, release);
    // The target is directly above or below the hand, so the ball has no ground distance to cover.
    const int32_t target[3] = {release[0], scaled_height(thrower, release[0], release[2], kHandHeight),
                               release[2]};
    thrower->action &= ~kActionThrowing;
    BALL_LaunchThrow(release, target, m.ball.relaunchSpeed, 5);
}

void PLAY_BounceThrowRelease(FigureAnim*) {
    MatchState& m = M();
    PlayerActor* thrower = actor(m.thrower);
    PlayerActor* receiver = actor(m.chaser);
    if (!thrower || !receiver) return;
    int32_t hand[3], lead[3];
    ANIM_GetJointPosition(&thrower->figure, kHandJoint, hand);
    FIELDER_LeadPoint(thrower, receiver, lead, m.ball.relaunchSpeed, 1);
    // The first bounce is a quarter of the way to the lead point, on the ground: a hand at x 0 and
    // a lead at x 400 give a bounce at x 100.
    const int32_t bounce[3] = {hand[0] + (lead[0] - hand[0]) / 4, 0, hand[2] + (lead[2] - hand[2]) / 4};
    throw_view(thrower, receiver);
    BALL_LaunchThrow(hand, bounce, m.ball.relaunchSpeed, 1);
}
