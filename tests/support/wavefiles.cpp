/*
 * Builds WAVE files in memory from the inside out: put writes the numbers, fmt and ramp make chunk
 * data, chunk wraps data with its id and size, and form joins finished chunks into the body of an
 * outer chunk. pcm runs the whole path for a plain file.
 */
#include "tests/support/wavefiles.h"

namespace wavefix {

void put(Bytes& b, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(value >> (8 * i)));
}

namespace {

// An id takes exactly four bytes: a shorter one is filled up with spaces and a longer one is cut.
void putid(Bytes& b, const std::string& id) {
    for (size_t i = 0; i < 4; ++i) b.push_back(i < id.size() ? uint8_t(id[i]) : uint8_t(' '));
}

}  // namespace

Bytes chunk(const std::string& id, const Bytes& data) {
    Bytes b;
    putid(b, id);
    // The size leaves out the pad byte: 3 data bytes store size 3 and make a chunk of 12 bytes.
    put(b, uint32_t(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1) b.push_back(0);
    return b;
}

Bytes form(const std::string& id, const std::string& type, const std::vector<Bytes>& chunks) {
    Bytes body;
    putid(body, type);
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    return chunk(id, body);
}

Bytes fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    Bytes b;
    // Sample bits round up to whole bytes, so 12-bit stereo gives 2 * 2 = 4 bytes a frame.
    const uint16_t align = uint16_t(channels * ((bits + 7) / 8));
    put(b, tag, 2);
    put(b, channels, 2);
    put(b, rate, 4);
    put(b, rate * align, 4);
    put(b, align, 2);
    put(b, bits, 2);
    return b;
}

Bytes fmtextra(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& extra) {
    Bytes b = fmt(tag, channels, rate, bits);
    // The count is written for empty extra bytes too, which gives 18 bytes instead of the 16 of
    // fmt.
    put(b, uint32_t(extra.size()), 2);
    b.insert(b.end(), extra.begin(), extra.end());
    return b;
}

Bytes pcm(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& samples) {
    return form("RIFF", "WAVE", {chunk("fmt ", fmt(1, channels, rate, bits)), chunk("data", samples)});
}

Bytes ramp(size_t count, uint8_t first) {
    Bytes b(count);
    for (size_t i = 0; i < count; ++i) b[i] = uint8_t(first + i);
    return b;
}

}  // namespace wavefix
