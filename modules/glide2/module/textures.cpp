/*
 * Hands out texture memory of TMU 0, uploads texels and palettes, and sets the colour combine that
 * goes with drawing textured or plain. Memory is taken upward from nextfree and comes back only as
 * a whole in VEXHAL_treset. Each texture record sits both in a linked list, which owns it, and in
 * the byid table, through which a host's id is resolved. An id must come from VEXHAL_talloc before
 * VEXHAL_tupdate or VEXHAL_settexture can use it.
 */
#include <algorithm>
#include <cmath>

#include "modules/common/module/glidetextures.h"
#include "modules/glide2/module/glide2module.h"

namespace {

constexpr uint32_t BANK = 1u << 21;  // no texture crosses a 2 MB boundary of the unit's memory

}  // namespace

int32_t VEXHAL_talloc(int32_t width, int32_t height, int32_t format, int32_t, uint32_t flags) {
    if (width < 1 || height < 1) return 0;
    const int32_t lw = HAL_exponent(width), lh = HAL_exponent(height);
    const int32_t large = std::max(lw, lh), aspect = lw - lh;
    // Glide 2 takes sides up to 256 and ratios up to 8 to 1, hence the exponents 8 and 3.
    if (large > 8 || aspect > 3 || aspect < -3) return 0;
    // The whole flags word counts extra levels: a unit number asks for the full chain.
    const int32_t small = flags >= static_cast<uint32_t>(large) ? 0 : large - static_cast<int32_t>(flags);
    // Glide 2 codes run against the exponents: exponents 8 and 6 become level code 0 and aspect
    // code 1.
    const GrTexInfo info{GR_LOD_1 - small, GR_LOD_1 - large, GR_ASPECT_1x1 - aspect, HAL_glideformat(format),
                         nullptr};
    const uint32_t size = GLIDE2.gr.grTexCalcMemRequired(info.smallLodLog2, info.largeLodLog2,
                                                         info.aspectRatioLog2, info.format);
    if (size == 0) return 0;
    const uint32_t base = GLIDE2.gr.grTexMinAddress(GR_TMU0);
    uint32_t& next = GLIDE2.nextfree;
    // Offsets from the base tell which bank the first and last byte fall in. If they differ, the
    // start moves to the later bank: with base 0, next 0x1FF000 and size 0x2000 it becomes
    // 0x200000. The bytes skipped stay unused until a reset.
    const uint32_t first = next - base, last = next + size - 1 - base;
    if ((first & ~(BANK - 1)) != (last & ~(BANK - 1))) next = base + (last & ~(BANK - 1));
    // Glide names the last usable start address, so rounding up to 16 gives the end. Signed 64
    // bits keep the difference below right when next lies beyond it.
    const int64_t top = (int64_t{GLIDE2.gr.grTexMaxAddress(GR_TMU0)} + 15) & ~int64_t{15};
    if (top - next < size) return 0;
    const int32_t id = HAL_freetextureid(GLIDE2.byid);
    if (id == 0) return 0;
    auto* texture = static_cast<GLIDE2_Texture*>(HAL_alloc(sizeof(GLIDE2_Texture)));
    if (texture == nullptr) return 0;
    *texture = {info, next, GR_MIPMAPLEVELMASK_BOTH, GLIDE2.textures, id};
    GLIDE2.textures = texture;
    GLIDE2.byid[id - VEXHAL_TEXTURE_FIRST] = texture;
    // Advanced last, so that running out of ids or host memory does not use up the texture's
    // space.
    next += size;
    return id;
}

// Textures go only with a reset.
int32_t VEXHAL_tfree(int32_t) { return 0; }

int32_t VEXHAL_tupdate(int32_t handle, const void* texels, const uint32_t* palette) {
    if (palette != nullptr) GLIDE2.gr.grTexDownloadTable(GR_TMU0, GR_TEXTABLE_PALETTE, palette);
    // A call with a palette alone ends here, without looking the handle up. The palette belongs to
    // the unit, not to one texture.
    if (texels == nullptr) return handle;
    GLIDE2_Texture* texture = HAL_findtexture(GLIDE2.byid, handle);
    if (texture == nullptr) return 0;
    texture->info.data = const_cast<void*>(texels);
    GLIDE2.gr.grTexDownloadMipMap(GR_TMU0, texture->start, texture->evenodd, &texture->info);
    return handle;
}

void GLIDE2_freetextures() {
    while (GLIDE2_Texture* texture = GLIDE2.textures) {
        // The list moves on before the record that holds the next pointer is freed, and the
        // cleared slot keeps an old id from resolving.
        GLIDE2.textures = texture->next;
        GLIDE2.byid[texture->id - VEXHAL_TEXTURE_FIRST] = nullptr;
        HAL_free(texture);
    }
}

int32_t VEXHAL_treset() {
    // Read from the board again, since memory does not start at 0 on each unit.
    GLIDE2.nextfree = GLIDE2.gr.grTexMinAddress(GR_TMU0);
    GLIDE2_freetextures();
    HAL_sethook(STATE_TEXTURERESETS, HAL.resets + 1);
    VEXHAL_setstate(STATE_TEXTURE, 0);
    return 1;
}

void GLIDE2_localcombine() {
    GLIDE2.gr.grTexCombine(GR_TMU0, GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO,
                           GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, 0, 0);
}

// Textured output is texel times local colour, plain output the local colour alone; shade 0 takes
// that colour from the constant, other shades from the vertices. The last line notes the choice so
// that VEXHAL_settexture can skip repeats.
void GLIDE2_colorcombine(int32_t shade, bool textured) {
    const int32_t local = shade == 0 ? GR_COMBINE_LOCAL_CONSTANT : GR_COMBINE_LOCAL_ITERATED;
    if (textured) {
        GLIDE2.gr.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, local,
                                 GR_COMBINE_OTHER_TEXTURE, 0);
        GLIDE2.gr.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, local,
                                 GR_COMBINE_OTHER_TEXTURE, 0);
    } else {
        GLIDE2.gr.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, local,
                                 GR_COMBINE_OTHER_CONSTANT, 0);
        GLIDE2.gr.grAlphaCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, local,
                                 GR_COMBINE_OTHER_CONSTANT, 0);
    }
    GLIDE2.textured = textured ? 1 : 0;
}

int32_t VEXHAL_settexture(int32_t value) {
    if (value < 0) return 0;
    // Values from 0 up to the first id mean no texture. An unknown id is refused before anything
    // changes, and an undecided textured of -1 makes either branch set the combine.
    if (value >= VEXHAL_TEXTURE_FIRST) {
        GLIDE2_Texture* texture = HAL_findtexture(GLIDE2.byid, value);
        if (texture == nullptr) return 0;
        GLIDE2.gr.grTexSource(GR_TMU0, texture->start, texture->evenodd, &texture->info);
        if (GLIDE2.textured != 1) GLIDE2_colorcombine(GLIDE2.shade, true);
    } else if (GLIDE2.textured != 0) {
        GLIDE2_colorcombine(GLIDE2.shade, false);
    }
    HAL_recordstate(STATE_TEXTURE, value);
    return 1;
}
