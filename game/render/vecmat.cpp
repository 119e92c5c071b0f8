/*
 * Small arithmetic on three-float vectors and on 3x3 matrices stored row by row. The functions
 * keep no state and work on arrays the caller owns, some writing to a separate output and others
 * changing their argument in place.
 */
#include "game/render/vecmat.h"

#include <cmath>

// All three results are computed before the first store, which is what lets out alias an input.
void VEC3_Sub(const float* a, const float* b, float* out) {
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void VEC3_Add(const float* a, const float* b, float* out) {
    const float x = a[0] + b[0], y = a[1] + b[1], z = a[2] + b[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void VEC3_AddScaled(const float* a, const float* b, float s, float* out) {
    const float x = a[0] + s * b[0], y = a[1] + s * b[1], z = a[2] + s * b[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void VEC3_Scale(float s, float* v) {
    for (int i = 0; i < 3; ++i) v[i] *= s;
}

// Squares are summed in double: a component of 1e30 squares to 1e60, which a float cannot hold.
float VEC3_Length(const float* v) {
    const double x = v[0], y = v[1], z = v[2];
    return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}

// Stores go straight to out, so an aliased input would lose element 0 before the second line reads
// it.
void VEC3_Cross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void VEC3_Normalize(float* v) {
    // The early return avoids dividing by zero, so callers cannot count on unit length afterwards.
    const float length = VEC3_Length(v);
    if (length < VEC3_MINLENGTH) return;
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

float VEC3_Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void MODEL_BuildRotation(float* out, int32_t a, int32_t b, int32_t c, int32_t flag) {
    const double ra = static_cast<double>(a) * MODEL_ANGLETORADIANS;
    const double rb = static_cast<double>(b) * MODEL_ANGLETORADIANS;
    const double rc = static_cast<double>(c) * MODEL_ANGLETORADIANS;
    const double sa = std::sin(ra), ca = std::cos(ra);
    const double sb = std::sin(rb), cb = std::cos(rb);
    const double sc = std::sin(rc), cc = std::cos(rc);
    const double s = flag != 0 ? 1.0 : -1.0;
    // The sign s touches the first row alone. With all angles zero the result is the identity, or
    // the identity with -1 in its first element when flag is zero.
    const double m[9] = {
        s * (cc * ca + sc * sa * sb), s * (cc * sa - sc * sb * ca), s * (sc * cb), -cb * sa, cb * ca, sb,
        cc * sa * sb - sc * ca,       -sc * sa - cc * sb * ca,      cc * cb};
    for (int i = 0; i < 9; ++i) out[i] = static_cast<float>(m[i]);
}

void MODEL_ScaleMatrixColumns(float* m, float sx, float sy, float sz) {
    for (int row = 0; row < 3; ++row) {
        m[3 * row] *= sx;
        m[3 * row + 1] *= sy;
        m[3 * row + 2] *= sz;
    }
}

// Scaling rows stretches the rotated result, while scaling columns stretches the point before
// rotation, when rows are dotted with the point.
void MODEL_ScaleMatrixRows(float* m, float sx, float sy, float sz) {
    const float s[3] = {sx, sy, sz};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m[3 * row + col] *= s[row];
}
