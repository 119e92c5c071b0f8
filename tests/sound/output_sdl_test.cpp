// A bank sample played end to end: the mixer thread fills the buffer, SDL's
// audio thread (the dummy driver under ctest) takes it.
#include "platform/dsound/dsound.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "sound/voice.h"
#include "tests/support/soundbank.h"
#include "tests/support/soundpeak.h"
#include "tolm/pc/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <vector>

namespace {

alignas(16) uint8_t area[204800];

TEST(SoundOutputSdl, ABankSamplePlaysThroughTheDevice) {
    // Headless unless someone chose a driver.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SOUND_shutdown();
    SOUND_setoutput(nullptr);
    SOUND_forgetprobe();
    DSOUND_usedevice(nullptr);
    soundpeak::start(1000);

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
    EXPECT_EQ(soundpeak::loudest(), 0);  // nothing plays yet
    SOUNDPLAY p;
    SOUND_initplay(&p);
    const int32_t h = SOUND_playsample(slot, 0, &p);
    ASSERT_GE(h, 0);
    ASSERT_TRUE(soundpeak::wait(20000)) << "loudest " << soundpeak::loudest();
    EXPECT_EQ(SOUND_isdone(h), 0);
    EXPECT_GE(SOUND_playlatency(), 0);
    EXPECT_GE(SOUND_shutdown(), 0);
    soundpeak::stop();
}

}  // namespace
