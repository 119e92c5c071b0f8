#pragma once
// Windows: the current drawing target, either a memory window (pixels in a heap block
// behind the record) or a page of the render module locked for pixel access.
#include <cstdint>

#include "tolm/cmn/loadshp.h"

constexpr uint32_t WINDOW_MAGIC = 0x57494E44;      // "WIND"
constexpr uint32_t WINDOW_DEADMAGIC = 0x57494E6B;  // "WINk": destroyed
constexpr int32_t WINDOW_MAXWIDTH = 16384;
constexpr int32_t WINDOW_MAXHEIGHT = 8192;

// The window state; callers copy it whole and assume nothing of its size.
struct WINDOW {
    uint32_t magic;
    int32_t width;
    int32_t height;
    uint8_t type;                            // shape-type code
    uint8_t bits;                            // bits per pixel
    uint8_t storagebits;                     // 16 for 15
    int8_t shift;                            // floor(log2(storage bits)) - 3
    uint8_t vexhalid;                        // 0 memory, 1 visible page, 2 back page, 255 drawn as memory
    int32_t clipx0, clipy0, clipx1, clipy1;  // x1, y1 exclusive
    int32_t pitch;
    SHAPE* shape;  // the embedded header of a memory window, else null
    void* pixels;  // null while a page is not locked
};

// What WINDOW_savestate keeps: the current state and the visible-page record.
struct WINDOW_SAVE {
    WINDOW current;
    WINDOW visible;
};

// Bytes ahead of a memory window's pixels: the record, then its shape header right
// before the pixels (as in any shape).
constexpr int32_t WINDOW_HEADERSIZE =
    static_cast<int32_t>((sizeof(WINDOW) + sizeof(SHAPE) + 15) & ~size_t{15});

WINDOW* WINDOW_create(int32_t width, int32_t height, int32_t depth, uint32_t flags, int report);
WINDOW* WINDOW_createdefault(int32_t width, int32_t height, int32_t depth, uint32_t flags);
WINDOW* WINDOW_createquiet(int32_t width, int32_t height, int32_t depth, uint32_t flags);
void WINDOW_destroy(WINDOW* window);
// A window drawing straight into an existing shape's pixels; it owns no pixels of its
// own (free it with WINDOW_destroy; the shape stays).
WINDOW* WINDOW_fromshape(SHAPE* shape, uint32_t flags);

int32_t WINDOW_set(const WINDOW* window);
int32_t WINDOW_unset();
int32_t WINDOW_display();
int32_t WINDOW_hidden();
WINDOW* WINDOW_displayrecord();
WINDOW* WINDOW_hiddenrecord();
// The current window state.
const WINDOW* WINDOW_current();
int32_t WINDOW_vexhalid();

// Readies the visible-page and back-page records for a new display mode (the lock
// fills in the rest).
void WINDOW_initpages();
// Forgets the current window, keeping the visible page's type and depth bytes.
void WINDOW_clearcurrent();
// The visible page's state as the current window, numbered page, selected in the
// render module but not locked (no pixels, no pitch).
void WINDOW_selectpage(int32_t page);

int32_t WINDOW_lockdisplay(WINDOW* window);
void WINDOW_unlock();
void WINDOW_savestate(WINDOW_SAVE* save);
void WINDOW_restorestate(const WINDOW_SAVE* save);
int32_t WINDOW_refresh();
void WINDOW_flip();
void WINDOW_flush();

uint8_t* GRAPH_pixeladdress(int32_t x, int32_t y);
// Fills the current clip rectangle with a pixel value (GRAPH_fillrect).
void GRAPH_clearclip(uint32_t colour);
intptr_t GRAPH_pixeloffset(int32_t x, int32_t y);

// Pixel shift of a storage depth: floor(log2(bits)) - 3.
int8_t WINDOW_shift(int32_t storagebits);
// Shape type of a render-module pixel format (TEXTURE_FORMAT); 0 for none.
int32_t SHAPE_typeforformat(int32_t format);
