// The pitch in flight: its launch at the corrected aim, its movement (reduced gravity, drag
// toward the wind, spin by type, the knuckleball's flutter), the pitcher's steering, the
// hit-by-pitch test and the zone, location and timing words made as it crosses the plate.
#include <cstdlib>

#include "game/ingame/chartpitch.h"
#include "game/ingame/pad.h"
#include "game/league/difficulty.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/ballground.h"
#include "game/match/bat.h"
#include "game/match/fixed16.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/random.h"
#include "game/broadcast/camera.h"
#include "game/league/player.h"
#include "tolm/cmn/maths.h"

namespace {

constexpr int32_t kSpeedFactor[3] = {49152, 54394, 58982};
// Squares of the speed factors: 0.75 squared is 0.5625, or 36864. A slowed pitch flies longer, and
// gravity reduced by the square keeps its drop over the same distance.
constexpr int32_t kGravityGain[3] = {36864, 45147, 53084};
constexpr int32_t kCpuSteer[3] = {32768, 45875, 55705};

struct PitchSpin {
    int32_t dir[3];
    int32_t min, max;
};
// Strength runs from min at rating 0 to max at 255. max may be the smaller, as in the second row,
// where a better rating gives less spin.
constexpr PitchSpin kSpin[8] = {
    {{0, 0, 1}, 600, 1000},  {{0, 0, 1}, 600, 200},    {{0, 0, -1}, 200, 1000}, {{0, 0, 0}, 0, 10000},
    {{0, -1, 0}, 400, 2000}, {{0, -1, -1}, 400, 1800}, {{0, 1, -1}, 400, 1800}, {{0, 0, -1}, 400, 1500},
};
constexpr int32_t kCurveTurn = 3640;  // 20 degrees, 16-bit
constexpr int32_t kHalfTurn = 32768;
constexpr int32_t kDiagonal = 46340;  // 0.7071
constexpr int32_t kRaised = 1600;
constexpr int32_t kBoxTimingIdle = 131072;  // 2.0
constexpr int32_t kThrowingHandField = 14;
constexpr int32_t kNoDirection = 1024;
constexpr uint32_t kBattingSquared = 2, kBattingSwinging = 16;

// Steering set-up of the current pitch; renewed every tick before the ball is live.
struct Steering {
    int32_t index;
    int32_t window;
    int64_t across, up;  // 16.24
    int32_t carry[3];    // the low 8 bits of the last velocity pushes
};
Steering steer{};

MatchState& M() { return MATCH_state; }
int32_t skill() { return DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_SKILL) % 3; }
int32_t cpu_play() { return DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_CPU_PLAY); }
int32_t whole(int32_t v16) { return v16 >> 16; }
int32_t fixed(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 16); }
int32_t round_mul(int32_t v, int32_t f) { return FIX_mul(v, f); }

// Distance across the ground between two points in whole units.
int32_t ground_distance(const int32_t a[3], const int32_t b[3]) {
    // Unsigned squares wrap correctly for negative differences: -30 still squares to 900. The
    // result holds while the distance stays below 65536 units.
    const uint32_t dx = static_cast<uint32_t>(a[0] - b[0]), dz = static_cast<uint32_t>(a[2] - b[2]);
    return static_cast<int32_t>(FIXED_sqrt(dx * dx + dz * dz));
}

void aim_velocity(const int32_t from[3], const int32_t to[3], int32_t distance, int32_t s, int32_t v[3]) {
    const int32_t e = FIXED_atan2_16(to[1] - from[1], distance);
    const int32_t h = FIXED_atan2_16(from[0] - to[0], to[2] - from[2]);
    const int32_t ce = FIXED_cos16(e);
    v[0] = -FIX_mul(FIX_mul(s, FIXED_sin16(h)), ce);
    v[1] = FIX_mul(s, FIXED_sin16(e));
    v[2] = FIX_mul(FIX_mul(s, FIXED_cos16(h)), ce);
}

void set_position(const int32_t at[3]) {
    BallState& b = M().ball;
    for (int i = 0; i < 3; ++i) {
        b.pos[i] = b.launchPos[i] = at[i];
        b.pos16[i] = fixed(at[i]);
    }
}

int32_t pitcher_rating(int32_t type) {
    const PlayerActor* p = MATCH_Actor(M(), M().pitcher);
    const int32_t slot = p ? static_cast<int32_t>((p->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT) : 0;
    return PITCH_GetEffectiveRating(PITCH_PitchingSide(), slot, type);
}

bool throws_left() {
    MatchState& m = M();
    const PlayerActor* p = MATCH_Actor(m, m.pitcher);
    const PlayerRecord* r = p ? MATCH_Record(m, p->record) : nullptr;
    return r && PLAYER_GetRecordField(r, kThrowingHandField) == 1;
}

void flutter_step(int32_t v[3], BallFlutter* f) {
    if (--f->countdown <= 0) {
        f->index = (f->index + 1) & 15;
        const int32_t q = f->random[f->index];
        // A draw of 32768 turns the push by half a circle; other 16-bit draws land within about 20
        // degrees to either side of that, so the ball darts back and forth. The next change comes
        // 6 to 17 ticks later.
        f->angle = (f->angle + q * 7281 / 65536 - kCurveTurn + kHalfTurn) & 0xFFFF;
        f->countdown = (q & 255) * 12 / 256 + 6;
    }
    const int32_t a = FIX_mul(f->quality, 11000);
    const int32_t c = FIX_mul(a, FIXED_cos16(f->angle));
    v[0] += c;
    v[1] += FIX_mul(a, FIXED_sin16(f->angle));
    v[2] += c;
}

void prepare_steering() {
    MatchState& m = M();
    steer.across = steer.up = 0;
    steer.carry[0] = steer.carry[1] = steer.carry[2] = 0;
    int32_t n = fixed(MATCH_Rand15() % 25);
    // Three balls shorten the draw to 0.6, two strikes stretch it to 1.1, and a full count goes by
    // the balls. A draw of 20 at three balls and the middle skill becomes 12, then 8; the window
    // is 4 ticks, or 33 when cpu_play is above 1.
    if (m.balls == 3)
        n = FIX_mul(n, 39321);
    else if (m.strikes == 2)
        n = FIX_mul(n, 72089);
    n = whole(FIX_mul(n, kCpuSteer[skill()]) + 0x8000);
    steer.window = cpu_play() <= 1 ? (n + 1) / 2 : n + 25;
    steer.index = MATCH_Rand15() % 9;
}

// A swing (or a squared bunt) still before its first event can still be hit: the bat has
// not come round.
bool swing_under_way(const PlayerActor* batter) {
    if (!(batter->action & (kBattingSquared | kBattingSwinging))) return false;
    const SwingTimer* t =
        batter->swingTimer ? BAT_GetSwingTimer(static_cast<int32_t>(batter->swingTimer) - 1) : nullptr;
    return !t || batter->figure.frame >= t->frames[0];
}

void test_hit_by_pitch() {
    MatchState& m = M();
    const PlayerActor* batter = MATCH_Actor(m, m.batter);
    if (!batter || swing_under_way(batter)) return;
    const int32_t point[3] = {batter->pos[0] > 0 ? batter->pos[0] - 12 : batter->pos[0] + 12, 0,
                              batter->pos[2] > 0 ? batter->pos[2] - 12 : batter->pos[2] + 12};
    const int32_t d = ground_distance(point, m.ball.pos);
    // Within 12 units the result is 1. From 12 to 23 it is drawn: at 12, 13 of the 24 remainders
    // give 2, and at 23 they all do.
    if (d < 12)
        m.hitByPitch = 1;
    else if (d < 24)
        m.hitByPitch = MATCH_Rand15() % 24 <= d ? 2 : 1;
    if (m.inZone || m.swingActive) m.hitByPitch = 0;
}

// The direction the pitcher steers toward this tick, 1024 none; scales the strengths for a
// computer pitcher facing a controlled batter.
int32_t steering_direction(const PlayerActor* pitcher, int32_t* h, int32_t* v) {
    MatchState& m = M();
    if (!pitcher->pad) {
        static constexpr int32_t kDirections[9] = {0, 128, 256, 384, 512, 640, 768, 896, kNoDirection};
        // Index 8 means no steering. With the other indexes the computer waits until fewer ticks
        // than the window remain.
        const int32_t d = m.ball.arrivalTicks < steer.window ? kDirections[steer.index] : kNoDirection;
        if (MATCH_IsSideHuman(m.battingSide & 1)) {
            *h = FIX_mul(*h, kCpuSteer[skill()]);
            *v = FIX_mul(*v, kCpuSteer[skill()]);
        }
        return d;
    }
    const int32_t d = PITCH_ControllerDirection();
    // With the camera reversed left and right swap: 256 becomes 768, while 0 and 512 stay as they
    // are.
    if (CAMERA_IsReverseAngle() && d != kNoDirection) return (-d) & 1023;
    return d;
}

void push_velocity(int32_t& v, int64_t amount, int32_t& carry) {
    // amount has 8 more fraction bits than v. The remainder stays in carry, so weak pushes add up:
    // three pushes of 100 give 1 and leave 44.
    const int64_t total = amount + carry;
    v += static_cast<int32_t>(total >> 8);
    carry = static_cast<int32_t>(total & 255);
}

bool can_steer(const PlayerActor* pitcher) {
    const MatchState& m = M();
    if (!DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_PITCHING)) return false;
    if (cpu_play() == 0 && !PAD_IsPlayerSideHuman(pitcher)) return false;
    return m.pitchType != PITCH_PITCHOUT && m.pitchType != PITCH_KNCL;
}

void steer_pitch(const PlayerActor* pitcher) {
    MatchState& m = M();
    const int32_t ticks = m.frameTicks;
    if (can_steer(pitcher)) {
        // Rating 255 costs nothing and rating 0 takes off 0.7; at rating 127 and a freshness of
        // 1.0, q is about 0.65. The clamp below keeps a tired, weak pitcher from steering
        // backwards.
        int32_t q = PITCH_GetFreshness() + (pitcher_rating(m.pitchType) - 255) * 45875 / 255;
        if (q < 0) q = 0;
        q = static_cast<int32_t>(static_cast<int64_t>(q) * m.pitchSpeed / 75);
        int32_t h = FIX_mul(q, 49152), v = h / 2;
        const int32_t d = steering_direction(pitcher, &h, &v);
        if (d != kNoDirection) {
            // Directions count from straight up, u from across the plate: direction 0 gives u 256,
            // a pure upward push, and 256 gives u 0, a pure sideways one.
            const int32_t u = (256 - d) & 1023, gain = kGravityGain[skill()];
            steer.across += (static_cast<int64_t>(FIX_mul(FIX_mul(FIXED_cos(u), h), gain)) * ticks) << 8;
            steer.up += (static_cast<int64_t>(FIX_mul(FIX_mul(FIXED_sin(u), v), gain)) * ticks) << 8;
        }
    }
    // Runs even without a direction: across and up are running sums, so steering already given
    // keeps pushing the ball after the direction is released.
    int32_t* vel = m.ball.vel;
    const int64_t side = ((steer.across * kDiagonal + 0x8000) >> 16) * ticks;
    push_velocity(vel[0], side, steer.carry[0]);
    push_velocity(vel[2], side, steer.carry[2]);
    push_velocity(vel[1], steer.up * ticks, steer.carry[1]);
}

void plate_coordinates(const int32_t p[3], int32_t* u, int32_t* w) {
    // Turns the field axes by 45 degrees: u runs across the plate and w is the distance in front
    // of it. A ball at x -672, z 672 has u near 0 and w about 950.
    const int32_t x = round_mul(fixed(p[0]), kDiagonal) >> 16, z = round_mul(fixed(p[2]), kDiagonal) >> 16;
    *u = x + z;
    *w = z - x;
}

void location_outside(int32_t u, int32_t h) {
    MatchState& m = M();
    const int16_t* zone = m.zoneWords;
    // The code is a sum: side 0, 1, 3 or 4, plus 32 for 14 to 18 units off the middle, plus 8
    // above the zone's bottom or 16 above its top. A u of -16 at mid height gives 41.
    int32_t loc = u >= 65 ? 4 : u >= 0 ? 3 : u > -65 ? 1 : 0;
    const int32_t a = std::abs(u);
    if (a > 13 && a < 19) loc += 32;
    if (h > zone[0])
        loc += 16;
    else if (h > zone[1])
        loc += 8;
    m.pitchLocation = static_cast<uint8_t>(loc);
    BAT_ReactToPitch();
}

void batter_timing(int32_t u, int32_t w, int32_t h) {
    MatchState& m = M();
    const int16_t* z = m.hittingZone;
    const int32_t wd = w + m.boxOffset[1], ud = u + m.boxOffset[0], hd = h - m.boxOffset[2];
    const bool deep = wd >= z[5] && wd <= z[4];
    // Inside the box the timing comes from the ball's place between the far and near ends. Before
    // the box it is 4.0, past it -4.0, and level with it but too wide, high or low, the idle 2.0.
    if (deep && ud >= z[2] && ud <= z[3] && hd >= z[1] && hd <= z[0]) {
        m.boxTiming = MATCH_PositionInRange(wd, z[4], z[5], (z[4] + z[5]) / 2);
    } else if (wd > z[4]) {
        m.boxTiming = 4 * 65536;
    } else if (wd < z[5]) {
        m.boxTiming = -4 * 65536;
    } else {
        m.boxTiming = kBoxTimingIdle;
    }
}

void step_flight() {
    BallState& b = M().ball;
    --b.arrivalTicks;
    ++b.ticksSinceLaunch;
    // Position moves before velocity changes, the same order as in BALL_SimulateToPlate, so an
    // unsteered pitch arrives when arrivalTicks runs out.
    BALL_Integrate(b.pos16, b.vel, b.spin, 0, 1, nullptr);
    BALL_StepVelocity(b.vel, b.spin, &b.flutter, 2);
    for (int i = 0; i < 3; ++i) b.pos[i] = whole(b.pos16[i]);
}

}  // namespace

int32_t BALL_PitchSpeedFactor() { return kSpeedFactor[skill()]; }

void BALL_SetPitchSpin(int32_t type) {
    BallState& b = M().ball;
    b.spin[0] = b.spin[1] = b.spin[2] = 0;
    b.flutter = BallFlutter{};
    if (type < 0 || type > 7) return;
    const int32_t r = pitcher_rating(type);
    const int32_t f = PITCH_GetFreshness();
    if (type == PITCH_KNCL) {
        // Rating 255 gives 1.0. The flutter draws are made once here, so the simulated flights and
        // the real one flutter alike.
        b.flutter.quality = r * 65536 / 255;
        for (int32_t& q : b.flutter.random) q = 2 * MATCH_Rand15();
        return;
    }
    int32_t d[3] = {kSpin[type].dir[0] * 10000, kSpin[type].dir[1] * 10000, kSpin[type].dir[2] * 10000};
    if (type == PITCH_CURV || type == PITCH_SCRW) {
        const int32_t a = type == PITCH_CURV ? kCurveTurn : -kCurveTurn;
        const int32_t c = FIXED_cos16(a), s = FIXED_sin16(a);
        const int32_t y = FIX_mul(d[1], c) + FIX_mul(d[2], s);
        const int32_t z = FIX_mul(d[2], c) - FIX_mul(d[1], s);
        d[1] = y;
        d[2] = z;
    }
    if (throws_left()) d[1] = -d[1];
    // The table's z part stands for the direction across the plate, so it is shared equally
    // between field x and z.
    d[0] = FIX_mul(d[2], kDiagonal);
    d[2] = d[0];
    int32_t unit[3];
    FIXED_normalize(d, unit);
    const PitchSpin& t = kSpin[type];
    // Lost freshness counts as up to 127 rating points. With a range of 200 to 1000, rating 255
    // and freshness 0.5, the rating falls to 191 and the strength to 799.
    int32_t m = t.min + (t.max - t.min) * (r - whole(127 * (65536 - f) + 0x8000)) / 255;
    if (m < 1) m = 0;
    for (int i = 0; i < 3; ++i) b.spin[i] = unit[i] * m;
}

void BALL_StepPitchVelocity(int32_t v[3], int32_t s[3], BallFlutter* flutter) {
    MatchState& m = M();
    const int32_t g = FIX_mul(BALL_GRAVITY, kGravityGain[skill()]);
    const int32_t wind = FIX_mul(m.windSpeed, 5898);
    const int32_t w[3] = {-FIX_mul(wind, FIXED_sin16(m.windDirection)), 0,
                          FIX_mul(wind, FIXED_cos16(m.windDirection))};
    const int32_t k = BALL_Ground[BALL_GROUND_DRAG];
    // Drag pulls the velocity toward the wind's, not toward 0, so a tail wind slows the pitch
    // less.
    for (int i = 0; i < 3; ++i) v[i] += FIX_mul(k, w[i] - v[i]);
    if (m.lastThrower == 0) {
        // Flutter is tried when the ball has no spin. For types other than PITCH_KNCL its quality
        // is 0, so it adds nothing.
        if (s[0] || s[1] || s[2]) {
            BALL_SpinPush(v, s);
        } else if (flutter) {
            flutter_step(v, flutter);
        }
        FIX_scale(s, 63963);
    }
    v[1] += g;
}

// Flies a copy of the ball, flutter included, so the ball keeps its state. It ends at the goal
// distance from launchPos, at ground contact, or at 32767 ticks, which still fits the 16-bit tick
// fields. stop is in whole units, arrival in 16.16.
int32_t BALL_SimulateToPlate(const int32_t stop[3], int32_t arrival[3]) {
    const BallState& b = M().ball;
    int32_t p[3] = {b.pos16[0], b.pos16[1], b.pos16[2]};
    int32_t v[3] = {b.vel[0], b.vel[1], b.vel[2]};
    int32_t s[3] = {b.spin[0], b.spin[1], b.spin[2]};
    BallFlutter f = b.flutter;
    const int32_t goal = ground_distance(b.launchPos, stop);
    int32_t ticks = 0;
    for (;;) {
        ++ticks;
        const int32_t flags = BALL_Integrate(p, v, s, 0, 0, nullptr);
        BALL_StepVelocity(v, s, &f, 2);
        const int32_t at[3] = {whole(p[0]), whole(p[1]), whole(p[2])};
        if (flags || ground_distance(b.launchPos, at) >= goal || ticks >= 32767) break;
    }
    for (int i = 0; i < 3; ++i) arrival[i] = p[i];
    return ticks;
}

void BALL_LaunchPitch(const int32_t release[3], int32_t target[3]) {
    MatchState& m = M();
    BallState& b = m.ball;
    BALL_PlaceAt(release, 0);
    // A pitch is nobody's throw: it spins and breaks even when the last throw was caught
    // before it came down (a caught throw keeps its thrower).
    m.lastThrower = 0;
    int32_t stop[3];
    // The tick count ends short of the target: a release x of -672 moves the stop 127 units back
    // toward the pitcher.
    for (int i = 0; i < 3; ++i) stop[i] = target[i] - whole(release[i] * 12356 + 0x8000);
    // Must follow BALL_PlaceAt, which clears the spin, and come before the simulations, which need
    // it.
    BALL_SetPitchSpin(m.pitchType);
    const int32_t s = m.pitchVelocity * BALL_PitchSpeedFactor();
    const int32_t distance = ground_distance(release, target);
    aim_velocity(release, target, distance, s, b.vel);
    // The trial starts 1600 units higher so that the ground does not end it before the plate; the
    // same height is taken off the arrival below.
    const int32_t raised[3] = {release[0], release[1] + kRaised, release[2]};
    set_position(raised);
    int32_t arrival[3];
    BALL_SimulateToPlate(target, arrival);
    int32_t aim[3];
    // Aims off the target by as much as the trial missed, the other way: a target height of 40
    // reached at 25 is aimed at 55. The caller's target is overwritten with this aim.
    for (int i = 0; i < 3; ++i) aim[i] = 2 * target[i] - (whole(arrival[i]) - (i == 1 ? kRaised : 0));
    for (int i = 0; i < 3; ++i) target[i] = aim[i];
    aim_velocity(release, aim, distance, s, b.vel);
    set_position(release);
    b.arrivalTicks = b.flightTicks = static_cast<int16_t>(BALL_SimulateToPlate(stop, arrival));
    b.outOfPlay = 0;
    b.moving = 1;
    b.ticksSinceLaunch = 0;
    b.speed = s;
    b.live = 1;
    m.pitchInFlight = 1;
    BALL_StartFlightMarks(0);
    b.kind = 2;
    m.boxTiming = kBoxTimingIdle;
    m.holder = 0;
}

// The game flow aims at a box across the plate: its middle in plate co-ordinates (across,
// height) is the field point on the plate's front line.
void BALL_LaunchPitch(const int32_t from[3], const int32_t boxLow[3], const int32_t boxHigh[3]) {
    const int32_t across = (boxLow[0] + boxHigh[0]) / 2, height = (boxLow[1] + boxHigh[1]) / 2;
    const int32_t xz = whole(FIX_mul(fixed(across), kDiagonal) + 0x8000);
    int32_t target[3] = {xz, height, xz};
    BALL_LaunchPitch(from, target);
}

int32_t BALL_PlateCrossing(int32_t point[3]) {
    const BallState& b = M().ball;
    const int32_t num = -(FIX_mul(fixed(b.pos[0]), kDiagonal) - FIX_mul(fixed(b.pos[2]), kDiagonal));
    int32_t den = FIX_mul(b.vel[0], kDiagonal) - FIX_mul(b.vel[2], kDiagonal);
    // Whole ticks until w reaches 0, cut toward zero: 100 units away and closing at 12 a tick
    // gives 8. Past the plate t turns negative and the point is traced back.
    int64_t t = den == 0 ? 1 : static_cast<int64_t>(num) / den;
    // A path nearly parallel to the plate crosses it far away; keep the products in range.
    if (t > 32767) t = 32767;
    if (t < -32767) t = -32767;
    for (int i = 0; i < 3; ++i) point[i] = b.pos[i] + static_cast<int32_t>((b.vel[i] * t + 0x8000) >> 16);
    point[1] += static_cast<int32_t>((BALL_GRAVITY * t * t / 2 + 0x8000) >> 16);
    return static_cast<int32_t>(t);
}

void BALL_StepPitchControl() {
    MatchState& m = M();
    PITCH_CountMeterTick();
    // Redrawn on each call until the ball is live, so the last draw before the launch holds for
    // the pitch, and the pushes of the previous one are cleared.
    if (!m.ball.live) {
        prepare_steering();
        return;
    }
    test_hit_by_pitch();
    if (const PlayerActor* pitcher = MATCH_Actor(m, m.pitcher)) steer_pitch(pitcher);
}

void BALL_ChartContact() {
    const MatchState& m = M();
    int32_t u, w;
    plate_coordinates(m.ball.pos, &u, &w);
    const int32_t h = SETTINGS_block.option245 ? m.ball.pos[1] : m.ball.plateCross[1];
    CHART_SetPendingPitch(u, h, m.pitchType, 0, 1);
}

void BALL_StepPitch() {
    MatchState& m = M();
    BallState& b = m.ball;
    for (int i = 0; i < 3; ++i) b.prevPos[i] = b.pos[i];
    if (!b.live) {
        m.boxTiming = kBoxTimingIdle;
        return;
    }
    for (int32_t t = 0; t < m.frameTicks; ++t) step_flight();
    int32_t u, w;
    plate_coordinates(b.pos, &u, &w);
    BALL_PlateCrossing(b.plateCross);
    const int32_t h = SETTINGS_block.option245 ? b.pos[1] : b.plateCross[1];
    const int16_t* z = m.zoneWords;
    const bool deep = w >= z[5] && w <= z[4];
    if (deep) CHART_SetPendingPitch(u, h, m.pitchType, 0, 0);
    if (deep && u >= z[2] && u <= z[3] && h >= z[1] && h <= z[0]) {
        CHART_SetPendingPitch(u, h, m.pitchType, 0, 1);
        const bool inside = u >= z[2] + 4 && u <= z[3] - 4 && h >= z[1] + 4 && h <= z[0] - 4;
        // 1 means at least 4 units inside the zone's edges, 2 nearer to an edge. Once it is 1,
        // later ticks in the zone keep it.
        m.inZone = m.inZone == 1 || inside ? 1 : 2;
        m.pitchLocation = 10;
        BAT_ReactToPitch();
    } else if (std::abs(w) <= 15 && m.inZone == 0) {
        // Reached within 15 units of the plate while inZone is still 0, so a pitch that was in the
        // zone keeps its location 10.
        location_outside(u, h);
    }
    batter_timing(u, w, h);
}
