/*
 * Checks the dust and puff effects from spawning to drawing, with the timer set by hand so that
 * ages are exact. A spawn takes one of three slots and draws particles from a shared pool of 24;
 * slots and particles then age separately, slots through SCENE_AgeEffects and particles through
 * SCENE_UpdateEffects. SCENE_RebuildEffects makes the particles again from the age a slot has
 * stored. Drawing is checked through the recorded module calls.
 */
#include "game/render/effects.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/match/matchstate.h"
#include "game/render/uniform.h"
#include "game/shell/vmode.h"
#include "tests/game/render/recording_fixture.h"
#include "tolm/pc/inittmr.h"

namespace {

using recording::QUAD;

// Starts each test with empty slots, tick 1000 and a render class that allows effects. The
// particle texture is a global, so it is set aside for the test and put back afterwards.
class Effects : public recording::Recording {
  protected:
    void SetUp() override {
        Recording::SetUp();
        MATCH_state = MatchState{};
        RenderClass = RENDERCLASS_DX6;
        TIMER_setticks(1000);
        SCENE_InitEffects();
        savedTexture = UNIFORM_PartTextures[UNIFORM_PT_PARTICLE].texture;
        UNIFORM_PartTextures[UNIFORM_PT_PARTICLE].texture = nullptr;
    }
    void TearDown() override {
        SCENE_ClearEffects();
        UNIFORM_PartTextures[UNIFORM_PT_PARTICLE].texture = savedTexture;
        RenderClass = RENDERCLASS_NONE;
    }
    std::vector<const Particle*> particles() const {
        std::vector<const Particle*> out;
        for (const Particle* p = SCENE_FirstParticle(); p != nullptr; p = p->next) out.push_back(p);
        return out;
    }
    // The height of 8 is not zero on purpose: dust drops to the ground at 0, while puffs start at
    // the height given.
    const int32_t at[3] = {100, 8, 2000};
    DTEX* savedTexture = nullptr;
};

TEST_F(Effects, SpawningIsRefusedWhenItCannotTakeASlot) {
    struct Case {
        const char* what;
        int32_t renderClass;
        uint8_t replay;
        int32_t kind;
        int32_t busy;  // slots taken first
        int32_t result;
    };
    for (const Case c : {Case{"dust", RENDERCLASS_DX6, 0, 0, 0, 1},
                         {"puff 3", RENDERCLASS_DX6, 0, 3, 0, 1},
                         {"puff 5", RENDERCLASS_DX6, 0, 5, 2, 1},
                         {"a fourth", RENDERCLASS_DX6, 0, 0, 3, 0},
                         {"kind 1", RENDERCLASS_DX6, 0, 1, 0, 0},
                         {"kind 6", RENDERCLASS_DX6, 0, 6, 0, 0},
                         {"software mode", RENDERCLASS_SOFTWARE, 0, 0, 0, 0},
                         {"replay playing", RENDERCLASS_DX6, 1, 0, 0, 0}}) {
        SCOPED_TRACE(c.what);
        // The software case leaves a class in which spawning is refused, so the class is set back
        // before the filler spawns below.
        RenderClass = RENDERCLASS_DX6;
        SCENE_InitEffects();
        for (int32_t i = 0; i < c.busy; ++i) ASSERT_EQ(SCENE_SpawnEffect(4, at, 0), 1);
        const int32_t before = SCENE_ParticleCount();
        RenderClass = c.renderClass;
        MATCH_state.replayShown = c.replay;
        EXPECT_EQ(SCENE_SpawnEffect(c.kind, at, 0), c.result);
        // A refused spawn must not use up particles either, so the count may grow only when the
        // result is 1.
        EXPECT_EQ(SCENE_ParticleCount() > before, c.result == 1);
        MATCH_state.replayShown = 0;
    }
}

TEST_F(Effects, ADustCloudIsTheTablesEightParticlesAroundItsPoint) {
    ASSERT_EQ(SCENE_SpawnEffect(EFFECT_DUST, at, 0), 1);
    const EffectSlot& s = SCENE_EffectSlots[0];
    EXPECT_EQ(s.active, 1);
    EXPECT_EQ(s.lifetime, EFFECT_LIFETIME);
    EXPECT_EQ(s.start, 1000);
    const auto p = particles();
    ASSERT_EQ(p.size(), 8u);
    // Direction 0 points along x: each particle sits its radius along x on the ground
    // and moves along x at its speed, falling at its rate.
    for (const Particle* q : p) {
        // Particles are matched to table rows by speed, which makes the list's order irrelevant.
        // This works only while the speeds in the table differ from each other; with two alike,
        // the later row would win.
        int row = -1;
        for (int i = 0; i < EFFECT_DUSTROWS; ++i)
            if (EFFECT_DustTable[i].speed == q->velocity[0]) row = i;
        ASSERT_GE(row, 0);
        const DustRow& r = EFFECT_DustTable[row];
        EXPECT_FLOAT_EQ(q->pos[0], 100.0f + static_cast<float>(r.radius)) << row;
        EXPECT_EQ(q->pos[1], 0.0f) << row;
        EXPECT_FLOAT_EQ(q->pos[2], 2000.0f) << row;
        EXPECT_FLOAT_EQ(q->velocity[1], r.fall) << row;
        EXPECT_EQ(q->lifetime, r.lifetime) << row;
        EXPECT_EQ(q->ageCap, r.ageCap) << row;
        EXPECT_FLOAT_EQ(q->growth, 1.0f / r.growthDivisor) << row;
    }
}

// Pins the two end rows to literal values. The cloud test compares particles with the table
// itself, so it would not notice a changed number there.
TEST_F(Effects, TheDustTableStandsAsGiven) {
    const DustRow& first = EFFECT_DustTable[0];
    EXPECT_EQ(first.radius, -16);
    EXPECT_FLOAT_EQ(first.speed, 0.373f);
    EXPECT_FLOAT_EQ(first.growthDivisor, 5.556f);
    EXPECT_EQ(first.green, 46);
    const DustRow& last = EFFECT_DustTable[7];
    EXPECT_EQ(last.lifetime, 200);
    EXPECT_EQ(last.radius, -32);
    EXPECT_FLOAT_EQ(last.speed, 0.275f);
    EXPECT_FLOAT_EQ(last.growthDivisor, 3.75f);
    EXPECT_EQ(last.blue, 36);
}

TEST_F(Effects, ARebuiltOldDustCloudKeepsOnlyItsLongLivedParticles) {
    ASSERT_EQ(SCENE_SpawnEffect(EFFECT_DUST, at, 0), 1);
    TIMER_setticks(1120);
    // Stores the age of 120 in the slot before the clock jumps. The rebuild works from that number
    // and moves the start to 5000 - 120 = 4880, so the jump adds nothing to the age.
    SCENE_AgeEffects();
    EXPECT_EQ(SCENE_EffectSlots[0].age, 120);
    TIMER_setticks(5000);  // the replay jumps; the slot's age is what counts
    SCENE_RebuildEffects();
    EXPECT_EQ(SCENE_EffectSlots[0].start, 5000 - 120);
    const auto p = particles();
    // At age 120 the particles with shorter lifetimes are already over and are not made again;
    // three with a lifetime of 200 remain.
    ASSERT_EQ(p.size(), 3u);
    for (const Particle* q : p) {
        EXPECT_EQ(q->lifetime, 200);
        EXPECT_EQ(q->age, 120);
        // Moved on by its 120 ticks from its radius along x.
        int row = -1;
        // The surviving particles come from row 5 onwards, so a match in an earlier row would be
        // an error and is not searched for.
        for (int i = 5; i < EFFECT_DUSTROWS; ++i)
            if (EFFECT_DustTable[i].speed == q->velocity[0]) row = i;
        ASSERT_GE(row, 5);
        const DustRow& r = EFFECT_DustTable[row];
        EXPECT_NEAR(q->pos[0], 100.0f + static_cast<float>(r.radius) + 120 * r.speed, 1e-3) << row;
        EXPECT_FLOAT_EQ(q->pos[1], 120 * -0.04f);
    }
    // It moves on from there, not again from its start.
    const float x = p[0]->pos[0], speed = p[0]->velocity[0];
    TIMER_setticks(5001);
    SCENE_UpdateEffects();
    // One tick may add only one tick's movement. If the rebuild left the particle's clock at the
    // slot's start, the 120 ticks would be applied a second time.
    EXPECT_NEAR(p[0]->pos[0], x + speed, 1e-3);
}

TEST_F(Effects, APuffSinksAndAParticleIsBlackAtItsLifetimeThenFreed) {
    ASSERT_EQ(SCENE_SpawnEffect(3, at, 0), 1);
    ASSERT_EQ(SCENE_ParticleCount(), 1);
    Particle p = *SCENE_FirstParticle();
    EXPECT_EQ(p.lifetime, 50);
    EXPECT_EQ(SCENE_ParticleColour(p), 0xFF7B5617u);
    TIMER_setticks(1025);
    SCENE_UpdateEffects();
    p = *SCENE_FirstParticle();
    EXPECT_FLOAT_EQ(p.pos[1], 8.0f - 0.2f * 25);
    // Alpha and colour fade together, rounded down: at 25 of 50 ticks 0xFF becomes 0x7F, 0x7B
    // becomes 0x3D, 0x56 becomes 0x2B and 0x17 becomes 0x0B.
    EXPECT_EQ(SCENE_ParticleColour(p), 0x7F3D2B0Bu);  // half its life left
    // This changes the local copy only; the particle in the pool keeps its age of 25.
    p.age = p.lifetime;
    EXPECT_EQ(SCENE_ParticleColour(p), 0u);
    // Age 49 is the last one at which the particle still exists; at 50, its lifetime, the update
    // frees it.
    TIMER_setticks(1049);
    SCENE_UpdateEffects();
    EXPECT_EQ(SCENE_ParticleCount(), 1);
    TIMER_setticks(1050);
    SCENE_UpdateEffects();
    EXPECT_EQ(SCENE_ParticleCount(), 0);
    // The slot lives on to its own lifetime.
    SCENE_AgeEffects();
    EXPECT_EQ(SCENE_EffectSlots[0].active, 1);
    TIMER_setticks(1000 + EFFECT_LIFETIME);
    SCENE_AgeEffects();
    EXPECT_EQ(SCENE_EffectSlots[0].active, 0);
}

TEST_F(Effects, PuffKindsStayOrSinkAndGrowByKind) {
    struct Case {
        int32_t kind;
        float growth;
        float heightAfter10;
    };
    for (const Case c : {Case{3, 1.0f / 6.0f, 6.0f}, {4, 0.5f, 8.0f}, {5, 1.0f, 8.0f}}) {
        SCENE_InitEffects();
        TIMER_setticks(1000);
        // Puffs have no direction, so the 77 passed in must be stored as 0.
        ASSERT_EQ(SCENE_SpawnEffect(c.kind, at, 77), 1);
        EXPECT_EQ(SCENE_EffectSlots[0].direction, 0) << c.kind;
        EXPECT_FLOAT_EQ(SCENE_FirstParticle()->growth, c.growth) << c.kind;
        TIMER_setticks(1010);
        SCENE_UpdateEffects();
        // Kind 3 sinks by 0.2 a tick, so 8 - 0.2 x 10 = 6, while kinds 4 and 5 stay at 8.
        EXPECT_FLOAT_EQ(SCENE_FirstParticle()->pos[1], c.heightAfter10) << c.kind;
    }
}

TEST_F(Effects, The24ParticlesRunOut) {
    for (int32_t i = 0; i < EFFECT_PARTICLES; ++i) ASSERT_NE(SCENE_AllocParticle(), nullptr) << i;
    EXPECT_EQ(SCENE_AllocParticle(), nullptr);
    Particle* p = const_cast<Particle*>(SCENE_FirstParticle());
    SCENE_FreeParticle(p);
    // With the pool full, the particle just freed is the only one that can be handed out.
    EXPECT_EQ(SCENE_AllocParticle(), p);
    SCENE_ClearEffects();
    EXPECT_EQ(SCENE_ParticleCount(), 0);
    // Three clouds want 24: the third gets what is left after two.
    SCENE_InitEffects();
    for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(SCENE_SpawnEffect(EFFECT_DUST, at, 0), 1);
    EXPECT_EQ(SCENE_ParticleCount(), 24);
}

TEST_F(Effects, AParticleIsDrawnAsAFadedQuadStandingOnItsPoint) {
    ASSERT_EQ(SCENE_SpawnEffect(5, at, 0), 1);
    display.mark();
    SCENE_DrawEffects(&view);
    std::vector<recdisplay::Call> quads;
    // Drawing may record other calls around the quad, such as state changes, so only the quads are
    // picked out.
    for (const auto& c : drawn())
        if (c.entry == QUAD) quads.push_back(c);
    ASSERT_EQ(quads.size(), 1u);
    const auto& v = quads[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // 2000 ahead at 320 pixels a unit across and 240 down: the point at x = 320 + 16, half a
    // width of 2 x 0.5 x 0.16 and a height of 2 x 0.5 x 0.12.
    EXPECT_NEAR(v[0].x, 336.0f - 0.16f, 0.02f);
    EXPECT_NEAR(v[1].x, 336.0f + 0.16f, 0.02f);
    EXPECT_NEAR(v[2].y - v[0].y, 0.12f, 0.02f);
    EXPECT_EQ(v[0].colour, 0xFF7B5617u);
    // Nothing in the software mode, and nothing wholly off the screen.
    RenderClass = RENDERCLASS_SOFTWARE;
    display.mark();
    SCENE_DrawEffects(&view);
    EXPECT_TRUE(drawn().empty());
    RenderClass = RENDERCLASS_DX6;
    SCENE_InitEffects();
    // The spawn itself doesn't look at the view, so it succeeds for a point behind the camera; it
    // is the drawing that leaves it out.
    const int32_t behind[3] = {0, 0, -500};
    ASSERT_EQ(SCENE_SpawnEffect(5, behind, 0), 1);
    display.mark();
    SCENE_DrawEffects(&view);
    EXPECT_TRUE(drawn().empty());
}

}  // namespace
