// The ball in play, tick by tick: the scheduled relaunch, motion and prediction upkeep, and
// the rulings on the way: the infield fly, the end of a throw, first bounce, fair or foul,
// the wall, the ball leaving the park and the crowd throwing it back.
#include <cstdlib>

#include "game/broadcast/gameaudio.h"
#include "game/ingame/hud.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/balltalk.h"
#include "game/match/catching.h"
#include "game/match/derby.h"
#include "game/match/fixed16.h"
#include "game/match/matchstate.h"
#include "game/match/runner.h"
#include "game/match/stadsurface.h"
#include "game/render/scene.h"

namespace {

constexpr int32_t kFairDistance = 1440;
constexpr int32_t kLineHug = 80;
constexpr int32_t kThrowBackStadium = 19;
constexpr int32_t kThrowBackTeam = 19;
constexpr int32_t kThrowBackReach = 4000;
constexpr int32_t kThrowBackSpeed = 15;
constexpr int32_t kThrowBackDelay = 100;
constexpr int32_t kLivePlayState = 19;
constexpr int32_t kPlayCodeThrowOver = 4;
constexpr int32_t kFlagWall = 1, kFlagOver = 2, kFlagRolling = 32, kFlagGround = 64, kFlagStands = 256;
constexpr int32_t kLostFlags = 127;
constexpr int32_t kMphFactor = 167563;  // 2.5568

MatchState& M() { return MATCH_state; }

// The foul lines are the x and z axes, and fair ground is the quadrant between them with x at or
// below 0 and z at or above 0. A ball exactly on a line is fair.
bool fair_territory(const int32_t p[3]) { return p[0] <= 0 && p[2] >= 0; }

bool near_foul_line(const int32_t p[3]) { return std::abs(p[0]) < kLineHug || std::abs(p[2]) < kLineHug; }

int64_t ground_sq(const int32_t p[3]) {
    return static_cast<int64_t>(p[0]) * p[0] + static_cast<int64_t>(p[2]) * p[2];
}

// The length of a velocity, taken on its top bits so the squares fit.
int32_t speed_of(const int32_t v[3]) {
    // Dropping 10 bits leaves steps of 1/64, and the final shift restores 16.16: 1.0 (65536)
    // becomes 64 and returns as 65536.
    const int64_t x = v[0] >> 10, y = v[1] >> 10, z = v[2] >> 10;
    return static_cast<int32_t>(FIX_isqrt64(static_cast<uint64_t>(x * x + y * y + z * z)) << 10);
}

void call_infield_fly() {
    MatchState& m = M();
    BallState& b = m.ball;
    // The done flag keeps the call from repeating on the following ticks. Distances run from the
    // origin, so for a landing 100 out the call waits until the ball is 50 out.
    if (!m.hitType || m.infieldFlyDone) return;
    // Half the distance: compare squares, four times the ball's against the landing's.
    if (4 * ground_sq(b.pos) < ground_sq(b.fenceLanding)) return;
    m.infieldFlyDone = 1;
    if (PlayerActor* batter = MATCH_Actor(m, m.batter)) RUNNER_PutOut(batter);
    HUD_ShowCall(HUD_CALL_INFIELD_FLY);
}

void end_throw(int32_t flags) {
    MatchState& m = M();
    const BallState& b = m.ball;
    // A throw with result 3 ends as soon as it starts down, without waiting for the ground; other
    // throws must have used up their arrival ticks and touch ground in the live state.
    const bool descending = BALL_ThrowResult() == 3 && b.vel[1] < 0;
    const bool landed = b.arrivalTicks == 0 && m.flowState == kLivePlayState && (flags & kFlagGround);
    // Kind 2 does not end here, and kind 1 does so only while a last thrower is recorded.
    const bool thrown = b.kind != 2 && (b.kind != 1 || m.lastThrower);
    if (!thrown || !(descending || landed)) return;
    BALL_PlayCode() = kPlayCodeThrowOver;
    m.chaser = 0;
    m.lastThrower = 0;
}

void first_bounce(int32_t flags) {
    MatchState& m = M();
    BallState& b = m.ball;
    if (!(flags & kFlagGround)) return;
    b.inFlight = 0;
    // Clearing onTheFly makes this block run once per fly. It must happen before rule_on_ground,
    // which ignores a ball still on the fly.
    if (b.onTheFly) {
        ++b.bounces;
        b.onTheFly = 0;
        BALL_FieldHighBall() = 0;
        BALL_SayDroppedFly();
        if (!m.contest && b.kind == 1) {
            if (fair_territory(b.pos) || b.fair) {
                if (!b.outOfPlay) BALL_SayWallLine(BALL_WALL_BOUNCE);
            } else {
                // Setting foul here also makes rule_on_ground return early on this tick, so the
                // out-of-play line is not said twice.
                b.foul = 1;
                if (!b.outOfPlay) BALL_SayOutOfPlay(BALL_OUT_OF_PLAY);
            }
        }
    }
    // Once the count reaches 3, further ground contacts are silent.
    if (b.bounces < 3) {
        GAMEAUDIO_OnBounce();
        ++b.bounces;
    }
}

void rule_on_ground() {
    const MatchState& m = M();
    BallState& b = M().ball;
    // The first ruling stands: after fair or foul is set, where the ball rolls next no longer
    // matters.
    if (b.kind != 1 || b.fair || b.foul || b.onTheFly) return;
    if (!fair_territory(b.pos)) {
        b.foul = 1;
        BALL_SayOutOfPlay(BALL_OUT_OF_PLAY);
        return;
    }
    const int64_t d = kFairDistance;
    // Inside 1440 units a ball on fair ground stays undecided, as it may still roll foul. At
    // (-1000, 1000) the square is 2000000, under 2073600, so it waits; at (-1100, 1000) it is
    // 2210000 and the ball is fair.
    if (ground_sq(b.pos) <= d * d) return;
    b.fair = 1;
    if (!m.contest && near_foul_line(b.pos)) BALL_SayOutOfPlay(BALL_HUGGING_LINE);
}

void walls(int32_t flags, const BallContact& contact, const int32_t velocity[3]) {
    BallState& b = M().ball;
    // The low seven flag bits must hold the wall bit alone, so a step that also reports ground or
    // rolling is not treated as a wall strike. The test for going over works the same way.
    if ((flags & kLostFlags) == kFlagWall) {
        GAMEAUDIO_PlayBallImpact(47, -BALL_ImpactSpeed(contact.normal, velocity));
        // This reads onTheFly, so it has to come before the flag is cleared below.
        if (b.kind == 1 && b.onTheFly && fair_territory(b.pos)) BALL_SayWallLine(BALL_WALL_STRUCK);
        b.hitWall = 1;
        b.onTheFly = 0;
    }
    if ((flags & kLostFlags) == kFlagOver) {
        b.outOfPlay = 1;
        b.exitHeight = static_cast<int16_t>(b.pos[1]);
        // A ball already ruled fair stays fair even if it leaves over foul ground.
        if (b.kind == 1 && !fair_territory(b.pos) && !b.fair) {
            b.foul = 1;
            if (FIELDER_WallCall())
                BALL_SayWallLine(BALL_WALL_OVER_FOUL);
            else
                BALL_SayOutOfPlay(BALL_OUT_OF_PLAY);
        }
    }
}

// A ball that starts to roll sounds on the ground.
void roll_sound(int32_t flags) {
    BallState& b = M().ball;
    // The ball keeps whether its last tick ended rolling in its spare byte.
    uint8_t& wasRolling = b.reserved115;
    const uint8_t rolling = (flags & kFlagRolling) ? 1 : 0;
    // Sounds on the change from not rolling to rolling, so a long roll starts the sound once.
    if (rolling && !wasRolling) GAMEAUDIO_PlayRoll(b.speed);
    wasRolling = rolling;
}

void crowd_throw_back(int32_t flags) {
    MatchState& m = M();
    BallState& b = m.ball;
    // Needs outOfPlay, which walls sets, so it has to run after walls.
    if (!(flags & kFlagStands) || !b.outOfPlay || m.contest) return;
    const bool home = m.teams[0] == kThrowBackTeam && m.teams[1] != kThrowBackTeam;
    if (m.stadium == kThrowBackStadium && home && m.battingSide == 1 && !b.foul) {
        const int32_t r = static_cast<int32_t>(FIX_isqrt64(static_cast<uint64_t>(ground_sq(b.pos))));
        // A ball exactly at the origin has no direction, and r would be a zero divisor.
        if (r > 0) {
            // Scales the ball's position to 4000 units from the origin along the same line: a ball
            // at (-3000, 4000) has r = 5000 and is sent towards (-2400, 3200).
            const int32_t to[3] = {
                static_cast<int32_t>(static_cast<int64_t>(b.pos[0]) * kThrowBackReach / r), 0,
                static_cast<int32_t>(static_cast<int64_t>(b.pos[2]) * kThrowBackReach / r)};
            BALL_ScheduleRelaunch(b.pos, to, kThrowBackSpeed, kThrowBackDelay);
        }
    }
    // A waiting relaunch keeps the flight open, since the ball is still to be thrown back.
    if (b.relaunchDelay == 0) BALL_EndFlight(0);
    if (b.foul) GAMEAUDIO_CheerBigHit();
}

// 0 when nothing moved this tick; the contact of the step and the velocity it met it with.
int32_t move_one_tick(BallContact& contact, int32_t velocity[3]) {
    MatchState& m = M();
    BallState& b = m.ball;
    if (!m.contest) BALL_ExtendPrediction();
    // A negative arrival count is left alone, and landingTicks counts down only on ticks that
    // begin with a nonzero arrival count.
    if (b.arrivalTicks) {
        if (b.arrivalTicks > 0) --b.arrivalTicks;
        if (b.landingTicks > 0) --b.landingTicks;
    }
    // Saved before the step changes the velocity, so walls can measure the impact with the speed
    // the ball had going in.
    for (int i = 0; i < 3; ++i) velocity[i] = b.vel[i];
    const int32_t flags = BALL_Integrate(b.pos16, b.vel, b.spin, 1, 1, &contact);
    BALL_StepAfterIntegrate(b.vel, b.spin, flags);
    if (m.contest) DERBY_RecordContact(contact, flags);
    b.speed = speed_of(b.vel);
    // The shift rounds down, so -0.5 becomes -1 rather than 0.
    for (int i = 0; i < 3; ++i) b.pos[i] = b.pos16[i] >> 16;
    BALL_UpdateWallLanding(0);
    return flags;
}

}  // namespace

void BALL_UpdateTick() {
    MatchState& m = M();
    BallState& b = m.ball;
    ++b.ticksSinceLaunch;
    // While a relaunch waits, the ball neither moves nor is ruled on. The launching tick returns
    // too, so the new flight takes its first step on the next tick.
    if (b.relaunchDelay > 0) {
        if (--b.relaunchDelay == 0) {
            // BALL_LaunchThrow overwrites throwDistance, so the earlier value is kept across the
            // relaunch.
            const int16_t distance = b.throwDistance;
            BALL_LaunchThrow(b.relaunchFrom, b.relaunchTo, b.relaunchSpeed, 3);
            b.throwDistance = distance;
        }
        return;
    }
    if (!b.moving) return;
    BallContact contact{};
    int32_t velocity[3];
    // The flags of this one step feed the rulings below. Their order matters: first_bounce ends
    // the fly before rule_on_ground judges it, and walls marks the ball out of play before
    // crowd_throw_back looks.
    const int32_t flags = move_one_tick(contact, velocity);
    call_infield_fly();
    end_throw(flags);
    first_bounce(flags);
    rule_on_ground();
    walls(flags, contact, velocity);
    crowd_throw_back(flags);
    roll_sound(flags);
}

namespace {

bool catchable_kind(int32_t hitType) { return hitType == 1 || hitType == 2 || hitType == 4; }

}  // namespace

void BALL_Update() {
    MatchState& m = M();
    // Taken once before the frame's ticks, so prevPos holds where the ball stood at the end of the
    // last update, however many ticks run.
    for (int i = 0; i < 3; ++i) m.ball.prevPos[i] = m.ball.pos[i];
    for (int32_t t = 0; t < m.frameTicks; ++t) BALL_UpdateTick();
    const bool networkContest = m.contest && m.networkGame;
    const bool watch =
        m.ball.onTheFly && catchable_kind(m.hitType) && !networkContest && SETTINGS_block.landingMarker;
    SCENE_SetCatchWatch(watch ? 1 : 0);
}

void BALL_StartCatchWatch() {
    const MatchState& m = M();
    // Turns the watch on without looking at the landing marker setting; BALL_Update decides it
    // anew on its next run.
    if (catchable_kind(m.hitType) && !m.ball.fenceLimited) SCENE_SetCatchWatch(1);
}

int32_t BALL_GetSpeedMph() {
    const BallState& b = M().ball;
    int64_t mph = FIX_mul(speed_of(b.vel), kMphFactor);
    // Kind 2 is divided by its speed factor and raised by 16. A speed of 20 a tick reads 51 for
    // other kinds; for kind 2 with a factor of 1.0 it reads 67.
    if (b.kind == 2) mph = (mph << 16) / BALL_PitchSpeedFactor() + (16 << 16);
    return static_cast<int32_t>(mph >> 16);
}
