#pragma once
// The size of the current screen, as the layouts over the 3D frame read it.
#include <cstdint>

struct GRAPH_SCREENSIZE {
    int32_t width;
    int32_t height;
};

// The display page's size while a mode is set; before that the size the mode settings
// ask for (640 x 480 when they name none).
GRAPH_SCREENSIZE GRAPH_screensize();
