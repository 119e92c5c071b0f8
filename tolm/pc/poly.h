#pragma once
// Polygons drawn into the current window: flat (software, or a triangle fan on a page
// that is only selected) and texture-mapped in software, with the half-bright table
// the darkening mode of 8-bit windows reads.
#include <array>
#include <cstdint>

#include "tolm/cmn/loadshp.h"

struct POLY_POINT {
    int32_t x, y;
};

// Points a polygon may have; each of the four clip passes may add one, in 64-point buffers.
constexpr int32_t POLY_MAXPOINTS = 60;
constexpr int32_t POLY_BUFFERPOINTS = 64;

// 1 drawn, 0 nothing drawn (off the clip rectangle, clipped away or a count outside
// 3..60), -1 an outline whose edges do not meet. colour: ARGB on a module page, else a
// pixel value of the window. winding 0 works the orientation out; mode 1 darkens.
int32_t POLY_drawflat(uint32_t colour, int32_t count, const POLY_POINT* points, int32_t winding,
                      int32_t mode);
int32_t POLY_drawflatlist(uint32_t colour, int32_t count, const POLY_POINT* const* points, int32_t winding,
                          int32_t mode);

// ---- Half-bright table ----------------------------------------------------------------------
extern std::array<uint8_t, 256> GRAPH_halftable;
void GRAPH_sethalftable(const uint8_t* table);
void GRAPH_gethalftable(uint8_t* table);
void GRAPH_sethalfentries(int32_t first, int32_t count, const uint8_t* entries);

// ---- Textured filler ----------------------------------------------------------------------
// Texture points are 16.16 texel positions (u, v); modes: 0 plain, 1 keyed, 2 filtered.
enum : int32_t { POLY_PLAIN = 0, POLY_KEYED = 1, POLY_FILTERED = 2 };

int32_t POLY_drawtextured(const SHAPE* shape, int32_t count, const POLY_POINT* texture,
                          const POLY_POINT* screen, int32_t winding, int32_t mode);
int32_t POLY_drawtexturedlist(const SHAPE* shape, int32_t count, const POLY_POINT* texture,
                              const POLY_POINT* const* screen, int32_t winding, int32_t mode);
// The whole shape onto a four-point outline.
int32_t POLY_drawshape(const SHAPE* shape, const POLY_POINT* screen, int32_t winding, int32_t mode);
// A triangle with 16.16 texture and screen points (15, 16 and 32-bit windows); the
// integer form takes pixel points and samples at pixel centres.
int32_t POLY_drawtexturedtri(const SHAPE* shape, const POLY_POINT* texture, const POLY_POINT* screen);
int32_t POLY_drawtexturedtriint(const SHAPE* shape, const POLY_POINT* texture, const POLY_POINT* screen);

// What a textured span reads: texels, the texel offset of each row, the texture's size
// and, for 8-bit texels into 16-bit pixels, the shape's colour table (16-bit entries, and
// 565 values with the alpha in the top byte for the keyed span).
struct LINMAP_SPAN {
    const uint8_t* texels;
    const int32_t* rows;
    int32_t width, height;
    const uint16_t* clut16;
    const uint32_t* clut32;
};
using LINMAP_SPANROUTINE = void (*)(const LINMAP_SPAN* span, int32_t u, int32_t v, int32_t du, int32_t dv,
                                    uint8_t* dest, int32_t length);
// Spans longer than this, or empty, are refused with a report.
constexpr int32_t LINMAP_MAXSPAN = 8192;
// 8-bit texels into 16-bit pixels; u, v and their steps in 16.16.
void linmapuv8_16(const LINMAP_SPAN* span, int32_t u, int32_t v, int32_t du, int32_t dv, uint8_t* dest,
                  int32_t length);
