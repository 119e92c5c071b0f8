// The ground marks of the shadow pass: blob shadow, landing reticle, chase chevrons, radar and
// aim marker; and the pass itself.
#include "game/render/shadow.h"

#include <algorithm>
#include <cmath>

#include "game/broadcast/director.h"
#include "game/ingame/huddraw.h"
#include "game/league/settings.h"
#include "game/match/catching.h"
#include "game/match/derby.h"
#include "game/match/dive.h"
#include "game/match/matchstate.h"
#include "game/match/stadsurface.h"
#include "game/render/balldraw.h"
#include "game/render/clip.h"
#include "game/render/dirty.h"
#include "game/render/hitmark.h"
#include "game/render/mound.h"
#include "game/render/rstate.h"
#include "game/render/scenedetail.h"
#include "game/render/stadiumobj.h"
#include "game/render/view.h"
#include "game/shell/vmode.h"
#include "tolm/patch2/cmn/clipdraw.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/pc/screensize.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/xform.h"

DTEX* SCENE_ShadowTextures[SHADOW_CLASSES] = {};
float SCENE_ShadowAngle = 0.625f;
float SCENE_ShadowAngleStart = 0.625f, SCENE_ShadowAngleEnd = 0.625f;
// Raised by drawLandingAid in place of drawing the chase arrows; that function neither draws the
// radar nor lowers the flag.
int32_t SCENE_ChaseRadarRequested = 0;

namespace {

constexpr float TWO_PI = 6.28318530717958647692f;
// The dynamic-texture generation in which the shadow textures were made, -1 before the first
// creation. Freeing compares it with the current one to tell live pointers from stale ones.
int32_t shadowGeneration = -1;
constexpr int32_t FLOW_FIELDING = 12;
constexpr int32_t TOP_DOWN_VIEW = 3;
constexpr float RADAR_DEPTH = -32000.0f;
constexpr uint32_t BLOB_COLOUR = 0x64000000u;
constexpr uint32_t MARKER_OUT_OF_REACH = 0xBEDCDC00u, MARKER_IN_REACH = 0xBEDC0000u;
constexpr uint32_t CHEVRON_COLOUR = 0xB0FFFF00u;
// Quadrant signs (x, z) in drawing order.
constexpr float QUADRANTS[4][2] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}};

bool software() { return RenderClass.load() == RENDERCLASS_SOFTWARE; }

VEXHAL_VERTEX plain(uint32_t colour) { return {0, 0, 0, 0, colour, 0, 0, 0}; }

// Projects n points into coloured, untextured vertices.
void project(int32_t n, const float* points, const ViewRecord* view, uint32_t colour, VEXHAL_VERTEX* v,
             uint32_t* codes) {
    for (int32_t k = 0; k < n; ++k) v[k] = plain(colour);
    VIEW_TransformVertices(n, points, v, codes, view);
}

// A shape of n ground offsets (x, z) repeated in the four quadrants around a point.
void mirrorQuadrants(const float (*shape)[2], int32_t n, float x, float y, float z, float* out) {
    // Writes 4 * n points, so out needs room for 12 * n floats. Each quadrant keeps the shape's
    // point order in its own block of n. An offset of (3, 2) around x 10, z 20 gives (13, 18),
    // (13, 22), (7, 18) and (7, 22).
    for (int32_t q = 0; q < 4; ++q)
        for (int32_t k = 0; k < n; ++k) {
            float* p = out + 3 * (n * q + k);
            p[0] = x + shape[k][0] * QUADRANTS[q][0];
            p[1] = y;
            p[2] = z + shape[k][1] * QUADRANTS[q][1];
        }
}

// The vertices must already hold screen positions.
void growHud(const VEXHAL_VERTEX* v, int32_t n) {
    for (int32_t k = 0; k < n; ++k)
        HUD_MarkDirtyPoint(static_cast<int32_t>(v[k].x), static_cast<int32_t>(v[k].y));
}

// The chasing fielder in the fielding state, or null.
PlayerActor* chaser() {
    // Callers must test for null, since outside this state there is no chaser to point from.
    if (MATCH_state.flowState != FLOW_FIELDING) return nullptr;
    return MATCH_Actor(MATCH_state, MATCH_state.chaser);
}

// Chevron corners around P along d (x, z) with side e: tip, then the two back corners.
void chevron(const float* p, const float* d, float size, float back, float* out) {
    // d must have length 1 for size to count in field units. From P (0, 0) along (1, 0) with size
    // 64 and back 1.5, the back corners are (-96, -64) and (-96, 64). A zero d collapses all three
    // corners onto P.
    const float e[2] = {d[1], -d[0]};
    out[0] = p[0], out[1] = p[1];
    out[2] = p[0] + size * e[0] - back * size * d[0], out[3] = p[1] + size * e[1] - back * size * d[1];
    out[4] = p[0] - size * e[0] - back * size * d[0], out[5] = p[1] - size * e[1] - back * size * d[1];
}

// The marker and the pointer to the landing point hang on separate detail words.
// SCENE_SetDetailWords starts catchWatch at 0 and chaseArrow at 1, so the marker waits until
// catchWatch is switched on.
void drawLandingAid(const ViewRecord* view) {
    const BallState& b = MATCH_state.ball;
    if (MATCH_state.replayShown || SETTINGS_block.gameOptions[0] == 0 || b.kind != 1 ||
        !DIRECTOR_AutoRunHeld())
        return;
    const auto size = static_cast<float>(SCENE_LandingMarkerSize(b.pos[1]));
    const auto lx = static_cast<float>(b.landingPoint[0]), lz = static_cast<float>(b.landingPoint[2]);
    if (SCENE_Detail.catchWatch) {
        // Runs before the reach flag is read for the marker's colour.
        FIELDER_CheckCatchable();
        SCENE_DrawLandingMarker(view, lx, 0, lz, size, 12,
                                FIELDER_ReachFlag() ? MARKER_IN_REACH : MARKER_OUT_OF_REACH);
    }
    if (SCENE_Detail.chaseArrow) {
        // A high ball in the top-down view asks for the radar instead of the arrows, so the two
        // are not both chosen in one call.
        if (b.highBall && SETTINGS_block.cameraView[0] == TOP_DOWN_VIEW)
            SCENE_ChaseRadarRequested = 1;
        else
            SCENE_DrawChaseArrows(view, b.landingPoint);
    }
}

}  // namespace

void SCENE_CreateShadowTextures() {
    // Must come before the new generation is recorded: the old textures are judged by the
    // generation they were made in. It also lets creation be repeated without leaking the earlier
    // set.
    SCENE_FreeShadowTextures();
    shadowGeneration = DTEX_generation();
    static const char* const names[SHADOW_CLASSES] = {"SDW_BIG", "SDW_MED", "SDW_SML", "SDW_VSM"};
    for (int32_t c = 0; c < SHADOW_CLASSES; ++c)
        SCENE_ShadowTextures[c] =
            DTEX_create(SCENE_ShadowSides[c], SCENE_ShadowSides[c], TEXTURE_ARGB_1555, 0, 0, names[c]);
}

void SCENE_FreeShadowTextures() {
    // A reset of the dynamic textures since they were made has freed them already.
    const bool live = shadowGeneration == DTEX_generation();
    // Pointers from an older generation are only cleared, as destroying them would free them
    // twice. Every entry ends null, so a second call does nothing.
    for (DTEX*& t : SCENE_ShadowTextures) {
        if (t != nullptr && live) DTEX_destroy(t);
        t = nullptr;
    }
}

// The radius stays 6 up to a height of 159, then grows by 1 for each 32 units: 160 gives 7 and 640
// gives 22.
int32_t SCENE_BallShadowRadius(int32_t height) { return 6 + std::max(0, (height - 128) / 32); }

// A height of 1000 gives 50 + 64 = 114; the upper limit of 288 is reached at 4480.
int32_t SCENE_LandingMarkerSize(int32_t height) { return std::clamp(height / 20 + 64, 64, 288); }

// The result indexes SCENE_ShadowTextures, with steps at 240, 400 and 640. With batOnly set, class
// 0 is ruled out: a size of 100 gives 1, while 500 stays 2.
int32_t SCENE_ShadowClass(int32_t size, int32_t batOnly) {
    const int32_t c = size < 240 ? 0 : size < 400 ? 1 : size < 640 ? 2 : 3;
    return batOnly ? std::max(c, 1) : c;
}

// Picks the number of rim segments from the radius and the depth of the centre, which must already
// be transformed. A nearer or larger circle gets more, from 6 to 36. The upper limit must match
// the 37 points SCENE_DrawBlobShadow reserves for centre and rim.
int32_t SCENE_RingSegments(const ViewRecord* view, const VEXHAL_VERTEX& centre, float radius) {
    const auto screen = static_cast<float>(GRAPH_screensize().height * 300 / 240);
    const float q = screen * centre.z / (view->focalY * view->depthScale);
    if (q < 0) return 36;
    const float n = 600.0f * radius / q;
    // A zero radius at zero depth gives NaN, which fails both comparisons and would make the cast
    // undefined, so it is caught first.
    return n >= 36.0f || std::isnan(n) ? 36 : n <= 6.0f ? 6 : static_cast<int32_t>(n);
}

void SCENE_DrawBlobShadow(const ViewRecord* view, float x, float y, float z, float radius, uint32_t centre,
                          uint32_t rim) {
    float points[3 * 37] = {x, y, z};
    VEXHAL_VERTEX v[37];
    uint32_t codes[37];
    // The centre is projected alone first because its depth decides how many rim points follow.
    project(1, points, view, centre, v, codes);
    const int32_t n = SCENE_RingSegments(view, v[0], radius);
    for (int32_t k = 0; k < n; ++k) {
        const float a = TWO_PI * static_cast<float>(k) / static_cast<float>(n);
        points[3 * (k + 1)] = x + radius * std::cos(a);
        points[3 * (k + 1) + 1] = y;
        points[3 * (k + 1) + 2] = z + radius * std::sin(a);
    }
    // The offsets of one point keep the finished centre in slot 0 and put the rim in slots 1 to n.
    project(n, points + 3, view, rim, v + 1, codes + 1);
    DTEX_settexture(0);
    // Its colours are translucent: blend them whatever blending the frame left on.
    const intptr_t alpha = RSTATE_Get(STATE_ALPHA);
    RSTATE_Set(STATE_ALPHA, 1);
    for (int32_t k = 0; k < n; ++k) {
        // A fan triangle from the centre; the modulo closes the ring. With n = 6 the last one, k =
        // 5, is 0, 6, 1.
        const int16_t tri[3] = {0, static_cast<int16_t>(k + 1), static_cast<int16_t>((k + 1) % n + 1)};
        // In software each fan triangle gets a dirty rectangle of its own, unlike the markers,
        // which report their points through growHud.
        if (software()) {
            DIRTY_NewRect();
            for (int16_t i : tri) DIRTY_GrowRect(static_cast<int32_t>(v[i].x), static_cast<int32_t>(v[i].y));
        }
        CLIP_DrawPolygon(3, tri, v, codes, view);
    }
    // The saved blending goes back so that later drawing is not changed by the shadow.
    RSTATE_Set(STATE_ALPHA, alpha);
}

void SCENE_DrawLandingMarker(const ViewRecord* view, float x, float y, float z, float size, float thickness,
                             uint32_t colour) {
    const float s = size, t = thickness, a = s / 3, h = t / 2;
    // Four quads per quadrant: two arms of an outer corner bracket, then two half-arms of the
    // centre cross, each pair meeting on the diagonal. With size 96 and thickness 12 the bracket
    // arms run from 96 back to 64 and the cross reaches out to 32. Its half-arms are 6 wide and
    // become 12 once mirrored. The thickness has to stay below a third of the size for the shape
    // to hold; the smallest landing size, 64, leaves about 21.
    const float shape[16][2] = {{s, s}, {s - t, s - t}, {s - a, s - t}, {s - a, s},
                                {s, s}, {s - t, s - t}, {s - t, s - a}, {s, s - a},
                                {a, h}, {a, 0},         {0, 0},         {h, h},
                                {h, a}, {0, a},         {0, 0},         {h, h}};
    float points[64 * 3];
    mirrorQuadrants(shape, 16, x, y, z, points);
    VEXHAL_VERTEX v[64];
    uint32_t codes[64];
    project(64, points, view, colour, v, codes);
    DTEX_settexture(0);
    // 64 points are 4 quadrants of 4 quads with 4 corners, stored one after another.
    for (int16_t k = 0; k < 64; k += 4) {
        const int16_t quad[4] = {k, static_cast<int16_t>(k + 1), static_cast<int16_t>(k + 2),
                                 static_cast<int16_t>(k + 3)};
        CLIP_DrawPolygon(4, quad, v, codes, view);
    }
    growHud(v, 64);
}

void SCENE_DrawChaseArrows(const ViewRecord* view, const int32_t target[3]) {
    const PlayerActor* f = chaser();
    if (f == nullptr) return;
    const float from[2] = {static_cast<float>(f->pos[0]), static_cast<float>(f->pos[2])};
    float d[2] = {static_cast<float>(target[0]) - from[0], static_cast<float>(target[2]) - from[1]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    // No arrows for a fielder within 256 units; this also keeps the division below away from zero.
    if (length < 256.0f) return;
    const float unit[2] = {d[0] / length, d[1] / length};
    DTEX_settexture(0);
    // Fractions of the way from fielder to target, with the largest chevron nearest the target. At
    // 1000 units the tips lie 900, 600 and 300 units out.
    const float at[3] = {0.9f, 0.6f, 0.3f}, sizes[3] = {128, 64, 32};
    for (int32_t k = 0; k < 3; ++k) {
        const float p[2] = {from[0] + at[k] * d[0], from[1] + at[k] * d[1]};
        float c[6];
        chevron(p, unit, sizes[k], 1.5f, c);
        const float points[9] = {c[0], 0, c[1], c[2], 0, c[3], c[4], 0, c[5]};
        VEXHAL_VERTEX v[3];
        uint32_t codes[3];
        project(3, points, view, CHEVRON_COLOUR, v, codes);
        const int16_t tri[3] = {0, 1, 2};
        CLIP_DrawPolygon(3, tri, v, codes, view);
    }
}

// Draws a flat map straight in screen coordinates, without the view: the landing point is the
// screen centre and chevrons lead to it from the fielder. It calls the module's triangle procedure
// directly, hence the null test.
void SCENE_DrawChaseRadar() {
    const PlayerActor* f = chaser();
    if (f == nullptr || VEXHAL_procs.drawtri == nullptr) return;
    const BallState& b = MATCH_state.ball;
    const float from[2] = {static_cast<float>(f->pos[0]), static_cast<float>(f->pos[2])};
    const float ball[2] = {static_cast<float>(b.landingPoint[0]), static_cast<float>(b.landingPoint[2])};
    const float d[2] = {ball[0] - from[0], ball[1] - from[1]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    // Green up to 64 units from the landing point, yellow up to 128, red beyond.
    const uint32_t colour = length <= 64 ? 0xB000FF00u : length <= 128 ? 0xB0FFFF00u : 0xB0FF0000u;
    // A fielder exactly on the landing point gets a zero direction instead of a division by zero,
    // and the chevrons shrink to points.
    const float unit[2] = {length > 0 ? d[0] / length : 0, length > 0 ? d[1] / length : 0};
    const GRAPH_SCREENSIZE screen = GRAPH_screensize();
    const float at[4] = {0, 0.3f, 0.7f, 1}, sizes[4] = {128, 64, 32, 16};
    DTEX_settexture(0);
    for (int32_t k = 0; k < 4; ++k) {
        const float p[2] = {from[0] + at[k] * d[0], from[1] + at[k] * d[1]};
        float c[6];
        // The last tip takes the landing point itself, so rounding in p cannot shift it off the
        // centre.
        chevron(k == 3 ? ball : p, unit, sizes[k], 3.0f, c);
        VEXHAL_VERTEX v[3];
        for (int32_t i = 0; i < 3; ++i) {
            v[i] = plain(colour);
            // Three field units make one pixel and x is mirrored: a tip 300 units towards positive
            // x lies 100 pixels left of the centre.
            v[i].x = -(c[2 * i] - ball[0]) / 3 + static_cast<float>(screen.width) / 2;
            v[i].y = (c[2 * i + 1] - ball[1]) / 3 + static_cast<float>(screen.height) / 2;
            v[i].z = RADAR_DEPTH;
        }
        VEXHAL_procs.drawtri(&v[0], &v[1], &v[2]);
        growHud(v, 3);
    }
}

// Draws four triangles on the diagonals, tips pointing inwards. The view argument is unused: the
// points go through the transform currently set in the graphics library, so that has to be in
// place before the call.
void SCENE_DrawAimMarker(const ViewRecord*, float x, float y, float z, float radius, uint32_t colour) {
    const float r = radius;
    // With radius 10 the tip is at (10, 10) and the outer corners are at (20, 30) and (30, 20).
    const float shape[3][2] = {{2 * r, 3 * r}, {3 * r, 2 * r}, {r, r}};
    float points[12 * 3];
    mirrorQuadrants(shape, 3, x, y, z, points);
    VEXHAL_VERTEX v[12];
    uint8_t codes[12] = {};
    for (VEXHAL_VERTEX& e : v) e = plain(colour);
    // The library writes its clip codes into this local array, so the former buffer must be put
    // back before returning, or it would keep a pointer to dead stack memory.
    uint8_t* saved = GRAPH_setoutcodes(codes);
    GRAPH_transform(GRAPH_XFROTATE | GRAPH_XFTRANSLATE | GRAPH_XFPROJECT | GRAPH_XFOUTCODES, 12, points, v);
    GRAPH_setoutcodes(saved);
    DTEX_settexture(0);
    for (int32_t q = 0; q < 4; ++q) {
        const VEXHAL_VERTEXP tri[3] = {&v[3 * q], &v[3 * q + 1], &v[3 * q + 2]};
        GRAPH_drawtriclip(tri, codes + 3 * q);
    }
    growHud(v, 12);
}

// Only the ball's blob is tied to pass 0; the figure shadows receive the pass number, and the
// landing aid and contest mark do not look at it.
void SCENE_DrawShadows(const ViewRecord* view, int32_t pass) {
    if (SCENE_Detail.shadows) SCENE_DrawFigureShadows(view, pass);
    const BallState& b = MATCH_state.ball;
    if (pass == 0 && SCENE_BallShown()) {
        const int32_t ground[3] = {b.pos[0], 0, b.pos[2]};
        // The blob lies at the mound's height under the ball, and the ball's own height only
        // widens it. Centre and rim share one colour, which gives an even disc.
        SCENE_DrawBlobShadow(view, static_cast<float>(b.pos[0]), static_cast<float>(MOUND_Height(ground)),
                             static_cast<float>(b.pos[2]),
                             static_cast<float>(SCENE_BallShadowRadius(b.pos[1])), BLOB_COLOUR, BLOB_COLOUR);
    }
    drawLandingAid(view);
    if (MATCH_state.contest && DERBY_IsTargetContest() && !MATCH_state.replayShown)
        SCENE_DrawContestHitMark(ContestHit, view);
}
