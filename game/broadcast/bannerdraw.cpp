// The banners' two renderers and their letter drawing, in a view of their own.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/broadcast/banner.h"
#include "game/render/clip.h"
#include "game/render/rstate.h"
#include "game/render/scene.h"
#include "game/render/uniform.h"
#include "game/render/vecmat.h"
#include "game/render/view.h"
#include "game/shell/apprand.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/pc/screensize.h"

namespace {

// Ticks 0 to 32 index the 33 depth table entries, and ticks 63 to 68 the six columns of EXITS.
// Changing one of these means changing the table it indexes.
constexpr int32_t LAST_TICK = 68, FLIGHT = 33, EXIT_FIRST = 63, GHOST_END = 21;
// SCATTER_REST minus RANGE is 0x3A00, which is BANNER_REST, so scatter offsets reach exactly zero
// at the resting depth.
constexpr int32_t SLIDE_LIMIT = 0x2E400, RANGE = 0x29B00, SCATTER_REST = 0x2D500;
constexpr int32_t SHADOW_STEP = 0x500, FLYIN_END = 0x600, GHOST_MIN = 0x5FF;
constexpr int32_t FLYIN_STEPS = 17;
constexpr float UNIT = 1.0f / 4096.0f;
constexpr float TURN = 6.28318530717958647692f;
constexpr float FOV_X = 0.0625f * TURN, FOV_Y = 0.04791259765625f * TURN;
constexpr int32_t LETTER_SCALE = 20;

// Row 0 leaves into the distance, row 1 towards the viewer.
const int32_t EXITS[2][6] = {{14720, 24320, 43520, 72320, 110720, 158720},
                             {14720, 13760, 12160, 9920, 7040, 3520}};
// Listed from farthest to nearest, so the echoes are painted back to front.
const int32_t ECHOES[6] = {28800, 22400, 16640, 11520, 7040, 3200};

void (*letterObserver)(const BannerLetterDraw&) = nullptr;
BannerState& S() { return BANNER_State; }

// Built from the current screen size for each letter, so a changed size applies from the next
// letter drawn.
ViewRecord bannerView() {
    const GRAPH_SCREENSIZE screen = GRAPH_screensize();
    ViewRecord v{};
    VIEW_Build(&v, 0, 0, 0, 0, 0, 0, screen.width, screen.height, 0, 0, FOV_X, FOV_Y);
    VIEW_SetClip(&v, 0, static_cast<float>(screen.width - 1), 0, static_cast<float>(screen.height - 1), 1.0f,
                 10000.0f);
    return v;
}

// Every letter once, at one depth, with per-letter offsets.
struct Pass {
    int32_t depth;
    int32_t spin;
    bool black, translucent;
    float lift;  // share of the slide's vertical offset
};

void drawPass(const Pass& p, const int32_t* xOff, const int32_t* yOff) {
    const BannerState& s = S();
    for (int32_t i = 0; i < s.count; ++i) {
        uint32_t c[4] = {0, 0, 0, 0};
        // A black pass leaves the corners at zero and does not ask the colour function.
        if (!p.black) s.colours(i, c);
        const auto y = static_cast<int32_t>(static_cast<float>(yOff[i]) * p.lift);
        BANNER_DrawLetter(s.letters[i].character, i, s.letters[i].x, s.letters[i].y, xOff[i], y, p.depth,
                          p.spin, c, p.translucent ? 1 : 0);
    }
}

// Style 2's spin: about two turns over the flight, none at rest.
int32_t spinAt(int32_t depth) {
    // Depths beyond the rest give negative values: at 173120 the result is -15184, which the last
    // step folds to 1200, within one turn of 0x2000.
    int64_t s = (int64_t{BANNER_REST} - depth) * 0x3FFE / RANGE;
    if (s > 0x2000) s = (s - 1) % 0x2000 + 1;
    if (s < 0) s = ((s % 0x2000) + 0x2000) % 0x2000;
    return static_cast<int32_t>(s);
}

// Style 3's vertical offset at t: the two lines slide in from above and below.
int32_t slideAt(int32_t t) {
    if (t >= 25) return 0;
    // Reads the table backwards, so the offset shrinks with time: 2858 at t = 1, 255 at t = 23.
    // Entries 0 and 24 lie beyond the limit and would give negative offsets, so their successors
    // stand in at t = 24 and t = 0.
    int32_t v = BANNER_DepthTable[24 - t];
    if (v >= SLIDE_LIMIT) v = BANNER_DepthTable[25 - t];
    return (SLIDE_LIMIT - v) / 64;
}

void scatterOnce() {
    BannerState& s = S();
    // Several frames may be drawn while the clock is still 0; the flag keeps the first offsets, or
    // the letters would jump.
    if (s.scattered) return;
    // Offsets fall between -8191 and 8192.
    for (int32_t i = 0; i < s.count; ++i)
        for (int k = 0; k < 2; ++k) s.scatter[i][k] = static_cast<int16_t>(0x2000 - (APP_Rand() & 0x3FFF));
    s.scattered = true;
}

// Flight order of each fly-in letter: the first line left to right, the second right to
// left, the shorter line delayed so both finish together.
int32_t flyOrder(int32_t i) {
    const BannerState& s = S();
    // With lines of 4 and 6 letters the first line gets orders 2 to 5 and the second 0 to 5, so
    // both end on 5. A single line counts as the second and arrives from its right end.
    const int32_t first = s.split, second = s.count - s.split;
    if (i < s.split) return i + std::max(0, second - first);
    return (s.count - 1 - i) + std::max(0, first - second);
}

}  // namespace

void BANNER_SetLetterObserverForTest(void (*observer)(const BannerLetterDraw&)) { letterObserver = observer; }

void BANNER_DrawLetter(char character, int32_t letter, int32_t x, int32_t y, int32_t xOffset, int32_t yOffset,
                       int32_t depth, int32_t spin, const uint32_t* colours, int32_t translucent) {
    // Told before the glyph lookup, so it also hears of letters that are then not drawn.
    if (letterObserver != nullptr)
        letterObserver({character, letter, x, y, xOffset, yOffset, depth, spin, colours[0], translucent});
    int32_t glyph = 0, page = 0, gw = 0, gh = 0;
    if (!BANNER_GlyphFor(character, &glyph, &page) || !BANNER_GlyphSize(glyph, &gw, &gh)) return;
    const PartTexture* entry = UNIFORM_PartTexture(glyph);
    const PartTexture* sheet = UNIFORM_PartTexture(page);
    // A glyph 64 pixels high becomes 1116 units, the letter height that the layout's lifts centre.
    const auto w = static_cast<float>(gw * LETTER_SCALE), h = static_cast<float>(gh * 680 / 39 + 1);
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float quad[4][2] = {{fx, fy}, {fx + w, fy}, {fx + w, fy - h}, {fx, fy - h}};
    float m[9];
    MODEL_BuildRotation(m, spin, 0, 0, 1);
    float points[4][3];
    // The rotation is about the model origin, not the letter's own middle, so a spin turns the
    // whole text as one. Offsets are added afterwards and do not turn with it.
    for (int k = 0; k < 4; ++k) {
        const float px = quad[k][0], py = quad[k][1];
        points[k][0] = (m[0] * px + m[1] * py + static_cast<float>(xOffset)) * UNIT;
        points[k][1] = (m[3] * px + m[4] * py + static_cast<float>(yOffset)) * UNIT;
        points[k][2] = static_cast<float>(depth) * UNIT;
    }
    const ViewRecord view = bannerView();
    VEXHAL_VERTEX v[4]{};
    uint32_t codes[4];
    VIEW_TransformVertices(4, &points[0][0], v, codes, &view);
    const uint32_t alpha = translucent ? 0x80000000u : 0xFF000000u;
    const float* c = entry->corners;
    for (int k = 0; k < 4; ++k) {
        v[k].colour = alpha | (colours[k] & 0xFFFFFF);
        v[k].colour2 = 0;
        v[k].u = c[2 * k];
        v[k].v = c[2 * k + 1];
    }
    DTEX_settexture(reinterpret_cast<intptr_t>(sheet != nullptr ? sheet->texture : nullptr));
    static const int16_t order[4] = {0, 1, 2, 3};
    // The earlier blending state is put back after the polygon, so later drawing is not affected
    // by a translucent letter.
    const intptr_t blending = RSTATE_Get(STATE_ALPHA);
    RSTATE_Set(STATE_ALPHA, translucent ? 1 : 0);
    CLIP_DrawPolygon(4, order, v, codes, &view);
    RSTATE_Set(STATE_ALPHA, blending);
}

int32_t BANNER_RenderBig() {
    BannerState& s = S();
    const int32_t t = SCENE_BannerClock;
    if (t > LAST_TICK) return 1;
    int32_t depth = BANNER_REST, spin = 0, slide = 0;
    int32_t xOff[BANNER_MAXLETTERS] = {}, yOff[BANNER_MAXLETTERS] = {};
    if (s.style == BANNER_SCATTER && t == 0) scatterOnce();
    if (t < FLIGHT) {
        if (s.style == BANNER_SLIDE) slide = slideAt(t);
        if (s.style == BANNER_SCATTER || s.style == BANNER_SPIN) depth = BANNER_DepthTable[t];
        // The ghost style flies in over the first 21 table entries, then stays at the resting
        // depth.
        if (s.style == BANNER_GHOST && t < GHOST_END) depth = BANNER_DepthTable[t];
        if (s.style == BANNER_SPIN) spin = spinAt(depth);
        if (s.style == BANNER_SCATTER && s.scattered)
            for (int32_t i = 0; i < s.count; ++i)
                for (int k = 0; k < 2; ++k) {
                    // The offset shrinks with the depth: at 173120 about 93 percent of it is left,
                    // at BANNER_REST nothing. The product is taken in 64 bits because it can
                    // outgrow 32.
                    const int64_t o = s.scatter[i][k];
                    (k == 0 ? xOff : yOff)[i] =
                        static_cast<int32_t>(o - o * (SCATTER_REST - int64_t{depth}) / RANGE);
                }
    }
    if (t >= EXIT_FIRST) depth = EXITS[s.exitVariant & 1][t - EXIT_FIRST];
    if (s.style == BANNER_SLIDE)
        for (int32_t i = 0; i < s.count; ++i) yOff[i] = i < s.split || s.split == 0 ? slide : -slide;
    // Drawn before the solid letters, so those cover them. When sliding, the farthest echo has no
    // vertical offset and the nearest has 8/9 of it.
    if (s.echo)
        for (int32_t step : ECHOES)
            drawPass({depth + step, spin, false, true,
                      s.style == BANNER_SLIDE ? static_cast<float>(28800 - step) / 28800.0f : 1.0f},
                     xOff, yOff);
    // The black copy lies a little deeper and must be painted before the coloured one.
    drawPass({depth + SHADOW_STEP, spin, true, false, 1.0f}, xOff, yOff);
    drawPass({depth, spin, false, false, 1.0f}, xOff, yOff);
    if (s.style == BANNER_GHOST && t < EXIT_FIRST) {
        // After the flight the ghost moves 0x500 nearer per tick: 13568 at tick 21, 2048 at tick
        // 30. At tick 31 it would be 768, below GHOST_MIN, so it is gone.
        const int32_t ghost = t < GHOST_END ? depth : depth + (20 - t) * SHADOW_STEP;
        if (ghost > GHOST_MIN) drawPass({ghost, spin, false, true, 1.0f}, xOff, yOff);
    }
    return 0;
}

int32_t BANNER_RenderFlyIn() {
    BannerState& s = S();
    const int32_t t = SCENE_BannerClock;
    const int32_t rest = s.near ? BANNER_REST : BANNER_FLYINREST;
    // Letters start 7/3 ticks apart, so longer texts hold longer: 10 letters split at 4 give 5 * 7
    // / 3 + 26 = 37 ticks.
    const int32_t hold = std::max(s.count / 2, s.split) * 7 / 3 + 26;
    if (t < hold) {
        s.flyDepth = rest;
    } else {
        // The step grows with time, 1024 at first and then 1536 a tick later, so the letters speed
        // up towards the viewer. It accumulates in the state, which is why the depth is kept
        // between frames.
        s.flyDepth -= (t - hold + 2) * 512;
        if (s.flyDepth < FLYIN_END) {
            s.flyDepth = rest;
            return 1;
        }
    }
    // Shadows of all letters come first, so no letter is covered by its neighbour's shadow.
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t i = 0; i < s.count; ++i) {
            const int32_t step = 3 * t - 7 * flyOrder(i);
            // This letter's turn has not come yet.
            if (step < 0) continue;
            const int32_t depth = step < FLYIN_STEPS ? BANNER_DepthTable[step] : s.flyDepth;
            uint32_t c[4] = {0, 0, 0, 0};
            if (pass == 1) s.colours(i, c);
            BANNER_DrawLetter(s.letters[i].character, i, s.letters[i].x, s.letters[i].y, 0, 0,
                              pass == 0 ? depth + SHADOW_STEP : depth, 0, c, 0);
        }
    }
    return 0;
}

int32_t BANNER_Run() {
    BannerState& s = S();
    if (s.renderer == nullptr) return 0;
    // The state is cleared in the same call that reports the end, so 1 is returned once per
    // banner.
    if (!s.renderer()) return 0;
    BANNER_Reset();
    return 1;
}
