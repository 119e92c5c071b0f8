// The ball's record in the model draw list and its mesh.
#include "game/render/balldraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/broadcast/camera.h"
#include "game/ingame/huddraw.h"
#include "game/league/reward.h"
#include "game/match/ball.h"
#include "game/match/derby.h"

#include "game/match/matchstate.h"
#include "game/render/clip.h"
#include "game/render/dirty.h"
#include "game/render/draw2d.h"
#include "game/render/modelmesh.h"
#include "game/render/rstate.h"
#include "game/render/scenedetail.h"
#include "game/render/uniform.h"
#include "game/render/vecmat.h"
#include "game/shell/apprand.h"
#include "game/shell/vmode.h"

// Draws the ball and the ribbon behind it, and queues the ball and the loose bat in the model draw
// list. Orientation turns the match's ball spin and position into a transform, which the draw call
// copies, enlarges for active rewards and projects. A ball that covers enough of the screen is
// drawn as a mesh, a smaller one as a plain rectangle. Each drawn frame may then add the ball's
// position to a ring of six points, from which the ribbon is built; resetting the trail starts
// that ring afresh.
int32_t SCENE_BallKey = 0;
float SCENE_BallTransform[12] = {};
int32_t SCENE_BallHidden = 0;

namespace {

constexpr int32_t REWARD_BIGBALL = 10, REWARD_HUGEBALL = 11, REWARD_FLAMINGBALL = 12;
float spin[3] = {};
int32_t wobble[3] = {};
int32_t trailCount = 0;
// The slot the next point goes to. It counts down, so the slots above it, wrapping from 5 to 0,
// hold ever older points.
int32_t trailIndex = 5;
int32_t trailHidden = 0;

}  // namespace

int SCENE_BallShown() { return SCENE_BallHidden == 0; }

void SCENE_InsertBall() { MODEL_InsertDraw({DRAW_BALL, SCENE_BallKey, nullptr, nullptr}); }

void SCENE_InsertLooseBat() {
    // The stored owner is one below the actor number. Without an actor the bat is still queued,
    // with no figure.
    PlayerActor* owner = MATCH_Actor(MATCH_state, static_cast<uint32_t>(MATCH_state.bat.owner) + 1);
    MODEL_InsertDraw({DRAW_LOOSEBAT, MODEL_Bat.key, owner != nullptr ? &owner->figure : nullptr, nullptr});
}

void SCENE_ResetBallTrail() {
    trailCount = 0;
    trailIndex = 5;
}

int32_t SCENE_BallTrailCount() { return trailCount; }

void SCENE_HideBallTrail() { trailHidden = 1; }
void SCENE_ShowBallTrail() { trailHidden = 0; }
int SCENE_BallTrailHidden() { return trailHidden; }

void SCENE_ResetBallSpin() {
    for (int k = 0; k < 3; ++k) spin[k] = 0, wobble[k] = 0;
}

void SCENE_OrientBall() {
    // Runs even while the ball is hidden, so the angle keeps up with the spin. A spin of 20000
    // adds 1.0 a call.
    for (int k = 0; k < 3; ++k) spin[k] += static_cast<float>(MATCH_state.ball.spin[k]) * 5e-05f;
    if (!SCENE_BallShown()) return;
    // Tests the summed angles and not the current spin: a ball that has turned normally keeps its
    // last angle when the spin stops. A ball that has not turned since the reset drifts by a
    // random step of up to one unit per axis.
    if (spin[0] == 0.0f && spin[1] == 0.0f && spin[2] == 0.0f) {
        for (int32_t& w : wobble) w += APP_Rand() % 3 - 1;
        MODEL_BuildRotation(SCENE_BallTransform, wobble[0], wobble[1], wobble[2], 0);
    } else {
        MODEL_BuildRotation(SCENE_BallTransform, static_cast<int32_t>(spin[0]), static_cast<int32_t>(spin[1]),
                            static_cast<int32_t>(spin[2]), 0);
    }
    // Elements 9 to 11 are the position; SCENE_DrawBall passes the same three on as the trail
    // point.
    for (int k = 0; k < 3; ++k) SCENE_BallTransform[9 + k] = static_cast<float>(MATCH_state.ball.pos[k] * 4);
    MODEL_ScaleMatrixColumns(SCENE_BallTransform, 0.25f, 0.25f, 0.25f);
}

namespace {

constexpr int32_t BALL_MAXVERTICES = 50;
constexpr float TRAIL_HALFWIDTH = 12.5f;
constexpr uint8_t TRAIL_WIDTHS[TRAIL_SLOTS] = {1, 4, 8, 7, 6, 4};
constexpr float PI = 3.14159265358979323846f;

float trail[TRAIL_SLOTS][3];

bool software() { return RenderClass.load() == RENDERCLASS_SOFTWARE; }

bool rewardActive(int32_t id) {
    return REWARD_IsActiveForTeam(id, MATCH_state.teams[0]) ||
           REWARD_IsActiveForTeam(id, MATCH_state.teams[1]);
}

// Stands or walls between the camera and the ball once it has left the park, or in replays.
bool hiddenByStadium() {
    if (!MATCH_state.ball.outOfPlay && !MATCH_state.replayShown) return false;
    const int32_t r = BALL_TraceStadium(CAMERA_State.live.pos, MATCH_state.ball.pos, nullptr);
    return (r & 0x7F) == 1 || (r & 0x380) != 0;
}

// The first match wins, so a glowing ball is doubled even when a larger size is also active.
float rewardScale() {
    if (SCENE_BallGlows()) return 2.0f;
    if (rewardActive(REWARD_BIGBALL)) return 4.0f;
    if (rewardActive(REWARD_HUGEBALL)) return 6.0f;
    return 1.0f;
}

// Mesh origin and vertices through the transform, then onto the screen; point 0 the centre.
int32_t projectBall(const ModelRecord* mesh, const float* transform, const ViewRecord* view,
                    VEXHAL_VERTEX* out, uint32_t* codes) {
    int32_t n = 0;
    // Four shorts per vertex. The first group stays zero and is the mesh origin, so the centre is
    // projected even when the mesh is absent or its vertices do not fit the record; the count
    // returned is then 1.
    int16_t verts[4 * (BALL_MAXVERTICES + 1)] = {};
    if (mesh != nullptr && mesh->word[1] + 8ull * mesh->count <= mesh->size) {
        n = std::min<int32_t>(mesh->count, BALL_MAXVERTICES);
        std::memcpy(verts + 4, mesh->data + mesh->word[1], size_t(n) * 8);
    }
    float points[3 * (BALL_MAXVERTICES + 1)];
    VIEW_TransformShortVerts(n + 1, verts, transform, points);
    VIEW_TransformVertices(n + 1, points, out, codes, view);
    return n + 1;
}

void drawSmallBall(const VEXHAL_VERTEX& centre, uint32_t colour) {
    const float w = 2.5f * HUD_Metrics.xScale, h = 2.5f * HUD_Metrics.yScale;
    const auto x = static_cast<int32_t>(centre.x - w / 2), y = static_cast<int32_t>(centre.y - h / 2);
    const auto iw = static_cast<int32_t>(w), ih = static_cast<int32_t>(h);
    if (software()) DIRTY_AddRect(x, y, iw, ih);
    RSTATE_Set(STATE_CULL, 0);
    // Only the top byte of the colour survives, because the OR sets every lower bit the mask lets
    // through: 0x80402010 becomes 0x80E7EFE7.
    DRAW2D_FillRect(x, y, iw, ih, (colour & 0xFFE7EFE7u) | 0x00E7EFE7u);
}

}  // namespace

// A derby target streak of 10 makes the ball glow as well, with no reward active.
int SCENE_BallGlows() { return DERBY_TargetStreakReached(10) || rewardActive(REWARD_FLAMINGBALL) ? 1 : 0; }

// Green stays 0 and the top byte 0x80. Blue brightens up to 70 mph, then gives way to red, and
// both ranges meet at 70 with red 40.8 and blue 127.5. For example, 90 mph gives red 147 and blue
// 63, so 0x8093003F; from 110 on it is 0x80FE0000.
uint32_t SCENE_TrailColour(int32_t mph, int glow) {
    const auto v = static_cast<float>(mph);
    float red = 254.0f, blue = 0.0f;
    if (!glow && mph <= 70) {
        const float t = v / 70.0f;
        red = 40.8f * t;
        blue = 61.2f + 66.3f * t;
    } else if (!glow && mph < 110) {
        const float t = (v - 70.0f) / 40.0f;
        red = 214.2f * t + 40.8f;
        blue = 127.5f - 127.5f * t;
    }
    return 0x80000000u | static_cast<uint32_t>(static_cast<int32_t>(red) & 0xFF) << 16 |
           static_cast<uint32_t>(static_cast<int32_t>(blue) & 0xFF);
}

void SCENE_DrawBall(const float* transform, const ViewRecord* view, uint32_t colour) {
    const intptr_t cull = RSTATE_Get(STATE_CULL);
    // Leaving here also skips the trail, so no point is stored for this frame.
    if (hiddenByStadium()) return;
    const ModelRecord* mesh = ANIM_GetModel(MODEL_BALL);
    float t[12];
    // Works on a copy, so the reward scale does not reach the caller's matrix.
    std::memcpy(t, transform, sizeof t);
    const float scale = rewardScale();
    if (scale != 1.0f) MODEL_ScaleMatrixColumns(t, scale, scale, scale);
    VEXHAL_VERTEX v[BALL_MAXVERTICES + 1] = {};
    uint32_t codes[BALL_MAXVERTICES + 1];
    const int32_t n = projectBall(mesh, t, view, v, codes);
    float minX = 100000, minY = 100000, maxX = -100000, maxY = -100000;
    for (int32_t k = 0; k < n; ++k) {
        minX = std::min(minX, v[k].x), maxX = std::max(maxX, v[k].x);
        minY = std::min(minY, v[k].y), maxY = std::max(maxY, v[k].y);
    }
    // The projected extent decides, not the distance. With no usable mesh the only point is the
    // centre, the extent is 0 and the rectangle is chosen.
    if (maxX - minX > 2.5f * HUD_Metrics.xScale || maxY - minY > 2.5f * HUD_Metrics.yScale) {
        const PartTexture* entry = UNIFORM_PartTexture(UNIFORM_PT_BALL);
        CLIP_DrawMesh(mesh, t, view, entry != nullptr ? entry->texture : nullptr, colour, UNIFORM_PT_BALL, 1);
    } else if (codes[0] == 0) {
        drawSmallBall(v[0], colour);
        RSTATE_Set(STATE_CULL, cull);
    }
    if (SCENE_DetailOptions()[5] == 0 || trailHidden) return;
    const intptr_t alpha = RSTATE_Get(STATE_ALPHA);
    // The ribbon may be seen from either side, so culling is off while it is drawn; both states
    // are put back afterwards.
    RSTATE_Set(STATE_CULL, 0);
    RSTATE_Set(STATE_ALPHA, 1);
    SCENE_DrawBallTrail(t + 9, t, view);
    RSTATE_Set(STATE_CULL, cull);
    RSTATE_Set(STATE_ALPHA, alpha);
}

namespace {

// Distances along the kept points from the newest; the total length.
float trailLengths(float* d) {
    int32_t slot = trailIndex;
    d[0] = 0;
    for (int32_t i = 1; i < trailCount; ++i) {
        const int32_t next = slot == TRAIL_SLOTS - 1 ? 0 : slot + 1;
        float step[3];
        VEC3_Sub(trail[next], trail[slot], step);
        d[i] = d[i - 1] + VEC3_Length(step);
        slot = next;
    }
    return d[trailCount - 1];
}

// How much the ribbon leans out of the ground toward the camera: |side . camera direction|.
float cameraFacing(const float* side) {
    const CameraView& c = CAMERA_State.live;
    // Angles run 65536 to a turn, with a quarter turn added to the yaw: yaw 0 and pitch 0 look
    // along (0, 0, 1).
    const float a = static_cast<float>(2 * int16_t(c.yaw) + 32768) * PI / 65536.0f;
    const float b = static_cast<float>(2 * int16_t(c.pitch)) * PI / 65536.0f;
    const float dir[3] = {std::cos(b) * std::cos(a), std::sin(b), std::cos(b) * std::sin(a)};
    return std::fabs(VEC3_Dot(side, dir));
}

void drawRibbon(const float* d, float length, const ViewRecord* view) {
    const int glow = SCENE_BallGlows();
    const uint32_t colour = SCENE_TrailColour(BALL_GetSpeedMph(), glow);
    const int32_t next = trailIndex == TRAIL_SLOTS - 1 ? 0 : trailIndex + 1;
    float dir[3], side[3];
    const float up[3] = {0, 1, 0};
    VEC3_Sub(trail[next], trail[trailIndex], dir);
    VEC3_Normalize(dir);
    VEC3_Cross(dir, up, side);
    const float k = cameraFacing(side);
    float points[2 * TRAIL_SLOTS][3] = {};
    float fade[TRAIL_SLOTS] = {};
    for (int32_t i = 0, slot = trailIndex; i < trailCount;
         ++i, slot = slot == TRAIL_SLOTS - 1 ? 0 : slot + 1) {
        // Runs from 1 at the newest point to 0 at the oldest and sets both width and texture
        // position. It divides by the length, so the caller must rule out 0.
        fade[slot] = (length - d[i]) / length;
        float w = fade[slot] * TRAIL_HALFWIDTH;
        // Fattens the ribbon behind the ball. Six evenly spaced points get half-widths of 50, 60,
        // 52.5, 40, 10 and 0, newest first.
        if (glow) w *= TRAIL_WIDTHS[trailCount - 1 - i];
        // Blends between a flat ribbon at k = 0 and an upright one at k = 1, so that it does not
        // turn edge-on to the camera.
        const float off[3] = {side[0] * w * (1 - k), w * k, side[2] * w * (1 - k)};
        VEC3_Add(trail[slot], off, points[2 * slot]);
        VEC3_Sub(trail[slot], off, points[2 * slot + 1]);
    }
    VEXHAL_VERTEX v[2 * TRAIL_SLOTS] = {};
    uint32_t codes[2 * TRAIL_SLOTS];
    VIEW_TransformVertices(2 * TRAIL_SLOTS, &points[0][0], v, codes, view);
    const PartTexture* flag = UNIFORM_PartTexture(UNIFORM_PT_FLAG);
    const float u0 = flag != nullptr ? flag->corners[0] : 0, u1 = flag != nullptr ? flag->corners[2] : 0;
    const float v0 = flag != nullptr ? flag->corners[1] : 0, v3 = flag != nullptr ? flag->corners[7] : 0;
    for (int32_t s = 0; s < TRAIL_SLOTS; ++s)
        for (int32_t e = 0; e < 2; ++e) {
            VEXHAL_VERTEX& x = v[2 * s + e];
            x.u = e == 0 ? u0 : u1;
            x.v = v0 + (v3 - v0) * fade[s];
            x.colour = colour;
            x.colour2 = 0;
        }
    DTEX_settexture(reinterpret_cast<intptr_t>(flag != nullptr ? flag->texture : nullptr));
    for (int32_t i = 0, a = trailIndex; i < trailCount - 1; ++i) {
        const int32_t b = a == TRAIL_SLOTS - 1 ? 0 : a + 1;
        // Goes around the outline, down one edge and back up the other, so the four corners do not
        // cross.
        const int16_t quad[4] = {int16_t(2 * a), int16_t(2 * a + 1), int16_t(2 * b + 1), int16_t(2 * b)};
        if (software()) {
            DIRTY_NewRect();
            for (int16_t q : quad) DIRTY_GrowRect(static_cast<int32_t>(v[q].x), static_cast<int32_t>(v[q].y));
        }
        CLIP_DrawPolygon(4, quad, v, codes, view);
        a = b;
    }
}

}  // namespace

void SCENE_DrawBallTrail(const float* point, const float*, const ViewRecord* view) {
    if (trailIndex < 0) trailIndex = TRAIL_SLOTS - 1;
    std::memcpy(trail[trailIndex], point, sizeof trail[0]);
    // The first point after a reset fills all the slots and draws nothing, as a ribbon needs two
    // points.
    if (trailCount == 0) {
        trailCount = 1;
        for (float* p : trail) std::memcpy(p, point, sizeof trail[0]);
    } else {
        trailCount = std::min(trailCount + 1, TRAIL_SLOTS);
        float d[TRAIL_SLOTS];
        const float length = trailLengths(d);
        // A ball that has not moved across its kept points has length 0; skipping it avoids
        // dividing by zero in the fade.
        if (length != 0) drawRibbon(d, length, view);
    }
    // May leave -1 until the next call wraps it to 5. Once six points are kept, the next store
    // replaces the oldest.
    --trailIndex;
}
