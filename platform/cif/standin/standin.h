#pragma once
// The stand-in direct-drawing library: it draws with the software rasterizer between
// render begin and end into the memory the context's draw-surface state names (1555,
// 565 or 8888 pixels) and its 16-bit depth surface. Textures are copied from their
// level pointers when registered. Its identity comes from the environment, read when
// asked: CIF_STANDIN_CAPS1 and CIF_STANDIN_CAPS2 (the capability words, every bit the
// module asks for when unset) and CIF_STANDIN_MEMORY (video memory, 8 MB).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cif/cif.h"
#include "platform/raster/raster.h"

namespace cifx {

struct Texture {
    bool used;
    RasterTexture* raster;
    bool clamp;
    bool mipmapped;
    uint32_t key;      // ARGB
    uint32_t palette;  // the palette it draws with, 0 for none
};

struct Palette {
    bool used;
    int32_t kind;
    uint32_t entries[256];  // ARGB
};

struct Context {
    bool used;
    intptr_t states[CIF_STATECOUNT];
    CIF_RECT scissor;
};

// What render begin took from the draw surface, handed back at render end.
struct Scratch {
    bool active;
    bool loaded;  // the page is read at the first primitive, so empty renders cost nothing
    uint32_t context;
    std::vector<uint32_t> pixels;  // ARGB
    std::vector<uint32_t> depth;   // keys of 24 bits
    RasterTarget target;
};

struct Library {
    bool running;
    std::vector<Texture> textures;
    std::vector<Palette> palettes;
    std::vector<Context> contexts;
    Scratch scratch;
    bool logging;
    std::string log;
    ~Library();
};
extern Library LIB;

uint32_t setting(const char* name, uint32_t fallback);
void note(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* calllog(int32_t on);
void held(int32_t* textures, int32_t* palettes);

Context* context(uint32_t handle);  // null for a handle not in use
Texture* texture(uint32_t handle);
Palette* palette(uint32_t handle);

// Render begin and end: the page into the scratch target and back.
bool loadpage(uint32_t context);
void storepage();
bool readpage();  // the page into the scratch target, once a render

}  // namespace cifx

int32_t ATI3DCIF_Init_lib();
int32_t ATI3DCIF_Term_lib();
int32_t ATI3DCIF_GetInfo_lib(CIF_INFO* info);
int32_t ATI3DCIF_TextureReg_lib(CIF_TEXREG* reg);
int32_t ATI3DCIF_TextureUnreg_lib(uint32_t handle);
int32_t ATI3DCIF_TexturePaletteCreate_lib(int32_t kind, const void* entries, uint32_t* handle);
int32_t ATI3DCIF_TexturePaletteDestroy_lib(uint32_t handle);
int32_t ATI3DCIF_TexturePaletteAnimate_lib(uint32_t handle, int32_t first, int32_t count,
                                           const void* entries);
int32_t ATI3DCIF_ContextCreate_lib(uint32_t* context);
int32_t ATI3DCIF_ContextDestroy_lib(uint32_t context);
int32_t ATI3DCIF_ContextSetState_lib(uint32_t context, int32_t state, intptr_t value);
int32_t ATI3DCIF_RenderBegin_lib(uint32_t context);
int32_t ATI3DCIF_RenderEnd_lib();
int32_t ATI3DCIF_RenderSwitch_lib(uint32_t context);
int32_t ATI3DCIF_RenderPrimStrip_lib(const CIF_VERTEX* const* vertices, int32_t count);
int32_t ATI3DCIF_RenderPrimList_lib(const CIF_VERTEX* const* vertices, int32_t count);
int32_t ATI3DCIF_RenderPrimMesh_lib(const CIF_VERTEX* vertices, const uint32_t* indices, int32_t count);
