#pragma once
// What the render-module choice leaves for the rest of the program: the driver class of the
// chosen module (the match renderer calls it its render class) and, in the software mode, the
// two windows the dirty rectangles work between.
#include <atomic>
#include <cstdint>

#include "tolm/cmn/createw.h"

// 0 no 3D module, 1 Voodoo, 2 Voodoo with subtype 1, 3 Voodoo2, 4 the software render
// module, 5 DirectX 6.
constexpr int32_t RENDERCLASS_NONE = 0;
constexpr int32_t RENDERCLASS_SOFTWARE = 4;
// Atomic: the lost-display exit reads it on whichever thread finds the display gone.
extern std::atomic<int32_t> RenderClass;

int32_t VMODE_GetDriverClass();
void VMODE_SetDriverClass(int32_t driverClass);

struct SoftwareWindows {
    WINDOW* scene;    // memory window of the screen's size: the still background
    WINDOW* display;  // the display page the frame is drawn into (page 2)
};
extern SoftwareWindows SoftwareModeWindows;
