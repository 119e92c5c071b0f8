/*
 * Manages textures in board memory and sets the combine units that decide how they reach the
 * pixel. VEXHAL_talloc hands out addresses from a pointer per unit that only moves forward,
 * VEXHAL_tupdate fills them, and VEXHAL_settexture selects one or turns texturing off. Each
 * texture sits both in a linked list and in the byid table, and the two must stay in step. Freeing
 * a texture releases the host record only; VEXHAL_treset is what rewinds the board memory.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "modules/common/module/glidetextures.h"
#include "modules/glide3/module/glide3module.h"

namespace {

constexpr uint32_t BANK = 1u << 21;  // no texture crosses a 2 MB boundary of a unit's memory
constexpr size_t PALETTEBYTES = 256 * sizeof(uint32_t);

// The caller must already have taken the texture off the list, since its next pointer dies with
// it.
void release(GLIDE3_Texture* texture) {
    GLIDE3.byid[texture->id - VEXHAL_TEXTURE_FIRST] = nullptr;
    if (texture->palette != nullptr) HAL_free(texture->palette);
    HAL_free(texture);
}

void texcombine(int32_t tmu, int32_t function, int32_t factor) {
    GLIDE3.gr.grTexCombine(tmu, function, factor, function, factor, 0, 0);
}

// The pixel takes the texture result as it stands.
void textureonly() {
    GLIDE3.gr.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE,
                             GR_COMBINE_LOCAL_CONSTANT, GR_COMBINE_OTHER_TEXTURE, 0);
    GLIDE3.gr.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE,
                             GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_TEXTURE, 0);
}

}  // namespace

int32_t VEXHAL_talloc(int32_t width, int32_t height, int32_t format, int32_t, uint32_t flags) {
    if (width < 1 || height < 1) return 0;
    int32_t lw = HAL_exponent(width), lh = HAL_exponent(height);
    // For 64 by 16 the exponents 6 and 4 give a large level of 6 and an aspect of 2.
    int32_t large = std::max(lw, lh);
    int32_t aspect = lw - lh;
    // Shapes the boards cannot hold would otherwise take no memory at all.
    if (large > GR_LOD_LOG2_256 || aspect > GR_ASPECT_LOG2_8x1 || aspect < GR_ASPECT_LOG2_1x8) return 0;
    // The low half of flags is the number of smaller mipmap levels: 3 on a 256-texel texture gives
    // 8 - 3 = 5, a smallest level of 32. The upper half names the unit.
    int32_t small = std::max(large - static_cast<int32_t>(flags & 0xFFFF), 0);
    int32_t texelformat = HAL_glideformat(format);
    uint32_t size = GLIDE3.gr.grTexCalcMemRequired(small, large, aspect, texelformat);
    uint32_t tmu = flags >> 16;
    if (tmu > 1 || size == 0) return 0;  // a size the library refused would move the pointer back

    uint32_t base = GLIDE3.gr.grTexMinAddress(static_cast<int32_t>(tmu));
    uint32_t& next = GLIDE3.nextfree[tmu];
    uint32_t first = next - base, last = next + size - 1 - base;
    // Offsets are taken from the unit's base. With 0x2000 bytes wanted at offset 0x1FF000, the
    // last byte would be at 0x200FFF in the next bank, so the texture starts at 0x200000 instead.
    if ((first & ~(BANK - 1)) != (last & ~(BANK - 1))) next = base + (last & ~(BANK - 1));
    // The library's maximum address lies just short of the end, so it is rounded up: 0x3FFFF8
    // becomes 0x400000. Signed 64-bit arithmetic keeps the test below right even if next has
    // passed top.
    int64_t top = (int64_t{GLIDE3.gr.grTexMaxAddress(static_cast<int32_t>(tmu))} + 15) & ~int64_t{15};
    if (top - next < size) return 0;

    int32_t id = HAL_freetextureid(GLIDE3.byid);
    if (id == 0) return 0;
    auto* texture = static_cast<GLIDE3_Texture*>(HAL_alloc(sizeof(GLIDE3_Texture)));
    if (texture == nullptr) return 0;
    *texture = {static_cast<int32_t>(tmu),
                GLIDE3.textures,
                {small, large, aspect, texelformat, nullptr},
                next,
                GR_MIPMAPLEVELMASK_BOTH,
                nullptr,
                id};
    GLIDE3.textures = texture;
    GLIDE3.byid[id - VEXHAL_TEXTURE_FIRST] = texture;
    // Moved on last, so running out of ids or host memory uses up none of the texture's bytes.
    next += size;
    return id;
}

int32_t VEXHAL_tfree(int32_t handle) {
    // Walking the links rather than the textures lets the first entry be removed like any other.
    for (GLIDE3_Texture** link = &GLIDE3.textures; *link != nullptr; link = &(*link)->next) {
        if ((*link)->id != handle) continue;
        GLIDE3_Texture* texture = *link;
        *link = texture->next;
        release(texture);
        return 1;
    }
    return 0;
}

int32_t VEXHAL_tupdate(int32_t handle, const void* texels, const uint32_t* palette) {
    // A palette without texels goes straight to the board as the current table; the handle is
    // returned without being looked up.
    if (texels == nullptr && palette != nullptr) {
        GLIDE3.gr.grTexDownloadTable(GLIDE3.palettetype, palette);
        return handle;
    }
    GLIDE3_Texture* texture = HAL_findtexture(GLIDE3.byid, handle);
    if (texture == nullptr) return 0;
    if (texels != nullptr) {
        texture->info.data = const_cast<void*>(texels);
        // With a single unit everything goes to unit 0, even a texture allocated for unit 1;
        // selecttexture follows the same rule.
        int32_t tmu = GLIDE3.tmus < 2 ? 0 : texture->tmu;
        GLIDE3.gr.grTexDownloadMipMap(tmu, texture->start, texture->evenodd, &texture->info);
    }
    if (palette != nullptr) {
        // A palette given with a texture is copied, so the host may reuse its own, and is sent to
        // the board when the texture is selected.
        if (texture->palette == nullptr) texture->palette = static_cast<uint32_t*>(HAL_alloc(PALETTEBYTES));
        if (texture->palette != nullptr) std::memcpy(texture->palette, palette, PALETTEBYTES);
    }
    return handle;
}

void GLIDE3_freetextures() {
    while (GLIDE3_Texture* texture = GLIDE3.textures) {
        GLIDE3.textures = texture->next;
        release(texture);
    }
}

// After this every earlier handle is invalid, and the host has to allocate and fill its textures
// again.
int32_t VEXHAL_treset() {
    GLIDE3.nextfree[0] = GLIDE3.gr.grTexMinAddress(0);
    GLIDE3.nextfree[1] = GLIDE3.gr.grTexMinAddress(1);
    GLIDE3_freetextures();
    HAL_sethook(STATE_TEXTURERESETS, HAL.resets + 1);
    VEXHAL_setstate(STATE_TEXTURE, 0);
    return 1;
}

// Shade 0 takes the constant colour, other shades the interpolated one. Texturing multiplies the
// texel by that colour; shade 3 also adds the interpolated alpha to the colour and takes alpha
// from the texture alone.
int32_t GLIDE3_colorcombine(int32_t shade, bool textured) {
    int32_t local = shade == 0 ? GR_COMBINE_LOCAL_CONSTANT : GR_COMBINE_LOCAL_ITERATED;
    if (!textured) {
        GLIDE3.gr.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, local,
                                 GR_COMBINE_OTHER_CONSTANT, 0);
        GLIDE3.gr.grAlphaCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, local,
                                 GR_COMBINE_OTHER_CONSTANT, 0);
    } else if (shade == 3) {
        GLIDE3.gr.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL_ALPHA, GR_COMBINE_FACTOR_LOCAL,
                                 local, GR_COMBINE_OTHER_TEXTURE, 0);
        GLIDE3.gr.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, local,
                                 GR_COMBINE_OTHER_TEXTURE, 0);
    } else {
        GLIDE3.gr.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, local,
                                 GR_COMBINE_OTHER_TEXTURE, 0);
        GLIDE3.gr.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, local,
                                 GR_COMBINE_OTHER_TEXTURE, 0);
    }
    // Remembered so that selecttexture and selectnone can skip a change already made.
    GLIDE3.textured = textured ? 1 : 0;
    return 1;
}

// Second-unit combines 1 (sum) and 3 (product): unit 1's texel meets unit 0's.
void GLIDE3_applyunitcombine(int32_t value) {
    texcombine(1, GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO);
    if (value == 1)
        texcombine(0, GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL, GR_COMBINE_FACTOR_ONE);
    else
        texcombine(0, GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL);
    // The combined texels become the pixel colour unshaded, replacing what GLIDE3_colorcombine
    // set.
    GLIDE3.gr.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE,
                             GR_COMBINE_LOCAL_CONSTANT, GR_COMBINE_OTHER_TEXTURE, 0);
}

namespace {

int32_t selecttexture(GLIDE3_Texture* texture) {
    if (GLIDE3.tmus < 2) {
        GLIDE3.gr.grTexSource(0, texture->start, texture->evenodd, &texture->info);
    } else if (texture->tmu == 0) {
        GLIDE3.gr.grTexSource(0, texture->start, texture->evenodd, &texture->info);
        GLIDE3.lastontmu1 = false;
    } else {
        GLIDE3.lastontmu1 = true;
        // A combine asked for earlier is applied once, at the first selection on unit 1.
        if (GLIDE3.unitcombinepending) {
            GLIDE3_applyunitcombine(GLIDE3.unitcombine);
            GLIDE3.unitcombinepending = false;
        }
        GLIDE3.gr.grTexSource(1, texture->start, texture->evenodd, &texture->info);
    }
    // Textures share the board's palette table, so a private palette has to be loaded again at
    // each selection.
    if (texture->palette != nullptr) GLIDE3.gr.grTexDownloadTable(GLIDE3.palettetype, texture->palette);
    if (GLIDE3.textured != 1) GLIDE3_colorcombine(GLIDE3.shade, true);
    return 1;
}

void selectnone(int32_t value) {
    // When texturing is already off, values 1 and 2 change nothing either.
    if (GLIDE3.textured == 0) return;
    GLIDE3_colorcombine(GLIDE3.shade, false);
    GLIDE3.lastontmu1 = false;
    bool second = GLIDE3.tmus >= 2;
    // Value 1 passes unit 1's texel through unit 0 to the pixel; value 2 shows unit 0's own texel.
    if (value == 1) {
        texcombine(0, GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE);
        if (second) texcombine(1, GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO);
        textureonly();
    } else if (value == 2) {
        texcombine(0, GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO);
        if (second) texcombine(1, GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE);
        textureonly();
    }
}

}  // namespace

// Values from VEXHAL_TEXTURE_FIRST up are texture ids; smaller ones switch texturing off. A
// negative value or unknown id returns 0 and leaves the recorded state unchanged.
int32_t VEXHAL_settexture(int32_t value) {
    if (value < 0) return 0;
    if (value >= VEXHAL_TEXTURE_FIRST) {
        GLIDE3_Texture* texture = HAL_findtexture(GLIDE3.byid, value);
        if (texture == nullptr || !selecttexture(texture)) return 0;
    } else {
        selectnone(value);
    }
    HAL_recordstate(STATE_TEXTURE, value);
    return 1;
}
