// Vocalith speech codec: decoder and encoder.
#include "sonmor/vocalith.h"

#include <cmath>
#include <cstring>

namespace {

// Magnitudes for the sign-symmetric coefficient codes. The steps shrink toward 1: about 0.0516 up
// to index 13, half that up to 23, then an eighth. The encoder computes the same values by
// formula, so the two must change together.
constexpr float V[32] = {0.0f,      0.051587f, 0.103175f, 0.154762f, 0.206349f, 0.257937f, 0.309524f,
                         0.361111f, 0.412698f, 0.464286f, 0.515873f, 0.56746f,  0.619048f, 0.670635f,
                         0.698611f, 0.724405f, 0.750198f, 0.775992f, 0.801786f, 0.827579f, 0.853373f,
                         0.879167f, 0.90496f,  0.930754f, 0.951637f, 0.958085f, 0.964534f, 0.970982f,
                         0.977431f, 0.983879f, 0.990327f, 0.996776f};

// Code 32 is the centre: 33 gives +0.051587 and 31 gives -0.051587. Code 0 also yields 0, since 32
// - 0 would index past the end of V.
float coef(int c) {  // T[c] for c in 0..63
    if (c == 0 || c == 32) return 0.0f;
    return c > 32 ? V[c - 32] : -V[32 - c];
}

// The half-band interpolator, x read as 0 outside 0..107.
void interpolate(const float* x, float* out) {
    // Only neighbours at odd distances contribute. When x holds pulses on even or on odd positions
    // alone, the result therefore lands on the other positions. The output must not overlap x.
    auto at = [x](int i) { return i < 0 || i >= SONMOR_VLSUB ? 0.0f : x[i]; };
    for (int i = 0; i < SONMOR_VLSUB; ++i)
        out[i] = 0.01803268f * (at(i - 5) + at(i + 5)) - 0.11459156f * (at(i - 3) + at(i + 3)) +
                 0.59738597f * (at(i - 1) + at(i + 1));
}

// Turns reflection coefficients into predictor coefficients, one order at a time. The copy in prev
// is needed because each new value uses old ones from both ends. With k = 0.5, 0.2 the result
// starts as 0.5 and becomes 0.5 + 0.2 * 0.5 = 0.6, then 0.2. alpha[0] is left unset.
void directform(const float* k, float* alpha) {
    float prev[SONMOR_VLORDER + 1];
    alpha[1] = k[0];
    for (int m = 2; m <= SONMOR_VLORDER; ++m) {
        for (int j = 1; j < m; ++j) prev[j] = alpha[j];
        for (int j = 1; j < m; ++j) alpha[j] = prev[j] + k[m - 1] * prev[m - j];
        alpha[m] = k[m - 1];
    }
}

// Bit reader: least significant bit first, at least 8 bits held after every read.
void refill(SONMOR_VLBITS* b) {
    // Past the end of the stream zero bytes are supplied, so a truncated stream still decodes to
    // the end of its frame.
    while (b->count < 8) {
        const uint32_t byte = b->next < b->end ? *b->next++ : 0u;
        b->buffer |= byte << b->count;
        b->count += 8;
    }
}

// Drops whatever bits were held, so reading restarts on a byte boundary.
void prime(SONMOR_VLBITS* b, const uint8_t* stream, const uint8_t* end) {
    b->next = stream;
    b->end = end;
    b->buffer = 0;
    b->count = 0;
    refill(b);
}

// n may be at most 8, because refill promises no more than 8 bits in the buffer.
uint32_t bits(SONMOR_VLBITS* b, int n) {
    const uint32_t v = b->buffer & ((1u << n) - 1);
    b->buffer >>= n;
    b->count -= n;
    refill(b);
    return v;
}

uint32_t bit(SONMOR_VLBITS* b) { return bits(b, 1); }

// Counts ones up to limit (the terminating zero is taken when met).
int ones(SONMOR_VLBITS* b, int limit) {
    // At the limit no further bit is read, so a full run has no terminating zero behind it.
    int k = 0;
    while (k < limit && bit(b)) ++k;
    return k;
}

// Reads coded pulses at first, first + step, ... below 108 into p. Every symbol
// starts with a run of ones; its length picks the symbol.
}  // namespace

void SONMOR_vocalithreadpulses(SONMOR_VLBITS* b, float* p, int first, int step) {
    // State 1 follows a pulse of magnitude 2 or more, and there the runs of ones are one shorter.
    // So +3 is 1110 1 in state 0 and 110 1 in state 1. The encoder's state1 must change at the
    // same symbols.
    int state = 0;
    for (int i = first; i < SONMOR_VLSUB;) {
        int magnitude;
        if (state == 0) {
            const int k = ones(b, 8);
            if (k == 0) {
                // In state 0 the code 00 is a zero and 01 is -1; the run of one below, 10, is +1.
                p[i] = bit(b) ? -1.0f : 0.0f;
                i += step;
                continue;
            }
            if (k == 1) {
                p[i] = 1.0f;
                i += step;
                continue;
            }
            magnitude = k;  // 2..6, 7 large, 8 zero run
        } else {
            const int k = ones(b, 7);
            if (k == 0) {
                // In state 1 a zero is 00, -1 is 010 and +1 is 011. Any of them returns to state
                // 0.
                if (!bit(b))
                    p[i] = 0.0f;
                else
                    p[i] = bit(b) ? 1.0f : -1.0f;
                state = 0;
                i += step;
                continue;
            }
            magnitude = k + 1;  // 2..6, 7 large, 8 zero run
        }
        if (magnitude == 8) {
            // The six bits cover runs of 7 to 70 positions. The bound on i keeps a run from
            // passing the end of the subframe.
            const int run = static_cast<int>(bits(b, 6)) + 7;
            for (int r = 0; r < run && i < SONMOR_VLSUB; ++r, i += step) p[i] = 0.0f;
            state = 0;
            continue;
        }
        // Larger magnitudes add a second run of ones: 9 in state 0 is seven ones, a zero, two
        // ones, a zero and the sign. The limit stops the count on a damaged stream.
        if (magnitude == 7) magnitude += ones(b, 1024);
        p[i] = static_cast<float>(bit(b) ? magnitude : -magnitude);
        state = 1;
        i += step;
    }
}

namespace {

// Codes are 0 for no pulse, 11 for +2 and 10 for -2. The size of 2 matches the encoder, which
// quantises these pulses in units of twice the amplitude.
void ternarypulses(SONMOR_VLBITS* b, float* p, int first, int step) {
    for (int i = first; i < SONMOR_VLSUB; i += step) {
        if (!bit(b))
            p[i] = 0.0f;
        else
            p[i] = bit(b) ? 2.0f : -2.0f;
    }
}

void decodeinit(const uint8_t* stream, const uint8_t* end, SONMOR_VLDECODER* s, int engine) {
    std::memset(s, 0, sizeof *s);
    s->engine = engine;
    // The stream opens with 15 bits: half rate 1, threshold 4, smallest amplitude 4, ratio 6.
    // SONMOR_vocalithencodeinit writes them in this order.
    prime(&s->bits, stream, end);
    s->halfrate = static_cast<int32_t>(bit(&s->bits));
    const int t = static_cast<int>(bits(&s->bits, 4));
    const int m = static_cast<int>(bits(&s->bits, 4));
    const int bb = static_cast<int>(bits(&s->bits, 6));
    // Compared with the raw first code, which is the encoder's q + 32. So c0 < 32 - t is the same
    // test as q < -t in the encoder.
    s->threshold = 32 - t;
    s->amp[0] = static_cast<float>((m + 1) * 8);
    // Both branches build the same geometric table, but rounding in float and in double gives
    // slightly different amplitudes, so they are not interchangeable.
    if (engine) {
        const float ratio = 1.04f + static_cast<float>(bb) * 0.001f;
        for (int i = 1; i < 64; ++i) s->amp[i] = s->amp[i - 1] * ratio;
    } else {
        const double ratio = 1.04 + bb * 0.001;
        for (int i = 1; i < 64; ++i)
            s->amp[i] = static_cast<float>(static_cast<double>(s->amp[i - 1]) * ratio);
    }
}

}  // namespace

const SONMOR_VLSETTINGS SONMOR_vocalithsettings = {10.0f, -8.0f, 64.0f, 1.068f, 0.85f, 1.3f, 1.7f};

void SONMOR_vocalithdecodeinit(const uint8_t* stream, const uint8_t* end, SONMOR_VLDECODER* s) {
    decodeinit(stream, end, s, 0);
}

void SONMOR_vocalithengineinit(const uint8_t* stream, const uint8_t* end, SONMOR_VLDECODER* s) {
    decodeinit(stream, end, s, 1);
}

// Moves only the bit reader. Filter memory and excitation history stay, so speech runs on when a
// new block starts on its own byte.
void SONMOR_vocalithprime(SONMOR_VLDECODER* s, const uint8_t* stream, const uint8_t* end) {
    prime(&s->bits, stream, end);
}

void SONMOR_vocalithdecodeframe(SONMOR_VLDECODER* s, float bias) {
    SONMOR_VLBITS* b = &s->bits;
    // Read ahead of the loop because this first code also chooses between run-coded and ternary
    // pulses for the whole frame.
    const int c0 = static_cast<int>(bits(b, 6));
    const bool coded = c0 < s->threshold;
    float d[SONMOR_VLORDER];
    for (int i = 0; i < SONMOR_VLORDER; ++i) {
        const int c = i == 0 ? c0 : static_cast<int>(bits(b, i < 4 ? 6 : 5));
        // Five-bit codes are moved by 16 so that their centre, 16, falls on the zero at table code
        // 32.
        const float target = i < 4 ? coef(c) : coef(16 + c);
        // A quarter of the way to the target. The synthesis loop adds it four times, at samples 0,
        // 12, 24 and 36, so the filter glides to its new shape.
        d[i] = (target - s->k[i]) * 0.25f;
    }
    // The engine variant uses half-rate pulses whatever the header bit says.
    const bool half = s->halfrate || s->engine;
    for (int sub = 0; sub < 4; ++sub) {
        int lag = static_cast<int>(bits(b, 8));
        // Lags above 216 would reach before the history.
        if (lag > 216) lag = 216;
        const int gcode = static_cast<int>(bits(b, 4));
        float g;
        if (s->engine)
            g = static_cast<float>(gcode) * static_cast<float>(1.0 / 15.0);
        else
            g = static_cast<float>(gcode * 0.06666666666666667);
        float a = s->amp[bits(b, 6)];
        float p[SONMOR_VLSUB] = {};
        if (half) {
            const int phase = static_cast<int>(bit(b));
            const int z = static_cast<int>(bit(b));
            if (coded)
                SONMOR_vocalithreadpulses(b, p, phase, 2);
            else
                ternarypulses(b, p, phase, 2);
            // With the flag at 0 the skipped positions are filled by interpolation, and the
            // amplitude is halved to match the averaging in the encoder.
            if (!z) {
                float f[SONMOR_VLSUB];
                interpolate(p, f);
                for (int i = 1 - phase; i < SONMOR_VLSUB; i += 2) p[i] = f[i];
                a *= 0.5f;
            }
        } else if (coded) {
            SONMOR_vocalithreadpulses(b, p, 0, 1);
        } else {
            ternarypulses(b, p, 0, 1);
        }
        float* out = s->x + 324 + SONMOR_VLSUB * sub;
        // The real delay is 108 + lag, so the 108 samples read lie before the subframe being
        // written. For the first subframe a lag of 216 reaches exactly x[0].
        const float* past = s->x + 216 + SONMOR_VLSUB * sub - lag;
        for (int i = 0; i < SONMOR_VLSUB; ++i) out[i] = a * p[i] + g * past[i];
    }
    // Keeps the last 324 excitation samples for the next frame's lags. The move leaves x[324]
    // onward intact, and the loop below then replaces that excitation in place with the 432 output
    // samples.
    std::memmove(s->x, s->x + 432, 324 * sizeof(float));
    static constexpr int groups[4][2] = {{0, 12}, {12, 24}, {24, 36}, {36, 432}};
    float alpha[SONMOR_VLORDER + 1];
    for (const auto& gr : groups) {
        for (int i = 0; i < SONMOR_VLORDER; ++i) s->k[i] += d[i];
        directform(s->k, alpha);
        for (int n = gr[0]; n < gr[1]; ++n) {
            float y = s->x[324 + n];
            // mem[(memnext - j) mod 12] is y[n - j]
            for (int j = 1; j <= SONMOR_VLORDER; ++j)
                y -= alpha[j] * s->mem[(s->memnext - j + 2 * SONMOR_VLORDER) % SONMOR_VLORDER];
            // The filter memory takes the value without the bias, so the bias does not feed back
            // into later samples.
            s->mem[s->memnext] = y;
            s->memnext = (s->memnext + 1) % SONMOR_VLORDER;
            s->x[324 + n] = y + bias;
        }
    }
}

// NaN gives 0 and large values are clamped first, because converting an out-of-range float to an
// integer is undefined. The cast drops the fraction.
int16_t SONMOR_vocalithto16(float v) {
    if (v != v) return 0;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return static_cast<int16_t>(v);
}

// ---- Encoder ----

void SONMOR_vocalithputbits(SONMOR_VLENCODER* e, uint32_t value, int32_t n) {
    // Fills bytes from the least significant bit, as refill reads them, and leaves at most 7 bits
    // pending. No bound on out is kept here; the caller must provide enough room.
    e->accumulator |= (value & ((1u << n) - 1)) << e->pending;
    e->pending += n;
    while (e->pending > 7) {
        e->out[e->bytes++] = static_cast<uint8_t>(e->accumulator);
        e->accumulator >>= 8;
        e->pending -= 8;
    }
}

// Pads the last byte with zero bits. It is needed once the final frame is done, or wherever the
// next data must begin on a byte.
void SONMOR_vocalithflush(SONMOR_VLENCODER* e) {
    if (e->pending > 0) {
        e->out[e->bytes++] = static_cast<uint8_t>(e->accumulator);
        e->accumulator = 0;
        e->pending = 0;
    }
}

void SONMOR_vocalithencodeinit(int32_t halfrate, const SONMOR_VLSETTINGS* st, uint8_t* out,
                               SONMOR_VLENCODER* e) {
    std::memset(e, 0, sizeof *e);
    e->out = out;
    e->halfrate = halfrate ? 1 : 0;
    e->maxpulse = st->maxpulse;
    float th = st->threshold;
    if (th < -15.0f) th = -15.0f;
    if (th > 0.0f) th = 0.0f;
    const int t = static_cast<int>(-th);
    e->threshold = -t;
    // The smallest amplitude is stored in steps of 8: 64 gives m = 7, and (7 + 1) * 8 = 64 again.
    // Values outside 8 to 128 are clamped.
    long m = std::lround(st->smallest * 0.125) - 1;
    m = m < 0 ? 0 : (m > 15 ? 15 : m);
    long bb = std::lround((st->ratio - 1.04) * 1000.0);
    bb = bb < 0 ? 0 : (bb > 63 ? 63 : bb);
    // Amplitude and ratio are rebuilt from the stored codes, not taken from the settings, so the
    // encoder quantises with what the decoder will use.
    e->smallest = static_cast<double>((m + 1) * 8);
    e->ratio = 1.04 + static_cast<double>(bb) * 0.001;
    e->codedscale = st->codedscale;
    e->ternaryscale = st->ternaryscale;
    e->interpolation = st->interpolation;
    SONMOR_vocalithputbits(e, static_cast<uint32_t>(e->halfrate), 1);
    SONMOR_vocalithputbits(e, static_cast<uint32_t>(t), 4);
    SONMOR_vocalithputbits(e, static_cast<uint32_t>(m), 4);
    SONMOR_vocalithputbits(e, static_cast<uint32_t>(bb), 6);
}

namespace {

void putones(SONMOR_VLENCODER* e, int n) {
    for (; n > 0; --n) SONMOR_vocalithputbits(e, 1, 1);
}

// The inverse of SONMOR_vocalithreadpulses for one value. In state 1 the runs of ones are one
// shorter, so a wrong state1 would make the decoder misread what follows.
void putcode(SONMOR_VLENCODER* e, int v, bool state1) {
    const int mag = v < 0 ? -v : v;
    const uint32_t sign = v > 0 ? 1 : 0;
    if (mag == 0) {
        SONMOR_vocalithputbits(e, 0, 2);
    } else if (mag == 1) {
        if (state1) {
            SONMOR_vocalithputbits(e, 0, 1);
            SONMOR_vocalithputbits(e, 1, 1);
            SONMOR_vocalithputbits(e, sign, 1);
        } else {
            SONMOR_vocalithputbits(e, sign, 1);  // "10" = +1, "01" = -1
            SONMOR_vocalithputbits(e, sign ^ 1, 1);
        }
    } else if (mag < 7) {
        putones(e, state1 ? mag - 1 : mag);
        SONMOR_vocalithputbits(e, 0, 1);
        SONMOR_vocalithputbits(e, sign, 1);
    } else {
        putones(e, state1 ? 6 : 7);
        SONMOR_vocalithputbits(e, 0, 1);
        putones(e, mag - 7);
        SONMOR_vocalithputbits(e, 0, 1);
        SONMOR_vocalithputbits(e, sign, 1);
    }
}

void flushzeros(SONMOR_VLENCODER* e, int* pending, bool* state1) {
    int r = *pending;
    while (r > 0) {
        // A run code costs 8 + 6 = 14 bits in state 0, as much as seven single zeros, so shorter
        // runs go out singly. A run of 75 becomes one code for 70 and five single zeros.
        if (r < 7) {
            for (; r > 0; --r) SONMOR_vocalithputbits(e, 0, 2);
        } else {
            const int n = r < 70 ? r : 70;
            putones(e, *state1 ? 7 : 8);
            SONMOR_vocalithputbits(e, static_cast<uint32_t>(n - 7), 6);
            r -= n;
        }
        *state1 = false;
    }
    *pending = 0;
}

}  // namespace

void SONMOR_vocalithputpulses(SONMOR_VLENCODER* e, const int* values, int count) {
    // Zeros are only counted until a nonzero value or the end, since their coding depends on the
    // length of the run. They must go out before the next value, and they reset the state it is
    // coded in.
    int pending = 0;
    bool state1 = false;
    for (int i = 0; i < count; ++i) {
        const int v = values[i];
        if (v == 0) {
            ++pending;
            continue;
        }
        if (pending > 0) flushzeros(e, &pending, &state1);
        putcode(e, v, state1);
        const int mag = v < 0 ? -v : v;
        state1 = mag >= 2;
    }
    flushzeros(e, &pending, &state1);
}

namespace {

double energyhalf(const float* x) {
    float f[SONMOR_VLSUB];
    interpolate(x, f);
    double sum = 0.0;
    for (int i = 0; i < SONMOR_VLSUB; ++i) {
        // This equals half the difference between a sample and its interpolated value, so the sum
        // measures what interpolation fails to reproduce.
        const float d = x[i] - 0.5f * (x[i] + f[i]);
        sum += static_cast<double>(d) * d;
    }
    return sum;
}

}  // namespace

void SONMOR_vocalithencodeframe(const int16_t* samples, SONMOR_VLENCODER* e) {
    float x[SONMOR_VLFRAME];
    float res[SONMOR_VLFRAME];
    int pulses[SONMOR_VLSUB];
    for (int i = 0; i < SONMOR_VLFRAME; ++i) x[i] = samples[i];

    float r[SONMOR_VLORDER + 1];
    // Autocorrelation at lags 0 to 12 within this frame alone, the input to the recursion below.
    for (int l = 0; l <= SONMOR_VLORDER; ++l) {
        float sum = 0.0f;
        for (int i = l; i < SONMOR_VLFRAME; ++i) sum += x[i] * x[i - l];
        r[l] = sum;
    }
    double kk[SONMOR_VLORDER] = {};
    // A silent frame skips the recursion and keeps all coefficients at 0, avoiding a division by
    // zero.
    if (r[0] != 0.0f) {
        double p[SONMOR_VLORDER + 1], v[SONMOR_VLORDER + 1];
        for (int i = 0; i <= SONMOR_VLORDER; ++i) p[i] = v[i] = r[i];
        for (int n = 1; n <= SONMOR_VLORDER; ++n) {
            const double k = p[0] != 0.0 ? -p[1] / p[0] : 0.0;
            kk[n - 1] = k;
            if (n == SONMOR_VLORDER) break;
            p[0] += p[1] * k;
            for (int m = 1; m <= SONMOR_VLORDER - n; ++m) {
                // p[m] must be set before v[m], and m must rise: both lines need the old p[m + 1],
                // which the next turn overwrites.
                p[m] = p[m + 1] + k * v[m];
                v[m] = v[m] + k * p[m + 1];
            }
        }
    }
    bool coded = false;
    float d[SONMOR_VLORDER];
    for (int i = 0; i < SONMOR_VLORDER; ++i) {
        const double a = std::fabs(kk[i]);
        const double s = kk[i] < 0 ? -1.0 : 1.0;
        // Stretches large coefficients so that quantisation is finer near 1. For -0.9: u = -(1.8 -
        // 0.675) = -1.125, times 19.384 is -21.8, so q = -22 and the code is 10.
        const double u = a < 0.675 ? kk[i] : (a < 0.95 ? s * (2 * a - 0.675) : s * (8 * a - 6.375));
        long q = std::lround(static_cast<float>(u * 19.384));
        if (i < 4) {
            q = q < -32 ? -32 : (q > 31 ? 31 : q);
            SONMOR_vocalithputbits(e, static_cast<uint32_t>(q + 32), 6);
            if (i == 0) coded = q < e->threshold;
        } else {
            q = q < -16 ? -16 : (q > 15 ? 15 : q);
            SONMOR_vocalithputbits(e, static_cast<uint32_t>(q + 16), 5);
        }
        // Undoes the stretch as the decoder's table does, so e->k follows the decoder's k. For q =
        // -22: 22 * 0.0515873 = 1.1349, and half of it plus 0.3375 gives -0.90496, which is
        // -V[22].
        const double z0 = static_cast<double>(q) * 0.051587301587301584;
        const double az = std::fabs(z0), sz = z0 < 0 ? -1.0 : 1.0;
        const double z =
            az < 0.675 ? z0 : (az < 1.225 ? sz * (az * 0.5 + 0.3375) : sz * (az * 0.125 + 0.796875));
        d[i] = (static_cast<float>(z) - e->k[i]) * 0.25f;
    }

    // The groups must match those in SONMOR_vocalithdecodeframe, so that this filter is the
    // inverse of the decoder's at the same samples.
    static constexpr int groups[4][2] = {{0, 12}, {12, 24}, {24, 36}, {36, 432}};
    float alpha[SONMOR_VLORDER + 1];
    for (const auto& gr : groups) {
        for (int i = 0; i < SONMOR_VLORDER; ++i) e->k[i] += d[i];
        directform(e->k, alpha);
        for (int n = gr[0]; n < gr[1]; ++n) {
            float acc = x[n];
            for (int j = 1; j <= SONMOR_VLORDER; ++j) {
                // The first 12 samples reach back into the end of the previous frame, saved in
                // e->input after the loop.
                const float past = n - j >= 0 ? x[n - j] : e->input[SONMOR_VLORDER + (n - j)];
                acc += alpha[j] * past;
            }
            res[n] = acc;
        }
    }
    std::memcpy(e->input, x + SONMOR_VLFRAME - SONMOR_VLORDER, sizeof e->input);

    if (!coded) {
        int run = 0;
        for (int n = 0; n < SONMOR_VLFRAME - 1; ++n) {
            if (res[n] * res[n + 1] <= 0.0f) {
                run = 0;
            } else if (++run > 2) {
                // In ternary frames a stretch of one sign keeps its first three samples and the
                // rest shrink to a thousandth. They keep their sign, so the run goes on until the
                // sign changes or a product is zero.
                res[n + 1] *= 0.001f;
            }
        }
    }

    const int step = e->halfrate ? 2 : 1;
    for (int sub = 0; sub < 4; ++sub) {
        float* es = res + SONMOR_VLSUB * sub;
        int lag = 0;
        double best = 0.0;
        for (int l = 0; l <= 216; ++l) {
            double c = 0.0;
            for (int i = 0; i < SONMOR_VLSUB; ++i) c += static_cast<double>(es[i]) * e->h[216 - l + i];
            // The strict comparison keeps the shortest lag among equals. Lag 0 is taken
            // unconditionally, so there is a choice even when no correlation is positive.
            if (l == 0 || c > best) {
                best = c;
                lag = l;
            }
        }
        SONMOR_vocalithputbits(e, static_cast<uint32_t>(lag), 8);
        const float* hp = e->h + 216 - lag;
        double eh = 0.0;
        for (int i = 0; i < SONMOR_VLSUB; ++i) eh += static_cast<double>(hp[i]) * hp[i];
        double g = eh > 0.0 ? best / eh : 1.0;
        g = g < 0.0 ? 0.0 : (g > 1.0 ? 1.0 : g);
        const long gcode = std::lround(15.0 * g);
        SONMOR_vocalithputbits(e, static_cast<uint32_t>(gcode), 4);
        // The prediction uses the gain rebuilt from its code, because the decoder knows only that
        // value.
        const float gp = static_cast<float>(gcode * 0.06666666666666667);
        for (int i = 0; i < SONMOR_VLSUB; ++i) es[i] -= gp * hp[i];

        int phase = 0;
        double ratio = 1.0;
        if (e->halfrate) {
            float before[SONMOR_VLSUB], f[SONMOR_VLSUB];
            std::memcpy(before, es, sizeof before);
            interpolate(before, f);
            const double e1 = energyhalf(before);
            // Each sample is joined with its interpolated value before half the positions are
            // dropped. The phase with more energy survives, and a tie goes to the odd positions.
            for (int i = 0; i < SONMOR_VLSUB; ++i) es[i] = before[i] + f[i];
            double even = 0.0, odd = 0.0;
            for (int i = 0; i < SONMOR_VLSUB; ++i) (i & 1 ? odd : even) += static_cast<double>(es[i]) * es[i];
            phase = even <= odd ? 1 : 0;
            for (int i = 1 - phase; i < SONMOR_VLSUB; i += 2) es[i] = 0.0f;
            const double e2 = energyhalf(es);
            ratio = e1 > 0.0 ? e2 / e1 : 1.0;
        }

        float sum = 0.0f;
        for (int i = 0; i < SONMOR_VLSUB; ++i) sum += es[i] * es[i];
        // The factor is 1 / 108, so this is the root mean square of the subframe, scaled by the
        // setting for the pulse coding in use.
        float amp = std::sqrt(sum * 0.009259259f) * (coded ? e->codedscale : e->ternaryscale);
        const float smallest = static_cast<float>(e->smallest);
        // The floor also keeps the logarithm below away from zero on a silent subframe.
        if (amp < smallest) amp = smallest;
        // With a smallest amplitude of 64, a ratio of 1.068 and amp 128, log 2 / log 1.068 is 10.5
        // and the index 11, which stands for about 132.
        long index = std::lround(std::log(amp / smallest) / std::log(e->ratio));
        if (index > 63) index = 63;
        if (index < 0) index = 0;
        SONMOR_vocalithputbits(e, static_cast<uint32_t>(index), 6);
        const float a = static_cast<float>(e->smallest * std::pow(e->ratio, static_cast<double>(index)));
        const bool interpolated = ratio >= e->interpolation;
        if (e->halfrate) {
            SONMOR_vocalithputbits(e, static_cast<uint32_t>(phase), 1);
            SONMOR_vocalithputbits(e, interpolated ? 0u : 1u, 1);
        }

        int count = 0;
        // es is overwritten with the quantised pulses, since the history must be built from what
        // the decoder will have. Ternary bits go out at once; coded pulses are collected first
        // because zero runs span several of them.
        for (int i = phase; i < SONMOR_VLSUB; i += step) {
            if (coded) {
                long v = std::lround(es[i] / a);
                const long lim = static_cast<long>(e->maxpulse);
                v = v < -lim ? -lim : (v > lim ? lim : v);
                es[i] = static_cast<float>(v) * a;
                pulses[count++] = static_cast<int>(v);
            } else {
                long v = std::lround(0.5f * es[i] / a);
                v = v < -1 ? -1 : (v > 1 ? 1 : v);
                if (v == 0) {
                    SONMOR_vocalithputbits(e, 0, 1);
                } else {
                    SONMOR_vocalithputbits(e, 1, 1);
                    SONMOR_vocalithputbits(e, v > 0 ? 1u : 0u, 1);
                }
                es[i] = 2.0f * static_cast<float>(v) * a;
            }
        }
        if (coded) SONMOR_vocalithputpulses(e, pulses, count);
        if (e->halfrate && interpolated) {
            float f[SONMOR_VLSUB];
            interpolate(es, f);
            // Gives the decoder's result: there the pulses are interpolated and the amplitude
            // halved.
            for (int i = 0; i < SONMOR_VLSUB; ++i) es[i] = (es[i] + f[i]) * 0.5f;
        }
        // Adding the prediction back yields the excitation the decoder reconstructs. It becomes
        // the newest 108 of the 324 history samples, so the next subframe's lag search can use it.
        for (int i = 0; i < SONMOR_VLSUB; ++i) es[i] += gp * hp[i];
        std::memmove(e->h, e->h + SONMOR_VLSUB, 216 * sizeof(float));
        std::memcpy(e->h + 216, es, SONMOR_VLSUB * sizeof(float));
    }
}
