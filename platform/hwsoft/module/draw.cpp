/*
 * Turns the host's drawing calls into triangles, lines and points for the software rasterizer.
 * Each call makes a Batch, which fetches the target page and the state, draws if there is a page,
 * and reports the page as touched when it goes out of scope. List calls also wrap their vertices
 * in a Source, so that one routine serves both indexed and packed lists. The entries answer 1
 * whether or not anything was drawn.
 */
#include <cstring>

#include "platform/hwsoft/module/hwsoft.h"

namespace {

// vertex() copies the host's bytes straight into a RasterVertex, so the two structures must agree
// in size and in the place of their fields.
static_assert(sizeof(RasterVertex) == sizeof(VEXHAL_VERTEX));
static_assert(offsetof(RasterVertex, argb) == offsetof(VEXHAL_VERTEX, colour) &&
              offsetof(RasterVertex, specular) == offsetof(VEXHAL_VERTEX, colour2) &&
              offsetof(RasterVertex, u) == offsetof(VEXHAL_VERTEX, u));

// The host's vertices may sit at any alignment inside its arrays.
RasterVertex vertex(const void* p) {
    RasterVertex v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The vertices of a list entry: indexed (vertex k at base + index[k] x stride) or packed
// (32 bytes apart).
struct Source {
    const char* base;
    const uint32_t* indices;
    size_t stride;
    // Answers an address only; the vertex is copied out later by the Batch. With indices {5, 2}
    // and a stride of 32, vertex 1 is at base + 64.
    const void* operator[](int32_t k) const {
        size_t i = indices != nullptr ? indices[k] : static_cast<size_t>(k);
        return base + i * stride;
    }
};

Source indexed(const void* base, const uint32_t* indices) {
    // The stride is a state set by the host, in bytes, and is read once for each list.
    return {static_cast<const char*>(base), indices, static_cast<size_t>(hw_state(STATE_VERTEXSTRIDE))};
}

Source packed(const void* base) { return {static_cast<const char*>(base), nullptr, sizeof(VEXHAL_VERTEX)}; }

// One batch of drawing: the selected page and the state in force.
struct Batch {
    // The members are set in this order, and hw_target() fills target while ready is being set.
    // When it fails, target must not be used, so callers test ready before drawing.
    RasterTarget target;
    const RasterState* state;
    bool ready;

    Batch() : state(&hw_rasterstate()), ready(hw_target(&target)) {}
    ~Batch() {
        // Runs once for a batch however many shapes it drew. Pass a Batch by reference: a copy
        // would report the page again when destroyed.
        if (ready) hw_touched();
    }
    void tri(const void* a, const void* b, const void* c) const {
        RasterVertex va = vertex(a), vb = vertex(b), vc = vertex(c);
        raster_draw_triangle(&target, state, &va, &vb, &vc);
    }
    void line(const void* a, const void* b) const {
        RasterVertex va = vertex(a), vb = vertex(b);
        raster_draw_line(&target, state, &va, &vb);
    }
    void point(const void* a) const {
        RasterVertex va = vertex(a);
        raster_draw_point(&target, state, &va);
    }
    // The axis-aligned rectangle between two corners, textured from the first corner's
    // coordinates to the second's, in the first corner's colour and depth; never culled.
    void sprite(const void* a, const void* b) const {
        // Corners go round from a: for a at (10, 20) and b at (30, 50) they are (10, 20), (30,
        // 20), (30, 50) and (10, 50). Copying the first corner whole is what gives the others its
        // colour and depth.
        RasterVertex c[4];
        c[0] = vertex(a);
        RasterVertex far = vertex(b);
        c[1] = c[0];
        c[1].x = far.x;
        c[1].u = far.u;
        c[2] = c[0];
        c[2].x = far.x;
        c[2].y = far.y;
        c[2].u = far.u;
        c[2].v = far.v;
        c[3] = c[0];
        c[3].y = far.y;
        c[3].v = far.v;
        // The winding flips when b lies to the left of a or above it, but not both, so culling
        // would lose some sprites. It is turned off in a copy, leaving the state in force alone.
        RasterState uncut = *state;
        uncut.cull = RasterCull::none;
        raster_draw_triangle(&target, &uncut, &c[0], &c[1], &c[2]);
        raster_draw_triangle(&target, &uncut, &c[0], &c[2], &c[3]);
    }
};

}  // namespace

int32_t VEXHAL_drawtri(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c) {
    Batch batch;
    if (batch.ready) batch.tri(a, b, c);
    return 1;
}

int32_t VEXHAL_drawquad(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c, VEXHAL_VERTEXP d) {
    Batch batch;
    if (!batch.ready) return 1;
    // The quad is cut along the diagonal a-c, and both halves keep its winding, so culling treats
    // them alike.
    batch.tri(a, b, c);
    batch.tri(a, c, d);
    return 1;
}

int32_t VEXHAL_drawline(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b) {
    Batch batch;
    if (batch.ready) batch.line(a, b);
    return 1;
}

int32_t VEXHAL_drawpoint(VEXHAL_VERTEXP a) {
    Batch batch;
    if (batch.ready) batch.point(a);
    return 1;
}

int32_t VEXHAL_drawsprite(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b) {
    Batch batch;
    if (batch.ready) batch.sprite(a, b);
    return 1;
}

namespace {

using ListRoutine = void (*)(const Batch& batch, int32_t count, const Source& s);

// One Batch covers the whole list, so the page is looked up and reported once, not for each shape.
// A null base or a count of zero or less draws nothing.
void drawlist(ListRoutine routine, int32_t count, const Source& s) {
    Batch batch;
    if (batch.ready && s.base != nullptr) routine(batch, count, s);
}

// The count is of shapes, not vertices, in this and the other list routines: two triangles here
// read s[0] to s[5].
void trimesh(const Batch& batch, int32_t count, const Source& s) {
    for (int32_t i = 0; i < count; ++i) batch.tri(s[3 * i], s[3 * i + 1], s[3 * i + 2]);
}

void quadmesh(const Batch& batch, int32_t count, const Source& s) {
    for (int32_t i = 0; i < count; ++i) {
        batch.tri(s[4 * i], s[4 * i + 1], s[4 * i + 2]);
        batch.tri(s[4 * i], s[4 * i + 2], s[4 * i + 3]);
    }
}

void linemesh(const Batch& batch, int32_t count, const Source& s) {
    for (int32_t i = 0; i < count; ++i) batch.line(s[2 * i], s[2 * i + 1]);
}

void points(const Batch& batch, int32_t count, const Source& s) {
    for (int32_t i = 0; i < count; ++i) batch.point(s[i]);
}

void spritemesh(const Batch& batch, int32_t count, const Source& s) {
    for (int32_t i = 0; i < count; ++i) batch.sprite(s[2 * i], s[2 * i + 1]);
}

// Every second triangle of a strip runs the other way round; it is turned back so that
// culling sees the whole strip with one winding.
void tristrip(const Batch& batch, int32_t count, const Source& s) {
    // A strip of count triangles reads count + 2 vertices. Triangle 0 is 0, 1, 2; triangle 1 is
    // taken as 2, 1, 3.
    for (int32_t k = 0; k < count; ++k) {
        if (k & 1)
            batch.tri(s[k + 1], s[k], s[k + 2]);
        else
            batch.tri(s[k], s[k + 1], s[k + 2]);
    }
}

// All triangles share vertex 0, so a count of 3 reads s[0] to s[4].
void trifan(const Batch& batch, int32_t count, const Source& s) {
    for (int32_t k = 0; k < count; ++k) batch.tri(s[0], s[k + 1], s[k + 2]);
}

// Lines share their end points: count lines need count + 1 vertices.
void linestrip(const Batch& batch, int32_t count, const Source& s) {
    for (int32_t k = 0; k < count; ++k) batch.line(s[k], s[k + 1]);
}

// Index lists are the host's; a null list draws nothing.
#define INDEXED(entry, routine)                                                   \
    int32_t entry(int32_t count, const void* base, const uint32_t* indices) {     \
        if (indices != nullptr) drawlist(routine, count, indexed(base, indices)); \
        return 1;                                                                 \
    }
// These lists ignore the host's stride state, as packed() fixes the spacing at the size of one
// vertex.
#define PACKED(entry, routine)                       \
    int32_t entry(int32_t count, const void* base) { \
        drawlist(routine, count, packed(base));      \
        return 1;                                    \
    }

}  // namespace

// The macros are expanded outside the unnamed namespace so that the entries can be linked from
// elsewhere, while the routines they name stay private.
INDEXED(VEXHAL_drawtrimesh, trimesh)
INDEXED(VEXHAL_drawquadmesh, quadmesh)
INDEXED(VEXHAL_drawlinemesh, linemesh)
INDEXED(VEXHAL_drawpointmesh, points)
INDEXED(VEXHAL_drawspritemesh, spritemesh)
INDEXED(VEXHAL_drawtristrip, tristrip)
INDEXED(VEXHAL_drawtrifan, trifan)
INDEXED(VEXHAL_drawlinestrip, linestrip)
PACKED(VEXHAL_drawpointstrip, points)
PACKED(VEXHAL_drawtristrip8, tristrip)
PACKED(VEXHAL_drawtrifan8, trifan)
PACKED(VEXHAL_drawlinestrip8, linestrip)
#undef INDEXED
#undef PACKED
