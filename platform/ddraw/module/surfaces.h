#pragma once
// Display surfaces for the older render modules, compiled into each: the display
// modes on offer, a flipping primary surface whose back buffers come out of a
// video-memory budget, locks, flips shown through the window handle's table, the
// vertical blank and surfaces lost on request. The budget is the environment's
// DDRAW_VIDEOMEMORY (bytes, 4 MB when unset).
#include <cstdint>

enum DDRAW_Result : int32_t {
    DDRAW_OK = 0,
    DDRAW_FAILED = 1,
    DDRAW_OUTOFVIDEOMEMORY = 2,
    DDRAW_SURFACELOST = 3,
    DDRAW_BADMODE = 4,
    DDRAW_NOTLOCKED = 5,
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
