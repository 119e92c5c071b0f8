#pragma once
// The render module for first-generation boards (hwglide2, also built as hwglide2k):
// the render interface over the Glide 2 library, bound by name at run time. One
// texture unit is used. State lives in one static block, GLIDE2.
#include <atomic>
#include <cstdint>

#include "modules/common/module/hal.h"
#include "platform/glide2/glide2.h"
#include "tolm/pc/vexhal.h"
#include "tolm/pc/vexhalexports.h"  // the entries: the whole render interface

constexpr const char* GLIDE2_PREFIX = "VOODOO";
constexpr int32_t GLIDE2_MODECOUNT = 19;
constexpr uint32_t GLIDE2_MODEMESSAGE = 1125;
constexpr int32_t GLIDE2_MODEWAIT_MS = 40000;
constexpr int32_t GLIDE2_TEXTURES = 4096;

// One allocated texture; the host holds its id.
struct GLIDE2_Texture {
    GrTexInfo info;  // Glide 2 codes
    uint32_t start;
    int32_t evenodd;
    GLIDE2_Texture* next;
    int32_t id;
};

struct GLIDE2_Module {
    void* library;
    GLIDE2_Entries gr;
    bool running;  // Glide started
    bool open;     // a window is open
    bool initialised;
    int32_t board;
    int32_t boards;
    GrHwConfiguration hardware;

    bool rush;   // Rush-class: shares the 2D card's memory, no SLI, no pass-through
    bool addon;  // an add-on board beside a 2D card
    bool directdraw;
    bool usedirectdraw;

    int32_t width, height;
    int32_t displaydesc[5];

    std::atomic<bool> pending;
    std::atomic<int32_t> moderesult;
    bool eventmade;
    bool handlerinstalled;

    GLIDE2_Texture* textures;
    GLIDE2_Texture* byid[GLIDE2_TEXTURES];
    uint32_t nextfree;
    int32_t textured;  // -1 undecided, 0 untextured, 1 textured

    int32_t shade;
    int32_t renderbuffer;
    bool trilinear;  // MIPMAP 3: every primitive in two passes
    int32_t fogmode;
    int32_t blend[2];
};
extern GLIDE2_Module GLIDE2;

bool GLIDE2_bind();
void GLIDE2_unbind();
bool GLIDE2_hasbasics();

VEXHAL_ABOUT* GLIDE2_aboutrecord();
const VEXHAL_MODE* GLIDE2_mode(int32_t mode);
int32_t GLIDE2_resolution(int32_t mode);
void GLIDE2_refreshabout();

int32_t GLIDE2_openmode(int32_t mode, int32_t pages, int32_t depthrequest);
void GLIDE2_closemode();

void GLIDE2_colorcombine(int32_t shade, bool textured);
void GLIDE2_localcombine();  // TMU 0 passes its own texel
void GLIDE2_freetextures();
