/*
 * Tests configuration, start and stop, hook lists, the lock and the memory area of the sound
 * library. A fake output stands in for the device: its probe answers from globals that a test sets
 * beforehand, and its open and close are counted. SOUND_getconfig and SOUND_setconfig work on the
 * probed limits, and SOUND_init then opens the output with the resulting settings. The fixture
 * forgets the probe around its tests so that one test's hardware does not carry over. The
 * SoundArea tests use the allocator directly, without starting the library.
 */
#include "sound/mixer.h"
#include "sound/sound.h"
#include "tolm/pc/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

alignas(16) uint8_t area[204800];

// Globals, because SOUNDOUTPUT holds plain function pointers that carry no context. Set them
// before the call that probes.
uint8_t fakehw3d;
uint8_t fakeeax;
int32_t fakeprobecode;
int opens, closes;

int32_t fakeprobe(uint8_t* hw3d, uint8_t* eax, uint8_t* vm) {
    *hw3d = fakehw3d;
    *eax = fakeeax;
    *vm = 0;
    return fakeprobecode;
}
int32_t fakeopen() {
    ++opens;
    // The settings are read at open time, so the mixer gets whatever SOUND_setconfig settled on
    // before SOUND_init.
    const SOUNDSETTINGS* s = SOUND_settings();
    return SOUND_mixerinit(s->rate, s->voices, s->channels, s->channels == 2, nullptr);
}
void fakeclose() {
    ++closes;
    SOUND_mixerclose();
}
const SOUNDOUTPUT fake = {fakeprobe, fakeopen, fakeclose};

class SoundConfig : public ::testing::Test {
  protected:
    void SetUp() override {
        // Comes before the counters are cleared, so closing a library left running cannot count
        // towards this test.
        SOUND_shutdown();
        fakehw3d = 0;
        fakeeax = 0;
        fakeprobecode = 0;
        opens = closes = 0;
        SOUND_setoutput(&fake);
        SOUND_forgetprobe();
    }
    void TearDown() override {
        // The library must stop while the fake is still installed, because shutting down calls the
        // output's close function.
        SOUND_shutdown();
        SOUND_setoutput(nullptr);
        SOUND_forgetprobe();
    }
};

TEST_F(SoundConfig, DefaultsAfterTheFirstProbe) {
    SOUNDCONFIG c;
    ASSERT_EQ(SOUND_getconfig(&c), 0);
    EXPECT_EQ(c.minrate, 11025);
    EXPECT_EQ(c.maxrate, 44100);
    EXPECT_EQ(c.maxchannels, 2);
    EXPECT_EQ(c.maxvoices, 64);
    EXPECT_EQ(c.set.banks, 16);
    EXPECT_EQ(c.set.rate, 22050);
    EXPECT_EQ(c.set.period, 10);
    EXPECT_EQ(c.set.channels, 2);
    EXPECT_EQ(c.set.voices, 24);
    EXPECT_EQ(c.set.allowsse, 1);
    EXPECT_EQ(c.set.speakerangles[1][0], 16384);
    // 60074 is 330/360 of 65536, rounded down from 60074.67.
    EXPECT_EQ(c.set.speakerpositions[3][3], 60074);
}

TEST_F(SoundConfig, AFailedProbeIsReportedOnceAndLeavesZeros) {
    fakeprobecode = SOUND_EALLOCATED;
    SOUNDCONFIG c;
    EXPECT_EQ(SOUND_getconfig(&c), SOUND_EALLOCATED);
    EXPECT_EQ(c.set.banks, 16);
    EXPECT_EQ(c.set.rate, 0);
    EXPECT_EQ(c.maxvoices, 0);
    // The second call succeeds although the values are still unusable; SOUND_getcaps and
    // SOUND_init go on returning the probe's error.
    EXPECT_EQ(SOUND_getconfig(&c), 0);
    EXPECT_EQ(SOUND_getcaps(), SOUND_EALLOCATED);
    EXPECT_EQ(SOUND_init(area, sizeof area), SOUND_EALLOCATED);
}

TEST_F(SoundConfig, CapsFollowTheHardwareBuffers) {
    // The sum of 0x4, 0x8, 0x200, 0x400, 0x800, 0x1000 and 0x2000, the channel and rate bits that
    // SOUND_reinit also takes. With hardware buffers 0x20000 joins them.
    EXPECT_EQ(SOUND_getcaps(), 0x3E0C);
    // Needed so that the next call sees the changed fakehw3d.
    SOUND_forgetprobe();
    fakehw3d = 8;
    EXPECT_EQ(SOUND_getcaps(), 0x23E0C);
}

TEST_F(SoundConfig, SetConfigValidates) {
    // The hardware and the requested values come first, then the values expected back.
    // Out-of-range requests are pulled to the nearest limit: in the second row period 250 becomes
    // 200, rate 8000 becomes 11025 and 80 voices become 64.
    struct Case {
        uint8_t hw3d;
        uint8_t channels, speaker, period;
        uint16_t rate;
        uint8_t voices;
        uint8_t wantchannels, wantspeaker, wantperiod;
        uint16_t wantrate;
        uint8_t wantvoices;
    } cases[] = {
        {0, 2, 0, 0, 22050, 24, 2, 0, 1, 22050, 24},
        {0, 2, 0, 250, 8000, 80, 2, 0, 200, 11025, 64},
        {0, 0, 0, 10, 50000, 8, 1, 0, 10, 44100, 8},
        {0, 4, 1, 10, 22050, 24, 2, 0, 10, 22050, 24},  // no hardware: stereo at most
        {4, 4, 1, 10, 22050, 24, 2, 0, 10, 22050, 24},  // speaker mode needs 5 buffers
        {8, 3, 0, 10, 22050, 24, 2, 0, 10, 22050, 24},
        {8, 3, 1, 10, 22050, 24, 3, 1, 10, 22050, 24},
        {8, 6, 1, 10, 22050, 24, 4, 1, 10, 22050, 24},
    };
    for (const Case& k : cases) {
        SOUND_forgetprobe();
        fakehw3d = k.hw3d;
        SOUNDCONFIG c;
        // Fills the fields that the case does not set with the defaults of a fresh probe.
        SOUND_getconfig(&c);
        c.set.channels = k.channels;
        c.set.speakermode = k.speaker;
        c.set.period = k.period;
        c.set.rate = k.rate;
        c.set.voices = k.voices;
        c.set.usehw3d = 1;
        c.set.useeax = 1;
        // Success even when values had to be corrected; a caller learns the real ones only by
        // reading the configuration back.
        EXPECT_EQ(SOUND_setconfig(&c), 0);
        SOUND_getconfig(&c);
        EXPECT_EQ(c.set.channels, k.wantchannels) << int(k.hw3d) << " " << int(k.channels);
        EXPECT_EQ(c.set.speakermode, k.wantspeaker);
        EXPECT_EQ(c.set.period, k.wantperiod);
        EXPECT_EQ(c.set.rate, k.wantrate);
        EXPECT_EQ(c.set.voices, k.wantvoices);
        // Hardware 3D stays on with 4 buffers, although speaker mode is refused at that number.
        EXPECT_EQ(c.set.usehw3d, k.hw3d ? 1 : 0);
        // The request for 1 is dropped because the fake probe reports no EAX.
        EXPECT_EQ(c.set.useeax, 0);
    }
}

// Only its address matters: the test checks that this pointer was stored.
int busy() { return 1; }

TEST_F(SoundConfig, RunningLibraryKeepsItsFormatButTakesCallbacks) {
    SOUNDCONFIG c;
    SOUND_getconfig(&c);
    c.set.rate = 32000;
    SOUND_setconfig(&c);
    ASSERT_EQ(SOUND_init(area, sizeof area), 0);
    EXPECT_EQ(opens, 1);
    c.set.rate = 44100;
    c.set.channels = 1;
    c.busytest = busy;
    // Returns 0 although rate and channels are ignored while the library runs.
    EXPECT_EQ(SOUND_setconfig(&c), 0);
    SOUNDCONFIG now;
    SOUND_getconfig(&now);
    EXPECT_EQ(now.set.rate, 32000);
    EXPECT_EQ(now.set.channels, 2);
    EXPECT_EQ(now.busytest, busy);
}

TEST_F(SoundConfig, InitTwiceKeepsTheFirstArea) {
    ASSERT_EQ(SOUND_init(area, sizeof area), 0);
    SOUNDVOICE* voices = SOUND_lib.voices;
    alignas(16) static uint8_t other[65536];
    // A second start succeeds without touching the new area or opening the output again; the
    // unchanged voices pointer and opens == 1 show it.
    EXPECT_EQ(SOUND_init(other, sizeof other), 0);
    EXPECT_EQ(SOUND_lib.voices, voices);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(SOUND_lib.mastervolume, 127);
    EXPECT_EQ(SOUND_lib.voicecount, 24);
    EXPECT_EQ(SOUND_lib.bankcount, 16);
    // Success is any value from 0 up, not just 0, so only negative results are errors.
    EXPECT_GE(SOUND_shutdown(), 0);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(SOUND_shutdown(), SOUND_ENOTINIT);
}

TEST_F(SoundConfig, StereoPanGainsAndSourceAngles) {
    ASSERT_EQ(SOUND_init(area, sizeof area), 0);
    // The row is the direction divided by 256, with 65,536 to a full turn: 16,384 / 256 = 64.
    // Column 0 is the right speaker and column 1 the left.
    EXPECT_EQ(SOUND_lib.pangains[0][0], 95);
    EXPECT_EQ(SOUND_lib.pangains[0][1], 95);
    EXPECT_EQ(SOUND_lib.pangains[64][0], 127);  // 16,384: right
    EXPECT_EQ(SOUND_lib.pangains[64][1], 0);
    EXPECT_EQ(SOUND_lib.pangains[192][0], 0);  // 49,152: left
    EXPECT_EQ(SOUND_lib.pangains[192][1], 127);
    // Source channels run left first, the other way round from the gain columns: channel 0 of a
    // stereo sample sits at 49,152, left.
    EXPECT_EQ(SOUND_lib.sourceangles[1][0], 49152);
    EXPECT_EQ(SOUND_lib.sourceangles[1][1], 16384);
    EXPECT_EQ(SOUND_lib.sourceangles[3][3], 24576);
}

int calls[3];
void first() { ++calls[0]; }
void second() { ++calls[1]; }
void third() { ++calls[2]; }

TEST_F(SoundConfig, ServiceAndTickHookLists) {
    ASSERT_EQ(SOUND_init(area, sizeof area), 0);
    calls[0] = calls[1] = calls[2] = 0;
    SOUND_addservice(first);
    SOUND_addservice(second);
    SOUND_addservice(third);
    EXPECT_EQ(SOUND_removeservice(second), 0);
    EXPECT_EQ(SOUND_removeservice(second), SOUND_EBADHANDLE);
    // Removing the middle entry closes the gap, so third moves from index 2 to index 1.
    ASSERT_EQ(SOUND_lib.servicecount, 2);
    EXPECT_EQ(SOUND_lib.services[1], third);
    SOUND_runservices();
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(calls[1], 0);
    EXPECT_EQ(calls[2], 1);
    // The same function may be entered repeatedly, and each entry is called. Six entries fill the
    // list and the seventh is refused.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(SOUND_addtickhook(first), 0);
    EXPECT_EQ(SOUND_addtickhook(first), SOUND_ENOFREE);
    SOUND_lib.tick();
    // One call from SOUND_runservices plus six from the tick hooks; the tick does not run the
    // services list.
    EXPECT_EQ(calls[0], 7);
    EXPECT_EQ(SOUND_lib.ticks, 1u);
    SOUND_removeservice(first);
    SOUND_removeservice(third);
    while (SOUND_lib.tickhookcount) SOUND_removetickhook(first);
}

TEST_F(SoundConfig, LockNestsOnOneThreadAndExcludesOthers) {
    ASSERT_EQ(SOUND_init(area, sizeof area), 0);
    SOUND_lock();
    SOUND_lock();
    EXPECT_EQ(SOUND_locknesting(), 2);
    // Atomic because both threads use these values without holding the library's lock.
    std::atomic<int> stage{0};
    std::atomic<int32_t> seen{-1};
    std::thread other([&] {
        seen = SOUND_locknesting();
        stage = 1;
        SOUND_lock();  // waits until the main thread has left both levels
        stage = 2;
        SOUND_unlock();
    });
    while (stage.load() < 1) std::this_thread::yield();
    // The nesting count belongs to the calling thread: the other thread reads 0 while this one is
    // two levels deep.
    EXPECT_EQ(seen.load(), 0);
    SOUND_unlock();
    EXPECT_EQ(SOUND_locknesting(), 1);
    // One level is still held, so the other thread cannot have passed SOUND_lock yet, however the
    // threads are scheduled.
    EXPECT_EQ(stage.load(), 1);
    // The last level must go before the join, or both threads would wait for each other.
    SOUND_unlock();
    other.join();
    EXPECT_EQ(stage.load(), 2);
    EXPECT_EQ(SOUND_locknesting(), 0);
}

TEST_F(SoundConfig, ReinitTakesChannelsRateAndHardwareFromTheBits) {
    fakehw3d = 8;
    // Bits of -1 keep the defaults, without hardware even though 8 buffers are present. Where bits
    // compete, 0x4 beats 0x8 and gives one channel, while 0x800 with 0x1000 gives 32,000.
    const struct {
        int32_t bits;
        uint8_t channels;
        uint16_t rate;
        uint8_t hw3d;
    } cases[] = {
        {-1, 2, 22050, 0},
        {0x4 | 0x200 | 0x2000, 1, 44100, 0},
        {0x8 | 0x400 | 0x20000, 2, 16000, 1},
        {0x4 | 0x8 | 0x200, 1, 11025, 0},
        {0x8 | 0x1000 | 0x800, 2, 32000, 0},
    };
    for (const auto& k : cases) {
        // Brings back the defaults, so that no case inherits the rate or channels of the one
        // before.
        SOUND_forgetprobe();
        ASSERT_EQ(SOUND_reinit(k.bits), 0);
        SOUNDCONFIG c;
        SOUND_getconfig(&c);
        EXPECT_EQ(c.set.channels, k.channels) << k.bits;
        EXPECT_EQ(c.set.rate, k.rate) << k.bits;
        EXPECT_EQ(c.set.usehw3d, k.hw3d) << k.bits;
        EXPECT_EQ(SOUND_currentconfig()->busytest, SYS_islockedbydriver);
        EXPECT_NE(SOUND_currentconfig()->callback2, nullptr);
        EXPECT_GE(SOUND_shutdown(), 0);
    }
}

TEST(SoundArea, PeakUseInPercent) {
    ASSERT_EQ(SOUND_areainit(area, 204800), 0);
    // six header words and one directory pair come with the block
    void* a = SOUND_areaalloc(51200 - 24 - 8);
    ASSERT_NE(a, nullptr);
    // 51,168 bytes of data plus 24 of header and 8 of directory make 51,200, a quarter of 204,800.
    EXPECT_EQ(SOUND_areapeak(), 25);
    SOUND_areafree(a);
    // The peak is a high-water mark: freeing does not lower it.
    EXPECT_EQ(SOUND_areapeak(), 25);
}

TEST(SoundArea, FirstFitRoundingAndRefusals) {
    ASSERT_EQ(SOUND_areainit(area, 4096), 0);
    uint8_t* a = static_cast<uint8_t*>(SOUND_areaalloc(10));
    uint8_t* b = static_cast<uint8_t*>(SOUND_areaalloc(100));
    uint8_t* c = static_cast<uint8_t*>(SOUND_areaalloc(8));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a, area + 24);
    // 10 bytes are rounded up to 12, the next multiple of 4.
    EXPECT_EQ(b, a + 12);
    EXPECT_EQ(c, b + 100);
    EXPECT_EQ(SOUND_areafree(b), 0);
    EXPECT_EQ(SOUND_areaalloc(60), b);  // first gap that holds it
    // The remaining 40 of the 100 freed bytes fit exactly.
    EXPECT_EQ(SOUND_areaalloc(40), b + 60);
    EXPECT_EQ(SOUND_areaalloc(4), c + 8);  // the rest of the gap is 0 bytes
    // Only the start address of a block frees it; an address inside one is refused, as is one
    // beyond the area.
    EXPECT_EQ(SOUND_areafree(b + 1), SOUND_EBADHANDLE);
    EXPECT_EQ(SOUND_areafree(area + 9000), SOUND_EBADHANDLE);
    EXPECT_EQ(SOUND_areaalloc(5000), nullptr);
    // Fill to the brim: every block also costs 8 bytes of directory.
    int blocks = 0;
    while (SOUND_areaalloc(64)) ++blocks;
    // Roughly 3,900 bytes are left and a block takes 72 with its directory entry, so about 54 fit;
    // 40 leaves slack.
    EXPECT_GT(blocks, 40);
    while (SOUND_areaalloc(4)) ++blocks;
    EXPECT_EQ(SOUND_areaalloc(1), nullptr);
    EXPECT_GE(SOUND_areapeak(), 99);
    void* aligned = nullptr;
    ASSERT_EQ(SOUND_areainit(area, 4096), 0);
    // Pushes the next free byte to offset 28, which is no multiple of 16, so the aligned request
    // has to move up.
    SOUND_areaalloc(4);
    aligned = SOUND_areaallocaligned(100);
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 16, 0u);
    // Blocks from the aligned allocator go back through its own free function.
    EXPECT_EQ(SOUND_areafreealigned(aligned), 0);
}

}  // namespace
