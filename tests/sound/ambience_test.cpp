/*
 * Drives a layered background sound through its whole life and checks the library's global state
 * after each step. Each test starts with a fresh library and a three-patch bank, turns a
 * description into a byte block for set-up, starts it and then steps time by hand, reading the
 * ambience state and the voice table directly. The state is 0 for none, 1 for set up, 2 for
 * playing, 4 for fading and 3 for faded out, and decides which calls are accepted. The working
 * order is therefore init, register the bank, set up, start, tick.
 */
#include "sound/ambience.h"

#include "sound/output.h"
#include "sound/sound.h"
#include "sound/voice.h"
#include "tests/support/soundbank.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using soundfix::Ambience;
using soundfix::AmbiencePreset;
using soundfix::Bytes;
using soundfix::Layer;
using soundfix::Patch;

alignas(16) uint8_t area[262144];

// A looping mono crowd layer with a bend range, so bends reach the voice.
Layer crowdlayer() {
    Layer l;
    l.tags = {{10, 2}};
    l.section.count = 64;
    l.section.loopstart = 0;
    l.section.loopend = 64;
    std::vector<int16_t> s(64);
    // A square wave with a period of 8 samples, four at 4000 and four at -4000. The 64 samples
    // hold 8 whole periods, so the loop joins without a break.
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(i % 8 < 4 ? 4000 : -4000);
    l.section.data = {soundfix::pcm16(s)};
    return l;
}

// Evaluates f at the 512 curve positions. Each result is cut to one byte, so f has to stay within
// 0 to 255 for the curve to follow it.
Bytes curveof(int (*f)(int)) {
    Bytes c(512);
    for (int i = 0; i < 512; ++i) c[static_cast<size_t>(i)] = static_cast<uint8_t>(f(i));
    return c;
}
Bytes flat(int v) { return Bytes(512, static_cast<uint8_t>(v)); }

class Crowd : public ::testing::Test {
  protected:
    void SetUp() override {
        // The library state is global to the process, so whatever an earlier test left is closed
        // before the output is chosen and SOUND_init runs.
        SOUND_shutdown();
        SOUND_setoutput(&SOUND_mixonlyoutput);
        SOUND_forgetprobe();
        ASSERT_EQ(SOUND_init(area, sizeof area), 0);
        image = soundfix::writebank({Patch{{crowdlayer()}}, Patch{{crowdlayer()}}, Patch{{crowdlayer()}}});
        ASSERT_EQ(SOUND_registerbank(&bank, image.data(), static_cast<uint32_t>(image.size())), 8);
    }
    void TearDown() override { SOUND_shutdown(); }

    // Two layers on samples 0 and 1 with the given curves.
    static Ambience twolayers(const Bytes& volume, const Bytes& bend) {
        Ambience a;
        a.samples[0] = 0;
        a.samples[1] = 1;
        a.volumecurves = {volume, volume};
        a.bendcurves = {bend, bend};
        return a;
    }
    // Keeps the block in desc, not in a local, because tests look at its PREPARED byte and hand
    // the same block to set-up again.
    int32_t setup(const Ambience& a) {
        desc = soundfix::writeambience(a);
        return SOUND_setupambience(bank, desc.data(), static_cast<uint32_t>(desc.size()));
    }
    static void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            SOUND_lock();
            SOUND_tick();
            SOUND_unlock();
        }
    }
    static const SOUNDAMBIENCESTATE& amb() { return *SOUND_ambience(); }
    // The low 6 bits of a handle give the voice slot, so handle 65 means slot 1. An error value
    // also yields a slot (-1 gives 63), so pass handles of started layers only.
    static const SOUNDVOICE& voiceof(int32_t handle) { return SOUND_lib.voices[handle & 63]; }

    Bytes image, desc;
    int32_t bank = -1;
};

TEST_F(Crowd, RefusalsFollowTheState) {
    // Before set-up nothing can start; a fade or an end is harmless.
    EXPECT_EQ(SOUND_startambience(127), SOUND_EAMBIENCE);
    EXPECT_EQ(SOUND_setambiencepreset(0), SOUND_EAMBIENCE);
    EXPECT_EQ(SOUND_stopambiencelayers(), SOUND_EAMBIENCE);
    EXPECT_EQ(SOUND_fadeambience(10), 0);
    EXPECT_EQ(amb().state, 0);
    EXPECT_EQ(SOUND_endambience(), 0);

    Ambience a = twolayers(flat(100), flat(64));
    a.presets = {AmbiencePreset{}};
    ASSERT_EQ(setup(a), 0);
    EXPECT_EQ(amb().state, 1);
    EXPECT_EQ(SOUND_setambiencepreset(0), SOUND_EAMBIENCE);
    EXPECT_EQ(SOUND_stopambiencelayers(), SOUND_EAMBIENCE);

    ASSERT_EQ(SOUND_startambience(127), 0);
    EXPECT_EQ(amb().state, 2);
    for (int32_t p : {0}) EXPECT_EQ(SOUND_setambiencepreset(p), 0) << p;
    // The description has one preset, so 0 is the sole valid number. The ambience is playing,
    // hence the bad-handle error here and not the state error.
    for (int32_t p : {1, 15, 16, -1, 1000}) EXPECT_EQ(SOUND_setambiencepreset(p), SOUND_EBADHANDLE) << p;

    // Without the library every routine but the level answers -10.
    SOUND_shutdown();
    EXPECT_EQ(amb().state, 0);
    EXPECT_EQ(SOUND_setupambience(0, desc.data(), static_cast<uint32_t>(desc.size())), SOUND_ENOTINIT);
    EXPECT_EQ(SOUND_startambience(127), SOUND_ENOTINIT);
    EXPECT_EQ(SOUND_setambiencepreset(0), SOUND_ENOTINIT);
    EXPECT_EQ(SOUND_setambienceintensity(10), SOUND_ENOTINIT);
    EXPECT_EQ(SOUND_fadeambience(10), SOUND_ENOTINIT);
    EXPECT_EQ(SOUND_stopambiencelayers(), SOUND_ENOTINIT);
    EXPECT_EQ(SOUND_endambience(), SOUND_ENOTINIT);
    EXPECT_EQ(SOUND_setambiencelevel(90), 0);
    EXPECT_EQ(amb().level, 90);
}

TEST_F(Crowd, MalformedDescriptionsAreRefusedBeforeAnyChange) {
    Ambience a = twolayers(flat(100), flat(64));
    Bytes good = soundfix::writeambience(a);
    struct Case {
        const char* what;
        uint32_t field;  // curve offset field to damage, 0 = cut the block instead
        uint32_t value;
        uint32_t size;
    } cases[] = {
        {"short fixed part", 0, 0, 359},
        {"curve cut short", 0, 0, static_cast<uint32_t>(good.size() - 1)},
        {"volume curve beyond the end", 296, 0x7FFFFFF0u, 0},
        {"bend curve before the start", 332, static_cast<uint32_t>(-400), 0},
    };
    for (const Case& c : cases) {
        Bytes d = good;
        uint32_t size = c.size ? c.size : static_cast<uint32_t>(d.size());
        // Stores the value low byte first, so 0x7FFFFFF0 becomes F0 FF FF 7F. Adding a curve's 512
        // bytes to that offset leaves the signed 32-bit range, so a bounds check by plain signed
        // addition would not hold.
        if (c.field)
            for (uint32_t i = 0; i < 4; ++i) d[c.field + i] = static_cast<uint8_t>(c.value >> (8 * i));
        EXPECT_EQ(SOUND_setupambience(bank, d.data(), size), SOUND_EBADHANDLE) << c.what;
        EXPECT_EQ(d[SOUNDAMBIENCE::PREPARED], 0) << c.what;
        EXPECT_EQ(amb().state, 0) << c.what;
        EXPECT_EQ(SOUND_lib.tickhookcount, 0) << c.what;
    }
    // A layer without a sample may have no curves at all.
    a.samples[1] = -1;
    a.volumecurves.resize(1);
    a.bendcurves.resize(1);
    EXPECT_EQ(setup(a), 0);
}

TEST_F(Crowd, SetupHooksOnceAndEndUnhooks) {
    ASSERT_EQ(setup(twolayers(flat(100), flat(64))), 0);
    // Set-up writes into the caller's block: this byte marks it as prepared, and the second set-up
    // below has to accept a block that already carries the mark.
    EXPECT_EQ(desc[SOUNDAMBIENCE::PREPARED], 1);
    EXPECT_EQ(SOUND_lib.tickhookcount, 1);
    EXPECT_NE(SOUND_lib.endambience, nullptr);
    ASSERT_EQ(SOUND_startambience(127), 0);
    const int32_t h = amb().handles[0];
    // Set-up again on the prepared block: the old layers stop, still one hook.
    ASSERT_EQ(SOUND_setupambience(bank, desc.data(), static_cast<uint32_t>(desc.size())), 0);
    EXPECT_EQ(SOUND_lib.tickhookcount, 1);
    EXPECT_EQ(amb().state, 1);
    EXPECT_EQ(SOUND_isdone(h), 1);
    EXPECT_EQ(SOUND_activevoices(), 0u);

    ASSERT_EQ(SOUND_startambience(127), 0);
    EXPECT_EQ(SOUND_endambience(), 0);
    EXPECT_EQ(amb().state, 0);
    EXPECT_EQ(SOUND_lib.tickhookcount, 0);
    EXPECT_EQ(SOUND_lib.endambience, nullptr);
    EXPECT_EQ(SOUND_activevoices(), 0u);
}

TEST_F(Crowd, StartPlaysSilentLayersAndTicksApplyCurvesOnChange) {
    Ambience a = twolayers(flat(127), flat(80));
    a.samples[2] = -1;
    a.samples[3] = 2;
    a.samples[4] = 99;  // not in the bank
    a.volumecurves = {flat(127), flat(127), {}, flat(127), flat(127)};
    a.bendcurves = {flat(80), flat(80), {}, flat(80), flat(80)};
    ASSERT_EQ(setup(a), 0);
    ASSERT_EQ(SOUND_startambience(127), 0);
    EXPECT_GE(amb().handles[0], 0);
    EXPECT_GE(amb().handles[1], 0);
    EXPECT_EQ(amb().handles[2], -1);
    EXPECT_GE(amb().handles[3], 0);
    // A failed start leaves its error code in the handle slot, while an unused layer holds -1.
    // Neither keeps the other layers from starting.
    EXPECT_EQ(amb().handles[4], SOUND_EBADHANDLE);
    EXPECT_EQ(amb().layers, 4);  // one past the last layer that started
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(voiceof(amb().handles[i]).volume, 0) << i;
        // No curve value is -1, so the first tick is bound to see a change and apply the volume.
        EXPECT_EQ(amb().volumes[i], -1) << i;
    }

    tick();
    for (int i : {0, 1, 3}) {
        // 127 x (127 << 16) >> 23
        EXPECT_EQ(voiceof(amb().handles[i]).volume, 126 << 16) << i;
        EXPECT_EQ(voiceof(amb().handles[i]).bend, 80) << i;
    }
    // Unchanged curve values are not applied again.
    SOUND_setvolume(amb().handles[0], 5);
    // The ambience's own result is still 126, so a tick that wrote it again would replace the 5
    // set from outside.
    tick();
    EXPECT_EQ(voiceof(amb().handles[0]).volume, 5 << 16);
    // A new level changes the value, so it is applied.
    SOUND_setambiencelevel(64);
    tick();
    // 127 x 64 / 128 is 63.5, which the shift cuts to 63.
    EXPECT_EQ(voiceof(amb().handles[0]).volume, ((127 * (64 << 16)) >> 23) << 16);
}

// Both curves stay within 0 to 127. The first repeats every 128 positions and the second climbs
// once over all 512, so the two values together identify a single index.
int mod128(int i) { return i % 128; }
int quarter(int i) { return i / 4; }

TEST_F(Crowd, IndexMixesEnvelopeAndIntensity) {
    Ambience a = twolayers(curveof(mod128), curveof(quarter));
    a.weight = 25;
    // Equal limits leave the envelope one level to move between, so it stays at 400 once it gets
    // there.
    a.low = a.high = 400;
    ASSERT_EQ(setup(a), 0);
    // 25 percent of 512 is 128, and the envelope gets the remaining 384.
    EXPECT_EQ(amb().weight, 128);
    EXPECT_EQ(amb().envweight, 384);
    ASSERT_EQ(SOUND_startambience(127), 0);
    SOUND_setambienceintensity(200);
    // Tick 1 reaches the start target 0 and heads for the high level in one tick.
    tick();
    EXPECT_EQ(amb().phase, 2);
    EXPECT_EQ(amb().envtarget, 400 << 16);
    tick();
    EXPECT_EQ(amb().envelope, 400 << 16);
    EXPECT_EQ(amb().phase, 3);
    tick(48);
    EXPECT_EQ(amb().intensity, 200);
    EXPECT_EQ(amb().envelope, 400 << 16);
    // (400 x 384 + 200 x 128) / 512 = 350. The volume curve gives 350 % 128 = 94 there, which the
    // level scales to 93, and the bend curve gives 87.
    EXPECT_EQ(amb().index, 350);
    const SOUNDVOICE& v = voiceof(amb().handles[1]);
    EXPECT_EQ(v.volume, ((94 * (127 << 16)) >> 23) << 16);
    EXPECT_EQ(v.bend, 350 / 4);
}

TEST_F(Crowd, IntensityMovesFourATickAndNeverPast) {
    ASSERT_EQ(setup(twolayers(flat(100), flat(64))), 0);
    ASSERT_EQ(SOUND_startambience(127), 0);
    SOUND_setambienceintensity(300);
    tick(74);
    EXPECT_EQ(amb().intensity, 296);
    tick();
    EXPECT_EQ(amb().intensity, 300);
    tick();
    EXPECT_EQ(amb().intensity, 300);
    // The target is 2 away and a full step would land on 296, so the move stops at 298. The way
    // down to 0 ends likewise, from 2.
    SOUND_setambienceintensity(298);
    tick();
    EXPECT_EQ(amb().intensity, 298);
    SOUND_setambienceintensity(0);
    tick(74);
    EXPECT_EQ(amb().intensity, 2);
    tick();
    EXPECT_EQ(amb().intensity, 0);
}

int ramp(int i) { return i / 4; }

TEST_F(Crowd, IndexStaysOnTheCurvesForWildIntensities) {
    // The curves end the block, so a read past them is caught.
    Ambience a = twolayers(curveof(ramp), curveof(ramp));
    a.weight = 100;
    ASSERT_EQ(setup(a), 0);
    ASSERT_EQ(SOUND_startambience(127), 0);
    SOUND_setambienceintensity(2000);
    // At 4 a tick, 2000 is at most 500 ticks away and the later move to -2000 at most 1000, so
    // both runs last until the index rests at an end of its range.
    tick(600);
    EXPECT_EQ(amb().index, 511);
    EXPECT_EQ(voiceof(amb().handles[0]).bend, 127);
    SOUND_setambienceintensity(-2000);
    tick(1200);
    EXPECT_EQ(amb().index, 0);
    EXPECT_EQ(voiceof(amb().handles[0]).bend, 0);
}

TEST_F(Crowd, FadeEndsOnItsLastTickAndStartComesBack) {
    ASSERT_EQ(setup(twolayers(flat(127), flat(64))), 0);
    ASSERT_EQ(SOUND_startambience(127), 0);
    const int32_t h = amb().handles[0];
    tick();
    const int32_t before = voiceof(h).volume;
    ASSERT_EQ(SOUND_fadeambience(50), 0);
    EXPECT_EQ(amb().state, 4);
    // After 49 of 50 ticks the voice is still alive, only quieter. The 50th tick brings the master
    // to 0, stops the voices and moves the state to 3.
    tick(49);
    EXPECT_EQ(amb().state, 4);
    EXPECT_GT(amb().master, 0);
    EXPECT_EQ(SOUND_isdone(h), 0);
    EXPECT_LT(voiceof(h).volume, before);
    tick();
    EXPECT_EQ(amb().state, 3);
    EXPECT_EQ(amb().master, 0);
    EXPECT_EQ(SOUND_isdone(h), 1);
    EXPECT_EQ(SOUND_activevoices(), 0u);
    EXPECT_EQ(SOUND_setambiencepreset(0), SOUND_EAMBIENCE);

    // Faded out: the level is only remembered, the hook does nothing.
    SOUND_setambiencelevel(100);
    EXPECT_EQ(amb().level, 100);
    EXPECT_EQ(amb().master, 0);
    tick(5);
    EXPECT_EQ(amb().state, 3);
    EXPECT_EQ(SOUND_activevoices(), 0u);

    ASSERT_EQ(SOUND_startambience(100), 0);
    EXPECT_EQ(amb().state, 2);
    EXPECT_EQ(amb().master, 100 << 16);
    EXPECT_EQ(SOUND_isdone(amb().handles[0]), 0);

    // A fade of 0 ticks takes one; a fade from silence still ends.
    SOUND_fadeambience(0);
    tick();
    EXPECT_EQ(amb().state, 3);
    // The master is 0 from the start, so the fade ends on its first tick and not on the tenth.
    ASSERT_EQ(SOUND_startambience(0), 0);
    SOUND_fadeambience(10);
    tick();
    EXPECT_EQ(amb().state, 3);
}

TEST_F(Crowd, PresetSwellsThenDecaysAndOneShots) {
    Ambience a = twolayers(flat(100), flat(64));
    // 0: +100 capped at 300, 10 a tick, decay 20 ticks; 1: ceiling 50 with a
    // one-shot; 2: +400 capped at 150.
    a.presets = {
        AmbiencePreset{-1, 100, 300, 10 << 16, 39719},
        AmbiencePreset{2, 100, 50, 1 << 16, 39719},
        AmbiencePreset{-1, 400, 150, 1 << 16, 39719},
    };
    ASSERT_EQ(setup(a), 0);
    ASSERT_EQ(SOUND_startambience(127), 0);  // starts preset 0
    // Phase 0 is the swell. Its target is min(0 + 100, 300) = 100, reached at 10 a tick after 10
    // ticks.
    EXPECT_EQ(amb().phase, 0);
    EXPECT_EQ(amb().envtarget, 100 << 16);
    tick(9);
    EXPECT_EQ(amb().phase, 0);
    EXPECT_EQ(amb().envelope, 90 << 16);
    tick();
    EXPECT_EQ(amb().envelope, 100 << 16);
    // On reaching the peak the envelope turns to its decay in phase 1, with a step of 100 / 20 =
    // 5.
    EXPECT_EQ(amb().phase, 1);
    EXPECT_EQ(amb().envtarget, 0);
    EXPECT_EQ(amb().envstep, 5 << 16);

    // Above the ceiling only the one-shot sounds, at the master level.
    SOUND_setambiencelevel(90);
    const uint64_t layers = SOUND_activevoices();
    ASSERT_EQ(SOUND_setambiencepreset(1), 0);
    // The mask has one bit per voice. Clearing the earlier bits leaves the voice the preset added,
    // and the number of that bit is its slot in the voice table.
    const uint64_t added = SOUND_activevoices() & ~layers;
    ASSERT_EQ(__builtin_popcountll(added), 1);
    EXPECT_EQ(SOUND_lib.voices[__builtin_ctzll(added)].volume, 90 << 16);
    // The envelope stands at 100, above this preset's ceiling of 50, so the decay of preset 0 goes
    // on with its phase, number and step unchanged.
    EXPECT_EQ(amb().phase, 1);
    EXPECT_EQ(amb().preset, 0);
    EXPECT_EQ(amb().envstep, 5 << 16);

    // 19 steps of 5 bring the envelope from 100 to 5. The 20th reaches 0 and hands over to phase
    // 2.
    tick(19);
    EXPECT_EQ(amb().phase, 1);
    EXPECT_EQ(amb().envelope, 5 << 16);
    tick();
    EXPECT_EQ(amb().envelope, 0);
    EXPECT_EQ(amb().phase, 2);

    ASSERT_EQ(SOUND_setambiencepreset(2), 0);
    EXPECT_EQ(amb().phase, 0);
    EXPECT_EQ(amb().preset, 2);
    EXPECT_EQ(amb().envtarget, 150 << 16);
    EXPECT_EQ(amb().envstep, 1 << 16);
}

TEST_F(Crowd, StopLayersKeepsTheSetupAndShutdownEndsIt) {
    ASSERT_EQ(setup(twolayers(flat(100), flat(64))), 0);
    ASSERT_EQ(SOUND_startambience(127), 0);
    EXPECT_NE(SOUND_activevoices(), 0u);
    EXPECT_EQ(SOUND_stopambiencelayers(), 0);
    EXPECT_EQ(amb().state, 1);
    EXPECT_EQ(SOUND_activevoices(), 0u);
    EXPECT_EQ(SOUND_stopambiencelayers(), SOUND_EAMBIENCE);
    EXPECT_EQ(SOUND_lib.tickhookcount, 1);

    ASSERT_EQ(SOUND_startambience(127), 0);
    EXPECT_EQ(SOUND_fadeambience(10), 0);
    EXPECT_EQ(SOUND_stopambiencelayers(), 0);  // also from a fade
    EXPECT_EQ(amb().state, 1);

    ASSERT_EQ(SOUND_startambience(127), 0);
    // Shutdown during play has to end the ambience itself, or the next session would begin with a
    // leftover hook.
    SOUND_shutdown();
    EXPECT_EQ(amb().state, 0);
    ASSERT_EQ(SOUND_init(area, sizeof area), 0);
    EXPECT_EQ(SOUND_lib.tickhookcount, 0);
    EXPECT_EQ(SOUND_lib.endambience, nullptr);
}

}  // namespace
