#pragma once
// Text drawn glyph by glyph into the current window from one global text state (a font
// image, the pen, the colours and a glyph copier chosen by sheet and window depth), and
// the rectangle fills and box outlines of the screens.
#include <cstdint>

#include "tolm/patch2/cmn/font.h"

// Copies the glyph cell (cellx, celly, width, height) of a sheet whose rows are sheetrow
// bytes to (x, y) of the current window, clipped to its clip rectangle.
using TEXT_COPIER = void (*)(int32_t x, int32_t y, const uint8_t* sheet, int32_t cellx, int32_t celly,
                             int32_t width, int32_t height, int32_t sheetrow);
// Called before each glyph of TEXT_draw with its adjustments (both 0 on entry), the
// string and the character's index in it.
using TEXT_OFFSETHOOK = void (*)(int32_t* dx, int32_t* dy, const char* string, int32_t index);

void TEXT_init();
void TEXT_shutdown();

// The image is checked as FONT_create checks it, within its own size field; one that
// fails leaves no font current, and nothing is drawn until a good one is set.
void TEXT_setfont(const void* image);
void TEXT_setantialias(int32_t on);
int32_t TEXT_getantialias();
int32_t TEXT_lineheight();
void TEXT_setpos(int32_t x, int32_t y);
void TEXT_getpos(int32_t* x, int32_t* y);

// ARGB foreground and background: a ramp of 16 shades.
void TEXT_setcolours(uint32_t foreground, uint32_t background);
// Pixel values of the current window: 16 steps from background to foreground.
void TEXT_setcolours16(uint32_t foreground, uint32_t background);
// ARGB: eight steps from 0 to the first colour, eight from the first to the second.
void TEXT_setramps(uint32_t first, uint32_t second);
// 16 shade values, index = the 4-bit glyph shade.
void TEXT_setshades(const uint32_t* shades);

// Pair adjustments of the current font (8-byte records; bytes / 8 of them). The table
// stays the caller's; TEXT_setfont drops it.
void TEXT_setkerning(const FONT_KERN* table, int32_t bytes);
// Tab stops in window x; the table stays the caller's.
void TEXT_settabs(int32_t count, const int32_t* table);
void TEXT_setoffsethook(TEXT_OFFSETHOOK hook);

void TEXT_draw(const char* string);
void TEXT_drawat(const char* string, int32_t x, int32_t y);
// The box of what the first n characters (at most 256) would draw from a pen at (0, 0),
// always holding that point; the width is at least the final pen x. Any out pointer may
// be null.
void TEXT_extentn(const char* string, int32_t n, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
void TEXT_extent(const char* string, int32_t* x, int32_t* y, int32_t* width, int32_t* height);

// The 11-byte glyph record of a character in the current font, or null.
const uint8_t* TEXT_findglyph(uint32_t character);
int32_t TEXT_kerning(uint32_t first, uint32_t second);

// The glyph copiers: 1-bit sheets (the foreground value into each set pixel, one pixel
// to the right of x), 4-bit sheets anti-aliased (shade colours blended), and 4-bit
// sheets plain (shade values written).
void fortext1(int32_t x, int32_t y, const uint8_t* sheet, int32_t cellx, int32_t celly, int32_t width,
              int32_t height, int32_t sheetrow);
void fortext4a(int32_t x, int32_t y, const uint8_t* sheet, int32_t cellx, int32_t celly, int32_t width,
               int32_t height, int32_t sheetrow);
void fortext4(int32_t x, int32_t y, const uint8_t* sheet, int32_t cellx, int32_t celly, int32_t width,
              int32_t height, int32_t sheetrow);

// Fills (x, y, width, height) of the current window, clipped to its clip rectangle,
// with a pixel value of the window's depth (4, 8, 15, 16, 24 or 32 bits; 24 bits take
// the value's low three bytes). A page that is not locked for pixel access and a
// 1-bit window are left as they are.
void GRAPH_fillrect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
// A one-pixel outline between two corners given in any order.
void GRAPH_drawbox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
// A fill blended over the window by the colour's alpha (premultiplied ARGB).
void GRAPH_fillrectargb(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb);
