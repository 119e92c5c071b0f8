/*
 * Sets out the contract between a Glide 3 caller and the library: plain records, code numbers and
 * a struct of function pointers that runs parallel to a list of decorated names. A name's position
 * in the list is its entry's position in the struct, so the two must change together. Vertices
 * cross as untyped pointers, their shape declared beforehand through grVertexLayout. Both sides
 * have to be built from the same header, since nothing here checks at run time that their numbers
 * agree.
 */
#pragma once
// The Glide 3 interface as the render module and our stand-in library agree on it:
// the records, the entry types and the numbers the module passes. Only the numbers
// the module's rules fix by value are pinned (comparisons 0..7, level-of-detail
// exponents 0..8, aspect exponents 3..-3); every other code is ours, shared through
// this header by both sides. The library is reached through one exported routine,
// GLIDE3_EXPORTSNAME, answering {decorated name, entry} pairs ended by a null name.
#include <cstdint>

using GrContext = uint32_t;  // 0: no context

// In Glide 3 terms the levels are exponents, so the large level has the higher number: a full
// 256x256 chain is small 0, large 8, aspect 0. The Glide 2 library also uses this record for its
// own codes, which count the other way until info3 converts them.
struct GrTexInfo {
    int32_t smallLodLog2;
    int32_t largeLodLog2;
    int32_t aspectRatioLog2;
    int32_t format;
    void* data;
};

// Rows are strideInBytes apart, which may be more than the visible width. With 565 pixels and a
// stride of 2048, pixel (10, 3) lies 3 * 2048 + 10 * 2 = 6164 bytes past lfbPtr.
struct GrLfbInfo {
    int32_t size;  // sizeof(GrLfbInfo), set by the caller
    void* lfbPtr;
    uint32_t strideInBytes;
    int32_t writeMode;
    int32_t origin;
};

// Serves both as the pattern and as the result of grQueryResolutions.
struct GrResolution {
    int32_t resolution;
    int32_t refresh;
    int32_t numColorBuffers;
    int32_t numAuxBuffers;
};
// Matches any value in a pattern field; being negative, it cannot collide with the codes, which
// start at 0.
constexpr int32_t GR_QUERY_ANY = -1;

// The number after @ is the size of the arguments in bytes on 32-bit Windows: grGet takes three of
// four bytes, hence 12. The entry is untyped and must be cast to the matching member type of
// GLIDE3_Entries before it is called.
struct GLIDE3_EXPORT {
    const char* name;  // decorated, e.g. "_grGet@12"
    void* entry;
};
using GLIDE3_EXPORTS = const GLIDE3_EXPORT* (*)();
constexpr const char* GLIDE3_EXPORTSNAME = "GLIDE3_exports";
// The stand-in's extra entry: (1) turns its call log on, (0) off; either way it answers
// the calls noted since the entry's last call, one a line (valid until its next call).
constexpr const char* GLIDE3_CALLLOGNAME = "_standin_calllog@4";
using GLIDE3_CALLLOG = const char* (*)(int32_t on);

// ---- Display ---------------------------------------------------------------------------

enum : int32_t {
    // These codes index GLIDE3_WIDTHS and GLIDE3_HEIGHTS, and they do not run by size: 512x256 is
    // code 11, after 856x480. A new mode needs its place in both tables.
    GR_RESOLUTION_320x200 = 0,
    GR_RESOLUTION_320x240,
    GR_RESOLUTION_400x256,
    GR_RESOLUTION_512x384,
    GR_RESOLUTION_640x200,
    GR_RESOLUTION_640x350,
    GR_RESOLUTION_640x400,
    GR_RESOLUTION_640x480,
    GR_RESOLUTION_800x600,
    GR_RESOLUTION_960x720,
    GR_RESOLUTION_856x480,
    GR_RESOLUTION_512x256,
    GR_RESOLUTION_1024x768,
    GR_RESOLUTION_1280x1024,
    GR_RESOLUTION_1600x1200,
    GR_RESOLUTION_400x300,
    // The count, 16, not a mode. It sizes both tables, and the last usable code is one less.
    GR_RESOLUTIONS,
};
constexpr int32_t GR_REFRESH_60Hz = 0;
constexpr int32_t GR_REFRESH_RATES = 9;
// The order of the channels in packed colours such as the one given to grBufferClear. With ARGB,
// 0x00FF0000 is red; with ABGR the same number is blue.
constexpr int32_t GR_COLORFORMAT_ARGB = 0;
constexpr int32_t GR_COLORFORMAT_ABGR = 1;
constexpr int32_t GR_COLORFORMAT_RGBA = 2;
constexpr int32_t GR_COLORFORMAT_BGRA = 3;
// Decides whether y = 0 is the top or the bottom row.
constexpr int32_t GR_ORIGIN_UPPER_LEFT = 0;
constexpr int32_t GR_ORIGIN_LOWER_LEFT = 1;

constexpr int32_t GR_BUFFER_FRONTBUFFER = 0;
constexpr int32_t GR_BUFFER_BACKBUFFER = 1;
constexpr int32_t GR_BUFFER_AUXBUFFER = 2;

// ---- Queries ---------------------------------------------------------------------------

enum : uint32_t {
    // Selectors for grGet, whose bytes argument must cover the whole answer: four for most of
    // these, eight for a two-word query and 16 for GR_VIEWPORT.
    GR_BITS_DEPTH = 1,
    GR_FIFO_FULLNESS,  // two words
    GR_FOG_TABLE_ENTRIES,
    GR_IS_BUSY,
    GR_MEMORY_FB,
    GR_MEMORY_TMU,
    GR_MEMORY_UMA,
    GR_NUM_BOARDS,
    GR_NUM_TMU,
    GR_PENDING_BUFFERSWAPS,
    GR_VIDEO_POSITION,  // two words
    GR_VIEWPORT,        // four words: x, y, width, height
    GR_MAX_TEXTURE_SIZE,
};
enum : uint32_t {
    // Selectors for grGetString, numbered from 160 to stay clear of the numeric queries above.
    GR_EXTENSION = 0xA0,
    GR_HARDWARE,
    GR_RENDERER,
    GR_VENDOR,
    GR_VERSION,
};

// ---- Switches (grEnable, grDisable) -------------------------------------------------------

enum : int32_t {
    // Plain successive numbers, not bits to combine: GR_PASSTHRU is 3, which is not the first two
    // switches together.
    GR_AA_ORDERED = 1,
    GR_ALLOW_MIPMAP_DITHER,
    GR_PASSTHRU,
    GR_SHAMELESS_PLUG,
    GR_VIDEO_SMOOTHING,
};

// In window coordinates vertices arrive already projected, in pixels; in clip coordinates the
// library does the projection.
constexpr int32_t GR_WINDOW_COORDS = 0;
constexpr int32_t GR_CLIP_COORDS = 1;

// ---- Vertex layout -------------------------------------------------------------------------

enum : int32_t {
    // The Glide 2 library uses these numbers as indexes into its layout array, so slot 0 names no
    // parameter there.
    GR_PARAM_XY = 1,
    GR_PARAM_Z,
    GR_PARAM_W,
    GR_PARAM_Q,
    GR_PARAM_FOG_EXT,
    GR_PARAM_A,
    GR_PARAM_RGB,
    // One packed 32-bit colour, in place of the separate floats of GR_PARAM_A and GR_PARAM_RGB.
    // The Glide 2 library's vertices use this form.
    GR_PARAM_PARGB,
    GR_PARAM_ST0,
    GR_PARAM_ST1,
    GR_PARAM_ST2,
    GR_PARAM_Q0,
    GR_PARAM_Q1,
    GR_PARAM_Q2,
    // One past the last parameter, 15, so an array indexed by parameter needs this many slots.
    GR_PARAMS,
};
constexpr int32_t GR_PARAM_DISABLE = 0;
constexpr int32_t GR_PARAM_ENABLE = 1;

// ---- Pixel pipeline ------------------------------------------------------------------------

// Comparisons: the numbers pass through from the render states unchanged.
enum : int32_t {
    // The numbers are also bit sets, with less 1, equal 2 and greater 4: GR_CMP_LEQUAL is 1 + 2 =
    // 3, GR_CMP_NOTEQUAL 1 + 4 = 5 and GR_CMP_ALWAYS all three, 7. Renumbering would break that as
    // well as the pass-through.
    GR_CMP_NEVER = 0,
    GR_CMP_LESS,
    GR_CMP_EQUAL,
    GR_CMP_LEQUAL,
    GR_CMP_GREATER,
    GR_CMP_NOTEQUAL,
    GR_CMP_GEQUAL,
    GR_CMP_ALWAYS,
};

// The names spell out the formula, with "scale" meaning times the factor.
// GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL is f * (other - local) + local, a mix of
// the two: factor 0.5, other 200 and local 100 give 150.
enum : int32_t {
    GR_COMBINE_FUNCTION_ZERO = 0,
    GR_COMBINE_FUNCTION_LOCAL,
    GR_COMBINE_FUNCTION_LOCAL_ALPHA,
    GR_COMBINE_FUNCTION_SCALE_OTHER,
    GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL,
    GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL_ALPHA,
    GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL,
    GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL,
    GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL_ADD_LOCAL_ALPHA,
    // There is no other input here: f * (-local) + local leaves (1 - f) of local, so factor 0.25
    // on 200 gives 150.
    GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL,
    GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL_ALPHA,
    GR_COMBINE_FUNCTIONS,
};
// The factor f in the functions above. GR_COMBINE_FACTOR_ZERO makes a pure scale black, but leaves
// local untouched where local is added back.
enum : int32_t {
    GR_COMBINE_FACTOR_ZERO = 0,
    GR_COMBINE_FACTOR_LOCAL,
    GR_COMBINE_FACTOR_OTHER_ALPHA,
    GR_COMBINE_FACTOR_LOCAL_ALPHA,
    GR_COMBINE_FACTOR_TEXTURE_ALPHA,
    GR_COMBINE_FACTOR_ONE,
    GR_COMBINE_FACTOR_ONE_MINUS_LOCAL,
    GR_COMBINE_FACTOR_ONE_MINUS_LOCAL_ALPHA,
    GR_COMBINE_FACTORS,
};
// Chooses the local input; iterated means the vertex value interpolated across the triangle.
enum : int32_t {
    GR_COMBINE_LOCAL_ITERATED = 0,
    GR_COMBINE_LOCAL_CONSTANT,
    GR_COMBINE_LOCAL_DEPTH,
    GR_COMBINE_LOCALS,
};
// Chooses the other input. Lighting a texture, for example, takes other from the texture, local
// from the iterated colour, the scale-other function and the local factor: texel 200 under light
// 128 gives 200 * 128 / 255, about 100.
enum : int32_t {
    GR_COMBINE_OTHER_ITERATED = 0,
    GR_COMBINE_OTHER_TEXTURE,
    GR_COMBINE_OTHER_CONSTANT,
    GR_COMBINE_OTHERS,
};

enum : int32_t {
    // Weights for the new pixel and the one already in the buffer, which are then added. Source
    // alpha with one minus source alpha is ordinary transparency: alpha 0.25, source 200 and
    // destination 100 give 50 + 75 = 125.
    GR_BLEND_ZERO = 0,
    GR_BLEND_SRC_ALPHA,
    GR_BLEND_SRC_COLOR,
    GR_BLEND_DST_ALPHA,
    GR_BLEND_ONE,
    GR_BLEND_ONE_MINUS_SRC_ALPHA,
    GR_BLEND_ONE_MINUS_SRC_COLOR,
    GR_BLEND_ONE_MINUS_DST_ALPHA,
    GR_BLEND_DST_COLOR,
    GR_BLEND_ONE_MINUS_DST_COLOR,
    GR_BLEND_ALPHA_SATURATE,
    GR_BLEND_FACTORS,
};

// The sign is that of the triangle's area on screen, which flips with the order of its vertices;
// the mode names the sign that is dropped.
constexpr int32_t GR_CULL_DISABLE = 0;
constexpr int32_t GR_CULL_NEGATIVE = 1;
constexpr int32_t GR_CULL_POSITIVE = 2;

constexpr int32_t GR_DITHER_DISABLE = 0;
constexpr int32_t GR_DITHER_2x2 = 1;
constexpr int32_t GR_DITHER_4x4 = 2;

// Only switches the test; the colour compared against is set separately through grChromakeyValue.
constexpr int32_t GR_CHROMAKEY_DISABLE = 0;
constexpr int32_t GR_CHROMAKEY_ENABLE = 1;

// A z buffer compares the vertex z, a w buffer works from 1/w. The Glide 2 library supplies both,
// ooz as z and oow as q.
constexpr int32_t GR_DEPTHBUFFER_DISABLE = 0;
constexpr int32_t GR_DEPTHBUFFER_ZBUFFER = 1;
constexpr int32_t GR_DEPTHBUFFER_WBUFFER = 2;

constexpr int32_t GR_FOG_DISABLE = 0;
constexpr int32_t GR_FOG_WITH_TABLE_ON_Q = 1;
// grFogTable takes a bare pointer with no length, so the caller must supply all 64 bytes.
constexpr int32_t GR_FOG_TABLE_SIZE = 64;  // entries of a table handed to grFogTable

// ---- Frame-buffer access ---------------------------------------------------------------------

constexpr int32_t GR_LFB_READ_ONLY = 0;
constexpr int32_t GR_LFB_WRITE_ONLY = 1;
// Five bits of red, six of green and five of blue in 16 bits, so full red is 0xF800.
constexpr int32_t GR_LFBWRITEMODE_565 = 0;
// For a lock that leaves the pixel format to the library.
constexpr int32_t GR_LFBWRITEMODE_ANY = 0xFF;
constexpr int32_t GR_LFB_SRC_FMT_565 = 0;

// ---- Textures ----------------------------------------------------------------------------------

// Level-of-detail exponents: GR_LOD_LOG2_1 = 0 .. GR_LOD_LOG2_256 = 8.
constexpr int32_t GR_LOD_LOG2_1 = 0;
// The longer side is 1 << exponent, so 8 means 256. The Glide 2 library subtracts its level codes
// from this constant, so changing it would shift every level it converts.
constexpr int32_t GR_LOD_LOG2_256 = 8;
// Aspect exponents (log2 width - log2 height): 8x1 = 3 .. 1x8 = -3.
constexpr int32_t GR_ASPECT_LOG2_8x1 = 3;
// The sign tells which side is shorter and the size by how many halvings: at level 8, aspect 3 is
// 256x32, 0 is 256x256 and -3 is 32x256.
constexpr int32_t GR_ASPECT_LOG2_1x1 = 0;
constexpr int32_t GR_ASPECT_LOG2_1x8 = -3;

// Codes up to GR_TEXFMT_P_8 take one byte a texel, and those from GR_TEXFMT_ARGB_8332 on take two.
// A 256x256 level is 65536 bytes in the first group and 131072 in the second, so a new format
// belongs in the group of its size.
enum : int32_t {
    GR_TEXFMT_RGB_332 = 0,
    GR_TEXFMT_YIQ_422,
    GR_TEXFMT_ALPHA_8,
    GR_TEXFMT_INTENSITY_8,
    GR_TEXFMT_ALPHA_INTENSITY_44,
    GR_TEXFMT_P_8,
    GR_TEXFMT_ARGB_8332,
    GR_TEXFMT_AYIQ_8422,
    GR_TEXFMT_RGB_565,
    GR_TEXFMT_ARGB_1555,
    GR_TEXFMT_ARGB_4444,
    GR_TEXFMT_ALPHA_INTENSITY_88,
    GR_TEXFMT_AP_88,
    GR_TEXFMTS,
};

// Bits, so both is 1 + 2 = 3. The mask picks which levels of a chain a call deals with, letting
// even and odd levels live in different units.
constexpr int32_t GR_MIPMAPLEVELMASK_EVEN = 1;
constexpr int32_t GR_MIPMAPLEVELMASK_ODD = 2;
constexpr int32_t GR_MIPMAPLEVELMASK_BOTH = 3;

// Blending between levels is not a mode here; it is the separate lodblend argument of
// grTexMipMapMode.
constexpr int32_t GR_MIPMAP_DISABLE = 0;
constexpr int32_t GR_MIPMAP_NEAREST = 1;
constexpr int32_t GR_MIPMAP_NEAREST_DITHER = 2;

constexpr int32_t GR_TEXTURECLAMP_WRAP = 0;
constexpr int32_t GR_TEXTURECLAMP_CLAMP = 1;
constexpr int32_t GR_TEXTURECLAMP_MIRROR_EXT = 2;

constexpr int32_t GR_TEXTUREFILTER_POINT_SAMPLED = 0;
constexpr int32_t GR_TEXTUREFILTER_BILINEAR = 1;

// Table types for grTexDownloadTable, needed by the palettised formats, whose texels are only
// indexes into the table.
constexpr int32_t GR_TEXTABLE_PALETTE = 2;
constexpr int32_t GR_TEXTABLE_PALETTE_6666_EXT = 3;

constexpr int32_t GR_TMU_MAX = 16;

// ---- Entries -----------------------------------------------------------------------------------

using GrErrorCallback = void (*)(const char* text, int32_t fatal);

// The order is part of the contract with GLIDE3_NAMES below. A new entry goes at the same position
// in both, and the count rises with it.
struct GLIDE3_Entries {
    void (*grGlideInit)();
    void (*grGlideShutdown)();
    void (*grSstSelect)(int32_t board);
    GrContext (*grSstWinOpen)(uintptr_t window, int32_t resolution, int32_t refresh, int32_t colourformat,
                              int32_t origin, int32_t colourbuffers, int32_t auxbuffers);
    int32_t (*grSstWinClose)(GrContext context);
    void (*grAlphaTestReferenceValue)(uint8_t value);
    void (*grTexDownloadTable)(int32_t type, const void* table);
    void (*grRenderBuffer)(int32_t buffer);
    void (*grBufferClear)(uint32_t colour, uint8_t alpha, uint32_t depth);
    void (*grBufferSwap)(uint32_t interval);
    void (*grFinish)();
    void (*grClipWindow)(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1);
    void (*grColorCombine)(int32_t function, int32_t factor, int32_t local, int32_t other, int32_t invert);
    void (*grAlphaCombine)(int32_t function, int32_t factor, int32_t local, int32_t other, int32_t invert);
    void (*grAlphaBlendFunction)(int32_t rgbsource, int32_t rgbdest, int32_t alphasource, int32_t alphadest);
    void (*grCullMode)(int32_t mode);
    void (*grTexFilterMode)(int32_t tmu, int32_t minify, int32_t magnify);
    void (*grDitherMode)(int32_t mode);
    void (*grChromakeyMode)(int32_t mode);
    void (*grAlphaTestFunction)(int32_t function);
    void (*grDepthBufferMode)(int32_t mode);
    void (*grDepthBufferFunction)(int32_t function);
    void (*grDepthMask)(int32_t on);
    void (*grFogColorValue)(uint32_t colour);
    void (*grFogMode)(int32_t mode);
    void (*grFogTable)(const uint8_t* table);
    // The caller must fill in info->size before locking, and a successful lock is ended by
    // grLfbUnlock with the same type and buffer.
    int32_t (*grLfbLock)(int32_t type, int32_t buffer, int32_t writemode, int32_t origin,
                         int32_t pixelpipeline, GrLfbInfo* info);
    int32_t (*grLfbUnlock)(int32_t type, int32_t buffer);
    int32_t (*grLfbWriteRegion)(int32_t buffer, uint32_t x, uint32_t y, int32_t sourceformat, uint32_t width,
                                uint32_t height, int32_t pixelpipeline, int32_t stride, const void* source);
    int32_t (*grLfbReadRegion)(int32_t buffer, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                               uint32_t stride, void* destination);
    // The drawing entries take untyped vertices, so the library knows their fields only from
    // earlier grVertexLayout calls.
    void (*grDrawTriangle)(const void* a, const void* b, const void* c);
    void (*grDrawLine)(const void* a, const void* b);
    void (*grDrawPoint)(const void* a);
    void (*guGammaCorrectionRGB)(float red, float green, float blue);
    void (*grDepthBiasLevel)(int32_t level);
    void (*grTexMipMapMode)(int32_t tmu, int32_t mode, int32_t lodblend);
    void (*grTexCombine)(int32_t tmu, int32_t rgbfunction, int32_t rgbfactor, int32_t alphafunction,
                         int32_t alphafactor, int32_t rgbinvert, int32_t alphainvert);
    uint32_t (*grTexCalcMemRequired)(int32_t smalllod, int32_t largelod, int32_t aspect, int32_t format);
    void (*grTexDownloadMipMap)(int32_t tmu, uint32_t start, int32_t evenodd, const GrTexInfo* info);
    uint32_t (*grTexMinAddress)(int32_t tmu);
    uint32_t (*grTexMaxAddress)(int32_t tmu);
    void (*grTexSource)(int32_t tmu, uint32_t start, int32_t evenodd, const GrTexInfo* info);
    void (*grTexClampMode)(int32_t tmu, int32_t s, int32_t t);
    void (*grTexLodBiasValue)(int32_t tmu, float bias);
    uint32_t (*grGet)(uint32_t what, uint32_t bytes, int32_t* values);
    const char* (*grGetString)(uint32_t what);
    void (*grAADrawTriangle)(const void* a, const void* b, const void* c, int32_t abedge, int32_t bcedge,
                             int32_t caedge);
    void (*grChromakeyValue)(uint32_t colour);
    void (*grEnable)(int32_t mode);
    void (*grDisable)(int32_t mode);
    void (*grErrorSetCallback)(GrErrorCallback callback);
    void (*grTexDownloadMipMapLevelPartial)(int32_t tmu, uint32_t start, int32_t lod, int32_t largelod,
                                            int32_t aspect, int32_t format, int32_t evenodd, const void* data,
                                            int32_t firstrow, int32_t lastrow);
    int32_t (*grQueryResolutions)(const GrResolution* pattern, GrResolution* output);
    void (*grCoordinateSpace)(int32_t mode);
    // The offset is in bytes from the start of the vertex.
    void (*grVertexLayout)(int32_t param, int32_t offset, int32_t mode);
};
constexpr int GLIDE3_ENTRYCOUNT = 55;
// Catches a member added without raising the count, or one that is not pointer-sized; 55 pointers
// make 440 bytes on a 64-bit build. It cannot catch two members in the wrong order.
static_assert(sizeof(GLIDE3_Entries) == GLIDE3_ENTRYCOUNT * sizeof(void*));

// The decorated names, in the order of GLIDE3_Entries.
inline constexpr const char* GLIDE3_NAMES[GLIDE3_ENTRYCOUNT] = {
    "_grGlideInit@0",
    "_grGlideShutdown@0",
    "_grSstSelect@4",
    "_grSstWinOpen@28",
    "_grSstWinClose@4",
    "_grAlphaTestReferenceValue@4",
    "_grTexDownloadTable@8",
    "_grRenderBuffer@4",
    "_grBufferClear@12",
    "_grBufferSwap@4",
    "_grFinish@0",
    "_grClipWindow@16",
    "_grColorCombine@20",
    "_grAlphaCombine@20",
    "_grAlphaBlendFunction@16",
    "_grCullMode@4",
    "_grTexFilterMode@12",
    "_grDitherMode@4",
    "_grChromakeyMode@4",
    "_grAlphaTestFunction@4",
    "_grDepthBufferMode@4",
    "_grDepthBufferFunction@4",
    "_grDepthMask@4",
    "_grFogColorValue@4",
    "_grFogMode@4",
    "_grFogTable@4",
    "_grLfbLock@24",
    "_grLfbUnlock@8",
    "_grLfbWriteRegion@36",
    "_grLfbReadRegion@28",
    "_grDrawTriangle@12",
    "_grDrawLine@8",
    "_grDrawPoint@4",
    "_guGammaCorrectionRGB@12",
    "_grDepthBiasLevel@4",
    "_grTexMipMapMode@12",
    "_grTexCombine@28",
    "_grTexCalcMemRequired@16",
    "_grTexDownloadMipMap@16",
    "_grTexMinAddress@4",
    "_grTexMaxAddress@4",
    "_grTexSource@16",
    "_grTexClampMode@12",
    "_grTexLodBiasValue@8",
    "_grGet@12",
    "_grGetString@4",
    "_grAADrawTriangle@24",
    "_grChromakeyValue@4",
    "_grEnable@4",
    "_grDisable@4",
    "_grErrorSetCallback@4",
    "_grTexDownloadMipMapLevelPartial@40",
    "_grQueryResolutions@8",
    "_grCoordinateSpace@4",
    "_grVertexLayout@12",
};

// Width and height of a resolution code (0 x 0 for an unknown one).
constexpr int32_t GLIDE3_WIDTHS[GR_RESOLUTIONS] = {320, 320, 400, 512, 640,  640,  640,  640,
                                                   800, 960, 856, 512, 1024, 1280, 1600, 400};
// Read with the same index as the widths: code 7 gives 640 and 480. Neither array checks its
// index, so a code must be tested against 0..15 first, as winopen does.
constexpr int32_t GLIDE3_HEIGHTS[GR_RESOLUTIONS] = {200, 240, 256, 384, 200, 350,  400,  480,
                                                    600, 720, 480, 256, 768, 1024, 1200, 300};
