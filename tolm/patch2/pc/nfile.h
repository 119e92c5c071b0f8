#pragma once
// The asynchronous file system: every file operation is a request block queued to a
// file device (one worker thread per drive number) that runs the requests one at a
// time, most urgent priority first, and reports each completion through a routine of
// the caller's choice. Blocking forms queue and wait; the waits on the main thread
// keep the sync tasks running. FILESYS_atomic runs a routine while its device holds
// back less urgent work. Mapped BIG archives serve "archive|entry" names, and plain
// names missing on disk when they are opened for reading.
#include <atomic>
#include <cstdint>

#include "tolm/pc/thread.h"

constexpr int FILE_DEVICES = 32;
constexpr int32_t FILE_DEFAULTOPS = 64;
constexpr int FILE_DEFAULTPRIORITY = 100;
constexpr int32_t FILE_PORTION = 8192;
constexpr int FILE_ARCHIVENAME = 260;  // bytes of an archive name with its NUL

// Modes of FILE_queueopen and FILE_opensync.
enum : uint32_t {
    FILE_MODEREAD = 0x01,      // read only; a plain name missing on disk is searched in the archives
    FILE_MODECREATE = 0x02,    // without FILE_MODEREAD: create a new file
    FILE_MODETRUNCATE = 0x04,  // without FILE_MODEREAD: truncate (with CREATE: create always)
    FILE_MODEMAP = 0x08,
    FILE_MODEUNBUFFERED = 0x10,
    FILE_MODESEQUENTIAL = 0x20,
};

enum : int32_t {
    FILEOP_OPEN = 0,
    FILEOP_CLOSE = 1,
    FILEOP_READ = 2,
    FILEOP_WRITE = 3,
    FILEOP_SIZE = 4,
    FILEOP_TRUNCATE = 5,
    FILEOP_EXISTS = 6,
    FILEOP_DELETE = 7,
    FILEOP_NOP = 8,
    FILEOP_MAP = 9,
    FILEOP_UNMAP = 10,
};

enum : uint32_t {
    FILEOP_OWNSNAME = 0x01,
    FILEOP_CANCELLED = 0x02,
    FILEOP_LATEROUTINE = 0x04,
    FILEOP_CALLED = 0x08,
};

// Completion routine: (id, result or -1 when cancelled, user value).
using FILE_OpRoutine = void (*)(int32_t id, int32_t status, intptr_t user);
// Routine of an atomic section: (priority, argument) -> result.
using FILE_AtomicRoutine = int32_t (*)(int32_t priority, void* argument);

struct FILE_MappedArchive {
    FILE_MappedArchive* next;
    int32_t id;  // -1, -2, ... in the order of mapping
    int32_t device;
    int32_t file;  // of the archive file, opened with the map bit
    uint8_t* base;
    int32_t length;
    char name[FILE_ARCHIVENAME];
};

struct FILE_Op {
    FILE_Op* next;
    int32_t id;  // serial << 5 | device; 0 while free
    int32_t type;
    std::atomic<uint32_t> flags;
    int8_t result;  // 0 not done, 1 done, -2 failed
    uint8_t priority;
    uint32_t error;
    int32_t file;
    intptr_t user;
    FILE_OpRoutine routine;
    int32_t value;                // open mode; position (read, write); size or exists answer
    int32_t count;                // bytes asked then moved (read, write); new position (truncate)
    char* name;                   // open, exists, delete
    void* buffer;                 // read, write
    FILE_MappedArchive* archive;  // map, unmap
};

struct FILE_Device {
    std::atomic<int> running;
    THREAD_Record thread;
    FILE_Op* current;
    LIST_Head pending;    // by priority << 24 | serial
    LIST_Head completed;  // shares the pending list's lock
    SYS_Handle wake;      // auto-reset: work was queued
    SYS_Handle done;      // manual-reset: an operation completed
    LOCK_Record* lock;    // held by atomic sections
    uint32_t serial;
    std::atomic<int32_t> threshold;  // blocks above this priority wait; 255: none held back
    bool ready;
};

// Start and stop.
int FILESYS_init(int32_t files, int32_t ignored, int32_t ops);
void FILESYS_shutdown();

// Queueing: each returns the operation's id, 0 when nothing was queued.
int32_t FILE_queueopen(const char* name, uint32_t mode, int priority, intptr_t user);
int32_t FILE_queueexists(const char* name, int priority, intptr_t user);
int32_t FILE_queuedelete(const char* name, int priority, intptr_t user);
int32_t FILE_queueclose(int32_t file, int priority, intptr_t user);
int32_t FILE_queuesize(int32_t file, int priority, intptr_t user);
int32_t FILE_queuetruncate(int32_t file, int32_t position, int priority, intptr_t user);
int32_t FILE_queueread(int32_t file, int32_t position, void* buffer, int32_t count, int priority,
                       intptr_t user);
int32_t FILE_queuewrite(int32_t file, int32_t position, const void* buffer, int32_t count, int priority,
                        intptr_t user);
int32_t FILE_queuenop(int device, int priority, intptr_t user);
int32_t FILE_queuemap(const char* name, int32_t ignored, int priority, intptr_t user);
int32_t FILE_queueunmap(int32_t archive, int priority, intptr_t user);
FILE_Op* FILE_allocateop(int32_t type, int priority, intptr_t user, int device);
int FILE_setopname(FILE_Op* op, const char* name);  // 0 when the name is too long to keep
int32_t FILE_queueop(FILE_Op* op);

// Following an operation.
int32_t FILESYS_opstatus(int32_t id);
int32_t FILESYS_waitop(int32_t id);
void FILESYS_callbackop(int32_t id, FILE_OpRoutine routine);
int32_t FILESYS_completeop(int32_t id);
int FILESYS_cancelop(int32_t id);  // 1 when the operation was flagged cancelled
void FILESYS_setoppriority(int32_t id, int priority);
uint32_t FILESYS_operror(int32_t id);
intptr_t FILESYS_opuserdata(int32_t id);
int FILESYS_opdevice(int32_t id);
FILE_Op* FILESYS_findop(int device, int32_t id, int* where);

// Blocking forms.
int FILE_opensync(const char* name, uint32_t mode, int priority, int32_t* file);
int32_t FILE_readsync(int32_t file, int32_t position, void* buffer, int32_t count, int priority);
int32_t FILE_writesync(int32_t file, int32_t position, const void* buffer, int32_t count, int priority);
int FILE_closesync(int32_t file, int priority);
int32_t FILE_sizesync(int32_t file, int priority);
int FILE_truncatesync(int32_t file, int32_t position, int priority);
int FILE_existssync(const char* name, int priority);
int FILE_deletesync(const char* name, int priority);
int FILE_maparchivesync(const char* name, int32_t ignored, int priority, int32_t* id);
int FILE_unmaparchivesync(int32_t id, int priority);

// Archives and names.
int32_t FILE_openpath(const char* name, uint32_t mode, int search);
int FILE_matcharchive(FILE_MappedArchive* archive, void* query);
const char* FILE_maparchive(const char* name);
const char* FILE_mappedarchive();
int FILE_deviceofpath(const char* name);

int32_t FILESYS_atomic(FILE_AtomicRoutine routine, int device, int priority, void* argument);
