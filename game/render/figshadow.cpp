// Figure shadows: the posed mesh flattened along the sun into a small texture, laid on the
// ground (following the mound) under the figure.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/match/matchstate.h"
#include "game/render/anim.h"
#include "game/render/dirty.h"
#include "game/render/draw2d.h"
#include "game/render/figures.h"
#include "game/render/modelmesh.h"
#include "game/render/mound.h"
#include "game/render/shadow.h"
#include "game/render/view.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/createw.h"
#include "tolm/patch2/cmn/clipdraw.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/pc/poly.h"
#include "tolm/pc/xform.h"

namespace {

constexpr uint32_t SHADOW_INK = 0x8000;  // opaque black in ARGB 1555
constexpr uint32_t GROUND_COLOUR = 0x80FFFFFFu;
constexpr int32_t FAR_FIGURE = 3200;
// Sizes the bat's vertex buffers on the stack.
constexpr int32_t BAT_VERTICES = 25;
constexpr int32_t MAX_POINTS = 1024;

// Texture space from a model-scale point (x, z): u = m[0] x + m[1] z + m[2], v likewise.
float baseP[6];
// Must be the angle baseP was built from, since Fit::toField inverts the projection with it.
float sunAngle = 0.625f;

bool software() { return RenderClass.load() == RENDERCLASS_SOFTWARE; }

// Writes the angle and the matrix together. At angle 0, u is 0.2 z and v is 0.1333 x; the offsets
// stay zero because Fit supplies its own.
void buildProjection(float theta) {
    sunAngle = theta;
    const float s = std::sin(theta), c = std::cos(theta);
    const float p[6] = {-0.2f * s, 0.2f * c, 0, 0.1333f * c, 0.1333f * s, 0};
    std::memcpy(baseP, p, sizeof p);
}

// Texture pixels back to field x, z: the inverse of the fitted projection, at field scale.
struct Fit {
    // Pixels per projected unit, and the projected point that lands on pixel 0, 0.
    float su, sv, u0, v0;
    // Undoes the factors 0.2 and 0.1333 with 5 and 7.5, turns back by the angle and quarters the
    // result to reach field scale. At angle 0, a model z of 40 gives u 8, and this returns 0.25 *
    // 5 * 8 = 10.
    void toField(float pu, float pv, float* x, float* z) const {
        const float u = pu / su + u0, v = pv / sv + v0;
        const float s = std::sin(sunAngle), c = std::cos(sunAngle);
        *x = 0.25f * (-5.0f * s * u + 7.5f * c * v);
        *z = 0.25f * (5.0f * c * u + 7.5f * s * v);
    }
    // Takes model-scale points and reads x and z alone; p[1] plays no part in where a vertex
    // lands.
    void toPixels(const float* p, int32_t* out) const {
        const float u = baseP[0] * p[0] + baseP[1] * p[2], v = baseP[3] * p[0] + baseP[4] * p[2];
        out[0] = static_cast<int32_t>(su * (u - u0));
        out[1] = static_cast<int32_t>(sv * (v - v0));
    }
};

// Bounds come from joints and bat ends, while the mesh reaches beyond them, so a margin of 6 in u
// and 8 in v is added on either side. It also keeps the divisor above zero for a single point.
// With u from 0 to 20 and a side of 64, the scale is 64 / 32 = 2 and u 0 falls on pixel 12.
Fit fitTo(const float* points, int32_t n, int32_t side) {
    float umin = 1e30f, umax = -1e30f, vmin = 1e30f, vmax = -1e30f;
    for (int32_t k = 0; k < n; ++k) {
        const float* p = points + 3 * k;
        const float u = baseP[0] * p[0] + baseP[1] * p[2], v = baseP[3] * p[0] + baseP[4] * p[2];
        umin = std::min(umin, u), umax = std::max(umax, u);
        vmin = std::min(vmin, v), vmax = std::max(vmax, v);
    }
    const auto s = static_cast<float>(side);
    return {s / ((umax + 6) - (umin - 6)), s / ((vmax + 8) - (vmin - 8)), umin - 6, vmin - 8};
}

// order holds four vertex indices per quad, and codes one clip code per vertex.
struct Ground {
    int32_t count, quads;
    VEXHAL_VERTEX v[9];
    uint8_t codes[9];
    uint32_t order[16];
    bool visible[4];
};

// The ground quad (or the 3 x 3 grid of class 0) under the fitted texture; false when no
// quad is on screen.
bool placeGround(const Fit& fit, int32_t cls, int32_t side, Ground& g) {
    static const float grid[9][2] = {{0, 0},    {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}, {1, 0},
                                     {1, 0.5f}, {0.5f, 1}, {0, 1},       {1, 1}};
    static const float single[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Each group of four is one quarter of the square, all wound the same way. The numbers refer
    // to the order of grid, which is not row by row.
    static const uint32_t gridOrder[16] = {0, 1, 2, 3, 1, 4, 5, 2, 3, 2, 6, 7, 2, 5, 8, 6};
    const float(*corners)[2] = cls == 0 ? grid : single;
    g.count = cls == 0 ? 9 : 4;
    g.quads = cls == 0 ? 4 : 1;
    float points[9 * 3];
    for (int32_t k = 0; k < g.count; ++k) {
        float x, z;
        fit.toField(corners[k][0] * static_cast<float>(side), corners[k][1] * static_cast<float>(side), &x,
                    &z);
        // The mound is sampled at the corners, so the nine points of class 0 follow its slope more
        // closely than a single quad. The extra 4 lifts the shadow off the ground.
        const int32_t at[3] = {static_cast<int32_t>(x), 0, static_cast<int32_t>(z)};
        points[3 * k] = x, points[3 * k + 1] = static_cast<float>(MOUND_Height(at) + 4),
                   points[3 * k + 2] = z;
        g.v[k] = {0, 0, 0, 0, GROUND_COLOUR, 0, corners[k][0], corners[k][1]};
        g.order[k] = static_cast<uint32_t>(k);
    }
    if (cls == 0) std::memcpy(g.order, gridOrder, sizeof gridOrder);
    std::memset(g.codes, 0, sizeof g.codes);
    // The transform writes its clip codes through this shared pointer, so the earlier buffer is
    // put back right after; g.codes belongs to the caller's local Ground.
    uint8_t* saved = GRAPH_setoutcodes(g.codes);
    GRAPH_transform(GRAPH_XFROTATE | GRAPH_XFTRANSLATE | GRAPH_XFPROJECT | GRAPH_XFOUTCODES, g.count, points,
                    g.v);
    GRAPH_setoutcodes(saved);
    bool any = false;
    for (int32_t q = 0; q < g.quads; ++q) {
        uint8_t all = 0xFF;
        // A bit that survives the AND means all four corners lie beyond the same edge. A quad that
        // is partly outside stays and is clipped when drawn.
        for (int32_t k = 0; k < 4; ++k) all &= g.codes[g.order[4 * q + k]];
        g.visible[q] = all == 0;
        any = any || g.visible[q];
    }
    return any;
}

void drawGround(const Ground& g, DTEX* texture) {
    DTEX_settexture(reinterpret_cast<intptr_t>(texture));
    for (int32_t q = 0; q < g.quads; ++q) {
        if (!g.visible[q]) continue;
        // The software renderer has the touched screen area recorded, one rectangle per quad.
        if (software()) {
            DIRTY_NewRect();
            for (int32_t k = 0; k < 4; ++k) {
                const VEXHAL_VERTEX& v = g.v[g.order[4 * q + k]];
                DIRTY_GrowRect(static_cast<int32_t>(v.x), static_cast<int32_t>(v.y));
            }
        }
        GRAPH_drawquadlistclip(1, g.v, g.order + 4 * q, g.codes);
    }
}

// Mesh vertices (16-bit, four to a record) through a transform.
int32_t batPoints(const float* transform, float* out) {
    const ModelRecord* bat = ANIM_GetModel(MODEL_BAT);
    // Checks that the vertices, 8 bytes apiece, lie inside the record before copying; the sum is
    // 64-bit so that it cannot wrap.
    if (bat == nullptr || uint64_t{bat->word[MESH_VERTICES]} + 8ull * bat->count > bat->size) return 0;
    const int32_t n = std::min<int32_t>(bat->count, BAT_VERTICES);
    int16_t shorts[4 * BAT_VERTICES];
    std::memcpy(shorts, bat->data + bat->word[MESH_VERTICES], size_t(n) * 8);
    VIEW_TransformShortVerts(n, shorts, transform, out);
    return n;
}

void fillModel(const RenderModel* model, const Fit& fit) {
    static int32_t pixels[2 * MODEL_POOLVERTICES];
    // The parts' vertices lie end to end in the model's buffer, in part order. first is where the
    // current part begins, as its faces count their vertices from zero.
    uint32_t first = 0;
    for (int32_t p = 0; p < model->partCount; ++p) {
        const ModelRecord* m = model->parts[p].model;
        if (m == nullptr || m->count > MODEL_POOLVERTICES || first + m->count > uint32_t(model->capacity))
            return;
        for (uint32_t k = 0; k < m->count; ++k)
            fit.toPixels(model->vertices + 3 * (first + k), pixels + 2 * k);
        SCENE_FillShadowPolygons(m, pixels);
        first += m->count;
    }
}

}  // namespace

void SCENE_SetShadowProjection(float theta) { buildProjection(theta); }

void SCENE_FillShadowPolygons(const ModelRecord* model, const int32_t* points) {
    static const struct {
        int32_t countWord, listWord, size, corners;
    } forms[2] = {{MESH_TRIANGLECOUNT, MESH_TRIANGLES, MODEL_TRIANGLEBYTES, 3},
                  {MESH_QUADCOUNT, MESH_QUADS, MODEL_QUADBYTES, 4}};
    for (const auto& f : forms) {
        const uint32_t count = model->word[f.countWord], at = model->word[f.listWord];
        // Drops a list that would run past the record, while the other kind of face is still
        // drawn.
        if (uint64_t{at} + uint64_t{count} * uint32_t(f.size) > model->size) continue;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* r = model->data + at + size_t(f.size) * i;
            POLY_POINT corner[4];
            bool inside = true;
            for (int32_t k = 0; k < f.corners; ++k) {
                const uint16_t index = static_cast<uint16_t>(r[2 * k] | r[2 * k + 1] << 8);
                inside = inside && index < model->count;
                // Once an index is out of range, inside stays false, so points is not read with it
                // and the face is skipped.
                if (inside) corner[k] = {points[2 * index], points[2 * index + 1]};
            }
            if (!inside) continue;
            // Twice the signed area of the first three corners. (0,0), (4,0), (4,4) gives 16 and
            // is filled; the reverse winding gives -16 and is skipped, as are faces flattened to a
            // line.
            const int64_t area = int64_t{corner[2].y - corner[0].y} * (corner[1].x - corner[0].x) -
                                 int64_t{corner[1].y - corner[0].y} * (corner[2].x - corner[0].x);
            if (area > 0) POLY_drawflat(SHADOW_INK, f.corners, corner, 0, 0);
        }
    }
}

int SCENE_DrawFigureShadow(const ShadowRequest& r) {
    const bool batOnly = (r.flags & SHADOW_FIGURE) == 0;
    const int32_t cls = SCENE_ShadowClass(r.size, batOnly ? 1 : 0), side = SCENE_ShadowSides[cls];
    static float points[3 * MAX_POINTS];
    int32_t n = 0;
    if (!batOnly && r.figure != nullptr) {
        const float* mats = ANIM_JointMatrices(r.figure);
        // A joint matrix is 12 floats with the position in the last three. Two places are held
        // back for the bat's ends.
        for (int32_t j = 0; mats != nullptr && j < r.figure->jointCount && n < MAX_POINTS - 2; ++j, ++n)
            std::memcpy(points + 3 * n, mats + 12 * j + 9, 3 * sizeof(float));
    }
    if (r.flags & SHADOW_BAT) {
        // A held bat starts at a joint that is already among the points, so its far end suffices.
        // A loose bat needs both.
        if (batOnly) std::memcpy(points + 3 * n++, MODEL_Bat.trail[0], 3 * sizeof(float));
        std::memcpy(points + 3 * n++, MODEL_Bat.trail[1], 3 * sizeof(float));
    }
    if (n == 0) return 0;
    const Fit fit = fitTo(points, n, side);
    Ground g{};
    // Tested before the texture is touched, which spares the fill for a shadow that is off screen.
    if (!placeGround(fit, cls, side, g)) return 0;
    // Figures of one class share a texture, so it has to be filled and drawn for one figure before
    // the next begins.
    DTEX* texture = SCENE_ShadowTextures[cls];
    if (WINDOW* window = DRAW2D_OpenTextureWindow(texture)) {
        WINDOW_set(window);
        // Cleared row by row at two bytes a pixel, because the pitch may be wider than the row.
        for (int32_t y = 0; y < window->height && window->pixels != nullptr; ++y)
            std::memset(static_cast<uint8_t*>(window->pixels) + size_t(y) * size_t(window->pitch), 0,
                        size_t(window->width) * 2);
        if (!batOnly && r.model != nullptr) fillModel(r.model, fit);
        const ModelRecord* bat = ANIM_GetModel(MODEL_BAT);
        float batPts[3 * BAT_VERTICES];
        int32_t batPixels[2 * BAT_VERTICES];
        const int32_t nb = (r.flags & SHADOW_BAT) ? batPoints(MODEL_Bat.transform, batPts) : 0;
        // batPoints stops at 25 vertices, so a larger bat is left out: its faces could refer to
        // vertices that have no pixels.
        if (nb > 0 && bat->count <= BAT_VERTICES) {
            for (int32_t k = 0; k < nb; ++k) fit.toPixels(batPts + 3 * k, batPixels + 2 * k);
            SCENE_FillShadowPolygons(bat, batPixels);
        }
        DRAW2D_CloseTextureWindow(window, texture);
    }
    drawGround(g, texture);
    return 1;
}

// Works from the draw list and bat placement that SCENE_DrawPlayers leaves behind, so it has to
// run after it.
void SCENE_DrawFigureShadows(const ViewRecord* view, int32_t) {
    buildProjection(SCENE_ShadowAngle);
    const bool loose = MATCH_state.bat.state == 2;
    if (loose)
        SCENE_DrawFigureShadow({SHADOW_BAT, nullptr, nullptr, nullptr, view, MODEL_Bat.screenDepth / 2});
    // One bat shadow is drawn per frame: the loose bat's, or that of the first listed player in
    // range who holds one.
    bool batGiven = loose;
    for (int32_t i = 0; i < MODEL_DrawCount; ++i) {
        const DrawEntry& e = MODEL_DrawList[i];
        // The distance is the metric divided by 4, so players drop out from a metric of 12800.
        if (e.kind != DRAW_PLAYER || e.model == nullptr || e.model->distance >= FAR_FIGURE) continue;
        int32_t flags = SHADOW_FIGURE;
        if (!batGiven && (e.figure->flags & ANIMF_BAT)) {
            flags |= SHADOW_BAT;
            batGiven = true;
        }
        SCENE_DrawFigureShadow(
            {flags, e.model, flags & SHADOW_BAT ? e.figure : nullptr, e.figure, view, e.model->distance / 2});
    }
    // The remaining figures, the umpires, are drawn without a distance limit or a bat.
    for (int32_t i = 0; i < MODEL_DrawCount; ++i) {
        const DrawEntry& e = MODEL_DrawList[i];
        if (e.kind == DRAW_FIGURE && e.model != nullptr)
            SCENE_DrawFigureShadow({SHADOW_FIGURE, e.model, nullptr, e.figure, view, e.model->distance / 2});
    }
}
