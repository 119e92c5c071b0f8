#pragma once
// The vertex transform: object-space points to screen-space vertices (rotation, translation,
// projection) with a clip outcode per vertex, replication, view-space copies and index lists.
// Inputs are the transform state of graph3d.h; the viewport supplies the constants.
#include <cstdint>

#include "tolm/pc/graph3d.h"

// Transform flags.
constexpr uint32_t GRAPH_XFINDEXED = 0x1;  // only the listed vertices, each into its own slot
constexpr uint32_t GRAPH_XFROTATE = 0x2;
constexpr uint32_t GRAPH_XFTRANSLATE = 0x4;
constexpr uint32_t GRAPH_XFPROJECT = 0x8;  // screen x, y, normalised z and 1/w
constexpr uint32_t GRAPH_XFVIEW = 0x10;    // with projection: keep X, Y, Z in the view buffer
constexpr uint32_t GRAPH_XFOUTCODES = 0x10000;
constexpr uint32_t GRAPH_XFREPLICATE = 0x20000;
constexpr uint32_t GRAPH_XFX87 = 0x10000000;  // the single-precision form whatever the processor

// Outcode bits: the planes a vertex lies beyond.
constexpr uint8_t GRAPH_OUTNEAR = 0x01;
constexpr uint8_t GRAPH_OUTFAR = 0x02;
constexpr uint8_t GRAPH_OUTTOP = 0x04;
constexpr uint8_t GRAPH_OUTBOTTOM = 0x08;
constexpr uint8_t GRAPH_OUTLEFT = 0x10;
constexpr uint8_t GRAPH_OUTRIGHT = 0x20;
constexpr uint8_t GRAPH_OUTSIDES = 0x3C;
// A point behind the eye has its side bits inverted (its projection is mirrored) and near set.
constexpr uint8_t GRAPH_OUTBEHIND = 0x3D;

// Answers the flags in force after dropping what the state cannot serve, or 0 without doing
// anything when count < 1 or a pointer is null.
uint32_t GRAPH_transform(uint32_t flags, int32_t count, const void* source, void* destination);

void GRAPH_outcode(const VEXHAL_VERTEX* vertex, uint8_t* code);
// For vertices without 1/w.
void GRAPH_outcodedepth(const VEXHAL_VERTEX* vertex, uint8_t* code);
void GRAPH_outcodenear(const VEXHAL_VERTEX* vertex, uint8_t* code);
void GRAPH_outcodexy(const float* point, uint8_t* code);

// The forms of the rotating routines: single precision in matrix order, the 3DNow! order,
// four-lane SSE.
enum class GRAPH_XFORMFORM { x87, k3d, sse };
// The form the rotating routines take now: the choice's x87 bit, else the processor flags.
GRAPH_XFORMFORM GRAPH_xformform();
