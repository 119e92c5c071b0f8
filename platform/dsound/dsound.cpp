// Sound objects and looping buffers over one device. The device thread takes
// frames with DSOUND_pull; every buffer operation and the pull share one lock, so
// a locked region is never read half written.
#include "platform/dsound/dsound.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

struct DSOUND_Buffer {
    DSOUND_Desc desc;
    std::unique_ptr<uint8_t[]> data;
    uint32_t play;         // byte offset of the next frame the device takes
    uint32_t status;       // DSOUND_PLAYING | DSOUND_LOOPING | DSOUND_BUFFERLOST
    bool locked;
};

struct DSOUND_Capture {
    const DSOUND_Device* device;
    std::unique_ptr<uint8_t[]> data;
    uint32_t bytes;
    uint32_t cursor;
};

enum { MAXBUFFERS = 8 };

struct DSOUND_Object {
    const DSOUND_Device* device;
    DSOUND_Caps caps;
    DSOUND_Buffer* buffers[MAXBUFFERS];
    uint32_t rate;         // primary format, 0 until set
    uint32_t channels;
    uint32_t restores;
    uint32_t plays;
};

namespace {

std::recursive_mutex guard;
const DSOUND_Device* current;
DSOUND_Object* live;       // one object at a time, as one program owns the device
DSOUND_Capture* recording; // likewise one capture
std::atomic<DSOUND_Monitor> monitor;

const DSOUND_Device* device() { return current ? current : DSOUND_sdldevice(); }

int16_t saturate(int32_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v)); }

int16_t sample(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }

// Adds n frames of one playing buffer into out and advances its cursor.
void pullone(DSOUND_Buffer* b, int16_t* out, uint32_t n, uint32_t outchannels) {
    const uint32_t frame = 2u * b->desc.channels;
    const uint32_t size = b->desc.bytes;
    for (uint32_t i = 0; i < n; ++i) {
        if (b->play + frame > size) {
            if (!(b->status & DSOUND_LOOPING)) {
                b->status &= ~DSOUND_PLAYING;
                b->play = 0;
                return;
            }
            b->play = 0;
        }
        const uint8_t* p = b->data.get() + b->play;
        int16_t* o = out + static_cast<size_t>(i) * outchannels;
        if (b->desc.channels == outchannels) {
            for (uint32_t c = 0; c < outchannels; ++c) o[c] = saturate(o[c] + sample(p + 2 * c));
        } else if (b->desc.channels == 1) {
            for (uint32_t c = 0; c < outchannels; ++c) o[c] = saturate(o[c] + sample(p));
        } else {
            int32_t sum = 0;
            for (uint32_t c = 0; c < b->desc.channels; ++c) sum += sample(p + 2 * c);
            const int32_t mean = sum / static_cast<int32_t>(b->desc.channels);
            for (uint32_t c = 0; c < outchannels; ++c) o[c] = saturate(o[c] + mean);
        }
        b->play += frame;
    }
    if (b->play >= size) b->play = 0;
}

bool owned(DSOUND_Buffer* b) {
    if (!live || !b) return false;
    for (DSOUND_Buffer* o : live->buffers)
        if (o == b) return true;
    return false;
}

}  // namespace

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
    if (code != DSOUND_OK) return code;
    std::lock_guard<std::recursive_mutex> hold(guard);
    live = new DSOUND_Object{};
    live->device = d;
    live->caps = caps;
    *object = live;
    return DSOUND_OK;
}

void DSOUND_release(DSOUND_Object* object) {
    const DSOUND_Device* d;
    {
        std::lock_guard<std::recursive_mutex> hold(guard);
        if (!object || object != live) return;
        d = object->device;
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
    if (!primary) {
        if (desc->bits != 16 || desc->channels < 1 || desc->channels > 2 || desc->rate == 0) return DSOUND_UNSUPPORTED;
        if (desc->bytes == 0 || desc->bytes % (2u * desc->channels) != 0) return DSOUND_FAILED;
    }
    DSOUND_Buffer** slot = nullptr;
    for (DSOUND_Buffer*& b : object->buffers)
        if (!b && !slot) slot = &b;
    if (!slot) return DSOUND_FAILED;
    DSOUND_Buffer* b = new DSOUND_Buffer{};
    b->desc = *desc;
    if (primary) b->desc.bytes = 0;
    else b->data.reset(new uint8_t[desc->bytes]());
    *slot = b;
    *buffer = b;
    return DSOUND_OK;
}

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
    if (buffer->status & DSOUND_BUFFERLOST) return DSOUND_LOST;
    if (play) *play = buffer->play;
    if (write) *write = buffer->play;
    return DSOUND_OK;
}

int32_t DSOUND_lock(DSOUND_Buffer* buffer, uint32_t offset, uint32_t bytes, DSOUND_Span spans[2]) {
    guard.lock();
    spans[0] = spans[1] = DSOUND_Span{nullptr, 0};
    int32_t code = DSOUND_OK;
    if (!owned(buffer) || !buffer->data || buffer->locked) code = DSOUND_FAILED;
    else if (buffer->status & DSOUND_BUFFERLOST) code = DSOUND_LOST;
    else if (offset >= buffer->desc.bytes || bytes > buffer->desc.bytes) code = DSOUND_FAILED;
    if (code != DSOUND_OK) {
        guard.unlock();
        return code;
    }
    const uint32_t first = buffer->desc.bytes - offset < bytes ? buffer->desc.bytes - offset : bytes;
    spans[0] = DSOUND_Span{buffer->data.get() + offset, first};
    if (first < bytes) spans[1] = DSOUND_Span{buffer->data.get(), bytes - first};
    buffer->locked = true;
    return DSOUND_OK;   // the guard stays held until the unlock
}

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
    buffer->status = DSOUND_PLAYING | (looping ? DSOUND_LOOPING : 0u);
    return DSOUND_OK;
}

int32_t DSOUND_stop(DSOUND_Buffer* buffer) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!owned(buffer)) return DSOUND_FAILED;
    buffer->status &= ~(DSOUND_PLAYING | DSOUND_LOOPING);
    return DSOUND_OK;
}

int32_t DSOUND_restore(DSOUND_Buffer* buffer) {
    const DSOUND_Device* d;
    {
        std::lock_guard<std::recursive_mutex> hold(guard);
        if (!owned(buffer)) return DSOUND_FAILED;
        buffer->status = 0;
        ++live->restores;
        d = live->device;
    }
    if (d->revive) d->revive();
    return DSOUND_OK;
}

void DSOUND_pull(int16_t* out, uint32_t frames) {
    uint32_t channels = 2;
    {
        std::lock_guard<std::recursive_mutex> hold(guard);
        if (live && live->channels) channels = live->channels;
        std::memset(out, 0, static_cast<size_t>(frames) * channels * 2);
        if (live) {
            for (DSOUND_Buffer* b : live->buffers) {
                if (!b || !b->data || (b->status & DSOUND_BUFFERLOST) || !(b->status & DSOUND_PLAYING)) continue;
                pullone(b, out, frames, channels);
            }
        }
    }
    if (DSOUND_Monitor m = monitor.load()) m(out, frames, channels);
}

void DSOUND_markslost() {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!live) return;
    for (DSOUND_Buffer* b : live->buffers)
        if (b && !(b->desc.flags & DSOUND_PRIMARY)) b->status = DSOUND_BUFFERLOST;
}

int32_t DSOUND_opencapture(uint32_t bytes, uint32_t rate, uint16_t bits, DSOUND_Capture** capture) {
    *capture = nullptr;
    if ((bits != 8 && bits != 16) || rate == 0 || bytes == 0 || bytes % (bits / 8u) != 0) return DSOUND_UNSUPPORTED;
    const DSOUND_Device* d = device();
    {
        std::lock_guard<std::recursive_mutex> hold(guard);
        if (recording) return DSOUND_ALLOCATED;
        recording = new DSOUND_Capture{d, std::unique_ptr<uint8_t[]>(new uint8_t[bytes]()), bytes, 0};
        if (bits == 8) std::memset(recording->data.get(), 0x80, bytes);
    }
    const int32_t code = d->record(rate, bits);
    if (code != DSOUND_OK) {
        std::lock_guard<std::recursive_mutex> hold(guard);
        delete recording;
        recording = nullptr;
        return code;
    }
    std::lock_guard<std::recursive_mutex> hold(guard);
    *capture = recording;
    return DSOUND_OK;
}

void DSOUND_closecapture(DSOUND_Capture* capture) {
    {
        std::lock_guard<std::recursive_mutex> hold(guard);
        if (!capture || capture != recording) return;
    }
    capture->device->endrecord();   // no push runs after this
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

int32_t DSOUND_captureread(DSOUND_Capture* capture, uint32_t offset, void* dest, uint32_t bytes) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!capture || capture != recording || offset >= capture->bytes || bytes > capture->bytes) return DSOUND_FAILED;
    const uint32_t first = capture->bytes - offset < bytes ? capture->bytes - offset : bytes;
    std::memcpy(dest, capture->data.get() + offset, first);
    std::memcpy(static_cast<uint8_t*>(dest) + first, capture->data.get(), bytes - first);
    return DSOUND_OK;
}

void DSOUND_push(const void* data, uint32_t bytes) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!recording) return;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    while (bytes > 0) {
        const uint32_t room = recording->bytes - recording->cursor;
        const uint32_t n = bytes < room ? bytes : room;
        std::memcpy(recording->data.get() + recording->cursor, in, n);
        recording->cursor = (recording->cursor + n) % recording->bytes;
        in += n;
        bytes -= n;
    }
}

void DSOUND_setmonitor(DSOUND_Monitor m) { monitor.store(m); }

DSOUND_Buffer* DSOUND_firstbuffer() {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!live) return nullptr;
    for (DSOUND_Buffer* b : live->buffers)
        if (b && b->data) return b;
    return nullptr;
}

const uint8_t* DSOUND_bufferdata(DSOUND_Buffer* buffer, uint32_t* bytes) {
    std::lock_guard<std::recursive_mutex> hold(guard);
    if (!owned(buffer)) return nullptr;
    if (bytes) *bytes = buffer->desc.bytes;
    return buffer->data.get();
}

uint32_t DSOUND_restores() {
    std::lock_guard<std::recursive_mutex> hold(guard);
    return live ? live->restores : 0;
}

uint32_t DSOUND_plays() {
    std::lock_guard<std::recursive_mutex> hold(guard);
    return live ? live->plays : 0;
}
