/*
 * Registers and removes textures in the shared table LIB.textures. Registration checks the
 * description, packs the caller's mip levels into one buffer, uploads that to a rasterizer texture
 * and records it in a slot. The handle is the slot's index plus one, so no texture gets handle 0.
 * The rasterizer texture is created after the checks, so a refused description leaves nothing to
 * undo.
 */
#include <algorithm>
#include <cstring>

#include "platform/cif/standin/standin.h"

using namespace cifx;

namespace {

struct Shape {
    RasterTexel texel;
    int32_t bytes;   // a texel, in the level surfaces
    // With a shrink of 1, a registered exponent of 9 is stored as 8, which is 256 texels.
    int32_t shrink;  // exponents above the stored size
};

// Returns false for an unknown format and leaves shape untouched.
bool shapeof(int32_t format, Shape* shape) {
    switch (format) {
    case CIF_TEX_INDEX4:
    case CIF_TEX_INDEX8: *shape = {RasterTexel::index8, 1, 0}; return true;
    case CIF_TEX_INDEX8WIDE: *shape = {RasterTexel::index8, 1, 1}; return true;
    case CIF_TEX_1555: *shape = {RasterTexel::argb1555, 2, 0}; return true;
    case CIF_TEX_565:
    case CIF_TEX_YUV: *shape = {RasterTexel::rgb565, 2, 0}; return true;
    case CIF_TEX_4444: *shape = {RasterTexel::argb4444, 2, 0}; return true;
    case CIF_TEX_8888: *shape = {RasterTexel::argb8888, 4, 0}; return true;
    default: return false;
    }
}

bool palettised(int32_t format) {
    return format == CIF_TEX_INDEX4 || format == CIF_TEX_INDEX8 || format == CIF_TEX_INDEX8WIDE;
}

}  // namespace

int32_t ATI3DCIF_TextureReg_lib(CIF_TEXREG* reg) {
    if (reg == nullptr) return CIF_FAILED;
    note("TextureReg %d %d %d mip %d", reg->format, reg->logwidth, reg->logheight, reg->mipmapped);
    Shape shape{};
    if (!shapeof(reg->format, &shape)) return CIF_FAILED;
    const int32_t logw = reg->logwidth - shape.shrink, logh = reg->logheight - shape.shrink;
    // Checked after shrinking, which limits each stored side to between 1 and 1024 texels.
    if (logw < 0 || logh < 0 || logw > 10 || logh > 10) return CIF_FAILED;
    const Palette* pal = palettised(reg->format) ? palette(reg->palette) : nullptr;
    if (palettised(reg->format) && pal == nullptr) return CIF_FAILED;
    const int32_t width = 1 << logw, height = 1 << logh;
    // A full chain runs down to 1 by 1: 64 by 16 has 7 levels, and the shorter side stays at 1
    // from level 4 on.
    const int32_t levels = reg->mipmapped ? std::max(logw, logh) + 1 : 1;
    std::vector<uint8_t> packed;
    for (int32_t k = 0; k < levels; ++k) {
        const uint8_t* level = static_cast<const uint8_t*>(reg->levels[k]);
        if (level == nullptr) return CIF_FAILED;
        const int32_t w = std::max(width >> k, 1), h = std::max(height >> k, 1);
        // Narrow levels have padded rows in the caller's memory. Only the w texels of each row are
        // copied, so the packed levels follow one another without gaps.
        const int32_t pitch = std::max(w, CIF_MINPITCH) * shape.bytes;
        for (int32_t y = 0; y < h; ++y)
            packed.insert(packed.end(), level + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                          level + static_cast<size_t>(y) * static_cast<size_t>(pitch) + w * shape.bytes);
    }
    RasterTexture* raster =
        raster_texture_create(width, height, shape.texel, RasterPalette::argb8888, levels - 1);
    if (raster == nullptr) return CIF_FAILED;
    raster_texture_upload(raster, packed.data(), pal != nullptr ? pal->entries : nullptr);
    // Freed slots are filled before the table grows, so the handle of a removed texture can be
    // given out again.
    const uint32_t handle = [] {
        for (size_t i = 0; i < LIB.textures.size(); ++i)
            if (!LIB.textures[i].used) return static_cast<uint32_t>(i + 1);
        LIB.textures.push_back(Texture{});
        return static_cast<uint32_t>(LIB.textures.size());
    }();
    const uint32_t abgr = reg->colourkey;
    // Swaps red and blue and keeps alpha and green: 0x00112233 becomes 0x00332211.
    const uint32_t key = (abgr & 0xFF00FF00u) | (abgr & 0xFF) << 16 | (abgr >> 16 & 0xFF);
    LIB.textures[handle - 1] = {
        true, raster, reg->clamp != 0, reg->mipmapped != 0, key, pal != nullptr ? reg->palette : 0};
    reg->handle = handle;
    return CIF_OK;
}

int32_t ATI3DCIF_TextureUnreg_lib(uint32_t handle) {
    note("TextureUnreg %u", handle);
    Texture* t = texture(handle);
    if (t == nullptr) return CIF_FAILED;
    // Destroyed before the slot is cleared, because clearing loses the pointer. The slot itself
    // stays in the table, so other handles keep their meaning.
    raster_texture_destroy(t->raster);
    *t = Texture{};
    return CIF_OK;
}
