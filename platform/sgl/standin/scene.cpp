/*
 * Collects a frame's geometry and draws it in one go. sgltri_startofframe opens the frame, the
 * geometry calls append copies of their vertices and context to LIB.frame, and sgltri_render asks
 * the address callback for a surface, draws the copies in the order they came and closes the
 * frame. Geometry that arrives outside an open frame is dropped. Rendering finishes before
 * sgltri_render returns; the completion polls count down a number set for tests.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sgl/standin/standin.h"

using namespace sglx;

namespace {

// The caller's vertices must be packed in RasterVertex's layout. Copying the bytes puts no
// alignment demand on the caller's pointer.
RasterVertex vertexat(const void* vertices, int32_t index) {
    RasterVertex v;
    std::memcpy(&v, static_cast<const uint8_t*>(vertices) + static_cast<size_t>(index) * sizeof v, sizeof v);
    return v;
}

// Copies the whole context with the corners, so the caller may change flags or reuse its vertex
// memory before the render. At most three corners fit.
void capture(Primitive::Kind kind, const SGL_CONTEXT* context, const void* vertices, const int32_t* index,
             int32_t corners) {
    Primitive p{kind, {}, *context};
    for (int32_t i = 0; i < corners; ++i) p.v[i] = vertexat(vertices, index[i]);
    LIB.frame.push_back(p);
}

// The shared gate of the geometry calls. As it requires a count above 0, callers may read the
// first face or pair once it and their own null checks have passed.
bool open(const SGL_CONTEXT* context, int32_t count, const void* vertices) {
    return LIB.frameopen && context != nullptr && count > 0 && vertices != nullptr;
}

uint32_t colourof(const float rgb[3]) {
    uint32_t argb = 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
        // Adding 0.5 rounds to the nearest step: 0.5 becomes 128, and 1.0 becomes 255.5, cut to
        // 255. Clamping first keeps each channel within its own byte.
        const float c = std::clamp(rgb[i], 0.0f, 1.0f) * 255.0f + 0.5f;
        argb |= static_cast<uint32_t>(c) << (16 - 8 * i);
    }
    return argb;
}

// Starts from the defaults each time, because one RasterState serves the whole frame and settings
// such as fog or texture would otherwise leak into the next primitive. The clip comes from the
// context given to the render, the rest from the primitive's own copy.
void primitivestate(const Primitive& p, const RasterTarget* target, const int32_t clip[4], RasterState* s) {
    raster_state_default(s, target);
    s->clip_x0 = clip[0];
    s->clip_y0 = clip[1];
    s->clip_x1 = clip[2];
    s->clip_y1 = clip[3];
    const SGL_CONTEXT& c = p.context;
    s->gouraud = (c.flags & SGLTT_GOURAUD) != 0;
    s->specular = (c.flags & SGLTT_HIGHLIGHT) != 0;
    s->dither = (c.flags & SGLTT_NODITHER) == 0;
    s->filter = (c.flags & SGLTT_BILINEAR) != 0 ? RasterFilter::bilinear : RasterFilter::point;
    s->address = RasterAddress::wrap;
    s->depth = (c.flags & SGLTT_NODEPTH) != 0 ? RasterDepth::off : RasterDepth::z;
    if ((c.flags & SGLTT_DEPTHBIAS) != 0) s->depth_bias = c.depthbias * 256;
    if ((c.flags & SGLTT_FOG) != 0 && c.fogdensity > 0) {
        s->fog = RasterFog::exp;
        // A density of 128 becomes 0.5. Zero or less leaves fog off even when the flag is set.
        s->fog_density = static_cast<float>(c.fogdensity) / 256.0f;
        s->fog_colour = colourof(c.fogcolour);
    }
    // The name is resolved at render time, not at capture: a texture replaced in between shows its
    // new texels, and a deleted one leaves the primitive untextured.
    const Texture* t = (c.flags & SGLTT_TEXTURE) != 0 ? texture(c.texturename) : nullptr;
    if (t != nullptr && t->raster != nullptr && p.kind != Primitive::shadow) {
        s->texture = t->raster;
        s->mipmap = raster_texture_levels(t->raster) > 0 ? RasterMipmap::nearest : RasterMipmap::off;
        if (t->type >= SGL_TRANSLUCENT) s->blend = RasterBlend::alpha;
    }
    // Set last, as a shadow takes no texture and so cannot have been given the alpha blend above.
    if (p.kind == Primitive::shadow) s->blend = RasterBlend::multiply;
}

void drawframe(const SGL_CONTEXT* context, const SGL_SURFACE& surface) {
    RasterTarget target{surface.pixels,
                        surface.pitch,
                        LIB.width,
                        LIB.height,
                        surface.bits == 32 ? RasterFormat::argb8888 : RasterFormat::rgb565,
                        LIB.depth.data(),
                        4 * LIB.width};
    // The right and bottom tiles are inclusive, hence the + 1: tiles 2 to 3 cover pixels 64 up to,
    // but not including, 128. A right tile of -1 gives an edge of 0 and so an empty area. Clamping
    // before multiplying keeps huge tile numbers from overflowing.
    const int32_t* tiles = context->cliptiles;
    const int32_t clip[4] = {std::clamp(tiles[0], 0, 4096) * SGL_TILE,
                             std::clamp(tiles[1], 0, 4096) * SGL_TILE,
                             std::min((std::clamp(tiles[2], -1, 4096) + 1) * SGL_TILE, LIB.width),
                             std::min((std::clamp(tiles[3], -1, 4096) + 1) * SGL_TILE, LIB.height)};
    // The background fills just the clipped tiles, so pixels outside them keep what the surface
    // held. Depth is reset over the whole screen, since the buffer is kept from frame to frame.
    raster_clear(&target, clip[0], clip[1], clip[2], clip[3], colourof(context->background));
    raster_clear_depth(&target, 0, 0, LIB.width, LIB.height, RASTER_DEPTH_FAR);
    RasterState state;
    for (Primitive& p : LIB.frame) {
        primitivestate(p, &target, clip, &state);
        // Whatever colours the caller gave, a shadow is drawn in one flat grey. This overwrites
        // the frame's own copy, which sgltri_render discards afterwards.
        if (p.kind == Primitive::shadow)
            for (RasterVertex& v : p.v) v.argb = 0xFF808080;
        switch (p.kind) {
        case Primitive::triangle:
        case Primitive::shadow: raster_draw_triangle(&target, &state, &p.v[0], &p.v[1], &p.v[2]); break;
        case Primitive::line: raster_draw_line(&target, &state, &p.v[0], &p.v[1]); break;
        case Primitive::point: raster_draw_point(&target, &state, &p.v[0]); break;
        }
    }
}

}  // namespace

void sgltri_startofframe(SGL_CONTEXT* context) {
    note("sgltri_startofframe");
    if (context == nullptr) return;
    // Written back into the caller's context: 1 / 32 = 0.03125 tiles per pixel on both axes.
    context->tilescale[0] = context->tilescale[1] = 1.0f / SGL_TILE;
    // Anything left from a frame that was started but not rendered is thrown away.
    LIB.frame.clear();
    LIB.frameopen = true;
}

void sgltri_render(SGL_CONTEXT* context) {
    if (context != nullptr)
        note("sgltri_render %zu density %d clip %d %d %d %d", LIB.frame.size(), context->fogdensity,
             context->cliptiles[0], context->cliptiles[1], context->cliptiles[2], context->cliptiles[3]);
    SGL_SURFACE surface{};
    if (LIB.frameopen && context != nullptr && LIB.device != 0 && LIB.callback != nullptr) {
        const int32_t answer = LIB.callback(LIB.callbackdata, &surface);
        // A 15-bit surface is refused because drawframe knows two layouts: 32 bits, and 565 for
        // every other value.
        if (answer == 0 && surface.pixels != nullptr && surface.bits != 15)
            drawframe(context, surface);
        else
            note("render refused %d", answer);
    }
    // The frame ends whether it was drawn, refused or skipped, so the next geometry needs a new
    // sgltri_startofframe.
    LIB.frame.clear();
    LIB.frameopen = false;
    LIB.pending = LIB.pendingpolls;
}

// With pendingpolls at 2, three polls without wait answer 1, 1, 0. A nonzero wait drops what is
// left and answers 0 at once.
int32_t sgltri_isrendercomplete(SGL_CONTEXT*, int32_t wait) {
    note("sgltri_isrendercomplete %d", wait);
    if (wait != 0) LIB.pending = 0;
    if (LIB.pending == 0) return 0;
    --LIB.pending;
    return 1;
}

void sgltri_triangles(SGL_CONTEXT* context, int32_t count, const void* faces, const void* vertices) {
    if (!open(context, count, vertices) || faces == nullptr) return;
    if ((context->flags & SGLTT_STRIPMODE) != 0) {
        const auto* words = static_cast<const uint16_t(*)[4]>(faces);
        note("sgltri_triangles %d strip %u %u", count, words[0][0], words[0][3]);
        for (int32_t f = 0; f < count; ++f) {
            // The first three words are the corner indices, widened to the type capture takes. The
            // fourth does not affect the drawing; the first face's is logged.
            const int32_t index[3] = {words[f][0], words[f][1], words[f][2]};
            capture(Primitive::triangle, context, vertices, index, 3);
        }
        return;
    }
    note("sgltri_triangles %d", count);
    const auto* index = static_cast<const int32_t(*)[3]>(faces);
    for (int32_t f = 0; f < count; ++f) capture(Primitive::triangle, context, vertices, index[f], 3);
}

void sgltri_quads(SGL_CONTEXT* context, int32_t count, const int32_t (*faces)[4], const void* vertices) {
    note("sgltri_quads %d", count);
    if (!open(context, count, vertices) || faces == nullptr) return;
    for (int32_t f = 0; f < count; ++f) {
        // Split along the diagonal from corner 0 to corner 2: corners 0 1 2 3 become 0 1 2 and 0 2
        // 3, which keeps the winding of both halves the same.
        const int32_t first[3] = {faces[f][0], faces[f][1], faces[f][2]};
        const int32_t second[3] = {faces[f][0], faces[f][2], faces[f][3]};
        capture(Primitive::triangle, context, vertices, first, 3);
        capture(Primitive::triangle, context, vertices, second, 3);
    }
}

void sgltri_points(SGL_CONTEXT* context, int32_t count, const void* vertices) {
    note("sgltri_points %d", count);
    if (!open(context, count, vertices)) return;
    // Points have no index list; the vertices are taken in order, with i serving as a one-entry
    // list.
    for (int32_t i = 0; i < count; ++i) capture(Primitive::point, context, vertices, &i, 1);
}

void sgltri_lines(SGL_CONTEXT* context, int32_t count, const uint16_t (*pairs)[2], const void* vertices) {
    if (!open(context, count, vertices) || pairs == nullptr) return;
    // Reads the first pair, so it has to stay below the checks.
    note("sgltri_lines %d %u", count, pairs[0][0]);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index[2] = {pairs[i][0], pairs[i][1]};
        capture(Primitive::line, context, vertices, index, 2);
    }
}

void sgltri_shadow(SGL_CONTEXT* context, int32_t count, const int32_t (*faces)[3], const void* vertices,
                   const int32_t words[4]) {
    if (!open(context, count, vertices) || faces == nullptr || words == nullptr) return;
    // The context's word202 and the four words go to the log alone; the shadow's look comes from
    // primitivestate and drawframe.
    note("sgltri_shadow %d %d %d %d %d %d", count, context->word202, words[0], words[1], words[2], words[3]);
    for (int32_t f = 0; f < count; ++f) capture(Primitive::shadow, context, vertices, faces[f], 3);
}
