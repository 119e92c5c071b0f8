#pragma once
// The stand-in scene-capture library: a frame collects copies of the geometry handed
// to it; rendering draws the frame with the software rasterizer over the background
// colour into the surface the caller's address callback names, one 32 x 32 tile
// grid over the screen device. Its identity comes from the environment, read when
// asked: SGL_STANDIN_VERSION (the version text, "0x0050"), SGL_STANDIN_TEXMEM
// (texture memory in bytes, 4 MB).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/raster/raster.h"
#include "platform/sgl/sgl.h"

namespace sglx {

struct Texture {
    bool used;
    int32_t type;  // SGL_OPAQUE or SGL_TRANSLUCENT, + 1 mip-mapped
    int32_t side;
    int32_t bytes;  // texture memory it takes
    RasterTexture* raster;
};

// One primitive of the open frame, with the context as it stood when it came.
struct Primitive {
    enum Kind : int32_t { triangle, line, point, shadow } kind;
    RasterVertex v[3];
    SGL_CONTEXT context;
};

struct Library {
    SGL_ADDRESSCALLBACK callback;
    void* callbackdata;
    int32_t device;  // 0: none
    int32_t width, height, colourmode;
    std::vector<Texture> textures;
    std::vector<Primitive> frame;
    bool frameopen;
    int32_t pendingpolls;  // polls each render stays pending for
    int32_t pending;       // polls left of the last render
    std::vector<uint32_t> depth;
    bool logging;
    std::string log;
    ~Library();
};
extern Library LIB;

int32_t setting(const char* name, int32_t fallback);
void note(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* calllog(int32_t on);
void setpendingpolls(int32_t polls);

Texture* texture(int32_t name);  // null for a name not in use

}  // namespace sglx

int32_t sgl_get_win_versions(SGL_VERSIONS* versions);
void sgl_use_address_mode(SGL_ADDRESSCALLBACK callback, void* data);
int32_t sgl_create_screen_device(int32_t device, int32_t width, int32_t height, int32_t colourmode,
                                 int32_t doublebuffer);
void sgl_delete_device(int32_t device);
int32_t sgl_get_free_texture_mem();
int32_t sgl_get_free_texture_mem_info(SGL_TEXMEMINFO* info);
int32_t sgl_create_texture(const SGL_MAP* map);
int32_t sgl_set_texture(int32_t name, const SGL_MAP* map);
int32_t sgl_direct_set_texture(int32_t name, const uint16_t* palette, const uint8_t* texels);
void sgl_delete_texture(int32_t name);
void sgltri_startofframe(SGL_CONTEXT* context);
void sgltri_render(SGL_CONTEXT* context);
int32_t sgltri_isrendercomplete(SGL_CONTEXT* context, int32_t wait);
void sgltri_triangles(SGL_CONTEXT* context, int32_t count, const void* faces, const void* vertices);
void sgltri_quads(SGL_CONTEXT* context, int32_t count, const int32_t (*faces)[4], const void* vertices);
void sgltri_points(SGL_CONTEXT* context, int32_t count, const void* vertices);
void sgltri_lines(SGL_CONTEXT* context, int32_t count, const uint16_t (*pairs)[2], const void* vertices);
void sgltri_shadow(SGL_CONTEXT* context, int32_t count, const int32_t (*faces)[3], const void* vertices,
                   const int32_t words[4]);
