#pragma once
// Bitmap fonts ("FNTF" images: glyph records and one glyph sheet) laid out as textured
// quads and handed to a font driver: the software driver copies glyph texels into the
// current window, the render-module driver draws the quads with the sheet as a dynamic
// texture.
#include <cstddef>
#include <cstdint>

#include "tolm/cmn/loadshp.h"
#include "tolm/pc/vexhal.h"

// The image header; the glyph table (11-byte records, sorted by code) and the sheet (a
// SHAPE of type 0x79 or 0x7A) follow at the offsets it gives.
struct FONTIMAGE {
    char signature[4];  // "FNTF"
    uint32_t size;      // total bytes
    uint16_t version;   // 100
    uint16_t count;     // glyphs
    uint32_t flags;
    int8_t xorigin;
    int8_t origin2;
    int8_t ascent;
    int8_t descent;
    uint32_t glyphs;  // offset of the glyph table
    uint32_t unused;
    uint32_t sheet;  // offset of the glyph sheet
};
static_assert(sizeof(FONTIMAGE) == 32);
static_assert(offsetof(FONTIMAGE, glyphs) == 20 && offsetof(FONTIMAGE, sheet) == 28);

constexpr uint32_t FONT_THREECOLOUR = 1u << 1;
constexpr uint32_t FONT_FOURCOLOUR = 1u << 2;
constexpr int32_t FONT_GLYPHSIZE = 11;

// A glyph record read out of the image.
struct FONT_GLYPH {
    uint16_t code;
    uint8_t width, height;
    uint16_t cellx, celly;
    int8_t advance, xoffset, yoffset;
};

struct FONT_DRIVER;
struct FONT;

// Takes the next character of a string and advances it; 0 ends the string (a font of
// 16-bit characters needs strings that end in a 16-bit zero).
using FONT_READER = uint32_t (*)(const uint8_t** text);

struct FONT_KERN {
    uint16_t first;
    uint16_t second;
    int8_t adjust;
    uint8_t unused[3];
};
static_assert(sizeof(FONT_KERN) == 8);

struct FONT {
    int32_t xorigin, origin2;
    int32_t sheetbits;  // 1 or 4
    int32_t ascent, descent;
    int32_t lineheight, lineheight0;
    int32_t count;
    int32_t sheetrow;  // bytes of a sheet row as stored in the image
    int32_t version;
    const uint8_t* image;
    const uint8_t* glyphs;  // the glyph table inside the image
    const uint8_t* sheet;   // the sheet's pixels, 4 bits a pixel, left pixel high
    int32_t sheetwidth, sheetheight;
    uint8_t* expanded;  // a 1-bit sheet widened to 4 bits (the font owns it)
    uint32_t flags;
    FONT_READER reader;
    int32_t kerncount;
    FONT_KERN* kerning;
    int32_t tabcount;
    int32_t* tabs;
    void* texture;
    const FONT_DRIVER* driver;
    uint8_t changed;
    uint32_t corners[4];  // states 13..16
    uint32_t ramp[4];     // states 8..11
    uint32_t shades[16];
    float slant, xscale, yscale;
    float uoffset, voffset, xoffset, yoffset, z, oow;
    uint32_t attributes;  // bit 0, bit 1 clip, bit 2 kerning
    float clipx0, clipx1, clipy0, clipy1;
};

struct FONT_DRIVER {
    void* (*talloc)(int32_t width, int32_t height);
    int32_t (*tupdate)(void* texture, const uint8_t* sheet, const uint32_t* palette);
    void (*tfree)(void* texture);
    void (*select)(void* texture);
    void (*draw)(int32_t quads, const VEXHAL_VERTEX* vertices, const uint32_t* indices);
    void* (*alloc)(int32_t bytes);
    void (*free)(void* pointer);
};

struct FONTMESH {
    FONT* font;
    int32_t count;  // vertices, 4 a glyph
    VEXHAL_VERTEX* vertices;
    float x, y, z;
    float penx;     // after the last glyph
    float minpenx;  // smallest pen x met at a blank or control character
};

extern const FONT_DRIVER FONT_softdriver;
extern const FONT_DRIVER FONT_hwdriver;
extern const FONT_DRIVER* FONT_driver;
// The built-in default font (null before FONT_init).
extern FONT* FONT_default;

void FONT_setdriver(const FONT_DRIVER* driver);
void FONT_init();
void FONT_shutdown();

// The image bounds itself by its size field; the sized form also by the buffer it lies
// in. Null for a malformed image or when the driver's allocation fails.
FONT* FONT_create(const void* image);
FONT* FONT_createsized(const void* image, size_t bytes);
void FONT_destroy(FONT* font);
int32_t FONT_tupdate(FONT* font);
void FONT_tfree(FONT* font);

void FONT_setstate(FONT* font, int32_t state, int32_t value);
int32_t FONT_getstate(FONT* font, int32_t state);
void FONT_setstatef(FONT* font, int32_t state, float value);
float FONT_getstatef(FONT* font, int32_t state);
// The rectangle quads are cut to while the clip attribute (state 6) is on.
void FONT_setclip(FONT* font, float x0, float y0, float x1, float y1);

void FONT_settabs(FONT* font, int32_t count, const int32_t* table);
void FONT_gettabs(FONT* font, int32_t* count, int32_t** table);
void FONT_setkerning(FONT* font, FONT_KERN* table, int32_t bytes);
void FONT_getkerning(FONT* font, FONT_KERN** table, int32_t* bytes);

// What a well-formed image holds, read by FONT_checkimage.
struct FONT_IMAGEINFO {
    int32_t count;
    uint32_t flags;
    const uint8_t* glyphs;       // the glyph table
    const uint8_t* sheetheader;  // the sheet's SHAPE header; pixels follow it
    int32_t sheetbits;           // 1 or 4
    int32_t sheetrow;            // bytes of a sheet row
    int32_t sheetwidth, sheetheight;
};

// Whether the image lies within its size field and within bytes, and every glyph cell
// within its sheet; fills info when it does.
bool FONT_checkimage(const void* image, size_t bytes, FONT_IMAGEINFO* info);

// Glyph of a character code, or null.
bool FONT_glyph(const FONT* font, uint32_t code, FONT_GLYPH* glyph);
// The 11-byte record of a code in a glyph table sorted by code (its index code - 32
// first, else a bisection search), or null.
const uint8_t* FONT_findglyph(const uint8_t* glyphs, int32_t count, uint32_t code);
FONT_GLYPH FONT_readglyph(const uint8_t* record);
// The shade palette from the ramp colours.
void FONT_makeshades(FONT* font);

void FONT_drawstring(FONT* font, float x, float y, const char* text);
void FONT_printf(FONT* font, float x, float y, const char* format, ...) __attribute__((format(printf, 4, 5)));
FONTMESH* FONT_makemesh(FONT* font, float x, float y, const char* text);
void FONT_movemesh(FONTMESH* mesh, float x, float y, float z);
void FONT_drawmesh(FONTMESH* mesh);
void FONT_freemesh(FONTMESH* mesh);
void FONT_extent(FONT* font, const char* text, float* x, float* y, float* width, float* height);
void FONT_cacheselect();
void FONT_nocacheselect();

// The shared index list: its length now (400 at first).
int32_t FONT_indexcount();

// The character readers.
uint32_t FONT_read8(const uint8_t** text);
uint32_t FONT_read16(const uint8_t** text);
uint32_t FONT_readmapped(const uint8_t** text);

// For each of 16 premultiplied shade colours and each main-palette colour, the palette
// index nearest the shade over that colour (the colour itself under a shade of alpha 0):
// 16 rows of 256.
void FONT_filltable(uint8_t* table, const uint32_t* premultiplied);

// The software driver's operations.
void* FONT_swtalloc(int32_t width, int32_t height);
int32_t FONT_swtupdate(void* texture, const uint8_t* sheet, const uint32_t* palette);
void FONT_swtfree(void* texture);
void FONT_swselect(void* texture);
void FONT_drawtext(int32_t quads, const VEXHAL_VERTEX* vertices, const uint32_t* indices);
void* FONT_swalloc(int32_t bytes);
void FONT_swfree(void* pointer);

// The render-module driver's operations.
void* FONT_hwtalloc(int32_t width, int32_t height);
int32_t FONT_hwtupdate(void* texture, const uint8_t* sheet, const uint32_t* palette);
void FONT_hwtfree(void* texture);
void FONT_hwselect(void* texture);
void FONT_hwdraw(int32_t quads, const VEXHAL_VERTEX* vertices, const uint32_t* indices);
void* FONT_hwalloc(int32_t bytes);
void FONT_hwfree(void* pointer);

// The built-in 4-bit image of the default font, and its size.
const uint8_t* FONT_defaultimage(size_t* bytes);
