#include "tests/support/oldhost.h"

#include <dlfcn.h>

#include <cstring>
#include <vector>

#include "tolm/pc/ddraw.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/startup.h"

namespace oldhost {

Procs procs;

namespace {

void* handle = nullptr;

const VEXHAL_EXPORT* table() {
    void* exports = handle != nullptr ? dlsym(handle, VEXHAL_EXPORTSNAME) : nullptr;
    return exports != nullptr ? reinterpret_cast<VEXHAL_EXPORTS>(exports)() : nullptr;
}

// The older forms take the vertices in order; indexed calls are gathered into that order.
using Listed = int32_t (*)(int32_t count, const void* vertices);
int32_t gathered(Listed entry, int32_t count, int32_t corners, const void* vertices, const uint32_t* indices) {
    if (entry == nullptr || count <= 0) return 0;
    const auto* all = static_cast<const VEXHAL_VERTEX*>(vertices);
    std::vector<VEXHAL_VERTEX> list;
    for (int32_t i = 0; i < count + corners; ++i) list.push_back(all[indices != nullptr ? indices[i] : uint32_t(i)]);
    return entry(count, list.data());
}

int32_t tristrip(int32_t count, const void* vertices, const uint32_t* indices) {
    return gathered(procs.drawtristrip, count, 2, vertices, indices);
}
int32_t trifan(int32_t count, const void* vertices, const uint32_t* indices) {
    return gathered(procs.drawtrifan, count, 2, vertices, indices);
}
int32_t linestrip(int32_t count, const void* vertices, const uint32_t* indices) {
    return gathered(procs.drawlinestrip, count, 1, vertices, indices);
}

}  // namespace

bool load(const char* path) {
    unload();
    handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    const VEXHAL_EXPORT* rows = table();
    void* entries[VEXHAL_OLDCOUNT];
    for (int i = 0; i < VEXHAL_OLDCOUNT; ++i) {
        entries[i] = VEXHAL_findexport(rows, VEXHAL_OLDNAMES[i]);
        if (entries[i] == nullptr) {
            unload();
            return false;
        }
    }
    std::memcpy(static_cast<void*>(&procs), entries, sizeof entries);
    return true;
}

void unload() {
    if (handle != nullptr) dlclose(handle);
    handle = nullptr;
    procs = {};
}

void* module() { return handle; }

void* exported(const char* name) { return VEXHAL_findexport(table(), name); }

bool connect(bool windowed) {
    if (procs.setstate == nullptr) return false;
    if (GRAPH_display.window.load() == nullptr && GRAPH_init(640, 480, windowed ? 0 : 1) == nullptr) return false;
    procs.setstate(STATE_HOSTWINDOWED, windowed ? 1 : 0);
    procs.setstate(STATE_HOSTWINDOW, GRAPH_getwindowhandle());
    procs.setstate(STATE_HOSTSERVICES, reinterpret_cast<intptr_t>(&VEXHAL_host));
    return true;
}

void disconnect() { GRAPH_destroywindow(); }

VEXHAL_PROCS current() {
    VEXHAL_PROCS p{};
    p.about = procs.about;
    p.is = procs.is;
    p.init = procs.init;
    p.restore = procs.restore;
    p.selectdisplay = procs.selectdisplay;
    p.setvideomode = procs.setvideomode;
    p.talloc = procs.talloc;
    p.tfree = VEXHAL_notfree;
    p.tupdate = procs.tupdate;
    p.treset = procs.treset;
    p.window = procs.window;
    p.clearwindow = procs.clearwindow;
    p.flushwindow = procs.flushwindow;
    p.pageflip = procs.pageflip;
    p.sync = procs.sync;
    p.clip = procs.clip;
    p.setstate = procs.setstate;
    p.getstate = VEXHAL_nogetstate;
    p.settexture = procs.settexture;
    p.lockwindow = procs.lockwindow;
    p.unlockwindow = procs.unlockwindow;
    p.readrect = procs.readrect;
    p.writerect = procs.writerect;
    p.drawquad = procs.drawquad;
    p.drawquadmesh = procs.drawquadmesh;
    p.drawtri = procs.drawtri;
    p.drawtrimesh = procs.drawtrimesh;
    p.drawtristrip = tristrip;
    p.drawtrifan = trifan;
    p.drawline = procs.drawline;
    p.drawlinemesh = procs.drawlinemesh;
    p.drawlinestrip = linestrip;
    p.drawpoint = procs.drawpoint;
    p.drawpointmesh = procs.drawpointmesh;
    return p;
}

}  // namespace oldhost
