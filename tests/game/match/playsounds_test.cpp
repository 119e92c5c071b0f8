// The sounds the match makes at its own points of the play: the ball's bounces and the
// catcher's glove.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/broadcast/gameaudio.h"
#include "game/broadcast/pbpquery.h"
#include "game/broadcast/pbptrigger.h"
#include "game/match/ball.h"
#include "game/match/matchstate.h"
#include "tests/game/match/flow_fixture.h"
#include "tests/game/match/halfinning.h"

namespace {

constexpr int32_t kBounceSample = 58;
constexpr int32_t kGloveSample = 53;

struct Sound {
    int64_t tick;
    int32_t sample, volume;
    bool operator==(const Sound&) const = default;
};
std::vector<Sound>* heard = nullptr;

void hear(int32_t sample, int32_t volume) {
    if (heard) heard->push_back({MATCH_state.tickCounter, sample, volume});
}

struct PlaySounds : flowtest::MatchFlow {
    std::vector<Sound> sounds;
    void SetUp() override {
        flowtest::MatchFlow::SetUp();
        sounds.clear();
        heard = &sounds;
        // What the crowd and the booth carried over from an earlier match in this process.
        GAMEAUDIO_ClearEvents();
        GAMEAUDIO_ResetReactions();
        PBP_triggers = PBP_TriggerState{};
        GAMEAUDIO_intro = GAMEAUDIO_Intro{};
        PBP_ResetForTest();
        GAMEAUDIO_SetPlayObserverForTest(hear);
    }
    void TearDown() override {
        GAMEAUDIO_SetPlayObserverForTest(nullptr);
        heard = nullptr;
        flowtest::MatchFlow::TearDown();
    }
    long count(int32_t sample) const {
        return std::count_if(sounds.begin(), sounds.end(),
                             [&](const Sound& s) { return s.sample == sample; });
    }
    // A batted ball dropped from `height` onto the infield grass, drifting toward second.
    static void drop(int32_t height, bool onTheFly) {
        BallState& b = MATCH_state.ball;
        std::memset(&b, 0, sizeof b);
        const int32_t p[3] = {-600, height, 600};
        for (int i = 0; i < 3; ++i) {
            b.pos[i] = p[i];
            b.pos16[i] = p[i] << 16;
        }
        b.vel[0] = -(2 << 16);
        b.vel[2] = 2 << 16;
        b.kind = 1;
        b.live = 1;
        b.moving = 1;
        b.onTheFly = onTheFly ? 1 : 0;
    }
};

TEST_F(PlaySounds, ABattedBallSoundsItsFirstBouncesOnly) {
    // Three bounces are counted; the landing of a ball that was on the fly counts for two of
    // them, so it sounds twice.
    for (const bool onTheFly : {false, true}) {
        sounds.clear();
        drop(400, onTheFly);
        for (int t = 0; t < 600; ++t) BALL_UpdateTick();
        EXPECT_EQ(MATCH_state.ball.bounces, 3) << onTheFly;
        EXPECT_EQ(count(kBounceSample), onTheFly ? 2 : 3) << onTheFly;
    }
}

TEST_F(PlaySounds, EveryPitchThatReachesTheGloveSoundsOnce) {
    // The half's batters take or swing through every pitch: each one ends in the catcher's glove.
    const halfinning::Result half = halfinning::playHalf(200000);
    ASSERT_TRUE(half.finished);
    ASSERT_GT(half.pitches, 0);
    EXPECT_EQ(count(kGloveSample), half.pitches);
}

}  // namespace
