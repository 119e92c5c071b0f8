/*
 * Answers questions about the main window and the display record from GRAPH_display and the window
 * layer; coordinates given with another window's handle stay as they were, and the display
 * enumeration fills a fixed-size list owned by the caller through a callback.
 */
#include "tolm/pc/winquery.h"

#include <bit>
#include <cstdio>

#include "tolm/pc/ddraw.h"

namespace {

WindowHandle mainwindow() { return GRAPH_display.window.load(); }

// Zero is refused first, or it would match a main window that is still null.
bool ismain(intptr_t window) { return window != 0 && reinterpret_cast<WindowHandle>(window) == mainwindow(); }

}  // namespace

void GRAPH_clienttoscreen(intptr_t window, int32_t* x, int32_t* y) {
    if (ismain(window)) window_client_to_screen(mainwindow(), x, y);
}

void GRAPH_clientrecttoscreen(intptr_t window, GRAPH_RECT* rect) {
    GRAPH_clienttoscreen(window, &rect->x0, &rect->y0);
    GRAPH_clienttoscreen(window, &rect->x1, &rect->y1);
}

void GRAPH_getclientsize(int32_t* width, int32_t* height) {
    if (!window_client_size(mainwindow(), width, height)) *width = *height = 0;
}

int32_t GRAPH_showwindow(int32_t hide) { return window_show(mainwindow(), hide == 0) ? 1 : 0; }

int32_t GRAPH_bitcount(uint32_t word) { return std::popcount(word); }

int32_t GRAPH_getddrawcount() { return GRAPH_display.ddcount; }

DisplayObject* GRAPH_getddraw() { return GRAPH_display.directdraw; }

int GRAPH_enumcallback(int32_t index, const char* description, const char* name, void* context) {
    auto* list = static_cast<GRAPH_DISPLAYLIST*>(context);
    if (list->count >= GRAPH_MAXDISPLAYS) return 0;
    GRAPH_DISPLAYINFO& d = list->displays[list->count++];
    d.index = index;
    // Longer texts are cut to fit and still terminated: 63 characters here, 31 for the name.
    std::snprintf(d.description, sizeof d.description, "%s", description);
    std::snprintf(d.name, sizeof d.name, "%s", name);
    // Answers 0 as soon as the eighth entry is stored, so the list reports full without a ninth
    // call.
    return list->count < GRAPH_MAXDISPLAYS;
}

int32_t GRAPH_enumdisplays(GRAPH_DISPLAYLIST* context) {
    context->count = 0;
    return window_enum_displays(GRAPH_enumcallback, context);
}
