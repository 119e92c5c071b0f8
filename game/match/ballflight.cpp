// The batted ball in the air: its velocity step with drag and spin, its launch, the landing
// point limited by the walls, and the 180-tick prediction the fielders read, with its upkeep.
#include <cstdlib>
#include <cstring>

#include "game/match/ball.h"
#include "game/match/ballground.h"
#include "game/match/fielder.h"
#include "game/match/fixed16.h"
#include "game/match/matchstate.h"
#include "tolm/cmn/maths.h"

namespace {

constexpr int32_t kHighLine = 128 << 16;
constexpr int32_t kSpinPush = 10000;   // 0.1526
constexpr int32_t kSpinDecay = 63963;  // 0.976
constexpr int32_t kSamples = BALL_SAMPLES;
constexpr int32_t kUpkeepAhead = 90;
constexpr int32_t kShiftAfter = 16;
constexpr int32_t kStartSamples = 10;
constexpr int32_t kPredictLimit = 4096;  // a flight that never lands ends the walk anyway
constexpr int32_t kPitcherSpot[2] = {-672, 672};
constexpr int64_t kInfieldFlyReach = 1521;
// The mask drops bit 128 before the test in BALL_PredictBattedFlight: flags 2 and 130 both count
// as crossing the wall, while 66, which also touches the ground, does not.
constexpr int32_t kLostFlags = 127;

MatchState& M() { return MATCH_state; }
int32_t fixed(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 16); }
int32_t whole(int32_t v16) { return v16 >> 16; }

// The predictor's own flight, outside the saved state.
struct Predictor {
    // Vectors are 16.16. BALL_StorePredictor and BALL_TakePredictor copy the struct byte for byte,
    // so reordering its fields changes the carried data even when the size check below still
    // passes.
    int32_t pos[3], vel[3], spin[3];
    int32_t tick;
    uint8_t sampling;
    uint8_t full;
    uint8_t spare[2];
};
static_assert(sizeof(Predictor) == BALL_PREDICTOR_CARRIED);
Predictor pred{};
// No flight runs this many ticks; a carried predictor past it is damaged.
constexpr int32_t kTickReach = 1 << 20;

void copy3(int32_t* to, const int32_t* from) { std::memcpy(to, from, 3 * sizeof(int32_t)); }

void copy_ball() {
    // This clears full but leaves tick and sampling alone; the caller sets both for the new flight
    // before the predictor steps.
    const BallState& b = M().ball;
    copy3(pred.pos, b.pos16);
    copy3(pred.vel, b.vel);
    copy3(pred.spin, b.spin);
    pred.full = false;
}

void store_sample(int32_t index, const int32_t p[3]) {
    if (index >= 0 && index < kSamples) copy3(M().ball.samples[index], p);
}

// One predictor tick, the same step the ball takes in play.
int32_t predictor_step() {
    // Walls are tested, but live is 0, so the trial makes no sound and cannot end the real flight.
    // The bounce still reads the ball's kind and lastThrower from the match state.
    const int32_t flags = BALL_Integrate(pred.pos, pred.vel, pred.spin, 1, 0, nullptr);
    BALL_StepAfterIntegrate(pred.vel, pred.spin, flags);
    ++pred.tick;
    return flags;
}

bool came_down(int32_t before, int32_t after, int32_t vy) {
    return before > kHighLine && after <= kHighLine && vy <= 0;
}

// 2 x last - before, wrapping like the fixed-point words it stands for.
int32_t run_on(int32_t last, int32_t before) {
    // Unsigned arithmetic wraps where signed overflow would be undefined. With before 100 and last
    // 103 the next value is 106, then 109.
    return static_cast<int32_t>(2u * static_cast<uint32_t>(last) - static_cast<uint32_t>(before));
}

// Samples past the last simulated one run on from the last two (x and z), at the last height.
void extrapolate_from(int32_t last) {
    BallState& b = M().ball;
    if (last < 1) {
        // A predictor behind the sample window (one never started for this flight) has no
        // sample of its own: the first one stands for the rest, and nothing before the
        // window is written.
        const int32_t from = last < 0 ? 0 : last;
        for (int32_t k = from + 1; k < kSamples; ++k) copy3(b.samples[k], b.samples[from]);
        return;
    }
    for (int32_t k = last - 1; k + 2 < kSamples; ++k) {
        b.samples[k + 2][0] = run_on(b.samples[k + 1][0], b.samples[k][0]);
        b.samples[k + 2][1] = b.samples[k + 1][1];
        b.samples[k + 2][2] = run_on(b.samples[k + 1][2], b.samples[k][2]);
    }
}

// After the predicted landing the samples go on in a straight line with the last velocity.
void run_on_straight(int32_t last, const int32_t vel[3]) {
    BallState& b = M().ball;
    for (int32_t k = last < 0 ? 0 : last; k + 1 < kSamples; ++k) {
        b.samples[k + 1][0] =
            static_cast<int32_t>(static_cast<uint32_t>(b.samples[k][0]) + static_cast<uint32_t>(vel[0]));
        b.samples[k + 1][1] = b.samples[k][1];
        b.samples[k + 1][2] =
            static_cast<int32_t>(static_cast<uint32_t>(b.samples[k][2]) + static_cast<uint32_t>(vel[2]));
    }
}

// Flies on from the state before the crossing tick with wall tests off, so landingPoint is where
// the ball would come down if no wall stood there. ticks comes in as i - 1, and the repeated step
// counts it back to i. The predictor's own state is overwritten.
int32_t wall_crossing_flight(const int32_t pos[3], const int32_t vel[3], const int32_t spin[3],
                             int32_t ticks) {
    BallState& b = M().ball;
    copy3(pred.pos, pos);
    copy3(pred.vel, vel);
    copy3(pred.spin, spin);
    for (int32_t n = 0; n < kPredictLimit; ++n) {
        const int32_t flags = BALL_Integrate(pred.pos, pred.vel, pred.spin, 0, 0, nullptr);
        BALL_StepAfterIntegrate(pred.vel, pred.spin, flags);
        ++ticks;
        if (flags & 64) break;
    }
    pred.tick = ticks;
    for (int i = 0; i < 3; ++i) b.landingPoint[i] = whole(pred.pos[i]);
    return ticks;
}

int64_t ground_sq(int32_t x, int32_t z) { return static_cast<int64_t>(x) * x + static_cast<int64_t>(z) * z; }

int32_t ground_length(int32_t x, int32_t z) {
    const int64_t sq = ground_sq(x, z);
    return static_cast<int32_t>(FIXED_sqrt(sq > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(sq)));
}

void infield_fly_check() {
    MatchState& m = M();
    const BallState& b = m.ball;
    const int32_t x = b.landingPoint[0], z = b.landingPoint[2];
    const bool fly = m.hitType == 1 || m.hitType == 4;
    const bool fair = x <= 0 && z >= 0;
    const bool near =
        ground_sq(x - kPitcherSpot[0], z - kPitcherSpot[1]) <= kInfieldFlyReach * kInfieldFlyReach;
    const bool runners = m.runnerSlot[1] && m.runnerSlot[2];
    // 0 leaves the infield fly open, 1 closes it. It is open for hit types 1 and 4 landing fair
    // within 1521 units of the pitcher spot, with fewer than two outs and runner slots 1 and 2
    // filled.
    m.infieldFlyDone = fly && fair && near && m.outs < 2 && runners ? 0 : 1;
}

}  // namespace

void BALL_SpinPush(int32_t v[3], const int32_t s[3]) {
    // The whole part of the spin is taken first: 1000.0 becomes 1000, then about 152 raw, or
    // 0.0023. The cross product is finished before v changes and is at right angles to it, so it
    // bends the path.
    const int32_t sw[3] = {FIX_mul(s[0] / 65536, kSpinPush), FIX_mul(s[1] / 65536, kSpinPush),
                           FIX_mul(s[2] / 65536, kSpinPush)};
    int32_t turn[3];
    FIX_cross(sw, v, turn);
    for (int i = 0; i < 3; ++i) v[i] += turn[i];
}

void BALL_StepBattedVelocity(int32_t v[3], int32_t s[3]) {
    const int32_t k = BALL_Ground[BALL_GROUND_DRAG];
    for (int i = 0; i < 3; ++i) v[i] += FIX_mul(k, -v[i]);
    BALL_SpinPush(v, s);
    FIX_scale(s, kSpinDecay);
    v[1] += BALL_GRAVITY;
}

void BALL_StepAfterIntegrate(int32_t v[3], int32_t s[3], int32_t flags) {
    // Flag 32 is what BALL_Bounce returns for a ball barely pressing on the surface; it then rolls
    // with gravity alone. After a real bounce, which returns 0, drag and spin go on.
    if (M().ball.kind == 1 && !(flags & 32))
        BALL_StepBattedVelocity(v, s);
    else
        BALL_StepVelocity(v, s, nullptr, 0);
}

int32_t BALL_PredictBattedFlight() {
    MatchState& m = M();
    BallState& b = m.ball;
    const int32_t vy = b.vel[1];
    // The rise is vy squared over twice gravity, leaving out drag and spin. A raw square divided
    // by a raw 16.16 value is 16.16 again; 64 bits keep the square from overflowing.
    const int64_t apex = b.pos16[1] + (vy > 0 ? static_cast<int64_t>(vy) * vy / (2 * -BALL_GRAVITY) : 0);
    b.highBall = vy > 0 && apex > kHighLine ? 1 : 0;
    BALL_FieldHighBall() = b.highBall;
    copy_ball();
    pred.tick = 0;
    m.sampleBase = 0;
    b.landingTicks = 0;
    b.predictEnd = -1;
    for (int32_t& w : b.wallPoint) w = 0;
    FIELDER_ResetPick();
    // A low ball is sampled from launch. A high ball gets no samples until it falls back through
    // the high line, and that tick becomes sample 0.
    pred.sampling = !b.highBall;
    if (pred.sampling) store_sample(0, pred.pos);
    for (int32_t i = 1; i <= kPredictLimit; ++i) {
        int32_t before[3], vel[3], spin[3];
        copy3(before, pred.pos);
        copy3(vel, pred.vel);
        copy3(spin, pred.spin);
        const int32_t flags = predictor_step();
        // The rest of the flight is rerun from the copies taken before this step, this time
        // without walls. landingTicks keeps its value if the ball had already fallen through the
        // high line.
        if ((flags & kLostFlags) == 2) {
            for (int k = 0; k < 3; ++k) b.wallPoint[k] = whole(before[k]);
            b.predictEnd = static_cast<int16_t>(i);
            const int32_t ticks = wall_crossing_flight(before, vel, spin, i - 1);
            if (b.landingTicks == 0) b.landingTicks = static_cast<int16_t>(i);
            pred.sampling = false;
            return ticks;
        }
        if (!pred.sampling && came_down(before[1], pred.pos[1], pred.vel[1])) {
            for (int k = 0; k < 3; ++k) b.landingPoint[k] = whole(pred.pos[k]);
            b.landingTicks = static_cast<int16_t>(i);
            m.sampleBase = i;
            pred.sampling = true;
        }
        if (pred.sampling) store_sample(i - m.sampleBase, pred.pos);
        if (flags & 64) {
            for (int k = 0; k < 3; ++k) b.descentPoint[k] = whole(pred.pos[k]);
            // A high ball keeps the landing point set at the high line; descentPoint is what marks
            // where it meets the ground.
            if (pred.sampling && !b.highBall) {
                for (int k = 0; k < 3; ++k) b.landingPoint[k] = whole(pred.pos[k]);
            }
            if (pred.sampling) run_on_straight(i - m.sampleBase, pred.vel);
            return i;
        }
    }
    return kPredictLimit;
}

void BALL_ExtendPrediction() {
    MatchState& m = M();
    BallState& b = m.ball;
    const int32_t passed = b.ticksSinceLaunch - m.sampleBase;
    if (passed >= kShiftAfter) {
        if (passed < kSamples)
            std::memmove(b.samples[0], b.samples[passed],
                         sizeof b.samples[0] * static_cast<size_t>(kSamples - passed));
        m.sampleBase = b.ticksSinceLaunch;
    }
    // The last sample the buffer holds is tick sampleBase + 179.
    int32_t n = m.sampleBase - (pred.tick + 1) + kSamples;
    // n counts the ticks missing up to the last sample: base 16 with the predictor at tick 179
    // gives 16. The cap spreads a new flight over several calls: from tick 0, with the base still
    // 0, it takes 90 and then 89.
    if (n > kUpkeepAhead) n = kUpkeepAhead;
    for (int32_t j = 0; j < n; ++j) {
        const int32_t before = pred.pos[1];
        const int32_t flags = predictor_step();
        if (!pred.sampling && (came_down(before, pred.pos[1], pred.vel[1]) || (flags & 64))) {
            m.sampleBase = pred.tick;
            pred.sampling = true;
        }
        if (pred.sampling) store_sample(pred.tick - m.sampleBase, pred.pos);
    }
    const int32_t ahead = pred.tick - m.sampleBase + 1;
    if (ahead >= kSamples && n > 0) pred.full = true;
    // Readers may ask for samples not simulated yet, so the tail is filled with a guess that later
    // calls overwrite.
    if (pred.sampling && ahead < kSamples) extrapolate_from(ahead - 1);
}

void BALL_StartPrediction() {
    MatchState& m = M();
    BallState& b = m.ball;
    copy_ball();
    FIELDER_ResetPick();
    pred.tick = b.ticksSinceLaunch;
    // A high batted ball's window starts at its arrival tick and holds the landing point, so a
    // reader asking for an earlier tick is clamped to sample 0 and gets that point.
    if (b.highBall && b.kind == 1) {
        m.sampleBase = b.arrivalTicks;
        pred.sampling = false;
        const int32_t at[3] = {fixed(b.landingPoint[0]), fixed(b.landingPoint[1]), fixed(b.landingPoint[2])};
        for (int32_t k = 0; k < kStartSamples; ++k) store_sample(k, at);
        return;
    }
    m.sampleBase = b.ticksSinceLaunch;
    pred.sampling = true;
    store_sample(0, b.pos16);
    for (int32_t k = 1; k < kStartSamples; ++k) {
        const int32_t* prev = b.samples[k - 1];
        // A first guess in a straight line at constant height. The predictor has not stepped, so
        // BALL_ExtendPrediction simulates from here and overwrites it.
        const int32_t next[3] = {prev[0] + b.vel[0], prev[1], prev[2] + b.vel[2]};
        store_sample(k, next);
    }
}

int BALL_PredictionFull() { return pred.full ? 1 : 0; }

void BALL_StorePredictor(uint8_t* out) { std::memcpy(out, &pred, sizeof pred); }

int BALL_PredictorValid(const uint8_t* in) {
    Predictor p;
    std::memcpy(&p, in, sizeof p);
    return p.sampling <= 1 && p.full <= 1 && p.tick >= 0 && p.tick <= kTickReach ? 1 : 0;
}

int BALL_TakePredictor(const uint8_t* in) {
    if (!BALL_PredictorValid(in)) return 0;
    std::memcpy(&pred, in, sizeof pred);
    return 1;
}

int32_t BALL_PredictorTick() { return pred.tick; }

void BALL_GetPredictedPoint(int32_t n, int32_t out[3]) {
    const MatchState& m = MATCH_state;
    // Sample 0 belongs to tick sampleBase. At 40 ticks after launch with base 32, an n of 5 reads
    // sample 13; ticks before the window read the first sample, ticks past it the last.
    int32_t k = m.ball.ticksSinceLaunch - m.sampleBase + n;
    if (k < 0) k = 0;
    if (k >= kSamples) k = kSamples - 1;
    for (int i = 0; i < 3; ++i) out[i] = whole(m.ball.samples[k][i]);
}

void BALL_UpdateWallLanding(int32_t initial) {
    BallState& b = M().ball;
    int32_t to[3];
    if (b.onTheFly) {
        for (int i = 0; i < 3; ++i)
            to[i] =
                static_cast<int32_t>((b.pos16[i] + static_cast<int64_t>(b.vel[i]) * b.arrivalTicks) >> 16);
    } else {
        copy3(to, b.pos);
    }
    if (initial) {
        b.fenceLimited = 0;
        BallContact c{};
        if (BALL_TraceStadium(b.landingPoint, to, &c)) {
            b.fenceLimited = 1;
            copy3(to, c.point);
        }
    } else if (b.fenceLimited) {
        // Once limited by the initial call, the point stays fixed until the next initial call.
        return;
    }
    b.fenceLanding[0] = to[0];
    b.fenceLanding[1] = 0;
    b.fenceLanding[2] = to[2];
}

// Angles are 16-bit, 65536 to the circle. Speed 20, direction 0 and angle 8192 (45 degrees) give
// 14.1 up and 14.1 along z. The spin is used as it stands in the ball, so it must be set before.
void BALL_LaunchBatted(const int32_t point[3], int32_t speed, int32_t direction, int32_t angle) {
    MatchState& m = M();
    BallState& b = m.ball;
    const int32_t s = fixed(speed);
    const int32_t sd = FIXED_sin16(direction), cd = FIXED_cos16(direction);
    const int32_t sa = FIXED_sin16(angle), ca = FIXED_cos16(angle);
    b.vel[0] = -FIX_mul(FIX_mul(s, sd), ca);
    b.vel[1] = FIX_mul(s, sa);
    b.vel[2] = FIX_mul(FIX_mul(s, cd), ca);
    for (int i = 0; i < 3; ++i) {
        b.pos16[i] = fixed(point[i]);
        b.pos[i] = b.launchPos[i] = point[i];
    }
    // Kind and lastThrower must be set before the prediction: kind 1 selects the step with drag
    // and spin, and a nonzero thrower would switch off spin in the bounces.
    b.kind = 1;
    b.ticksSinceLaunch = 0;
    m.lastThrower = 0;
    const int32_t ticks = BALL_PredictBattedFlight();
    b.throwDistance = static_cast<int16_t>(ground_length(b.landingPoint[0], b.landingPoint[2]));
    b.moving = 1;
    b.arrivalTicks = b.flightTicks = static_cast<int16_t>(ticks);
    b.speed = s;
    b.live = 1;
    b.outOfPlay = 0;
    b.exitHeight = 0;
    b.hitWall = 0;
    b.onTheFly = 1;
    b.foul = b.fair = 0;
    b.bounces = 0;
    m.holder = 0;
    BALL_StartFlightMarks(1);
    BALL_UpdateWallLanding(1);
    for (uint32_t& n : m.nearest) n = 0;
    infield_fly_check();
}

void BALL_PredictPosition(int32_t out[3], int32_t n) {
    const BallState& b = M().ball;
    int32_t p[3], v[3], s[3];
    copy3(p, b.pos16);
    copy3(v, b.vel);
    copy3(s, b.spin);
    for (int32_t t = 0; t < n; ++t) {
        // Works on copies with walls off, and uses the batted step even after ground contact. An n
        // of 0 returns the present position.
        BALL_Integrate(p, v, s, 0, 0, nullptr);
        BALL_StepBattedVelocity(v, s);
    }
    for (int i = 0; i < 3; ++i) out[i] = whole(p[i]);
}

// Gives ground constants, not wind: the complements of retention and restitution, then roll.
// Retention 58982 and restitution 32768 give 6554 and 32768.
void BALL_GetWind(int32_t* a, int32_t* b, int32_t* c) {
    *a = 65536 - BALL_Ground[BALL_GROUND_RETENTION];
    *b = 65536 - BALL_Ground[BALL_GROUND_RESTITUTION];
    *c = BALL_Ground[BALL_GROUND_ROLL];
}
