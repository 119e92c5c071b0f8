// Windows and OS/2 bitmaps: 1, 4 and 8-bit indices, 16, 24 and 32-bit colour, masks and run-length.
#include <algorithm>
#include <bit>
#include <cmath>

#include "imvex/module.h"
#include "tolm/cmn/mem.h"

namespace {

constexpr char SIGNATURE[] = "BMP ";
// Pixels per metre for one dot per inch. 72 dpi is written as 2835, which reads back as about
// 72.01.
constexpr double PPM_PER_DPI = 39.37008;

// One colour field of a pixel value: 0x03E0 gives shift 5 and 5 bits. A zero mask means the pixel
// has no such field.
struct Channel {
    uint32_t mask = 0;
    int shift = 0, bits = 0;
};

// What parse learns about the pixels. The height is stored positive, with topdown holding its
// former sign; rowbytes is the padded length of an uncompressed row.
struct Layout {
    int32_t dataoffset, width, height, bitcount, compression, rowbytes;
    bool topdown, masked;
    Channel red, green, blue, alpha;
};

Channel channel(uint32_t mask) {
    Channel c;
    c.mask = mask;
    // Zero must be kept out: both counts would be 32 and bits would become -32. For a mask with
    // gaps, bits spans from the lowest set bit to the highest.
    if (mask) {
        c.shift = std::countr_zero(mask);
        c.bits = 32 - std::countl_zero(mask) - c.shift;
    }
    return c;
}

// Returns absent for a field without a mask; convert_row passes 255 for alpha, making such pixels
// opaque, and 0 for the colours.
uint8_t take(const Channel& c, uint32_t v, uint8_t absent) {
    return c.mask ? IMVEX_scale((v & c.mask) >> c.shift, c.bits) : absent;
}

// Compression 0 is plain rows, 1 is 8-bit run-length, 2 is 4-bit run-length and 3 is colour masks
// stored in the file.
bool supported(int32_t bitcount, int32_t compression) {
    switch (compression) {
    case 0:
        return bitcount == 1 || bitcount == 4 || bitcount == 8 || bitcount == 16 || bitcount == 24 ||
               bitcount == 32;
    case 1: return bitcount == 8;
    case 2: return bitcount == 4;
    case 3: return bitcount == 16 || bitcount == 32;
    default: return false;
    }
}

// Reads the headers and palette into info; the layout tells read where and how the pixels lie.
bool parse(GFILE* f, Layout* L, IMVEX_INFO* info) {
    uint8_t fh[14], h[124] = {};
    if (!gseek(f, 0) || gread(f, fh, 14) != 14 || fh[0] != 'B' || fh[1] != 'M') return false;
    if (gread(f, h, 4) != 4) return false;
    int32_t hsize = int32_t(ggetlsb(h, 4));
    // Besides choosing the header kinds, this keeps the next read inside h, whose 124 bytes fit
    // the largest size.
    if (hsize != 12 && hsize != 40 && hsize != 108 && hsize != 124) return false;
    if (gread(f, h + 4, hsize - 4) != hsize - 4) return false;
    *L = Layout{};
    L->dataoffset = int32_t(ggetlsb(fh + 10, 4));
    int32_t xppm = 0, used = 0;
    uint32_t masks[4] = {};
    // The 12-byte OS/2 header has 16-bit sizes and no compression field, so compression stays 0
    // and the height cannot be negative. Its palette entries have 3 bytes, not 4.
    if (hsize == 12) {
        L->width = int32_t(ggetlsb(h + 4, 2));
        L->height = int32_t(ggetlsb(h + 6, 2));
        L->bitcount = int32_t(ggetlsb(h + 10, 2));
        info->subtype = 1;
    } else {
        L->width = int32_t(ggetlsb(h + 4, 4));
        L->height = int32_t(ggetlsb(h + 8, 4));
        L->bitcount = int32_t(ggetlsb(h + 14, 2));
        L->compression = int32_t(ggetlsb(h + 16, 4));
        xppm = int32_t(ggetlsb(h + 24, 4));
        used = int32_t(ggetlsb(h + 32, 4));
        // Headers of 108 and 124 bytes hold four masks at offset 40. With a 40-byte header three
        // masks follow it in the file, so alpha stays 0. BMP_write uses the subtype to choose
        // between the two forms again.
        if (hsize >= 108) {
            info->subtype = 2;
            for (int i = 0; i < 4; ++i) masks[i] = ggetlsb(h + 40 + 4 * i, 4);
        } else if (L->compression == 3) {
            info->subtype = 3;
            uint8_t m[12];
            if (gread(f, m, 12) != 12) return false;
            for (int i = 0; i < 3; ++i) masks[i] = ggetlsb(m + 4 * i, 4);
        }
    }
    // INT32_MIN is refused because the negation below would overflow.
    if (L->width <= 0 || L->height == 0 || L->height == INT32_MIN || !supported(L->bitcount, L->compression))
        return false;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes. The sum is done in 64 bits because a large width times the bit count overflows 32.
    int64_t rowbytes = (int64_t{L->width} * L->bitcount + 31) / 32 * 4;
    if (rowbytes > (1 << 28)) return false;
    L->rowbytes = int32_t(rowbytes);
    // Must be taken before the next line drops the sign.
    L->topdown = L->height < 0;
    L->height = L->topdown ? -L->height : L->height;
    // Without stored masks 16-bit pixels are 5-5-5 and the wider ones 8-8-8. Alpha then has no
    // mask, so the fourth byte of a plain 32-bit pixel is ignored.
    L->masked = L->compression == 3;
    if (L->masked) {
        L->red = channel(masks[0]);
        L->green = channel(masks[1]);
        L->blue = channel(masks[2]);
        L->alpha = channel(masks[3]);
    } else if (L->bitcount == 16) {
        L->red = channel(0x7C00);
        L->green = channel(0x03E0);
        L->blue = channel(0x001F);
    } else {
        L->red = channel(0xFF0000);
        L->green = channel(0xFF00);
        L->blue = channel(0xFF);
    }

    info->width = L->width;
    info->height = L->height;
    // Plain 16-bit pixels use 15 bits, hence 15; masked ones are reported as 16.
    info->depth = (L->bitcount == 16 && !L->masked) ? 15 : L->bitcount;
    info->packed = L->compression == 1 || L->compression == 2;
    info->dpi = float(xppm / PPM_PER_DPI);
    if (L->bitcount <= 8) {
        int32_t most = 1 << L->bitcount;
        // A count of zero, or one beyond the bit depth, means the full palette. For 4 bits that is
        // 16 entries, and at 8 bits the cap of 256 keeps the read inside table.
        int32_t count = (used <= 0 || used > most) ? most : used;
        int entry = hsize == 12 ? 3 : 4;
        uint8_t table[256 * 4];
        if (gread(f, table, count * entry) != count * entry) return false;
        // The fourth palette byte is often just a zero filler. It counts as alpha if at least one
        // entry has it set; otherwise the whole palette is made opaque, as it would be invisible
        // if taken literally.
        bool anyalpha = false;
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* e = table + i * entry;
            info->palette[i] = IMVEX_COLOUR{e[0], e[1], e[2], entry == 4 ? e[3] : uint8_t(255)};
            anyalpha |= entry == 4 && e[3] != 0;
        }
        if (!anyalpha)
            for (int32_t i = 0; i < count; ++i) info->palette[i].a = 255;
        // Indexed images of 1 and 4 bits are also delivered with one byte per pixel, as
        // convert_row and unpack_row write them.
        info->bpp = 8;
        info->colours = count;
        info->alphabits = anyalpha ? 8 : 0;
        info->redbits = info->greenbits = info->bluebits = 8;
    } else {
        info->bpp = 32;
        info->alphabits = L->alpha.bits;
        info->redbits = L->red.bits;
        info->greenbits = L->green.bits;
        info->bluebits = L->blue.bits;
    }
    return true;
}

// Turns one uncompressed file row into one index byte or four colour bytes per pixel. In 1-bit
// rows the leftmost pixel is the highest bit: x = 10 is byte 1, shifted right by 5. In 4-bit rows
// even pixels take the high half.
void convert_row(const Layout& L, const uint8_t* in, uint8_t* out) {
    for (int32_t x = 0; x < L.width; ++x) {
        switch (L.bitcount) {
        case 1: out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1; break;
        case 4: out[x] = (in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15; break;
        case 8: out[x] = in[x]; break;
        case 24: IMVEX_putargb(out + 4 * x, 255, in[3 * x + 2], in[3 * x + 1], in[3 * x]); break;
        default: {
            uint32_t v = ggetlsb(in + x * (L.bitcount / 8), L.bitcount / 8);
            IMVEX_putargb(out + 4 * x, take(L.alpha, v, 255), take(L.red, v, 0), take(L.green, v, 0),
                          take(L.blue, v, 0));
        }
        }
    }
}

// One row of run-length data as indices; false when the file ends first.
bool unpack_row(IMVEX_READER* r, const Layout& L, uint8_t* out) {
    int32_t x = 0;
    bool produced = false;
    // Drops pixels beyond the width, so an overlong run in a damaged file cannot write past the
    // row.
    auto store = [&](int value) {
        if (x < L.width) out[x++] = uint8_t(value);
    };
    for (;;) {
        int count = IMVEX_byte(r), value = IMVEX_byte(r);
        if (value < 0) return false;
        if (count > 0) {
            // A 4-bit run alternates the two halves of value: count 5 with 0x12 gives 1 2 1 2 1.
            for (int k = 0; k < count; ++k)
                store(L.bitcount == 8 ? value : (k & 1) ? value & 15 : value >> 4);
            produced = true;
        } else if (value >= 3) {
            // Literal pixels are padded to an even number of bytes. Five 4-bit pixels take 3
            // bytes; the last one yields just its high half, and one filler byte is then read and
            // dropped.
            int bytes = L.bitcount == 8 ? value : (value + 1) / 2;
            for (int k = 0; k < bytes; ++k) {
                int b = IMVEX_byte(r);
                if (b < 0) return false;
                if (L.bitcount == 8) {
                    store(b);
                } else {
                    store(b >> 4);
                    if (2 * k + 1 < value) store(b & 15);
                }
            }
            if ((bytes & 1) && IMVEX_byte(r) < 0) return false;
            produced = true;
        } else if (produced) {
            return true;
        }
    }
}

// Fills both the description and the layout from one parse of the headers. The instance must not
// be null, and L is of use only if the result is not null.
IMVEX_INFO* new_info(IMVEX_INSTANCE* instance, int frame, Layout* L) {
    return IMVEX_describe(SIGNATURE, frame, [&](IMVEX_INFO* info) { return parse(instance->file, L, info); });
}

}  // namespace

IMVEX_ABOUT* BMP_about() {
    return IMVEX_newabout(
        {SIGNATURE, 0x93D7, 100, {"BMPf", "IMVX"}, {".bmp", ".rle"}, "1.23", "BMP", "BMP", "Windows BMP"});
}

// Tests just the two signature letters, so a recognised file can still be refused by parse.
int BMP_recognise(GFILE* file) {
    uint8_t b[2];
    return gseek(file, 0) && gread(file, b, 2) == 2 && b[0] == 'B' && b[1] == 'M' ? 100 : 0;
}

int BMP_open(IMVEX_INSTANCE** out, GFILE* file, const char*) {
    return IMVEX_openinstance(out, SIGNATURE, file);
}

IMVEX_INFO* BMP_info(IMVEX_INSTANCE* instance, int frame) {
    Layout L;
    return instance ? new_info(instance, frame, &L) : nullptr;
}

// Decodes the image into the caller's rows, which need 1 byte per pixel up to 8 bits of depth and
// 4 above. A failure part way returns 0 but leaves the rows already decoded in place.
int BMP_read(IMVEX_INSTANCE* instance, IMVEX_INFO*, void* pixels, int pitch) {
    if (!instance) return 0;
    Layout L;
    // The headers are parsed again because the layout is not kept in the instance; the description
    // itself is not needed and is freed at once.
    IMVEX_INFO* info = new_info(instance, 0, &L);
    if (!info) return 0;
    MEM_libfree(info);
    GFILE* f = instance->file;
    if (!gseek(f, L.dataoffset)) return 0;
    auto* row = static_cast<uint8_t*>(MEM_liballoc(size_t(std::max(L.rowbytes, L.width))));
    if (!row) return 0;
    IMVEX_READER* r = static_cast<IMVEX_READER*>(MEM_liballoc(sizeof(IMVEX_READER)));
    int ok = r != nullptr;
    if (r) IMVEX_startreader(r, f);
    for (int32_t i = 0; ok && i < L.height; ++i) {
        // Files normally start with the bottom row: at height 3 the rows go to 2, 1, 0.
        uint8_t* out = IMVEX_row(pixels, pitch, L.topdown ? i : L.height - 1 - i);
        if (L.compression == 1 || L.compression == 2) {
            // A run-length row may end before the full width; the pixels it leaves out stay index
            // 0.
            std::memset(out, 0, size_t(L.width));
            ok = unpack_row(r, L, out);
        } else {
            ok = IMVEX_bytes(r, row, L.rowbytes);
            if (ok) convert_row(L, row, out);
        }
    }
    MEM_libfree(r);
    MEM_libfree(row);
    return ok;
}

int BMP_close(IMVEX_INSTANCE* instance) { return IMVEX_freeinstance(instance); }

int BMP_writeopen(IMVEX_INSTANCE** out, GFILE* file, const char*, int) {
    return IMVEX_openinstance(out, SIGNATURE, file);
}

namespace {

// Picks a depth the format can hold: 2-bit indices go out as 4. For colour the channel bits
// decide: 5-5-5 gives 15 and so 16, 8-8-8 gives 24, 8-8-8-8 gives 32, and no bits at all gives 24.
int32_t write_depth(const IMVEX_INFO* info) {
    if (info->bpp == 8) return info->depth <= 1 ? 1 : info->depth <= 4 ? 4 : 8;
    int32_t sum = info->alphabits + info->redbits + info->greenbits + info->bluebits;
    return sum == 0 ? 24 : sum <= 16 ? 16 : sum <= 24 ? 24 : 32;
}

// Masks from the channel bits, alpha highest, blue lowest; 5-5-5 when they do not fill 16 bits.
void masks_for(const IMVEX_INFO* info, int32_t depth, Channel* c) {
    if (depth == 32) {
        c[0] = channel(0xFF0000), c[1] = channel(0xFF00), c[2] = channel(0xFF);
        c[3] = channel(info->alphabits ? 0xFF000000u : 0);
        return;
    }
    // Order is red, green, blue, alpha, as in c and in pack. For 5-6-5 the loop below starts at
    // blue and yields 0x001F, 0x07E0 and 0xF800, with no alpha mask.
    int bits[4] = {info->redbits, info->greenbits, info->bluebits, info->alphabits};
    bool fits = bits[0] > 0 && bits[1] > 0 && bits[2] > 0 && bits[3] >= 0 &&
                bits[0] + bits[1] + bits[2] + bits[3] == 16;
    if (!fits) bits[0] = bits[1] = bits[2] = 5, bits[3] = 0;
    int shift = 0;
    for (int i : {2, 1, 0, 3}) {
        c[i] = channel(bits[i] ? ((1u << bits[i]) - 1) << shift : 0);
        shift += bits[i];
    }
}

// The inverse of take: each value is reduced to its field's width and moved into place, and a
// field without a mask adds nothing.
uint32_t pack(const Channel* c, const IMVEX_COLOUR& p) {
    uint32_t v = 0;
    const uint8_t values[4] = {p.r, p.g, p.b, p.a};
    for (int i = 0; i < 4; ++i)
        if (c[i].mask) v |= IMVEX_quantise(values[i], c[i].bits) << c[i].shift;
    return v;
}

// Writes one row as runs and literals. For 7 7 7 7 1 2 3 the bytes are 4 7, then 0 3 1 2 3 and a
// filler 0, then 0 0 to end the row.
void rle8_row(IMVEX_WRITER* w, const uint8_t* row, int32_t width) {
    int32_t x = 0;
    while (x < width) {
        int32_t run = IMVEX_runlength(row, x, width, 255);
        if (run >= 3 || width - x < 3) {
            // Short tails go as runs: a literal needs at least 3 pixels.
            IMVEX_put(w, uint8_t(run));
            IMVEX_put(w, row[x]);
            x += run;
            continue;
        }
        // Literals extend until three equal pixels begin, where a run is shorter. That cannot be
        // the case at x itself, so n is at least 1 and the loop advances.
        int32_t n = 0;
        while (x + n < width && n < 255) {
            if (x + n + 2 < width && row[x + n] == row[x + n + 1] && row[x + n] == row[x + n + 2]) break;
            ++n;
        }
        // After a zero byte, 0 to 2 are control codes and not lengths, so one or two pixels go out
        // as runs of one.
        if (n < 3) {
            for (int32_t k = 0; k < n; ++k) {
                IMVEX_put(w, 1);
                IMVEX_put(w, row[x + k]);
            }
        } else {
            IMVEX_put(w, 0);
            IMVEX_put(w, uint8_t(n));
            IMVEX_putbytes(w, row + x, n);
            if (n & 1) IMVEX_put(w, 0);
        }
        x += n;
    }
    IMVEX_put(w, 0);
    IMVEX_put(w, 0);
}

void pack_row(const IMVEX_INFO* info, const Channel* masks, int32_t depth, const uint8_t* in, uint8_t* out,
              int32_t rowbytes) {
    // The 1 and 4-bit cases OR their pixels in, so old bits would remain without this; it also
    // zeroes the row's padding.
    std::memset(out, 0, size_t(rowbytes));
    for (int32_t x = 0; x < info->width; ++x) {
        switch (depth) {
        case 1: out[x >> 3] |= uint8_t((in[x] & 1) << (7 - (x & 7))); break;
        case 4: out[x >> 1] |= uint8_t((in[x] & 15) << ((x & 1) ? 0 : 4)); break;
        case 8: out[x] = in[x]; break;
        case 24: {
            IMVEX_COLOUR p = IMVEX_pixel(info, in, x);
            out[3 * x] = p.b, out[3 * x + 1] = p.g, out[3 * x + 2] = p.r;
            break;
        }
        default: gputlsb(out + x * (depth / 8), pack(masks, IMVEX_pixel(info, in, x)), depth / 8);
        }
    }
}

}  // namespace

// Writes the header with both size fields zero, then palette and pixels, and fills in the sizes
// last, as the run-length size is not known earlier. The file must therefore allow seeking back.
int BMP_write(IMVEX_INSTANCE* instance, const IMVEX_INFO* info, const void* pixels, int pitch) {
    if (!instance || !info || info->width <= 0 || info->height <= 0 || (info->bpp != 8 && info->bpp != 32))
        return 0;
    GFILE* f = instance->file;
    int32_t depth = write_depth(info);
    int32_t subtype = info->subtype;
    bool fields = (subtype == 2 || subtype == 3) && (depth == 16 || depth == 32);
    // Run-length is written just for 8-bit images; a packed 4-bit image goes out as plain rows.
    int32_t compression = fields ? 3 : (depth == 8 && info->packed) ? 1 : 0;
    int32_t hsize = subtype == 2 ? 108 : 40;
    // The three masks after a 40-byte header push the pixels back: a masked 16-bit file starts
    // them at 14 + 40 + 12 = 66, a plain 256-colour one at 14 + 40 + 1024 = 1078.
    int32_t extra = (compression == 3 && hsize == 40) ? 12 : 0;
    int32_t colours = 0;
    if (depth <= 8)
        colours = (info->colours <= 0 || info->colours > (1 << depth)) ? 1 << depth : info->colours;
    int64_t rowbytes64 = (int64_t{info->width} * depth + 31) / 32 * 4;
    if (rowbytes64 > (1 << 28)) return 0;
    int32_t rowbytes = int32_t(rowbytes64);
    int32_t dataoffset = 14 + hsize + extra + colours * 4;
    Channel masks[4];
    masks_for(info, depth, masks);

    uint8_t h[14 + 108 + 12] = {};
    h[0] = 'B', h[1] = 'M';
    gputlsb(h + 10, uint32_t(dataoffset), 4);
    uint8_t* ih = h + 14;
    gputlsb(ih, uint32_t(hsize), 4);
    gputlsb(ih + 4, uint32_t(info->width), 4);
    gputlsb(ih + 8, uint32_t(info->height), 4);
    gputlsb(ih + 12, 1, 2);
    gputlsb(ih + 14, uint32_t(depth), 2);
    gputlsb(ih + 16, uint32_t(compression), 4);
    uint32_t ppm = uint32_t(std::lround(std::floor(double(info->dpi) * PPM_PER_DPI + 0.5)));
    gputlsb(ih + 24, ppm, 4);
    gputlsb(ih + 28, ppm, 4);
    gputlsb(ih + 32, uint32_t(colours), 4);
    if (hsize == 108) {
        if (fields)
            for (int i = 0; i < 4; ++i) gputlsb(ih + 40 + 4 * i, masks[i].mask, 4);
        gputlsb(ih + 56, 0x73524742, 4);  // "sRGB"
    } else if (extra) {
        for (int i = 0; i < 3; ++i) gputlsb(ih + 40 + 4 * i, masks[i].mask, 4);
    }
    if (!gseek(f, 0) || gwrite(f, h, 14 + hsize + extra) != 14 + hsize + extra) return 0;

    auto* w = static_cast<IMVEX_WRITER*>(MEM_liballoc(sizeof(IMVEX_WRITER)));
    auto* row = static_cast<uint8_t*>(MEM_liballoc(size_t(rowbytes)));
    int ok = w && row;
    if (ok) {
        IMVEX_startwriter(w, f);
        for (int32_t i = 0; i < colours; ++i) {
            const IMVEX_COLOUR& c = info->palette[i];
            const uint8_t e[4] = {c.b, c.g, c.r, c.a};
            IMVEX_putbytes(w, e, 4);
        }
        // The height is written positive, which means bottom row first, so the rows are taken from
        // last to first.
        for (int32_t y = info->height - 1; y >= 0; --y) {
            const uint8_t* in = IMVEX_row(pixels, pitch, y);
            if (compression == 1) {
                rle8_row(w, in, info->width);
            } else {
                pack_row(info, masks, depth, in, row, rowbytes);
                IMVEX_putbytes(w, row, rowbytes);
            }
        }
        // The code 0 1 ends the whole bitmap, after the 0 0 that closed the last row.
        if (compression == 1) {
            IMVEX_put(w, 0);
            IMVEX_put(w, 1);
        }
        // Must come before gtell, or bytes still in the writer would be missing from the measured
        // size.
        ok = IMVEX_flushwriter(w);
    }
    MEM_libfree(row);
    MEM_libfree(w);
    if (!ok) return 0;
    int32_t end = gtell(f);
    uint8_t size[4];
    gputlsb(size, uint32_t(end), 4);
    if (!gseek(f, 2) || gwrite(f, size, 4) != 4) return 0;
    gputlsb(size, uint32_t(end - dataoffset), 4);
    // Offset 34 is the image size field, 20 bytes into the second header. The final seek leaves
    // the file at its end again, not in the header.
    if (!gseek(f, 14 + 20) || gwrite(f, size, 4) != 4) return 0;
    return gseek(f, end);
}

int BMP_writeclose(IMVEX_INSTANCE* instance) { return IMVEX_freeinstance(instance); }
