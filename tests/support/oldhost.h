#pragma once
// A host of the older render interface: it loads a module by path and binds the 34
// names of the older set from the module's table, refusing a module that lacks one,
// and connects the program's own main window and host services the way the display
// start does.
#include <cstdint>

#include "tolm/pc/vexhal.h"

namespace oldhost {

// The entries in the order of VEXHAL_OLDNAMES.
struct Procs {
    const VEXHAL_ABOUT* (*about)();
    int32_t (*is)();
    int32_t (*init)();
    int32_t (*restore)();
    int32_t (*selectdisplay)(int32_t board);
    int32_t (*setvideomode)(int32_t mode, int32_t pages, int32_t depthrequest);
    int32_t (*talloc)(int32_t width, int32_t height, int32_t format, int32_t palettetype, uint32_t flags);
    int32_t (*tupdate)(int32_t handle, const void* texels, const uint32_t* palette);
    int32_t (*treset)();
    int32_t (*window)(int32_t page);
    int32_t (*clearwindow)();
    int32_t (*flushwindow)();
    int32_t (*pageflip)();
    int32_t (*sync)(int32_t what);
    int32_t (*clip)(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    int32_t (*setstate)(int32_t state, intptr_t value);
    int32_t (*settexture)(int32_t handle);
    VEXHAL_LOCK* (*lockwindow)();
    int32_t (*unlockwindow)(VEXHAL_LOCK* lock);
    int32_t (*readrect)(int32_t x, int32_t y, int32_t width, int32_t height, void* dest);
    int32_t (*writerect)(int32_t x, int32_t y, int32_t width, int32_t height, const void* src);
    int32_t (*drawquad)(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c, VEXHAL_VERTEXP d);
    int32_t (*drawquadmesh)(int32_t count, const void* vertices, const uint32_t* indices);
    int32_t (*drawtri)(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c);
    int32_t (*drawtrimesh)(int32_t count, const void* vertices, const uint32_t* indices);
    int32_t (*drawline)(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b);
    int32_t (*drawlinemesh)(int32_t count, const void* vertices, const uint32_t* indices);
    int32_t (*drawpoint)(VEXHAL_VERTEXP a);
    int32_t (*drawpointmesh)(int32_t count, const void* vertices, const uint32_t* indices);
    int32_t (*idle)();
    int32_t (*drawpointstrip)(int32_t count, const void* vertices);
    int32_t (*drawtristrip)(int32_t count, const void* vertices);
    int32_t (*drawtrifan)(int32_t count, const void* vertices);
    int32_t (*drawlinestrip)(int32_t count, const void* vertices);
};
static_assert(sizeof(Procs) == VEXHAL_OLDCOUNT * sizeof(void*));

extern Procs procs;

// False, with nothing loaded, when the file cannot be loaded or lacks one of the 34.
bool load(const char* path);
void unload();
void* module();
// Another entry of the loaded module's table by its name, or null.
void* exported(const char* name);

// The program's main window (windowed or full screen) and host services handed to the
// loaded module, as the display start hands them; false when no window could be made.
bool connect(bool windowed);
void disconnect();  // destroys the main window

// The current interface over the bound older entries, for code written against it:
// indexed strips and fans gather their vertices for the older vertex-list forms;
// getstate and tfree answer 0.
VEXHAL_PROCS current();

}  // namespace oldhost
