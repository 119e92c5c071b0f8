#pragma once
// Display surfaces for the older render modules, compiled into each: the display
// modes it lists (four sizes in 16 and 32 bits) and the wider set it sets (the common
// sizes from 320 x 200 to 1600 x 1200, in 8, 16, 24 or 32 bits), a flipping primary surface whose back
// buffers come out of a video-memory budget, locks, flips shown through the window handle's table, the
// vertical blank and surfaces lost on request. The budget is the environment's
// DDRAW_VIDEOMEMORY (bytes, 4 MB when unset). Off-screen, texture and depth surfaces
// come out of local video memory, or out of non-local memory when the environment's
// DDRAW_NONLOCALMEMORY offers some (bytes, none when unset).
#include <cstdint>

enum DDRAW_Result : int32_t {
    DDRAW_OK = 0,
    DDRAW_FAILED = 1,
    DDRAW_OUTOFVIDEOMEMORY = 2,
    DDRAW_SURFACELOST = 3,
    DDRAW_BADMODE = 4,
    DDRAW_NOTLOCKED = 5,
    DDRAW_WASSTILLDRAWING = 6,
};

// Where a surface of its own is placed.
enum DDRAW_Memory : int32_t {
    DDRAW_ANYMEMORY = 0,  // local, else non-local
    DDRAW_LOCALMEMORY = 1,
    DDRAW_NONLOCALMEMORY = 2,
};

struct DDRAW_PixelFormat {
    int32_t bits;
    uint32_t red, green, blue;  // masks
};

struct DDRAW_ModeDesc {
    int32_t width, height;
    DDRAW_PixelFormat format;
};

struct DDRAW_LockDesc {
    void* pixels;
    int32_t pitch;
    int32_t width, height;
    DDRAW_PixelFormat format;
};

struct DDRAW_Display;
struct DDRAW_Surface;

DDRAW_Display* ddraw_create();
// Lets go of the display with its surfaces; the desktop's mode comes back.
void ddraw_release(DDRAW_Display* display);
// Calls back with each mode until the callback answers false.
void ddraw_enummodes(DDRAW_Display* display, bool (*callback)(const DDRAW_ModeDesc& mode, void* data),
                     void* data);
int32_t ddraw_freememory(const DDRAW_Display* display, uint32_t* bytes);
// The window whose handle's table shows flipped pages (its handle, or 0).
int32_t ddraw_setcooperation(DDRAW_Display* display, intptr_t window, bool exclusive);
int32_t ddraw_setmode(DDRAW_Display* display, int32_t width, int32_t height, int32_t bits);
// The same with the pages' own masks (16 bits: 565 or 555).
int32_t ddraw_setmodeformat(DDRAW_Display* display, int32_t width, int32_t height,
                            const DDRAW_PixelFormat& format);
// The flipping primary surface with its back buffers (0: a single page).
int32_t ddraw_createprimary(DDRAW_Display* display, int32_t backbuffers, DDRAW_Surface** primary);
DDRAW_Surface* ddraw_backbuffer(DDRAW_Surface* primary);  // the primary itself without one
void ddraw_releasesurfaces(DDRAW_Display* display);
int32_t ddraw_pixelformat(const DDRAW_Surface* surface, DDRAW_PixelFormat* format);
int32_t ddraw_lock(DDRAW_Surface* surface, DDRAW_LockDesc* desc);
int32_t ddraw_unlock(DDRAW_Surface* surface, void* pixels);
int32_t ddraw_restore(DDRAW_Surface* surface);
// Shows the next back buffer and makes the shown page the last back buffer.
int32_t ddraw_flip(DDRAW_Surface* primary);
int32_t ddraw_waitvblank(DDRAW_Display* display);
// Every surface of the display is lost until it is restored, as when another program
// takes the screen.
void ddraw_losesurfaces(DDRAW_Display* display);

// Whether non-local video memory is offered.
bool ddraw_nonlocal(const DDRAW_Display* display);
// A surface of its own: off-screen page, texture level or depth buffer (masks 0). Rows
// are at least 8 pixels apart. DDRAW_OUTOFVIDEOMEMORY when the memory asked for is
// used up (or not offered).
int32_t ddraw_createsurface(DDRAW_Display* display, int32_t width, int32_t height,
                            const DDRAW_PixelFormat& format, int32_t memory, DDRAW_Surface** surface);
void ddraw_releasesurface(DDRAW_Surface* surface);  // surfaces of its own only; null accepted
// Fills the whole surface with a pixel value (a colour in its format, or a depth key).
int32_t ddraw_fill(DDRAW_Surface* surface, uint32_t value);
// Copies a surface to the window's client area (a windowed page shown). Refused with
// DDRAW_SURFACELOST while refusals injected with ddraw_refuseblits last.
int32_t ddraw_blittowindow(DDRAW_Surface* source);
void ddraw_refuseblits(DDRAW_Display* display, int32_t count);  // count < 0: for ever
int32_t ddraw_flipstatus(DDRAW_Surface* primary);               // DDRAW_OK: no flip still drawing
// The pages shown through the window so far, by flips and window blits.
int32_t ddraw_shown(const DDRAW_Display* display);
