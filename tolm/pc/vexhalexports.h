#pragma once
// The export table every render module of the current generation answers from
// VEXHAL_exports: its 41 decorated names and the module's own entries of those names.
// Expanded inside the module, so each name binds to that module's routine; idle is
// the module's routine for "_VEXHAL_idle@0".
#include "tolm/pc/vexhal.h"

#define VEXHAL_EXPORTENTRY(name, fn) {name, reinterpret_cast<void*>(&fn)}
#define VEXHAL_EXPORTTABLE(idle) \
    { \
        VEXHAL_EXPORTENTRY("_VEXHAL_about@0", VEXHAL_about), \
        VEXHAL_EXPORTENTRY("_VEXHAL_is@0", VEXHAL_is), \
        VEXHAL_EXPORTENTRY("_VEXHAL_init@0", VEXHAL_init), \
        VEXHAL_EXPORTENTRY("_VEXHAL_restore@0", VEXHAL_restore), \
        VEXHAL_EXPORTENTRY("_VEXHAL_selectdisplay@4", VEXHAL_selectdisplay), \
        VEXHAL_EXPORTENTRY("_VEXHAL_setvideomode@12", VEXHAL_setvideomode), \
        VEXHAL_EXPORTENTRY("_VEXHAL_talloc@20", VEXHAL_talloc), \
        VEXHAL_EXPORTENTRY("_VEXHAL_tfree@4", VEXHAL_tfree), \
        VEXHAL_EXPORTENTRY("_VEXHAL_tupdate@12", VEXHAL_tupdate), \
        VEXHAL_EXPORTENTRY("_VEXHAL_treset@0", VEXHAL_treset), \
        VEXHAL_EXPORTENTRY("_VEXHAL_settexture@4", VEXHAL_settexture), \
        VEXHAL_EXPORTENTRY("_VEXHAL_window@4", VEXHAL_window), \
        VEXHAL_EXPORTENTRY("_VEXHAL_clearwindow@0", VEXHAL_clearwindow), \
        VEXHAL_EXPORTENTRY("_VEXHAL_flushwindow@0", VEXHAL_flushwindow), \
        VEXHAL_EXPORTENTRY("_VEXHAL_idle@0", idle), \
        VEXHAL_EXPORTENTRY("_VEXHAL_pageflip@0", VEXHAL_pageflip), \
        VEXHAL_EXPORTENTRY("_VEXHAL_sync@4", VEXHAL_sync), \
        VEXHAL_EXPORTENTRY("_VEXHAL_clip@16", VEXHAL_clip), \
        VEXHAL_EXPORTENTRY("_VEXHAL_setstate@8", VEXHAL_setstate), \
        VEXHAL_EXPORTENTRY("_VEXHAL_getstate@4", VEXHAL_getstate), \
        VEXHAL_EXPORTENTRY("_VEXHAL_lockwindow@0", VEXHAL_lockwindow), \
        VEXHAL_EXPORTENTRY("_VEXHAL_unlockwindow@4", VEXHAL_unlockwindow), \
        VEXHAL_EXPORTENTRY("_VEXHAL_readrect@20", VEXHAL_readrect), \
        VEXHAL_EXPORTENTRY("_VEXHAL_writerect@20", VEXHAL_writerect), \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawtri@12", VEXHAL_drawtri), \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawquad@16", VEXHAL_drawquad), \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawtrimesh@12", VEXHAL_drawtrimesh), \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawquadmesh@12", VEXHAL_drawquadmesh), \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawtristrip@12", VEXHAL_drawtristrip), \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawtrifan@12", VEXHAL_drawtrifan), \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawline@8", VEXHAL_drawline), \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawlinemesh@12", VEXHAL_drawlinemesh), \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawlinestrip@12", VEXHAL_drawlinestrip), \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawpoint@4", VEXHAL_drawpoint), \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawpointmesh@12", VEXHAL_drawpointmesh), \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawpointstrip@8", VEXHAL_drawpointstrip), \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawsprite@8", VEXHAL_drawsprite), \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawspritemesh@12", VEXHAL_drawspritemesh), \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawtristrip@8", VEXHAL_drawtristrip8), \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawtrifan@8", VEXHAL_drawtrifan8), \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawlinestrip@8", VEXHAL_drawlinestrip8), \
        {nullptr, nullptr}, \
    }
constexpr int VEXHAL_EXPORTROWS = 42;  // the 41 names and the end
