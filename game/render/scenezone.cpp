/*
 * Projects the four corners of the strike zone and draws their upright bounding box on the screen,
 * even where the projected corners do not form a rectangle. SCENE_StrikeZoneWanted tests the
 * conditions for showing it, and SCENE_DrawStrikeZone does not repeat them, so a caller has to ask
 * first. What was drawn is then reported as one dirty rectangle.
 */
#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "game/broadcast/camera.h"
#include "game/ingame/aim.h"
#include "game/ingame/ctrlhelp.h"
#include "game/ingame/menu.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/strikezone.h"
#include "game/render/dirty.h"
#include "game/render/draw2d.h"
#include "game/render/scene.h"
#include "game/render/view.h"

namespace {

constexpr uint32_t ZONE_COLOUR = 0xFF0000AAu;
// 46340 / 65536 is about 0.7071.
constexpr int64_t HALF_ROOT_TWO = 46340;  // 16.16

// The game-flow states in which the batter waits for or watches the pitch.
bool pitchState(uint8_t flow) {
    for (uint8_t s : {6, 8, 34, 35})
        if (flow == s) return true;
    return false;
}

// The product is taken in 64 bits because a v above 46341 would overflow 32. 100 gives 70.
int32_t turned(int32_t v) { return static_cast<int32_t>((int64_t{v} * HALF_ROOT_TWO) >> 16); }

void outline(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    DRAW2D_Line(x0, y0, x1, y0, ZONE_COLOUR);
    DRAW2D_Line(x1, y0, x1, y1, ZONE_COLOUR);
    DRAW2D_Line(x1, y1, x0, y1, ZONE_COLOUR);
    DRAW2D_Line(x0, y1, x0, y0, ZONE_COLOUR);
}

}  // namespace

int SCENE_StrikeZoneWanted() {
    const MatchState& m = MATCH_state;
    return MATCH_StrikeZoneMark.shown != 0 && MATCH_IsSideHuman(m.battingSide) &&
                   !CAMERA_IsNamedCameraActive() && m.replayShown == 0 && AIM_CursorHidden() &&
                   !MENU_IsOpen() && CTRLHELP_OverlayShown != OVERLAY_CONTROLSHELP && pitchState(m.flowState)
               ? 1
               : 0;
}

void SCENE_DrawStrikeZone(const ViewRecord* view) {
    const StrikeZoneEdges e = MATCH_StrikeZoneEdges();
    const int16_t* p = MATCH_StrikeZoneMark.point;
    float corners[12];
    int k = 0;
    // The zone's plane stands at 45 degrees to the field axes, so a step along its width moves x
    // and z alike. With edge - p[0] = 100 and p[2] = 20, x is 84 and z is 56.
    for (int32_t height : {e.bottom, e.top})
        for (int32_t edge : {e.left, e.right}) {
            corners[k++] = static_cast<float>(turned(edge - p[0] + p[2]));
            corners[k++] = static_cast<float>(p[1] + height);
            corners[k++] = static_cast<float>(turned(edge - p[0] - p[2]));
        }
    int32_t xy[8];
    float depth[4];
    VIEW_ProjectPoints(4, corners, view, xy, depth);
    // One corner at or behind the eye drops the whole box, before any line or dirty rectangle is
    // made.
    if (std::any_of(depth, depth + 4, [](float d) { return d <= 0; })) return;  // behind the eye
    const int32_t x0 = std::min({xy[0], xy[2], xy[4], xy[6]}), x1 = std::max({xy[0], xy[2], xy[4], xy[6]});
    const int32_t y0 = std::min({xy[1], xy[3], xy[5], xy[7]}), y1 = std::max({xy[1], xy[3], xy[5], xy[7]});
    outline(x0, y0, x1, y1);
    // This second frame makes the top and bottom two pixels thick.
    outline(x0 + 1, y0 + 1, x1 - 1, y1 - 1);
    // The sides of a third rectangle 2 pixels in: the box's sides three pixels wide.
    DRAW2D_Line(x0 + 2, y0 + 2, x0 + 2, y1 - 2, ZONE_COLOUR);
    DRAW2D_Line(x1 - 2, y0 + 2, x1 - 2, y1 - 2, ZONE_COLOUR);
    // Both end pixels belong to the box, hence the + 1: columns 100 to 140 are 41 wide.
    DIRTY_AddRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}
