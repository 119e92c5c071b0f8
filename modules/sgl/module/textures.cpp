/*
 * Keeps the texture records and carries the host's texels to the SGL library. Records live in
 * page-sized pools, and an id is a record's index plus VEXHAL_TEXTURE_FIRST. VEXHAL_talloc creates
 * the library's texture and fills a record; VEXHAL_tupdate uploads texels at once or, with
 * deferral on, queues them while a render runs, and POWERVR_applydeferred later empties that
 * queue. The 16-bit formats are converted in one staging block shared by all textures.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>

#include "modules/sgl/module/powervr.h"
#include "modules/sgl/module/twiddle.h"

namespace {

size_t pagesize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }
// Records never straddle two pools: a 4096-byte page holds 170 records of 24 bytes and leaves 16
// bytes unused.
int32_t perpool() { return static_cast<int32_t>(pagesize() / sizeof(POWERVR_Texture)); }

void* mappages(size_t bytes) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

POWERVR_Texture* slot(int32_t index) {
    const int32_t pool = index / perpool();
    // The sign of the index needs its own test, since division rounds towards zero and a small
    // negative index would give pool 0.
    if (index < 0 || pool >= static_cast<int32_t>(POWERVR.pools.size())) return nullptr;
    return static_cast<POWERVR_Texture*>(POWERVR.pools[static_cast<size_t>(pool)]) + index % perpool();
}

// A free record and its id; pools grow a memory page at a time.
POWERVR_Texture* freerecord(int32_t* id) {
    // The search starts at index 0, so the lowest free id is reused before a new pool is mapped.
    for (int32_t index = 0;; ++index) {
        POWERVR_Texture* record = slot(index);
        if (record == nullptr) {
            void* pool = mappages(pagesize());
            if (pool == nullptr) return nullptr;
            // Anonymous mappings start zeroed, so every record of the new pool has name 0 and
            // counts as free.
            POWERVR.pools.push_back(pool);
            record = slot(index);
        }
        if (record->name == 0) {
            *id = VEXHAL_TEXTURE_FIRST + index;
            return record;
        }
    }
}

int32_t sizecode(int32_t side) {
    for (int32_t code = 0; code < 4; ++code)
        if (side == 32 << code) return code;
    return -1;
}

int32_t sgltype(int32_t format, int32_t palettetype) {
    switch (format) {
    case TEXTURE_RGB_565:
    case TEXTURE_RGB_888:
    case TEXTURE_RGB_555: return SGL_OPAQUE;
    case TEXTURE_ARGB_8888:
    case TEXTURE_ARGB_4444: return SGL_TRANSLUCENT;
    case TEXTURE_INDEX_8: return palettetype == 4 ? SGL_TRANSLUCENT : SGL_OPAQUE;
    default: return -1;
    }
}

uint16_t stagedtexel(int32_t format, uint16_t texel) {
    // Blue stays; red and green move down a bit, and green loses its lowest one: 0x07E0 becomes
    // 0x03E0.
    if (format == TEXTURE_RGB_565) return static_cast<uint16_t>((texel & 0x1F) | ((texel >> 1) & 0x7FE0));
    // The alpha bits are inverted: 0xF123 becomes 0x0123.
    if (format == TEXTURE_ARGB_4444) return texel ^ 0xF000;
    return texel;
}

// Each channel of four texels: (sum + 2) / 4.
uint16_t box(const uint16_t* four, int32_t channels, int32_t bits) {
    const uint32_t mask = (1u << bits) - 1;
    uint32_t out = 0;
    for (int32_t c = 0; c < channels; ++c) {
        uint32_t sum = 0;
        // Channels are summed apart so that none carries into the next. Four 5-bit values of 31
        // give (124 + 2) / 4 = 31, which still fits its field.
        for (int32_t i = 0; i < 4; ++i) sum += (four[i] >> (c * bits)) & mask;
        out |= ((sum + 2) / 4) << (c * bits);
    }
    return static_cast<uint16_t>(out);
}

// The largest level in the board's order, then each smaller level made from the one
// above; the host's texels stay as they were.
void stage(const POWERVR_Texture& t, const uint16_t* texels) {
    const int32_t side = 32 << t.sizecode;
    uint16_t* out = POWERVR.staging;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
            out[POWERVR_twiddle(static_cast<uint32_t>(x), static_cast<uint32_t>(y))] =
                stagedtexel(t.format, texels[static_cast<size_t>(y) * side + x]);
    if (t.mipmap == 0) return;
    const bool clear = t.format == TEXTURE_ARGB_4444;
    for (int32_t level = side; level > 1; level /= 2) {
        // Levels lie back to back. From 256 down to 1 they take 87381 texels, or 174762 bytes,
        // which just fits POWERVR_STAGINGBYTES; a larger side would need a larger block.
        uint16_t* next = out + static_cast<size_t>(level) * level;
        // In twiddled order texels 4k to 4k + 3 form one 2 x 2 block, and its average belongs at
        // position k of the next level, so no coordinates are needed.
        for (int32_t k = 0; k < level * level / 4; ++k)
            next[k] = box(out + 4 * k, clear ? 4 : 3, clear ? 4 : 5);
        out = next;
    }
}

uint16_t paletteentry(int32_t palettetype, uint32_t entry) {
    const uint32_t r = (entry >> 16) & 0xFF, g = (entry >> 8) & 0xFF, b = entry & 0xFF;
    switch (palettetype) {
    case 2: return static_cast<uint16_t>((entry & 0x1F) | ((entry >> 1) & 0x7FE0));
    case 3: return static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    // Keeps the top four bits of each channel: 0x80FF4020 becomes 0x8F42.
    case 4: return static_cast<uint16_t>((entry >> 28) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
    default: return static_cast<uint16_t>(entry);
    }
}

int32_t upload(int32_t id, const void* texels, const uint32_t* palette) {
    POWERVR_Texture* t = POWERVR_texture(id);
    // POWERVR_fatal does not return, so the record can be used without a further test below.
    if (t == nullptr) POWERVR_fatal("POWERVR_tupdate - UPDATING NULL TEXTURE.\n");
    if (texels == nullptr) POWERVR_fatal("POWERVR_tupdate - UPDATING WITH NULL TEXTURE POINTER.\n");
    if (POWERVR.library == nullptr) return id;
    const int32_t side = 32 << t->sizecode;
    if (t->format == TEXTURE_INDEX_8) {
        if (palette == nullptr) POWERVR_fatal("POWERVR_tupdate - UPDATING 8 BIT WITH NULL CLUT.\n");
        uint16_t entries[256];
        for (int i = 0; i < 256; ++i) entries[i] = paletteentry(t->palettetype, palette[i]);
        // The 8-bit texels go to the library in the host's own order, along with the 256 converted
        // colours; staging is not used.
        POWERVR.sgl.sgl_direct_set_texture(t->name, entries, static_cast<const uint8_t*>(texels));
    } else if (t->format == TEXTURE_RGB_888 || t->format == TEXTURE_ARGB_8888) {
        // The 32-bit formats are handed over from the host's memory as they are, without smaller
        // levels.
        const SGL_MAP map{{'I', 'M', 'A', 'P'}, side, side, texels};
        POWERVR.sgl.sgl_set_texture(t->name, &map);
    } else if (POWERVR.staging != nullptr) {
        stage(*t, static_cast<const uint16_t*>(texels));
        const SGL_MAP map{{'P', 'T', static_cast<uint8_t>(t->texclass), static_cast<uint8_t>(t->sizecode)},
                          side,
                          side,
                          POWERVR.staging};
        POWERVR.sgl.sgl_set_texture(t->name, &map);
    }
    return id;
}

}  // namespace

POWERVR_Texture* POWERVR_texture(int32_t id) {
    POWERVR_Texture* record = slot(id - VEXHAL_TEXTURE_FIRST);
    return record != nullptr && record->name != 0 ? record : nullptr;
}

void POWERVR_applydeferred() {
    // Uploads queued while a render ran go in the order they were made.
    std::vector<POWERVR_Upload> queued;
    // The swap empties the shared queue before the first upload starts.
    queued.swap(POWERVR.deferred);
    for (const POWERVR_Upload& u : queued) upload(u.texture, u.texels, u.palette);
}

// Gives back this module's memory only; the library's textures are not deleted here. The context's
// selection is cleared because its record is gone.
void POWERVR_freetextures() {
    for (void* pool : POWERVR.pools) munmap(pool, pagesize());
    POWERVR.pools.clear();
    if (POWERVR.staging != nullptr) munmap(POWERVR.staging, POWERVR_STAGINGBYTES);
    POWERVR.staging = nullptr;
    POWERVR.deferred.clear();
    POWERVR.context.texturename = 0;
    POWERVR.context.flags &= ~SGLTT_TEXTURE;
}

int32_t VEXHAL_talloc(int32_t width, int32_t height, int32_t format, int32_t palettetype, uint32_t flags) {
    if (width != height) return 0;
    // A side that is not square is refused with 0, but a square one of a wrong size is fatal.
    const int32_t code = sizecode(width);
    if (code < 0) POWERVR_fatal("POWERVR_talloc - VALID TEXTURE SIZES ARE 32, 64, 128, OR 256.\n");
    int32_t type = sgltype(format, palettetype);
    if (type < 0 || POWERVR.library == nullptr) return 0;
    // Any non-zero flags value asks for mip-mapping, which is the base type plus one.
    if (flags != 0) type += 1;
    if (POWERVR.staging == nullptr) POWERVR.staging = static_cast<uint16_t*>(mappages(POWERVR_STAGINGBYTES));
    const SGL_MAP map{
        {'P', 'T', static_cast<uint8_t>(type), static_cast<uint8_t>(code)}, width, height, nullptr};
    const int32_t name = POWERVR.sgl.sgl_create_texture(&map);
    if (name <= 0) return 0;
    int32_t id = 0;
    POWERVR_Texture* record = freerecord(&id);
    if (record == nullptr) {
        // With no record to hold the name, the library's texture could never be reached again, so
        // it is deleted here.
        POWERVR.sgl.sgl_delete_texture(name);
        return 0;
    }
    *record = {name, format, palettetype, type, code, flags != 0 ? 1 : 0};
    return id;
}

int32_t VEXHAL_tupdate(int32_t id, const void* texels, const uint32_t* palette) {
    if (POWERVR.deferral != 0 && POWERVR_rendering()) {
        // Only the pointers are queued, so the host must keep texels and palette in place and
        // unchanged until the queue is applied.
        POWERVR.deferred.push_back({id, texels, palette});
        return id;
    }
    return upload(id, texels, palette);
}

int32_t VEXHAL_treset() {
    // The wait is bounded, so a render that never completes cannot hang the reset; after the limit
    // the textures are deleted all the same.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(POWERVR_WAIT_MS);
    while (POWERVR_rendering() && std::chrono::steady_clock::now() < until) POWERVR_yield();
    POWERVR.deferred.clear();
    // The walk ends at the first index past the last pool. Pools stay mapped and their cleared
    // records are used again.
    for (int32_t index = 0; POWERVR_Texture* record = slot(index); ++index)
        if (record->name != 0) {
            if (POWERVR.library != nullptr) POWERVR.sgl.sgl_delete_texture(record->name);
            *record = {};
        }
    VEXHAL_settexture(0);
    return 1;
}

int32_t VEXHAL_settexture(int32_t id) {
    const POWERVR_Texture* t = POWERVR_texture(id);
    // An id not in use selects no texture and turns texturing off, yet still answers 1.
    POWERVR.context.texturename = t != nullptr ? t->name : 0;
    if (t != nullptr)
        POWERVR.context.flags |= SGLTT_TEXTURE;
    else
        POWERVR.context.flags &= ~SGLTT_TEXTURE;
    return 1;
}
