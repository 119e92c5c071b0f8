#pragma once
// The software render module: the render interface over pages in memory, drawn by
// the software rasterizer and shown through the window layer. One source built twice,
// as hwsoft.so and hwdx6.so. State lives in one static block, HW.
#include <cstdint>
#include <vector>

#include "platform/raster/raster.h"
#include "platform/window/window.h"
#include "tolm/pc/vexhal.h"

constexpr int HW_UNITS = 2;  // texture units whose states are kept
constexpr int HW_IDS = 716;  // state ids 0..715 (only the kept ranges answer)
constexpr int HW_MAXPAGES = 3;
constexpr int32_t HW_TEXTURERAM = 16 * 1024 * 1024;
constexpr uint32_t HW_SIGNATURE = 0x54464F53;  // 'S','O','F','T'

struct HwTexture {
    int32_t handle;
    RasterTexture* texture;
    int32_t bytes;    // charged against texture memory
    bool ownpalette;  // else it draws with the shared palette
};

struct HwModule {
    intptr_t states[HW_UNITS][HW_IDS];
    VEXHAL_HOST host;
    bool hosted;
    bool initialised;

    // Display mode and pages. Page 0 of `order` is the visible one.
    int32_t mode;  // 0: none
    int32_t pagecount;
    std::vector<uint8_t> pages[HW_MAXPAGES];
    int32_t order[HW_MAXPAGES];
    std::vector<uint32_t> depth;  // one buffer for all pages, made when first wanted
    int32_t flips;
    bool frontdirty;  // the visible page changed since it was last shown
    int32_t locks;    // page locks held

    // Where pages are shown: the window the host gave and its page routines.
    WindowHandle window;
    const WindowPageOps* pageops;
    uint32_t submitted;  // images handed to the window

    // Textures.
    std::vector<HwTexture> textures;  // in handle order
    int32_t nexthandle;
    int32_t textureused;
    const RasterTexture* selected;     // the texture of state 1, or null
    const RasterTexture* lasttexture;  // last texture selected, for the fixed combines 1 and 2
    bool decal;

    RasterState raster;
    bool rasterdirty;
};

extern HwModule HW;

// States (states.cpp).
void hw_defaultstates();
void hw_renderdefaults();
intptr_t hw_state(int32_t id);
// Records an accepted state and tells the host's state-change callback.
void hw_accept(int32_t state, intptr_t value);
int32_t hw_setstate(int32_t state, intptr_t value);
intptr_t hw_getstate(int32_t state);
// The rasterizer's state for the states in force and the clip rectangle.
const RasterState& hw_rasterstate();
void hw_setclip(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The about record (about.cpp).
const VEXHAL_ABOUT* hw_about();
VEXHAL_ABOUT* hw_aboutrecord();
const VEXHAL_MODE* hw_mode(int32_t number);  // null unless an available mode
void hw_resetabout();

// Textures (textures.cpp).
int32_t hw_settexture(int32_t value);
int32_t hw_treset();

// Pages (pages.cpp).
bool hw_target(RasterTarget* target);  // the selected page; false without a mode
void hw_touched();                     // drawing changed the selected page
void hw_showfront();                   // shows the visible page when it changed
void hw_hostlock(int32_t enter);
// Spreads the top half of the selected page over the whole page: row y to row 2y, and
// row 2y + 1 blank (mode 1), a copy of row 2y (2) or the average of rows 2y and 2y + 2 (3).
void hw_linedouble(int32_t mode);
void hw_yield();

// Entries, gathered into the export table (exports.cpp).
#include "tolm/pc/vexhalexports.h"
