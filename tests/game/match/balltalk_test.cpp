// What the booth and the crowd make of the ball at the match's own points: the call to the
// wall that the catch answers, the lines of a ball landing, rolling foul, hugging a line and
// meeting the wall, the receiver who misses a throw, the home run's second word, the roll's
// sound, the crowd settling after a catch and its cheer for a runner who reaches the plate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/broadcast/gameaudio.h"
#include "game/broadcast/pbpquery.h"
#include "game/broadcast/pbptrigger.h"
#include "game/broadcast/linewatch.h"
#include "game/broadcast/phrases.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/catching.h"
#include "game/match/fielder.h"
#include "game/match/flow.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "tests/game/match/flow_fixture.h"
#include "tests/game/match/wholematch.h"

namespace {

struct Line {
    std::string name;
    std::vector<int16_t> args;
    int32_t priority;
    bool operator==(const Line&) const = default;
};
std::vector<Line>* said = nullptr;
std::vector<int32_t>* samples = nullptr;

void hearLine(const char* name, const int16_t* args, int32_t count, int32_t priority) {
    if (said) said->push_back({name, std::vector<int16_t>(args, args + count), priority});
}
void hearSample(int32_t sample, int32_t) {
    if (samples) samples->push_back(sample);
}

std::string text(const std::vector<Line>& lines) {
    std::string s;
    for (const Line& l : lines) {
        s += l.name + "(";
        for (size_t i = 0; i < l.args.size(); ++i) s += (i ? "," : "") + std::to_string(l.args[i]);
        s += ")@" + std::to_string(l.priority) + " ";
    }
    return s;
}

constexpr int32_t kRollSample = 63;

struct BallTalk : flowtest::MatchFlow {
    std::vector<Line> lines;
    std::vector<int32_t> heard;
    void SetUp() override {
        flowtest::MatchFlow::SetUp();
        PLAY_AssignTeams();
        GAMEAUDIO_ClearEvents();
        GAMEAUDIO_ResetReactions();
        PBP_triggers = PBP_TriggerState{};
        GAMEAUDIO_intro = GAMEAUDIO_Intro{};
        PBP_ResetForTest();
        said = &lines;
        samples = &heard;
        PBP_SetLineObserverForTest(hearLine);
        GAMEAUDIO_SetPlayObserverForTest(hearSample);
    }
    void TearDown() override {
        PBP_SetLineObserverForTest(nullptr);
        GAMEAUDIO_SetPlayObserverForTest(nullptr);
        said = nullptr;
        samples = nullptr;
        flowtest::MatchFlow::TearDown();
    }
    // The lines said by the names given, in order.
    std::vector<Line> only(std::initializer_list<const char*> names) const {
        std::vector<Line> out;
        for (const Line& l : lines)
            if (std::find_if(names.begin(), names.end(), [&](const char* n) { return l.name == n; }) !=
                names.end())
                out.push_back(l);
        return out;
    }
    static PlayerActor& fielder(uint32_t k) {
        return *MATCH_Actor(MATCH_state, MATCH_state.fieldingTeam + k);
    }
    static int16_t idOf(const PlayerActor& a) {
        return static_cast<int16_t>(PBP_ActorPlayerId(MATCH_ActorHandle(MATCH_state, &a)));
    }
    // The first flight stepped after the match's start is put back at rest: step one first.
    static void firstFlight() {
        const int32_t start[3] = {-2600, 40, 2600}, down[3] = {0, -2, 0};
        ball(start, down, true);
        for (int t = 0; t < 40 && MATCH_state.ball.moving; ++t) BALL_UpdateTick();
    }
    // A live batted ball at p with velocity v (whole units a tick).
    static void ball(const int32_t p[3], const int32_t v[3], bool onTheFly) {
        BallState& b = MATCH_state.ball;
        std::memset(&b, 0, sizeof b);
        for (int i = 0; i < 3; ++i) {
            b.pos[i] = p[i];
            b.pos16[i] = p[i] << 16;
            b.vel[i] = v[i] << 16;
        }
        b.kind = 1;
        b.live = 1;
        b.moving = 1;
        b.onTheFly = onTheFly ? 1 : 0;
        b.ticksSinceLaunch = 200;
    }
};

// The booth's call of a ball to the wall is the byte the catch reads: a fly caught after the
// call gets the wall line (kind 0) and tells the catch trigger it was made at the wall; the
// byte goes with the catch, and a call left over from a ball that left the park is gone by the
// next pitch.
TEST_F(BallTalk, TheCallToTheWallIsWhatTheCatchAnswers) {
    MatchState& m = MATCH_state;
    SETTINGS_block.errorsOption = 0;
    struct Case {
        const char* what;
        bool called, pitchBetween;
        size_t wallLines;
    };
    const Case cases[] = {
        {"called to the wall", true, false, 1},
        {"no call", false, false, 0},
        {"a call from the play before", true, true, 0},
    };
    PlayerActor& a = fielder(7);  // an outfielder
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        m.hitType = 1;
        const int32_t p[3] = {a.pos[0] + 10, 60, a.pos[2]}, v[3] = {0, -1, 0};
        ball(p, v, true);
        m.holder = 0;
        m.chaser = 0;
        a.reaction = 0;
        if (c.called) PBP_CallBattedBall(10, 2);
        EXPECT_EQ(FIELDER_WallCall(), c.called ? 1 : 0);
        if (c.pitchBetween) PLAY_ResetPitchFlags();
        FIELDER_GrabBall(&a);
        ASSERT_EQ(m.holder, MATCH_ActorHandle(m, &a)) << text(lines);
        const std::vector<Line> wall = only({"PBP_SayBallAtWall"});
        ASSERT_EQ(wall.size(), c.wallLines) << text(lines);
        if (c.wallLines) {
            EXPECT_EQ(wall[0], (Line{"PBP_SayBallAtWall", {0}, 12}));
        }
        EXPECT_EQ(FIELDER_WallCall(), 0);
    }
}

// The lines of a batted ball on its way, each at priority 12: the fielder who dropped a fly
// is named when it lands; a first bounce short of the wall after the call to the wall; a ball
// that lands or rolls foul (only when it was coming down in a zone of the field); one that
// passes first base along the line; the wall struck on the fly after the call; a ball over
// the wall in foul ground (the wall line after the call, else the out-of-play line).
TEST_F(BallTalk, ABallOnItsWaySaysItsLines) {
    MatchState& m = MATCH_state;
    wholematch::ParkWalls walls;
    const PlayerActor& dropper = fielder(3);
    const int16_t dropperId = idOf(dropper);
    const uint8_t dropperSlot = static_cast<uint8_t>((dropper.flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
    // How each ball starts: on the fly, after the booth's call to the wall, dropped by a
    // fielder, coming down in foul ground.
    enum : uint8_t { FLY = 1, CALLED = 2, DROPPED = 4, FOUL_LANDING = 8 };
    struct Case {
        const char* what;
        int32_t pos[3], vel[3];
        uint8_t setup;
        int ticks;
        std::vector<Line> expected;
    };
    const Line outOfPlay{"PBP_SayBallOutOfPark", {0}, 12};
    const std::vector<Case> cases = {
        {"a fly comes down short of the wall after the call",
         {-2600, 40, 2600},
         {0, -2, 0},
         FLY | CALLED,
         40,
         {{"PBP_SayBallAtWall", {1}, 12}}},
        {"a fly comes down without the call", {-2600, 40, 2600}, {0, -2, 0}, FLY, 40, {}},
        {"a dropped fly lands",
         {-1500, 40, 1200},
         {0, -2, 0},
         FLY | DROPPED,
         40,
         {{"PBP_SayFielderPlay", {0, dropperId}, 12}}},
        {"a fly lands foul", {900, 40, 900}, {0, -2, 0}, FLY, 40, {outOfPlay}},
        {"a fly lands foul, coming down in foul ground",
         {900, 40, 900},
         {0, -2, 0},
         FLY | FOUL_LANDING,
         40,
         {}},
        {"a grounder rolls foul", {-20, 0, 700}, {6, 0, 0}, 0, 20, {outOfPlay}},
        {"a grounder passes first base along the line",
         {-30, 0, 1400},
         {0, 0, 8},
         0,
         20,
         {{"PBP_SayBallOutOfPark", {2}, 12}}},
        {"a grounder passes the bag up the middle", {-1000, 0, 1000}, {-6, 0, 6}, 0, 20, {}},
        {"a fly strikes the wall after the call",
         {-2900, 60, 2900},
         {-12, 0, 12},
         FLY | CALLED,
         30,
         {{"PBP_SayBallAtWall", {2}, 12}}},
        {"a fly strikes the wall without the call", {-2900, 60, 2900}, {-12, 0, 12}, FLY, 30, {}},
        {"a fly goes over the wall in foul ground after the call",
         {2900, 400, 2900},
         {12, 0, 12},
         FLY | CALLED,
         30,
         {{"PBP_SayBallAtWall", {3}, 12}}},
        {"a fly goes over the wall in foul ground", {2900, 400, 2900}, {12, 0, 12}, FLY, 30, {outOfPlay}},
    };
    SETTINGS_block.errorsOption = 1;
    m.hitType = 0;  // no infield fly
    firstFlight();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        ball(c.pos, c.vel, (c.setup & FLY) != 0);
        FIELDER_WallCall() = (c.setup & CALLED) ? 1 : 0;
        m.errorOnPlay = (c.setup & DROPPED) ? 1 : 0;
        m.errorFielder = dropperSlot;
        const int32_t landing[3] = {(c.setup & FOUL_LANDING) ? 2000 : -2000, 0, 2000};
        for (int i = 0; i < 3; ++i) m.ball.landingPoint[i] = landing[i];
        for (int t = 0; t < c.ticks && m.ball.moving; ++t) BALL_UpdateTick();
        EXPECT_EQ(only({"PBP_SayFielderPlay", "PBP_SayBallAtWall", "PBP_SayBallOutOfPark"}), c.expected)
            << text(lines);
    }
    m.errorOnPlay = 0;
    FIELDER_WallCall() = 0;
}

// A receiver who lets a throw get by him is named at priority 20 (not in the home-run
// contest); a throw held says nothing.
TEST_F(BallTalk, AReceiverWhoMissesAThrowIsNamed) {
    MatchState& m = MATCH_state;
    SETTINGS_block.errorsOption = 1;
    PlayerActor& receiver = fielder(2);
    PlayerActor& thrower = fielder(4);
    struct Case {
        const char* what;
        int32_t forced;
        uint8_t contest;
        size_t calls;
    };
    const Case cases[] = {
        {"juggled", 12, 0, 1},
        {"knocked away", 13, 0, 1},
        {"held", 0, 0, 0},
        {"juggled in the contest", 12, 1, 0},
    };
    const CatchTimer* t = FIELDER_CatchTimer(3);
    ASSERT_NE(t, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        const int32_t p[3] = {receiver.pos[0] + 10, 60, receiver.pos[2]}, v[3] = {5, 0, 0};
        ball(p, v, false);
        m.ball.kind = 0;
        m.holder = 0;
        m.contest = c.contest;
        m.thrower = MATCH_ActorHandle(m, &thrower);
        m.chaser = MATCH_ActorHandle(m, &receiver);
        m.forcedOutcome = c.forced;
        receiver.action = FIELDER_ACTION_CATCHING;
        receiver.figure.id = t->anim;
        receiver.figure.frame = t->frame1;
        FIELDER_CatchState() = 3;
        FIELDER_CatchStep(&receiver);
        const std::vector<Line> calls = only({"PBP_SayFielderPlay"});
        ASSERT_EQ(calls.size(), c.calls) << text(lines);
        if (c.calls) {
            EXPECT_EQ(calls[0], (Line{"PBP_SayFielderPlay", {0, idOf(receiver)}, 20}));
        }
    }
    m.contest = 0;
}

// The home run's second word at 27, after the call at 28: whether it stayed in the park, how
// far it went (feet) and, for one that left, whether the ball still lies where it came down.
TEST_F(BallTalk, TheHomeRunCallIsFollowedByItsSecondWord) {
    MatchState& m = MATCH_state;
    const FieldPoint& plate = m.basePoint[0];
    const int32_t home[3] = {plate.x, plate.y, plate.z};
    struct Case {
        const char* what;
        uint8_t outOfPlay;
        int32_t ballAt;  // units short of the landing point
        int16_t inside, near;
    };
    const Case cases[] = {
        {"inside the park", 0, 0, 1, 0},
        {"out of the park, lying where it came down", 1, 0, 0, 1},
        {"out of the park, bounced back toward the field", 1, 400, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        const int32_t landing[3] = {-3000, 0, 3000};
        const int32_t p[3] = {-3000 + c.ballAt, 0, 3000 - c.ballAt}, v[3] = {0, 0, 0};
        ball(p, v, false);
        for (int i = 0; i < 3; ++i) m.ball.landingPoint[i] = landing[i];
        m.ball.outOfPlay = c.outOfPlay;
        PLAY_StateHomeRun();
        const std::vector<Line> hr = only({"PBP_SayHomeRunCall", "PBP_SayHomeRunFollowUp"});
        ASSERT_EQ(hr.size(), 2u) << text(lines);
        EXPECT_EQ(hr[0].name, "PBP_SayHomeRunCall");
        EXPECT_EQ(hr[0].priority, 28);
        const int16_t feet = static_cast<int16_t>(MATCH_GroundDistance(home, landing));
        EXPECT_EQ(hr[1], (Line{"PBP_SayHomeRunFollowUp", {c.inside, feet, c.near, hr[0].args[1]}, 27}));
        m.homeRun = 0;
    }
}

// A ball sounds once as it starts to roll, louder the faster it goes; a ball at rest or still
// flying makes no roll.
TEST_F(BallTalk, ABallSoundsOnceAsItStartsToRoll) {
    struct Case {
        const char* what;
        int32_t height, speed;
        long rolls;
    };
    const Case cases[] = {
        {"a grounder", 0, 6, 1},
        {"a ball at rest", 0, 0, 0},
        {"a fly high over the field", 3000, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MATCH_state.hitType = 0;
        firstFlight();
        heard.clear();
        const int32_t p[3] = {-1000, c.height, 1000}, v[3] = {-c.speed, 0, c.speed};
        ball(p, v, c.height > 0);
        for (int t = 0; t < 15; ++t) BALL_UpdateTick();
        EXPECT_EQ(std::count(heard.begin(), heard.end(), kRollSample), c.rolls);
    }
}

// After every catch the crowd calms toward the inning's level; a fielder on the ground, who
// never catches, leaves it where it was.
TEST_F(BallTalk, TheCrowdSettlesAfterEveryCatch) {
    MatchState& m = MATCH_state;
    PlayerActor& a = fielder(2);
    SETTINGS_block.errorsOption = 0;
    m.inning = 3;
    const int32_t calm = m.inning * 160 / m.inningsToPlay;
    for (const uint32_t action : {uint32_t{FIELDER_ACTION_STANDING}, uint32_t{FIELDER_ACTION_ON_GROUND}}) {
        SCOPED_TRACE(action);
        const bool standing = action == FIELDER_ACTION_STANDING;
        const int32_t p[3] = {a.pos[0] + 10, 60, a.pos[2]}, v[3] = {5, 0, 0};
        ball(p, v, false);
        a.action = action;
        GAMEAUDIO_crowd.target = 500;
        EXPECT_EQ(FIELDER_ComputeCatch(&a, 0), standing ? 1 : 0);
        EXPECT_EQ(GAMEAUDIO_crowd.target, standing ? calm : 500);
    }
}

}  // namespace
