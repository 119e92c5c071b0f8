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
    DSOUND_Buffer* make(uint16_t channels, uint32_t frames, uint32_t flags = 0) {
        const DSOUND_Desc d{flags, frames * 2u * channels, 22050, channels, 16};
        DSOUND_Buffer* b = nullptr;
        EXPECT_EQ(DSOUND_createbuffer(object, &d, &b), DSOUND_OK);
        return b;
    }
    static void fill(DSOUND_Buffer* b, uint32_t offset, uint32_t bytes, const int16_t* values) {
        DSOUND_Span s[2];
        ASSERT_EQ(DSOUND_lock(b, offset, bytes, s), DSOUND_OK);
        std::memcpy(s[0].data, values, s[0].bytes);
        if (s[1].data) std::memcpy(s[1].data, reinterpret_cast<const uint8_t*>(values) + s[0].bytes, s[1].bytes);
        DSOUND_unlock(b);
    }

    DSOUND_Object* object = nullptr;
    DSOUND_Buffer* primary = nullptr;
};

TEST_F(SoundBuffers, OneDeviceOwnerAndNoHardwareBuffers) {
    DSOUND_Object* second = nullptr;
    EXPECT_EQ(DSOUND_create(&second), DSOUND_ALLOCATED);
    DSOUND_Buffer* b = nullptr;
    for (uint32_t flags : {uint32_t{DSOUND_HARDWARE}, uint32_t{DSOUND_CTRL3D}, uint32_t{DSOUND_HARDWARE | DSOUND_STATIC}}) {
        const DSOUND_Desc d{flags, 256, 22050, 1, 16};
        EXPECT_EQ(DSOUND_createbuffer(object, &d, &b), DSOUND_UNSUPPORTED) << flags;
        EXPECT_EQ(b, nullptr);
    }
    const DSOUND_Desc odd{0, 6, 22050, 2, 16};   // not whole frames
    EXPECT_EQ(DSOUND_createbuffer(object, &odd, &b), DSOUND_FAILED);
}

TEST_F(SoundBuffers, LocksSplitAtTheEndAndPlayedFramesLoop) {
    DSOUND_Buffer* b = make(1, 8);
    const int16_t values[6] = {1, 2, 3, 4, 5, 6};
    DSOUND_Span s[2];
    ASSERT_EQ(DSOUND_lock(b, 12, 12, s), DSOUND_OK);
    EXPECT_EQ(s[0].bytes, 4u);
    EXPECT_EQ(s[1].bytes, 8u);
    DSOUND_unlock(b);
    EXPECT_EQ(DSOUND_lock(b, 16, 2, s), DSOUND_FAILED);   // past the end
    fill(b, 12, 12, values);                            // frames 6, 7, then 0..3
    ASSERT_EQ(DSOUND_play(b, 1), DSOUND_OK);
    DSOUND_fakeplay(6);
    // A mono buffer sounds on both channels; the cursor wraps.
    const int16_t* heard = DSOUND_fakeplay(4);
    const int16_t expect[8] = {1, 1, 2, 2, 3, 3, 4, 4};
    EXPECT_EQ(std::memcmp(heard, expect, sizeof expect), 0);
    uint32_t play = 99, write = 99;
    ASSERT_EQ(DSOUND_position(b, &play, &write), DSOUND_OK);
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
    const int16_t expect[6] = {32767, -32768, 11, 21, 1, 1};   // saturated sums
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
    EXPECT_EQ(status, DSOUND_BUFFERLOST);
    DSOUND_Span s[2];
    EXPECT_EQ(DSOUND_lock(b, 0, 4, s), DSOUND_LOST);
    EXPECT_EQ(DSOUND_play(b, 1), DSOUND_LOST);
    EXPECT_EQ(DSOUND_restore(b), DSOUND_OK);
    EXPECT_EQ(DSOUND_fakerevives(), 1u);
    DSOUND_status(b, &status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(DSOUND_play(b, 1), DSOUND_OK);
    EXPECT_EQ(DSOUND_lock(b, 0, 4, s), DSOUND_OK);
    DSOUND_unlock(b);
}

}  // namespace
