/*
 * Takes the Glide calls that set render state and those that draw. Settings go into LIB.pipe or
 * into a unit's entry in LIB.tmus, and a refused call leaves the earlier value in place. Nothing
 * reaches the rasterizer until a draw, which builds a new state from all of them. Vertices are
 * read through LIB.layout, so grVertexLayout has to describe them before the first draw.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/glide3/standin/standin.h"

// The pipeline's settings are checked, noted and kept; the rasterizer draws with them
// (render.cpp).

using namespace glide3x;

namespace {

// Serves both the colour and the alpha combine. The order in kept matters, since the renderer
// reads it by index: 0 function, 1 factor, 2 local, 3 other. All four are checked before one is
// stored, so a refusal cannot leave a half-changed combine. The invert flag is only logged.
void combine(const char* call, int32_t function, int32_t factor, int32_t local, int32_t other, int32_t invert,
             int32_t kept[4]) {
    note("%s %d %d %d %d %d", call, function, factor, local, other, invert);
    if (!inrange(function, 0, GR_COMBINE_FUNCTIONS - 1) || !inrange(factor, 0, GR_COMBINE_FACTORS - 1) ||
        !inrange(local, 0, GR_COMBINE_LOCALS - 1) || !inrange(other, 0, GR_COMBINE_OTHERS - 1))
        return refuse(call);
    kept[0] = function;
    kept[1] = factor;
    kept[2] = local;
    kept[3] = other;
}

// The range follows the number of units LIB.tmus holds at the moment: with two, 0 and 1 pass.
bool validtmu(int32_t tmu) { return tmu >= 0 && static_cast<size_t>(tmu) < LIB.tmus.size(); }

// A parameter absent from the layout reads as 0. The copy avoids any need for the client's vertex
// to be aligned. With XY at offset 8, word 1 is read from byte 8 + 4 = 12.
float floatat(const void* vertex, int32_t param, int32_t word = 0) {
    float value = 0;
    if (LIB.layout[param] >= 0)
        std::memcpy(&value, static_cast<const uint8_t*>(vertex) + LIB.layout[param] + 4 * word, sizeof value);
    return value;
}

// "x,y" of a vertex for the log; with all, also "z,q,s,t".
std::string where(const void* vertex, bool all = false) {
    // Six numbers of at most 12 characters, such as -1.17549e-38, with five commas and the end
    // mark take 78 bytes.
    char text[96];
    if (all)
        std::snprintf(text, sizeof text, "%g,%g,%g,%g,%g,%g", double(floatat(vertex, GR_PARAM_XY)),
                      double(floatat(vertex, GR_PARAM_XY, 1)), double(floatat(vertex, GR_PARAM_Z)),
                      double(floatat(vertex, GR_PARAM_Q)), double(floatat(vertex, GR_PARAM_ST0)),
                      double(floatat(vertex, GR_PARAM_ST0, 1)));
    else
        std::snprintf(text, sizeof text, "%g,%g", double(floatat(vertex, GR_PARAM_XY)),
                      double(floatat(vertex, GR_PARAM_XY, 1)));
    return text;
}

}  // namespace

namespace glide3x {

// Returns what raster_draw_line reports, so that grDrawLine can log it, and 0 when there is no
// board or vertex to draw with.
int64_t drawline(const void* a, const void* b) {
    Board* board = current();
    if (board == nullptr || a == nullptr || b == nullptr) return 0;
    RasterTarget target;
    drawbegin(board, &target);
    RasterState state;
    pipelinestate(&state);
    RasterVertex va = rastervertex(a), vb = rastervertex(b);
    return raster_draw_line(&target, &state, &va, &vb);
}

}  // namespace glide3x

void grColorCombine(int32_t function, int32_t factor, int32_t local, int32_t other, int32_t invert) {
    combine("grColorCombine", function, factor, local, other, invert, LIB.pipe.colour);
}

void grAlphaCombine(int32_t function, int32_t factor, int32_t local, int32_t other, int32_t invert) {
    combine("grAlphaCombine", function, factor, local, other, invert, LIB.pipe.alpha);
}

// Only the colour function and factor are kept: units() in the renderer decides by this pair how
// unit 0 meets unit 1. The alpha pair is checked and logged.
void grTexCombine(int32_t tmu, int32_t rgbfunction, int32_t rgbfactor, int32_t alphafunction,
                  int32_t alphafactor, int32_t rgbinvert, int32_t alphainvert) {
    note("grTexCombine %d %d %d %d %d %d %d", tmu, rgbfunction, rgbfactor, alphafunction, alphafactor,
         rgbinvert, alphainvert);
    if (!validtmu(tmu) || !inrange(rgbfunction, 0, GR_COMBINE_FUNCTIONS - 1) ||
        !inrange(alphafunction, 0, GR_COMBINE_FUNCTIONS - 1) ||
        !inrange(rgbfactor, 0, GR_COMBINE_FACTORS - 1) || !inrange(alphafactor, 0, GR_COMBINE_FACTORS - 1))
        return refuse("grTexCombine");
    LIB.tmus[static_cast<size_t>(tmu)].function = rgbfunction;
    LIB.tmus[static_cast<size_t>(tmu)].factor = rgbfactor;
}

// All four factors must be valid, but only the colour pair is stored, source first, as blending()
// reads it.
void grAlphaBlendFunction(int32_t rgbsource, int32_t rgbdest, int32_t alphasource, int32_t alphadest) {
    note("grAlphaBlendFunction %d %d %d %d", rgbsource, rgbdest, alphasource, alphadest);
    for (int32_t f : {rgbsource, rgbdest, alphasource, alphadest})
        if (!inrange(f, 0, GR_BLEND_FACTORS - 1)) return refuse("grAlphaBlendFunction");
    LIB.pipe.blend[0] = rgbsource;
    LIB.pipe.blend[1] = rgbdest;
}

void grAlphaTestReferenceValue(uint8_t value) {
    note("grAlphaTestReferenceValue %u", value);
    LIB.pipe.alpharef = value;
}

void grAlphaTestFunction(int32_t function) {
    note("grAlphaTestFunction %d", function);
    if (!inrange(function, GR_CMP_NEVER, GR_CMP_ALWAYS)) return refuse("grAlphaTestFunction");
    LIB.pipe.alphafunction = function;
}

void grDepthBufferFunction(int32_t function) {
    note("grDepthBufferFunction %d", function);
    if (!inrange(function, GR_CMP_NEVER, GR_CMP_ALWAYS)) return refuse("grDepthBufferFunction");
    LIB.pipe.depthfunction = function;
}

void grDepthBufferMode(int32_t mode) {
    note("grDepthBufferMode %d", mode);
    if (!inrange(mode, GR_DEPTHBUFFER_DISABLE, GR_DEPTHBUFFER_WBUFFER)) return refuse("grDepthBufferMode");
    LIB.pipe.depthmode = mode;
}

void grDepthMask(int32_t on) {
    note("grDepthMask %d", on);
    LIB.pipe.depthmask = on != 0;
}

// Kept in the client's units; pipelinestate() scales it when the depth mode uses z.
void grDepthBiasLevel(int32_t level) {
    note("grDepthBiasLevel %d", level);
    LIB.pipe.depthbias = level;
}

// The mode is checked but not stored, because pipelinestate() draws with culling off.
void grCullMode(int32_t mode) {
    note("grCullMode %d", mode);
    if (!inrange(mode, GR_CULL_DISABLE, GR_CULL_POSITIVE)) refuse("grCullMode");
}

void grDitherMode(int32_t mode) {
    note("grDitherMode %d", mode);
    if (!inrange(mode, GR_DITHER_DISABLE, GR_DITHER_4x4)) return refuse("grDitherMode");
    // Only on or off is kept, so the dither patterns a client can choose from all draw alike.
    LIB.pipe.dither = mode != GR_DITHER_DISABLE;
}

void grChromakeyMode(int32_t mode) {
    note("grChromakeyMode %d", mode);
    if (!inrange(mode, GR_CHROMAKEY_DISABLE, GR_CHROMAKEY_ENABLE)) return refuse("grChromakeyMode");
    LIB.pipe.chromakey = mode == GR_CHROMAKEY_ENABLE;
}

void grChromakeyValue(uint32_t colour) {
    note("grChromakeyValue %08x", colour);
    LIB.pipe.chromacolour = colour;
}

void grFogColorValue(uint32_t colour) {
    note("grFogColorValue %08x", colour);
    LIB.pipe.fogcolour = colour;
}

void grFogMode(int32_t mode) {
    note("grFogMode %d", mode);
    if (!inrange(mode, GR_FOG_DISABLE, GR_FOG_WITH_TABLE_ON_Q)) return refuse("grFogMode");
    LIB.pipe.fogmode = mode;
}

void grFogTable(const uint8_t* table) {
    // This test has to come before the note, which already reads the first and last entries. The
    // table is copied below, so the client may reuse its own afterwards.
    if (table == nullptr) return refuse("grFogTable");
    note("grFogTable %u %u", table[0], table[GR_FOG_TABLE_SIZE - 1]);
    std::memcpy(LIB.pipe.fogtable, table, sizeof LIB.pipe.fogtable);
}

void grTexFilterMode(int32_t tmu, int32_t minify, int32_t magnify) {
    note("grTexFilterMode %d %d %d", tmu, minify, magnify);
    if (!validtmu(tmu) || !inrange(minify, 0, 1) || !inrange(magnify, 0, 1)) return refuse("grTexFilterMode");
    // One filter is kept for each unit, the magnifying one, and it serves for minifying too.
    LIB.tmus[static_cast<size_t>(tmu)].filter = magnify;
}

void grTexMipMapMode(int32_t tmu, int32_t mode, int32_t lodblend) {
    note("grTexMipMapMode %d %d %d", tmu, mode, lodblend);
    if (!validtmu(tmu) || !inrange(mode, GR_MIPMAP_DISABLE, GR_MIPMAP_NEAREST_DITHER))
        return refuse("grTexMipMapMode");
    LIB.tmus[static_cast<size_t>(tmu)].mipmap = mode;
}

void grTexClampMode(int32_t tmu, int32_t s, int32_t t) {
    note("grTexClampMode %d %d %d", tmu, s, t);
    if (!validtmu(tmu) || !inrange(s, 0, GR_TEXTURECLAMP_MIRROR_EXT) ||
        !inrange(t, 0, GR_TEXTURECLAMP_MIRROR_EXT))
        return refuse("grTexClampMode");
    // The rasterizer's state has one address mode for a texture, so the mode given for s serves
    // both directions.
    LIB.tmus[static_cast<size_t>(tmu)].clamp = s;
}

void grTexLodBiasValue(int32_t tmu, float bias) {
    note("grTexLodBiasValue %d %g", tmu, static_cast<double>(bias));
    if (!validtmu(tmu)) return refuse("grTexLodBiasValue");
    LIB.tmus[static_cast<size_t>(tmu)].lodbias = bias;
}

// Gamma is only logged; the pixels stay as drawn.
void guGammaCorrectionRGB(float red, float green, float blue) {
    note("guGammaCorrectionRGB %.2f %.2f %.2f", static_cast<double>(red), static_cast<double>(green),
         static_cast<double>(blue));
}

// Each mode in the range is accepted, but only GR_AA_ORDERED has a flag to set.
void grEnable(int32_t mode) {
    note("grEnable %d", mode);
    if (!inrange(mode, GR_AA_ORDERED, GR_VIDEO_SMOOTHING)) return refuse("grEnable");
    if (mode == GR_AA_ORDERED) LIB.pipe.antialias = true;
}

void grDisable(int32_t mode) {
    note("grDisable %d", mode);
    if (!inrange(mode, GR_AA_ORDERED, GR_VIDEO_SMOOTHING)) return refuse("grDisable");
    if (mode == GR_AA_ORDERED) LIB.pipe.antialias = false;
}

void grCoordinateSpace(int32_t mode) {
    note("grCoordinateSpace %d", mode);
    if (!inrange(mode, GR_WINDOW_COORDS, GR_CLIP_COORDS)) refuse("grCoordinateSpace");
}

// Offsets count bytes from the start of the vertex; the largest, 252, puts the end of a 4-byte
// value at 256. Disabling stores -1, which makes the readers fall back on their defaults.
void grVertexLayout(int32_t param, int32_t offset, int32_t mode) {
    note("grVertexLayout %d %d %d", param, offset, mode);
    if (!inrange(param, 1, GR_PARAMS - 1) || !inrange(mode, GR_PARAM_DISABLE, GR_PARAM_ENABLE) ||
        !inrange(offset, 0, 252))
        return refuse("grVertexLayout");
    LIB.layout[param] = mode == GR_PARAM_ENABLE ? offset : -1;
}

void grDrawTriangle(const void* a, const void* b, const void* c) {
    // The flag is tested here because where() formats three strings, which would be wasted work
    // for each triangle while the log is off.
    if (LIB.logging && a != nullptr && b != nullptr && c != nullptr)
        note("grDrawTriangle %s %s %s", where(a).c_str(), where(b).c_str(), where(c).c_str());
    drawtriangle(a, b, c, 0);
}

void grAADrawTriangle(const void* a, const void* b, const void* c, int32_t abedge, int32_t bcedge,
                      int32_t caedge) {
    if (LIB.logging && a != nullptr && b != nullptr && c != nullptr)
        note("grAADrawTriangle %s %s %s %d %d %d", where(a).c_str(), where(b).c_str(), where(c).c_str(),
             abedge, bcedge, caedge);
    // The edges become bits: ab is 1, bc is 2, ca is 4, so flags 1, 0, 1 give 5. With all flags
    // zero the triangle is drawn as by grDrawTriangle.
    drawtriangle(a, b, c, (abedge ? 1u : 0u) | (bcedge ? 2u : 0u) | (caedge ? 4u : 0u));
}

void grDrawLine(const void* a, const void* b) {
    if (current() == nullptr || a == nullptr || b == nullptr) return;
    // The drawing happens inside the argument, which is evaluated before note() runs, so the line
    // is drawn whether or not the log is on.
    note("grDrawLine %lld", static_cast<long long>(drawline(a, b)));
}

void grDrawPoint(const void* a) {
    Board* board = current();
    if (board == nullptr || a == nullptr) return;
    RasterTarget target;
    drawbegin(board, &target);
    RasterState state;
    // The state is built anew for each point, so a setting changed between two points already
    // applies to the second.
    pipelinestate(&state);
    RasterVertex va = rastervertex(a);
    note("grDrawPoint %s", where(a, true).c_str());
    raster_draw_point(&target, &state, &va);
}
