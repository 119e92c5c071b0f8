// How long a thrown ball takes over a ground distance: the air, the bounces and the roll, as
// the fielding and running estimates read it without stepping the ball.
#include <cstdint>

#include "game/match/ball.h"
#include "game/match/ballground.h"
#include "game/match/fixed16.h"

namespace {

constexpr int32_t kStillSpeed = 13107;  // 0.2 a tick: the ball no longer bounces or rolls
constexpr int32_t kMaxRoll = 1000;
constexpr int32_t kMaxBounces = 64;  // a ground that returns all its speed must still end

int32_t ticks_over(int64_t r, int32_t vh) { return vh > 0 ? static_cast<int32_t>(r / vh) : kMaxRoll; }

}  // namespace

int32_t BALL_RollTicks(int32_t r, int32_t vh, int32_t k2) {
    int64_t covered = 0;
    int32_t v = vh, n = 0;
    while (covered < r && n < kMaxRoll) {
        if (v < kStillSpeed) break;
        covered += v;
        v = FIX_mul(v, k2);
        ++n;
    }
    return n;
}

int32_t BALL_FlightTicks(int32_t d, int32_t vh, int32_t vv, int32_t h) {
    const int64_t g = BALL_GRAVITY;  // negative, 16.16 per tick squared
    const int64_t disc = static_cast<int64_t>(vv) * vv - 2 * g * (static_cast<int64_t>(h) << 16);
    const int64_t root = disc > 0 ? static_cast<int64_t>(FIX_isqrt64(static_cast<uint64_t>(disc))) : 0;
    const int32_t t = static_cast<int32_t>((vv + root) / -g);
    int64_t r = static_cast<int64_t>(d) - static_cast<int64_t>(t) * vh;
    if (r <= 0) return ticks_over(d, vh);

    const int32_t k0 = BALL_Ground[BALL_GROUND_RESTITUTION], k1 = BALL_Ground[BALL_GROUND_RETENTION];
    int32_t T = t;
    int32_t vi = static_cast<int32_t>(-(vv + g * t));
    for (int bounce = 0; vi >= kStillSpeed && bounce < kMaxBounces; ++bounce) {
        vi = FIX_mul(vi, k0 + k1 - 65536);
        vh = FIX_mul(vh, k1);
        const int32_t tb = static_cast<int32_t>(2 * static_cast<int64_t>(vi) / -g);
        if (static_cast<int64_t>(tb) * vh >= r) return T + ticks_over(r, vh);
        r -= static_cast<int64_t>(tb) * vh;
        T += tb;
    }
    const int32_t left = r > INT32_MAX ? INT32_MAX : static_cast<int32_t>(r);
    return T + BALL_RollTicks(left, vh, BALL_Ground[BALL_GROUND_ROLL]);
}
