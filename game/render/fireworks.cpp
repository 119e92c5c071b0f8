/*
 * Each drawing call moves five shells through waiting, flight and relaunch, draws their sparks as
 * small squares and tints the palette while bursts flash. The first call after a reset saves the
 * palette and launches the shells; later calls count each one down, then step and draw it until
 * its last particle dies, when it is launched anew. Bursts add to a shared flash per colour
 * channel that fades with the ticks. The palette is rebuilt from the saved copy each time, so a
 * reset has to come before the first call that meets a new palette.
 */
#include "game/render/fireworks.h"

#include <algorithm>
#include <cmath>

#include "game/broadcast/gameaudio.h"
#include "game/broadcast/sfx.h"
#include "game/match/matchstate.h"
#include "game/render/draw2d.h"
#include "game/render/view.h"
#include "game/shell/apprand.h"
#include "game/shell/vmode.h"
#include "tolm/pc/palette.h"
#include "tolm/pc/screensize.h"

FireworkState SCENE_Fireworks;

namespace {

constexpr float TWO_PI = 6.28318530717958647692f;
constexpr int32_t FINALE_FLOWSTATE = 10;
// Lies just below the -99 to -6 window that runShell tests, so a countdown parked here and still
// falling can't flash a second time.
constexpr int32_t BURST_DONE = -100;

FireworkState& F() { return SCENE_Fireworks; }
int32_t rnd() { return static_cast<int32_t>(APP_Rand()); }
float unit() { return static_cast<float>(rnd() & 0x7FFF) / 32768.0f; }

// The trail fades over its five steps; red, green, blue and yellow sparks.
void buildColours() {
    for (int k = 0; k < FIREWORK_HISTORY; ++k) {
        const uint32_t b = static_cast<uint32_t>(255 - 45 * k), lo = b * 3 / 10;
        const auto argb = [](uint32_t r, uint32_t g, uint32_t bl) {
            return 0xFF000000u | r << 16 | g << 8 | bl;
        };
        F().colours[k][0] = argb(b, lo, lo);
        F().colours[k][1] = argb(lo, b, lo);
        F().colours[k][2] = argb(lo, lo, b);
        F().colours[k][3] = argb(b, b, lo);
    }
}

// A kind other than the one the next shell in the ring holds.
int32_t drawKind(int32_t shell) {
    const int32_t next = F().colourKind[(shell + 1) % FIREWORK_SHELLS];
    int32_t kind = rnd() % 5;
    while (kind == next) kind = rnd() % 5;
    return kind;
}

void launch(FireworkShell* shell) {
    if (MATCH_state.flowState == FINALE_FLOWSTATE)
        SCENE_LaunchFinaleShell(shell);
    else
        SCENE_LaunchShell(shell);
}

// Shape of a new burst: count, size, gravity, drag, flicker, trail; every particle at p.
void beginShell(FireworkShell* s, const float p[3]) {
    // Gives odd counts from 33 to 97, inside the 100 particles a shell holds. The size below
    // divides by it, so 33 sparks start from size 12 and 97 from size 4.
    s->count = 2 * (rnd() % 33) + 33;
    s->size = (rnd() & 7) + 400 / s->count;
    s->gravity = 0.07f + 0.06f * unit();
    s->drag = 0.005f + 0.012f * unit();
    s->flicker = (rnd() & 3) == 0 ? 0.1f * unit() : 0.0f;
    // Rolls of 5 and 6 both come down to 5, the history length, so a trail reads no more steps
    // than are kept.
    s->trail = std::min(5, rnd() % 5 + 2);
    s->slot = 0;
    // Filling the whole history stops a relaunched shell from trailing back to where its last
    // burst ended.
    for (int i = 0; i < s->count; ++i)
        for (auto& h : s->particles[i].history)
            for (int k = 0; k < 3; ++k) h[k] = p[k];
}

// Velocities of a burst: azimuths base + range x u, elevation from a random cosine.
void scatter(FireworkShell* s, float azimuthBase, float azimuthRange, float speedBase, float speedRange,
             int32_t lifeBase) {
    const float spread = 4.0f * unit();
    for (int i = 0; i < s->count; ++i) {
        FireworkParticle& q = s->particles[i];
        const float az = azimuthBase + azimuthRange * unit();
        // A uniform cosine spreads directions evenly over the sphere, where a uniform angle would
        // crowd them at the poles; the max keeps rounding from handing the root a negative value.
        const float cosE = 2.0f * unit() - 1.0f, sinE = std::sqrt(std::max(0.0f, 1.0f - cosE * cosE));
        const float speed = speedBase + speedRange * unit() + unit() * spread;
        q.velocity[0] = speed * cosE;
        q.velocity[1] = speed * std::sin(az) * sinE;
        q.velocity[2] = speed * std::cos(az) * sinE;
        q.life = (rnd() & 63) + lifeBase;
    }
}

void addFlash(int32_t kind, int32_t size) {
    static const bool channels[5][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 1, 1}};
    for (int c = 0; c < 3; ++c)
        if (channels[kind][c]) F().flash[c] += static_cast<float>(size);
}

void start() {
    FireworkState& f = F();
    PALETTE_getargb(0, 256, f.savedPalette);
    buildColours();
    // No real kind is -1, so shells 0 to 3 draw freely while their next neighbour is unset; shell
    // 4 is compared with shell 0.
    for (int32_t& k : f.colourKind) k = -1;
    for (int i = 0; i < FIREWORK_SHELLS; ++i) {
        f.colourKind[i] = drawKind(i);
        launch(&f.shells[i]);
    }
    static const int32_t waits[FIREWORK_SHELLS] = {0, 30, 90, 30, 90};
    for (int i = 0; i < FIREWORK_SHELLS; ++i) f.countdown[i] = i == 0 ? 0 : waits[i] + (rnd() & 31);
    f.flash[0] = f.flash[1] = f.flash[2] = 0;
    f.started = true;
}

void runShell(const ViewRecord* view, int i, int32_t ticks) {
    FireworkState& f = F();
    FireworkShell* s = &f.shells[i];
    f.countdown[i] -= ticks;
    if (f.countdown[i] > 0) return;
    // The flash waits until the countdown is 6 or more below zero: from 3, at 2 ticks a call, it
    // goes 1, -1, -3, -5, -7, flashes there and jumps to -100.
    if (f.countdown[i] >= -99 && f.countdown[i] <= -6) {
        addFlash(f.colourKind[i], s->size);
        SFX_Command(FIREWORK_BURSTCOMMAND, -1, -1, -1);
        f.countdown[i] = BURST_DONE;
    }
    if (SCENE_StepShell(s, ticks)) {
        f.colourKind[i] = drawKind(i);
        launch(s);
        f.countdown[i] = rnd() & 31;
    } else {
        SCENE_DrawShell(view, s, f.colourKind[i]);
    }
    for (int32_t t = 0; t < ticks; ++t)
        if (s->flicker > 0 && unit() < s->flicker) f.colourKind[i] = rnd() % 5;
}

void flashPalette(int32_t ticks) {
    FireworkState& f = F();
    uint32_t lit[256];
    const auto add = [](uint32_t channel, float extra) {
        // Clamping keeps a bright channel from carrying into the next: 250 plus a flash of 12
        // gives 255.
        return std::min<uint32_t>(255, channel + static_cast<uint32_t>(extra));
    };
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = f.savedPalette[i];
        lit[i] = (c & 0xFF000000u) | add(c >> 16 & 0xFF, f.flash[0]) << 16 |
                 add(c >> 8 & 0xFF, f.flash[1]) << 8 | add(c & 0xFF, f.flash[2]);
    }
    PALETTE_setconverted(0, 256, lit);
    for (float& a : f.flash) a = std::max(0.0f, a - 0.5f * static_cast<float>(ticks));
}

}  // namespace

void SCENE_ResetFireworks() { F().started = false; }

void SCENE_LaunchShell(FireworkShell* shell) {
    GAMEAUDIO_PlayFlashSound();
    const float p[3] = {static_cast<float>(-1200 - (rnd() & 1023)), static_cast<float>(900 + (rnd() & 255)),
                        static_cast<float>(1200 + (rnd() & 1023))};
    beginShell(shell, p);
    scatter(shell, 0.0f, TWO_PI, 14.0f, 15.0f, 64);
}

void SCENE_LaunchFinaleShell(FireworkShell* shell) {
    GAMEAUDIO_PlayFlashSound();
    const float p[3] = {-5300.0f, 1400.0f, 1250.0f};
    beginShell(shell, p);
    // Azimuths from 45 to 135 degrees keep the sine positive, so no spark of the finale starts
    // downwards.
    scatter(shell, TWO_PI / 8.0f, TWO_PI / 4.0f, 28.0f, 30.0f, 128);
}

int32_t SCENE_StepShell(FireworkShell* s, int32_t ticks) {
    // History advances once per call, not per tick. A particle whose life ends partway stops
    // there, and its last place is copied on.
    const int32_t next = (s->slot + 1) % FIREWORK_HISTORY;
    bool alive = false;
    for (int i = 0; i < s->count; ++i) {
        FireworkParticle& q = s->particles[i];
        float p[3] = {q.history[s->slot][0], q.history[s->slot][1], q.history[s->slot][2]};
        for (int32_t t = 0; t < ticks && q.life > 0; ++t) {
            for (int k = 0; k < 3; ++k) p[k] += q.velocity[k];
            q.velocity[0] *= 1.0f - s->drag;
            q.velocity[2] *= 1.0f - s->drag;
            q.velocity[1] -= q.velocity[1] * s->drag + s->gravity;
            --q.life;
        }
        for (int k = 0; k < 3; ++k) q.history[next][k] = p[k];
        alive = alive || q.life > 0;
    }
    s->slot = next;
    return alive ? 0 : 1;
}

void SCENE_DrawShell(const ViewRecord* view, const FireworkShell* s, int32_t colourKind) {
    const GRAPH_SCREENSIZE screen = GRAPH_screensize();
    for (int32_t k = 0; k < s->trail; ++k) {
        // Step 0 is the newest place. Adding the length keeps the remainder from going negative:
        // slot 1 with k 3 gives 3.
        const int32_t slot = (s->slot - k + FIREWORK_HISTORY) % FIREWORK_HISTORY;
        for (int i = 0; i < s->count; ++i) {
            const FireworkParticle& q = s->particles[i];
            // A dying particle loses its trail from the tail: with 2 ticks left just steps 0 and 1
            // are drawn.
            if (q.life <= k) continue;
            int32_t xy[2];
            float depth = 0;
            VIEW_ProjectPoints(1, q.history[slot], view, xy, &depth);
            if (depth <= 3) continue;
            const int32_t side =
                std::max(1, static_cast<int32_t>(static_cast<float>(s->size) * view->focalX / depth));
            if (xy[0] < 0 || xy[1] < 0 || xy[0] + side > screen.width || xy[1] + side > screen.height)
                continue;
            const int32_t column = colourKind == 4 ? i % 4 : colourKind;
            DRAW2D_FillRect(xy[0], xy[1], side, side, F().colours[k][column]);
        }
    }
}

void SCENE_DrawFireworks(const ViewRecord* view) {
    if (RenderClass.load() == RENDERCLASS_SOFTWARE || MATCH_state.replayShown != 0) return;
    if (!F().started) start();
    // A negative count would lengthen the waits and brighten the flash instead of fading it.
    const int32_t ticks = std::max(0, MATCH_state.frameTicks);
    for (int i = 0; i < FIREWORK_SHELLS; ++i) runShell(view, i, ticks);
    flashPalette(ticks);
}
