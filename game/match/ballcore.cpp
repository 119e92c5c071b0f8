// The ball at rest, held and in flight: placing it, handing it over, ending a flight, one tick
// of motion with the ground's bounce and roll, and the plain gravity step.
#include <cstdlib>

#include "game/broadcast/director.h"
#include "game/broadcast/gameaudio.h"
#include "game/ingame/aim.h"
#include "game/match/ball.h"
#include "game/match/ballground.h"
#include "game/match/fixed16.h"
#include "game/match/matchstate.h"
#include "game/render/mound.h"

namespace {

constexpr int32_t kSlow = 13107;  // 0.2
constexpr int32_t kHalf = 32768;
constexpr int32_t kBounceSpin = 327;  // 0.005
constexpr int32_t kRollSpin = 20000;
constexpr int32_t kHeldHeight = 48;

MatchState& M() { return MATCH_state; }

bool all_slow(const int32_t v[3]) {
    return std::abs(v[0]) < kSlow && std::abs(v[1]) < kSlow && std::abs(v[2]) < kSlow;
}

bool has_vector(const int32_t v[3]) { return v[0] || v[1] || v[2]; }

// A live flight that ends out of the field: a foul ball that got there draws the big cheer.
void end_live_flight() {
    BALL_EndFlight(0);
    if (M().ball.foul) GAMEAUDIO_CheerBigHit();
}

void add_scaled(int32_t v[3], const int32_t n[3], int32_t f) {
    for (int i = 0; i < 3; ++i) v[i] += FIX_mul(n[i], f);
}

}  // namespace

// The flag the presentation reads to follow the ball; set whenever its flight changes.
static bool ball_changed = false;

bool BALL_Changed() { return ball_changed; }
void BALL_ClearChanged() { ball_changed = false; }
void BALL_MarkChanged() { ball_changed = true; }

void BALL_PlaceAt(const int32_t point[3], int32_t live) {
    BallState& b = M().ball;
    for (int i = 0; i < 3; ++i) {
        b.pos[i] = b.prevPos[i] = b.launchPos[i] = b.landingPoint[i] = point[i];
        b.pos16[i] = static_cast<int32_t>(static_cast<uint32_t>(point[i]) << 16);
        b.vel[i] = 0;
        b.spin[i] = 0;
    }
    b.speed = 0;
    b.predictEnd = b.arrivalTicks = b.landingTicks = b.flightTicks = b.ticksSinceLaunch = 0;
    b.throwDistance = b.relaunchSpeed = b.relaunchDelay = 0;
    b.fenceLimited = b.highBall = b.live = b.moving = b.onTheFly = 0;
    b.flutter.index = 0;
    b.live = static_cast<uint8_t>(live);
    b.landingKnown = b.inFlight = 0;
    b.plateCross[0] = 0;
    b.plateCross[1] = kHeldHeight;
    b.plateCross[2] = 0;
}

void BALL_GiveTo(PlayerActor* actor) {
    MatchState& m = M();
    m.holder = MATCH_ActorHandle(m, actor);
    // The fielder the ball was going to has it: nobody is waiting for it any more.
    if (m.holder && m.chaser == m.holder) m.chaser = 0;
    // A caught ball's flight is over: from here on it follows its holder.
    m.ball.moving = 0;
    m.ball.outOfPlay = 0;
    m.ball.landingKnown = m.ball.inFlight = 0;
    if (m.ball.live) AIM_RequestRecentre();
}

void BALL_ClearFlight() {
    BallState& b = M().ball;
    b.highBall = 0;
    b.live = 0;
    b.moving = 0;
    b.arrivalTicks = 0;
    b.landingTicks = 0;
    b.relaunchDelay = 0;
    b.landingKnown = b.inFlight = 0;
}

void BALL_StartFlightMarks(int32_t landingKnown) {
    BallState& b = M().ball;
    b.landingKnown = static_cast<uint8_t>(landingKnown != 0);
    b.inFlight = 1;
}

void BALL_EndFlight(int32_t withSound) {
    constexpr int32_t kPlayOver = 4;
    constexpr int32_t kDropHeight = 16;
    ball_changed = true;
    BALL_ClearFlight();
    DIRECTOR_MarkRegister(-16);
    const MatchState& m = M();
    // A ball that stops in the air drops: its sound, and the flight's sound ends.
    if (withSound && m.playPhase != kPlayOver && m.ball.pos[1] > kDropHeight) GAMEAUDIO_OnPitchDirt();
}

int32_t BALL_Bounce(int32_t v[3], const int32_t normal[3], int32_t spin[3], const int32_t k[4]) {
    int32_t n[3] = {normal[0], normal[1], normal[2]};
    int32_t d = -FIX_dot(v, n);
    if (d < -kSlow) {
        for (int32_t& c : n) c = -c;
        d = -d;
    }
    if (std::abs(d) < kSlow) {
        add_scaled(v, n, d);
        FIX_scale(v, k[2]);
        if (M().ball.kind == 5) {
            FIX_cross(n, v, spin);
            FIX_scale(spin, kRollSpin);
        }
        return 32;
    }
    const bool spinning = has_vector(spin) && M().lastThrower == 0;
    int32_t c[3] = {0, 0, 0}, delta[3] = {0, 0, 0};
    if (spinning) {
        FIX_cross(n, v, c);
        FIX_scale(c, FIX_mul(k[2], 65536 - k[3]));
        for (int32_t& x : c) x = static_cast<int32_t>(static_cast<uint32_t>(x) * 20u);
        for (int i = 0; i < 3; ++i) delta[i] = spin[i] - c[i];
    }
    BALL_Reflect(v, n, 65536 - k[0], 65536 - k[1]);
    if (spinning) {
        int32_t push[3];
        FIX_cross(delta, n, push);
        FIX_scale(push, FIX_mul(65536 - k[3], kBounceSpin));
        for (int i = 0; i < 3; ++i) {
            v[i] += push[i];
            spin[i] = FIX_mul(spin[i], k[3]) + c[i];
        }
    }
    return 0;
}

void BALL_Reflect(int32_t v[3], const int32_t n[3], int32_t loss, int32_t drag) {
    const int32_t e = FIX_dot(v, n);
    add_scaled(v, n, -2 * e);
    const int32_t normal = FIX_mul(-e, loss);
    for (int i = 0; i < 3; ++i) v[i] = v[i] - FIX_mul(normal, n[i]) - FIX_mul(drag, v[i]);
}

namespace {

constexpr int32_t kStopFlags = 1 | 128;
// Restitution, retention, roll friction and spin factor of a wall or a stopping mesh.
constexpr int32_t kWallBounce[4] = {26214, 63570, 63570, 13107};

// The step met a wall or stopping mesh: back to the old position and off its normal.
void bounce_off_stadium(int32_t p[3], const int32_t old[3], int32_t v[3], int32_t s[3], int32_t live,
                        const BallContact& c, int32_t flags) {
    if (live) ball_changed = true;
    for (int i = 0; i < 3; ++i) p[i] = old[i];
    BALL_Bounce(v, c.normal, s, kWallBounce);
    if ((flags & 128) && FIX_dot(v, c.normal) < kSlow) {
        v[0] = v[1] = v[2] = 0;
        if (live) end_live_flight();
    }
}

}  // namespace

int32_t BALL_Integrate(int32_t p[3], int32_t v[3], int32_t s[3], int32_t collide, int32_t live,
                       BallContact* contact) {
    MatchState& m = M();
    int32_t flags = 0;
    const int32_t old[3] = {p[0], p[1], p[2]};
    for (int i = 0; i < 3; ++i) p[i] += v[i];
    const int32_t h = MOUND_HeightFixed(p);
    if (p[1] <= h) {
        p[1] = h;
        flags |= 64;
        if (live && m.ball.outOfPlay && m.ball.kind != 0) {
            end_live_flight();
        } else {
            int32_t n[3] = {0, 65536, 0};
            MOUND_NormalFixed(p, n);
            const int32_t impact = BALL_Ground[BALL_GROUND_IMPACT];
            if (live && impact) GAMEAUDIO_PlayBallImpact(47, FIX_mul(-FIX_dot(n, v), impact));
            const int32_t k[4] = {BALL_Ground[BALL_GROUND_RESTITUTION], BALL_Ground[BALL_GROUND_RETENTION],
                                  BALL_Ground[BALL_GROUND_ROLL], kHalf};
            flags |= BALL_Bounce(v, n, s, k);
        }
    }
    BallContact c{};
    if (collide) {
        const int32_t a[3] = {old[0] >> 16, old[1] >> 16, old[2] >> 16},
                      b[3] = {p[0] >> 16, p[1] >> 16, p[2] >> 16};
        const int32_t traced = BALL_TraceStadium(a, b, &c);
        flags |= traced;
        if (traced & kStopFlags) bounce_off_stadium(p, old, v, s, live, c, traced);
    }
    if (flags && all_slow(v)) v[0] = v[1] = v[2] = 0;
    if (contact) *contact = c;
    return flags;
}

void BALL_StepVelocity(int32_t v[3], int32_t s[3], BallFlutter* flutter, int32_t mode) {
    if (mode == 2) {
        BALL_StepPitchVelocity(v, s, flutter);
        return;
    }
    v[1] += BALL_GRAVITY;
}

void BALL_ReboundOffFielder() {
    BallState& b = M().ball;
    b.vel[0] = -b.vel[0] / 8;
    b.vel[1] = b.vel[1] / 2;
    b.vel[2] = -b.vel[2] / 8;
    BALL_SettleAfterDeflection();
}

void BALL_SettleAfterDeflection() {
    BallState& b = M().ball;
    b.ticksSinceLaunch = 0;
    b.kind = 0;
    b.highBall = 0;
    b.landingKnown = 0;  // no longer where the prediction put it down
    BALL_StartPrediction();
}
