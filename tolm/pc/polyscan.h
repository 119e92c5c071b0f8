#pragma once
// Scan conversion shared by the flat and the textured polygon fillers: bounding-box
// rejection, the winding, four clip passes in 16.16, edge set-up and the two chain
// scanners. Work buffers are static: the fillers never allocate.
#include <algorithm>
#include <cstdint>

#include "tolm/cmn/createw.h"
#include "tolm/pc/poly.h"

namespace polyscan {

// A point with its texture position (unused by flat polygons).
struct Vertex {
    int32_t x, y, u, v;
};

struct Edge {
    int32_t top, height;  // height counts down while scanning
    int32_t x, step;      // 16.16
    int32_t u, ustep, v, vstep;
};

// 0 when the box of the points lies wholly off the clip rectangle, else 1 with the
// clip edges it crosses in *crossed (bits 1 left, 2 right, 4 top, 8 bottom).
int32_t inbox(const Vertex* points, int32_t count, const WINDOW* w, uint32_t* crossed);
// Sign of the first non-zero cross product of consecutive point triples (0 if none).
int32_t winding(const Vertex* points, int32_t count);
// Clips against the crossed edges into the work buffers; answers the clipped outline
// (count below 3: nothing to draw).
const Vertex* clip(const Vertex* points, int32_t count, const WINDOW* w, uint32_t crossed, bool textured,
                   int32_t* out);
int32_t topmost(const Vertex* points, int32_t count);
// The edge records of the outline (edge i runs from point i - 1 to point i).
Edge* setup(const Vertex* points, int32_t count, bool textured);
// The front half of both fillers: box, winding (when 0), clip and edge set-up. The
// clipped outline, or null when nothing is left to draw.
const Vertex* prepare(const Vertex* points, int32_t count, const WINDOW* w, bool textured, int32_t* wind,
                      int32_t* out, Edge** edges);
// Rounds a 16.16 product the way the clip passes do.
inline int32_t roundshift(int64_t product) {
    return static_cast<int32_t>((product >> 16) + ((product >> 15) & 1));
}

inline void advance(Edge& e, bool textured) {
    e.x = static_cast<int32_t>(static_cast<uint32_t>(e.x) + static_cast<uint32_t>(e.step));
    if (textured) {
        e.u += e.ustep;
        e.v += e.vstep;
    }
}

// Walks both chains from the topmost point, calling span(row, left, right) for every
// row; the forward chain is the left one for a winding of 0 or more. 1 when the chains
// meet, -1 when a chain turns back above the current row.
template <bool TEXTURED, typename Span>
int32_t scan(const Vertex* p, int32_t n, Edge* e, int32_t wind, Span&& span) {
    const int32_t t = topmost(p, n);
    int32_t f = (t + 1) % n, b = t;
    int32_t row = p[t].y;
    for (;;) {
        while (e[b].height <= 0) {
            int32_t next = (b + n - 1) % n;
            if (next == f) return 1;
            b = next;
            if (e[b].top < row) return -1;
        }
        while (e[f].height <= 0) {
            int32_t next = (f + 1) % n;
            if (next == b) return 1;
            f = next;
            if (e[f].top < row) return -1;
        }
        Edge& left = wind >= 0 ? e[f] : e[b];
        Edge& right = wind >= 0 ? e[b] : e[f];
        const int32_t rows = std::min(e[b].height, e[f].height);
        for (int32_t r = 0; r < rows; ++r, ++row) {
            span(row, left, right);
            advance(left, TEXTURED);
            advance(right, TEXTURED);
        }
        e[b].height -= rows;
        e[f].height -= rows;
    }
}

// The pixels of one row between two edge x values: first pixel and count, clamped to
// the clip rectangle (0 count: nothing on this row).
struct Run {
    int32_t x, count;
};
inline Run run(int32_t left, int32_t right, const WINDOW* w) {
    int32_t width = (right - (left & ~0xFFFF)) >> 16;
    int32_t x = left >> 16;
    if (width < 0) {
        width = std::max((left - (right & ~0xFFFF)) >> 16, 1);
        x = right >> 16;
    }
    if (width == 0) return {x, 0};
    // Slopes rounded to the nearest 1/65536 can drift a pixel past the clipped edge.
    int32_t x0 = std::max(x, w->clipx0), x1 = std::min(x + width, w->clipx1);
    return {x0, std::max(x1 - x0, 0)};
}

}  // namespace polyscan
