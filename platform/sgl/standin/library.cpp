/*
 * Holds the library's global state and answers its version, device and texture calls. A texture
 * comes about in two steps: sgl_create_texture reserves a slot and its share of texture memory,
 * then sgl_set_texture or sgl_direct_set_texture converts texels into a raster texture owned by
 * that slot. Slots, screen size, depth buffer and address callback live in LIB, where the scene
 * code finds them at render time. For a frame to be drawn, a device must exist and a callback must
 * be set before sgltri_render.
 */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sgl/standin/standin.h"
#include "platform/standin/calllog.h"

namespace sglx {

Library LIB;

// Texture is a plain struct that can be copied without freeing anything, so the raster textures
// still held at exit are released here.
Library::~Library() {
    for (Texture& t : textures) raster_texture_destroy(t.raster);
}

int32_t setting(const char* name, int32_t fallback) {
    return static_cast<int32_t>(standin_setting(name, fallback));
}

STANDIN_CALLLOG(LIB)

void setpendingpolls(int32_t polls) { LIB.pendingpolls = polls > 0 ? polls : 0; }

// A name is the slot's index plus one, which leaves 0 free to mean no texture. The pointer leads
// into a vector that sgl_create_texture may grow, so do not keep it across that call.
Texture* texture(int32_t name) {
    if (name <= 0 || name > static_cast<int32_t>(LIB.textures.size())) return nullptr;
    Texture* t = &LIB.textures[static_cast<size_t>(name - 1)];
    return t->used ? t : nullptr;
}

namespace {

int32_t memorytotal() { return setting("SGL_STANDIN_TEXMEM", 4 * 1024 * 1024); }

// Summed afresh from the slots in use, so there is no running total to keep in step when a texture
// is made or deleted.
int32_t memoryused() {
    int32_t used = 0;
    for (const Texture& t : LIB.textures) used += t.used ? t.bytes : 0;
    return used;
}

bool mipmapped(int32_t type) { return type == SGL_OPAQUE + 1 || type == SGL_TRANSLUCENT + 1; }
bool translucent(int32_t type) { return type >= SGL_TRANSLUCENT; }

// Counts the levels down to 1 x 1: side 32 gives 32, 16, 8, 4, 2, 1, so 6.
int32_t levelsof(const Texture& t) {
    if (!mipmapped(t.type)) return 1;
    int32_t levels = 1;
    for (int32_t side = t.side; side > 1; side /= 2) ++levels;
    return levels;
}

// Texel (x, y) of a twiddled level: bit 2i of its position is bit i of y, bit 2i + 1
// bit i of x.
void untwiddle(uint32_t position, int32_t* x, int32_t* y) {
    *x = *y = 0;
    // Position 6 is binary 110: bit 1 sets bit 0 of x and bit 2 sets bit 1 of y, giving x = 1, y =
    // 2.
    for (int bit = 0; bit < 16; ++bit) {
        *y |= static_cast<int32_t>((position >> (2 * bit)) & 1u) << bit;
        *x |= static_cast<int32_t>((position >> (2 * bit + 1)) & 1u) << bit;
    }
}

// The raster texture is rebuilt on each upload because its format, palette use and level count can
// differ from the last one. The levels argument counts those below the largest, so a single-level
// map passes 0.
void replace(Texture* t, RasterTexel format, RasterPalette palette, int32_t side, int32_t levels,
             const void* texels, const uint32_t* entries) {
    raster_texture_destroy(t->raster);
    t->raster = raster_texture_create(side, side, format, palette, levels);
    raster_texture_upload(t->raster, texels, entries);
}

// A twiddled map, every level it holds, to rows of the rasterizer's layout.
void settwiddled(Texture* t, const uint16_t* staged) {
    const bool clear = translucent(t->type);
    const int32_t levels = levelsof(*t);
    std::vector<uint16_t> rows;
    size_t from = 0;
    // Source and result both hold the levels back to back, largest first: from marks where a level
    // starts in the twiddled data, base where its rows start.
    for (int32_t level = 0, side = t->side; level<levels; ++level, side = side> 1 ? side / 2 : 1) {
        const size_t base = rows.size();
        rows.resize(base + static_cast<size_t>(side) * side);
        for (uint32_t p = 0; p < static_cast<uint32_t>(side * side); ++p) {
            int32_t x, y;
            untwiddle(p, &x, &y);
            uint16_t texel = staged[from + p];
            // The map's alpha is inverted, so the top four bits are flipped: 0x0ABC becomes
            // 0xFABC. Opaque texels pass unchanged.
            rows[base + static_cast<size_t>(y) * side + x] = clear ? texel ^ 0xF000 : texel;
        }
        from += static_cast<size_t>(side) * side;
    }
    replace(t, clear ? RasterTexel::argb4444 : RasterTexel::rgb555, RasterPalette::none, t->side, levels - 1,
            rows.data(), nullptr);
}

}  // namespace

}  // namespace sglx

using namespace sglx;

int32_t sgl_get_win_versions(SGL_VERSIONS* versions) {
    // Static, because the caller is given pointers into this text. They hold until a later call
    // assigns it again.
    static std::string text;
    const char* value = std::getenv("SGL_STANDIN_VERSION");
    text = value != nullptr ? value : "0x0050";
    note("sgl_get_win_versions");
    if (versions == nullptr) return -1;
    versions->library = text.c_str();
    versions->required = text.c_str();
    return 0;
}

void sgl_use_address_mode(SGL_ADDRESSCALLBACK callback, void* data) {
    note("sgl_use_address_mode");
    LIB.callback = callback;
    LIB.callbackdata = data;
}

int32_t sgl_create_screen_device(int32_t device, int32_t width, int32_t height, int32_t colourmode,
                                 int32_t doublebuffer) {
    note("sgl_create_screen_device %d %d %d %d %d", device, width, height, colourmode, doublebuffer);
    // Checked before LIB is touched, so a refused call leaves an earlier device as it was.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || colourmode < 0 || colourmode > 1)
        return -1;
    LIB.width = width;
    LIB.height = height;
    LIB.colourmode = colourmode;
    // One depth word per pixel; drawframe relies on this size for its depth pitch of 4 * width
    // bytes.
    LIB.depth.assign(static_cast<size_t>(width) * height, RASTER_DEPTH_FAR);
    LIB.device = 1;
    return LIB.device;
}

void sgl_delete_device(int32_t device) {
    note("sgl_delete_device %d", device);
    // Clearing the number is enough to stop drawing, since sgltri_render checks it. The size and
    // depth buffer stay until the next create.
    if (device == LIB.device) LIB.device = 0;
}

int32_t sgl_get_free_texture_mem() { return memorytotal() - memoryused(); }

int32_t sgl_get_free_texture_mem_info(SGL_TEXMEMINFO* info) {
    if (info == nullptr) return -1;
    info->total = memorytotal();
    info->free = memorytotal() - memoryused();
    return 0;
}

// Answers a name from 1 up, -1 for a map it does not accept or -2 when the memory left is too
// small. No texels are read here, and until some are set the scene draws without this texture.
int32_t sgl_create_texture(const SGL_MAP* map) {
    if (map == nullptr || map->tag[0] != 'P' || map->tag[1] != 'T') return -1;
    const int32_t type = map->tag[2], size = map->tag[3];
    note("sgl_create_texture %d %d", type, size);
    if (size > 3 || (type != 0 && type != 1 && type != 3 && type != 4)) return -1;
    Texture t{true, type, 32 << size, 0, nullptr};
    // Two bytes a texel, plus a third for the smaller levels: side 256 takes 131072 bytes plain
    // and 174762 mip-mapped.
    t.bytes = t.side * t.side * 2 * (mipmapped(type) ? 4 : 3) / 3;
    if (t.bytes > sgl_get_free_texture_mem()) return -2;
    // The first freed slot is taken before the list grows, so the name of a deleted texture can
    // come back for a new one.
    for (size_t i = 0; i < LIB.textures.size(); ++i)
        if (!LIB.textures[i].used) {
            LIB.textures[i] = t;
            return static_cast<int32_t>(i + 1);
        }
    LIB.textures.push_back(t);
    return static_cast<int32_t>(LIB.textures.size());
}

int32_t sgl_set_texture(int32_t name, const SGL_MAP* map) {
    Texture* t = texture(name);
    if (t == nullptr || map == nullptr || map->texels == nullptr) return -1;
    if (std::memcmp(map->tag, "IMAP", 4) == 0) {
        note("sgl_set_texture %d IMAP %d %d", name, map->width, map->height);
        // A plain map must match the size reserved at creation. It is uploaded as one level even
        // when the texture's type is mip-mapped.
        if (map->width != t->side || map->height != t->side) return -1;
        replace(t, translucent(t->type) ? RasterTexel::argb8888 : RasterTexel::rgb888, RasterPalette::none,
                t->side, 0, map->texels, nullptr);
        return 0;
    }
    note("sgl_set_texture %d PT %d %d", name, map->tag[2], map->tag[3]);
    if (map->tag[0] != 'P' || map->tag[1] != 'T' || (32 << map->tag[3]) != t->side) return -1;
    settwiddled(t, static_cast<const uint16_t*>(map->texels));
    return 0;
}

int32_t sgl_direct_set_texture(int32_t name, const uint16_t* palette, const uint8_t* texels) {
    Texture* t = texture(name);
    if (t == nullptr || palette == nullptr || texels == nullptr) return -1;
    note("sgl_direct_set_texture %d %04x", name, palette[0]);
    uint32_t entries[256];
    for (int i = 0; i < 256; ++i) {
        const uint32_t e = palette[i];
        if (translucent(t->type)) {
            // Times 17 repeats the four bits in both halves of a byte: 8 becomes 136 and 15
            // becomes 255.
            const uint32_t a = (e >> 12) & 15, r = (e >> 8) & 15, g = (e >> 4) & 15, b = e & 15;
            entries[i] = (a * 17) << 24 | (r * 17) << 16 | (g * 17) << 8 | b * 17;
        } else {
            const uint32_t r = (e >> 10) & 31, g = (e >> 5) & 31, b = e & 31;
            // The top three bits fill the low end so that full intensity stays full: 31 becomes
            // 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
            entries[i] = 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 |
                         ((b << 3) | (b >> 2));
        }
    }
    replace(t, RasterTexel::index8, RasterPalette::argb8888, t->side, 0, texels, entries);
    return 0;
}

void sgl_delete_texture(int32_t name) {
    note("sgl_delete_texture %d", name);
    // Emptying the slot returns its bytes to the free total. The slot itself stays in the list, so
    // the names of later textures do not shift.
    if (Texture* t = texture(name)) {
        raster_texture_destroy(t->raster);
        *t = {};
    }
}
