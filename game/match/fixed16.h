#pragma once
// 16.16 products of the match simulation: taken over 64 bits and rounded to nearest, so both
// machines of a network match get the same bits.
#include <cstdint>

inline int32_t FIX_mul(int32_t a, int32_t b)
{
    return static_cast<int32_t>((static_cast<int64_t>(a) * b + 0x8000) >> 16);
}

// a x b / c over 64 bits, truncated toward zero (c != 0).
inline int32_t FIX_muldiv(int64_t a, int64_t b, int64_t c) { return static_cast<int32_t>(a * b / c); }
