// Chunked streams. Reading, routing and the request chain run on the file device
// thread of the streamed file (or on whoever calls in, for memory requests); takes,
// releases and queries run on the consumers' threads. The stream's lock guards
// everything but the ring bytes between the write and the read position.
//
// Inside the ring the top byte of a chunk's size says what the chunk is: 0 taken by a
// consumer (or not routed yet), 1..16 waiting at that tap, 0xFE released, 0xFF the
// wrap mark. Marks are told apart by that byte alone, so chunks whose own tags equal
// the mark tags pass through unharmed.
#include "tolm/cmn/stream.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/systask.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"
#include "tolm/pc/thread.h"

// Reports name this module as their source.
#define STREAM_REPORT(...)                 \
    do {                                   \
        SYS_abortfile = "tolm/cmn/stream"; \
        SYS_abortline = __LINE__;          \
        SYS_aborthook(__VA_ARGS__);        \
    } while (0)

namespace {

// Works as a mask only while STREAM_MAXCHUNK is a power of two, and because marks are shifted in
// by 24 bits, a size has to fit in the bits below them.
constexpr uint32_t kSizeMask = STREAM_MAXCHUNK - 1;
constexpr uint32_t kMarkReleased = 0xFE;
constexpr uint32_t kMarkWrap = 0xFF;
constexpr size_t kRingAlign = 32;
constexpr size_t kBaseAlign = alignof(STREAM_Control);
constexpr char kMagic[4] = {'S', 'T', 'R', 'M'};

// One serial for every stream's request ids.
std::atomic<uint32_t> g_serial{0};

// What the chain does next. Steps return one of these instead of calling each other, and
// STREAM_request loops on the result.
enum Next { NEXT_START, NEXT_READ, NEXT_WAIT };

// Rounds up to a multiple of `a`, which need not be a power of two: align_up(33, 8) is 40 / 8 * 8
// = 40, and align_up(32, 8) stays 32.
constexpr size_t align_up(size_t n, size_t a) { return (n + a - 1) / a * a; }

struct Layout {
    size_t requests, filters, taps, end;  // offsets from the aligned base
};

// STREAM_memsize and STREAM_create both go through this, so the size asked for and the placement
// of the tables cannot drift apart.
Layout layout_of(int32_t requests, int32_t filters, int32_t taps) {
    Layout l;
    l.requests = align_up(sizeof(STREAM_Control), alignof(STREAM_Request));
    l.filters =
        align_up(l.requests + sizeof(STREAM_Request) * static_cast<size_t>(requests), alignof(STREAM_Filter));
    l.taps =
        align_up(l.filters + sizeof(STREAM_Filter) * static_cast<size_t>(filters), alignof(STREAM_Handle));
    l.end = l.taps + sizeof(STREAM_Handle) * static_cast<size_t>(taps);
    return l;
}

STREAM_Chunk* at(STREAM_Control* c, int32_t offset) {
    return reinterpret_cast<STREAM_Chunk*>(c->ring + offset);
}
uint32_t mark_of(const STREAM_Chunk* h) { return h->size >> 24; }
int32_t size_of(const STREAM_Chunk* h) { return static_cast<int32_t>(h->size & kSizeMask); }
int32_t ring_size(const STREAM_Control* c) { return static_cast<int32_t>(c->ringend - c->ring); }
int32_t offset_of(const STREAM_Control* c, const STREAM_Chunk* h) {
    return static_cast<int32_t>(reinterpret_cast<const uint8_t*>(h) - c->ring);
}

// Keeps the size beside the mark, since STREAM_reclaim and the ring walks still have to step over
// the dead chunk. The tag is overwritten, so a caller that needs it reads it first.
void mark_released(STREAM_Chunk* h, int32_t size) {
    h->tag = STREAM_TAGRELEASED;
    h->size = static_cast<uint32_t>(size) | kMarkReleased << 24;
}

// Any tap's handle leads to the shared control block, so one check serves stream and tap calls
// alike. STREAM_destroy clears the magic, which makes a later call on an old handle report while
// that memory is left alone. Runs before the lock is taken.
STREAM_Control* STREAM_check(STREAM_Handle* handle, const char* operation) {
    STREAM_Control* c = handle ? handle->control : nullptr;
    if (!c || std::memcmp(c->magic, kMagic, sizeof kMagic) != 0) {
        STREAM_REPORT("%s - invalid stream handle\n", operation);
        return nullptr;
    }
    return c;
}

// Holds the stream's lock for a scope, so the early returns in the functions below leave it too.
struct Locked {
    explicit Locked(STREAM_Control* c) : lock(c->lock) { LOCK_enter(lock); }
    ~Locked() { LOCK_leave(lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    LOCK_Record* lock;
};

// ---- Positions ----------------------------------------------------------------------------

// Whether a ring byte holds live data (between the read and the write position).
bool is_live(const STREAM_Control* c, int32_t q) {
    if (q < 0) return false;
    if (c->wrapat < 0) return q >= c->readpos && q < c->writepos;
    return (q >= c->readpos && q < c->wrapat + 8) || q < c->writepos;
}

// Distance from the read position along the live data; 0 for a position already consumed.
int32_t order_of(const STREAM_Control* c, int32_t p) {
    if (c->wrapat < 0) return p >= c->readpos && p <= c->writepos ? p - c->readpos : 0;
    if (p >= c->readpos && p < c->wrapat + 8) return p - c->readpos;
    if (p >= 0 && p <= c->writepos) return c->wrapat + 8 - c->readpos + p;
    return 0;
}

// Whether a chunk pointer lies among the routed chunks.
bool is_routed(const STREAM_Control* c, int32_t p) {
    return is_live(c, p) && order_of(c, p) < order_of(c, c->parsepos);
}

// The next chunk waiting at `tap` after the chunk at `from`, or null.
STREAM_Chunk* STREAM_following(STREAM_Control* c, int32_t from, int32_t tap) {
    int32_t p = from + size_of(at(c, from));
    while (p != c->parsepos) {
        STREAM_Chunk* h = at(c, p);
        const uint32_t mark = mark_of(h);
        if (mark == kMarkWrap) {
            p = 0;
            continue;
        }
        if (mark == static_cast<uint32_t>(tap)) return h;
        const int32_t step = size_of(h);
        if (step <= 0) break;
        p += step;
    }
    return nullptr;
}

// ---- Usage and greediness -----------------------------------------------------------------

void raise_inflight(STREAM_Control* c) {
    const int32_t id = c->opid;
    if (id) FILESYS_setoppriority(id, c->greedypriority);
}

// Acts only when the level is crossed, so a state forced by STREAM_setgreedystate holds until
// then. With level 100, going from 80 to 110 turns greediness off; going from 110 to 120 changes
// nothing.
void STREAM_raiseusage(STREAM_Control* c, int32_t bytes) {
    const int32_t before = c->usage;
    c->usage += bytes;
    if (before < c->greedylevel && c->usage >= c->greedylevel) c->greedystate = 0;
}

// Counterpart of STREAM_raiseusage: dropping from 110 to 80 with level 100 turns greediness on.
// The operation already queued is raised as well, since it was given its priority while the ring
// was fuller.
void STREAM_lowerusage(STREAM_Control* c, int32_t bytes) {
    const int32_t before = c->usage;
    c->usage -= bytes;
    if (before >= c->greedylevel && c->usage < c->greedylevel) {
        c->greedystate = 1;
        raise_inflight(c);
    }
}

// For chains started from a consumer's call; the completion routines pass the greedy priority
// themselves.
int current_priority(const STREAM_Control* c) {
    return c->greedystate ? c->greedypriority : c->normalpriority;
}

// A waiting chunk leaves its tap: released, its bytes no longer waiting nor in use.
void drop_waiting(STREAM_Control* c, STREAM_Chunk* h) {
    const int32_t size = size_of(h);
    // The tap number sits in the mark, so the tap has to be looked up before mark_released
    // overwrites it. The caller makes sure the mark is within 1..tapcount.
    STREAM_Handle* t = &c->taps[mark_of(h) - 1];
    t->waiting -= size;
    mark_released(h, size);
    // Only the loss of the tap's first chunk moves `next`. The waiting count is lowered
    // beforehand, so zero here means that no other chunk is left to search for.
    if (t->next == h) t->next = t->waiting > 0 ? STREAM_following(c, offset_of(c, h), t->tap) : nullptr;
    STREAM_lowerusage(c, size);
}

// ---- Requests -----------------------------------------------------------------------------

STREAM_Request* STREAM_takerequest(STREAM_Control* c) {
    STREAM_Request* r = c->freelist;
    if (!r) return nullptr;
    c->freelist = r->next;
    uint32_t serial;
    do {
        // The first id drawn has serial 256, so slot 3 becomes 259 (0x103). When the counter wraps
        // to 0 another is drawn, because live_request takes an id without serial bits as invalid.
        serial = g_serial.fetch_add(256) + 256;
    } while (serial == 0);
    r->id = static_cast<int32_t>(serial | static_cast<uint32_t>(r - c->requests));
    r->prev = r->next = nullptr;
    r->name[0] = 0;
    r->address = nullptr;
    r->offset = 0;
    r->endtag = 0;
    r->ringstart = 0;
    return r;
}

// The slot must be unlinked first, as `next` now becomes the free list link. Resetting the id to
// the bare index makes ids handed out earlier stop matching.
void free_request(STREAM_Control* c, STREAM_Request* r) {
    r->state = STREAM_REQFREE;
    r->id = static_cast<int32_t>(r - c->requests);
    r->prev = nullptr;
    r->next = c->freelist;
    c->freelist = r;
}

void unlink_request(STREAM_Control* c, STREAM_Request* r) {
    if (r->prev)
        r->prev->next = r->next;
    else
        c->head = r->next;
    if (r->next)
        r->next->prev = r->prev;
    else
        c->tail = r->prev;
    // Falling back to the predecessor keeps the chain's place: STREAM_nextrequest goes on with its
    // successor, which is the request after the removed one. With no predecessor, current becomes
    // null and the chain goes on from the head.
    if (c->current == r) c->current = r->prev;
}

// The low byte finds the slot, and comparing the whole id tells a reused slot from the request the
// caller meant. Ids below 256, 0 among them, are refused.
STREAM_Request* live_request(STREAM_Control* c, int32_t id) {
    const int32_t index = id & 0xFF;
    if ((static_cast<uint32_t>(id) & ~0xFFu) == 0 || index >= c->requestcount) return nullptr;
    STREAM_Request* r = &c->requests[index];
    return r->id == id && r->state != STREAM_REQFREE ? r : nullptr;
}

// Frees the head while the data before the next started request has all been consumed.
void STREAM_retirerequest(STREAM_Control* c) {
    while (c->head && c->head->next && c->head->next->state >= STREAM_REQACTIVE) {
        const int32_t start = c->head->next->ringstart;
        const int32_t before = start > 0 ? start - 1 : c->wrapat >= 0 ? c->wrapat + 7 : -1;
        if (is_live(c, before)) break;
        STREAM_Request* r = c->head;
        unlink_request(c, r);
        free_request(c, r);
    }
}

// ---- Ring space ---------------------------------------------------------------------------

// Read position over released chunks and wrap marks, then retire consumed requests.
void STREAM_reclaim(STREAM_Control* c) {
    while (c->readpos != c->parsepos) {
        STREAM_Chunk* h = at(c, c->readpos);
        const uint32_t mark = mark_of(h);
        if (mark == kMarkWrap) {
            c->readpos = 0;
            c->wrapat = -1;
        } else if (mark == kMarkReleased && size_of(h) > 0) {
            c->readpos += size_of(h);
        } else {
            break;
        }
    }
    STREAM_retirerequest(c);
}

// Requests that start where the unrouted bytes began now start at the ring start.
void restart_requests(STREAM_Control* c, int32_t from) {
    for (STREAM_Request* r = c->head ? c->head->next : nullptr; r; r = r->next) {
        if (r->state >= STREAM_REQACTIVE && r->ringstart == from) r->ringstart = 0;
    }
    if (c->head && c->head->ringstart == from) c->head->ringstart = 0;
}

// Free bytes at the write position; a partial chunk near the ring end moves to the start.
int32_t STREAM_space(STREAM_Control* c) {
    // One byte stays unused, since a write position that caught up with the read position would
    // look like an empty ring.
    if (c->writepos < c->readpos) return c->readpos - c->writepos - 1;
    // Eight bytes at the ring end are kept back so that a wrap mark fits at any position the
    // writer can reach.
    const int32_t free = ring_size(c) - c->writepos - 8;
    if (free >= STREAM_READSIZE) return free;
    const int32_t partial = c->writepos - c->parsepos;
    const int32_t from = c->parsepos;
    if (c->readpos == c->parsepos) {
        // Nothing live but the partial chunk: it may move over its own old place.
        std::memmove(c->ring, c->ring + from, static_cast<size_t>(partial));
        c->readpos = c->parsepos = 0;
        c->writepos = partial;
        restart_requests(c, from);
        return ring_size(c) - c->writepos - 8;
    }
    // The partial chunk must fit in front of the oldest live byte and leave a gap. If it does not,
    // everything stays in place and the small count leads to a stall.
    if (c->readpos <= partial) return free;
    // Example with ring size 65536, readpos 3000, parsepos 64000 and writepos 65000, where the 528
    // bytes left are too few for a read: the 1000 partial bytes go to the start, the mark goes to
    // 64000, and 3000 - 1000 - 1 = 1999 bytes are free. The mark overwrites the old copy, so the
    // move has to come first.
    std::memmove(c->ring, c->ring + from, static_cast<size_t>(partial));
    STREAM_Chunk* mark = at(c, from);
    mark->tag = STREAM_TAGWRAP;
    mark->size = 8u | kMarkWrap << 24;
    c->wrapat = from;
    c->parsepos = 0;
    c->writepos = partial;
    restart_requests(c, from);
    return c->readpos - c->writepos - 1;
}

// ---- Routing ------------------------------------------------------------------------------

int32_t STREAM_route(const STREAM_Control* c, uint32_t tag) {
    for (int32_t i = 0; i < c->filtercount; ++i) {
        const STREAM_Filter& f = c->filters[i];
        if ((tag & f.mask) == f.value) return f.tap;
    }
    return STREAM_TAPDROP;
}

// PARSED_MORE means the request may still have data to come; the other two finish it.
enum Parsed { PARSED_MORE, PARSED_END, PARSED_INVALID };

// Gives each complete chunk between parsepos and writepos its mark and its tap. A chunk still
// missing bytes stays unrouted until the next read has completed it.
Parsed STREAM_parsechunks(STREAM_Control* c, STREAM_Request* r) {
    while (c->writepos - c->parsepos >= 8) {
        STREAM_Chunk* h = at(c, c->parsepos);
        const uint32_t size = h->size;
        // A fresh size must have its mark bits clear, and anything below 8 could not hold the
        // header. This is tested before waiting for the body, as a bad size might never be
        // satisfied.
        if (size >= STREAM_MAXCHUNK || size < 8) {
            const uint8_t* b = c->ring + c->parsepos;
            STREAM_REPORT("STREAM - invalid chunk (%02x %02x %02x %02x %02x %02x %02x %02x)\n", b[0], b[1],
                          b[2], b[3], b[4], b[5], b[6], b[7]);
            return PARSED_INVALID;
        }
        if (static_cast<uint32_t>(c->writepos - c->parsepos) < size) break;
        // Read now because mark_released overwrites the tag, and the end tag is compared after
        // routing.
        const uint32_t tag = h->tag;
        const int32_t tap = STREAM_route(c, tag);
        if (tap == STREAM_TAPABORT) STREAM_REPORT("STREAM - chunk received at abort tap\n");
        // Numbers outside 1..tapcount have no consumer. The chunk is released on the spot without
        // counting as usage, and STREAM_reclaim passes over it later.
        if (tap < 1 || tap > c->tapcount) {
            mark_released(h, static_cast<int32_t>(size));
        } else {
            h->size = size | static_cast<uint32_t>(tap) << 24;
            STREAM_Handle* t = &c->taps[tap - 1];
            // A tap with nothing waiting has no next chunk, so this one becomes it. Otherwise
            // `next` stays on the older chunk, which keeps delivery in stream order.
            if (t->waiting == 0) t->next = h;
            t->waiting += static_cast<int32_t>(size);
            STREAM_raiseusage(c, static_cast<int32_t>(size));
        }
        c->parsepos += static_cast<int32_t>(size);
        // The chunk with the end tag is itself routed. Bytes read beyond it stay unrouted and are
        // dropped when the next request starts.
        if (tag == r->endtag) return PARSED_END;
    }
    return PARSED_MORE;
}

// New data of the current request is in: route it, then read on or start the next.
Next STREAM_readdone_common(STREAM_Control* c, bool ended) {
    STREAM_Request* r = c->current;
    if (r->state == STREAM_REQCANCELLED) return NEXT_START;
    const Parsed parsed = STREAM_parsechunks(c, r);
    if (ended || parsed != PARSED_MORE) {
        r->state = STREAM_REQFINISHED;
        return NEXT_START;
    }
    return NEXT_READ;
}

// ---- The request chain --------------------------------------------------------------------

void STREAM_opened(int32_t id, int32_t status, intptr_t user);
void STREAM_reopen(int32_t id, int32_t status, intptr_t user);
void STREAM_readdone(int32_t id, int32_t status, intptr_t user);

void discard(int32_t id, int32_t, intptr_t) { FILESYS_completeop(id); }

int32_t queue_with(FILE_Op* op, FILE_OpRoutine routine) {
    op->routine = routine;
    return FILE_queueop(op);
}

// Needs `current` set, whose name decides the device and the file. Returns 0 when nothing was
// started, and the caller then has to finish the request.
int32_t queue_open(STREAM_Control* c, int priority) {
    FILE_Op* op = FILE_allocateop(FILEOP_OPEN, priority, reinterpret_cast<intptr_t>(c),
                                  FILE_deviceofpath(c->current->name));
    if (!op) return 0;
    if (!FILE_setopname(op, c->current->name)) {
        // A block cannot be handed back unqueued: it fails to open and is completed unseen.
        queue_with(op, discard);
        return 0;
    }
    op->value = static_cast<int32_t>(FILE_MODEREAD);
    return queue_with(op, STREAM_opened);
}

// A close here makes way for another file, so its completion goes on in STREAM_reopen, which opens
// the current request's file.
int32_t queue_close(STREAM_Control* c, int priority) {
    FILE_Op* op =
        FILE_allocateop(FILEOP_CLOSE, priority, reinterpret_cast<intptr_t>(c), FILE_device(c->file));
    if (!op) return 0;
    op->file = c->file;
    return queue_with(op, STREAM_reopen);
}

// Reads straight into the ring at the write position, so the caller must have found
// STREAM_READSIZE free bytes there. Neither that position nor the bytes may move before
// STREAM_readdone.
int32_t queue_read(STREAM_Control* c, int priority) {
    FILE_Op* op = FILE_allocateop(FILEOP_READ, priority, reinterpret_cast<intptr_t>(c), FILE_device(c->file));
    if (!op) return 0;
    op->file = c->file;
    op->value = c->position;
    op->count = STREAM_READSIZE;
    op->buffer = c->ring + c->writepos;
    return queue_with(op, STREAM_readdone);
}

// Starts the next request: NEXT_READ when its data can be read now, NEXT_WAIT when an
// open or close is on its way, NEXT_START to try the one after it.
Next STREAM_nextrequest(STREAM_Control* c, int priority) {
    // A current request that is still queued was put there by queue_request and has not run yet,
    // so it is taken itself; otherwise its successor is due.
    STREAM_Request* r = !c->current                             ? c->head
                        : c->current->state == STREAM_REQQUEUED ? c->current
                                                                : c->current->next;
    if (!r) {
        c->state = STREAM_IDLE;
        return NEXT_WAIT;
    }
    c->current = r;
    // Bytes of the last request that never made a whole chunk are dropped here.
    c->writepos = c->parsepos;
    // Set after the leftover bytes are dropped, so the request begins exactly where its first
    // chunk will be routed.
    r->ringstart = c->writepos;
    r->state = STREAM_REQACTIVE;
    if (r->kind == STREAM_KINDMEMORY) {
        c->position = 0;
        return NEXT_READ;
    }
    c->position = r->offset;
    // The file stays open between requests, so consecutive requests for one name only change the
    // read position. The comparison is exact, and a differently spelled name causes a close and an
    // open.
    if (c->file && std::strcmp(c->name, r->name) == 0) return NEXT_READ;
    int32_t id;
    if (c->file) {
        id = queue_close(c, priority);
        if (!id) STREAM_REPORT("STREAM - unable to initiate file close\n");
    } else {
        id = queue_open(c, priority);
        if (!id) STREAM_REPORT("STREAM - unable to initiate file open\n");
    }
    // One request that cannot be started does not stop the stream; it counts as finished and the
    // chain tries the next.
    if (!id) {
        r->state = STREAM_REQFINISHED;
        return NEXT_START;
    }
    // The lock is still held, so the completion routine on the device thread cannot clear opid
    // before it is stored here.
    c->opid = id;
    return NEXT_WAIT;
}

// One read for the current request, or a stall when the ring lacks room.
Next STREAM_readnext(STREAM_Control* c, int priority) {
    // Space is reclaimed here rather than at each release, so the free count takes in everything
    // consumers gave back since the last read.
    STREAM_reclaim(c);
    const int32_t free = STREAM_space(c);
    if (free < STREAM_READSIZE) {
        c->state = STREAM_STALLED;
        return NEXT_WAIT;
    }
    STREAM_Request* r = c->current;
    if (r->state == STREAM_REQCANCELLED) return NEXT_START;
    if (r->kind == STREAM_KINDFILE) {
        const int32_t id = queue_read(c, priority);
        if (!id) {
            STREAM_REPORT("STREAM - unable to initiate file read\n");
            r->state = STREAM_REQFINISHED;
            return NEXT_START;
        }
        c->readsize = STREAM_READSIZE;
        c->opid = id;
        return NEXT_WAIT;
    }
    // For a memory request `offset` holds the size of the data and `position` the bytes copied so
    // far. A copy may fill all the free space, not just STREAM_READSIZE; with 5000 left and 3000
    // free, 3000 go in now and the rest on a later turn.
    const int32_t left = r->offset - c->position;
    const int32_t count = left < free ? left : free;
    if (count > 0) std::memcpy(c->ring + c->writepos, r->address + c->position, static_cast<size_t>(count));
    c->position += count;
    c->writepos += count;
    return STREAM_readdone_common(c, c->position >= r->offset);
}

// Runs the chain until it waits for the file system, stalls or runs out of requests.
void STREAM_request(STREAM_Control* c, int priority, Next next) {
    while (next != NEXT_WAIT) {
        next = next == NEXT_START ? STREAM_nextrequest(c, priority) : STREAM_readnext(c, priority);
    }
}

// `current` is still the request the open was queued for, because cancelling or killing merely
// marks it once it has started. A file that opened for a cancelled request is kept, so that the
// next request can use or close it.
void STREAM_opened(int32_t id, int32_t, intptr_t user) {
    auto* c = reinterpret_cast<STREAM_Control*>(user);
    Locked hold(c);
    const int32_t file = FILESYS_completeop(id);
    c->opid = 0;
    STREAM_Request* r = c->current;
    Next next = NEXT_START;
    if (file) {
        c->file = file;
        std::memcpy(c->name, r->name, sizeof c->name);
        if (r->state != STREAM_REQCANCELLED) next = NEXT_READ;
    } else if (r->state != STREAM_REQCANCELLED) {
        STREAM_REPORT("STREAM - unable to open file '%s'\n", r->name);
        r->state = STREAM_REQFINISHED;
    }
    STREAM_request(c, c->greedypriority, next);
}

// Second half of a file change. File and name are cleared first, so that no later request takes
// the closed file for its own. If the request was cancelled meanwhile, the chain moves on and
// opens whatever comes next.
void STREAM_reopen(int32_t id, int32_t, intptr_t user) {
    auto* c = reinterpret_cast<STREAM_Control*>(user);
    Locked hold(c);
    FILESYS_completeop(id);
    c->opid = 0;
    c->file = 0;
    c->name[0] = 0;
    STREAM_Request* r = c->current;
    if (r->state == STREAM_REQCANCELLED) {
        STREAM_request(c, c->greedypriority, NEXT_START);
        return;
    }
    const int32_t open = queue_open(c, c->greedypriority);
    if (open) {
        c->opid = open;
        return;
    }
    STREAM_REPORT("STREAM - unable to initiate file open\n");
    r->state = STREAM_REQFINISHED;
    STREAM_request(c, c->greedypriority, NEXT_START);
}

void STREAM_readdone(int32_t id, int32_t status, intptr_t user) {
    auto* c = reinterpret_cast<STREAM_Control*>(user);
    Locked hold(c);
    int32_t moved = FILESYS_completeop(id);
    c->opid = 0;
    // A failed read counts as zero bytes, which makes it short and so ends the request. Chunks
    // routed earlier stay available.
    if (status != 1 || moved < 0) moved = 0;
    c->position += moved;
    c->writepos += moved;
    // A read that brings less than was asked for marks the end of the file. If the data ends
    // exactly on a full read, one more read bringing 0 bytes ends the request.
    const bool ended = moved < c->readsize;
    c->readsize = 0;
    STREAM_request(c, c->greedypriority, STREAM_readdone_common(c, ended));
}

// ---- Cancelling ---------------------------------------------------------------------------

// Releases every chunk still waiting at a tap from `from` up to (not including) `to`.
void drop_range(STREAM_Control* c, int32_t from, int32_t to) {
    const int32_t end = order_of(c, to);
    int32_t p = from;
    while (p != c->parsepos && order_of(c, p) < end) {
        STREAM_Chunk* h = at(c, p);
        const uint32_t mark = mark_of(h);
        if (mark == kMarkWrap) {
            p = 0;
            continue;
        }
        const int32_t size = size_of(h);
        if (mark >= 1 && mark <= static_cast<uint32_t>(c->tapcount)) drop_waiting(c, h);
        if (size <= 0) break;
        p += size;
    }
}

// The caller holds the lock. On an idle stream the chain starts at once on the caller's thread, so
// a memory request may be routed completely before this returns.
void queue_request(STREAM_Control* c, STREAM_Request* r) {
    r->state = STREAM_REQQUEUED;
    r->prev = c->tail;
    r->next = nullptr;
    if (c->tail)
        c->tail->next = r;
    else
        c->head = r;
    c->tail = r;
    if (!c->current) c->current = r;
    if (c->state == STREAM_IDLE) {
        // Set before the chain runs, because the chain itself may set the state to idle or
        // stalled.
        c->state = STREAM_READING;
        STREAM_request(c, current_priority(c), NEXT_START);
    }
}

// Whole chunks from `address` up to and including the first carrying the end tag.
int32_t walk_memory(const uint8_t* address, uint32_t endtag) {
    uint64_t total = 0;
    for (;;) {
        STREAM_Chunk h;
        std::memcpy(&h, address + total, sizeof h);
        if (h.size < 8 || h.size >= STREAM_MAXCHUNK) {
            const uint8_t* b = address + total;
            STREAM_REPORT("STREAM - invalid chunk (%02x %02x %02x %02x %02x %02x %02x %02x)\n", b[0], b[1],
                          b[2], b[3], b[4], b[5], b[6], b[7]);
            return 0;
        }
        total += h.size;
        if (total > 0x7FFFFFFF) return 0;
        if (h.tag == endtag) return static_cast<int32_t>(total);
    }
}

}  // namespace

int32_t STREAM_memsize(int32_t requests, int32_t filters, int32_t taps) {
    // Keeps the sums small for senseless counts. Such counts still yield a size here;
    // STREAM_create is where they are refused.
    auto clamp = [](int32_t n) { return n < 0 ? 0 : n > 65536 ? 65536 : n; };
    const Layout l = layout_of(clamp(requests), clamp(filters), clamp(taps));
    // Room to align an unaligned start, and the step to the ring's boundary.
    return static_cast<int32_t>(kBaseAlign - 1 + l.end + kRingAlign);
}

// Builds the control block, the tables and the ring inside the caller's memory, which must stay in
// place until STREAM_destroy. Returns the handle of tap 1, which also serves as the stream's
// handle.
STREAM_Handle* STREAM_create(int32_t requests, int32_t filters, int32_t taps, void* memory, int32_t size) {
    // The size from STREAM_memsize covers the tables alone, so the ring's minimum is added, in 64
    // bits to avoid overflow.
    const int64_t needed = int64_t{STREAM_memsize(requests, filters, taps)} + STREAM_MINRING;
    if (!memory || size < needed) {
        STREAM_REPORT("STREAM_create - stream buffer too small\n");
        return nullptr;
    }
    if (requests < STREAM_MINREQUESTS) {
        STREAM_REPORT("STREAM_create - a minimum of two requests is required\n");
        return nullptr;
    }
    if (requests > STREAM_MAXREQUESTS) {
        STREAM_REPORT("STREAM_create - too many requests (%d)\n", static_cast<int>(requests));
        return nullptr;
    }
    if (filters < 1 || filters > STREAM_MAXFILTERS) {
        STREAM_REPORT("STREAM_create - invalid number of filters (%d)\n", static_cast<int>(filters));
        return nullptr;
    }
    // With more taps than filter rows, at least one tap could never be routed to.
    if (taps < 1 || taps > filters) {
        STREAM_REPORT("STREAM_create - invalid number of taps (%d)\n", static_cast<int>(taps));
        return nullptr;
    }
    auto* bytes = static_cast<uint8_t*>(memory);
    const uintptr_t start = reinterpret_cast<uintptr_t>(bytes);
    uint8_t* base = bytes + (align_up(start, kBaseAlign) - start);
    const Layout l = layout_of(requests, filters, taps);
    auto* c = new (base) STREAM_Control();
    c->lock = LOCK_create();
    c->requests = reinterpret_cast<STREAM_Request*>(base + l.requests);
    c->requestcount = requests;
    c->filters = reinterpret_cast<STREAM_Filter*>(base + l.filters);
    c->filtercount = filters;
    c->taps = reinterpret_cast<STREAM_Handle*>(base + l.taps);
    c->tapcount = taps;
    for (int32_t i = 0; i < requests; ++i) {
        STREAM_Request* r = new (&c->requests[i]) STREAM_Request();
        r->id = i;
        r->next = i + 1 < requests ? &c->requests[i + 1] : nullptr;
    }
    c->freelist = &c->requests[0];
    // Until STREAM_setfilter is called, every row matches every tag and sends it to tap 1.
    for (int32_t i = 0; i < filters; ++i) new (&c->filters[i]) STREAM_Filter{0, 0, 1};
    for (int32_t i = 0; i < taps; ++i) new (&c->taps[i]) STREAM_Handle{c, i + 1, 0, nullptr};
    const uintptr_t tables = reinterpret_cast<uintptr_t>(base + l.end);
    // Moves on by 1 to 32 bytes, never by 0: tables ending at 1000 put the ring at 1024, and
    // tables ending at 1024 put it at 1056. STREAM_memsize therefore adds a full kRingAlign.
    c->ring = bytes + ((tables / kRingAlign + 1) * kRingAlign - start);
    c->ringend = bytes + size;
    c->state = STREAM_IDLE;
    c->normalpriority = STREAM_NORMALPRIORITY;
    c->greedypriority = STREAM_GREEDYPRIORITY;
    c->wrapat = -1;
    c->opid = 0;
    std::memcpy(c->magic, kMagic, sizeof kMagic);
    return &c->taps[0];
}

// Must not be called on the file device thread, since the operation it waits for completes there.
// The memory remains the caller's.
void STREAM_destroy(STREAM_Handle* handle) {
    STREAM_Control* c = STREAM_check(handle, "STREAM_destroy");
    if (!c) return;
    // Cancels the current request, so the completion of an operation under way finds nothing to
    // start and leaves the stream idle.
    STREAM_kill(handle);
    const bool main = THREAD_iscurrent(nullptr) != 0;
    // Waits without the lock, which the completion routine needs to get the stream out of this
    // state. The main thread also runs its sync tasks meanwhile, so they are not held up.
    while (c->state == STREAM_READING) {
        if (main) SYNCTASK_run(0);
        THREAD_sleep(0);
    }
    // The routine that made the stream idle may still be leaving the lock.
    LOCK_enter(c->lock);
    std::memset(c->magic, 0, sizeof c->magic);
    const int32_t file = c->file;
    c->file = 0;
    LOCK_leave(c->lock);
    if (file) FILE_closesync(file, FILE_DEFAULTPRIORITY);
    LOCK_destroy(c->lock);
    c->lock = nullptr;
}

// Rows count from 1 and are tried in order. A value with bits outside its mask matches no tag. The
// last row must match everything, so only its tap can be chosen.
void STREAM_setfilter(STREAM_Handle* handle, int32_t row, uint32_t mask, uint32_t value, int32_t tap) {
    STREAM_Control* c = STREAM_check(handle, "STREAM_setfilter");
    if (!c) return;
    if (row < 1 || row > c->filtercount) {
        STREAM_REPORT("STREAM_setfilter - invalid filter number\n");
        return;
    }
    if (row == c->filtercount && (mask || value)) {
        STREAM_REPORT("STREAM_setfilter - last filter must be null\n");
        return;
    }
    if ((tap < 1 || tap > c->tapcount) && tap != STREAM_TAPDROP && tap != STREAM_TAPABORT) {
        STREAM_REPORT("STREAM_setfilter - invalid tap number\n");
        return;
    }
    Locked hold(c);
    // Tested under the lock, so no request can start between the test and the change, and no
    // request is routed by two different tables.
    if (c->state != STREAM_IDLE) {
        STREAM_REPORT("STREAM_setfilter - stream must be idle to set filter\n");
        return;
    }
    c->filters[row - 1] = STREAM_Filter{mask, value, tap};
}

// Applies to operations queued from now on; one already under way keeps its priority.
void STREAM_setpriority(STREAM_Handle* handle, int32_t normal, int32_t greedy) {
    STREAM_Control* c = STREAM_check(handle, "STREAM_setpriority");
    if (!c) return;
    Locked hold(c);
    c->normalpriority = normal;
    c->greedypriority = greedy;
}

void STREAM_setgreedylevel(STREAM_Handle* handle, int32_t bytes) {
    STREAM_Control* c = STREAM_check(handle, "STREAM_setgreedylevel");
    if (!c) return;
    Locked hold(c);
    const bool below_old = c->usage < c->greedylevel;
    const bool below_new = c->usage < bytes;
    c->greedylevel = bytes;
    // The state changes only if usage ends up on the other side of the level. With 500 bytes in
    // use, raising the level from 400 to 600 turns greediness on, while raising it to 450 leaves
    // it as it was.
    if (below_old != below_new) c->greedystate = below_new;
}

// Overrides the automatic state until usage next crosses the greedy level.
void STREAM_setgreedystate(STREAM_Handle* handle, int32_t on) {
    STREAM_Control* c = STREAM_check(handle, "STREAM_setgreedystate");
    if (!c) return;
    Locked hold(c);
    c->greedystate = on ? 1 : 0;
    if (on) raise_inflight(c);
}

STREAM_Handle* STREAM_taphandle(STREAM_Handle* handle, int32_t n) {
    STREAM_Control* c = STREAM_check(handle, "STREAM_taphandle");
    if (!c) return nullptr;
    if (n < 1 || n > c->tapcount) {
        STREAM_REPORT("STREAM_taphandle - invalid tap number\n");
        return nullptr;
    }
    return &c->taps[n - 1];
}

int32_t STREAM_tapnum(STREAM_Handle* taphandle) {
    return STREAM_check(taphandle, "STREAM_tapnum") ? taphandle->tap : 0;
}

// Returns the request's id, or 0 when it was not queued, as when all slots are in use. `offset`
// must be the start of a chunk, because parsing begins with the first byte read. A file that
// cannot be opened is not noticed here for a waiting request; it is reported when its turn comes.
int32_t STREAM_queuefile(STREAM_Handle* handle, const char* name, int32_t offset, uint32_t endtag) {
    STREAM_Control* c = STREAM_check(handle, "STREAM_queuefile");
    // The request keeps the name in a fixed buffer: a longer one is refused.
    if (!c || !name || std::strlen(name) >= STREAM_NAMESIZE) return 0;
    Locked hold(c);
    STREAM_Request* r = STREAM_takerequest(c);
    if (!r) return 0;
    const int32_t id = r->id;
    r->kind = STREAM_KINDFILE;
    std::strcpy(r->name, name);
    r->offset = offset;
    r->endtag = endtag;
    queue_request(c, r);
    return id;
}

// A size of 0 asks for the size to be found by walking to the end tag. The data is copied into the
// ring piece by piece as room appears, so it must stay unchanged until the request is finished.
int32_t STREAM_queuemem(STREAM_Handle* handle, const void* address, int32_t size, uint32_t endtag) {
    STREAM_Control* c = STREAM_check(handle, "STREAM_queuemem");
    if (!c || !address || size < 0) return 0;
    const auto* bytes = static_cast<const uint8_t*>(address);
    if (size == 0) size = walk_memory(bytes, endtag);
    if (size == 0) return 0;
    Locked hold(c);
    STREAM_Request* r = STREAM_takerequest(c);
    if (!r) return 0;
    const int32_t id = r->id;
    r->kind = STREAM_KINDMEMORY;
    r->address = bytes;
    r->offset = size;
    r->endtag = endtag;
    queue_request(c, r);
    return id;
}

// A queued request just disappears. A started or finished one loses the chunks still waiting at
// taps, while those a consumer holds remain valid until released.
void STREAM_cancelrequest(STREAM_Handle* handle, int32_t id) {
    STREAM_Control* c = STREAM_check(handle, "STREAM_cancelrequest");
    if (!c) return;
    Locked hold(c);
    STREAM_Request* r = live_request(c, id);
    if (!r || r->state == STREAM_REQCANCELLED) return;
    if (r->state == STREAM_REQQUEUED) {
        unlink_request(c, r);
        free_request(c, r);
        return;
    }
    r->state = STREAM_REQCANCELLED;
    // The data ends where the next started request begins; queued ones have no place in the ring
    // yet.
    STREAM_Request* after = r->next;
    while (after && after->state < STREAM_REQACTIVE) after = after->next;
    // Once a start has been consumed, its offset may lie in newer data or in none, so the walk
    // begins at the read position instead. The head's data begins there in any case.
    const int32_t from = r == c->head || order_of(c, r->ringstart) == 0 ? c->readpos : r->ringstart;
    drop_range(c, from, after ? after->ringstart : c->parsepos);
    // A stalled stream would wait for a release that may never come.
    if (c->state == STREAM_STALLED) {
        c->state = STREAM_READING;
        // If the stalled request itself was cancelled, the chain goes to the next one. Otherwise
        // the current request goes on reading into the space the drop may have freed.
        STREAM_request(c, current_priority(c), r == c->current ? NEXT_START : NEXT_READ);
    }
}

// Drops all requests and waiting chunks but leaves the stream usable. An operation under way is
// not stopped; its completion finds the request cancelled and lets the chain run out.
void STREAM_kill(STREAM_Handle* handle) {
    STREAM_Control* c = STREAM_check(handle, "STREAM_kill");
    if (!c) return;
    Locked hold(c);
    for (STREAM_Request* r = c->tail; r;) {
        // Fetched first, because free_request clears the links.
        STREAM_Request* prev = r->prev;
        if (r->state == STREAM_REQQUEUED) {
            unlink_request(c, r);
            free_request(c, r);
        } else if (r->state == STREAM_REQACTIVE) {
            r->state = STREAM_REQCANCELLED;
        } else {
            break;
        }
        r = prev;
    }
    // The current request stays in the list, as a completion routine may still refer to it.
    while (c->head && c->head != c->current) {
        STREAM_Request* r = c->head;
        unlink_request(c, r);
        free_request(c, r);
    }
    if (c->current) c->current->state = STREAM_REQCANCELLED;
    // Waiting chunks go; chunks a consumer holds stay its own until it releases them.
    int32_t held = 0;
    // Marks chunks directly instead of calling drop_waiting, because the tap totals are reset as a
    // whole afterwards and need no search for a next chunk.
    for (int32_t p = c->readpos; p != c->parsepos;) {
        STREAM_Chunk* h = at(c, p);
        const uint32_t mark = mark_of(h);
        if (mark == kMarkWrap) {
            p = 0;
            continue;
        }
        const int32_t size = size_of(h);
        if (mark >= 1 && mark <= static_cast<uint32_t>(c->tapcount))
            mark_released(h, size);
        else if (mark == 0)
            held += size;
        if (size <= 0) break;
        p += size;
    }
    for (int32_t i = 0; i < c->tapcount; ++i) {
        c->taps[i].waiting = 0;
        c->taps[i].next = nullptr;
    }
    // Only held chunks still count, and their later release will subtract exactly these bytes.
    c->usage = held;
    // A stalled stream has no operation under way that could make it idle later, so it is done
    // here.
    if (c->state == STREAM_STALLED) c->state = STREAM_IDLE;
}

// Returns the oldest chunk waiting at the tap, or null. The pointer stays valid until
// STREAM_release, since STREAM_reclaim does not pass a held chunk. The bytes still count as usage
// until then.
STREAM_Chunk* STREAM_get(STREAM_Handle* taphandle) {
    STREAM_Control* c = STREAM_check(taphandle, "STREAM_get");
    if (!c) return nullptr;
    Locked hold(c);
    STREAM_Chunk* h = taphandle->next;
    if (!h) return nullptr;
    const int32_t size = size_of(h);
    // Clearing the mark shows the consumer the plain size. The consumer must leave that field as
    // it is, because later walks step by it.
    h->size = static_cast<uint32_t>(size);
    taphandle->waiting -= size;
    taphandle->next = taphandle->waiting > 0 ? STREAM_following(c, offset_of(c, h), taphandle->tap) : nullptr;
    return h;
}

// Chunks may be released in any order; space is regained once all the older ones are released too.
// The pointer must be one that STREAM_get returned or that still waits at a tap.
void STREAM_release(STREAM_Handle* handle, STREAM_Chunk* chunk) {
    STREAM_Control* c = STREAM_check(handle, "STREAM_release");
    if (!c) return;
    Locked hold(c);
    const auto* p = reinterpret_cast<const uint8_t*>(chunk);
    // The bounds are tested before the mark, which is read through the pointer.
    if (!chunk || p < c->ring || p + sizeof(STREAM_Chunk) > c->ringend) {
        STREAM_REPORT("STREAM_release - chunk does not belong to specified stream\n");
        return;
    }
    const uint32_t mark = mark_of(chunk);
    if (mark == kMarkReleased) {
        STREAM_REPORT("STREAM_release - chunk has already been released\n");
        return;
    }
    const int32_t offset = offset_of(c, chunk);
    if (mark == kMarkWrap || !is_routed(c, offset)) {
        STREAM_REPORT("STREAM_release - chunk does not belong to specified stream\n");
        return;
    }
    if (mark >= 1 && mark <= static_cast<uint32_t>(c->tapcount)) {
        drop_waiting(c, chunk);  // released before it was taken
    } else {
        const int32_t size = size_of(chunk);
        mark_released(chunk, size);
        STREAM_lowerusage(c, size);
    }
    // The chain tries again even if this release freed too little: STREAM_readnext then simply
    // sets the state back to stalled.
    if (c->state == STREAM_STALLED) {
        c->state = STREAM_READING;
        STREAM_request(c, current_priority(c), NEXT_READ);
    }
}

// Counts bytes, headers included: two waiting chunks of 16 and 24 bytes give 40.
int32_t STREAM_gettable(STREAM_Handle* taphandle) {
    STREAM_Control* c = STREAM_check(taphandle, "STREAM_gettable");
    if (!c) return 0;
    Locked hold(c);
    return taphandle->waiting;
}

// Read without the lock, as the state is atomic; it may have changed by the time the caller looks
// at it.
int32_t STREAM_state(STREAM_Handle* handle) {
    STREAM_Control* c = STREAM_check(handle, "STREAM_state");
    return c ? c->state.load() : 0;
}

// Both conditions are read under one lock, so a chunk routed just before the stream went idle is
// not missed. Chunks still held do not count, and a newly queued request can turn the answer back
// to 0.
int32_t STREAM_isendofstream(STREAM_Handle* taphandle) {
    STREAM_Control* c = STREAM_check(taphandle, "STREAM_isendofstream");
    if (!c) return 0;
    Locked hold(c);
    return c->state == STREAM_IDLE && taphandle->waiting == 0;
}

int32_t STREAM_buffersize(STREAM_Handle* handle) {
    STREAM_Control* c = STREAM_check(handle, "STREAM_buffersize");
    return c ? ring_size(c) : 0;
}

// Waiting and held chunks together. Unrouted bytes and chunks dropped by the filters are not
// included.
int32_t STREAM_bufferusage(STREAM_Handle* handle) {
    STREAM_Control* c = STREAM_check(handle, "STREAM_bufferusage");
    if (!c) return 0;
    Locked hold(c);
    return c->usage;
}

// Finds the last started request that begins at or before the tap's next chunk. With starts at
// distances 0, 4000 and 9000, a chunk at 5000 belongs to the second. Returns 0 when nothing is
// waiting.
int32_t STREAM_taprequestid(STREAM_Handle* taphandle) {
    STREAM_Control* c = STREAM_check(taphandle, "STREAM_taprequestid");
    if (!c) return 0;
    Locked hold(c);
    if (!taphandle->next) return 0;
    const int32_t chunk = order_of(c, offset_of(c, taphandle->next));
    int32_t id = 0;
    for (STREAM_Request* r = c->head; r && r->state >= STREAM_REQACTIVE; r = r->next) {
        // The head's own start may already be consumed, so it counts as lying at the read
        // position.
        const int32_t start = r == c->head ? 0 : order_of(c, r->ringstart);
        if (start > chunk) break;
        id = r->id;
    }
    return id;
}

// Returns 0 for an id that is unknown or whose slot has been freed, which happens to a finished
// request once its data is consumed and a later one has started.
int32_t STREAM_requeststate(STREAM_Handle* handle, int32_t id) {
    STREAM_Control* c = STREAM_check(handle, "STREAM_requeststate");
    if (!c) return 0;
    Locked hold(c);
    const STREAM_Request* r = live_request(c, id);
    return r ? r->state : 0;
}
