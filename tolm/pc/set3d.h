#pragma once
// The render-module loader: binding a module's entries, the saved bindings (slots),
// display-mode scoring and choice, the state-change hook and the host services.
#include <cstdint>

#include "tolm/pc/vexhal.h"

// The display settings GRAPH_setmode reads and updates.
struct GRAPH_ModeSettings {
    int32_t width;   // 0: 640
    int32_t height;  // 0: 480
    int32_t depth;   // bits per pixel of the display
    uint32_t flags;  // bit 0 full screen, bit 5 sizing frame on a windowed display
    int32_t pages;
    int32_t depthbuffer;  // bits wanted; 1 as many as the colour depth; 0 none
};
extern GRAPH_ModeSettings GRAPH_MODESETTINGS;

// The bound entries; all null while no module is bound.
extern VEXHAL_PROCS VEXHAL_procs;

struct VEXHAL_DRIVERSLOT {
    void* module;
    VEXHAL_PROCS procs;
};
constexpr int VEXHAL_SLOTS = 8;

// Closes any module, then loads name ('!' prefix: used as given; otherwise the
// environment's VEXHAL_DRIVERNAME wins when set). Null closes and answers 1.
int32_t VEXHAL_setdriver(const char* name);
int32_t VEXHAL_opendll(const char* name);
void VEXHAL_closedll();
void VEXHAL_selectslot(int32_t slot);
void VEXHAL_storeslot(int32_t slot);
int32_t VEXHAL_currentslot();
int32_t VEXHAL_slotcount();
// The loaded module's library handle (null when none).
void* VEXHAL_module();
// The name last given to VEXHAL_opendll (the caller's string).
const char* VEXHAL_lastname();

// Stand-ins for the optional entries.
intptr_t VEXHAL_nogetstate(int32_t state);
int32_t VEXHAL_notfree(int32_t handle);

// Lower is better: 0 an exact fit, VEXHAL_UNUSABLE no use.
constexpr int32_t VEXHAL_UNUSABLE = 10000;
int32_t VEXHAL_scoremode(const VEXHAL_MODE* mode, int32_t width, int32_t height, int32_t depth,
                         int32_t pages, int32_t wantdepthbuffer);
int32_t VEXHAL_findmode(int32_t width, int32_t height, int32_t depth, int32_t pages,
                        int32_t depthrequest);

void VEXHAL_installhooks();
void VEXHAL_removehooks();
void VEXHAL_statechanged(int32_t state, intptr_t value);
// The current display mode number (0 = none).
int32_t GRAPH_getmode();

// Host services lent to the module.
void VEXHAL_hostyield();
void VEXHAL_hostlock(int32_t enter);
void VEXHAL_hostmessage(int32_t severity, const char* text);
