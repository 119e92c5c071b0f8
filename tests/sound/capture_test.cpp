/*
 * Drives the recording side of the sound library against a fake device instead of real hardware.
 * Frames go in through DSOUND_fakerecord and come back in whole blocks through SOUND_readcapture,
 * which fails while less than a block is waiting. The fixture installs the fake before a test
 * opens capture, and closes capture before the fake is taken away.
 */
#include "platform/dsound/fake.h"
#include "sound/output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class SoundCapture : public ::testing::Test {
  protected:
    void SetUp() override { DSOUND_usefake(setup); }
    void TearDown() override {
        SOUND_closecapture();
        DSOUND_usedevice(nullptr);
    }
    // Records frames next..next+n-1, each frame holding its own number.
    void record(int n) {
        std::vector<int16_t> v(static_cast<size_t>(n));
        // The numbering runs on across calls, so a lost or repeated frame shows up as a shifted
        // value in block().
        for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<int16_t>(next++);
        DSOUND_fakerecord(v.data(), static_cast<uint32_t>(2 * n));
    }
    static bool block(const std::vector<int16_t>& b, int first) {
        for (size_t i = 0; i < b.size(); ++i)
            if (b[i] != static_cast<int16_t>(first + static_cast<int>(i))) return false;
        return true;
    }
    DSOUND_FakeSetup setup{DSOUND_OK, DSOUND_OK, {0, 0}, DSOUND_OK};
    int next = 0;
};

TEST_F(SoundCapture, BlocksComeOutWholeAndInOrderAcrossTheBufferEnd) {
    // 300 ms at 1,000 Hz is 3 blocks of 100 frames; the buffer holds one more.
    ASSERT_EQ(SOUND_opencapture(100, 16, 1000), 0);
    EXPECT_TRUE(DSOUND_fakerecording());
    EXPECT_EQ(SOUND_opencapture(100, 16, 1000), SOUND_EALLOCATED);
    std::vector<int16_t> b(100);
    EXPECT_EQ(SOUND_readcapture(b.data()), SOUND_EFAILED);
    record(150);
    ASSERT_EQ(SOUND_readcapture(b.data()), 0);
    EXPECT_TRUE(block(b, 0));
    EXPECT_EQ(SOUND_readcapture(b.data()), SOUND_EFAILED);  // half a block waits
    // 50 frames are left over from the 150, so k = 3 records frames 350 to 449 and crosses the end
    // of the 400-frame buffer.
    for (int k = 1; k < 9; ++k) {
        record(100);
        ASSERT_EQ(SOUND_readcapture(b.data()), 0) << k;
        EXPECT_TRUE(block(b, 100 * k)) << k;
    }
    SOUND_closecapture();
    EXPECT_FALSE(DSOUND_fakerecording());
    EXPECT_EQ(SOUND_readcapture(b.data()), SOUND_EFAILED);
}

TEST_F(SoundCapture, TheDeviceRefusing) {
    setup.recordresult = DSOUND_FAILED;
    // The changed result is handed to the fake by installing it again.
    DSOUND_usefake(setup);
    EXPECT_EQ(SOUND_opencapture(100, 16, 22050), SOUND_EFAILED);
    EXPECT_EQ(SOUND_opencapture(100, 12, 22050), SOUND_EFAILED);
    setup.recordresult = DSOUND_OK;
    DSOUND_usefake(setup);
    EXPECT_EQ(SOUND_opencapture(441, 8, 22050), 0);  // 8-bit blocks read the same way
    std::vector<uint8_t> b(441);
    const std::vector<uint8_t> loud(441, 200);
    // One byte per frame here, so the byte count equals the frame count.
    DSOUND_fakerecord(loud.data(), 441);
    ASSERT_EQ(SOUND_readcapture(b.data()), 0);
    EXPECT_EQ(b, loud);
}

}  // namespace
