/*
 * Hands out recursive locks from a pooled free list and keeps a table of running threads. A thread
 * is known by its table position together with a serial, so a record whose entry was freed or
 * reused no longer matches and the thread counts as ended. Creation fills the record and the table
 * before the thread is resumed, then waits until the thread has copied its start data; the entry
 * is released when the start routine ends. The table lock guards the entries, while SYS_applock
 * lets one creation run at a time. The first THREAD_init call, explicit or from within another
 * function, sets up the table and both locks.
 */
#include "tolm/pc/thread.h"

#include <pthread.h>

#include <cstring>
#include <mutex>

#include "tolm/cmn/mem.h"
#include "tolm/pc/inittmr.h"

// ---- Lock pool --------------------------------------------------------------------------

struct LOCK_Record {
    pthread_mutex_t section;  // recursive: the holder may enter again
    // Links free records only; null while the lock is in use.
    LOCK_Record* poolnext;
    // LOCK_FREETAG while the record is in the pool, 0 while it is handed out.
    uint32_t tag;
};

LOCK_Record* SYS_applock = nullptr;

namespace {

std::mutex g_poolmutex;  // the pool itself is shared by every thread
LOCK_Record* g_pool = nullptr;
// Records to ask for at the next growth, updated to the number that the last allocation had room
// for.
size_t g_growcount = 32;

struct ThreadSystem {
    bool initialised = false;
    uint32_t mainid = 0;
    SYS_Handle mainhandle = nullptr;
    THREAD_Entry* table = nullptr;
    // Stays 0 if the table could not be allocated; registration then fails, but threads can still
    // be started.
    int32_t capacity = 0;
    uint32_t nextserial = 1;
    LOCK_Record* tablelock = nullptr;
};
ThreadSystem g_threads;
std::once_flag g_threadonce;
std::atomic<int32_t> g_lockedbydriver{0};

// The caller must hold g_poolmutex, which is not recursive. Returns 0 with the pool unchanged if
// no memory is available.
int grow_locked() {
    size_t bytes = g_growcount * sizeof(LOCK_Record);
    auto* records = static_cast<LOCK_Record*>(MEM_pagealloc(&bytes));
    if (!records) return 0;
    // Recomputed from bytes, which MEM_pagealloc receives by address, so that the whole block is
    // put to use.
    g_growcount = bytes / sizeof(LOCK_Record);
    for (size_t i = 0; i < g_growcount; i++) {
        records[i].tag = LOCK_FREETAG;
        records[i].poolnext = g_pool;
        g_pool = &records[i];
    }
    return 1;
}

// The thread system's own locks are made before THREAD_init has finished.
LOCK_Record* make_lock() {
    // Must not call THREAD_init: init_once uses this function, and entering the same call_once
    // again from inside it would deadlock.
    LOCK_Record* r;
    {
        // The pool is held just long enough to unlink a record; after that the record belongs to
        // this caller alone and can be set up unguarded.
        std::lock_guard guard(g_poolmutex);
        if (!g_pool && !grow_locked()) return nullptr;
        r = g_pool;
        g_pool = r->poolnext;
    }
    std::memset(&r->section, 0, sizeof r->section);
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // Nested entry is relied on: THREAD_kill and THREAD_wait hold the table lock while
    // THREAD_entry takes it again.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&r->section, &attr);
    pthread_mutexattr_destroy(&attr);
    r->poolnext = nullptr;
    r->tag = 0;
    return r;
}

}  // namespace

int LOCK_grow() {
    std::lock_guard guard(g_poolmutex);
    return grow_locked();
}

// Returns null when the pool is empty and cannot grow.
LOCK_Record* LOCK_create() {
    THREAD_init(0);
    return make_lock();
}

void LOCK_enter(LOCK_Record* lock) { pthread_mutex_lock(&lock->section); }
void LOCK_leave(LOCK_Record* lock) { pthread_mutex_unlock(&lock->section); }

void LOCK_destroy(LOCK_Record* lock) {
    if (!lock) return;
    // The mutex must not be held by anyone here. It is destroyed before the record joins the pool,
    // since another thread may take the record at once.
    pthread_mutex_destroy(&lock->section);
    std::lock_guard guard(g_poolmutex);
    lock->tag = LOCK_FREETAG;
    lock->poolnext = g_pool;
    g_pool = lock;
}

// ---- Thread table -----------------------------------------------------------------------

namespace {

void init_once(int entries) {
    // Runs once, so the size comes from the first caller. Most functions here call THREAD_init(0),
    // so a program that wants a size other than 100 must ask for it before using them.
    if (entries <= 0) entries = 100;
    size_t bytes = static_cast<size_t>(entries) * sizeof(THREAD_Entry);
    g_threads.table = static_cast<THREAD_Entry*>(MEM_pagealloc(&bytes));
    g_threads.capacity = g_threads.table ? static_cast<int32_t>(bytes / sizeof(THREAD_Entry)) : 0;
    g_threads.tablelock = make_lock();
    // Whichever thread gets here first is treated as the main thread.
    g_threads.mainid = sysobj::thread_current_id();
    g_threads.mainhandle = sysobj::thread_current();
    SYS_applock = make_lock();
    g_threads.initialised = true;
}

struct StartData {
    std::atomic<SYS_Handle> handshake;
    THREAD_Record* record;
    void (*entry)();
    void (*entryarg)(void*);
    void* argument;
};

struct StartEnd {
    int32_t position;
    uint32_t serial;
    // Runs when the start routine is left. If the entry was already released by THREAD_kill or
    // THREAD_forget, the serial no longer matches and nothing is freed twice.
    ~StartEnd() { THREAD_unregister(position, serial); }
};

void THREAD_start(void* p) {
    auto* start = static_cast<StartData*>(p);
    // Everything is copied out first because StartData lives on the creator's stack, which may be
    // gone once the handshake is cleared.
    THREAD_Record* record = start->record;
    void (*entry)() = start->entry;
    void (*entryarg)(void*) = start->entryarg;
    void* argument = start->argument;
    // The creator fills the record before it resumes this thread.
    StartEnd end{record->position, record->serial};
    start->handshake.store(nullptr);  // from here on the creator's stack is not used
    if (entryarg)
        entryarg(argument);
    else if (entry)
        entry();
}

SYS_Handle create_thread(void (*entry)(), void (*entryarg)(void*), void* argument, uint32_t stacksize,
                         int32_t priority, THREAD_Record* record) {
    THREAD_init(0);
    // Held until the new thread has taken its start data, so creations happen one after another.
    LOCK_enter(SYS_applock);
    StartData start{{nullptr}, record, entry, entryarg, argument};
    uint32_t id = 0;
    SYS_Handle h = sysobj::thread_create(THREAD_start, &start, stacksize, &id);
    if (!h) {
        LOCK_leave(SYS_applock);
        return nullptr;
    }
    // Must be stored before the thread is resumed; otherwise it could overwrite the thread's null
    // and the wait below would not end.
    start.handshake.store(h);
    record->stacksize = stacksize;
    record->priority = priority;
    record->reserved = 0;
    // These values remain if the table is full and mark the record as unregistered for the
    // functions that follow a thread.
    record->position = -1;
    record->serial = 0;
    // A full table does not stop the thread from running; the record then holds the handle itself.
    if (!THREAD_register(record, h, id)) {
        record->handle = h;
        record->threadid = id;
    }
    THREAD_setpriority(record, priority);
    sysobj::thread_resume(h);
    while (start.handshake.load() != nullptr) sysobj::sleep_ms(1, true);
    LOCK_leave(SYS_applock);
    // For a registered thread the table owns this handle and closes it when the entry is released,
    // so the caller must not close it.
    return h;
}

SYS_Handle handle_of(const THREAD_Record* record) {
    // A null record stands for the main thread. THREAD_SELF gives null because its callers fetch a
    // handle to the current thread themselves.
    if (record == nullptr) return g_threads.mainhandle;
    if (record == THREAD_SELF) return nullptr;
    return record->handle;
}

}  // namespace

void THREAD_init(int entries) { std::call_once(g_threadonce, init_once, entries); }

int THREAD_capacity() {
    THREAD_init(0);
    return g_threads.capacity;
}

SYS_Handle THREAD_create(void (*entry)(), uint32_t stacksize, int32_t priority, THREAD_Record* record) {
    return create_thread(entry, nullptr, nullptr, stacksize, priority, record);
}

SYS_Handle THREAD_createarg(void (*entry)(void*), void* argument, uint32_t stacksize, int32_t priority,
                            THREAD_Record* record) {
    return create_thread(nullptr, entry, argument, stacksize, priority, record);
}

// Takes the first empty entry, which from then on owns the handle. Returns 0 and leaves the record
// untouched if the table is full.
int THREAD_register(THREAD_Record* record, SYS_Handle handle, uint32_t threadid) {
    THREAD_init(0);
    LOCK_enter(g_threads.tablelock);
    int result = 0;
    for (int32_t i = 0; i < g_threads.capacity; i++) {
        THREAD_Entry& e = g_threads.table[i];
        if (e.serial != 0) continue;
        uint32_t serial = g_threads.nextserial++;
        if (serial == 0) serial = g_threads.nextserial++;  // 0 marks an empty entry
        e.serial = serial;
        e.handle = handle;
        e.threadid = threadid;
        record->handle = handle;
        record->threadid = threadid;
        record->serial = serial;
        record->position = i;
        result = 1;
        break;
    }
    LOCK_leave(g_threads.tablelock);
    return result;
}

void THREAD_unregister(int32_t position, uint32_t serial) {
    THREAD_init(0);
    if (position < 0 || position >= g_threads.capacity || serial == 0) return;
    SYS_Handle closing = nullptr;
    LOCK_enter(g_threads.tablelock);
    THREAD_Entry& e = g_threads.table[position];
    // Comparing serials makes late or repeated calls harmless: an entry reused by another thread
    // has a different serial and is left alone.
    if (e.serial == serial) {
        closing = e.handle;
        e = THREAD_Entry{};
    }
    LOCK_leave(g_threads.tablelock);
    sysobj::handle_close(closing);
}

THREAD_Entry* THREAD_entry(const THREAD_Record* record) {
    THREAD_init(0);
    if (!record || record == THREAD_SELF) return nullptr;
    if (record->position < 0 || record->position >= g_threads.capacity) return nullptr;
    // The lock is released again before returning, so a caller that reads the entry should already
    // hold it, as THREAD_kill and THREAD_wait do.
    LOCK_enter(g_threads.tablelock);
    THREAD_Entry* e = &g_threads.table[record->position];
    if (e->serial != record->serial || record->serial == 0) e = nullptr;
    LOCK_leave(g_threads.tablelock);
    return e;
}

int THREAD_isdone(const THREAD_Record* record) {
    if (!record || record == THREAD_SELF) return 0;
    if (record->position < 0) return 0;  // never registered: cannot be followed
    // A registered thread is done once its entry is gone, which is also the case after
    // THREAD_forget or THREAD_kill.
    return THREAD_entry(record) ? 0 : 1;
}

void THREAD_forget(THREAD_Record* record) {
    if (!record || record == THREAD_SELF) return;
    if (record->position < 0) {
        // A thread started while the table was full keeps its handle in the record alone.
        sysobj::handle_close(record->handle);
        record->handle = nullptr;
        return;
    }
    // Gives up the entry and its handle without stopping the thread.
    THREAD_unregister(record->position, record->serial);
}

void THREAD_kill(THREAD_Record* record) {
    THREAD_init(0);
    if (record == THREAD_SELF || (record && record->threadid == sysobj::thread_current_id())) {
        sysobj::thread_exit_current();  // the start routine releases the entry on the way out
    }
    if (!record) return;
    // Stopping a thread from outside is not possible safely: the request is cooperative.
    SYS_Handle h = nullptr;
    LOCK_enter(g_threads.tablelock);
    // The duplicate stays valid even if the thread ends and the table's own handle is closed
    // meanwhile. An unregistered thread has no entry and gets no request.
    if (THREAD_Entry* e = THREAD_entry(record)) h = sysobj::handle_duplicate(e->handle);
    LOCK_leave(g_threads.tablelock);
    if (!h) return;
    sysobj::thread_request_stop(h);
    sysobj::handle_close(h);
    // The entry goes at once, though the thread runs on until it notices the request, for example
    // through THREAD_killrequested.
    THREAD_unregister(record->position, record->serial);
}

int THREAD_killrequested() { return sysobj::thread_stop_requested() ? 1 : 0; }

SYS_Handle THREAD_handle(const THREAD_Record* record) { return record ? record->handle : nullptr; }
uint32_t THREAD_id(const THREAD_Record* record) { return record ? record->threadid : 0; }

void THREAD_sleep(uint32_t milliseconds) { sysobj::sleep_ms(milliseconds, true); }

void THREAD_sleepticks(uint32_t ticks) { THREAD_sleep(THREAD_tickstoms(ticks)); }

int THREAD_iscurrent(const THREAD_Record* record) {
    THREAD_init(0);
    if (record == THREAD_SELF) return 1;
    // A null record asks about the main thread.
    uint32_t id = record ? record->threadid : g_threads.mainid;
    return id == sysobj::thread_current_id() ? 1 : 0;
}

int32_t THREAD_getpriority(const THREAD_Record* record) {
    THREAD_init(0);
    SYS_Handle h = handle_of(record);
    // Set only for a handle opened here, so that a handle belonging to the table or a record is
    // not closed below.
    SYS_Handle own = nullptr;
    if (record == THREAD_SELF) h = own = sysobj::thread_current();
    int32_t p = sysobj::thread_priority(h);
    sysobj::handle_close(own);
    // A value outside the known range is reported as 0.
    return (p < THREAD_IDLE || p > THREAD_TIMECRITICAL) ? 0 : p;
}

void THREAD_setpriority(const THREAD_Record* record, int32_t priority) {
    THREAD_init(0);
    // An out-of-range priority is replaced by THREAD_NORMAL, not clamped to the nearest limit.
    if (priority < THREAD_IDLE || priority > THREAD_TIMECRITICAL) priority = THREAD_NORMAL;
    SYS_Handle h = handle_of(record);
    SYS_Handle own = nullptr;
    if (record == THREAD_SELF) h = own = sysobj::thread_current();
    sysobj::thread_set_priority(h, priority);
    sysobj::handle_close(own);
}

int THREAD_wait(const THREAD_Record* record, uint32_t ticks) {
    THREAD_init(0);
    // Returns 1 once the thread has ended, and 0 if the time ran out or there is nothing to wait
    // for.
    if (!record || record == THREAD_SELF || !record->handle) return 0;
    SYS_Handle h = nullptr;
    if (record->position < 0) {
        h = sysobj::handle_duplicate(record->handle);  // unregistered threads keep their handle
    } else {
        LOCK_enter(g_threads.tablelock);
        if (THREAD_Entry* e = THREAD_entry(record)) h = sysobj::handle_duplicate(e->handle);
        LOCK_leave(g_threads.tablelock);
        if (!h) return 1;  // the entry is gone: the thread has ended
    }
    int done;
    // With ticks at 0 the wait has no time limit and goes on in short steps until the thread ends.
    if (ticks > 0) {
        done = sysobj::wait_one(h, THREAD_tickstoms(ticks)) == 0;
    } else {
        // Steps of a hundredth of a second's ticks (10 ms at 100 Hz).
        uint32_t hz = TIMERHZ.load();
        // At 250 Hz this is 2 ticks; below 100 Hz it is a single tick, since the division would
        // give 0.
        uint32_t step = THREAD_tickstoms(hz >= 100 ? hz / 100 : 1);
        // A step of 0 ms would turn the loop into a busy wait.
        if (step == 0) step = 10;
        while (sysobj::wait_one(h, step) != 0) {
        }
        done = 1;
    }
    sysobj::handle_close(h);
    return done ? 1 : 0;
}

void THREAD_exit() {
    THREAD_init(0);
    uint32_t id = sysobj::thread_current_id();
    int32_t position = -1;
    uint32_t serial = 0;
    LOCK_enter(g_threads.tablelock);
    for (int32_t i = 0; i < g_threads.capacity && g_threads.table[i].serial != 0; i++) {
        if (g_threads.table[i].threadid == id) {
            position = i;
            serial = g_threads.table[i].serial;
            break;
        }
    }
    LOCK_leave(g_threads.tablelock);
    // A thread without an entry passes position -1, which is ignored. Otherwise the entry is
    // released here, before the thread leaves.
    THREAD_unregister(position, serial);
    sysobj::thread_exit_current();
}

int SYS_islockedbydriver() { return g_lockedbydriver.load() ? 1 : 0; }
void SYS_setlockedbydriver(int locked) { g_lockedbydriver.store(locked ? 1 : 0); }
