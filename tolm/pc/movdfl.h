#pragma once
// 2D drawing into the current window: clipped shape blits (copy, blend, alpha with a
// fade, colour key), lines and blended pixels in software; in a page that is not locked
// for pixel access the same calls go through the render module (shapes as 64 x 64
// textured tiles, primitives as quads and lines).
#include <cstdint>

#include "tolm/cmn/createw.h"
#include "tolm/cmn/loadshp.h"

// A row routine: n pixels from source to destination.
using GRAPH_ROWROUTINE = void (*)(void* dest, const void* src, int32_t n);

// Draw mode: row routines for 8, 15, 16, 24 and 32-bit windows; an override used at
// every depth with unconverted source; how the source is converted (1 index pixels
// take the main palette, 2 plain conversion written straight into the window, other
// values alpha-aware); the type the source is converted to (0: the window's type).
struct GRAPH_BLITMODE {
    GRAPH_ROWROUTINE rows[5];
    GRAPH_ROWROUTINE override;
    int32_t conversion;
    int32_t target;
};

// The modes: five copy variants (integer, x87 double, x87 integer, MMX, SSE), blend,
// alpha (global fade) and key.
extern const GRAPH_BLITMODE GRAPH_copymodes[5];
extern const GRAPH_BLITMODE GRAPH_blendmode;
extern const GRAPH_BLITMODE GRAPH_alphamode;
extern const GRAPH_BLITMODE GRAPH_keymode;

// ---- Clip ---------------------------------------------------------------------------------
void GRAPH_setclip(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void GRAPH_resetclip();
void WINDOW_setclip(WINDOW* window, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// ---- Shapes ---------------------------------------------------------------------------------
void movdfl(const SHAPE* shape, int32_t x, int32_t y, const GRAPH_BLITMODE* mode);

void SHAPE_draw(const SHAPE* shape, int32_t x, int32_t y);
void SHAPE_drawat(const SHAPE* shape);
void SHAPE_drawcentred(const SHAPE* shape, int32_t x, int32_t y);
void SHAPE_drawxy(const SHAPE* shape, int32_t x, int32_t y);
void SHAPE_drawblend(const SHAPE* shape, int32_t x, int32_t y);
void SHAPE_drawblendat(const SHAPE* shape);
void SHAPE_drawblendcentred(const SHAPE* shape, int32_t x, int32_t y);
void SHAPE_drawalpha(const SHAPE* shape, int32_t x, int32_t y, int32_t fade);
void SHAPE_drawalphaat(const SHAPE* shape, int32_t fade);
void SHAPE_drawalphacentred(const SHAPE* shape, int32_t x, int32_t y, int32_t fade);
void SHAPE_drawkey(const SHAPE* shape, int32_t x, int32_t y);
void SHAPE_drawkeyat(const SHAPE* shape);
void SHAPE_drawkeycentred(const SHAPE* shape, int32_t x, int32_t y);
void SHAPE_drawkeyxy(const SHAPE* shape, int32_t x, int32_t y);

// The copy variant SHAPE_draw chose (-1 before its first call).
int32_t SHAPE_copyvariant();

// Signed 12-bit x and y of a shape's position word.
int32_t SHAPE_positionx(const SHAPE* shape);
int32_t SHAPE_positiony(const SHAPE* shape);

// ---- Tiled textures ---------------------------------------------------------------------
// Two module textures used in turn, and the shape tiles are converted into.
struct TEXTURE_CHOP {
    int32_t handles[2];
    SHAPE* shape;
    int32_t next;  // the handle the next tile goes into
};
TEXTURE_CHOP* TEXTURE_createchop(int32_t width, int32_t height, int32_t format, uint32_t flags);
void TEXTURE_freechop(TEXTURE_CHOP* chop);
int32_t TEXTURE_drawchop(TEXTURE_CHOP* chop, const SHAPE* shape, int32_t x, int32_t y, int32_t width,
                         int32_t height);
// The tiled texture of the display-window path (null until first needed).
TEXTURE_CHOP* GRAPH_chop();
// Lets go of it (its module textures go with the module's own reset).
void GRAPH_dropchop();

// ---- Primitives ---------------------------------------------------------------------------
void GRAPH_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
void GRAPH_plotargb(int32_t x, int32_t y, uint32_t argb);
void GRAPH_plotargbx(int32_t x, int32_t y, uint32_t argb);
int32_t GRAPH_clipline(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1);

void GRAPH_drawrectf(float x, float y, float width, float height, uint32_t colour);
void GRAPH_drawboxf(float x0, float y0, float x1, float y1, uint32_t colour);
void GRAPH_drawpointf(float x, float y, uint32_t colour);
void GRAPH_drawlinef(float x0, float y0, float x1, float y1, uint32_t colour);

// True while the current window is a page drawn through the module (selected, not locked).
bool GRAPH_isdisplaywindow();

// ---- Pixel helpers --------------------------------------------------------------------------
// Blend a premultiplied ARGB colour into one pixel; each answers the next pixel.
uint16_t* GRAPH_blend565(uint16_t* dest, uint32_t argb);
uint16_t* GRAPH_blend1555(uint16_t* dest, uint32_t argb);
// The colour as a 565 value with its alpha in the top byte.
uint16_t* GRAPH_blend565a(uint16_t* dest, uint32_t value);
void GRAPH_emms();
void GRAPH_femms();
