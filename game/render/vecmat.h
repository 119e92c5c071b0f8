#pragma once
// Three-component float vectors and row-major 3x3 matrices shared by the render engine,
// the stadium geometry and the ball physics. Matrix angles are 8192 units a turn.
#include <cstdint>

constexpr float MODEL_ANGLETORADIANS = 0.0007669903939428206f;  // 2 pi / 8192
constexpr float VEC3_MINLENGTH = 1e-15f;

// out may be a or b.
void VEC3_Sub(const float* a, const float* b, float* out);
void VEC3_Add(const float* a, const float* b, float* out);
void VEC3_AddScaled(const float* a, const float* b, float s, float* out);
void VEC3_Scale(float s, float* v);
float VEC3_Length(const float* v);
// out must be neither a nor b.
void VEC3_Cross(const float* a, const float* b, float* out);
// Unchanged when shorter than VEC3_MINLENGTH.
void VEC3_Normalize(float* v);
float VEC3_Dot(const float* a, const float* b);

// A zero orientation flag mirrors the placed mesh across its own first axis.
void MODEL_BuildRotation(float* out, int32_t a, int32_t b, int32_t c, int32_t flag);
void MODEL_ScaleMatrixColumns(float* m, float sx, float sy, float sz);
void MODEL_ScaleMatrixRows(float* m, float sx, float sy, float sz);
