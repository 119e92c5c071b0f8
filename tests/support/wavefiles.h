#pragma once
// RIFF WAVE files built byte by byte, as other programs write them.
#include <cstdint>
#include <string>
#include <vector>

namespace wavefix {

using Bytes = std::vector<uint8_t>;

void put(Bytes& b, uint32_t value, int bytes);  // little-endian
// A chunk: id, size, data and a pad byte when the size is odd.
Bytes chunk(const std::string& id, const Bytes& data);
// A form ("RIFF" or "LIST") of the given type holding the chunks one after another.
Bytes form(const std::string& id, const std::string& type, const std::vector<Bytes>& chunks);
// "fmt " data: the 16 fixed bytes, then (when extra is not empty or extrasize is set) the
// extra-byte count and the extra bytes.
Bytes fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits);
Bytes fmtextra(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& extra);
// A plain PCM WAVE file: RIFF, "fmt " of 16 bytes, "data".
Bytes pcm(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& samples);
// Bytes counting up from `first`, wrapping.
Bytes ramp(size_t count, uint8_t first = 0);

}  // namespace wavefix
