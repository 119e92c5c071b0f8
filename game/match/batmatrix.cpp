// The bat's rotation matrix.
#include "game/match/batmatrix.h"

#include <cmath>

void BAT_RadiansToMatrix(float* m, float a, float b, float c, int keep) {
    const float sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
    const float sc = std::sin(c), cc = std::cos(c);
    // Negating one row turns the rotation into a mirror image, with determinant -1 instead of 1.
    // With keep set, three zero angles give the identity.
    const float first = keep ? 1.0f : -1.0f;
    m[0] = first * (cc * ca + sc * sb * sa);
    m[1] = first * (cc * sa - sc * sb * ca);
    m[2] = first * (sc * cb);
    m[3] = -cb * sa;
    m[4] = cb * ca;
    m[5] = sb;
    m[6] = cc * sb * sa - sc * ca;
    m[7] = -sc * sa - cc * sb * ca;
    m[8] = cc * cb;
}

void BAT_AnglesToMatrix(float* m, int32_t a, int32_t b, int32_t c, int keep) {
    // A quarter turn, 2048 units, comes out as about 1.5708 radians.
    constexpr float unit = 0.000766990f;  // 2 pi / 8192
    BAT_RadiansToMatrix(m, static_cast<float>(a) * unit, static_cast<float>(b) * unit,
                        static_cast<float>(c) * unit, keep);
}
