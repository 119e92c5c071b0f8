// The landing-spot marker: a small upright quadrilateral at the batted ball's predicted
// landing point, projected with the current camera and outlined in pale yellow.
#include <algorithm>

#include "game/broadcast/camera.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/hudpanels.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/render/draw2d.h"
#include "game/render/view.h"
#include "tolm/pc/screensize.h"

namespace {

// A full turn is 65536 units, so this is 2 pi / 65536; 16384 units give a quarter turn, about
// 1.5708.
constexpr float kTurn = 9.58738e-05f;  // a 16-bit angle unit in radians
constexpr double kAcross = 1.414;
constexpr double kUp = 2.0;
constexpr int32_t kCorners = 4;
constexpr int32_t kDirtyMargin = 3;
constexpr uint32_t kPaleYellow = 0xFFFFFF50;

// The quadrilateral's corners around the landing point, each coordinate cut to a whole unit.
void marker_corners(const int32_t l[3], int32_t out[kCorners * 3]) {
    constexpr double offsets[kCorners][3] = {{-kAcross, kUp, -kAcross},
                                             {kAcross, kUp, kAcross},
                                             {kAcross, -kUp, kAcross},
                                             {-kAcross, -kUp, -kAcross}};
    for (int32_t c = 0; c < kCorners; ++c)
        for (int32_t i = 0; i < 3; ++i) out[3 * c + i] = static_cast<int32_t>(l[i] + offsets[c][i]);
}

}  // namespace

// Reads three integers a point and writes two, x then y, so screen must hold 2 * count. One view
// built from the live camera serves the whole batch.
void HUD_ProjectFieldPoints(int32_t count, const int32_t* points, int32_t* screen) {
    const CameraView& c = CAMERA_State.live;
    const GRAPH_SCREENSIZE s = GRAPH_screensize();
    ViewRecord view{};
    VIEW_Build(&view, static_cast<float>(c.pitch) * kTurn, static_cast<float>(c.yaw) * kTurn, 0,
               static_cast<float>(c.pos[0]), static_cast<float>(c.pos[1]), static_cast<float>(c.pos[2]),
               s.width, s.height, 0, 0, static_cast<float>(c.scale[0]) * kTurn,
               static_cast<float>(c.scale[1]) * kTurn);
    for (int32_t i = 0; i < count; ++i) {
        const float p[3] = {static_cast<float>(points[3 * i]), static_cast<float>(points[3 * i + 1]),
                            static_cast<float>(points[3 * i + 2])};
        float depth = 0;
        VIEW_ProjectPoints(1, p, &view, screen + 2 * i, &depth);
    }
}

void HUD_DrawLandingMarker() {
    const BallState& b = MATCH_state.ball;
    if (!b.landingKnown || !b.inFlight || !SETTINGS_block.landingMarker) return;
    int32_t corners[kCorners * 3], xy[kCorners * 2];
    marker_corners(b.landingPoint, corners);
    HUD_ProjectFieldPoints(kCorners, corners, xy);
    int32_t left = xy[0], right = xy[0], top = xy[1], bottom = xy[1];
    for (int32_t c = 1; c < kCorners; ++c) {
        left = std::min(left, xy[2 * c]);
        right = std::max(right, xy[2 * c]);
        top = std::min(top, xy[2 * c + 1]);
        bottom = std::max(bottom, xy[2 * c + 1]);
    }
    // Both edges are inclusive, hence the + 1. Corners from x 100 to 110 mark from 97 with a width
    // of 11 + 6 = 17, covering 97..113.
    HUD_MarkDirtyRect(left - kDirtyMargin, top - kDirtyMargin, right - left + 1 + 2 * kDirtyMargin,
                      bottom - top + 1 + 2 * kDirtyMargin);
    for (int32_t c = 0; c < kCorners; ++c) {
        // The wrap joins corner 3 back to corner 0 and closes the outline.
        const int32_t n = (c + 1) % kCorners;
        DRAW2D_Line(xy[2 * c], xy[2 * c + 1], xy[2 * n], xy[2 * n + 1], kPaleYellow);
    }
}
