/*
 * Keeps the host's textures in RAGE.textures, where an id is VEXHAL_TEXTURE_FIRST plus the index.
 * VEXHAL_talloc makes the surfaces, VEXHAL_tupdate fills them and registers them with the CIF, and
 * VEXHAL_settexture accepts a texture only once it is registered. Allocation, update and reset
 * work between RAGE_endrender and RAGE_beginrender, and their failing exits go through refuse so
 * that rendering is resumed. VEXHAL_treset empties the table, after which ids are given out from
 * the first again.
 */
#include <algorithm>
#include <cstring>

#include "modules/cif/module/rage.h"

bool RAGE_formatoffered(int32_t format, int32_t palettetype);

namespace {

// The bit test clears the lowest set bit: 64 & 63 is 0, while 96 & 95 leaves 64. Zero would pass
// that test, so the lower bound keeps it out.
bool powerof2(int32_t side) { return side >= 1 && side <= 1024 && (side & (side - 1)) == 0; }

// Rounds up for other sides, but VEXHAL_talloc has already checked for a power of two, so 256
// gives exactly 8.
int32_t log2of(int32_t side) {
    int32_t n = 0;
    while ((1 << n) < side) ++n;
    return n;
}

bool palettised(int32_t format) { return format == TEXTURE_INDEX_4 || format == TEXTURE_INDEX_8; }
bool wide(const RAGE_Texture& t) { return t.format == TEXTURE_INDEX_8 && t.palettetype == 8; }

// Gives the bits per texel and the red, green and blue masks. Four-bit indices get an 8-bit
// surface because fill spreads each one over a whole byte.
bool layoutof(int32_t format, int32_t palettetype, DDRAW_PixelFormat* pixels) {
    switch (format) {
    case TEXTURE_INDEX_4:
    case TEXTURE_INDEX_8:
        *pixels =
            palettetype == 8 ? DDRAW_PixelFormat{8, 0xF800, 0x7E0, 0x1F} : DDRAW_PixelFormat{8, 0, 0, 0};
        return true;
    case TEXTURE_ARGB_1555: *pixels = {16, 0x7C00, 0x3E0, 0x1F}; return true;
    case TEXTURE_RGB_565:
    case TEXTURE_YUV_8888: *pixels = {16, 0xF800, 0x7E0, 0x1F}; return true;
    case TEXTURE_ARGB_4444: *pixels = {16, 0xF00, 0xF0, 0xF}; return true;
    case TEXTURE_ARGB_8888: *pixels = {32, 0xFF0000, 0xFF00, 0xFF}; return true;
    default: return false;
    }
}

int32_t cifformat(const RAGE_Texture& t) {
    switch (t.format) {
    case TEXTURE_INDEX_4: return CIF_TEX_INDEX4;
    case TEXTURE_INDEX_8: return wide(t) ? CIF_TEX_INDEX8WIDE : CIF_TEX_INDEX8;
    case TEXTURE_ARGB_1555: return CIF_TEX_1555;
    case TEXTURE_RGB_565: return CIF_TEX_565;
    case TEXTURE_ARGB_4444: return CIF_TEX_4444;
    case TEXTURE_ARGB_8888: return CIF_TEX_8888;
    default: return CIF_TEX_YUV;
    }
}

// The default does not hold for TEXTURE_INDEX_4, whose half-byte texels fill works out separately.
int32_t hostbytes(int32_t format) {
    switch (format) {
    case TEXTURE_INDEX_8: return 1;
    case TEXTURE_ARGB_8888: return 4;
    default: return 2;
    }
}

// Also called on a half-built texture, so slots that were never filled are passed on as null.
// Clearing each slot keeps a repeated call from releasing a surface twice.
void releasesurfaces(RAGE_Texture& t) {
    for (DDRAW_Surface*& s : t.surfaces) {
        ddraw_releasesurface(s);
        s = nullptr;
    }
}

// The registration and palette of a texture's earlier update.
void unregister(RAGE_Texture& t) {
    // The registration goes before the palette because it was made with that palette's handle.
    if (t.registered) RAGE.cif.TextureUnreg(t.handle);
    if (t.palette != 0) RAGE.cif.TexturePaletteDestroy(t.palette);
    t.registered = false;
    t.handle = t.palette = 0;
}

int32_t memorybits() {
    if (RAGE.memory301 == 0) return DDRAW_ANYMEMORY;
    return RAGE.memory301 == 2 ? DDRAW_NONLOCALMEMORY : DDRAW_LOCALMEMORY;
}

// Makes levels + 1 surfaces. A 64 by 16 texture with three extra levels gets 64x16, 32x8, 16x8 and
// 8x8, although its last level holds just 8x2 texels. On failure the surfaces already made stay in
// their slots for the caller to release.
int32_t makesurfaces(RAGE_Texture& t, const DDRAW_PixelFormat& pixels) {
    int32_t w = t.width, h = t.height;
    for (int32_t k = 0; k <= t.levels; ++k) {
        int32_t result =
            ddraw_createsurface(RAGE.ddraw, w, h, pixels, memorybits(), &t.surfaces[static_cast<size_t>(k)]);
        // A second try in any memory makes sense only when a particular kind was asked for; with
        // memory301 at 0 the first try already allowed any.
        if (result == DDRAW_OUTOFVIDEOMEMORY && RAGE.memory301 != 0)
            result = ddraw_createsurface(RAGE.ddraw, w, h, pixels, DDRAW_ANYMEMORY,
                                         &t.surfaces[static_cast<size_t>(k)]);
        if (result != DDRAW_OK) {
            t.surfaces[static_cast<size_t>(k)] = nullptr;
            return result;
        }
        // A side that has come down to 8 stays 8.
        if (w > 8) w /= 2;
        if (h > 8) h /= 2;
    }
    return DDRAW_OK;
}

// The host's levels into the level surfaces: each level half the one before, at least 1.
bool fill(RAGE_Texture& t, const uint8_t* texels) {
    const int32_t bytes = hostbytes(t.format);
    for (int32_t k = 0; k <= t.levels; ++k) {
        const int32_t w = std::max(t.width >> k, 1), h = std::max(t.height >> k, 1);
        DDRAW_Surface* surface = t.surfaces[static_cast<size_t>(k)];
        DDRAW_LockDesc desc{};
        if (ddraw_lock(surface, &desc) != DDRAW_OK) return false;
        for (int32_t y = 0; y < h; ++y) {
            // Rows are stepped by the surface's pitch, which may be larger than the texels of one
            // row.
            uint8_t* row = static_cast<uint8_t*>(desc.pixels) + static_cast<ptrdiff_t>(y) * desc.pitch;
            if (t.format == TEXTURE_INDEX_4) {
                // Two texels a source byte, the low nibble first; rows whole bytes.
                const int32_t rowbytes = (w + 1) / 2;
                for (int32_t x = 0; x < w; ++x) {
                    const uint8_t pair = texels[y * rowbytes + x / 2];
                    // A source byte 0x21 becomes the two bytes 1 and 2. With an odd width, the
                    // high nibble of the row's last byte goes unused.
                    row[x] = static_cast<uint8_t>(x % 2 == 0 ? pair & 0x0F : pair >> 4);
                }
            } else {
                std::memcpy(row, texels + static_cast<size_t>(y) * static_cast<size_t>(w * bytes),
                            static_cast<size_t>(w * bytes));
            }
        }
        // The host's levels follow each other without padding: an 8x8 level of four-bit indices
        // takes 32 bytes and the 4x4 level after it 8.
        texels += t.format == TEXTURE_INDEX_4 ? static_cast<size_t>(h * ((w + 1) / 2))
                                              : static_cast<size_t>(h * w * bytes);
        if (ddraw_unlock(surface, desc.pixels) != DDRAW_OK) return false;
    }
    return true;
}

// Converts the host's palette to four-byte entries of red, green, blue and a constant, then
// creates a CIF palette from them. The wide kind is copied unchanged. A null palette fails, so a
// palettised texture needs its palette passed with each update.
bool makepalette(RAGE_Texture& t, const uint32_t* palette) {
    if (palette == nullptr) return false;
    int32_t kind = CIF_PAL_WIDE;
    if (wide(t)) {
        std::memcpy(t.entries.data(), palette, CIF_PALETTEBYTES_WIDE);
    } else {
        const int32_t count = t.format == TEXTURE_INDEX_4 ? 16 : 256;
        kind = t.format == TEXTURE_INDEX_4 ? CIF_PAL_16 : CIF_PAL_256;
        const uint8_t* source = reinterpret_cast<const uint8_t*>(palette);
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* e = &t.entries[static_cast<size_t>(i) * 4];
            // Type 4 has four source bytes an entry, so 10 20 30 00 is stored as 30 20 10 40 in
            // hexadecimal. Other types have three bytes an entry, already in red, green, blue
            // order. The source alpha is not carried over.
            if (t.palettetype == 4) {  // blue, green, red, alpha
                e[0] = source[i * 4 + 2];
                e[1] = source[i * 4 + 1];
                e[2] = source[i * 4];
            } else {  // red, green, blue
                e[0] = source[i * 3];
                e[1] = source[i * 3 + 1];
                e[2] = source[i * 3 + 2];
            }
            e[3] = 0x40;
        }
    }
    return RAGE.cif.TexturePaletteCreate(kind, t.entries.data(), &t.palette) == CIF_OK;
}

int32_t refuse() {
    RAGE_beginrender();
    return 0;
}

}  // namespace

// The pointer leads into a vector that VEXHAL_talloc appends to, so it must not be kept across an
// allocation.
RAGE_Texture* RAGE_texture(int32_t id) {
    const int32_t index = id - VEXHAL_TEXTURE_FIRST;
    if (index < 0 || index >= static_cast<int32_t>(RAGE.textures.size())) return nullptr;
    return &RAGE.textures[static_cast<size_t>(index)];
}

// The CIF is called only while RAGE.running is set, but the surfaces are released either way. The
// selection is cleared directly, without any context change.
void RAGE_freetextures() {
    for (RAGE_Texture& t : RAGE.textures) {
        if (RAGE.running) unregister(t);
        releasesurfaces(t);
    }
    RAGE.textures.clear();
    RAGE.selected = 0;
}

int32_t VEXHAL_talloc(int32_t width, int32_t height, int32_t format, int32_t palettetype, uint32_t levels) {
    RAGE_endrender();
    DDRAW_PixelFormat pixels{};
    if (!powerof2(width) || !powerof2(height) || levels > RAGE_MAXEXTRALEVELS || RAGE.ddraw == nullptr ||
        !RAGE_formatoffered(format, palettised(format) ? palettetype : 0) ||
        !layoutof(format, palettetype, &pixels))
        return refuse();
    // The table holds what one reset allows; more is refused, never stored past it.
    if (static_cast<int32_t>(RAGE.textures.size()) >= RAGE_TEXTURES) return refuse();
    RAGE_Texture t{};
    t.format = format;
    t.palettetype = palettised(format) ? palettetype : 0;
    t.width = width;
    t.height = height;
    t.levels = static_cast<int32_t>(levels);
    // Wide textures are registered with both exponents one higher: a side of 64 counts as 7 rather
    // than 6.
    t.logwidth = log2of(width) + (wide(t) ? 1 : 0);
    t.logheight = log2of(height) + (wide(t) ? 1 : 0);
    if (makesurfaces(t, pixels) != DDRAW_OK) {
        // Some levels may already exist when a later one fails, so they are released before the
        // refusal.
        releasesurfaces(t);
        return refuse();
    }
    RAGE.textures.push_back(t);
    RAGE_beginrender();
    return VEXHAL_TEXTURE_FIRST + static_cast<int32_t>(RAGE.textures.size()) - 1;
}

// Answers the id on success and 0 on failure. A failure after the old registration is dropped
// leaves the texture unregistered, so VEXHAL_settexture refuses it until an update succeeds.
int32_t VEXHAL_tupdate(int32_t id, const void* texels, const uint32_t* palette) {
    RAGE_Texture* t = RAGE_texture(id);
    if (t == nullptr || texels == nullptr) return 0;
    RAGE_endrender();
    if (!fill(*t, static_cast<const uint8_t*>(texels))) return refuse();
    // The earlier registration and palette go first, so updates do not pile them up.
    unregister(*t);
    if (palettised(t->format) && !makepalette(*t, palette)) {
        t->palette = 0;
        return refuse();
    }
    CIF_TEXREG reg{};
    reg.mipmapped = t->levels > 0;
    const int32_t larger = std::max(t->logwidth, t->logheight);
    for (int32_t k = 0; k < CIF_MAXLEVELS; ++k) reg.levels[k] = nullptr;
    for (int32_t k = 0; k <= larger && k < CIF_MAXLEVELS; ++k) {
        // Past the last level held, the smallest surface is repeated: a 64x64 texture without
        // extra levels and not wide has levels 0 to 6 all pointing at its one surface.
        DDRAW_Surface* s = t->surfaces[static_cast<size_t>(std::min(k, t->levels))];
        DDRAW_LockDesc desc{};
        // Locked just to learn the address of the texels, which the registration takes.
        if (ddraw_lock(s, &desc) != DDRAW_OK) return refuse();
        ddraw_unlock(s, desc.pixels);
        reg.levels[k] = desc.pixels;
    }
    reg.logwidth = t->logwidth;
    reg.logheight = t->logheight;
    reg.format = cifformat(*t);
    // The key and clamp are fixed at this moment; changing those states later reaches a texture
    // only at its next update.
    reg.colourkey = RAGE.colourkey;
    reg.clamp = RAGE.clamp;
    reg.palette = t->palette;
    if (RAGE.cif.TextureReg(&reg) != CIF_OK) {
        if (t->palette != 0) RAGE.cif.TexturePaletteDestroy(t->palette);
        t->palette = 0;
        return refuse();
    }
    t->handle = reg.handle;
    t->registered = true;
    RAGE_beginrender();
    return id;
}

int32_t VEXHAL_treset() {
    RAGE_endrender();
    // Deselected first, so that the context no longer uses a texture about to be unregistered.
    VEXHAL_settexture(0);
    RAGE_endrender();
    for (RAGE_Texture& t : RAGE.textures) {
        // Each mark is cleared only after its call succeeds, so a reset that stops here can be
        // called again and carries on with what is left.
        if (t.registered && RAGE.cif.TextureUnreg(t.handle) != CIF_OK) return refuse();
        t.registered = false;
        if (t.palette != 0 && RAGE.cif.TexturePaletteDestroy(t.palette) != CIF_OK) return refuse();
        t.palette = 0;
        releasesurfaces(t);
    }
    RAGE.textures.clear();
    RAGE_beginrender();
    return 1;
}

int32_t VEXHAL_settexture(int32_t id) {
    if (id == 0) {
        if (RAGE.selected != 0) {
            RAGE_setcontext(CIF_TEXTUREON, 0);
            RAGE.selected = 0;
            RAGE_applyalpha();
        }
        return 1;
    }
    RAGE_Texture* t = RAGE_texture(id);
    if (t == nullptr || !t->registered) return 0;
    // Set before the selection changes, so a refused handle leaves the previous id selected.
    if (!RAGE_setcontext(CIF_TEXTURE, t->handle)) return 0;
    const bool was = RAGE.selected != 0;
    // Must come before RAGE_applyalpha, which reads it to decide whether the blend mode is sent.
    RAGE.selected = id;
    if (!was) RAGE_setcontext(CIF_TEXTUREON, 1);
    RAGE_applyalpha();
    return 1;
}
