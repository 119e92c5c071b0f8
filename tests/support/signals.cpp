/*
 * Makes repeatable 16-bit test signals and measures how far a decoded copy strays from its
 * original.
 */
#include "tests/support/signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundfix {

std::vector<int16_t> sine(size_t count, double cyclespersample, double amplitude) {
    std::vector<int16_t> v(count);
    for (size_t i = 0; i < count; ++i)
        v[i] = int16_t(std::lround(amplitude * std::sin(2 * std::numbers::pi * cyclespersample * double(i))));
    return v;
}

// Sums the phase step by step so that the wave stays continuous while its frequency changes. The
// frequency stops just short of `to`, since i / count stays below 1.
std::vector<int16_t> sweep(size_t count, double from, double to, double amplitude) {
    std::vector<int16_t> v(count);
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i) {
        v[i] = int16_t(std::lround(amplitude * std::sin(phase)));
        phase += 2 * std::numbers::pi * (from + (to - from) * double(i) / double(count));
    }
    return v;
}

std::vector<int16_t> noise(size_t count, int32_t amplitude, uint32_t seed) {
    std::vector<int16_t> v(count);
    uint32_t state = seed;
    for (size_t i = 0; i < count; ++i) {
        // Unsigned overflow wraps, so a seed gives the same samples on each run. The low 8 bits
        // are dropped because they repeat soonest; amplitude 100 maps the rest to 0..200, then to
        // -100..100.
        state = state * 1664525u + 1013904223u;
        v[i] = int16_t(int32_t((state >> 8) % uint32_t(2 * amplitude + 1)) - amplitude);
    }
    return v;
}

double snr(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded) {
    double signal = 0.0, error = 0.0;
    for (size_t i = 0, n = std::min(original.size(), decoded.size()); i < n; ++i) {
        const double d = double(original[i]) - double(decoded[i]);
        signal += double(original[i]) * double(original[i]);
        error += d * d;
    }
    // An exact copy, or empty input, has no error to divide by and answers 200.
    return error == 0.0 ? 200.0 : 10.0 * std::log10(signal / error);
}

}  // namespace soundfix
