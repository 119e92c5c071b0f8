/*
 * Loads a render module as a shared library, binds its entry points into one table and runs the
 * display through them. Setting a mode loads a module if none is bound, starts the display, scores
 * the module's modes and records the size really obtained. Closing stops the display before
 * unloading, since the module's restore entry has to run while its library is still there. One
 * static record holds the bound module, selected slot, running state and mode; the slots keep
 * bindings that can be swapped in.
 */
#include "tolm/pc/set3d.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/print.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/ddraw.h"
#include "tolm/pc/startup.h"
#include "tolm/pc/thread.h"

VEXHAL_PROCS VEXHAL_procs;
// Flags 9 have bit 0 set, so GRAPH_setmode goes full screen unless the program changes them.
GRAPH_ModeSettings GRAPH_MODESETTINGS = {0, 0, 0, 9, 2, 1};

namespace {

constexpr size_t NAMEBUFFER = 512;

struct LoaderState {
    void* module;
    int32_t slot = 1;
    const char* lastname;
    char lastnamecopy[NAMEBUFFER];
    bool openedbysetmode;
    int32_t started;  // the VEXHAL_init result while the display runs
    int32_t mode;
    decltype(VEXHAL_PROCS::window) savedwindow;  // the module's own window entry while wrapped
    bool stopregistered;
    bool closeregistered;
};

LoaderState loader;
VEXHAL_DRIVERSLOT slots[VEXHAL_SLOTS];

// A number outside 0 to 7 becomes slot 0: 8 and -1 both give 0.
int32_t slotnumber(int32_t slot) { return slot >= 0 && slot < VEXHAL_SLOTS ? slot : 0; }

// Modules live next to the executable; a bare name is looked for there first, then
// along the system's library search.
void* openlibrary(const char* file) {
    if (std::strchr(file, '/') == nullptr) {
        char exe[NAMEBUFFER];
        // readlink writes no terminator, so one byte is held back for it.
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) {
            exe[n] = '\0';
            char* slash = std::strrchr(exe, '/');
            char path[2 * NAMEBUFFER];
            // The precision cuts the path at its last slash: /opt/app/run and hw.so give
            // /opt/app/hw.so. A path that does not fit is not tried.
            if (slash != nullptr && std::snprintf(path, sizeof path, "%.*s/%s", static_cast<int>(slash - exe),
                                                  exe, file) < static_cast<int>(sizeof path)) {
                if (void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL)) return handle;
            }
        }
    }
    return dlopen(file, RTLD_NOW | RTLD_LOCAL);
}

// Module names are the Windows ones ("hwdx6.dll"); the shared object is found under
// the same name ending in ".so".
void* openmodule(const char* file) {
    if (void* handle = openlibrary(file)) return handle;
    size_t length = std::strlen(file);
    // The suffix is compared without regard to case, and only such names get the second try:
    // hwdx6.dll has length 9, so its first 5 characters become hwdx6.so.
    if (length < 4 || strcasecmp(file + length - 4, ".dll") != 0) return nullptr;
    char so[NAMEBUFFER];
    if (std::snprintf(so, sizeof so, "%.*s.so", static_cast<int>(length - 4), file) >=
        static_cast<int>(sizeof so))
        return nullptr;
    return openlibrary(so);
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
        // The offset says which member of VEXHAL_PROCS to fill; copying the bytes lets one loop
        // store function pointers of different types. A missing entry is stored as null.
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

// Makes a saved binding the live one without opening or closing a library. Slots hold unhooked
// window entries, so savedwindow is cleared to match, and VEXHAL_installhooks has to run again for
// the hook to return.
void VEXHAL_selectslot(int32_t slot) {
    slot = slotnumber(slot);
    loader.slot = slot;
    loader.module = slots[slot].module;
    VEXHAL_procs = slots[slot].procs;
    loader.savedwindow = nullptr;
}

void VEXHAL_storeslot(int32_t slot) {
    slot = slotnumber(slot);
    slots[slot].module = loader.module;
    slots[slot].procs = VEXHAL_procs;
    // A slot keeps the module's own window entry, never the hook around it.
    if (loader.savedwindow != nullptr) slots[slot].procs.window = loader.savedwindow;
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
    void* module = openmodule(file);
    if (module == nullptr) {
        std::snprintf(file, sizeof file, "%sz", name);
        module = openmodule(file);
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
    // Slot 0 is the binding of no module: closing selects it again, so it must stay empty.
    if (loader.slot == 0) loader.slot = 1;
    if (procs.tfree == nullptr) procs.tfree = VEXHAL_notfree;
    loader.module = module;
    VEXHAL_procs = procs;
    loader.savedwindow = nullptr;
    // Kept as a copy: the caller's string (an environment value, say) may not outlive it.
    std::snprintf(loader.lastnamecopy, sizeof loader.lastnamecopy, "%s", name);
    loader.lastname = loader.lastnamecopy;
    VEXHAL_procs.setstate(STATE_VERSION, VEXHAL_VERSION);
    VEXHAL_storeslot(loader.slot);
    return 1;
}

// The pointers in VEXHAL_procs lead into the library, so both they and the old slot are emptied
// once it is closed. The slot number is read first because VEXHAL_selectslot(0) overwrites it;
// afterwards the current slot is 0.
void VEXHAL_closedll() {
    if (loader.module != nullptr) {
        dlclose(loader.module);
        loader.module = nullptr;
    }
    int32_t slot = loader.slot;
    VEXHAL_selectslot(0);
    VEXHAL_storeslot(slot);
}

// Since closing leaves slot 0 selected, a module loaded here goes into slot 1, whichever slot was
// current. A name that is empty, also after the ! or from the environment, answers 0 with nothing
// bound.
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

// The size must match exactly and there must be enough pages, counted by depthpages when a depth
// buffer is wanted. The score is the depth difference, doubled when the mode has less than asked:
// for 24 bits a 32-bit mode scores 8 and a 16-bit one 16.
int32_t VEXHAL_scoremode(const VEXHAL_MODE* mode, int32_t width, int32_t height, int32_t depth, int32_t pages,
                         int32_t wantdepthbuffer) {
    int32_t limit = wantdepthbuffer ? mode->depthpages : mode->pages;
    if (mode->width != width || mode->height != height || mode->available == 0 || limit < pages)
        return VEXHAL_UNUSABLE;
    int32_t d = mode->depth - depth;
    if (d < 0) d = 2 * (depth - mode->depth);
    if (mode->depth <= 8 && depth > 8) return VEXHAL_UNUSABLE;
    // For a request of 8 bits or fewer a deeper mode is a poor substitute: 16 bits against a
    // wanted 8 scores 4 * 8 = 32.
    if (mode->depth > 8 && depth <= 8) return 4 * d;
    return d;
}

int32_t VEXHAL_findmode(int32_t width, int32_t height, int32_t depth, int32_t pages, int32_t depthrequest) {
    if (VEXHAL_procs.about == nullptr) return 0;
    const VEXHAL_ABOUT* about = VEXHAL_procs.about();
    if (about == nullptr || about->modelist == nullptr) return 0;
    int32_t best = 0;
    int32_t bestscore = VEXHAL_UNUSABLE;
    // Mode numbers start at 1 and index modelist directly, so element 0 is not looked at and the
    // list must reach modecount. Only a lower score replaces the best, so the first of equal modes
    // wins; 0 means none fits.
    for (int32_t m = 1; m <= about->modecount; ++m) {
        int32_t score = VEXHAL_scoremode(&about->modelist[m], width, height, depth, pages, depthrequest != 0);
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
    VEXHAL_procs.setstate(STATE_CALLBACK, reinterpret_cast<intptr_t>(&VEXHAL_statechanged));
    // Wrapping twice would save the hook as the module's entry, and the hook would then call
    // itself without end.
    if (loader.savedwindow == nullptr && VEXHAL_procs.window != nullptr) {
        loader.savedwindow = VEXHAL_procs.window;
        VEXHAL_procs.window = VEXHAL_windowhook;
    }
}

void VEXHAL_removehooks() {
    if (VEXHAL_procs.setstate != nullptr) VEXHAL_procs.setstate(STATE_CALLBACK, 0);
    if (loader.savedwindow != nullptr) {
        VEXHAL_procs.window = loader.savedwindow;
        loader.savedwindow = nullptr;
    }
}

// Takes the place of the module's window entry. The current window is unlocked and cleared before
// the module switches page, and the new page is selected only if the module accepts it.
int32_t VEXHAL_windowhook(int32_t page) {
    WINDOW_unlock();
    WINDOW_clearcurrent();
    if (loader.savedwindow == nullptr) return 0;
    int32_t result = loader.savedwindow(page);
    if (result) WINDOW_selectpage(page);
    return result;
}

// ---- Display start and stop -------------------------------------------------------------

namespace {

LOCK_Record* displaylock() {
    if (SYS_applock == nullptr) THREAD_init(0);
    return SYS_applock;
}

// Asks the module whether it wants the idle poll (and polls it once).
bool idlewanted() {
    return VEXHAL_procs.setstate != nullptr && VEXHAL_procs.setstate(STATE_IDLEPOLL, 0) != 0;
}

}  // namespace

int32_t VEXHAL_displaystarted() { return loader.started; }

int32_t VEXHAL_idletask(int32_t, int32_t) {
    if (VEXHAL_procs.setstate != nullptr) VEXHAL_procs.setstate(STATE_IDLEPOLL, 0);
    return 0;
}

int32_t VEXHAL_startdisplay(int32_t windowed) {
    if (GRAPH_MODESETTINGS.width == 0) GRAPH_MODESETTINGS.width = 640;
    if (GRAPH_MODESETTINGS.height == 0) GRAPH_MODESETTINGS.height = 480;
    displaylock();
    if (VEXHAL_procs.init == nullptr) return loader.started;
    // A running display is stopped first: a module takes one init between restores, so a
    // second start would be refused and leave the program without its window.
    if (loader.started != 0) VEXHAL_stopdisplay(0);
    // A window on the desktop is always made afresh.
    if (windowed && GRAPH_display.window.load() != nullptr) GRAPH_destroywindow();
    if (GRAPH_display.window.load() == nullptr &&
        GRAPH_init(GRAPH_MODESETTINGS.width, GRAPH_MODESETTINGS.height, windowed ? 0 : 1) == nullptr)
        return loader.started;
    // Sent before init so that the module has its window handle and host services when it starts.
    VEXHAL_procs.setstate(STATE_HOSTWINDOWED, windowed ? 1 : 0);
    VEXHAL_procs.setstate(STATE_HOSTWINDOW, GRAPH_getwindowhandle());
    VEXHAL_procs.setstate(STATE_HOSTSERVICES, reinterpret_cast<intptr_t>(&VEXHAL_host));
    int32_t result = VEXHAL_procs.init();
    if (result == 0) {
        GRAPH_destroywindow();
        return loader.started;
    }
    if (idlewanted()) SYNCTASK_add(VEXHAL_idletask, 1, 1);
    if (!loader.stopregistered) {
        loader.stopregistered = true;
        SYS_atexit(VEXHAL_exitstop);
    }
    SYS_abortrelease = VEXHAL_abortstop;
    loader.started = result;
    return result;
}

// Does nothing when the display is not running, so the exit routine may follow a normal stop. The
// idle task goes first so that it does not go on polling a restored module. With destroywindow 0
// the window is left for the next start.
int32_t VEXHAL_stopdisplay(int32_t destroywindow) {
    if (loader.started == 0) return 0;
    if (idlewanted()) SYNCTASK_remove(VEXHAL_idletask);
    if (VEXHAL_procs.restore != nullptr) VEXHAL_procs.restore();
    if (destroywindow) GRAPH_destroywindow();
    loader.started = 0;
    return 0;
}

void VEXHAL_exitstop() { VEXHAL_stopdisplay(1); }

LOCK_Record* VEXHAL_abortstop() {
    VEXHAL_stopdisplay(1);
    SYS_abortrelease = nullptr;
    return nullptr;
}

// ---- Display modes ----------------------------------------------------------------------

int32_t GRAPH_setmode(int32_t width, int32_t height, int32_t depth, int32_t pages, int32_t depthbits) {
    if (width == 0) width = 640;
    if (height == 0) height = 480;
    if (depth == 0) depth = 16;
    if (pages == 0) pages = 2;
    if (depthbits == 1) depthbits = depth;
    // Request 1 stands for under 24 bits and 2 for 24 or more: depthbits 1 with depth 16 gives 1,
    // with depth 32 gives 2.
    int32_t request = depthbits == 0 ? 0 : depthbits < 24 ? 1 : 2;

    loader.openedbysetmode = false;
    if (loader.module == nullptr) {
        // Copied because lastname points at lastnamecopy, which VEXHAL_opendll rewrites from the
        // name it is given; source and target must not overlap.
        char name[NAMEBUFFER];
        std::snprintf(name, sizeof name, "%s",
                      loader.lastname != nullptr ? loader.lastname : VEXHAL_DEFAULTMODULE);
        loader.openedbysetmode = true;
        if (!VEXHAL_setdriver(name)) return 0;
    }

    GRAPH_MODESETTINGS.width = width;
    GRAPH_MODESETTINGS.height = height;
    if (!VEXHAL_startdisplay((GRAPH_MODESETTINGS.flags & GRAPH_FULLSCREEN) == 0)) return 0;

    if (loader.mode == 0) {
        if (!loader.closeregistered) {
            loader.closeregistered = true;
            SYS_atexit(GRAPH_closemode);
        }
        SYS_abortrelease = GRAPH_minimize;
        VEXHAL_installhooks();
    }

    int32_t mode = VEXHAL_findmode(width, height, depth, pages, request);
    if (mode == 0) {
        const VEXHAL_ABOUT* about = VEXHAL_procs.about();
        if (about != nullptr && (about->flags & VEXHAL_SOFTWARE) != 0) {
            mode = VEXHAL_findmode(width, height, depth, pages, 0);
            if (mode != 0) {
                request = 0;
                GRAPH_MODESETTINGS.depthbuffer = 0;
            }
        }
        if (mode == 0) mode = 1;
    }

    int32_t result = 0;
    if (VEXHAL_procs.setvideomode(mode, pages, request) && VEXHAL_procs.about() != nullptr) {
        WINDOW_initpages();
        // Setting the display window tests that the page can be made current; it is unset again,
        // so the caller has to set its own.
        result = WINDOW_set(WINDOW_displayrecord());
        WINDOW_unset();
        if (result) {
            const WINDOW* page = WINDOW_displayrecord();
            // Written back only on success, with the page's real size and depth, so later readers
            // see what was obtained rather than what was asked for.
            loader.mode = mode;
            GRAPH_MODESETTINGS.width = page->width;
            GRAPH_MODESETTINGS.height = page->height;
            GRAPH_MODESETTINGS.depth = page->bits;
            GRAPH_MODESETTINGS.pages = pages;
        }
    }
    return result;
}

// With no mode set it returns at once. The display is stopped before the driver is unloaded
// because restore lives in the module. lastname survives, so the next GRAPH_setmode can load the
// same module.
void GRAPH_closemode() {
    if (loader.mode == 0) return;
    WINDOW_unset();
    VEXHAL_stopdisplay(1);
    if (loader.openedbysetmode) {
        VEXHAL_setdriver(nullptr);
        loader.openedbysetmode = false;
    }
    loader.mode = 0;
    SYS_abortrelease = nullptr;
}

LOCK_Record* GRAPH_minimize() {
    if (THREAD_iscurrent(nullptr)) {
        GRAPH_closemode();
        return nullptr;
    }
    LOCK_Record* lock = SYS_applock;
    if (lock == nullptr) return nullptr;
    LOCK_enter(lock);
    if (WindowHandle window = GRAPH_display.window.load()) window_minimise(window);
    return lock;
}

// ---- Host services ------------------------------------------------------------------------

void VEXHAL_hostyield() { SYNCTASK_run(0); }

intptr_t GRAPH_getwindowhandle() { return reinterpret_cast<intptr_t>(GRAPH_display.window.load()); }

int32_t VEXHAL_hostsetmsghandler(uint32_t message, void* handler) {
    return GRAPH_setmsghandler(message, reinterpret_cast<GRAPH_MSGHANDLER>(handler));
}

void* VEXHAL_hostgetmsghandler(uint32_t message) {
    return reinterpret_cast<void*>(GRAPH_getmsghandler(message));
}

void VEXHAL_hostdirectdraw(void* object) {
    GRAPH_setdirectdraw(&GRAPH_display, static_cast<DisplayObject*>(object));
}

// Here both flags change only while SYS_applock is held: set after entering, cleared in reverse
// order before leaving.
void VEXHAL_hostlock(int32_t enter) {
    if (SYS_applock == nullptr) return;
    if (enter) {
        LOCK_enter(SYS_applock);
        SYS_setlockedbydriver(1);
        GRAPH_display.locked = 1;
    } else {
        GRAPH_display.locked = 0;
        SYS_setlockedbydriver(0);
        LOCK_leave(SYS_applock);
    }
}

void VEXHAL_hostevent(int32_t event, intptr_t) {
    if (event == VEXHAL_EVENTLOST && GRAPH_repainthook != nullptr) GRAPH_repainthook();
}

// The text goes through %s so that percent signs in it are not read as formats. Severity 0 goes to
// the abort hook; 2 prints with 2, any other value with 6.
void VEXHAL_hostmessage(int32_t severity, const char* text) {
    if (text == nullptr) text = "";
    if (severity == 0) {
        SYS_aborthook("%s", text);
    } else {
        PRINT_printf(severity == 2 ? 2 : 6, "%s", text);
    }
}

// Filled by position, so the order has to match the members of VEXHAL_HOST.
const VEXHAL_HOST VEXHAL_host = {
    VEXHAL_hostyield,      GRAPH_getwindowhandle, VEXHAL_hostsetmsghandler, VEXHAL_hostgetmsghandler,
    VEXHAL_hostdirectdraw, VEXHAL_hostlock,       VEXHAL_hostmessage,       VEXHAL_hostevent,
};
