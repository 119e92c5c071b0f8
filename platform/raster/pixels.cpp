// Pixel conversion, clears and rectangle copies between pages and memory.
#include "platform/raster/internal.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Turns pixel values into ARGB and back, fills rectangles of a page or its depth buffer, and
// copies rectangles between a page and the caller's memory. Both copy directions share one
// routine, and differing formats meet in ARGB on the way through. Fills and copies first cut the
// rectangle to the page, so their loops index without further checks. The functions keep no state
// of their own: all of it lives in the target, the state block or the arguments.
int bytes_per_pixel(RasterFormat format) { return format == RasterFormat::rgb565 ? 2 : 4; }

uint8_t* pixel_at(void* base, int32_t pitch, RasterFormat format, int32_t x, int32_t y) {
    // The casts come before the products, so offsets into a large page are not cut to 32 bits.
    return static_cast<uint8_t*>(base) + ptrdiff_t(y) * pitch + ptrdiff_t(x) * bytes_per_pixel(format);
}

// Goes through memcpy because the caller's rows may start at any byte address.
uint32_t load(const uint8_t* p, RasterFormat format) {
    if (format == RasterFormat::rgb565) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void store(uint8_t* p, RasterFormat format, uint32_t v) {
    if (format == RasterFormat::rgb565) {
        uint16_t w = uint16_t(v);
        std::memcpy(p, &w, 2);
    } else {
        std::memcpy(p, &v, 4);
    }
}

// The part of a rectangle inside the page; false when empty.
bool inside(const RasterTarget* t, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
    // The corners are changed in place; callers must loop over the clipped values, not the ones
    // they were given.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, t->width);
    y1 = std::min(y1, t->height);
    return x0 < x1 && y0 < y1;
}

// Adds in 64 bits and saturates: 2147483000 + 1000 gives INT32_MAX instead of overflowing, and the
// clip to the page then cuts it down.
int32_t end_of(int32_t start, int32_t size) {
    return int32_t(std::clamp<int64_t>(int64_t(start) + size, INT32_MIN, INT32_MAX));
}

enum class Direction { read, write };

bool copy_rect(const RasterTarget* t, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* memory,
               int32_t pitch, RasterFormat format, Direction direction) {
    if (width <= 0 || height <= 0) return false;
    int32_t x0 = x, y0 = y, x1 = end_of(x, width), y1 = end_of(y, height);
    if (!inside(t, x0, y0, x1, y1)) return false;
    const int mb = bytes_per_pixel(format);
    for (int32_t row = y0; row < y1; ++row) {
        uint8_t* page = pixel_at(t->pixels, t->pitch, t->format, x0, row);
        // The memory block starts at the unclipped (x, y). With x = −3 and x0 = 0, the first three
        // pixels of each memory row are skipped and left untouched.
        uint8_t* mem = memory + ptrdiff_t(row - y) * pitch + ptrdiff_t(x0 - x) * mb;
        size_t n = size_t(x1 - x0);
        // Equal formats are copied as raw bytes, so 32-bit alpha survives.
        if (format == t->format) {
            if (direction == Direction::read)
                std::memcpy(mem, page, n * size_t(mb));
            else
                std::memcpy(page, mem, n * size_t(mb));
            continue;
        }
        const int pb = bytes_per_pixel(t->format);
        // Through 565 the alpha is lost: reading such a page into 32 bits gives alpha 255 for each
        // pixel.
        for (size_t i = 0; i < n; ++i) {
            if (direction == Direction::read)
                store(mem + i * mb, format,
                      raster_pack(format, raster_unpack(t->format, load(page + i * pb, t->format))));
            else
                store(page + i * pb, t->format,
                      raster_pack(t->format, raster_unpack(format, load(mem + i * mb, format))));
        }
    }
    return true;
}

}  // namespace

void raster_state_default(RasterState* s, const RasterTarget* target) {
    *s = RasterState{};
    // An unbounded rectangle is usable for drawing because each draw cuts it to its target again.
    s->clip_x0 = target ? 0 : INT32_MIN;
    s->clip_y0 = target ? 0 : INT32_MIN;
    s->clip_x1 = target ? target->width : INT32_MAX;
    s->clip_y1 = target ? target->height : INT32_MAX;
    s->cull = RasterCull::none;
    s->gouraud = true;
    s->texture = nullptr;
    s->combine = RasterCombine::modulate;
    s->filter = RasterFilter::bilinear;
    s->address = RasterAddress::clamp;
    s->mipmap = RasterMipmap::off;
    s->blend = RasterBlend::opaque;
    s->alpha_func = RasterCompare::always;
    s->alpha_ref = 0;
    s->colour_key = false;
    s->key_colour = 0;
    s->depth = RasterDepth::off;
    s->depth_func = RasterCompare::less_equal;
    s->depth_write = true;
    s->depth_bias = 0;
    s->fog = RasterFog::off;
    s->fog_colour = 0xFFFFFFFFu;
    s->fog_start = 0.0f;
    s->fog_end = 1.0f;
    s->fog_density = 0.0f;
    s->fog_table = nullptr;
    s->lod_bias = 0.0f;
    s->texture2 = nullptr;
    s->units = RasterUnits::one;
    s->address2 = RasterAddress::clamp;
    s->specular = false;
    s->dither = true;
    s->line_width = 1.0f;
}

uint32_t raster_pack(RasterFormat format, uint32_t argb) {
    if (format == RasterFormat::argb8888) return argb;
    // Low bits are cut off, not rounded: 0xFFFF8040 has red 31, green 32 and blue 8, which makes
    // 0xFC08.
    return (((argb >> 19) & 31) << 11) | (((argb >> 10) & 63) << 5) | ((argb >> 3) & 31);
}

uint32_t raster_unpack(RasterFormat format, uint32_t pixel) {
    if (format == RasterFormat::argb8888) return pixel;
    uint32_t r = (pixel >> 11) & 31, g = (pixel >> 5) & 63, b = pixel & 31;
    // Copying the high bits into the low ones makes 31 become 255 and 0 stay 0. 0xFC08 gives
    // 0xFFFF8242, which packs to 0xFC08 again.
    return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

void raster_clear(const RasterTarget* t, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t argb) {
    if (!inside(t, x0, y0, x1, y1)) return;
    // Packed once for the whole fill; on a 32-bit page the alpha given is stored too.
    uint32_t value = raster_pack(t->format, argb);
    for (int32_t y = y0; y < y1; ++y) {
        uint8_t* row = pixel_at(t->pixels, t->pitch, t->format, x0, y);
        if (t->format == RasterFormat::rgb565)
            std::fill_n(reinterpret_cast<uint16_t*>(row), x1 - x0, uint16_t(value));
        else
            std::fill_n(reinterpret_cast<uint32_t*>(row), x1 - x0, value);
    }
}

void raster_clear_depth(const RasterTarget* t, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t key) {
    // The depth buffer is optional, so clearing a target without one does nothing.
    if (!t->depth || !inside(t, x0, y0, x1, y1)) return;
    for (int32_t y = y0; y < y1; ++y) {
        // The depth pitch counts bytes, so the row is found through a byte pointer before x counts
        // in keys.
        uint32_t* row =
            reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(t->depth) + ptrdiff_t(y) * t->depth_pitch);
        std::fill(row + x0, row + x1, key);
    }
}

bool raster_read_rect(const RasterTarget* target, int32_t x, int32_t y, int32_t width, int32_t height,
                      void* dest, int32_t pitch, RasterFormat format) {
    return copy_rect(target, x, y, width, height, static_cast<uint8_t*>(dest), pitch, format,
                     Direction::read);
}

bool raster_write_rect(const RasterTarget* target, int32_t x, int32_t y, int32_t width, int32_t height,
                       const void* src, int32_t pitch, RasterFormat format) {
    // The const is dropped only to share the routine; in the write direction it just reads this
    // memory.
    return copy_rect(target, x, y, width, height, const_cast<uint8_t*>(static_cast<const uint8_t*>(src)),
                     pitch, format, Direction::write);
}
