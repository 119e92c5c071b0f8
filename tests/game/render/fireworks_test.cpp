/*
 * Checks the fireworks from launch to burst, palette flash and particle trails. The first
 * SCENE_DrawFireworks after SCENE_ResetFireworks saves the palette and launches the shells; later
 * calls count them down, burst them and rebuild the palette from the saved copy. Most of this is
 * read from the shared SCENE_Fireworks, while SCENE_StepShell and SCENE_DrawShell are also run on
 * a hand-made shell whose numbers can be worked out.
 */
#include "game/render/fireworks.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/broadcast/sfx.h"
#include "game/match/matchstate.h"
#include "game/shell/apprand.h"
#include "game/shell/vmode.h"
#include "tests/game/render/recording_fixture.h"
#include "tolm/pc/palette.h"

namespace {

using recording::QUAD;

// The argument is the fixture's commands vector, handed over at registration, so the commands are
// kept in the order they were issued.
void countCommand(void* argument, int32_t command) {
    static_cast<std::vector<int32_t>*>(argument)->push_back(command);
}

class Fireworks : public recording::Recording {
  protected:
    void SetUp() override {
        Recording::SetUp();
        MATCH_state = MatchState{};
        // One tick a frame makes each SCENE_DrawFireworks call lower a countdown by exactly one.
        MATCH_state.frameTicks = 1;
        RenderClass = RENDERCLASS_DX6;
        std::memcpy(savedPalette, PALETTE_main, sizeof savedPalette);
        // Entry i has red and blue equal to i and no green, so entry 7 is 0xFF070007 and a change
        // in one channel can be told from the others.
        for (int i = 0; i < 256; ++i) PALETTE_main[i] = 0xFF000000u | uint32_t(i) << 16 | uint32_t(i);
        SCENE_ResetFireworks();
        // The shells are shaped by random draws, and a fixed seed makes them the same in each run.
        APP_Srand(3);
        SFX_SetCommandObserverForTest(countCommand, &commands);
    }
    void TearDown() override {
        SFX_SetCommandObserverForTest(nullptr, nullptr);
        PALETTE_setconverted(0, 256, savedPalette);  // the converted tables too
        RenderClass = RENDERCLASS_NONE;
    }
    // A shell of one particle at rest at p moving by v.
    static FireworkShell single(const float p[3], const float v[3], int32_t life) {
        FireworkShell s{};
        s.count = 1;
        s.trail = 2;
        s.size = 10;
        s.gravity = 0.1f;
        s.drag = 0.01f;
        // The whole history starts at p, so a trail drawn before any step has a valid position in
        // each slot.
        for (auto& h : s.particles[0].history)
            for (int k = 0; k < 3; ++k) h[k] = p[k];
        for (int k = 0; k < 3; ++k) s.particles[0].velocity[k] = v[k];
        s.particles[0].life = life;
        return s;
    }
    uint32_t savedPalette[256];
    std::vector<int32_t> commands;
};

TEST_F(Fireworks, ThePaletteIsSavedOnlyAtTheFirstCallAfterASceneLoad) {
    SCENE_DrawFireworks(&view);
    EXPECT_TRUE(SCENE_Fireworks.started);
    EXPECT_EQ(SCENE_Fireworks.savedPalette[7], 0xFF070007u);
    // Later calls rebuild the palette from the saved copy, whatever was set since.
    PALETTE_main[7] = 0xFF123456u;
    SCENE_DrawFireworks(&view);
    EXPECT_EQ(SCENE_Fireworks.savedPalette[7], 0xFF070007u);
    EXPECT_NE(PALETTE_main[7], 0xFF123456u);
    // After a scene load the next call saves afresh.
    SCENE_ResetFireworks();
    PALETTE_main[7] = 0xFF123456u;
    SCENE_DrawFireworks(&view);
    EXPECT_EQ(SCENE_Fireworks.savedPalette[7], 0xFF123456u);
}

TEST_F(Fireworks, NothingHappensInTheSoftwareModeOrDuringAReplay) {
    for (const bool replay : {false, true}) {
        SCENE_ResetFireworks();
        // Each round sets just one of the two conditions, which shows that either is enough by
        // itself.
        RenderClass = replay ? RENDERCLASS_DX6 : RENDERCLASS_SOFTWARE;
        MATCH_state.replayShown = replay ? 1 : 0;
        display.mark();
        SCENE_DrawFireworks(&view);
        EXPECT_FALSE(SCENE_Fireworks.started) << replay;
        EXPECT_TRUE(drawn().empty()) << replay;
    }
}

TEST_F(Fireworks, TheFirstLaunchSetsKindsCountdownsAndShellShapes) {
    SCENE_DrawFireworks(&view);
    const FireworkState& f = SCENE_Fireworks;
    for (int i = 0; i < FIREWORK_SHELLS; ++i) {
        EXPECT_GE(f.colourKind[i], 0);
        EXPECT_LE(f.colourKind[i], 4);
        const FireworkShell& s = f.shells[i];
        // The count is odd, from 33 to 97, and the size depends on it by whole division: 33
        // particles give 12 to 19, and 97 give 4 to 11.
        EXPECT_EQ(s.count % 2, 1) << i;
        EXPECT_GE(s.count, 33);
        EXPECT_LE(s.count, 97);
        EXPECT_GE(s.trail, 2);
        EXPECT_LE(s.trail, 5);
        EXPECT_GE(s.gravity, 0.07f);
        EXPECT_LE(s.gravity, 0.13f);
        EXPECT_GE(s.size, 400 / s.count);
        EXPECT_LE(s.size, 400 / s.count + 7);
    }
    // One frame has passed: 0, 30 + r, 90 + r, 30 + r, 90 + r less a tick.
    EXPECT_EQ(f.countdown[0], -1);
    // The random part runs from 0 to 31, so 30 + r less one tick lies between 29 and 60, and 90 +
    // r between 89 and 120.
    for (int i : {1, 3}) EXPECT_TRUE(f.countdown[i] >= 29 && f.countdown[i] <= 60) << i;
    for (int i : {2, 4}) EXPECT_TRUE(f.countdown[i] >= 89 && f.countdown[i] <= 120) << i;
    // The burst point lies over left field.
    const float* p = f.shells[1].particles[0].history[0];
    EXPECT_LE(p[0], -1200.0f);
    EXPECT_GE(p[1], 900.0f);
    EXPECT_GE(p[2], 1200.0f);
}

TEST_F(Fireworks, AShellBurstsOnceFlashingThePaletteAndIssuingItsSoundCommand) {
    SCENE_DrawFireworks(&view);
    FireworkState& f = SCENE_Fireworks;
    // The other shells are put far from bursting, so the sound command and the flash can come from
    // shell 0 only.
    for (int i = 1; i < FIREWORK_SHELLS; ++i) f.countdown[i] = 1000;
    f.colourKind[0] = 0;
    f.shells[0].flicker = 0;
    f.countdown[0] = -5;
    commands.clear();
    SCENE_DrawFireworks(&view);  // -6: the burst
    // The jump from -6 to -100 takes the shell past its burst point, which is why the next frame
    // doesn't repeat the sound.
    EXPECT_EQ(f.countdown[0], -100);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), FIREWORK_BURSTCOMMAND), 1);
    // The flash starts at the shell's size and loses 0.5 a tick, the first of them in the burst
    // frame itself. Size 12 gives 11.5 now and 11 after the next call.
    const float flash = static_cast<float>(f.shells[0].size) - 0.5f;
    EXPECT_FLOAT_EQ(f.flash[0], flash);
    EXPECT_FLOAT_EQ(f.flash[1], 0.0f);
    // Red only, added to the saved entries and clamped.
    EXPECT_EQ(PALETTE_main[0] >> 16 & 0xFF, static_cast<uint32_t>(flash + 0.5f));
    EXPECT_EQ(PALETTE_main[255] >> 16 & 0xFF, 255u);
    EXPECT_EQ(PALETTE_main[0] & 0xFF, 0u);
    SCENE_DrawFireworks(&view);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), FIREWORK_BURSTCOMMAND), 1);
    EXPECT_FLOAT_EQ(f.flash[0], flash - 0.5f);
}

TEST_F(Fireworks, ShellParticlesMoveWithDragAndGravityIntoTheNextSlot) {
    const float p[3] = {0, 1000, 2000}, v[3] = {10, 5, -4};
    FireworkShell s = single(p, v, 3);
    EXPECT_EQ(SCENE_StepShell(&s, 2), 0);
    EXPECT_EQ(s.slot, 1);
    const FireworkParticle& q = s.particles[0];
    // Tick 1: p + v, then v x 0.99 across, vy = 5 - 0.05 - 0.1; tick 2 adds that.
    EXPECT_FLOAT_EQ(q.history[1][0], 10 + 9.9f);
    EXPECT_FLOAT_EQ(q.history[1][1], 1005 + 4.85f);
    EXPECT_FLOAT_EQ(q.history[1][2], 2000 - 4 - 3.96f);
    EXPECT_FLOAT_EQ(q.history[0][0], 0.0f);
    EXPECT_EQ(q.life, 1);
    // One tick of life was left, so the particle dies within this step and the result turns to 1;
    // the slot moves on all the same.
    EXPECT_EQ(SCENE_StepShell(&s, 2), 1);  // dead after its last tick
    EXPECT_EQ(s.slot, 2);
}

TEST_F(Fireworks, AShellDrawsItsTrailInTheColourTable) {
    SCENE_ResetFireworks();
    SCENE_DrawFireworks(&view);  // builds the colour table
    const float p[3] = {0, 0, 1000}, v[3] = {0, 0, 0};
    FireworkShell s = single(p, v, 5);
    display.mark();
    SCENE_DrawShell(&view, &s, 2);
    std::vector<recdisplay::Call> quads;
    for (const auto& c : drawn())
        if (c.entry == QUAD) quads.push_back(c);
    ASSERT_EQ(quads.size(), 2u);  // the trail's two steps
    // The first index is the step along the trail and the second is the colour passed to
    // SCENE_DrawShell, so one shell changes colour along its trail.
    EXPECT_EQ(quads[0].vertices[0].colour, SCENE_Fireworks.colours[0][2]);
    EXPECT_EQ(quads[1].vertices[0].colour, SCENE_Fireworks.colours[1][2]);
    EXPECT_NE(SCENE_Fireworks.colours[0][2], SCENE_Fireworks.colours[1][2]);
    // A particle with one tick of life shows only its newest step; behind the eye nothing.
    s.particles[0].life = 1;
    display.mark();
    SCENE_DrawShell(&view, &s, 4);
    EXPECT_EQ(drawn().size(), 1u + 1u);  // texture off, then one quad
    const float behind[3] = {0, 0, -100};
    // A new shell brings the life back to 5, so its position behind the eye is the reason nothing
    // is drawn, not even the texture call.
    s = single(behind, v, 5);
    display.mark();
    SCENE_DrawShell(&view, &s, 0);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(Fireworks, TheFinaleBurstsOverCentreFieldWithLongerLives) {
    // This has to be set before the first draw, because that call launches the shells and fixes
    // their burst points and lives.
    MATCH_state.flowState = 10;
    SCENE_DrawFireworks(&view);
    const FireworkShell& s = SCENE_Fireworks.shells[2];
    EXPECT_FLOAT_EQ(s.particles[0].history[0][0], -5300.0f);
    EXPECT_FLOAT_EQ(s.particles[0].history[0][1], 1400.0f);
    for (int i = 0; i < s.count; ++i) {
        EXPECT_GE(s.particles[i].life, 128);
        EXPECT_LE(s.particles[i].life, 191);
    }
}

}  // namespace
