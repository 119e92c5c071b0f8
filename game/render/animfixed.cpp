/*
 * Computes sine, cosine, arctangent and 2D length with integers on a circle of 1024 units. The
 * tables are filled once, on first use, and hold a quarter of the sine wave and an eighth of the
 * arctangent, so angles are folded into that part and signs put back afterwards. The length is
 * found through the angle: atan2_10 gives it and sin10 or cos10 turns it into a divisor.
 */
#include "game/render/animfixed.h"

#include <cmath>
#include <cstdlib>

namespace animfx {
namespace {

struct Tables {
    int32_t sine[257];
    uint8_t atan[257];
    Tables()
    {
        const double pi = 3.14159265358979323846;
        for (int i = 0; i <= 256; ++i) {
            sine[i] = static_cast<int32_t>(std::lround(65536.0 * std::sin(i * pi / 512.0)));
            atan[i] = static_cast<uint8_t>(std::lround(std::atan(i / 256.0) * 512.0 / pi));
        }
        sine[0] = 0;
        sine[256] = 65536;
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

}  // namespace

int32_t sin10(int32_t a)
{
    const int32_t* T = tables().sine;
    const uint32_t u = static_cast<uint32_t>(a);
    const int i = static_cast<int>(u & 255u);
    switch ((u >> 8) & 3u) {
    case 0: return T[i];
    case 1: return T[256 - i];
    case 2: return -T[i];
    default: return -T[256 - i];
    }
}

int32_t cos10(int32_t a) { return sin10(static_cast<int32_t>(static_cast<uint32_t>(a) + 256u)); }

int32_t atan2_10(int32_t y, int32_t x)
{
    int32_t base = 0;
    bool n = false;
    if (x < 0) {
        x = -x;
        n = true;
        base = 512;
    }
    if (y < 0) {
        y = -y;
        n = !n;
        base = -base;
    }
    if (y > x) {
        const int32_t t = x;
        x = y;
        y = t;
        base += n ? -256 : 256;
        n = !n;
    }
    int32_t t;
    // Equal legs, 0 and 0 included, are answered here, so a zero x is not divided by.
    if (x == y) {
        t = 128;
    } else {
        const int64_t r = (static_cast<int64_t>(y) * 256 + x / 2) / x;
        t = tables().atan[r];
    }
    return n ? base - t : base + t;
}

int32_t length2(int32_t x, int32_t y)
{
    int32_t a = std::abs(atan2_10(y, x));
    if (a > 256) a = 512 - a;
    const int64_t ax = std::abs(x);
    const int64_t ay = std::abs(y);
    // The larger of sine and cosine keeps the divisor well away from zero. For x 3 and y 4 the
    // angle is 151, half its sine is 26199, and 131072 / 26199 gives 5.
    if (a > 128) return static_cast<int32_t>((ay * 32768) / (sin10(a) / 2));
    return static_cast<int32_t>((ax * 32768) / (cos10(a) / 2));
}

}  // namespace animfx
