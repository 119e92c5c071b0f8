#pragma once
// Test signals for the audio codecs (a sine, a rising sweep and seeded noise) and the
// signal-to-noise ratio of a decoded copy.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundfix {

std::vector<int16_t> sine(size_t count, double cyclespersample, double amplitude);
// Frequency rising linearly from `from` to `to` cycles per sample.
std::vector<int16_t> sweep(size_t count, double from, double to, double amplitude);
// Uniform noise in -amplitude..amplitude from a fixed seed.
std::vector<int16_t> noise(size_t count, int32_t amplitude, uint32_t seed);
// 10 log10(signal power / error power) over the first min(sizes) samples.
double snr(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded);

}  // namespace soundfix
