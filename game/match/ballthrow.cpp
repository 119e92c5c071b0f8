// Throws and deflections: the ballistic solution of a throw, its launch and reach, and the
// ball popping out of a glove or bouncing off a player.
#include <cstdlib>

#include "game/match/ball.h"
#include "game/match/fixed16.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "tolm/cmn/maths.h"

namespace {

constexpr int32_t kArc = 2185;       // 12 degrees, 16-bit
constexpr int32_t kHighArc = 10923;  // 60 degrees
constexpr int32_t kReachNear = 96;
constexpr int32_t kReachLow = 32 << 16;
constexpr int32_t kReachLimit = 120;
constexpr int32_t kUnset = -1;
constexpr int32_t kSpeedForNothing = 5;
constexpr int32_t kFifteenBits = 32768;

MatchState& M() { return MATCH_state; }
// The shift goes through unsigned so a negative whole number converts without undefined behaviour.
// Values outside the signed 16-bit range lose their top bits.
int32_t fixed(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 16); }
int32_t gravity() { return -BALL_GRAVITY; }  // |g| per tick squared, 16.16

// The square root of a 16.16 value as 16.16.
int32_t root16(int64_t v16) {
    // The extra 16-bit shift keeps the result in 16.16: 4.0 is 262144, shifted it is 2^34, and its
    // root 131072 is 2.0. Zero and negative input give 0.
    return v16 <= 0 ? 0 : static_cast<int32_t>(FIX_isqrt64(static_cast<uint64_t>(v16) << 16));
}

// (g d)^2 as 16.16, with g d halved until it fits in 15 bits and the square shifted back.
int64_t gd_squared(int32_t d) {
    int64_t gd = static_cast<int64_t>(gravity()) * d;  // 16.16
    int shifts = 0;
    // Halving keeps the square small, and each halving costs two bits, hence the shift by 2 *
    // shifts. For 1.0 (65536) two halvings give 16384; its square 2^28 shifted up 4 and down 16 is
    // 65536 again.
    while (gd >= kFifteenBits || gd <= -kFifteenBits) {
        gd /= 2;
        ++shifts;
    }
    return ((gd * gd) << (2 * shifts)) >> 16;
}

// Height is ignored: the result is the distance in x and z, in whole units.
int32_t ground_distance(const int32_t a[3], const int32_t b[3]) {
    const int64_t dx = a[0] - b[0], dz = a[2] - b[2];
    return static_cast<int32_t>(FIX_isqrt64(static_cast<uint64_t>(dx * dx + dz * dz)));
}

void set_position(const int32_t at[3]) {
    BallState& b = M().ball;
    for (int i = 0; i < 3; ++i) {
        // The whole and 16.16 positions must be set together, because the integration steps pos16
        // and pos is derived from it.
        b.pos[i] = b.launchPos[i] = at[i];
        b.pos16[i] = fixed(at[i]);
    }
}

}  // namespace

uint8_t& BALL_ThrowResult() { return MATCH_state.playBytes183E3[1]; }
uint8_t& BALL_PlayCode() { return MATCH_state.playBytes183F5[0]; }
uint8_t& BALL_FieldHighBall() { return MATCH_state.playBytes183D6[1]; }

int32_t BALL_SolveThrow(int32_t d, int32_t h, int32_t s, int32_t* vh, int32_t* vv, int32_t kind) {
    const int32_t m = kind == 3 ? kHighArc : kArc;
    const int64_t s2 = static_cast<int64_t>(s) * s;
    const int32_t vvMax = FIX_mul(fixed(s), FIXED_sin16(m));
    const int32_t vhMax = FIX_mul(fixed(s), FIXED_cos16(m));
    // With no height difference, d = 2 * vh * vv / g and vh^2 + vv^2 = s^2, which gives vh^2 =
    // (s^2 ± sqrt(s^4 - (g d)^2)) / 2. A negative q means speed s cannot cover d at any angle.
    const int64_t q = ((s2 * s2) << 16) - gd_squared(d);
    *vh = vhMax;
    *vv = vvMax;
    bool steepest = true;
    if (q >= 0) {
        const int64_t rq = root16(q);
        // Giving the larger root to vh and the smaller to vv picks the flatter of the two arcs
        // that reach d.
        const int32_t h1 = root16(((s2 << 16) + rq) / 2), v1 = root16(((s2 << 16) - rq) / 2);
        if (v1 <= vvMax) {
            *vh = h1;
            *vv = v1;
            steepest = false;
        }
    }
    // Distance over horizontal speed, truncated to whole ticks. It may come out 0 for a very near
    // target, which BALL_LaunchThrow raises to 1.
    int32_t t = *vh == 0 ? 1 : static_cast<int32_t>((static_cast<int64_t>(d) << 16) / *vh);
    // The flat solution ignores height, so vv is rebuilt as h / t + g t / 2, which puts the ball
    // at height h after t ticks. The elevation limit is tested afterwards because this can steepen
    // the throw.
    if (h != 0) {
        // A target at the thrower's feet still takes a tick to reach.
        const int32_t ticks = t < 1 ? 1 : t;
        *vv = static_cast<int32_t>((static_cast<int64_t>(h) << 16) / ticks +
                                   static_cast<int64_t>(ticks) * gravity() / 2);
    }
    // On the steepest arc with no height to correct, the elevation is the limit itself and the
    // ball lands short: that is out of reach too, not a throw that arrives.
    if (FIXED_atan2_16(*vv, *vh) > m || (steepest && h == 0)) {
        *vh = vhMax;
        *vv = vvMax;
        // The negative sign tells the caller the target is out of reach. The magnitude is the time
        // the limit arc takes to return to launch height, 2 * vv / g.
        return static_cast<int32_t>(-2 * static_cast<int64_t>(vvMax) / gravity());
    }
    return t;
}

void BALL_LaunchThrow(const int32_t from[3], const int32_t to[3], int32_t s, int32_t kind) {
    MatchState& m = M();
    BallState& b = m.ball;
    const int32_t heading = FIXED_atan2_16(-(to[0] - from[0]), to[2] - from[2]);
    const int32_t distance = ground_distance(from, to);
    b.throwDistance = static_cast<int16_t>(distance);
    if (s == 0) s = kSpeedForNothing;
    int32_t t = 1, vh = 0, vv = 0;
    // With no ground to cover the solver is skipped, so the ball starts with zero velocity and a
    // flight of one tick.
    if (distance == 0) {
        s = 1;
    } else {
        t = BALL_SolveThrow(distance, to[1] - from[1], s, &vh, &vv, kind);
        // A result of 1, set by BALL_PopOut, accepts the short arc: making t positive skips the
        // reach search below and leaves that result in place.
        if (BALL_ThrowResult() == 1 && t < 0) t = -t;
        if (t == 0) t = 1;
    }
    b.vel[0] = -FIX_mul(vh, FIXED_sin16(heading));
    b.vel[1] = vv;
    b.vel[2] = FIX_mul(vh, FIXED_cos16(heading));
    b.kind = static_cast<uint8_t>(kind);
    set_position(from);
    for (int i = 0; i < 3; ++i) b.landingPoint[i] = to[i];
    if (t < 0) {
        // The search starts from the position and velocity stored above, so both must be set
        // first. A reach of 3 leaves the throw result as it was.
        const int32_t reach = BALL_ThrowReachTicks(to, kReachLimit, &t);
        if (reach == 2)
            BALL_ThrowResult() = 3;
        else if (reach == 1)
            BALL_ThrowResult() = 2;
    }
    b.arrivalTicks = b.flightTicks = static_cast<int16_t>(t);
    b.moving = 1;
    b.ticksSinceLaunch = 0;
    b.speed = s;
    // Kind 3, which the scheduled relaunch uses, keeps the out-of-play and wall state of the ball
    // it sends back.
    if (kind != 3) {
        b.live = 1;
        b.outOfPlay = 0;
        b.exitHeight = 0;
        b.hitWall = 0;
    }
    b.highBall = 0;
    b.onTheFly = 0;
    // The holder has to be copied before it is cleared, since end_throw relies on lastThrower for
    // a ball of kind 1.
    m.lastThrower = m.holder;
    m.holder = 0;
    BALL_StartFlightMarks(0);
    BALL_StartPrediction();
}

// Steps copies of position, velocity and spin, so the live ball does not move. Returns 1 when the
// ball comes near the target low or after a bounce, 3 when it passes there high and unbounced, and
// 2 when it touches ground but gets no nearer in time.
int32_t BALL_ThrowReachTicks(const int32_t target[3], int32_t limit, int32_t* ticks) {
    const BallState& b = M().ball;
    int32_t p[3] = {b.pos16[0], b.pos16[1], b.pos16[2]};
    int32_t v[3] = {b.vel[0], b.vel[1], b.vel[2]};
    int32_t s[3] = {b.spin[0], b.spin[1], b.spin[2]};
    int32_t firstContact = kUnset;
    for (int32_t n = 1;; ++n) {
        const int32_t flags = BALL_Integrate(p, v, s, 0, 0, nullptr);
        BALL_StepVelocity(v, s, nullptr, 0);
        if ((flags & 64) && firstContact == kUnset) firstContact = n;
        const int32_t at[3] = {p[0] >> 16, p[1] >> 16, p[2] >> 16};
        if (ground_distance(at, target) < kReachNear) {
            *ticks = n;
            return firstContact != kUnset || p[1] < kReachLow ? 1 : 3;
        }
        // With a limit of 120 and first contact at tick 40, the search gives up at tick 161 and
        // reports 40.
        if (firstContact != kUnset && n > firstContact + limit) {
            *ticks = firstContact;
            return 2;
        }
    }
}

int32_t BALL_FlatThrowRange(int32_t s) {
    const int32_t vv = FIX_mul(fixed(s), FIXED_sin16(kArc)), vh = FIX_mul(fixed(s), FIXED_cos16(kArc));
    // Both operands of the product are 16.16, so it carries 32 fraction bits and the final shift
    // by 32 leaves whole units.
    const int64_t ticks16 = (2 * static_cast<int64_t>(vv) << 16) / gravity();
    return static_cast<int32_t>((ticks16 * vh) >> 32);
}

void BALL_PopOut(const int32_t p[3], int32_t s, int32_t heading) {
    MatchState& m = M();
    const int32_t r = 80 + MATCH_Rand15() % 160;
    const int32_t u = (2 * MATCH_Rand15()) / 4;
    // The heading comes in 1024 steps to the turn; 64 times that is the 65536-step angle the sine
    // and cosine take.
    const int32_t a = heading * 64;
    // The height term spreads the target about r / 8 either side of the start: for r = 160, from
    // 20 below to roughly 20 above.
    const int32_t target[3] = {p[0] + FIX_mul(-r, FIXED_sin16(a)), p[1] + FIX_mul(r, u) - r / 8,
                               p[2] + FIX_mul(r, FIXED_cos16(a))};
    m.chaser = 0;
    // Must precede the launch, which reads this result to accept a short arc.
    BALL_ThrowResult() = 1;
    BALL_LaunchThrow(p, target, s, 0);
}

void BALL_DeflectOffGlove() {
    BallState& b = M().ball;
    const int32_t r = static_cast<int32_t>((52428ll * MATCH_Rand15()) >> 15);
    // r runs from 0 to just under 0.8, so the share of ground speed kept runs from 0.1 to about
    // 0.74. Squaring r favours the small values.
    const int32_t f = FIX_mul(r, r) + 6553;
    const int32_t a = (MATCH_Rand15() & 1023) * 64;
    // Measured before either component is overwritten, in whole units per tick; fixed() turns the
    // products back into 16.16.
    const int32_t w = FIXED_length2(b.vel[0] >> 16, b.vel[2] >> 16);
    b.vel[2] = fixed(FIX_mul(FIX_mul(w, FIXED_cos16(a)), f));
    b.vel[0] = fixed(FIX_mul(FIX_mul(w, FIXED_sin16(a)), f));
    b.vel[1] /= 2;
    BALL_SettleAfterDeflection();
}

// Stores the throw without starting it. BALL_UpdateTick counts the delay down and launches, and
// since it tests for a delay above 0, a delay of 0 launches nothing.
void BALL_ScheduleRelaunch(const int32_t from[3], const int32_t to[3], int32_t s, int32_t delay) {
    BallState& b = M().ball;
    for (int i = 0; i < 3; ++i) {
        b.relaunchFrom[i] = from[i];
        b.relaunchTo[i] = to[i];
    }
    b.relaunchSpeed = static_cast<int16_t>(s);
    b.relaunchDelay = static_cast<int16_t>(delay);
}
