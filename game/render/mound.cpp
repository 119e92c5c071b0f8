/*
 * Shapes the mound as a cone with its top cut off: a bounding square rejects far points, then the
 * distance from the centre picks flat top, slope or level field. The Fixed variants reduce 16.16
 * coordinates to whole units first.
 */
#include "game/render/mound.h"

#include "tolm/cmn/maths.h"

namespace {

constexpr int32_t centreX = -685, centreZ = 685;

bool inSquare(int32_t x, int32_t z) { return x >= -829 && x <= -541 && z >= 541 && z <= 829; }

}  // namespace

int32_t MOUND_Height(const int32_t* p) {
    if (!inSquare(p[0], p[2])) return 0;
    const int32_t d = FIXED_length2(p[0] - centreX, p[2] - centreZ);
    if (d < 32) return 17;
    if (d >= 144) return 0;
    // Falls from 17 at d = 32 to 0 at d = 144, rounding down: d = 88 gives 56 * 17 / 112 = 8.
    return (144 - d) * 17 / 112;
}

int32_t MOUND_HeightFixed(const int32_t* p) {
    const int32_t q[3] = {p[0] >> 16, p[1] >> 16, p[2] >> 16};
    return static_cast<int32_t>(static_cast<uint32_t>(MOUND_Height(q)) << 16);
}

// On a result of 0 the normal is left unwritten, so read it only after a 1.
int MOUND_Normal(const int32_t* p, int32_t* normal) {
    if (!inSquare(p[0], p[2])) return 0;
    const int32_t dx = p[0] - centreX, dz = p[2] - centreZ;
    const int32_t d = FIXED_length2(dx, dz);
    // The slope's tilt is one constant; the top (below 33) and the foot have none.
    if (d >= 144 || d < 33) return 0;
    normal[0] = dx * 14596 / d;
    normal[1] = 63821;
    normal[2] = dz * 14596 / d;
    return 1;
}

int MOUND_NormalFixed(const int32_t* p, int32_t* normal) {
    const int32_t q[3] = {p[0] >> 16, p[1] >> 16, p[2] >> 16};
    return MOUND_Normal(q, normal);
}
