#include "tolm/pc/set3d.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/print.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/ddraw.h"
#include "tolm/pc/thread.h"

VEXHAL_PROCS VEXHAL_procs;
GRAPH_ModeSettings GRAPH_MODESETTINGS = {0, 0, 0, 9, 2, 1};

namespace {

struct LoaderState {
    void* module;
    int32_t slot = 1;
    const char* lastname;
    int32_t mode;
};

LoaderState loader;
VEXHAL_DRIVERSLOT slots[VEXHAL_SLOTS];

constexpr size_t NAMEBUFFER = 512;

int32_t slotnumber(int32_t slot) { return slot >= 0 && slot < VEXHAL_SLOTS ? slot : 0; }

// Modules live next to the executable; a bare name is looked for there first, then
// along the system's library search.
void* openlibrary(const char* file) {
    if (std::strchr(file, '/') == nullptr) {
        char exe[NAMEBUFFER];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) {
            exe[n] = '\0';
            char* slash = std::strrchr(exe, '/');
            char path[2 * NAMEBUFFER];
            if (slash != nullptr &&
                std::snprintf(path, sizeof path, "%.*s/%s", static_cast<int>(slash - exe), exe,
                              file) < static_cast<int>(sizeof path)) {
                if (void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL)) return handle;
            }
        }
    }
    return dlopen(file, RTLD_NOW | RTLD_LOCAL);
}

// Binds every entry the module's table names; answers false when a required one is
// missing (a library without a table misses them all).
bool bindentries(void* module, VEXHAL_PROCS& procs) {
    procs = {};
    const VEXHAL_EXPORT* table = nullptr;
    if (void* exports = dlsym(module, VEXHAL_EXPORTSNAME))
        table = reinterpret_cast<VEXHAL_EXPORTS>(exports)();
    bool complete = true;
    for (const VEXHAL_BINDING& binding : VEXHAL_BINDINGS) {
        void* entry = VEXHAL_findexport(table, binding.name);
        std::memcpy(reinterpret_cast<char*>(&procs) + binding.offset, &entry, sizeof entry);
        if (entry == nullptr && binding.required) complete = false;
    }
    return complete;
}

}  // namespace

intptr_t VEXHAL_nogetstate(int32_t) { return 0; }
int32_t VEXHAL_notfree(int32_t) { return 0; }

void* VEXHAL_module() { return loader.module; }
const char* VEXHAL_lastname() { return loader.lastname; }
int32_t VEXHAL_currentslot() { return loader.slot; }
int32_t VEXHAL_slotcount() { return VEXHAL_SLOTS; }

void VEXHAL_selectslot(int32_t slot) {
    slot = slotnumber(slot);
    loader.slot = slot;
    loader.module = slots[slot].module;
    VEXHAL_procs = slots[slot].procs;
}

void VEXHAL_storeslot(int32_t slot) {
    slot = slotnumber(slot);
    slots[slot].module = loader.module;
    slots[slot].procs = VEXHAL_procs;
}

int32_t VEXHAL_opendll(const char* name) {
    if (name == nullptr) {
        SYS_ABORT("VEXHAL_opendll - NO LIBRARY SPECIFIED.\n");
        return 0;
    }
    // Room for the retry's "z" as well; a name that does not fit is refused, not cut.
    char file[NAMEBUFFER];
    if (std::strlen(name) + 2 > sizeof file) return 0;
    std::snprintf(file, sizeof file, "%s", name);
    void* module = openlibrary(file);
    if (module == nullptr) {
        std::snprintf(file, sizeof file, "%sz", name);
        module = openlibrary(file);
        if (module == nullptr) return 0;
    }
    VEXHAL_PROCS procs;
    if (!bindentries(module, procs)) {
        dlclose(module);
        VEXHAL_procs = {};
        SYS_ABORT("VEXHAL_opendll - not a Vexhal DLL");
        return 0;
    }
    if (procs.getstate == nullptr) procs.getstate = VEXHAL_nogetstate;
    if (procs.tfree == nullptr) procs.tfree = VEXHAL_notfree;
    loader.module = module;
    VEXHAL_procs = procs;
    loader.lastname = name;
    VEXHAL_procs.setstate(STATE_VERSION, VEXHAL_VERSION);
    VEXHAL_storeslot(loader.slot);
    return 1;
}

void VEXHAL_closedll() {
    if (loader.module != nullptr) {
        dlclose(loader.module);
        loader.module = nullptr;
    }
    int32_t slot = loader.slot;
    VEXHAL_selectslot(0);
    VEXHAL_storeslot(slot);
}

int32_t VEXHAL_setdriver(const char* name) {
    VEXHAL_closedll();
    if (name == nullptr) return 1;
    if (name[0] == '!') {
        ++name;
    } else if (const char* chosen = std::getenv("VEXHAL_DRIVERNAME")) {
        name = chosen;
    }
    if (name[0] == '\0') return 0;
    if (loader.slot == 0) loader.slot = 1;
    return VEXHAL_opendll(name);
}

int32_t VEXHAL_scoremode(const VEXHAL_MODE* mode, int32_t width, int32_t height, int32_t depth,
                         int32_t pages, int32_t wantdepthbuffer) {
    int32_t limit = wantdepthbuffer ? mode->depthpages : mode->pages;
    if (mode->width != width || mode->height != height || mode->available == 0 || limit < pages)
        return VEXHAL_UNUSABLE;
    int32_t d = mode->depth - depth;
    if (d < 0) d = 2 * (depth - mode->depth);
    if (mode->depth <= 8 && depth > 8) return VEXHAL_UNUSABLE;
    if (mode->depth > 8 && depth <= 8) return 4 * d;
    return d;
}

int32_t VEXHAL_findmode(int32_t width, int32_t height, int32_t depth, int32_t pages,
                        int32_t depthrequest) {
    if (VEXHAL_procs.about == nullptr) return 0;
    const VEXHAL_ABOUT* about = VEXHAL_procs.about();
    if (about == nullptr || about->modelist == nullptr) return 0;
    int32_t best = 0;
    int32_t bestscore = VEXHAL_UNUSABLE;
    for (int32_t m = 1; m <= about->modecount; ++m) {
        int32_t score =
            VEXHAL_scoremode(&about->modelist[m], width, height, depth, pages, depthrequest != 0);
        if (score < bestscore) {
            best = m;
            bestscore = score;
            if (score == 0) break;
        }
    }
    return best;
}

void VEXHAL_statechanged(int32_t state, intptr_t value) {
    if ((state & 0xFFFF) == STATE_DISPLAYMODE) loader.mode = static_cast<int32_t>(value);
}

int32_t GRAPH_getmode() { return loader.mode; }

void VEXHAL_installhooks() {
    if (VEXHAL_procs.setstate == nullptr) return;
    VEXHAL_procs.setstate(STATE_CALLBACK,
                          reinterpret_cast<intptr_t>(&VEXHAL_statechanged));
}

void VEXHAL_removehooks() {
    if (VEXHAL_procs.setstate != nullptr) VEXHAL_procs.setstate(STATE_CALLBACK, 0);
}

void VEXHAL_hostyield() { SYNCTASK_run(0); }

void VEXHAL_hostlock(int32_t enter) {
    if (SYS_applock == nullptr) return;
    if (enter) {
        LOCK_enter(SYS_applock);
        GRAPH_display.locked = 1;
    } else {
        GRAPH_display.locked = 0;
        LOCK_leave(SYS_applock);
    }
}

void VEXHAL_hostmessage(int32_t severity, const char* text) {
    if (text == nullptr) text = "";
    if (severity == 0) {
        SYS_aborthook("%s", text);
    } else {
        PRINT_printf(severity == 2 ? 2 : 6, "%s", text);
    }
}
