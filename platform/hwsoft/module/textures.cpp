/*
 * Keeps the textures by handle, the memory charged for them and the choice of the one to draw
 * with. VEXHAL_talloc makes a texture, VEXHAL_tupdate gives it texels or a palette, and
 * hw_settexture selects it for the rasterizer. HW.selected and HW.lasttexture point at textures
 * the table owns, so they have to be cleared whenever those are destroyed.
 */
#include <algorithm>
#include <cstdint>

#include "platform/hwsoft/module/hwsoft.h"

namespace {

// A binary search, which works only while the table stays in handle order. Gives end() for an
// unknown handle.
std::vector<HwTexture>::iterator find(int32_t handle) {
    auto it = std::lower_bound(HW.textures.begin(), HW.textures.end(), handle,
                               [](const HwTexture& t, int32_t h) { return t.handle < h; });
    return it != HW.textures.end() && it->handle == handle ? it : HW.textures.end();
}

// Counts how often the longer side halves before it reaches 1: 256 x 64 gives 8.
int32_t levelslimit(int32_t width, int32_t height) {
    int32_t levels = 0;
    for (int32_t side = std::max(width, height); side > 1; side >>= 1) ++levels;
    return levels;
}

// Shared by every palette texture that has no palette of its own yet.
uint32_t sharedpalette[256];

// Must run before the texture is destroyed, or the next draw would use a dead pointer.
void forget(const RasterTexture* texture) {
    if (HW.selected == texture) HW.selected = nullptr;
    if (HW.lasttexture == texture) HW.lasttexture = nullptr;
    HW.rasterdirty = true;
}

bool paletteformat(RasterTexel format) {
    return format == RasterTexel::index4 || format == RasterTexel::index8 ||
           format == RasterTexel::alphaindex88;
}

}  // namespace

int32_t VEXHAL_talloc(int32_t width, int32_t height, int32_t format, int32_t palettetype, uint32_t flags) {
    const VEXHAL_ABOUT* about = hw_about();
    // The upper 16 bits of flags are the unit and the lower 16 the wanted levels: 0x00010003 asks
    // for unit 1 and 3 levels.
    int32_t unit = static_cast<int32_t>(flags >> 16);
    if (!HW.initialised || unit >= HW_UNITS || format < 1 || format > about->formatcount ||
        about->formatlist[format] == 0 || width < about->texturewidthmin || width > about->texturewidthmax ||
        height < about->textureheightmin || height > about->textureheightmax)
        return 0;
    // More levels than the sizes allow stop at 1 x 1.
    int32_t levels = std::min(static_cast<int32_t>(flags & 0xFFFF), levelslimit(width, height));
    size_t bytes = raster_texture_bytes(width, height, static_cast<RasterTexel>(format), levels);
    // This keeps textureused within HW_TEXTURERAM, so the subtraction cannot go negative and the
    // size fits an int32_t.
    if (bytes == 0 || bytes > static_cast<size_t>(HW_TEXTURERAM - HW.textureused)) return 0;
    // An unknown palette type falls back to 0 instead of failing the call.
    if (palettetype < 0 || palettetype > about->palettecount) palettetype = 0;
    RasterTexture* texture = raster_texture_create(width, height, static_cast<RasterTexel>(format),
                                                   static_cast<RasterPalette>(palettetype), levels);
    if (texture == nullptr) return 0;
    if (paletteformat(static_cast<RasterTexel>(format)))
        raster_texture_upload(texture, nullptr, sharedpalette);
    // Handles only grow (a stale handle never names a newer texture), so the table stays
    // in handle order; they start over only when the numbers run out.
    if (HW.nexthandle < VEXHAL_TEXTURE_FIRST || HW.nexthandle == INT32_MAX) {
        // Starting over beside live textures would put low handles behind high ones and break the
        // search in find.
        if (!HW.textures.empty()) return 0;
        HW.nexthandle = VEXHAL_TEXTURE_FIRST;
    }
    int32_t handle = HW.nexthandle++;
    HW.textures.push_back({handle, texture, static_cast<int32_t>(bytes), false});
    HW.textureused += static_cast<int32_t>(bytes);
    return handle;
}

int32_t VEXHAL_tfree(int32_t handle) {
    auto it = find(handle);
    if (it == HW.textures.end()) return 0;
    forget(it->texture);
    raster_texture_destroy(it->texture);
    HW.textureused -= it->bytes;
    HW.textures.erase(it);
    return 1;
}

int32_t VEXHAL_tupdate(int32_t handle, const void* texels, const uint32_t* palette) {
    // Handle 0 stands for the shared palette, which must have 256 entries. Palette textures
    // without their own are loaded again at once, so they follow the change.
    if (handle == 0) {
        if (palette == nullptr) return 0;
        std::copy(palette, palette + 256, sharedpalette);
        for (HwTexture& t : HW.textures)
            if (!t.ownpalette && paletteformat(raster_texture_format(t.texture)))
                raster_texture_upload(t.texture, nullptr, sharedpalette);
        return 1;
    }
    auto it = find(handle);
    if (it == HW.textures.end()) return 0;
    // From here on, changes to the shared palette pass this texture by.
    if (palette != nullptr) it->ownpalette = true;
    return raster_texture_upload(it->texture, texels, palette) ? 1 : 0;
}

// Leaves nexthandle alone, so handles from before the reset stay unknown. The texture state is not
// recorded here; the callers see to that.
int32_t hw_treset() {
    for (HwTexture& t : HW.textures) raster_texture_destroy(t.texture);
    HW.textures.clear();
    HW.textureused = 0;
    HW.selected = nullptr;
    HW.lasttexture = nullptr;
    HW.decal = false;
    HW.rasterdirty = true;
    return 1;
}

int32_t VEXHAL_treset() {
    hw_treset();
    hw_accept(STATE_TEXTURE, 0);
    return 1;
}

// 0..16 draw without a texture, except that 1 and 2 draw the last texture selected
// without the vertex colour (the fixed combines).
int32_t hw_settexture(int32_t value) {
    if (value < 0) return 0;
    if (value >= VEXHAL_TEXTURE_FIRST) {
        auto it = find(value);
        if (it == HW.textures.end()) return 0;
        HW.selected = it->texture;
        HW.lasttexture = it->texture;
        HW.decal = false;
    } else if (value == 1 || value == 2) {
        // With no texture selected since the last reset, or after that one was freed, this is null
        // and drawing goes untextured.
        HW.selected = HW.lasttexture;
        HW.decal = true;
    } else {
        HW.selected = nullptr;
        HW.decal = false;
    }
    // Reached only when the value was taken; an unknown handle leaves both the selection and the
    // recorded state as they were.
    hw_accept(STATE_TEXTURE, value);
    return 1;
}

int32_t VEXHAL_settexture(int32_t handle) { return hw_settexture(handle); }
