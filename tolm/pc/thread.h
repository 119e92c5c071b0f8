#pragma once
// Threads, events, pooled locks, locked lists and the thin system layer over them.
#include <atomic>
#include <cstdint>

#include "platform/thread/sysobject.h"

// ---- Locks ------------------------------------------------------------------------------

struct LOCK_Record;  // a reentrant critical section from the lock pool

LOCK_Record* LOCK_create();
void LOCK_enter(LOCK_Record* lock);
void LOCK_leave(LOCK_Record* lock);
void LOCK_destroy(LOCK_Record* lock);
int LOCK_grow();

constexpr uint32_t LOCK_FREETAG = 0x46524545;  // 'FREE'

// The application lock (the display lock of the graphics runtime).
extern LOCK_Record* SYS_applock;

// ---- Threads ----------------------------------------------------------------------------

struct THREAD_Record {
    SYS_Handle handle;
    uint32_t stacksize;
    int32_t priority;  // -3 idle .. 3 time-critical
    uint32_t reserved;
    uint32_t threadid;
    uint32_t serial;
    int32_t position;  // table entry, -1 when the table was full
};

struct THREAD_Entry {
    uint32_t serial;  // 0 = empty
    uint32_t threadid;
    SYS_Handle handle;
};

// Stands for the calling thread where a record is asked for.
inline THREAD_Record* const THREAD_SELF = reinterpret_cast<THREAD_Record*>(intptr_t{-1});

enum : int32_t {
    THREAD_IDLE = -3,
    THREAD_LOWEST = -2,
    THREAD_BELOWNORMAL = -1,
    THREAD_NORMAL = 0,
    THREAD_ABOVENORMAL = 1,
    THREAD_HIGHEST = 2,
    THREAD_TIMECRITICAL = 3,
};

void THREAD_init(int entries);
SYS_Handle THREAD_create(void (*entry)(), uint32_t stacksize, int32_t priority, THREAD_Record* record);
SYS_Handle THREAD_createarg(void (*entry)(void*), void* argument, uint32_t stacksize, int32_t priority,
                            THREAD_Record* record);
// Another thread cannot be stopped safely from outside: killing it releases its entry and asks
// it to end; its alertable sleeps return and THREAD_killrequested tells it to leave.
void THREAD_kill(THREAD_Record* record);
int THREAD_killrequested();
// Releases the entry (or, for a thread the full table could not take, the record's handle).
void THREAD_forget(THREAD_Record* record);
SYS_Handle THREAD_handle(const THREAD_Record* record);
uint32_t THREAD_id(const THREAD_Record* record);
void THREAD_sleep(uint32_t milliseconds);
void THREAD_sleepticks(uint32_t ticks);
int THREAD_iscurrent(const THREAD_Record* record);
int32_t THREAD_getpriority(const THREAD_Record* record);
void THREAD_setpriority(const THREAD_Record* record, int32_t priority);
int THREAD_isdone(const THREAD_Record* record);
THREAD_Entry* THREAD_entry(const THREAD_Record* record);
int THREAD_wait(const THREAD_Record* record, uint32_t ticks);
[[noreturn]] void THREAD_exit();
int THREAD_register(THREAD_Record* record, SYS_Handle handle, uint32_t threadid);
void THREAD_unregister(int32_t position, uint32_t serial);
int THREAD_capacity();

// ---- Events -----------------------------------------------------------------------------

SYS_Handle EVENT_create();   // auto-reset
SYS_Handle SIGNAL_create();  // manual-reset
void EVENT_set(SYS_Handle event);
void SIGNAL_set(SYS_Handle event);
void SIGNAL_reset(SYS_Handle event);
void SIGNAL_pulse(SYS_Handle event);
void EVENT_setclose(SYS_Handle event);
void EVENT_close(SYS_Handle handle);
SYS_Handle EVENT_waitany(int count, const SYS_Handle* handles, uint32_t milliseconds);
int EVENT_poll(SYS_Handle event);
void EVENT_wait(SYS_Handle handle);
void SIGNAL_wait(SYS_Handle event);
SYS_Handle EVENT_waitanyforever(int count, const SYS_Handle* handles);
int EVENT_waitticks(SYS_Handle handle, uint32_t ticks);

// Milliseconds for a number of ticks of the running timer (100 Hz when none runs).
uint32_t THREAD_tickstoms(uint32_t ticks);

// ---- Application lock held by the render module -------------------------------------------

int SYS_islockedbydriver();
void SYS_setlockedbydriver(int locked);  // the render module's lock host service

// ---- Locked lists -----------------------------------------------------------------------

// A node is any structure whose first word is its next link.
struct LIST_Node {
    LIST_Node* next;
};

// Keys hold addresses (the default key is the node's own), so they are pointer-sized.
using LIST_Key = uintptr_t;
using LIST_KeyFunc = LIST_Key (*)(const void* node, void* argument);
using LIST_Match = int (*)(void* node, void* argument);
using LIST_Compare = int (*)(const void* a, const void* b);
using LIST_Routine = int (*)(void* node, void* argument);

constexpr LIST_Key LIST_NOKEY = ~LIST_Key{0};

enum : uint32_t { LIST_CHANGED = 1, LIST_OWNLOCK = 2 };

struct LIST_Head {
    int32_t count;
    std::atomic<uint32_t> flags;  // read by walks outside the lock
    LIST_Node* head;
    LIST_Node* tail;
    LIST_KeyFunc keyfunc;
    void* keyarg;
    LOCK_Record* lock;
};

LIST_Key LIST_key(const void* node, void* argument);
void LIST_init(LIST_Head* list, LIST_KeyFunc keyfunc, void* keyarg);
void LIST_initshared(LIST_Head* list, LIST_KeyFunc keyfunc, void* keyarg, LIST_Head* other);
void LIST_destroy(LIST_Head* list);
void LIST_push(LIST_Head* list, void* node);
void LIST_append(LIST_Head* list, void* node);
void* LIST_pop(LIST_Head* list);
void* LIST_poptail(LIST_Head* list);
void LIST_insertsorted(LIST_Head* list, void* node);
int LIST_remove(LIST_Head* list, void* node);
int LIST_removeunlocked(LIST_Head* list, void* node);
int32_t LIST_count(const LIST_Head* list);
int LIST_lock(LIST_Head* list);
void LIST_unlock(LIST_Head* list);
int32_t LIST_indexof(LIST_Head* list, const void* node);
LIST_Key LIST_headkey(LIST_Head* list);
LIST_Key LIST_headkey2(LIST_Head* list);
void* LIST_find(LIST_Head* list, LIST_Match match, void* argument);
void* LIST_nth(LIST_Head* list, int32_t position);
void* LIST_skip(void* node, int32_t n);
void* LIST_findkey(LIST_Head* list, LIST_Key key);
void* LIST_findremove(LIST_Head* list, LIST_Match match, void* argument);
void* LIST_removenth(LIST_Head* list, int32_t position);
void* LIST_removeafter(LIST_Head* list, void* node, int32_t n);
void* LIST_removekey(LIST_Head* list, LIST_Key key);
int32_t LIST_walk(LIST_Head* list, LIST_Routine routine, void* argument);
int32_t LIST_walklocked(LIST_Head* list, LIST_Routine routine, void* argument);
void LIST_sort(LIST_Head* list, LIST_Compare compare);

// ---- System layer -----------------------------------------------------------------------

LOCK_Record* SYS_lockcreate();
void SYS_lockenter(LOCK_Record* lock);
void SYS_lockleave(LOCK_Record* lock);
void SYS_lockdestroy(LOCK_Record* lock);
void SYS_threadinit(int entries);
SYS_Handle SYS_threadcreate(void (*entry)(), uint32_t stacksize, int32_t priority, THREAD_Record* record);
SYS_Handle SYS_threadcreatearg(void (*entry)(void*), void* argument, uint32_t stacksize, int32_t priority,
                               THREAD_Record* record);
void SYS_threadkill(THREAD_Record* record);
[[noreturn]] void SYS_threadexit();
void SYS_sleep(uint32_t milliseconds);
void SYS_sleepticks(uint32_t ticks);
int SYS_threadiscurrent(const THREAD_Record* record);
int32_t SYS_threadgetpriority(const THREAD_Record* record);
void SYS_threadsetpriority(const THREAD_Record* record, int32_t priority);
SYS_Handle SYS_eventcreate();
void SYS_eventset(SYS_Handle event);
int SYS_eventpoll(SYS_Handle event);
void SYS_eventwait(SYS_Handle handle);
int SYS_eventwaitticks(SYS_Handle handle, uint32_t ticks);
SYS_Handle SYS_eventwaitany(int count, const SYS_Handle* handles);
void SYS_closehandle(SYS_Handle handle);
void SYS_sortkeyvalue(int32_t n, int32_t* keys, int32_t* values);
// The timer's and the sync tasks' routines under the system layer's names.
void SYS_synctaskadd(int32_t (*function)(int32_t argument, int32_t late), int32_t period, int32_t delay);
void SYS_synctaskremove(int32_t (*function)(int32_t argument, int32_t late));
int32_t SYS_synctaskrun(int32_t argument);
void SYS_timeraddhook(void (*routine)());
void SYS_timerremovehook(void (*routine)());
uint32_t SYS_ticks();

int SYS_singleinstance(const char* name);
extern const char* SYS_appname;
int32_t SYS_screensize(int32_t size[3]);
void SYS_setlasterror(uint32_t value);
uint32_t SYS_getlasterror();
int SYS_notimplemented(char* buffer);
int SYS_returnone();
