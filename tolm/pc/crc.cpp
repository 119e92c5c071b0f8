// CRC-16 of file trailers, network packets and the heap dump.
#include <array>

#include "tolm/pc/cpu.h"

namespace {

constexpr std::array<uint16_t, 256> makecrctable() {
    std::array<uint16_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
        t[i] = static_cast<uint16_t>(c);
    }
    return t;
}

constexpr auto crctable = makecrctable();

}  // namespace

uint32_t CRC_calc16(const void* data, size_t bytes) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t crc = 0xFBEA;
    while (bytes-- != 0) crc = (crc >> 8) ^ crctable[(crc ^ *p++) & 0xFF];
    return crc;
}
