#pragma once
// The stand-in Glide 3 library: boards of 16-bit 565 pages and a 16-bit depth buffer
// in memory, texture units with memory of their own, drawn by the software rasterizer.
// What the library says it is (its texts, boards, units, memory, fog-table size) comes
// from environment variables read when asked, so a test can play any board:
//   GLIDE3X_BOARDS (1), GLIDE3X_TMUS (2), GLIDE3X_TMUMEM (bytes a unit, 4 MB),
//   GLIDE3X_FBMEM (frame-buffer bytes, 4 MB), GLIDE3X_UMAMEM (0: no unified memory),
//   GLIDE3X_FOGTABLE (64), GLIDE3X_HARDWARE ("Voodoo2"), GLIDE3X_VERSION ("3.10.9"),
//   GLIDE3X_EXTENSION (""), GLIDE3X_RENDERER ("Glide"), GLIDE3X_VENDOR ("Stand-in").
// A call with a code out of its range is refused: it changes nothing and is reported
// through the error callback.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/glide3/glide3.h"
#include "platform/raster/raster.h"

namespace glide3x {

constexpr int32_t BOARDS_MAX = 16;

struct Board {
    GrContext context;  // 0: closed
    uintptr_t window;   // where swapped pages are shown (a window handle), or 0
    int32_t width, height;
    int32_t colourbuffers;
    std::vector<uint16_t> pages[3];
    std::vector<uint16_t> depth;  // empty without an auxiliary buffer
    std::vector<uint32_t> keys;   // the rasterizer's depth keys, beside it
    int32_t front;                // page shown
    int32_t renderbuffer;         // GR_BUFFER_FRONTBUFFER or GR_BUFFER_BACKBUFFER
    uint32_t swaps;
    uint32_t handed;  // images handed to the window
    int32_t locks;
};

struct Tmu {
    std::vector<uint8_t> memory;
    uint32_t source;  // start address of the texture sourced
    GrTexInfo info;
    bool sourced;
    // Textures decoded from this unit's memory, by start and shape, until it changes.
    struct Decoded {
        uint32_t start;
        int32_t small, large, aspect, format;
        RasterTexture* texture;
    };
    std::vector<Decoded> decoded;
    // Combine, filter, clamp and mip-map settings.
    int32_t function, factor;
    int32_t filter, clamp, mipmap;
    float lodbias;
};

// What the pixel pipeline was set to.
struct Pipeline {
    int32_t colour[4];  // function, factor, local, other
    int32_t alpha[4];
    int32_t blend[2];  // colour source and destination factors
    int32_t depthmode, depthfunction, depthbias;
    bool depthmask;
    int32_t alphafunction;
    uint8_t alpharef;
    bool chromakey;
    uint32_t chromacolour;
    bool dither;
    int32_t fogmode;
    uint32_t fogcolour;
    uint8_t fogtable[GR_FOG_TABLE_SIZE];
    bool antialias;
};

struct Library {
    bool started;
    int32_t board;
    Board boards[BOARDS_MAX];
    GrContext lastcontext;
    GrErrorCallback callback;
    std::vector<Tmu> tmus;
    uint32_t palette[256];
    int32_t palettetype;
    int32_t layout[GR_PARAMS];  // offset of each parameter, -1 when off
    RasterState raster;
    Pipeline pipe;
    bool logging;
    std::string log;
    ~Library();  // decoded textures go with the library when it is unloaded
};

extern Library LIB;

// Identity, read from the environment each time.
int32_t setting(const char* name, int32_t fallback);
const char* text(const char* name, const char* fallback);
int32_t tmucount();

// Notes a call in the log when logging is on ("name a b c").
void note(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Answers the calls noted since its last call and turns logging on or off.
const char* calllog(int32_t on);
// Refuses a call: reported through the error callback, noted in the log.
void refuse(const char* call);
bool inrange(int32_t value, int32_t low, int32_t high);

Board* current();                              // the selected board when it has a context, else null
uint16_t* page(Board* board, int32_t buffer);  // null for a buffer the board lacks
void resettmus();
void drawbegin(Board* board, RasterTarget* target);
void resetpipeline();
// Draws a triangle of vertices in the declared layout with the pipeline as set; edges
// flagged in `smooth` (bit 0 a-b, 1 b-c, 2 c-a) are antialiased.
void drawtriangle(const void* a, const void* b, const void* c, uint32_t smooth);
// A vertex in the rasterizer's form, with the colour the combine gives it.
RasterVertex rastervertex(const void* vertex);
// A unit's texture coordinates of a vertex, 0..1 across its texture (q: the vertex's).
void unitcoordinates(const void* vertex, int32_t unit, float q, float uv[2]);
void texturestale(int32_t tmu);          // -1: every unit's
void pipelinestate(RasterState* state);  // the rasterizer's state for the pipeline as set
// Opens the selected board on pages of the given size (sizes already checked).
GrContext openboard(uintptr_t window, int32_t width, int32_t height, int32_t colourbuffers,
                    int32_t auxbuffers);
int32_t pendingswaps(const Board* board);
// The arguments of a window opening other than its size are ones the library takes.
bool validopen(int32_t refresh, int32_t colourformat, int32_t origin, int32_t colourbuffers,
               int32_t auxbuffers);  // images handed to the window not yet shown
// Draws a one-pixel line of vertices in the declared layout; answers the pixels drawn.
int64_t drawline(const void* a, const void* b);

}  // namespace glide3x

// The library's entries, in the order of GLIDE3_Entries.
void grGlideInit();
void grGlideShutdown();
void grSstSelect(int32_t board);
GrContext grSstWinOpen(uintptr_t window, int32_t resolution, int32_t refresh, int32_t colourformat,
                       int32_t origin, int32_t colourbuffers, int32_t auxbuffers);
int32_t grSstWinClose(GrContext context);
void grAlphaTestReferenceValue(uint8_t value);
void grTexDownloadTable(int32_t type, const void* table);
void grRenderBuffer(int32_t buffer);
void grBufferClear(uint32_t colour, uint8_t alpha, uint32_t depth);
void grBufferSwap(uint32_t interval);
void grFinish();
void grClipWindow(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1);
void grColorCombine(int32_t function, int32_t factor, int32_t local, int32_t other, int32_t invert);
void grAlphaCombine(int32_t function, int32_t factor, int32_t local, int32_t other, int32_t invert);
void grAlphaBlendFunction(int32_t rgbsource, int32_t rgbdest, int32_t alphasource, int32_t alphadest);
void grCullMode(int32_t mode);
void grTexFilterMode(int32_t tmu, int32_t minify, int32_t magnify);
void grDitherMode(int32_t mode);
void grChromakeyMode(int32_t mode);
void grAlphaTestFunction(int32_t function);
void grDepthBufferMode(int32_t mode);
void grDepthBufferFunction(int32_t function);
void grDepthMask(int32_t on);
void grFogColorValue(uint32_t colour);
void grFogMode(int32_t mode);
void grFogTable(const uint8_t* table);
int32_t grLfbLock(int32_t type, int32_t buffer, int32_t writemode, int32_t origin, int32_t pixelpipeline,
                  GrLfbInfo* info);
int32_t grLfbUnlock(int32_t type, int32_t buffer);
int32_t grLfbWriteRegion(int32_t buffer, uint32_t x, uint32_t y, int32_t sourceformat, uint32_t width,
                         uint32_t height, int32_t pixelpipeline, int32_t stride, const void* source);
int32_t grLfbReadRegion(int32_t buffer, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                        uint32_t stride, void* destination);
void grDrawTriangle(const void* a, const void* b, const void* c);
void grDrawLine(const void* a, const void* b);
void grDrawPoint(const void* a);
void guGammaCorrectionRGB(float red, float green, float blue);
void grDepthBiasLevel(int32_t level);
void grTexMipMapMode(int32_t tmu, int32_t mode, int32_t lodblend);
void grTexCombine(int32_t tmu, int32_t rgbfunction, int32_t rgbfactor, int32_t alphafunction,
                  int32_t alphafactor, int32_t rgbinvert, int32_t alphainvert);
uint32_t grTexCalcMemRequired(int32_t smalllod, int32_t largelod, int32_t aspect, int32_t format);
void grTexDownloadMipMap(int32_t tmu, uint32_t start, int32_t evenodd, const GrTexInfo* info);
uint32_t grTexMinAddress(int32_t tmu);
uint32_t grTexMaxAddress(int32_t tmu);
void grTexSource(int32_t tmu, uint32_t start, int32_t evenodd, const GrTexInfo* info);
void grTexClampMode(int32_t tmu, int32_t s, int32_t t);
void grTexLodBiasValue(int32_t tmu, float bias);
uint32_t grGet(uint32_t what, uint32_t bytes, int32_t* values);
const char* grGetString(uint32_t what);
void grAADrawTriangle(const void* a, const void* b, const void* c, int32_t abedge, int32_t bcedge,
                      int32_t caedge);
void grChromakeyValue(uint32_t colour);
void grEnable(int32_t mode);
void grDisable(int32_t mode);
void grErrorSetCallback(GrErrorCallback callback);
void grTexDownloadMipMapLevelPartial(int32_t tmu, uint32_t start, int32_t lod, int32_t largelod,
                                     int32_t aspect, int32_t format, int32_t evenodd, const void* data,
                                     int32_t firstrow, int32_t lastrow);
int32_t grQueryResolutions(const GrResolution* pattern, GrResolution* output);
void grCoordinateSpace(int32_t mode);
void grVertexLayout(int32_t param, int32_t offset, int32_t mode);
