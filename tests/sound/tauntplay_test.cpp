// From the recorder and the audio library to the sound library: a recorded taunt packed
// into "user.big" plays from its bank, and a stream file written by the audio library
// plays through a file stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/dsound/fake.h"
#include "platform/files/hostfs.h"
#include "sonmor/sonmor.h"
#include "sound/mixer.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "sound/voice.h"
#include "sound/voicerec.h"
#include "tests/support/signals.h"
#include "tests/support/tempdir.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/stream.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"
#include "tolm/pc/thread.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The first test and the fixture both hand this block to SOUND_init, so each calls SOUND_shutdown
// first to end an earlier use of it.
alignas(16) uint8_t area[262144];
int window = 1;

// Does no bounds check, so at + 4 must not pass the end of b. The hex bytes 10 27 00 00 give
// 0x2710, or 10000.
uint32_t le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Each sample is widened before abs, so -32768 counts as 32768, which an int16_t could not hold.
// No samples give 0.
int32_t loudest(const int16_t* samples, size_t count) {
    int32_t peak = 0;
    for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(int32_t(samples[i])));
    return peak;
}

TEST(TauntPlay, ARecordedTauntPlaysFromTheArchive) {
    MEM_startup();
    TempDir dir;
    const std::string folder = dir.path() + "/";
    DSOUND_usefake(DSOUND_FakeSetup{DSOUND_OK, DSOUND_OK, {0, 0}, DSOUND_OK});
    // Record two seconds of a voice-like sweep.
    VOICE_NOTIFY entries[17];
    SYS_Handle events[2] = {EVENT_create(), EVENT_create()};
    ASSERT_EQ(VOICE_Init(&window, 0, entries, events, 17), VOICE_OK);
    ASSERT_EQ(VOICE_CreateRecording(folder.c_str(), "NewSound1.wav"), 1);
    ASSERT_EQ(VOICE_StartRecording(), VOICE_OK);
    const std::vector<int16_t> voice = soundfix::sweep(44100, 0.005, 0.05, 12000);
    // 2756 samples are one 5512-byte segment. 44100 samples make 16 whole steps and a 17th of only
    // 4 samples, which std::min cuts to 8 bytes so that the read stays inside the vector.
    for (size_t at = 0; at < voice.size(); at += 2756) {
        DSOUND_fakerecord(voice.data() + at, uint32_t(2 * std::min<size_t>(2756, voice.size() - at)));
        VOICE_SaveCaptured();
    }
    ASSERT_EQ(VOICE_StopRecording(), VOICE_OK);
    VOICE_Shutdown();
    EVENT_close(events[0]);
    EVENT_close(events[1]);

    char name[] = "NewSound1.wav";
    char* names[1] = {name};
    ASSERT_EQ(VOICE_BuildTauntBank(folder.c_str(), folder.c_str(), names, 1), VOICE_OK) << SONMOR_lasterror();
    const Bytes archive = dir.read("user.big"), offsets = dir.read("user.off");
    // Four records of two 32-bit words, offset and size. One bank uses the first record alone, so
    // it starts at 0 and spans the whole archive, which can be registered as it is.
    ASSERT_EQ(offsets.size(), 32u);
    ASSERT_EQ(le32(offsets, 0), 0u);
    ASSERT_EQ(le32(offsets, 4), archive.size());
    Bytes bank = archive;

    // The sound library on the hand-driven device.
    SOUND_shutdown();
    SOUND_setoutput(nullptr);
    SOUND_forgetprobe();
    // With the mixing thread off, the loop below drives the mixing through SOUND_service, so the
    // result does not hang on thread timing.
    SOUND_setmixthread(0);
    ASSERT_EQ(SOUND_init(area, sizeof area), 0);
    int32_t slot = -1;
    ASSERT_EQ(SOUND_registerbank(&slot, bank.data(), uint32_t(bank.size())), SOUND_MAXBANKRESULT);
    SOUNDPLAY p;
    SOUND_initplay(&p);
    ASSERT_GE(SOUND_playsample(slot, 0, &p), 0);
    int32_t peak = 0;
    // The peak is gathered over 60 passes of 256 frames, 15360 in all, so the taunt need not be
    // audible in the first ones. A frame has two samples, hence 2 * 256.
    for (int pass = 0; pass < 60; ++pass) {
        SOUND_lock();
        SOUND_service();
        SOUND_unlock();
        const int16_t* heard = DSOUND_fakeplay(256);
        peak = std::max(peak, loudest(heard, 2 * 256));
    }
    EXPECT_GT(peak, 2000);
    // The library is shut down before its device is taken away. The thread setting and the device
    // outlast the test, so both are put back for the tests that follow.
    SOUND_shutdown();
    SOUND_setmixthread(1);
    DSOUND_usedevice(nullptr);
    SOUND_forgetprobe();
}

class StreamFromSonmor : public ::testing::Test {
  protected:
    void SetUp() override {
        MEM_startup();
        SOUND_shutdown();
        SOUND_setoutput(&SOUND_mixonlyoutput);
        SOUND_forgetprobe();
        ASSERT_EQ(SOUND_init(area, sizeof area), 0);
        hostfs_cleardrives();
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
    }
    void TearDown() override {
        SOUND_closeallstreams();
        SOUND_shutdown();
        FILESYS_shutdown();
        FILE_closeall();
        hostfs_cleardrives();
    }
    TempDir dir;
    // Declared after dir because it needs its path, and so destroyed before it: the working
    // directory is left before the folder goes. The plain name "music.str" is found through it.
    ScopedCwd cwd{dir.path()};
};

TEST_F(StreamFromSonmor, APcStreamPlaysThroughAFileStream) {
    std::vector<int16_t> tone = soundfix::sine(6000, 0.01, 12000);
    SINFO* s = allocsinfo();
    s->sounds[0].channels = 1;
    s->sounds[0].count = uint32_t(tone.size());
    s->sounds[0].rate = uint32_t(SOUND_settings()->rate);
    s->sounds[0].samplerep = SONMOR_S16L_BLK;
    s->sounds[0].samples[0] = tone.data();
    GFILE* f = gwopen(dir.file("music.str").c_str());
    SINSTANCE* instance = nullptr;
    ASSERT_EQ(SONMOR_create(f, &instance, 10), 1);
    ASSERT_EQ(SONMOR_write(instance, s, 0), 1) << SONMOR_lasterror();
    ASSERT_EQ(SONMOR_wclose(instance), 1);
    gclose(f);
    // The samples belong to tone, so the pointer is cleared to keep freesinfo away from memory the
    // vector owns.
    s->sounds[0].samples[0] = nullptr;
    freesinfo(s);

    SOUNDPLAY play;
    SOUND_initplay(&play);
    const int32_t size = SOUND_streambuffersize(8, 8) + STREAM_MINRING + 64;
    std::vector<uint8_t> memory(static_cast<size_t>(size));
    const int32_t slot = SOUND_openstream(&play, 8, 8, memory.data(), size);
    ASSERT_GE(slot, 0);
    ASSERT_GE(SOUND_queuefile(slot, 0, "music.str", 0), 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // 2000 frames cover the six mixes of 256 below, 1536 frames, without a further refill. The
    // limit turns a file that does not arrive into a failure instead of a hang.
    while (SOUND_queuedframes(SOUND_streamrecord(slot)->queue) < 2000) {
        ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the file never arrived";
        SOUND_streamservice();
        std::this_thread::yield();
    }
    std::vector<int16_t> out(2 * 256);
    int16_t* outputs[1] = {out.data()};
    int32_t peak = 0;
    for (int i = 0; i < 6; ++i) {
        SOUND_lock();
        SOUND_mix(outputs, 256);
        SOUND_unlock();
        peak = std::max(peak, loudest(out.data(), out.size()));
    }
    EXPECT_GT(peak, 3000);
    ASSERT_EQ(SOUND_closestream(slot), 0);
}

}  // namespace
