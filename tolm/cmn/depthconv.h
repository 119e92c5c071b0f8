#pragma once
// One pixel of each one-step conversion; the row converters and the colour-table
// readers share them.
#include <cstdint>
#include <cstring>

#include "tolm/pc/palette.h"

// Pixels in rows may sit at any address: loads and stores go through copies.
inline uint32_t PIXEL_load16(const void* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void PIXEL_store16(void* p, uint32_t v) {
    auto x = static_cast<uint16_t>(v);
    std::memcpy(p, &x, 2);
}
inline uint32_t PIXEL_load32(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void PIXEL_store32(void* p, uint32_t v) { std::memcpy(p, &v, 4); }

inline uint32_t PIXEL_565to8888(uint32_t p) {
    if (p == 0) return 0;
    return 0xFF000000u | (p & 0xF800) << 8 | (p & 0x07E0) << 5 | (p & 0x1F) << 3;
}

inline uint32_t PIXEL_1555to8888(uint32_t p) {
    if (p == 0) return 0;
    return 0xFF000000u | (p & 0x7C00) << 9 | (p & 0x03E0) << 6 | (p & 0x1F) << 3;
}

inline uint16_t PIXEL_1555to565(uint32_t p) {
    return static_cast<uint16_t>((p & 0x7C00) << 1 | (p & 0x03E0) << 1 | (p & 0x1F));
}

inline uint16_t PIXEL_565to1555(uint32_t p, bool alphaaware) {
    uint32_t v = (p & 0xF800) >> 1 | (p & 0x07C0) >> 1 | (p & 0x1F);
    if (alphaaware && p != 0) v |= 0x8000;
    return static_cast<uint16_t>(v);
}

// Red and blue exchanged between the 1555 and the 0x42 layouts; bit 15 cleared.
inline uint16_t PIXEL_swapredblue(uint32_t p) {
    return static_cast<uint16_t>((p & 0x1F) << 10 | (p & 0x03E0) | (p >> 10 & 0x1F));
}

inline uint16_t PIXEL_565to4444(uint32_t p) {
    if (p == 0) return 0;
    return static_cast<uint16_t>(0xF000 | (p >> 12 & 0xF) << 8 | (p >> 7 & 0xF) << 4 | (p >> 1 & 0xF));
}

inline uint32_t PIXEL_4444to8888(uint32_t p) {
    uint32_t out = 0;
    for (int shift = 0; shift < 16; shift += 4) {
        uint32_t n = p >> shift & 0xF;
        out |= (n << 4 | n) << (2 * shift);
    }
    return out;
}

// With alpha: a pixel mostly transparent becomes the key 0, and opaque black becomes 1
// so that it does not read as the key.
inline uint16_t PIXEL_8888to565(uint32_t c, bool alphaaware) {
    if (!alphaaware) return static_cast<uint16_t>(GRAPH_argbto565(c));
    if ((c >> 24) < 0x40) return 0;
    uint32_t v = GRAPH_argbto565(c);
    return static_cast<uint16_t>(v == 0 ? 1 : v);
}

inline uint16_t PIXEL_8888to1555(uint32_t c, bool alphaaware) {
    if (alphaaware && (c >> 24) < 0x40) return 0;
    return static_cast<uint16_t>(GRAPH_argbto1555(c));
}
