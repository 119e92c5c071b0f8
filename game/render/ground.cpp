// Field markings, foul lines, the arc and the bases.
#include "game/render/ground.h"

#include <cstring>

#include "game/render/anim.h"
#include "game/render/clip.h"
#include "game/render/rstate.h"
#include "game/render/scene.h"
#include "game/render/stadium.h"
#include "game/render/uniform.h"
#include "game/render/view.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/dyntexture.h"

// Each row is one polygon of four corners, so polygon p owns points 4p to 4p+3; cornerColours and
// GROUND_MarkingPolygons rely on the same numbering. Rows 0 and 1 make the five-sided plate with
// its tip at the origin, and row 1 is a triangle that repeats the tip as filler. Neighbouring
// strips of a batter's box share end corners, such as (-116, 0, -22) in rows 2 and 3, so moving
// one means changing both rows.
const float GROUND_MarkingPoints[GROUND_POINTS][3] = {
    {-140, 0, 47},     {-46, 0, 141},     {0, 0, 94},       {-93, 0, 0},       // 0 home plate
    {-93, 0, 0},       {0, 0, 94},        {0, 0, 0},        {0, 0, 0},         // 1
    {-279, 0, 140},    {-116, 0, -22},    {-135, 0, -40},   {-279, 0, 103},    // 2 batter's box
    {-116, 0, -22},    {46, 0, -185},     {8, 0, -185},     {-135, 0, -40},    // 3
    {46, 0, -185},     {-126, 0, -358},   {-145, 0, -339},  {8, 0, -185},      // 4
    {-126, 0, -358},   {-170, 0, -402},   {-170, 0, -364},  {-145, 0, -339},   // 5
    {-170, 0, -402},   {-496, 0, -76},    {-458, 0, -76},   {-170, 0, -364},   // 6
    {-496, 0, -76},    {-452, 0, -32},    {-433, 0, -51},   {-458, 0, -76},    // 7
    {-452, 0, -32},    {-279, 0, 140},    {-279, 0, 103},   {-433, 0, -51},    // 8
    {-139, 0, 280},    {23, 0, 117},      {41, 0, 136},     {-102, 0, 280},    // 9 batter's box
    {23, 0, 117},      {186, 0, -45},     {186, 0, -7},     {41, 0, 136},      // 10
    {186, 0, -45},     {359, 0, 127},     {340, 0, 146},    {186, 0, -7},      // 11
    {359, 0, 127},     {403, 0, 171},     {365, 0, 171},    {340, 0, 146},     // 12
    {403, 0, 171},     {77, 0, 497},      {77, 0, 459},     {365, 0, 171},     // 13
    {77, 0, 497},      {33, 0, 453},      {52, 0, 434},     {77, 0, 459},      // 14
    {33, 0, 453},      {-139, 0, 280},    {-102, 0, 280},   {52, 0, 434},      // 15
    {0, 0, 2866},      {0, 0, 2893},      {178, 0, 2893},   {205, 0, 2866},    // 16 runner's lane
    {205, 0, 2866},    {205, 0, 3840},    {178, 0, 3840},   {178, 0, 2893},    // 17
    {205, 0, 3840},    {205, 0, 4800},    {178, 0, 4800},   {178, 0, 3840},    // 18
    {205, 0, 4800},    {205, 0, 5952},    {178, 0, 5952},   {178, 0, 4800},    // 19
    {1600, 0, 5773},   {1600, 0, 5746},   {973, 0, 5746},   {946, 0, 5773},    // 20 coach's box
    {946, 0, 5773},    {946, 0, 4466},    {973, 0, 4493},   {973, 0, 5746},    // 21
    {1600, 0, 4493},   {1600, 0, 4466},   {946, 0, 4466},   {973, 0, 4493},    // 22
    {-5773, 0, -1600}, {-5746, 0, -1600}, {-5746, 0, -973}, {-5773, 0, -946},  // 23 coach's box
    {-5773, 0, -946},  {-4466, 0, -946},  {-4493, 0, -973}, {-5746, 0, -973},  // 24
    {-4466, 0, -1600}, {-4493, 0, -1600}, {-4493, 0, -973}, {-4466, 0, -946},  // 25
};

// Fields are the texture flag, the corner count, then u and v by corner. Along the batter's box
// strips v rises with the length, and some inner corners get a shifted value, such as 0.4 against
// 0, because the mitred end puts them further along; equal values there would skew the chalk.
const MarkingPolygon GROUND_MarkingPolygons[GROUND_POLYGONS] = {
    {0, 4, {0, 0, 0, 0}, {0, 0, 0, 0}},       {0, 3, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {1, 4, {1, 1, 0, 0}, {0, 4, 4, 0.4f}},    {1, 4, {1, 1, 0, 0}, {0, 4, 3.6f, 0}},
    {1, 4, {1, 1, 0, 0}, {0, 3, 3, 0.3f}},    {1, 4, {1, 1, 0, 0}, {0, 2, 1.5f, 0}},
    {1, 4, {1, 1, 0, 0}, {0, 8, 7.6f, 0.4f}}, {1, 4, {1, 1, 0, 0}, {0, 2, 2, 0.5f}},
    {1, 4, {1, 1, 0, 0}, {0, 3, 2.7f, 0}},    {1, 4, {1, 1, 0, 0}, {0, 4, 4, 0.4f}},
    {1, 4, {1, 1, 0, 0}, {0, 4, 3.6f, 0}},    {1, 4, {1, 1, 0, 0}, {0, 3, 3, 0.3f}},
    {1, 4, {1, 1, 0, 0}, {0, 2, 1.5f, 0}},    {1, 4, {1, 1, 0, 0}, {0, 8, 7.6f, 0.4f}},
    {1, 4, {1, 1, 0, 0}, {0, 2, 2, 0.5f}},    {1, 4, {1, 1, 0, 0}, {0, 3, 2.7f, 0}},
    {1, 4, {0, 1, 1, 0}, {0, 0, 2.2f, 2.5f}}, {1, 4, {1, 1, 0, 0}, {0, 8, 8, 0}},
    {1, 4, {1, 1, 0, 0}, {0, 8, 8, 0}},       {1, 4, {1, 1, 0, 0}, {0, 8, 8, 0}},
    {1, 4, {0, 1, 1, 0}, {0, 0, 10, 10}},     {1, 4, {1, 1, 0, 0}, {0, 10, 10, 0}},
    {1, 4, {0, 1, 1, 0}, {0, 0, 10, 10}},     {1, 4, {0, 1, 1, 0}, {0, 0, 10, 10}},
    {1, 4, {1, 1, 0, 0}, {0, 10, 10, 0}},     {1, 4, {0, 1, 1, 0}, {0, 0, 10, 10}},
};

float (*STADIUM_Arc)[3] = nullptr;

namespace {

constexpr uint32_t CHALK = 0xC8C8C8u, PLATE = 0xF0F0F0u;
// Fractions in 16.16 fixed point: 0xCCCC is about 0.8 of 65536 and 0xE666 about 0.9.
constexpr int32_t POINT_EIGHT = 0xCCCC, POINT_NINE = 0xE666;
constexpr int32_t ARC_BYTES = GROUND_ARCQUADS * 4 * 3 * 4;
// The record before the ball's in the model data.
constexpr int32_t MODEL_BASE = 0;
// Corners run across the strip, along it and back, so u spans the width and v repeats the chalk
// four times over each quad's length.
constexpr float STRIP_U[4] = {0, 1, 1, 0}, STRIP_V[4] = {0, 0, 4, 4};

// Corner colours of a marking polygon for a fade.
void cornerColours(int32_t polygon, int32_t fade, uint32_t* c) {
    const auto tint = [fade](int32_t q) { return SCENE_TintToGround(CHALK, GROUND_Round(fade, q)); };
    // Joined ends get equal tints, so a batter's box shows no colour step: strip 2 ends at 0.9
    // where strip 3 starts, strip 3 ends at 0.8 where strip 4 starts, and strip 4 ends in plain
    // chalk. The case numbers are rows of GROUND_MarkingPoints.
    switch (polygon) {
    case 0:
    case 1: c[0] = c[1] = c[2] = c[3] = PLATE; return;
    case 2:
    case 9: c[0] = c[3] = tint(POINT_EIGHT), c[1] = c[2] = tint(POINT_NINE); return;
    case 3:
    case 10: c[0] = c[3] = tint(POINT_NINE), c[1] = c[2] = tint(POINT_EIGHT); return;
    case 4:
    case 11: c[0] = c[3] = tint(POINT_EIGHT), c[1] = c[2] = CHALK; return;
    case 8:
    case 15: c[0] = c[3] = CHALK, c[1] = c[2] = tint(POINT_EIGHT); return;
    default: c[0] = c[1] = c[2] = c[3] = CHALK;
    }
}

void drawMarkings(const ViewRecord* view, DTEX* chalk, int32_t fade) {
    static VEXHAL_VERTEX v[GROUND_POINTS];
    static uint32_t codes[GROUND_POINTS];
    VIEW_TransformVertices(GROUND_POINTS, &GROUND_MarkingPoints[0][0], v, codes, view);
    const uint32_t alpha = SCENE_MarkingAlpha(fade) << 24;
    // The plate is plain: whatever texture the frame left current must not show on it.
    DTEX_settexture(0);
    int32_t textured = 0;
    for (int32_t p = 0; p < GROUND_POLYGONS; ++p) {
        const MarkingPolygon& m = GROUND_MarkingPolygons[p];
        uint32_t colours[4];
        cornerColours(p, fade, colours);
        for (int32_t k = 0; k < 4; ++k) {
            VEXHAL_VERTEX& x = v[4 * p + k];
            x.colour = alpha | (colours[k] & 0xFFFFFFu);
            x.colour2 = 0;
            x.u = m.u[k], x.v = m.v[k];
        }
        if (m.textured != textured) DTEX_settexture(m.textured ? reinterpret_cast<intptr_t>(chalk) : 0);
        textured = m.textured;
        const int16_t index[4] = {int16_t(4 * p), int16_t(4 * p + 1), int16_t(4 * p + 2), int16_t(4 * p + 3)};
        CLIP_DrawPolygon(m.corners, index, v, codes, view);
    }
}

// The static points are refilled for each line: first along -x, then along +z.
void drawFoulLines(const ViewRecord* view) {
    static float points[4 * GROUND_FOULQUADS][3];
    static VEXHAL_VERTEX v[4 * GROUND_FOULQUADS];
    static uint32_t codes[4 * GROUND_FOULQUADS];
    for (int32_t line = 0; line < 2; ++line) {
        for (int32_t k = 0; k < GROUND_FOULQUADS; ++k) {
            const auto a = static_cast<float>(398 + 320 * k);
            float(*q)[3] = points + 4 * k;
            if (line == 0) {
                const float quad[4][3] = {{-a, 0, 0}, {-a, 0, 26}, {-a - 320, 0, 26}, {-a - 320, 0, 0}};
                std::memcpy(q, quad, sizeof quad);
            } else {
                const float quad[4][3] = {{-26, 0, a}, {0, 0, a}, {0, 0, a + 320}, {-26, 0, a + 320}};
                std::memcpy(q, quad, sizeof quad);
            }
        }
        // The first quad reaches a little past the plate's corner on each side.
        points[0][line == 0 ? 0 : 2] -= line == 0 ? 14 : 10;
        points[1][line == 0 ? 0 : 2] += line == 0 ? 10 : 14;
        SCENE_DrawGroundStrip(4 * GROUND_FOULQUADS, &points[0][0], view, v, codes, CHALK);
    }
}

}  // namespace

// Multiplies by a 16.16 factor and rounds to nearest; the 64-bit product keeps large values from
// overflowing. With 255 and 0xCCCC it gives 204.
int32_t GROUND_Round(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} * b + 0x8000) >> 16); }

// Moves each channel towards the stadium's ground colour: factor 0 leaves it alone and 0x10000
// reaches the ground, so 200 over a ground of 100 at 0x8000 gives 150. Without a stadium the
// target is black. The top byte comes back 0, and drawMarkings puts in the alpha.
uint32_t SCENE_TintToGround(uint32_t colour, int32_t factor) {
    const uint32_t ground = STADIUM_Current != nullptr ? STADIUM_Current->groundColour : 0;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const auto c = static_cast<int32_t>(colour >> shift & 0xFF),
                   g = static_cast<int32_t>(ground >> shift & 0xFF);
        out |= static_cast<uint32_t>(c - GROUND_Round(c - g, factor)) << shift & (0xFFu << shift);
    }
    return out;
}

// Fade 0 gives 255 and a full fade of 0x10000 gives 255 - 204 = 51, so faded marks keep a fifth of
// their opacity.
uint32_t SCENE_MarkingAlpha(int32_t fade) {
    return static_cast<uint32_t>(255 - GROUND_Round(GROUND_Round(fade, POINT_EIGHT), 255)) & 0xFF;
}

// Draws with whatever texture is current. The caller's v and codes need room for count entries,
// and count has to stay within what an int16_t index can hold.
void SCENE_DrawGroundStrip(int32_t count, const float* points, const ViewRecord* view, VEXHAL_VERTEX* v,
                           uint32_t* codes, uint32_t colour) {
    VIEW_TransformVertices(count, points, v, codes, view);
    for (int32_t k = 0; k < count; ++k) {
        v[k].colour = 0xFF000000u | colour;
        v[k].colour2 = 0;
        v[k].u = STRIP_U[k & 3], v[k].v = STRIP_V[k & 3];
    }
    for (int32_t q = 0; q < (count + 3) / 4 && 4 * q + 3 < count; ++q) {
        const int16_t index[4] = {int16_t(4 * q), int16_t(4 * q + 1), int16_t(4 * q + 2), int16_t(4 * q + 3)};
        CLIP_DrawPolygon(4, index, v, codes, view);
    }
}

void SCENE_DrawBase(const ViewRecord* view, float x, float z) {
    const int32_t entry = UNIFORM_FindPart("base", 0, UNIFORM_PARTTEXTURES);
    const PartTexture* base = entry >= 0 ? UNIFORM_PartTexture(entry) : nullptr;
    if (base == nullptr || base->shape == nullptr) return;
    // Half size, set at ground level. The position comes in units four times those of the marking
    // points, so z 1420 lands at 5680.
    const float matrix[12] = {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 4 * x, 0, 4 * z};
    CLIP_DrawMesh(ANIM_GetModel(MODEL_BASE), matrix, view, base->texture, 0xFFFFFFFFu, entry, 0);
}

void SCENE_DrawGround(const ViewRecord* frame) {
    if (STADIUM_Current == nullptr || !(STADIUM_Current->packed & GROUND_MARKINGBIT)) return;
    ViewRecord view = *frame;
    VIEW_Scale(&view, 4.0f);
    // The marks lie flat and are seen from either side; the frame's culling comes back after
    // the bases so that no later frame depends on this one.
    const intptr_t cull = RSTATE_Get(STATE_CULL);
    RSTATE_Set(STATE_CULL, 0);
    const int32_t entry = UNIFORM_FindPart("chlk", 0, UNIFORM_PARTTEXTURES);
    const PartTexture* chalk = entry >= 0 ? UNIFORM_PartTexture(entry) : nullptr;
    RSTATE_Set(STATE_ALPHA, 1);
    drawMarkings(&view, chalk != nullptr ? chalk->texture : nullptr, SCENE_BlendFixed);
    // Sets no texture of its own: the chalk is still current because the last marking polygon is
    // textured, and the arc below depends on that too.
    drawFoulLines(&view);
    RSTATE_Set(STATE_ALPHA, 0);
    if (STADIUM_Arc != nullptr) {
        static VEXHAL_VERTEX v[4 * GROUND_ARCQUADS];
        static uint32_t codes[4 * GROUND_ARCQUADS];
        SCENE_DrawGroundStrip(4 * GROUND_ARCQUADS, &STADIUM_Arc[0][0], &view, v, codes, CHALK);
    }
    RSTATE_Set(STATE_CULL, 1);
    SCENE_DrawBase(&view, -20, 1420);
    SCENE_DrawBase(&view, -1440, 1440);
    SCENE_DrawBase(&view, -1420, 20);
    RSTATE_Set(STATE_CULL, cull);
}

void STADIUM_BuildArc() {
    // Frees the old arc first so a rebuild doesn't leak it. After a failed allocation the pointer
    // stays null and SCENE_DrawGround skips the arc.
    STADIUM_FreeArc();
    STADIUM_Arc = static_cast<float(*)[3]>(MEM_alloc("circle", ARC_BYTES, MEM_defaultflags));
    if (STADIUM_Arc == nullptr) return;
    // Angles count 65536 to a turn, so k 0 is about -26 degrees and k 26 about 116. The inner edge
    // then starts near x -15 and ends near z 15, inside the 26-wide foul lines.
    const auto angle = [](int32_t k) { return 25900 * k / 26 - 4758; };
    const auto point = [](float* p, int32_t r, int32_t a) {
        p[0] = static_cast<float>(-2688 - GROUND_Round(r, FIXED_sin16(a)));
        p[1] = 0;
        p[2] = static_cast<float>(GROUND_Round(r, FIXED_cos16(a)) + 2688);
    };
    // Radii 6067 and 6093 repeat the foul lines' width of 26. Each quad ends at the angle where
    // the next begins, so no gap opens, and the order inner, outer, outer, inner suits STRIP_U and
    // STRIP_V.
    for (int32_t k = 0; k < GROUND_ARCQUADS; ++k) {
        float(*q)[3] = STADIUM_Arc + 4 * k;
        point(q[0], 6067, angle(k));
        point(q[1], 6093, angle(k));
        point(q[2], 6093, angle(k + 1));
        point(q[3], 6067, angle(k + 1));
    }
}

void STADIUM_FreeArc() {
    if (STADIUM_Arc != nullptr) MEM_free(STADIUM_Arc);
    STADIUM_Arc = nullptr;
}

// Bits 24 and 25 of packed ask for the arc. When both are 0, or there is no current stadium, an
// arc kept from before is freed.
void SCENE_BuildArcIfAsked() {
    if (STADIUM_Current != nullptr && (STADIUM_Current->packed >> 24 & 3) != 0)
        STADIUM_BuildArc();
    else
        STADIUM_FreeArc();
}
