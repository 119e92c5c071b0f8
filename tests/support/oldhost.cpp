/*
 * Loads one module at a time, binds its older entries by name and offers them in the shape of the
 * current interface. load fills procs and lists from the module's export table; connect and
 * current read them, and unload clears both along with the handle. load has to succeed before
 * connect, which needs setstate. The three indexed draws go through gathered, which copies the
 * vertices into plain order.
 */
#include "tests/support/oldhost.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "tolm/pc/ddraw.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/startup.h"

namespace oldhost {

VEXHAL_PROCS procs;
Lists lists;

namespace {

void* handle = nullptr;

const VEXHAL_EXPORT* table() {
    // The symbol is a function that returns the rows, so it is called and not read as data.
    void* exports = handle != nullptr ? dlsym(handle, VEXHAL_EXPORTSNAME) : nullptr;
    return exports != nullptr ? reinterpret_cast<VEXHAL_EXPORTS>(exports)() : nullptr;
}

// The older forms take the vertices in order; indexed calls are gathered into that order.
using Listed = int32_t (*)(int32_t count, const void* vertices);
int32_t gathered(Listed entry, int32_t count, int32_t corners, const void* vertices,
                 const uint32_t* indices) {
    if (entry == nullptr || count <= 0) return 0;
    const auto* all = static_cast<const VEXHAL_VERTEX*>(vertices);
    std::vector<VEXHAL_VERTEX> list;
    // A strip or fan has two vertices more than triangles, a line strip one more than lines: 4
    // triangles take 6 vertices. Null indices mean the vertices are already in order.
    for (int32_t i = 0; i < count + corners; ++i)
        list.push_back(all[indices != nullptr ? indices[i] : uint32_t(i)]);
    return entry(count, list.data());
}

int32_t tristrip(int32_t count, const void* vertices, const uint32_t* indices) {
    return gathered(lists.drawtristrip, count, 2, vertices, indices);
}
int32_t trifan(int32_t count, const void* vertices, const uint32_t* indices) {
    return gathered(lists.drawtrifan, count, 2, vertices, indices);
}
int32_t linestrip(int32_t count, const void* vertices, const uint32_t* indices) {
    return gathered(lists.drawlinestrip, count, 1, vertices, indices);
}

struct ListName {
    const char* name;
    size_t offset;
};
const ListName listnames[] = {
    {"_VEXHAL_idle@0", offsetof(Lists, idle)},
    {"_VEXHAL_drawpointstrip@8", offsetof(Lists, drawpointstrip)},
    {"_VEXHAL_drawtristrip@8", offsetof(Lists, drawtristrip)},
    {"_VEXHAL_drawtrifan@8", offsetof(Lists, drawtrifan)},
    {"_VEXHAL_drawlinestrip@8", offsetof(Lists, drawlinestrip)},
};

// Where the bound entry of an older name is kept, or null for a name of neither set.
char* place(const char* name, VEXHAL_PROCS& current, Lists& listed) {
    // Offsets count bytes, hence the char pointers. A name in both sets would go to the current
    // one.
    for (const VEXHAL_BINDING& b : VEXHAL_BINDINGS)
        if (std::strcmp(b.name, name) == 0) return reinterpret_cast<char*>(&current) + b.offset;
    for (const ListName& l : listnames)
        if (std::strcmp(l.name, name) == 0) return reinterpret_cast<char*>(&listed) + l.offset;
    return nullptr;
}

}  // namespace

bool load(const char* path) {
    unload();
    handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    const VEXHAL_EXPORT* rows = table();
    // Bound into locals first, so procs and lists are filled only once every name has been found.
    VEXHAL_PROCS current{};
    Lists listed{};
    for (const char* name : VEXHAL_OLDNAMES) {
        void* entry = VEXHAL_findexport(rows, name);
        char* at = place(name, current, listed);
        if (entry == nullptr || at == nullptr) {
            unload();
            return false;
        }
        // Copies the pointer's bits, as the field's function type is not known here.
        std::memcpy(at, &entry, sizeof entry);
    }
    procs = current;
    lists = listed;
    return true;
}

void unload() {
    if (handle != nullptr) dlclose(handle);
    handle = nullptr;
    procs = {};
    lists = {};
}

void* module() { return handle; }

void* exported(const char* name) { return VEXHAL_findexport(table(), name); }

bool connect(bool windowed) {
    if (procs.setstate == nullptr) return false;
    // A window that already exists is kept as it is, whatever windowed asks for.
    if (GRAPH_display.window.load() == nullptr && GRAPH_init(640, 480, windowed ? 0 : 1) == nullptr)
        return false;
    procs.setstate(STATE_HOSTWINDOWED, windowed ? 1 : 0);
    procs.setstate(STATE_HOSTWINDOW, GRAPH_getwindowhandle());
    procs.setstate(STATE_HOSTSERVICES, reinterpret_cast<intptr_t>(&VEXHAL_host));
    return true;
}

void disconnect() { GRAPH_destroywindow(); }

VEXHAL_PROCS current() {
    // The copied entries point into the module and end with unload, while the three draws below
    // look in lists at each call.
    VEXHAL_PROCS p = procs;
    p.tfree = VEXHAL_notfree;
    p.getstate = VEXHAL_nogetstate;
    p.drawtristrip = tristrip;
    p.drawtrifan = trifan;
    p.drawlinestrip = linestrip;
    return p;
}

}  // namespace oldhost
