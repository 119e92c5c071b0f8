/*
 * Drives a pitch from release to the plate and checks its aim, spin, steering, hit batter and zone
 * code, then the ball's bounce and integration. The fixture brings a match to a pitch, takes the
 * pitcher's record and fixes speed, wind and tick length; a test then rates one pitch type,
 * launches it and steps it tick by tick. Results are read back from the global MATCH_state, which
 * the code under test also works on, so values left by an earlier pitch or case must be reset
 * first. The last two tests skip the fixture and hand their own vectors to the ball functions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "game/league/difficulty.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/ballground.h"
#include "game/match/bat.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/random.h"
#include "tests/game/match/flow_fixture.h"
#include "tolm/cmn/maths.h"

namespace {

// Release lies on the diagonal x = -z, 80 up and about 905 units over the ground from the origin
// (the root of 640² + 640²).
constexpr int32_t kRelease[3] = {-640, 80, 640};

// The record pointer is only valid after SetUp has run the match forward, and tests change that
// record in place through rate() and stamina.
struct PitchFlight : flowtest::MatchFlow {
    PitcherRecord* record = nullptr;

    void SetUp() override {
        MatchFlow::SetUp();
        ASSERT_TRUE(runTo(6));
        record = PITCH_CurrentRecord();
        record->stamina = 255;
        PLAYER_SetPitcherField(record, 58, 99);
        PLAYER_SetPitcherField(record, 55, 7);
        MatchState& m = MATCH_state;
        m.pitchSpeed = 90;
        // For speed 90 this gives (450 - 80) x 5 = 1850, and 1850 >> 6 = 28.
        m.pitchVelocity = ((5 * 90 - 80) * 5) >> 6;
        m.windSpeed = 0;
        m.frameTicks = 1;
        setWord(DIFF_PITCHING, 0);
    }

    static void setWord(DIFF_FieldBits field, int32_t value) {
        SETTINGS_block.difficultyWord = DIFF_SetField(SETTINGS_block.difficultyWord, field, value);
    }

    // Every pitch type rated r (the record holds four kinds; the others read through 99 or 0).
    void rate(int32_t type, int32_t rating) {
        // Indexed by pitch type, so only types 0 to 7 may be passed.
        const int32_t fields[8] = {59, 61, 63, 66, 62, 60, 65, 64};
        const int32_t kind = PLAYER_FieldToPitchKind(fields[type]);
        // The mask holds this kind's bit alone, so the rating in the first slot is the one that
        // goes with it.
        record->mask = static_cast<uint8_t>(1u << kind);
        record->valueA[0] = static_cast<uint8_t>(rating);
    }

    // Length of the 16.16 spin vector in whole units, rounded to nearest. The squares are taken in
    // double because they would overflow 32 bits.
    static int32_t spinStrength() {
        const int32_t* s = MATCH_state.ball.spin;
        return static_cast<int32_t>(std::sqrt(static_cast<double>(s[0]) * s[0] +
                                              static_cast<double>(s[1]) * s[1] +
                                              static_cast<double>(s[2]) * s[2]) /
                                        65536.0 +
                                    0.5);
    }

    static void launch(int32_t type, const int32_t at[3]) {
        MATCH_state.pitchType = static_cast<uint8_t>(type);
        // The set-up is done while the ball is not live, so this has to come before the step
        // below; a ball still live from the last pitch would be treated as in flight.
        MATCH_state.ball.live = 0;
        BALL_StepPitchControl();  // the steering set-up of this pitch
        // BALL_LaunchPitch writes the corrected aim back into its target, so it gets a copy and
        // the caller's point stays usable for the next pitch.
        int32_t target[3] = {at[0], at[1], at[2]};
        BALL_LaunchPitch(kRelease, target);
    }
};

TEST_F(PitchFlight, AimIsCorrectedByTheTrialFlight) {
    MatchState& m = MATCH_state;
    rate(PITCH_CURV, 80);
    m.pitchType = PITCH_CURV;
    const int32_t target[3] = {0, 50, 0};

    // The trial flight the launch makes: straight at the target, 1,600 units up, as a pitch
    // (no thrower: a thrown ball does not spin).
    BALL_PlaceAt(kRelease, 0);
    m.lastThrower = 0;
    BALL_SetPitchSpin(PITCH_CURV);
    const int32_t s = m.pitchVelocity * BALL_PitchSpeedFactor();
    // Unsigned differences still square correctly: -640 wraps, but its square modulo 2^32 is
    // 409600.
    const uint32_t dx = static_cast<uint32_t>(kRelease[0] - target[0]),
                   dz = static_cast<uint32_t>(kRelease[2] - target[2]);
    const int32_t d = static_cast<int32_t>(FIXED_sqrt(dx * dx + dz * dz));
    const int32_t e = FIXED_atan2_16(target[1] - kRelease[1], d);
    const int32_t h = FIXED_atan2_16(kRelease[0] - target[0], target[2] - kRelease[2]);
    // 16.16 product through 64 bits, with 0x8000 added to round to nearest before the shift.
    auto mul = [](int32_t a, int32_t b) {
        return static_cast<int32_t>((static_cast<int64_t>(a) * b + 0x8000) >> 16);
    };
    m.ball.vel[0] = -mul(mul(s, FIXED_sin16(h)), FIXED_cos16(e));
    m.ball.vel[1] = mul(s, FIXED_sin16(e));
    m.ball.vel[2] = mul(mul(s, FIXED_cos16(h)), FIXED_cos16(e));
    for (int i = 0; i < 3; ++i) m.ball.pos16[i] = (kRelease[i] + (i == 1 ? 1600 : 0)) * 65536;
    int32_t arrival[3];
    BALL_SimulateToPlate(target, arrival);
    // The aim is moved by the miss in the opposite direction: target + (target - arrival). An
    // arrival 5 units past a target of 0 gives an aim of -5. The 1,600 units of lift are taken off
    // the height first.
    const int32_t expected[3] = {2 * target[0] - (arrival[0] >> 16),
                                 2 * target[1] - ((arrival[1] >> 16) - 1600),
                                 2 * target[2] - (arrival[2] >> 16)};

    int32_t aim[3] = {target[0], target[1], target[2]};
    BALL_LaunchPitch(kRelease, aim);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(aim[i], expected[i]) << i;
    EXPECT_NE(aim[0], target[0]);  // the curve moves it: the correction is not empty

    EXPECT_EQ(m.ball.kind, 2);
    EXPECT_EQ(m.ball.live, 1);
    EXPECT_EQ(m.ball.moving, 1);
    EXPECT_EQ(m.holder, 0u);
    EXPECT_EQ(m.pitchInFlight, 1);
    EXPECT_EQ(m.boxTiming, 131072);
    EXPECT_GT(m.ball.arrivalTicks, 10);
    EXPECT_EQ(m.ball.arrivalTicks, m.ball.flightTicks);

    // Flown for real, the corrected pitch arrives near the point first aimed at.
    for (int t = 0; t < 200 && m.ball.pos[2] - m.ball.pos[0] > 0; ++t) BALL_StepPitch();
    // The pitch travels along x = -z, so x + z measures how far it is off that line; 46340 / 65536
    // is 1 / sqrt 2, which turns the sum into units. The loop above stops once z - x reaches zero,
    // at the plate.
    const int32_t u = (m.ball.pos[0] + m.ball.pos[2]) * 46340 / 65536;
    EXPECT_LT(std::abs(u), 12);
    EXPECT_LT(std::abs(m.ball.plateCross[1] - target[1]), 12);
}

TEST_F(PitchFlight, KnuckleballFluttersInHalfTurnsEverySixToSeventeenTicks) {
    MatchState& m = MATCH_state;
    rate(PITCH_KNCL, 99);
    const int32_t target[3] = {0, 50, 0};
    launch(PITCH_KNCL, target);
    EXPECT_EQ(m.ball.spin[0] | m.ball.spin[1] | m.ball.spin[2], 0);
    EXPECT_EQ(m.ball.flutter.quality, 65536);
    int32_t last = m.ball.flutter.angle, since = 0, turns = 0;
    for (int t = 0; t < 40 && m.ball.live; ++t) {
        BALL_StepPitch();
        ++since;
        const int32_t angle = m.ball.flutter.angle;
        if (angle == last) continue;
        // The mask keeps the difference right across the wrap: from 60000 to 27232 is -32768,
        // which reads as 32768, a half turn. The slack of 3640 is about 20 degrees.
        const int32_t turn = (angle - last) & 0xFFFF;
        EXPECT_GE(turn, 32768 - 3640);
        EXPECT_LE(turn, 32768 + 3640);
        // The first turn is only counted, since its wait is measured from the launch and not from
        // a previous turn.
        if (turns > 0) {
            EXPECT_GE(since, 6);
            EXPECT_LE(since, 17);
        }
        ++turns;
        since = 0;
        last = angle;
    }
    EXPECT_GE(turns, 2);
}

TEST_F(PitchFlight, SpinStrengthByRatingFreshnessAndType) {
    // A fastball runs from 600 up to 1000 and a changeup from 600 down to 200, so a better
    // changeup spins less. Rating 50 becomes 50 x 255 / 99 = 128, giving 600 + 200 = 800; a
    // changeup rated 40 becomes 103, giving 600 - 161 = 439.
    struct Case {
        int32_t type, rating, stamina, strength;
    };
    // min + (max - min) x (r - round(127 (1 - f))) / 255 with r the 0..255 rating.
    for (const Case& c : {Case{PITCH_FAST, 99, 255, 1000}, Case{PITCH_FAST, 50, 255, 600 + 400 * 128 / 255},
                          Case{PITCH_CHNG, 99, 255, 200}, Case{PITCH_CHNG, 40, 255, 600 - 400 * 103 / 255},
                          Case{PITCH_FAST, 99, 0, 600 + 400 * (255 - 116) / 255},
                          Case{PITCH_PITCHOUT, 99, 255, 0}, Case{PITCH_SLDR, 0, 0, 0}}) {
        SCOPED_TRACE(c.type * 1000 + c.rating);
        // A pitchout borrows the fastball's rating rather than indexing the table in rate() with
        // its own type.
        rate(c.type == PITCH_PITCHOUT ? PITCH_FAST : c.type, c.rating);
        record->stamina = static_cast<uint8_t>(c.stamina);
        BALL_SetPitchSpin(c.type);
        EXPECT_NEAR(spinStrength(), c.strength, 2);
    }
}

TEST_F(PitchFlight, ComputerSteersOnlyInItsWindowAndNeverAtLevelZero) {
    MatchState& m = MATCH_state;
    rate(PITCH_FAST, 80);
    setWord(DIFF_PITCHING, 1);
    const int32_t target[3] = {0, 50, 0};
    for (int32_t level : {0, 1}) {
        SCOPED_TRACE(level);
        setWord(DIFF_CPU_PLAY, level);
        int steered = 0;
        // Steering need not happen on every pitch, so level 1 must show it at least once in
        // twelve, while level 0 must show none.
        for (int pitch = 0; pitch < 12; ++pitch) {
            launch(PITCH_FAST, target);
            bool moved = false;
            while (m.ball.live && m.ball.arrivalTicks > 0) {
                // The snapshot brackets the control step alone; the flight step also changes
                // velocity and would otherwise be counted as steering.
                const std::vector<int32_t> before(m.ball.vel, m.ball.vel + 3);
                const int32_t arrival = m.ball.arrivalTicks;
                BALL_StepPitchControl();
                if (std::vector<int32_t>(m.ball.vel, m.ball.vel + 3) != before) {
                    // Level 1 halves the window: at most 12 ticks before the plate.
                    EXPECT_LT(arrival, 13);
                    moved = true;
                }
                BALL_StepPitch();
            }
            steered += moved;
        }
        if (level == 0) {
            EXPECT_EQ(steered, 0);
        } else {
            EXPECT_GT(steered, 0);
        }
    }
}

TEST_F(PitchFlight, BatterWithinTwelveUnitsIsHitUnlessInTheZoneOrSwinging) {
    MatchState& m = MATCH_state;
    PlayerActor* batter = MATCH_Actor(m, m.batter);
    ASSERT_NE(batter, nullptr);
    // With the 12-unit pull, a batter at 112, 112 stands exactly on this ball, one at x = 118 is 6
    // units off and one at x = 160 is 48 off.
    const int32_t ball[3] = {100, 40, 100};
    struct Case {
        int32_t x, z;
        uint8_t inZone, swing;
        uint32_t action;
        uint8_t hit;
        int32_t frame = 0;  // of a swing started with the first swing timer; -1 no timer
    };
    const SwingTimer* timer = BAT_GetSwingTimer(0);
    ASSERT_NE(timer, nullptr);
    const int32_t contact = timer->frames[0];
    // With a contact frame of 0, contact - 1 would be -1, which the cases below use to mean no
    // timer.
    ASSERT_GT(contact, 0);
    // The batter's point is pulled 12 units toward the plate in x and z; a swing (16) or a
    // squared bunt (4) still before its first swing frame leaves him standing in the way.
    for (const Case& c : {Case{112, 112, 0, 0, 0, 1}, Case{118, 112, 0, 0, 0, 1}, Case{112, 112, 1, 0, 0, 0},
                          Case{112, 112, 0, 1, 0, 0}, Case{112, 112, 0, 0, 16, 0, -1},
                          Case{160, 112, 0, 0, 0, 0}, Case{112, 112, 0, 0, 16, 1, contact - 1},
                          Case{112, 112, 0, 0, 4, 1, contact - 1}, Case{112, 112, 0, 0, 16, 0, contact}}) {
        SCOPED_TRACE(c.x * 1000 + c.inZone * 100 + c.swing * 10 + c.action + c.frame * 100000);
        BALL_PlaceAt(ball, 1);
        batter->pos[0] = c.x;
        batter->pos[2] = c.z;
        batter->action = c.action;
        // The actor stores the timer number plus one, with 0 for none, so 1 selects timer 0
        // fetched above.
        batter->swingTimer = c.frame < 0 ? 0 : 1;
        batter->figure.frame = c.frame < 0 ? 0 : c.frame;
        m.hitByPitch = 0;
        m.inZone = c.inZone;
        m.swingActive = c.swing;
        BALL_StepPitchControl();
        EXPECT_EQ(m.hitByPitch, c.hit);
    }
}

TEST_F(PitchFlight, LocationIsTenThroughTheZoneBoxHoweverLate) {
    MatchState& m = MATCH_state;
    rate(PITCH_FAST, 99);
    const int32_t centre[3] = {0, 50, 0};
    launch(PITCH_FAST, centre);
    // Cleared after the launch, so that only the flight steps can set them.
    m.inZone = 0;
    m.pitchLocation = 0;
    bool entered = false;
    for (int t = 0; t < 80 && m.ball.live; ++t) {
        BALL_StepPitch();
        // Latched: once the ball has been in the zone the code must stay 10, even on ticks after
        // it has left.
        if (m.inZone) entered = true;
        if (entered) {
            EXPECT_EQ(m.pitchLocation, 10);
        }
    }
    EXPECT_TRUE(entered);

    // Far off the plate the pitch never takes the zone's code.
    const int32_t wide[3] = {-120, 50, -120};
    launch(PITCH_FAST, wide);
    m.inZone = 0;
    m.pitchLocation = 0;
    for (int t = 0; t < 80 && m.ball.live; ++t) {
        BALL_StepPitch();
        EXPECT_EQ(m.inZone, 0);
        EXPECT_NE(m.pitchLocation, 10);
    }
}

TEST(BallCore, BounceKeepsTheTangentAndLosesTheNormalSpeed) {
    MatchState& m = MATCH_state;
    m.lastThrower = 0;
    m.ball.kind = 1;
    const int32_t up[3] = {0, 65536, 0};
    // In 16.16 these are 0.5, 0.9, 0.99 and 0.5.
    const int32_t k[4] = {32768, 58982, 64880, 32768};
    int32_t v[3] = {65536, -4 * 65536, 0};
    int32_t spin[3] = {0, 0, 0};
    EXPECT_EQ(BALL_Bounce(v, up, spin, k), 0);
    // Normal out at e (k0 + k1 - 1) = 4 x 0.4, tangent kept by k1 = 0.9.
    EXPECT_NEAR(v[1], 4 * 26214, 8);
    EXPECT_NEAR(v[0], 58982, 8);

    // Falling at only 6000 / 65536, about 0.09 units a tick, the ball rolls instead of bouncing,
    // and its tangent speed is scaled by the third factor, 0.99.
    int32_t slow[3] = {65536, -6000, 0};
    EXPECT_EQ(BALL_Bounce(slow, up, spin, k), 32);  // rolling: the normal part removed
    EXPECT_EQ(slow[1], 0);
    EXPECT_NEAR(slow[0], 64880, 2);
}

TEST(BallCore, PlacedBallRestsAndIntegrationStopsOnTheGround) {
    MatchState& m = MATCH_state;
    const int32_t at[3] = {300, 60, -200};
    // Stale non-zero values, so the checks below prove that placing the ball clears them.
    m.ball.moving = 1;
    m.ball.arrivalTicks = 7;
    BALL_PlaceAt(at, 1);
    EXPECT_EQ(m.ball.pos16[1], 60 << 16);
    EXPECT_EQ(m.ball.live, 1);
    EXPECT_EQ(m.ball.moving, 0);
    EXPECT_EQ(m.ball.arrivalTicks, 0);
    EXPECT_EQ(m.ball.plateCross[1], 48);

    // From 2 units up at 3 down a tick, the step would end 1 unit below ground; it must stop at
    // height 0, report the contact with bit 64 and turn the velocity upward.
    int32_t p[3] = {0, 2 << 16, 0}, v[3] = {0, -3 << 16, 0}, s[3] = {0, 0, 0};
    const int32_t flags = BALL_Integrate(p, v, s, 0, 0, nullptr);
    EXPECT_TRUE(flags & 64);
    EXPECT_EQ(p[1], 0);
    EXPECT_GT(v[1], 0);

    // Straight up at 20 units a tick comes back in about 2 x 20 / 0.1422 ticks.
    int32_t q[3] = {0, 0, 0}, w[3] = {0, 20 << 16, 0};
    int ticks = 0;
    // Velocity is stepped before position each tick, and the cap of 1000 ends the loop if the
    // ground is never reported.
    do {
        ++ticks;
        BALL_StepVelocity(w, s, nullptr, 0);
    } while (!(BALL_Integrate(q, w, s, 0, 0, nullptr) & 64) && ticks < 1000);
    EXPECT_NEAR(ticks, 281, 2);
}

}  // namespace
