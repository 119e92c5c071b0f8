#pragma once
// Polygon and line clipping of projected vertices against the near and far planes and
// the clip rectangle. Cutting is done in screen space: the depth planes are cut in 1/w,
// which stays linear along a projected edge, and texture coordinates travel divided by w.
#include <cstdint>

#include "tolm/pc/vexhal.h"

// Clip modes: how a vertex made by a cut gets its colour word.
enum : uint32_t {
    CLIPMODE_FLAT = 0,       // the colour of the vertex that starts the cut edge
    CLIPMODE_INTENSITY = 2,  // opaque grey from the blue channel
    CLIPMODE_ARGB = 3,       // every channel blended
    CLIPMODE_ALPHA = 4,      // alpha blended, colour of the start vertex
    CLIPMODE_NEARONLY = 5,   // near plane only, flat colour
    CLIPMODE_ALPHAINTENSITY = 6,
};

// Clip flags: the high half 0x10000 keeps texture coordinates affine; a low half of 1
// rebuilds every output vertex's depth from its 1/w, any other non-zero low half leaves
// depth of side cuts uninterpolated.
constexpr uint32_t CLIPFLAGS_AFFINE = 0x10000;
constexpr uint32_t CLIPFLAGS_REBUILDZ = 1;

// Clips the polygon (n = 3 or 4) against the planes in bits and draws what is left as a
// fan through GRAPH_drawtrimesh. 0 when drawn (mode 5 also when wholly off screen), -1
// when nothing is left, the clip mode is unsupported or n is not 3 or 4.
int32_t GRAPH_clippoly(const VEXHAL_VERTEXP* vertices, const uint8_t* codes, uint32_t bits, int32_t n);
// Clips a segment whose outcodes share no bit and draws it with GRAPH_drawline.
void GRAPH_drawlineclip(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, uint8_t codea, uint8_t codeb);
// Checks the supplied outcodes and clips without drawing: 3 when something survives, else 0.
int32_t GRAPH_cliptest(const VEXHAL_VERTEXP* vertices, const uint8_t* codes, uint32_t bits, int32_t n);
