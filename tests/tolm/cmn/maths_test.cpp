/*
 * Checks lookup tables, fixed-point and float maths, 64-bit helpers and byte-order access, against
 * the standard library's maths or values worked out by hand. In the fixed-point tests 65536 stands
 * for 1.0, and a full turn is 1024 or, in the functions with 16 in their name, 65536; the float
 * functions take angles in turns. Exact comparison is used where a rule settles the result, and a
 * tolerance where the method is approximate. Several tests also pin what happens on wrapping, on
 * zero input and when output and input are the same array.
 */
#include "tolm/cmn/maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

long double pi() { return std::acos(-1.0L); }
// Rounds halves up for either sign, so -1.5 gives -1; a bare cast would cut towards zero.
int64_t nearest(long double v) { return static_cast<int64_t>(std::floor(v + 0.5L)); }

TEST(MathsTables, EntriesFollowTheirRules) {
    // There are 257 entries because both ends are needed: index 256 is the quarter turn for the
    // sine and the ratio 1 for the arctangents.
    for (int i = 0; i <= 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(FIXED_sintable[i], nearest(65536 * std::sin(i * pi() / 512)));
        EXPECT_EQ(FIXED_atantable[i], nearest(std::atan(i / 256.0L) * 512 / pi()));
        EXPECT_EQ(FIXED_atan16table[i], nearest(std::atan(i / 256.0L) * 32768 / pi()));
    }
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(FIXED_sqrttable[i], static_cast<int>(std::floor(16 * std::sqrt(i + 1.0L))));
    // The rule would give 16 x 16 = 256 here, so the last entry is held at 255 and the loop above
    // leaves it out.
    EXPECT_EQ(FIXED_sqrttable[255], 255);
    EXPECT_EQ(FIXED_sintable[256], 65536);
    EXPECT_EQ(FIXED_atantable[256], 128);
    EXPECT_EQ(FIXED_atan16table[256], 8192u);
}

TEST(MathsFixed, SineAndCosineOfTenBitAngles) {
    struct Case {
        int32_t a, sine, cosine;
    };
    // 256 is a quarter turn. Angles wrap in both directions, so 1280 acts as 256 and -256 as 768.
    // An eighth of a turn is 0.70711 x 65536, or 46341.
    const Case cases[] = {
        {0, 0, 65536},     {256, 65536, 0},        {512, 0, -65536},    {768, -65536, 0},
        {-256, -65536, 0}, {1024 + 256, 65536, 0}, {128, 46341, 46341}, {-128, -46341, 46341},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(FIXED_sin(c.a), c.sine);
        EXPECT_EQ(FIXED_cos(c.a), c.cosine);
        int32_t s = 1, k = 1;
        FIXED_sincos(c.a, &s, &k);
        EXPECT_EQ(s, c.sine);
        EXPECT_EQ(k, c.cosine);
    }
    // Cosine is the sine a quarter turn further on, checked over two turns each way.
    for (int32_t a = -2048; a < 2048; ++a) ASSERT_EQ(FIXED_cos(a), FIXED_sin(a + 256)) << a;
}

TEST(MathsFixed, SixteenBitSineInterpolatesFromTheTenBitAngleBelow) {
    // Whole 10-bit steps are the table itself; negative angles take a & 63 as the
    // fraction above a >> 6.
    for (int32_t a = -65536; a <= 65536; a += 64) {
        ASSERT_EQ(FIXED_sin16(a), FIXED_sin(a >> 6)) << a;
        ASSERT_EQ(FIXED_cos16(a), FIXED_cos(a >> 6)) << a;
    }
    // -1 splits into -1 >> 6 = -1 and fraction 63, so the result starts a whole table step below
    // zero and climbs back most of it. The factors are the other function's value >> 2: 65535
    // gives 16383 and -402 gives -101. The shift rounds down, so -2.44 becomes -3 and the cosine
    // passes 65536.
    EXPECT_EQ(FIXED_sin16(-1), -7);     // -402 + ((16383 x 50667) >> 21)
    EXPECT_EQ(FIXED_cos16(-1), 65538);  // 65535 - ((-101 x 50667) >> 21): the step overshoots
    // Steps of 7 reach all 64 fractions, and the range runs past a full turn on both sides. The
    // tolerance has to leave room for the overshoot above.
    for (int32_t a = -70000; a < 70000; a += 7) {
        const long double r = a * 2 * pi() / 65536;
        int32_t s, c;
        FIXED_sincos16(a, &s, &c);
        ASSERT_NEAR(s, 65536 * std::sin(r), 3.0) << a;
        ASSERT_NEAR(c, 65536 * std::cos(r), 3.0) << a;
        ASSERT_EQ(s, FIXED_sin16(a));
        ASSERT_EQ(c, FIXED_cos16(a));
    }
}

TEST(MathsFixed, ArctangentEdgeCases) {
    struct Case {
        int32_t y, x, a10, a16;
    };
    // Equal arguments give an eighth of a turn, and so does 0, 0. For 2, 1 the ratio is turned
    // over and taken from a quarter turn: 256 - 76 = 180 and 16384 - 4836 = 11548.
    const Case cases[] = {
        {1, 1, 128, 8192},    {0, -5, 512, 32768}, {-1, -1, -384, -24576}, {0, 0, 128, 8192},
        {-3, 3, -128, -8192}, {0, 7, 0, 0},        {7, 0, 256, 16384},     {-7, 0, -256, -16384},
        {5, -5, 384, 24576},  {2, 1, 180, 11548},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "," << c.x);
        EXPECT_EQ(FIXED_atan2(c.y, c.x), c.a10);
        EXPECT_EQ(FIXED_atan2_16(c.y, c.x), c.a16);
    }
}

TEST(MathsFixed, ArctangentsFollowTheTrueAngle) {
    // Includes both ends of the int32 range and both sides of 2^23, where a value times 256 stops
    // fitting in a signed 32-bit number.
    const int32_t values[] = {
        -2147483647 - 1, -100000000, -9000000, -65536,   -1000,     -37, -3, -1, 0, 1, 2, 5, 99, 1234,
        65535,           8388607,    8388608,  50000000, 2147483647};
    for (int32_t y : values) {
        for (int32_t x : values) {
            // The origin has no true angle to compare with; its fixed answer is checked in the
            // edge cases.
            if (x == 0 && y == 0) continue;
            SCOPED_TRACE(testing::Message() << y << "," << x);
            const long double turns =
                std::atan2(static_cast<long double>(y), static_cast<long double>(x)) / (2 * pi());
            long double e10 = FIXED_atan2(y, x) - turns * 1024;
            long double e16 = FIXED_atan2_16(y, x) - turns * 65536;
            // Half turns come out as +512 or -512 depending on the signs.
            if (std::fabs(std::fabs(e10) - 1024) < 2) e10 = std::fabs(e10) - 1024;
            // Folds a difference of one whole turn back to about zero, as +32768 and -32768 are
            // the same direction.
            if (std::fabs(std::fabs(e16) - 65536) < 8) e16 = std::fabs(e16) - 65536;
            EXPECT_LE(std::fabs(e10), 1.0L);
            EXPECT_LE(std::fabs(e16), 2.0L);
        }
    }
}

TEST(MathsFixed, SquareRoot) {
    EXPECT_EQ(FIXED_sqrt(0), 0u);
    EXPECT_EQ(FIXED_sqrt(255), 15u);
    EXPECT_EQ(FIXED_sqrt(65536), 256u);
    // 65536 squared is 2^32, just out of range, so the largest input still has the root 65535.
    EXPECT_EQ(FIXED_sqrt(0xFFFFFFFFu), 65535u);
    EXPECT_EQ(FIXED_sqrt(0xFFFFFFu), 4095u);
    EXPECT_EQ(FIXED_sqrt(1u << 24), 4096u);
    for (uint32_t v = 1; v < 256; ++v) ASSERT_EQ(FIXED_sqrt(v), static_cast<uint32_t>(std::sqrt(v))) << v;
    // One refinement step: never above the true root, at most one below.
    for (uint32_t v = 256; v < 65536; ++v) {
        const uint32_t r = static_cast<uint32_t>(std::sqrt(static_cast<double>(v)));
        const uint32_t got = FIXED_sqrt(v);
        ASSERT_LE(got, r) << v;
        ASSERT_GE(got + 1, r) << v;
    }
    // From 65536 on the bisection gives the exact floor.
    for (uint64_t v = 65536; v <= 0xFFFFFFFFu; v = v * 10001 / 10000 + 1) {
        const uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<long double>(v)));
        // Roots go wrong most easily next to squares, so each v also brings its nearest ones. For
        // r = 256 these are 65536, 65535 and 66048; the second is below this range and is skipped.
        for (uint64_t w : {v, r * r, r * r - 1, (r + 1) * (r + 1) - 1}) {
            if (w < 65536 || w > 0xFFFFFFFFu) continue;
            const uint64_t e = static_cast<uint64_t>(std::sqrt(static_cast<long double>(w)));
            ASSERT_EQ(FIXED_sqrt(static_cast<uint32_t>(w)), e) << w;
        }
    }
}

TEST(MathsFixed, Division) {
    struct Case {
        int32_t a, b, div;
    };
    // The quotient is a x 65536 / b, cut towards zero, so -1 / 3 gives -21845. When it is too
    // large the low 32 bits remain: 0x7FFFFFFF0000 leaves 0xFFFF0000, which is -65536.
    const Case cases[] = {
        {-65536, 131072, -32768},
        {196608, 131072, 98304},
        {1, 3, 21845},
        {-1, 3, -21845},
        {65536, -4, -1073741824},
        {7 << 16, 7 << 16, 65536},
        {0x7FFFFFFF, 1, -65536},  // quotient too large:
                                  // wraps to 32 bits
        {-2147483647 - 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "/" << c.b);
        EXPECT_EQ(FIXED_div(c.a, c.b), c.div);
    }
    EXPECT_EQ(FIXED_divquick(-65536, 131072), -32768);
    EXPECT_EQ(FIXED_divquick(1, 3), 21845);
    EXPECT_EQ(FIXED_divquick(-1, 3), -21845);
    EXPECT_EQ(FIXED_divquick(100 << 16, 10 << 16), 10 << 16);
}

TEST(MathsFixed, Lengths) {
    EXPECT_EQ(FIXED_length2(3, 4), 5);
    EXPECT_EQ(FIXED_length2(-3, -4), 5);
    EXPECT_EQ(FIXED_length2(0, 0), 0);
    EXPECT_EQ(FIXED_length2(100, 0), 100);
    EXPECT_EQ(FIXED_length2(0, -100), 100);
    EXPECT_EQ(FIXED_length2(65535, 0), 65535);
    for (int32_t x = -65535; x < 65536; x += 997) {
        for (int32_t y = -65535; y < 65536; y += 1231) {
            const double h = std::hypot(x, y);
            // The 1 allows for rounding on short vectors, and the 0.7 percent for the
            // approximation on long ones.
            ASSERT_NEAR(FIXED_length2(x, y), h, 1 + h * 0.007) << x << "," << y;
        }
    }
    const int32_t v[3] = {2, 3, 6};
    // Compared with the nested calls and not with the true length 7, because each approximate step
    // may add its own error.
    EXPECT_EQ(FIXED_length3(v), FIXED_length2(FIXED_length2(2, 3), 6));
    const int32_t a[3] = {12, 13, 16}, b[3] = {10, 10, 10};
    // The difference of a and b is 2, 3, 6, the same vector as v.
    EXPECT_EQ(FIXED_distance3(a, b), FIXED_length3(v));
}

TEST(MathsFixed, Normalize) {
    int32_t out[3] = {9, 9, 9};
    const int32_t zero[3] = {0, 0, 0};
    // A zero vector has no direction, and the answer is the unit x axis, not zeros.
    FIXED_normalize(zero, out);
    EXPECT_EQ(out[0], 65536);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0);

    const int32_t axis[3] = {0, -0x20000, 0};
    FIXED_normalize(axis, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], -65536);
    EXPECT_EQ(out[2], 0);

    // In place, as the physics code calls it.
    int32_t v[3] = {0x20000, -0x20000, 0x20000};
    // Each component is about 65536 / 1.732 = 37837, and 300 allows for the approximate length.
    // Output and input are the same array, so no input may be lost before it has been used.
    FIXED_normalize(v, v);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::abs(v[i]), 65536 / std::sqrt(3.0), 300) << i;
    EXPECT_GT(v[0], 0);
    EXPECT_LT(v[1], 0);
}

TEST(MathsFixed, VectorArithmetic) {
    const int32_t ones[3] = {1, 1, 1}, neg[3] = {-1, -3, 3};
    int32_t out[3];
    FIXED_vecscale(ones, 32768, out);  // halves round up
    EXPECT_EQ(out[0], 1);
    // Matches adding 32768 before a shift by 16: -3 x 32768 + 32768 is -65536, which gives -1.
    FIXED_vecscale(neg, 32768, out);
    EXPECT_EQ(out[0], 0);   // -0.5
    EXPECT_EQ(out[1], -1);  // -1.5
    EXPECT_EQ(out[2], 2);   // 1.5
    const int32_t big[3] = {0x40000000, 3 << 16, -(5 << 16)};
    FIXED_vecscale(big, 4 << 16, out);
    EXPECT_EQ(out[0], 0);  // 2^32 wraps
    EXPECT_EQ(out[1], 12 << 16);
    EXPECT_EQ(out[2], -(20 << 16));
    const int32_t max[3] = {2147483647, 5, -2147483647 - 1};
    // Sums and differences wrap at 32 bits in the same way: the largest value plus 1 gives the
    // smallest, and below the smallest minus 1 gives the largest.
    FIXED_vecadd(max, ones, out);
    EXPECT_EQ(out[0], -2147483647 - 1);
    EXPECT_EQ(out[1], 6);
    FIXED_vecsub(max, ones, out);
    EXPECT_EQ(out[2], 2147483647);
}

TEST(MathsFloat, AnglesInTurns) {
    EXPECT_NEAR(FLOAT_sin(0.25f), 1.0f, 1e-6f);
    EXPECT_NEAR(FLOAT_cos(0.5f), -1.0f, 1e-6f);
    EXPECT_NEAR(FLOAT_tan(0.125f), 1.0f, 1e-5f);
    // Arguments are y, then x, and the result is signed, so the third quadrant comes out as -0.375
    // and not 0.625.
    EXPECT_FLOAT_EQ(FLOAT_atan2(1.0f, 0.0f), 0.25f);
    EXPECT_FLOAT_EQ(FLOAT_atan2(0.0f, -1.0f), 0.5f);
    EXPECT_FLOAT_EQ(FLOAT_atan2(-1.0f, -1.0f), -0.375f);
    EXPECT_EQ(FLOAT_sqrt(2.25f), 1.5f);
    const float angle = 0.1f;
    float s, c;
    FLOAT_sincos(&angle, &s, &c);
    EXPECT_EQ(s, FLOAT_sin(angle));
    EXPECT_EQ(c, FLOAT_cos(angle));
    // The turn factor is the tuned one, not the nearest float to 2 pi.
    EXPECT_EQ(FLOAT_sin(0.1f), std::sin(0.1f * 6.2831845f));
    EXPECT_NE(6.2831845f, static_cast<float>(2 * pi()));
}

TEST(Maths64, ProductsQuotientsAndShifts) {
    EXPECT_EQ(MATH_umul64(0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFE00000001ull);
    EXPECT_EQ(MATH_mul64(-2147483647 - 1, -2147483647 - 1), 0x4000000000000000ll);
    EXPECT_EQ(MATH_mul64(-3, 7), -21);
    // The quotient must fit in 32 bits, which holds while the high half is below the divisor. Here
    // 0x7FFFFFFF is just below 0x80000000.
    EXPECT_EQ(MATH_udiv64(0x7FFFFFFF00000000ull, 0x80000000u), 0xFFFFFFFEu);
    EXPECT_EQ(MATH_udiv64(1ull << 30 << 30, 1u << 30), 1u << 30);
    EXPECT_EQ(MATH_urem64(1000000007ull * 3 + 5, 3), 2u);
    EXPECT_EQ(MATH_div64(-100, 7), -14);
    EXPECT_EQ(MATH_div64(100, -7), -14);
    EXPECT_EQ(MATH_div64(-100, -7), 14);
    // Division cuts towards zero, so the remainder takes the sign of the dividend: -100 = 7 x -14
    // - 2.
    EXPECT_EQ(MATH_rem64(-100, 7), -2);
    EXPECT_EQ(MATH_rem64(100, -7), 2);
    for (uint64_t v = 1; v < (1ull << 62); v = v * 3 + 1) {
        const uint32_t d = 0x9E3779Bu;
        // Stops before the quotient outgrows 32 bits, beyond which the comparison with v / d would
        // not hold.
        if ((v >> 32) >= d) break;
        ASSERT_EQ(MATH_udiv64(v, d), v / d) << v;
        ASSERT_EQ(MATH_urem64(v, d), v % d) << v;
    }
    EXPECT_EQ(MATH_add64(0xFFFFFFFFull, 1), 0x100000000ull);
    EXPECT_EQ(MATH_neg64(1), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(MATH_shr64(0x8000000000000000ull, 33), 0x40000000ull);
    EXPECT_EQ(MATH_shl64(0x80000001ull, 32), 0x8000000100000000ull);
    EXPECT_EQ(MATH_sar64(static_cast<int64_t>(0x8000000000000000ull), 63), -1);
    EXPECT_EQ(MATH_shr64(5, 0), 5u);
    // The value is widened with its sign before the shift, so a shift of more than 32 still leaves
    // the upper bits set.
    EXPECT_EQ(MATH_extendshl(-1, 40), static_cast<int64_t>(0xFFFFFF0000000000ull));
    int32_t q = 0;
    // Returns the remainder of a x 65536 / b and stores the quotient through the pointer.
    EXPECT_EQ(MATH_divrem16(1, 3, &q), 1);  // 65536 = 3 x 21845 + 1
    EXPECT_EQ(q, 21845);
    EXPECT_EQ(MATH_divrem16(-1, 3, &q), -1);
    EXPECT_EQ(q, -21845);
}

TEST(MathsBytes, BigAndLittleEndian) {
    const uint8_t b[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(BYTES_getbe(b, 3), 0x123456u);
    EXPECT_EQ(BYTES_getle(b, 3), 0x563412u);
    EXPECT_EQ(BYTES_getbe(b, 4), 0x12345678u);
    EXPECT_EQ(BYTES_getle(b, 1), 0x12u);
    // The last byte is a guard that no write may reach.
    uint8_t out[6] = {0, 0, 0, 0, 0, 0xEE};
    EXPECT_EQ(BYTES_putle(out, 0x563412, 3), out + 3);
    EXPECT_EQ(std::memcmp(out, "\x12\x34\x56\x00", 4), 0);
    // A count below 4 takes the low bytes of the value, so 2 stores CC DD and not AA BB.
    EXPECT_EQ(BYTES_putbe(out, 0xAABBCCDD, 2), out + 2);
    EXPECT_EQ(out[0], 0xCC);
    EXPECT_EQ(out[1], 0xDD);
    EXPECT_EQ(BYTES_putbe(out, 0x01020304, 9), out + 4);  // above 4 writes 4
    EXPECT_EQ(std::memcmp(out, "\x01\x02\x03\x04\x00\xEE", 6), 0);
    // Counts of zero or less write nothing and return the pointer unmoved.
    EXPECT_EQ(BYTES_putle(out, 0xFFFFFFFF, 0), out);
    EXPECT_EQ(BYTES_putbe(out, 0xFFFFFFFF, -2), out);
    EXPECT_EQ(out[0], 0x01);
}

}  // namespace
