#pragma once
// Dust clouds and puffs over the 3D frame. Three effect slots hold what happened and when
// (the replay recorder keeps them); up to 24 particles, each on a free or an active list,
// show how it looks now and are rebuilt from the slots after a replay jump. Nothing of it
// exists in the software render mode.
#include <cstdint>

struct ViewRecord;

constexpr int32_t EFFECT_SLOTS = 3;
constexpr int32_t EFFECT_PARTICLES = 24;
constexpr int32_t EFFECT_LIFETIME = 255;
constexpr int32_t EFFECT_DUST = 0;

struct EffectSlot {
    uint16_t active;
    uint16_t kind;  // 0 dust cloud, 3..5 puffs
    uint16_t age;   // ticks
    uint16_t lifetime;
    int32_t pos[3];
    int32_t direction;  // 16-bit angle, dust only
    int32_t start;      // timer tick
};
static_assert(sizeof(EffectSlot) == 28);

struct Particle {
    Particle* prev;
    Particle* next;
    int32_t kind;
    int32_t partTexture;  // whose texture and corners it is drawn with
    float width, height;
    uint8_t colour[4];  // red, green, blue, alpha
    float pos[3];
    float velocity[3];
    int32_t start;
    int32_t age;
    int32_t lastUpdate;
    int32_t lifetime;
    int32_t ageCap;
    float inverseLifetime;
    float growth;
};

// One row of the dust cloud's table.
struct DustRow {
    int32_t lifetime, ageCap, radius;
    float speed, growthDivisor;
    uint8_t red, green, blue, alpha;
    float angleOffset, fall;
};
constexpr int32_t EFFECT_DUSTROWS = 8;
extern const DustRow EFFECT_DustTable[EFFECT_DUSTROWS];

extern EffectSlot SCENE_EffectSlots[EFFECT_SLOTS];

void SCENE_InitEffects();
// 1 when the effect took a slot; 0 in the software mode, during a replay, with every slot
// busy or for a kind other than 0 and 3..5.
int32_t SCENE_SpawnEffect(int32_t kind, const int32_t position[3], int32_t direction);
void SCENE_AgeEffects();
void SCENE_UpdateEffects();
void SCENE_DrawEffects(const ViewRecord* view);
void SCENE_ClearEffects();
void SCENE_RebuildEffects();
// Null when all 24 are in use.
Particle* SCENE_AllocParticle();
void SCENE_FreeParticle(Particle* p);
void SCENE_SpawnDust(const int32_t position[3], int32_t age, int32_t direction);
void SCENE_SpawnPuff(const int32_t position[3], int32_t age, int32_t kind);

// The active particles, newest first (for the replay's and the tests' checks).
const Particle* SCENE_FirstParticle();
int32_t SCENE_ParticleCount();
// The colour a particle is drawn in now (ARGB): its bytes faded by the age left.
uint32_t SCENE_ParticleColour(const Particle& p);
