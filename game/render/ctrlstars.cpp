/*
 * Draws a flat, turning star on the ground under each active fielder that has a pad number from 1
 * to 8. The shape is built once, on first use, and kept in a static template; each star is then
 * rotated, enlarged and moved to its actor, projected with VIEW_TransformVertices and handed to
 * CLIP_DrawPolygon triangle by triangle. Spin counters persist between frames, one per pad. In the
 * software render class each star also records the screen area it covers.
 */
#include "game/render/ctrlstars.h"

#include <cmath>

#include "game/match/dive.h"
#include "game/match/matchstate.h"
#include "game/render/clip.h"
#include "game/render/dirty.h"
#include "game/render/mound.h"
#include "game/render/view.h"
#include "game/shell/vmode.h"
#include "tolm/patch2/pc/dyntexture.h"

int32_t SCENE_StarSpin[8];

namespace {

constexpr float PI = 3.14159265358979323846f;
constexpr float VIEWSCALE = 4.0f, STARSCALE = 3.0f;

// Points 0 to 9 are the outer star, alternating tips and notches, 10 to 19 the inner star in the
// same order, and 20 the centre. outline joins the two stars; filling covers the inner one.
struct Template {
    bool built = false;
    float points[STAR_POINTS][3];
    int16_t outline[STAR_OUTLINE * 3];
    int16_t filling[10 * 3];
};
Template star;

void build() {
    for (int k = 0; k < 5; ++k) {
        const float a = 2.0f * PI * static_cast<float>(k) / 5.0f, b = a + PI / 5.0f;
        const float radii[4] = {72, 36, 44, 20};
        const float angles[4] = {a, b, a, b};
        // Each arm supplies a tip and a notch for both stars: k = 1 fills points 2, 3, 12 and 13.
        const int index[4] = {2 * k, 2 * k + 1, 10 + 2 * k, 11 + 2 * k};
        for (int j = 0; j < 4; ++j) {
            star.points[index[j]][0] = std::cos(angles[j]) * radii[j];
            star.points[index[j]][1] = 0;
            star.points[index[j]][2] = std::sin(angles[j]) * radii[j];
        }
        // The modulo closes the ring: for the last arm, 2k + 2 = 10 leads back to point 0 outside
        // and point 10 inside.
        const auto o = [](int i) { return static_cast<int16_t>(i % 10); };
        const auto in = [](int i) { return static_cast<int16_t>(10 + i % 10); };
        // Two four-sided strips per arm, each split into two triangles. For k = 0 these are 0,1,10
        // and 1,11,10, then 1,2,11 and 2,12,11.
        const int16_t tris[12] = {o(2 * k),      o(2 * k + 1), in(2 * k),     o(2 * k + 1),
                                  in(2 * k + 1), in(2 * k),    o(2 * k + 1),  o(2 * k + 2),
                                  in(2 * k + 1), o(2 * k + 2), in(2 * k + 2), in(2 * k + 1)};
        for (int j = 0; j < 12; ++j) star.outline[12 * k + j] = tris[j];
    }
    star.points[20][0] = star.points[20][1] = star.points[20][2] = 0;
    for (int j = 0; j < 10; ++j) {
        star.filling[3 * j] = 20;
        star.filling[3 * j + 1] = static_cast<int16_t>(10 + j);
        star.filling[3 * j + 2] = static_cast<int16_t>(10 + (j + 1) % 10);
    }
    star.built = true;
}

bool software() { return RenderClass.load() == RENDERCLASS_SOFTWARE; }

// Extends the rectangle already open, so in the software class the caller has to open one first.
void drawTriangles(int32_t n, const int16_t* indices, const VEXHAL_VERTEX* v, const uint32_t* codes,
                   const ViewRecord* view) {
    for (int32_t t = 0; t < n; ++t) {
        const int16_t* tri = indices + 3 * t;
        if (software())
            for (int k = 0; k < 3; ++k)
                DIRTY_GrowRect(static_cast<int32_t>(v[tri[k]].x), static_cast<int32_t>(v[tri[k]].y));
        CLIP_DrawPolygon(3, tri, v, codes, view);
    }
}

void drawStar(const PlayerActor& a, int32_t spin, uint32_t colour, bool holder, const ViewRecord* view) {
    // A full turn takes 200 ticks; a spin of 50 is a quarter turn.
    const float angle = static_cast<float>(spin) * PI / 100.0f, c = std::cos(angle), s = std::sin(angle);
    float placed[STAR_POINTS][3];
    const float base[3] = {static_cast<float>(a.pos[0]) * VIEWSCALE,
                           static_cast<float>(MOUND_Height(a.pos)) * VIEWSCALE,
                           static_cast<float>(a.pos[2]) * VIEWSCALE};
    for (int i = 0; i < STAR_POINTS; ++i) {
        const float x = star.points[i][0], z = star.points[i][2];
        placed[i][0] = base[0] + STARSCALE * (x * c - z * s);
        // All points take the height found at the actor's position, so the star stays level.
        placed[i][1] = base[1];
        placed[i][2] = base[2] + STARSCALE * (x * s + z * c);
    }
    VEXHAL_VERTEX v[STAR_POINTS]{};
    uint32_t codes[STAR_POINTS];
    VIEW_TransformVertices(STAR_POINTS, &placed[0][0], v, codes, view);
    for (VEXHAL_VERTEX& x : v) {
        x.colour = colour;
        x.colour2 = 0xFF000000u;
    }
    // One rectangle covers both the outline and the filling.
    if (software()) DIRTY_NewRect();
    drawTriangles(STAR_OUTLINE, star.outline, v, codes, view);
    if (!holder) return;
    // The same projected vertices are recoloured and reused. The filling starts at the inner star,
    // so it closes the hole the outline leaves.
    for (VEXHAL_VERTEX& x : v) x.colour = STAR_HOLDERCOLOUR;
    drawTriangles(10, star.filling, v, codes, view);
}

}  // namespace

const float* SCENE_StarTemplate() {
    if (!star.built) build();
    return &star.points[0][0];
}

const int16_t* SCENE_StarOutline() {
    if (!star.built) build();
    return star.outline;
}

void SCENE_DrawControlStars(const ViewRecord* view) {
    if (!star.built) build();
    MatchState& m = MATCH_state;
    ViewRecord scaled = *view;
    // The scale is applied to a copy, matching the enlarged positions in drawStar and leaving the
    // caller's view unchanged.
    VIEW_Scale(&scaled, VIEWSCALE);
    const uint32_t colour = FIELDER_BallInReach() != nullptr ? STAR_REACHCOLOUR : STAR_COLOUR;
    // The home team's ten come first; they field while the visitors bat.
    const int32_t first = ((m.battingSide & 1) ^ 1) * (MATCH_ACTOR_COUNT / 2);
    bool untextured = false;
    for (int32_t i = first; i < first + MATCH_ACTOR_COUNT / 2; ++i) {
        const PlayerActor& a = m.actors[i];
        // Pad 0 gets no star, and a number above 8 would index past the spin counters.
        if (!(a.flags & ACTOR_ACTIVE) || a.pad == 0 || a.pad > 8) continue;
        int32_t& spin = SCENE_StarSpin[a.pad - 1];
        // Advancing by ticks ties the speed of the turn to match time and not to the number of
        // frames drawn.
        spin += m.frameTicks;
        const bool holder = m.holder == MATCH_ActorHandle(m, &a);
        // Texturing is switched off once, before the first star, and is left alone when there is
        // none to draw.
        if (!untextured) DTEX_settexture(0);
        untextured = true;
        drawStar(a, spin, colour, holder, &scaled);
    }
}
