#include "sound/output.h"

#include "platform/dsound/fake.h"
#include "sound/mixer.h"
#include "sound/sound.h"
#include "sound/voice.h"
#include "tests/support/soundbank.h"
#include "platform/winmm/mmtimer.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using soundfix::Bytes;
using soundfix::Layer;
using soundfix::Patch;

alignas(16) uint8_t area[204800];

constexpr int16_t LEVEL = 10000;
constexpr uint32_t FRAMES = 8816;  // 400 ms at 22,050 Hz in multiples of 16

// A looping mono sample of one constant value: centred, it mixes to the same
// value on both channels in every frame.
Layer constant(std::vector<soundfix::Tag> tags = {}, int hwstate = -1) {
    Layer l;
    l.tags = std::move(tags);
    l.section.bits = 16;
    l.section.channels = 1;
    l.section.count = 64;
    l.section.loopstart = 0;
    l.section.loopend = 63;
    l.section.hwstate = hwstate;
    l.section.data = {soundfix::pcm16(std::vector<int16_t>(64, LEVEL))};
    return l;
}

class Output : public ::testing::Test {
  protected:
    void SetUp() override {
        SOUND_shutdown();
        SOUND_setoutput(nullptr);
        SOUND_forgetprobe();
        SOUND_setmixthread(0);
        DSOUND_usefake(setup);
    }
    void TearDown() override {
        SOUND_shutdown();
        SOUND_setmixthread(1);
        DSOUND_usedevice(nullptr);
        SOUND_forgetprobe();
    }
    void start(const Bytes& bank = soundfix::writebank({Patch{{constant()}}})) {
        image = bank;
        ASSERT_EQ(SOUND_init(area, sizeof area), 0);
        ASSERT_EQ(SOUND_registerbank(&slot, image.data(), static_cast<uint32_t>(image.size())), 8);
    }
    int32_t play(int32_t sample = 0) {
        SOUNDPLAY p;
        SOUND_initplay(&p);
        return SOUND_playsample(slot, sample, &p);
    }
    static void pass() {
        SOUND_lock();
        SOUND_service();
        SOUND_unlock();
    }
    static const SOUNDOUTSTATE& out() { return *SOUND_outputstate(); }
    // Left sample of output frame i in the device buffer.
    static int16_t frame(uint32_t i) {
        uint32_t bytes = 0;
        const uint8_t* d = DSOUND_bufferdata(DSOUND_firstbuffer(), &bytes);
        return static_cast<int16_t>(static_cast<uint16_t>(d[4 * i] | d[4 * i + 1] << 8));
    }
    // Frames [from, to) all hold v.
    static bool filled(uint32_t from, uint32_t to, int16_t v) {
        for (uint32_t i = from; i < to; ++i)
            if (frame(i) != v) return false;
        return true;
    }

    DSOUND_FakeSetup setup{DSOUND_OK, DSOUND_OK, {0, 0}, DSOUND_OK};
    Bytes image;
    int32_t slot = -1;
};

TEST_F(Output, BufferAndLeadFigures) {
    start();
    uint32_t bytes = 0;
    ASSERT_NE(DSOUND_bufferdata(DSOUND_firstbuffer(), &bytes), nullptr);
    EXPECT_EQ(bytes, 35264u);
    EXPECT_EQ(out().bufferframes, FRAMES);
    EXPECT_EQ(out().lead, 432u);
    EXPECT_EQ(out().maxlead, 7040u);
    EXPECT_EQ(out().played, 432u);
    EXPECT_EQ(DSOUND_plays(), 1u);  // started looping at the opening
}

TEST_F(Output, PassesWriteFromTheMixPositionToCursorPlusLead) {
    start();
    ASSERT_GE(play(), 0);
    const int16_t v = static_cast<int16_t>(LEVEL * 95 / 127);
    pass();
    EXPECT_EQ(out().mixpos, 432u);
    EXPECT_EQ(out().mixed, 432u);
    EXPECT_TRUE(filled(0, 432, v));
    EXPECT_TRUE(filled(432, FRAMES, 0));
    EXPECT_EQ(SOUND_playlatency(), 432 * 1000 / 22050);

    // The device plays what was written; the next pass reaches 256 frames further.
    const int16_t* heard = DSOUND_fakeplay(256);
    EXPECT_EQ(heard[0], v);
    EXPECT_EQ(heard[511], v);
    pass();
    EXPECT_EQ(out().lastcursor, 256u);
    EXPECT_EQ(out().mixpos, 688u);
    EXPECT_TRUE(filled(432, 688, v));
    EXPECT_TRUE(filled(688, FRAMES, 0));

    // Across the end of the buffer the region is written in two parts, and
    // nothing else is touched.
    DSOUND_Buffer* b = DSOUND_firstbuffer();
    DSOUND_Span spans[2];
    ASSERT_EQ(DSOUND_lock(b, 0, FRAMES * 4, spans), DSOUND_OK);
    std::memset(spans[0].data, 0x11, spans[0].bytes);
    DSOUND_unlock(b);
    DSOUND_fakeplay(8144);  // cursor 8,400; lead 688 after the underrun above
    pass();
    EXPECT_EQ(out().mixpos, 272u);
    EXPECT_TRUE(filled(688, FRAMES, v));
    EXPECT_TRUE(filled(0, 272, v));
    EXPECT_TRUE(filled(272, 688, 0x1111));
}

TEST_F(Output, AStalledCursorRendersNothingAndTheBufferIsRestored) {
    start();
    pass();
    const uint32_t mixed = out().mixed;
    for (int i = 1; i < 101; ++i) pass();
    EXPECT_EQ(out().stall, 101u);
    EXPECT_EQ(out().mixed, mixed);
    EXPECT_EQ(DSOUND_restores(), 0u);
    pass();  // more than 100 passes without movement
    EXPECT_EQ(DSOUND_restores(), 1u);
    EXPECT_EQ(DSOUND_fakerevives(), 1u);
    EXPECT_EQ(out().stall, 0u);
    EXPECT_EQ(out().mixed, mixed);
    pass();  // the restored buffer is stopped: started again
    EXPECT_EQ(DSOUND_plays(), 2u);
    DSOUND_fakeplay(64);
    pass();
    EXPECT_EQ(out().mixed, mixed + 64);

    // A lost buffer is restored on the next pass, which renders nothing.
    DSOUND_markslost();
    DSOUND_fakeplay(64);
    pass();
    EXPECT_EQ(DSOUND_restores(), 2u);
    EXPECT_EQ(out().mixed, mixed + 64);
    pass();
    EXPECT_EQ(DSOUND_plays(), 3u);
}

TEST_F(Output, AnUnderrunGrowsTheLeadByItsDeficitUpToTheLargest) {
    start();
    pass();
    DSOUND_fakeplay(256);
    pass();  // 256 frames played of the 432 mixed beyond the initial 432
    EXPECT_EQ(out().lead, 688u);
    EXPECT_EQ(out().passes, 0u);
    DSOUND_fakeplay(8000);
    pass();
    EXPECT_EQ(out().lead, 7040u);
}

TEST_F(Output, TheLeadShrinksSlowlyWhileTheMarginStays) {
    start();
    ASSERT_GE(play(), 0);
    pass();
    DSOUND_fakeplay(1000);
    pass();
    std::vector<uint32_t> leads;
    for (int i = 0; i < 6000; ++i) {
        DSOUND_fakeplay(64);
        pass();
        leads.push_back(out().lead);
    }
    size_t last = 0;  // the last pass that grew the lead
    for (size_t i = 1; i < leads.size(); ++i)
        if (leads[i] > leads[i - 1]) last = i;
    ASSERT_LT(last, 10u);
    const uint32_t grown = leads[last];
    EXPECT_GT(grown, 1000u);
    for (size_t i = last + 1; i < last + 3000; ++i) ASSERT_EQ(leads[i], grown) << i;
    EXPECT_EQ(leads[last + 3000], grown - 16);
    EXPECT_EQ(leads[last + 3009], grown - 16);
    EXPECT_EQ(leads[last + 3010], grown - 32);
    // It settles 16 frames above one pass's advance over the initial 20 ms.
    EXPECT_EQ(leads.back(), 432u + 64u + 16u);
    for (size_t i = last + 1; i < leads.size(); ++i) ASSERT_LE(leads[i], leads[i - 1]);
}

TEST_F(Output, AnEmulatedDriverKeepsItsLead) {
    setup.caps.emulated = 1;
    DSOUND_usefake(setup);
    start();
    pass();
    DSOUND_fakeplay(2000);
    pass();
    EXPECT_EQ(out().lead, 432u);  // no adaptation at all
    // Only a mix position already past the target pushes it.
    DSOUND_fakeplay(FRAMES - 16);
    const uint32_t mixed = out().mixed;
    pass();
    EXPECT_EQ(out().lead, 448u);
    EXPECT_EQ(out().mixed, mixed);
    for (int i = 0; i < 3100; ++i) {
        DSOUND_fakeplay(16);
        pass();
    }
    EXPECT_EQ(out().lead, 448u);
}

std::vector<uint32_t> tickpositions;
void recordtick() { tickpositions.push_back(SOUND_outputstate()->rendered); }

TEST_F(Output, TheTickScheduleFollowsItsFormulaAcrossTheWrap) {
    start();
    tickpositions.clear();
    ASSERT_EQ(SOUND_addtickhook(recordtick), 0);
    const uint32_t before = SOUND_lib.ticks;
    std::vector<int16_t> scratch(2 * 8192);
    int16_t* outputs[4] = {scratch.data()};
    SOUND_lock();
    while (tickpositions.size() < 30200) SOUND_render(outputs, 8192);
    SOUND_unlock();
    SOUND_removetickhook(recordtick);
    // Every tick ran once and the schedule restarted once.
    EXPECT_EQ(SOUND_lib.ticks - before, tickpositions.size());
    std::vector<uint32_t> gaps;
    for (size_t i = 1; i < tickpositions.size(); ++i) gaps.push_back(tickpositions[i] - tickpositions[i - 1]);
    const std::vector<uint32_t> first = {208, 224, 224, 224, 208, 224, 224, 224, 224, 208};
    EXPECT_EQ(std::vector<uint32_t>(gaps.begin(), gaps.begin() + 10), first);
    for (uint32_t g : gaps) ASSERT_TRUE(g == 208 || g == 224) << g;
    // 30,000 ticks take 22,050 x 300 frames less the last rounding to 16.
    EXPECT_EQ(tickpositions[30000] - tickpositions[0], 6614992u);
    for (size_t i = 0; i < 150; ++i) ASSERT_EQ(gaps[30000 + i], gaps[i]) << i;
    EXPECT_EQ(tickpositions[0], 0u);
}

TEST_F(Output, EffectLevelScalesEverySend) {
    start(soundfix::writebank({Patch{{constant({{19, 127}})}}}));
    EXPECT_EQ(SOUND_seteffect(0, 100, 2, 0, 0), 0);
    const int32_t h = play();
    ASSERT_GE(h, 0);
    const int32_t voice = SOUND_voiceindex(h);
    EXPECT_FLOAT_EQ(SOUND_mixvoice(voice)->sendlevel, 100.0f / 127.0f);
    EXPECT_EQ(SOUND_seteffectlevel(0, 50), 0);
    EXPECT_FLOAT_EQ(SOUND_mixvoice(voice)->sendlevel, 50.0f / 127.0f);
    EXPECT_EQ(SOUND_seteffect(0, 90, 0, 0, 0), 0);  // type 0: reverb off, level 0
    EXPECT_EQ(SOUND_lib.effects[0].level, 0);
    EXPECT_FLOAT_EQ(SOUND_mixvoice(voice)->sendlevel, 0.0f);
    EXPECT_EQ(SOUND_seteffect(1, 90, 2, 0, 0), SOUND_EBADHANDLE);
    EXPECT_EQ(SOUND_seteffectlevel(1, 90), SOUND_EBADHANDLE);
    // Without EAX on the device the reverb type is kept but not set.
    EXPECT_EQ(SOUND_seteaxreverb(17, -1, -1), SOUND_EFAILED);
}

TEST(SoundOutputEax, EnvironmentOfEachType) {
    const struct {
        int32_t type, environment;
    } cases[] = {
        {0, 1},   {1, 1},  {2, 1},    {13, 19},  {17, 17}, {30, 0},
        {76, 25}, {99, 9}, {100, 10}, {120, 10}, {121, 9},
    };
    for (auto c : cases) EXPECT_EQ(SOUND_eaxenvironment(c.type), c.environment) << c.type;
}

TEST_F(Output, DeviceFailuresGiveTheLibraryCodes) {
    const struct {
        int32_t device, library;
    } cases[] = {{DSOUND_ALLOCATED, SOUND_EALLOCATED},
                 {DSOUND_NODRIVER, SOUND_ENOTINIT},
                 {DSOUND_FAILED, SOUND_EFAILED}};
    for (auto c : cases) {
        SOUND_forgetprobe();
        setup.openresult = c.device;
        DSOUND_usefake(setup);
        SOUNDCONFIG config;
        EXPECT_EQ(SOUND_getconfig(&config), c.library);
        EXPECT_EQ(SOUND_init(area, sizeof area), c.library);
        EXPECT_FALSE(DSOUND_fakeopen());
    }
    // The format refused after the probe: the opening closes again.
    SOUND_forgetprobe();
    setup.openresult = DSOUND_OK;
    setup.startresult = DSOUND_FAILED;
    DSOUND_usefake(setup);
    EXPECT_EQ(SOUND_init(area, sizeof area), SOUND_EFAILED);
    EXPECT_FALSE(DSOUND_fakeopen());
    EXPECT_EQ(SOUND_outputstate()->open, 0);
}

TEST_F(Output, HardwareBuffersAreAbsentSoEverythingMixesInSoftware) {
    setup.caps.hw3dbuffers = 8;
    DSOUND_usefake(setup);
    SOUNDCONFIG c;
    ASSERT_EQ(SOUND_getconfig(&c), 0);
    EXPECT_EQ(c.hw3dbuffers, 8);
    EXPECT_EQ(c.eaxcaps, 0);
    EXPECT_EQ(c.voicemanager, 0);
    c.set.speakermode = 1;
    c.set.channels = 4;
    ASSERT_EQ(SOUND_setconfig(&c), 0);
    ASSERT_EQ(SOUND_getconfig(&c), 0);
    ASSERT_EQ(c.set.channels, 4);
    // No speaker buffer can be made: the opening starts again in stereo.
    start(soundfix::writebank({Patch{{constant({}, 2)}}}));
    EXPECT_EQ(SOUND_settings()->speakermode, 0);
    EXPECT_EQ(SOUND_settings()->channels, 2);
    EXPECT_EQ(SOUND_currentconfig()->maxchannels, 2);
    EXPECT_EQ(out().channels, 2);
    EXPECT_EQ(SOUND_lib.pangains[0][0], 95);
    // The section marked for a hardware copy gets none and plays in software.
    EXPECT_EQ(SOUND_settings()->usehw3d, 1);
    const int32_t h = play();
    ASSERT_GE(h, 0);
    EXPECT_EQ(SOUND_lib.channels[SOUND_voiceindex(h)].kind, 0);
    pass();
    EXPECT_TRUE(filled(0, 432, static_cast<int16_t>(LEVEL * 95 / 127)));
}

uint32_t reads;
uint32_t slowclock() { return reads++ / 100; }  // a millisecond every 100 looks
int periods;
int beginperiod(uint32_t) {
    ++periods;
    return 1;
}
void endperiod(uint32_t) { --periods; }

TEST(SoundOutputSpeed, ScoreFromCallsInTenMilliseconds) {
    MMTIMER_Service clock = *MMTIMER_system();
    clock.tickcount = slowclock;
    clock.beginperiod = beginperiod;
    clock.endperiod = endperiod;
    TIMER_setservice(&clock);
    const int32_t score = SOUND_measuremixer();
    TIMER_setservice(nullptr);
    // 999 calls of every routine in each trial; the weights add up to 1.
    EXPECT_EQ(score, static_cast<int32_t>(999 * 2240 * 0.00001 + 0.5));
    EXPECT_EQ(periods, 0);
    EXPECT_GT(reads, 6u * 5 * 1000);
}

SYS_Handle ticked;
void signaltick() { EVENT_set(ticked); }

TEST_F(Output, TheMixerThreadRunsPassesUntilShutdown) {
    SOUND_setmixthread(1);
    ticked = EVENT_create();
    start();
    ASSERT_EQ(SOUND_addtickhook(signaltick), 0);
    DSOUND_fakeplay(1000);  // the next pass renders past it, ticking on the way
    const bool ran = EVENT_waitany(1, &ticked, 10000) != nullptr;
    SOUND_removetickhook(signaltick);
    EXPECT_TRUE(ran);
    EXPECT_GE(SOUND_shutdown(), 0);
    EXPECT_EQ(SOUND_outputstate()->open, 0);
    EXPECT_FALSE(DSOUND_fakeopen());
    EVENT_close(ticked);
}

}  // namespace
