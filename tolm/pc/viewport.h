#pragma once
// The viewport: projection constants and clip volume from a screen rectangle, near and far
// distances and view angles; 3x3 matrix helpers; point batches, single-point projection
// and unprojection; the reciprocal table; the older whole-pixel projection.
// Float angles are in turns; matrices are nine floats row by row, points row vectors.
#include <cstdint>

// ax, ay: horizontal and vertical half-angles, clamped to 1..89 degrees for the scales.
void GRAPH_setviewport(int32_t x, int32_t y, int32_t width, int32_t height, float znear, float zfar, float ax,
                       float ay);
// The vertical half-angle that square pixels need.
void GRAPH_setviewportaspect(int32_t x, int32_t y, int32_t width, int32_t height, float znear, float zfar,
                             float ax);

extern const float GRAPH_identitymatrix[9];
// The destination may be the source, except for the transpose.
void GRAPH_scalematrix(const float* source, const float* vector, float* destination);
void GRAPH_transposematrix(const float* source, float* destination);
// Each prepends a rotation about its axis: points turn first, then take the source.
void GRAPH_rotatex(const float* source, float angle, float* destination);
void GRAPH_rotatey(const float* source, float angle, float* destination);
void GRAPH_rotatez(const float* source, float angle, float* destination);

// Packed float triples through the transform; the transform state is put back afterwards.
void GRAPH_rotatepoints(int32_t count, const float* source, const float* matrix, float* destination);
void GRAPH_transformpoints(int32_t count, const float* source, const float* matrix, const float* translation,
                           void* destination, uint32_t stride);
// A view-space point to the screen; any out pointer may be null.
void GRAPH_projectpoint(const float* point, float* x, float* y, float* z, float* oow, uint8_t* outcode);
// The view-space direction through a pixel, at depth 1.
void GRAPH_unprojectpoint(float x, float y, float* point);

constexpr int GRAPH_RECIPROCALS = 1024;
// Entry i: floor(2^30 / i) + 1; entry 0 is 0.
extern uint32_t GRAPH_reciprocals[GRAPH_RECIPROCALS];
extern uint32_t GRAPH_reciprocalsfilled;
void GRAPH_initreciprocals();

// The whole-pixel projection with 10-bit angles (1024 a turn).
struct GRAPH_FIXVIEW {
    int32_t originx = 0, originy = 0;
    int32_t halfwidth = 160, halfheight = 100;
    int32_t centrex = 160, centrey = 100;
    int32_t sx = 0, sy = 0;
    int32_t anglex = 0, angley = 0;
};
extern GRAPH_FIXVIEW GRAPH_fixview;

void GRAPH_setorigin(int32_t x, int32_t y);
// Half-angles; v = 0 gives square pixels.
void GRAPH_setview(int32_t h, int32_t v, int32_t width, int32_t height);
void GRAPH_setviewdeg(int32_t h, int32_t v, int32_t width, int32_t height);
// Points at or behind the eye answer 0x80000000 for both.
void GRAPH_project(const int32_t* point, int32_t* out);
