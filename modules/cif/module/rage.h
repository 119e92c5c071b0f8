#pragma once
// The render module for direct-drawing boards (hwcif), of the older entry set: the
// render interface over the ATI3DCIF library, bound by name at run time, drawing into
// display surfaces between the library's render begin and end. Every operation that
// touches surfaces ends the render first and begins it again afterwards. State lives
// in one static block, RAGE.
#include <array>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/cif/cif.h"
#include "platform/ddraw/module/surfaces.h"
#include "tolm/pc/vexhal.h"
#include "tolm/pc/vexhalexports.h"  // the entries (this module defines the older 34)

constexpr uint32_t RAGE_MSG_SETMODE = 1125;
constexpr int32_t RAGE_WAIT_MS = 30000;
constexpr int32_t RAGE_ABOUTVERSION = 104;
constexpr int32_t RAGE_MODECOUNT = 49;   // entry 0 empty
constexpr int32_t RAGE_TEXTURES = 2048;  // between two resets
constexpr int32_t RAGE_MAXEXTRALEVELS = 10;
// A windowed flip whose blit keeps being refused drops the frame after this many tries.
constexpr int32_t RAGE_BLITTRIES = 100;

// Export rows beside the 34 for tests: window blits refused (count, < 0 for ever), the
// pages shown so far, and the size of a texture's level surface (width | height << 16).
constexpr const char* RAGE_REFUSEBLITSNAME = "_ddraw_refuseblits@4";
constexpr const char* RAGE_SHOWNNAME = "_ddraw_shown@0";
constexpr const char* RAGE_LEVELSIZENAME = "_rage_levelsize@8";

struct RAGE_Texture {
    int32_t format;  // TEXTURE_FORMAT
    int32_t palettetype;
    int32_t width, height;
    int32_t logwidth, logheight;  // as the library sees it
    int32_t levels;               // extra mip levels
    std::array<DDRAW_Surface*, RAGE_MAXEXTRALEVELS + 1> surfaces;
    uint32_t handle;   // the library's registration
    uint32_t palette;  // the library's palette
    bool registered;
    std::array<uint8_t, CIF_PALETTEBYTES_WIDE> entries;
};

struct RAGE_Module {
    void* library;
    CIF_Entries cif;
    bool running;  // the library initialised
    CIF_INFO info;
    bool infoknown;
    uint32_t context;  // 0: none
    bool renderbegun;
    // Context states applied again to every new context, in the order set.
    std::vector<std::pair<int32_t, intptr_t>> saved;
    intptr_t lastprimitive;
    CIF_RECT scissor;

    DDRAW_Display* ddraw;
    DDRAW_Surface* primary;
    DDRAW_Surface* back;
    DDRAW_Surface* third;
    DDRAW_Surface* offscreen;  // the drawing surface of a windowed mode
    DDRAW_Surface* depth;
    int32_t page;  // 1 front, 2 back, 3 third
    int32_t width, height, pageformat;
    bool nonlocal;  // the display offers non-local video memory
    bool five6five;
    std::array<VEXHAL_MODE, RAGE_MODECOUNT> modes;

    VEXHAL_HOST host;
    intptr_t window;
    void (*message)(int32_t severity, const char* text);
    int32_t (*setmsghandler)(uint32_t message, void* handler);
    void (*displaylock)(int32_t enter);
    int32_t windowed;
    bool handler;  // the message handler is installed
    std::atomic<int32_t> windowresult;

    std::vector<RAGE_Texture> textures;  // at most RAGE_TEXTURES
    int32_t selected;                    // texture id, 0: none

    int32_t cull;
    uint16_t background;  // 1555
    float depthbias;
    uint32_t colourkey;  // ABGR
    int32_t clamp;
    intptr_t alpha[3];  // context states 10, 11, 12
    int32_t state302;
    int32_t memory301;
};
extern RAGE_Module RAGE;

bool RAGE_bind();  // binds and initialises the library
void RAGE_unbind();
bool RAGE_readinfo();
int32_t RAGE_five6five();  // system.ini's [display] Five6Five

void RAGE_buildmodes();
void RAGE_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The render: ended before touching surfaces, begun again after.
void RAGE_endrender();
void RAGE_beginrender();
// Sets a context state now (when a context exists) and keeps it for new contexts.
bool RAGE_setcontext(int32_t state, intptr_t value);
void RAGE_applyalpha();

int32_t RAGE_onwindowthread(uint32_t message, uintptr_t wparam, intptr_t lparam);
int32_t RAGE_openmode(int32_t mode, int32_t pages, int32_t depth);
void RAGE_releasedisplay();
void RAGE_freetextures();
DDRAW_Surface* RAGE_pagesurface(int32_t page);
bool RAGE_pointat(DDRAW_Surface* surface);  // the context's draw-surface states

RAGE_Texture* RAGE_texture(int32_t id);  // null for an id not in use
