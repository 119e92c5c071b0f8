// The mixing kernels. The plain set defines the arithmetic; the SSE set computes
// the same single-precision operations four outputs at a time, so both give the
// same bits.
#include "sound/mixint.h"
#include "sound/sound.h"
#include "tolm/pc/cpu.h"

#include <cstring>
#include <immintrin.h>

namespace {

// Does the innermost arithmetic of the mixer: adding a scaled source to a mix buffer, turning
// encoded samples into floats, interpolating between them and rounding to 16-bit PCM. The sources
// and the resampler call through the SOUND_kernels table, which starts on the plain functions and
// is rebound by SOUND_selectkernels from the processor's features and the settings. The lookup
// tables are built once at start-up and serve both kernel sets.
struct Tables {
    float byte8[256];
    float nibble[13][16];
    Tables() {
        // The byte is a signed sample scaled to the 16-bit range: 0x80 gives -32,768 and 0x7F
        // gives 32,512.
        for (int b = 0; b < 256; ++b) byte8[b] = static_cast<float>(static_cast<int8_t>(b)) * 256.0f;
        for (int s = 0; s < 13; ++s)
            for (int n = 0; n < 16; ++n) {
                // Puts the nibble in the top four bits of a 16-bit value so that its sign extends,
                // then the shift scales it down: nibble 15 is -4,096 at shift 0 and -1 at shift
                // 12.
                const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(n) << 28) >> 16;
                nibble[s][n] = static_cast<float>(v >> s);
            }
    }
};
const Tables tables;

// The step to the single-precision fraction of the cubic resampler: the float
// nearest 0.000015258, slightly below 1 / 65,536.
constexpr float CUBICSCALE = 0.000015258f;

void accumulate(float* mix, const float* src, int32_t n, float g) {
    for (int32_t i = 0; i < n; ++i) mix[i] += src[i] * g;
}

void from16(float* out, const uint8_t* src, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        out[i] = static_cast<float>(static_cast<int16_t>(src[2 * i] | src[2 * i + 1] << 8));
}

// The high half of acc picks the sample and the low half the fraction: 0x18000 lies midway between
// s[1] and s[2]. The sample after the current one is read even at fraction 0, so it must exist.
inline float linearone(const float* s, uint32_t acc) {
    const float* p = s + (acc >> 16);
    const float f = static_cast<float>(acc & 0xFFFF) * (1.0f / 65536.0f);
    return p[0] + (p[1] - p[0]) * f;
}

// Catmull-Rom interpolation between p[1] and p[2], with p[0] and p[3] shaping the slopes; at t = 0
// it yields p[1] exactly. Four samples from the current index on must be readable.
inline float cubicone(const float* s, uint32_t acc) {
    const float* p = s + (acc >> 16);
    const float sm1 = p[0], s0 = p[1], s1 = p[2], s2 = p[3];
    const float t = static_cast<float>(acc & 0xFFFF) * CUBICSCALE;
    const float a = 0.5f * t * (s1 - sm1);
    const float b = t * t * (2.0f * s1 + sm1 - 0.5f * (5.0f * s0 + s2));
    const float c = t * t * t * 0.5f * (3.0f * (s0 - s1) - sm1 + s2);
    return s0 + a + b + c;
}

void linear(float* out, const float* s, int32_t n, uint32_t frac, uint32_t step) {
    uint32_t acc = frac;
    for (int32_t i = 0; i < n; ++i, acc += step) out[i] = linearone(s, acc);
}

void cubic(float* out, const float* s, int32_t n, uint32_t frac, uint32_t step) {
    uint32_t acc = frac;
    for (int32_t i = 0; i < n; ++i, acc += step) out[i] = cubicone(s, acc);
}

void accumulatesse(float* mix, const float* src, int32_t n, float g) {
    const __m128 gg = _mm_set1_ps(g);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(mix + i, _mm_add_ps(_mm_loadu_ps(mix + i), _mm_mul_ps(_mm_loadu_ps(src + i), gg)));
    // The last n % 4 frames take the plain formula.
    for (; i < n; ++i) mix[i] += src[i] * g;
}

void linearsse(float* out, const float* s, int32_t n, uint32_t frac, uint32_t step) {
    uint32_t acc = frac;
    int32_t i = 0;
    const __m128 scale = _mm_set1_ps(1.0f / 65536.0f);
    for (; i + 4 <= n; i += 4) {
        // Each output may come from an unrelated input position, so the samples are gathered one
        // by one and only the arithmetic runs four wide.
        alignas(16) float a[4], b[4], f[4];
        for (int k = 0; k < 4; ++k, acc += step) {
            const float* p = s + (acc >> 16);
            a[k] = p[0];
            b[k] = p[1];
            f[k] = static_cast<float>(acc & 0xFFFF);
        }
        const __m128 va = _mm_load_ps(a);
        const __m128 vf = _mm_mul_ps(_mm_load_ps(f), scale);
        _mm_storeu_ps(out + i, _mm_add_ps(va, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(b), va), vf)));
    }
    for (; i < n; ++i, acc += step) out[i] = linearone(s, acc);
}

void cubicsse(float* out, const float* s, int32_t n, uint32_t frac, uint32_t step) {
    uint32_t acc = frac;
    int32_t i = 0;
    const __m128 half = _mm_set1_ps(0.5f), two = _mm_set1_ps(2.0f), three = _mm_set1_ps(3.0f),
                 five = _mm_set1_ps(5.0f), scale = _mm_set1_ps(CUBICSCALE);
    for (; i + 4 <= n; i += 4) {
        alignas(16) float q[4][4], f[4];
        for (int k = 0; k < 4; ++k, acc += step) {
            const float* p = s + (acc >> 16);
            for (int j = 0; j < 4; ++j) q[j][k] = p[j];
            f[k] = static_cast<float>(acc & 0xFFFF);
        }
        // The operations below keep the grouping of cubicone; regrouping them would change the
        // rounding and the two sets would no longer agree bit for bit.
        const __m128 sm1 = _mm_load_ps(q[0]), s0 = _mm_load_ps(q[1]), s1 = _mm_load_ps(q[2]),
                     s2 = _mm_load_ps(q[3]);
        const __m128 t = _mm_mul_ps(_mm_load_ps(f), scale);
        const __m128 tt = _mm_mul_ps(t, t);
        const __m128 a = _mm_mul_ps(_mm_mul_ps(half, t), _mm_sub_ps(s1, sm1));
        const __m128 b = _mm_mul_ps(tt, _mm_sub_ps(_mm_add_ps(_mm_mul_ps(two, s1), sm1),
                                                   _mm_mul_ps(half, _mm_add_ps(_mm_mul_ps(five, s0), s2))));
        const __m128 c = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(tt, t), half),
                                    _mm_add_ps(_mm_sub_ps(_mm_mul_ps(three, _mm_sub_ps(s0, s1)), sm1), s2));
        _mm_storeu_ps(out + i, _mm_add_ps(_mm_add_ps(_mm_add_ps(s0, a), b), c));
    }
    for (; i < n; ++i, acc += step) out[i] = cubicone(s, acc);
}

int32_t boundset;

}  // namespace

const float SOUND_blockk0[4] = {0.0f, 0.9375f, 1.796875f, 1.53125f};
const float SOUND_blockk1[4] = {0.0f, 0.0f, -0.8125f, -0.859375f};

float SOUND_blocknibble(int32_t shift, int32_t nibble) { return tables.nibble[shift][nibble & 15]; }
float SOUND_byte8(uint8_t b) { return tables.byte8[b]; }

// The first byte holds the filter in its high nibble and the shift in its low one; the other 14
// bytes hold 28 samples, high nibble first. The history carries over, so groups must be decoded in
// order or the history restored.
void SOUND_decodegroup(const uint8_t* g, float* out, float* s1p, float* s2p) {
    int32_t f = g[0] >> 4;
    int32_t shift = g[0] & 15;
    // Filters 4..15 and shifts 13..15 lie outside the tables.
    if (f > 3) f = 0;
    if (shift > 12) shift = 12;
    const float k0 = SOUND_blockk0[f], k1 = SOUND_blockk1[f];
    const float* q = tables.nibble[shift];
    float s1 = *s1p, s2 = *s2p;
    for (int i = 0; i < 28; ++i) {
        const uint8_t b = g[1 + i / 2];
        const int n = (i & 1) ? (b & 15) : (b >> 4);
        // With filter 1, a history of 100 and a table value of 7 this gives 100 * 0.9375 + 7 =
        // 100.75. The result is not clipped and feeds the next prediction as it is.
        const float o = s2 * k1 + (s1 * k0 + q[n]);
        s2 = s1;
        s1 = o;
        out[i] = o;
    }
    *s1p = s1;
    *s2p = s2;
}

SOUNDKERNELS SOUND_kernels = {accumulate, from16, SOUND_decodegroup, linear, cubic};

namespace {

// CPUID leaf 1 EDX bit 25: SSE; extended leaf 8000_0001 EDX bit 31: 3DNow!.
void features(bool* sse, bool* k3d) {
    *sse = *k3d = false;
    if (!CPU_hascpuid()) return;
    uint32_t r[4];
    CPU_cpuid(r, 1);
    *sse = (r[2] >> 25) & 1;
    // Leaf 0x80000000 answers the highest extended leaf, which must be known before the feature
    // leaf above it may be asked for.
    CPU_cpuid(r, 0x80000000u);
    if (r[0] >= 0x80000001u) {
        CPU_cpuid(r, 0x80000001u);
        *k3d = (r[2] >> 31) & 1;
    }
}

}  // namespace

void SOUND_selectkernels() {
    bool sse, k3d;
    features(&sse, &k3d);
    const SOUNDSETTINGS* s = SOUND_settings();
    // No 3DNow! set is built: such a processor takes the plain kernels, which
    // define the arithmetic.
    const bool usesse = !k3d && sse && (s->allowsse || s->voices == 0);
    // Starts from the plain set each time, so a repeated call can also go back from SSE.
    SOUND_kernels = {accumulate, from16, SOUND_decodegroup, linear, cubic};
    boundset = 0;
    if (usesse) {
        SOUND_kernels.accumulate = accumulatesse;
        SOUND_kernels.linear = linearsse;
        SOUND_kernels.cubic = cubicsse;
        boundset = 1;
    }
}

int32_t SOUND_kernelset() { return boundset; }

int16_t SOUND_floatto16(float v) {
    // Adding 1.5 * 2^23 brings the sum to where a float's last mantissa bit is worth 1, so the
    // addition itself rounds: 2.5 becomes 2 and 3.5 becomes 4. The clip below holds for inputs
    // within about 2^21 either way, the reach of 22 signed bits.
    const float biased = v + 12582912.0f;
    uint32_t bits;
    std::memcpy(&bits, &biased, 4);
    const int32_t r = static_cast<int32_t>(bits << 10) >> 10;
    if (r > 32767) return 32767;
    if (r < -32768) return -32768;
    return static_cast<int16_t>(r);
}

// The stride counts samples, not bytes; 2 fills one side of an interleaved stereo buffer.
void SOUND_floatto16n(const float* in, int16_t* out, int32_t n, int32_t stride) {
    for (int32_t i = 0; i < n; ++i) out[i * stride] = SOUND_floatto16(in[i]);
}
