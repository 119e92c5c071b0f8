/*
 * Uses the display page's size only when a mode is set and both sides are positive; otherwise each
 * side falls back separately.
 */
#include "tolm/pc/screensize.h"

#include "tolm/cmn/createw.h"
#include "tolm/pc/set3d.h"

GRAPH_SCREENSIZE GRAPH_screensize() {
    const WINDOW* page = WINDOW_displayrecord();
    if (GRAPH_getmode() != 0 && page->width > 0 && page->height > 0) return {page->width, page->height};
    return {GRAPH_MODESETTINGS.width > 0 ? GRAPH_MODESETTINGS.width : 640,
            GRAPH_MODESETTINGS.height > 0 ? GRAPH_MODESETTINGS.height : 480};
}
