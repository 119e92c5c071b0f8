#pragma once
// Shared between the animation modules; not for callers outside game/render.
#include <cmath>
#include <cstdint>

#include "game/render/anim.h"
#include "tolm/cmn/maths.h"

// A 16.16 product rounded at bit 15.
inline int32_t anim_mul16(int64_t a, int64_t b) {
    const uint64_t p = static_cast<uint64_t>(a * b) + 0x8000u;
    return static_cast<int32_t>(static_cast<int64_t>(p) >> 16);
}

inline uint32_t anim_le32(const uint8_t* p) { return BYTES_getle(p, 4); }
inline uint16_t anim_le16(const uint8_t* p) { return static_cast<uint16_t>(BYTES_getle(p, 2)); }

// True when [offset, offset + length) lies inside a block of size bytes.
inline bool anim_inside(uint64_t offset, uint64_t length, uint32_t size) {
    return offset <= size && length <= size - offset;
}

inline int32_t anim_shift_toward0(int32_t v, int s) { return v < 0 ? -((-v) >> s) : v >> s; }

// Shortest signed difference on the 8192-unit circle, half a turn taken directly.
inline int32_t anim_angle_step(int32_t from, int32_t to) {
    auto fold = [](int32_t a) {
        if (a > 4096) a -= 8192;
        if (a < -4096) a += 8192;
        return a;
    };
    int32_t d = fold(to) - fold(from);
    if (d > 4096)
        d -= 8192;
    else if (d < -4096)
        d += 8192;
    return d;
}

constexpr float ANIM_TWOPI = 6.28318530718f;

// The 3 x 3 part of a joint matrix from its three angles (8192 a turn), turn added to the
// third; sigma signs the first row, w scales column 0 and g columns 1 and 2.
inline void anim_joint_rotation(float* m, const int16_t* angles, float turn, float sigma, float w, float g) {
    const float a0 = angles[0] * ANIM_TWOPI / 8192.0f, a1 = angles[1] * ANIM_TWOPI / 8192.0f;
    const float a2 = angles[2] * ANIM_TWOPI / 8192.0f + turn;
    const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    const float c2 = std::cos(a2), s2 = std::sin(a2);
    m[0] = sigma * w * (c2 * c0 + s2 * s1 * s0);
    m[1] = sigma * g * (c2 * s0 - s2 * s1 * c0);
    m[2] = sigma * g * s2 * c1;
    m[3] = -w * c1 * s0;
    m[4] = g * c1 * c0;
    m[5] = g * s1;
    m[6] = w * (c2 * s1 * s0 - s2 * c0);
    m[7] = g * (-s2 * s0 - c2 * s1 * c0);
    m[8] = g * c2 * c1;
}

// Records why data was refused (ANIM_LastError) and answers 0.
int anim_refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Blocks are named after their contents, as the runtime's heaps will label them.
void* anim_alloc(const char* name, int32_t size);
void anim_free(void* block);
const ANIM_MatchHooks& anim_hooks();
void anim_free_joints();
// Reads a whole file through the file source into a named block of its size.
uint8_t* anim_load_file(const char* name, const char* block, uint32_t* size);
