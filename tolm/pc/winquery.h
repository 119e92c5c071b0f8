#pragma once
// Questions about the main window and the display record: client origin and size,
// showing and hiding, the displays present, and the render module's display interface.
#include <cstdint>

#include "platform/ddraw/objects.h"

struct GRAPH_RECT {
    int32_t x0, y0, x1, y1;
};

// Add the main window's client origin when the window given is the main window.
void GRAPH_clienttoscreen(intptr_t window, int32_t* x, int32_t* y);
void GRAPH_clientrecttoscreen(intptr_t window, GRAPH_RECT* rect);
void GRAPH_getclientsize(int32_t* width, int32_t* height);
// Non-zero when the window was visible before.
int32_t GRAPH_showwindow(int32_t hide);
int32_t GRAPH_bitcount(uint32_t word);
int32_t GRAPH_getddrawcount();
DisplayObject* GRAPH_getddraw();

// What the display enumeration collects into the context it is given.
constexpr int32_t GRAPH_MAXDISPLAYS = 8;
struct GRAPH_DISPLAYINFO {
    int32_t index;
    char description[64];
    char name[32];
};
struct GRAPH_DISPLAYLIST {
    int32_t count;
    GRAPH_DISPLAYINFO displays[GRAPH_MAXDISPLAYS];
};
// Appends one display to a GRAPH_DISPLAYLIST; answers 0 when the list is full.
int GRAPH_enumcallback(int32_t index, const char* description, const char* name, void* context);
// 0 when the displays were enumerated into the list.
int32_t GRAPH_enumdisplays(GRAPH_DISPLAYLIST* context);
