/*
 * Runs the sound-buffer and capture interface on a fake device, which makes every sample and
 * cursor position predictable. Tests fill buffers through locks, start them, and pull mixed stereo
 * frames with DSOUND_fakeplay, which also moves the cursors and fires notifications;
 * DSOUND_fakerecord pushes bytes the other way, into a capture. The fake has to be in place before
 * anything is created and is taken away last. Offsets and positions are in bytes, while
 * DSOUND_fakeplay counts frames.
 */
#include "platform/dsound/dsound.h"

#include "platform/dsound/fake.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class SoundBuffers : public ::testing::Test {
  protected:
    void SetUp() override {
        DSOUND_usefake(DSOUND_FakeSetup{DSOUND_OK, DSOUND_OK, {0, 0}, DSOUND_OK});
        ASSERT_EQ(DSOUND_create(&object), DSOUND_OK);
        const DSOUND_Desc p{DSOUND_PRIMARY | DSOUND_CTRL3D, 0, 22050, 2, 16};
        ASSERT_EQ(DSOUND_createbuffer(object, &p, &primary), DSOUND_OK);
        ASSERT_EQ(DSOUND_setformat(primary, 22050, 2, 16), DSOUND_OK);
    }
    void TearDown() override {
        DSOUND_release(object);
        DSOUND_usedevice(nullptr);
    }
    // Makes a 16-bit buffer at the primary's rate, so one of its frames is one played frame. The
    // size is frames * 2 * channels: 8 mono frames take 16 bytes.
    DSOUND_Buffer* make(uint16_t channels, uint32_t frames, uint32_t flags = 0) {
        const DSOUND_Desc d{flags, frames * 2u * channels, 22050, channels, 16};
        DSOUND_Buffer* b = nullptr;
        EXPECT_EQ(DSOUND_createbuffer(object, &d, &b), DSOUND_OK);
        return b;
    }
    // Copies values across the buffer's end if need be: the first span runs up to the end, and the
    // second, null when nothing wraps, goes on from the start.
    static void fill(DSOUND_Buffer* b, uint32_t offset, uint32_t bytes, const int16_t* values) {
        DSOUND_Span s[2];
        ASSERT_EQ(DSOUND_lock(b, offset, bytes, s), DSOUND_OK);
        std::memcpy(s[0].data, values, s[0].bytes);
        if (s[1].data)
            std::memcpy(s[1].data, reinterpret_cast<const uint8_t*>(values) + s[0].bytes, s[1].bytes);
        DSOUND_unlock(b);
    }

    DSOUND_Object* object = nullptr;
    DSOUND_Buffer* primary = nullptr;
};

TEST_F(SoundBuffers, OneDeviceOwnerAndNoHardwareBuffers) {
    DSOUND_Object* second = nullptr;
    EXPECT_EQ(DSOUND_create(&second), DSOUND_ALLOCATED);
    DSOUND_Buffer* b = nullptr;
    // DSOUND_CTRL3D is refused here on an ordinary buffer, though SetUp uses it together with
    // DSOUND_PRIMARY.
    for (uint32_t flags :
         {uint32_t{DSOUND_HARDWARE}, uint32_t{DSOUND_CTRL3D}, uint32_t{DSOUND_HARDWARE | DSOUND_STATIC}}) {
        const DSOUND_Desc d{flags, 256, 22050, 1, 16};
        EXPECT_EQ(DSOUND_createbuffer(object, &d, &b), DSOUND_UNSUPPORTED) << flags;
        EXPECT_EQ(b, nullptr);
    }
    // A stereo 16-bit frame is 4 bytes, and 6 is one and a half.
    const DSOUND_Desc odd{0, 6, 22050, 2, 16};  // not whole frames
    EXPECT_EQ(DSOUND_createbuffer(object, &odd, &b), DSOUND_FAILED);
}

TEST_F(SoundBuffers, LocksSplitAtTheEndAndPlayedFramesLoop) {
    DSOUND_Buffer* b = make(1, 8);
    const int16_t values[6] = {1, 2, 3, 4, 5, 6};
    DSOUND_Span s[2];
    // The buffer holds 16 bytes: 4 remain from offset 12, and the other 8 start again at 0.
    ASSERT_EQ(DSOUND_lock(b, 12, 12, s), DSOUND_OK);
    EXPECT_EQ(s[0].bytes, 4u);
    EXPECT_EQ(s[1].bytes, 8u);
    DSOUND_unlock(b);
    EXPECT_EQ(DSOUND_lock(b, 16, 2, s), DSOUND_FAILED);  // past the end
    fill(b, 12, 12, values);                             // frames 6, 7, then 0..3
    ASSERT_EQ(DSOUND_play(b, 1), DSOUND_OK);
    // Plays frames 0 to 5 unheard, so that the next four are 6, 7, 0 and 1, holding the values 1
    // to 4.
    DSOUND_fakeplay(6);
    // A mono buffer sounds on both channels; the cursor wraps.
    const int16_t* heard = DSOUND_fakeplay(4);
    const int16_t expect[8] = {1, 1, 2, 2, 3, 3, 4, 4};
    EXPECT_EQ(std::memcmp(heard, expect, sizeof expect), 0);
    uint32_t play = 99, write = 99;
    ASSERT_EQ(DSOUND_position(b, &play, &write), DSOUND_OK);
    // Ten frames played in a buffer of eight leave the cursor at frame 2, byte 4.
    EXPECT_EQ(play, 4u);
    EXPECT_EQ(write, 4u);
}

TEST_F(SoundBuffers, AOneShotBufferStopsAtItsEndAndBuffersAddUp) {
    DSOUND_Buffer* once = make(2, 2);
    DSOUND_Buffer* loop = make(2, 4);
    const int16_t a[4] = {30000, -30000, 10, 20};
    const int16_t c[8] = {5000, -5000, 1, 1, 1, 1, 1, 1};
    fill(once, 0, 8, a);
    fill(loop, 0, 16, c);
    DSOUND_play(once, 0);
    DSOUND_play(loop, 1);
    const int16_t* heard = DSOUND_fakeplay(3);
    // 30000 + 5000 is clamped to 32767 and its negative to -32768. The one-shot buffer has only
    // two frames, so the third is the loop's alone.
    const int16_t expect[6] = {32767, -32768, 11, 21, 1, 1};  // saturated sums
    EXPECT_EQ(std::memcmp(heard, expect, sizeof expect), 0);
    uint32_t status = 0;
    DSOUND_status(once, &status);
    EXPECT_EQ(status & DSOUND_PLAYING, 0u);
}

TEST_F(SoundBuffers, ALostBufferWorksAgainOnlyAfterARestore) {
    DSOUND_Buffer* b = make(2, 16);
    DSOUND_play(b, 1);
    DSOUND_markslost();
    uint32_t status = 0;
    DSOUND_status(b, &status);
    // An exact comparison: the looping buffer no longer counts as playing once lost.
    EXPECT_EQ(status, DSOUND_BUFFERLOST);
    DSOUND_Span s[2];
    EXPECT_EQ(DSOUND_lock(b, 0, 4, s), DSOUND_LOST);
    EXPECT_EQ(DSOUND_play(b, 1), DSOUND_LOST);
    EXPECT_EQ(DSOUND_restore(b), DSOUND_OK);
    EXPECT_EQ(DSOUND_fakerevives(), 1u);
    DSOUND_status(b, &status);
    // The restore clears the lost state but does not resume the sound; it takes a new play call.
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(DSOUND_play(b, 1), DSOUND_OK);
    EXPECT_EQ(DSOUND_lock(b, 0, 4, s), DSOUND_OK);
    DSOUND_unlock(b);
}

}  // namespace

namespace {

// Counts the signals of one notification.
void count(void* context) { ++*static_cast<int*>(context); }

TEST_F(SoundBuffers, EightBitBuffersOfHalfTheRatePlayEachFrameTwice) {
    // 11025 is half the primary's rate, so source frame i / 2 is heard at output frame i.
    const DSOUND_Desc d{0, 8, 11025, 1, 8};
    DSOUND_Buffer* b = nullptr;
    ASSERT_EQ(DSOUND_createbuffer(object, &d, &b), DSOUND_OK);
    DSOUND_Span s[2];
    ASSERT_EQ(DSOUND_lock(b, 0, 8, s), DSOUND_OK);
    const uint8_t values[8] = {128, 129, 127, 255, 0, 130, 128, 128};
    std::memcpy(s[0].data, values, 8);
    DSOUND_unlock(b);
    ASSERT_EQ(DSOUND_play(b, 1), DSOUND_OK);
    const int16_t* out = DSOUND_fakeplay(20);
    // Eight-bit samples are unsigned around 128: 255 becomes 127 * 256 = 32512 and 0 becomes
    // -32768. Twenty output frames use ten source frames, so the loop wraps after the eighth.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(out[2 * i], int16_t((values[i / 2 % 8] - 128) * 256)) << i;
    const DSOUND_Desc twelve{0, 8, 11025, 1, 12};
    EXPECT_EQ(DSOUND_createbuffer(object, &twelve, &b), DSOUND_UNSUPPORTED);
}

TEST_F(SoundBuffers, NotificationsFireAsTheCursorPassesAndOnStop) {
    DSOUND_Buffer* b = make(1, 100);
    int first = 0, second = 0, stops = 0;
    const DSOUND_Notify notes[3] = {
        {99, count, &first}, {199, count, &second}, {DSOUND_STOPOFFSET, count, &stops}};
    ASSERT_EQ(DSOUND_setnotify(b, notes, 3), DSOUND_OK);
    ASSERT_EQ(DSOUND_play(b, 1), DSOUND_OK);
    // Frame 49 holds bytes 98 and 99, so 49 frames, 0 to 48, stop just short of the first offset.
    DSOUND_fakeplay(49);
    EXPECT_EQ(first, 0);
    DSOUND_fakeplay(1);  // the frame holding byte 99
    EXPECT_EQ(first, 1);
    DSOUND_fakeplay(100);  // wraps: byte 199, then past 99 again
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(stops, 0);
    ASSERT_EQ(DSOUND_stop(b), DSOUND_OK);
    EXPECT_EQ(stops, 1);
    ASSERT_EQ(DSOUND_stop(b), DSOUND_OK);  // already stopped: no second signal
    EXPECT_EQ(stops, 1);
    // A one-shot buffer signals its stop when it runs out.
    ASSERT_EQ(DSOUND_setposition(b, 101), DSOUND_OK);
    uint32_t play = 0;
    ASSERT_EQ(DSOUND_position(b, &play, nullptr), DSOUND_OK);
    // Byte 101 lies inside frame 50, and the position is rounded down to that frame's start.
    EXPECT_EQ(play, 100u);
    ASSERT_EQ(DSOUND_play(b, 0), DSOUND_OK);
    // Fifty frames remain from byte 100, so asking for sixty runs past the end.
    DSOUND_fakeplay(60);
    EXPECT_EQ(stops, 2);
    DSOUND_Notify many[DSOUND_MAXNOTIFY + 1] = {};
    EXPECT_EQ(DSOUND_setnotify(b, many, DSOUND_MAXNOTIFY + 1), DSOUND_FAILED);
}

TEST_F(SoundBuffers, AJoinSharesTheObjectUntilItsRelease) {
    DSOUND_Object* joined = nullptr;
    int shared = 0;
    ASSERT_EQ(DSOUND_join(&joined, &shared), DSOUND_OK);
    EXPECT_EQ(joined, object);
    EXPECT_EQ(shared, 1);
    // Gives back only the join's share; TearDown releases the first owner's.
    DSOUND_release(joined);  // the first owner's buffers stay
    EXPECT_TRUE(DSOUND_fakeopen());
    EXPECT_NE(make(1, 10), nullptr);
}

// Stands outside the fixture, so it installs and removes the fake itself.
TEST(SoundCaptureBuffers, RecordOnlyWhileStartedAndNotify) {
    DSOUND_usefake(DSOUND_FakeSetup{DSOUND_OK, DSOUND_OK, {0, 0}, DSOUND_OK});
    DSOUND_Capture* c = nullptr;
    ASSERT_EQ(DSOUND_createcapture(40, 22050, 16, &c), DSOUND_OK);
    int segment = 0, stops = 0;
    const DSOUND_Notify notes[2] = {{19, count, &segment}, {DSOUND_STOPOFFSET, count, &stops}};
    ASSERT_EQ(DSOUND_capturenotify(c, notes, 2), DSOUND_OK);
    const uint8_t bytes[30] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                               16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    DSOUND_fakerecord(bytes, 10);  // not started: dropped
    uint32_t read = 1, status = 1;
    ASSERT_EQ(DSOUND_captureposition(c, &read), DSOUND_OK);
    // The ten bytes offered before the start did not move the position.
    EXPECT_EQ(read, 0u);
    ASSERT_EQ(DSOUND_capturestatus(c, &status), DSOUND_OK);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(DSOUND_startcapture(c), DSOUND_OK);
    EXPECT_TRUE(DSOUND_fakerecording());
    // Bytes 0 to 18 stop one short of offset 19; the next eleven bytes include it.
    DSOUND_fakerecord(bytes, 19);
    EXPECT_EQ(segment, 0);
    DSOUND_fakerecord(bytes + 19, 11);
    EXPECT_EQ(segment, 1);
    ASSERT_EQ(DSOUND_captureposition(c, &read), DSOUND_OK);
    EXPECT_EQ(read, 30u);
    uint8_t back[30];
    ASSERT_EQ(DSOUND_captureread(c, 0, back, 30), DSOUND_OK);
    EXPECT_EQ(0, std::memcmp(back, bytes, 30));
    ASSERT_EQ(DSOUND_stopcapture(c), DSOUND_OK);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(DSOUND_fakerecording());
    DSOUND_Capture* other = nullptr;
    // A stopped capture still holds the device until it is closed.
    EXPECT_EQ(DSOUND_createcapture(40, 22050, 16, &other), DSOUND_ALLOCATED);
    DSOUND_closecapture(c);
    DSOUND_usedevice(nullptr);
}

}  // namespace
