// Targa: colour-mapped, true-colour and greyscale images, raw or run-length.
#include <algorithm>

#include "imvex/module.h"
#include "tolm/cmn/mem.h"

namespace {

// Converts between Targa files and top-down rows of 8-bit indices or 32-bit pixels, one image per
// file. No parsed state is kept between calls: TGA_info and TGA_read both go through parse, which
// rereads the header from the start of the file and fills a Layout and an information block.
// TGA_read then unpacks one row at a time and places it by the descriptor's direction bits.
// TGA_write chooses the file type from the information block, writes header, colour map and rows
// in that order and flushes them itself, so TGA_writeclose has nothing left to store.
constexpr char SIGNATURE[] = "TGA ";

struct Header {
    int idlen, cmaptype, type, cmapstart, cmaplen, cmapbits, width, height, depth, descriptor;
    int32_t xorigin, yorigin;
};

Header decode(const uint8_t* h) {
    Header t;
    t.idlen = h[0];
    t.cmaptype = h[1];
    t.type = h[2];
    t.cmapstart = int(ggetlsb(h + 3, 2));
    t.cmaplen = int(ggetlsb(h + 5, 2));
    t.cmapbits = h[7];
    t.xorigin = int16_t(ggetlsb(h + 8, 2));
    t.yorigin = int16_t(ggetlsb(h + 10, 2));
    t.width = int(ggetlsb(h + 12, 2));
    t.height = int(ggetlsb(h + 14, 2));
    t.depth = h[16];
    t.descriptor = h[17];
    return t;
}

bool read_header(GFILE* f, Header* t) {
    uint8_t h[18];
    if (!gseek(f, 0) || gread(f, h, 18) != 18) return false;
    *t = decode(h);
    return true;
}

bool truecolour_depth(int depth) { return depth == 15 || depth == 16 || depth == 24 || depth == 32; }

// A 15/16, 24 or 32-bit colour; alpha1 says the top bit of 16-bit data is alpha.
IMVEX_COLOUR colour_of(const uint8_t* p, int bytes, bool alpha1) {
    if (bytes == 2) {
        uint32_t v = ggetlsb(p, 2);
        // Scales by cutting, so 16 gives 131; IMVEX_quantise rounds 131 back to 16, so five-bit
        // colours survive a read and a write.
        auto five = [](uint32_t c) { return uint8_t((c & 31) * 255 / 31); };
        return IMVEX_COLOUR{five(v), five(v >> 5), five(v >> 10), uint8_t(!alpha1 || (v & 0x8000) ? 255 : 0)};
    }
    return IMVEX_COLOUR{p[0], p[1], p[2], bytes == 4 ? p[3] : uint8_t(255)};
}

struct Layout {
    Header t;
    int32_t dataoffset;
    int bytes;  // per pixel
    // Set for colour maps and true colour; greyscale pixels do not go through colour_of, so parse
    // leaves it alone there.
    bool alpha1;
};

bool parse(GFILE* f, Layout* L, IMVEX_INFO* info) {
    Header& t = L->t;
    if (!read_header(f, &t)) return false;
    // Bit 3 marks run-length data, so types 9, 10 and 11 reduce to 1, 2 and 3; the ~11 test below
    // refuses other bits.
    int base = t.type & ~8;
    if (t.cmaptype > 1 || (t.type & ~11) != 0 || base < 1 || base > 3 || t.width < 1 || t.height < 1)
        return false;
    if (base == 1 && (t.depth != 8 || t.cmaptype != 1 || !truecolour_depth(t.cmapbits))) return false;
    if (base == 2 && !truecolour_depth(t.depth)) return false;
    if (base == 3 && t.depth != 8) return false;
    // Rounds up to whole bytes: 15-bit entries take (15 + 7) / 8 = 2.
    int entrybytes = (t.cmapbits + 7) / 8;
    // A colour map is skipped even when true-colour pixels do not use it: an id of 10 bytes and
    // 256 entries of 3 put the pixels at 18 + 10 + 768 = 796.
    L->dataoffset = 18 + t.idlen + (t.cmaptype ? t.cmaplen * entrybytes : 0);
    L->bytes = (t.depth + 7) / 8;
    int alphadesc = t.descriptor & 15;

    info->width = t.width;
    info->height = t.height;
    info->packed = (t.type & 8) != 0;
    info->filesize = gsize(f);
    info->xorigin = (t.descriptor & 0x10) ? -t.xorigin : t.xorigin;
    // A bottom-up file has its y origin negated; TGA_write negates it again, so the value survives
    // a round trip.
    info->yorigin = (t.descriptor & 0x20) ? t.yorigin : -t.yorigin;
    info->redbits = info->greenbits = info->bluebits = 8;
    if (base == 1) {
        L->alpha1 = entrybytes == 2 && alphadesc == 1;
        if (!gseek(f, 18 + t.idlen)) return false;
        uint8_t entry[4];
        for (int i = 0; i < t.cmaplen; ++i) {
            if (gread(f, entry, entrybytes) != entrybytes) return false;
            // A map may start above 0: with a start of 16, entry 0 fills palette[16]. Entries past
            // 255 are read but dropped, since an 8-bit pixel cannot name them.
            if (t.cmapstart + i < 256)
                info->palette[t.cmapstart + i] = colour_of(entry, entrybytes, L->alpha1);
        }
        info->bpp = 8;
        info->depth = 8;
        info->firstindex = t.cmapstart;
        info->colours = t.cmaplen;
        info->alphabits = entrybytes == 4 ? 8 : L->alpha1 ? 1 : 0;
        if (entrybytes == 2) info->redbits = info->greenbits = info->bluebits = 5;
    } else if (base == 3) {
        for (int i = 0; i < 256; ++i)
            info->palette[i] = IMVEX_COLOUR{uint8_t(i), uint8_t(i), uint8_t(i), 255};
        info->bpp = 8;
        info->depth = 8;
        info->colours = 256;
    } else {
        L->alpha1 = t.depth == 16 && alphadesc == 1;
        info->bpp = 32;
        // 16-bit data without an alpha bit is reported as depth 15, which write_depth turns into
        // 16 again.
        info->depth = (t.depth == 16 && !L->alpha1) ? 15 : t.depth;
        info->alphabits = L->alpha1 ? 1 : std::clamp(t.depth - 24, 0, 8);
        if (L->bytes == 2) info->redbits = info->greenbits = info->bluebits = 5;
    }
    return true;
}

// Run-length packets may run on into the next row; the state carries them over.
struct Unpacker {
    int left = 0;
    bool run = false;
    uint8_t pixel[4] = {};
};

bool unpack_row(IMVEX_READER* r, Unpacker* u, int bytes, uint8_t* out, int width) {
    for (int x = 0; x < width; ++x) {
        if (u->left == 0) {
            int h = IMVEX_byte(r);
            if (h < 0) return false;
            u->run = (h & 0x80) != 0;
            // The count is stored less one: 0x83 repeats one pixel four times, 0x03 is followed by
            // four separate pixels.
            u->left = (h & 0x7F) + 1;
            if (u->run && !IMVEX_bytes(r, u->pixel, bytes)) return false;
        }
        if (u->run) {
            std::memcpy(out + x * bytes, u->pixel, size_t(bytes));
        } else if (!IMVEX_bytes(r, out + x * bytes, bytes)) {
            return false;
        }
        --u->left;
    }
    return true;
}

IMVEX_INFO* new_info(IMVEX_INSTANCE* instance, int frame, Layout* L) {
    return IMVEX_describe(SIGNATURE, frame, [&](IMVEX_INFO* info) { return parse(instance->file, L, info); });
}

}  // namespace

IMVEX_ABOUT* TGA_about() {
    return IMVEX_newabout({SIGNATURE,
                           0x93D7,
                           100,
                           {"TPIC", "IMVX"},
                           {".tga", ".vda", ".icb", ".vst"},
                           "1.35",
                           "TGA",
                           "Targa",
                           "Targa"});
}

int TGA_recognise(GFILE* file) {
    Header t;
    if (!read_header(file, &t)) return 0;
    int base = t.type & ~8;
    if (t.cmaptype > 1 || (t.type & ~11) != 0 || base < 1 || base > 3) return 0;
    if (t.depth != 8 && !truecolour_depth(t.depth)) return 0;
    // With no signature tested, the score rests on plausible fields: legal codes with unusual
    // sizes or origins give 60. The test is looser than parse; a colour-mapped header of depth 24
    // passes here and fails there.
    bool sane = t.width >= 1 && t.width <= 2048 && t.height >= 1 && t.height <= 2048 && t.cmapstart <= 255 &&
                t.cmaplen <= 256 && t.cmapbits <= 32 && t.xorigin >= -1024 && t.xorigin <= 1024 &&
                t.yorigin >= -1024 && t.yorigin <= 1024;
    return sane ? 100 : 60;
}

int TGA_open(IMVEX_INSTANCE** out, GFILE* file, const char*) {
    return IMVEX_openinstance(out, SIGNATURE, file);
}

IMVEX_INFO* TGA_info(IMVEX_INSTANCE* instance, int frame) {
    Layout L;
    return instance ? new_info(instance, frame, &L) : nullptr;
}

int TGA_read(IMVEX_INSTANCE* instance, IMVEX_INFO*, void* pixels, int pitch) {
    if (!instance) return 0;
    Layout L;
    IMVEX_INFO* info = new_info(instance, 0, &L);
    if (!info) return 0;
    const Header& t = L.t;
    auto* raw = static_cast<uint8_t*>(MEM_liballoc(size_t(t.width) * size_t(L.bytes)));
    auto* r = static_cast<IMVEX_READER*>(MEM_liballoc(sizeof(IMVEX_READER)));
    int ok = raw && r && gseek(instance->file, L.dataoffset);
    if (ok) IMVEX_startreader(r, instance->file);
    Unpacker u;
    for (int i = 0; ok && i < t.height; ++i) {
        ok = (t.type & 8) ? unpack_row(r, &u, L.bytes, raw, t.width) : IMVEX_bytes(r, raw, t.width * L.bytes);
        if (!ok) break;
        // Without bit 0x20 the file starts at the bottom: in an image of 100 rows, file row 0
        // lands in row 99. Bit 0x10 mirrors the columns likewise.
        uint8_t* out = IMVEX_row(pixels, pitch, (t.descriptor & 0x20) ? i : t.height - 1 - i);
        for (int x = 0; x < t.width; ++x) {
            int to = (t.descriptor & 0x10) ? t.width - 1 - x : x;
            const uint8_t* p = raw + x * L.bytes;
            if (L.bytes == 1) {
                out[to] = p[0];
            } else {
                IMVEX_COLOUR c = colour_of(p, L.bytes, L.alpha1);
                IMVEX_putargb(out + 4 * to, c.a, c.r, c.g, c.b);
            }
        }
    }
    MEM_libfree(r);
    MEM_libfree(raw);
    MEM_libfree(info);
    return ok;
}

int TGA_close(IMVEX_INSTANCE* instance) { return IMVEX_freeinstance(instance); }

// The page count is ignored; TGA_write starts at byte 0, so a second image would overwrite the
// first.
int TGA_writeopen(IMVEX_INSTANCE** out, GFILE* file, const char*, int) {
    return IMVEX_openinstance(out, SIGNATURE, file);
}

namespace {

int write_depth(const IMVEX_INFO* info) {
    if (info->bpp == 8) return 8;
    int d = info->depth;
    if (d <= 8) return 24;  // true-colour pixels need a true-colour file
    // A 16-bit depth with six green bits goes to 24, since the file's five-bit fields would lose
    // one.
    if (d <= 15 || (d == 16 && info->greenbits < 6)) return 16;
    return d <= 24 ? 24 : 32;
}

bool all_grey(const IMVEX_INFO* info) {
    int n = (info->colours <= 0 || info->colours > 256) ? 256 : info->colours;
    for (int i = 0; i < n; ++i)
        if (!IMVEX_isgrey(info->palette[i])) return false;
    return true;
}

void encode(const IMVEX_COLOUR& c, int bytes, bool alpha1, uint8_t* out) {
    if (bytes == 2) {
        uint32_t v = IMVEX_quantise(c.b, 5) | IMVEX_quantise(c.g, 5) << 5 | IMVEX_quantise(c.r, 5) << 10;
        // One bit of alpha: 128 and above counts as opaque, which colour_of reads back as 255.
        if (alpha1 && c.a >= 128) v |= 0x8000;
        gputlsb(out, v, 2);
        return;
    }
    out[0] = c.b, out[1] = c.g, out[2] = c.r;
    if (bytes == 4) out[3] = c.a;
}

void rle_row(IMVEX_WRITER* w, const uint8_t* row, int width, int bytes) {
    auto same = [&](int a, int b) {
        return std::memcmp(row + a * bytes, row + b * bytes, size_t(bytes)) == 0;
    };
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 128 && same(x, x + run)) ++run;
        if (run >= 3) {
            IMVEX_put(w, uint8_t(0x80 | (run - 1)));
            IMVEX_putbytes(w, row + x * bytes, bytes);
            x += run;
            continue;
        }
        int n = 0;
        while (x + n < width && n < 128) {
            // A raw packet ends where three equal pixels begin, while pairs stay inside it: A B B
            // C C C becomes 0x02 A B B, then 0x82 C.
            if (x + n + 2 < width && same(x + n, x + n + 1) && same(x + n, x + n + 2)) break;
            ++n;
        }
        // n is at least 1, because three equal pixels at x were dealt with above, so n - 1 cannot
        // go negative.
        IMVEX_put(w, uint8_t(n - 1));
        IMVEX_putbytes(w, row + x * bytes, n * bytes);
        x += n;
    }
}

}  // namespace

int TGA_write(IMVEX_INSTANCE* instance, const IMVEX_INFO* info, const void* pixels, int pitch) {
    if (!instance || !info || info->width <= 0 || info->height <= 0 || info->width > 0xFFFF ||
        info->height > 0xFFFF || (info->bpp != 8 && info->bpp != 32))
        return 0;
    GFILE* f = instance->file;
    int depth = write_depth(info);
    int bytes = (depth + 7) / 8;
    // A palette of pure greys needs no colour map: the rows then hold intensities instead of
    // indices.
    bool grey = depth == 8 && all_grey(info);
    int type = (depth == 8 ? (grey ? 3 : 1) : 2) + (info->packed ? 8 : 0);
    int start = 0, length = 0, mapbits = 0, alphadesc = 0;
    if (type == 1 || type == 9) {
        start = std::clamp(info->firstindex, 0, 255);
        // An unset count, or one that runs past the end, becomes what is left: start 200 with 100
        // colours gives 56.
        length = (info->colours <= 0 || start + info->colours > 256) ? 256 - start : info->colours;
        bool fives = info->redbits == 5 && info->greenbits == 5 && info->bluebits == 5;
        // Two bytes an entry suffice for five-bit colours with at most one alpha bit; otherwise
        // the fourth byte is spent just on full 8-bit alpha.
        mapbits = (fives && info->alphabits < 2) ? 16 : info->alphabits != 8 ? 24 : 32;
        alphadesc = mapbits == 16 ? std::min(info->alphabits, 1) : mapbits == 32 ? 8 : 0;
    } else if (depth == 16) {
        alphadesc = info->alphabits >= 1 ? 1 : 0;
    } else if (depth == 32) {
        alphadesc = std::clamp(info->alphabits, 0, 8);
    }
    uint8_t h[18] = {};
    h[1] = length ? 1 : 0;
    h[2] = uint8_t(type);
    gputlsb(h + 3, uint32_t(start), 2);
    gputlsb(h + 5, uint32_t(length), 2);
    h[7] = uint8_t(mapbits);
    gputlsb(h + 8, uint32_t(info->xorigin), 2);
    gputlsb(h + 10, uint32_t(-info->yorigin), 2);
    gputlsb(h + 12, uint32_t(info->width), 2);
    gputlsb(h + 14, uint32_t(info->height), 2);
    h[16] = uint8_t(depth);
    // The direction bits stay clear, which marks the rows as bottom-up, the order in which the
    // loop below writes them.
    h[17] = uint8_t(alphadesc);

    auto* w = static_cast<IMVEX_WRITER*>(MEM_liballoc(sizeof(IMVEX_WRITER)));
    auto* row = static_cast<uint8_t*>(MEM_liballoc(size_t(info->width) * size_t(bytes)));
    int ok = w && row && gseek(f, 0);
    if (ok) {
        IMVEX_startwriter(w, f);
        IMVEX_putbytes(w, h, 18);
        uint8_t entry[4];
        for (int i = 0; i < length; ++i) {
            // Entry i is palette[start + i], matching the shift in parse, and the map has to
            // precede the pixels because dataoffset counts it.
            encode(info->palette[start + i], mapbits / 8, alphadesc == 1, entry);
            IMVEX_putbytes(w, entry, mapbits / 8);
        }
        for (int y = info->height - 1; y >= 0; --y) {
            const uint8_t* in = IMVEX_row(pixels, pitch, y);
            for (int x = 0; x < info->width; ++x) {
                if (depth == 8)
                    row[x] = grey ? info->palette[in[x]].r : in[x];
                else
                    encode(IMVEX_pixel(info, in, x), bytes, alphadesc == 1, row + x * bytes);
            }
            // Packets made here end with the row, though unpack_row accepts longer ones.
            if (info->packed)
                rle_row(w, row, info->width, bytes);
            else
                IMVEX_putbytes(w, row, info->width * bytes);
        }
        // Bytes still in the buffer reach the file only here, so this result decides the call's.
        ok = IMVEX_flushwriter(w);
    }
    MEM_libfree(row);
    MEM_libfree(w);
    return ok;
}

int TGA_writeclose(IMVEX_INSTANCE* instance) { return IMVEX_freeinstance(instance); }
