/*
 * Converts 16-bit samples to and from 4-bit ADPCM, in blocks whose header gives a filter and a
 * shift, or sample by sample for DVI. The block decoders add a scaled nibble to a prediction from
 * the last two outputs; the encoder chooses filter and shift per block and quantizes the residuals
 * with error feedback. The history lives with the caller, so a stream's blocks must be handled in
 * order with the same state variables. Counts are rounded up to whole blocks of N samples, and
 * output buffers need room for that.
 */
#include "sonmor/adpcm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int N = SONMOR_ADPCMSAMPLES;

// Rounds up without the overflow that count + N - 1 could cause: N + 1 samples take 2 blocks, and
// zero or negative counts take none.
int32_t blocksof(int32_t count) { return count > 0 ? count / N + (count % N != 0) : 0; }

int16_t clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

// The 4-bit two's-complement value of a nibble.
int32_t signednibble(uint32_t nibble) { return int32_t(nibble << 28) >> 28; }

// ---- QZ-XA and XA units: 1/256 coefficients, 16-bit states ----

constexpr int32_t XAK0[4] = {0, 240, 460, 392};
// The VAG tables hold the same fractions over 65536, and ENCK0 and ENCK1 hold them negated:
// 240/256 = 61440/65536 = 0.9375. Changing one table alone makes the encoder's prediction differ
// from the decoder's.
constexpr int32_t XAK1[4] = {0, 0, -208, -220};

// One channel's predictor during a block. The constructor cuts the caller's history to 16 bits and
// treats filters above 3 as 0; store must hand the history back before the next block is set up.
struct XaChannel {
    int32_t c0, c1, shift, round;
    int32_t p1, p2;  // newest, older

    XaChannel(int filter, int shift_, int32_t round_, const int32_t* newest, const int32_t* older)
        : c0(XAK0[filter < 4 ? filter : 0]),
          c1(XAK1[filter < 4 ? filter : 0]),
          shift(shift_),
          round(round_),
          p1(int16_t(*newest)),
          p2(int16_t(*older)) {}

    int16_t step(uint32_t nibble) {
        // The nibble sits at the top of the word so that shifting right extends its sign; 8
        // fraction bits remain. Nibble 7 at shift 4 gives 458752, and 458752 >> 8 is 1792.
        const int32_t n = int32_t(nibble << 28) >> (shift + 8);
        const int16_t s = clamp16((n + c0 * p1 + c1 * p2 + round) >> 8);
        p2 = p1;
        p1 = s;
        return s;
    }
    void store(int32_t* newest, int32_t* older) const {
        *newest = p1;
        *older = p2;
    }
};

// ---- VAG: 1/65536 coefficients, 32-bit states that wrap ----

constexpr int32_t VAGK0[5] = {0, 61440, 117760, 100352, 124928};
constexpr int32_t VAGK1[5] = {0, 0, -53248, -56320, -61440};

// ---- IMA/DVI ----

constexpr int32_t DVISTEPS[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int DVIINDEX[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// A state handed in from outside is first brought into range.
void dviupdate(int code, SONMOR_DVISTATE* state) {
    const int32_t index = std::clamp<int32_t>(state->index, 0, 88);
    // The step of the old index applies; the index moves afterwards. From predicted 0 and index 0,
    // code 7 adds 0 + 7 + 3 + 1 = 11, and the index becomes 8, step 16.
    state->predicted = clamp16(clamp16(state->predicted) + SONMOR_dvidelta(DVISTEPS[index], code));
    state->index = std::clamp<int32_t>(index + DVIINDEX[code & 7], 0, 88);
}

// ---- the block encoder ----

// Negated predictor coefficients, so that K0 x p1 + K1 x p2 + x is the residual.
constexpr float ENCK0[5] = {0.0f, -0.9375f, -1.796875f, -1.53125f, -1.90625f};
constexpr float ENCK1[5] = {0.0f, 0.0f, 0.8125f, 0.859375f, 0.9375f};

struct Layout {
    int bytes;       // a block's size
    int data;        // the first data byte
    bool highfirst;  // the even sample in the high nibble
    int filters;     // the filter bits of the mask this form honours
};

Layout layoutof(SonmorAdpcmForm form) {
    switch (form) {
    case SonmorAdpcmForm::qzxa: return {SONMOR_QZXABYTES, 1, true, 15};
    case SonmorAdpcmForm::cdxa: return {SONMOR_XAUNITBYTES, 2, false, 15};
    case SonmorAdpcmForm::vag: break;
    }
    return {SONMOR_VAGBYTES, 2, false, 31};
}

// The filter whose residual peak is smallest (an earlier one on equal peaks), with its
// residuals and peak.
int choosefilter(const int32_t* x, int32_t newest, int32_t older, int mask, double residuals[N],
                 double* peak) {
    double all[5][N];
    int best = -1;
    for (int f = 0; f < 5; ++f) {
        if (!(mask & (1 << f))) continue;
        int32_t p1 = newest, p2 = older;
        double top = 0.0;
        for (int i = 0; i < N; ++i) {
            const double r = double(ENCK0[f]) * p1 + double(ENCK1[f]) * p2 + x[i];
            all[f][i] = r;
            top = std::max(top, std::fabs(r));
            p2 = p1;
            p1 = x[i];
        }
        // Testing best < 0 accepts the first permitted filter whatever *peak holds. mask must
        // permit at least one filter, or best stays -1; SONMOR_encodeadpcmblock ensures that by
        // falling back to filter 0.
        if (best < 0 || top < *peak) {
            best = f;
            *peak = top;
        }
        // A near-silent block needs no prediction.
        if (f == 0 && top <= 7.0) break;
    }
    std::memcpy(residuals, all[best], sizeof all[best]);
    return best;
}

int shiftfor(double peak) {
    const int32_t p = int32_t(std::min(peak, 32767.0));
    for (int s = 0; s < 12; ++s) {
        const int32_t m = 16384 >> s;
        // The m >> 3 margin keeps a peak just under a power of two from being scaled too far. Peak
        // 1000 passes at s = 4, as 1000 + 128 has bit 1024, and scales to 16000. Without the
        // margin s would be 5, and 32000 exceeds 28672, the largest positive code.
        if (m & (p + (m >> 3))) return s;
    }
    return 12;
}

// A target scaled by 2^shift, rounded to a multiple of 4096 and clamped to 16 bits.
int32_t quantize(double scaled) {
    const int64_t t = int64_t(std::clamp(scaled, -1e12, 1e12));
    // Adding 2048 before dropping the low 12 bits rounds to the nearest multiple: 16000 becomes
    // 16384, -5000 becomes -4096.
    return int32_t(std::clamp<int64_t>((t + 2048) & ~int64_t(4095), -32768, 32767));
}

}  // namespace

int SONMOR_decodeqzxablocks(int32_t count, int32_t* newest, int32_t* older, const uint8_t* source,
                            int16_t* destination) {
    for (int32_t b = 0, blocks = blocksof(count); b < blocks; ++b) {
        const uint8_t* block = source + size_t(b) * SONMOR_QZXABYTES;
        XaChannel ch(block[0] >> 4, block[0] & 15, 0, newest, older);
        int16_t* out = destination + size_t(b) * N;
        for (int i = 0; i < N / 2; ++i) {
            out[2 * i] = ch.step(block[1 + i] >> 4);
            out[2 * i + 1] = ch.step(block[1 + i] & 15u);
        }
        ch.store(newest, older);
    }
    return 1;
}

int SONMOR_decodeqzxastereo(int32_t frames, int32_t* leftnewest, int32_t* leftolder, int32_t* rightnewest,
                            int32_t* rightolder, const uint8_t* source, int16_t* left, int16_t* right) {
    for (int32_t b = 0, blocks = blocksof(frames); b < blocks; ++b) {
        const uint8_t* block = source + size_t(b) * SONMOR_QZXASTEREOBYTES;
        // The stereo form rounds where the one-channel form truncates.
        XaChannel l(block[0] >> 4, block[1] >> 4, 128, leftnewest, leftolder);
        // Byte 0 holds both filters and byte 1 both shifts, left in the high nibble; each data
        // byte then carries one sample per side.
        XaChannel r(block[0] & 15, block[1] & 15, 128, rightnewest, rightolder);
        int16_t* lo = left + size_t(b) * N;
        int16_t* ro = right + size_t(b) * N;
        for (int i = 0; i < N; ++i) {
            lo[i] = l.step(block[2 + i] >> 4);
            ro[i] = r.step(block[2 + i] & 15u);
        }
        l.store(leftnewest, leftolder);
        r.store(rightnewest, rightolder);
    }
    return 1;
}

// Takes older before newest, like SONMOR_decodevagblock but unlike the multi-block calls. The
// types are equal, so swapped arguments still compile.
int SONMOR_decodexaunit(int32_t* older, int32_t* newest, const uint8_t* unit, int16_t* destination) {
    XaChannel ch(unit[0] >> 4, unit[0] & 15, 0, newest, older);
    for (int i = 0; i < N / 2; ++i) {
        destination[2 * i] = ch.step(unit[2 + i] >> 4);
        destination[2 * i + 1] = ch.step(unit[2 + i] & 15u);
    }
    ch.store(newest, older);
    return 1;
}

void SONMOR_vagfilter(int filter, int32_t* c0, int32_t* c1) {
    const int f = filter >= 0 && filter < 5 ? filter : 0;
    *c0 = VAGK0[f];
    *c1 = VAGK1[f];
}

int SONMOR_decodevagblock(int32_t* older, int32_t* newest, const uint8_t* block, int16_t* destination) {
    int32_t c0, c1;
    SONMOR_vagfilter(block[0] >> 4, &c0, &c1);
    // Header shift 4 turns nibble 7 into 7 << 8 = 1792. Header values 13 to 15 mask to 31 to 29;
    // with the further shift by 16 nothing of the nibble remains, and the sample is the prediction
    // alone.
    const uint32_t shift = uint32_t(12 - (block[0] & 15)) & 31u;
    uint32_t s1 = uint32_t(*newest), s2 = uint32_t(*older);
    for (int i = 0; i < N; ++i) {
        const uint32_t byte = block[2 + i / 2];
        const uint32_t n = uint32_t(signednibble(i & 1 ? byte >> 4 : byte & 15u));
        // The sum wraps at 32 bits by design: loud data overflows rather than clamps.
        const uint32_t v = ((n << shift) << 16) + uint32_t(c0) * s1 + uint32_t(c1) * s2;
        const int32_t s = int32_t(v) >> 16;
        destination[i] = int16_t(s);
        s2 = s1;
        s1 = uint32_t(s);
    }
    *newest = int32_t(s1);
    *older = int32_t(s2);
    return 1;
}

int SONMOR_decodevagblocks(int32_t count, int32_t* newest, int32_t* older, const uint8_t* source,
                           int16_t* destination, int32_t* loopstart, int32_t* loopend) {
    *loopstart = -1;
    *loopend = -1;
    for (int32_t b = 0, blocks = blocksof(count); b < blocks; ++b) {
        const uint8_t* block = source + size_t(b) * SONMOR_VAGBYTES;
        SONMOR_decodevagblock(older, newest, block, destination + size_t(b) * N);
        if (block[1] == 6) *loopstart = N * b;
        // The end is one past the block's last sample: a 3 in block 2 gives 3 * N. Later marks
        // replace earlier ones. The 64-bit sum allows for a last block that reaches beyond
        // INT32_MAX.
        if (block[1] == 3) *loopend = int32_t(std::min<int64_t>(int64_t(N) * b + N, INT32_MAX));
    }
    return 1;
}

// Takes off the step, its half and its quarter in turn. Step 16 and difference 25 leave 9, then 1,
// giving code 6; -25 gives 14.
int SONMOR_dviquantize(int32_t step, int32_t difference) {
    int code = 0;
    if (difference < 0) {
        code = 8;
        difference = -difference;
    }
    if (difference >= step) {
        code |= 4;
        difference -= step;
    }
    if (difference >= step >> 1) {
        code |= 2;
        difference -= step >> 1;
    }
    if (difference >= step >> 2) code |= 1;
    return code;
}

int32_t SONMOR_dvidelta(int32_t step, int code) {
    // Added for each code, this eighth puts the result mid-interval: step 16 and code 6 give 2 +
    // 16 + 8 = 26, and code 6 stands for 24 to 27.
    int32_t delta = step >> 3;
    if (code & 4) delta += step;
    if (code & 2) delta += step >> 1;
    if (code & 1) delta += step >> 2;
    return code & 8 ? -delta : delta;
}

int SONMOR_dviencodesample(int32_t sample, SONMOR_DVISTATE* state) {
    const int32_t step = DVISTEPS[std::clamp<int32_t>(state->index, 0, 88)];
    // Clamped first: with the largest steps an unclamped difference picks a code that overshoots.
    const int32_t difference = clamp16(clamp16(sample) - clamp16(state->predicted));
    const int code = SONMOR_dviquantize(step, difference);
    // The decoder runs this same update, so predicted follows the decoder's value and coding
    // errors do not pile up.
    dviupdate(code, state);
    return code;
}

int32_t SONMOR_dvidecodesample(int code, SONMOR_DVISTATE* state) {
    dviupdate(code & 15, state);
    return state->predicted;
}

int SONMOR_encodeadpcmblock(SonmorAdpcmForm form, const int16_t* source, uint8_t* destination,
                            int32_t* newest, int32_t* older, double* error1, double* error2, int mask) {
    const Layout layout = layoutof(form);
    int32_t x[N];
    for (int i = 0; i < N; ++i) x[i] = std::clamp<int32_t>(source[i], -30720, 30719);
    if (!(mask & layout.filters)) mask = 1;

    double r[N];
    double peak = 0.0;
    const int f = choosefilter(x, *newest, *older, mask & layout.filters, r, &peak);
    *newest = x[N - 1];
    *older = x[N - 2];
    // The history just stored is the clamped source, not decoded output; how far the decoder
    // strays from it is carried in error1 and error2.
    const int s = shiftfor(peak);

    // The nibbles are ORed in, so the block must start zeroed. Byte 1 of a VAG block stays 0 and
    // so marks no loop point.
    std::memset(destination, 0, size_t(layout.bytes));
    destination[0] = uint8_t((s & 15) | (f << 4));
    if (form == SonmorAdpcmForm::cdxa) destination[1] = destination[0];
    double e1 = *error1, e2 = *error2;
    for (int i = 0; i < N; ++i) {
        // The decoder predicts from its own inexact output, so the last two errors go through the
        // same filter and are taken out of the target. Target 1000 at shift 4 quantizes to 16384,
        // nibble 4, which decodes to 1024; the error 24 enters the next two samples.
        const double t = double(ENCK1[f]) * e2 + double(ENCK0[f]) * e1 + r[i];
        const int32_t q = quantize(t * double(1 << s));
        const uint8_t nibble = uint8_t((q >> 12) & 15);
        const bool high = (i % 2 == 0) == layout.highfirst;
        destination[layout.data + i / 2] |= high ? uint8_t(nibble << 4) : nibble;
        e2 = e1;
        e1 = double(q >> s) - t;
    }
    *error1 = e1;
    *error2 = e2;
    return 1;
}

int SONMOR_encodeadpcmblocks(SonmorAdpcmForm form, const int16_t* source, uint8_t* destination, int32_t count,
                             int32_t* newest, int32_t* older, double* error1, double* error2, int mask) {
    const int bytes = layoutof(form).bytes;
    for (int32_t b = 0, blocks = blocksof(count); b < blocks; ++b) {
        const int32_t left = count - b * N;
        const int16_t* in = source + size_t(b) * N;
        int16_t padded[N] = {};
        if (left < N) {
            // A short last block is filled up with zeros, so source is not read beyond count. The
            // zeros enter the history as well.
            std::copy(in, in + left, padded);
            in = padded;
        }
        SONMOR_encodeadpcmblock(form, in, destination + size_t(b) * size_t(bytes), newest, older, error1,
                                error2, mask);
    }
    return 1;
}

int SONMOR_encodeqzxa(const int16_t* source, uint8_t* destination, int32_t count, int32_t* newest,
                      int32_t* older, double* error1, double* error2, int mask) {
    // Limits the choice to the four filters this form has: a mask of 16 becomes 0, and the block
    // encoder then uses filter 0.
    return SONMOR_encodeadpcmblocks(SonmorAdpcmForm::qzxa, source, destination, count, newest, older, error1,
                                    error2, mask & 15);
}

int SONMOR_encodecdxa(const int16_t* source, uint8_t* destination, int32_t count, int32_t* newest,
                      int32_t* older, double* error1, double* error2, int mask) {
    return SONMOR_encodeadpcmblocks(SonmorAdpcmForm::cdxa, source, destination, count, newest, older, error1,
                                    error2, mask & 15);
}

int SONMOR_encodevag(const int16_t* source, uint8_t* destination, int32_t count, int32_t* newest,
                     int32_t* older, double* error1, double* error2, int mask) {
    return SONMOR_encodeadpcmblocks(SonmorAdpcmForm::vag, source, destination, count, newest, older, error1,
                                    error2, mask & 31);
}
