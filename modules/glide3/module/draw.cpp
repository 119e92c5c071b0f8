/*
 * Turns host vertices into Glide's vertex form and draws them through the bound Glide entries.
 * Each draw call converts its vertices to local copies, then sends them on as a point, a triangle,
 * or two triangles for quads and lines. Antialiasing and the second texture pair follow states
 * read back while drawing, so a change takes effect with the next primitive.
 */
#include <cmath>
#include <cstring>

#include "modules/common/module/primitives.h"
#include "modules/glide3/module/glide3module.h"

// Host vertices become the layout the mode opening declared: z scaled to 16.16, q the
// reciprocal w, texture coordinates scaled by 256 q. The host has culled and clipped.

namespace {

// states.cpp gives Glide the byte offsets 24 and 32 for s0 and s1, so moving a field here means
// changing vertexlayout there too.
struct GlideVertex {
    float x, y, z, q;
    uint32_t colour, colour2;
    float s0, t0, s1, t1;
};
static_assert(sizeof(GlideVertex) == 40 && offsetof(GlideVertex, s0) == 24 &&
              offsetof(GlideVertex, s1) == 32);

GlideVertex convert(const void* vertex) {
    VEXHAL_VERTEX v;
    std::memcpy(&v, vertex, sizeof v);
    // With oow 0.5 and u 1, s0 becomes 128; dividing by q gives back 256.
    const float scaled = v.oow * 256.0f;
    GlideVertex g{v.x, v.y, v.z * 65536.0f, v.oow, v.colour, v.colour2, v.u * scaled, v.v * scaled, 0, 0};
    // Only layout 1 promises the longer host vertex; reading u1 under layout 0 would run past its
    // end.
    if (VEXHAL_getstate(STATE_VERTEXLAYOUT) == 1) {
        float second[2];
        std::memcpy(second, static_cast<const uint8_t*>(vertex) + offsetof(VEXHAL_VERTEX2, u1),
                    sizeof second);
        g.s1 = second[0] * scaled;
        g.t1 = second[1] * scaled;
    }
    return g;
}

bool antialiased() { return VEXHAL_getstate(STATE_DRAWSWITCH) == 1; }

void alledges(const GlideVertex& a, const GlideVertex& b, const GlideVertex& c) {
    if (antialiased())
        GLIDE3.gr.grAADrawTriangle(&a, &b, &c, 1, 1, 1);
    else
        GLIDE3.gr.grDrawTriangle(&a, &b, &c);
}

// The edge from c back to a is the inside diagonal of a quad: never antialiased.
void opendiagonal(const GlideVertex& a, const GlideVertex& b, const GlideVertex& c) {
    if (antialiased())
        GLIDE3.gr.grAADrawTriangle(&a, &b, &c, 1, 1, 0);
    else
        GLIDE3.gr.grDrawTriangle(&a, &b, &c);
}

// Both halves close on the a-c diagonal, so the edge opendiagonal leaves plain is the shared one.
void quad(const GlideVertex& a, const GlideVertex& b, const GlideVertex& c, const GlideVertex& d) {
    opendiagonal(a, b, c);
    opendiagonal(c, d, a);
}

// Widens the line into a quad, shifting the ends in y for flat lines and in x for steep ones. With
// half width 0.5, a level line at y 20 covers 20 to 21.
void line(const GlideVertex& p0, const GlideVertex& p1) {
    const float h = GLIDE3_halfwidth();
    const float dx = p1.x - p0.x, dy = p1.y - p0.y;
    GlideVertex v[4];
    if (std::fabs(dx) >= std::fabs(dy)) {
        // Sorting the ends keeps the corner winding the same whichever way the line was given.
        const GlideVertex& s = dx >= 0 ? p0 : p1;
        const GlideVertex& e = dx >= 0 ? p1 : p0;
        v[0] = v[1] = s;
        v[2] = v[3] = e;
        v[0].y = s.y + h + 0.5f;
        v[1].y = s.y - h + 0.5f;
        v[2].y = e.y - h + 0.5f;
        v[3].y = e.y + h + 0.5f;
    } else {
        const GlideVertex& s = dy >= 0 ? p0 : p1;
        const GlideVertex& e = dy >= 0 ? p1 : p0;
        v[0] = v[1] = s;
        v[2] = v[3] = e;
        v[0].x = s.x - h + 0.5f;
        v[1].x = s.x + h + 0.5f;
        v[2].x = e.x + h + 0.5f;
        v[3].x = e.x - h + 0.5f;
    }
    opendiagonal(v[0], v[1], v[2]);
    opendiagonal(v[2], v[3], v[0]);
}

struct Glide3Draw {
    using Vertex = GlideVertex;
    // Without the leading colons this would call itself.
    static Vertex convert(const void* host) { return ::convert(host); }
    static void triangle(const Vertex& a, const Vertex& b, const Vertex& c) { alledges(a, b, c); }
    static void quad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
        ::quad(a, b, c, d);
    }
    static void line(const Vertex& a, const Vertex& b) { ::line(a, b); }
    static void point(const Vertex& a) { GLIDE3.gr.grDrawPoint(&a); }
};

}  // namespace

int32_t VEXHAL_drawtri(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c) {
    alledges(convert(a), convert(b), convert(c));
    return 1;
}

int32_t VEXHAL_drawquad(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c, VEXHAL_VERTEXP d) {
    quad(convert(a), convert(b), convert(c), convert(d));
    return 1;
}

int32_t VEXHAL_drawline(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b) {
    line(convert(a), convert(b));
    return 1;
}

int32_t VEXHAL_drawpoint(VEXHAL_VERTEXP a) {
    GlideVertex v = convert(a);
    GLIDE3.gr.grDrawPoint(&v);
    return 1;
}

HAL_DEFINEWALKS(Glide3Draw)
