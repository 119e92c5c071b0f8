/*
 * Fixes the binary contract between the render code and the library: a table of function pointers,
 * the name that belongs to each pointer, and the plain records handed across. Names and pointers
 * correspond by position alone, so one index serves both when the table is filled from the
 * exported pairs. The static assertions stop the build when the vertex layout or the number of
 * entries drifts, but they do not notice two entries swapped.
 */
#pragma once
// The Glide 2 interface as the render module and our stand-in library agree on it. The
// records and pipeline numbers it shares with Glide 3 come from that header; what is
// Glide 2's own is here: the counting-down level-of-detail and aspect codes, the fixed
// vertex, the hardware description and the 59 entries. The library is reached through
// one exported routine, GLIDE2_EXPORTSNAME, answering {decorated name, entry} pairs
// ended by a null name.
#include <cstddef>
#include <cstdint>

#include "platform/glide3/glide3.h"

// Level-of-detail codes count down: 0 is 256 texels a side, 8 is 1.
constexpr int32_t GR_LOD_256 = 0;
// A code tells how often 256 is halved: 3 gives 256 >> 3 = 32 texels. The smaller level thus has
// the larger code, which matters wherever a range of levels is passed.
constexpr int32_t GR_LOD_1 = 8;
// Aspect codes: 0 is 8x1 (wide) .. 3 square .. 6 is 1x8 (tall).
constexpr int32_t GR_ASPECT_8x1 = 0;
// The distance from 3 is the power of two of the ratio: code 1 lies two steps to the wide side,
// 4x1, and code 5 two steps to the tall side, 1x4.
constexpr int32_t GR_ASPECT_1x1 = 3;
constexpr int32_t GR_ASPECT_1x8 = 6;

// A window on the desktop, of the window's own size.
constexpr int32_t GR_RESOLUTION_NONE = 0xFF;

constexpr int32_t GR_TMU0 = 0;
constexpr int32_t GR_HINT_ALLOW_MIPMAP_DITHER = 2;

// The level-blend combine of the two-pass trilinear mode.
constexpr int32_t GR_COMBINE_FUNCTION_BLEND_LOCAL = GR_COMBINE_FUNCTION_SCALE_MINUS_LOCAL_ADD_LOCAL;
// This value and the next follow on from GR_COMBINE_FACTORS, so both move if that number changes.
constexpr int32_t GR_COMBINE_FACTOR_LOD_FRACTION = GR_COMBINE_FACTORS;
constexpr int32_t GR_COMBINE_FACTOR_ONE_MINUS_LOD_FRACTION = GR_COMBINE_FACTORS + 1;

constexpr int32_t GR_SSTTYPE_VOODOO = 0;
constexpr int32_t GR_SSTTYPE_SST96 = 1;  // the Rush
constexpr int32_t GR_CONTROL_ACTIVATE = 1;
constexpr int32_t GR_CONTROL_DEACTIVATE = 2;

// The Glide 2 snapping bias added to screen x and y.
constexpr float GLIDE2_SNAP = 786432.0f;

// Texture coordinates of one unit, already divided by w, with 1/w beside them; in that form they
// can be interpolated linearly across the screen.
struct GrTmuVertex {
    float sow, tow, oow;
};

struct GrVertex {
    // Adding GLIDE2_SNAP, which is 2^19 + 2^18, leaves a float 4 bits of fraction, so x and y land
    // on sixteenths of a pixel: 10.3 becomes 10.3125 once the bias is taken off again.
    float x, y, z;
    float r, g, b;  // 0.0 .. 255.0
    float ooz;
    float a;
    float oow;
    GrTmuVertex tmuvtx[3];
};
// Nine floats before tmuvtx make 36 bytes and three units of 12 another 36, together 72. Both
// sides read vertices at these offsets, so a field cannot be moved or inserted on one side alone.
static_assert(sizeof(GrVertex) == 72 && offsetof(GrVertex, oow) == 32 && offsetof(GrVertex, tmuvtx) == 36);

constexpr int32_t GLIDE2_MAXBOARDS = 4;

struct GrSstConfig {
    int32_t type;   // GR_SSTTYPE_...
    int32_t fbRam;  // megabytes
    int32_t fbiRev;
    int32_t nTexelfx;  // texture units
    int32_t sliDetect;
};

struct GrHwConfiguration {
    int32_t num_sst;
    // The array has a fixed length, so the record takes 4 + 4 * 20 = 84 bytes whatever num_sst
    // says; only the first num_sst elements describe a board.
    GrSstConfig SSTs[GLIDE2_MAXBOARDS];
};

// Rows of the same form as the Glide 3 library's.
using GLIDE2_EXPORT = GLIDE3_EXPORT;
using GLIDE2_EXPORTS = GLIDE3_EXPORTS;
// Looked up as text at run time, so a spelling changed on one side only shows up at loading, not
// at compiling.
constexpr const char* GLIDE2_EXPORTSNAME = "GLIDE2_exports";
// The stand-in's call log, as the Glide 3 stand-in's.
constexpr const char* GLIDE2_CALLLOGNAME = "_standin_calllog@4";
using GLIDE2_CALLLOG = const char* (*)(int32_t on);

// Holds function pointers and nothing else, which the size assertion below relies on. A new entry
// also needs its name at the same position in GLIDE2_NAMES and a higher GLIDE2_ENTRYCOUNT.
struct GLIDE2_Entries {
    void (*grGlideInit)();
    int32_t (*grSstQueryHardware)(GrHwConfiguration* config);
    int32_t (*grSstQueryBoards)(GrHwConfiguration* config);
    void (*grGlideShutdown)();
    void (*grSstSelect)(int32_t board);
    void (*grSstWinClose)();
    // Seven arguments of 4 bytes on 32-bit Windows give the 28 in the decorated name. The window
    // is a uintptr_t, so a handle of pointer size fits on wider hosts too.
    int32_t (*grSstWinOpen)(uintptr_t window, int32_t resolution, int32_t refresh, int32_t colourformat,
                            int32_t origin, int32_t colourbuffers, int32_t auxbuffers);
    void (*grChromakeyValue)(uint32_t colour);
    void (*grAlphaTestReferenceValue)(uint8_t value);
    void (*grTexDownloadTable)(int32_t tmu, int32_t type, const void* table);
    void (*grRenderBuffer)(int32_t buffer);
    // The one-byte alpha still fills a 4-byte argument slot, hence @12 for three arguments.
    void (*grBufferClear)(uint32_t colour, uint8_t alpha, uint32_t depth);
    void (*grBufferSwap)(uint32_t interval);
    uint32_t (*grSstStatus)();
    int32_t (*grSstVRetraceOn)();
    void (*grSstIdle)();
    int32_t (*grSstIsBusy)();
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
    int32_t (*grLfbLock)(int32_t type, int32_t buffer, int32_t writemode, int32_t origin,
                         int32_t pixelpipeline, GrLfbInfo* info);
    int32_t (*grLfbUnlock)(int32_t type, int32_t buffer);
    int32_t (*grLfbWriteRegion)(int32_t buffer, uint32_t x, uint32_t y, int32_t sourceformat, uint32_t width,
                                uint32_t height, int32_t stride, const void* source);
    int32_t (*grLfbReadRegion)(int32_t buffer, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                               uint32_t stride, void* destination);
    void (*grDrawTriangle)(const GrVertex* a, const GrVertex* b, const GrVertex* c);
    void (*grDrawLine)(const GrVertex* a, const GrVertex* b);
    void (*grDrawPoint)(const GrVertex* a);
    void (*grGammaCorrectionValue)(float value);
    void (*grDepthBiasLevel)(int32_t level);
    void (*grTexMipMapMode)(int32_t tmu, int32_t mode, int32_t lodblend);
    void (*grTexCombine)(int32_t tmu, int32_t rgbfunction, int32_t rgbfactor, int32_t alphafunction,
                         int32_t alphafactor, int32_t rgbinvert, int32_t alphainvert);
    // The smaller level comes first and has the larger code: a full chain from 256 down to 1
    // passes GR_LOD_1, then GR_LOD_256.
    uint32_t (*grTexCalcMemRequired)(int32_t smalllod, int32_t largelod, int32_t aspect, int32_t format);
    void (*grTexDownloadMipMap)(int32_t tmu, uint32_t start, int32_t evenodd, const GrTexInfo* info);
    uint32_t (*grTexMinAddress)(int32_t tmu);
    uint32_t (*grTexMaxAddress)(int32_t tmu);
    // No handle links this to grTexDownloadMipMap, so start, evenodd and info must describe the
    // texture just as it was downloaded.
    void (*grTexSource)(int32_t tmu, uint32_t start, int32_t evenodd, const GrTexInfo* info);
    void (*grTexClampMode)(int32_t tmu, int32_t s, int32_t t);
    // The bound of 80 is not checked by the compiler, because the parameter is really a char
    // pointer; the caller must bring that much room.
    void (*grGlideGetVersion)(char version[80]);
    void (*grAADrawTriangle)(const GrVertex* a, const GrVertex* b, const GrVertex* c, int32_t abedge,
                             int32_t bcedge, int32_t caedge);
    void (*grAADrawLine)(const GrVertex* a, const GrVertex* b);
    void (*grHints)(int32_t type, uint32_t mask);
    void (*grTexLodBiasValue)(int32_t tmu, float bias);
    uint32_t (*grSstScreenWidth)();
    uint32_t (*grSstScreenHeight)();
    int32_t (*grBufferNumPending)();
    int32_t (*grSstControl)(uint32_t code);
    // Ten arguments make the 40 in its name. Here lod is the level being sent and largelod the top
    // of its chain, so the code of lod is never the smaller one.
    void (*grTexDownloadMipMapLevelPartial)(int32_t tmu, uint32_t start, int32_t lod, int32_t largelod,
                                            int32_t aspect, int32_t format, int32_t evenodd, const void* data,
                                            int32_t firstrow, int32_t lastrow);
};
constexpr int GLIDE2_ENTRYCOUNT = 59;
// Catches an entry added without raising the count. A name left out of GLIDE2_NAMES is not caught:
// the array would still compile, with a null at its end and the later names one place off.
static_assert(sizeof(GLIDE2_Entries) == GLIDE2_ENTRYCOUNT * sizeof(void*));

// The decorated names, in the order of GLIDE2_Entries.
inline constexpr const char* GLIDE2_NAMES[GLIDE2_ENTRYCOUNT] = {
    "_grGlideInit@0",
    "_grSstQueryHardware@4",
    "_grSstQueryBoards@4",
    "_grGlideShutdown@0",
    "_grSstSelect@4",
    "_grSstWinClose@0",
    "_grSstWinOpen@28",
    "_grChromakeyValue@4",
    "_grAlphaTestReferenceValue@4",
    "_grTexDownloadTable@12",
    "_grRenderBuffer@4",
    "_grBufferClear@12",
    "_grBufferSwap@4",
    "_grSstStatus@0",
    "_grSstVRetraceOn@0",
    "_grSstIdle@0",
    "_grSstIsBusy@0",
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
    "_grLfbWriteRegion@32",
    "_grLfbReadRegion@28",
    "_grDrawTriangle@12",
    "_grDrawLine@8",
    "_grDrawPoint@4",
    "_grGammaCorrectionValue@4",
    "_grDepthBiasLevel@4",
    "_grTexMipMapMode@12",
    "_grTexCombine@28",
    "_grTexCalcMemRequired@16",
    "_grTexDownloadMipMap@16",
    "_grTexMinAddress@4",
    "_grTexMaxAddress@4",
    "_grTexSource@16",
    "_grTexClampMode@12",
    "_grGlideGetVersion@4",
    "_grAADrawTriangle@24",
    "_grAADrawLine@8",
    "_grHints@8",
    "_grTexLodBiasValue@8",
    "_grSstScreenWidth@0",
    "_grSstScreenHeight@0",
    "_grBufferNumPending@0",
    "_grSstControl@4",
    "_grTexDownloadMipMapLevelPartial@40",
};
