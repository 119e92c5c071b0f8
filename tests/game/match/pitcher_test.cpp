// The pitcher between pitches: his action cycle, the set, the hand-back and the walk back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/match/ball.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/pitcher.h"
#include "game/match/route.h"
#include "game/match/umpire.h"
#include "game/render/anim.h"
#include "tests/game/match/flow_fixture.h"
#include "tests/game/match/halfinning.h"

namespace {

constexpr uint32_t kOnRubber = 0x200, kSetting = 0x40000, kSet = 0x80000, kChosen = 0x100000,
                   kDelivering = 0x400000, kWalkingBack = 0x800000, kFollowThrough = 0x8000000,
                   kCelebrating = 0x1000000;

struct Pitcher : flowtest::MatchFlow {
    PlayerActor* pitcher() { return MATCH_Actor(MATCH_state, MATCH_state.pitcher); }

    // Into the pitch state of the first pitch, the pitcher on the rubber with the ball.
    void toFirstPitch() {
        for (int i = 0; i < 3000 && MATCH_state.flowState != 6; ++i) halfinning::tick();
        ASSERT_EQ(MATCH_state.flowState, 6);
        ASSERT_NE(pitcher(), nullptr);
    }

    // A runner of the batting side standing on first base.
    void putRunnerOnFirst() {
        MatchState& m = MATCH_state;
        PlayerActor* r = MATCH_Actor(m, m.onDeck);
        ASSERT_NE(r, nullptr);
        r->flags |= ACTOR_ACTIVE;
        r->flags &= ~ACTOR_OUT;
        r->base = 1;
        m.runnerSlot[1] = m.onDeck;
    }
};

// One tick in which the batter takes a plain pitch: no pitch-out, whose live play would send the
// ball back to the pitcher while he is still delivering.
void take_plain_pitch() {
    MatchState& m = MATCH_state;
    m.cpuBatStrategy = halfinning::kTakeEveryPitch;
    m.pitchApproach = 0;
    halfinning::step();
}

std::vector<uint32_t> distinct_actions_until(PlayerActor* p, int32_t state, int limit) {
    std::vector<uint32_t> seen = {p->action};
    for (int i = 0; i < limit && MATCH_state.flowState != state; ++i) {
        take_plain_pitch();
        if (p->action != seen.back()) seen.push_back(p->action);
    }
    return seen;
}

TEST_F(Pitcher, OnePitchRunsTheWholeCycleBackToTheRubber) {
    toFirstPitch();
    PlayerActor* p = pitcher();
    // From the pitch state through the delivery and the called pitch to the next pitch state.
    std::vector<uint32_t> seen = distinct_actions_until(p, 11, 3000);
    const std::vector<uint32_t> pitched = distinct_actions_until(p, 6, 3000);
    seen.insert(seen.end(), pitched.begin() + 1, pitched.end());
    const std::vector<uint32_t> cycle = {kSetting,       kSet,         kChosen, kDelivering,
                                         kFollowThrough, kWalkingBack, kSetting};
    EXPECT_EQ(seen, cycle);
    EXPECT_EQ(MATCH_state.holder, MATCH_state.pitcher);
    const FieldPoint& rubber = MATCH_state.fieldSpot[1];
    EXPECT_EQ(p->pos[0], rubber.x);
    EXPECT_EQ(p->pos[2], rubber.z);
}

TEST_F(Pitcher, TheSetStartsOnlyFromTheRubberAndUnlocked) {
    toFirstPitch();
    MatchState& m = MATCH_state;
    PlayerActor* p = pitcher();
    struct Case {
        bool runner, locked;
        uint32_t action;
        uint32_t actionAfter;
        uint8_t fromStretchAfter;
    };
    const Case cases[] = {
        {false, false, kOnRubber, kSetting, 0},
        {false, true, kOnRubber, kOnRubber, 0},
        {true, false, kOnRubber, kSetting, 1},
        {true, true, kOnRubber, kOnRubber, 0},
        // Set already: no new set, but the runner still puts him in the stretch.
        {true, false, kSet, kSet, 1},
        {true, false, kSetting, kSetting, 0},
        {false, false, 0x20, kSetting, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "runner " << c.runner << " locked " << c.locked << " action "
                                        << std::hex << c.action);
        m.runnerSlot[1] = 0;
        if (c.runner) putRunnerOnFirst();
        BALL_GiveTo(p);
        m.fromStretch = 0;
        p->action = c.action;
        ANIM_Play(&p->figure, 107, 640, 0);
        if (c.locked) p->figure.flags |= ANIMF_LOCKED;
        PITCH_StartSetPosition();
        EXPECT_EQ(p->action, c.actionAfter);
        EXPECT_EQ(m.fromStretch, c.fromStretchAfter);
        const bool started = c.actionAfter == kSetting && c.action != kSetting;
        EXPECT_EQ(p->figure.id, started ? (c.runner ? 113 : 127) : 107);
        p->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
    }
}

TEST_F(Pitcher, ResetIntoTheSetFromTheStretchSetsFromStretchOnTheNextPitchTick) {
    toFirstPitch();
    MatchState& m = MATCH_state;
    PlayerActor* p = pitcher();
    putRunnerOnFirst();
    p->action = kOnRubber;
    m.fromStretch = 0;
    PITCH_ResetPitcher(1);
    EXPECT_EQ(p->action, kSetting);
    EXPECT_EQ(p->figure.id, 113);                          // the stretch set ...
    EXPECT_EQ(p->figure.frame, p->figure.frameCount - 1);  // ... in its last frame
    EXPECT_EQ(m.fromStretch, 0);
    // The set ends at once; the next tick of the pitch state finds him set with a runner on.
    for (int i = 0; i < 400 && p->action == kSetting; ++i) halfinning::tick();
    EXPECT_NE(p->action, kSetting);
    if (m.flowState == 6) halfinning::tick();
    EXPECT_EQ(m.fromStretch, 1);
}

TEST_F(Pitcher, TheStrikeoutIsCelebratedOnlyWhenItEndsTheThreat) {
    toFirstPitch();
    MatchState& m = MATCH_state;
    PlayerActor* batter = MATCH_Actor(m, m.batter);
    ASSERT_NE(batter, nullptr);
    struct Case {
        uint8_t flag, strikes;
        uint16_t events;
        uint8_t outs;
        bool runner;
        int due;
    };
    const Case cases[] = {
        {1, 3, 0, 0, true, 1},                                      // the play's strikeout flag always
        {0, 3, 1u << 4, 0, true, 0},                                // runners on, fewer than two out
        {0, 3, 1u << 5, 1, true, 0},  {0, 3, 1u << 4, 2, true, 1},  // two out
        {0, 3, 1u << 5, 0, false, 1},                               // bases empty
        {0, 2, 1u << 4, 2, false, 0},                               // no third strike
        {0, 3, 0, 2, false, 0},                                     // no swing or call event
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << int(c.flag) << " strikes " << int(c.strikes) << " outs "
                                        << int(c.outs) << " runner " << c.runner);
        m.strikeout = c.flag;
        m.strikes = c.strikes;
        m.outs = c.outs;
        batter->animEvents = c.events;
        m.runnerSlot[1] = 0;
        if (c.runner) putRunnerOnFirst();
        EXPECT_EQ(PITCH_StrikeoutCelebrationDue(), c.due);
    }
}

TEST_F(Pitcher, TheCelebrationLiftsTheLockAndWalksBackWhenItEnds) {
    toFirstPitch();
    MatchState& m = MATCH_state;
    PlayerActor* p = pitcher();
    m.strikeout = 1;
    m.strikes = 3;
    m.outs = 1;
    p->action = kDelivering;
    p->figure.flags |= ANIMF_ENDED | ANIMF_LOCKED;
    EXPECT_EQ(PITCH_UpdatePhase(), 0);
    EXPECT_EQ(p->action, kCelebrating);
    EXPECT_GE(p->figure.id, 0x4000);
    EXPECT_LE(p->figure.id, 0x400A);
    EXPECT_FALSE(p->figure.flags & ANIMF_LOCKED);
    int ticks = 0;
    for (; ticks < 200 && p->action == kCelebrating; ++ticks) {
        MATCH_StepFigures();
        PITCH_UpdatePhase();
    }
    EXPECT_EQ(p->action, kWalkingBack);
    EXPECT_EQ(p->figure.id, 145);
    EXPECT_GE(ticks, 12);  // the celebration's twelve frames
}

TEST_F(Pitcher, TheWalkBackIsScaledToEndOnTheRubber) {
    toFirstPitch();
    MatchState& m = MATCH_state;
    PlayerActor* p = pitcher();
    const FieldPoint& rubber = m.fieldSpot[1];
    const int32_t offsets[][2] = {{0, 200}, {-900, 300}, {1500, -1200}, {40, -3000}};
    for (const auto& o : offsets) {
        SCOPED_TRACE(testing::Message() << "from " << o[0] << ", " << o[1]);
        p->pos[0] = rubber.x + o[0];
        p->pos[2] = rubber.z + o[1];
        PITCH_WalkToRubber(0);
        EXPECT_EQ(p->action, kWalkingBack);
        ASSERT_EQ(p->figure.id, 145);
        int32_t travel[3];
        ANIM_ComputeTravel(145, p->figure.heading, p->figure.travelRate, travel, 0);
        EXPECT_NEAR(p->pos[0] + travel[0], rubber.x, 4);
        EXPECT_NEAR(p->pos[2] + travel[2], rubber.z, 4);
    }
}

TEST_F(Pitcher, ABallThrownBackKeepsHimWaitingUntilItArrives) {
    toFirstPitch();
    MatchState& m = MATCH_state;
    ASSERT_NE(MATCH_Actor(m, m.shortstop), nullptr);
    m.holder = 0;
    m.thrower = m.shortstop;
    m.ball.arrivalTicks = 5;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(PITCH_ReceiveBall(), 0);
        EXPECT_NE(m.holder, m.pitcher);
        --m.ball.arrivalTicks;
    }
    EXPECT_EQ(PITCH_ReceiveBall(), 1);
    EXPECT_EQ(m.holder, m.pitcher);
    // Held, the hand-back clears the pitch and keeps answering 1.
    m.pitchType = 3;
    EXPECT_EQ(PITCH_ReceiveBall(), 1);
    EXPECT_EQ(m.pitchType, PITCH_NONE);
}

// The first batter is walked on pitch-outs, and the catcher throws each one back in live play.
// His throw runs to its release within the play; one started again every tick never lets go.
TEST_F(Pitcher, TheCatcherThrowsAPitchOutBackAndItReachesThePitcher) {
    toFirstPitch();
    MatchState& m = MATCH_state;
    for (int i = 0; i < 3000 && m.flowState != 19; ++i) halfinning::tick();
    ASSERT_EQ(m.flowState, 19);
    ASSERT_EQ(m.holder, m.catcher);
    bool thrown = false;
    for (int i = 0; i < 600 && (m.flowState == 19 || m.flowState == 12); ++i) {
        halfinning::tick();
        if (m.holder == 0 && m.thrower == m.catcher) thrown = true;
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(m.holder, m.pitcher);
}

TEST_F(Pitcher, ThePlateUmpireTakesAndLeavesHisStanceOncePerPitch) {
    toFirstPitch();
    MatchState& m = MATCH_state;
    UmpireFigure* u = MATCH_Umpire(m, m.plateUmpire);
    ASSERT_NE(u, nullptr);
    UMPIRE_ResetAll();
    EXPECT_EQ(u->figure.id, 160);
    UMPIRE_LeavePitchStance();  // no stance to leave yet
    EXPECT_EQ(u->figure.id, 160);
    UMPIRE_TakePitchStance();
    EXPECT_EQ(u->figure.id, 165);
    EXPECT_EQ(u->signal, 1);
    u->figure.frame = 3;
    UMPIRE_TakePitchStance();  // taken already: not restarted
    EXPECT_EQ(u->figure.frame, 3);
    u->figure.flags |= ANIMF_LOCKED;
    UMPIRE_LeavePitchStance();  // locked: he keeps it
    EXPECT_EQ(u->figure.id, 165);
    u->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
    UMPIRE_LeavePitchStance();
    EXPECT_EQ(u->figure.id, 166);
    EXPECT_EQ(u->signal, 0);
}

// Draws of the idle animations: how often and which, over many ticks between pitches.
struct IdleDraws : Pitcher {
    static constexpr int kTicks = 3200;
    static constexpr int32_t kStance = 107;

    void SetUp() override {
        Pitcher::SetUp();
        toFirstPitch();
        MATCH_state.pitchType = PITCH_NONE;
    }

    static std::vector<PlayerActor*> fielders() {
        const MatchState& m = MATCH_state;
        const uint32_t handles[8] = {m.catcher,   m.firstBaseman,   m.secondBaseman,  m.thirdBaseman,
                                     m.shortstop, m.outfielders[0], m.outfielders[1], m.outfielders[2]};
        std::vector<PlayerActor*> out;
        for (uint32_t h : handles) out.push_back(MATCH_Actor(MATCH_state, h));
        return out;
    }

    static void stand(PlayerActor* a, int32_t anim) {
        ROUTE_Stop(a);
        a->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
        ANIM_Play(&a->figure, anim, a->figure.heading, 0);
    }
};

TEST_F(IdleDraws, StandingFieldersFidgetOneTickInThirtyTwoWithThreeFidgets) {
    MatchState& m = MATCH_state;
    const uint32_t pitcherHandle = m.pitcher;
    m.pitcher = 0;  // only the fielders draw
    std::vector<PlayerActor*> all = fielders();
    for (PlayerActor* f : all) ASSERT_NE(f, nullptr);
    // One of them stands in another animation and one is on his way: neither fidgets.
    PlayerActor* busy = all[2];
    PlayerActor* moving = all[6];
    int count[3] = {0, 0, 0};
    int total = 0;
    for (int t = 0; t < kTicks; ++t) {
        for (PlayerActor* f : all) stand(f, kStance);
        stand(busy, 46);
        const int32_t to[3] = {moving->pos[0] + 2000, 0, moving->pos[2]};
        ROUTE_To(moving, moving->pos, to, 7);
        PITCH_IdleAnimations();
        for (PlayerActor* f : all) {
            if (f->figure.id == kStance || f->figure.id == 46 || f == moving) continue;
            ASSERT_TRUE(f->figure.id >= 95 && f->figure.id <= 97) << f->figure.id;
            EXPECT_NE(f, busy);
            ++count[f->figure.id - 95];
            ++total;
            EXPECT_GE(f->figure.speed, 62286);
            EXPECT_LE(f->figure.speed, 62286 + 65 * 99);
            EXPECT_EQ(f->figure.queued, kStance);
        }
        EXPECT_FALSE(moving->figure.id >= 95 && moving->figure.id <= 97);
        ROUTE_Stop(moving);
    }
    // Six standing fielders, one draw in 32 each tick: 600 expected.
    EXPECT_GT(total, 480);
    EXPECT_LT(total, 720);
    // Half are the first fidget, a quarter each the other two.
    EXPECT_NEAR(count[0], total / 2, total / 8);
    EXPECT_NEAR(count[1], total / 4, total / 8);
    EXPECT_NEAR(count[2], total / 4, total / 8);
    m.pitcher = pitcherHandle;
}

TEST_F(IdleDraws, ThePitcherIdlesAtTheSetAndFidgetsOnTheRubberOnlyFromTheWindup) {
    MatchState& m = MATCH_state;
    PlayerActor* p = pitcher();
    for (PlayerActor* f : fielders()) stand(f, 46);  // no fielder draws
    // The idle animations of the two styles, as the pitcher's record gives them.
    PITCH_PlayWindupIdle();
    const int32_t windupIdle = p->figure.id;
    PITCH_PlayStretchIdle();
    const int32_t stretchIdle = p->figure.id;

    struct Case {
        uint32_t action;
        uint8_t fromStretch;
        int32_t anim;  // what he plays when the draw comes up
        int expected;  // out of kTicks
    };
    const Case cases[] = {
        {kSet, 0, windupIdle, kTicks / 32},
        {kSet, 1, stretchIdle, kTicks / 32},
        {kOnRubber, 0, 95, kTicks / 64},
        {kOnRubber, 1, 95, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.action << " stretch " << int(c.fromStretch));
        m.fromStretch = c.fromStretch;
        int played = 0;
        for (int t = 0; t < kTicks; ++t) {
            p->action = c.action;
            stand(p, kStance);
            p->figure.flags |= ANIMF_ENDED;
            PITCH_IdleAnimations();
            if (p->figure.id == kStance) continue;
            EXPECT_EQ(p->figure.id, c.anim);
            ++played;
        }
        EXPECT_NEAR(played, c.expected, c.expected / 4 + 1);
    }
}

}  // namespace
