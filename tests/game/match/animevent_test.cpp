/*
 * Steps single figures through short hand-built animations and checks how the events and end
 * callbacks they fire change the match: event flags, throws, the pitch release and a batter
 * setting off for first. The fixture writes a motion bank holding the extra sequences, loads it
 * and assigns the teams; a test then plays a sequence on one actor and advances it by a chosen
 * number of ticks. Everything meets in the global MATCH_state, so tests set the handles and flags
 * they depend on before stepping. The throw tests add a thrower and a receiver at a chosen
 * distance and call the release directly.
 */
#include "game/match/animevent.h"

#include <gtest/gtest.h>

#include "game/match/bat.h"
#include "game/match/field.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/render/anim.h"
#include "tests/game/match/flow_fixture.h"

namespace {

constexpr int kSameFrameAB = 120;  // events 0 then 7 on frame 2
constexpr int kSameFrameBA = 121;  // events 7 then 0 on frame 2
constexpr int kStopsAt65 = 122;    // 6, 65, 7 on frame 1
constexpr int kVoices = 123;       // voice events 52 and 49 on frame 1
constexpr int kSkipsFrames = 124;  // events 6 on frame 1 and 7 on frame 3, stepped three frames at once

// The match started with extra sequences whose events the tests read.
struct AnimEvents : flowtest::MatchFlow {
    void SetUp() override {
        MatchFlow::SetUp();
        using animwriter::timedSequence;
        std::vector<animwriter::Sequence> seqs = animwriter::matchDefaultSequences();
        // Each pair is {frame, event}, and pairs on the same frame keep their list order.
        seqs[kSameFrameAB] = timedSequence(6, 600, {{2, 0}, {2, 7}});
        seqs[kSameFrameBA] = timedSequence(6, 600, {{2, 7}, {2, 0}});
        seqs[kStopsAt65] = timedSequence(6, 600, {{1, 6}, {1, 65}, {1, 7}});
        seqs[kVoices] = timedSequence(6, 600, {{1, 52}, {1, 49}});
        seqs[kSkipsFrames] = timedSequence(8, 600, {{1, 6}, {3, 7}});
        // The bank must be in place before ANIM_LoadMatchData runs, or the test sequences could
        // not be played by number.
        animtest::files()["yanmdata.mot"] = animwriter::writeDefaultBank(seqs);
        ASSERT_EQ(ANIM_LoadMatchData(), 1) << ANIM_LastError();
        ASSERT_EQ(ANIM_LoadBank(0, "zzp0006.mot", 6, 0), 1) << ANIM_LastError();
        PLAY_AssignTeams();
    }

    static PlayerActor& actor(int i) { return MATCH_state.actors[i]; }
    // Advances this one figure only. The tick count goes through the global frameTicks, which
    // keeps its value after the call.
    static void step(PlayerActor& a, int ticks = 1) {
        MATCH_state.frameTicks = ticks;
        ANIM_Step(&a.figure);
    }
};

TEST_F(AnimEvents, EventsOfOneFrameFireInListOrder) {
    struct Case {
        int anim;
        uint16_t events;
    };
    // 0 sets bit 0 and clears bit 1; 7 sets bit 1.
    for (const Case& c : {Case{kSameFrameAB, EVENT_MARK0 | EVENT_MARK1}, Case{kSameFrameBA, EVENT_MARK0}}) {
        // With 0 then 7 both bits end up set. With 7 then 0, event 0 clears the bit that 7 has
        // just set, so only EVENT_MARK0 remains.
        PlayerActor& a = actor(3);
        ANIM_Play(&a.figure, c.anim, 1024, 0);
        // Cleared after ANIM_Play, so that only events fired by the steps below are counted.
        a.animEvents = 0;
        step(a);
        step(a);
        EXPECT_EQ(a.animEvents, 0) << c.anim;  // nothing before frame 2 is left
        // An event fires when its frame is left: the first two steps leave frames 0 and 1, and
        // this one leaves frame 2.
        step(a);
        EXPECT_EQ(a.animEvents, c.events) << c.anim;
    }
}

TEST_F(AnimEvents, IdAbove64EndsTheStepsDispatch) {
    PlayerActor& a = actor(4);
    ANIM_Play(&a.figure, kStopsAt65, 1024, 0);
    a.animEvents = 0;
    step(a);
    step(a);
    // The second step leaves frame 1: event 6 sets EVENT_MARK0, 65 is used up and stops the
    // dispatch, and 7 stays queued as the one event left. The next step delivers it.
    EXPECT_EQ(a.animEvents, EVENT_MARK0);
    EXPECT_EQ(a.figure.eventsLeft, 1);
    step(a);
    EXPECT_EQ(a.animEvents, EVENT_MARK0 | EVENT_MARK1);
    EXPECT_EQ(a.figure.eventsLeft, 0);
}

TEST_F(AnimEvents, AFastStepFiresTheEventsOfEveryFrameItLeaves) {
    PlayerActor& a = actor(5);
    ANIM_Play(&a.figure, kSkipsFrames, 1024, 0);
    a.animEvents = 0;
    // At rate 1024 a tick is one frame, so four ticks go from frame 0 to 4 and leave frames 1 and
    // 3 on the way.
    step(a, 4);
    EXPECT_EQ(a.figure.frame, 4);
    EXPECT_EQ(a.animEvents, EVENT_MARK0 | EVENT_MARK1);
}

TEST_F(AnimEvents, VoiceEventsDrawFromTheMatchGeneratorInOrder) {
    const uint32_t seed[6] = {9, 8, 7, 6, 5, 4};
    MATCH_RandomSetState(seed);
    MATCH_Rand15();
    MATCH_Rand15();
    // The third number from this seed is what the generator must give next if the voice events
    // have taken exactly two.
    const int expected = MATCH_Rand15();
    MATCH_RandomSetState(seed);
    PlayerActor& a = actor(12);
    ANIM_Play(&a.figure, kVoices, 1024, 0);
    step(a);
    step(a);
    EXPECT_EQ(MATCH_Rand15(), expected);  // one draw for each of the two events
}

TEST_F(AnimEvents, EndCallbackOnAnEndedAnimationRunsAtOnce) {
    MatchState& m = MATCH_state;
    PlayerActor& batter = actor(13);
    m.batter = MATCH_ActorHandle(m, &batter);
    // Cleared first, so that finding the flag set later proves the callback ran.
    batter.flags &= ~ACTOR_OUT;
    // Marking the animation as ended by hand makes ANIM_SetEndCallback run the function itself,
    // with no step; the callback field is then zero because nothing is left waiting.
    batter.figure.flags |= ANIMF_ENDED;
    ANIM_SetEndCallback(&batter.figure, PLAY_BatterOutDone, 0);
    EXPECT_TRUE(batter.flags & ACTOR_OUT);
    EXPECT_EQ(batter.action, 4096u);
    EXPECT_EQ(batter.figure.flags, 0u);
    EXPECT_EQ(batter.figure.callback, 0u);
}

TEST_F(AnimEvents, EndCallbackOfARunningAnimationWaitsForItsEnd) {
    MatchState& m = MATCH_state;
    PlayerActor& batter = actor(14);
    m.batter = MATCH_ActorHandle(m, &batter);
    batter.flags &= ~ACTOR_OUT;
    ANIM_Play(&batter.figure, kSameFrameAB, 1024, 0);
    ANIM_SetEndCallback(&batter.figure, PLAY_BatterOutDone, 0);
    EXPECT_NE(batter.figure.callback, 0u);
    // Three ticks leave the six-frame sequence running; three more bring it to its end and run the
    // callback.
    step(batter, 3);
    EXPECT_FALSE(batter.flags & ACTOR_OUT);
    step(batter, 3);
    EXPECT_TRUE(batter.flags & ACTOR_OUT);
}

struct Throw : AnimEvents {
    // These bind to slots of the global actor array when the fixture is constructed, before SetUp,
    // and so see whatever is written there later.
    PlayerActor& thrower = actor(3);
    PlayerActor& receiver = actor(4);
    // Puts the receiver dx, dz away from the thrower and resets what a release changes, so a loop
    // can call it before each case.
    void aim(int32_t dx, int32_t dz) {
        MatchState& m = MATCH_state;
        thrower.pos[0] = -1000;
        thrower.pos[2] = 1000;
        receiver.pos[0] = -1000 + dx;
        receiver.pos[2] = 1000 + dz;
        m.thrower = MATCH_ActorHandle(m, &thrower);
        m.chaser = MATCH_ActorHandle(m, &receiver);
        m.holder = 0;
        m.wildThrow = 0;
        m.ball.moving = 0;
        thrower.pad = 3;
        receiver.pad = 0;
        thrower.action = 1u << 5;
    }
};

TEST_F(Throw, Within127UnitsTheBallIsHandedOver) {
    MatchState& m = MATCH_state;
    // The diagonal case is about 113 units away although its offsets add up to 160, so the limit
    // applies to straight-line distance.
    for (auto [dx, dz] : {std::pair{127, 0}, std::pair{0, -127}, std::pair{-80, 80}}) {
        aim(dx, dz);
        PLAY_ThrowRelease(&thrower.figure);
        EXPECT_EQ(m.holder, MATCH_ActorHandle(m, &receiver)) << dx << " " << dz;
        EXPECT_EQ(m.thrower, 0u);
        EXPECT_EQ(m.ball.moving, 0);
        EXPECT_EQ(receiver.pad, 3u);
        EXPECT_EQ(thrower.pad, 0u);
        // Pad numbers on actors count from 1, so pad 3 is entry 2 here.
        EXPECT_EQ(m.pads[2].actor, m.holder);
        EXPECT_EQ(thrower.action & (1u << 5), 0u);
    }
}

TEST_F(Throw, From128UnitsTheBallIsLaunchedAtTheReceiver) {
    MatchState& m = MATCH_state;
    // The diagonal case is about 128.7 units away, past the limit although neither offset reaches
    // 128 alone.
    for (auto [dx, dz] : {std::pair{128, 0}, std::pair{0, 128}, std::pair{-91, -91}}) {
        aim(dx, dz);
        PLAY_ThrowRelease(&thrower.figure);
        EXPECT_EQ(m.holder, 0u) << dx << " " << dz;
        EXPECT_EQ(m.ball.moving, 1);
        EXPECT_EQ(m.ball.landingPoint[0], receiver.pos[0]);
        EXPECT_EQ(m.ball.landingPoint[2], receiver.pos[2]);
        // heightScale is 16.16 fixed point: a scale of 65536 gives a height of 80.
        EXPECT_EQ(m.ball.landingPoint[1], (80 * thrower.figure.heightScale) >> 16);
        // Unlike a hand-over, a launch keeps the thrower's handle and does not pass the pad on.
        EXPECT_EQ(m.thrower, MATCH_ActorHandle(m, &thrower));
        EXPECT_EQ(receiver.pad, 0u);
    }
}

TEST_F(Throw, AWildThrowMissesBy160AndLeavesNoReceiver) {
    MatchState& m = MATCH_state;
    // At 40 units the ball would normally be handed over; the wild flag makes it fly instead.
    aim(40, 0);
    m.wildThrow = 1;
    const uint32_t seed[6] = {3, 1, 4, 1, 5, 9};
    MATCH_RandomSetState(seed);
    PLAY_ThrowRelease(&thrower.figure);
    EXPECT_EQ(m.chaser, 0u);
    EXPECT_EQ(m.holder, 0u);
    EXPECT_EQ(m.ball.moving, 1);
    const int32_t dx = m.ball.landingPoint[0] - receiver.pos[0],
                  dz = m.ball.landingPoint[2] - receiver.pos[2];
    // The landing point is in whole units, so the squared miss may differ from 25600 by 321, about
    // one unit of distance.
    EXPECT_NEAR(dx * dx + dz * dz, 160 * 160, 2 * 160 + 1);
    uint32_t now[6];
    MATCH_RandomGetState(now);
    MATCH_RandomSetState(seed);
    MATCH_Rand15();
    uint32_t once[6];
    MATCH_RandomGetState(once);
    EXPECT_TRUE(std::equal(now, now + 6, once));  // exactly one draw
}

TEST_F(Throw, NoThrowWithoutThrowerOrReceiver) {
    MatchState& m = MATCH_state;
    aim(300, 0);
    m.chaser = 0;
    PLAY_ThrowRelease(&thrower.figure);
    EXPECT_EQ(m.ball.moving, 0);
    EXPECT_EQ(m.thrower, MATCH_ActorHandle(m, &thrower));
}

TEST_F(AnimEvents, DeliveryReleasesThePitchAtEventTen) {
    MatchState& m = MATCH_state;
    ASSERT_TRUE(flowtest::MatchFlow::runTo(6));
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    PlayerActor* batter = MATCH_Actor(m, m.batter);
    ASSERT_TRUE(pitcher && batter);
    ASSERT_EQ(m.holder, m.pitcher);
    ANIM_Play(&pitcher->figure, 0x1000, 1024, 0);
    // Six steps leave frames 0 to 5, so the ball must still be in the hand.
    for (int i = 0; i < 6; ++i) step(*pitcher);
    EXPECT_EQ(m.pitchReleased, 0);
    EXPECT_EQ(m.ball.moving, 0);
    step(*pitcher);  // leaves frame 6, where the hand opens
    EXPECT_EQ(m.pitchReleased, 1);
    EXPECT_EQ(m.ball.moving, 1);
    EXPECT_EQ(m.holder, 0u);
    EXPECT_EQ(m.thrower, m.pitcher);
    // The pitch is set up like a throw, with the catcher as its receiver.
    EXPECT_EQ(m.chaser, m.catcher);
    // Only the pitcher's figure was stepped, so this flag reached the batter through the release.
    EXPECT_TRUE(batter->animEvents & EVENT_SECOND);
}

TEST_F(AnimEvents, EventTenOutsideADeliveryClearsTheEventFlags) {
    MatchState& m = MATCH_state;
    PlayerActor& a = actor(6);
    m.holder = MATCH_ActorHandle(m, &a);
    a.animEvents = EVENT_MARK0 | EVENT_SECOND;
    PLAY_HandleEvent(&a.figure, 10);
    EXPECT_EQ(a.animEvents, 0);
    EXPECT_EQ(m.ball.moving, 0);
}

// A batter who put the ball in play is on his way to first within half a second of his
// swing's end, whatever his swing and his side of the plate: the run start plays at an
// eighth of its rate, and a start that stood him in the box for seconds let every clean
// single be thrown out at first.
TEST_F(AnimEvents, TheBatterLeavesTheBoxSoonAfterHisSwing) {
    // Counted in ticks, at 60 to the second.
    constexpr int kHalfSecond = 30;
    MatchState& m = MATCH_state;
    m.ball.foul = 1;  // no admiring look at the hit
    for (int side = 0; side < 2; ++side)
        for (int kind = 1; kind <= 5; ++kind) {
            PlayerActor& batter = actor(12);
            m.batter = MATCH_ActorHandle(m, &batter);
            m.batterSide = static_cast<uint8_t>(side);
            m.swingKind = static_cast<uint8_t>(kind);
            // Without this, the route begun in the previous pass would end the waiting loop before
            // its first step.
            ROUTE_Stop(&batter);
            batter.action = 0;
            PLAY_BatterStartsRun(&batter.figure);
            ASSERT_NE(batter.figure.callback, 0u);
            int ticks = 0;
            // ROUTE_Done turns false once the run has started. The bound lets ticks reach 31, so a
            // batter who never leaves fails the check below instead of looping for ever.
            while (ROUTE_Done(&batter) && ticks <= kHalfSecond) {
                step(batter);
                ++ticks;
            }
            EXPECT_LE(ticks, kHalfSecond) << "side " << side << " swing kind " << kind;
            EXPECT_EQ(batter.target, 1) << "side " << side << " swing kind " << kind;
        }
}

// A batter hit by the pitch walks to first once his reaction ends, whichever reaction he
// plays (by where the ball met him); without the walk the award of first waited for ever.
TEST_F(AnimEvents, AHitBatterSetsOffForFirstWhenHisReactionEnds) {
    constexpr int kLongest = 600;
    MatchState& m = MATCH_state;
    for (int side = 0; side < 2; ++side)
        for (int draw = 0; draw < 4; ++draw) {
            PlayerActor& batter = actor(12);
            m.batter = MATCH_ActorHandle(m, &batter);
            m.batterSide = static_cast<uint8_t>(side);
            // Set before the reaction is chosen, since the action expected below is the one for a
            // batter who was hit.
            m.hitByPitch = 1;
            batter.base = 0;
            ROUTE_Stop(&batter);
            BAT_ReactToInsidePitch();
            EXPECT_EQ(batter.action, uint32_t{BAT_HIT_BY_PITCH});
            int ticks = 0;
            // Waits for the walk to begin, not for the batter to arrive; target 1 is first base.
            while (ROUTE_Done(&batter) && ticks <= kLongest) {
                step(batter);
                ++ticks;
            }
            EXPECT_LE(ticks, kLongest) << "side " << side << " draw " << draw;
            EXPECT_EQ(batter.target, 1) << "side " << side << " draw " << draw;
        }
}

}  // namespace
