/*
 * Checks how crowd, contact, whistle and commentary audio reacts to match state. Each fixture test
 * sets up the global match, settings and crowd blocks, calls a GAMEAUDIO entry point directly,
 * then reads the outcome from three places: the plays an observer recorded, the armed slots of the
 * event table, and the fields of the crowd or intro block. Callbacks that would normally run from
 * a slot are called by hand, so their return value can be checked. As all this state is global,
 * the fixtures must put it back after each test, and table-driven tests clear what the previous
 * row left behind.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/broadcast/gameaudio.h"
#include "game/broadcast/pbptrigger.h"
#include "game/broadcast/stadiumbanks.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/derby.h"
#include "game/match/matchstate.h"
#include "game/shell/apprand.h"

namespace {

// Grows with every observed play until cleared, so a test that looks at plays by position has to
// clear it before each row.
std::vector<std::pair<int32_t, int32_t>> plays;  // sample, volume asked for

void observe(int32_t sample, int32_t volume) { plays.emplace_back(sample, volume); }

// A slot counts only while its state is nonzero; the callback alone is not enough, since a
// released slot may still hold an old one.
int32_t countOf(GAMEAUDIO_Routine routine) {
    int32_t n = 0;
    for (const AudioEvent& e : GAMEAUDIO_events.slots) n += e.state != 0 && e.callback == routine;
    return n;
}

// Gives the first armed slot in table order, or null if the routine has none. The pointer goes
// into the live table, so read it before the table is cleared or refilled.
const AudioEvent* eventOf(GAMEAUDIO_Routine routine) {
    for (const AudioEvent& e : GAMEAUDIO_events.slots)
        if (e.state != 0 && e.callback == routine) return &e;
    return nullptr;
}

int32_t armedEvents() {
    int32_t n = 0;
    for (const AudioEvent& e : GAMEAUDIO_events.slots) n += e.state != 0;
    return n;
}

// The smallest forward speed (16.16) the ball needs to show `mph`.
int32_t velocityFor(int32_t mph) {
    // Binary search that writes each trial speed into the live ball, so the caller must set the
    // sideways components first. It relies on the displayed speed not falling as vel[2] rises. The
    // last trial stays in vel[2] and need not be the answer, so the caller has to store the
    // returned value. If no trial reaches mph, the result is the upper bound, 200 << 16.
    BallState& b = MATCH_state.ball;
    int32_t lo = 0, hi = 200 << 16;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        b.vel[2] = mid;
        if (BALL_GetSpeedMph() >= mph)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Gives each test a fresh match with silent voices and an empty event table, and restores the
// globals afterwards.
class Reactions : public ::testing::Test {
  protected:
    // These copies are taken when the fixture object is constructed, which gtest does anew for
    // each test and before SetUp, so they hold the state from before the overwrites below.
    MatchState saved = MATCH_state;
    GameSettings savedSettings = SETTINGS_block;
    GAMEAUDIO_Crowd savedCrowd = GAMEAUDIO_crowd;

    void SetUp() override {
        MatchState& m = MATCH_state;
        m = MatchState{};
        m.inning = 1;
        m.inningsToPlay = 9;
        SETTINGS_block.effectsVolume = 0x10000;
        SETTINGS_block.crowdVolume = 0x10000;
        GAMEAUDIO_ClearEvents();
        // With both marks at 0, a count of 1000 lies far outside the fifty-run window, so the
        // first reaction of a test is not held back.
        GAMEAUDIO_events.runs = 1000;
        GAMEAUDIO_crowd.throttleA = GAMEAUDIO_crowd.throttleB = 0;
        // -1 stands for no voice; 0 would not do, as the pause test shows that any other value can
        // be taken for a running whistle.
        GAMEAUDIO_crowd.loopVoice[0] = GAMEAUDIO_crowd.loopVoice[1] = -1;
        GAMEAUDIO_crowd.whistleVoice = -1;
        GAMEAUDIO_crowd.burst = 0;
        GAMEAUDIO_SetPlayObserverForTest(observe);
        plays.clear();
        // A fixed seed makes random choices repeat from run to run, whichever tests ran before.
        APP_Srand(7);
    }
    void TearDown() override {
        GAMEAUDIO_SetPlayObserverForTest(nullptr);
        GAMEAUDIO_ClearEvents();
        GAMEAUDIO_events.runs = 0;
        MATCH_state = saved;
        SETTINGS_block = savedSettings;
        GAMEAUDIO_crowd = savedCrowd;
    }
};

TEST_F(Reactions, ContactSoundByLandingDistanceKindAndSpeed) {
    struct Case {
        int32_t distance, kind, mph;
        uint8_t contest, counter;
        int32_t sample, volume;
    };
    // Rows sit on both sides of each limit. Past 5640 the long-hit sample 90 plays at 127, or 98
    // in a target contest once the counter is above 16. At 5640 or less, kind 1 goes by speed:
    // sample 51 from 70 mph and 49 below; volume 127 from 100, 110 from 85, 100 from 55, and 90
    // under that. Kinds 4 and 5 have samples of their own, at 100 even at 90 mph.
    const Case cases[] = {
        {5641, 1, 90, 0, 0, 90, 127}, {5641, 1, 90, 2, 17, 98, 127}, {5641, 1, 90, 2, 16, 90, 127},
        {5640, 1, 85, 0, 0, 51, 110}, {5640, 1, 99, 0, 0, 51, 110},  {5640, 1, 100, 0, 0, 51, 127},
        {5640, 1, 84, 0, 0, 51, 100}, {5640, 1, 70, 0, 0, 51, 100},  {5640, 1, 69, 0, 0, 49, 100},
        {5640, 1, 55, 0, 0, 49, 100}, {5640, 1, 54, 0, 0, 49, 90},   {3000, 4, 90, 0, 0, 48, 100},
        {3000, 5, 90, 0, 0, 52, 100},
    };
    for (const Case& c : cases) {
        MatchState& m = MATCH_state;
        m.ball.kind = 1;
        m.ball.vel[0] = m.ball.vel[1] = 0;
        m.ball.vel[2] = velocityFor(c.mph);
        // Speeds are whole numbers, so the search could step over one; this stops the test before
        // a row is judged at the wrong speed.
        ASSERT_EQ(BALL_GetSpeedMph(), c.mph);
        // With the sideways coordinate at 0, the landing distance is exactly the value put in the
        // other axis, so 5640 and 5641 are not blurred by a square root.
        m.ball.landingPoint[0] = 0;
        m.ball.landingPoint[2] = c.distance;
        m.hitType = static_cast<uint8_t>(c.kind);
        // 2: the target form of the contest.
        m.contest = c.contest ? 1 : 0;
        DERBY_Write(DERBY_OPTIONS, 1, c.contest == 2 ? DERBY_OPTION_TARGETS : 0);
        DERBY_Write(DERBY_STREAK, 2, c.counter);
        plays.clear();
        GAMEAUDIO_OnBatContact();
        ASSERT_FALSE(plays.empty());
        EXPECT_EQ(plays.front().first, c.sample) << c.distance << " " << c.mph << " " << int(c.counter);
        EXPECT_EQ(plays.front().second, c.volume) << c.distance << " " << c.mph;
        EXPECT_EQ(GAMEAUDIO_crowd.contactArmed, 1);
    }
}

TEST_F(Reactions, ContactStartsTheWhistleOnlyForALongFairFlightOutsideAContest) {
    struct Case {
        uint8_t onTheFly, foul, hitWall, contest;
        int16_t flight;
        int32_t whistles;
    };
    // The first two rows fix the limit: 121 ticks whistle, 120 do not. The other rows have a
    // flight of 200, long enough, and each breaks just one other condition.
    const Case cases[] = {
        {1, 0, 0, 0, 121, 1}, {1, 0, 0, 0, 120, 0}, {0, 0, 0, 0, 200, 0},
        {1, 1, 0, 0, 200, 0}, {1, 0, 1, 0, 200, 0}, {1, 0, 0, 1, 200, 0},
    };
    for (const Case& c : cases) {
        // A whistle armed by the row before would otherwise still be counted.
        GAMEAUDIO_ClearEvents();
        BallState& b = MATCH_state.ball;
        b.onTheFly = c.onTheFly;
        b.foul = c.foul;
        b.hitWall = c.hitWall;
        b.flightTicks = c.flight;
        MATCH_state.contest = c.contest;
        GAMEAUDIO_OnBatContact();
        EXPECT_EQ(countOf(GAMEAUDIO_BallWhistle), c.whistles) << c.flight;
        if (c.whistles) {
            EXPECT_EQ(eventOf(GAMEAUDIO_BallWhistle)->tag, 1);
        }
    }
}

TEST_F(Reactions, ContactRaisesTheTargetByTheSituationClassOfTheRemainder) {
    GAMEAUDIO_crowd.situationClass = 3;
    MATCH_state.battingSide = 1;
    const int32_t excitement = GAMEAUDIO_ComputeExcitement();
    // Leaves at least 112 up to the ceiling of 511, so a tenth is at least 11 and class 3 raises
    // the target by a visible 33 or more.
    ASSERT_LT(excitement, 400);
    GAMEAUDIO_OnBatContact();
    EXPECT_EQ(GAMEAUDIO_crowd.target, excitement + (511 - excitement) / 10 * 3);
    GAMEAUDIO_crowd.situationClass = 10;
    MATCH_state.inning = 9;
    MATCH_state.battingSide = 0;
    const int32_t late = GAMEAUDIO_ComputeExcitement();
    // If the remainder divided evenly, truncating first or last would give the same target. With
    // an excitement of 100, for example, 411 / 10 * 10 is 410, so class 10 ends at 510 and not
    // 511.
    ASSERT_NE((511 - late) % 10, 0);
    GAMEAUDIO_OnBatContact();
    EXPECT_EQ(GAMEAUDIO_crowd.target, late + (511 - late) / 10 * 10) << "the tenth truncates";
}

TEST(Whistle, PitchFactorFollowsHeightAndSpeedWithinItsRange) {
    struct Case {
        int32_t h, v, last, have, factor;
    };
    // The factor is 4096 plus height * 8192 / 3500, with the height held to 0..3500, hence the
    // ends 4096 and 12288. The speed term adds v / 12960 to the height: 12960 * 750 turns 1000
    // into 1750, which gives 8192. It counts for a new voice or when the height equals the last
    // one.
    const Case cases[] = {
        {0, 0, 0, 0, 4096},
        {1750, 0, 0, 0, 8192},
        {1000, 12960 * 750, 0, 0, 4096 + 1750 * 8192 / 3500},    // a new voice takes the speed term
        {1000, 12960 * 750, 900, 1, 4096 + 1000 * 8192 / 3500},  // a changed height does not
        {1000, 12960 * 750, 1000, 1, 4096 + 1750 * 8192 / 3500},
        {5000, 0, 0, 1, 12288},
        {-500, 0, 0, 1, 4096},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GAMEAUDIO_WhistleFactor(c.h, c.v, c.last, c.have), c.factor) << c.h << " " << c.last;
}

TEST_F(Reactions, PlaysAtABaseWithinFiftyRunsSoundOnce) {
    MATCH_state.battingSide = 1;  // the visitors' reaction is the medium cheer, which schedules
    GAMEAUDIO_events.runs = 1000;
    GAMEAUDIO_OnBasePlay();
    const int32_t first = armedEvents();
    ASSERT_GT(first, 0);
    // Exactly fifty runs after the mark is still held back. These calls must not move the mark
    // either: had one set it to 1050, the reaction at 1051 below would be silent.
    GAMEAUDIO_events.runs = 1050;
    GAMEAUDIO_OnBasePlay();
    GAMEAUDIO_OnBaseReached();  // shares the mark
    GAMEAUDIO_OnRunnerOut();
    EXPECT_EQ(armedEvents(), first);
    MATCH_state.battingSide = 0;
    GAMEAUDIO_CrowdReactToPlay();  // its own mark
    EXPECT_GT(armedEvents(), first);
    MATCH_state.battingSide = 1;
    const int32_t second = armedEvents();
    GAMEAUDIO_events.runs = 1051;
    GAMEAUDIO_OnBaseReached();
    EXPECT_GT(armedEvents(), second);
    EXPECT_EQ(GAMEAUDIO_crowd.throttleA, 1051);
}

TEST_F(Reactions, ASecondMatchReactsFromItsFirstRun) {
    // The first match ran its event task a long time; the next starts counting at 0 again.
    MATCH_state.battingSide = 1;
    GAMEAUDIO_events.runs = 40000;
    GAMEAUDIO_OnBasePlay();
    GAMEAUDIO_CrowdReactToPlay();
    GAMEAUDIO_ClearEvents();
    GAMEAUDIO_ResetReactions();
    // Against the old mark of 40000 this count would look too early. It is also above fifty, so a
    // mark of 0 does not hold it back.
    GAMEAUDIO_events.runs = 60;
    GAMEAUDIO_OnBasePlay();
    EXPECT_GT(armedEvents(), 0) << "held back by the earlier match's mark";
    EXPECT_EQ(GAMEAUDIO_crowd.throttleA, 60);
    EXPECT_EQ(GAMEAUDIO_crowd.loopVoice[0], -1);
}

TEST_F(Reactions, CaughtPitchLoopVolumesBySpeed) {
    struct Case {
        int32_t speed, first, second;
    };
    // Each whole ten above 10 adds 8 to the first loop and 1 to the second, up to 80 and 10. So 69
    // counts five tens, giving 40 and 5, while 70 gives 48 and 6. At 10 and below both are 0.
    const Case cases[] = {{60, 40, 5}, {110, 80, 10}, {200, 80, 10}, {10, 0, 0},
                          {-5, 0, 0},  {69, 40, 5},   {70, 48, 6}};
    static constexpr int32_t catcher[3] = {0, 0, 0};
    for (const Case& c : cases) {
        MATCH_state.pitchSpeed = c.speed;
        plays.clear();
        GAMEAUDIO_OnPitchCaught(catcher);
        EXPECT_EQ(GAMEAUDIO_crowd.loopVolume[0], c.first) << c.speed;
        EXPECT_EQ(GAMEAUDIO_crowd.loopVolume[1], c.second) << c.speed;
        // Three plays are expected in this order even when the loop volumes are 0: the loops are
        // still asked for, just silently.
        ASSERT_EQ(plays.size(), 3u);
        EXPECT_EQ(plays[0].first, 55);
        EXPECT_EQ(plays[1], std::make_pair(30, c.first)) << "no reward and no contest: the plain loop";
        EXPECT_EQ(plays[2], std::make_pair(96, c.second));
    }
}

TEST_F(Reactions, PauseStopsTheWhistleAndResumeRestartsIt) {
    // An arbitrary handle; no voice was started, the value only has to differ from -1.
    GAMEAUDIO_crowd.whistleVoice = 17;
    GAMEAUDIO_OnPause();
    EXPECT_EQ(GAMEAUDIO_events.paused, 1);
    EXPECT_EQ(GAMEAUDIO_crowd.whistleVoice, 17) << "the handle is kept for the resume";
    EXPECT_EQ(countOf(GAMEAUDIO_BallWhistle), 0);
    ASSERT_FALSE(plays.empty());
    EXPECT_EQ(plays.back(), std::make_pair(33, 96));
    GAMEAUDIO_OnResume();
    EXPECT_EQ(GAMEAUDIO_events.paused, 0);
    EXPECT_EQ(GAMEAUDIO_crowd.whistleVoice, -1);
    ASSERT_EQ(countOf(GAMEAUDIO_BallWhistle), 1);
    EXPECT_EQ(eventOf(GAMEAUDIO_BallWhistle)->tag, 1);
    EXPECT_EQ(plays.back(), std::make_pair(32, 96));
    // Without a whistle nothing restarts.
    GAMEAUDIO_ClearEvents();
    GAMEAUDIO_OnPause();
    GAMEAUDIO_OnResume();
    EXPECT_EQ(countOf(GAMEAUDIO_BallWhistle), 0);
}

TEST_F(Reactions, WhistleStopsOnceTheBallHasLandedOrIsDead) {
    BallState& b = MATCH_state.ball;
    struct Case {
        uint8_t onTheFly, bounces, live;
        int32_t runsAgain;
    };
    // The last row shows that leaving the fly state is not enough to end the whistle: without a
    // bounce it goes on. A ball that is not live ends it even in the air.
    const Case cases[] = {{1, 0, 1, 1}, {0, 1, 1, 0}, {1, 0, 0, 0}, {0, 0, 1, 1}};
    for (const Case& c : cases) {
        b.onTheFly = c.onTheFly;
        b.bounces = c.bounces;
        b.live = c.live;
        GAMEAUDIO_crowd.whistleVoice = -1;
        EXPECT_EQ(GAMEAUDIO_BallWhistle(), c.runsAgain) << int(c.onTheFly) << int(c.bounces) << int(c.live);
    }
}

TEST_F(Reactions, EffectVolumesOfImpactsAndTheRoll) {
    struct Case {
        int32_t sample, speed, volume;  // -1: nothing played
    };
    // Speed is 16.16. Sample 47 gets 23 per unit: 10.0 gives 230, and 2 << 15, which is 1.0, gives
    // 23. Zero speed plays nothing, nor does sample 55, which this routine does not handle.
    const Case impacts[] = {
        {47, 10 << 16, 230}, {80, 1 << 16, 115}, {82, 0, -1}, {47, 2 << 15, 23}, {55, 1 << 16, -1}};
    for (const Case& c : impacts) {
        plays.clear();
        GAMEAUDIO_PlayBallImpact(c.sample, c.speed);
        if (c.volume < 0) {
            EXPECT_TRUE(plays.empty()) << c.sample;
        } else {
            ASSERT_EQ(plays.size(), 1u);
            EXPECT_EQ(plays[0], std::make_pair(c.sample, c.volume));
        }
    }
    // The roll: v = speed x 6553 / 65536, then v x 40 / 65536, from 10 up to 40.
    const Case rolls[] = {{63, 0, -1}, {63, 163850, 10}, {63, 147465, -1}, {63, 1638500, 40}};
    for (const Case& c : rolls) {
        plays.clear();
        GAMEAUDIO_PlayRoll(c.speed);
        if (c.volume < 0) {
            EXPECT_TRUE(plays.empty()) << c.speed;
        } else {
            // at() throws on an empty list, so a missing play fails the test instead of reading
            // past the end.
            EXPECT_EQ(plays.at(0), std::make_pair(63, c.volume)) << c.speed;
        }
    }
    static constexpr int32_t bat[3] = {0, 0, 0};
    // The volumes fit four per unit of impulse: 2 would make 8 and stays silent, 3 makes 12 and 10
    // makes 40.
    const std::pair<int32_t, int32_t> clatter[] = {{2, -1}, {3, 12}, {10, 40}};
    for (const auto& [impulse, volume] : clatter) {
        plays.clear();
        GAMEAUDIO_BatClatter(impulse, bat);
        if (volume < 0) {
            EXPECT_TRUE(plays.empty());
        } else {
            EXPECT_EQ(plays.at(0), std::make_pair(63, volume));
        }
    }
}

// ---- The batter's introduction -------------------------------------------------------------

int32_t queued = 0, request = 0;
// Stands in for the commentary stream query. Tests steer it through the two variables above: a
// nonzero queued means busy, and a changing request means the stream is moving.
int32_t fakeInfo(int32_t out[3]) {
    out[0] = queued;
    out[1] = request;
    out[2] = 0;
    return 0;
}

// Adds a fake commentary stream and a blank intro block to the base fixture. The base must be set
// up first and torn down last, because its saved settings also undo the heckling change made here.
class Intro : public Reactions {
  protected:
    void SetUp() override {
        Reactions::SetUp();
        GAMEAUDIO_intro = GAMEAUDIO_Intro{};
        GAMEAUDIO_SetCommentaryInfoForTest(fakeInfo);
        queued = request = 0;
        SETTINGS_block.heckling = 0;
    }
    void TearDown() override {
        GAMEAUDIO_SetCommentaryInfoForTest(nullptr);
        GAMEAUDIO_intro = GAMEAUDIO_Intro{};
        Reactions::TearDown();
    }
};

TEST_F(Intro, StalledStreamIsStoppedOnceItsCountPassesFive) {
    queued = 1;
    request = 0x305;
    // Remembered, then five unchanged looks are still busy; the sixth gives up on it.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(GAMEAUDIO_IsCommentaryFree(), 0) << i;
    EXPECT_EQ(GAMEAUDIO_intro.stallCount, 5);
    EXPECT_EQ(GAMEAUDIO_IsCommentaryFree(), 1);
    EXPECT_EQ(GAMEAUDIO_intro.stallCount, 0);
    EXPECT_EQ(GAMEAUDIO_intro.rememberedRequest, 0);
    // A stream that moves on starts the count again.
    EXPECT_EQ(GAMEAUDIO_IsCommentaryFree(), 0);
    EXPECT_EQ(GAMEAUDIO_IsCommentaryFree(), 0);
    request = 0x306;
    EXPECT_EQ(GAMEAUDIO_IsCommentaryFree(), 0);
    EXPECT_EQ(GAMEAUDIO_intro.stallCount, 0);
    queued = 0;
    EXPECT_EQ(GAMEAUDIO_IsCommentaryFree(), 1);
}

TEST_F(Intro, WaitsWhileTheStreamIsBusyAndIsSpokenOnceItIsFree) {
    MATCH_state.flowState = 3;
    GAMEAUDIO_QueuePlayerIntro();
    EXPECT_EQ(GAMEAUDIO_GetPendingIntro(), 1);
    EXPECT_EQ(GAMEAUDIO_intro.pendingPlayer, -1) << "no batter: no player id";
    ASSERT_EQ(countOf(GAMEAUDIO_PlayerIntroEvent), 1);
    EXPECT_EQ(eventOf(GAMEAUDIO_PlayerIntroEvent)->delay, 20);
    queued = 1;
    for (int i = 0; i < 3; ++i) {
        request = 100 + i;  // a stream that keeps moving is busy, not stalled
        // 250 is the delay until the next try and 0 ends the event; the intro stays pending across
        // every retry.
        EXPECT_EQ(GAMEAUDIO_PlayerIntroEvent(), 250);
        EXPECT_EQ(GAMEAUDIO_GetPendingIntro(), 1);
    }
    queued = 0;
    EXPECT_EQ(GAMEAUDIO_PlayerIntroEvent(), 0);
    EXPECT_EQ(GAMEAUDIO_GetPendingIntro(), 0);
    EXPECT_EQ(GAMEAUDIO_intro.handle, -1);

    // Outside the states that introduce, only the handle goes.
    GAMEAUDIO_QueuePlayerIntro();
    MATCH_state.flowState = 12;
    EXPECT_EQ(GAMEAUDIO_PlayerIntroEvent(), 0);
    EXPECT_EQ(GAMEAUDIO_GetPendingIntro(), 1);
    EXPECT_EQ(GAMEAUDIO_intro.handle, -1);
}

TEST_F(Intro, WaitingIntroDropsEarlierHecklesButMovesTheVendorAndTheRegular) {
    // The cleared table fills from slot 0 in call order, so the intro lands in slot 4 and the
    // heckle scheduled after it in slot 5. The checks below depend on these positions.
    GAMEAUDIO_Schedule(900, GAMEAUDIO_Heckle, 7, 0, 1);  // slot 0 is never touched
    GAMEAUDIO_Schedule(900, GAMEAUDIO_Heckle, 2, 0, 0);
    GAMEAUDIO_Schedule(900, GAMEAUDIO_Heckle, 7, 0, 1);
    GAMEAUDIO_Schedule(900, GAMEAUDIO_Heckle, 5, 1, 1);
    GAMEAUDIO_QueuePlayerIntro();
    GAMEAUDIO_Schedule(900, GAMEAUDIO_Heckle, 0, 0, 0);  // after the intro: kept
    queued = 1;
    request = 5;
    EXPECT_EQ(GAMEAUDIO_PlayerIntroEvent(), 250);
    const AudioEvent* s = GAMEAUDIO_events.slots;
    EXPECT_EQ(s[0].delay, 900);
    EXPECT_EQ(s[1].state, 0) << "an ordinary heckle before the intro is dropped";
    for (int i : {2, 3}) {
        EXPECT_NE(s[i].state, 0);
        // The new delay is random, so only its range can be checked; the original 900 lies below
        // it, which proves that the slot was moved.
        EXPECT_GE(s[i].delay, 1500);
        EXPECT_LE(s[i].delay, 3000);
    }
    EXPECT_EQ(s[5].delay, 900);
}

}  // namespace
