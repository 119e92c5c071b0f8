#pragma once
// The 3D pipeline's process-wide state: what the vertex transform reads, the projection
// constants the viewport computes, the clip volume and clip buffers, and the draw hooks
// that stand in front of the render module's primitive entries. One rendering thread
// owns all of it; nothing here is locked.
//
// Setters store their argument and answer the previous value. Setting a transform input
// to null drops the transform's cached routine choice, so the next call chooses again.
#include <cstdint>

#include "tolm/pc/vexhal.h"

// A transform routine runs one batch; an outcode routine runs over the same batch after it.
using GRAPH_XFORMROUTINE = void (*)(int32_t count, const void* source, void* destination);

struct GRAPH_XFORM {
    const float* matrix = nullptr;              // 3x3, row by row; a point is a row vector times the matrix
    const float* translation = nullptr;         // tx, ty, tz added after the rotation
    uint8_t* outcodes = nullptr;                // one byte per output vertex
    uint32_t sourcestride = 12;                 // bytes between source points; 0 means 12
    uint32_t vertexstride = 32;                 // bytes between output vertices; 0 means 32
    const uint32_t* replicatecounts = nullptr;  // copies per source vertex
    void* replicatebuffer = nullptr;            // where the copies go, spaced by the vertex stride
    uint8_t* replicateoutcodes = nullptr;       // one byte per copy
    const uint32_t* indexlist = nullptr;        // vertex numbers of the indexed transform
    float* viewbuffer = nullptr;                // packed X, Y, Z before projection
    uint32_t matrixchanged = 0;                 // the kernels' private copies are stale
    uint32_t translationchanged = 0;
    // The last routine choice; cachedflags -1 means none is made.
    int64_t cachedflags = -1;
    GRAPH_XFORMROUTINE routine = nullptr;
    GRAPH_XFORMROUTINE outcoderoutine = nullptr;
    uint32_t forcex87 = 0;                    // the choice asked for the single-precision form
    const uint32_t* indexposition = nullptr;  // walk through the index list during a batch
};
extern GRAPH_XFORM GRAPH_xform;

struct GRAPH_PROJECTION {
    float znear = 1.0001f, zfar = 25000.0f;
    float oonear = 0.9999f, oofar = 0.00004f;  // 1/near, 1/far
    float depthscale = 0.00004f;               // 1/(far - near)
    float sx = 319.5f, sy = 319.5f;            // pixels per unit of X/Z and Y/Z
    float cx = 319.5f, cy = 239.5f;            // screen centre
    uint32_t changed = 1;  // set by the viewport, cleared when a kernel copies the constants
};
extern GRAPH_PROJECTION GRAPH_projection;

constexpr int GRAPH_CLIPVERTICES = 100;  // vertices of each clip buffer
constexpr int GRAPH_CLIPLIST = 100;      // entries of each working list
constexpr int GRAPH_BATCHINDICES = 2000;

// Vertex layouts the clippers know.
constexpr uint32_t GRAPH_LAYOUT32 = 0;
constexpr uint32_t GRAPH_LAYOUT40 = 1;

struct GRAPH_CLIPSTATE {
    // The clip rectangle in screen pixels, and again as raw float patterns for the
    // integer outcode test (exact for the non-negative bounds a viewport has).
    // Until the first viewport only the float rectangle is set.
    float left = 0, top = 0, right = 640, bottom = 480;
    int32_t rawleft = 0, rawtop = 0, rawright = 0, rawbottom = 0;
    float farbound = 1.0f;    // normalised depth at the far plane
    float nearlimit = 0;      // 1/near: the largest 1/w a vertex may have
    float farlimit = 0;       // 1/far
    float znear = 0;          // for rebuilding depth from 1/w
    float depthscale = 0;     // 1/(far - near)
    uint32_t mode = 0;        // 0, 2..6
    uint8_t mask = 255;       // 255, or 1 in mode 5
    uint8_t linemask = 0xF3;  // 0xF3: drops top and bottom while a line end moves sideways
    // High half 0x10000: texture coordinates stay affine. Low half non-zero: side stages
    // do not interpolate depth; exactly 1: depth is rebuilt from 1/w.
    uint32_t flags = 0;
    uint32_t layout = GRAPH_LAYOUT32;
    uint32_t vertexsize = 32;  // 32 or 40
    VEXHAL_VERTEX buffer32[GRAPH_CLIPVERTICES] = {};
    VEXHAL_VERTEX2 buffer40[GRAPH_CLIPVERTICES] = {};
    VEXHAL_VERTEX* list32[GRAPH_CLIPLIST] = {};
    uint8_t codes32[GRAPH_CLIPLIST] = {};
    VEXHAL_VERTEX* list40[GRAPH_CLIPLIST] = {};
    uint8_t codes40[GRAPH_CLIPLIST] = {};
    // What the layout selects: the buffer the clippers write and its working lists.
    void* buffer = nullptr;
    VEXHAL_VERTEX** list = nullptr;
    uint8_t* codes = nullptr;
    uint32_t batch[GRAPH_BATCHINDICES] = {};
};
extern GRAPH_CLIPSTATE GRAPH_clipstate;

// Stand-ins for the render module's primitive entries; null means the module's own.
struct GRAPH_DRAWHOOKS {
    int32_t (*quad)(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c, VEXHAL_VERTEXP d) = nullptr;
    int32_t (*quadmesh)(int32_t count, const void* vertices, const uint32_t* indices) = nullptr;
    int32_t (*tri)(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c) = nullptr;
    int32_t (*trimesh)(int32_t count, const void* vertices, const uint32_t* indices) = nullptr;
    int32_t (*line)(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b) = nullptr;
};
extern GRAPH_DRAWHOOKS GRAPH_drawhooks;

// ---- Transform inputs -------------------------------------------------------------------
const float* GRAPH_settranslation(const float* translation);
const float* GRAPH_setmatrix(const float* matrix);
uint8_t* GRAPH_setoutcodes(uint8_t* outcodes);
uint32_t GRAPH_setsourcestride(uint32_t stride);
uint32_t GRAPH_setvertexstride(uint32_t stride);
const uint32_t* GRAPH_setreplicatecounts(const uint32_t* counts);
void* GRAPH_setreplicatebuffer(void* vertices);
uint8_t* GRAPH_setreplicateoutcodes(uint8_t* outcodes);
const uint32_t* GRAPH_setindexlist(const uint32_t* indices);
float* GRAPH_setviewbuffer(float* points);

// ---- Clip state -------------------------------------------------------------------------
// Not validated here: the clipper reports a mode it does not know.
void GRAPH_setclipmode(uint32_t mode);
uint32_t GRAPH_setclipflags(uint32_t flags);
void GRAPH_setvertexlayout(uint32_t layout);

// ---- Primitives -------------------------------------------------------------------------
// Copies the five hooks; null removes them all.
void GRAPH_setdrawhooks(const GRAPH_DRAWHOOKS* hooks);
// Each goes to its hook when set, else to the bound module, arguments unchanged.
int32_t GRAPH_drawtri(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c);
int32_t GRAPH_drawtrimesh(int32_t count, const void* vertices, const uint32_t* indices);
int32_t GRAPH_drawquad(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c, VEXHAL_VERTEXP d);
int32_t GRAPH_drawquadmesh(int32_t count, const void* vertices, const uint32_t* indices);
int32_t GRAPH_drawline(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b);
