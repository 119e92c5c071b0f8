/*
 * Holds the constant tables that tie the render-module interface to its exported names, and the
 * lookup that resolves one name in a module's export table. Each binding pairs a decorated name
 * with a byte offset into VEXHAL_PROCS, so an address found by name can be stored in the matching
 * slot. The other two name lists describe what the generations export beyond or instead of the
 * bound set.
 */
#include "tolm/pc/vexhal.h"

#include <cstring>

// Indexed by TEXTURE_FORMAT value, so the order must follow the enum: entry 4 is TEXTURE_RGB_565.
// A name left out at the end would compile and leave a null pointer.
const char* const TEXTURE_FORMATNAMES[TEXTURE_FORMATS] = {
    "TEXTURE_NA",
    "TEXTURE_INDEX_4",
    "TEXTURE_INDEX_8",
    "TEXTURE_ARGB_1555",
    "TEXTURE_RGB_565",
    "TEXTURE_RGB_888",
    "TEXTURE_ARGB_8888",
    "TEXTURE_ARGB_4444",
    "TEXTURE_ALPHAINTENSITY_44",
    "TEXTURE_ALPHAINDEX_88",
    "TEXTURE_YUV_8888",
    "TEXTURE_RGB_555",
    "TEXTURE_TEX_565",
};

// The field and the name are given separately and nothing checks that they agree; a mismatched
// pair would compile and put an entry in a slot of another signature.
#define VEXHAL_BIND(field, name, required) \
    { name, offsetof(VEXHAL_PROCS, field), required }

// The number after @ counts argument bytes at four per argument: talloc takes five, hence @20. It
// is part of the name and stays the same where pointers are wider. Only tfree and getstate are
// marked as not required.
const VEXHAL_BINDING VEXHAL_BINDINGS[VEXHAL_BOUNDCOUNT] = {
    VEXHAL_BIND(about, "_VEXHAL_about@0", true),
    VEXHAL_BIND(is, "_VEXHAL_is@0", true),
    VEXHAL_BIND(init, "_VEXHAL_init@0", true),
    VEXHAL_BIND(restore, "_VEXHAL_restore@0", true),
    VEXHAL_BIND(selectdisplay, "_VEXHAL_selectdisplay@4", true),
    VEXHAL_BIND(setvideomode, "_VEXHAL_setvideomode@12", true),
    VEXHAL_BIND(talloc, "_VEXHAL_talloc@20", true),
    VEXHAL_BIND(tfree, "_VEXHAL_tfree@4", false),
    VEXHAL_BIND(tupdate, "_VEXHAL_tupdate@12", true),
    VEXHAL_BIND(treset, "_VEXHAL_treset@0", true),
    VEXHAL_BIND(window, "_VEXHAL_window@4", true),
    VEXHAL_BIND(clearwindow, "_VEXHAL_clearwindow@0", true),
    VEXHAL_BIND(flushwindow, "_VEXHAL_flushwindow@0", true),
    VEXHAL_BIND(pageflip, "_VEXHAL_pageflip@0", true),
    VEXHAL_BIND(sync, "_VEXHAL_sync@4", true),
    VEXHAL_BIND(clip, "_VEXHAL_clip@16", true),
    VEXHAL_BIND(setstate, "_VEXHAL_setstate@8", true),
    VEXHAL_BIND(getstate, "_VEXHAL_getstate@4", false),
    VEXHAL_BIND(settexture, "_VEXHAL_settexture@4", true),
    VEXHAL_BIND(lockwindow, "_VEXHAL_lockwindow@0", true),
    VEXHAL_BIND(unlockwindow, "_VEXHAL_unlockwindow@4", true),
    VEXHAL_BIND(readrect, "_VEXHAL_readrect@20", true),
    VEXHAL_BIND(writerect, "_VEXHAL_writerect@20", true),
    VEXHAL_BIND(drawquad, "_VEXHAL_drawquad@16", true),
    VEXHAL_BIND(drawquadmesh, "_VEXHAL_drawquadmesh@12", true),
    VEXHAL_BIND(drawtri, "_VEXHAL_drawtri@12", true),
    VEXHAL_BIND(drawtrimesh, "_VEXHAL_drawtrimesh@12", true),
    VEXHAL_BIND(drawtristrip, "_VEXHAL_drawtristrip@12", true),
    VEXHAL_BIND(drawtrifan, "_VEXHAL_drawtrifan@12", true),
    VEXHAL_BIND(drawline, "_VEXHAL_drawline@8", true),
    VEXHAL_BIND(drawlinemesh, "_VEXHAL_drawlinemesh@12", true),
    VEXHAL_BIND(drawlinestrip, "_VEXHAL_drawlinestrip@12", true),
    VEXHAL_BIND(drawpoint, "_VEXHAL_drawpoint@4", true),
    VEXHAL_BIND(drawpointmesh, "_VEXHAL_drawpointmesh@12", true),
};

#undef VEXHAL_BIND

// The strip and fan names here end in @8, for count and vertices without indices; the bound @12
// forms are different entries.
const char* const VEXHAL_EXTRANAMES[VEXHAL_EXTRACOUNT] = {
    "_VEXHAL_idle@0",         "_VEXHAL_drawsprite@8", "_VEXHAL_drawspritemesh@12", "_VEXHAL_drawpointstrip@8",
    "_VEXHAL_drawtristrip@8", "_VEXHAL_drawtrifan@8", "_VEXHAL_drawlinestrip@8",
};

// Made of 29 bound names and five of the extra ones; the two sprite names are the extras missing
// here.
const char* const VEXHAL_OLDNAMES[VEXHAL_OLDCOUNT] = {
    "_VEXHAL_about@0",          "_VEXHAL_is@0",
    "_VEXHAL_init@0",           "_VEXHAL_restore@0",
    "_VEXHAL_selectdisplay@4",  "_VEXHAL_setvideomode@12",
    "_VEXHAL_talloc@20",        "_VEXHAL_tupdate@12",
    "_VEXHAL_treset@0",         "_VEXHAL_window@4",
    "_VEXHAL_clearwindow@0",    "_VEXHAL_flushwindow@0",
    "_VEXHAL_pageflip@0",       "_VEXHAL_sync@4",
    "_VEXHAL_clip@16",          "_VEXHAL_setstate@8",
    "_VEXHAL_settexture@4",     "_VEXHAL_lockwindow@0",
    "_VEXHAL_unlockwindow@4",   "_VEXHAL_readrect@20",
    "_VEXHAL_writerect@20",     "_VEXHAL_drawquad@16",
    "_VEXHAL_drawquadmesh@12",  "_VEXHAL_drawtri@12",
    "_VEXHAL_drawtrimesh@12",   "_VEXHAL_drawline@8",
    "_VEXHAL_drawlinemesh@12",  "_VEXHAL_drawpoint@4",
    "_VEXHAL_drawpointmesh@12", "_VEXHAL_idle@0",
    "_VEXHAL_drawpointstrip@8", "_VEXHAL_drawtristrip@8",
    "_VEXHAL_drawtrifan@8",     "_VEXHAL_drawlinestrip@8",
};

// Compares the whole decorated name, so drawtristrip@8 never answers for @12. The caller must cast
// the result to the right signature.
void* VEXHAL_findexport(const VEXHAL_EXPORT* table, const char* name) {
    if (table == nullptr || name == nullptr) return nullptr;
    // The null name ends the walk, so a table without one would be read past its end. With
    // duplicates the first match wins.
    for (const VEXHAL_EXPORT* e = table; e->name != nullptr; ++e)
        if (std::strcmp(e->name, name) == 0) return e->entry;
    return nullptr;
}
