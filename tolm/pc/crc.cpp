// CRC-16 of file trailers, network packets and the heap dump: the reflected 0xA001
// polynomial from 0xFBEA, no final XOR. Eight bytes a step through eight tables
// (table k advances a byte's remainder by k more zero bytes); the value is the same as
// the byte-at-a-time loop.
#include <array>
#include <cstring>

#include "tolm/pc/cpu.h"

namespace {

using Tables = std::array<std::array<uint16_t, 256>, 8>;

constexpr Tables makecrctables() {
    Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
        t[0][i] = static_cast<uint16_t>(c);
    }
    for (size_t k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i)
            t[k][i] = static_cast<uint16_t>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
}

constexpr Tables crctables = makecrctables();

}  // namespace

uint32_t CRC_calc16(const void* data, size_t bytes) { return CRC_update16(0xFBEA, data, bytes); }

uint32_t CRC_update16(uint32_t value, const void* data, size_t bytes) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t crc = value & 0xFFFF;
    for (; bytes >= 8; bytes -= 8, p += 8) {
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];  // little-endian on any host
        v ^= crc;
        crc = static_cast<uint32_t>(crctables[7][v & 0xFF] ^ crctables[6][(v >> 8) & 0xFF] ^
                                    crctables[5][(v >> 16) & 0xFF] ^ crctables[4][(v >> 24) & 0xFF] ^
                                    crctables[3][(v >> 32) & 0xFF] ^ crctables[2][(v >> 40) & 0xFF] ^
                                    crctables[1][(v >> 48) & 0xFF] ^ crctables[0][v >> 56]);
    }
    while (bytes-- != 0) crc = (crc >> 8) ^ crctables[0][(crc ^ *p++) & 0xFF];
    return crc;
}
