// A saved replay of a real match: the image carries the live header and ring, and once
// restored the same frames play back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/broadcast/replay.h"
#include "game/league/snapshot.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "tests/game/match/flow_fixture.h"
#include "tolm/cmn/mem.h"

namespace {

struct ReplaySave : flowtest::MatchFlow {
    std::vector<ReplayFrame> captured;

    // Ticks of the match with the recorder running; every frame it takes is kept.
    void record(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            tick();
            const uint16_t before = REPLAY_Buffer()->frameCount;
            const int16_t since = REPLAY_Buffer()->sinceCapture;
            REPLAY_RecordTick(1);
            if (REPLAY_Buffer()->frameCount != before || REPLAY_Buffer()->sinceCapture < since)
                captured.push_back(REPLAY_Buffer()->current);
        }
    }

    void TearDown() override {
        REPLAY_Free();
        MatchFlow::TearDown();
    }
};

TEST_F(ReplaySave, TheSavedImageHoldsTheLiveReplayAndPlaysItAfterLoading) {
    REPLAY_Init();
    ASSERT_NE(REPLAY_Buffer(), nullptr);
    record(160);
    ASSERT_GT(captured.size(), 50u);
    const ReplayBuffer live = *REPLAY_Buffer();
    const std::vector<uint8_t> ring(REPLAY_Ring(), REPLAY_Ring() + REPLAY_RING_SIZE);

    int32_t length = 0;
    ReplayImage* image = SNAPSHOT_BuildReplay("rp", &length);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(length, REPLAY_IMAGE_RING + REPLAY_RING_SIZE);
    const uint8_t* savedRing = reinterpret_cast<const uint8_t*>(image) + REPLAY_IMAGE_RING;
    EXPECT_EQ(std::memcmp(savedRing, ring.data(), ring.size()), 0);
    ReplayBuffer saved;
    std::memcpy(&saved, image->header, sizeof saved);
    EXPECT_EQ(saved.frameCount, live.frameCount);
    EXPECT_EQ(saved.fill, live.fill);
    EXPECT_EQ(saved.writePos, live.writePos);
    EXPECT_EQ(saved.capacity, static_cast<uint32_t>(REPLAY_RING_SIZE));
    EXPECT_EQ(std::memcmp(&saved.current, &live.current, sizeof saved.current), 0);

    // Another play overwrites the live zone; loading brings the saved one back.
    REPLAY_Free();
    REPLAY_Init();
    record(20);
    ASSERT_EQ(SNAPSHOT_RestoreReplay(image, length), 1);
    EXPECT_EQ(REPLAY_IsLoaded(), 1);
    EXPECT_EQ(REPLAY_Ring(), savedRing);
    REPLAY_Enter();
    const int32_t count = REPLAY_GetFrameCount();
    ASSERT_GT(count, 50);
    // Entering shows the oldest frame; stepping forward walks to the newest, the one that was
    // live when the replay was saved.
    ASSERT_EQ(REPLAY_GetPosition(), 1);
    for (int32_t k = 1; k < count; ++k) ASSERT_TRUE(REPLAY_StepForward()) << k;
    EXPECT_FALSE(REPLAY_StepForward());
    EXPECT_EQ(std::memcmp(&REPLAY_Buffer()->current, &live.current, sizeof(ReplayFrame)), 0);
    REPLAY_Exit();
    REPLAY_Free();
    MEM_free(image);
}

}  // namespace
