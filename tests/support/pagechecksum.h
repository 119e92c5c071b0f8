#pragma once
// FNV-1a over a page of 16-bit pixels, low byte first: how picture tests pin what a
// renderer drew.
#include <cstdint>
#include <vector>

inline uint32_t page_checksum(const std::vector<uint16_t>& pixels) {
    uint32_t h = 2166136261u;
    for (uint16_t p : pixels) {
        h = (h ^ (p & 0xFF)) * 16777619u;
        h = (h ^ (p >> 8)) * 16777619u;
    }
    return h;
}
