// The throw itself: its animation by direction and distance, its speed and accuracy, its
// start, the lead of a running receiver, and the holder's choice to throw, run or chase.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/broadcast/camera.h"
#include "game/broadcast/director.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/phrases.h"
#include "game/broadcast/speech.h"
#include "game/ingame/aim.h"
#include "game/ingame/pad.h"
#include "game/ingame/padmap.h"
#include "game/league/difficulty.h"
#include "game/league/settings.h"
#include "game/match/action.h"
#include "game/match/animevent.h"
#include "game/match/ball.h"
#include "game/match/baseplay.h"
#include "game/match/field.h"
#include "game/match/fielder.h"
#include "game/match/fielderutil.h"
#include "game/match/fixed16.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/runnerai.h"
#include "game/match/runspeed.h"

using namespace fielder_util;

namespace {

// An animation of -1 means the class has no such throw. Factors are 16.16 multipliers on the throw
// speed: 42598 is 0.65, 72089 is 1.1.
struct ClassThrows {
    int32_t standing, standingRelease, running, runningFactor, runningRelease, runningStart, knees,
        kneesFactor, kneesRelease;
};
// By direction class 0..4 (0 never occurs).
constexpr ClassThrows kClass[5] = {
    {-1, -1, -1, 0, -1, 0, -1, 0, -1},         {83, 24, 89, 42598, 13, 4, -1, 0, -1},
    {82, 29, 92, 55705, 18, 4, 85, 39321, 12}, {84, 21, 91, 65536, 14, 6, 88, 52428, 18},
    {79, 14, 90, 72089, 14, 3, 86, 45875, 9},
};

constexpr int32_t kLongThrow = 79, kLongRelease = 14;
constexpr int32_t kToss = 81, kTossRelease = 21;
constexpr int32_t kShort = 80, kShortRelease = 23;
constexpr int32_t kPivot = 93, kPivotRelease = 18;
constexpr int32_t kSnap = 155, kSnapRelease = 41, kSnapFollow = 158;
constexpr int32_t kAfterRunning = 44, kGetUp = 87;
constexpr int32_t kJustCaughtAnim = 96, kLocked69 = 69;
constexpr uint32_t kJustCaught = 1u << 18;
constexpr uint32_t kHardThrowStarted = 1u << 23;
constexpr uint32_t kKneesState = 1u << 7;
constexpr uint32_t kAfterFielding = 1u << 6;
constexpr int32_t kQueueRate = 65536000;
constexpr int32_t kMarkHardThrow = -11;

PlayerActor* actor(uint32_t h) { return MATCH_Actor(M(), h); }

void base_point(int32_t base, int32_t out[3]) { point_of(M().basePoint[base >= 4 ? 0 : base], out); }

int32_t field_of(const PlayerActor* a, int32_t field) {
    const PlayerRecord* r = MATCH_Record(M(), a->record);
    return r ? PLAYER_GetRecordField(r, field) : 0;
}

bool running(const PlayerActor* a) { return !ROUTE_Done(a); }

bool runner_on_base() {
    for (int32_t s = 1; s < 4; ++s)
        if (const PlayerActor* r = actor(M().runnerSlot[s]); r && !(r->flags & ACTOR_OUT)) return true;
    return false;
}

// Home arrives as 0 and is looked up as 4, so a throw home checks the runners tied to 4 and 3.
// Targets above 4, such as the cut-off 10, are not called.
bool announce_due(int32_t target) {
    if (target > 4) return false;
    const int32_t base = target == 0 ? 4 : target;
    for (int32_t b : {base, base - 1}) {
        const PlayerActor* r = RUNNER_WithBase(b);
        if (r && !(r->flags & (uint32_t{ACTOR_OUT} | RUNNER_JUDGED))) return true;
    }
    return false;
}

constexpr int32_t kThrowLinePriority = 13;
constexpr int32_t kStreamLateMs = 25;

// Calls the throw for its base, unless the contest runs or a streamed line is under way.
void announce_throw(int32_t target) {
    if (M().contest) return;
    if (GAMEAUDIO_StreamedAudioAvailable() && GAMEAUDIO_GetStreamPositionMs(0) >= kStreamLateMs) return;
    SPEECH_SetPriority(kThrowLinePriority);
    PBP_SayThrowToBase(static_cast<int16_t>(target == 4 ? 0 : target));
}

// A negative anim means no throw is started. Facing has no default and must be set before use.
// Mode 3 marks a choice that class_default may replace.
struct ThrowChoice {
    int32_t anim = -1, release = 0, start = 0, follow = -1, rate = 65536, facing, mode = 0;
};

// Draws whether a hard throw goes wild. The limit falls linearly as field 23 rises: 0 gives 1638,
// 50 gives 885 and 99 gives 137. It doubles when the distance exceeds the flat range.
void wild_draw(PlayerActor* thrower, int32_t target, int32_t d, int32_t range) {
    MatchState& m = M();
    const int32_t k = field_of(thrower, 23) * 255 / 99;
    int32_t e = 1638 + (131 - 1638) * k / 256;
    if (range < d) e *= 2;
    const bool errors = DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_ERRORS) != 0;
    // Drawing before the other two tests keeps the random sequence advancing alike whatever the
    // settings and runners are.
    if (MATCH_Rand15() < e && errors && runner_on_base()) {
        m.wildThrow = 1;
        if (target == m.throwTarget && target != 19) {
            m.errorOnPlay = 2;
            m.errorFielder = static_cast<uint8_t>((thrower->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
        }
    }
}

void hard_mark(PlayerActor* a, ThrowChoice& c, int32_t anim, int32_t release) {
    c.anim = anim;
    c.release = release;
    DIRECTOR_MarkRegister(kMarkHardThrow);
    a->flags2 |= kHardThrowStarted;
}

// The running throw of the class, or the long throw when he is far from home plate.
bool running_throw(PlayerActor* a, PlayerActor* receiver, int32_t h, int32_t& v, ThrowChoice& c) {
    const int32_t k = FIELDER_ThrowDirClass(a->pos, a->figure.heading, receiver->pos, field_of(a, 14));
    int32_t home[3];
    base_point(0, home);
    if (PLAYER_GroundDistance(a->pos, home) <= 3200) {
        if (kClass[k].running < 0) return false;
        hard_mark(a, c, kClass[k].running, kClass[k].runningRelease);
        v = FIX_mul(v, kClass[k].runningFactor);
        c.start = ROUTE_Done(a) ? kClass[k].runningStart : 0;
        c.mode = 2;
        c.follow = kAfterRunning;
        return true;
    }
    // On false FIELDER_Throw returns without starting anything, so the long throw waits until the
    // current animation allows a release.
    if (!FIELDER_ThrowReleased(a, 0)) return false;
    c.anim = kLongThrow, c.release = kLongRelease, c.mode = 3, c.facing = h;
    return true;
}

// Fills in the standing throw when nothing was chosen, and replaces a mode 3 choice unless the
// direction class is 4. The speed stays as already scaled: a short throw slowed to 0.75 keeps that
// speed under the class 1 animation 83.
void class_default(PlayerActor* a, PlayerActor* receiver, int32_t h, ThrowChoice& c) {
    const int32_t k = FIELDER_ThrowDirClass(a->pos, a->figure.heading, receiver->pos, field_of(a, 14));
    if (kClass[k].standing < 0) return;
    if (c.anim < 0 || (c.mode == 3 && k != 4)) {
        c.anim = kClass[k].standing;
        c.release = kClass[k].standingRelease;
        c.start = 0;
        c.facing = k == 4 ? h : a->figure.heading;
    }
}

bool snap_throw(PlayerActor* a, int32_t h, int32_t& v, ThrowChoice& c) {
    MatchState& m = M();
    if (!is(a, m.catcher) || running(a) || m.playPhase != 1 || !FIELDER_SnapThrow() || !FIELDER_HardThrow())
        return false;
    // Field 26 is scaled from 0..99 to 0..255. At 99 startDiv is 10 and rateDiv 13107, so the
    // start frame is 10..19 and the rate 1.2 to just under 1.4. Low values make a divisor 0
    // (startDiv up to a field of 10), hence the test before each remainder.
    const int32_t k = field_of(a, 26) * 255 / 99;
    const int32_t startDiv = k * 10 / 255, rateDiv = k * 13107 / 255;
    c.anim = kSnap, c.release = kSnapRelease, c.follow = kSnapFollow, c.facing = h;
    c.start = (startDiv ? MATCH_Rand15() % startDiv : 0) + 10;
    c.rate = (rateDiv ? MATCH_Rand15() % rateDiv : 0) + 78643;
    // Cleared on use, so one request gives one throw.
    FIELDER_SnapThrow() = 0;
    v = FIX_mul(v, 78643);
    return true;
}

// A holder chasing a runner close by flips the ball at once.
bool flip_while_chasing(PlayerActor* a, PlayerActor* receiver, int32_t d, int32_t v) {
    MatchState& m = M();
    if (!(a->flags2 & ACTOR2_CHASING_RUNNER) || d >= 320 || !running(a)) return false;
    ROUTE_Stop(a);
    a->flags2 &= ~ACTOR2_CHASING_RUNNER;
    // No animation carries this throw, so the release routine is called directly. Thrower,
    // receiver and speed are put in place first, the same state FIELDER_StartThrow leaves for its
    // callback.
    m.thrower = MATCH_ActorHandle(m, a);
    m.chaser = MATCH_ActorHandle(m, receiver);
    m.ball.relaunchSpeed = static_cast<int16_t>(v);
    PLAY_ThrowRelease(&a->figure);
    PLAYER_RouteTo(a, a->pos, a->goal, 11);
    return true;
}

// A hard pivot wins at any distance, then the length decides: beyond 2400 a long throw, under 480
// a toss at half speed, and a soft 480..1119 a short throw at 0.75 speed. The rest, 1120..2400 or
// a hard throw from 480 up, is left to class_default. Toss and pivot keep mode 0, so class_default
// does not touch them.
void soft_or_standing(PlayerActor* a, int32_t pivot, int32_t target, int32_t d, int32_t h, int32_t& v,
                      ThrowChoice& c) {
    if (pivot && FIELDER_HardThrow()) {
        hard_mark(a, c, kPivot, kPivotRelease);
        c.facing = h;
    } else if (d > 2400) {
        c.anim = kLongThrow, c.release = kLongRelease, c.mode = 3, c.facing = h;
    } else if (d < 480) {
        c.anim = kToss, c.release = kTossRelease, c.facing = h;
        v = FIX_mul(v, 32768);
    } else if (d > 1119 || FIELDER_HardThrow()) {
        c.anim = -1;  // the class default below
    } else {
        c.anim = kShort, c.release = kShortRelease, c.start = target == 19 ? 0 : 7, c.mode = 3, c.facing = h;
        v = FIX_mul(v, 49152);
    }
}

// A computer holder (or an assisted human) runs the ball to a base himself when that is faster.
bool runs_it_himself(PlayerActor* holder, PlayerActor* receiver, int32_t target, const int32_t lead[3]) {
    if (target >= 4 || !receiver) return false;
    int32_t to[3];
    base_point(target, to);
    // His own time to the base is weighed against the throw plus the receiver's time to the base.
    // Equal times favour running: against 25 + 10 he may run at 35 but throws at 36.
    const int32_t own = RUNNER_TimeToPoint(holder, to, 1);
    if (own > FIELDER_ThrowTicks(holder, holder->pos, lead, 0) + RUNNER_TimeToPoint(receiver, to, 1))
        return false;
    if (!RUNNER_FindHeadingFor(target)) return false;
    const bool goingThere = holder->goal[0] == to[0] && holder->goal[2] == to[2];
    if (!(goingThere && (running(holder) || FIELD_AtBase(holder->pos, target))))
        PLAYER_RouteTo(holder, holder->pos, to, 8);
    return true;
}

// The target must not be negative, since values up to 4 index the coverer table;
// FIELDER_HolderStep returns on a negative one before it calls.
PlayerActor* receiver_for(PlayerActor* holder, int32_t target) {
    MatchState& m = M();
    if (target <= 4) {
        const int32_t b = target == 4 ? 0 : target;
        if (PlayerActor* c = actor(m.coverer[b])) return c;
        const uint32_t baseman[4] = {m.catcher, m.firstBaseman, m.secondBaseman, m.thirdBaseman};
        return actor(baseman[b]);
    }
    // The assigned man comes first, then the nearer of second baseman and shortstop (the shortstop
    // on a tie), provided the holder is neither of them.
    if (target == 10) {
        if (PlayerActor* c = actor(m.cutoffMan)) return c;
        PlayerActor* second = actor(m.secondBaseman);
        PlayerActor* ss = actor(m.shortstop);
        if (holder != second && holder != ss && second && ss)
            return ground_d2(second->pos, holder->pos) < ground_d2(ss->pos, holder->pos) ? second : ss;
        if (PlayerActor* c = actor(m.coverer[2])) return c;
        return actor(m.pitcher);  // nobody to relay to: back to the pitcher
    }
    if (target == 19) return actor(m.pitcher);
    return nullptr;
}

// Returns -1 while the player asks for no throw, which ends FIELDER_HolderStep for that step. Once
// play timer 4 passes 180, the target already chosen for the play is returned without reading the
// buttons.
int32_t human_target(PlayerActor* holder) {
    MatchState& m = M();
    const PadSlot* pad = MATCH_Pad(m, holder->pad);
    if (!pad) return -1;
    if (m.playTimers[4] > 180) return m.throwTarget;
    int32_t t = -1;
    const bool soft = PAD_TestCondition(pad, PAD_FIELDING, 30),
               hard = PAD_TestCondition(pad, PAD_FIELDING, 31);
    if (soft || hard) {
        t = PAD_GetPlayerBaseTarget(holder);
        if (!soft) FIELDER_HardThrow() = 1;
        if (t == PAD_NO_BASE && DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_THROWING) == 1)
            t = m.throwTarget;
    }
    // Conditions 35..37 name bases 1..3 and 38 names home as 0. They override the base found
    // above, and with several pressed the highest condition wins.
    for (int32_t c = 35; c <= 38; ++c)
        if (PAD_TestCondition(pad, PAD_FIELDING, c)) t = c == 38 ? 0 : c - 34, FIELDER_HardThrow() = 1;
    if (t >= 0) AIM_ThrowStarted();  // the pressed throw input has been taken
    return t;
}

// Passes the ball to a receiver within 80 units without a throw. The thrower handle is set while
// the change of hands is recorded and cleared afterwards. A human holder's pad moves along to the
// receiver.
void hand_over(PlayerActor* holder, PlayerActor* receiver) {
    MatchState& m = M();
    holder->flags2 &= ~ACTOR2_CHASING_RUNNER;
    m.thrower = MATCH_ActorHandle(m, holder);
    BALL_GiveTo(receiver);
    FIELDER_RecordPlay(receiver, nullptr, 0);
    if (holder->pad) {
        if (PadSlot* pad = MATCH_Pad(m, holder->pad)) PAD_AssignPlayer(receiver, pad);
    }
    FIELDER_ForceAtBase();
    m.thrower = 0;
    AIM_ThrowStarted();
}

}  // namespace

// Solves |P + W*t| = S*t, the moment a ball of constant speed meets a target moving in a straight
// line. Velocities are 16.16, speed and positions plain. For a target 300 away receding at 10 and
// a ball at 40, a = -1500, b = 6000 and c = 90000 give the roots 10 and -6: they meet after 10
// ticks, 100 units further on. The result is the time in 16.16 (here 655360), or -1 with the
// outputs left unwritten.
int32_t FIELDER_InterceptTime(int32_t targetX, int32_t targetZ, int32_t vx, int32_t vz, int32_t fromX,
                              int32_t fromZ, int32_t speed, int32_t* outX, int32_t* outZ) {
    // Floating point on purpose (no contraction in this build): both peers get the same bits.
    double px = targetX - fromX, pz = targetZ - fromZ;
    double wx = vx / 65536.0, wz = vz / 65536.0;
    if (px == 0) std::swap(px, pz), std::swap(wx, wz);
    const double s = speed;
    const double a = wx * wx + wz * wz - s * s;
    const double b = 2 * (px * wx + pz * wz);
    const double c = px * px + pz * pz;
    double t = -1;
    // A target as fast as the ball makes the quadratic term vanish; the equation is then linear
    // and cannot be divided by a.
    if (std::fabs(a) < 1e-9) {
        if (b != 0) t = -c / b;
    } else {
        const double disc = b * b - 4 * a * c;
        if (disc >= 0) {
            const double r = std::sqrt(disc);
            const double t1 = (-b - r) / (2 * a), t2 = (-b + r) / (2 * a);
            // Takes the earliest meeting that is not in the past; with both roots negative, hi
            // stays negative and the call fails.
            const double lo = std::min(t1, t2), hi = std::max(t1, t2);
            t = lo >= 0 ? lo : hi;
        }
    }
    if (t < 0) return -1;
    *outX = targetX + static_cast<int32_t>(vx / 65536.0 * t);
    *outZ = targetZ + static_cast<int32_t>(vz / 65536.0 * t);
    return static_cast<int32_t>(t * 65536.0);
}

void FIELDER_LeadPoint(PlayerActor* thrower, PlayerActor* receiver, int32_t out[3], int32_t speed,
                       int32_t keepRoute) {
    out[0] = receiver->pos[0], out[1] = 64, out[2] = receiver->pos[2];
    if (receiver == thrower || !running(receiver)) return;
    const int32_t t = FIELDER_ThrowTicks(thrower, thrower->pos, receiver->goal, speed);
    // The receiver is led if the throw to his goal takes at most 5 ticks more than his remaining
    // route: with 20 ticks left, a 25-tick throw leads him and a 26-tick one goes to the goal.
    if (t - 5 <= receiver->routeTicks) {
        const int32_t s = FIX_mul(speed ? speed : FIELDER_ThrowSpeed(thrower), 85197);
        int32_t x, z;
        if (FIELDER_InterceptTime(receiver->pos[0], receiver->pos[2], receiver->step[0], receiver->step[2],
                                  thrower->pos[0], thrower->pos[2], s, &x, &z) >= 0) {
            out[0] = x, out[2] = z;
            // With keepRoute 0 the receiver is sent to the meeting point, but stops and faces the
            // thrower if that route takes longer than his old one. Otherwise only the aiming point
            // changes.
            if (!keepRoute) {
                const int32_t before = receiver->routeTicks;
                const int32_t code = receiver->target;
                PLAYER_RouteTo(receiver, receiver->pos, out, code);
                if (receiver->routeTicks > before)
                    FIELDER_StopAndFace(receiver, FIELDER_HeadingTo(receiver->pos, thrower->pos));
            }
            return;
        }
    }
    out[0] = receiver->goal[0], out[1] = receiver->goal[1], out[2] = receiver->goal[2];
}

// Tells whether the ball may leave the hand now. An unlocked animation allows it; a locked one
// needs EVENT_RELEASE for hand 1 or EVENT_SECOND otherwise, except animation 69, which is free
// from frame 33.
int FIELDER_ThrowReleased(const PlayerActor* a, int32_t hand) {
    if (!a) return 0;
    if (!(a->figure.flags & ANIMF_LOCKED)) return 1;
    if (a->figure.id == kLocked69 && a->figure.frame >= 33) return 1;
    return (a->animEvents & (hand == 1 ? EVENT_RELEASE : EVENT_SECOND)) != 0;
}

// Starts the animation only; the ball leaves later, when the callback set for the release point
// runs. Speed, thrower and receiver are stored in the match state for that moment. A null receiver
// selects the toss callback whatever bounce says.
void FIELDER_StartThrow(PlayerActor* thrower, PlayerActor* receiver, int32_t anim, int32_t speed,
                        int32_t release, int32_t startFrame, int32_t followAnim, int32_t rate,
                        int32_t bounce) {
    MatchState& m = M();
    AIM_ResetFieldingState();
    AIM_ThrowStarted();
    // Old events must go, or FIELDER_ThrowReleased could take a past one for this throw's.
    thrower->animEvents = 0;
    if (receiver) ANIM_SetLookTarget(&thrower->figure, receiver->position);
    ANIM_Start(&thrower->figure, anim, 1024, startFrame, rate, thrower->figure.heightScale);
    ANIM_Callback cb = receiver ? (bounce ? PLAY_BounceThrowRelease : PLAY_ThrowRelease) : PLAY_TossRelease;
    ANIM_SetEndCallback(&thrower->figure, cb, release);
    if (followAnim != -1) ANIM_QueueNext(&thrower->figure, followAnim, thrower->figure.heading, kQueueRate);
    m.ball.relaunchSpeed = static_cast<int16_t>(speed);
    thrower->throwArg = static_cast<uint32_t>(release);
    m.thrower = MATCH_ActorHandle(m, thrower);
    m.chaser = receiver ? MATCH_ActorHandle(m, receiver) : 0;
}

// Tries the snap throw first, then a hard throw from the knees, the flip, the running throw and
// the standing ones; the choosers may scale the speed v on the way. It can return without
// throwing, for instance while the current animation allows no release.
void FIELDER_Throw(int32_t, int32_t target, int32_t pivot, int32_t d, int32_t x, int32_t, int32_t z,
                   PlayerActor* receiver, PlayerActor* thrower) {
    if (!thrower || !receiver) return;
    thrower->flags2 &= ~kHardThrowStarted;
    int32_t v = FIELDER_ThrowSpeed(thrower);
    int32_t range = BALL_FlatThrowRange(v);
    bool announce = announce_due(target);
    // The range is computed again from the raised speed (1.15 times) because wild_draw compares it
    // with the distance.
    if (FIELDER_HardThrow()) {
        v = FIX_mul(v, 75366);
        range = BALL_FlatThrowRange(v);
        wild_draw(thrower, target, d, range);
    }
    const int32_t from[3] = {x, 0, z};
    const int32_t h = FIELDER_HeadingTo(from, receiver->pos);
    ThrowChoice c;
    c.facing = thrower->figure.heading;
    if (!snap_throw(thrower, h, v, c)) {
        const bool knees = (thrower->action & kKneesState) != 0;
        if (!knees || !FIELDER_HardThrow()) {
            if (flip_while_chasing(thrower, receiver, d, v)) {
                if (announce) announce_throw(target);
                return;
            }
            if (FIELDER_HardThrow() && (running(thrower) || (thrower->action & kAfterFielding))) {
                if (!running_throw(thrower, receiver, h, v, c)) return;
            } else {
                soft_or_standing(thrower, pivot, target, d, h, v, c);
            }
            class_default(thrower, receiver, h, c);
        } else {
            const int32_t k = FIELDER_ThrowDirClass(thrower->pos, thrower->figure.heading, receiver->pos,
                                                    field_of(thrower, 14));
            // The throw from the knees needs an animation for the class (class 1 has none), frame
            // 37..55 of the current one and at most 1920 units. Failing that, a standing throw is
            // used if a release is allowed; otherwise c.anim stays -1 and nothing starts.
            const int32_t f = thrower->figure.frame;
            if (kClass[k].knees >= 0 && f >= 37 && f <= 55 && d <= 1920) {
                ROUTE_Stop(thrower);
                v = FIX_mul(v, kClass[k].kneesFactor);
                thrower->animEvents = 0;
                c.mode = 1, c.follow = kGetUp;
                hard_mark(thrower, c, kClass[k].knees, kClass[k].kneesRelease);
            } else if (FIELDER_ThrowReleased(thrower, 0)) {
                class_default(thrower, receiver, h, c);
            }
        }
    }
    if (c.anim < 0) return;
    if (announce) announce_throw(target);
    thrower->figure.flags &= ~ANIMF_LOCKED;
    ROUTE_Stop(thrower);
    thrower->figure.heading = c.facing & 1023;
    thrower->animEvents = 0;
    FIELDER_StartThrow(thrower, receiver, c.anim, v, c.release, c.start, c.follow, c.rate, 0);
    // A standing receiver is turned half a circle from the throw's heading to face the thrower:
    // 800 becomes 1312, masked to 288.
    if (!running(receiver)) receiver->figure.heading = (h + 512) & 1023;
}

// Returns 1 when the holder keeps the ball this step to chase or await a runner, 0 when the caller
// should go on.
int FIELDER_TryRundown(PlayerActor* holder, int32_t, int32_t, int32_t) {
    MatchState& m = M();
    const int32_t b = m.throwTarget;
    if (b > 3) return 0;
    int32_t basePt[3];
    base_point(b, basePt);
    const bool chasing = (holder->flags2 & ACTOR2_CHASING_RUNNER) != 0;
    for (int32_t slot = 3; slot >= 0; --slot) {
        PlayerActor* r = actor(m.runnerSlot[slot]);
        if (!r || !(r->flags & ACTOR_ACTIVE) || (r->flags & ACTOR_OUT)) continue;
        if (r->target != b && r->target != RUNNER_TARGET_LEAD && !chasing) continue;
        if (r->target == RUNNER_TARGET_LEAD && !FIELD_AtBase(holder->pos, b)) continue;
        if (FIELD_AtBase(r->pos, std::min<int32_t>(r->base, 4) == 4 ? 0 : r->base)) continue;
        const bool forward = r->target > r->base && r->target <= 4;
        int32_t tgt[3];
        base_point(std::min<int32_t>(r->target, 4), tgt);
        if (forward && standing_at(holder, tgt) && RUNNER_TimeToPoint(r, tgt, 1) < 180) return 0;
        if ((r->base == 0 && r->target == 0) || (r->flags & (RUNNER_FORCED | RUNNER_OVERRUN)) ||
            r->base > 3 || r->target == 4)
            continue;
        int32_t lead[3];
        FIELDER_LeadPoint(holder, holder, lead, 0, 1);
        if (PLAYER_GroundDistance(holder->pos, basePt) > 1600) continue;
        const bool inBox =
            holder->pos[0] > -1520 && holder->pos[2] < 1520 && holder->pos[0] <= 80 && holder->pos[2] >= -80;
        const int32_t t = RUNNER_BallThrowTicks(b) + ((r->flags & RUNNER_FORCED) ? 0 : 15);
        const int32_t rt = RUNNER_TicksTo(r, b);
        const int32_t adv = forward ? 30 : 0;
        if (rt < 30 && standing_at(holder, tgt)) return 1;
        const int32_t toBase = FIELDER_HeadingTo(holder->pos, basePt),
                      toRunner = FIELDER_HeadingTo(holder->pos, r->pos);
        // Wraps the difference to -512..511 so headings on either side of 0 compare correctly:
        // 1000 against 20 gives -44. With 1024 to a turn, 64 is 22.5 degrees, so runner and base
        // lie roughly in one direction.
        const bool sector = std::abs(((toRunner - toBase + 512) & 1023) - 512) <= 64;
        if (!((inBox && (rt - adv > t + 20 || rt < 3 || sector)) || r->target == RUNNER_TARGET_LEAD))
            continue;
        CAMERA_Request(0, 60);
        // The flag outlasts this step: while it is set the target test above is skipped,
        // flip_while_chasing becomes possible and FIELDER_ChooseThrowTarget asks for hard throws
        // when it picks a base.
        holder->flags2 |= ACTOR2_CHASING_RUNNER;
        RUNNER_NoteChasedRunner(r);
        PLAYER_RouteTo(holder, holder->pos, r->pos, r->target);
        return 1;
    }
    return 0;
}

// Runs one step of the man with the ball: choose a target, find its receiver, then chase, run it
// himself, throw or hand over. Nothing happens once three are out or while his animation allows
// neither hand's release.
void FIELDER_HolderStep() {
    MatchState& m = M();
    PlayerActor* holder = actor(m.holder);
    if (!holder || m.outs >= 3) return;
    ANIM_SetLookTarget(&holder->figure, 11);
    if (!FIELDER_ThrowReleased(holder, 0) && !FIELDER_ThrowReleased(holder, 1)) return;
    int32_t spot[3];
    point_of(m.fieldSpot[1], spot);
    const int32_t dist = PLAYER_GroundDistance(m.ball.pos, spot);
    m.wildThrow = 0;
    if ((holder->flags & kJustCaught) && ROUTE_Done(holder) && !is(holder, m.catcher)) {
        if (MATCH_Rand15() < 4915) {
            ANIM_Play(&holder->figure, kJustCaughtAnim, holder->figure.heading, 0);
            holder->action = 32;
        }
    }
    // Cleared whether or not the animation was played, so each setting of the flag gets one chance
    // at it.
    holder->flags &= ~kJustCaught;
    FIELDER_ChooseThrowTarget();
    const bool computer = !holder->pad || network_mode2();
    int32_t t = computer ? m.throwTarget : human_target(holder);
    if (computer && t == 19 && locked(holder)) return;
    FIELDER_CoverJobsOnly();
    if (t < 0) return;
    // Close to the spot, 19 becomes a soft throw to m.throwTarget; from 1921 units out it becomes
    // the cut-off 10. If m.throwTarget is 19 as well, receiver_for picks the pitcher.
    if (t == 19) {
        if (dist < 1921) {
            t = m.throwTarget;
            FIELDER_HardThrow() = 0;
        } else {
            t = 10;
        }
    }
    if (t == 4) t = 0;
    PlayerActor* receiver = receiver_for(holder, t);
    if (!receiver) return;
    int32_t lead[3];
    FIELDER_LeadPoint(holder, receiver, lead, 0, 1);
    if (computer && FIELDER_TryRundown(holder, holder->pos[0], holder->pos[1], holder->pos[2])) return;
    if (((computer || assist() == 1) && runs_it_himself(holder, receiver, t, lead)) || receiver == holder) {
        AIM_ResetFieldingState();
        return;
    }
    const int32_t d = PLAYER_GroundDistance(holder->pos, lead);
    int32_t pivot = 0;
    // The pivot is a throw to first from near second with the runner of slot 1 within 320 units.
    if (t == 1 && FIELDER_BaseNear(holder) == 2 && m.ball.kind != 0) {
        const PlayerActor* r1 = actor(m.runnerSlot[1]);
        if (r1 && PLAYER_GroundDistance(r1->pos, holder->pos) <= 320) pivot = 1;
    }
    FIELDER_PivotByte() = static_cast<uint8_t>(pivot);
    // The check on entry accepted either event; now that the throw is known to be hard or soft,
    // the matching one is required.
    if (!FIELDER_ThrowReleased(holder, FIELDER_HardThrow())) return;
    if (d > 80)
        FIELDER_Throw(11, t, pivot, d, holder->pos[0], 64, holder->pos[2], receiver, holder);
    else
        hand_over(holder, receiver);
}
