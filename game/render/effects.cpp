#include "game/render/effects.h"

#include <algorithm>
#include <cstring>

#include "game/match/matchstate.h"
#include "game/render/dirty.h"
#include "game/render/draw2d.h"
#include "game/render/rstate.h"
#include "game/render/uniform.h"
#include "game/render/view.h"
#include "game/shell/vmode.h"
#include "tolm/cmn/maths.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/screensize.h"

// clang-format off
const DustRow EFFECT_DustTable[EFFECT_DUSTROWS] = {
    {100, 45, -16, 0.373f, 5.556f, 64, 46, 34, 1, 0.08f, -0.16f},
    {100, 45, -8, 0.56f, 3.33f, 64, 64, 64, 1, -0.1f, -0.16f},
    {100, 45, -4, 0.747f, 2.22f, 64, 46, 34, 1, 0.1f, -0.16f},
    {100, 45, 0, 1.027f, 1.889f, 64, 64, 64, 1, 0.0f, -0.04f},
    {100, 45, 4, 1.4f, 1.222f, 64, 46, 34, 0, 0.0f, -0.04f},
    {200, 200, 0, 0.48f, 2.5f, 64, 40, 36, 0, 0.0f, -0.04f},
    {200, 200, -16, 0.34f, 3.4f, 64, 40, 36, 0, 0.0f, -0.04f},
    {200, 200, -32, 0.275f, 3.75f, 64, 40, 36, 0, 0.0f, -0.04f},
};
// clang-format on

EffectSlot SCENE_EffectSlots[EFFECT_SLOTS];

namespace {

constexpr int32_t PUFF_LIFETIME = 50;
constexpr float PUFF_FALL = -0.2f;

Particle nodes[EFFECT_PARTICLES];
Particle* freeList = nullptr;
Particle* activeList = nullptr;

bool software() { return RenderClass.load() == RENDERCLASS_SOFTWARE; }
bool replayPlays() { return MATCH_state.replayShown != 0; }
int32_t now() { return static_cast<int32_t>(TIMER_ticks()); }

void pushFront(Particle*& list, Particle* p) {
    p->prev = nullptr;
    p->next = list;
    if (list != nullptr) list->prev = p;
    list = p;
}

void unlink(Particle*& list, Particle* p) {
    if (p->prev != nullptr)
        p->prev->next = p->next;
    else
        list = p->next;
    if (p->next != nullptr) p->next->prev = p->prev;
    p->prev = p->next = nullptr;
}

// What every particle of an effect shares.
void begin(Particle* p, int32_t kind, int32_t lifetime, int32_t ageCap, int32_t age, int32_t start) {
    p->kind = kind;
    p->partTexture = UNIFORM_PT_PARTICLE;
    p->width = p->height = 2.0f;
    p->lifetime = lifetime;
    p->ageCap = ageCap;
    p->inverseLifetime = 1.0f / static_cast<float>(lifetime);
    p->age = age;
    p->start = start;
    // Its place is already worked out for its age: it moves on from now.
    p->lastUpdate = start + age;
}

void spawnParticles(const EffectSlot& s) {
    if (s.kind == EFFECT_DUST)
        SCENE_SpawnDust(s.pos, s.age, s.direction);
    else
        SCENE_SpawnPuff(s.pos, s.age, s.kind);
}

bool validKind(int32_t kind) { return kind == EFFECT_DUST || (kind >= 3 && kind <= 5); }

uint8_t faded(uint8_t value, const Particle& p) {
    const int32_t left = std::max(0, p.lifetime - p.age);
    return static_cast<uint8_t>(value * left / p.lifetime);
}

void drawParticle(const Particle& p, const ViewRecord* view, int32_t screenW, int32_t screenH) {
    int32_t xy[2];
    float depth = 0;
    VIEW_ProjectPoints(1, p.pos, view, xy, &depth);
    if (depth <= 0) return;
    const float f = static_cast<float>(std::min(p.age, p.ageCap)) * p.growth + 1.0f;
    const float halfW = (view->focalX / depth) * f * p.width * 0.5f;
    const float tall = (view->focalY / depth) * f * p.height * 0.5f;
    const float x = static_cast<float>(xy[0]), y = static_cast<float>(xy[1]);
    const float left = x - halfW, right = x + halfW, top = y - tall, bottom = y;
    if (right < 0 || left >= static_cast<float>(screenW) || bottom < 0 || top >= static_cast<float>(screenH))
        return;
    const PartTexture* entry = UNIFORM_PartTexture(p.partTexture);
    const float* c = entry->corners;
    // Clipped to the screen, the texture cut with it.
    const float l = std::max(left, 0.0f), r = std::min(right, static_cast<float>(screenW - 1));
    const float t = std::max(top, 0.0f), b = std::min(bottom, static_cast<float>(screenH - 1));
    const float du = c[2] - c[0], dv = c[7] - c[1];
    const float w = right - left > 0 ? right - left : 1.0f, h = bottom - top > 0 ? bottom - top : 1.0f;
    const float u0 = c[0] + du * (l - left) / w, u1 = c[0] + du * (r - left) / w;
    const float v0 = c[1] + dv * (t - top) / h, v1 = c[1] + dv * (b - top) / h;
    VEXHAL_VERTEX v[4] = {{l, t, 0, 0, 0, 0, u0, v0},
                          {r, t, 0, 0, 0, 0, u1, v0},
                          {r, b, 0, 0, 0, 0, u1, v1},
                          {l, b, 0, 0, 0, 0, u0, v1}};
    DTEX_settexture(reinterpret_cast<intptr_t>(entry->texture));
    DRAW_Quad(v, 4, SCENE_ParticleColour(p));
    DIRTY_GrowRect(static_cast<int32_t>(l), static_cast<int32_t>(t));
    DIRTY_GrowRect(static_cast<int32_t>(r), static_cast<int32_t>(b));
}

}  // namespace

void SCENE_InitEffects() {
    if (software()) return;
    freeList = activeList = nullptr;
    for (int i = EFFECT_PARTICLES - 1; i >= 0; --i) pushFront(freeList, &nodes[i]);
    for (EffectSlot& s : SCENE_EffectSlots) s = {};
}

Particle* SCENE_AllocParticle() {
    Particle* p = freeList;
    if (p == nullptr) return nullptr;
    unlink(freeList, p);
    pushFront(activeList, p);
    return p;
}

void SCENE_FreeParticle(Particle* p) {
    unlink(activeList, p);
    pushFront(freeList, p);
}

void SCENE_ClearEffects() {
    while (activeList != nullptr) SCENE_FreeParticle(activeList);
}

int32_t SCENE_SpawnEffect(int32_t kind, const int32_t position[3], int32_t direction) {
    if (software() || replayPlays() || !validKind(kind)) return 0;
    for (EffectSlot& s : SCENE_EffectSlots) {
        if (s.active) continue;
        s.active = 1;
        s.kind = static_cast<uint16_t>(kind);
        s.age = 0;
        s.lifetime = EFFECT_LIFETIME;
        std::memcpy(s.pos, position, sizeof s.pos);
        s.direction = kind == EFFECT_DUST ? direction : 0;
        s.start = now();
        spawnParticles(s);
        return 1;
    }
    return 0;
}

void SCENE_SpawnDust(const int32_t position[3], int32_t age, int32_t direction) {
    const int32_t start = now() - age;
    for (const DustRow& row : EFFECT_DustTable) {
        if (age >= row.lifetime) continue;
        Particle* p = SCENE_AllocParticle();
        if (p == nullptr) return;
        begin(p, EFFECT_DUST, row.lifetime, row.ageCap, age, start);
        p->colour[0] = row.red;
        p->colour[1] = row.green;
        p->colour[2] = row.blue;
        p->colour[3] = row.alpha;
        p->growth = 1.0f / row.growthDivisor;
        const int32_t angle = static_cast<int32_t>(static_cast<float>(direction) + row.angleOffset) & 0xFFFF;
        int32_t s = 0, c = 0;
        FIXED_sincos16(angle, &s, &c);
        const float cx = static_cast<float>(c) / 65536.0f, sz = static_cast<float>(s) / 65536.0f;
        const auto radius = static_cast<float>(row.radius);
        p->pos[0] = static_cast<float>(position[0]) + cx * radius;
        p->pos[1] = 0;
        p->pos[2] = static_cast<float>(position[2]) + sz * radius;
        p->velocity[0] = cx * row.speed;
        p->velocity[1] = row.fall;
        p->velocity[2] = sz * row.speed;
        if (age > 0)
            for (int k = 0; k < 3; ++k) p->pos[k] += static_cast<float>(age) * p->velocity[k];
    }
}

void SCENE_SpawnPuff(const int32_t position[3], int32_t age, int32_t kind) {
    Particle* p = SCENE_AllocParticle();
    if (p == nullptr) return;
    begin(p, kind, PUFF_LIFETIME, PUFF_LIFETIME, age, now() - age);
    p->inverseLifetime = 0.02f;
    p->colour[0] = 123;
    p->colour[1] = 86;
    p->colour[2] = 23;
    p->colour[3] = 0;
    p->growth = kind == 3 ? 1.0f / 6.0f : kind == 4 ? 0.5f : 1.0f;
    for (int k = 0; k < 3; ++k) p->pos[k] = static_cast<float>(position[k]);
    p->velocity[0] = p->velocity[2] = 0;
    p->velocity[1] = PUFF_FALL;
    if (age > 0) p->pos[1] += PUFF_FALL * static_cast<float>(age);
}

void SCENE_AgeEffects() {
    if (software()) return;
    const int32_t t = now();
    for (EffectSlot& s : SCENE_EffectSlots) {
        if (!s.active) continue;
        const int32_t age = t - s.start;
        if (age >= s.lifetime)
            s = {};
        else
            s.age = static_cast<uint16_t>(age);
    }
}

void SCENE_UpdateEffects() {
    if (software()) return;
    const int32_t t = now();
    for (Particle* p = activeList; p != nullptr;) {
        Particle* next = p->next;
        p->age = t - p->start;
        if (p->age < p->lifetime) {
            const auto dt = static_cast<float>(t - p->lastUpdate);
            if (p->kind == EFFECT_DUST)
                for (int k = 0; k < 3; ++k) p->pos[k] += p->velocity[k] * dt;
            else if (p->kind == 3)
                p->pos[1] += p->velocity[1] * dt;
            p->lastUpdate = t;
        } else {
            SCENE_FreeParticle(p);
        }
        p = next;
    }
}

void SCENE_RebuildEffects() {
    SCENE_ClearEffects();
    const int32_t t = now();
    for (EffectSlot& s : SCENE_EffectSlots) {
        if (!s.active) continue;
        s.start = t - s.age;
        spawnParticles(s);
    }
}

uint32_t SCENE_ParticleColour(const Particle& p) {
    // The table's alpha bytes (0 and 1) would hide every particle under the modules'
    // source-alpha blending: a particle starts opaque and fades out with its colour.
    return static_cast<uint32_t>(faded(255, p)) << 24 | static_cast<uint32_t>(faded(p.colour[0], p)) << 16 |
           static_cast<uint32_t>(faded(p.colour[1], p)) << 8 | faded(p.colour[2], p);
}

void SCENE_DrawEffects(const ViewRecord* view) {
    if (software() || activeList == nullptr) return;
    const GRAPH_SCREENSIZE screen = GRAPH_screensize();
    const intptr_t alpha = RSTATE_Get(STATE_ALPHA);
    RSTATE_Set(STATE_ALPHA, 1);
    for (const Particle* p = activeList; p != nullptr; p = p->next)
        drawParticle(*p, view, screen.width, screen.height);
    RSTATE_Set(STATE_ALPHA, alpha);
}

const Particle* SCENE_FirstParticle() { return activeList; }

int32_t SCENE_ParticleCount() {
    int32_t n = 0;
    for (const Particle* p = activeList; p != nullptr; p = p->next) ++n;
    return n;
}
