// Sound objects and looping buffers over one device. The device thread takes
// frames with DSOUND_pull; every buffer operation and the pull share one lock, so
// a locked region is never read half written.
#include "platform/dsound/dsound.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// One sound buffer. A primary buffer has no data and a size of 0, which is how locking,
// positioning and mixing tell it apart.
struct DSOUND_Buffer {
    DSOUND_Desc desc;
    std::unique_ptr<uint8_t[]> data;
    uint32_t play;    // byte offset of the next frame the device takes
    uint32_t status;  // DSOUND_PLAYING | DSOUND_LOOPING | DSOUND_BUFFERLOST
    // Set between a successful lock and its unlock; a second lock of the same buffer fails
    // meanwhile.
    bool locked;
    uint32_t phase;  // 16.16 fraction of a frame, for buffers of another rate
    std::vector<DSOUND_Notify> notes;
};

// The one capture: a ring of mono samples that DSOUND_push fills at the cursor. The device is
// remembered here, so start and stop reach the same one even if DSOUND_usedevice is called in
// between.
struct DSOUND_Capture {
    const DSOUND_Device* device;
    std::unique_ptr<uint8_t[]> data;
    uint32_t bytes;
    uint32_t cursor;
    uint32_t rate;
    uint16_t bits;
    bool started;
    std::vector<DSOUND_Notify> notes;
};

// The primary buffer takes one of these slots too.
enum { MAXBUFFERS = 8 };

struct DSOUND_Object {
    const DSOUND_Device* device;
    DSOUND_Caps caps;
    DSOUND_Buffer* buffers[MAXBUFFERS];
    // Rate and channels are set by DSOUND_setformat and read by each pull; while they are 0, a
    // pull mixes two channels without re-sampling.
    uint32_t rate;  // primary format, 0 until set
    uint32_t channels;
    uint32_t restores;
    uint32_t plays;
    // One create and two joins leave 2 here, so the third release is the one that closes the
    // device.
    uint32_t holders;  // joins beyond the first owner
};

namespace {

// Recursive because a thread inside a lock/unlock pair, or a notification signalled under the
// guard, may call other functions here that take it again.
std::recursive_mutex guard;
const DSOUND_Device* current;
DSOUND_Object* live;        // one object at a time, as one program owns the device
DSOUND_Capture* recording;  // likewise one capture
// Atomic because the pull reads it after letting go of the guard.
std::atomic<DSOUND_Monitor> monitor;

const DSOUND_Device* device() { return current ? current : DSOUND_sdldevice(); }

int16_t saturate(int32_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); }

// Puts a little-endian sample together byte by byte, so p needs no alignment.
int16_t sample(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }

// Channel c of the frame at p.
int16_t framesample(const DSOUND_Desc& d, const uint8_t* p, uint32_t c) {
    // Unsigned 8-bit samples are centred on 128 and widened to the 16-bit range: 0 gives -32768,
    // 128 gives 0 and 255 gives 32512.
    return d.bits == 8 ? static_cast<int16_t>((p[c] - 128) * 256) : sample(p + 2 * c);
}

// Signals the notifications whose byte lies in [from, to).
void crossed(const std::vector<DSOUND_Notify>& notes, uint32_t from, uint32_t to) {
    // Signals run with the guard held and before the caller has moved its cursor, so a signal that
    // asks for the position still gets the old one. It must not replace these notifications or
    // release their owner, since the loop is still walking the vector.
    for (const DSOUND_Notify& n : notes)
        if (n.offset != DSOUND_STOPOFFSET && n.offset >= from && n.offset < to && n.signal)
            n.signal(n.context);
}

void stopped(const std::vector<DSOUND_Notify>& notes) {
    for (const DSOUND_Notify& n : notes)
        if (n.offset == DSOUND_STOPOFFSET && n.signal) n.signal(n.context);
}

// Adds n frames of one playing buffer into out and advances its cursor, by one frame a
// frame when the buffer has the device's rate and by the ratio of the rates otherwise.
void pullone(DSOUND_Buffer* b, int16_t* out, uint32_t n, uint32_t outchannels, uint32_t outrate) {
    const uint32_t frame = b->desc.bits / 8u * b->desc.channels;
    const uint32_t size = b->desc.bytes;
    // Source frames per output frame in 16.16: a 22050 buffer on a 44100 device steps 32768, so
    // each frame is heard twice; the other way round it steps 131072 and every second frame is
    // passed over. The shift is done in 64 bits because a rate of 65536 or more would overflow 32.
    const uint64_t step =
        outrate && b->desc.rate != outrate ? (uint64_t{b->desc.rate} << 16) / outrate : 65536u;
    for (uint32_t i = 0; i < n; ++i) {
        if (b->play + frame > size) {
            // Without looping the buffer ends here: it is rewound, its stop notifications are
            // signalled and the rest of the output keeps what other buffers have mixed in.
            if (!(b->status & DSOUND_LOOPING)) {
                b->status &= ~DSOUND_PLAYING;
                b->play = 0;
                b->phase = 0;
                stopped(b->notes);
                return;
            }
            b->play = 0;
        }
        const uint8_t* p = b->data.get() + b->play;
        int16_t* o = out + static_cast<size_t>(i) * outchannels;
        if (b->desc.channels == outchannels) {
            // Clamping happens after each buffer is added, not once at the end, so the 16-bit
            // output can hold the running mix.
            for (uint32_t c = 0; c < outchannels; ++c) o[c] = saturate(o[c] + framesample(b->desc, p, c));
        } else if (b->desc.channels == 1) {
            for (uint32_t c = 0; c < outchannels; ++c) o[c] = saturate(o[c] + framesample(b->desc, p, 0));
        } else {
            // More channels than the output has: their mean goes to each output channel, so 100
            // and 300 on a mono device add 200.
            int32_t sum = 0;
            for (uint32_t c = 0; c < b->desc.channels; ++c) sum += framesample(b->desc, p, c);
            const int32_t mean = sum / static_cast<int32_t>(b->desc.channels);
            for (uint32_t c = 0; c < outchannels; ++c) o[c] = saturate(o[c] + mean);
        }
        b->phase += static_cast<uint32_t>(step);
        // Moves one source frame for each whole 65536 in the phase and keeps the rest for the next
        // output frame or the next pull. Frames passed over by a large step still signal their
        // notifications, because each is crossed on its own.
        while (b->phase >= 65536u) {
            b->phase -= 65536u;
            crossed(b->notes, b->play, b->play + frame);
            b->play += frame;
            if (b->play + frame > size) {
                if (!(b->status & DSOUND_LOOPING)) break;
                b->play = 0;
            }
        }
    }
    if (b->play >= size) b->play = 0;
}

// Compares addresses without following b, so a pointer to a released buffer can be turned down.
// The caller holds the guard.
bool owned(DSOUND_Buffer* b) {
    if (!live || !b) return false;
    for (DSOUND_Buffer* o : live->buffers)
        if (o == b) return true;
    return false;
}

}  // namespace

// Affects objects and captures made later; a live object keeps the device it was opened on.
void DSOUND_usedevice(const DSOUND_Device* d) { current = d; }

int32_t DSOUND_create(DSOUND_Object** object) {
    *object = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(guard);
        if (live) return DSOUND_ALLOCATED;
    }
    const DSOUND_Device* d = device();
    DSOUND_Caps caps{};
    const int32_t code = d->open(&caps);
    // A failed open leaves live unset, so a later create can try again.
    if (code != DSOUND_OK) return code;
    std::lock_guard<std::recursive_mutex> hold(guard);
    live = new DSOUND_Object{};
    live->device = d;
    live->caps = caps;
    *object = live;
    return DSOUND_OK;
}

// Joining only counts one more holder. The guard is let go before DSOUND_create, which opens the
// device without it.
int32_t DSOUND_join(DSOUND_Object** object, int* shared) {
    {
        std::lock_guard<std::recursive_mutex> hold(guard);
        if (live) {
            ++live->holders;
            *object = live;
            *shared = 1;
            return DSOUND_OK;
        }
    }
    *shared = 0;
    return DSOUND_create(object);
}

void DSOUND_release(DSOUND_Object* object) {
    const DSOUND_Device* d;
    {
        std::lock_guard<std::recursive_mutex> hold(guard);
        if (!object || object != live) return;
        if (object->holders > 0) {
            --object->holders;
            return;
        }
        d = object->device;
        // Cleared before the device closes: a pull that still comes in finds no object and gives
        // silence, and calls with the old buffers fail in owned.
        live = nullptr;
    }
    // The device thread may be inside a pull: it is stopped before the buffers go.
    d->close();
    std::lock_guard<std::recursive_mutex> hold(guard);
    for (DSOUND_Buffer*& b : object->buffers) {
        delete b;
        b = nullptr;
    }
    delete object;
}

int32_t DSOUND_getcaps(DSOUND_Object* object, DSOUND_Caps* caps) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!object || object != live) return DSOUND_FAILED;
    *caps = object->caps;
    return DSOUND_OK;
}

int32_t DSOUND_createbuffer(DSOUND_Object* object, const DSOUND_Desc* desc, DSOUND_Buffer** buffer) {
    *buffer = nullptr;
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!object || object != live) return DSOUND_FAILED;
    const bool primary = desc->flags & DSOUND_PRIMARY;
    // Everything is mixed here in software: no hardware or 3D secondary buffers.
    if (!primary && (desc->flags & (DSOUND_HARDWARE | DSOUND_CTRL3D))) return DSOUND_UNSUPPORTED;
    // The primary's format is not checked here; DSOUND_setformat checks it when it is set.
    if (!primary) {
        if ((desc->bits != 16 && desc->bits != 8) || desc->channels < 1 || desc->channels > 2 ||
            desc->rate == 0)
            return DSOUND_UNSUPPORTED;
        // Whole frames only, so the cursor meets the end exactly: 16-bit stereo has 4-byte frames,
        // and 4098 bytes are refused. The checks above come first because they keep this divisor
        // from being 0.
        if (desc->bytes == 0 || desc->bytes % (desc->bits / 8u * desc->channels) != 0) return DSOUND_FAILED;
    }
    DSOUND_Buffer** slot = nullptr;
    for (DSOUND_Buffer*& b : object->buffers)
        if (!b && !slot) slot = &b;
    // All slots are taken.
    if (!slot) return DSOUND_FAILED;
    DSOUND_Buffer* b = new DSOUND_Buffer{};
    b->desc = *desc;
    if (primary)
        b->desc.bytes = 0;
    else
        b->data.reset(new uint8_t[desc->bytes]());
    // Silence in unsigned 8-bit samples is 0x80; the zeroes from the allocation would be the
    // lowest level.
    if (!primary && desc->bits == 8) std::memset(b->data.get(), 0x80, desc->bytes);
    *slot = b;
    *buffer = b;
    return DSOUND_OK;
}

// The slot is emptied under the guard, so no pull can be mixing the buffer while it is deleted,
// and the slot can be used again.
void DSOUND_releasebuffer(DSOUND_Buffer* buffer) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!owned(buffer)) return;
    for (DSOUND_Buffer*& b : live->buffers)
        if (b == buffer) b = nullptr;
    delete buffer;
}

int32_t DSOUND_setformat(DSOUND_Buffer* primary, uint32_t rate, uint16_t channels, uint16_t bits) {
    const DSOUND_Device* d;
    {
        std::lock_guard<std::recursive_mutex> hold(guard);
        if (!owned(primary) || !(primary->desc.flags & DSOUND_PRIMARY)) return DSOUND_FAILED;
        if (bits != 16 || channels < 1 || channels > 2 || rate == 0) return DSOUND_UNSUPPORTED;
        d = live->device;
    }
    // The device is started outside the lock: its thread pulls under it.
    const int32_t code = d->start(rate, channels);
    if (code != DSOUND_OK) return code;
    std::lock_guard<std::recursive_mutex> hold(guard);
    // The guard was free while the device started, so the buffer may have been released since the
    // first check.
    if (!owned(primary)) return DSOUND_FAILED;
    primary->desc.rate = rate;
    primary->desc.channels = channels;
    live->rate = rate;
    live->channels = channels;
    return DSOUND_OK;
}

int32_t DSOUND_status(DSOUND_Buffer* buffer, uint32_t* status) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!owned(buffer)) return DSOUND_FAILED;
    *status = buffer->status;
    return DSOUND_OK;
}

int32_t DSOUND_position(DSOUND_Buffer* buffer, uint32_t* play, uint32_t* write) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!owned(buffer)) return DSOUND_FAILED;
    // A lost buffer has no position to report; DSOUND_restore must come first.
    if (buffer->status & DSOUND_BUFFERLOST) return DSOUND_LOST;
    if (play) *play = buffer->play;
    if (write) *write = buffer->play;
    return DSOUND_OK;
}

// On success this returns with the guard still held, so the device thread's pull waits until
// DSOUND_unlock; the region should be filled quickly. Each failure lets go of the guard first and
// leaves both spans empty, and then no unlock may follow.
int32_t DSOUND_lock(DSOUND_Buffer* buffer, uint32_t offset, uint32_t bytes, DSOUND_Span spans[2]) {
    guard.lock();
    spans[0] = spans[1] = DSOUND_Span{nullptr, 0};
    int32_t code = DSOUND_OK;
    if (!owned(buffer) || !buffer->data || buffer->locked)
        code = DSOUND_FAILED;
    else if (buffer->status & DSOUND_BUFFERLOST)
        code = DSOUND_LOST;
    else if (offset >= buffer->desc.bytes || bytes > buffer->desc.bytes)
        code = DSOUND_FAILED;
    if (code != DSOUND_OK) {
        guard.unlock();
        return code;
    }
    // Written as a subtraction so offset + bytes cannot overflow. In a 1000-byte buffer, 300 bytes
    // at 900 give a first span of 100 bytes and a second of 200 from the start; a region that does
    // not cross the end leaves the second span null.
    const uint32_t first = buffer->desc.bytes - offset < bytes ? buffer->desc.bytes - offset : bytes;
    spans[0] = DSOUND_Span{buffer->data.get() + offset, first};
    if (first < bytes) spans[1] = DSOUND_Span{buffer->data.get(), bytes - first};
    buffer->locked = true;
    return DSOUND_OK;  // the guard stays held until the unlock
}

// Takes no lock of its own: the calling thread still holds the guard from DSOUND_lock, and this
// gives it back.
int32_t DSOUND_unlock(DSOUND_Buffer* buffer) {
    if (!owned(buffer) || !buffer->locked) return DSOUND_FAILED;
    buffer->locked = false;
    guard.unlock();
    return DSOUND_OK;
}

int32_t DSOUND_play(DSOUND_Buffer* buffer, int looping) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!owned(buffer)) return DSOUND_FAILED;
    if (buffer->status & DSOUND_BUFFERLOST) return DSOUND_LOST;
    ++live->plays;
    // Replaces the whole status, so playing again without looping ends an earlier loop. The cursor
    // is not touched: a stopped buffer goes on from where it was.
    buffer->status = DSOUND_PLAYING | (looping ? DSOUND_LOOPING : 0u);
    return DSOUND_OK;
}

// Keeps the cursor, and a lost buffer stays lost because only the two play bits are cleared. Stop
// notifications are signalled only if it was playing, on the caller's thread and under the guard.
int32_t DSOUND_stop(DSOUND_Buffer* buffer) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!owned(buffer)) return DSOUND_FAILED;
    const bool wasplaying = buffer->status & DSOUND_PLAYING;
    buffer->status &= ~(DSOUND_PLAYING | DSOUND_LOOPING);
    if (wasplaying) stopped(buffer->notes);
    return DSOUND_OK;
}

int32_t DSOUND_setposition(DSOUND_Buffer* buffer, uint32_t offset) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!owned(buffer) || !buffer->data || offset >= buffer->desc.bytes) return DSOUND_FAILED;
    const uint32_t frame = buffer->desc.bits / 8u * buffer->desc.channels;
    // Rounds down to a whole frame: offset 10 in 16-bit stereo becomes 8.
    buffer->play = offset - offset % frame;
    buffer->phase = 0;
    return DSOUND_OK;
}

// A count of 0 removes the notifications, and entries may then be null. The primary buffer is
// refused, as it has no data to cross.
int32_t DSOUND_setnotify(DSOUND_Buffer* buffer, const DSOUND_Notify* entries, uint32_t count) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!owned(buffer) || !buffer->data || count > DSOUND_MAXNOTIFY || (count && !entries))
        return DSOUND_FAILED;
    buffer->notes.assign(entries, entries + count);
    return DSOUND_OK;
}

int32_t DSOUND_restore(DSOUND_Buffer* buffer) {
    const DSOUND_Device* d;
    {
        std::lock_guard<std::recursive_mutex> hold(guard);
        if (!owned(buffer)) return DSOUND_FAILED;
        // Clears playing and looping along with the lost mark, so the caller must play the buffer
        // again; its data and cursor stay as they were.
        buffer->status = 0;
        ++live->restores;
        d = live->device;
    }
    // Called after the guard is released, and on each restore, whether or not the buffer was lost.
    if (d->revive) d->revive();
    return DSOUND_OK;
}

// Out must hold frames times the primary's channels, or two channels before a format is set. It is
// zeroed first and the buffers are added on top, so with nothing playing the device gets silence.
void DSOUND_pull(int16_t* out, uint32_t frames) {
    uint32_t channels = 2;
    {
        std::lock_guard<std::recursive_mutex> hold(guard);
        if (live && live->channels) channels = live->channels;
        std::memset(out, 0, static_cast<size_t>(frames) * channels * 2);
        if (live) {
            for (DSOUND_Buffer* b : live->buffers) {
                if (!b || !b->data || (b->status & DSOUND_BUFFERLOST) || !(b->status & DSOUND_PLAYING))
                    continue;
                pullone(b, out, frames, channels, live->rate);
            }
        }
    }
    // The monitor runs without the guard, so a slow one does not hold up buffer calls.
    if (DSOUND_Monitor m = monitor.load()) m(out, frames, channels);
}

void DSOUND_markslost() {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!live) return;
    // The status is overwritten, so a playing buffer stops here without its stop notifications.
    // The primary is left alone.
    for (DSOUND_Buffer* b : live->buffers)
        if (b && !(b->desc.flags & DSOUND_PRIMARY)) b->status = DSOUND_BUFFERLOST;
}

// Makes the capture stopped, with its ring filled with silence; the device is not asked to record
// until DSOUND_startcapture. The size must be a whole number of samples.
int32_t DSOUND_createcapture(uint32_t bytes, uint32_t rate, uint16_t bits, DSOUND_Capture** capture) {
    *capture = nullptr;
    if ((bits != 8 && bits != 16) || rate == 0 || bytes == 0 || bytes % (bits / 8u) != 0)
        return DSOUND_UNSUPPORTED;
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (recording) return DSOUND_ALLOCATED;
    recording = new DSOUND_Capture{
        device(), std::unique_ptr<uint8_t[]>(new uint8_t[bytes]()), bytes, 0, rate, bits, false, {}};
    if (bits == 8) std::memset(recording->data.get(), 0x80, bytes);
    *capture = recording;
    return DSOUND_OK;
}

int32_t DSOUND_startcapture(DSOUND_Capture* capture) {
    {
        std::lock_guard<std::recursive_mutex> hold(guard);
        if (!capture || capture != recording) return DSOUND_FAILED;
        if (capture->started) return DSOUND_OK;
    }
    // The device's thread pushes under the lock: it is started outside it.
    const int32_t code = capture->device->record(capture->rate, capture->bits);
    if (code != DSOUND_OK) return code;
    std::lock_guard<std::recursive_mutex> hold(guard);
    // Set only once the device has accepted the format; anything pushed before this is dropped by
    // DSOUND_push.
    capture->started = true;
    return DSOUND_OK;
}

int32_t DSOUND_stopcapture(DSOUND_Capture* capture) {
    {
        std::lock_guard<std::recursive_mutex> hold(guard);
        if (!capture || capture != recording) return DSOUND_FAILED;
        if (!capture->started) return DSOUND_OK;
        // Cleared before the device ends, so pushes that arrive meanwhile are dropped. The cursor
        // stays, and a later start goes on from there.
        capture->started = false;
    }
    capture->device->endrecord();  // no push runs after this
    std::lock_guard<std::recursive_mutex> hold(guard);
    stopped(capture->notes);
    return DSOUND_OK;
}

int32_t DSOUND_capturestatus(DSOUND_Capture* capture, uint32_t* status) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!capture || capture != recording) return DSOUND_FAILED;
    *status = capture->started ? DSOUND_PLAYING | DSOUND_LOOPING : 0u;
    return DSOUND_OK;
}

int32_t DSOUND_capturenotify(DSOUND_Capture* capture, const DSOUND_Notify* entries, uint32_t count) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!capture || capture != recording || count > DSOUND_MAXNOTIFY || (count && !entries))
        return DSOUND_FAILED;
    capture->notes.assign(entries, entries + count);
    return DSOUND_OK;
}

// If the start fails, the new capture is closed again, so the caller gets null and a later attempt
// is not refused as already allocated.
int32_t DSOUND_opencapture(uint32_t bytes, uint32_t rate, uint16_t bits, DSOUND_Capture** capture) {
    const int32_t code = DSOUND_createcapture(bytes, rate, bits, capture);
    if (code != DSOUND_OK) return code;
    const int32_t started = DSOUND_startcapture(*capture);
    if (started != DSOUND_OK) {
        DSOUND_closecapture(*capture);
        *capture = nullptr;
    }
    return started;
}

// Ends the recording first when it is running, outside the guard because a push on the device's
// thread may be waiting for it. Unlike DSOUND_stopcapture, it signals no stop notifications.
void DSOUND_closecapture(DSOUND_Capture* capture) {
    bool started;
    {
        std::lock_guard<std::recursive_mutex> hold(guard);
        if (!capture || capture != recording) return;
        started = capture->started;
        capture->started = false;
    }
    if (started) capture->device->endrecord();  // no push runs after this
    std::lock_guard<std::recursive_mutex> hold(guard);
    recording = nullptr;
    delete capture;
}

int32_t DSOUND_captureposition(DSOUND_Capture* capture, uint32_t* read) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!capture || capture != recording) return DSOUND_FAILED;
    *read = capture->cursor;
    return DSOUND_OK;
}

// Copies in up to two parts, like the spans of DSOUND_lock. It does not compare the range with the
// cursor: the caller uses DSOUND_captureposition to tell new data from what is left of the
// previous round.
int32_t DSOUND_captureread(DSOUND_Capture* capture, uint32_t offset, void* dest, uint32_t bytes) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!capture || capture != recording || offset >= capture->bytes || bytes > capture->bytes)
        return DSOUND_FAILED;
    const uint32_t first = capture->bytes - offset < bytes ? capture->bytes - offset : bytes;
    std::memcpy(dest, capture->data.get() + offset, first);
    std::memcpy(static_cast<uint8_t*>(dest) + first, capture->data.get(), bytes - first);
    return DSOUND_OK;
}

void DSOUND_push(const void* data, uint32_t bytes) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!recording || !recording->started) return;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    // Each round copies up to the end of the ring and then wraps: with 1000 bytes and the cursor
    // at 900, a push of 300 writes 100, then 200 from the start, leaving the cursor at 200. A push
    // larger than the ring overwrites its own beginning.
    while (bytes > 0) {
        const uint32_t room = recording->bytes - recording->cursor;
        const uint32_t n = bytes < room ? bytes : room;
        std::memcpy(recording->data.get() + recording->cursor, in, n);
        // Signalled after the copy, so the bytes a notification speaks of are already in the ring.
        crossed(recording->notes, recording->cursor, recording->cursor + n);
        recording->cursor = (recording->cursor + n) % recording->bytes;
        in += n;
        bytes -= n;
    }
}

void DSOUND_setmonitor(DSOUND_Monitor m) { monitor.store(m); }

DSOUND_Buffer* DSOUND_firstbuffer() {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!live) return nullptr;
    // The primary has no data and is passed over.
    for (DSOUND_Buffer* b : live->buffers)
        if (b && b->data) return b;
    return nullptr;
}

// The pointer is used after the guard is let go and lasts only until the buffer is released; for a
// primary it is null with 0 bytes.
const uint8_t* DSOUND_bufferdata(DSOUND_Buffer* buffer, uint32_t* bytes) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!owned(buffer)) return nullptr;
    if (bytes) *bytes = buffer->desc.bytes;
    return buffer->data.get();
}

// Counted in the object, so it starts again from 0 with a new one and reads 0 when there is none.
uint32_t DSOUND_restores() {
    std::lock_guard<std::recursive_mutex> hold(guard);
    return live ? live->restores : 0;
}

uint32_t DSOUND_plays() {
    std::lock_guard<std::recursive_mutex> hold(guard);
    return live ? live->plays : 0;
}
