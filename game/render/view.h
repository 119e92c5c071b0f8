#pragma once
// The view of a frame: a rigid transform from field space to camera space, a pinhole
// projection to screen pixels and a clip box, and the point transforms built on it.
// Single precision throughout; integer outputs are truncated toward zero.
#include <cstddef>
#include <cstdint>

#include "tolm/pc/vexhal.h"

struct ViewRecord {
    // Rotation rows 0..2 (row 2 the depth axis), then the translation t: the camera-space
    // position of the field origin. A 3x4 placement matrix has the same twelve floats.
    float transform[12];
    float focalX, focalY;    // pixels
    float centreX, centreY;  // screen centre
    float depthScale;        // k = 0.98998... / far
    float clipLeft, clipTop;
    float nearDepth;  // k x near
    float clipRight, clipBottom;
    float farDepth;  // k x far
};
static_assert(sizeof(ViewRecord) == 23 * 4);
static_assert(offsetof(ViewRecord, focalX) == 48 && offsetof(ViewRecord, depthScale) == 64 &&
              offsetof(ViewRecord, farDepth) == 88);

// Clip-code bits.
enum : uint32_t {
    CLIP_LEFT = 1,
    CLIP_RIGHT = 2,
    CLIP_TOP = 4,
    CLIP_BOTTOM = 8,
    CLIP_NEAR = 16,
    CLIP_FAR = 32,
};

constexpr float VIEW_DEPTHRANGE = 0.9899848935683223f;
constexpr float VIEW_NEAR = 16.0f;
constexpr float VIEW_FAR = 80000.0f;

// Angles in radians, eye in field units, half fields of view in radians.
void VIEW_Build(ViewRecord* view, float alpha, float beta, float gamma, float eyeX, float eyeY, float eyeZ,
                int32_t width, int32_t height, float offsetX, float offsetY, float fovX, float fovY);
// Reads the translation of view; fills the first 16 floats of inverse.
void VIEW_BuildInverse(const ViewRecord* view, ViewRecord* inverse, float alpha, float beta, float gamma,
                       float eyeX, float eyeY, float eyeZ, int32_t width, int32_t height, float offsetX,
                       float offsetY, float fovX, float fovY);
void VIEW_SetClip(ViewRecord* view, float left, float right, float top, float bottom, float near, float far);
void VIEW_Scale(ViewRecord* view, float factor);
// The view as the runtime's transform takes it (row vectors, screen y growing up): a 3x3
// matrix and a translation, both times scale. Keeps every runtime-drawn object on the same
// side of the horizon as the points projected here.
void VIEW_RuntimeTransform(const ViewRecord* view, float scale, float* matrix, float* translation);

// Points are float x, y, z triples; xy gets integer pairs.
void VIEW_ProjectPoints(int32_t n, const float* points, const ViewRecord* view, int32_t* xy, float* depth);
void VIEW_ProjectClipPoints(int32_t n, const float* points, const ViewRecord* view, int32_t* xy, float* depth,
                            uint32_t* codes);
// Writes x, y, z' and 1/w of each vertex; colours and texture coordinates stay.
void VIEW_TransformVertices(int32_t n, const float* points, VEXHAL_VERTEX* vertices, uint32_t* codes,
                            const ViewRecord* view);
void VIEW_TransformXY(int32_t n, const float* points, const ViewRecord* view, int32_t* xy);
void VIEW_TransformPoints(int32_t n, const float* points, const ViewRecord* view, float* out);
void VIEW_InverseTransform(int32_t n, const float* points, const ViewRecord* inverse, float* out);
// Vertices of four 16-bit integers (x, y, z, spare) through a transform's twelve floats.
void VIEW_TransformShortVerts(int32_t n, const int16_t* vertices, const float* transform, float* out);
// 1 and the ground point (y = 0) under the pixel, or -1.
int32_t VIEW_ScreenToField(const ViewRecord* inverse, int32_t sx, int32_t sy, float* point);

// Truncation toward zero as the processor does it: out of range or not a number gives
// the integer indefinite value (INT32_MIN).
int32_t VIEW_Truncate(float value);
