// The band-limited re-sampler: its table, its block windowing and what it does to tones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "sonmor/filter.h"
#include "tolm/cmn/mem.h"

namespace {

using Samples = std::vector<int16_t>;
const double pi = 3.14159265358979323846;

// One output sample evaluated over the whole signal, samples outside it reading 0.
int16_t evaluate(const Samples& x, double factor, int64_t n) {
    const int16_t* h = SONMOR_sinctable();
    // Distance between output samples, in 1/32768 of an input sample: 16384 for factor 2 and 65536
    // for factor 0.5.
    const auto step = uint64_t(32768.0 / factor + 0.5);
    // Table distance per input sample, in 1/128 of an entry. Below factor 1 it shrinks, which
    // widens the filter over more input and lowers its cutoff: 32768 at factor 1, 16384 at 0.5.
    const auto d = uint32_t(std::min(256.0, 256.0 * factor) * 128.0 + 0.5);
    // A widened filter sums more terms, so the gain falls in proportion, to 7004 at factor 0.5.
    const int32_t gain = factor >= 1.0 ? 14008 : int32_t(14008 * factor + 0.5);
    const uint64_t t = uint64_t(n) * step;
    const auto k = int64_t(t >> 15);
    const auto p = uint32_t(t & 32767);
    auto at = [&](int64_t j) { return j >= 0 && j < int64_t(x.size()) ? int32_t(x[size_t(j)]) : 0; };
    auto term = [&](uint32_t pos, int64_t j) {
        int32_t v = h[pos >> 7] * at(j);
        // Bit 13 is half of the unit shifted out, so this rounds to nearest: 24576 is 1.5 units
        // and becomes 2.
        if (v & 0x2000) v += 0x2000;
        return v >> 14;
    };
    int32_t left = 0, right = 0;
    int64_t j = k;
    // The left wing includes sample k itself and walks back in time.
    for (uint32_t pos = (p * d) >> 15; (pos >> 7) < 8192; pos += d) left += term(pos, j--);
    uint32_t pos = (((32768 - p) % 32768) * d) >> 15;
    // On an exact input position the modulo yields 0, yet sample k + 1 lies a full step away.
    // Without this it would get the centre weight that sample k already has.
    if (p == 0) pos += d;
    // The right wing stops one entry sooner than the left. The sums do not suffer, as the last
    // entry is 0.
    for (j = k + 1; (pos >> 7) < 8191; pos += d) right += term(pos, j++);
    const int64_t v = (int64_t((left + right) >> 2) * gain + 4096) >> 13;
    return int16_t(std::clamp<int64_t>(v, -32768, 32767));
}

// A fixed seed makes runs repeatable. The two extremes side by side exercise the clamping; they
// need a count of at least 3.
Samples noise(size_t count) {
    Samples s(count);
    uint32_t x = 99;
    for (auto& v : s) v = int16_t((x = x * 1664525u + 1013904223u) >> 16);
    s[count / 2] = -32768;
    s[count / 2 + 1] = 32767;
    return s;
}

Samples tone(double hz, double rate, size_t count, double amplitude) {
    Samples s(count);
    for (size_t i = 0; i < count; ++i)
        s[i] = int16_t(std::lround(amplitude * std::sin(2 * pi * hz * double(i) / rate)));
    return s;
}

// The length is truncated, so 7 samples at factor 0.05 ask for none and the expected return is 0.
Samples resample(const Samples& in, double factor) {
    Samples out(size_t(std::trunc(double(in.size()) * factor)), 0x5555);
    EXPECT_EQ(SONMOR_resample(in.data(), int32_t(in.size()), out.data(), int32_t(out.size()), factor),
              int32_t(out.size()));
    return out;
}

struct Fit {
    double amplitude;
    double residual;  // rms of what the fitted sine leaves, relative to the sine's rms
};

// Least-squares sine of angular frequency w (per sample) over y[from, to).
Fit fitsine(const Samples& y, double w, size_t from, size_t to) {
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (size_t j = from; j < to; ++j) {
        const double s = std::sin(w * double(j)), c = std::cos(w * double(j));
        ss += s * s, sc += s * c, cc += c * c, ys += y[j] * s, yc += y[j] * c;
    }
    // Solves the 2 x 2 normal equations for the sine and cosine weights. The determinant is
    // nonzero as long as the two are independent over the range, so w must not be a multiple of
    // pi.
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double err = 0, sig = 0;
    for (size_t j = from; j < to; ++j) {
        const double f = a * std::sin(w * double(j)) + b * std::cos(w * double(j));
        err += (y[j] - f) * (y[j] - f);
        sig += f * f;
    }
    return {std::hypot(a, b), std::sqrt(err / sig)};
}

double rms(const Samples& y, size_t from, size_t to) {
    double sum = 0;
    for (size_t j = from; j < to; ++j) sum += double(y[j]) * y[j];
    return std::sqrt(sum / double(to - from));
}

TEST(SonmorResample, TableIsTheKaiserWindowedSinc) {
    const int16_t* h = SONMOR_sinctable();
    EXPECT_EQ(h[0], 32767);
    EXPECT_EQ(h[8191], 0);
    EXPECT_EQ(h[8190], 0);
    const double i0beta = std::cyl_bessel_i(0.0, 9.0);
    int differ = 0;
    for (int i = 0; i < 8192; ++i) {
        // There are 256 entries per input sample, and 0.9 puts the cutoff a little below the band
        // edge.
        const double x = 0.9 * i / 256.0;
        const double sinc = i == 0 ? 1.0 : std::sin(pi * x) / (pi * x);
        const double r = i / 8191.0;
        const double w = std::cyl_bessel_i(0.0, 9.0 * std::sqrt(1.0 - r * r)) / i0beta;
        // Adding 0.5 and truncating is not rounding to nearest below zero: -2.3 gives -1. The
        // expression has to stay in this form to match the table.
        if (h[i] != int16_t(std::trunc(32767.0 * sinc * w + 0.5))) ++differ;
    }
    EXPECT_EQ(differ, 0);
    EXPECT_LT(h[256 + 30], 0);  // first lobe below zero past the first crossing (256 / 0.9)
}

TEST(SonmorResample, BlocksGiveTheSameSamplesAsTheWholeSignal) {
    const Samples longer = noise(15000);
    const Samples shorter = noise(7);
    for (double factor : {2.0, 0.5, 1.0, 1.37, 0.73, 0.3, 0.05, 3.7}) {
        // Seven samples are fewer than the filter spans, so both ends of the signal fall inside
        // one window.
        for (const Samples* in : {&longer, &shorter}) {
            const Samples out = resample(*in, factor);
            int mismatches = 0;
            for (size_t n = 0; n < out.size(); ++n) mismatches += out[n] != evaluate(*in, factor, int64_t(n));
            EXPECT_EQ(mismatches, 0) << factor << " over " << in->size();
        }
    }
}

TEST(SonmorResample, ToneStaysASineUpAndDown) {
    const Samples in = tone(1000, 22050, 8192, 16000);
    for (double rate : {44100.0, 11025.0}) {
        const Samples out = resample(in, rate / 22050);
        // The filter reaches 32 input samples to each side, or 64 at factor 0.5. Leaving out 300
        // outputs at each end keeps the signal's edges out of the fit.
        const Fit fit = fitsine(out, 2 * pi * 1000 / rate, 300, out.size() - 300);
        EXPECT_LT(20 * std::log10(fit.residual), -50.0) << rate;
        // The expected level is about 0.95: the table's sum of 2 / 0.9, divided by 4, times 14008
        // / 8192.
        EXPECT_GT(fit.amplitude / 16000, 0.93) << rate;
        EXPECT_LT(fit.amplitude / 16000, 0.97) << rate;
    }
}

// The new rate is 11025 Hz, so 9000 Hz lies above its 5512.5 Hz limit and would fold to 2025 Hz if
// it were let through.
TEST(SonmorResample, ToneAboveTheNewBandIsRemoved) {
    const Samples in = tone(9000, 22050, 8192, 16000);
    const Samples out = resample(in, 0.5);
    const double ratio = rms(out, 300, out.size() - 300) / (16000 / std::sqrt(2.0));
    EXPECT_LT(20 * std::log10(ratio), -50.0);
}

// The hook lambda captures nothing, so the list it appends to needs static storage.
std::vector<int32_t> reported;

TEST(SonmorResample, ProgressIsReportedAfterEveryBlock) {
    reported.clear();
    SONMOR_setprogresshook([](int32_t count) { reported.push_back(count); });
    resample(noise(20000), 0.5);
    // Removes the hook so that later tests do not append to the list.
    SONMOR_setprogresshook(nullptr);
    ASSERT_GE(reported.size(), 5u);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(reported.back(), 100);
}

TEST(SonmorResample, FactorBelowTheWindowLimitProducesSilence) {
    const Samples in = noise(5000);
    Samples out(49, 7);
    // The direct call reports 0 samples and leaves the buffer alone, so the sevens survive.
    EXPECT_EQ(SONMOR_resample(in.data(), 5000, out.data(), 49, 0.0099), 0);
    EXPECT_EQ(out, Samples(49, 7));

    MEM_startup();
    SINFO* sinfo = allocsinfo();
    SSOUND* s = &sinfo->sounds[0];
    s->channels = 1;
    s->count = 5000;
    s->rate = 22050;
    ASSERT_EQ(allocsoundsamples(s), 0);
    std::copy(in.begin(), in.end(), s->samples[0]);
    // The factor is 200 / 22050, about 0.00907, again below the limit. This call still succeeds:
    // it sets the new length, 5000 x 200 / 22050 truncated to 45, and the samples read as zeros.
    ASSERT_EQ(SONMOR_resamplesound(s, 200), 1);
    EXPECT_EQ(s->count, 45u);
    EXPECT_EQ(Samples(s->samples[0], s->samples[0] + 45), Samples(45, 0));
    freesinfo(sinfo);
}

}  // namespace
