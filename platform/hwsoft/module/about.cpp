#include <cstring>

#include "platform/hwsoft/module/hwsoft.h"

namespace {

// Every texture format is drawn as stored; palettes of every type are kept.
const int32_t formatlist[] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1};
const int32_t palettelist[] = {1, 1, 1, 1, 1, 1, 1, -1};
constexpr int32_t FORMATCOUNT = TEXTURE_TEX_565;
constexpr int32_t PALETTECOUNT = 6;
static_assert(sizeof formatlist / sizeof formatlist[0] == FORMATCOUNT + 2);
static_assert(sizeof palettelist / sizeof palettelist[0] == PALETTECOUNT + 2);

// Pages live in main memory, so every mode takes three pages with or without depth.
#define MODE(w, h, bits, format)                                     \
    {                                                                \
        w, h, bits, format, 1, HW_MAXPAGES, HW_MAXPAGES, { 0, 0, 0 } \
    }
const VEXHAL_MODE modes[] = {
    {},
    MODE(640, 480, 16, TEXTURE_RGB_565),
    MODE(800, 600, 16, TEXTURE_RGB_565),
    MODE(1024, 768, 16, TEXTURE_RGB_565),
    MODE(1280, 1024, 16, TEXTURE_RGB_565),
    MODE(1600, 1200, 16, TEXTURE_RGB_565),
    MODE(640, 480, 32, TEXTURE_ARGB_8888),
    MODE(800, 600, 32, TEXTURE_ARGB_8888),
    MODE(1024, 768, 32, TEXTURE_ARGB_8888),
    MODE(1280, 1024, 32, TEXTURE_ARGB_8888),
    MODE(1600, 1200, 32, TEXTURE_ARGB_8888),
};
#undef MODE
constexpr int32_t MODECOUNT = static_cast<int32_t>(sizeof modes / sizeof modes[0]) - 1;

VEXHAL_ABOUT about;

}  // namespace

void hw_resetabout() {
    vexhal_startabout(
        &about,
        {HW_SIGNATURE, VEXHAL_ABOUTSIZE, VEXHAL_SOFTWARE | VEXHAL_WINDOWED | VEXHAL_LINEWIDTH, 1, 1024, 1, 1,
         FORMATCOUNT, formatlist, PALETTECOUNT, palettelist, MODECOUNT, modes, "Software renderer"});
    about.version = VEXHAL_VERSION;
    about.numstages = 1;
    about.textureramsize = HW_TEXTURERAM;
    // No DirectDraw interface is handed out (state 38 is refused), so video output
    // takes its software path whatever this says.
    about.dxversion = 6;
}

VEXHAL_ABOUT* hw_aboutrecord() { return &about; }
const VEXHAL_ABOUT* hw_about() { return &about; }

const VEXHAL_MODE* hw_mode(int32_t number) {
    if (number < 1 || number > MODECOUNT || !modes[number].available) return nullptr;
    return &modes[number];
}

const VEXHAL_ABOUT* VEXHAL_about() { return &about; }

// Always usable, but below any board that is present.
int32_t VEXHAL_is() { return 10; }

// One display: board 0.
int32_t VEXHAL_selectdisplay(int32_t board) { return board == 0 ? 1 : 0; }
