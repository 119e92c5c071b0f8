// Bank slots and play requests: a request walks its patch's layers and starts
// the ones whose velocity and key ranges hold it, each on its own voices.
#include "sound/bankfmt.h"
#include "sound/mixer.h"
#include "sound/voiceint.h"

#include <cstring>

namespace {

// Keeps the table of registered bank images and turns play requests into running voices.
// Registration prepares an image in place and stores its address, not a copy, in a free slot.
// Playing looks the slot up, walks the patch's tag list once, gathers tags into a layer record and
// starts a matching layer when its closing tag arrives. Slots and voices live in the shared
// SOUND_lib, so the calls that change them hold the library lock. Freeing a slot first stops the
// voices that carry its number, because they hold pointers into the image.
enum { MAXLAYERS = 12 };

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

SOUNDBANK* bankslot(int32_t slot) {
    if (!SOUND_lib.banks || slot < 0 || slot >= SOUND_lib.bankcount) return nullptr;
    SOUNDBANK* b = &SOUND_lib.banks[slot];
    return b->header ? b : nullptr;
}

// The bound for every read through b.header. headerbytes stays 0 until SOUND_movebankheader copies
// the header elsewhere; from then on only that many bytes lie behind the pointer, not the whole
// image.
uint32_t headerspan(const SOUNDBANK& b) { return b.headerbytes ? b.headerbytes : b.size; }

void emptyslot(int32_t slot) {
    SOUNDVOICE* voices = SOUND_lib.voices;
    for (int32_t i = 0; i < SOUND_lib.voicecount; ++i) {
        if (voices[i].state == 0 || voices[i].bank != slot) continue;
        if (voices[i].handle >= 0) voiceplay::stopvoice(voices[i].handle);
    }
    SOUND_lib.banks[slot] = SOUNDBANK{};
}

int32_t freebanks(int32_t slot) { return SOUND_freebank(slot); }

struct Request {
    const SOUNDPLAY* play;
    int32_t slot;
    const SOUNDBANK* bank;
    int32_t patchrandom;
    bool hasrandom;
};

const uint8_t* table(const Request& r, const SOUNDLAYER& l, int tag, uint32_t bytes) {
    return SOUND_layertable(r.bank->header, headerspan(*r.bank), &l, tag, bytes);
}

// Starts one layer; answers its handle or an error.
int32_t startlayer(const Request& r, SOUNDLAYER& l, const uint8_t* section) {
    const SOUNDBANK& bank = *r.bank;
    const SOUNDPLAY& p = *r.play;
    SOUNDSECTION s;
    const uint8_t* cursor = section;
    SOUND_readsection(&cursor, bank.header + headerspan(bank), &s);
    l.w[11] = s.channels;
    const int32_t layerpan = clamp(l.w[12] + SOUND_randspread(l.w[13]), 0, 127);
    int32_t handle;
    const int32_t head = SOUND_allocvoices(s.channels, clamp(l.w[6], 0, 100), &handle);
    if (head < 0) return head;
    SOUNDVOICE& v = SOUND_lib.voices[head];
    // The linked voices, one fewer than the channels, carry the slot number too, so emptyslot can
    // match them.
    for (int32_t k = 0; k + 1 < s.channels; ++k)
        SOUND_lib.voices[v.linked[k]].bank = static_cast<int8_t>(r.slot);
    v.bank = static_cast<int8_t>(r.slot);

    // At least one segment and at most 255, so the count fits envsegments and the table check
    // covers 8 bytes for each segment.
    int32_t segments = clamp(l.w[9], 1, 255);
    const uint8_t* envelope = table(r, l, 25, static_cast<uint32_t>(segments) * 8);
    // The default envelope holds a single segment, so the count has to drop to 1 with it or the
    // voice would step past its 8 bytes.
    if (!envelope) {
        envelope = SOUND_defaultenvelope;
        segments = 1;
    }
    v.envelope = reinterpret_cast<const int32_t*>(envelope);
    v.envsegments = static_cast<uint8_t>(segments);
    v.volumecurve = table(r, l, 18, 128);
    v.bendcurve = reinterpret_cast<const int8_t*>(table(r, l, 23, 128));
    v.tremolen = static_cast<uint8_t>(clamp(l.w[30], 0, 255));
    // A zero length leaves the pointer null, which also keeps the random start position below from
    // dividing by zero.
    v.tremolo = v.tremolen ? reinterpret_cast<const int8_t*>(table(r, l, 29, v.tremolen)) : nullptr;
    v.vibratolen = static_cast<uint8_t>(clamp(l.w[33], 0, 255));
    v.vibrato = v.vibratolen ? table(r, l, 32, v.vibratolen) : nullptr;

    // One note is 100 pitch units: note 64 against a w[7] of 60 gives 400 before the layer's own
    // offset and random spread.
    int32_t pitch = (p.note - l.w[7]) * 100 + l.w[16] + SOUND_randspread(l.w[17]);
    if (r.hasrandom) pitch += r.patchrandom;
    v.basepitch = static_cast<int16_t>(pitch);
    v.volume = v.ramptarget = (p.volume > 127 ? 127 : p.volume) << 16;
    // Velocity scales the layer gain: 127 at velocity 64 gives 127 * 64 / 127 = 64. A gain that
    // the spread pushes below zero ends as 0.
    v.layergain = static_cast<uint8_t>(
        clamp(clamp(l.w[14] + SOUND_randspread(l.w[15]), -128, 127) * p.velocity / 127, 0, 127));
    v.layerpan = static_cast<uint8_t>(layerpan);
    v.panwidth = static_cast<uint8_t>(l.w[37]);
    v.requestpan = p.pan;
    v.bend = p.bend;
    v.bendrange = static_cast<uint16_t>(clamp(l.w[10], 0, 127) * 100);
    v.vibratodepth = static_cast<int16_t>(l.w[34]);
    v.pitchmul = p.pitch;
    v.stretch = p.stretch;
    v.envlevel = l.w[28] * 65536;
    v.envindex = 0;
    voiceplay::firstsegment(v);
    if (v.tremolo && l.w[31]) v.tremopos = static_cast<uint8_t>(SOUND_random() % v.tremolen);
    if (v.vibrato && l.w[35]) v.vibratopos = static_cast<uint8_t>(SOUND_random() % v.vibratolen);
    v.layersend = static_cast<uint8_t>(clamp(l.w[19], 0, 127));
    v.requestsend = p.send;
    // 16129 is 127 * 127, so three factors of 127 give 127 again, and halving one of them roughly
    // halves the send.
    const int32_t send = p.send * v.layersend * SOUND_lib.effects[0].level / 16129;

    uint16_t azimuth = voiceplay::direction(voiceplay::pan(v));
    int16_t elevation = 0;
    if (p.explicitdirection == 1) {
        azimuth = p.azimuth;
        elevation = static_cast<int16_t>(clamp(p.elevation, -16384, 16383));
    }
    voiceplay::computepitch(v);
    voiceplay::computevolume(v);
    const int32_t code = SOUND_startsample(&bank, section, head, v.outvolume, v.pitch, p.stretch, p.lowpass,
                                           p.highpass, send, azimuth, elevation);
    // The voices were already allocated above, so a failed start has to give them back through the
    // handle before the error goes up.
    if (code < 0) {
        voiceplay::stopvoice(handle);
        return code;
    }
    return handle;
}

int32_t play(const SOUNDPLAY* p) {
    SOUNDBANK* bank = bankslot(p->bank);
    if (!bank) return SOUND_EBADHANDLE;
    const uint32_t span = headerspan(*bank);
    const uint8_t* cursor = SOUND_bankpatch(bank->header, span, p->sample);
    if (!cursor) return SOUND_EBADHANDLE;
    const uint8_t* end = bank->header + span;
    Request r{p, p->bank, bank, 0, false};
    const uint8_t group = voiceplay::nextgroup();
    int32_t started[MAXLAYERS];
    int32_t count = 0;
    SOUNDLAYER layer;
    SOUND_layerdefaults(&layer);
    const uint8_t* section = nullptr;
    for (;;) {
        // Reset on each turn because SOUND_nexttag leaves it alone for values longer than 4 bytes.
        // A table stored inline in its tag therefore gets offset 0 and is found at its own
        // address.
        int32_t value = 0;
        const uint8_t* where = nullptr;
        uint32_t length = 0;
        const int32_t tag = SOUND_nexttag(&cursor, end, &value, &where, &length);
        if (tag == SOUND_TAGSECTION) {
            // Only the position is kept. The loop goes on through the section's own tags, and the
            // tag that closes the section also closes the layer, which is when startlayer reads
            // the section from here.
            section = cursor;
            continue;
        }
        if (tag >= 0 && tag < SOUND_LAYERWORDS) {
            layer.w[tag] = value;
            layer.where[tag] = where;
            // Drawn once here and kept in the request rather than in the layer, so the layers
            // started after this tag share one random pitch shift and stay in tune with each
            // other.
            if (tag == 36) {
                r.patchrandom = SOUND_randspread(value);
                r.hasrandom = true;
            }
            continue;
        }
        if (tag != SOUND_TAGLAYEREND && tag != SOUND_TAGEND) continue;
        const bool matches = p->velocity >= layer.w[1] && p->velocity <= layer.w[2] &&
                             p->note >= layer.w[3] && p->note <= layer.w[4];
        if (section && matches && count < MAXLAYERS) {
            const int32_t handle = startlayer(r, layer, section);
            // A request starts whole or not at all: one failing layer stops those already started,
            // and its error becomes the result.
            if (handle < 0) {
                for (int32_t k = 0; k < count; ++k) voiceplay::stopvoice(started[k]);
                return handle;
            }
            started[count++] = handle;
        }
        // Without this reset, ranges and tables of one layer would leak into the next.
        SOUND_layerdefaults(&layer);
        section = nullptr;
        if (tag == SOUND_TAGEND) break;
    }
    if (count == 0) return SOUND_ENOFREE;
    if (count == 1) {
        // The low six bits of a handle index the voice array. A layer that plays alone belongs to
        // no group and gets 0.
        SOUND_lib.voices[started[0] & 63].group = 0;
        return started[0];
    }
    for (int32_t k = 0; k < count; ++k) {
        SOUNDVOICE& v = SOUND_lib.voices[started[k] & 63];
        v.group = group;
        // The last voice started leads the group, and its handle is the one the caller receives.
        v.leader = k + 1 == count;
    }
    return started[count - 1];
}

}  // namespace

// The image is modified and then used where it lies, so it must stay writable here and remain in
// place until the slot is freed. An image without patches still takes a slot and sets *slot; only
// the result differs.
int32_t SOUND_registerbank(int32_t* slot, void* image, uint32_t size) {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    if (!image || !slot) return SOUND_EBADHANDLE;
    SOUND_lock();
    int32_t free = -1;
    for (int32_t i = 0; i < SOUND_lib.bankcount && free < 0; ++i)
        if (!SOUND_lib.banks[i].header) free = i;
    if (free < 0) {
        SOUND_unlock();
        return SOUND_ENOFREE;
    }
    uint8_t* bytes = static_cast<uint8_t*>(image);
    SOUND_lib.freebanks = freebanks;
    // Mono sections marked for it get a hardware copy when the device has them.
    const SOUND_HwCopy hwcopy = SOUND_settings()->usehw3d ? SOUND_lib.hwupload : nullptr;
    const int32_t patches = SOUND_preparebank(bytes, size, hwcopy);
    SOUND_lib.banks[free] = SOUNDBANK{bytes, bytes, size, 0};
    *slot = free;
    SOUND_unlock();
    return patches > 0 ? SOUND_MAXBANKRESULT : SOUND_EMPTYBANK;
}

int32_t SOUND_freebank(int32_t slot) {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    SOUND_lock();
    int32_t result = SOUND_OK;
    if (slot == -1) {
        for (int32_t i = 0; i < SOUND_lib.bankcount; ++i)
            if (SOUND_lib.banks[i].header) emptyslot(i);
    } else if (bankslot(slot)) {
        emptyslot(slot);
    } else {
        result = SOUND_EBADHANDLE;
    }
    SOUND_unlock();
    return result;
}

int32_t SOUND_bankheadersize(int32_t slot) {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    const SOUNDBANK* b = bankslot(slot);
    if (!b) return SOUND_EBADHANDLE;
    return static_cast<int32_t>(SOUND_bankheaderbytes(b->header, headerspan(*b)));
}

// Repoints the slot to a copy of the header, so dest must live as long as the slot does. Sample
// data is still found through the image. The copy may overlap the old header, hence memmove.
int32_t SOUND_movebankheader(void* dest, int32_t slot) {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    SOUND_lock();
    SOUNDBANK* b = bankslot(slot);
    if (!b || !dest) {
        SOUND_unlock();
        return SOUND_EBADHANDLE;
    }
    const uint32_t n = SOUND_bankheaderbytes(b->header, headerspan(*b));
    std::memmove(dest, b->header, n);
    b->header = static_cast<const uint8_t*>(dest);
    b->headerbytes = n;
    SOUND_unlock();
    return SOUND_OK;
}

int32_t SOUND_initplay(SOUNDPLAY* p) {
    *p = SOUNDPLAY{};
    // Bank and sample start out of range, so a request played before both are set answers
    // SOUND_EBADHANDLE.
    p->sample = -1;
    p->bank = -1;
    p->note = 60;
    p->velocity = 127;
    p->pan = 64;
    p->volume = 127;
    p->bend = 64;
    p->send = 127;
    p->pitch = 4096;
    p->stretch = 4096;
    p->factor3 = 4096;
    p->lowpass = 65535;
    return SOUND_OK;
}

int32_t SOUND_play(const SOUNDPLAY* p) {
    if (!SOUND_lib.initialised) return SOUND_ENOTINIT;
    SOUND_lock();
    const int32_t r = play(p);
    SOUND_unlock();
    return r;
}

// Writes the slot and sample into the caller's request, where they remain after the call.
int32_t SOUND_playsample(int32_t slot, int32_t sample, SOUNDPLAY* p) {
    p->bank = static_cast<int8_t>(slot);
    p->sample = sample;
    return SOUND_play(p);
}
