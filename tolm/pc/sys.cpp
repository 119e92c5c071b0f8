/*
 * Gives the rest of the program one set of SYS_ calls for threads, locks, events, timers and sync
 * tasks, nearly all passed straight on to the modules that do the work. The few with logic of
 * their own deal with the program name, the single-instance check, the desktop size and the last
 * error, which is kept in errno.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/system/instance.h"
#include "platform/window/window.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"

// The first value set stays: SYS_singleinstance and GRAPH_init fill it only while it is null, and
// GRAPH_createwindow hands it to the new window.
const char* SYS_appname = nullptr;

LOCK_Record* SYS_lockcreate() { return LOCK_create(); }
void SYS_lockenter(LOCK_Record* lock) { LOCK_enter(lock); }
void SYS_lockleave(LOCK_Record* lock) { LOCK_leave(lock); }
void SYS_lockdestroy(LOCK_Record* lock) { LOCK_destroy(lock); }
void SYS_threadinit(int entries) { THREAD_init(entries); }

SYS_Handle SYS_threadcreate(void (*entry)(), uint32_t stacksize, int32_t priority, THREAD_Record* record) {
    return THREAD_create(entry, stacksize, priority, record);
}

SYS_Handle SYS_threadcreatearg(void (*entry)(void*), void* argument, uint32_t stacksize, int32_t priority,
                               THREAD_Record* record) {
    return THREAD_createarg(entry, argument, stacksize, priority, record);
}

void SYS_threadkill(THREAD_Record* record) { THREAD_kill(record); }
void SYS_threadexit() { THREAD_exit(); }
void SYS_sleep(uint32_t milliseconds) { THREAD_sleep(milliseconds); }
void SYS_sleepticks(uint32_t ticks) { THREAD_sleepticks(ticks); }
int SYS_threadiscurrent(const THREAD_Record* record) { return THREAD_iscurrent(record); }
int32_t SYS_threadgetpriority(const THREAD_Record* record) { return THREAD_getpriority(record); }
void SYS_threadsetpriority(const THREAD_Record* record, int32_t priority) {
    THREAD_setpriority(record, priority);
}
SYS_Handle SYS_eventcreate() { return EVENT_create(); }
void SYS_eventset(SYS_Handle event) { EVENT_set(event); }
int SYS_eventpoll(SYS_Handle event) { return EVENT_poll(event); }
void SYS_eventwait(SYS_Handle handle) { EVENT_wait(handle); }
int SYS_eventwaitticks(SYS_Handle handle, uint32_t ticks) { return EVENT_waitticks(handle, ticks); }
// Has no timeout: it waits until one of the events is set.
SYS_Handle SYS_eventwaitany(int count, const SYS_Handle* handles) {
    return EVENT_waitanyforever(count, handles);
}
void SYS_closehandle(SYS_Handle handle) { EVENT_close(handle); }
void SYS_sortkeyvalue(int32_t n, int32_t* keys, int32_t* values) { SORT_keyvalue(n, keys, values); }

void SYS_synctaskadd(SYNCTASK_Function function, int32_t period, int32_t delay) {
    SYNCTASK_add(function, period, delay);
}
void SYS_synctaskremove(SYNCTASK_Function function) { SYNCTASK_remove(function); }
int32_t SYS_synctaskrun(int32_t argument) { return SYNCTASK_run(argument); }
void SYS_timeraddhook(TIMER_Hook routine) { TIMER_addhook(routine); }
void SYS_timerremovehook(TIMER_Hook routine) { TIMER_removehook(routine); }
uint32_t SYS_ticks() { return TIMER_ticks(); }

namespace {

const char* program_path() {
    // Static, because SYS_appname may keep pointing to it after the call.
    static char path[4096];
    if (!path[0]) {
        ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        // readlink adds no terminator, hence the byte kept free above. On failure it returns -1
        // and the path becomes empty, so the next call tries again.
        path[n > 0 ? n : 0] = '\0';
    }
    return path;
}

}  // namespace

// Returns 0 if this process may go on, and otherwise ends it without returning. A given name is
// used for the lock even when SYS_appname is already set.
int SYS_singleinstance(const char* name) {
    if (!SYS_appname) SYS_appname = name ? name : program_path();
    // The per-user lock stands for the named mutex; it is held until the process ends.
    if (instance_lock(name ? name : SYS_appname) != 0) return 0;
    // The first instance's window lives in another process; there is nothing to bring forward.
    SYS_exit();
}

// The caller's array needs room for three values; the third is set to 0 and the height is also
// returned.
int32_t SYS_screensize(int32_t size[3]) {
    int32_t w = 0, h = 0;
    window_desktop_mode(&w, &h);
    size[0] = w;
    size[1] = h;
    size[2] = 0;
    return h;
}

// errno is separate for each thread, and a library call in between may change it.
void SYS_setlasterror(uint32_t value) { errno = static_cast<int>(value); }
uint32_t SYS_getlasterror() { return static_cast<uint32_t>(errno); }

int SYS_notimplemented(char* buffer) {
    // Writes "[    0] sorry, not implemented", so a non-null buffer must hold 31 bytes with the
    // terminator.
    if (buffer) std::sprintf(buffer, "[%5d] sorry, not implemented", 0);
    return 0;
}

int SYS_returnone() { return 1; }
