#pragma once
// The scene-capture library (SGL) as the PowerVR module and our stand-in agree on it:
// the entry types, the triangle context, its flag bits and the map records. The
// context's layout and bits are ours; the module fixes only the calls and values it
// passes. The library is reached through one exported routine, SGL_EXPORTSNAME,
// answering {name, entry} pairs ended by a null name.
#include <cstddef>
#include <cstdint>

// Bits of SGL_CONTEXT::flags.
constexpr uint32_t SGLTT_TEXTURE = 1u << 0;
constexpr uint32_t SGLTT_GOURAUD = 1u << 1;
constexpr uint32_t SGLTT_HIGHLIGHT = 1u << 2;  // the vertices' second colour is added
constexpr uint32_t SGLTT_NODEPTH = 1u << 3;
constexpr uint32_t SGLTT_NODITHER = 1u << 4;
constexpr uint32_t SGLTT_BILINEAR = 1u << 5;
constexpr uint32_t SGLTT_DEPTHBIAS = 1u << 6;
constexpr uint32_t SGLTT_FOG = 1u << 7;
constexpr uint32_t SGLTT_STRIPMODE = 3u << 8;  // faces are four 16-bit words
constexpr uint32_t SGLTT_FLAG205 = 1u << 10;
constexpr uint32_t SGLTT_FLAG206 = 1u << 11;
constexpr uint32_t SGLTT_FLAG209 = 1u << 12;

// The record handed to every sgltri call. Lives in the caller's memory only.
struct SGL_CONTEXT {
    uint32_t flags;
    int32_t texturename;  // 0: none
    float fogcolour[3];
    int32_t fogdensity;
    float background[3];
    int32_t cliptiles[4];  // left, top, right, bottom, in tiles, inclusive
    float tilescale[2];    // reciprocal of a tile's width and height, in pixels
    int32_t cull;
    int32_t depthbias;
    int32_t word201, word202, word208, word210, word212, word214;
};
static_assert(sizeof(SGL_CONTEXT) == 92);
static_assert(offsetof(SGL_CONTEXT, cliptiles) == 36);

constexpr int32_t SGL_TILE = 32;  // pixels a tile is wide and high

// Texture types: opaque and translucent, each + 1 for its mip-mapped variant.
constexpr int32_t SGL_OPAQUE = 0;
constexpr int32_t SGL_TRANSLUCENT = 3;

// A texture map: four tag bytes, the size and the texels. Tags 'P','T',class,size code
// name a 16-bit twiddled map of side 32 << size code (opaque 555, translucent 4444 with
// inverted alpha), every level largest first for the mip-mapped classes; 'I','M','A','P'
// a plain map of 24-bit (opaque) or 32-bit ARGB (translucent) texels.
struct SGL_MAP {
    uint8_t tag[4];
    int32_t width;
    int32_t height;
    const void* texels;
};

struct SGL_VERSIONS {
    const char* library;  // "0x%04x"
    const char* required;
};

struct SGL_SURFACE {
    void* pixels;
    int32_t pitch;
    int32_t bits;  // 15, 16 or 32
};
// Answers 0 with the surface filled, or an error below 0.
using SGL_ADDRESSCALLBACK = int32_t (*)(void* data, SGL_SURFACE* surface);
constexpr int32_t SGL_ERRLOCK = -1003;

struct SGL_TEXMEMINFO {
    int32_t total;
    int32_t free;
};

struct SGL_Entries {
    int32_t (*sgl_get_win_versions)(SGL_VERSIONS* versions);
    void (*sgl_use_address_mode)(SGL_ADDRESSCALLBACK callback, void* data);
    int32_t (*sgl_create_screen_device)(int32_t device, int32_t width, int32_t height, int32_t colourmode,
                                        int32_t doublebuffer);
    void (*sgl_delete_device)(int32_t device);
    int32_t (*sgl_get_free_texture_mem)();
    int32_t (*sgl_get_free_texture_mem_info)(SGL_TEXMEMINFO* info);
    int32_t (*sgl_create_texture)(const SGL_MAP* map);
    int32_t (*sgl_set_texture)(int32_t name, const SGL_MAP* map);
    int32_t (*sgl_direct_set_texture)(int32_t name, const uint16_t* palette, const uint8_t* texels);
    void (*sgl_delete_texture)(int32_t name);
    void (*sgltri_startofframe)(SGL_CONTEXT* context);
    void (*sgltri_render)(SGL_CONTEXT* context);
    int32_t (*sgltri_isrendercomplete)(SGL_CONTEXT* context, int32_t wait);  // 0 done
    void (*sgltri_triangles)(SGL_CONTEXT* context, int32_t count, const void* faces, const void* vertices);
    void (*sgltri_quads)(SGL_CONTEXT* context, int32_t count, const int32_t (*faces)[4],
                         const void* vertices);
    void (*sgltri_points)(SGL_CONTEXT* context, int32_t count, const void* vertices);
    void (*sgltri_lines)(SGL_CONTEXT* context, int32_t count, const uint16_t (*pairs)[2],
                         const void* vertices);
    void (*sgltri_shadow)(SGL_CONTEXT* context, int32_t count, const int32_t (*faces)[3],
                          const void* vertices, const int32_t words[4]);
};
constexpr int SGL_ENTRYCOUNT = 18;
static_assert(sizeof(SGL_Entries) == SGL_ENTRYCOUNT * sizeof(void*));

inline constexpr const char* SGL_NAMES[SGL_ENTRYCOUNT] = {
    "sgl_get_win_versions",
    "sgl_use_address_mode",
    "sgl_create_screen_device",
    "sgl_delete_device",
    "sgl_get_free_texture_mem",
    "sgl_get_free_texture_mem_info",
    "sgl_create_texture",
    "sgl_set_texture",
    "sgl_direct_set_texture",
    "sgl_delete_texture",
    "sgltri_startofframe",
    "sgltri_render",
    "sgltri_isrendercomplete",
    "sgltri_triangles",
    "sgltri_quads",
    "sgltri_points",
    "sgltri_lines",
    "sgltri_shadow",
};

struct SGL_EXPORT {
    const char* name;
    void* entry;
};
using SGL_EXPORTS = const SGL_EXPORT* (*)();
constexpr const char* SGL_EXPORTSNAME = "SGL_exports";

// The stand-in's test entries beside the 18: its call log ((1) on, (0) off; answers the
// calls noted since the last look, one a line) and how many completion polls each
// render stays pending for.
constexpr const char* SGL_CALLLOGNAME = "_standin_calllog@4";
using SGL_CALLLOG = const char* (*)(int32_t on);
constexpr const char* SGL_PENDINGNAME = "_standin_pendingpolls@4";
using SGL_PENDING = void (*)(int32_t polls);
