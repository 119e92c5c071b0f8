#pragma once
// What the video-mode set-up leaves for the match renderer: the render class of the chosen
// module and, in the software mode, the two windows the dirty rectangles work between.
#include <cstdint>

#include "tolm/cmn/createw.h"

// 0 no 3D module, 4 the software render module, 1, 2, 3 and 5 the hardware families.
constexpr int32_t RENDERCLASS_NONE = 0;
constexpr int32_t RENDERCLASS_SOFTWARE = 4;
extern int32_t RenderClass;

struct SoftwareWindows {
    WINDOW* scene;    // memory window of the screen's size: the still background
    WINDOW* display;  // the display page the frame is drawn into (page 2)
};
extern SoftwareWindows SoftwareModeWindows;
