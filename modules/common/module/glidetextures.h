#pragma once
// What the Glide modules' texture lists share: the host's formats as the boards' texel
// formats, a side's level exponent, and the table of live texture ids.
#include <cmath>
#include <cstdint>

#include "platform/glide3/glide3.h"
#include "tolm/pc/vexhal.h"

inline int32_t HAL_glideformat(int32_t format) {
    switch (format) {
    case TEXTURE_INDEX_8: return GR_TEXFMT_P_8;
    case TEXTURE_ARGB_1555: return GR_TEXFMT_ARGB_1555;
    case TEXTURE_RGB_565: return GR_TEXFMT_RGB_565;
    case TEXTURE_ARGB_4444: return GR_TEXFMT_ARGB_4444;
    case TEXTURE_ALPHAINTENSITY_44: return GR_TEXFMT_ALPHA_INTENSITY_44;
    case TEXTURE_ALPHAINDEX_88: return GR_TEXFMT_AP_88;
    default: return 0;
    }
}

// A non-power-of-two side counts as the power of two below it.
inline int32_t HAL_exponent(int32_t side) { return std::ilogb(static_cast<float>(side)); }

template <typename T, int N>
T* HAL_findtexture(T* const (&byid)[N], int32_t id) {
    const int32_t slot = id - VEXHAL_TEXTURE_FIRST;
    return slot >= 0 && slot < N ? byid[slot] : nullptr;
}

// A free id, searched from after the last one given; 0 when every one is taken.
template <typename T, int N>
int32_t HAL_freetextureid(T* const (&byid)[N]) {
    static int32_t last = 0;
    for (int32_t n = 0; n < N; ++n) {
        last = (last + 1) % N;
        if (byid[last] == nullptr) return last + VEXHAL_TEXTURE_FIRST;
    }
    return 0;
}
