/*
 * Expands each 9-byte frame into 16 samples, in two halves of eight. Every half is predicted from
 * the last two samples before it, plus the scaled residuals read so far.
 */
#include "tests/support/n64decode.h"

#include <algorithm>

namespace soundfix {

std::vector<int16_t> n64decode(const uint8_t* data, size_t frames, const int16_t codebook[64],
                               int32_t state[2]) {
    std::vector<int16_t> out;
    out.reserve(frames * 16);
    for (size_t f = 0; f < frames; ++f) {
        const uint8_t* frame = data + 9 * f;
        const int scale = frame[0] >> 4;
        const int16_t* older = codebook + 16 * (frame[0] & 3);
        const int16_t* newer = older + 8;
        for (int half = 0; half < 2; ++half) {
            int32_t in[8];
            for (int j = 0; j < 8; ++j) {
                const uint8_t byte = frame[1 + 4 * half + j / 2];
                const int nibble = j % 2 ? byte & 15 : byte >> 4;
                // Nibble 15 at scale 3 gives -1 * 8 = -8.
                in[j] = (nibble >= 8 ? nibble - 16 : nibble) * (1 << scale);
            }
            int32_t next[8];
            for (int j = 0; j < 8; ++j) {
                // Weights have 11 fraction bits, so the residual is multiplied by 2048 to match.
                int64_t total =
                    int64_t(older[j]) * state[0] + int64_t(newer[j]) * state[1] + int64_t(in[j]) * 2048;
                for (int k = 0; k < j; ++k) total += int64_t(in[k]) * newer[j - k - 1];
                next[j] = int32_t(std::clamp<int64_t>(total >> 11, -32768, 32767));
                out.push_back(int16_t(next[j]));
            }
            // Updated only after the whole half, since all eight predictions use the old pair.
            state[0] = next[6];
            state[1] = next[7];
        }
    }
    return out;
}

}  // namespace soundfix
