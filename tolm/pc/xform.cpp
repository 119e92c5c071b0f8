#include "tolm/pc/xform.h"

#include <cstring>

namespace {

int32_t raw(float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

// Side bits by the raw patterns: exact for the non-negative bounds of a viewport, and any
// negative coordinate counts as below.
uint8_t sides(float x, float y) {
    const GRAPH_CLIPSTATE& c = GRAPH_clipstate;
    int32_t ix = raw(x), iy = raw(y);
    uint8_t code = 0;
    if (ix < c.rawleft) code = GRAPH_OUTLEFT;
    else if (ix > c.rawright) code = GRAPH_OUTRIGHT;
    if (iy < c.rawtop) code |= GRAPH_OUTTOP;
    else if (iy > c.rawbottom) code |= GRAPH_OUTBOTTOM;
    return code;
}

}  // namespace

void GRAPH_outcode(const VEXHAL_VERTEX* vertex, uint8_t* code) {
    uint8_t c = sides(vertex->x, vertex->y);
    int32_t oow = raw(vertex->oow);
    if (oow < 0) c ^= GRAPH_OUTBEHIND;
    else if (oow > raw(GRAPH_clipstate.nearlimit)) c |= GRAPH_OUTNEAR;
    else if (vertex->z >= GRAPH_clipstate.farbound) c |= GRAPH_OUTFAR;
    *code = c;
}

void GRAPH_outcodedepth(const VEXHAL_VERTEX* vertex, uint8_t* code) {
    if (vertex->z < 0.0f) {
        *code = GRAPH_OUTNEAR;
        return;
    }
    uint8_t c = vertex->z >= 1.0f ? GRAPH_OUTFAR : 0;
    *code = c | sides(vertex->x, vertex->y);
}

void GRAPH_outcodenear(const VEXHAL_VERTEX* vertex, uint8_t* code) {
    *code = vertex->z < 0.0f ? GRAPH_OUTNEAR : 0;
}

void GRAPH_outcodexy(const float* point, uint8_t* code) { *code = sides(point[0], point[1]); }
