/*
 * Decides when a computer fielder dives, starts dives, leaps and wall climbs, and answers whether
 * a fielder can get to the ball. The decision weighs the fielder's distance and angle to the
 * point, the length of his dive and the ball's time of arrival, and yields a frame count or 0. The
 * moves share one set of bits in flags2, and a dive or leap is refused while any of them is set.
 * The dive length is cached for the last speed, so the cache must be reset when the dive animation
 * changes.
 */
#include "game/match/dive.h"

#include <initializer_list>

#include "game/broadcast/sfx.h"
#include "game/league/difficulty.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/catching.h"
#include "game/match/fielder.h"
#include "game/match/fixed16.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/runspeed.h"
#include "game/render/anim.h"
#include "tolm/cmn/maths.h"

namespace {

constexpr int32_t kMinDiveBallSpeed = 230686;
constexpr int32_t kNearPitcher = 2240;
constexpr int32_t kSquareWindow = 10922;  // +-30 degrees in 16-bit angles
constexpr int32_t kDiveSound = 109;
constexpr int32_t kLeapAnim = 64, kClimbAnim = 71;
constexpr int32_t kWallProbe = 400, kWallNear = 80;

MatchState& M() { return MATCH_state; }

// A one-entry cache. -1 marks it empty, a key that no non-negative speed shifted right by 8 can
// produce.
int32_t cachedKey = -1, cachedReach = 0;

bool in_move(const PlayerActor* a) { return (a->flags2 & ACTOR2_MOVE_MASK) != 0; }

// Clears the old move bits before setting the new ones, so an actor is in one move at a time.
void set_move(PlayerActor* a, uint32_t move) { a->flags2 = (a->flags2 & ~ACTOR2_MOVE_MASK) | move; }

int32_t whole(int32_t v) { return v >> 16; }

// The sample is 16.16 and the point is in whole units. The sign tells whether the point is still
// ahead of the ball along the line out from the origin: for a point at (30, 150) a sample at (0,
// 100) gives 5000, one at (0, 200) gives -10000.
int64_t dot_to_point(const int32_t s[3], const int32_t p[3]) {
    const int64_t x = whole(s[0]), z = whole(s[2]);
    return x * (p[0] - x) + z * (p[2] - z);
}

// He comes at the point from the side: within 30 degrees of square to the ball's line.
bool from_the_side(const PlayerActor* a, const int32_t point[3]) {
    const BallState& b = M().ball;
    const int32_t af = FIXED_atan2_16(a->pos[2] - point[2], a->pos[0] - point[0]);
    const int32_t ab = FIXED_atan2_16(b.pos[2] - point[2], b.pos[0] - point[0]);
    int32_t v = static_cast<int32_t>(static_cast<uint32_t>(af + 16384 - ab + 5461) & 0xFFFF);
    if (v > 32768) v = 65536 - v;
    return v <= kSquareWindow;
}

// Grows from 22 frames at 70 percent of the reach to 32 at 95 percent. With a reach of 200 and d =
// 165 it is 22 + 25 * 10 / 50 = 27. A reach below 4 would make the span 0, so it answers 22
// instead of dividing.
int32_t window_frames(int32_t d, int32_t reach) {
    const int64_t lo = int64_t{reach} * 7 / 10, span = int64_t{reach} / 4;
    return span > 0 ? static_cast<int32_t>(22 + (int64_t{d} - lo) * 10 / span) : 22;
}

// Looks through nine entries from the fielding team's first handle, or from 1 when none is set,
// and takes the first with a pad who is not the batter.
PlayerActor* controlled_fielder() {
    MatchState& m = M();
    for (uint32_t k = 0; k < 9; ++k) {
        PlayerActor* a = MATCH_Actor(m, (m.fieldingTeam ? m.fieldingTeam : 1) + k);
        if (a && a->pad != 0 && MATCH_ActorHandle(m, a) != m.batter) return a;
    }
    return nullptr;
}

}  // namespace

// A 16.16 playing rate that rises evenly from 0.9 at speed value 0 to 1.6 at speed value 255.
// Speed -1 asks for 1.25, the middle of that range. Equal end values would divide by zero, so they
// give 0.9.
int32_t FIELDER_DiveRate(int32_t speed) {
    if (speed == -1) return 81919;
    const int64_t s0 = RUNNER_SpeedValue(0), s255 = RUNNER_SpeedValue(255);
    if (s255 == s0) return 58982;
    return static_cast<int32_t>((speed - s0) * 45875 / (s255 - s0) + 58982);
}

void FIELDER_ResetDiveReach() { cachedKey = -1; }

int32_t FIELDER_DiveReach(int32_t speed) {
    // Speeds that agree above their low 8 bits share one entry, with the reach worked out for the
    // first of them.
    const int32_t key = speed >> 8;
    if (key == cachedKey) return cachedReach;
    int32_t x = 0, z = 0;
    ANIM_GetTravel(FIELDER_DIVE_ANIM, &x, &z);
    const int32_t origin[3] = {0, 0, 0}, at[3] = {x, 0, z};
    // A faster player covers more ground: a travel of 200 at a rate of 0.9 is a reach of about
    // 180.
    cachedReach = FIX_mul(PLAYER_GroundDistance(at, origin), FIELDER_DiveRate(speed));
    cachedKey = key;
    return cachedReach;
}

// Halving steps from sample 90 look for the one level with the point; an exact hit returns its
// index. Otherwise the time comes from the current position and velocity, so a point 300 units off
// at 3 units a tick gives 100. A point the ball has already passed gives a negative time.
int32_t BALL_TicksToPoint(const int32_t point[3]) {
    const BallState& b = M().ball;
    int32_t i = 90;
    int64_t v = dot_to_point(b.samples[i], point);
    if (v == 0) return i;
    for (int32_t step : {45, 22, 11, 5, 2, 1}) {
        i += v > 0 ? step : -step;
        i = i < 0 ? 0 : i > BALL_SAMPLES - 1 ? BALL_SAMPLES - 1 : i;
        v = dot_to_point(b.samples[i], point);
        if (v == 0) return i;
    }
    // The axis with the greater speed is used, so the divisor is 0 just when the ball is still on
    // both.
    const int axis =
        (b.vel[0] < 0 ? -int64_t{b.vel[0]} : b.vel[0]) >= (b.vel[2] < 0 ? -int64_t{b.vel[2]} : b.vel[2]) ? 0
                                                                                                         : 2;
    if (b.vel[axis] == 0) return i;
    return static_cast<int32_t>((int64_t{point[axis] - b.pos[axis]} << 16) / b.vel[axis]);
}

int32_t FIELDER_ShouldDive(PlayerActor* a, const int32_t point[3], int32_t d, int32_t ticks) {
    MatchState& m = M();
    const BallState& b = m.ball;
    if (DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_CPU_PLAY) == 0) return 0;
    // A fielder with a pad dives at his player's command, except when networkGame is 2.
    if (a->pad != 0 && m.networkGame != 2) return 0;
    if (b.speed < kMinDiveBallSpeed) return 0;
    const bool flyCatch = b.onTheFly && FIELDER_CatchableOnFly();
    if (!flyCatch) {
        // A ball that cannot be caught on the fly is dived for just by fielders within 2240 of the
        // pitcher's spot.
        const FieldPoint& p = m.fieldSpot[1];
        const int32_t spot[3] = {p.x, p.y, p.z};
        if (PLAYER_GroundDistance(a->pos, spot) > kNearPitcher) return 0;
    }
    if (d <= 0) d = PLAYER_GroundDistance(a->pos, point);
    if (!from_the_side(a, point)) return 0;
    const int32_t s0 = RUNNER_SpeedValue(0);
    const int32_t reach = FIELDER_DiveReach(a->speed > s0 ? a->speed : s0);
    // Too near needs no dive and too far would fall short: a reach of 200 allows 140..190. These
    // bounds also keep window_frames within 22..32.
    if (int64_t{d} * 100 < int64_t{reach} * 70 || int64_t{d} * 100 > int64_t{reach} * 95) return 0;
    const int32_t run = PLAYER_TicksForDistance(a, d);
    const int32_t frames = window_frames(d, reach);
    const int32_t ballTicks = ticks > 0 ? ticks : flyCatch ? b.landingTicks : BALL_TicksToPoint(point);
    // He dives when running would not beat the ball and the ball still leaves time for the dive,
    // give or take 2 frames. With 27 frames and the ball 30 ticks away, a run of 34 answers 27 and
    // a run of 25 answers 0.
    return run >= ballTicks && ballTicks >= frames - 2 ? frames : 0;
}

void FIELDER_DiveHint() {
    MatchState& m = M();
    PlayerActor* a = controlled_fielder();
    if (a == nullptr) return;
    const BallState& b = m.ball;
    const int32_t* point = b.landingPoint;
    const int32_t d = PLAYER_GroundDistance(a->pos, point);
    // He is already under a ball that is still high, so no hint is needed.
    if (d < 96 && b.pos[1] > 96) return;
    if (!from_the_side(a, point)) return;
    const int32_t s0 = RUNNER_SpeedValue(0);
    const int64_t reach = FIELDER_DiveReach(a->speed > s0 ? a->speed : s0);
    // Reaches much further out than the computer's own limit of 95 percent: a reach of 200 gives
    // the hint from 140 to 389.
    if (int64_t{d} * 10000 < reach * 7000 || int64_t{d} * 10000 > reach * 19475) return;
    FIELDER_DiveHintFlag() = 1;
}

// A straight dive keeps the fielder's present heading; otherwise he turns towards where the ball
// is predicted to be 22 ticks on, the shortest count window_frames gives within its range.
void FIELDER_StartDive(PlayerActor* a, int32_t straight) {
    if (in_move(a)) return;
    const int32_t s0 = RUNNER_SpeedValue(0);
    const int32_t speed = a->speed > s0 ? a->speed : s0;
    int32_t heading = a->figure.heading;
    if (!straight) {
        int32_t ahead[3];
        BALL_GetPredictedPoint(22, ahead);
        heading = ROUTE_Heading(a->pos, ahead);
    }
    ROUTE_Stop(a);
    set_move(a, ACTOR2_DIVE);
    ANIM_PlayScaled(&a->figure, FIELDER_DIVE_ANIM, heading, 0, FIELDER_DiveRate(speed));
    a->action = FIELDER_ACTION_DIVE;
    SFX_Command(kDiveSound, speed);
}

void FIELDER_StartLeap(PlayerActor* a) {
    if (in_move(a)) return;
    ROUTE_Stop(a);
    set_move(a, ACTOR2_LEAP);
    a->action = FIELDER_ACTION_LEAP;
    a->catchFrom = 13;
    a->catchTo = 15;
    ANIM_Play(&a->figure, kLeapAnim, a->figure.heading, 0);
}

// The wall climb is tried first. Failing that, a fielder who has finished his route leaps and one
// still running dives, straight ahead unless the skill setting is 0.
void FIELDER_JumpOrDive(PlayerActor* a) {
    if (FIELDER_WallCheck(a)) return;
    if (ROUTE_Done(a))
        FIELDER_StartLeap(a);
    else
        FIELDER_StartDive(a, DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_SKILL) != 0);
}

int FIELDER_WallCheck(PlayerActor* a) {
    // Headings have 1024 steps and the sine takes 65536, hence 64. Heading 256 becomes 16384, a
    // right angle, and puts the probe 400 units along -x.
    const int32_t angle = a->figure.heading * 64;
    const int32_t probe[3] = {a->pos[0] - FIX_mul(kWallProbe, FIXED_sin16(angle)), a->pos[1],
                              a->pos[2] + FIX_mul(kWallProbe, FIXED_cos16(angle))};
    BallContact c{};
    if (BALL_TraceStadium(a->pos, probe, &c) == 0) return 0;
    const int64_t dx = c.point[0] - probe[0], dz = c.point[2] - probe[2];
    // A contact within 80 of the probe's far end means that the wall is still about 320 or more
    // away, too far to climb.
    if (dx * dx + dz * dz < int64_t{kWallNear} * kWallNear) return 0;
    FIELDER_SpecialAnim(a, 3);
    return 1;
}

int32_t FIELDER_SpecialAnim(PlayerActor* a, int32_t kind) {
    if (kind == 3) {
        ROUTE_Stop(a);
        set_move(a, ACTOR2_CLIMB);
        a->catchFrom = 29;
        a->catchTo = 46;
        a->action = FIELDER_ACTION_CLIMB;
        ANIM_Play(&a->figure, kClimbAnim, a->figure.heading, 0);
        return kClimbAnim;
    }
    // Nothing is played here: the action is set and the animation number returned. The catcher
    // gets 112, the others 60 or 112 by a random bit.
    if (kind == 15) {
        a->action = FIELDER_ACTION_ON_GROUND;
        const bool catcher = MATCH_ActorHandle(M(), a) == M().catcher;
        if (catcher) return 112;
        return (MATCH_Rand15() & 1) ? 60 : 112;
    }
    return -1;
}

PlayerActor* FIELDER_BallInReach() {
    const BallState& b = M().ball;
    if (!b.highBall || b.pos[1] < 128) return nullptr;
    PlayerActor* a = controlled_fielder();
    if (a == nullptr) return nullptr;
    int32_t p[3];
    BALL_GetPredictedPoint(2, p);
    // The predicted height is taken without its sign and must lie in 128..384.
    const int32_t y = p[1] < 0 ? -p[1] : p[1];
    if (y < 128 || y > 384) return nullptr;
    const int64_t dx = p[0] - a->pos[0], dz = p[2] - a->pos[2];
    // 36865 is 192 squared plus 1, so a distance of exactly 192 still counts.
    return dx * dx + dz * dz < 36865 ? a : nullptr;
}

void FIELDER_CheckCatchable() {
    MatchState& m = M();
    PlayerActor* a = MATCH_Actor(m, m.chaser);
    // Cleared before the null test, so without a chaser the flag reads 0.
    FIELDER_ReachFlag() = 0;
    if (a == nullptr) return;
    // The chaser has to run only the part beyond his own reach; zero or less means he is there
    // already.
    const int32_t d = PLAYER_GroundDistance(a->pos, m.ball.landingPoint) - FIELDER_Reach(a);
    if (d <= 0 || PLAYER_TicksForDistance(a, d) <= m.ball.arrivalTicks) FIELDER_ReachFlag() = 1;
}
