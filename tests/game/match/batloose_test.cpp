// The loose bat: the wait for the hand's motion, the tumble's spin, the clatter and the lie.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/match/bat.h"
#include "game/match/batloose.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"

namespace {

constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct LooseBat : ::testing::Test {
    void SetUp() override {
        std::memset(&MATCH_state, 0, sizeof MATCH_state);
        const uint32_t seed[6] = {7, 6, 5, 4, 3, 2};
        MATCH_RandomSetState(seed);
        BAT_Reset();
    }
    void TearDown() override { BAT_Reset(); }

    // A bat lying flat and still on the grass, loose.
    static void lyingFlat() {
        BatState& b = MATCH_state.bat;
        b.state = 2;
        std::memcpy(b.orientation, kIdentity, sizeof kIdentity);
        std::memcpy(b.stepRotation, kIdentity, sizeof kIdentity);
    }
};

TEST_F(LooseBat, ReleasedWithoutHandMotionTumblesAfterFourFramesAndFalls) {
    BatState& b = MATCH_state.bat;
    b.state = 1;  // the owner's figure no longer holds the bat: his hand has not moved
    b.pos[0] = 10, b.pos[1] = 40, b.pos[2] = 20;
    for (int frame = 1; frame < 4; ++frame) {
        BAT_Update();
        EXPECT_EQ(b.state, 1) << frame;
    }
    BAT_Update();
    ASSERT_EQ(b.state, 2);
    EXPECT_TRUE(BAT_IsLoose());
    int32_t spin[3];
    BAT_GetSpin(spin);
    EXPECT_EQ(spin[0] | spin[1] | spin[2], 0);
    EXPECT_EQ(b.vel[0], 0);
    EXPECT_EQ(b.vel[2], 0);
    const int32_t x = b.pos[0], y = b.pos[1];
    for (int i = 0; i < 10; ++i) BAT_Update();
    EXPECT_EQ(b.pos[0], x);
    EXPECT_LT(b.pos[1], y);  // gravity pulls it down
}

TEST_F(LooseBat, EachEndBelowTheGroundIsAContact) {
    struct Case {
        float axisY;  // the bat's axis tilt; 0 lies flat
        int32_t height;
        int touched;
    };
    const Case cases[] = {
        {0.0f, -3 * 65536, 2}, {0.5f, 4 * 65536, 1}, {-0.5f, 4 * 65536, 1}, {0.0f, 2 * 65536, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tilt " << c.axisY << " height " << c.height);
        lyingFlat();
        float* o = MATCH_state.bat.orientation;
        o[0] = 1.0f - c.axisY * c.axisY;
        o[3] = c.axisY;
        int32_t p[3] = {0, c.height, 0}, v[3] = {0, -5 * 65536, 0}, w[3] = {0, 0, 0};
        EXPECT_EQ(BAT_GroundContact(p, v, w), c.touched);
        if (c.touched) {
            EXPECT_GT(v[1], 0);  // the impulse throws it back up
            EXPECT_GE(p[1], 0);  // out of the ground
        } else {
            EXPECT_EQ(v[1], -5 * 65536);
        }
    }
}

TEST_F(LooseBat, SpinAfterReleaseNeverExceeds200OnAnyAxis) {
    const int16_t swings[][2][3] = {{{0, 0, 0}, {4000, 0, 0}},
                                    {{0, 0, 0}, {0, 3000, 2500}},
                                    {{100, -2000, 0}, {-3000, 2000, 1000}},
                                    {{0, 0, 0}, {40, 0, 0}}};
    const int32_t p0[3] = {0, 40, 0}, p1[3] = {30, 50, -20};
    for (const auto& s : swings) {
        for (int32_t n : {1, 3}) {
            BAT_StartTumble(s[0], s[1], p0, p1, n);
            int32_t spin[3];
            BAT_GetSpin(spin);
            for (int32_t w : spin) EXPECT_LE(std::abs(w), 200) << s[1][0] << " " << n;
            EXPECT_NE(spin[0] | spin[1] | spin[2], 0);  // the hand turned: the bat spins
        }
    }
}

TEST_F(LooseBat, VanishesExactly180TicksAfterComingToRest) {
    lyingFlat();
    BatState& b = MATCH_state.bat;
    BAT_Update();  // still on the ground: it comes to rest on this tick
    ASSERT_EQ(b.state, 2);
    for (int t = 1; t < 180; ++t) {
        BAT_Update();
        ASSERT_EQ(b.state, 2) << t;
    }
    BAT_Update();
    EXPECT_EQ(b.state, 0);
    EXPECT_FALSE(BAT_IsLoose());
}

TEST_F(LooseBat, AFallingBatComesToRestAndVanishes) {
    lyingFlat();
    BatState& b = MATCH_state.bat;
    b.pos[1] = 30 * 65536;
    b.vel[0] = 2 * 65536;
    int ticks = 0;
    for (; ticks < 2000 && b.state == 2; ++ticks) BAT_Update();
    EXPECT_EQ(b.state, 0);
    EXPECT_GT(ticks, 180);
}

}  // namespace
