// The device output: the looping buffer, the mix pass with its adaptive lead,
// the render loop with the mixer tick schedule, and the mixer thread.
#include "sound/output.h"

#include "platform/dsound/dsound.h"
#include "sound/bankfmt.h"
#include "sound/mixint.h"
#include "sound/mixer.h"
#include "sound/voice.h"
#include "tolm/pc/thread.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Keeps a looping device buffer filled just ahead of its write cursor and runs the library tick
// once per 1/100 s of rendered frames. Opening sets up the mixer, makes and starts the buffers,
// then starts a thread that calls SOUND_service under the library lock. A normal pass turns the
// cursor into a target position and renders the gap through renderpart and SOUND_render, while
// SOUND_adjustlead tunes how far ahead that target lies. These steps share this one state record,
// and the thread must have stopped before the buffers are released.
SOUNDOUTSTATE out;

DSOUND_Object* object;
DSOUND_Buffer* primary;
DSOUND_Buffer* buffers[4];
int32_t buffercount;

// Two flags, because clearing run only asks the thread to end; alive drops once its last pass is
// over.
std::atomic<uint8_t> run, alive;
THREAD_Record threadrecord;
bool threadwanted = true;
// Set by SOUND_seteffect and kept across a close, so that openonce builds the reverb again for the
// next device.
uint8_t effecthook;

// The last EAX request, stored even when the device refuses it, so that openonce can apply it to a
// later device.
struct SavedEax {
    int32_t type = 0, decay = -1, damping = -1;
};
SavedEax savedeax;

// Rounds down to a multiple of 16 frames, for example 882 to 880. Lead, cursor, target and buffer
// length all go through it, so the distances between them are multiples of 16 too.
constexpr uint32_t down16(uint32_t v) { return v & ~15u; }

int32_t code(int32_t dscode) {
    switch (dscode) {
    case DSOUND_OK: return SOUND_OK;
    case DSOUND_ALLOCATED: return SOUND_EALLOCATED;
    case DSOUND_NODRIVER: return SOUND_ENOTINIT;
    default: return SOUND_EFAILED;
    }
}

// Clearing the pointers and out.open matters as much as the release: SOUND_service, SOUND_probeeax
// and SOUND_hwupload test them before using the device. Calling it with nothing open is harmless.
void releasedevice() {
    if (object) DSOUND_release(object);  // its buffers go with it
    object = nullptr;
    primary = nullptr;
    for (DSOUND_Buffer*& b : buffers) b = nullptr;
    buffercount = 0;
    out.open = 0;
    out.eax = 0;
    out.voicemanager = 0;
}

// Needs out.rate to be set first, since the starting lead and margin are derived from it.
void reseteverything() {
    const uint32_t rate = static_cast<uint32_t>(out.rate);
    out.mixed = 0;
    out.mixpos = 0;
    out.lastcursor = 0;
    out.lead = down16(rate * 20 / 1000);
    // Starting 20 ms ahead builds a safety margin into mixed - played: the difference reaches 0
    // while the mix is still 20 ms in front of the write cursor. At 44100 Hz that is 880 frames.
    out.played = down16(rate / 50);
    out.tickleft = out.tickcount = out.tickframes = 0;
    out.stall = 0;
    out.passes = 0;
    out.rendercalls = 0;
    out.rendered = 0;
}

// The output buffer(s); false when a speaker buffer could not be made.
int32_t makebuffers(const SOUNDSETTINGS& s, bool* speakerfailed) {
    const uint32_t frames = out.bufferframes;
    if (!s.speakermode) {
        const DSOUND_Desc d{DSOUND_GLOBALFOCUS | DSOUND_EXACTCURSOR, frames * 2u * s.channels, s.rate,
                            s.channels, 16};
        const int32_t r = DSOUND_createbuffer(object, &d, &buffers[0]);
        if (r != DSOUND_OK) return code(r);
        buffercount = 1;
        return SOUND_OK;
    }
    // Speaker mode needs a mono hardware buffer for each channel. A failure here is flagged apart
    // from other errors, because SOUND_opendevice answers it by trying again in stereo.
    for (int32_t c = 0; c < s.channels; ++c) {
        const DSOUND_Desc d{DSOUND_GLOBALFOCUS | DSOUND_EXACTCURSOR | DSOUND_CTRL3D | DSOUND_HARDWARE,
                            frames * 2u, s.rate, 1, 16};
        if (DSOUND_createbuffer(object, &d, &buffers[c]) != DSOUND_OK) {
            *speakerfailed = true;
            return SOUND_EFAILED;
        }
        buffercount = c + 1;
    }
    return SOUND_OK;
}

int32_t startbuffers() {
    for (int32_t i = 0; i < buffercount; ++i) {
        DSOUND_Span spans[2];
        uint32_t bytes = 0;
        DSOUND_bufferdata(buffers[i], &bytes);
        if (DSOUND_lock(buffers[i], 0, bytes, spans) != DSOUND_OK) return SOUND_EFAILED;
        // The buffer is silenced before it plays, or its old contents would be heard until the
        // first pass. A lock can give one span or two, so an unused one is skipped.
        for (const DSOUND_Span& sp : spans)
            if (sp.data) std::memset(sp.data, 0, sp.bytes);
        DSOUND_unlock(buffers[i]);
        if (DSOUND_play(buffers[i], 1) != DSOUND_OK) return SOUND_EFAILED;
    }
    return SOUND_OK;
}

// The order counts: the mixer comes first because the reverb takes its rate from it, and the frame
// counts come before makebuffers, which sizes the buffers by them. On failure it leaves partial
// state for SOUND_opendevice to clean up.
int32_t openonce(bool* speakerfailed) {
    const SOUNDSETTINGS& s = *SOUND_settings();
    int32_t r =
        SOUND_mixerinit(s.rate, s.voices, s.channels, s.speakermode == 0 && s.channels == 2, SOUND_voiceend);
    if (r < 0) return r;
    if (effecthook) SOUND_setreverb(SOUND_lib.effects[0].type);
    out.rate = s.rate;
    out.channels = s.channels;
    out.speakermode = s.speakermode;
    reseteverything();

    r = code(DSOUND_create(&object));
    if (r < 0) return r;
    DSOUND_Caps caps{};
    if (DSOUND_getcaps(object, &caps) != DSOUND_OK) return SOUND_EFAILED;
    out.emulated = caps.emulated;
    const uint32_t flags = DSOUND_PRIMARY | (s.usehw3d || s.speakermode ? DSOUND_CTRL3D : 0u);
    const DSOUND_Desc pd{flags, 0, s.rate, 2, 16};
    r = code(DSOUND_createbuffer(object, &pd, &primary));
    if (r < 0) return r;
    r = code(DSOUND_setformat(primary, s.rate, 2, 16));  // the primary is always stereo
    if (r < 0) return r;
    if (s.usehw3d) {
        SOUND_probeeax(1);
        if (out.eax) SOUND_seteaxreverb(savedeax.type, savedeax.decay, savedeax.damping);
    }
    // At 44100 Hz, 400 ms is 17640 frames, rounded to 17632; the lead may then grow to 14096,
    // about 80 percent of the buffer.
    out.bufferframes = down16(static_cast<uint32_t>(s.rate) * 400 / 1000);
    out.maxlead = down16(out.bufferframes * 8 / 10);
    out.mind = out.bufferframes;
    r = makebuffers(s, speakerfailed);
    if (r < 0) return r;
    r = startbuffers();
    if (r < 0) return r;
    // Set last, so that SOUND_service and SOUND_playlatency ignore a device that is only half set
    // up.
    out.open = 1;
    return SOUND_OK;
}

// The frames from a to b around the buffer.
uint32_t span(uint32_t a, uint32_t b) { return (b + out.bufferframes - a) % out.bufferframes; }

// The range must not cross the buffer's end, because only the first span of each lock is used;
// SOUND_service splits the range there.
void renderpart(uint32_t at, uint32_t n) {
    const uint32_t framebytes = out.speakermode ? 2u : 2u * static_cast<uint32_t>(out.channels);
    int16_t* outputs[4] = {};
    int32_t locked = 0;
    for (; locked < buffercount; ++locked) {
        DSOUND_Span spans[2];
        if (DSOUND_lock(buffers[locked], at * framebytes, n * framebytes, spans) != DSOUND_OK) break;
        outputs[locked] = reinterpret_cast<int16_t*>(spans[0].data);
    }
    // Speaker buffers are rendered in a single call, since each call advances the voices and the
    // tick schedule once for all channels. If one lock fails, nothing is rendered and the buffers
    // already locked are unlocked.
    if (locked == buffercount) SOUND_render(outputs, static_cast<int32_t>(n));
    for (int32_t i = 0; i < locked; ++i) DSOUND_unlock(buffers[i]);
}

void mixthread() {
    while (run.load()) {
        SOUND_lock();
        SOUND_service();
        SOUND_unlock();
        // The sleep is outside the lock, so other threads can get at the library between passes.
        SYS_sleep(SOUND_settings()->period);
    }
    alive.store(0);
}

}  // namespace

const SOUNDOUTSTATE* SOUND_outputstate() { return &out; }

void SOUND_setmixthread(int on) { threadwanted = on != 0; }

// Every path returns SOUND_OK; callers read the result from out.eax and out.voicemanager.
int32_t SOUND_probeeax(int want) {
    (void)want;
    out.eax = 0;
    out.voicemanager = 0;
    if (!object) return SOUND_OK;
    // The probe needs a hardware 3D buffer's property sets; a device without
    // hardware buffers has neither EAX nor the voice manager.
    DSOUND_Buffer* probe = nullptr;
    const DSOUND_Desc d{DSOUND_HARDWARE | DSOUND_CTRL3D | DSOUND_GLOBALFOCUS, 128, 11025, 1, 16};
    if (DSOUND_createbuffer(object, &d, &probe) != DSOUND_OK) return SOUND_OK;
    // Our buffers carry no property sets.
    DSOUND_releasebuffer(probe);
    return SOUND_OK;
}

// Works through the same object and primary pointers as an open device and releases them at the
// end, so it may only run while the device is closed.
int32_t SOUND_probedevice(uint8_t* hw3d, uint8_t* eax, uint8_t* voicemanager) {
    *hw3d = *eax = *voicemanager = 0;
    int32_t r = code(DSOUND_create(&object));
    if (r < 0) return r;
    DSOUND_Caps caps{};
    if (DSOUND_getcaps(object, &caps) != DSOUND_OK) {
        releasedevice();
        return SOUND_EFAILED;
    }
    *hw3d = static_cast<uint8_t>(caps.hw3dbuffers);
    out.emulated = caps.emulated;
    const DSOUND_Desc pd{DSOUND_PRIMARY | DSOUND_CTRL3D, 0, 22050, 2, 16};
    r = code(DSOUND_createbuffer(object, &pd, &primary));
    if (r == SOUND_OK) {
        SOUND_probeeax(1);
        *eax = out.eax;
        *voicemanager = out.voicemanager;
    }
    releasedevice();
    return r;
}

// The second attempt relies on SOUND_dropspeakermode turning speaker mode off: only that mode sets
// speakerfailed, so the loop then ends with success or a plain error.
int32_t SOUND_opendevice() {
    for (;;) {
        bool speakerfailed = false;
        const int32_t r = openonce(&speakerfailed);
        if (r == SOUND_OK) return SOUND_OK;
        SOUND_closedevice();
        if (!speakerfailed) return r;
        // No hardware buffer for a speaker: open again in stereo.
        SOUND_dropspeakermode();
    }
}

int32_t SOUND_closedevice() {
    releasedevice();
    SOUND_mixerclose();
    return SOUND_OK;
}

int32_t SOUND_startthread() {
    run.store(1);
    // Set before the thread exists, so that a stop straight after the start still waits for it.
    alive.store(1);
    if (!threadwanted) {
        run.store(0);
        alive.store(0);
        return SOUND_OK;
    }
    if (!SYS_threadcreate(mixthread, 0, THREAD_TIMECRITICAL, &threadrecord)) {
        run.store(0);
        alive.store(0);
        return SOUND_EFAILED;
    }
    return SOUND_OK;
}

// Returns only when the thread has left its loop. The thread may need the library lock to finish
// its pass, so a caller holding that lock could wait forever.
void SOUND_stopthread() {
    run.store(0);
    while (alive.load()) std::this_thread::yield();
}

void SOUND_service() {
    if (!out.open) return;
    DSOUND_Buffer* first = buffers[0];
    uint32_t status = 0;
    if (DSOUND_status(first, &status) != DSOUND_OK) return;
    // More than 100 passes in a row without cursor movement are treated like a lost buffer.
    // Nothing is mixed in this pass; the next one looks at the status afresh.
    if ((status & DSOUND_BUFFERLOST) || out.stall > 100) {
        for (int32_t i = 0; i < buffercount; ++i) DSOUND_restore(buffers[i]);
        out.stall = 0;
        return;
    }
    if (!(status & DSOUND_PLAYING)) {
        for (int32_t i = 0; i < buffercount; ++i) DSOUND_play(buffers[i], 1);
        out.stall = 0;
        return;
    }
    uint32_t play = 0, write = 0;
    if (DSOUND_position(first, &play, &write) != DSOUND_OK) return;
    // Bytes to 16-bit samples, then to frames. Stereo byte 7060 is sample 3530, frame 1765,
    // rounded to 1760. Speaker buffers are mono, so there a sample is already a frame.
    uint32_t cursor = write / 2;
    if (!out.speakermode) cursor /= static_cast<uint32_t>(out.channels);
    cursor = down16(cursor) % out.bufferframes;

    // Distance around the loop: with 17632 frames, from 17600 to 32 is 64. A full turn between two
    // passes cannot be seen and counts as 0.
    const uint32_t advance = span(out.lastcursor, cursor);
    out.played += advance;
    out.stall = advance == 0 ? out.stall + 1 : 0;
    out.lastcursor = cursor;

    uint32_t target = down16(cursor + out.lead) % out.bufferframes;
    // The mix position is already ahead of the target: reach past it.
    while (span(out.mixpos, target) >= out.bufferframes - 16) {
        // A target 16 frames behind mixpos, as after the lead shrank while the cursor stood still,
        // looks like nearly a whole buffer to fill. One step of 16 brings the gap to 0; without
        // it, frames not yet played would be overwritten.
        out.lead += 16;
        target = down16(cursor + out.lead) % out.bufferframes;
    }
    // Runs after the target is fixed, so a changed lead takes effect in the next pass.
    if (!out.emulated) SOUND_adjustlead();

    const uint32_t from = out.mixpos;
    if (target >= from) {
        const uint32_t n = target - from;
        out.mixed += n;
        if (n) renderpart(from, n);
    } else {
        // Fills to the end and then from the start: from 17600 to 64 in 17632 frames is 32 frames
        // plus 64.
        const uint32_t n1 = out.bufferframes - from;
        out.mixed += n1;
        renderpart(from, n1);
        out.mixed += target;
        if (target) renderpart(0, target);
    }
    out.mixpos = target;
}

void SOUND_render(int16_t* const* outputs, int32_t n) {
    // Local copies, so the pointers can move on while the caller's array stays as it was.
    int16_t* o[4] = {outputs[0], outputs[1], outputs[2], outputs[3]};
    const uint32_t rate = static_cast<uint32_t>(SOUND_mixer.rate);
    const int32_t planes = SOUND_mixer.interleave ? 1 : SOUND_mixer.channels;
    const int32_t stride = SOUND_mixer.interleave ? 2 : 1;
    while (n > 0) {
        if (out.tickleft == 0) {
            ++out.tickcount;
            if (SOUND_lib.tick) SOUND_lib.tick();
            // The schedule is exact over 30,000 ticks: each gap brings the frames
            // accounted back to rate x ticks / 100, on a multiple of 16.
            const uint32_t next = down16(rate * out.tickcount / 100 - out.tickframes);
            // At 44100 Hz the gaps run 432, 448, 432, 448: what rounding drops from one gap is
            // made up in a later one, so ticks do not drift from the output.
            out.tickframes += next;
            out.tickleft = next;
            // Starting over keeps rate x tickcount within 32 bits; even a rate of 65535 gives
            // 1,966,050,000 at tick 30000.
            if (out.tickcount == 30000) out.tickcount = out.tickframes = 0;
            if (next == 0) continue;
        }
        const int32_t k = n < static_cast<int32_t>(out.tickleft) ? n : static_cast<int32_t>(out.tickleft);
        SOUND_mix(o, k);
        for (int32_t c = 0; c < planes; ++c) o[c] += k * stride;
        out.tickleft -= static_cast<uint32_t>(k);
        out.rendered += static_cast<uint32_t>(k);
        n -= k;
    }
    ++out.rendercalls;
}

// Widens the lead at once when the margin is used up, but narrows it slowly, 16 frames at a time,
// after a long stretch without trouble.
void SOUND_adjustlead() {
    // Taking the same amount off both totals keeps their difference, the only thing used here, and
    // keeps the counters from growing without end.
    if (out.mixed > 285212672u) {
        out.mixed -= 268435456u;
        out.played -= 268435456u;
    }
    int32_t d = static_cast<int32_t>(out.mixed - out.played);
    // The mix cannot be a whole buffer ahead in a loop of that length, so the surplus turn is
    // taken out of mixed.
    if (d >= static_cast<int32_t>(out.bufferframes)) {
        d -= static_cast<int32_t>(out.bufferframes);
        out.mixed -= out.bufferframes;
    }
    if (d >= 0) {
        ++out.passes;
        if (static_cast<uint32_t>(d) < out.mind) out.mind = static_cast<uint32_t>(d);
        // After 3000 good passes, the smallest margin is judged every tenth pass and then measured
        // anew. Above 16 frames the lead drops one step, for example 1328 to 1312.
        if (out.passes >= 3000 && out.passes % 10 == 0) {
            if (out.mind > 16) out.lead = down16(out.lead - 1);
            out.mind = out.bufferframes;
        }
    } else if (out.mixed != 0) {
        // Adds the shortfall and rounds up to 16: lead 880 with d = -441 gives 1328. The test for
        // mixed keeps the first pass, before anything is rendered, from counting as an underrun.
        uint32_t lead = down16(static_cast<uint32_t>(static_cast<int32_t>(out.lead) - d + 15));
        if (lead > out.maxlead) lead = out.maxlead;
        out.lead = lead;
        out.passes = 0;
    }
}

// Measures from the play cursor, not the write cursor the mixer follows, so it covers all sound
// still to be heard. Mix position 1760 and play frame 440 at 44100 Hz give 29 ms.
int32_t SOUND_playlatency() {
    if (!SOUND_lib.initialised) return 0;
    SOUND_lock();
    int32_t ms = 0;
    uint32_t play = 0, write = 0;
    if (out.open && DSOUND_position(buffers[0], &play, &write) == DSOUND_OK) {
        uint32_t cursor = play / 2;
        if (!out.speakermode) cursor /= static_cast<uint32_t>(out.channels);
        ms = static_cast<int32_t>(span(cursor % out.bufferframes, out.mixpos) * 1000u /
                                  static_cast<uint32_t>(out.rate));
    }
    SOUND_unlock();
    return ms;
}

// ---- Effect unit ------------------------------------------------------------

int32_t SOUND_eaxenvironment(int32_t type) {
    static const struct {
        int32_t type, environment;
    } map[] = {{2, 1},   {3, 11},  {5, 4},  {10, 2},  {13, 19}, {15, 15}, {17, 17}, {20, 16}, {23, 20},
               {25, 12}, {27, 14}, {30, 0}, {32, 5},  {33, 3},  {34, 18}, {35, 21}, {36, 8},  {37, 13},
               {38, 6},  {40, 7},  {50, 9}, {55, 10}, {60, 22}, {70, 24}, {73, 23}, {76, 25}};
    if (type == 0 || type == 1) return 1;
    for (const auto& m : map)
        if (m.type == type) return m.environment;
    // Types missing from the table fall into two groups: 110 gives 10, while 99 gives 9.
    if (type >= 100 && type <= 120) return 10;
    return 9;
}

int32_t SOUND_seteaxreverb(int32_t type, int32_t decay, int32_t damping) {
    savedeax = SavedEax{type, decay, damping};
    // Setting the listener's reverb needs the EAX property set, which no device
    // here has; the type is kept for a device that has.
    return out.eax ? SOUND_OK : SOUND_EFAILED;
}

int32_t SOUND_seteffectlevel(int32_t unit, int32_t level) {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    if (unit != 0) return SOUND_EBADHANDLE;
    SOUND_lock();
    SOUND_lib.effects[0].level = level < 0 ? 0 : (level > 127 ? 127 : level);
    // Handle -1 marks the further voices of a multi-channel layer, so the update is requested only
    // for voices that carry a handle.
    for (int32_t i = 0; i < SOUND_lib.voicecount; ++i)
        if (SOUND_lib.voices[i].state == 1 && SOUND_lib.voices[i].handle >= 0) SOUND_updatesend(i);
    SOUND_unlock();
    return SOUND_OK;
}

// May be called before the library is initialised: the values are then only stored, and openonce
// builds the reverb from them. SOUND_seteffectlevel takes the lock again inside this one, so the
// lock must allow nesting.
int32_t SOUND_seteffect(int32_t unit, int32_t level, int32_t type, intptr_t param1, intptr_t param2) {
    if (unit != 0) return SOUND_EBADHANDLE;
    SOUND_lock();
    SOUNDEFFECT& e = SOUND_lib.effects[0];
    // The parameters are stored before SOUND_setreverb runs, because type 1 reads its description
    // through param1 of this record.
    e.type = type;
    e.param1 = param1;
    e.param2 = param2;
    effecthook = 1;
    if (SOUND_lib.initialised) {
        SOUND_seteaxreverb(type, static_cast<int32_t>(param1), static_cast<int32_t>(param2));
        SOUND_setreverb(type);
    }
    if (type == 0) level = 0;
    e.level = level < 0 ? 0 : (level > 127 ? 127 : level);
    if (SOUND_lib.initialised) SOUND_seteffectlevel(0, e.level);
    SOUND_unlock();
    return SOUND_OK;
}

// ---- Hardware copies ------------------------------------------------------------

int32_t SOUND_hwupload(const SOUNDSECTION* s, const uint8_t*) {
    if (!out.open || !object || !SOUND_settings()->usehw3d || s->count <= 0) return 0;
    const bool looped = s->loopend > s->loopstart && s->loopstart >= 0;
    // The loop end is inclusive: loopstart 100 and loopend 299 make 200 frames, or 400 bytes. A
    // sample without a valid loop is sized by its whole count.
    const uint32_t frames = static_cast<uint32_t>(looped ? s->loopend - s->loopstart + 1 : s->count);
    const DSOUND_Desc d{DSOUND_STATIC | DSOUND_HARDWARE | DSOUND_CTRL3D | DSOUND_CTRLVOLUME |
                            DSOUND_CTRLFREQUENCY | DSOUND_GLOBALFOCUS,
                        frames * 2u, static_cast<uint32_t>(s->rate), 1, 16};
    DSOUND_Buffer* b = nullptr;
    if (DSOUND_createbuffer(object, &d, &b) != DSOUND_OK) return 0;
    // A buffer the device could not play in hardware is of no use: mix in software.
    DSOUND_releasebuffer(b);
    return 0;
}

// ---- The output of the library ------------------------------------------------

namespace {

// The thread starts last, when the buffers it fills exist; if it cannot start, the device is
// closed again.
int32_t deviceopen() {
    int32_t r = SOUND_opendevice();
    if (r < 0) return r;
    SOUND_lib.hwupload = SOUND_hwupload;
    r = SOUND_startthread();
    if (r < 0) SOUND_closedevice();
    return r;
}

void deviceclose() {
    if (effecthook) SOUND_setreverb(0);
    // The thread has to be gone before the close below, as its pass uses the buffers and the
    // mixer.
    SOUND_stopthread();
    SOUND_lib.hwupload = nullptr;
    SOUND_closedevice();
}

}  // namespace

// The extern declaration in output.h gives this constant external linkage; a const at namespace
// scope would otherwise be private to its source.
const SOUNDOUTPUT SOUND_deviceoutput = {SOUND_probedevice, deviceopen, deviceclose};
