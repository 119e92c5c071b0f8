// Writes the raw 16-bit little-endian signals the MPEG test streams are encoded from:
// sines, sweeps, noise, silence and clicks (which make Layer III switch to short blocks),
// with the two channels of the stereo files differing.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/signals.h"

namespace {

std::vector<int16_t> channel(int rate, int which) {
    const size_t count = size_t(rate) * 3 / 2;
    std::vector<int16_t> s(count, 0);
    const auto tone = soundfix::sine(count, (which ? 660.0 : 440.0) / rate, 6000);
    const auto glide = soundfix::sweep(count, 50.0 / rate, 0.45, 5000);
    const auto hiss = soundfix::noise(count, which ? 3000 : 800, 17u + uint32_t(which));
    for (size_t i = 0; i < count; ++i) {
        const size_t quiet = count * 2 / 5, loud = count / 2;
        if (i >= quiet && i < loud) continue;  // silence
        int v = tone[i] + glide[i] + hiss[i];
        if (i >= loud && i % (size_t(rate) / 8) < 40) v = (i & 1) ? 28000 : -28000;  // clicks
        s[i] = int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    }
    return s;
}

void write(const std::string& path, int rate, int channels) {
    const auto left = channel(rate, 0), right = channel(rate, 1);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    for (size_t i = 0; i < left.size(); ++i)
        for (int ch = 0; ch < channels; ++ch) {
            const int16_t v = ch ? right[i] : left[i];
            const unsigned char b[2] = {uint8_t(v), uint8_t(uint16_t(v) >> 8)};
            std::fwrite(b, 1, 2, f);
        }
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    write(dir + "/stereo44.raw", 44100, 2);
    write(dir + "/mono44.raw", 44100, 1);
    write(dir + "/stereo22.raw", 22050, 2);
    write(dir + "/stereo24.raw", 24000, 2);
    return 0;
}
