#include <cstring>

#include "modules/common/module/primitives.h"
#include "modules/glide2/module/glide2module.h"

// Host vertices become Glide 2's fixed vertex: screen x and y with the snapping bias,
// z and 1/z in 16.16, colours 0..255, texture coordinates scaled by 256/w.

namespace {

GrVertex convert(const void* vertex) {
    VEXHAL_VERTEX v;
    std::memcpy(&v, vertex, sizeof v);
    const float z = v.z * 65536.0f, scaled = v.oow * 256.0f;
    auto byte = [&](int shift) { return static_cast<float>((v.colour >> shift) & 0xFF); };
    GrVertex g{};
    g.x = v.x + GLIDE2_SNAP;
    g.y = v.y + GLIDE2_SNAP;
    g.z = z;
    g.ooz = z;
    g.a = byte(24);
    g.r = byte(16);
    g.g = byte(8);
    g.b = byte(0);
    g.oow = v.oow;
    g.tmuvtx[0].sow = v.u * scaled;
    g.tmuvtx[0].tow = v.v * scaled;
    return g;
}

bool antialiased() { return VEXHAL_getstate(STATE_DRAWSWITCH) == 1; }

void levelblend(int32_t factor) {
    GLIDE2.gr.grTexCombine(GR_TMU0, GR_COMBINE_FUNCTION_BLEND_LOCAL, factor, GR_COMBINE_FUNCTION_LOCAL,
                           GR_COMBINE_FACTOR_ZERO, 0, 0);
}

// Trilinear in two passes: the level fraction's share, then the rest added on top
// without fog; the fog and blend as set come back afterwards.
template <typename Draw>
void passes(Draw draw) {
    if (!GLIDE2.trilinear) return draw();
    levelblend(GR_COMBINE_FACTOR_LOD_FRACTION);
    draw();
    GLIDE2.gr.grAlphaBlendFunction(GLIDE2.blend[0], GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO);
    GLIDE2.gr.grFogMode(GR_FOG_DISABLE);
    levelblend(GR_COMBINE_FACTOR_ONE_MINUS_LOD_FRACTION);
    draw();
    GLIDE2.gr.grFogMode(GLIDE2.fogmode);
    GLIDE2.gr.grAlphaBlendFunction(GLIDE2.blend[0], GLIDE2.blend[1], GR_BLEND_ONE, GR_BLEND_ZERO);
}

void edges(const GrVertex& a, const GrVertex& b, const GrVertex& c, int32_t ca) {
    passes([&] {
        if (antialiased())
            GLIDE2.gr.grAADrawTriangle(&a, &b, &c, 1, 1, ca);
        else
            GLIDE2.gr.grDrawTriangle(&a, &b, &c);
    });
}

struct Glide2Draw {
    using Vertex = GrVertex;
    static Vertex convert(const void* host) { return ::convert(host); }
    static void triangle(const Vertex& a, const Vertex& b, const Vertex& c) { edges(a, b, c, 1); }
    // The diagonal from c back to a is inside the quad: never antialiased.
    static void quad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
        edges(a, b, c, 0);
        edges(c, d, a, 0);
    }
    // One pixel wide: the board draws lines itself.
    static void line(const Vertex& a, const Vertex& b) {
        passes([&] { (antialiased() ? GLIDE2.gr.grAADrawLine : GLIDE2.gr.grDrawLine)(&a, &b); });
    }
    static void point(const Vertex& a) { GLIDE2.gr.grDrawPoint(&a); }
};

}  // namespace

int32_t VEXHAL_drawtri(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c) {
    Glide2Draw::triangle(convert(a), convert(b), convert(c));
    return 1;
}

int32_t VEXHAL_drawquad(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c, VEXHAL_VERTEXP d) {
    Glide2Draw::quad(convert(a), convert(b), convert(c), convert(d));
    return 1;
}

int32_t VEXHAL_drawline(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b) {
    Glide2Draw::line(convert(a), convert(b));
    return 1;
}

int32_t VEXHAL_drawpoint(VEXHAL_VERTEXP a) {
    Glide2Draw::point(convert(a));
    return 1;
}

HAL_DEFINEWALKS(Glide2Draw)
