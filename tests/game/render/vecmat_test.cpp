/*
 * Checks the vector and 3x3 matrix routines against values worked out by hand. Matrices are nine
 * floats stored row by row, and angles are integers with 8192 to a full turn. expectmatrix serves
 * vectors as well, since it compares just as many floats as its list holds; a tolerance of 0 is
 * used where the result must be exact. For uneven angles the rotation is tested by its properties
 * instead, with determinant() telling a rotation from a mirror image.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/render/vecmat.h"

namespace {

void expectmatrix(const float* m, std::initializer_list<float> expected, float tolerance = 1e-6f) {
    int i = 0;
    for (float e : expected) {
        EXPECT_NEAR(m[i], e, tolerance) << "element " << i;
        ++i;
    }
}

float determinant(const float* m) {
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

TEST(Vector, ArithmeticMayWriteIntoAnInput) {
    float a[3] = {1, 2, 3};
    const float b[3] = {10, 20, 30};
    VEC3_Add(a, b, a);
    expectmatrix(a, {11, 22, 33});
    VEC3_Sub(a, b, a);
    expectmatrix(a, {1, 2, 3});
    float c[3] = {4, 5, 6};
    // Here the output is the second input, whereas the calls above overwrite the first.
    VEC3_Sub(a, c, c);
    expectmatrix(c, {-3, -3, -3});
    VEC3_AddScaled(a, b, 0.5f, a);
    expectmatrix(a, {6, 12, 18});
    VEC3_Scale(-2, a);
    expectmatrix(a, {-12, -24, -36});
    EXPECT_FLOAT_EQ(VEC3_Dot(a, b), -120 - 480 - 1080);
    const float d[3] = {2, -3, 6};
    EXPECT_FLOAT_EQ(VEC3_Length(d), 7);
    float x[3];
    const float e[3] = {1, 0, 0}, f[3] = {0, 1, 0};
    VEC3_Cross(e, f, x);
    expectmatrix(x, {0, 0, 1});
    VEC3_Cross(d, b, x);
    expectmatrix(x, {-3 * 30 - 6 * 20, 6 * 10 - 2 * 30, 2 * 20 + 3 * 10});
}

// The cut-off goes by length and lies between 8.7e-16, which is left alone, and 2e-15, which
// becomes a unit vector. Without it the zero vector would be divided by zero.
TEST(Vector, NormaliseLeavesVeryShortVectorsAlone) {
    struct Case {
        float in[3];
        float out[3];
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{1e-16f, 0, 0}, {1e-16f, 0, 0}},
        {{5e-16f, 5e-16f, 5e-16f}, {5e-16f, 5e-16f, 5e-16f}},  // length 8.7e-16
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, -2e-15f, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        float v[3] = {c.in[0], c.in[1], c.in[2]};
        VEC3_Normalize(v);
        // This comparison is relative to the value's size; a fixed tolerance would accept any
        // result for inputs as small as 1e-16.
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(v[i], c.out[i]) << c.in[0] << "," << c.in[1];
    }
}

TEST(Matrix, ZeroAnglesGiveTheIdentityOrItsMirror) {
    float m[9];
    MODEL_BuildRotation(m, 0, 0, 0, 1);
    expectmatrix(m, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0);
    MODEL_BuildRotation(m, 0, 0, 0, 0);
    expectmatrix(m, {-1, 0, 0, 0, 1, 0, 0, 0, 1}, 0);
}

TEST(Matrix, QuarterTurnsAre2048) {
    float m[9];
    MODEL_BuildRotation(m, 2048, 0, 0, 1);
    expectmatrix(m, {0, 1, 0, -1, 0, 0, 0, 0, 1});
    MODEL_BuildRotation(m, 0, 2048, 0, 1);
    expectmatrix(m, {1, 0, 0, 0, 0, 1, 0, -1, 0});
    MODEL_BuildRotation(m, 0, 0, 2048, 1);
    expectmatrix(m, {0, 0, 1, 0, 1, 0, -1, 0, 0});
    // A full turn is the identity again.
    MODEL_BuildRotation(m, 8192, -8192, 16384, 1);
    expectmatrix(m, {1, 0, 0, 0, 1, 0, 0, 0, 1});
}

TEST(Matrix, RotationsAreOrthonormalAndTheFlagMirrors) {
    for (auto [a, b, c] :
         {std::tuple{100, 2000, -700}, std::tuple{5000, -300, 4100}, std::tuple{-8000, 1234, 4321}}) {
        for (int flag : {0, 1}) {
            float m[9];
            MODEL_BuildRotation(m, a, b, c, flag);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    const float dot =
                        m[3 * i] * m[3 * j] + m[3 * i + 1] * m[3 * j + 1] + m[3 * i + 2] * m[3 * j + 2];
                    EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-6f) << a << " rows " << i << j;
                }
            EXPECT_NEAR(determinant(m), flag ? 1.0f : -1.0f, 1e-5f);
            float other[9];
            MODEL_BuildRotation(other, a, b, c, !flag);
            // Flipping the flag changes the sign of the first row and nothing else, so the values
            // must agree exactly, not just closely.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(m[i], -other[i]);
            for (int i = 3; i < 9; ++i) EXPECT_EQ(m[i], other[i]);
        }
    }
}

TEST(Matrix, ScalingColumnsAndRows) {
    float m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    MODEL_ScaleMatrixColumns(m, 2, 3, 4);
    expectmatrix(m, {2, 6, 12, 8, 15, 24, 14, 24, 36}, 0);
    // Works on the result above: the middle row 8, 15, 24 times 0.5 gives 4, 7.5, 12.
    MODEL_ScaleMatrixRows(m, 1, 0.5f, -1);
    expectmatrix(m, {2, 6, 12, 4, 7.5f, 12, -14, -24, -36}, 0);
}

}  // namespace
