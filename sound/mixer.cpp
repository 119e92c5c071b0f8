// Mixer voices, slices and the 16-bit output.
#include "sound/mixer.h"

#include "sound/bankfmt.h"
#include "sound/mixint.h"
#include "sound/sound.h"

#include <cmath>
#include <cstring>

// Pulls float samples through a chain of units per voice, adds them with gains into one buffer per
// output channel, runs the reverb on the slice and converts to 16 bits. SOUND_startsample turns a
// bank section into one mixer slot per channel and sets its step, filters and send. The control
// calls change the voices that mixslice walks, and stopping a voice shares its scratch buffers; no
// lock is taken here, so callers must keep them apart from SOUND_mix.
SOUNDMIXER SOUND_mixer;

namespace {

const SOUNDQUEUEOPS* queueops;

// Zero lets the mixing loops skip the channel: 1/127 (0.0079) at full volume is kept, at half
// volume (0.0039) it is dropped.
float cut(float g) { return g < 0.005f ? 0.0f : g; }

SOUNDMIXVOICE* voice(int32_t slot) {
    if (!SOUND_mixer.voices || slot < 0 || slot >= SOUND_mixer.voicecount) return nullptr;
    return &SOUND_mixer.voices[slot];
}

// Keeps the chain sorted by rising order, whatever sequence units are created in. pull() starts at
// the head, so the unit with the lowest order delivers the final samples.
void insert(SOUNDMIXVOICE* v, SOUNDUNIT* u) {
    SOUNDUNIT** at = &v->chain;
    while (*at && (*at)->order < u->order) at = &(*at)->next;
    u->next = *at;
    *at = u;
}

void unlink(SOUNDMIXVOICE* v, SOUNDUNIT* u) {
    for (SOUNDUNIT** at = &v->chain; *at; at = &(*at)->next) {
        if (*at == u) {
            *at = u->next;
            SOUND_freeunit(u);
            return;
        }
    }
}

void freechain(SOUNDMIXVOICE* v) {
    SOUNDUNIT* u = v->chain;
    while (u) {
        SOUNDUNIT* next = u->next;
        SOUND_freeunit(u);
        u = next;
    }
    v->chain = v->source = v->resampler = v->lowpass = v->highpass = v->stretch = nullptr;
}

// Zero means nothing to mix while the voice stays active, as for a voice without a source; a
// negative result makes mixslice end the voice.
int32_t pull(SOUNDMIXVOICE* v, int32_t n, float* out) {
    if (!v->chain || !v->source) return 0;
    return v->chain->process(v->chain, n, out, SOUND_mixer.scratchb);
}

// Mixes m pulled frames with gains running from the current to the new values.
void mixramp(SOUNDMIXVOICE* v, const float* a, int32_t m) {
    for (int32_t c = 0; c < SOUND_mixer.channels; ++c) {
        // The gain at frame i is from + (i + 1) * d / m, so the last frame reaches the new value
        // and the steady part goes on without a jump. From 0.2 to 0.8 over three frames gives 0.4,
        // 0.6 and 0.8.
        const float from = v->gain[c], d = v->newgain[c] - v->gain[c];
        if (from == 0.0f && d == 0.0f) continue;
        float* mix = SOUND_mixer.mix[c];
        for (int32_t i = 0; i < m; ++i)
            mix[i] += a[i] * (from + static_cast<float>(i + 1) * d / static_cast<float>(m));
    }
    const float sendfrom = v->sendlevel * v->volume, sendto = v->sendlevel * v->newvolume;
    if (sendfrom != 0.0f || sendto != 0.0f) SOUND_reverbsendramp(a, m, sendfrom, sendto);
}

// Stops first, so the callback finds the slot inactive and can start it again.
void endvoice(int32_t slot) {
    SOUND_stopmixvoice(slot);
    if (SOUND_mixer.voiceend) SOUND_mixer.voiceend(slot);
}

void mixslice(int16_t* const* outputs, int32_t offset, int32_t n) {
    float* a = SOUND_mixer.scratcha;
    for (int32_t slot = 0; slot < SOUND_mixer.voicecount; ++slot) {
        SOUNDMIXVOICE* v = &SOUND_mixer.voices[slot];
        if (!v->active) continue;
        int32_t m = 0;
        // Changed gains are ramped over the first m frames, or over the whole slice if it is
        // shorter. The new values count as reached even when the pull gave no samples.
        if (v->changed) {
            m = n < SOUND_RAMPFRAMES ? n : SOUND_RAMPFRAMES;
            const int32_t got = pull(v, m, a);
            if (got < 0) {
                endvoice(slot);
                continue;
            }
            if (got > 0) mixramp(v, a, m);
            std::memcpy(v->gain, v->newgain, sizeof v->gain);
            v->volume = v->newvolume;
            v->sendgain = v->sendlevel * v->volume;
            v->changed = 0;
        }
        if (n - m <= 0) continue;
        // The second pull fills a from its start again, so the rest is read from a[0] but mixed
        // into the buffers at offset m. A positive result is taken as a full block; its size isn't
        // used.
        const int32_t got = pull(v, n - m, a);
        if (got < 0) {
            endvoice(slot);
            continue;
        }
        if (got == 0) continue;
        for (int32_t c = 0; c < SOUND_mixer.channels; ++c)
            if (v->gain[c] != 0.0f) SOUND_kernels.accumulate(SOUND_mixer.mix[c] + m, a, n - m, v->gain[c]);
        if (v->sendgain != 0.0f) SOUND_reverbsend(a, m, n - m, v->sendgain);
    }
    SOUND_reverbprocess(n);
    if (SOUND_mixer.interleave) {
        // Each frame holds output channel 1 (left) first, then channel 0.
        int16_t* out = outputs[0] + 2 * offset;
        SOUND_floatto16n(SOUND_mixer.mix[1], out, n, 2);
        SOUND_floatto16n(SOUND_mixer.mix[0], out + 1, n, 2);
    } else {
        for (int32_t c = 0; c < SOUND_mixer.channels; ++c)
            SOUND_floatto16n(SOUND_mixer.mix[c], outputs[c] + offset, n, 1);
    }
    // Voices add to these buffers, so they must be zero before the next slice; a stop between
    // slices may then write into them.
    for (int32_t c = 0; c < SOUND_mixer.channels; ++c)
        std::memset(SOUND_mixer.mix[c], 0, sizeof(float) * SOUND_MIXSLICE);
}

}  // namespace

void SOUND_setqueueops(const SOUNDQUEUEOPS* ops) { queueops = ops; }
const SOUNDQUEUEOPS* SOUND_queueops() { return queueops; }

int32_t SOUND_mixerinit(int32_t rate, int32_t voices, int32_t channels, int interleave,
                        void (*voiceend)(int32_t slot)) {
    SOUND_mixerclose();
    if (voices <= 0 || channels < 1 || channels > 4 || rate <= 0) return SOUND_EBADHANDLE;
    SOUNDMIXER& m = SOUND_mixer;
    m.rate = rate;
    m.voicecount = voices;
    m.channels = channels;
    m.interleave = interleave && channels == 2;
    m.voiceend = voiceend;
    m.cubic = SOUND_settings()->quality >= 50;
    m.voices = static_cast<SOUNDMIXVOICE*>(
        SOUND_areaallocaligned(static_cast<int32_t>(sizeof(SOUNDMIXVOICE)) * voices));
    m.scratcha = static_cast<float*>(SOUND_areaallocaligned(SOUND_SCRATCHFLOATS * 4));
    m.scratchb = static_cast<float*>(SOUND_areaallocaligned(SOUND_SCRATCHFLOATS * 4));
    bool ok = m.voices && m.scratcha && m.scratchb;
    for (int32_t c = 0; c < channels && ok; ++c) {
        m.mix[c] = static_cast<float*>(SOUND_areaallocaligned(SOUND_MIXSLICE * 4));
        ok = m.mix[c] != nullptr;
    }
    if (!ok) {
        SOUND_mixerclose();
        return SOUND_ENOFREE;
    }
    std::memset(m.voices, 0, sizeof(SOUNDMIXVOICE) * static_cast<size_t>(voices));
    for (int32_t c = 0; c < channels; ++c) std::memset(m.mix[c], 0, SOUND_MIXSLICE * 4);
    SOUND_selectkernels();
    return SOUND_OK;
}

void SOUND_mixerclose() {
    SOUNDMIXER& m = SOUND_mixer;
    SOUND_reverbreset();
    if (m.voices) {
        // The chains hang off the voice array, so they go before it. The reset below leaves voices
        // null, which makes voice() refuse each slot and SOUND_mix return without writing.
        for (int32_t i = 0; i < m.voicecount; ++i) freechain(&m.voices[i]);
        SOUND_areafreealigned(m.voices);
    }
    if (m.scratcha) SOUND_areafreealigned(m.scratcha);
    if (m.scratchb) SOUND_areafreealigned(m.scratchb);
    for (float* mix : m.mix)
        if (mix) SOUND_areafreealigned(mix);
    m = SOUNDMIXER{};
}

void SOUND_mix(int16_t* const* outputs, int32_t n) {
    if (!SOUND_mixer.voices) return;
    int32_t offset = 0;
    while (n > 0) {
        const int32_t k = n < SOUND_MIXSLICE ? n : SOUND_MIXSLICE;
        mixslice(outputs, offset, k);
        offset += k;
        n -= k;
    }
}

// Replaces whatever the slot played at once, with no fade, and starts at the full gains. If
// SOUND_newsource gives null the voice still becomes active, and stays silent until stopped.
int32_t SOUND_startmixvoice(int32_t slot, const SOUNDMIXSTART* st) {
    SOUNDMIXVOICE* v = voice(slot);
    if (!v) return SOUND_EBADHANDLE;
    freechain(v);
    v->source = SOUND_newsource(st);
    if (v->source) insert(v, v->source);
    if (v->source && st->stretch) {
        v->stretch = SOUND_newstretch(st->stretch, st->stretchlength, st->stretchfactor, st->mode, st->queue);
        if (v->stretch) insert(v, v->stretch);
    }
    v->volume = v->newvolume = st->volume;
    for (int c = 0; c < 4; ++c) v->gain[c] = v->newgain[c] = cut(st->gains[c] * st->volume);
    v->sendgain = v->sendlevel * v->volume;
    v->changed = 0;
    v->active = 1;
    return SOUND_OK;
}

// Pulls one more ramp of samples and fades it to zero, to avoid a click. The tail lands at frame 0
// of the mix buffers and leaves with the slice being mixed or the next one. sendlevel is cleared
// only afterwards, because mixramp needs it to fade the send.
void SOUND_stopmixvoice(int32_t slot) {
    SOUNDMIXVOICE* v = voice(slot);
    if (!v || !v->active) return;
    std::memset(v->newgain, 0, sizeof v->newgain);
    v->newvolume = 0.0f;
    const int32_t got = pull(v, SOUND_RAMPFRAMES, SOUND_mixer.scratcha);
    if (got > 0) mixramp(v, SOUND_mixer.scratcha, SOUND_RAMPFRAMES);
    freechain(v);
    std::memset(v->gain, 0, sizeof v->gain);
    v->volume = 0.0f;
    v->sendlevel = v->sendgain = 0.0f;
    v->changed = 0;
    v->active = 0;
}

// Only sets targets; mixslice ramps to them in its next slice, so of several calls in between the
// last one counts.
void SOUND_setgains(int32_t slot, float volume, const float* gains) {
    SOUNDMIXVOICE* v = voice(slot);
    if (!v) return;
    v->newvolume = volume;
    for (int c = 0; c < 4; ++c) v->newgain[c] = cut(gains[c] * volume);
    v->changed = 1;
}

// step is 16.16 fixed point: 65536 advances one source frame per output frame. The resampler is
// made on first use and kept; if it can't be made, the voice goes on without one.
void SOUND_setstep(int32_t slot, uint32_t step) {
    SOUNDMIXVOICE* v = voice(slot);
    if (!v || !v->active) return;
    if (!v->resampler) {
        v->resampler = SOUND_newresampler(SOUND_mixer.cubic);
        if (!v->resampler) return;
        insert(v, v->resampler);
    }
    SOUND_setresamplerstep(v->resampler, step);
}

// SOUND_startsample passes the cutoff over half the output rate. At 1 or more the filter is taken
// out: 11025 Hz at a rate of 22050 gives 1.0.
void SOUND_setlowpass(int32_t slot, float a) {
    SOUNDMIXVOICE* v = voice(slot);
    if (!v || !v->active) return;
    if (a >= 1.0f) {
        if (v->lowpass) unlink(v, v->lowpass);
        v->lowpass = nullptr;
        return;
    }
    if (!v->lowpass) {
        v->lowpass = SOUND_newlowpass();
        if (!v->lowpass) return;
        insert(v, v->lowpass);
    }
    SOUND_setlowpasscoef(v->lowpass, a);
}

void SOUND_sethighpass(int32_t slot, float hz) {
    SOUNDMIXVOICE* v = voice(slot);
    if (!v || !v->active) return;
    if (hz < 1.0f) {
        if (v->highpass) unlink(v, v->highpass);
        v->highpass = nullptr;
        return;
    }
    if (!v->highpass) {
        v->highpass = SOUND_newhighpass();
        if (!v->highpass) return;
        insert(v, v->highpass);
    }
    SOUND_sethighpasstarget(v->highpass, hz / static_cast<float>(SOUND_mixer.rate));
}

// Works on an idle slot too, as SOUND_startmixvoice builds sendgain from the level. A change takes
// effect without a ramp.
void SOUND_setsend(int32_t slot, float level) {
    SOUNDMIXVOICE* v = voice(slot);
    if (!v) return;
    v->sendlevel = level;
    v->sendgain = level * v->volume;
}

const SOUNDMIXVOICE* SOUND_mixvoice(int32_t slot) { return voice(slot); }

int32_t SOUND_startsample(const SOUNDBANK* bank, const uint8_t* section, int32_t voiceslot, int32_t volume,
                          int32_t pitch, int32_t stretchfactor, int32_t lowpasshz, int32_t highpasshz,
                          int32_t send, uint16_t azimuth, int16_t) {
    if (!bank || !bank->data || !section || !voice(voiceslot)) return SOUND_EBADHANDLE;
    const uint8_t* end = bank->data + bank->size;
    // The section lies in the image, or in the header's own copy once it moved.
    const uint8_t* sectionend = end;
    if (bank->header && bank->headerbytes && section >= bank->header &&
        section < bank->header + bank->headerbytes)
        sectionend = bank->header + bank->headerbytes;
    else if (section < bank->data || section >= end)
        return SOUND_EBADHANDLE;
    SOUNDSECTION s;
    const uint8_t* cursor = section;
    SOUND_readsection(&cursor, sectionend, &s);
    if (s.hwstate == 1 || s.hwstate == 2) s.hwstate = 0;
    SOUNDCHANNEL* channels = SOUND_lib.channels;
    if (channels) {
        channels[voiceslot].channels = static_cast<uint8_t>(s.channels);
        channels[voiceslot].rate = static_cast<uint16_t>(s.rate);
        channels[voiceslot].kind = 0;
    }
    // A refusal by the hook, or no hook, falls through to the software mixer.
    if (s.hwstate == 3 && SOUND_lib.hwplay && SOUND_lib.hwplay(voiceslot, section)) {
        if (channels) channels[voiceslot].kind = 3;
        return SOUND_OK;
    }
    const int32_t code = SOUND_sectioncode(&s);
    const int32_t outrate = SOUND_mixer.rate;
    // A pitch of 4096 is the recorded speed. For 22050 Hz data on a 44100 Hz output, 1.0 * 0.5 *
    // 65536 gives a step of 32768. The cap of 0x80000 is eight source frames per output frame; a
    // negative pitch becomes 0.
    const double stepd = static_cast<double>(pitch) / 4096.0 * s.rate / outrate * 65536.0;
    const uint32_t step =
        stepd >= 524288.0 ? 0x80000u : static_cast<uint32_t>(std::llround(stepd < 0 ? 0 : stepd));
    const float lowpass = static_cast<float>(lowpasshz) / (static_cast<float>(outrate) * 0.5f);
    const int32_t n = s.channels;
    for (int32_t k = 0; k < n; ++k) {
        int32_t slot = voiceslot;
        if (k > 0) {
            // Channel 0 plays in the given slot, the others in slots linked to it beforehand. A
            // channel whose link isn't a valid slot is left out, and the rest still play.
            slot = SOUND_lib.voices ? SOUND_lib.voices[voiceslot].linked[k - 1] : -1;
            if (!voice(slot)) continue;
            if (SOUND_lib.voices) SOUND_lib.voices[slot].head = static_cast<uint8_t>(voiceslot);
            if (channels) channels[slot].head = static_cast<uint8_t>(voiceslot);
        }
        uint16_t direction = azimuth;
        // A single channel is placed by azimuth; with more, azimuth is ignored and each channel
        // has its fixed angle. The section's own direction is added except for stereo on two
        // outputs, and the cast wraps at a full turn: 57344 + 16384 becomes 8192.
        if (n > 1) {
            direction = SOUND_lib.sourceangles[n - 1][k];
            if (!(n == 2 && SOUND_mixer.channels == 2))
                direction = static_cast<uint16_t>(direction + s.direction[k]);
        }
        SOUNDMIXSTART st{};
        st.code = code;
        st.mode = 1;
        st.data = SOUND_sectiondata(bank->data, bank->size, &s, k);
        st.bytes = st.data ? static_cast<uint32_t>(end - st.data) : 0;
        st.stretch = s.stretch[k];
        st.stretchlength = s.stretchlength[k];
        st.count = s.count;
        st.loopstart = s.loopstart;
        st.loopend = s.loopend;
        st.volume = static_cast<float>(volume) / 127.0f;
        // The top byte of the angle picks the row: 49152 gives row 192.
        for (int c = 0; c < 4; ++c)
            st.gains[c] = static_cast<float>(SOUND_lib.pangains[direction >> 8][c]) / 127.0f;
        st.stretchfactor = stretchfactor;
        if (channels) {
            channels[slot].direction = direction;
            channels[slot].count = s.count;
            channels[slot].rate = static_cast<uint16_t>(s.rate);
            std::memcpy(channels[slot].gains, st.gains, sizeof st.gains);
        }
        if (!st.data) {
            // Data outside the bank: the voice stays silent until it is stopped.
            st.code = 64;
        }
        // Starting comes first: it drops the old chain, and the step and filter setters ignore an
        // inactive slot.
        SOUND_startmixvoice(slot, &st);
        SOUND_setsend(slot, static_cast<float>(send) / 127.0f);
        SOUND_setstep(slot, step);
        SOUND_setlowpass(slot, lowpass);
        SOUND_sethighpass(slot, static_cast<float>(highpasshz));
    }
    return SOUND_OK;
}
