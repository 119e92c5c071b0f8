#pragma once
// The render module for scene-capture boards (hwsgl), of the older entry set: the
// render interface over the SGL library, bound by name at run time, with display
// surfaces of its own. Drawing only collects geometry into the library's frame; the
// host's flush renders it and a flip shows it. State lives in one static block,
// POWERVR; there is no common layer.
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/ddraw/module/surfaces.h"
#include "platform/sgl/sgl.h"
#include "tolm/pc/vexhal.h"
#include "tolm/pc/vexhalexports.h"  // the entries (this module defines the older 34)

// Window messages of the display changes, run on the host's window thread.
constexpr uint32_t POWERVR_MSG_CREATE = 1124;
constexpr uint32_t POWERVR_MSG_SETMODE = 1125;
constexpr uint32_t POWERVR_MSG_RELEASE = 1128;
// Waits for the window thread, the hardware or a render give up after this long.
constexpr int32_t POWERVR_WAIT_MS = 30000;
constexpr int32_t POWERVR_STAGINGBYTES = 174764;  // a 256 x 256 16-bit texture and its levels
constexpr int32_t POWERVR_ABOUTVERSION = 104;
// The export row beside the 34 entries that loses the display's surfaces, for tests
// of a host's recovery.
constexpr const char* POWERVR_LOSESURFACESNAME = "_ddraw_losesurfaces@0";

struct POWERVR_Texture {
    int32_t name;    // the library's; 0: the record is free
    int32_t format;  // TEXTURE_FORMAT
    int32_t palettetype;
    int32_t texclass;  // SGL texture type, + 1 mip-mapped
    int32_t sizecode;  // 0..3 for 32..256
    int32_t mipmap;
};

struct POWERVR_Upload {
    int32_t texture;
    const void* texels;
    const uint32_t* palette;
};

struct POWERVR_Module {
    void* library;
    SGL_Entries sgl;
    int32_t version;  // of the library, -1 until read
    bool initialised;
    SGL_CONTEXT context;
    int32_t frameclip[4];  // the rectangle in force when the frame opened
    bool clipchanged;

    bool frameopen;
    bool renderpending;
    bool fliprequested;
    bool locked;

    DDRAW_Display* ddraw;
    DDRAW_Surface* primary;
    DDRAW_Surface* back;
    DDRAW_Surface* selected;  // the page VEXHAL_window chose
    DDRAW_Surface* lockedsurface;
    int32_t device;  // the library's screen device, 0: none
    int32_t width, height, bits;

    VEXHAL_HOST host;
    intptr_t window;
    int32_t windowed;
    bool handlers;  // the three message handlers are installed
    std::atomic<int32_t> windowresult;

    VEXHAL_LOCK lock;
    VEXHAL_MODE* modes;  // one memory page of mode records
    int32_t modecount;
    uint32_t freememory;

    std::vector<void*> pools;  // memory pages of texture records
    uint16_t* staging;
    std::vector<POWERVR_Upload> deferred;

    int32_t flatfans, deferral, shadowflags, shadowwords[4], linewidth;
    void (*endofrender)();
    int32_t debuglevel;  // POWER_DEBUG: debug texts up to this level are told
};
extern POWERVR_Module POWERVR;

// Fatal: reports, restores the display and ends the process.
[[noreturn]] void POWERVR_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
void POWERVR_debug(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));

bool POWERVR_bind();
void POWERVR_unbind();
void* POWERVR_openlibrary(const char* dllname);

void POWERVR_contextdefaults();
void POWERVR_buildmodes();
void POWERVR_freemodes();
void POWERVR_freetextures();
POWERVR_Texture* POWERVR_texture(int32_t id);  // null for an id not in use
void POWERVR_applydeferred();

void POWERVR_yield();
void POWERVR_displaylock(bool enter);
void POWERVR_event(int32_t event, intptr_t value);
// Runs the display change on the host's window thread; answers its result.
int32_t POWERVR_onwindowthread(uint32_t message, uintptr_t wparam, intptr_t lparam);
int32_t POWERVR_createdisplay();
int32_t POWERVR_setmode(int32_t width, int32_t height, int32_t bits, int32_t pages);
void POWERVR_releasedisplay();
void POWERVR_removehandlers();

// The frame: the idle step, opening a frame for a drawing entry, the wait for idle.
void POWERVR_idlestep();
void POWERVR_openframe();
int32_t POWERVR_addresscallback(void* data, SGL_SURFACE* surface);
// Repeats idle steps until nothing is busy; false when the wait gave up.
bool POWERVR_waitidle();
bool POWERVR_rendering();  // a render pending and not yet complete (one poll)

int32_t POWERVR_texelformat(const DDRAW_PixelFormat& format);
