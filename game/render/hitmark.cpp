// Contest hit marks: surface row, line of sight, ring and arrow.
#include "game/render/hitmark.h"

#include <cmath>

#include "game/broadcast/camera.h"
#include "game/match/ball.h"
#include "game/match/stadsurface.h"
#include "game/render/clip.h"
#include "game/render/dirty.h"
#include "game/render/rstate.h"
#include "game/render/shadow.h"
#include "game/render/stadiumobj.h"
#include "game/render/uniform.h"
#include "game/render/vecmat.h"
#include "game/render/view.h"
#include "game/shell/vmode.h"
#include "tolm/patch2/pc/dyntexture.h"

namespace {

// Draws a ring or an arrow flat on a struck surface, in the plane given by the contact's normal.
// The contact's flags lead to a surface row whose low bits choose the mark, and a trace from the
// live camera can suppress it. Both shapes are built in world space, projected and passed to the
// clipper, with the alpha state put back afterwards and, in software mode, a dirty rectangle grown
// over the corners.
constexpr float TWO_PI = 6.28318530717958647692f;
constexpr uint16_t FACE_OWNTABLE = 0x200, FACE_SECONDROW = 0x100;

bool software() { return RenderClass.load() == RENDERCLASS_SOFTWARE; }

// Rows count from 1. A missing table or a row outside it gives 0, which draws nothing.
int32_t markOfRow(const SurfaceSet& set, int32_t row) {
    if (set.types == nullptr || row < 1 || row > set.count) return 0;
    return set.types[row - 1].flags & 0x0F;
}

// A wall or collision quad between the camera and the point pulled in by 0.1 %.
bool hidden(const StadiumContact& hit) {
    // Shortening the end point keeps the trace from reaching the struck surface itself: 3000
    // becomes 2997. The pull is toward the world origin, not toward the camera.
    int32_t end[3];
    for (int k = 0; k < 3; ++k)
        end[k] = static_cast<int16_t>(static_cast<int32_t>(static_cast<float>(hit.point[k]) * 0.999f));
    const int32_t r = BALL_TraceStadium(CAMERA_State.live.pos, end, nullptr);
    // A low part of exactly 1, or either of bits 0x80 and 0x100, counts as blocked.
    return (r & 0x7F) == 1 || (r & 0x180) != 0;
}

void asFloats(const int32_t* v, float scale, float* out) {
    for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(v[k]) * scale;
}

void dirtyOver(const VEXHAL_VERTEX* v, const int16_t* index, int32_t n) {
    if (!software()) return;
    for (int32_t k = 0; k < n; ++k)
        DIRTY_GrowRect(static_cast<int32_t>(v[index[k]].x), static_cast<int32_t>(v[index[k]].y));
}

}  // namespace

int32_t SCENE_HitMarkKind(const StadiumContact& hit) {
    // Flags 0x203 read row 3 of STADIUM_Surfaces. Without bit 0x200 the row comes from the other
    // set: 2 when bit 0x100 is set, else 1.
    if (hit.flags & FACE_OWNTABLE) return markOfRow(STADIUM_Surfaces, hit.flags & 0x1F);
    return markOfRow(STADIUM_SurfaceKind(0), hit.flags & FACE_SECONDROW ? 2 : 1);
}

void SCENE_DrawContestHitMark(const StadiumContact& hit, const ViewRecord* view) {
    if (hit.quad == nullptr) return;
    const int32_t kind = SCENE_HitMarkKind(hit);
    // The kind is tested first, so the trace runs only for surfaces that carry a mark.
    if ((kind != 1 && kind != 2) || hidden(hit)) return;
    const intptr_t alpha = RSTATE_Get(STATE_ALPHA);
    RSTATE_Set(STATE_ALPHA, 1);
    if (kind == 1)
        SCENE_DrawHitRing(view, hit, 80, 0xBEDC0000u, 0x64000000u);
    else
        SCENE_DrawHitArrow(view, hit, 160, 32, 0xC8FFFFFFu);
    RSTATE_Set(STATE_ALPHA, alpha);
}

void SCENE_DrawHitRing(const ViewRecord* view, const StadiumContact& hit, float radius, uint32_t centre,
                       uint32_t rim) {
    const intptr_t alpha = RSTATE_Get(STATE_ALPHA);
    RSTATE_Set(STATE_ALPHA, 0);
    float c[3], n[3];
    asFloats(hit.point, 1.0f, c);
    // Normals are 16.16, so 65536 becomes 1.0.
    asFloats(hit.normal, 1.0f / 65536.0f, n);
    float u1[3] = {1, 0, 0}, u2[3] = {0, 1, 0};
    if (n[0] > n[1]) {
        VEC3_Cross(n, u2, u1);
        VEC3_Cross(n, u1, u2);
    } else {
        VEC3_Cross(n, u1, u2);
        VEC3_Cross(n, u2, u1);
    }
    // Room for the centre and 36 rim points, so SCENE_RingSegments must not return more than 36.
    float points[3 * 37];
    VEXHAL_VERTEX v[37] = {};
    uint32_t codes[37];
    for (int k = 0; k < 3; ++k) points[k] = c[k];
    v[0].colour = centre;
    // The centre is projected ahead of the rim because the segment count is worked out from its
    // projected vertex.
    VIEW_TransformVertices(1, points, v, codes, view);
    const int32_t segments = SCENE_RingSegments(view, v[0], radius);
    for (int32_t s = 0; s < segments; ++s) {
        const float a = TWO_PI * static_cast<float>(s) / static_cast<float>(segments);
        for (int k = 0; k < 3; ++k)
            points[3 * (s + 1) + k] = c[k] + radius * (std::cos(a) * u1[k] + std::sin(a) * u2[k]);
        v[s + 1].colour = rim;
    }
    VIEW_TransformVertices(segments, points + 3, v + 1, codes + 1, view);
    DTEX_settexture(0);
    if (software()) DIRTY_NewRect();
    for (int32_t s = 0; s < segments; ++s) {
        // A fan around vertex 0. The remainder closes it: with 12 segments the last triangle is 0,
        // 12, 1.
        const int16_t tri[3] = {0, static_cast<int16_t>(s + 1), static_cast<int16_t>((s + 1) % segments + 1)};
        CLIP_DrawPolygon(3, tri, v, codes, view);
        dirtyOver(v, tri, 3);
    }
    RSTATE_Set(STATE_ALPHA, alpha);
}

void SCENE_DrawHitArrow(const ViewRecord* view, const StadiumContact& hit, float length, float width,
                        uint32_t colour) {
    const intptr_t alpha = RSTATE_Get(STATE_ALPHA);
    RSTATE_Set(STATE_ALPHA, 1);
    float c[3], n[3], d[3], v1[3], v2[3];
    asFloats(hit.point, 1.0f, c);
    asFloats(hit.normal, 1.0f / 65536.0f, n);
    asFloats(hit.caller, 1.0f, d);
    VEC3_Normalize(d);
    // The second cross product gives n(n.d) - d, the reverse of the part of d lying in the
    // surface. With n = (0, 1, 0) and d = (0.6, -0.8, 0), v1 is (-0.6, 0, 0), so at length 160 the
    // tip lies 48 units along +x. Steeper directions give a smaller arrow.
    VEC3_Cross(n, d, v2);
    VEC3_Cross(n, v2, v1);
    float p[4][3];
    for (int k = 0; k < 3; ++k) {
        // Two corners share the tip, which turns the quad into a triangle while keeping four
        // texture corners.
        p[0][k] = p[1][k] = c[k] - length / 2 * v1[k];
        p[2][k] = c[k] + length / 2 * v1[k] - width / 2 * v2[k];
        p[3][k] = c[k] + length / 2 * v1[k] + width / 2 * v2[k];
    }
    const PartTexture* flag = UNIFORM_PartTexture(UNIFORM_PT_FLAG);
    const float* t = flag != nullptr ? flag->corners : nullptr;
    const float u0 = t ? t[0] : 0, u1 = t ? t[2] : 0, v0 = t ? t[1] : 0, v3 = t ? t[7] : 0;
    VEXHAL_VERTEX v[4] = {{0, 0, 0, 0, colour, 0, u0, v0},
                          {0, 0, 0, 0, colour, 0, u1, v0},
                          {0, 0, 0, 0, colour, 0, u0, v3},
                          {0, 0, 0, 0, colour, 0, u1, v3}};
    uint32_t codes[4];
    VIEW_TransformVertices(4, &p[0][0], v, codes, view);
    DTEX_settexture(reinterpret_cast<intptr_t>(flag != nullptr ? flag->texture : nullptr));
    // This order goes round the texture rectangle; 0, 1, 2, 3 would cross it.
    const int16_t quad[4] = {0, 1, 3, 2};
    if (software()) DIRTY_NewRect();
    dirtyOver(v, quad, 4);
    CLIP_DrawPolygon(4, quad, v, codes, view);
    RSTATE_Set(STATE_ALPHA, alpha);
}
