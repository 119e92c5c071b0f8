#pragma once
// The render-module loader: binding a module's entries, the saved bindings (slots),
// display-mode scoring and choice, the state-change hook and the host services.
#include <cstdint>

#include "tolm/pc/vexhal.h"

struct LOCK_Record;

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
constexpr uint32_t GRAPH_FULLSCREEN = 1u << 0;
constexpr uint32_t GRAPH_SIZINGFRAME = 1u << 5;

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
int32_t VEXHAL_scoremode(const VEXHAL_MODE* mode, int32_t width, int32_t height, int32_t depth, int32_t pages,
                         int32_t wantdepthbuffer);
int32_t VEXHAL_findmode(int32_t width, int32_t height, int32_t depth, int32_t pages, int32_t depthrequest);

// The state-change callback and the wrap of the module's window entry, which keeps
// the current window in step with the page the module has selected.
void VEXHAL_installhooks();
void VEXHAL_removehooks();
void VEXHAL_statechanged(int32_t state, intptr_t value);
int32_t VEXHAL_windowhook(int32_t page);
// The current display mode number (0 = none).
int32_t GRAPH_getmode();

// Display start and stop: the main window, the host connection and the idle poll.
int32_t VEXHAL_startdisplay(int32_t windowed);
int32_t VEXHAL_stopdisplay(int32_t destroywindow);
// Non-zero while the display runs (the module's init result).
int32_t VEXHAL_displaystarted();
int32_t VEXHAL_idletask(int32_t argument, int32_t late);
void VEXHAL_exitstop();
LOCK_Record* VEXHAL_abortstop();

// The module GRAPH_setmode loads when none is loaded and none was before.
constexpr const char* VEXHAL_DEFAULTMODULE = "hwdx6.dll";
// Zero arguments take 640, 480, 16 and 2; depth-buffer bits 1 mean the colour depth.
// 1 when the mode is set and its visible page can be made current.
int32_t GRAPH_setmode(int32_t width, int32_t height, int32_t depth, int32_t pages, int32_t depthbits);
void GRAPH_closemode();
// The abort routine's display release while a mode is set: on the main thread it
// leaves the mode; elsewhere it takes the display lock (answered) and minimises.
LOCK_Record* GRAPH_minimize();

// Host services lent to the module (VEXHAL_host, given with state 19).
constexpr int32_t VEXHAL_EVENTLOST = 2;  // the display was lost and must be redrawn
extern const VEXHAL_HOST VEXHAL_host;
void VEXHAL_hostyield();
intptr_t GRAPH_getwindowhandle();
int32_t VEXHAL_hostsetmsghandler(uint32_t message, void* handler);
void* VEXHAL_hostgetmsghandler(uint32_t message);
// The object is the module's DisplayObject (platform/ddraw/objects.h); null lets go.
void VEXHAL_hostdirectdraw(void* object);
void VEXHAL_hostlock(int32_t enter);
void VEXHAL_hostmessage(int32_t severity, const char* text);
void VEXHAL_hostevent(int32_t event, intptr_t value);
