#pragma once
// The main palette, nearest-colour searches and the inverse colour table, colour
// values for the current window, colour tables (CLUT) and conversion of shapes and
// texture buffers between pixel types.
#include <cstdint>

#include "tolm/cmn/loadshp.h"

struct GRAPH_DISPLAY;

// ---- Palette (palette, bldtbl, setclut) ------------------------------------------------

// 256 ARGB entries (0xAARRGGBB); every index without a table of its own refers to it.
extern uint32_t PALETTE_main[256];
// 1 for the entries a nearest-colour search may answer (0..253).
extern const uint8_t PALETTE_usable[256];
// 32 x 32 x 32 nearest usable indices, (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); null
// until PALETTE_makeinverse builds it.
extern uint8_t* PALETTE_inverse;
constexpr int32_t PALETTE_INVERSESIZE = 32768;

void PALETTE_update(GRAPH_DISPLAY* display, int32_t first, int32_t count);
void PALETTE_setargb(int32_t first, int32_t count, const uint8_t* rgb);
void PALETTE_setrgb(int32_t first, int32_t count, const uint8_t* vga);
void PALETTE_setconverted(int32_t first, int32_t count, const uint32_t* argb);
void PALETTE_getargb(int32_t first, int32_t count, uint32_t* argb);
void PALETTE_getrgb(int32_t first, int32_t count, uint8_t* rgb);
void getvgapalette();
// Loads a colour table record into the palette.
void setclut(const SHAPE* clut);

// Nearest usable entry of a 256-entry ARGB palette (null: the main palette).
int32_t PALETTE_nearest(const uint32_t* palette, uint32_t argb);
int32_t PALETTE_makeinverse();
int32_t PALETTE_makeinversevga(const uint8_t* vga);
int32_t PALETTE_makeinversergb(const uint8_t* rgb);
void PALETTE_freeinverse();
// The incremental fill behind the three builders: table (32768 cells) and work
// (32768 distances) from a 256-entry ARGB palette.
void PALETTE_buildinverse(uint8_t* table, uint32_t* work, const uint32_t* argb);

// Palette entry converters (count, source, destination). Triples are red, green, blue.
void PALETTE_vgatorgb(int32_t count, const uint8_t* vga, uint8_t* rgb);
void PALETTE_vgatoargb(int32_t count, const uint8_t* vga, uint32_t* argb);
void PALETTE_rgbtovga(int32_t count, const uint8_t* rgb, uint8_t* vga);
void PALETTE_rgbtoargb(int32_t count, const uint8_t* rgb, uint32_t* argb);
void PALETTE_argbtovga(int32_t count, const uint32_t* argb, uint8_t* vga);
void PALETTE_argbtorgb(int32_t count, const uint32_t* argb, uint8_t* rgb);

// ---- Colour values ------------------------------------------------------------------------

uint32_t GRAPH_pixelfromargb(uint32_t argb);
uint32_t GRAPH_argbfrompixel(uint32_t pixel);
uint32_t GRAPH_argbto565(uint32_t argb);
uint32_t GRAPH_argbto1555(uint32_t argb);
uint32_t GRAPH_argbto4444(uint32_t argb);
uint32_t GRAPH_argbtoindex(uint32_t argb);
uint32_t GRAPH_argbtoabgr(uint32_t argb);
uint32_t GRAPH_argbidentity(uint32_t argb);
uint32_t fadeargb(uint32_t argb, int32_t alpha);

// ---- Colour-table readers (shpclut) ------------------------------------------------------
// Each takes a shape (or a colour table record) and a caller buffer of 256 entries and
// answers the table's own data when it has the wanted form, else the buffer.

const uint32_t* getclutptr(const SHAPE* shape, uint32_t* buffer);
const uint16_t* getclut16ptr(const SHAPE* shape, uint16_t* buffer);
const uint32_t* getclut16aptr(const SHAPE* shape, uint32_t* buffer);
// A colour table record's entries as ARGB: its own data for 0x2A, else the buffer.
const uint32_t* CLUT_toargb(const SHAPE* clut, uint32_t* buffer);
// Entries a table stores, at most 256.
int32_t CLUT_count(const SHAPE* clut);

// ---- Conversion (depthconv) -----------------------------------------------------------------

// Converts a run of n pixels.
using SHAPE_ROWCONVERT = void (*)(void* dest, const void* src, int32_t n);

// A new shape of the type (the caller frees it). A packed shape must head a heap block,
// as SHAPE_unpack needs.
SHAPE* SHAPE_converttype(const SHAPE* shape, int32_t type, int32_t usemainpalette, int32_t alphaaware);
SHAPE* SHAPE_converttotype(const SHAPE* shape, int32_t type);
SHAPE* SHAPE_converttodepth(const SHAPE* shape, int32_t depth);
SHAPE_ROWCONVERT SHAPE_rowconverter(const SHAPE* shape, int32_t type, int32_t alphaaware);
int32_t TEXTURE_converttype(int32_t srcformat, int32_t srcpalette, int32_t dstformat, int32_t dstpalette,
                            const void* srctexels, void* dsttexels, const void* srcclut, void* dstclut,
                            int32_t count);
int32_t SHAPE_textureformat(const SHAPE* shape);

// Conversion index of a shape type (0 4-bit, 1 8-bit, 2 1555, 3 565, 4 888, 5 8888,
// 6 4444, 7 the 0x42 layout), -1 for none; of a texture format likewise.
int32_t SHAPE_convertindex(int32_t type);
int32_t TEXTURE_convertindex(int32_t format);
// Bits per texel of a texture format (0 outside 0..12).
int32_t TEXTURE_bits(int32_t format);
// One step of the conversion table: the converter and the type it produces (0: none).
SHAPE_ROWCONVERT SHAPE_convertstep(int32_t from, int32_t to, int32_t alphaaware, int32_t* produced);

// What the index-to-direct steps read: the palette converted to the 16-bit product, and
// the 32-bit palette in use for the 24- and 32-bit products.
extern uint16_t PALETTE_converted16[256];
extern uint32_t PALETTE_converted[256];
extern const uint32_t* PALETTE_inuse;
