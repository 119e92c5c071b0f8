// Band-limited interpolation with a windowed-sinc table in fixed point: 15-bit time
// fractions, two wings summed separately, the table stepped more slowly when going
// down in rate so that the filter's cut-off follows the new rate.
#include <algorithm>
#include <array>
#include <cmath>

#include "sonmor/filter.h"
#include "sonmor/sonmor.h"

namespace {

constexpr int kWindow = 4096;
constexpr int32_t kGain = 14008;
constexpr uint32_t kOne = 32768;  // one input sample in time units

double besseli0(double x) {
    const double half = x / 2;
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 500; ++k) {
        term *= (half / k) * (half / k);
        sum += term;
        if (term < sum * 1e-21) break;
    }
    return sum;
}

std::array<int16_t, SONMOR_SINCENTRIES> maketable() {
    std::array<int16_t, SONMOR_SINCENTRIES> t{};
    const double pi = 3.14159265358979323846;
    const double i0beta = besseli0(9.0);
    for (int i = 0; i < SONMOR_SINCENTRIES; ++i) {
        const double x = 0.9 * i / double(SONMOR_SINCPERCROSSING);
        const double sinc = i == 0 ? 1.0 : std::sin(pi * x) / (pi * x);
        const double r = double(i) / double(SONMOR_SINCENTRIES - 1);
        const double w = besseli0(9.0 * std::sqrt(1.0 - r * r)) / i0beta;
        t[size_t(i)] = int16_t(std::trunc(32767.0 * sinc * w + 0.5));
    }
    return t;
}

// One wing: samples x[0], x[dir], x[2 dir] ... against the table at pos >> 7, stepping
// pos by d, while the entry is below limit. Each product is rounded at bit 13.
inline int32_t wing(const int16_t* x, int dir, const int16_t* h, uint32_t pos, uint32_t d, uint32_t limit) {
    int32_t sum = 0;
    for (; (pos >> 7) < limit; pos += d, x += dir) {
        int32_t v = int32_t(h[pos >> 7]) * int32_t(*x);
        v += v & 0x2000;
        sum += v >> 14;
    }
    return sum;
}

struct Kernel {
    uint64_t step;  // input time per output sample
    uint32_t d;     // table positions (1/128 entry) per input sample
    int32_t gain;
    const int16_t* h;

    int16_t at(const int16_t* xk, uint32_t p) const {
        const uint32_t q = (kOne - p) & (kOne - 1);
        uint32_t rightpos = (q * d) >> 15;
        if (p == 0) rightpos += d;
        const int32_t left = wing(xk, -1, h, (p * d) >> 15, d, SONMOR_SINCENTRIES);
        const int32_t right = wing(xk + 1, 1, h, rightpos, d, SONMOR_SINCENTRIES - 1);
        const int64_t v = (int64_t((left + right) >> 2) * gain + 4096) >> 13;
        return int16_t(std::clamp<int64_t>(v, -32768, 32767));
    }
};

}  // namespace

const int16_t* SONMOR_sinctable() {
    static const std::array<int16_t, SONMOR_SINCENTRIES> table = maketable();
    return table.data();
}

int32_t SONMOR_resample(const int16_t* input, int32_t count, int16_t* output, int32_t outcount,
                        double factor) {
    if (outcount <= 0 || !(factor > 0)) return 0;
    // History each side of the window covers the longest wing, so blocks join seamlessly.
    const int32_t history = int32_t(33.0 * std::max(1.0, 1.0 / factor) + 10.0);
    const int32_t advance = kWindow - 2 * history;
    if (advance <= 0) return 0;
    Kernel kernel;
    kernel.step = uint64_t(kOne / factor + 0.5);
    kernel.d = uint32_t(std::min(256.0, 256.0 * factor) * 128.0 + 0.5);
    kernel.gain = factor >= 1.0 ? kGain : int32_t(kGain * factor + 0.5);
    kernel.h = SONMOR_sinctable();

    int16_t window[kWindow];
    int32_t written = 0;
    for (int64_t base = 0; written < outcount; base += advance) {
        for (int i = 0; i < kWindow; ++i) {
            const int64_t j = base - history + i;
            window[i] = j >= 0 && j < count ? input[j] : 0;
        }
        const int64_t end = base + advance;
        for (; written < outcount; ++written) {
            const uint64_t t = uint64_t(written) * kernel.step;
            const int64_t k = int64_t(t >> 15);
            if (k >= end) break;
            output[written] = kernel.at(window + (k - base + history), uint32_t(t & (kOne - 1)));
        }
        progress(int32_t(int64_t(100) * written / outcount));
    }
    return written;
}
