/*
 * Turns the stored settings and the client's vertices into what the rasterizer takes. A triangle
 * passes through drawbegin(), pipelinestate() and rastervertex() before it is drawn, and lines and
 * points use the same helpers. Textures are decoded from a unit's memory at first use and cached
 * in that unit until texturestale() destroys them. Unit 0's function and factor decide whether its
 * own texels, those of unit 1 or both are used.
 */
#include <algorithm>
#include <cstring>

#include "platform/glide3/standin/standin.h"

// How the pipeline as set becomes the rasterizer's state: the combines the render
// modules use, the unit textures decoded from the units' memory, depth, fog, blending.

namespace glide3x {

namespace {

// The constant colour: no entry the modules bind sets it, so it keeps its opaque white.
constexpr uint32_t CONSTANT = 0xFFFFFFFFu;

// An unlisted format gives the value 0, which decode() takes as unsupported, so no usable
// RasterTexel may have that value.
RasterTexel texelformat(int32_t format) {
    switch (format) {
    case GR_TEXFMT_RGB_565: return RasterTexel::rgb565;
    case GR_TEXFMT_ARGB_1555: return RasterTexel::argb1555;
    case GR_TEXFMT_ARGB_4444: return RasterTexel::argb4444;
    case GR_TEXFMT_P_8: return RasterTexel::index8;
    case GR_TEXFMT_ALPHA_INTENSITY_44: return RasterTexel::alphaintensity44;
    case GR_TEXFMT_AP_88: return RasterTexel::alphaindex88;
    default: return RasterTexel{0};
    }
}

// Relies on the numbering of the formats: those below GR_TEXFMT_ARGB_8332 take one byte a texel,
// the others two.
int32_t texelbytes(int32_t format) { return format < GR_TEXFMT_ARGB_8332 ? 1 : 2; }

// The lod is the base-2 logarithm of the long side. Lod 8 with aspect 2 gives 256x64, with aspect
// -2 it gives 64x256. The lower limit matters for small levels: lod 1 with aspect 2 would give a
// height of 2 >> 2 = 0.
void side(int32_t lod, int32_t aspect, int32_t* width, int32_t* height) {
    *width = 1 << lod;
    *height = 1 << lod;
    if (aspect > 0) *height = std::max(1, *height >> aspect);
    if (aspect < 0) *width = std::max(1, *width >> -aspect);
}

// The unit's levels, each padded to the unit's 8-byte blocks, packed for the rasterizer.
RasterTexture* decode(const Tmu& tmu) {
    const GrTexInfo& info = tmu.info;
    RasterTexel format = texelformat(info.format);
    if (format == RasterTexel{0}) return nullptr;
    int32_t width, height;
    side(info.largeLodLog2, info.aspectRatioLog2, &width, &height);
    // Counts the levels below the largest: lods 8 to 0 give 8, while the loop below runs 9 times.
    int32_t levels = info.largeLodLog2 - info.smallLodLog2;
    bool alphapalette = LIB.palettetype == GR_TEXTABLE_PALETTE_6666_EXT;
    RasterTexture* texture = raster_texture_create(
        width, height, format, alphapalette ? RasterPalette::argb8888 : RasterPalette::rgb888, levels);
    if (texture == nullptr) return nullptr;
    std::vector<uint8_t> packed(raster_texture_bytes(width, height, format, levels));
    size_t from = tmu.source, to = 0;
    for (int32_t lod = info.largeLodLog2; lod >= info.smallLodLog2; --lod) {
        int32_t w, h;
        side(lod, info.aspectRatioLog2, &w, &h);
        size_t bytes = size_t(w) * h * texelbytes(info.format);
        // Copying ends at the first level that would run past the unit's memory or the packed
        // buffer; what is left of the buffer keeps its zeros.
        if (from + bytes > tmu.memory.size() || to + bytes > packed.size()) break;
        std::memcpy(packed.data() + to, tmu.memory.data() + from, bytes);
        // Rounds up to a multiple of 8: a 2x2 level of one-byte texels moves from on by 8 but to
        // by only 4.
        from += (bytes + 7) & ~size_t{7};
        to += bytes;
    }
    raster_texture_upload(texture, packed.data(), LIB.palette);
    return texture;
}

// A cached texture is found by address, lods, aspect and format, not by content. Whoever changes
// the unit's memory or the palette type must call texturestale(), or the old decoding is drawn.
// The cache owns the result. A failed decode gives null and is not cached, so the next draw tries
// again.
const RasterTexture* unittexture(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= LIB.tmus.size()) return nullptr;
    Tmu& tmu = LIB.tmus[static_cast<size_t>(index)];
    if (!tmu.sourced) return nullptr;
    const GrTexInfo& i = tmu.info;
    for (const Tmu::Decoded& d : tmu.decoded)
        if (d.start == tmu.source && d.small == i.smallLodLog2 && d.large == i.largeLodLog2 &&
            d.aspect == i.aspectRatioLog2 && d.format == i.format)
            return d.texture;
    RasterTexture* texture = decode(tmu);
    if (texture != nullptr)
        tmu.decoded.push_back(
            {tmu.source, i.smallLodLog2, i.largeLodLog2, i.aspectRatioLog2, i.format, texture});
    return texture;
}

// What unit 0 makes of the texels: its own, the one unit 1 passes on, or both met.
enum class Units { own, passed, sum, product };

// With one unit, or with nothing sourced in unit 1, unit 0 stands alone whatever its function.
// Otherwise scaling the other input by the local one is a product, scaling it by another factor
// passes unit 1 on, and adding the local one is a sum. LIB.tmus must not be empty.
Units units() {
    const Tmu& first = LIB.tmus.front();
    if (LIB.tmus.size() < 2 || !LIB.tmus[1].sourced) return Units::own;
    if (first.function == GR_COMBINE_FUNCTION_SCALE_OTHER)
        return first.factor == GR_COMBINE_FACTOR_LOCAL ? Units::product : Units::passed;
    if (first.function == GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL) return Units::sum;
    return Units::own;
}

// The unit whose texture is the first (or only) one drawn.
int32_t textureunit() { return units() == Units::passed ? 1 : 0; }

bool dual() { return units() == Units::sum || units() == Units::product; }

// A texture counts only when the combine also uses its other input, which the functions numbered
// from GR_COMBINE_FUNCTION_SCALE_OTHER up do.
bool textured() {
    return LIB.pipe.colour[3] == GR_COMBINE_OTHER_TEXTURE &&
           LIB.pipe.colour[0] >= GR_COMBINE_FUNCTION_SCALE_OTHER;
}

RasterCombine combinekind() {
    const int32_t* c = LIB.pipe.colour;
    if (c[0] == GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL_ALPHA) return RasterCombine::modulate_add_alpha;
    if (c[0] == GR_COMBINE_FUNCTION_SCALE_OTHER && c[1] == GR_COMBINE_FACTOR_ONE) return RasterCombine::decal;
    return RasterCombine::modulate;
}

// Only the pairs listed here have a rasterizer mode. Any other pair draws opaque, and so does the
// pair one and zero that resetpipeline() sets.
RasterBlend blending() {
    const int32_t source = LIB.pipe.blend[0], dest = LIB.pipe.blend[1];
    if (source == GR_BLEND_SRC_ALPHA && dest == GR_BLEND_ONE_MINUS_SRC_ALPHA) return RasterBlend::alpha;
    // A source of one adds as the source alpha does for the opaque texels it is used on.
    if ((source == GR_BLEND_SRC_ALPHA || source == GR_BLEND_ONE) && dest == GR_BLEND_ONE)
        return RasterBlend::additive;
    if (source == GR_BLEND_ZERO && dest == GR_BLEND_ONE_MINUS_SRC_ALPHA) return RasterBlend::fade;
    if (source == GR_BLEND_DST_COLOR && dest == GR_BLEND_ZERO) return RasterBlend::multiply;
    return RasterBlend::opaque;
}

RasterAddress addressing(int32_t clamp) {
    if (clamp == GR_TEXTURECLAMP_WRAP) return RasterAddress::wrap;
    if (clamp == GR_TEXTURECLAMP_MIRROR_EXT) return RasterAddress::mirror;
    return RasterAddress::clamp;
}

RasterDepth depthkind(int32_t mode) {
    if (mode == GR_DEPTHBUFFER_ZBUFFER) return RasterDepth::z;
    if (mode == GR_DEPTHBUFFER_WBUFFER) return RasterDepth::w;
    return RasterDepth::off;
}

}  // namespace

// Built for immediate use: fog_table points into LIB.pipe and the textures belong to the units'
// caches, so the state must not outlive a change to either.
void pipelinestate(RasterState* s) {
    const Pipeline& p = LIB.pipe;
    *s = LIB.raster;  // the clip rectangle
    s->cull = RasterCull::none;
    s->gouraud = true;
    s->texture = textured() ? unittexture(textureunit()) : nullptr;
    const Tmu& unit = LIB.tmus[static_cast<size_t>(textureunit())];
    s->combine = combinekind();
    s->filter = unit.filter == GR_TEXTUREFILTER_BILINEAR ? RasterFilter::bilinear : RasterFilter::point;
    s->address = addressing(unit.clamp);
    s->mipmap = unit.mipmap == GR_MIPMAP_DISABLE ? RasterMipmap::off : RasterMipmap::nearest;
    s->lod_bias = unit.lodbias;
    s->texture2 = s->texture != nullptr && dual() ? unittexture(1) : nullptr;
    s->units = units() == Units::sum       ? RasterUnits::sum
               : units() == Units::product ? RasterUnits::product
                                           : RasterUnits::one;
    // With a single unit this is a mere filler, since texture2 is null then.
    s->address2 = addressing(LIB.tmus.size() > 1 ? LIB.tmus[1].clamp : unit.clamp);
    s->blend = blending();
    // The cast needs RasterCompare to number its comparisons from 0 to 7 in the order of the
    // GR_CMP values.
    s->alpha_func = static_cast<RasterCompare>(std::clamp(p.alphafunction, 0, 7));
    s->alpha_ref = p.alpharef;
    s->colour_key = p.chromakey && s->texture != nullptr;
    s->key_colour = p.chromacolour;
    s->depth = depthkind(p.depthmode);
    s->depth_func = static_cast<RasterCompare>(std::clamp(p.depthfunction, 0, 7));
    s->depth_write = p.depthmask;
    // The board's bias is in 16-bit depth units; z keys have 24 bits.
    s->depth_bias = s->depth == RasterDepth::z ? p.depthbias * 256 : p.depthbias;
    s->fog = p.fogmode == GR_FOG_WITH_TABLE_ON_Q ? RasterFog::table : RasterFog::off;
    s->fog_table = p.fogtable;
    s->fog_colour = p.fogcolour;
    s->specular = false;
    s->dither = p.dither;
    s->line_width = 1.0f;
}

namespace {

// An absent parameter reads as 0, so a caller that needs another default, as for q, tests the
// layout itself.
float floatat(const void* vertex, int32_t param, int32_t word) {
    float value = 0;
    if (LIB.layout[param] >= 0)
        std::memcpy(&value, static_cast<const uint8_t*>(vertex) + LIB.layout[param] + 4 * word, sizeof value);
    return value;
}

}  // namespace

// The start is untextured and opaque: vertex colours pass through, nearer depths win and the alpha
// test lets everything through. The units are not touched here.
void resetpipeline() {
    Pipeline& p = LIB.pipe;
    p = Pipeline{};
    const int32_t iterated[4] = {GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_ITERATED,
                                 GR_COMBINE_OTHER_ITERATED};
    std::memcpy(p.colour, iterated, sizeof iterated);
    std::memcpy(p.alpha, iterated, sizeof iterated);
    p.blend[0] = GR_BLEND_ONE;
    p.blend[1] = GR_BLEND_ZERO;
    p.depthfunction = GR_CMP_LESS;
    p.alphafunction = GR_CMP_ALWAYS;
}

// A negative number means all units. The textures are destroyed before the list is cleared, as it
// holds the only pointers by which they can be freed.
void texturestale(int32_t tmu) {
    for (size_t i = 0; i < LIB.tmus.size(); ++i) {
        if (tmu >= 0 && static_cast<size_t>(tmu) != i) continue;
        for (Tmu::Decoded& d : LIB.tmus[i].decoded) raster_texture_destroy(d.texture);
        LIB.tmus[i].decoded.clear();
    }
}

RasterVertex rastervertex(const void* vertex) {
    RasterVertex v{};
    v.x = floatat(vertex, GR_PARAM_XY, 0);
    v.y = floatat(vertex, GR_PARAM_XY, 1);
    // A client's z spans 16 bits, so 32768 becomes 0.5. A missing q counts as 1, which leaves the
    // texture without perspective.
    v.z = LIB.layout[GR_PARAM_Z] >= 0 ? floatat(vertex, GR_PARAM_Z, 0) / 65536.0f : 0.0f;
    v.oow = LIB.layout[GR_PARAM_Q] >= 0 ? floatat(vertex, GR_PARAM_Q, 0) : 1.0f;
    v.argb = CONSTANT;
    if (LIB.layout[GR_PARAM_PARGB] >= 0)
        std::memcpy(&v.argb, static_cast<const uint8_t*>(vertex) + LIB.layout[GR_PARAM_PARGB], sizeof v.argb);
    // A constant local input replaces just its own part of the colour: red, green and blue here,
    // alpha below.
    if (LIB.pipe.colour[2] == GR_COMBINE_LOCAL_CONSTANT)
        v.argb = (v.argb & 0xFF000000u) | (CONSTANT & 0xFFFFFF);
    if (LIB.pipe.alpha[2] == GR_COMBINE_LOCAL_CONSTANT)
        v.argb = (v.argb & 0xFFFFFF) | (CONSTANT & 0xFF000000u);
    float uv[2];
    // The unit is chosen as pipelinestate() chooses the first texture, so the coordinates fit the
    // texture that is bound.
    unitcoordinates(vertex, textureunit(), v.oow, uv);
    v.u = uv[0];
    v.v = uv[1];
    return v;
}

void unitcoordinates(const void* vertex, int32_t unit, float q, float uv[2]) {
    uv[0] = uv[1] = 0;
    // Unit 1 reads the second pair when the layout has one.
    int32_t param = unit == 1 && LIB.layout[GR_PARAM_ST1] >= 0 ? GR_PARAM_ST1 : GR_PARAM_ST0;
    if (static_cast<size_t>(unit) >= LIB.tmus.size() || !LIB.tmus[static_cast<size_t>(unit)].sourced ||
        LIB.layout[param] < 0)
        return;
    // s and t run 0..256 across the texture's long side, times q.
    const GrTexInfo& info = LIB.tmus[static_cast<size_t>(unit)].info;
    int32_t width, height;
    side(info.largeLodLog2, info.aspectRatioLog2, &width, &height);
    // A q of 0 would divide by zero, so 1 takes its place.
    const float longside = static_cast<float>(1 << info.largeLodLog2), scale = (q != 0 ? q : 1.0f) * 256.0f;
    // For a 256x64 texture with q = 0.5, scale is 128; s = 64 gives 64 / 128 * 256 / 256 = 0.5,
    // and t = 16 gives 16 / 128 * 256 / 64 = 0.5.
    uv[0] = floatat(vertex, param, 0) / scale * longside / static_cast<float>(width);
    uv[1] = floatat(vertex, param, 1) / scale * longside / static_cast<float>(height);
}

void drawtriangle(const void* a, const void* b, const void* c, uint32_t smooth) {
    Board* board = current();
    if (board == nullptr || a == nullptr || b == nullptr || c == nullptr) return;
    RasterTarget target;
    drawbegin(board, &target);
    RasterState state;
    pipelinestate(&state);
    RasterVertex va = rastervertex(a), vb = rastervertex(b), vc = rastervertex(c);
    // The vertices carry the coordinates of one unit only, so those for unit 1 travel in a
    // separate array, one pair for each corner in the same order.
    if (state.texture2 != nullptr) {
        float second[3][2];
        unitcoordinates(a, 1, va.oow, second[0]);
        unitcoordinates(b, 1, vb.oow, second[1]);
        unitcoordinates(c, 1, vc.oow, second[2]);
        raster_draw_triangle2(&target, &state, &va, &vb, &vc, second);
    } else {
        raster_draw_triangle(&target, &state, &va, &vb, &vc);
    }
    // Smoothing is a second pass over the filled triangle, along the edges whose bits are set, so
    // it has to come after the fill.
    if (smooth != 0) raster_smooth_edges(&target, &state, &va, &vb, &vc, smooth);
}

}  // namespace glide3x
