/*
 * Plays long sounds from a chunked runtime stream without copying the sample data. A service pass,
 * run under the sound lock, takes chunks from each open stream: header chunks choose format and
 * parameters, data chunks are split into planes in place and appended to a block ring. The voices
 * pull blocks from that ring and report the frames they finish, and these counts move the queued
 * requests along. A chunk stays taken while its block is in the ring, so voices must be stopped
 * before the ring is emptied. Streams and queues live in memory the caller hands over at open.
 */
#include "sound/stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "sound/bankfmt.h"
#include "sound/mixer.h"
#include "sound/mixint.h"
#include "sound/sound.h"
#include "sound/voiceint.h"
#include "tolm/cmn/stream.h"

namespace {

constexpr uint32_t kHeader = SOUND_chunktag("SCHl");
constexpr uint32_t kCount = SOUND_chunktag("SCCl");
constexpr uint32_t kData = SOUND_chunktag("SCDl");
constexpr uint32_t kEnd = SOUND_chunktag("SCEl");

// Both tables hold pointers into the callers' memory, and a null entry is a free place. A stream
// finds its queue through its queue number, and a queue finds its stream through owner, so the two
// are entered and cleared together.
SOUNDSTREAM* streams[SOUND_MAXSTREAMS];
SOUNDQUEUE* queues[SOUND_MAXSTREAMS];

// Rounds up to a multiple of 16: 20 gives 35 & ~15 = 32, and 32 stays 32.
constexpr int32_t align16(int32_t n) { return (n + 15) & ~15; }

// Builds the value byte by byte, so neither the alignment of p nor the byte order of the host
// matters.
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

SOUNDSTREAM* open(int32_t slot) { return slot >= 0 && slot < SOUND_MAXSTREAMS ? streams[slot] : nullptr; }

SOUNDQUEUE* queueof(int32_t q) { return q >= 0 && q < SOUND_MAXSTREAMS ? queues[q] : nullptr; }

// Bytes a second x 256 / (rate x channels), by engine code.
int32_t ratefactor(int32_t code) {
    switch (code) {
    case 0:
    case 8:
    case 7: return 512;
    case 2:
    case 9: return 256;
    case 3:
    case 10: return 136;
    case 4: return 51;
    default: return 0;
    }
}

// The product is formed in 64 bits, since 3,000,000 frames times 1000 no longer fits 32. A rate of
// 0, as on an idle stream, answers 0 instead of dividing.
int32_t ms(int64_t frames, int32_t rate) { return rate > 0 ? static_cast<int32_t>(frames * 1000 / rate) : 0; }

// The pointers are cleared after freeing, so a second call on the same parameters does nothing.
void freetables(SOUNDSTREAMPARAMS& p) {
    for (int k = 0; k < 4; ++k) {
        if (p.stretch[k]) SOUND_areafree(p.stretch[k]);
        p.stretch[k] = nullptr;
        p.stretchlength[k] = 0;
    }
}

// Overwrites the table pointers without freeing them. Parameters that may own tables must go
// through freetables() first or their work area memory is lost.
void defaultparams(SOUNDSTREAMPARAMS& p) {
    std::memset(&p, 0, sizeof p);
    p.gain = 127;
    p.pan = 64;
}

// Leaves the stretch tables out of the comparison. readheader() covers them with its own flag, so
// a header that brings tables counts as a change even when the other fields match.
bool sameparams(const SOUNDSTREAMPARAMS& a, const SOUNDSTREAMPARAMS& b) {
    return a.basepitch == b.basepitch && a.priority == b.priority && a.gain == b.gain && a.pan == b.pan &&
           a.send == b.send && a.bendrange == b.bendrange && a.explicitformat == b.explicitformat &&
           std::memcmp(a.direction, b.direction, sizeof a.direction) == 0;
}

// ---- block queue ----

int32_t queuenumber(const SOUNDQUEUE* q);

// Gives back the oldest entry and steps past it. The callback takes a queue number, not a pointer,
// so the queue must still be in the table when this runs.
void releaseentry(SOUNDQUEUE* q) {
    if (q->filled <= 0) return;
    SOUNDQUEUEBLOCK& b = q->ring[q->oldest];
    if (b.chunk && q->release) q->release(queuenumber(q), b.chunk);
    b.chunk = nullptr;
    q->oldest = (q->oldest + 1) % q->capacity;
    --q->filled;
}

int32_t queuenumber(const SOUNDQUEUE* q) {
    for (int32_t i = 0; i < SOUND_MAXSTREAMS; ++i)
        if (queues[i] == q) return i;
    return -1;
}

// Empties the queue; held chunks go back to the runtime stream when giveback.
void resetqueue(SOUNDQUEUE* q, bool giveback) {
    while (q->filled > 0) {
        SOUNDQUEUEBLOCK& b = q->ring[q->oldest];
        if (giveback && b.chunk && q->release) q->release(queuenumber(q), b.chunk);
        b.chunk = nullptr;
        q->oldest = (q->oldest + 1) % q->capacity;
        --q->filled;
    }
    q->oldest = q->writepos = 0;
    for (int k = 0; k < 4; ++k) q->readpos[k] = q->pending[k] = 0;
    q->playing = -1;
    q->queuedframes = q->takenframes = 0;
}

// One entry is kept out of use, so a ring of 2 blocks holds one at a time. That is why opening a
// stream demands at least 2 blocks.
int32_t freeentries(const SOUNDQUEUE* q) { return q->capacity - 1 - q->filled; }

// ---- requests ----

void removeoldest(SOUNDSTREAM* s) {
    if (s->queued == 0) return;
    std::memmove(s->requests, s->requests + 1, sizeof(SOUNDREQUEST) * (s->queued - 1u));
    --s->queued;
    if (s->current > 0) --s->current;
}

// Spreads played frames over the requests in order, since one report can cross a boundary. If the
// first request has 900 of 1000 frames played and 300 arrive, it takes 100 and is removed, and the
// remaining 200 go to the next.
void consume(int32_t queue, int32_t frames) {
    SOUNDQUEUE* q = queueof(queue);
    SOUNDSTREAM* s = q ? open(q->owner) : nullptr;
    if (!s) return;
    while (frames > 0 && s->queued > 0) {
        SOUNDREQUEST& r = s->requests[0];
        const int32_t take = std::min(frames, std::max(r.total - r.played, 0));
        r.played += take;
        r.queued = std::max(r.queued - take, 0);
        frames -= take;
        // Only a request whose header was read knows its total.
        if (r.bytespersecond == 0 || r.played < r.total) break;
        removeoldest(s);
    }
}

// Finds the runtime stream by way of the queue's owner, so a stream has to empty its queue before
// its slot is cleared.
void release(int32_t queue, STREAM_Chunk* chunk) {
    SOUNDQUEUE* q = queueof(queue);
    SOUNDSTREAM* s = q ? open(q->owner) : nullptr;
    if (s && s->stream) STREAM_release(s->stream, chunk);
}

const SOUNDQUEUEOPS queueops = {SOUND_queuenext, SOUND_queueconsumed, SOUND_queuedframes};

void service();

// Clears the handle on both sides, since stream and queue each keep a copy of it.
void stopsound(SOUNDSTREAM* s) {
    if (s->sound >= 0) SOUND_stop(s->sound);
    s->sound = -1;
    if (SOUNDQUEUE* q = queueof(s->queue)) q->sound = -1;
}

// Ownership of the stretch tables passes from the next parameters to the current ones. Without
// clearing the old pointers, both sets would free the same memory later.
void makecurrent(SOUNDSTREAM* s) {
    freetables(s->params);
    s->format = s->nextformat;
    s->params = s->nextparams;
    for (int k = 0; k < 4; ++k) s->nextparams.stretch[k] = nullptr;  // moved
}

// The old voices stop before the ring is emptied, because they read sample data straight from the
// chunks being given back. State becomes 1 only once voices were obtained; until then readdata()
// drops the data chunks it is handed.
void startsound(SOUNDSTREAM* s) {
    stopsound(s);
    SOUNDQUEUE* q = queueof(s->queue);
    resetqueue(q, true);
    const int32_t head = SOUND_startqueue(s->queue, &s->format, &s->params, &s->play);
    if (head < 0) return;
    // SOUND_startqueue answers the head voice's index; the sound's handle is left in the queue
    // record.
    s->sound = q->sound;
    if (s->hasgains) {
        float gains[4];
        for (int c = 0; c < 4; ++c) gains[c] = static_cast<float>(s->gains[c]) / 127.0f;
        int32_t cursor = 0;
        for (int32_t i; (i = SOUND_nextvoice(head, &cursor)) >= 0;)
            std::memcpy(SOUND_lib.channels[i].gains, gains, sizeof gains);
        SOUND_updatevolume(head);
    }
    s->state = 1;
}

// "SCHl": the next format and parameters; the pump stops after it.
void readheader(SOUNDSTREAM* s, STREAM_Chunk* chunk) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(chunk);
    SOUNDSECTION sec;
    const bool ok = SOUND_readstreamheader(bytes, chunk->size, &sec);
    SOUNDREQUEST* r = s->current < s->queued ? &s->requests[s->current] : nullptr;
    bool tables = false;
    // The limits match the fields that receive the values: four planes and tables for each block,
    // and a 16-bit rate.
    if (ok && sec.channels >= 1 && sec.channels <= 4 && sec.rate > 0 && sec.rate <= 65535) {
        freetables(s->nextparams);
        defaultparams(s->nextparams);
        SOUNDSTREAMPARAMS& p = s->nextparams;
        p.send = static_cast<uint8_t>(std::clamp(sec.send, 0, 127));
        p.bendrange = static_cast<uint8_t>(std::clamp(sec.bendrange, 0, 127));
        p.explicitformat = sec.explicitformat == 1 ? 1 : 0;
        for (int k = 0; k < 4; ++k) {
            p.direction[k] = static_cast<int16_t>(sec.direction[k]);
            if (!sec.stretch[k] || sec.stretchlength[k] == 0) continue;
            // The table is copied because the chunk goes back to the runtime stream below, while
            // voices may read the table for as long as the format lasts. The copy is capped at 1
            // MiB, and when no memory is left the channel simply has no table.
            void* copy =
                SOUND_areaalloc(static_cast<int32_t>(std::min<uint32_t>(sec.stretchlength[k], 1u << 20)));
            if (!copy) continue;
            p.stretchlength[k] = std::min<uint32_t>(sec.stretchlength[k], 1u << 20);
            std::memcpy(copy, sec.stretch[k], p.stretchlength[k]);
            p.stretch[k] = static_cast<uint8_t*>(copy);
            tables = true;
        }
        s->nextformat.rate = static_cast<uint16_t>(sec.rate);
        s->nextformat.channels = static_cast<uint8_t>(sec.channels);
        s->nextformat.code = static_cast<uint8_t>(SOUND_sectioncode(&sec));
        if (r) {
            r->total = sec.count;
            // The product is widened to 64 bits before the division by 256. A non-zero result also
            // marks the request as having had its header read.
            r->bytespersecond = static_cast<int32_t>(static_cast<int64_t>(sec.rate) * sec.channels *
                                                     ratefactor(s->nextformat.code) / 256);
        }
    }
    STREAM_release(s->stream, chunk);
    if (!ok || s->nextformat.rate == 0) return;
    // An unchanged format lets the sound run on, so requests of the same format follow each other
    // without a restart. The format is compared as raw bytes, which works because its 2 + 1 + 1
    // bytes leave no padding.
    const bool differs = std::memcmp(&s->nextformat, &s->format, sizeof s->format) != 0 ||
                         !sameparams(s->nextparams, s->params) || tables;
    if (differs) {
        // Blocks of the old format are still in the ring, so the new one waits in the next fields
        // until servicestream() finds them played out. An idle stream has nothing to wait for and
        // switches at once.
        if (s->format.rate != 0 && s->state == 1) {
            s->state = 2;
            return;
        }
        makecurrent(s);
    }
    if (s->state != 1) startsound(s);
}

// Channel k's plane within a data chunk; false when the chunk cannot hold it.
bool blockplanes(SOUNDSTREAM* s, STREAM_Chunk* chunk, int32_t* frames, uint8_t* planes[4],
                 uint32_t bytes[4]) {
    uint8_t* c = reinterpret_cast<uint8_t*>(chunk);
    const uint32_t size = chunk->size;
    if (size < 12) return false;
    const int32_t n = static_cast<int32_t>(le32(c + 8));
    if (n < 0) return false;
    const int32_t channels = s->format.channels;
    const int32_t code = s->format.code;
    uint8_t* data = c + 12;
    const uint32_t avail = size - 12;
    // Explicit formats bring their own plane layout, so nothing is split here. Each byte count
    // runs from the plane to the end of the chunk, an upper bound that can include later planes.
    if (s->params.explicitformat) {
        SOUNDSECTION sec{};
        sec.explicitformat = 1;
        sec.code = code;
        sec.channels = channels;
        if (!SOUND_streamblock(c, size, &sec, frames, planes)) return false;
        for (int k = 0; k < channels; ++k) bytes[k] = static_cast<uint32_t>(c + size - planes[k]);
        return true;
    }
    // Code 10 packs 28 frames into a group of 15 bytes, and a partly filled group counts in full.
    // For 100 frames this is 127 / 28 = 4 groups, so stereo needs 8 + 15 * 4 * 2 = 128 bytes.
    const uint32_t groups = static_cast<uint32_t>((static_cast<int64_t>(n) + 27) / 28);
    uint64_t need;
    switch (code) {
    case 8:
    case 7: need = 2ull * static_cast<uint32_t>(n) * static_cast<uint32_t>(channels); break;
    case 9: need = static_cast<uint64_t>(n) * static_cast<uint32_t>(channels); break;
    case 10: need = 8 + 15ull * groups * static_cast<uint32_t>(channels); break;
    default: need = channels == 1 ? 0 : UINT64_MAX; break;
    }
    if (need > avail) return false;
    const int32_t plane = SOUND_deinterleave(data, n, channels, code);
    *frames = n;
    // A plane size of 0 means the data was left as it came, which suits one channel only; it then
    // gets the rest of the chunk as its plane.
    if (plane == 0) {
        if (channels != 1) return false;
        planes[0] = data;
        bytes[0] = avail;
        return true;
    }
    // The planes lie one after the other. With 100 stereo frames of code 10 each is 64 bytes, so
    // the second starts at data + 64.
    for (int k = 0; k < channels; ++k) {
        planes[k] = data + static_cast<uint32_t>(k) * static_cast<uint32_t>(plane);
        bytes[k] = static_cast<uint32_t>(plane);
    }
    return true;
}

// Either hands the chunk to the ring or releases it at once. A path that did neither would keep
// its space in the runtime stream taken for good.
void readdata(SOUNDSTREAM* s, STREAM_Chunk* chunk) {
    SOUNDQUEUE* q = queueof(s->queue);
    int32_t frames = 0;
    uint8_t* planes[4] = {};
    uint32_t bytes[4] = {};
    if (s->state != 1 || s->format.rate == 0 || freeentries(q) <= 0 ||
        !blockplanes(s, chunk, &frames, planes, bytes)) {
        STREAM_release(s->stream, chunk);
        return;
    }
    // One counter serves the blocks of every stream, so serials within a single request need not
    // be consecutive.
    static int32_t blockserial = 0;
    blockserial = (blockserial + 1) & 0x7FFFFFFF;
    SOUNDQUEUEBLOCK& b = q->ring[q->writepos];
    b.serial = blockserial;
    b.frames = frames;
    for (int k = 0; k < 4; ++k) {
        b.data[k] = k < s->format.channels ? planes[k] : nullptr;
        b.bytes[k] = k < s->format.channels ? bytes[k] : 0;
    }
    b.chunk = chunk;
    q->writepos = (q->writepos + 1) % q->capacity;
    ++q->filled;
    // Each channel reads the same blocks at its own pace, so each has its own count of blocks
    // still to take.
    for (int k = 0; k < s->format.channels; ++k) ++q->pending[k];
    q->queuedframes += frames;
    // The block is booked on the request being read in, which can be later than the one being
    // heard.
    if (s->current < s->queued) {
        SOUNDREQUEST& r = s->requests[s->current];
        r.queued += frames;
        ++r.blocks;
        r.latestblock = blockserial;
        if (r.firstblock < 0) r.firstblock = blockserial;
    }
}

// True when the current request may be pumped.
bool prebuffered(SOUNDSTREAM* s) {
    if (s->current >= s->queued) return true;
    SOUNDREQUEST& r = s->requests[s->current];
    // Without a byte rate the wait can't be measured, so pumping goes on until the header has been
    // read. A negative prebuffer therefore holds back what follows the header, not the header
    // itself.
    if (r.prebuffer == 0 || r.bytespersecond == 0) return true;
    if (r.prebuffer < 0) return false;
    const int64_t waiting = std::min<int64_t>(STREAM_gettable(s->stream), 4000000);
    // At 88200 bytes a second, a 500 ms prebuffer is met once 44100 bytes wait. A stalled runtime
    // stream also ends the wait, since the amount might otherwise never be reached. Clearing the
    // field makes this a one-time gate, so a later shortage doesn't pause pumping again.
    if (waiting * 1000 / r.bytespersecond >= r.prebuffer || STREAM_state(s->stream) == STREAM_STALLED) {
        r.prebuffer = 0;
        return true;
    }
    return false;
}

void pump(SOUNDSTREAM* s) {
    SOUNDQUEUE* q = queueof(s->queue);
    // A stream without a running sound looks through at most 10 chunks a pass for a header. A
    // playing one is limited by the free ring entries instead.
    int32_t tries = 10;
    if (s->state == 1) {
        tries = freeentries(q);
        if (tries <= 0) return;
    }
    for (int32_t i = 0; i < tries; ++i) {
        if (s->state == 1 && freeentries(q) <= 0) return;
        STREAM_Chunk* chunk = STREAM_get(s->stream);
        if (!chunk) {
            if (i == 0) return;
            continue;
        }
        const uint32_t tag = chunk->tag;
        if (tag == kHeader) {
            readheader(s, chunk);
            // The chunks that follow belong to the new format. Reading on could mix them with old
            // blocks while a format change is waiting.
            return;
        }
        if (tag == kData) {
            readdata(s, chunk);
        } else if (tag == kCount) {
            if (chunk->size >= 12 && s->current < s->queued)
                s->requests[s->current].chunkcount =
                    static_cast<int32_t>(le32(reinterpret_cast<const uint8_t*>(chunk) + 8));
            STREAM_release(s->stream, chunk);
        } else {
            // The end chunk makes the next request the one being read in. After the last request
            // the index equals the queued count, so the next one queued becomes current by itself.
            STREAM_release(s->stream, chunk);
            if (tag == kEnd && s->current < s->queued) ++s->current;
        }
    }
}

void servicestream(SOUNDSTREAM* s) {
    if (s->queued == 0) return;
    if (s->state == 2) {
        // The count includes frames the voices have taken but not finished, so the old format is
        // heard to its end before the switch.
        if (SOUND_queuedframes(s->queue) > 0) return;
        // The old voices go first: their last pull may still read the old tables.
        stopsound(s);
        makecurrent(s);
        startsound(s);
        // If no voices were free, the new data stays in the runtime stream and a later pass tries
        // again.
        if (s->state != 1) return;
    }
    if (!prebuffered(s)) return;
    pump(s);
}

void service() {
    const SOUNDCONFIG* config = SOUND_currentconfig();
    // The busy test comes before the lock, so a pass that is turned away does nothing at all.
    if (config && config->busytest && config->busytest()) return;
    SOUND_lock();
    for (SOUNDSTREAM* s : streams)
        if (s) servicestream(s);
    SOUND_unlock();
}

void closeall() { SOUND_closeallstreams(); }

bool anyopen() {
    for (SOUNDSTREAM* s : streams)
        if (s) return true;
    return false;
}

// Runs f under the sound lock and only on an open slot. The stream pointer it passes is meant for
// the length of that call.
template <typename F>
int32_t withstream(int32_t slot, F f) {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    SOUND_lock();
    SOUNDSTREAM* s = open(slot);
    const int32_t r = s ? f(s) : SOUND_EBADHANDLE;
    SOUND_unlock();
    return r;
}

}  // namespace

int32_t SOUND_streamheadersize(int32_t requests, int32_t blocks) {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    // The request count has to fit the 8-bit fields of the stream record, hence 255.
    if (requests < 1 || requests > 255 || blocks < 2 || blocks > 65536) return SOUND_EBADHANDLE;
    return align16(sizeof(SOUNDSTREAM)) + align16(static_cast<int32_t>(sizeof(SOUNDREQUEST)) * requests) +
           align16(sizeof(SOUNDQUEUE)) + static_cast<int32_t>(sizeof(SOUNDQUEUEBLOCK)) * blocks;
}

// Adds room for the runtime stream that is built behind the records. A caller who brings his own
// stream needs only the header size.
int32_t SOUND_streambuffersize(int32_t requests, int32_t blocks) {
    const int32_t h = SOUND_streamheadersize(requests, blocks);
    return h < 0 ? h : align16(h) + STREAM_memsize(requests + 1, 1, 1);
}

int32_t SOUND_openstreamex(const SOUNDPLAY* play, int32_t requests, int32_t blocks, void* memory,
                           int32_t size, STREAM_Handle* given, int usegiven) {
    const int32_t header = SOUND_streamheadersize(requests, blocks);
    if (header < 0) return header;
    if (!memory || size < header || !play || (usegiven && !given)) return SOUND_EBADHANDLE;
    SOUND_lock();
    int32_t slot = 0, q = 0;
    while (slot < SOUND_MAXSTREAMS && streams[slot]) ++slot;
    while (q < SOUND_MAXSTREAMS && queues[q]) ++q;
    if (slot == SOUND_MAXSTREAMS || q == SOUND_MAXSTREAMS) {
        SOUND_unlock();
        return SOUND_ENOFREE;
    }
    // Record, requests and queue lie on 16-byte boundaries of the caller's block.
    uint8_t* base = static_cast<uint8_t*>(memory);
    // The number of bytes up to the next 16-byte boundary: an address ending in 4 gives 12, an
    // aligned one gives 0.
    const uintptr_t skew = (16 - (reinterpret_cast<uintptr_t>(base) & 15)) & 15;
    if (static_cast<int64_t>(header) + static_cast<int64_t>(skew) > size) {
        SOUND_unlock();
        return SOUND_EBADHANDLE;
    }
    base += skew;
    auto* s = new (base) SOUNDSTREAM{};
    uint8_t* at = base + align16(sizeof(SOUNDSTREAM));
    s->requests = reinterpret_cast<SOUNDREQUEST*>(at);
    at += align16(static_cast<int32_t>(sizeof(SOUNDREQUEST)) * requests);
    auto* queue = new (at) SOUNDQUEUE{};
    at += align16(sizeof(SOUNDQUEUE));
    queue->ring = reinterpret_cast<SOUNDQUEUEBLOCK*>(at);
    std::memset(queue->ring, 0, sizeof(SOUNDQUEUEBLOCK) * static_cast<size_t>(blocks));
    queue->capacity = blocks;
    queue->sound = -1;
    queue->owner = slot;
    queue->release = release;
    queue->consume = consume;
    at += sizeof(SOUNDQUEUEBLOCK) * static_cast<size_t>(blocks);
    if (usegiven) {
        s->stream = given;
        s->ownstream = 1;
    } else {
        // Measured from the caller's pointer, not from base, so the bytes skipped for alignment
        // are also taken off the size left for the runtime stream.
        const int64_t used = at - static_cast<uint8_t*>(memory);
        s->stream = STREAM_create(requests + 1, 1, 1, at, static_cast<int32_t>(size - used));
        if (!s->stream) {
            SOUND_unlock();
            return SOUND_EBADHANDLE;
        }
        STREAM_setgreedylevel(s->stream, STREAM_buffersize(s->stream) / 3);
    }
    s->sound = -1;
    s->queue = q;
    s->maxrequests = static_cast<uint8_t>(requests);
    s->play = *play;
    defaultparams(s->params);
    defaultparams(s->nextparams);
    queues[q] = queue;
    // The service is added with the first stream only. The test must come before the new slot is
    // filled, or it would always find one open.
    if (!anyopen()) {
        SOUND_addservice(service);
        SOUND_lib.closestreams = closeall;
    }
    SOUND_setqueueops(&queueops);
    streams[slot] = s;
    SOUND_unlock();
    // Runs after the lock is dropped because it takes the lock itself. It puts the new stream in
    // the same idle state that a later stop leaves behind.
    SOUND_stopstream(slot);
    return slot;
}

int32_t SOUND_openstream(const SOUNDPLAY* play, int32_t requests, int32_t blocks, void* memory,
                         int32_t size) {
    return SOUND_openstreamex(play, requests, blocks, memory, size, nullptr, 0);
}

int32_t SOUND_openstreamon(STREAM_Handle* stream, const SOUNDPLAY* play, int32_t requests, int32_t blocks,
                           void* memory, int32_t size) {
    return SOUND_openstreamex(play, requests, blocks, memory, size, stream, 1);
}

int32_t SOUND_queue(int32_t slot, int32_t prebuffer, const void* source, int32_t argument, int32_t mode) {
    return withstream(slot, [&](SOUNDSTREAM* s) -> int32_t {
        if (s->queued >= s->maxrequests) return SOUND_EQUEUEFULL;
        int32_t id = 0;
        if (mode == 0)
            id = source ? STREAM_queuefile(s->stream, static_cast<const char*>(source), argument, kEnd) : 0;
        else if (mode == 1)
            id = source ? STREAM_queuemem(s->stream, source, 0, kEnd) : 0;
        else if (mode == 2)
            id = argument;
        // An id of 0 stands for failure in each mode, which also covers a null source, an unknown
        // mode and a caller's request id of 0.
        if (id == 0) return SOUND_EFAILED;
        // Serials go up in steps of 256, which leaves the low byte of the handle for the slot. The
        // first request on slot 3 gets 256 + 3 = 259, and 259 & 255 leads back to 3.
        s->serial += 256;
        if (s->serial < 0) s->serial = 0;
        SOUNDREQUEST& r = s->requests[s->queued++];
        std::memset(&r, 0, sizeof r);
        r.id = id;
        r.handle = s->serial + slot;
        r.firstblock = r.latestblock = -1;
        // Clamped to the 16-bit field, so a request for 40000 ms waits for 32767.
        r.prebuffer = static_cast<int16_t>(std::clamp(prebuffer, -32768, 32767));
        return r.handle;
    });
}

int32_t SOUND_queuefile(int32_t slot, int32_t prebuffer, const char* name, int32_t offset) {
    return SOUND_queue(slot, prebuffer, name, offset, 0);
}
int32_t SOUND_queuememory(int32_t slot, int32_t prebuffer, const void* address) {
    return SOUND_queue(slot, prebuffer, address, 0, 1);
}
int32_t SOUND_queuerequest(int32_t slot, int32_t prebuffer, int32_t id) {
    return SOUND_queue(slot, prebuffer, nullptr, id, 2);
}

// Drops all queued requests but keeps the stream open, along with its play settings and serial. As
// the serial runs on, a handle from before the stop doesn't match a request queued soon after it.
int32_t SOUND_stopstream(int32_t slot) {
    return withstream(slot, [](SOUNDSTREAM* s) {
        stopsound(s);
        // A killed stream has dropped every chunk; the caller's stream gets its chunks back.
        if (!s->ownstream) STREAM_kill(s->stream);
        resetqueue(queueof(s->queue), s->ownstream != 0);
        // The tables are freed only after the voices that read them were stopped above.
        freetables(s->params);
        freetables(s->nextparams);
        defaultparams(s->params);
        defaultparams(s->nextparams);
        s->queued = 0;
        s->current = 0;
        s->state = 0;
        // A rate of 0 marks that no format is set, so the next valid header counts as a change and
        // starts a new sound.
        s->format = s->nextformat = SOUNDSTREAMFORMAT{};
        return SOUND_OK;
    });
}

// The stop comes first because giving chunks back still needs the slot and the queue number. The
// caller's memory and a runtime stream he supplied are left to him.
int32_t SOUND_closestream(int32_t slot) {
    const int32_t r = SOUND_stopstream(slot);
    if (r < 0) return r;
    SOUND_lock();
    SOUNDSTREAM* s = streams[slot];
    queues[s->queue] = nullptr;
    if (!s->ownstream) STREAM_destroy(s->stream);
    streams[slot] = nullptr;
    if (!anyopen()) {
        SOUND_removeservice(service);
        SOUND_lib.closestreams = nullptr;
    }
    SOUND_unlock();
    return SOUND_OK;
}

int32_t SOUND_closeallstreams() {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    for (int32_t i = 0; i < SOUND_MAXSTREAMS; ++i)
        if (streams[i]) SOUND_closestream(i);
    return SOUND_OK;
}

// The volume is also kept in the play settings, so a sound started later, for example after a
// format change, begins with it.
int32_t SOUND_setstreamvolume(int32_t slot, int32_t volume) {
    return withstream(slot, [volume](SOUNDSTREAM* s) {
        s->play.volume = static_cast<uint8_t>(std::clamp(volume, 0, 127));
        if (s->sound >= 0) SOUND_setvolume(s->sound, s->play.volume);
        return SOUND_OK;
    });
}

int32_t SOUND_fadestream(int32_t slot, int32_t msecs, int32_t volume) {
    return withstream(slot, [=](SOUNDSTREAM* s) {
        s->play.volume = static_cast<uint8_t>(std::clamp(volume, 0, 127));
        // The fade time is passed on in units of 10 ms, so 250 becomes 25 and anything under 10
        // becomes 0. The stored volume takes the target at once, without following the fade.
        if (s->sound >= 0) SOUND_fadevolume(s->sound, msecs / 10, s->play.volume);
        return SOUND_OK;
    });
}

// While the sound is live this is the head voice's output volume, which can differ from the one
// set; otherwise it is the stored setting.
int32_t SOUND_getstreamlevel(int32_t slot) {
    return withstream(slot, [](SOUNDSTREAM* s) -> int32_t {
        const int32_t head = s->sound >= 0 ? SOUND_voiceindex(s->sound) : -1;
        if (head >= 0 && SOUND_isdone(s->sound) == 0) return SOUND_lib.voices[head].outvolume;
        return s->play.volume;
    });
}

int32_t SOUND_getstreaminfo(int32_t slot, int32_t out[3]) {
    // Cleared before the lookup, so the caller reads zeros even when the slot turns out not to be
    // open.
    out[0] = out[1] = out[2] = 0;
    return withstream(slot, [out](SOUNDSTREAM* s) {
        out[0] = s->queued;
        out[1] = s->queued ? s->requests[0].handle : 0;
        out[2] = ms(SOUND_queuedframes(s->queue), s->format.rate);
        return SOUND_OK;
    });
}

int32_t SOUND_getrequeststatus(int32_t handle, int32_t out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return withstream(handle & 255, [=](SOUNDSTREAM* s) {
        // The status is 3 when no queued request has the handle, as after it was played out or the
        // stream was stopped. Otherwise it is 0 before any header or data was read, 2 for the
        // first request and 1 for one behind it.
        out[0] = 3;
        for (int32_t i = 0; i < s->queued; ++i) {
            const SOUNDREQUEST& r = s->requests[i];
            if (r.handle != handle) continue;
            if (r.bytespersecond == 0 && r.blocks == 0) {
                out[0] = 0;
                break;
            }
            out[0] = i == 0 ? 2 : 1;
            // A later request may already have brought a new format that isn't playing yet, so its
            // times are worked out with the next rate.
            const int32_t rate = i == 0 ? s->format.rate : s->nextformat.rate;
            out[1] = ms(r.played, rate);
            out[2] = ms(static_cast<int64_t>(r.total) - r.played, rate);
            out[3] = ms(r.queued, rate);
            break;
        }
        return SOUND_OK;
    });
}

int32_t SOUND_setstreamgreedy(int32_t slot, int32_t bytes) {
    return withstream(slot, [bytes](SOUNDSTREAM* s) {
        STREAM_setgreedylevel(s->stream, bytes);
        return SOUND_OK;
    });
}

const SOUNDSTREAM* SOUND_streamrecord(int32_t slot) { return open(slot); }

void SOUND_streamservice() { service(); }

// Works on the sample data alone and can't check its length, since it is told only the frame
// count. It must run once per block, because a second run would split planes that are already
// apart.
int32_t SOUND_deinterleave(uint8_t* data, int32_t frames, int32_t channels, int32_t code) {
    if (frames <= 0) return 0;
    const uint32_t n = static_cast<uint32_t>(frames);
    const uint32_t groups = (n + 27) / 28;
    switch (code) {
    case 0:
    case 8:
        if (channels != 2) return 0;
        SOUND_splitstereo(data, frames, 8);
        return static_cast<int32_t>(2 * n);
    case 2:
    case 9:
        if (channels != 2) return 0;
        SOUND_splitstereo(data, frames, 9);
        return frames;
    case 3:
    case 10:
        if (channels == 1) {
            // The history stays in front of the groups.
            std::memmove(data + 4, data + 8, 15 * groups);
            return static_cast<int32_t>(15 * groups + 4);
        }
        if (channels != 2) return 0;
        // [hist L][hist R][groups] -> [hist L][L plane][hist R][R plane]
        SOUND_splitstereo(data + 8, frames, 10);
        // After the split the bytes from data + 4 are right history, left plane, right plane.
        // Rotating by 4 puts the left plane before the right history, so each history stands in
        // front of its own plane. For 4 groups the right one then starts at byte 64.
        std::rotate(data + 4, data + 8, data + 8 + 15 * groups);
        return static_cast<int32_t>(15 * groups + 4);
    default: return 0;
    }
}

// Takes one linked voice per channel and resets the frame counters but not the ring, so the caller
// must have emptied the queue first. Answers the head voice or a negative error.
int32_t SOUND_startqueue(int32_t queue, const SOUNDSTREAMFORMAT* format, const SOUNDSTREAMPARAMS* params,
                         const SOUNDPLAY* play) {
    SOUNDQUEUE* q = queueof(queue);
    if (!q || format->channels < 1 || format->channels > 4) return SOUND_EBADHANDLE;
    const int32_t n = format->channels;
    int32_t handle;
    const int32_t head = SOUND_allocvoices(n, SOUND_STREAMPRIORITY, &handle);
    if (head < 0) return head;
    int32_t slots[4] = {head, -1, -1, -1};
    for (int32_t k = 1; k < n; ++k) slots[k] = SOUND_lib.voices[head].linked[k - 1];
    q->format = *format;
    q->playing = -1;
    q->queuedframes = q->takenframes = 0;
    q->driving = 0;
    for (int32_t k = 0; k < 4; ++k) {
        q->stretch[k] = params->stretch[k];
        q->stretchlength[k] = params->stretchlength[k];
        // The channel with the highest voice slot drives the queue: slots 5, 2 and 9 make channel
        // 2 the driver. The choice decides when blocks are given back, so it has to match the
        // mixing order.
        if (k < n && slots[k] > slots[q->driving]) q->driving = k;
    }
    q->sound = handle;

    SOUNDVOICE& v = SOUND_lib.voices[head];
    v.basepitch = params->basepitch;
    v.layergain = params->gain;
    v.layerpan = params->pan;
    v.panwidth = 1;
    v.pitchmul = play->pitch;
    // Levels carry 16 fraction bits, so a volume of 100 is stored as 6553600. Target and level
    // start equal, which leaves no ramp to run.
    v.volume = v.ramptarget = std::min<int32_t>(play->volume, 127) << 16;
    v.bend = play->bend;
    v.requestsend = play->send;
    v.requestpan = play->pan;
    v.layersend = params->send;
    v.bendrange = static_cast<uint16_t>(params->bendrange * 100);
    v.stretch = play->stretch;
    v.envelope = reinterpret_cast<const int32_t*>(SOUND_defaultenvelope);
    v.envsegments = 1;
    v.envindex = 0;
    v.envlevel = 127 * 65536;
    voiceplay::firstsegment(v);
    voiceplay::computepitch(v);
    voiceplay::computevolume(v);
    // A full circle is 65536, so pan steps of 256 wrap around: pan 64 gives 0, 96 gives 8192 and
    // 32 gives 57344. The upper byte later picks the row of the pan table.
    const uint16_t azimuth = play->explicitdirection == 1
                                 ? play->azimuth
                                 : static_cast<uint16_t>(static_cast<uint32_t>(play->pan - 64) * 256u);
    // The interleaved codes become their planar counterparts, because each voice is handed a plane
    // of its own.
    const int32_t code = format->code == 0   ? 8
                         : format->code == 2 ? 9
                         : format->code == 3 ? 10
                                             : format->code;
    // Falls back to 22050 while the mixer has no rate, which keeps the low-pass division below
    // from dividing by 0.
    const int32_t outrate = SOUND_mixer.rate > 0 ? SOUND_mixer.rate : 22050;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t slot = slots[k];
        uint16_t direction = azimuth;
        // With several channels the pan no longer sets the direction; each takes its fixed angle
        // plus the header's offset. Two channels on a two-channel output skip the offset.
        if (n > 1) {
            direction = SOUND_lib.sourceangles[n - 1][k];
            if (!(n == 2 && SOUND_mixer.channels == 2))
                direction = static_cast<uint16_t>(direction + params->direction[k]);
        }
        SOUNDMIXSTART st{};
        st.code = code;
        st.mode = 0;
        st.stretch = q->stretch[k];
        st.stretchlength = q->stretchlength[k];
        // Uses the head voice's output volume for each channel, so computevolume() must have run
        // before this loop.
        st.volume = static_cast<float>(v.outvolume) / 127.0f;
        for (int c = 0; c < 4; ++c)
            st.gains[c] = static_cast<float>(SOUND_lib.pangains[direction >> 8][c]) / 127.0f;
        st.stretchfactor = play->stretch;
        st.queue = queue;
        st.channel = k;
        SOUNDCHANNEL& ch = SOUND_lib.channels[slot];
        ch.direction = direction;
        ch.count = 0;
        ch.rate = format->rate;
        ch.kind = 0;
        std::memcpy(ch.gains, st.gains, sizeof st.gains);
        SOUND_startmixvoice(slot, &st);
        SOUND_setlowpass(slot, static_cast<float>(play->lowpass) / (static_cast<float>(outrate) * 0.5f));
        SOUND_sethighpass(slot, static_cast<float>(play->highpass));
    }
    SOUND_updatepitch(head);
    SOUND_updatevolume(head);
    SOUND_updatesend(head);
    return head;
}

// Hands one channel its next block, or null when it has taken all there are. The pointer leads
// into the held chunk and stays good until the driving channel moves on.
const uint8_t* SOUND_queuenext(int32_t queue, int32_t channel, int32_t* frames, uint32_t* bytes) {
    SOUNDQUEUE* q = queueof(queue);
    if (!q || channel < 0 || channel >= q->format.channels || q->pending[channel] <= 0) return nullptr;
    const int32_t at = q->readpos[channel];
    const SOUNDQUEUEBLOCK& b = q->ring[at];
    q->readpos[channel] = (at + 1) % q->capacity;
    --q->pending[channel];
    if (channel == q->driving) {
        // The driving channel is mixed last: the others are done with its previous block.
        if (q->playing >= 0) releaseentry(q);
        q->playing = at;
        // The frames move from one counter to the other, so their sum doesn't change until the
        // voice reports them played.
        q->queuedframes -= b.frames;
        q->takenframes += b.frames;
    }
    *frames = b.frames;
    *bytes = b.bytes[channel];
    return b.data[channel];
}

void SOUND_queueconsumed(int32_t queue, int32_t channel, int32_t frames) {
    SOUNDQUEUE* q = queueof(queue);
    // Only the driving channel is counted. Otherwise a stereo block would be booked twice and its
    // request would end at half its length.
    if (!q || channel != q->driving || frames <= 0) return;
    q->takenframes = std::max(q->takenframes - frames, 0);
    if (q->consume) q->consume(queue, frames);
}

int32_t SOUND_queuedframes(int32_t queue) {
    const SOUNDQUEUE* q = queueof(queue);
    // Counts waiting blocks and the unplayed rest of the taken ones, so 0 means the voices have
    // finished what they were given.
    return q ? q->queuedframes + q->takenframes : 0;
}
