#pragma once
// Software rasterizer: triangles, lines and points with flat or Gouraud colour,
// perspective-correct texturing, blending, alpha test, colour key, z or w depth,
// fog and dither, into pages of 16-bit 565 or 32-bit ARGB pixels held in memory.
//
// Plain C design: the caller owns a target (the page and its depth buffer) and a
// state block, and passes both to every draw. Draws never allocate; textures are
// the only objects the rasterizer allocates.
//
// Fill rule: pixel centres sit at (x + 0.5, y + 0.5). A triangle covers a pixel when
// the centre lies inside it, or on a left or top edge (right and bottom edges are
// open). Vertices are snapped to 1/16 pixel and edges are stepped exactly, so
// triangles that share an edge never leave a gap nor draw a pixel twice.
#include <cstddef>
#include <cstdint>

// ---- Pixels, targets -------------------------------------------------------------------

// Page pixel formats. The numbers are those of the render modules' pixel formats.
enum class RasterFormat : int32_t {
    rgb565 = 4,    // 16-bit, red in bits 11..15
    argb8888 = 6,  // 32-bit, alpha in bits 24..31
};

// A page in memory with an optional depth buffer. The depth buffer holds one 32-bit
// key per pixel; smaller keys are nearer (raster_clear_depth with RASTER_DEPTH_FAR
// empties it).
struct RasterTarget {
    void* pixels;
    int32_t pitch;  // bytes from one row to the next
    int32_t width;
    int32_t height;
    RasterFormat format;
    uint32_t* depth;      // null: no depth buffer (depth tests then pass, nothing is written)
    int32_t depth_pitch;  // bytes from one row of depth keys to the next
};

constexpr uint32_t RASTER_DEPTH_FAR = 0xFFFFFFFFu;

// ---- Textures ----------------------------------------------------------------------------

// Texel formats. The numbers are those of the render modules' texture formats.
enum class RasterTexel : int32_t {
    index4 = 1,  // 4-bit palette index, two per byte, even x in the low nibble
    index8 = 2,  // 8-bit palette index
    argb1555 = 3,
    rgb565 = 4,
    rgb888 = 5,  // three bytes per texel: blue, green, red
    argb8888 = 6,
    argb4444 = 7,
    alphaintensity44 = 8,  // alpha in the high nibble, intensity in the low
    alphaindex88 = 9,      // 16-bit: alpha in the high byte, palette index in the low
    yuv8888 = 10,          // 32-bit: alpha 24..31, Y 16..23, U 8..15, V 0..7 (BT.601)
    rgb555 = 11,
    tex565 = 12,  // 565 texels of a prepared texture shape
};

// How a palette's ARGB entries are kept (the precision the entries are reduced to).
enum class RasterPalette : int32_t {
    none = 0,      // entries as given
    rgb555 = 1,    // opaque, 5 bits per colour
    rgb565 = 2,    // opaque
    rgb888 = 3,    // opaque
    argb8888 = 4,  // entries as given
    argb4444 = 5,
    argb1555 = 6,  // alpha 0 or 255 (bit 7 of the entry's alpha)
};

struct RasterTexture;  // owned by the rasterizer: create, upload, destroy

constexpr int32_t RASTER_TEXTURE_MAX = 4096;  // largest width or height

// Bytes of texel data a texture of this shape takes in the caller's layout: every
// level in turn (full size first, each next one half as wide and high, at least 1),
// rows packed with no padding (4-bit rows round up to whole bytes). 0 when the shape
// is not accepted (size outside 1..RASTER_TEXTURE_MAX, unknown format, too many levels).
size_t raster_texture_bytes(int32_t width, int32_t height, RasterTexel format, int32_t levels);

// levels: mip-map levels below the full-size one. Null when the shape is not accepted
// or memory is short. The texels start transparent black.
RasterTexture* raster_texture_create(int32_t width, int32_t height, RasterTexel format,
                                     RasterPalette palette_type, int32_t levels);
void raster_texture_destroy(RasterTexture* texture);  // null accepted

// Replaces the texels (raster_texture_bytes of them; null keeps the old ones) and, for
// the palette formats, the palette (256 ARGB entries; null keeps the old one). Returns
// false only for a null texture.
bool raster_texture_upload(RasterTexture* texture, const void* texels, const uint32_t* palette);

int32_t raster_texture_width(const RasterTexture* texture);
int32_t raster_texture_height(const RasterTexture* texture);
RasterTexel raster_texture_format(const RasterTexture* texture);
int32_t raster_texture_levels(const RasterTexture* texture);
// Memory the texture holds (its decoded levels and the kept source texels).
size_t raster_texture_memory(const RasterTexture* texture);
// The decoded ARGB value of texel (x, y) of a level (0 for a point outside it).
uint32_t raster_texture_texel(const RasterTexture* texture, int32_t level, int32_t x, int32_t y);

// ---- State ---------------------------------------------------------------------------------

// Comparisons, in the render modules' numbering of depth comparisons. A fragment passes
// when (fragment value) OP (reference) holds.
enum class RasterCompare : int32_t {
    never = 0,
    less = 1,
    equal = 2,
    less_equal = 3,
    greater = 4,
    not_equal = 5,
    greater_equal = 6,
    always = 7,
};

// How the drawn colour C with alpha A meets the page colour D.
enum class RasterBlend : int32_t {
    opaque = 0,    // C
    alpha = 1,     // C·A + D·(1−A)
    additive = 2,  // C·A + D
    fade = 3,      // D·(1−A)
    multiply = 4,  // C·D
};

enum class RasterDepth : int32_t {
    off = 0,
    z = 1,  // key from z (0 near .. 1 far), 24 bits
    w = 2,  // key from w = 1/(1/w): the bits of the float, which order like the values
};

enum class RasterCull : int32_t {
    none = 0,
    negative = 1,  // discard triangles of negative signed area
    positive = 2,  // discard triangles of positive signed area
};

enum class RasterFilter : int32_t { point = 0, bilinear = 1 };
enum class RasterAddress : int32_t { clamp = 0, wrap = 1, mirror = 2 };
enum class RasterMipmap : int32_t { off = 0, nearest = 1 };

// How a texel T meets the interpolated vertex colour V.
enum class RasterCombine : int32_t {
    modulate = 0,            // T·V, colour and alpha
    decal = 1,               // T
    modulate_add_alpha = 2,  // T·V + V's alpha on each colour (saturating); alpha T's
};

// How a second texture's texel T2 meets the first's T1, before the combine with the vertex
// colour.
enum class RasterUnits : int32_t {
    one = 0,      // T1 alone
    sum = 1,      // T1 + T2, each channel saturating
    product = 2,  // T1·T2
};

enum class RasterFog : int32_t {
    off = 0,
    linear = 1,  // by z: fully fogged at fog_end, clear at fog_start
    exp = 2,     // by w: clear fraction exp(−density·w)
    exp2 = 3,    // by w: clear fraction exp(−(density·w)²)
    table = 4,   // by w: fog_table's entry for w (0 clear .. 255 fogged), between entries linear
};

constexpr int RASTER_FOG_TABLE = 64;
// The depth a fog-table entry stands for: 2^(3 + i/4) / (8 − i mod 4).
double raster_fog_depth(int i);

struct RasterState {
    // Pixels outside [clip_x0, clip_x1) × [clip_y0, clip_y1) (and the target) are not drawn.
    int32_t clip_x0, clip_y0, clip_x1, clip_y1;

    RasterCull cull;
    bool gouraud;  // false: the whole primitive takes the first vertex's colours

    const RasterTexture* texture;  // null: untextured
    RasterCombine combine;
    RasterFilter filter;
    RasterAddress address;
    RasterMipmap mipmap;
    float lod_bias;                 // added to the level the mip-map choice takes (positive: coarser)
    const RasterTexture* texture2;  // with units not one: the second texture (its top level)
    RasterUnits units;
    RasterAddress address2;

    RasterBlend blend;
    RasterCompare alpha_func;  // always: no alpha test
    uint8_t alpha_ref;
    bool colour_key;      // texels whose colour (alpha aside) equals key_colour are not drawn
    uint32_t key_colour;  // ARGB

    RasterDepth depth;
    RasterCompare depth_func;
    bool depth_write;
    int32_t depth_bias;  // added to every depth key (saturating)

    RasterFog fog;
    uint32_t fog_colour;  // ARGB; alpha not used
    float fog_start, fog_end;
    float fog_density;
    const uint8_t* fog_table;  // RASTER_FOG_TABLE entries, for RasterFog::table

    bool specular;     // add the vertices' second colour to the colour
    bool dither;       // dither to 565 (ignored on 32-bit pages)
    float line_width;  // lines and points, pixels (at least 1)
};

// The state every module starts from: clip rectangle of the whole target (call with
// the target, or null for an unbounded rectangle), no culling, Gouraud, no texture,
// modulate, bilinear, clamp, no mip-maps, opaque, no alpha test, no colour key, depth
// off with less-or-equal and writes, no fog, dither on, lines 1 pixel wide.
void raster_state_default(RasterState* state, const RasterTarget* target);

// ---- Drawing --------------------------------------------------------------------------------

// A vertex; the layout is that of the render modules' 32-byte vertex.
struct RasterVertex {
    float x, y;         // screen pixels
    float z;            // 0 near .. 1 far
    float oow;          // 1/w
    uint32_t argb;      // colour
    uint32_t specular;  // second colour, ARGB (alpha not used)
    float u, v;         // texture coordinates, 0..1 across the texture
};
static_assert(sizeof(RasterVertex) == 32);

// Each draw returns the number of pixels the primitive covers inside the clip rectangle
// (before the depth, alpha and key tests), 0 when it is culled, degenerate, off the
// clip rectangle or has coordinates that are not finite or lie beyond ±1,048,576.
int64_t raster_draw_triangle(const RasterTarget* target, const RasterState* state, const RasterVertex* a,
                             const RasterVertex* b, const RasterVertex* c);
// The same with a second texture whose coordinates are uv2 (u, v for a, b and c); null
// uv2 takes the vertices' own.
int64_t raster_draw_triangle2(const RasterTarget* target, const RasterState* state, const RasterVertex* a,
                              const RasterVertex* b, const RasterVertex* c, const float (*uv2)[2]);
// Smooths the flagged edges of a drawn triangle (bit 0 a-b, bit 1 b-c, bit 2 c-a): a fringe
// one pixel wide outside each edge fades the edge's colour out by coverage, blended over
// the page. Returns the pixels the fringes cover.
int64_t raster_smooth_edges(const RasterTarget* target, const RasterState* state, const RasterVertex* a,
                            const RasterVertex* b, const RasterVertex* c, uint32_t edges);
// Lines leave out their last pixel, so strips draw each joint once.
int64_t raster_draw_line(const RasterTarget* target, const RasterState* state, const RasterVertex* a,
                         const RasterVertex* b);
// The pixel holding (x, y); a square line_width pixels wide when wider than 1.
int64_t raster_draw_point(const RasterTarget* target, const RasterState* state, const RasterVertex* a);

// ---- Pixels ----------------------------------------------------------------------------------

uint32_t raster_pack(RasterFormat format, uint32_t argb);     // ARGB to a pixel value
uint32_t raster_unpack(RasterFormat format, uint32_t pixel);  // pixel value to ARGB (bits replicated)

// Fill the part of [x0, x1) × [y0, y1) inside the target: with a colour, or depth keys.
void raster_clear(const RasterTarget* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t argb);
void raster_clear_depth(const RasterTarget* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        uint32_t key);

// Copy a width × height rectangle at (x, y) of the page to or from memory holding
// pixels of `format`, rows `pitch` bytes apart, converting between formats. Only the
// part inside the page is copied (the rest of the memory rectangle is left as it was);
// returns false when nothing of the rectangle lies inside the page.
bool raster_read_rect(const RasterTarget* target, int32_t x, int32_t y, int32_t width, int32_t height,
                      void* dest, int32_t pitch, RasterFormat format);
bool raster_write_rect(const RasterTarget* target, int32_t x, int32_t y, int32_t width, int32_t height,
                       const void* src, int32_t pitch, RasterFormat format);
