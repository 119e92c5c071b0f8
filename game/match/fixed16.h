#pragma once
// 16.16 products of the match simulation: taken over 64 bits and rounded to nearest, so both
// machines of a network match get the same bits.
#include <cstdint>

inline int32_t FIX_mul(int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<int64_t>(a) * b + 0x8000) >> 16);
}

// a x b / c over 64 bits, truncated toward zero (c != 0).
inline int32_t FIX_muldiv(int64_t a, int64_t b, int64_t c) { return static_cast<int32_t>(a * b / c); }

// Vector products of 16.16 vectors, each component product rounded.
inline int32_t FIX_dot(const int32_t a[3], const int32_t b[3]) {
    return FIX_mul(a[0], b[0]) + FIX_mul(a[1], b[1]) + FIX_mul(a[2], b[2]);
}

inline void FIX_cross(const int32_t a[3], const int32_t b[3], int32_t out[3]) {
    const int32_t x = FIX_mul(a[1], b[2]) - FIX_mul(a[2], b[1]);
    const int32_t y = FIX_mul(a[2], b[0]) - FIX_mul(a[0], b[2]);
    const int32_t z = FIX_mul(a[0], b[1]) - FIX_mul(a[1], b[0]);
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

inline void FIX_scale(int32_t v[3], int32_t f) {
    for (int i = 0; i < 3; ++i) v[i] = FIX_mul(v[i], f);
}

// Floor of the square root of a 64-bit value, exact on every machine.
inline uint64_t FIX_isqrt64(uint64_t v) {
    uint64_t r = 0, bit = 1ull << 62;
    while (bit > v) bit >>= 2;
    while (bit) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return r;
}
