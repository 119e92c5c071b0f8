// Textures: the caller's texels in any format are decoded once, at upload, into ARGB
// levels, so the span pipeline samples one layout only.
#include "platform/raster/internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Copies the top bits into the freed low ones, so the range ends stay exact: 31 gives 248 | 7 =
// 255, where a bare shift would stop at 248. The argument must be masked to 5 bits already, or the
// surplus would spill into the next channel in argb.
uint32_t e5(uint32_t x) { return (x << 3) | (x >> 2); }
uint32_t e6(uint32_t x) { return (x << 2) | (x >> 4); }
// Times 17 writes the nibble into both halves of the byte: 0xA becomes 0xAA, 15 becomes 255.
uint32_t e4(uint32_t x) { return x * 17; }
uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// Bits per texel in the caller's layout; 0 for a format not accepted.
int texel_bits(RasterTexel format) {
    switch (format) {
    case RasterTexel::index4: return 4;
    case RasterTexel::index8:
    case RasterTexel::alphaintensity44: return 8;
    case RasterTexel::argb1555:
    case RasterTexel::rgb565:
    case RasterTexel::argb4444:
    case RasterTexel::alphaindex88:
    case RasterTexel::rgb555:
    case RasterTexel::tex565: return 16;
    case RasterTexel::rgb888: return 24;
    case RasterTexel::argb8888:
    case RasterTexel::yuv8888: return 32;
    }
    // Reached by a value outside the enumerators. raster_texture_bytes turns this 0 into a
    // refusal, so no texture is created with such a format.
    return 0;
}

// Rounds up to whole bytes: 5 texels of 4 bits take (20 + 7) / 8 = 3. The size sum and the walk in
// decode both use it; if they differed, decode would read rows from the wrong place.
size_t row_bytes(int32_t width, int bits) { return (size_t(width) * size_t(bits) + 7) / 8; }

// Each side halves by itself and stops at 1: a 16x4 texture has a level 3 of 2x1.
int32_t level_size(int32_t size, int level) { return std::max(1, size >> level); }

uint8_t clamp8(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// The word holds alpha, y, u and v from the top byte down; u and v are centred on 128, and alpha
// passes through unchanged.
uint32_t yuv_to_argb(uint32_t word) {
    int32_t y = int32_t((word >> 16) & 0xFF);
    int32_t u = int32_t((word >> 8) & 0xFF) - 128;
    int32_t v = int32_t(word & 0xFF) - 128;
    // BT.601 full range, 16-bit fixed constants
    int32_t r = y + ((91881 * v + 32768) >> 16);
    int32_t g = y - ((22554 * u + 46802 * v - 32768) >> 16);
    int32_t b = y + ((116130 * u + 32768) >> 16);
    // The sums can leave the byte range: y = 255 with v = 127 gives r = 433. Unclamped, the extra
    // bits would run into the neighbouring channels.
    return argb(word >> 24, clamp8(r), clamp8(g), clamp8(b));
}

// Cuts an ARGB entry to the bits its palette type can hold and widens it again, so the colour
// shows that type's steps: red 0x87 in rgb565 becomes 16, then 0x84. Types without alpha come out
// opaque.
uint32_t reduce_entry(RasterPalette type, uint32_t c) {
    uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    switch (type) {
    case RasterPalette::rgb555: return argb(255, e5(r >> 3), e5(g >> 3), e5(b >> 3));
    case RasterPalette::rgb565: return argb(255, e5(r >> 3), e6(g >> 2), e5(b >> 3));
    case RasterPalette::rgb888: return c | 0xFF000000u;
    case RasterPalette::argb4444: return argb(e4(a >> 4), e4(r >> 4), e4(g >> 4), e4(b >> 4));
    case RasterPalette::argb1555: return argb((a & 0x80) ? 255 : 0, e5(r >> 3), e5(g >> 3), e5(b >> 3));
    case RasterPalette::none:
    case RasterPalette::argb8888: break;
    }
    return c;
}

// Joins the bytes low first, so the result depends neither on the host's byte order nor on the
// alignment of p.
uint16_t read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t read32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// `row` is the first byte of a texel row and x counts texels, so each case scales x itself.
// Nothing is checked here; the caller keeps x below the level's width.
uint32_t decode_texel(const RasterTexture* t, const uint8_t* row, int32_t x) {
    switch (t->format) {
    case RasterTexel::index4: {
        uint8_t byte = row[x >> 1];
        // The low nibble is the left texel: byte 0x21 gives entry 1 at even x and entry 2 at odd
        // x.
        return t->palette[(x & 1) ? (byte >> 4) : (byte & 15)];
    }
    case RasterTexel::index8: return t->palette[row[x]];
    case RasterTexel::alphaintensity44: {
        uint32_t byte = row[x], i = e4(byte & 15);
        return argb(e4(byte >> 4), i, i, i);
    }
    case RasterTexel::argb1555: {
        uint32_t p = read16(row + 2 * x);
        return argb((p & 0x8000) ? 255 : 0, e5((p >> 10) & 31), e5((p >> 5) & 31), e5(p & 31));
    }
    case RasterTexel::rgb555: {
        uint32_t p = read16(row + 2 * x);
        return argb(255, e5((p >> 10) & 31), e5((p >> 5) & 31), e5(p & 31));
    }
    case RasterTexel::rgb565:
    case RasterTexel::tex565: {
        uint32_t p = read16(row + 2 * x);
        return argb(255, e5(p >> 11), e6((p >> 5) & 63), e5(p & 31));
    }
    case RasterTexel::argb4444: {
        uint32_t p = read16(row + 2 * x);
        return argb(e4(p >> 12), e4((p >> 8) & 15), e4((p >> 4) & 15), e4(p & 15));
    }
    case RasterTexel::alphaindex88: {
        uint32_t p = read16(row + 2 * x);
        // Alpha comes from the texel's high byte; the entry's own alpha is masked off.
        return ((p >> 8) << 24) | (t->palette[p & 0xFF] & 0xFFFFFF);
    }
    case RasterTexel::rgb888: {
        // Stored blue first, then green, then red.
        const uint8_t* q = row + 3 * x;
        return argb(255, q[2], q[1], q[0]);
    }
    case RasterTexel::argb8888: return read32(row + 4 * x);
    case RasterTexel::yuv8888: return yuv_to_argb(read32(row + 4 * x));
    }
    return 0;
}

// `src` is never reset between levels: they lie packed one after the other, largest first, just as
// raster_texture_bytes adds them up. The palette must be in place before the call.
void decode(RasterTexture* t) {
    const int bits = texel_bits(t->format);
    const uint8_t* src = t->source;
    // `levels` is the index of the last level, not a count, so 0 still decodes the base level.
    for (int l = 0; l <= t->levels; ++l) {
        RasterLevel& level = t->level[l];
        uint32_t* out = level.texels;
        size_t stride = row_bytes(level.width, bits);
        for (int32_t y = 0; y < level.height; ++y, src += stride)
            for (int32_t x = 0; x < level.width; ++x)
                out[size_t(y) * size_t(level.width) + size_t(x)] = decode_texel(t, src, x);
    }
}

// Must name each format for which decode_texel reads the palette; one left out would keep its old
// colours after a palette-only upload.
bool is_paletted(RasterTexel format) {
    return format == RasterTexel::index4 || format == RasterTexel::index8 ||
           format == RasterTexel::alphaindex88;
}

}  // namespace

// Returns 0 for arguments that are refused, which raster_texture_create relies on as its only
// check. A 4x4 rgb565 texture with levels = 2 needs 32 + 8 + 2 = 42 bytes.
size_t raster_texture_bytes(int32_t width, int32_t height, RasterTexel format, int32_t levels) {
    int bits = texel_bits(format);
    if (bits == 0 || width < 1 || height < 1 || width > RASTER_TEXTURE_MAX || height > RASTER_TEXTURE_MAX ||
        levels < 0 || levels >= RASTER_MAXLEVELS)
        return 0;
    size_t bytes = 0;
    for (int l = 0; l <= levels; ++l)
        bytes += row_bytes(level_size(width, l), bits) * size_t(level_size(height, l));
    return bytes;
}

RasterTexture* raster_texture_create(int32_t width, int32_t height, RasterTexel format,
                                     RasterPalette palette_type, int32_t levels) {
    size_t bytes = raster_texture_bytes(width, height, format, levels);
    if (bytes == 0) return nullptr;
    // Zeroed, so the palette and the unused levels start as 0.
    auto* t = static_cast<RasterTexture*>(std::calloc(1, sizeof(RasterTexture)));
    if (!t) return nullptr;
    t->width = width;
    t->height = height;
    t->format = format;
    t->palette_type = palette_type;
    t->levels = levels;
    // Counts texels, not bytes: 4x4 with levels = 2 gives 16 + 4 + 1 = 21 whatever the format.
    size_t count = 0;
    for (int l = 0; l <= levels; ++l) count += size_t(level_size(width, l)) * size_t(level_size(height, l));
    t->source = static_cast<uint8_t*>(std::calloc(bytes, 1));
    t->decoded = static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t)));
    if (!t->source || !t->decoded) {
        // One of the two blocks may be null here; free ignores it, so a half-built texture goes
        // the normal way.
        raster_texture_destroy(t);
        return nullptr;
    }
    t->source_bytes = bytes;
    t->decoded_count = count;
    uint32_t* at = t->decoded;
    // The levels are slices of the one decoded block. They own nothing, which is why destroy frees
    // `decoded` and no level.
    for (int l = 0; l <= levels; ++l) {
        t->level[l] = {at, level_size(width, l), level_size(height, l)};
        at += size_t(t->level[l].width) * size_t(t->level[l].height);
    }
    return t;
}

void raster_texture_destroy(RasterTexture* texture) {
    if (!texture) return;
    std::free(texture->source);
    std::free(texture->decoded);
    std::free(texture);
}

// Either pointer may be null and then leaves what was uploaded before. `texels` must hold all
// levels, source_bytes in total.
bool raster_texture_upload(RasterTexture* texture, const void* texels, const uint32_t* palette) {
    if (!texture) return false;
    if (texels) std::memcpy(texture->source, texels, texture->source_bytes);
    // Reads 256 entries even for index4, and has to run before decode, which looks colours up in
    // the reduced palette.
    if (palette)
        for (int i = 0; i < 256; ++i) texture->palette[i] = reduce_entry(texture->palette_type, palette[i]);
    // A new palette alone decodes the kept source again, which is why the source outlives its
    // first decoding. Formats without a palette skip that work.
    if (texels || (palette && is_paletted(texture->format))) decode(texture);
    return true;
}

int32_t raster_texture_width(const RasterTexture* texture) { return texture->width; }
int32_t raster_texture_height(const RasterTexture* texture) { return texture->height; }
RasterTexel raster_texture_format(const RasterTexture* texture) { return texture->format; }
int32_t raster_texture_levels(const RasterTexture* texture) { return texture->levels; }

// Counts both texel blocks but not the structure: the 42-byte example above has 21 texels and
// reports 42 + 84 = 126.
size_t raster_texture_memory(const RasterTexture* texture) {
    return texture->source_bytes + texture->decoded_count * sizeof(uint32_t);
}

// Outside the texture the answer is 0, which a fully transparent black texel gives too.
uint32_t raster_texture_texel(const RasterTexture* texture, int32_t level, int32_t x, int32_t y) {
    if (level < 0 || level > texture->levels) return 0;
    const RasterLevel& l = texture->level[level];
    if (x < 0 || y < 0 || x >= l.width || y >= l.height) return 0;
    return l.texels[size_t(y) * size_t(l.width) + size_t(x)];
}

// Reports how many bits red, green and blue had before they were widened to 8. For indexed formats
// that is a matter of the palette type, hence the inner switch; whatever neither switch names
// keeps 8, 8, 8.
void raster_texture_keybits(const RasterTexture* texture, int bits[3]) {
    auto set = [&](int r, int g, int b) { bits[0] = r, bits[1] = g, bits[2] = b; };
    set(8, 8, 8);
    switch (texture->format) {
    case RasterTexel::argb1555:
    case RasterTexel::rgb555: set(5, 5, 5); break;
    case RasterTexel::rgb565:
    case RasterTexel::tex565: set(5, 6, 5); break;
    case RasterTexel::argb4444:
    case RasterTexel::alphaintensity44: set(4, 4, 4); break;
    case RasterTexel::index4:
    case RasterTexel::index8:
    case RasterTexel::alphaindex88:
        switch (texture->palette_type) {
        case RasterPalette::rgb555:
        case RasterPalette::argb1555: set(5, 5, 5); break;
        case RasterPalette::rgb565: set(5, 6, 5); break;
        case RasterPalette::argb4444: set(4, 4, 4); break;
        default: break;
        }
        break;
    default: break;
    }
}
