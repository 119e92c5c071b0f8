#pragma once
// Imvex: image import and export through a table of format modules. Records, instances
// and information blocks come from MEM_liballoc; the caller frees them with MEM_libfree.
// Pixels are delivered top-down as 8-bit palette indices or 32-bit ARGB words (bytes
// blue, green, red, alpha in memory).
#include <cstddef>
#include <cstdint>

#include "imvex/gfile.h"

constexpr int32_t IMVEX_VERSION = 230;
constexpr uint32_t IMVEX_RECOGNISES = 0x8000;  // takes part in content-based selection

struct IMVEX_ABOUT {
    char signature[4];
    int32_t size;     // 220
    int32_t version;  // IMVEX_VERSION
    uint32_t flags;
    int32_t word0;
    int32_t defaultquality;  // 100; 70 for JPEG
    char type[2][4];
    char extensions[8][8];  // with the dot
    char credit[32];
    char versiontext[8];
    char shortname[8];
    char name[16];
    char longname[32];
    uint8_t reserved[28];
};
static_assert(sizeof(IMVEX_ABOUT) == 220);
static_assert(offsetof(IMVEX_ABOUT, extensions) == 32);
static_assert(offsetof(IMVEX_ABOUT, shortname) == 136);

struct IMVEX_COLOUR {
    uint8_t b, g, r, a;
};

struct IMVEX_INFO {
    char signature[4];
    int32_t size;  // 10384
    int32_t version;
    int32_t frame;
    int32_t width;
    int32_t height;
    int32_t bpp;         // as delivered: 8 indices, 32 ARGB
    int32_t depth;       // the file's own (15 for 5-5-5 data)
    int32_t firstindex;  // first colour-map index (Targa)
    int32_t colours;
    IMVEX_COLOUR palette[256];
    int32_t subtype;
    int32_t packed;
    int32_t quality;
    int32_t filesize;
    int32_t alphabits, redbits, greenbits, bluebits;
    int32_t reserved0[2];
    int32_t xorigin, yorigin;
    int32_t reserved1;
    char text[9264];
    float dpi;
};
static_assert(sizeof(IMVEX_INFO) == 10384);
static_assert(offsetof(IMVEX_INFO, palette) == 40);
static_assert(offsetof(IMVEX_INFO, subtype) == 1064);
static_assert(offsetof(IMVEX_INFO, xorigin) == 1104);
static_assert(offsetof(IMVEX_INFO, dpi) == 10380);

struct IMVEX_INSTANCE {
    char signature[4];
    int32_t size;
    int32_t frames;
    GFILE* file;
    void* handle;  // the format's own: libtiff handle, DCX page table ...
};

struct IMVEX_FORMAT {
    IMVEX_ABOUT* (*about)();
    int (*recognise)(GFILE* file);
    int (*open)(IMVEX_INSTANCE** out, GFILE* file, const char* name);
    IMVEX_INFO* (*info)(IMVEX_INSTANCE* instance, int frame);
    int (*read)(IMVEX_INSTANCE* instance, IMVEX_INFO* info, void* pixels, int pitch);
    int (*close)(IMVEX_INSTANCE* instance);
    int (*writeopen)(IMVEX_INSTANCE** out, GFILE* file, const char* name, int pages);
    int (*write)(IMVEX_INSTANCE* instance, const IMVEX_INFO* info, const void* pixels, int pitch);
    int (*writeclose)(IMVEX_INSTANCE* instance);
};

enum : int { IMVEX_NIL, IMVEX_BMP, IMVEX_JPEG, IMVEX_TGA, IMVEX_PCX, IMVEX_TIFF };

// Ends with an all-null entry.
extern const IMVEX_FORMAT IMVEX_formats[];

int IMVEX_formatcount();
void IMVEX_setformat(int index);
int IMVEX_currentformat();
int IMVEX_open(IMVEX_INSTANCE** out, GFILE* file, const char* name);
IMVEX_INFO* IMVEX_info(IMVEX_INSTANCE* instance, int frame);
int IMVEX_read(IMVEX_INSTANCE* instance, IMVEX_INFO* info, void* pixels, int pitch);
int IMVEX_close(IMVEX_INSTANCE* instance);
// outname, when given, holds GFILE_NAMELEN bytes.
GFILE* IMVEX_findformat(const char* name, char* outname);
int IMVEX_matchformat(const char* name, GFILE* file);
int IMVEX_stricmp(const char* a, const char* b);
