/*
 * Draws primitives with the software rasterizer into a 32-bit scratch copy of a context's draw
 * surface, then writes the copy back. A render runs in three steps that share LIB.scratch:
 * loadpage picks the context, the first draw call has readpage copy pixels and depth in, and
 * storepage converts both back to the surface's own layout. Each draw call reads the context's
 * states afresh, so a state changed between two calls affects the later one. The strip, list and
 * mesh entry points log the call and end in the same draw routine.
 */
#include <algorithm>

#include "platform/cif/standin/standin.h"

using namespace cifx;

namespace {

constexpr int32_t FORMAT1555 = 3, FORMAT565 = 4;

// Widens five bits to eight by repeating the top three below, so 31 becomes 255 and 16 becomes 132
// (128 | 4). The single alpha bit becomes 0xFF or 0.
uint32_t from1555(uint16_t p) {
    const uint32_t r = p >> 10 & 31, g = p >> 5 & 31, b = p & 31;
    return (p & 0x8000 ? 0xFF000000u : 0) | (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 |
           (b << 3 | b >> 2);
}

// Keeps the top five bits of each colour and the top bit of alpha, so alpha of 128 or more is
// stored as set. A pixel widened by from1555 comes back unchanged: 132 >> 3 is 16 again.
uint16_t to1555(uint32_t argb) {
    return static_cast<uint16_t>((argb >> 31) << 15 | (argb >> 19 & 31) << 10 | (argb >> 11 & 31) << 5 |
                                 (argb >> 3 & 31));
}

// A view of the surfaces the context's states name; it owns no memory. Both pitches are in bytes.
struct Page {
    uint8_t* pixels;
    int32_t pitch, width, height, format;
    uint8_t* depth;
    int32_t depthpitch;
};

// The draw size packs width in the low 16 bits and height above it: 0x01E00280 is 640 by 480.
Page pageof(const Context& c) {
    return {reinterpret_cast<uint8_t*>(c.states[CIF_DRAWSURFACE]),
            static_cast<int32_t>(c.states[CIF_DRAWPITCH]),
            static_cast<int32_t>(c.states[CIF_DRAWSIZE] & 0xFFFF),
            static_cast<int32_t>(c.states[CIF_DRAWSIZE] >> 16),
            static_cast<int32_t>(c.states[CIF_SURFACEFORMAT]),
            reinterpret_cast<uint8_t*>(c.states[CIF_DEPTHSURFACE]),
            static_cast<int32_t>(c.states[CIF_DEPTHPITCH])};
}

uint32_t readpixel(const Page& p, int32_t x, int32_t y) {
    const uint8_t* row = p.pixels + static_cast<ptrdiff_t>(y) * p.pitch;
    if (p.format == FORMAT1555) return from1555(reinterpret_cast<const uint16_t*>(row)[x]);
    if (p.format == FORMAT565)
        return raster_unpack(RasterFormat::rgb565, reinterpret_cast<const uint16_t*>(row)[x]);
    // 32-bit pixels already have the scratch layout and pass through whole, alpha included.
    return reinterpret_cast<const uint32_t*>(row)[x];
}

void writepixel(const Page& p, int32_t x, int32_t y, uint32_t argb) {
    uint8_t* row = p.pixels + static_cast<ptrdiff_t>(y) * p.pitch;
    if (p.format == FORMAT1555)
        reinterpret_cast<uint16_t*>(row)[x] = to1555(argb);
    else if (p.format == FORMAT565)
        reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(raster_pack(RasterFormat::rgb565, argb));
    else
        reinterpret_cast<uint32_t*>(row)[x] = argb;
}

// The pitch may exceed the row but not fall short of it: 640 pixels of format 6 need at least 2560
// bytes.
bool usable(const Page& p) {
    const int32_t bytes = p.format == 6 ? 4 : 2;
    return p.pixels != nullptr && p.width > 0 && p.height > 0 && p.pitch >= p.width * bytes;
}

// Four factor pairs have a rasterizer mode of their own; any other pair draws opaque.
RasterBlend blendof(intptr_t source, intptr_t dest) {
    if (source == CIF_BLEND_SOURCEALPHA && dest == CIF_BLEND_INVSOURCEALPHA) return RasterBlend::alpha;
    if (source == CIF_BLEND_SOURCEALPHA && dest == CIF_BLEND_ONE) return RasterBlend::additive;
    if (source == CIF_BLEND_ZERO && dest == CIF_BLEND_INVSOURCEALPHA) return RasterBlend::fade;
    if (source == CIF_BLEND_DESTCOLOUR && dest == CIF_BLEND_ZERO) return RasterBlend::multiply;
    return RasterBlend::opaque;
}

// Turns the context's states into rasterizer state for one draw call. It must run after readpage,
// because the defaults are set from the scratch target and the depth test depends on whether depth
// was loaded.
RasterState stateof(const Context& c) {
    RasterState s{};
    raster_state_default(&s, &LIB.scratch.target);
    // The scissor can narrow the default clip but not widen it: with a clip edge of 640, a scissor
    // edge of 800 leaves 640.
    s.clip_x0 = std::max(s.clip_x0, c.scissor.x0);
    s.clip_y0 = std::max(s.clip_y0, c.scissor.y0);
    s.clip_x1 = std::min(s.clip_x1, c.scissor.x1);
    s.clip_y1 = std::min(s.clip_y1, c.scissor.y1);
    s.gouraud = c.states[CIF_SHADING] == 3;
    // A handle that is not in use gives null, and the primitive is then drawn without a texture.
    const Texture* t =
        c.states[CIF_TEXTUREON] != 0 ? texture(static_cast<uint32_t>(c.states[CIF_TEXTURE])) : nullptr;
    if (t != nullptr) {
        s.texture = t->raster;
        s.address = t->clamp ? RasterAddress::clamp : RasterAddress::wrap;
        s.mipmap = t->mipmapped ? RasterMipmap::nearest : RasterMipmap::off;
        s.key_colour = t->key;
    }
    s.filter = c.states[CIF_FILTER] == 0 ? RasterFilter::point : RasterFilter::bilinear;
    const intptr_t blend = c.states[CIF_BLEND];
    s.blend = blend != 0 ? blendof(c.states[CIF_SOURCEBLEND], c.states[CIF_DESTBLEND]) : RasterBlend::opaque;
    // Blend mode 2 also drops pixels whose alpha is 0, and turns on the colour key if there is a
    // texture to take it from.
    if (blend == 2) {
        s.alpha_func = RasterCompare::greater;
        s.alpha_ref = 0;
        s.colour_key = t != nullptr;
    }
    const intptr_t depth = c.states[CIF_DEPTHMODE];
    s.depth = depth != 0 && !LIB.scratch.depth.empty() ? RasterDepth::z : RasterDepth::off;
    s.depth_func = c.states[CIF_DEPTHCOMPARE] == CIF_CMP_ALWAYS ? RasterCompare::always : RasterCompare::less;
    // Mode 2 both tests and writes depth; other nonzero modes test without writing.
    s.depth_write = depth == 2;
    if (c.states[CIF_FOG] != 0) {
        s.fog = RasterFog::linear;
        s.fog_colour = static_cast<uint32_t>(c.states[CIF_FOGCOLOUR]);
        s.fog_start = 0.0f;
        s.fog_end = 1.0f;
    }
    s.dither = c.states[CIF_DITHER] != 0;
    s.specular = c.states[CIF_SPECULAR] != 0;
    return s;
}

RasterVertex rasterof(const Context& c, const CIF_VERTEX& v) {
    RasterVertex r{v.x, v.y, v.z, v.oow, v.argb, v.specular, v.u, v.v};
    // Shading 0 ignores the vertex colour, alpha included, and uses opaque white.
    if (c.states[CIF_SHADING] == 0) r.argb = 0xFFFFFFFFu;
    return r;
}

// The primitives of `count` vertices in strip or list order.
int32_t draw(const CIF_VERTEX* const* vertices, int32_t count, bool strip) {
    Context* c = context(LIB.scratch.context);
    if (!LIB.scratch.active || c == nullptr || vertices == nullptr || count < 0) return CIF_FAILED;
    // All pointers are checked before anything is drawn, so a null one fails the call without
    // leaving part of it on the page.
    for (int32_t i = 0; i < count; ++i)
        if (vertices[i] == nullptr) return CIF_FAILED;
    if (!readpage()) return CIF_FAILED;
    const RasterState s = stateof(*c);
    const RasterTarget* target = &LIB.scratch.target;
    auto at = [&](int32_t i) { return rasterof(*c, *vertices[i]); };
    // Vertices too few for another primitive are ignored: six vertices make two quads as a strip,
    // but one as a list with two left over.
    switch (c->states[CIF_PRIMITIVE]) {
    case CIF_PRIM_QUADS:
        // Vertices i, i + 1, i + 3, i + 2 go round a quad, which is split along its diagonal
        // from i; a strip's quads share an edge, a list's stand alone.
        for (int32_t i = 0; i + 3 < count; i += strip ? 2 : 4) {
            const RasterVertex a = at(i), b = at(i + 1), d = at(i + 2), e = at(i + 3);
            raster_draw_triangle(target, &s, &a, &b, &e);
            raster_draw_triangle(target, &s, &a, &e, &d);
        }
        break;
    case CIF_PRIM_TRIANGLES:
        if (strip) {
            // Strip order: the odd triangles turn back, (v1, v3, v2).
            for (int32_t i = 0; i + 2 < count; ++i) {
                const RasterVertex a = at(i), b = at(i + 1), d = at(i + 2);
                // Swapping the last two vertices of odd triangles keeps the winding the same along
                // the whole strip.
                if (i % 2 == 0)
                    raster_draw_triangle(target, &s, &a, &b, &d);
                else
                    raster_draw_triangle(target, &s, &a, &d, &b);
            }
        } else {
            for (int32_t i = 0; i + 2 < count; i += 3) {
                const RasterVertex a = at(i), b = at(i + 1), d = at(i + 2);
                raster_draw_triangle(target, &s, &a, &b, &d);
            }
        }
        break;
    case CIF_PRIM_LINES:
        // Four vertices make three joined lines as a strip and two separate ones as a list.
        for (int32_t i = 0; i + 1 < count; i += strip ? 1 : 2) {
            const RasterVertex a = at(i), b = at(i + 1);
            raster_draw_line(target, &s, &a, &b);
        }
        break;
    case CIF_PRIM_POINTS:
        for (int32_t i = 0; i < count; ++i) {
            const RasterVertex a = at(i);
            raster_draw_point(target, &s, &a);
        }
        break;
    default: return CIF_FAILED;
    }
    return CIF_OK;
}

// Runs before draw has checked its arguments, so it copes with null pointers itself. At most eight
// positions are logged, cut to whole numbers.
void notevertices(const char* entry, const CIF_VERTEX* const* vertices, int32_t count) {
    if (!LIB.logging) return;
    std::string line = entry;
    line += ' ' + std::to_string(count);
    for (int32_t i = 0; vertices != nullptr && i < count && i < 8; ++i)
        if (vertices[i] != nullptr)
            line += ' ' + std::to_string(static_cast<int>(vertices[i]->x)) + ',' +
                    std::to_string(static_cast<int>(vertices[i]->y));
    note("%s", line.c_str());
}

}  // namespace

namespace cifx {

// Copies no pixels; clearing loaded makes the first draw call fetch the page. An unknown handle
// leaves the scratch state as it was.
bool loadpage(uint32_t handle) {
    if (context(handle) == nullptr) return false;
    LIB.scratch.context = handle;
    LIB.scratch.active = true;
    LIB.scratch.loaded = false;
    return true;
}

bool readpage() {
    Scratch& s = LIB.scratch;
    if (s.loaded) return true;
    Context* c = context(s.context);
    if (c == nullptr) return false;
    const Page p = pageof(*c);
    // Set before the page is judged, so an unusable one is not examined again at each primitive.
    s.loaded = true;
    if (!usable(p)) {
        // Nothing to draw into: the render runs, drawing nothing.
        s.pixels.clear();
        s.depth.clear();
        s.target = {nullptr, 0, 0, 0, RasterFormat::argb8888, nullptr, 0};
        return true;
    }
    // Rows are packed without the surface's padding, so pixel (x, y) is at y * width + x.
    s.pixels.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            s.pixels[static_cast<size_t>(y) * p.width + x] = readpixel(p, x, y);
    s.depth.clear();
    // Without a depth surface of at least two bytes a pixel, the depth vector stays empty, which
    // turns depth testing off in stateof.
    if (p.depth != nullptr && p.depthpitch >= p.width * 2) {
        s.depth.resize(s.pixels.size());
        for (int32_t y = 0; y < p.height; ++y) {
            const uint16_t* row =
                reinterpret_cast<const uint16_t*>(p.depth + static_cast<ptrdiff_t>(y) * p.depthpitch);
            // Repeating the high byte below spreads 16 bits over the full 24: 0xFFFF becomes
            // 0xFFFFFF and 0x8000 becomes 0x800080. Shifting right by 8 in storepage gives the old
            // value back.
            for (int32_t x = 0; x < p.width; ++x)
                s.depth[static_cast<size_t>(y) * p.width + x] =
                    static_cast<uint32_t>(row[x]) << 8 | row[x] >> 8;
        }
    }
    // The target points into the two vectors, so it must be set again whenever they are resized.
    s.target = {s.pixels.data(),
                p.width * 4,
                p.width,
                p.height,
                RasterFormat::argb8888,
                s.depth.empty() ? nullptr : s.depth.data(),
                p.width * 4};
    return true;
}

// Ends the render and writes the scratch copy back. Clearing active first makes later draw calls
// fail until the next loadpage.
void storepage() {
    Scratch& s = LIB.scratch;
    s.active = false;
    // No primitive fetched the page, so the surface already holds the right pixels and is left
    // alone.
    if (!s.loaded) return;
    s.loaded = false;
    Context* c = context(s.context);
    // The context may have gone since the render began, and empty pixels mean readpage found
    // nothing to draw into.
    if (c == nullptr || s.pixels.empty()) return;
    const Page p = pageof(*c);
    if (!usable(p)) return;
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            writepixel(p, x, y, s.pixels[static_cast<size_t>(y) * p.width + x]);
    if (!s.depth.empty() && p.depth != nullptr)
        for (int32_t y = 0; y < p.height; ++y) {
            uint16_t* row = reinterpret_cast<uint16_t*>(p.depth + static_cast<ptrdiff_t>(y) * p.depthpitch);
            for (int32_t x = 0; x < p.width; ++x)
                row[x] = static_cast<uint16_t>(
                    std::min<uint32_t>(s.depth[static_cast<size_t>(y) * p.width + x] >> 8, 0xFFFF));
        }
}

}  // namespace cifx

// The call is logged before it is checked, so failed calls appear in the log too.
int32_t ATI3DCIF_RenderPrimStrip_lib(const CIF_VERTEX* const* vertices, int32_t count) {
    notevertices("RenderPrimStrip", vertices, count);
    return draw(vertices, count, true);
}

int32_t ATI3DCIF_RenderPrimList_lib(const CIF_VERTEX* const* vertices, int32_t count) {
    notevertices("RenderPrimList", vertices, count);
    return draw(vertices, count, false);
}

// Resolves the indices to pointers and draws them as a list, so a vertex used twice is just named
// twice. The vertex array must reach the largest index.
int32_t ATI3DCIF_RenderPrimMesh_lib(const CIF_VERTEX* vertices, const uint32_t* indices, int32_t count) {
    note("RenderPrimMesh %d", count);
    if (vertices == nullptr || indices == nullptr || count < 0) return CIF_FAILED;
    std::vector<const CIF_VERTEX*> list(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) list[static_cast<size_t>(i)] = vertices + indices[i];
    return draw(list.data(), count, false);
}
