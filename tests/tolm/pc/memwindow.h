#pragma once
// Memory windows for drawing tests: made current, filled, destroyed with the holder.
#include <vector>

#include "tolm/cmn/createw.h"
#include "tolm/pc/pixel.h"

class MemoryWindows {
  public:
    ~MemoryWindows() {
        WINDOW_unset();
        for (WINDOW* w : windows) WINDOW_destroy(w);
    }
    // A window of one pixel value, made current.
    WINDOW* make(int w, int h, int depth, uint32_t fill = 0) {
        WINDOW* win = WINDOW_create(w, h, depth, 0, 1);
        windows.push_back(win);
        WINDOW_set(win);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) GRAPH_putpixel(x, y, fill);
        return win;
    }

  private:
    std::vector<WINDOW*> windows;
};
