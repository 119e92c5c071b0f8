// Interpolation helpers of batting and fielding, all 16.16.
#include "game/match/bat.h"
#include "game/match/fixed16.h"

namespace {

constexpr int32_t kOne = 65536;
constexpr int64_t kHalving = 32768;

// Limiting in 64 bits before narrowing keeps a large quotient from wrapping into the valid range.
int32_t clamp01(int64_t v) { return static_cast<int32_t>(v < 0 ? 0 : v > kOne ? kOne : v); }

}  // namespace

int32_t MATCH_LerpFixed(int32_t t, int32_t a, int32_t b) { return a + FIX_mul(clamp01(t), b - a); }

int32_t MATCH_FractionFixed(int32_t x, int32_t a, int32_t b) {
    if (a == b) return clamp01(b);
    int64_t d = static_cast<int64_t>(x) - a, w = static_cast<int64_t>(b) - a;
    // Halving both distances keeps their ratio, and the product with kOne stays below 2^31. With a
    // = 0, b = 10 and x = 5 no halving is needed: 5 * 65536 / 10 gives 32768, one half.
    while (d >= kHalving || d <= -kHalving) {
        d >>= 1;
        w >>= 1;
    }
    // A span halved away next to a large distance: the point lies far beyond one end.
    if (w == 0) return (d > 0) == (b > a) ? kOne : 0;
    return clamp01(d * kOne / w);
}

int32_t MATCH_InterpSigned(int32_t t, int32_t a, int32_t b, int32_t mid) {
    if (a > b) {
        const int32_t swap = a;
        a = b;
        b = swap;
        // Swapping the ends and negating t together keeps t = 1 at the caller's b.
        t = -t;
    }
    if (t > 0) return mid + FIX_mul(t, b - mid);
    if (t < 0) return mid + FIX_mul(-t, a - mid);
    return mid;
}

int32_t MATCH_PositionInRange(int32_t x, int32_t a, int32_t b, int32_t mid) {
    if (x == mid) return 0;
    // The bound on x's side of mid sets the scale: with a = -24, b = 24 and mid = 16, x = 20 gives
    // 0.5 and x = -4 gives -0.5.
    const int32_t bound = x > mid ? (a > b ? a : b) : (a < b ? a : b);
    if (bound == mid) return 0;
    const int64_t num = x > mid ? static_cast<int64_t>(x) - mid : static_cast<int64_t>(mid) - x;
    return static_cast<int32_t>((num << 16) / (static_cast<int64_t>(bound) - mid));
}
