#pragma once
// The direct-drawing library (ATI3DCIF) as the Rage module and our stand-in agree on
// it: the entry types, the information record, the vertex, the texture registration
// and the context states by number. The layouts are ours; the module fixes only the
// calls and values it passes. The library is reached through one exported routine,
// CIF_EXPORTSNAME, answering {name, entry} pairs ended by a null name.
#include <cstddef>
#include <cstdint>

// Results: 0 success, anything else failure (a missing entry's stub answers 1).
constexpr int32_t CIF_OK = 0;
constexpr int32_t CIF_FAILED = 1;

// The board's description, 48 bytes as the library hands it out.
struct CIF_INFO {
    uint32_t size;    // 48
    uint32_t caps1;   // CIF_CAPS1_ bits
    uint32_t caps2;   // CIF_CAPS2_ bits
    uint32_t memory;  // video memory in bytes
    uint32_t reserved[8];
};
static_assert(sizeof(CIF_INFO) == 48);
static_assert(offsetof(CIF_INFO, caps2) == 8);

constexpr uint32_t CIF_CAPS1_FOG = 1u << 0;
constexpr uint32_t CIF_CAPS1_ALPHA = 1u << 1;
constexpr uint32_t CIF_CAPS1_DEPTH = 1u << 3;
constexpr uint32_t CIF_CAPS1_INDEX4 = 1u << 4;
constexpr uint32_t CIF_CAPS1_INDEX8 = 1u << 5;
constexpr uint32_t CIF_CAPS1_DITHER = 1u << 7;
constexpr uint32_t CIF_CAPS2_CLAMP = 1u << 1;
constexpr uint32_t CIF_CAPS2_PALETTE8 = 1u << 3;  // 8-bit textures with 2,048-byte palettes

// Context states by number, with the values the module gives them.
enum CIF_STATE : int32_t {
    CIF_FOGCOLOUR = 0,  // ARGB
    CIF_PRIMITIVE = 2,  // CIF_PRIM_
    CIF_SHADING = 4,    // 0 none (white), 1 flat, 3 Gouraud
    CIF_TEXTUREON = 5,
    CIF_TEXTURE = 6,         // a registered texture's handle
    CIF_FILTER = 9,          // 0 point, 2 bilinear; other values as 2
    CIF_BLEND = 10,          // 0 off, 1 blend, 2 blend and texels of alpha 0 left out
    CIF_SOURCEBLEND = 11,    // CIF_BLEND_ factor
    CIF_DESTBLEND = 12,      // CIF_BLEND_ factor
    CIF_DRAWSURFACE = 13,    // the page's first pixel
    CIF_DRAWPITCH = 14,      // bytes a row of the page
    CIF_SURFACEFORMAT = 15,  // the page's TEXTURE_FORMAT: 3 (1555) 4 (565) 6 (8888); 2 and 5 refused
    CIF_DRAWSIZE = 16,       // width | height << 16
    CIF_FOG = 17,
    CIF_DITHER = 18,
    CIF_DEPTHCOMPARE = 19,  // CIF_CMP_
    CIF_DEPTHMODE = 20,     // 0 off, 1 test, 2 test and write
    CIF_DEPTHSURFACE = 21,  // 16-bit keys, 0xFFFF far
    CIF_DEPTHPITCH = 22,
    CIF_SCISSOR = 23,   // a CIF_RECT, copied
    CIF_SPECULAR = 35,  // the vertices' second colour added
    CIF_STATECOUNT = 36,
};

constexpr int32_t CIF_PRIM_LINES = 0;
constexpr int32_t CIF_PRIM_TRIANGLES = 1;
constexpr int32_t CIF_PRIM_QUADS = 2;
constexpr int32_t CIF_PRIM_POINTS = 4;

constexpr int32_t CIF_BLEND_ZERO = 0;
constexpr int32_t CIF_BLEND_ONE = 1;
constexpr int32_t CIF_BLEND_DESTCOLOUR = 2;
constexpr int32_t CIF_BLEND_SOURCEALPHA = 4;
constexpr int32_t CIF_BLEND_INVSOURCEALPHA = 5;

constexpr int32_t CIF_CMP_LESS = 2;
constexpr int32_t CIF_CMP_ALWAYS = 7;

struct CIF_RECT {
    int32_t x0, y0, x1, y1;  // inclusive-exclusive
};

// A vertex as the library takes it: screen pixels, z 0 near .. 1 far, 1/w, colours,
// texture coordinates 0..1 across the texture.
struct CIF_VERTEX {
    float x, y, z, oow;
    uint32_t argb;
    uint32_t specular;
    float u, v;
};
static_assert(sizeof(CIF_VERTEX) == 32);

// Texel formats the library draws.
constexpr int32_t CIF_TEX_INDEX4 = 1;  // one texel a byte, 16-entry palette
constexpr int32_t CIF_TEX_INDEX8 = 2;
constexpr int32_t CIF_TEX_1555 = 3;
constexpr int32_t CIF_TEX_565 = 4;
constexpr int32_t CIF_TEX_8888 = 6;
constexpr int32_t CIF_TEX_YUV = 11;
constexpr int32_t CIF_TEX_4444 = 15;
constexpr int32_t CIF_TEX_INDEX8WIDE = 20;  // the board sees it twice as wide and high as stored

// Levels are read from their pointers, level k (1 << exponent) >> k texels wide and high
// (at least 1), rows max(width, CIF_MINPITCH) texels apart.
constexpr int32_t CIF_MINPITCH = 8;
constexpr int32_t CIF_MAXLEVELS = 12;

struct CIF_TEXREG {
    int32_t mipmapped;
    const void* levels[CIF_MAXLEVELS];  // the largest first
    int32_t logwidth, logheight;
    int32_t format;      // CIF_TEX_
    uint32_t colourkey;  // ABGR; texels of this colour are left out
    int32_t clamp;
    uint32_t palette;  // a palette handle, for the palettised formats
    uint32_t handle;   // answered
};

// Palette kinds: 16 or 256 entries of (red, green, blue, flags) bytes, or 2,048 bytes
// of 256 eight-byte entries whose first two bytes are a 565 colour.
constexpr int32_t CIF_PAL_16 = 2;
constexpr int32_t CIF_PAL_256 = 3;
constexpr int32_t CIF_PAL_WIDE = 4;
constexpr int32_t CIF_PALETTEBYTES_WIDE = 2048;

struct CIF_Entries {
    int32_t (*Init)();
    int32_t (*Term)();
    int32_t (*GetInfo)(CIF_INFO* info);
    int32_t (*TextureReg)(CIF_TEXREG* reg);
    int32_t (*TextureUnreg)(uint32_t handle);
    int32_t (*TexturePaletteCreate)(int32_t kind, const void* entries, uint32_t* handle);
    int32_t (*TexturePaletteDestroy)(uint32_t handle);
    int32_t (*TexturePaletteAnimate)(uint32_t handle, int32_t first, int32_t count, const void* entries);
    int32_t (*ContextCreate)(uint32_t* context);
    int32_t (*ContextDestroy)(uint32_t context);
    int32_t (*ContextSetState)(uint32_t context, int32_t state, intptr_t value);
    int32_t (*RenderBegin)(uint32_t context);
    int32_t (*RenderEnd)();
    int32_t (*RenderSwitch)(uint32_t context);
    int32_t (*RenderPrimStrip)(const CIF_VERTEX* const* vertices, int32_t count);
    int32_t (*RenderPrimList)(const CIF_VERTEX* const* vertices, int32_t count);
    int32_t (*RenderPrimMesh)(const CIF_VERTEX* vertices, const uint32_t* indices, int32_t count);
};
constexpr int CIF_ENTRYCOUNT = 17;
static_assert(sizeof(CIF_Entries) == CIF_ENTRYCOUNT * sizeof(void*));

inline constexpr const char* CIF_NAMES[CIF_ENTRYCOUNT] = {
    "ATI3DCIF_Init_lib",
    "ATI3DCIF_Term_lib",
    "ATI3DCIF_GetInfo_lib",
    "ATI3DCIF_TextureReg_lib",
    "ATI3DCIF_TextureUnreg_lib",
    "ATI3DCIF_TexturePaletteCreate_lib",
    "ATI3DCIF_TexturePaletteDestroy_lib",
    "ATI3DCIF_TexturePaletteAnimate_lib",
    "ATI3DCIF_ContextCreate_lib",
    "ATI3DCIF_ContextDestroy_lib",
    "ATI3DCIF_ContextSetState_lib",
    "ATI3DCIF_RenderBegin_lib",
    "ATI3DCIF_RenderEnd_lib",
    "ATI3DCIF_RenderSwitch_lib",
    "ATI3DCIF_RenderPrimStrip_lib",
    "ATI3DCIF_RenderPrimList_lib",
    "ATI3DCIF_RenderPrimMesh_lib",
};

struct CIF_EXPORT {
    const char* name;
    void* entry;
};
using CIF_EXPORTS = const CIF_EXPORT* (*)();
constexpr const char* CIF_EXPORTSNAME = "CIF_exports";

// The stand-in's test entries beside the 17: its call log ((1) on, (0) off; answers the
// calls noted since the last look, one a line) and how many textures and palettes it
// holds registered.
constexpr const char* CIF_CALLLOGNAME = "_standin_calllog@4";
using CIF_CALLLOG = const char* (*)(int32_t on);
constexpr const char* CIF_HELDNAME = "_standin_held@8";
using CIF_HELD = void (*)(int32_t* textures, int32_t* palettes);
