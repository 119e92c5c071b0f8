// Configuration, start and stop of the sound library, its lock and hook lists.
#include "sound/mixer.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "sound/voice.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/thread.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

// Holds the library's global state and takes it from hardware probe to running output and back.
// The probe fills config, the copy callers see; SOUND_setconfig trims a request to those limits
// and stores it in saved, which SOUND_init, the mixer and the pan table read. SOUND_init builds
// the tables, then the lock, then opens the output; SOUND_shutdown stops the voices and undoes
// this. Services run from a copied list outside the lock, tick hooks straight from theirs.
SOUNDLIB SOUND_lib;

namespace {

SOUNDCONFIG config;
SOUNDSETTINGS saved;
bool probed;
int32_t probecode;
bool exitregistered;

// The library lock (a pool lock, re-entrant on one thread) lives from SOUND_init
// to SOUND_shutdown; the holder counts its own depth.
LOCK_Record* liblock;
// Atomic because SOUND_locknesting reads it without the lock. nesting can stay plain: a thread
// looks at it only after finding its own id here.
std::atomic<std::thread::id> holder;
int32_t nesting;

int32_t mixonlyprobe(uint8_t* hw3d, uint8_t* eax, uint8_t* vm) {
    *hw3d = 0;
    *eax = 0;
    *vm = 0;
    return SOUND_OK;
}

int32_t mixonlyopen() {
    const SOUNDSETTINGS& s = saved;
    return SOUND_mixerinit(s.rate, s.voices, s.channels, s.speakermode == 0 && s.channels == 2,
                           SOUND_voiceend);
}

void mixonlyclose() { SOUND_mixerclose(); }

const SOUNDOUTPUT* output = &SOUND_deviceoutput;

// Row n - 1 serves n channels, with 65536 as a full turn, so 16384 is a quarter. The angles must
// rise along a row, as buildpangains searches neighbouring pairs.
constexpr uint16_t speakerangles[4][4] = {
    {0}, {16384, 49152}, {10922, 32768, 54613}, {8192, 24576, 40960, 57344}};
constexpr uint16_t speakerpositions[4][4] = {
    {0}, {8192, 57344}, {10922, 32768, 54613}, {5461, 27306, 38229, 60074}};

void setdefaults() {
    config.minrate = 11025;
    config.maxrate = 44100;
    config.minchannels = 1;
    config.maxchannels = config.hw3dbuffers ? 4 : 2;
    config.maxvoices = 64;
    SOUNDSETTINGS& s = config.set;
    s.rate = 22050;
    s.period = 10;
    s.channels = 2;
    s.voices = 24;
    s.allowsse = 1;
    s.useeax = config.eaxcaps;
    s.usehw3d = config.hw3dbuffers != 0;
    s.speakermode = 0;
    s.quality = 0;
    std::memcpy(s.speakerangles, speakerangles, sizeof speakerangles);
    std::memcpy(s.speakerpositions, speakerpositions, sizeof speakerpositions);
}

int32_t probe() {
    if (probed) return SOUND_OK;
    // Set before the call, so a probe that fails isn't tried again. Later calls return SOUND_OK
    // and only probecode keeps the failure.
    probed = true;
    config.set.banks = 16;
    uint8_t hw3d = 0, eax = 0, vm = 0;
    probecode = output->probe(&hw3d, &eax, &vm);
    if (probecode < 0) {
        saved = config.set;
        return probecode;
    }
    config.hw3dbuffers = hw3d;
    config.eaxcaps = eax;
    config.voicemanager = vm;
    setdefaults();
    saved = config.set;
    return SOUND_OK;
}

template <typename T>
T clampto(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Bends a linear share of 0 to 127 upwards while keeping both ends: 0 gives 0, 127 gives 127, and
// 63 gives 126 - 31 = 95. A sound midway between two speakers thus gets 95 on each instead of 63.
int g(int x) { return 2 * x - x * x / 127; }

// Fills one row of channel gains for each 1/256 of a turn, with a gain for at most two
// neighbouring speakers. With the default stereo angles, row 64 (angle 16384) is 127 and 0, and
// row 128 (32768) is 95 and 95.
void buildpangains() {
    const int n = saved.channels;
    for (int r = 0; r < 256; ++r) {
        uint8_t* row = SOUND_lib.pangains[r];
        std::memset(row, 0, 4);
        if (n <= 1) {
            row[0] = 127;
            continue;
        }
        const uint16_t* s = saved.speakerangles[n - 1];
        const int a = r * 256;
        bool placed = false;
        for (int k = 0; k + 1 < n && !placed; ++k) {
            if (s[k] <= a && a <= s[k + 1]) {
                const int span = s[k + 1] - s[k];
                row[k] = static_cast<uint8_t>(g(127 * (s[k + 1] - a) / span));
                row[k + 1] = static_cast<uint8_t>(g(127 * (a - s[k]) / span));
                placed = true;
            }
        }
        if (placed) continue;
        int p, q;
        // The angle lies in the gap from the last speaker through zero to the first. p is the
        // distance past the last, q the distance left to the first, and 65536 goes to the one that
        // crosses zero. Default stereo at 57344: p = 8192, q = 24576, shares 31 and 95, gains 55
        // and 119.
        if (a <= s[0]) {
            p = a - s[n - 1] + 65536;
            q = s[0] - a;
        } else {
            p = a - s[n - 1];
            q = s[0] - a + 65536;
        }
        row[0] = static_cast<uint8_t>(g(127 * p / (p + q)));
        row[n - 1] = static_cast<uint8_t>(g(127 * q / (p + q)));
    }
}

void setsourceangles() {
    constexpr uint16_t rows[4][4] = {{0}, {57344, 8192}, {54613, 10922, 32768}, {57344, 8192, 40960, 24576}};
    std::memcpy(SOUND_lib.sourceangles, rows, sizeof rows);
    if (saved.channels == 2) {
        SOUND_lib.sourceangles[1][0] = 49152;
        SOUND_lib.sourceangles[1][1] = 16384;
    }
}

// Duplicates are accepted: a routine added twice runs twice, and takes two removals to be gone.
int32_t addto(SOUND_Routine* list, int32_t* count, SOUND_Routine routine) {
    if (*count >= SOUND_MAXHOOKS) return SOUND_ENOFREE;
    list[(*count)++] = routine;
    return SOUND_OK;
}

int32_t removefrom(SOUND_Routine* list, int32_t* count, SOUND_Routine routine) {
    for (int32_t i = 0; i < *count; ++i) {
        if (list[i] != routine) continue;
        for (int32_t j = i + 1; j < *count; ++j) list[j - 1] = list[j];
        list[--*count] = nullptr;
        return SOUND_OK;
    }
    return SOUND_EBADHANDLE;
}

void freetables() {
    if (SOUND_lib.voices) SOUND_areafreealigned(SOUND_lib.voices);
    if (SOUND_lib.channels) SOUND_areafreealigned(SOUND_lib.channels);
    if (SOUND_lib.banks) SOUND_areafreealigned(SOUND_lib.banks);
    SOUND_lib.voices = nullptr;
    SOUND_lib.channels = nullptr;
    SOUND_lib.banks = nullptr;
    SOUND_lib.voicecount = 0;
    SOUND_lib.bankcount = 0;
}

void shutdownatexit() { SOUND_shutdown(); }

}  // namespace

void SOUND_forgetprobe() {
    probed = false;
    probecode = 0;
    config = SOUNDCONFIG{};
    saved = SOUNDSETTINGS{};
}

const SOUNDOUTPUT SOUND_mixonlyoutput = {mixonlyprobe, mixonlyopen, mixonlyclose};

// Capabilities found by an earlier probe stay until SOUND_forgetprobe. SOUND_shutdown closes
// through this pointer as well, so it has to stay the same from SOUND_init on.
void SOUND_setoutput(const SOUNDOUTPUT* o) { output = o ? o : &SOUND_deviceoutput; }

void SOUND_dropspeakermode() {
    saved.speakermode = 0;
    saved.channels = 2;
    config.maxchannels = 2;
    config.set = saved;
}

const SOUNDSETTINGS* SOUND_settings() { return &saved; }

// Only a call that triggers the probe reports its failure; later ones return SOUND_OK.
// SOUND_getcaps returns the stored code each time.
int32_t SOUND_getconfig(SOUNDCONFIG* out) {
    const bool first = !probed;
    const int32_t code = probe();
    if (out) *out = config;
    return first ? code : SOUND_OK;
}

int32_t SOUND_setconfig(const SOUNDCONFIG* in) {
    probe();
    config.busytest = in->busytest;
    config.callback2 = in->callback2;
    if (SOUND_lib.initialised) {
        config.set = saved;
        return SOUND_OK;
    }
    SOUNDSETTINGS s = in->set;
    // Speaker mode first: without it (or without enough hardware buffers) the
    // output is never wider than stereo.
    if (config.hw3dbuffers == 0) s.usehw3d = 0;
    if (config.eaxcaps == 0) s.useeax = 0;
    if (config.hw3dbuffers < 5) s.speakermode = 0;
    s.channels = clampto<uint8_t>(s.channels, config.minchannels, config.maxchannels);
    // Must follow both the speaker mode test and the clamp. With four hardware buffers, a request
    // for speaker mode on four channels loses the mode, passes the clamp at 4 and ends here as 2.
    if (!s.speakermode && s.channels >= 3) s.channels = 2;
    s.rate = clampto<uint16_t>(s.rate, config.minrate, config.maxrate);
    if (s.voices > config.maxvoices) s.voices = config.maxvoices;
    if (s.period > 200) s.period = 200;
    if (s.period == 0) s.period = 1;
    config.set = s;
    saved = s;
    return SOUND_OK;
}

int32_t SOUND_getcaps() {
    const int32_t code = probe();
    if (probecode < 0) return probecode;
    (void)code;
    return 0x3E0C | (config.hw3dbuffers ? static_cast<int32_t>(SOUND_CAPHW3D) : 0);
}

int32_t SOUND_init(void* area, int32_t size) {
    if (SOUND_lib.initialised) return SOUND_OK;
    const int32_t arearesult = SOUND_areainit(area, size);
    if (arearesult < 0) return arearesult;
    // No voices means no settings were stored yet. probecode is tested on its own because
    // SOUND_getconfig returns SOUND_OK if an earlier call made the failing probe.
    if (saved.voices == 0) {
        SOUNDCONFIG c;
        const int32_t code = SOUND_getconfig(&c);
        if (code < 0) return code;
        if (probecode < 0) return probecode;
        SOUND_setconfig(&c);
    }
    SOUND_lib.voicecount = saved.voices;
    SOUND_lib.bankcount = saved.banks;
    SOUND_lib.voices = static_cast<SOUNDVOICE*>(
        SOUND_areaallocaligned(static_cast<int32_t>(sizeof(SOUNDVOICE)) * SOUND_lib.voicecount));
    SOUND_lib.banks = static_cast<SOUNDBANK*>(
        SOUND_areaallocaligned(static_cast<int32_t>(sizeof(SOUNDBANK)) * SOUND_lib.bankcount));
    SOUND_lib.channels = static_cast<SOUNDCHANNEL*>(
        SOUND_areaallocaligned(static_cast<int32_t>(sizeof(SOUNDCHANNEL)) * SOUND_lib.voicecount));
    if (!SOUND_lib.voices || !SOUND_lib.banks || !SOUND_lib.channels) {
        freetables();
        return SOUND_ENOFREE;
    }
    for (int32_t i = 0; i < SOUND_lib.voicecount; ++i) {
        SOUNDCHANNEL& c = SOUND_lib.channels[i];
        c.linked[0] = c.linked[1] = c.linked[2] = 255;
        c.head = 255;
    }
    SOUND_resetvoices();
    liblock = LOCK_create();
    if (!liblock) {
        freetables();
        return SOUND_ENOFREE;
    }
    SOUND_lib.ticks = 0;
    SOUND_lib.mastervolume = 127;
    if (!exitregistered) {
        exitregistered = true;
        std::atexit(shutdownatexit);
    }
    // Tables and lock exist by now, so the output can use both as soon as it opens. close is
    // called even if open fails, so it has to accept a half-opened output.
    const int32_t code = output->open();
    if (code < 0) {
        output->close();
        freetables();
        LOCK_destroy(liblock);
        liblock = nullptr;
        return code;
    }
    // After the opening: a speaker buffer that could not be made leaves stereo.
    setsourceangles();
    buildpangains();
    SOUND_lib.initialised = 1;
    return SOUND_OK;
}

int32_t SOUND_shutdown() {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    SOUND_lock();
    SOUND_lib.effects[0].type = 0;
    SOUND_setreverb(0);
    if (SOUND_lib.endambience) SOUND_lib.endambience();
    if (SOUND_lib.closestreams) SOUND_lib.closestreams();
    for (int32_t i = 0; i < SOUND_lib.voicecount; ++i) {
        const SOUNDVOICE& v = SOUND_lib.voices[i];
        if (v.state == 0) continue;
        if (SOUND_lib.stopsound && v.handle >= 0)
            SOUND_lib.stopsound(v.handle);
        else
            SOUND_stopmixvoice(i);
    }
    if (SOUND_lib.freebanks) SOUND_lib.freebanks(-1);
    // Released before closing, so that a thread still waiting for the lock can finish while the
    // output closes. The tables go only after the output, which may read them until then.
    SOUND_unlock();
    output->close();
    freetables();
    SOUND_lib.initialised = 0;
    LOCK_destroy(liblock);
    liblock = nullptr;
    return SOUND_areapeak();
}

int32_t SOUND_shutdownafterloss() { return SOUND_shutdown(); }

namespace {

bool serviceinstalled;

void nothing() {}

int32_t servicetask(int32_t, int32_t) { return SOUND_runservices(); }

int32_t install(void (*add)(SYNCTASK_Function, int32_t, int32_t)) {
    probe();
    config.busytest = SYS_islockedbydriver;
    config.callback2 = nothing;
    // Both installers share this flag: the first one called decides which list runs the services,
    // and later calls only renew the two callbacks.
    if (!serviceinstalled) {
        serviceinstalled = true;
        add(servicetask, 1, 0);
    }
    return SOUND_OK;
}

alignas(16) uint8_t ownarea[204800];

}  // namespace

int32_t SOUND_installservice() { return install(SYNCTASK_add); }
int32_t SOUND_installlowtimer() { return install(SYS_synctaskadd); }

const SOUNDCONFIG* SOUND_currentconfig() { return &config; }

// Builds settings from capability bits, or takes stereo at 22050 for -1. While the library runs no
// new settings take hold: SOUND_setconfig keeps the old ones and SOUND_init returns at once, so
// shut down first.
int32_t SOUND_reinit(int32_t bits) {
    SOUNDCONFIG c;
    SOUND_getconfig(&c);
    if (bits == -1) {
        c.set.channels = 2;
        c.set.rate = 22050;
        c.set.usehw3d = 0;
    } else {
        const uint32_t b = static_cast<uint32_t>(bits);
        if (b & SOUND_CAPMONO)
            c.set.channels = 1;
        else if (b & SOUND_CAPSTEREO)
            c.set.channels = 2;
        static const struct {
            uint32_t bit;
            uint16_t rate;
        } rates[] = {{SOUND_CAP44K, 44100},
                     {SOUND_CAP32K, 32000},
                     {SOUND_CAP22K, 22050},
                     {SOUND_CAP16K, 16000},
                     {SOUND_CAP11K, 11025}};
        // Highest rate first, so bits for both 44100 and 22050 give 44100. With no rate bit the
        // current rate stays.
        for (const auto& r : rates) {
            if (b & r.bit) {
                c.set.rate = r.rate;
                break;
            }
        }
        c.set.usehw3d = (b & SOUND_CAPHW3D) ? 1 : 0;
    }
    SOUND_setconfig(&c);
    SOUND_installlowtimer();
    return SOUND_init(ownarea, sizeof ownarea);
}

// Copies the list under the lock but calls outside it, so a service may add or remove services,
// itself included. A change made meanwhile counts from the next run, so a routine just removed may
// still be called once.
int32_t SOUND_runservices() {
    SOUND_Routine copy[SOUND_MAXHOOKS];
    SOUND_lock();
    const int32_t n = SOUND_lib.servicecount;
    std::memcpy(copy, SOUND_lib.services, sizeof copy);
    SOUND_unlock();
    for (int32_t i = 0; i < n; ++i) copy[i]();
    return SOUND_OK;
}

// The fields are written after entering and, in SOUND_unlock, before leaving, so only the holder
// changes them. Until SOUND_init makes the lock, calls just count.
void SOUND_lock() {
    if (liblock) LOCK_enter(liblock);
    holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++nesting;
}

void SOUND_unlock() {
    if (--nesting == 0) holder.store(std::thread::id(), std::memory_order_relaxed);
    if (liblock) LOCK_leave(liblock);
}

int32_t SOUND_locknesting() {
    return holder.load(std::memory_order_relaxed) == std::this_thread::get_id() ? nesting : 0;
}

namespace {
int32_t locked(int32_t (*change)(SOUND_Routine*, int32_t*, SOUND_Routine), SOUND_Routine* list,
               int32_t* count, SOUND_Routine r) {
    SOUND_lock();
    const int32_t code = change(list, count, r);
    SOUND_unlock();
    return code;
}
}  // namespace

int32_t SOUND_addservice(SOUND_Routine r) {
    return locked(addto, SOUND_lib.services, &SOUND_lib.servicecount, r);
}
int32_t SOUND_removeservice(SOUND_Routine r) {
    return locked(removefrom, SOUND_lib.services, &SOUND_lib.servicecount, r);
}
int32_t SOUND_addtickhook(SOUND_Routine r) {
    return locked(addto, SOUND_lib.tickhooks, &SOUND_lib.tickhookcount, r);
}
int32_t SOUND_removetickhook(SOUND_Routine r) {
    return locked(removefrom, SOUND_lib.tickhooks, &SOUND_lib.tickhookcount, r);
}

// Takes no lock of its own and walks the live list, so a hook added by another hook already runs
// in the same tick.
void SOUND_tickdefault() {
    ++SOUND_lib.ticks;
    for (int32_t i = 0; i < SOUND_lib.tickhookcount; ++i) SOUND_lib.tickhooks[i]();
}
