// Asynchronous loads. Each request is a chain of file operations: every completion
// routine (on a device thread) queues the next step. The loader's lock is held while
// a step is queued and its id stored, so a completion never overtakes its own caller,
// and it is never held across a blocking wait.
#include "tolm/cmn/nasync.h"

#include <new>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/systask.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"
#include "tolm/pc/thread.h"

// Reports name this module as their source.
#define ASYNC_REPORT(...)                  \
    do {                                   \
        SYS_abortfile = "tolm/cmn/nasync"; \
        SYS_abortline = __LINE__;          \
        SYS_aborthook(__VA_ARGS__);        \
    } while (0)

namespace {

// A FIFO linked through the requests' own next field, so a request can sit in one queue at a time.
// Head and tail are both null when it is empty.
struct Queue {
    ASYNC_Request* head = nullptr;
    ASYNC_Request* tail = nullptr;
};

struct Loader {
    bool ready = false;
    ASYNC_Request* table = nullptr;
    int32_t count = 0;
    int32_t readsize = 0;
    Queue free;
    Queue done;
    std::atomic<int32_t> segfile{0};
    std::atomic<int32_t> segpos{0};  // where the last segment read ended
    LOCK_Record* lock = nullptr;
};

Loader g;
// Kept outside the loader and reset by neither initasync nor ASYNC_shutdown, so until it wraps an
// id from an earlier session does not match a new request in the same block.
std::atomic<uint32_t> g_serial{0};

struct Locked {
    Locked() { LOCK_enter(g.lock); }
    ~Locked() { LOCK_leave(g.lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

void append(Queue& q, ASYNC_Request* r) {
    r->next = nullptr;
    if (q.tail)
        q.tail->next = r;
    else
        q.head = r;
    q.tail = r;
}

ASYNC_Request* pop(Queue& q) {
    ASYNC_Request* r = q.head;
    if (r) {
        q.head = r->next;
        if (!q.head) q.tail = nullptr;
        r->next = nullptr;
    }
    return r;
}

int32_t position_of(const ASYNC_Request* r) { return static_cast<int32_t>(r - g.table); }

// Maps an id to its block and rejects stale ones. For id 0x305 the low byte picks block 5, which
// must still hold exactly 0x305; after release it holds 5, and a later request there gets another
// serial. Ids below 256 are refused at once, since that is how free blocks are numbered.
ASYNC_Request* live(int32_t id) {
    if (!g.ready || (static_cast<uint32_t>(id) & ~0xFFu) == 0) return nullptr;
    const int32_t index = id & 0xFF;
    if (index >= g.count) return nullptr;
    ASYNC_Request* r = &g.table[index];
    return r->id == id ? r : nullptr;
}

ASYNC_Request* take(const char* caller, int32_t kind, ASYNC_Routine routine) {
    ASYNC_Request* r = pop(g.free);
    if (!r) {
        ASYNC_REPORT("%s - out of async request blocks\n", caller);
        return nullptr;
    }
    uint32_t serial;
    // Serials step by 256 to keep the low byte clear for the table position: block 0 first gets
    // 256, then block 1 gets 512 | 1 = 513. Zero is skipped after a wrap because it would make the
    // id look like a free block's.
    do {
        serial = g_serial.fetch_add(256) + 256;
    } while (serial == 0);
    r->id = static_cast<int32_t>(serial | static_cast<uint32_t>(position_of(r)));
    r->loaded = 0;
    r->cancel = ASYNC_CANCELNONE;
    r->data = kind == ASYNC_WHOLE ? 1 : 0;
    r->routine = routine;
    r->opid = 0;
    r->file = 0;
    r->position = 0;
    r->flags = 0;
    r->left = 0;
    r->address = nullptr;
    r->kind = kind;
    r->asked = 0;
    r->priority = ASYNC_FIRSTPRIORITY;
    return r;
}

// Back to the free queue; the block a load made is the caller's now.
void release(ASYNC_Request* r) {
    r->id = position_of(r);
    r->opid = 0;
    r->routine = nullptr;
    r->data = 0;
    append(g.free, r);
}

// Ends a cancelled request together with its block, which nobody will collect now. A data value of
// 0 or 1 is not a pointer and must not be freed.
void ASYNC_recycle(ASYNC_Request* r) {
    r->cancel = ASYNC_CANCELRECYCLED;
    if (r->kind == ASYNC_WHOLE && r->data > 1) MEM_free(reinterpret_cast<void*>(r->data));
    release(r);
}

// Marks a request as over. One with a routine waits in the done queue for ASYNC_poll; a polled one
// stays out of both queues until asyncstatus, asyncgetdata or asynccancel gives it back.
void ASYNC_finish(ASYNC_Request* r) {
    r->opid = 0;
    if (r->routine) append(g.done, r);
}

bool segmented(const ASYNC_Request* r) { return r->kind == ASYNC_SEGMENT || r->kind == ASYNC_READ; }
int32_t file_of(const ASYNC_Request* r) { return segmented(r) ? g.segfile.load() : r->file; }

void ASYNC_opened(int32_t id, int32_t status, intptr_t user);
void ASYNC_sized(int32_t id, int32_t status, intptr_t user);
void ASYNC_readdone(int32_t id, int32_t status, intptr_t user);
void ASYNC_closed(int32_t id, int32_t status, intptr_t user);
void ASYNC_nopdone(int32_t id, int32_t status, intptr_t user);
// Completes an operation without touching its request, because the request is released while this
// operation may still be pending.
void discard(int32_t id, int32_t, intptr_t) { FILESYS_completeop(id); }

// Queues a prepared block as the request's next step.
bool queue_step(ASYNC_Request* r, FILE_Op* op, FILE_OpRoutine routine) {
    if (!op) return false;
    op->routine = routine;
    const int32_t id = FILE_queueop(op);
    if (!id) return false;
    // Stored while the caller holds the lock: the completion must take that lock before it clears
    // opid, so this store cannot land after the clear and leave a finished step looking busy.
    r->opid = id;
    r->priority = ASYNC_CHAINPRIORITY;
    return true;
}

FILE_Op* file_op(ASYNC_Request* r, int32_t type, int32_t file) {
    FILE_Op* op = FILE_allocateop(type, r->priority, reinterpret_cast<intptr_t>(r), FILE_device(file));
    if (op) op->file = file;
    return op;
}

bool queue_open(ASYNC_Request* r, const char* name) {
    FILE_Op* op =
        FILE_allocateop(FILEOP_OPEN, r->priority, reinterpret_cast<intptr_t>(r), FILE_deviceofpath(name));
    if (!op) return false;
    if (!FILE_setopname(op, name)) {
        // A block cannot be handed back unqueued: it fails to open and is completed unseen.
        op->routine = discard;
        FILE_queueop(op);
        return false;
    }
    op->value = static_cast<int32_t>(FILE_MODEREAD);
    return queue_step(r, op, ASYNC_opened);
}

// Closes the request's own file; the close's completion finishes or recycles it.
void close_file(ASYNC_Request* r) {
    // If no operation can be queued, the file is closed directly and the request is settled here
    // the way ASYNC_closed would have done it.
    if (queue_step(r, file_op(r, FILEOP_CLOSE, r->file), ASYNC_closed)) return;
    ASYNC_REPORT("asyncloadfile[at] - unable to initiate file close\n");
    FILE_close(r->file);
    r->file = 0;
    if (r->cancel)
        ASYNC_recycle(r);
    else
        ASYNC_finish(r);
}

// The request is over: its own file is closed first.
void end(ASYNC_Request* r) {
    if (segmented(r))
        ASYNC_finish(r);
    else
        close_file(r);
}

// Queues the next read; true when one was queued or nothing was left to read.
bool read_next(ASYNC_Request* r) {
    // With a read size of 1000, a load of 2500 bytes asks for 1000, 1000 and 500, and the next
    // call finds nothing left and ends the request. A load-at does not know the file's length, so
    // it asks for the full 1000 each time and relies on a short read to stop it.
    int32_t count = g.readsize;
    if (r->kind != ASYNC_AT && r->left < count) count = r->left;
    if (count <= 0 && r->kind != ASYNC_AT) {
        end(r);
        return true;
    }
    FILE_Op* op = file_op(r, FILEOP_READ, file_of(r));
    if (op) {
        op->value = r->position;
        op->count = count;
        op->buffer = r->address;
    }
    r->asked = count;
    return queue_step(r, op, ASYNC_readdone);
}

// A step of a running chain could not be queued: stop with what was loaded.
void read_failed(ASYNC_Request* r) {
    switch (r->kind) {
    case ASYNC_SEGMENT: ASYNC_REPORT("asyncloadsegment - unable to initiate file read\n"); break;
    case ASYNC_READ: ASYNC_REPORT("asyncread - unable to initiate file read\n"); break;
    default: ASYNC_REPORT("asyncloadfile[at] - unable to initiate file read\n"); break;
    }
    // Closed directly rather than as one more queued step, because queueing has just failed.
    if (!segmented(r) && r->file) {
        FILE_close(r->file);
        r->file = 0;
    }
    r->opid = 0;
    ASYNC_finish(r);
}

void ASYNC_opened(int32_t id, int32_t, intptr_t user) {
    auto* r = reinterpret_cast<ASYNC_Request*>(user);
    Locked hold;
    r->file = FILESYS_completeop(id);
    r->opid = 0;
    // A cancel that came while the open was in flight still has to get the file closed;
    // ASYNC_closed then recycles the request.
    if (r->cancel) {
        if (r->file)
            close_file(r);
        else
            ASYNC_recycle(r);
        return;
    }
    if (!r->file) {
        ASYNC_finish(r);
        return;
    }
    if (r->kind == ASYNC_WHOLE) {
        if (queue_step(r, file_op(r, FILEOP_SIZE, r->file), ASYNC_sized)) return;
        ASYNC_REPORT("asyncloadfile - unable to initiate file size get\n");
    } else {
        if (read_next(r)) return;
        ASYNC_REPORT("asyncloadfileat - unable to initiate file read\n");
    }
    FILE_close(r->file);
    r->file = 0;
    ASYNC_finish(r);
}

void ASYNC_sized(int32_t id, int32_t, intptr_t user) {
    auto* r = reinterpret_cast<ASYNC_Request*>(user);
    Locked hold;
    const int32_t size = FILESYS_completeop(id);
    r->opid = 0;
    if (r->cancel) {
        close_file(r);
        return;
    }
    // A negative size counts as a failure, and data then keeps its 1, so asyncgetdata returns
    // null. With a size of 0 and a block, read_next ends the request without reading.
    void* block = size >= 0 ? MEM_alloc("ASYNCBUF", size, r->flags) : nullptr;
    if (!block) {
        // Nothing to read into: the load fails, its routine still hears of it.
        close_file(r);
        return;
    }
    r->data = reinterpret_cast<uintptr_t>(block);
    r->address = static_cast<uint8_t*>(block);
    r->left = size;
    r->position = 0;
    if (read_next(r)) return;
    ASYNC_REPORT("asyncloadfile - unable to initiate file read\n");
    FILE_close(r->file);
    r->file = 0;
    ASYNC_finish(r);
}

void ASYNC_readdone(int32_t id, int32_t status, intptr_t user) {
    auto* r = reinterpret_cast<ASYNC_Request*>(user);
    Locked hold;
    int32_t moved = FILESYS_completeop(id);
    r->opid = 0;
    if (r->cancel) {
        if (segmented(r))
            ASYNC_recycle(r);
        else
            close_file(r);
        return;
    }
    // A failed read counts as 0 bytes. Since a queued read asks for more than 0, the short-read
    // test below then ends the chain and keeps what was loaded before.
    if (status != 1 || moved < 0) moved = 0;
    r->loaded += moved;
    r->position += moved;
    r->address += moved;
    r->left -= moved;
    // The next asyncread carries on from here: 50 bytes read at position 100 leave 150.
    if (segmented(r)) g.segpos = r->position;
    if (moved < r->asked) {
        end(r);
        return;
    }
    if (!read_next(r)) read_failed(r);
}

void ASYNC_closed(int32_t id, int32_t, intptr_t user) {
    auto* r = reinterpret_cast<ASYNC_Request*>(user);
    Locked hold;
    FILESYS_completeop(id);
    r->file = 0;
    r->opid = 0;
    if (r->cancel)
        ASYNC_recycle(r);
    else
        ASYNC_finish(r);
}

void ASYNC_nopdone(int32_t id, int32_t, intptr_t user) {
    auto* r = reinterpret_cast<ASYNC_Request*>(user);
    Locked hold;
    FILESYS_completeop(id);
    r->opid = 0;
    if (r->cancel) {
        ASYNC_recycle(r);
        return;
    }
    // The segment file may have been closed since the request was made, so it is checked again.
    // The start position is also taken only now, as earlier reads may have moved it.
    if (!g.segfile) {
        ASYNC_finish(r);
        return;
    }
    r->position = g.segpos;
    if (!read_next(r)) read_failed(r);
}

int32_t load(const char* caller, int32_t kind, const char* name, uint32_t flags, void* address,
             ASYNC_Routine routine) {
    if (!g.ready) return 0;
    Locked hold;
    ASYNC_Request* r = take(caller, kind, routine);
    if (!r) return 0;
    r->flags = flags;
    r->address = static_cast<uint8_t*>(address);
    const int32_t id = r->id;
    if (!queue_open(r, name)) {
        ASYNC_REPORT("%s - unable to initiate file open\n", caller);
        // The caller gets 0 instead of an id, so the block goes straight back to the free queue
        // and the routine is not called.
        release(r);
        return 0;
    }
    return id;
}

int32_t segment(int32_t position, void* address, int32_t count, ASYNC_Routine routine) {
    if (!g.ready) return 0;
    Locked hold;
    ASYNC_Request* r = take("asyncloadsegment", ASYNC_SEGMENT, routine);
    if (!r) return 0;
    r->position = position;
    r->address = static_cast<uint8_t*>(address);
    r->left = count;
    const int32_t id = r->id;
    // Without a segment file the request is still accepted but ends with nothing loaded, so the
    // caller hears of it through its routine or as a status of -1.
    if (!g.segfile) {
        ASYNC_finish(r);
        return id;
    }
    if (!read_next(r)) {
        ASYNC_REPORT("asyncloadsegment - unable to initiate file read\n");
        release(r);
        return 0;
    }
    return id;
}

// Queues an empty operation first, because the place to read from depends on where earlier reads
// end; ASYNC_nopdone picks it up and starts the real reads.
int32_t next_read(void* address, int32_t count, ASYNC_Routine routine) {
    if (!g.ready) return 0;
    Locked hold;
    ASYNC_Request* r = take("asyncread", ASYNC_READ, routine);
    if (!r) return 0;
    r->address = static_cast<uint8_t*>(address);
    r->left = count;
    const int32_t id = r->id;
    const int32_t file = g.segfile;
    if (!file) {
        ASYNC_finish(r);
        return id;
    }
    // Its turn comes after the more urgent and the earlier work on that device.
    FILE_Op* op = FILE_allocateop(FILEOP_NOP, r->priority, reinterpret_cast<intptr_t>(r), FILE_device(file));
    if (!queue_step(r, op, ASYNC_nopdone)) {
        ASYNC_REPORT("asyncread - unable to initiate file operation\n");
        release(r);
        return 0;
    }
    return id;
}

}  // namespace

int initasync(int32_t count, int32_t readsize, uint32_t flags) {
    if (g.ready) {
        ASYNC_REPORT("initasync - already initialized\n");
        return 0;
    }
    // An id has one byte for the table position, which allows for positions 0 to 255.
    if (count > ASYNC_MAXREQUESTS) {
        ASYNC_REPORT("initasync - too many async request blocks specified\n");
        return 0;
    }
    if (count < 0) count = 0;
    ASYNC_Request* table = nullptr;
    if (count > 0) {
        table = static_cast<ASYNC_Request*>(
            MEM_alloc("ASYNCREQ", static_cast<int32_t>(sizeof(ASYNC_Request)) * count, flags));
        if (!table) return 0;
    }
    g.table = table;
    g.count = count;
    // A read size of 0 would never end a load-at.
    g.readsize = readsize > 0 ? readsize : FILE_PORTION;
    g.free = Queue{};
    g.done = Queue{};
    for (int32_t i = 0; i < count; ++i) {
        // MEM_alloc returns raw memory, so each request, with its atomic member, is constructed in
        // place.
        ASYNC_Request* r = new (&table[i]) ASYNC_Request();
        r->id = i;
        append(g.free, r);
    }
    g.segfile = 0;
    g.segpos = 0;
    g.lock = LOCK_create();
    g.ready = true;
    SYNCTASK_add(ASYNC_poll, 1, 1);
    return 1;
}

int32_t asyncloadfile(const char* name, uint32_t flags, ASYNC_Routine routine) {
    return load("asyncloadfile", ASYNC_WHOLE, name, flags, nullptr, routine);
}
int32_t asyncloadfilepoll(const char* name, uint32_t flags) {
    return load("asyncloadfile", ASYNC_WHOLE, name, flags, nullptr, nullptr);
}
int32_t asyncloadfileat(const char* name, void* address, ASYNC_Routine routine) {
    return load("asyncloadfileat", ASYNC_AT, name, 0, address, routine);
}
int32_t asyncloadfileatpoll(const char* name, void* address) {
    return load("asyncloadfileat", ASYNC_AT, name, 0, address, nullptr);
}

int asyncsetfile(const char* name) {
    if (!g.ready) return 0;
    // Cleared before the close so that requests made meanwhile find no file instead of one being
    // closed. The lock is not taken, because both the close and the open below block.
    const int32_t old = g.segfile.exchange(0);
    if (old) FILE_closesync(old, FILE_DEFAULTPRIORITY);
    if (!name) return 1;
    int32_t file = 0;
    FILE_opensync(name, FILE_MODEREAD, FILE_DEFAULTPRIORITY, &file);
    g.segpos = 0;
    g.segfile = file;
    return file != 0;
}

int32_t asyncloadsegment(int32_t position, void* address, int32_t count, ASYNC_Routine routine) {
    return segment(position, address, count, routine);
}
int32_t asyncloadsegmentpoll(int32_t position, void* address, int32_t count) {
    return segment(position, address, count, nullptr);
}
int32_t asyncread(void* address, int32_t count, ASYNC_Routine routine) {
    return next_read(address, count, routine);
}
int32_t asyncreadpoll(void* address, int32_t count) { return next_read(address, count, nullptr); }

void asynccancel(int32_t id) {
    if (!g.ready) return;
    Locked hold;
    ASYNC_Request* r = live(id);
    if (!r || r->cancel != ASYNC_CANCELNONE) return;
    // Must be set before the operation is cancelled: the completion routine may run inside that
    // call, and it looks at this mark to recycle the request. It takes the lock again on the same
    // thread, so the lock has to be re-entrant.
    r->cancel = ASYNC_CANCELASKED;
    const int32_t op = r->opid;
    if (op) {
        // A block still pending completes at once, here, through the request's routine.
        FILESYS_cancelop(op);
    } else if (!r->routine) {
        // A polled request that has finished is in no queue and can go now. One with a routine is
        // still queued for ASYNC_poll, which sees the mark and recycles it.
        ASYNC_recycle(r);
    }
}

// Answers -2 for an unknown, released or cancelled id, 0 while an operation is in flight, then the
// bytes loaded, or -1 if there were none. A polled request is released with its final answer, so
// asking again gives -2; a whole-file load stays until asyncgetdata collects the block.
int32_t asyncstatus(int32_t id) {
    if (!g.ready) return -2;
    Locked hold;
    ASYNC_Request* r = live(id);
    if (!r || r->cancel != ASYNC_CANCELNONE) return -2;
    // A chain clears opid and sets it for the next step within one hold of the lock, so it is not
    // mistaken for finished between steps.
    if (r->opid) return 0;
    const int32_t bytes = r->loaded ? r->loaded : -1;
    if (!r->routine && r->kind != ASYNC_WHOLE) release(r);
    return bytes;
}

// Passes the block to the caller, who owns it from then on. A polled request is released here; one
// with a routine stays live, so the routine can call this before ASYNC_poll releases it.
void* asyncgetdata(int32_t id) {
    if (!g.ready) return nullptr;
    Locked hold;
    ASYNC_Request* r = live(id);
    if (!r || r->cancel != ASYNC_CANCELNONE || r->opid) return nullptr;
    void* block = r->data > 1 ? reinterpret_cast<void*>(r->data) : nullptr;
    if (!r->routine) release(r);
    return block;
}

ASYNC_Request* asyncrequest(int32_t id) {
    if (!g.ready) return nullptr;
    Locked hold;
    return live(id);
}

int32_t ASYNC_poll(int32_t, int32_t) {
    if (!g.ready) return 0;
    Queue finished;
    {
        Locked hold;
        // The whole queue is taken at once, so requests that finish during the calls below wait
        // for the next poll. The routines run without the lock and do not hold up completions on
        // the device threads.
        finished = g.done;
        g.done = Queue{};
    }
    while (ASYNC_Request* r = pop(finished)) {
        const bool call = r->cancel == ASYNC_CANCELNONE;
        if (call) r->routine(r->id);
        Locked hold;
        if (call)
            release(r);
        else
            ASYNC_recycle(r);
    }
    return 0;
}

void ASYNC_shutdown() {
    if (!g.ready) return;
    for (int32_t i = 0; i < g.count; ++i) asynccancel(g.table[i].id);
    const bool main = THREAD_iscurrent(nullptr) != 0;
    for (;;) {
        bool inflight = false;
        {
            Locked hold;
            // The lock is let go between checks, because the completions need it to clear opid.
            for (int32_t i = 0; i < g.count; ++i) inflight |= g.table[i].opid != 0;
        }
        if (!inflight) break;
        if (main) SYNCTASK_run(0);
        THREAD_sleep(0);
    }
    asyncsetfile(nullptr);
    SYNCTASK_remove(ASYNC_poll);
    // One last run empties the done queue: requests cancelled after they finished are recycled
    // there with their blocks, which has to happen before the table is freed.
    ASYNC_poll(0, 0);
    if (g.table) MEM_free(g.table);
    g.table = nullptr;
    g.count = 0;
    LOCK_destroy(g.lock);
    g.lock = nullptr;
    g.ready = false;
}
