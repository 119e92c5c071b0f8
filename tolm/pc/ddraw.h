#pragma once
// The display record: the main window and the display as the main program sees
// them, and the display objects the render module lends it.
#include "platform/ddraw/objects.h"
#include "platform/window/window.h"

#include <atomic>
#include <cstdint>

struct THREAD_Record;

struct GRAPH_DISPLAY {
    DisplayObject* directdraw;           // the render module's display interface, or null
    std::atomic<int32_t> width, height;  // client size
    int32_t depth;                       // bits per pixel; 0 counts as 8 or less
    DisplayPalette* palette;
    PaletteEntry mirror[256];
    int16_t dirtyfirst, dirtylast;  // clean: 256, -1
    DisplayObject* lockedsurface;
    void* lockedat;
    uint8_t locked;
    DisplayObject* primary;
    DisplayObject* back;
    DisplayObject* clipper;
    void* modelist;  // block from the default heap, or null
    int32_t pagestate[2];
    std::atomic<WindowHandle> window;  // polled by the thread that waits for the window
    std::atomic<uint8_t> fullscreen;   // read by the window thread's message handlers
    std::atomic<int32_t> x, y;         // window position (client origin or outer corner, by writer)
    int32_t ddcount;                   // display interfaces acquired and released
    std::atomic<int32_t> active;
};

extern GRAPH_DISPLAY GRAPH_display;
extern THREAD_Record GRAPH_windowthreadrecord;

// Pushes the mirror's dirty range into the palette object.
void setwinpalette(GRAPH_DISPLAY* display);
// Takes the render module's display interface into the record (null releases it).
void GRAPH_setdirectdraw(GRAPH_DISPLAY* display, DisplayObject* directdraw);
void GRAPH_releasedisplay(GRAPH_DISPLAY* display);
int32_t GRAPH_releasesurfaces(GRAPH_DISPLAY* display);
void GRAPH_releasesurface(GRAPH_DISPLAY* display, DisplayObject* surface);
void GRAPH_unlocksurface(GRAPH_DISPLAY* display);
