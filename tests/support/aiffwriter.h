#pragma once
// A plain AIFF writer for the audio library's import tests, written apart from the
// library's own exporter so the two cannot share a fault.
#include <cstdint>
#include <vector>

namespace soundfix {

struct AiffLoop {
    uint32_t begin;  // first frame of the loop
    uint32_t end;    // frame after the loop
};

// 16-bit (big-endian) or 8-bit interleaved frames; `channels` vectors of equal length.
// A loop adds "INST" and "MARK"; `extra` chunks ("LIST"-like filler) go before "COMM".
std::vector<uint8_t> aiff(const std::vector<std::vector<int16_t>>& channels, uint32_t rate, int bits,
                          const AiffLoop* loop = nullptr, bool fillerfirst = false);

}  // namespace soundfix
