#pragma once
// A host of the older render interface: it loads a module by path and binds the 34
// names of the older set from the module's table, refusing a module that lacks one,
// and connects the program's own main window and host services the way the display
// start does.
#include <cstdint>

#include "tolm/pc/vexhal.h"

namespace oldhost {

// The older set's entries that the current set also has, bound where the current
// set keeps them (getstate, tfree and the indexed strips and fans stay null) ...
extern VEXHAL_PROCS procs;

// ... and those it has only in the older forms: vertices in order, no indices.
struct Lists {
    int32_t (*idle)();
    int32_t (*drawpointstrip)(int32_t count, const void* vertices);
    int32_t (*drawtristrip)(int32_t count, const void* vertices);
    int32_t (*drawtrifan)(int32_t count, const void* vertices);
    int32_t (*drawlinestrip)(int32_t count, const void* vertices);
};
extern Lists lists;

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
// indexed strips and fans gather their vertices for the older forms; getstate and
// tfree answer 0.
VEXHAL_PROCS current();

}  // namespace oldhost
