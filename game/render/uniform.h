#pragma once
// The part-texture table: the rectangles of the tile pages that model parts and 2D
// sprites are cut from, referred to by index everywhere.
#include <cstdint>

#include "tolm/cmn/loadshp.h"
#include "tolm/patch2/pc/dyntexture.h"

constexpr int UNIFORM_PARTTEXTURES = 471;

struct PartTexture {
    uint32_t fileSlot;     // uniform file slot the tile comes from
    const char* tileName;  // four characters, or null
    const char* partName;
    uint32_t index;
    // u, v of the corners: top-left, top-right, bottom-right, bottom-left, in tile units 0..1.
    float corners[8];
    SHAPE* shape;  // the tile, filled at load
    uint32_t spare[2];
    DTEX* texture;  // render texture of the tile, or null
    uint32_t state;  // 0 not loaded, 1 being loaded, 2 loaded
};

extern PartTexture UNIFORM_PartTextures[UNIFORM_PARTTEXTURES];

// The entry of an index, or null outside the table.
PartTexture* UNIFORM_PartTexture(int32_t index);
