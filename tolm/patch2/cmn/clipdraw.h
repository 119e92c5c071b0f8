#pragma once
// Drawing of projected primitives with their outcodes: what lies wholly outside one plane
// is dropped, what lies inside goes to the render module directly or in batches, and only
// what crosses the clip mask goes through the clipper.
//
// The list operations take a vertex base (vertex i at base + i x the layout's vertex
// size), index records (2 per line, 3 per triangle, 4 per quad) and one outcode byte per
// vertex, indexed by vertex number.
#include <cstdint>

#include "tolm/pc/vexhal.h"

// Batches flush before a clip when they hold more primitives than these.
constexpr int32_t CLIPDRAW_TRIFLUSH = 200;
constexpr int32_t CLIPDRAW_QUADTRIFLUSH = 4;

// Bits of GRAPH_testquadsclip's answer.
constexpr uint32_t CLIPDRAW_DRAWN = 1;
constexpr uint32_t CLIPDRAW_CLIPPED = 2;

// Clips the triangle when its outcodes meet the clip mask, else draws it. No test for
// wholly outside triangles: the caller drops those.
int32_t GRAPH_drawtriclip(const VEXHAL_VERTEXP* vertices, const uint8_t* codes);
// Draws the quad whole, or its halves (a, b, c) and (a, c, d) dropped, drawn or clipped
// each; clipping the second half rewrites entries 1 and 2 of both arrays with c and d.
void GRAPH_drawquadclip(VEXHAL_VERTEXP* vertices, uint8_t* codes);
// As above with the outcodes computed here; nothing happens (and the answer means
// nothing) when the primitive lies wholly outside one plane.
int32_t GRAPH_drawtriclipcalc(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c);
int32_t GRAPH_drawquadclipcalc(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c, VEXHAL_VERTEXP d);

void GRAPH_drawtrisclip(int32_t count, const void* base, const uint32_t* triangles, const uint8_t* codes);
void GRAPH_drawquadsclip(int32_t count, const void* base, const uint32_t* quads, const uint8_t* codes);
void GRAPH_drawquadsmeshclip(int32_t count, const void* base, const uint32_t* quads, const uint8_t* codes);
void GRAPH_drawtrilistclip(int32_t count, const void* base, const uint32_t* triangles, const uint8_t* codes);
void GRAPH_drawquadlistclip(int32_t count, const void* base, const uint32_t* quads, const uint8_t* codes);
// count triangles of a strip; odd ones are taken backwards so all keep one winding.
void GRAPH_drawtristripclip(int32_t count, const void* base, const uint32_t* indices, const uint8_t* codes);
// Lines are not tested against the clip mask.
void GRAPH_drawlinesclip(int32_t count, const void* base, const uint32_t* pairs, const uint8_t* codes);
// What GRAPH_drawquadsclip would do, drawing nothing: CLIPDRAW_DRAWN when a quad or a
// batch would be drawn, CLIPDRAW_CLIPPED as well when a clipped polygon would survive.
uint32_t GRAPH_testquadsclip(int32_t count, const void* base, const uint32_t* quads, const uint8_t* codes);
