/*
 * Checks that a captured replay frame carries the effect slots and that applying it brings back a
 * dust effect whose slot has been reset. The fixture sets the renderer class and the timer by hand
 * before the effects start, so that ages come out as exact tick differences.
 */
#include <gtest/gtest.h>

#include "game/broadcast/replay.h"
#include "game/render/effects.h"
#include "game/shell/vmode.h"
#include "tests/game/broadcast/replay_fixture.h"
#include "tolm/pc/inittmr.h"

namespace {

class ReplayEffects : public ReplayMatch {
  protected:
    void SetUp() override {
        ReplayMatch::SetUp();
        RenderClass = RENDERCLASS_DX6;
        TIMER_setticks(2000);
        SCENE_InitEffects();
    }
    void TearDown() override {
        SCENE_ClearEffects();
        RenderClass = RENDERCLASS_NONE;
        ReplayMatch::TearDown();
    }
};

TEST_F(ReplayEffects, FramesCarryTheSlotsAndApplyingOneRebuildsTheDust) {
    const int32_t at[3] = {40, 0, 900};
    ASSERT_EQ(SCENE_SpawnEffect(EFFECT_DUST, at, 16384), 1);
    // 2150 less the 2000 of SetUp is the age of 150 expected below.
    TIMER_setticks(2150);
    SCENE_AgeEffects();
    ReplayFrame frame{};
    REPLAY_CaptureFrame(&frame);
    EXPECT_EQ(frame.effects[0].shorts[0], 1);    // active
    EXPECT_EQ(frame.effects[0].shorts[2], 150);  // age
    EXPECT_EQ(frame.effects[0].words[2], 900);
    EXPECT_EQ(frame.effects[0].words[3], 16384);
    EXPECT_EQ(frame.effects[1].shorts[0], 0);
    // Later the slot has gone; the replay jumps back to the frame.
    SCENE_InitEffects();
    TIMER_setticks(4000);
    // Matches neither timer value, so 3850 below has to come from the rebuild.
    SCENE_EffectSlots[0].start = 77;
    REPLAY_ApplyFrame(&frame);
    const EffectSlot& s = SCENE_EffectSlots[0];
    EXPECT_EQ(s.active, 1);
    EXPECT_EQ(s.age, 150);
    EXPECT_EQ(s.direction, 16384);
    EXPECT_EQ(s.start, 4000 - 150);  // the rebuild works it out from the age
    EXPECT_EQ(SCENE_ParticleCount(), 3);
}

}  // namespace
