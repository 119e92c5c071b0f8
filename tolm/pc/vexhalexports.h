/*
 * Ties a render module's C++ routines to the decorated names under which it exports them. The
 * module defines the routines declared here; VEXHAL_DEFINEEXPORTS then expands VEXHAL_EXPORTTABLE
 * into a constant array and the function that hands out a pointer to it. The array has static
 * storage, so that pointer holds for as long as the module stays loaded. A row keeps a name and an
 * untyped address, so nothing checks a caller's signature against these declarations: a changed
 * parameter list has to be carried into the row's name and to the callers together.
 */
#pragma once
// The export table every render module of the current generation answers from
// VEXHAL_exports: its 41 decorated names and the module's own entries of those names.
// Expanded inside the module, so each name binds to that module's routine; idle is
// the module's routine for "_VEXHAL_idle@0".
#include "tolm/pc/vexhal.h"

// The entries a module defines.
const VEXHAL_ABOUT* VEXHAL_about();
// No parameters, so the row's name ends in @0. The figure after the @ is the 32-bit stdcall count
// of argument bytes, four for each parameter in these lists.
int32_t VEXHAL_is();
int32_t VEXHAL_init();
int32_t VEXHAL_restore();
int32_t VEXHAL_selectdisplay(int32_t board);
// Three parameters of four bytes make @12; by the same sum the five of talloc make @20.
int32_t VEXHAL_setvideomode(int32_t mode, int32_t pages, int32_t depthrequest);
int32_t VEXHAL_talloc(int32_t width, int32_t height, int32_t format, int32_t palettetype, uint32_t flags);
// Has a row in VEXHAL_EXPORTTABLE but none in VEXHAL_OLDEXPORTROWS, so a module built on the older
// rows has to add its own if it is to export this.
int32_t VEXHAL_tfree(int32_t handle);
// Each pointer counts as four bytes in the name. The name is a plain string, so it stays @12 on a
// 64-bit build, where pointers take eight.
int32_t VEXHAL_tupdate(int32_t handle, const void* texels, const uint32_t* palette);
int32_t VEXHAL_treset();
int32_t VEXHAL_settexture(int32_t handle);
// The video code selects a page through VEXHAL_procs.window: VIDEO_selectbackpage passes 2 for the
// back page and returns the result unchanged, or 0 when that pointer is null.
int32_t VEXHAL_window(int32_t page);
int32_t VEXHAL_clearwindow();
int32_t VEXHAL_flushwindow();
// The full table has the idle row just before this one. Idle is not declared here because its
// routine arrives as the macro argument, so the module must declare that function before it
// expands a table.
int32_t VEXHAL_pageflip();
int32_t VEXHAL_sync(int32_t what);
int32_t VEXHAL_clip(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The value is an intptr_t, so it can carry a pointer as well as a number without losing bits.
int32_t VEXHAL_setstate(int32_t state, intptr_t value);
// Returns the same type that setstate takes; an int32_t would cut a 64-bit pointer short. The
// older rows leave this entry out.
intptr_t VEXHAL_getstate(int32_t state);
// A returned pointer does not count in the name, hence @0 here against @4 for unlockwindow, which
// takes one as its argument.
VEXHAL_LOCK* VEXHAL_lockwindow();
int32_t VEXHAL_unlockwindow(VEXHAL_LOCK* lock);
// Neither a pitch nor a buffer size is passed, here or to writerect, so the module cannot check
// the buffer; the caller has to provide enough for the whole rectangle.
int32_t VEXHAL_readrect(int32_t x, int32_t y, int32_t width, int32_t height, void* dest);
int32_t VEXHAL_writerect(int32_t x, int32_t y, int32_t width, int32_t height, const void* src);
// The single primitives take one VEXHAL_VERTEXP per vertex, four bytes each in the name: drawpoint
// is @4, drawline @8, drawtri @12 and drawquad @16.
int32_t VEXHAL_drawtri(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c);
int32_t VEXHAL_drawquad(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b, VEXHAL_VERTEXP c, VEXHAL_VERTEXP d);
int32_t VEXHAL_drawline(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b);
int32_t VEXHAL_drawpoint(VEXHAL_VERTEXP a);
int32_t VEXHAL_drawsprite(VEXHAL_VERTEXP a, VEXHAL_VERTEXP b);
// Vertices pass as const void*, so the compiler does not check their layout; caller and module
// have to agree on it.
int32_t VEXHAL_drawtrimesh(int32_t count, const void* vertices, const uint32_t* indices);
int32_t VEXHAL_drawquadmesh(int32_t count, const void* vertices, const uint32_t* indices);
int32_t VEXHAL_drawlinemesh(int32_t count, const void* vertices, const uint32_t* indices);
int32_t VEXHAL_drawpointmesh(int32_t count, const void* vertices, const uint32_t* indices);
int32_t VEXHAL_drawspritemesh(int32_t count, const void* vertices, const uint32_t* indices);
// The base name is exported twice, as @12 for this indexed form and as @8 for the form without
// indices. The older rows carry just the @8 form of tristrip, trifan and linestrip.
int32_t VEXHAL_drawtristrip(int32_t count, const void* vertices, const uint32_t* indices);
int32_t VEXHAL_drawtrifan(int32_t count, const void* vertices, const uint32_t* indices);
int32_t VEXHAL_drawlinestrip(int32_t count, const void* vertices, const uint32_t* indices);
int32_t VEXHAL_drawpointstrip(int32_t count, const void* vertices);
// The 8 keeps this C++ name apart from the indexed routine. With an overload instead, taking the
// address in a cast to void* would be ambiguous and the table would not compile.
int32_t VEXHAL_drawtristrip8(int32_t count, const void* vertices);
int32_t VEXHAL_drawtrifan8(int32_t count, const void* vertices);
int32_t VEXHAL_drawlinestrip8(int32_t count, const void* vertices);

// The cast lets routines of different signatures share one array type; a caller must cast back to
// the exact signature. Taking the address also means that the module has to define fn, or linking
// fails.
#define VEXHAL_EXPORTENTRY(name, fn) \
    { name, reinterpret_cast<void*>(&fn) }
// Initialiser for a whole array. The null row closes it, so a reader can walk the rows without
// knowing their number, and a new row has to go before it. Idle must be the plain name of a
// function, since the entry macro puts & in front of it.
#define VEXHAL_EXPORTTABLE(idle)                                                                            \
    {                                                                                                       \
        VEXHAL_EXPORTENTRY("_VEXHAL_about@0", VEXHAL_about), VEXHAL_EXPORTENTRY("_VEXHAL_is@0", VEXHAL_is), \
            VEXHAL_EXPORTENTRY("_VEXHAL_init@0", VEXHAL_init),                                              \
            VEXHAL_EXPORTENTRY("_VEXHAL_restore@0", VEXHAL_restore),                                        \
            VEXHAL_EXPORTENTRY("_VEXHAL_selectdisplay@4", VEXHAL_selectdisplay),                            \
            VEXHAL_EXPORTENTRY("_VEXHAL_setvideomode@12", VEXHAL_setvideomode),                             \
            VEXHAL_EXPORTENTRY("_VEXHAL_talloc@20", VEXHAL_talloc),                                         \
            VEXHAL_EXPORTENTRY("_VEXHAL_tfree@4", VEXHAL_tfree),                                            \
            VEXHAL_EXPORTENTRY("_VEXHAL_tupdate@12", VEXHAL_tupdate),                                       \
            VEXHAL_EXPORTENTRY("_VEXHAL_treset@0", VEXHAL_treset),                                          \
            VEXHAL_EXPORTENTRY("_VEXHAL_settexture@4", VEXHAL_settexture),                                  \
            VEXHAL_EXPORTENTRY("_VEXHAL_window@4", VEXHAL_window),                                          \
            VEXHAL_EXPORTENTRY("_VEXHAL_clearwindow@0", VEXHAL_clearwindow),                                \
            VEXHAL_EXPORTENTRY("_VEXHAL_flushwindow@0", VEXHAL_flushwindow),                                \
            VEXHAL_EXPORTENTRY("_VEXHAL_idle@0", idle),                                                     \
            VEXHAL_EXPORTENTRY("_VEXHAL_pageflip@0", VEXHAL_pageflip),                                      \
            VEXHAL_EXPORTENTRY("_VEXHAL_sync@4", VEXHAL_sync),                                              \
            VEXHAL_EXPORTENTRY("_VEXHAL_clip@16", VEXHAL_clip),                                             \
            VEXHAL_EXPORTENTRY("_VEXHAL_setstate@8", VEXHAL_setstate),                                      \
            VEXHAL_EXPORTENTRY("_VEXHAL_getstate@4", VEXHAL_getstate),                                      \
            VEXHAL_EXPORTENTRY("_VEXHAL_lockwindow@0", VEXHAL_lockwindow),                                  \
            VEXHAL_EXPORTENTRY("_VEXHAL_unlockwindow@4", VEXHAL_unlockwindow),                              \
            VEXHAL_EXPORTENTRY("_VEXHAL_readrect@20", VEXHAL_readrect),                                     \
            VEXHAL_EXPORTENTRY("_VEXHAL_writerect@20", VEXHAL_writerect),                                   \
            VEXHAL_EXPORTENTRY("_VEXHAL_drawtri@12", VEXHAL_drawtri),                                       \
            VEXHAL_EXPORTENTRY("_VEXHAL_drawquad@16", VEXHAL_drawquad),                                     \
            VEXHAL_EXPORTENTRY("_VEXHAL_drawtrimesh@12", VEXHAL_drawtrimesh),                               \
            VEXHAL_EXPORTENTRY("_VEXHAL_drawquadmesh@12", VEXHAL_drawquadmesh),                             \
            VEXHAL_EXPORTENTRY("_VEXHAL_drawtristrip@12", VEXHAL_drawtristrip),                             \
            VEXHAL_EXPORTENTRY("_VEXHAL_drawtrifan@12", VEXHAL_drawtrifan),                                 \
            VEXHAL_EXPORTENTRY("_VEXHAL_drawline@8", VEXHAL_drawline),                                      \
            VEXHAL_EXPORTENTRY("_VEXHAL_drawlinemesh@12", VEXHAL_drawlinemesh),                             \
            VEXHAL_EXPORTENTRY("_VEXHAL_drawlinestrip@12", VEXHAL_drawlinestrip),                           \
            VEXHAL_EXPORTENTRY("_VEXHAL_drawpoint@4", VEXHAL_drawpoint),                                    \
            VEXHAL_EXPORTENTRY("_VEXHAL_drawpointmesh@12", VEXHAL_drawpointmesh),                           \
            VEXHAL_EXPORTENTRY("_VEXHAL_drawpointstrip@8", VEXHAL_drawpointstrip),                          \
            VEXHAL_EXPORTENTRY("_VEXHAL_drawsprite@8", VEXHAL_drawsprite),                                  \
            VEXHAL_EXPORTENTRY("_VEXHAL_drawspritemesh@12", VEXHAL_drawspritemesh),                         \
            VEXHAL_EXPORTENTRY("_VEXHAL_drawtristrip@8", VEXHAL_drawtristrip8),                             \
            VEXHAL_EXPORTENTRY("_VEXHAL_drawtrifan@8", VEXHAL_drawtrifan8),                                 \
            VEXHAL_EXPORTENTRY("_VEXHAL_drawlinestrip@8", VEXHAL_drawlinestrip8), {nullptr, nullptr},       \
    }
// VEXHAL_DEFINEEXPORTS compares the array's length with this at compile time, so a row added or
// dropped stops the build until this number follows. The older rows have no such check here; they
// are the 41 less tfree, getstate, the two sprite entries and the three indexed strip and fan
// forms, which leaves 34.
constexpr int VEXHAL_EXPORTROWS = 42;  // the 41 names and the end

// The older set's 34 rows, in its order, for the older modules' tables (idle is the
// module's routine for "_VEXHAL_idle@0"); the module adds its own rows and the end.
#define VEXHAL_OLDEXPORTROWS(idle)                                                                      \
    VEXHAL_EXPORTENTRY("_VEXHAL_about@0", VEXHAL_about), VEXHAL_EXPORTENTRY("_VEXHAL_is@0", VEXHAL_is), \
        VEXHAL_EXPORTENTRY("_VEXHAL_init@0", VEXHAL_init),                                              \
        VEXHAL_EXPORTENTRY("_VEXHAL_restore@0", VEXHAL_restore),                                        \
        VEXHAL_EXPORTENTRY("_VEXHAL_selectdisplay@4", VEXHAL_selectdisplay),                            \
        VEXHAL_EXPORTENTRY("_VEXHAL_setvideomode@12", VEXHAL_setvideomode),                             \
        VEXHAL_EXPORTENTRY("_VEXHAL_talloc@20", VEXHAL_talloc),                                         \
        VEXHAL_EXPORTENTRY("_VEXHAL_tupdate@12", VEXHAL_tupdate),                                       \
        VEXHAL_EXPORTENTRY("_VEXHAL_treset@0", VEXHAL_treset),                                          \
        VEXHAL_EXPORTENTRY("_VEXHAL_window@4", VEXHAL_window),                                          \
        VEXHAL_EXPORTENTRY("_VEXHAL_clearwindow@0", VEXHAL_clearwindow),                                \
        VEXHAL_EXPORTENTRY("_VEXHAL_flushwindow@0", VEXHAL_flushwindow),                                \
        VEXHAL_EXPORTENTRY("_VEXHAL_pageflip@0", VEXHAL_pageflip),                                      \
        VEXHAL_EXPORTENTRY("_VEXHAL_sync@4", VEXHAL_sync),                                              \
        VEXHAL_EXPORTENTRY("_VEXHAL_clip@16", VEXHAL_clip),                                             \
        VEXHAL_EXPORTENTRY("_VEXHAL_setstate@8", VEXHAL_setstate),                                      \
        VEXHAL_EXPORTENTRY("_VEXHAL_settexture@4", VEXHAL_settexture),                                  \
        VEXHAL_EXPORTENTRY("_VEXHAL_lockwindow@0", VEXHAL_lockwindow),                                  \
        VEXHAL_EXPORTENTRY("_VEXHAL_unlockwindow@4", VEXHAL_unlockwindow),                              \
        VEXHAL_EXPORTENTRY("_VEXHAL_readrect@20", VEXHAL_readrect),                                     \
        VEXHAL_EXPORTENTRY("_VEXHAL_writerect@20", VEXHAL_writerect),                                   \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawquad@16", VEXHAL_drawquad),                                     \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawquadmesh@12", VEXHAL_drawquadmesh),                             \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawtri@12", VEXHAL_drawtri),                                       \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawtrimesh@12", VEXHAL_drawtrimesh),                               \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawline@8", VEXHAL_drawline),                                      \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawlinemesh@12", VEXHAL_drawlinemesh),                             \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawpoint@4", VEXHAL_drawpoint),                                    \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawpointmesh@12", VEXHAL_drawpointmesh),                           \
        VEXHAL_EXPORTENTRY("_VEXHAL_idle@0", idle),                                                     \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawpointstrip@8", VEXHAL_drawpointstrip),                          \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawtristrip@8", VEXHAL_drawtristrip8),                             \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawtrifan@8", VEXHAL_drawtrifan8),                                 \
        VEXHAL_EXPORTENTRY("_VEXHAL_drawlinestrip@8", VEXHAL_drawlinestrip8)

// Defines the module's table and the one routine it exports, VEXHAL_exports.
#define VEXHAL_DEFINEEXPORTS(idle)                                                            \
    namespace {                                                                               \
    const VEXHAL_EXPORT exports[] = VEXHAL_EXPORTTABLE(idle);                                 \
    static_assert(sizeof exports / sizeof exports[0] == VEXHAL_EXPORTROWS);                   \
    }                                                                                         \
    extern "C" __attribute__((visibility("default"))) const VEXHAL_EXPORT* VEXHAL_exports() { \
        return exports;                                                                       \
    }
