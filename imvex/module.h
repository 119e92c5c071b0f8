#pragma once
// What the format modules share: record allocation, a byte reader over g-files and
// pixel stores.
#include <cstdint>
#include <cstring>

#include "imvex/imvex.h"
#include "tolm/cmn/mem.h"

// Each module's nine operations, named <prefix>_about ... <prefix>_writeclose.
#define IMVEX_MODULE(prefix)                                                                             \
    IMVEX_ABOUT* prefix##_about();                                                                       \
    int prefix##_recognise(GFILE* file);                                                                 \
    int prefix##_open(IMVEX_INSTANCE** out, GFILE* file, const char* name);                              \
    IMVEX_INFO* prefix##_info(IMVEX_INSTANCE* instance, int frame);                                      \
    int prefix##_read(IMVEX_INSTANCE* instance, IMVEX_INFO* info, void* pixels, int pitch);              \
    int prefix##_close(IMVEX_INSTANCE* instance);                                                        \
    int prefix##_writeopen(IMVEX_INSTANCE** out, GFILE* file, const char* name, int pages);              \
    int prefix##_write(IMVEX_INSTANCE* instance, const IMVEX_INFO* info, const void* pixels, int pitch); \
    int prefix##_writeclose(IMVEX_INSTANCE* instance);
#define IMVEX_ENTRY(prefix)                                                                              \
    IMVEX_FORMAT {                                                                                       \
        prefix##_about, prefix##_recognise, prefix##_open, prefix##_info, prefix##_read, prefix##_close, \
            prefix##_writeopen, prefix##_write, prefix##_writeclose                                      \
    }

IMVEX_MODULE(NIL)
IMVEX_MODULE(BMP)
IMVEX_MODULE(JPG)
IMVEX_MODULE(TGA)
IMVEX_MODULE(PCX)
IMVEX_MODULE(TIF)

struct IMVEX_ABOUTTEXT {
    const char* signature;
    uint32_t flags;
    int32_t quality;
    const char* types[2];
    const char* extensions[8];
    const char* version;
    const char* shortname;
    const char* name;
    const char* longname;
};

IMVEX_ABOUT* IMVEX_newabout(const IMVEX_ABOUTTEXT& text);
IMVEX_INFO* IMVEX_newinfo(const char* signature);
IMVEX_INSTANCE* IMVEX_newinstance(const char* signature, GFILE* file);
int IMVEX_freeinstance(IMVEX_INSTANCE* instance);
// A plain instance on the file into *out: 1, or 0 without memory.
int IMVEX_openinstance(IMVEX_INSTANCE** out, const char* signature, GFILE* file);

// A new information block for the frame, filled by parse(info); null when parse fails.
template <typename Parse>
IMVEX_INFO* IMVEX_describe(const char* signature, int frame, Parse&& parse) {
    IMVEX_INFO* info = IMVEX_newinfo(signature);
    if (!info) return nullptr;
    info->frame = frame;
    if (!parse(info)) {
        MEM_libfree(info);
        return nullptr;
    }
    return info;
}

// Equal bytes from row[x] on, at most `most`.
inline int32_t IMVEX_runlength(const uint8_t* row, int32_t x, int32_t width, int32_t most) {
    int32_t run = 1;
    while (x + run < width && run < most && row[x + run] == row[x]) ++run;
    return run;
}

// A row of pixels in the caller's buffer, rows top-down.
inline uint8_t* IMVEX_row(void* pixels, int pitch, int32_t y) {
    return static_cast<uint8_t*>(pixels) + ptrdiff_t(pitch) * y;
}
inline const uint8_t* IMVEX_row(const void* pixels, int pitch, int32_t y) {
    return static_cast<const uint8_t*>(pixels) + ptrdiff_t(pitch) * y;
}
inline void IMVEX_putargb(uint8_t* p, uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = a;
}
inline bool IMVEX_isgrey(const IMVEX_COLOUR& c) { return c.r == c.g && c.g == c.b; }
inline IMVEX_COLOUR IMVEX_pixel(const IMVEX_INFO* info, const uint8_t* row, int32_t x) {
    if (info->bpp == 8) return info->palette[row[x]];
    const uint8_t* p = row + 4 * x;
    return IMVEX_COLOUR{p[0], p[1], p[2], p[3]};
}
// value of `bits` bits scaled to 0..255 (rounded)
inline uint8_t IMVEX_scale(uint32_t value, int bits) {
    if (bits <= 0) return 0;
    uint64_t max = (uint64_t{1} << bits) - 1;
    return uint8_t((value * uint64_t{255} + max / 2) / max);
}
// 0..255 to `bits` bits (rounded)
inline uint32_t IMVEX_quantise(uint8_t value, int bits) {
    if (bits <= 0) return 0;
    uint64_t max = (uint64_t{1} << bits) - 1;
    return uint32_t((value * max + 127) / 255);
}

// Sequential bytes from a g-file through a small buffer; a short file ends the bytes.
struct IMVEX_READER {
    GFILE* file;
    int32_t at, end;
    bool failed;
    uint8_t buffer[4096];
};
void IMVEX_startreader(IMVEX_READER* r, GFILE* file);
inline int IMVEX_byte(IMVEX_READER* r) {
    if (r->at == r->end) {
        r->end = r->failed ? 0 : gread(r->file, r->buffer, int32_t(sizeof r->buffer));
        r->at = 0;
        if (r->end <= 0) {
            r->end = 0;
            r->failed = true;
            return -1;
        }
    }
    return r->buffer[r->at++];
}
bool IMVEX_bytes(IMVEX_READER* r, void* out, int32_t count);

// Sequential bytes to a g-file through a small buffer.
struct IMVEX_WRITER {
    GFILE* file;
    int32_t at;
    bool failed;
    uint8_t buffer[4096];
};
void IMVEX_startwriter(IMVEX_WRITER* w, GFILE* file);
bool IMVEX_flushwriter(IMVEX_WRITER* w);
inline void IMVEX_put(IMVEX_WRITER* w, uint8_t byte) {
    if (w->at == int32_t(sizeof w->buffer)) IMVEX_flushwriter(w);
    w->buffer[w->at++] = byte;
}
void IMVEX_putbytes(IMVEX_WRITER* w, const void* bytes, int32_t count);
