/*
 * Runs file work in the background on one thread per device, started when the device is first
 * used. A caller takes an operation record from a fixed pool, fills it and queues it. The device
 * thread picks it up by priority, performs it and moves it to the completed list, where it stays
 * until FILESYS_completeop turns it into an answer and gives the record back. The blocking calls
 * are built from the same steps, with large transfers cut into portions. Archives mapped this way
 * are searched when a path is opened. FILESYS_init has to come first, and a finished operation
 * must be completed or its record stays in use.
 */
#include "tolm/patch2/pc/nfile.h"

#include <cstdlib>
#include <cstring>

#include "platform/files/hostfs.h"
#include "platform/thread/sysobject.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/locatbig.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/file.h"

namespace {

// Priorities are clamped to 0..255, so a threshold of 255 holds nothing back.
constexpr int32_t kNoThreshold = 255;
constexpr size_t kNameLimit = HOSTFS_PATHMAX;  // a queued name longer than this is refused

// State shared by callers and device threads. List nodes point into the ops array, so the threads
// must have ended before the arrays are deleted.
struct FileSystem {
    bool ready = false;
    std::atomic<int> shutdown{0};
    FILE_Device* devices = nullptr;
    FILE_Op* ops = nullptr;
    int32_t opcount = 0;
    LIST_Head free;      // its lock also serialises the starting of devices
    LIST_Head archives;  // mapped archives, oldest first
    LOCK_Record* lock = nullptr;
    // Counts down from -1, so archive ids are negative and 0 is left to mean no archive.
    int32_t nextarchive = -1;
};

FileSystem g_fs;
// Stays set across a shutdown, so that a later FILESYS_init does not register the exit routine
// twice.
bool g_exitregistered = false;

// Where an operation was found.
enum { WHERE_RUNNING = -1, WHERE_COMPLETED = 0, WHERE_PENDING = 1 };

// Sort key of a waiting operation: the priority sits above the low 24 bits, the serial in them, so
// equal priorities are told apart by the order of queueing. The shift by 5 drops the device bits
// of the id. Id 163 (serial 5, device 3) at priority 2 gives (2 << 24) | 5 = 33554437.
LIST_Key pending_key(const void* node, void*) {
    const FILE_Op* op = static_cast<const FILE_Op*>(node);
    const uint32_t serial = static_cast<uint32_t>(op->id) >> 5;
    return (static_cast<LIST_Key>(op->priority) << 24) | (serial & 0xFFFFFF);
}

int device_of_id(int32_t id) { return id & (FILE_DEVICES - 1); }

// Id 0 is what the queue calls return on failure, so it has no device. Other ids give a device
// from their low bits alone, even when the operation is long gone; the caller still has to look it
// up.
FILE_Device* device_of(int32_t id) {
    if (!g_fs.ready || id == 0) return nullptr;
    return &g_fs.devices[device_of_id(id)];
}

// Under the device's pending-list lock.
FILE_Op* find_locked(FILE_Device* d, int32_t id, int* where) {
    // The running operation is on neither list, so it is checked separately. The place is written
    // only when something is found; callers preset their variable.
    if (d->current && d->current->id == id) {
        *where = WHERE_RUNNING;
        return d->current;
    }
    for (LIST_Node* n = d->pending.head; n; n = n->next) {
        if (reinterpret_cast<FILE_Op*>(n)->id == id) {
            *where = WHERE_PENDING;
            return reinterpret_cast<FILE_Op*>(n);
        }
    }
    for (LIST_Node* n = d->completed.head; n; n = n->next) {
        if (reinterpret_cast<FILE_Op*>(n)->id == id) {
            *where = WHERE_COMPLETED;
            return reinterpret_cast<FILE_Op*>(n);
        }
    }
    return nullptr;
}

// Returns a record to the pool. The archive pointer is only forgotten, not freed, so whoever
// releases a map operation has to deal with the archive. The push comes last because another
// thread may take the record from then on.
void release_op(FILE_Op* op) {
    if (op->flags & FILEOP_OWNSNAME) std::free(op->name);
    op->name = nullptr;
    op->buffer = nullptr;
    op->archive = nullptr;
    op->routine = nullptr;
    op->flags = 0;
    op->id = 0;
    LIST_push(&g_fs.free, op);
}

// Translates the queue's mode bits into those of FILE_openpath. Reading wins: with FILE_MODEREAD
// set, the create and truncate bits are ignored. Without it the file is opened for both reading
// and writing, and no share flag is given.
uint32_t os_mode(uint32_t mode) {
    uint32_t os;
    if (mode & FILE_MODEREAD) {
        os = FILE_OSREAD | FILE_OSSHAREREAD;
    } else {
        os = FILE_OSREAD | FILE_OSWRITE;
        switch (mode & (FILE_MODECREATE | FILE_MODETRUNCATE)) {
        case FILE_MODECREATE: os |= FILE_OSCREATE; break;
        case FILE_MODETRUNCATE: os |= FILE_OSTRUNCATE; break;
        case FILE_MODECREATE | FILE_MODETRUNCATE: os |= FILE_OSCREATE | FILE_OSTRUNCATE; break;
        default: break;
        }
    }
    if (mode & FILE_MODEMAP) os |= FILE_OSMAP;
    if (mode & FILE_MODEUNBUFFERED) os |= FILE_OSNOBUFFER;
    if (mode & FILE_MODESEQUENTIAL) os |= FILE_OSSEQUENTIAL;
    return os;
}

// Result codes are 1 for done and -2 for failed. Call this before any other file call can replace
// the last error.
void fail(FILE_Op* op) {
    op->result = -2;
    op->error = hostfs_lasterror();
}

void run_op(FILE_Op* op) {
    // Cleared first, because a transfer that moves nothing is judged by whether an error has been
    // recorded since.
    hostfs_setlasterror(HOSTFS_ERROR_NONE);
    switch (op->type) {
    case FILEOP_OPEN:
        // The value field carries the mode bits. The read bit is also passed as the search
        // argument, so only opens for reading fall back to the mapped archives.
        op->file =
            FILE_openpath(op->name, os_mode(static_cast<uint32_t>(op->value)), op->value & FILE_MODEREAD);
        if (op->file)
            op->result = 1;
        else
            fail(op);
        break;
    // The handle is not closed here but in FILESYS_completeop; until the operation is completed
    // the file stays open.
    case FILEOP_CLOSE: op->result = 1; break;
    case FILEOP_READ:
    case FILEOP_WRITE: {
        // For a read, the device thread has already armed the transfer. As FILE_readarmed will not
        // run after a failed seek, the arming is taken back here.
        if (!FILE_seek(op->file, op->value)) {
            if (op->type == FILEOP_READ) FILE_takecancel(op->file);
            op->count = 0;
            fail(op);
            break;
        }
        op->count = op->type == FILEOP_READ ? FILE_readarmed(op->file, op->buffer, op->count)
                                            : FILE_write(op->file, op->buffer, op->count);
        // Zero bytes without a recorded error counts as done, and so does a short count. The
        // caller has to compare the count with what was asked for.
        if (op->count == 0 && hostfs_lasterror() != HOSTFS_ERROR_NONE)
            fail(op);
        else
            op->result = 1;
        break;
    }
    case FILEOP_SIZE: {
        int32_t length = 0;
        if (FILE_info(op->file, nullptr, nullptr, &length)) {
            op->value = length;
            op->result = 1;
        } else {
            fail(op);
        }
        break;
    }
    case FILEOP_TRUNCATE:
        if (FILE_truncate(op->file, op->count))
            op->result = 1;
        else
            fail(op);
        break;
    case FILEOP_EXISTS: {
        // The search is on, so an entry in a mapped archive counts as existing. The result is 1
        // even when nothing is found; the answer itself is in the value.
        const int32_t file = FILE_openpath(op->name, FILE_OSREAD | FILE_OSSHAREREAD, 1);
        if (file) FILE_close(file);
        op->value = file != 0;
        op->result = 1;
        break;
    }
    case FILEOP_DELETE:
        if (FILE_delete(op->name))
            op->result = 1;
        else
            fail(op);
        break;
    case FILEOP_NOP: op->result = 1; break;
    case FILEOP_MAP: {
        FILE_MappedArchive* a = op->archive;
        // The handle is stored in the archive record at once, so that free_archive can close it
        // when a later step of the mapping fails.
        a->file = FILE_openpath(a->name, FILE_OSREAD | FILE_OSSHAREREAD | FILE_OSMAP, 1);
        a->base = static_cast<uint8_t*>(a->file ? FILE_mapbase(a->file) : nullptr);
        if (a->base && FILE_info(a->file, nullptr, nullptr, &a->length)) {
            op->file = a->file;
            op->result = 1;
        } else {
            if (!a->file)
                fail(op);
            else
                op->result = -2;
        }
        break;
    }
    case FILEOP_UNMAP:
        // A second unmap of the same archive finds it gone and leaves the record alone.
        op->result = LIST_remove(&g_fs.archives, op->archive) ? 1 : -2;
        break;
    default:
        op->result = -2;
        SYS_ABORT("FILE_devicethread - UNKNOWN TYPE OF OPERATION %d.\n", static_cast<int>(op->type));
        break;
    }
}

// Body of a device thread; the argument is the device number. The first signal tells
// FILE_startdevice that the thread is running. After that, each turn runs one operation or sleeps.
// On shutdown the loop ends after the current operation, and what is still pending is not run.
void FILE_devicethread(void* argument) {
    FILE_Device* d = &g_fs.devices[reinterpret_cast<intptr_t>(argument)];
    d->running = 1;
    SIGNAL_set(d->done);
    while (!g_fs.shutdown) {
        LIST_lock(&d->pending);
        FILE_Op* op = reinterpret_cast<FILE_Op*>(d->pending.head);
        // A lower number is more urgent. With the threshold at 50, a head of priority 50 runs,
        // while one of priority 100 stays pending until FILESYS_atomic puts the threshold back.
        if (op && op->priority <= d->threshold) {
            LIST_pop(&d->pending);
            d->current = op;
            // Armed under the lock a cancel takes, so that no cancel falls between
            // choosing the read and starting it.
            if (op->type == FILEOP_READ) FILE_armtransfer(op->file);
        } else {
            op = nullptr;
        }
        LIST_unlock(&d->pending);
        if (!op) {
            // Waits without the lock, so that others can queue. Queueing, a priority change, the
            // end of an atomic call and shutdown each set this event, and the loop then looks
            // again at the shutdown flag and the head.
            EVENT_wait(d->wake);
            continue;
        }
        if (!(op->flags & FILEOP_CANCELLED)) run_op(op);

        LIST_lock(&d->pending);
        LIST_push(&d->completed, op);
        d->current = nullptr;
        // Copied under the lock: once it is released, another thread may complete the operation
        // and the record may be reused.
        const FILE_OpRoutine routine = op->routine;
        const int32_t id = op->id;
        const int32_t status = (op->flags & FILEOP_CANCELLED) ? -1 : op->result;
        const intptr_t user = op->user;
        if (routine) op->flags |= FILEOP_CALLED;
        LIST_unlock(&d->pending);
        // Called with no lock held, so the routine may itself complete the operation and queue
        // another, as FILE_transferstep does.
        if (routine) routine(id, status, user);
        SIGNAL_set(d->done);
    }
    d->running = 0;
}

// Starts the device's thread if it is not running. The test is repeated under the free list's
// lock, so that two callers do not start two threads. The lists and events are made once; if
// creating the thread fails they are kept, and the next try only needs the thread.
int FILE_startdevice(int device) {
    FILE_Device* d = &g_fs.devices[device];
    if (d->running) return 1;
    LIST_lock(&g_fs.free);
    int started = 1;
    if (!d->running) {
        if (!d->ready) {
            LIST_init(&d->pending, pending_key, nullptr);
            // Both lists share one lock, so an operation moves from one state to the next in a
            // single step, and a lookup under that lock never finds it missing halfway.
            LIST_initshared(&d->completed, nullptr, nullptr, &d->pending);
            d->wake = EVENT_create();
            d->done = SIGNAL_create();
            d->lock = LOCK_create();
            d->threshold = kNoThreshold;
            // Serial 0 on device 0 would give id 0, which means no operation, so serials start at
            // 1.
            d->serial = 1;
            d->current = nullptr;
            d->ready = true;
        }
        if (THREAD_createarg(FILE_devicethread, reinterpret_cast<void*>(static_cast<intptr_t>(device)), 0,
                             THREAD_ABOVENORMAL, &d->thread)) {
            // Returning only once the thread has set its running flag matters, since
            // FILESYS_opstatus and FILESYS_waitop answer -3 for a device that is not running. The
            // signal is then reset so that it does not pass for a finished operation.
            SIGNAL_wait(d->done);
            SIGNAL_reset(d->done);
        } else {
            started = 0;
            SYS_ABORT("FILE_startdevice - FAILED TO START THREAD FOR FILE SYSTEM DEVICE.\n");
        }
    }
    LIST_unlock(&g_fs.free);
    return started;
}

// Common path of the operations that work on a name. The name is copied, so the caller's text may
// go once this returns. On failure the record goes back to the pool and the answer is 0.
int32_t queue_named(int32_t type, const char* name, int32_t value, int priority, intptr_t user) {
    FILE_Op* op = FILE_allocateop(type, priority, user, FILE_deviceofpath(name));
    if (!op) return 0;
    if (!FILE_setopname(op, name)) {
        release_op(op);
        return 0;
    }
    op->value = value;
    return FILE_queueop(op);
}

FILE_Op* file_op(int32_t type, int32_t file, int priority, intptr_t user) {
    FILE_Op* op = FILE_allocateop(type, priority, user, FILE_device(file));
    if (op) op->file = file;
    return op;
}

// One search through the mapped archives. The archive name is not cut off at its end but points at
// the whole path, hence the length: "data.viv|a.txt" gives length 8 and entry "a.txt". The file
// stays 0 until an entry is opened.
struct ArchiveQuery {
    const char* archive;  // null: any archive
    size_t archivelength;
    const char* entry;
    int32_t file;
};

// Blocking transfers go in portions; each completion queues the next one.
struct Transfer {
    int32_t file;
    int32_t position;
    uint8_t* buffer;
    int32_t left;
    int32_t total;
    int32_t portion;
    int32_t type;
    int priority;
    std::atomic<int32_t> current;
    std::atomic<int> finished;
    SYS_Handle done;  // set once, with finished
};

void FILE_transferstep(int32_t id, int32_t status, intptr_t user);

// Queues the next piece, at most FILE_PORTION bytes: a transfer of FILE_PORTION + 10 bytes takes
// two operations, the second of 10. When this returns false no completion will follow, so the
// caller has to end the transfer itself.
bool queue_portion(Transfer* t) {
    t->portion = t->left < FILE_PORTION ? t->left : FILE_PORTION;
    FILE_Op* op = file_op(t->type, t->file, t->priority, reinterpret_cast<intptr_t>(t));
    if (!op) return false;
    op->value = t->position;
    op->count = t->portion;
    op->buffer = t->buffer;
    op->routine = FILE_transferstep;
    const int32_t id = FILE_queueop(op);
    t->current = id;
    return id != 0;
}

// Completion routine of a portion. Completing the operation first gives its record back before the
// next is taken, so a transfer holds one record at a time. On a failure or cancel the total keeps
// what earlier portions moved.
void FILE_transferstep(int32_t id, int32_t status, intptr_t user) {
    Transfer* t = reinterpret_cast<Transfer*>(user);
    const int32_t moved = FILESYS_completeop(id);
    if (status == 1) {
        t->position += moved;
        t->buffer += moved;
        t->total += moved;
        t->left -= moved;
        // A short portion ends the transfer: if 100 bytes were asked for and 60 moved, the total
        // grows by 60 and nothing more is queued.
        if (moved < t->portion) t->left = 0;
        if (t->left > 0 && queue_portion(t)) return;
    }
    // The caller may return, and close its handle, once it sees finished: this one is
    // held until the signal is given. t is not touched after finished.
    const SYS_Handle done = sysobj::handle_duplicate(t->done);
    t->finished = 1;
    EVENT_setclose(done);
}

// Blocking read or write; returns the bytes moved, 0 for an empty request. The transfer record is
// on this stack and the device thread writes to it, so the function must not leave before finished
// is set. If the first portion cannot be queued, no step will run and the wait is skipped.
int32_t transfer(int32_t type, int32_t file, int32_t position, const void* buffer, int32_t count,
                 int priority) {
    if (count <= 0 || !buffer) return 0;
    Transfer t;
    t.file = file;
    t.position = position;
    t.buffer = static_cast<uint8_t*>(const_cast<void*>(buffer));
    t.left = count;
    t.total = 0;
    t.type = type;
    t.priority = priority;
    t.current = 0;
    t.finished = 0;
    t.done = EVENT_create();
    if (queue_portion(&t)) {
        // The waiting thread wakes once, when the last portion is through, not for each
        // portion; the main thread still runs the sync tasks at least every millisecond.
        const bool main = THREAD_iscurrent(nullptr) != 0;
        while (!t.finished) {
            if (main) {
                SYNCTASK_run(0);
                EVENT_waitany(1, &t.done, 1);
            } else {
                EVENT_wait(t.done);
            }
        }
    }
    EVENT_close(t.done);
    return t.total;
}

// Queues have already answered 0 on failure, which is passed on. The wait must come before
// completing, because completing an unfinished operation aborts.
int32_t run_sync(int32_t id) {
    if (!id) return 0;
    FILESYS_waitop(id);
    return FILESYS_completeop(id);
}

// The record must already be off the archive list, or never have been on it. The file is 0 when
// the mapping failed at the open.
void free_archive(FILE_MappedArchive* a) {
    if (a->file) FILE_close(a->file);
    delete a;
}

// Finds only archives whose map operation has been completed, since FILESYS_completeop is what
// puts them on the list.
FILE_MappedArchive* archive_by_id(int32_t id) {
    LIST_lock(&g_fs.archives);
    FILE_MappedArchive* found = nullptr;
    for (LIST_Node* n = g_fs.archives.head; n; n = n->next) {
        if (reinterpret_cast<FILE_MappedArchive*>(n)->id == id) {
            found = reinterpret_cast<FILE_MappedArchive*>(n);
            break;
        }
    }
    LIST_unlock(&g_fs.archives);
    return found;
}

// The one archive kept by FILE_maparchive. Archives mapped through the other calls are not
// recorded here.
char g_current[FILE_ARCHIVENAME];
int32_t g_currentid = 0;

}  // namespace

// A second call while running changes nothing and ignores its sizes. The pool does not grow later,
// so the count limits how many operations can be queued, running or waiting to be completed
// together. The ready flag is set last, because the other calls test it.
int FILESYS_init(int32_t files, int32_t, int32_t ops) {
    if (g_fs.ready) return 1;
    FILE_inittable(files);
    if (ops <= 0) ops = FILE_DEFAULTOPS;
    LIST_init(&g_fs.free, nullptr, nullptr);
    LIST_init(&g_fs.archives, nullptr, nullptr);
    // The empty parentheses zero the arrays; the code relies on the running and ready flags and
    // the operation flags starting at 0.
    g_fs.devices = new FILE_Device[FILE_DEVICES]();
    g_fs.ops = new FILE_Op[static_cast<size_t>(ops)]();
    g_fs.opcount = ops;
    for (int32_t i = 0; i < ops; ++i) LIST_push(&g_fs.free, &g_fs.ops[i]);
    g_fs.lock = LOCK_create();
    g_fs.nextarchive = -1;
    g_fs.shutdown = 0;
    g_currentid = 0;
    g_current[0] = 0;
    g_fs.ready = true;
    if (!g_exitregistered) {
        g_exitregistered = true;
        SYS_atexit(FILESYS_shutdown);
    }
    return 1;
}

// Takes things down in the order of their use: the threads are stopped one by one, then their
// events, locks and lists go, and the records last.
void FILESYS_shutdown() {
    if (!g_fs.ready) return;
    while (auto* a = static_cast<FILE_MappedArchive*>(LIST_pop(&g_fs.archives))) free_archive(a);
    g_currentid = 0;
    g_current[0] = 0;
    g_fs.shutdown = 1;
    for (int i = 0; i < FILE_DEVICES; ++i) {
        FILE_Device* d = &g_fs.devices[i];
        if (!d->running) continue;
        // Wakes a sleeping thread so that it sees the shutdown flag. The running flag alone is not
        // enough to wait for, as the thread clears it shortly before it returns.
        EVENT_set(d->wake);
        while (d->running || !THREAD_isdone(&d->thread)) THREAD_sleep(0);
    }
    for (int i = 0; i < FILE_DEVICES; ++i) {
        FILE_Device* d = &g_fs.devices[i];
        if (!d->ready) continue;
        EVENT_close(d->wake);
        EVENT_close(d->done);
        LOCK_destroy(d->lock);
        // The completed list goes first, since it borrows the pending list's lock.
        LIST_destroy(&d->completed);
        LIST_destroy(&d->pending);
    }
    for (int32_t i = 0; i < g_fs.opcount; ++i) {
        FILE_Op* op = &g_fs.ops[i];
        if (op->flags & FILEOP_OWNSNAME) std::free(op->name);
        // Archives of map operations that were never completed.
        if (op->id && (op->type == FILEOP_MAP) && op->archive) free_archive(op->archive);
    }
    delete[] g_fs.ops;
    delete[] g_fs.devices;
    g_fs.ops = nullptr;
    g_fs.devices = nullptr;
    g_fs.opcount = 0;
    LIST_destroy(&g_fs.free);
    LIST_destroy(&g_fs.archives);
    LOCK_destroy(g_fs.lock);
    g_fs.lock = nullptr;
    g_fs.ready = false;
}

// Takes a record from the pool and resets it, with only the device number in its id. The caller
// must then either queue it or release it. Priorities are clamped: -5 becomes 0 and 300 becomes
// 255.
FILE_Op* FILE_allocateop(int32_t type, int priority, intptr_t user, int device) {
    FILE_Op* op = g_fs.ready ? static_cast<FILE_Op*>(LIST_pop(&g_fs.free)) : nullptr;
    if (!op) {
        SYS_ABORT("FILE_allocateop - NO FREE OPS LEFT TO ALLOCATE.\n");
        return nullptr;
    }
    op->next = nullptr;
    op->id = device & (FILE_DEVICES - 1);  // the serial joins when it is queued
    op->type = type;
    op->flags = 0;
    op->result = 0;
    op->priority = static_cast<uint8_t>(priority < 0 ? 0 : priority > 255 ? 255 : priority);
    op->error = 0;
    op->file = 0;
    op->user = user;
    op->routine = nullptr;
    op->value = 0;
    op->count = 0;
    op->name = nullptr;
    op->buffer = nullptr;
    op->archive = nullptr;
    return op;
}

// Stores a private copy, with null taken as an empty name. The flag makes release_op free the
// copy.
int FILE_setopname(FILE_Op* op, const char* name) {
    const char* text = name ? name : "";
    const size_t length = std::strlen(text);
    if (length >= kNameLimit) {
        hostfs_setlasterror(HOSTFS_ERROR_FILENAME_TOO_LONG);
        return 0;
    }
    op->name = static_cast<char*>(std::malloc(length + 1));
    if (!op->name) return 0;
    std::memcpy(op->name, text, length + 1);
    op->flags |= FILEOP_OWNSNAME;
    return 1;
}

// Takes over the record: the caller must not touch it afterwards, as it may have been run,
// completed and reused by the time this returns. It is also released when the device cannot be
// started.
int32_t FILE_queueop(FILE_Op* op) {
    if (!g_fs.ready || !g_fs.devices) {
        SYS_ABORT("FILE_queueop - ATTEMPT TO QUEUE FILEOP ON NON-EXISTANT DEVICE.\n");
        return 0;
    }
    const int device = device_of_id(op->id);
    FILE_Device* d = &g_fs.devices[device];
    if (!FILE_startdevice(device)) {
        release_op(op);
        return 0;
    }
    LIST_lock(&d->pending);
    const uint32_t serial = d->serial;
    // The serial has 24 bits and skips 0 when it wraps: 0xFFFFFF is followed by 1.
    d->serial = (d->serial + 1) & 0xFFFFFF;
    if (d->serial == 0) d->serial = 1;
    // The device number fills the low five bits: serial 5 on device 3 gives (5 << 5) | 3 = 163.
    op->id = static_cast<int32_t>(serial << 5) | device;
    const int32_t id = op->id;
    LIST_insertsorted(&d->pending, op);
    LIST_unlock(&d->pending);
    EVENT_set(d->wake);
    return id;
}

int32_t FILE_queueopen(const char* name, uint32_t mode, int priority, intptr_t user) {
    return queue_named(FILEOP_OPEN, name, static_cast<int32_t>(mode), priority, user);
}

int32_t FILE_queueexists(const char* name, int priority, intptr_t user) {
    return queue_named(FILEOP_EXISTS, name, 0, priority, user);
}

int32_t FILE_queuedelete(const char* name, int priority, intptr_t user) {
    return queue_named(FILEOP_DELETE, name, 0, priority, user);
}

int32_t FILE_queueclose(int32_t file, int priority, intptr_t user) {
    FILE_Op* op = file_op(FILEOP_CLOSE, file, priority, user);
    return op ? FILE_queueop(op) : 0;
}

int32_t FILE_queuesize(int32_t file, int priority, intptr_t user) {
    FILE_Op* op = file_op(FILEOP_SIZE, file, priority, user);
    return op ? FILE_queueop(op) : 0;
}

int32_t FILE_queuetruncate(int32_t file, int32_t position, int priority, intptr_t user) {
    FILE_Op* op = file_op(FILEOP_TRUNCATE, file, priority, user);
    if (!op) return 0;
    // The new length travels in the count field, where run_op looks for it, and not in the value
    // as positions of reads and writes do.
    op->count = position;
    return FILE_queueop(op);
}

// The buffer is not copied and must stay valid until the operation has finished. The count goes in
// as the bytes wanted and is replaced by the bytes moved.
int32_t FILE_queueread(int32_t file, int32_t position, void* buffer, int32_t count, int priority,
                       intptr_t user) {
    FILE_Op* op = file_op(FILEOP_READ, file, priority, user);
    if (!op) return 0;
    op->value = position;
    op->count = count;
    op->buffer = buffer;
    return FILE_queueop(op);
}

int32_t FILE_queuewrite(int32_t file, int32_t position, const void* buffer, int32_t count, int priority,
                        intptr_t user) {
    FILE_Op* op = file_op(FILEOP_WRITE, file, priority, user);
    if (!op) return 0;
    op->value = position;
    op->count = count;
    op->buffer = const_cast<void*>(buffer);
    return FILE_queueop(op);
}

// Queues an operation that does nothing but take its turn, so its completion shows that the device
// has got to it. Completing it answers 0.
int32_t FILE_queuenop(int device, int priority, intptr_t user) {
    if (device < 0 || device >= FILE_DEVICES) return 0;
    FILE_Op* op = FILE_allocateop(FILEOP_NOP, priority, user, device);
    return op ? FILE_queueop(op) : 0;
}

// The archive record is made here and travels with the operation; the device thread opens and maps
// the file, and FILESYS_completeop either lists the record or frees it.
int32_t FILE_queuemap(const char* name, int32_t, int priority, intptr_t user) {
    // The record keeps the name in a fixed buffer: a longer one is refused.
    if (!g_fs.ready || !name || std::strlen(name) >= FILE_ARCHIVENAME) {
        hostfs_setlasterror(HOSTFS_ERROR_FILENAME_TOO_LONG);
        return 0;
    }
    auto* a = new FILE_MappedArchive();
    LOCK_enter(g_fs.lock);
    a->id = g_fs.nextarchive--;
    if (g_fs.nextarchive == 0) g_fs.nextarchive = -1;
    LOCK_leave(g_fs.lock);
    a->device = FILE_deviceofpath(name);
    std::strcpy(a->name, name);
    FILE_Op* op = FILE_allocateop(FILEOP_MAP, priority, user, a->device);
    if (!op) {
        delete a;
        return 0;
    }
    op->archive = a;
    const int32_t id = FILE_queueop(op);
    // FILE_queueop has released the operation by now, but that does not free the archive.
    if (!id) delete a;
    return id;
}

int32_t FILE_queueunmap(int32_t archive, int priority, intptr_t user) {
    FILE_MappedArchive* a = g_fs.ready ? archive_by_id(archive) : nullptr;
    if (!a) return 0;
    FILE_Op* op = FILE_allocateop(FILEOP_UNMAP, priority, user, FILE_device(a->file));
    if (!op) return 0;
    op->archive = a;
    op->file = a->file;
    return FILE_queueop(op);
}

// The lock is released before returning, so the pointer holds only while nobody completes the
// operation. When nothing is found the place is 0, the same as completed, so test the pointer
// first.
FILE_Op* FILESYS_findop(int device, int32_t id, int* where) {
    if (!g_fs.ready || device < 0 || device >= FILE_DEVICES || !g_fs.devices[device].ready) return nullptr;
    FILE_Device* d = &g_fs.devices[device];
    int at = 0;
    LIST_lock(&d->pending);
    FILE_Op* op = find_locked(d, id, &at);
    LIST_unlock(&d->pending);
    if (where) *where = at;
    return op;
}

// Answers 0 while pending or running, 1 when done, -1 when cancelled, -2 when failed and -3 when
// unknown, which includes operations already completed. A running operation that was cancelled
// still gives 0 until its thread has finished with it.
int32_t FILESYS_opstatus(int32_t id) {
    FILE_Device* d = device_of(id);
    if (!d || !d->running) return -3;
    int where = 0;
    LIST_lock(&d->pending);
    const FILE_Op* op = find_locked(d, id, &where);
    int32_t status = -3;
    if (op) {
        if (where != WHERE_COMPLETED)
            status = 0;
        else
            status = (op->flags & FILEOP_CANCELLED) ? -1 : op->result;
    }
    LIST_unlock(&d->pending);
    return status;
}

// Blocks until the operation is on the completed list or gone. Do not call it from a completion
// routine for an operation still waiting on the same device: the thread that would have to run it
// is the one waiting.
int32_t FILESYS_waitop(int32_t id) {
    FILE_Device* d = device_of(id);
    if (!d || !d->running) return -3;
    const bool main = THREAD_iscurrent(nullptr) != 0;
    for (;;) {
        int where = 0;
        LIST_lock(&d->pending);
        const FILE_Op* op = find_locked(d, id, &where);
        LIST_unlock(&d->pending);
        if (!op || where == WHERE_COMPLETED) break;
        if (main) {
            SYNCTASK_run(0);
            // The sync tasks get a pass at least every millisecond; a finished
            // operation ends the wait at once.
            EVENT_waitany(1, &d->done, 1);
            SIGNAL_reset(d->done);
        } else {
            // Bounded, since another waiter on this device may reset the signal.
            EVENT_waitany(1, &d->done, 10);
            SIGNAL_reset(d->done);
        }
    }
    return FILESYS_opstatus(id);
}

// Attaches a routine to an operation already queued. If that has finished, the routine is called
// here on the caller's thread; otherwise the device thread calls it. Both sides decide under the
// same lock, so the routine is not missed in between.
void FILESYS_callbackop(int32_t id, FILE_OpRoutine routine) {
    if (!routine) {
        SYS_ABORT("FILESYS_callbackop - can not specify a NULL callback.\n");
        return;
    }
    FILE_Device* d = device_of(id);
    int where = 0;
    FILE_Op* op = nullptr;
    if (d && d->ready) {
        // Stays locked past this block; each way out below has to release it.
        LIST_lock(&d->pending);
        op = find_locked(d, id, &where);
    }
    if (!op) {
        if (d && d->ready) LIST_unlock(&d->pending);
        SYS_ABORT("FILESYS_callbackop - UNKNOWN FILEOP.\n");
        return;
    }
    op->routine = routine;
    op->flags |= FILEOP_LATEROUTINE;
    const bool now = where == WHERE_COMPLETED;
    const int32_t status = (op->flags & FILEOP_CANCELLED) ? -1 : op->result;
    const intptr_t user = op->user;
    if (now) op->flags |= FILEOP_CALLED;
    LIST_unlock(&d->pending);
    if (now) routine(id, status, user);
}

// Last step of an operation: takes it off the completed list, turns its result into the answer for
// its type and frees the record, after which the id is unknown. Removal happens under the lock, so
// only one caller gets the operation. The rest needs no lock, since no list holds the record any
// more.
int32_t FILESYS_completeop(int32_t id) {
    FILE_Device* d = device_of(id);
    int where = -2;
    FILE_Op* op = nullptr;
    if (d && d->ready) {
        LIST_lock(&d->pending);
        op = find_locked(d, id, &where);
        if (op && where == WHERE_COMPLETED) LIST_removeunlocked(&d->completed, op);
        LIST_unlock(&d->pending);
    }
    if (!op || where != WHERE_COMPLETED) {
        SYS_ABORT("FILESYS_completeop - OPERATION NOT FOUND IN COMPLETED LIST.\n");
        return 0;
    }
    const bool cancelled = (op->flags & FILEOP_CANCELLED) != 0;
    const bool done = !cancelled && op->result == 1;
    int32_t answer = 0;
    switch (op->type) {
    case FILEOP_OPEN:
        if (done)
            answer = op->file;
        else if (op->file)
            FILE_close(op->file);
        break;
    case FILEOP_CLOSE: answer = FILE_close(op->file); break;
    case FILEOP_READ:
    case FILEOP_WRITE: answer = op->count; break;
    case FILEOP_SIZE:
    case FILEOP_EXISTS: answer = done ? op->value : 0; break;
    case FILEOP_TRUNCATE:
    case FILEOP_DELETE: answer = op->result == 1; break;
    case FILEOP_MAP:
        if (done) {
            // Only from here on do path searches see the archive, not from the moment it was
            // mapped.
            LIST_append(&g_fs.archives, op->archive);
            answer = op->archive->id;
        } else {
            free_archive(op->archive);
        }
        break;
    case FILEOP_UNMAP:
        // Only the unmap that took the archive off the list may free it.
        if (op->result == 1) free_archive(op->archive);
        answer = 1;
        break;
    default: break;
    }
    release_op(op);
    return answer;
}

// Returns 1 when the cancel was accepted. Closes, truncates, deletes and unmaps are refused. A
// running operation is only flagged, and its thread finishes it with status -1; a pending one is
// moved to the completed list here, with its routine called on this thread. Either way it must
// still be completed to return the record.
int FILESYS_cancelop(int32_t id) {
    FILE_Device* d = device_of(id);
    if (!d || !d->ready) return 0;
    LIST_lock(&d->pending);
    int where = 0;
    FILE_Op* op = find_locked(d, id, &where);
    const bool fixed = op && (op->type == FILEOP_CLOSE || op->type == FILEOP_TRUNCATE ||
                              op->type == FILEOP_DELETE || op->type == FILEOP_UNMAP);
    if (!op || where == WHERE_COMPLETED || fixed) {
        LIST_unlock(&d->pending);
        return 0;
    }
    op->flags |= FILEOP_CANCELLED;
    if (where == WHERE_RUNNING) {
        if (op->type == FILEOP_READ || op->type == FILEOP_WRITE) FILE_takecancel(op->file);
        LIST_unlock(&d->pending);
        return 1;
    }
    LIST_removeunlocked(&d->pending, op);
    // Nothing was moved, and FILESYS_completeop reports this count as its answer.
    if (op->type == FILEOP_READ || op->type == FILEOP_WRITE) op->count = 0;
    LIST_push(&d->completed, op);
    const FILE_OpRoutine routine = op->routine;
    const intptr_t user = op->user;
    if (routine) op->flags |= FILEOP_CALLED;
    LIST_unlock(&d->pending);
    if (routine) routine(id, -1, user);
    SIGNAL_set(d->done);
    return 1;
}

void FILESYS_setoppriority(int32_t id, int priority) {
    FILE_Device* d = device_of(id);
    if (!d || !d->ready) return;
    LIST_lock(&d->pending);
    int where = 0;
    FILE_Op* op = find_locked(d, id, &where);
    if (op && where == WHERE_PENDING) {
        // The key depends on the priority, so the operation is taken out and inserted again;
        // changing it in place would leave the list unsorted. The id is kept, and with it the
        // serial's place among equal priorities.
        LIST_removeunlocked(&d->pending, op);
        op->priority = static_cast<uint8_t>(priority < 0 ? 0 : priority > 255 ? 255 : priority);
        LIST_insertsorted(&d->pending, op);
    }
    LIST_unlock(&d->pending);
    // The new priority may lie within a threshold that held the operation back.
    EVENT_set(d->wake);
}

// Ask before completing the operation, which gives up the record and its error. An unknown id also
// gives 0.
uint32_t FILESYS_operror(int32_t id) {
    const FILE_Op* op = FILESYS_findop(device_of_id(id), id, nullptr);
    return op ? op->error : 0;
}

intptr_t FILESYS_opuserdata(int32_t id) {
    const FILE_Op* op = FILESYS_findop(device_of_id(id), id, nullptr);
    return op ? op->user : 0;
}

// The answer 0 stands both for device 0 and for an id that is not found.
int FILESYS_opdevice(int32_t id) {
    return FILESYS_findop(device_of_id(id), id, nullptr) ? device_of_id(id) : 0;
}

int FILE_opensync(const char* name, uint32_t mode, int priority, int32_t* file) {
    const int32_t opened = run_sync(FILE_queueopen(name, mode, priority, 0));
    if (file) *file = opened;
    return opened != 0;
}

int32_t FILE_readsync(int32_t file, int32_t position, void* buffer, int32_t count, int priority) {
    return transfer(FILEOP_READ, file, position, buffer, count, priority);
}

int32_t FILE_writesync(int32_t file, int32_t position, const void* buffer, int32_t count, int priority) {
    return transfer(FILEOP_WRITE, file, position, buffer, count, priority);
}

int FILE_closesync(int32_t file, int priority) { return run_sync(FILE_queueclose(file, priority, 0)); }
int32_t FILE_sizesync(int32_t file, int priority) { return run_sync(FILE_queuesize(file, priority, 0)); }

int FILE_truncatesync(int32_t file, int32_t position, int priority) {
    return run_sync(FILE_queuetruncate(file, position, priority, 0));
}

int FILE_existssync(const char* name, int priority) { return run_sync(FILE_queueexists(name, priority, 0)); }

int FILE_deletesync(const char* name, int priority) { return run_sync(FILE_queuedelete(name, priority, 0)); }

int FILE_maparchivesync(const char* name, int32_t ignored, int priority, int32_t* id) {
    const int32_t archive = run_sync(FILE_queuemap(name, ignored, priority, 0));
    if (id) *id = archive;
    // Archive ids are negative, so success is tested against 0 and not by sign.
    return archive != 0;
}

int FILE_unmaparchivesync(int32_t id, int priority) { return run_sync(FILE_queueunmap(id, priority, 0)); }

// Tries one archive: 1 goes on to the next, 0 ends the walk. The name must match exactly,
// including case. A named archive without the entry also ends the walk, as no other would do. The
// opened file is a view into the archive's memory, so the archive must stay mapped while it is in
// use.
int FILE_matcharchive(FILE_MappedArchive* archive, void* argument) {
    ArchiveQuery* q = static_cast<ArchiveQuery*>(argument);
    if (q->archive && (std::strlen(archive->name) != q->archivelength ||
                       std::memcmp(archive->name, q->archive, q->archivelength) != 0)) {
        return 1;
    }
    uint32_t offset = 0, size = 0;
    const size_t bytes = static_cast<size_t>(archive->length);
    if (BIG_findentryin(archive->base, bytes, bytes, q->entry, 0, &offset, &size)) {
        FILE_openview(archive->base + offset, static_cast<int32_t>(size), archive->device, 0, &q->file);
        return 0;
    }
    return q->archive ? 0 : 1;
}

// Opens a plain name from disk first and, if asked, from the mapped archives after that. A name
// with a bar, "archive|entry", skips the disk and looks only in that archive, which must already
// be mapped.
int32_t FILE_openpath(const char* name, uint32_t mode, int search) {
    if (!name) {
        hostfs_setlasterror(HOSTFS_ERROR_INVALID_PARAMETER);
        return 0;
    }
    ArchiveQuery query{nullptr, 0, name, 0};
    if (const char* bar = std::strchr(name, '|')) {
        query.archive = name;
        query.archivelength = static_cast<size_t>(bar - name);
        query.entry = bar + 1;
    } else {
        int32_t file = 0;
        if (FILE_openos(name, mode, 0, &file)) return file;
        if (!search) return 0;
    }
    // Kept because the search may change it: a plain name found nowhere then reports why the disk
    // open failed.
    const uint32_t error = hostfs_lasterror();
    if (g_fs.ready) {
        LIST_walklocked(
            &g_fs.archives,
            [](void* node, void* q) { return FILE_matcharchive(static_cast<FILE_MappedArchive*>(node), q); },
            &query);
    }
    if (!query.file) hostfs_setlasterror(query.archive ? HOSTFS_ERROR_FILE_NOT_FOUND : error);
    return query.file;
}

// Replaces the current archive; a null name only unmaps it. Returns the name now in use, or null
// when nothing is mapped.
const char* FILE_maparchive(const char* name) {
    if (g_currentid) {
        FILE_unmaparchivesync(g_currentid, FILE_DEFAULTPRIORITY);
        g_currentid = 0;
        g_current[0] = 0;
    }
    if (name) {
        const size_t length = std::strlen(name);
        const bool dotted = std::strchr(name, '.') != nullptr;
        // A name without a dot gets four more characters, "cars" becoming "cars.viv"; the strict
        // comparison leaves room for the closing zero. A dot anywhere in the path counts.
        if (length + (dotted ? 0 : 4) < sizeof g_current) {
            std::memcpy(g_current, name, length + 1);
            if (!dotted) std::strcat(g_current, ".viv");
            int32_t id = 0;
            if (FILE_maparchivesync(g_current, 0, FILE_DEFAULTPRIORITY, &id)) g_currentid = id;
        }
        if (!g_currentid) g_current[0] = 0;
    }
    return FILE_mappedarchive();
}

const char* FILE_mappedarchive() { return g_currentid ? g_current : nullptr; }

// Paths into an archive go to device 0, whatever drive the archive came from.
int FILE_deviceofpath(const char* name) {
    if (!name || std::strchr(name, '|')) return 0;
    return FILE_drivenumber(name);
}

// Runs the routine on the caller's thread while the device holds back less urgent work. Called
// with 50, operations of priority 51 to 255 wait and 0 to 50 still run; one already running is not
// stopped. With 50 in force, a call from inside the routine may pass 20 but not 100. The device's
// lock is held throughout, so other threads' atomic calls on it wait.
int32_t FILESYS_atomic(FILE_AtomicRoutine routine, int device, int priority, void* argument) {
    if (!g_fs.ready) {
        SYS_ABORT("FILESYS_atomic - FILE SYSTEM NOT INITIALIZED, CALL FILESYS_init().\n");
        return 0;
    }
    if (device < 0 || device >= FILE_DEVICES) {
        SYS_ABORT("FILESYS_atomic - CALLED WITH ILLEGAL FILE DEVICE (%d).\n", device);
        return 0;
    }
    if (!FILE_startdevice(device)) return 0;
    FILE_Device* d = &g_fs.devices[device];
    LOCK_enter(d->lock);
    const int32_t held = d->threshold;
    if (held < priority) {
        LOCK_leave(d->lock);
        SYS_ABORT("FILESYS_atomic - CALLED AT PRIORITY (%d) LOWER THAN CURRENT DEVICE PRIORITY (%d).\n",
                  priority, static_cast<int>(held));
        return 0;
    }
    d->threshold = priority;
    const int32_t result = routine(priority, argument);
    // Put back before the wake, so that the thread judges the held operations by the old
    // threshold.
    d->threshold = held;
    EVENT_set(d->wake);
    LOCK_leave(d->lock);
    return result;
}
