/*
 * Holds the memory of the texture units: mip-map chains are copied in at byte addresses, and one
 * of them is then named as the unit's source. The three entries that take an address work out
 * sizes with the same arithmetic, largest level first, so a partial download lands where a full
 * one put that level. Arguments are checked before anything is written, and a bad one ends in
 * refuse(). resettmus() has to run first, since until then there are no units to find. Changes to
 * texels or to the shared palette go through texturestale(), because decoded textures are kept
 * between draws.
 */
#include <algorithm>
#include <cstring>

#include "platform/glide3/standin/standin.h"

namespace glide3x {

// A unit count out of range falls back to one unit, but a memory size out of range falls back to
// none, and then downloads and sources are refused.
void resettmus() {
    int32_t count = tmucount();
    if (!inrange(count, 1, GR_TMU_MAX)) count = 1;
    int32_t bytes = setting("GLIDE3X_TMUMEM", 4 * 1024 * 1024);
    if (!inrange(bytes, 0, 64 * 1024 * 1024)) bytes = 0;
    // Must come before the units are replaced: their decoded lists hold bare pointers, which
    // assign() would drop without freeing.
    texturestale(-1);
    LIB.tmus.assign(static_cast<size_t>(count), Tmu{});
    for (Tmu& tmu : LIB.tmus) {
        tmu.memory.assign(static_cast<size_t>(bytes), 0);
        tmu.function = GR_COMBINE_FUNCTION_LOCAL;
        tmu.factor = GR_COMBINE_FACTOR_ZERO;
        tmu.filter = GR_TEXTUREFILTER_BILINEAR;
        tmu.clamp = GR_TEXTURECLAMP_WRAP;
    }
}

namespace {

// Relies on the numeric order of the format codes: those below GR_TEXFMT_ARGB_8332 take one byte a
// texel, the rest two.
int32_t texelbits(int32_t format) { return format < GR_TEXFMT_ARGB_8332 ? 8 : 16; }

bool validshape(int32_t smalllod, int32_t largelod, int32_t aspect, int32_t format) {
    return inrange(largelod, GR_LOD_LOG2_1, GR_LOD_LOG2_256) && inrange(smalllod, 0, largelod) &&
           inrange(aspect, GR_ASPECT_LOG2_1x8, GR_ASPECT_LOG2_8x1) && inrange(format, 0, GR_TEXFMTS - 1);
}

// Bytes of one level: its texels, at least 8 (the unit's smallest block).
uint32_t levelbytes(int32_t lod, int32_t aspect, int32_t format, uint32_t* rowbytes = nullptr) {
    // The level's longer side is 1 << lod; a positive aspect shrinks the height, a negative one
    // the width, never below 1. At lod 3, aspect 1 and 16 bits, a level is 8 x 4 texels: rows of
    // 16 bytes, 64 in all. A single 8-bit texel is rounded up from 1 byte to 8.
    int32_t width = 1 << lod, height = 1 << lod;
    if (aspect > 0) height = std::max(1, height >> aspect);
    if (aspect < 0) width = std::max(1, width >> -aspect);
    uint32_t row = static_cast<uint32_t>(width) * texelbits(format) / 8;
    if (rowbytes != nullptr) *rowbytes = row;
    uint32_t bytes = row * static_cast<uint32_t>(height);
    return (bytes + 7) & ~7u;
}

// For an 8-bit square chain from lod 2 to 0 this adds 16 + 8 + 8 = 32 bytes, the last two levels
// being padded.
uint32_t calcbytes(int32_t smalllod, int32_t largelod, int32_t aspect, int32_t format) {
    uint32_t total = 0;
    for (int32_t lod = largelod; lod >= smalllod; --lod) total += levelbytes(lod, aspect, format);
    return total;
}

Tmu* unit(int32_t tmu) {
    return tmu >= 0 && static_cast<size_t>(tmu) < LIB.tmus.size() ? &LIB.tmus[static_cast<size_t>(tmu)]
                                                                  : nullptr;
}

// The unit's memory for [start, start + bytes), or null when it does not lie inside.
uint8_t* memory(Tmu* tmu, uint32_t start, uint64_t bytes) {
    // The sum is made in 64 bits, so a start near the top of the 32-bit range cannot wrap round
    // and pass.
    if (tmu == nullptr || start + bytes > tmu->memory.size()) return nullptr;
    return tmu->memory.data() + start;
}

}  // namespace

}  // namespace glide3x

using namespace glide3x;

uint32_t grTexCalcMemRequired(int32_t smalllod, int32_t largelod, int32_t aspect, int32_t format) {
    if (!validshape(smalllod, largelod, aspect, format)) {
        refuse("grTexCalcMemRequired");
        return 0;
    }
    return calcbytes(smalllod, largelod, aspect, format);
}

uint32_t grTexMinAddress(int32_t tmu) {
    note("grTexMinAddress %d", tmu);
    if (unit(tmu) == nullptr) refuse("grTexMinAddress");
    return 0;
}

// The last address a texture may start at: room for the smallest block.
uint32_t grTexMaxAddress(int32_t tmu) {
    note("grTexMaxAddress %d", tmu);
    Tmu* t = unit(tmu);
    if (t == nullptr || t->memory.size() < 8) {
        refuse("grTexMaxAddress");
        return 0;
    }
    return static_cast<uint32_t>(t->memory.size() - 8);
}

void grTexDownloadMipMap(int32_t tmu, uint32_t start, int32_t evenodd, const GrTexInfo* info) {
    note("grTexDownloadMipMap %d %u %d", tmu, start, evenodd);
    if (info == nullptr || !inrange(evenodd, 1, 3) ||
        !validshape(info->smallLodLog2, info->largeLodLog2, info->aspectRatioLog2, info->format))
        return refuse("grTexDownloadMipMap");
    uint32_t bytes = calcbytes(info->smallLodLog2, info->largeLodLog2, info->aspectRatioLog2, info->format);
    uint8_t* target = memory(unit(tmu), start, bytes);
    if (target == nullptr) return refuse("grTexDownloadMipMap");
    // Without data the memory keeps its contents, yet the unit's decoded textures are still
    // dropped.
    if (info->data != nullptr) std::memcpy(target, info->data, bytes);
    texturestale(tmu);
}

void grTexDownloadMipMapLevelPartial(int32_t tmu, uint32_t start, int32_t lod, int32_t largelod,
                                     int32_t aspect, int32_t format, int32_t evenodd, const void* data,
                                     int32_t firstrow, int32_t lastrow) {
    note("grTexDownloadMipMapLevelPartial %d %u %d %d", tmu, start, lod, largelod);
    if (data == nullptr || !validshape(lod, largelod, aspect, format) || !inrange(evenodd, 1, 3) ||
        firstrow < 0 || lastrow < firstrow)
        return refuse("grTexDownloadMipMapLevelPartial");
    uint32_t row = 0;
    uint32_t level = levelbytes(lod, aspect, format, &row);
    // The level lies behind all larger ones: with 16-bit square textures and a largest lod of 3,
    // lod 2 begins 128 bytes after start.
    uint64_t offset = start + (lod < largelod ? calcbytes(lod + 1, largelod, aspect, format) : 0);
    uint64_t first = uint64_t(row) * firstrow, end = uint64_t(row) * (lastrow + 1);
    if (end > level || offset > UINT32_MAX) return refuse("grTexDownloadMipMapLevelPartial");
    uint8_t* target = memory(unit(tmu), static_cast<uint32_t>(offset), end);
    if (target == nullptr) return refuse("grTexDownloadMipMapLevelPartial");
    // The data begins with firstrow, not with the top of the level. For rows 2 to 3 of 16 bytes
    // each, 32 bytes go to offset 32.
    std::memcpy(target + first, data, end - first);
    texturestale(tmu);
}

void grTexSource(int32_t tmu, uint32_t start, int32_t evenodd, const GrTexInfo* info) {
    note("grTexSource %d %u", tmu, start);
    Tmu* t = unit(tmu);
    if (info == nullptr || !inrange(evenodd, 1, 3) ||
        !validshape(info->smallLodLog2, info->largeLodLog2, info->aspectRatioLog2, info->format) ||
        memory(t, start,
               calcbytes(info->smallLodLog2, info->largeLodLog2, info->aspectRatioLog2, info->format)) ==
            nullptr)
        return refuse("grTexSource");
    // A unit that does not exist was refused above, as memory() answers null for it. Nothing is
    // made stale here: decoded textures are kept by start and shape, so a change of source leaves
    // them valid.
    t->source = start;
    t->info = *info;
    t->sourced = true;
}

void grTexDownloadTable(int32_t type, const void* table) {
    if (table == nullptr || !inrange(type, GR_TEXTABLE_PALETTE, GR_TEXTABLE_PALETTE_6666_EXT)) {
        note("grTexDownloadTable %d", type);
        return refuse("grTexDownloadTable");
    }
    // Copies 256 entries of four bytes whatever the type, so the table must hold 1024 bytes. The
    // units share this one palette, hence all of them go stale.
    std::memcpy(LIB.palette, table, sizeof LIB.palette);
    LIB.palettetype = type;
    texturestale(-1);
    note("grTexDownloadTable %d %08x", type, LIB.palette[0]);
}
