// PCX pages and DCX files of pages: 1, 2, 4 and 8-bit indices, 1-bit planes, 24-bit in three planes.
#include <algorithm>

#include "imvex/module.h"
#include "tolm/cmn/mem.h"

namespace {

// Turns PCX pages into rows of 8-bit indices or 32-bit pixels and back. A page table on the
// instance's handle links the calls: opening fills it, and parsing and reading take page offsets
// from it. parse checks a page's header and yields both the information block and the Layout;
// PCX_read repeats that parse, then unpacks and converts line by line. For writing, PCX_writeopen
// reserves the table, PCX_write appends pages and notes their offsets, and PCX_writeclose must
// come last, since a DCX table holds zeros until then.
constexpr char SIGNATURE[] = "PCX ";
constexpr uint32_t DCX_MAGIC = 0x3ADE68B1;
constexpr int MAXPAGES = 1023;

// The page table of a DCX file (or one page at 0), kept as the instance's handle.
struct Pages {
    int32_t count;
    int32_t next;  // page being written
    bool dcx;
    // The extra slot stays zero when writing, so that even a table of MAXPAGES pages goes out with
    // its closing zero.
    uint32_t offset[MAXPAGES + 1];
};

struct Layout {
    // bits counts one plane's share of a pixel and bytesperline covers one plane, so a full scan
    // line takes bytesperline * planes bytes.
    int32_t width, height, bits, planes, bytesperline, pageend;
    bool rle;
};

// Where the page ends: the next page's offset in a DCX file, else the end of the file.
int32_t page_end(const Pages* p, int frame, int32_t filesize) {
    // An offset that does not rise would give an empty or negative page, so the page then runs to
    // the file's end.
    if (frame + 1 < p->count && int64_t{p->offset[frame + 1]} > p->offset[frame])
        return int32_t(std::min<int64_t>(p->offset[frame + 1], filesize));
    return filesize;
}

bool parse(IMVEX_INSTANCE* instance, int frame, Layout* L, IMVEX_INFO* info) {
    auto* p = static_cast<Pages*>(instance->handle);
    GFILE* f = instance->file;
    if (!p || frame < 0 || frame >= p->count) return false;
    uint8_t h[128];
    if (!gseek(f, int32_t(p->offset[frame])) || gread(f, h, 128) != 128) return false;
    if (h[0] != 10 || h[1] >= 6 || h[2] >= 2) return false;
    L->bits = h[3];
    L->planes = h[65];
    L->bytesperline = int32_t(ggetlsb(h + 66, 2));
    L->rle = h[2] == 1;
    // Corners are inclusive and may be negative; the mask undoes the 16-bit wrap. From 0xFFFE (-2)
    // to 7 gives 9 after masking, so a width of 10.
    L->width = int32_t((ggetlsb(h + 8, 2) - ggetlsb(h + 4, 2)) & 0xFFFF) + 1;
    L->height = int32_t((ggetlsb(h + 10, 2) - ggetlsb(h + 6, 2)) & 0xFFFF) + 1;
    L->pageend = page_end(p, frame, gsize(f));
    bool indexed = L->planes == 1 && (L->bits == 1 || L->bits == 2 || L->bits == 4 || L->bits == 8);
    bool planar = L->bits == 1 && (L->planes == 3 || L->planes == 4);
    bool rgb = L->bits == 8 && L->planes == 3;
    if (!indexed && !planar && !rgb) return false;
    // convert_line reads width pixels from a plane, so a shorter line would send it past the
    // plane's bytes. Ten 1-bit pixels need (10 + 7) / 8 = 2.
    if (L->bytesperline < (L->width * L->bits + 7) / 8) return false;

    info->width = L->width;
    info->height = L->height;
    info->depth = L->bits * L->planes;
    info->packed = L->rle;
    info->xorigin = int16_t(ggetlsb(h + 4, 2));
    info->yorigin = int16_t(ggetlsb(h + 6, 2));
    info->dpi = float(ggetlsb(h + 12, 2));
    info->redbits = info->greenbits = info->bluebits = 8;
    if (rgb) {
        info->bpp = 32;
        return true;
    }
    info->bpp = 8;
    if (L->bits == 8) {
        uint8_t table[768];
        // The 256 colours are the page's last 768 bytes, so they depend on pageend; a start inside
        // the 128-byte header means the page is too short to hold them.
        int32_t at = L->pageend - 768;
        if (at < int32_t(p->offset[frame]) + 128 || !gseek(f, at) || gread(f, table, 768) != 768)
            return false;
        for (int i = 0; i < 256; ++i)
            info->palette[i] = IMVEX_COLOUR{table[3 * i + 2], table[3 * i + 1], table[3 * i], 255};
        info->colours = 256;
    } else if (L->bits == 1 && L->planes == 1) {
        info->palette[0] = IMVEX_COLOUR{0, 0, 0, 255};
        info->palette[1] = IMVEX_COLOUR{255, 255, 255, 255};
        info->colours = 2;
    } else {
        for (int i = 0; i < 16; ++i)
            info->palette[i] = IMVEX_COLOUR{h[16 + 3 * i + 2], h[16 + 3 * i + 1], h[16 + 3 * i], 255};
        info->colours = 1 << info->depth;
    }
    return true;
}

// One scan line (every plane) into line; a run is cut at the line's end.
bool read_line(IMVEX_READER* r, bool rle, uint8_t* line, int32_t length) {
    if (!rle) return IMVEX_bytes(r, line, length);
    int32_t x = 0;
    while (x < length) {
        int b = IMVEX_byte(r);
        if (b < 0) return false;
        int count = 1;
        // Two set top bits mark a count in the low six: 0xC5 0x07 stands for five bytes of 7. A
        // count of zero stores nothing but still uses up two bytes, so the loop ends at the latest
        // when the file does.
        if ((b & 0xC0) == 0xC0) {
            count = b & 0x3F;
            b = IMVEX_byte(r);
            if (b < 0) return false;
        }
        count = std::min(count, length - x);
        std::memset(line + x, b, size_t(count));
        x += count;
    }
    return true;
}

void convert_line(const Layout& L, const uint8_t* line, uint8_t* out) {
    const int32_t bpl = L.bytesperline;
    for (int32_t x = 0; x < L.width; ++x) {
        if (L.planes == 3 && L.bits == 8) {
            IMVEX_putargb(out + 4 * x, 255, line[x], line[bpl + x], line[2 * bpl + x]);
        } else if (L.planes > 1) {
            int v = 0;
            // Plane p supplies bit p of the index, with the leftmost pixel in the top bit: x = 10
            // reads bit 5 of byte 1 in each plane.
            for (int p = 0; p < L.planes; ++p) v |= ((line[p * bpl + (x >> 3)] >> (7 - (x & 7))) & 1) << p;
            out[x] = uint8_t(v);
        } else {
            int perbyte = 8 / L.bits;
            // Pixels are packed from the top bits down: with 2 bits, x = 5 is the second pixel of
            // byte 1, so the shift is 8 - 2 * 2 = 4.
            int shift = 8 - L.bits * (1 + x % perbyte);
            out[x] = uint8_t((line[x / perbyte] >> shift) & ((1 << L.bits) - 1));
        }
    }
}

IMVEX_INFO* new_info(IMVEX_INSTANCE* instance, int frame, Layout* L) {
    return IMVEX_describe(SIGNATURE, frame,
                          [&](IMVEX_INFO* info) { return parse(instance, frame, L, info); });
}

Pages* new_pages() {
    auto* p = static_cast<Pages*>(MEM_liballoc(sizeof(Pages)));
    // Zeroing matters: a plain PCX relies on offset[0] being 0, and write_table on a zero after
    // the last page.
    if (p) std::memset(p, 0, sizeof *p);
    return p;
}

}  // namespace

IMVEX_ABOUT* PCX_about() {
    return IMVEX_newabout({SIGNATURE,
                           0x97D7,
                           100,
                           {"PCXf", "IMVX"},
                           {".pcx", ".dcx", ".pcc"},
                           "1.05",
                           "PCX",
                           "PCX",
                           "ZSoft PCX"});
}

int PCX_recognise(GFILE* file) {
    uint8_t h[4];
    if (!gseek(file, 0) || gread(file, h, 4) != 4) return 0;
    if (ggetlsb(h, 4) == DCX_MAGIC) return 100;
    return h[0] == 10 && h[1] < 6 && h[2] < 2 ? 95 : 0;
}

int PCX_open(IMVEX_INSTANCE** out, GFILE* file, const char*) {
    *out = nullptr;
    Pages* p = new_pages();
    uint8_t word[4];
    if (!p || !gseek(file, 0) || gread(file, word, 4) != 4) {
        MEM_libfree(p);
        return 0;
    }
    if (ggetlsb(word, 4) == DCX_MAGIC) {
        p->dcx = true;
        while (p->count < MAXPAGES && gread(file, word, 4) == 4) {
            uint32_t at = ggetlsb(word, 4);
            // A zero ends the list, as does a short read or a full table; a list without entries
            // then fails the open.
            if (at == 0) break;
            p->offset[p->count++] = at;
        }
    } else {
        p->count = 1;
    }
    IMVEX_INSTANCE* instance = p->count ? IMVEX_newinstance(SIGNATURE, file) : nullptr;
    if (!instance) {
        MEM_libfree(p);
        return 0;
    }
    instance->frames = p->count;
    // From here the instance owns the table, and PCX_close frees it.
    instance->handle = p;
    *out = instance;
    return 1;
}

IMVEX_INFO* PCX_info(IMVEX_INSTANCE* instance, int frame) {
    Layout L;
    return instance ? new_info(instance, frame, &L) : nullptr;
}

int PCX_read(IMVEX_INSTANCE* instance, IMVEX_INFO* given, void* pixels, int pitch) {
    if (!instance) return 0;
    Layout L;
    int frame = given ? given->frame : 0;
    // The layout comes afresh from the file; given supplies just the frame number, and page 0 is
    // used without it.
    IMVEX_INFO* info = new_info(instance, frame, &L);
    if (!info) return 0;
    MEM_libfree(info);
    auto* p = static_cast<Pages*>(instance->handle);
    int32_t length = L.bytesperline * L.planes;
    auto* line = static_cast<uint8_t*>(MEM_liballoc(size_t(length)));
    auto* r = static_cast<IMVEX_READER*>(MEM_liballoc(sizeof(IMVEX_READER)));
    // The reader takes bytes from the file's current position, so the seek past the 128-byte
    // header has to come before it starts.
    int ok = line && r && gseek(instance->file, int32_t(p->offset[frame]) + 128);
    if (ok) IMVEX_startreader(r, instance->file);
    for (int32_t y = 0; ok && y < L.height; ++y) {
        ok = read_line(r, L.rle, line, length);
        if (ok) convert_line(L, line, IMVEX_row(pixels, pitch, y));
    }
    MEM_libfree(r);
    MEM_libfree(line);
    return ok;
}

int PCX_close(IMVEX_INSTANCE* instance) {
    if (!instance) return 0;
    MEM_libfree(instance->handle);
    return IMVEX_freeinstance(instance);
}

namespace {

bool write_table(GFILE* f, const Pages* p) {
    uint8_t word[4];
    gputlsb(word, DCX_MAGIC, 4);
    if (!gseek(f, 0) || gwrite(f, word, 4) != 4) return false;
    // One entry more than the pages, for the closing zero: three pages make 4 + 4 * 4 = 20 bytes.
    for (int i = 0; i <= p->count; ++i) {
        gputlsb(word, p->offset[i], 4);
        if (gwrite(f, word, 4) != 4) return false;
    }
    return true;
}

void rle_line(IMVEX_WRITER* w, const uint8_t* line, int32_t length) {
    int32_t x = 0;
    while (x < length) {
        int32_t run = IMVEX_runlength(line, x, length, 63);
        // A single byte of 0xC0 or above must go out as a run of one, or read_line would take it
        // for a count: 0xC8 becomes 0xC1 0xC8. Runs stop at 63, the most that six bits hold.
        if (run > 1 || line[x] >= 0xC0) IMVEX_put(w, uint8_t(0xC0 | run));
        IMVEX_put(w, line[x]);
        x += run;
    }
}

}  // namespace

int PCX_writeopen(IMVEX_INSTANCE** out, GFILE* file, const char*, int pages) {
    *out = nullptr;
    Pages* p = new_pages();
    IMVEX_INSTANCE* instance = p ? IMVEX_newinstance(SIGNATURE, file) : nullptr;
    if (!instance) {
        MEM_libfree(p);
        return 0;
    }
    p->dcx = pages >= 2;
    p->count = p->dcx ? std::min(pages, MAXPAGES) : 1;
    instance->frames = p->count;
    instance->handle = p;
    *out = instance;
    // This table of zeros reserves the space in front of the first page; the handle is already
    // set, so PCX_close releases the table too on failure.
    if (p->dcx && !write_table(file, p)) {
        PCX_close(instance);
        *out = nullptr;
        return 0;
    }
    return 1;
}

int PCX_write(IMVEX_INSTANCE* instance, const IMVEX_INFO* info, const void* pixels, int pitch) {
    if (!instance || !info || info->width <= 0 || info->height <= 0 || info->width > 0xFFFF ||
        info->height > 0xFFFF || (info->bpp != 8 && info->bpp != 32))
        return 0;
    auto* p = static_cast<Pages*>(instance->handle);
    GFILE* f = instance->file;
    if (p->next >= p->count) return 0;
    // Pages are appended at the file's end, but not inside the table: with three slots the first
    // page starts at byte 20 or later.
    int32_t at = p->dcx ? std::max(gsize(f), 4 + 4 * (p->count + 1)) : 0;
    bool rgb = info->bpp == 32;
    int planes = rgb ? 3 : 1;
    int32_t dpi = info->dpi > 0 ? int32_t(info->dpi + 0.5f) : 72;
    uint8_t h[128] = {};
    h[0] = 10, h[1] = 5, h[2] = 1, h[3] = 8;
    gputlsb(h + 4, uint32_t(info->xorigin), 2);
    gputlsb(h + 6, uint32_t(info->yorigin), 2);
    gputlsb(h + 8, uint32_t(info->xorigin + info->width - 1), 2);
    gputlsb(h + 10, uint32_t(info->yorigin + info->height - 1), 2);
    gputlsb(h + 12, uint32_t(dpi), 2);
    gputlsb(h + 14, uint32_t(dpi), 2);
    if (!rgb)
        for (int i = 0; i < 16; ++i) {
            h[16 + 3 * i] = info->palette[i].r;
            h[17 + 3 * i] = info->palette[i].g;
            h[18 + 3 * i] = info->palette[i].b;
        }
    h[65] = uint8_t(planes);
    gputlsb(h + 66, uint32_t(info->width), 2);
    gputlsb(h + 68, rgb ? 2 : 1, 2);

    auto* w = static_cast<IMVEX_WRITER*>(MEM_liballoc(sizeof(IMVEX_WRITER)));
    auto* line = static_cast<uint8_t*>(MEM_liballoc(size_t(info->width)));
    int ok = w && line && gseek(f, at);
    if (ok) {
        IMVEX_startwriter(w, f);
        IMVEX_putbytes(w, h, 128);
        for (int32_t y = 0; y < info->height; ++y) {
            const uint8_t* in = IMVEX_row(pixels, pitch, y);
            if (!rgb) {
                rle_line(w, in, info->width);
                continue;
            }
            for (int plane = 2; plane >= 0; --plane) {  // red, green, blue lines
                for (int32_t x = 0; x < info->width; ++x) line[x] = in[4 * x + plane];
                rle_line(w, line, info->width);
            }
        }
        if (!rgb) {
            // parse finds the colours by counting back from the page's end, so nothing may follow
            // these 768 bytes.
            IMVEX_put(w, 12);
            for (const IMVEX_COLOUR& c : info->palette) {
                IMVEX_put(w, c.r);
                IMVEX_put(w, c.g);
                IMVEX_put(w, c.b);
            }
        }
        ok = IMVEX_flushwriter(w);
    }
    MEM_libfree(line);
    MEM_libfree(w);
    // A failed page takes no slot, so a later write can use it.
    if (ok) p->offset[p->next++] = uint32_t(at);
    return ok;
}

int PCX_writeclose(IMVEX_INSTANCE* instance) {
    if (!instance) return 0;
    auto* p = static_cast<Pages*>(instance->handle);
    int ok = 1;
    if (p && p->dcx) {
        p->count = p->next;  // pages never written leave the table
        // Real offsets replace the zeros from PCX_writeopen; a shortened list still ends in a
        // zero, as the slot after the last page was never filled.
        ok = write_table(instance->file, p);
    }
    PCX_close(instance);
    return ok;
}
