#pragma once
// Fixed-point pieces the animation code needs (10-bit sine and cosine in 16.16,
// 2D length), built by the runtime's table rules.
#include <cstdint>

namespace animfx {

int32_t sin10(int32_t a);
int32_t cos10(int32_t a);
int32_t atan2_10(int32_t y, int32_t x);
int32_t length2(int32_t x, int32_t y);

// A 16.16 product rounded at bit 15.
inline int32_t mul16(int64_t a, int64_t b)
{
    const uint64_t p = static_cast<uint64_t>(a * b) + 0x8000u;
    return static_cast<int32_t>(static_cast<int64_t>(p) >> 16);
}

}  // namespace animfx
