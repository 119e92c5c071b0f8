#pragma once
// The render module for Glide 3 boards (hwglide3): the render interface over the
// Glide 3 library, bound by name at run time. State lives in one static block, GLIDE3.
#include <atomic>
#include <cstdint>

#include "modules/common/module/hal.h"
#include "platform/glide3/glide3.h"
#include "tolm/pc/vexhal.h"
#include "tolm/pc/vexhalexports.h"  // the entries: the whole render interface

constexpr const char* GLIDE3_PREFIX = "VOODOO2";
constexpr int32_t GLIDE3_MODECOUNT = 19;
constexpr int32_t GLIDE3_BOARDS = 16;
constexpr uint32_t GLIDE3_MODEMESSAGE = 1125;
constexpr int32_t GLIDE3_MODEWAIT_MS = 30000;
constexpr int32_t GLIDE3_TEXTURES = 4096;  // live textures at once

enum class GlideRun : int32_t { stopped = 0, byinit = 1, bymode = 2 };

// One allocated texture; the host holds its id.
struct GLIDE3_Texture {
    int32_t tmu;
    GLIDE3_Texture* next;
    GrTexInfo info;
    uint32_t start;
    int32_t evenodd;
    uint32_t* palette;  // private 256-entry copy, or null
    int32_t id;
};

struct GLIDE3_Module {
    void* library;
    GLIDE3_Entries gr;
    GlideRun running;
    GrContext contexts[GLIDE3_BOARDS];
    int32_t board;
    int32_t boards;  // from the start by VEXHAL_init; 0 until then
    bool initialised;

    // From the hardware.
    bool uma;
    bool oldglide;
    int32_t tmus;
    int32_t palettetype;
    bool mirror;
    char hardware[80];

    int32_t width, height;  // of the open mode
    int32_t fogentries;
    int32_t frames;
    bool directdraw;  // the add-on boards' display object (a flag on this platform)
    bool usedirectdraw;

    // Window-thread handshake for the mode change.
    std::atomic<bool> pending;
    std::atomic<int32_t> moderesult;
    bool eventmade;
    bool handlerinstalled;  // the host's window thread has our mode-change handler

    int32_t displaydesc[5];  // state 29

    // Textures.
    GLIDE3_Texture* textures;  // newest first
    GLIDE3_Texture* byid[GLIDE3_TEXTURES];
    uint32_t nextfree[2];
    int32_t textured;  // -1 undecided, 0 untextured, 1 textured
    bool lastontmu1;

    // Render states (the drawing side).
    int32_t shade;
    int32_t renderbuffer;
    bool unitcombinepending;
    int32_t unitcombine;
};
extern GLIDE3_Module GLIDE3;

// Binding (bind.cpp).
bool GLIDE3_bind();
void GLIDE3_unbind();
void GLIDE3_errorcallback(const char* text, int32_t fatal);
// True when the entries needed before the first Glide call are there.
bool GLIDE3_hasbasics();

// Identification (about.cpp).
VEXHAL_ABOUT* GLIDE3_aboutrecord();
const VEXHAL_MODE* GLIDE3_mode(int32_t mode);  // null outside 1..19
int32_t GLIDE3_resolution(int32_t mode);
void GLIDE3_refreshabout();
int32_t GLIDE3_maxbuffers(int32_t mode, int32_t auxbuffers);

// Display (display.cpp).
int32_t GLIDE3_openmode(int32_t mode, int32_t pages, int32_t depthrequest);
void GLIDE3_closemode();
int32_t GLIDE3_modecallback(void* display, void* window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                            intptr_t* result);

// Textures (textures.cpp).
int32_t GLIDE3_colorcombine(int32_t shade, bool textured);
void GLIDE3_freetextures();
void GLIDE3_applyunitcombine(int32_t value);

// Render states (states.cpp).
float GLIDE3_halfwidth();  // of lines, from LINEWIDTH
