#pragma once
// A sound output of looping PCM buffers: the sound library writes ahead of a
// device cursor into buffers of its own, and a device (SDL audio, or a fake whose
// cursor tests move by hand) takes the played frames from them. There is no
// hardware mixing here: hardware-located and 3D buffers are refused, so hardware
// 3D voices and reverb property sets are absent.
#include <cstdint>

enum : int32_t {
    DSOUND_OK = 0,
    DSOUND_FAILED = 1,
    DSOUND_NODRIVER = 2,     // no sound driver at all
    DSOUND_ALLOCATED = 3,    // the device belongs to another program
    DSOUND_LOST = 4,         // the buffer must be restored before use
    DSOUND_UNSUPPORTED = 5,  // a hardware or 3D buffer, or a format the device cannot take
};

struct DSOUND_Caps {
    uint32_t hw3dbuffers;  // hardware 3D buffers the device reports
    uint8_t emulated;      // a driver without a reliable cursor
};

// Buffer flags.
enum : uint32_t {
    DSOUND_PRIMARY = 0x1,  // the device's own format; holds no data
    DSOUND_CTRL3D = 0x2,
    DSOUND_HARDWARE = 0x4,  // hardware location
    DSOUND_STATIC = 0x8,
    DSOUND_CTRLVOLUME = 0x10,
    DSOUND_CTRLFREQUENCY = 0x20,
    DSOUND_GLOBALFOCUS = 0x40,
    DSOUND_EXACTCURSOR = 0x80,
};

// Buffer status bits.
enum : uint32_t {
    DSOUND_PLAYING = 0x1,
    DSOUND_LOOPING = 0x4,
    DSOUND_BUFFERLOST = 0x2,
};

struct DSOUND_Desc {
    uint32_t flags;
    uint32_t bytes;  // 0 for the primary buffer
    uint32_t rate;   // a secondary buffer of another rate than the device's is re-sampled
    uint16_t channels;
    uint16_t bits;  // 16, or 8 (unsigned) for secondary buffers
};

// A position notification: `signal(context)` runs (on the device's thread) when the
// cursor moves past the byte at `offset`, or, for DSOUND_STOPOFFSET, when the buffer stops.
struct DSOUND_Notify {
    uint32_t offset;
    void (*signal)(void* context);
    void* context;
};
constexpr uint32_t DSOUND_STOPOFFSET = 0xFFFFFFFFu;
enum { DSOUND_MAXNOTIFY = 32 };

// One locked part of a buffer.
struct DSOUND_Span {
    uint8_t* data;
    uint32_t bytes;
};

struct DSOUND_Object;
struct DSOUND_Buffer;

struct DSOUND_Capture;

// What a device does: start, report its capabilities, play the primary format
// (from then on it takes frames with DSOUND_pull), revive a stalled stream, stop;
// record mono frames (handing them over with DSOUND_push) and stop recording.
struct DSOUND_Device {
    const char* name;
    int32_t (*open)(DSOUND_Caps* caps);
    int32_t (*start)(uint32_t rate, uint32_t channels);
    void (*revive)();
    void (*close)();
    int32_t (*record)(uint32_t rate, uint16_t bits);
    void (*endrecord)();
};

// The device objects are made on; the SDL device unless a test set another.
void DSOUND_usedevice(const DSOUND_Device* device);
const DSOUND_Device* DSOUND_sdldevice();

int32_t DSOUND_create(DSOUND_Object** object);
// The object the program already holds, when there is one (*shared = 1: its device is
// already playing), else a new one. Each join is released once.
int32_t DSOUND_join(DSOUND_Object** object, int* shared);
void DSOUND_release(DSOUND_Object* object);  // the last release releases its buffers too
int32_t DSOUND_getcaps(DSOUND_Object* object, DSOUND_Caps* caps);
int32_t DSOUND_createbuffer(DSOUND_Object* object, const DSOUND_Desc* desc, DSOUND_Buffer** buffer);
void DSOUND_releasebuffer(DSOUND_Buffer* buffer);
// The primary buffer's format is the device's: the device starts playing it.
int32_t DSOUND_setformat(DSOUND_Buffer* primary, uint32_t rate, uint16_t channels, uint16_t bits);

int32_t DSOUND_status(DSOUND_Buffer* buffer, uint32_t* status);
// Byte offsets: play is the next byte the device takes, write the first byte that
// may still be changed (the same here: the device copies what it takes).
int32_t DSOUND_position(DSOUND_Buffer* buffer, uint32_t* play, uint32_t* write);
// Locks bytes at offset, in one part or, across the end, two; every lock is
// followed by an unlock on the same thread.
int32_t DSOUND_lock(DSOUND_Buffer* buffer, uint32_t offset, uint32_t bytes, DSOUND_Span spans[2]);
int32_t DSOUND_unlock(DSOUND_Buffer* buffer);
int32_t DSOUND_play(DSOUND_Buffer* buffer, int looping);
int32_t DSOUND_stop(DSOUND_Buffer* buffer);
// Brings a lost or stalled buffer back: stopped, with the device asked to revive.
int32_t DSOUND_restore(DSOUND_Buffer* buffer);
// Moves the play cursor to a frame boundary at or below offset.
int32_t DSOUND_setposition(DSOUND_Buffer* buffer, uint32_t offset);
// Replaces the buffer's notifications (at most DSOUND_MAXNOTIFY).
int32_t DSOUND_setnotify(DSOUND_Buffer* buffer, const DSOUND_Notify* entries, uint32_t count);

// Device side: mixes the playing buffers into n frames of interleaved 16-bit
// output at the primary format and advances their cursors.
void DSOUND_pull(int16_t* out, uint32_t frames);
// Device side: the buffer can no longer be used until it is restored.
void DSOUND_markslost();

// Capture: one looping mono buffer of 8-bit (unsigned) or 16-bit samples that the
// device fills while it is started; the read cursor is where its complete data ends.
// Open makes and starts it; create makes it stopped.
int32_t DSOUND_opencapture(uint32_t bytes, uint32_t rate, uint16_t bits, DSOUND_Capture** capture);
int32_t DSOUND_createcapture(uint32_t bytes, uint32_t rate, uint16_t bits, DSOUND_Capture** capture);
int32_t DSOUND_startcapture(DSOUND_Capture* capture);
int32_t DSOUND_stopcapture(DSOUND_Capture* capture);                      // signals the stop notifications
int32_t DSOUND_capturestatus(DSOUND_Capture* capture, uint32_t* status);  // DSOUND_PLAYING | DSOUND_LOOPING
int32_t DSOUND_capturenotify(DSOUND_Capture* capture, const DSOUND_Notify* entries, uint32_t count);
void DSOUND_closecapture(DSOUND_Capture* capture);
int32_t DSOUND_captureposition(DSOUND_Capture* capture, uint32_t* read);
// Copies bytes from offset on, across the end of the buffer.
int32_t DSOUND_captureread(DSOUND_Capture* capture, uint32_t offset, void* dest, uint32_t bytes);
// Device side: recorded bytes, written at the cursor.
void DSOUND_push(const void* data, uint32_t bytes);

// Sees every block the device plays (after mixing), on the device's thread.
using DSOUND_Monitor = void (*)(const int16_t* frames, uint32_t count, uint32_t channels);
void DSOUND_setmonitor(DSOUND_Monitor monitor);

// Tests: the object's first buffer that holds data (the output buffer) and its bytes.
DSOUND_Buffer* DSOUND_firstbuffer();
const uint8_t* DSOUND_bufferdata(DSOUND_Buffer* buffer, uint32_t* bytes);
uint32_t DSOUND_restores();  // restores since the object was made
uint32_t DSOUND_plays();     // play calls since the object was made
