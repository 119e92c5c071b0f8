// The software reverb of effect unit 0: up to three chains of delay sections fed
// by the voices' sends.
#include "sound/mixint.h"
#include "sound/sound.h"

#include <cmath>
#include <cstring>

namespace {

// Adds reverb to the mix by running the voices' summed sends through chains of damped all-pass
// delays. SOUND_setreverb builds the sections from a byte description; during mixing the send
// routines add into a shared input buffer, and SOUND_reverbprocess then runs the chains, adds the
// result to each channel and clears the input. Sends must therefore come before the process call
// of the same slice. One static record holds everything, and a failed build leaves the reverb off.
struct Section {
    float* line;
    int32_t length;
    int32_t pos;
    float g;
    float cv;  // C x V
    float dv;  // (1 - C) x V
    // Low-pass memory, carried from frame to frame; it darkens what goes back into the line.
    float s;
};

enum { MAXSECTIONS = 64 };

struct Reverb {
    int32_t on;
    int32_t counts[3];
    Section sections[MAXSECTIONS];
    int32_t total;
    float* input;
    float* second;
    float* third;
    int32_t idle;
    int32_t sent;
};
Reverb reverb;

// The built-in description: "FX", level 250, chain 0 only.
const uint8_t builtin[8 + 16] = {'F', 'X', 0,  0,  4, 0,  0,  250, 0, 100, 64, 0,
                                 0,   70,  64, 95, 0, 49, 76, 0,   0, 34,  76, 95};

bool prime(int32_t n) {
    if (n < 2) return false;
    for (int32_t d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

// Only the first total lines are freed, so this also cleans up after a build that stopped halfway.
// The reset clears on as well, which silences the send and process routines.
void freeall() {
    for (int32_t i = 0; i < reverb.total; ++i) SOUND_areafreealigned(reverb.sections[i].line);
    if (reverb.input) SOUND_areafreealigned(reverb.input);
    if (reverb.second) SOUND_areafreealigned(reverb.second);
    if (reverb.third) SOUND_areafreealigned(reverb.third);
    reverb = Reverb{};
}

// Reads three chain counts from byte 4, the level from byte 7, then four bytes per section: a
// big-endian time in ms, signed g and signed C. On false, the caller must free what was already
// allocated.
bool build(const uint8_t* d) {
    const int32_t rate = SOUND_mixer.rate;
    // Level 250 gives a V of 1, and level 0 still gives about 0.29.
    const float v = static_cast<float>(d[7] + 100) / 350.0f;
    int32_t total = d[4] + d[5] + d[6];
    if (total > MAXSECTIONS) return false;
    reverb.input = static_cast<float*>(SOUND_areaallocaligned(SOUND_MIXSLICE * 4));
    reverb.second = static_cast<float*>(SOUND_areaallocaligned(SOUND_MIXSLICE * 4));
    reverb.third = static_cast<float*>(SOUND_areaallocaligned(SOUND_MIXSLICE * 4));
    if (!reverb.input || !reverb.second || !reverb.third) return false;
    // Only input needs clearing, since it is added to; second and third are written by the first
    // section of their chain before they are read.
    std::memset(reverb.input, 0, SOUND_MIXSLICE * 4);
    for (int c = 0; c < 3; ++c) reverb.counts[c] = d[4 + c];
    for (int32_t i = 0; i < total; ++i) {
        const uint8_t* p = d + 8 + 4 * i;
        const int32_t ms = static_cast<int16_t>(p[0] << 8 | p[1]);
        // Lengths go up to the next prime, so that sections of different length share no factor
        // and their echoes seldom coincide. 10 ms at 44100 Hz is 441 samples, which becomes 443.
        int32_t samples = static_cast<int32_t>(std::lround(static_cast<double>(rate) * ms / 1000.0));
        if (samples < 2) samples = 2;
        while (!prime(samples)) ++samples;
        Section& s = reverb.sections[i];
        s.line = static_cast<float*>(SOUND_areaallocaligned(samples * 4));
        if (!s.line) return false;
        reverb.total = i + 1;
        std::memset(s.line, 0, static_cast<size_t>(samples) * 4);
        s.length = samples;
        s.g = static_cast<float>(static_cast<int8_t>(p[2])) / 127.0f;
        const float c = static_cast<float>(static_cast<int8_t>(p[3])) / 127.0f;
        s.cv = c * v;
        s.dv = (1.0f - c) * v;
    }
    return true;
}

void runsection(Section& s, const float* in, float* out, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const float x = in[i];
        // The slot at pos holds the value from length frames ago; it is read here and overwritten
        // below. With g = 0.5, an empty line and x = 1, y is -0.5 and w is 0.75. As x is taken
        // first, in and out may be the same buffer.
        const float y = s.line[s.pos] - s.g * x;
        const float w = x + s.g * y;
        s.s = s.cv * s.s + s.dv * w;
        s.line[s.pos] = s.s;
        if (++s.pos == s.length) s.pos = 0;
        out[i] = y;
    }
}

}  // namespace

void SOUND_setreverb(int32_t type) {
    freeall();
    if (type == 0 || !SOUND_mixer.voices) return;
    const uint8_t* d = builtin;
    if (type == 1) {
        // The caller's block must stay readable, because reopening the device builds from it
        // again.
        d = reinterpret_cast<const uint8_t*>(SOUND_lib.effects[0].param1);
        if (!d) return;
    }
    if (!build(d)) {
        freeall();  // not enough room: no reverb
        return;
    }
    // Set only after a full build, so the other routines never meet a half-made reverb.
    reverb.on = 1;
}

int32_t SOUND_reverblength(int32_t section) {
    if (!reverb.on || section < 0 || section >= reverb.total) return 0;
    return reverb.sections[section].length;
}

void SOUND_reverbreset() { freeall(); }

void SOUND_reverbsend(const float* in, int32_t offset, int32_t n, float gain) {
    if (!reverb.on) return;
    float* dst = reverb.input + offset;
    for (int32_t i = 0; i < n; ++i) dst[i] += in[i] * gain;
    reverb.sent = 1;
}

void SOUND_reverbsendramp(const float* in, int32_t n, float from, float to) {
    if (!reverb.on) return;
    const float d = to - from;
    // The gain reaches its end value on the last frame: from 0 to 1 over 4 frames gives 0.25, 0.5,
    // 0.75 and 1.
    for (int32_t i = 0; i < n; ++i)
        reverb.input[i] += in[i] * (from + static_cast<float>(i + 1) * d / static_cast<float>(n));
    reverb.sent = 1;
}

void SOUND_reverbprocess(int32_t n) {
    if (!reverb.on) return;
    if (!reverb.sent) {
        // Without new sends the tail rings on for 2000 more passes; after that the work is skipped
        // until a voice sends again.
        if (reverb.idle >= 2000) return;
        ++reverb.idle;
    } else {
        reverb.idle = 0;
    }
    reverb.sent = 0;
    Section* s = reverb.sections;
    // Chain 0 works in place, so chains 1 and 2 start from its output; s walks on because the
    // sections are stored in chain order.
    for (int32_t i = 0; i < reverb.counts[0]; ++i, ++s) runsection(*s, reverb.input, reverb.input, n);
    for (int32_t i = 0; i < reverb.counts[1]; ++i, ++s)
        runsection(*s, i == 0 ? reverb.input : reverb.second, reverb.second, n);
    for (int32_t i = 0; i < reverb.counts[2]; ++i, ++s)
        runsection(*s, i == 0 ? reverb.input : reverb.third, reverb.third, n);
    for (int32_t c = 0; c < SOUND_mixer.channels; ++c) {
        // Odd channels take chain 2 if it has sections; otherwise chain 1 is used if present, and
        // chain 0 if not.
        const float* from = reverb.input;
        if ((c & 1) && reverb.counts[2])
            from = reverb.third;
        else if (reverb.counts[1])
            from = reverb.second;
        float* mix = SOUND_mixer.mix[c];
        for (int32_t i = 0; i < n; ++i) mix[i] += from[i];
    }
    // Chain 0 left its output here, which would otherwise be fed in again with the next slice's
    // sends.
    std::memset(reverb.input, 0, SOUND_MIXSLICE * 4);
}
