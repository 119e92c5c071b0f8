#pragma once
// Shapes drawn scaled into the current window: nearest-neighbour with mirroring through
// column maps and span routines; bilinear-filtered and alpha-blended stretches and
// quadrilaterals through a table of 128 small kernels.
#include <array>
#include <cstdint>

#include "tolm/cmn/loadshp.h"

// ---- Nearest-neighbour scaling --------------------------------------------------------------
// A negative width or height mirrors the shape in the same place.
void SHAPE_drawscaled(const SHAPE* shape, int32_t x, int32_t y, int32_t width, int32_t height);
void SHAPE_drawscaledkey(const SHAPE* shape, int32_t x, int32_t y, int32_t width, int32_t height);
void SHAPE_drawscaledcentred(const SHAPE* shape, int32_t x, int32_t y, int32_t width, int32_t height);
void SHAPE_drawscaledkeycentred(const SHAPE* shape, int32_t x, int32_t y, int32_t width, int32_t height);
void SHAPE_drawscaledat(const SHAPE* shape, int32_t width, int32_t height);
void SHAPE_drawscaledkeyat(const SHAPE* shape, int32_t width, int32_t height);
// The same with the size first.
void SHAPE_drawsized(int32_t width, int32_t height, const SHAPE* shape, int32_t x, int32_t y);
void SHAPE_drawsizedkey(int32_t width, int32_t height, const SHAPE* shape, int32_t x, int32_t y);
void SHAPE_drawsizedcentred(int32_t width, int32_t height, const SHAPE* shape, int32_t x, int32_t y);
void SHAPE_drawsizedkeycentred(int32_t width, int32_t height, const SHAPE* shape, int32_t x, int32_t y);
void SHAPE_drawsizedat(int32_t width, int32_t height, const SHAPE* shape);
void SHAPE_drawsizedkeyat(int32_t width, int32_t height, const SHAPE* shape);

// Span state: the source row base and the column map (source pixel index per column).
void GRAPH_setspan(const uint8_t* rowbase, const int32_t* map);
void GRAPH_buildspanmap(int32_t* map, int32_t u, int32_t v, int32_t du, int32_t dv, int32_t stride,
                        int32_t count);
// Span routines: destination byte offset in the current window, source row byte offset, count.
using GRAPH_SPAN = void (*)(intptr_t dest, intptr_t source, int32_t count);
void GRAPH_spancopy(intptr_t dest, intptr_t source, int32_t count);
void GRAPH_spankey(intptr_t dest, intptr_t source, int32_t count);
void GRAPH_span8to16(intptr_t dest, intptr_t source, int32_t count);
void GRAPH_span8to16key(intptr_t dest, intptr_t source, int32_t count);
void GRAPH_spancopy4(intptr_t dest, intptr_t source, int32_t count);
void GRAPH_spancopy8(intptr_t dest, intptr_t source, int32_t count);
// The 16-bit palette the 8-to-16 spans read.
extern uint16_t GRAPH_span16palette[256];

// One axis of a scaled draw: destination start and count, source start and step (16.16).
struct GRAPH_AXIS {
    int32_t at, count;
    int64_t start, step;
};
// Clips the run to [clip0, clip1), advancing the source by whole steps; false when
// nothing is left.
bool GRAPH_clipaxis(GRAPH_AXIS* a, int32_t clip0, int32_t clip1);

// ---- Filtered drawing ---------------------------------------------------------------------
// Stretch to width x height (a negative width mirrors), bilinear, blended.
void SHAPE_drawstretch(const SHAPE* shape, int32_t x, int32_t y, int32_t width, int32_t height);
// Four 16.16 source corners (x, y pairs) onto four screen corners (x, y pairs in pixels).
void SHAPE_drawquadsoft(const SHAPE* shape, const int32_t* source, const int32_t* screen);

// A kernel: the weighted sum of the pixel, its right neighbour, the pixel below and the
// one below-right (a row stride in bytes apart); neighbours of weight 0 are not read.
using GRAPH_KERNEL = uint32_t (*)(const uint8_t* pixel, int32_t stride);
// 64 kernels of 32-bit ARGB sources, then 64 of 8-bit sources through GRAPH_samplepalette;
// index = (top three fraction bits of v) << 3 | (top three of u).
extern const std::array<GRAPH_KERNEL, 128> GRAPH_kernels;
extern const uint32_t* GRAPH_samplepalette;
uint32_t GRAPH_sample32(const uint8_t* pixel, int32_t u, int32_t v, int32_t stride);
uint32_t GRAPH_sample8(const uint8_t* pixel, int32_t u, int32_t v, int32_t stride);

// Byte offset of each row of the shape being sampled.
void GRAPH_setrowtable(const SHAPE* shape);
const int32_t* GRAPH_rowtable();

// An ARGB colour (premultiplied) over the 8-bit pixel, written as the nearest index.
void GRAPH_blend8(uint8_t* dest, uint32_t argb);
