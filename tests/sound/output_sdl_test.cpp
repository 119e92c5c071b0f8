// A bank sample played end to end: the mixer thread fills the buffer, SDL's
// audio thread (the dummy driver under ctest) takes it.
#include "platform/dsound/dsound.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "sound/voice.h"
#include "tests/support/soundbank.h"
#include "tolm/pc/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

namespace {

alignas(16) uint8_t area[204800];

SYS_Handle heard;
std::atomic<int32_t> loudest;

void listen(const int16_t* frames, uint32_t count, uint32_t channels) {
    int32_t peak = 0;
    for (uint32_t i = 0; i < count * channels; ++i) peak = std::max(peak, std::abs(static_cast<int32_t>(frames[i])));
    if (peak > loudest.load()) loudest.store(peak);
    if (peak > 1000) EVENT_set(heard);
}

TEST(SoundOutputSdl, ABankSamplePlaysThroughTheDevice) {
    // Headless unless someone chose a driver.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SOUND_shutdown();
    SOUND_setoutput(nullptr);
    SOUND_forgetprobe();
    DSOUND_usedevice(nullptr);
    heard = EVENT_create();
    loudest = 0;
    DSOUND_setmonitor(listen);

    std::vector<int16_t> tone(2000);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(i % 50 < 25 ? 12000 : -12000);
    soundfix::Layer l;
    l.section.bits = 16;
    l.section.channels = 1;
    l.section.count = static_cast<int32_t>(tone.size());
    l.section.loopstart = 0;
    l.section.loopend = static_cast<int32_t>(tone.size()) - 1;
    l.section.data = {soundfix::pcm16(tone)};
    soundfix::Bytes image = soundfix::writebank({soundfix::Patch{{l}}});

    ASSERT_EQ(SOUND_init(area, sizeof area), 0) << "no SDL audio driver";
    int32_t slot = -1;
    ASSERT_EQ(SOUND_registerbank(&slot, image.data(), static_cast<uint32_t>(image.size())), 8);
    EXPECT_EQ(loudest.load(), 0);   // nothing plays yet
    SOUNDPLAY p;
    SOUND_initplay(&p);
    const int32_t h = SOUND_playsample(slot, 0, &p);
    ASSERT_GE(h, 0);
    ASSERT_NE(EVENT_waitany(1, &heard, 20000), nullptr) << "loudest " << loudest.load();
    EXPECT_EQ(SOUND_isdone(h), 0);
    EXPECT_GE(SOUND_playlatency(), 0);
    EXPECT_GE(SOUND_shutdown(), 0);
    DSOUND_setmonitor(nullptr);
    EVENT_close(heard);
}

}  // namespace
