/*
 * Tests how figures play their animations: starting, stepping, ending, queuing, looping, event
 * dispatch, and the pose and joint matrices worked out for a frame. The Playback fixture builds a
 * new match for each test from the table made by sequences() and installs handlers that write to
 * file-level variables, which SetUp clears. Playback tests start a sequence, advance it with
 * steps() and read the figure or those variables. Pose tests instead choose a frame with
 * ANIM_SetFrame and call ANIM_ComputePose, which also moves the owner when the sequence travels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/render/anim.h"
#include "tests/game/render/anim_fixture.h"
#include "tests/support/animwriter.h"

using namespace animwriter;

namespace {

// Indexes into the table built by sequences(); a value here and its slot there have to change
// together.
enum {
    EVENTS = 0,
    FASTEVENTS = 1,
    LOOP = 2,
    LOCKED = 3,
    SHORT = 4,
    INTERP = 5,
    TRAVEL = 6,
    HELD = 7,
    STILL = 8
};

// A key spans 1 << shift frames, so shifts {0, 2} make 1 + 4 = 5 frames and {0, 2, 3} make 13.
// Angles in a later key are differences from the key before, while the root's y is an absolute
// height.
Key key(int16_t shift, std::vector<std::array<int16_t, 3>> angles, int16_t x = 0, int16_t y = 40,
        int16_t z = 0) {
    Key k;
    k.shift = shift;
    k.root[0] = x;
    k.root[1] = y;
    k.root[2] = z;
    k.angles = std::move(angles);
    return k;
}

std::vector<Sequence> sequences() {
    // Each slot starts as a one-frame sequence, and 159 slots make 158, the highest index played
    // below, valid.
    std::vector<Sequence> s(159, simpleSequence(20, 600, {0}));
    s[EVENTS] = simpleSequence(20, 600, {0, 2, 3});
    s[EVENTS].events = {{1, 5}, {2, 6}, {3, 7}};
    // Copied after the events are filled in, so both sequences carry them. At 1800 against 600
    // this one moves three frames a tick instead of one.
    s[FASTEVENTS] = s[EVENTS];
    s[FASTEVENTS].rate = 1800;
    s[LOOP] = simpleSequence(20, 600, {0, 2});
    s[LOOP].flags = ANIMF_LOOP;
    s[LOCKED] = simpleSequence(20, 600, {0, 1});
    s[LOCKED].flags = ANIMF_LOCKED | ANIMF_BAT;
    s[SHORT] = simpleSequence(20, 600, {0, 0});
    s[INTERP].rate = 600;
    // The second key lies four frames after the first, so frame 2 is exactly half way: the first
    // angle there is 100 + 40 * 2 / 4 = 120.
    s[INTERP].keys = {key(0, {{100, 200, 300}, {4000, 0, 0}}, 0, 40),
                      key(2, {{40, -80, 8}, {200, 0, 0}}, 0, 60)};
    s[TRAVEL].rate = 600;
    s[TRAVEL].flags = ANIMF_TRAVEL;
    // Here z is the distance covered during a key, not a position. 64 quarter units are 16 units,
    // covered at once by a one-frame key and at 4 a frame by the four-frame key.
    s[TRAVEL].keys = {key(0, {}, 0, 40, 0), key(0, {}, 0, 40, 64), key(2, {}, 0, 40, 64),
                      key(0, {}, 0, 40, 64)};
    s[HELD] = s[INTERP];
    s[HELD].flags = ANIMF_ROOTHELD;
    // A sideways root that must not show in the pose; INTERP has 0 here, so without this the test
    // of ROOTHELD would prove nothing.
    s[HELD].keys[0].root[0] = 200;
    s[STILL].keys = {key(0, {})};
    s[158] = simpleSequence(20, 600, {0});
    return s;
}

struct Fired {
    int id;
    int frame;
};
std::vector<Fired> fired;
void recordEvent(FigureAnim* fig, int id) { fired.push_back({id, fig->frame}); }

int endCalls = 0;
void onEnd(FigureAnim*) { ++endCalls; }
// Starts a new sequence from inside the end callback. Heading 1024 keeps the figure's current
// heading.
void startLoop(FigureAnim* fig) {
    ++endCalls;
    ANIM_Play(fig, LOOP, 1024, 0);
}
const ANIM_Callback callbackTable[] = {onEnd, startLoop};

uint32_t ownerStatus = 0;
void setOwnerStatus(FigureAnim*, uint32_t v) { ownerStatus = v; }

struct Playback : ::testing::Test {
    animtest::Match* m = nullptr;
    FigureAnim* fig = nullptr;
    void SetUp() override {
        ANIM_MatchHooks h{};
        h.setOwnerStatus = setOwnerStatus;
        m = new animtest::Match(sequences(), h);
        fig = m->fig(0);
        // These variables live outside the fixture object, so a new Playback does not reset them
        // by itself.
        fired.clear();
        endCalls = 0;
        ownerStatus = 0;
        ANIM_SetEventHandler(recordEvent);
        ANIM_SetCallbackTable(callbackTable, 2);
    }
    void TearDown() override { delete m; }
    // Steps figure 0 only. With ticksPerStep at 1 and a rate of 600, one step is one frame.
    void steps(int n) {
        for (int i = 0; i < n; ++i) ANIM_Step(fig);
    }
};

}  // namespace

TEST_F(Playback, FiguresStartFromTheirMatchDefaults) {
    EXPECT_EQ(fig->id, -1);
    EXPECT_EQ(fig->heading, 640);
    EXPECT_EQ(fig->queued, ANIM_NOANIM);
    EXPECT_EQ(fig->playerOwner, 1u);
    // Owner numbers count from one: figure 0 has 1 and figure 20 has 21.
    EXPECT_EQ(m->fig(20)->umpireOwner, 21u);
    // 1.2 in 16.16 fixed point: 1.2 * 65536 = 78643.2.
    EXPECT_EQ(m->fig(20)->girthScale, 78643);
    EXPECT_EQ(m->fig(20)->act.step, 4);
    EXPECT_EQ(m->fig(25)->act.model, -1);
    EXPECT_EQ(fig->jointCount, 20);
    EXPECT_EQ(m->fig(21)->jointCount, 16);
    EXPECT_NE(ANIM_JointAngles(fig), ANIM_JointAngles(m->fig(1)));
}

TEST_F(Playback, StartKeepsWhatItIsAskedToKeep) {
    // ENDED is set beforehand to show that a start clears it, while MIRRORED and HOLDER survive.
    fig->flags = ANIMF_MIRRORED | ANIMF_HOLDER | ANIMF_ENDED;
    ANIM_Start(fig, EVENTS, 300, 5, 131072, 70000);
    EXPECT_EQ(fig->heading, 300);
    EXPECT_EQ(fig->frame, 5);
    EXPECT_EQ(fig->position, 5 << 16);
    EXPECT_EQ(fig->flags, ANIMF_MIRRORED | ANIMF_HOLDER);
    // Heading 1024, frame -1 and the two zero rates each mean "keep the old value". Frame 5 is
    // kept too, but LOCKED has only 1 + 2 = 3 frames.
    ANIM_Start(fig, LOCKED, 1024, -1, 0, 0);
    EXPECT_EQ(fig->heading, 300);
    EXPECT_EQ(fig->frame, 2);  // kept, then clamped to the last frame
    EXPECT_EQ(fig->speed, 131072);
    EXPECT_EQ(fig->travelRate, 70000);
    EXPECT_EQ(fig->flags, ANIMF_MIRRORED | ANIMF_HOLDER | ANIMF_LOCKED | ANIMF_BAT);
    EXPECT_EQ(fig->frameCount, 3);
}

TEST_F(Playback, LockedFigureIgnoresStartsUntilItsSequenceEnds) {
    ANIM_Play(fig, LOCKED, 0, 0);
    ANIM_Play(fig, EVENTS, 0, 0);
    EXPECT_EQ(fig->id, LOCKED);
    // Two steps reach frame 2, the last one. The lock holds until a further step runs past the
    // end.
    steps(2);
    ANIM_Play(fig, EVENTS, 0, 0);
    EXPECT_EQ(fig->id, LOCKED);
    steps(1);
    EXPECT_TRUE(fig->flags & ANIMF_ENDED);
    EXPECT_FALSE(fig->flags & ANIMF_LOCKED);
    ANIM_Play(fig, EVENTS, 0, 0);
    EXPECT_EQ(fig->id, EVENTS);
}

TEST_F(Playback, EndParksOnTheLastFrameAndCallsBackOnce) {
    ANIM_Play(fig, SHORT, 0, 0);
    // Frame 0 asks for the callback at the end of the sequence rather than at a given frame.
    ANIM_SetCallback(fig, onEnd, 0);
    steps(1);
    EXPECT_EQ(fig->frame, 1);
    EXPECT_EQ(endCalls, 0);
    steps(3);
    EXPECT_EQ(fig->frame, 1);
    // One fixed-point unit short of frame 2, so the whole part of the position still names the
    // last frame.
    EXPECT_EQ(fig->position, (2 << 16) - 1);
    EXPECT_TRUE(fig->flags & ANIMF_ENDED);
    EXPECT_EQ(endCalls, 1);
}

TEST_F(Playback, TheQueuedAnimationFollowsUnlessTheCallbackStartsAnother) {
    ANIM_Play(fig, SHORT, 0, 0);
    ANIM_QueueNext(fig, EVENTS, 100, 65536000);
    steps(2);
    EXPECT_EQ(fig->id, EVENTS);
    EXPECT_EQ(fig->heading, 100);
    EXPECT_EQ(fig->frame, 0);
    EXPECT_EQ(fig->queued, ANIM_NOANIM);

    ANIM_Play(fig, SHORT, 0, 0);
    // The callback gets its turn before the queued animation. Once it has started LOOP, the queued
    // EVENTS must not replace it.
    ANIM_SetCallback(fig, startLoop, 0);
    ANIM_QueueNext(fig, EVENTS, 100, 65536000);
    steps(2);
    EXPECT_EQ(endCalls, 1);
    EXPECT_EQ(fig->id, LOOP);

    ANIM_Play(fig, SHORT, 0, 0);
    ANIM_QueueNext(fig, 158, 1024, 65536);
    steps(2);
    EXPECT_EQ(fig->id, 158);
    EXPECT_EQ(ownerStatus, 512u);
}

TEST_F(Playback, LoopingWrapsAndNeverCallsBack) {
    ANIM_Play(fig, LOOP, 0, 0);
    // The end callback is set on purpose: wrapping round does not count as an end.
    ANIM_SetCallback(fig, onEnd, 0);
    steps(7);
    EXPECT_EQ(fig->frame, 2);  // five frames: 7 mod 5
    EXPECT_EQ(endCalls, 0);
    EXPECT_FALSE(fig->flags & ANIMF_ENDED);
}

TEST_F(Playback, FrameCallbackFiresWhenItsFrameIsPassed) {
    ANIM_Play(fig, FASTEVENTS, 0, 0);
    // The step goes from frame 0 straight to 3, so frame 2 is never the current frame; passing it
    // has to be enough. The callback is then used up and reads 0.
    ANIM_SetCallback(fig, onEnd, 2);
    steps(1);
    EXPECT_EQ(fig->frame, 3);
    EXPECT_EQ(endCalls, 1);
    EXPECT_EQ(fig->callback, 0u);
}

TEST_F(Playback, EventsFireWhenTheFigureLeavesTheirFrame) {
    ANIM_Play(fig, EVENTS, 0, 0);
    steps(1);
    EXPECT_TRUE(fired.empty());
    steps(1);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].id, 5);
    EXPECT_EQ(fired[0].frame, 1);  // the dispatch sees the frame being left
    // These steps leave frames 2 and 3. The twenty after them run beyond the 13 frames and must
    // not fire anything again.
    steps(2);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[2].id, 7);
    steps(20);
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(Playback, AStepOverEventFramesFiresEveryPassedEventInOrder) {
    // The ids expected after one step from frame 0. Three frames land on frame 3, whose event 7
    // waits because the figure has not left it; four frames fire it as well.
    struct Case {
        int id;
        int ticks;
        std::vector<int> afterFirst;
    } cases[] = {{FASTEVENTS, 1, {5, 6}}, {EVENTS, 4, {5, 6, 7}}, {EVENTS, 3, {5, 6}}};
    for (const Case& c : cases) {
        fired.clear();
        animtest::ticksPerStep = c.ticks;
        ANIM_Play(fig, c.id, 0, 0);
        steps(1);
        std::vector<int> ids;
        for (const Fired& f : fired) ids.push_back(f.id);
        EXPECT_EQ(ids, c.afterFirst) << c.id << " at " << c.ticks;
        // The second step fires whatever was still waiting and repeats nothing, so each case ends
        // at three.
        steps(1);
        EXPECT_EQ(fired.size(), 3u);
    }
    animtest::ticksPerStep = 1;
}

TEST_F(Playback, AStartPastAnEventLeavesItBehind) {
    ANIM_Play(fig, EVENTS, 0, 2);
    steps(1);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].id, 6);
}

namespace {
void restartOnEvent(FigureAnim* fig, int id) {
    fired.push_back({id, fig->frame});
    ANIM_Play(fig, STILL, 1024, 0);
}
}  // namespace

TEST_F(Playback, AHandlerThatRestartsTheFigureEndsTheStep) {
    ANIM_SetEventHandler(restartOnEvent);
    // Four ticks would pass all three events. The first handler call starts STILL, so the other
    // two are dropped and no leftover movement reaches the new sequence.
    animtest::ticksPerStep = 4;
    ANIM_Play(fig, EVENTS, 0, 0);
    steps(1);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fig->id, STILL);
    EXPECT_EQ(fig->frame, 0);
}

TEST_F(Playback, TicksForAFigureUseItsSpeed) {
    // Speed 131072 is 2.0 and stretches time, so each frame takes two ticks. Starting at frame 3
    // of 13 leaves 10 frames.
    ANIM_PlayAtRate(fig, EVENTS, 0, 3, 131072);
    EXPECT_EQ(ANIM_TicksRemaining(fig), 20);  // 10 frames x 600 / 600 x 2.0
    EXPECT_EQ(ANIM_TicksFor(fig, 2), 4);
}

TEST_F(Playback, PoseInterpolatesBetweenKeysAlongTheShortWay) {
    int32_t* owner = ANIM_OwnerPosition(fig);
    ANIM_Play(fig, INTERP, 0, 2);
    ANIM_ComputePose(fig, owner);
    // Joints lie four values apart, so a[4] is the first angle of the second joint.
    const int16_t* a = ANIM_JointAngles(fig);
    EXPECT_EQ(a[0], 120);
    EXPECT_EQ(a[1], 160);
    EXPECT_EQ(a[2], 304);
    EXPECT_EQ(a[4], 4100);  // 4000 to 4200 crosses the half turn: steps of +50
    // Root heights come out multiplied by 32: half way from 40 to 60 is 50, and 50 * 32 = 1600.
    EXPECT_EQ(fig->rootOffset[1], 1600);
    ANIM_SetFrame(fig, 4);
    ANIM_ComputePose(fig, owner);
    EXPECT_EQ(a[0], 140);
    EXPECT_EQ(a[1], 120);
    EXPECT_EQ(fig->rootOffset[1], 1920);

    // Stepping frame by frame gives the pose that a fresh decode gives.
    FigureAnim* other = m->fig(1);
    ANIM_Play(other, INTERP, 0, 0);
    for (int f = 0; f <= 3; ++f) {
        ANIM_SetFrame(other, f);
        ANIM_ComputePose(other, ANIM_OwnerPosition(other));
    }
    ANIM_SetFrame(fig, 3);
    // Forgetting the last posed sequence forces a full decode, to compare with the pose reached
    // step by step.
    fig->lastPosedId = -1;
    ANIM_ComputePose(fig, owner);
    const int16_t* b = ANIM_JointAngles(other);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a[i], b[i]) << i;
}

TEST_F(Playback, SamePoseTwiceDecodesNothing) {
    int32_t* owner = ANIM_OwnerPosition(fig);
    ANIM_Play(fig, INTERP, 0, 2);
    ANIM_ComputePose(fig, owner);
    int16_t* a = ANIM_JointAngles(fig);
    // A marker that survives only if the second call leaves the angles alone.
    a[0] = 7777;
    ANIM_ComputePose(fig, owner);
    EXPECT_EQ(a[0], 7777);
    // Going back must decode from the keys, 100 + 40 / 4 = 110, and not build on the marker.
    ANIM_SetFrame(fig, 1);
    ANIM_ComputePose(fig, owner);
    EXPECT_EQ(a[0], 110);
}

TEST_F(Playback, RootHeldSequencesKeepTheRootOverTheFeet) {
    ANIM_Play(fig, HELD, 0, 0);
    ANIM_ComputePose(fig, ANIM_OwnerPosition(fig));
    // The root's x of 200 is dropped while its height still comes through as 40 * 32 = 1280.
    EXPECT_EQ(fig->rootOffset[0], 0);
    EXPECT_EQ(fig->rootOffset[1], 1280);
    ANIM_Play(fig, INTERP, 256, 0);
    fig->lastPosedId = -1;
    ANIM_ComputePose(fig, ANIM_OwnerPosition(fig));
    EXPECT_EQ(fig->rootOffset[0], 0);
}

namespace {
int blocked = 0;
int travelBlocked(FigureAnim*, const int32_t*, const int32_t*) { return blocked; }
}  // namespace

TEST_F(Playback, TravelSequencesMoveTheOwner) {
    ANIM_MatchHooks h{};
    h.ticks = animtest::hookTicks;
    h.travelBlocked = travelBlocked;
    ANIM_SetMatchHooks(&h);
    int32_t* owner = ANIM_OwnerPosition(fig);
    owner[0] = 100;
    owner[2] = 200;
    ANIM_Play(fig, TRAVEL, 0, 0);
    // Each pose adds the travel since the frame posed before it, so the frames are taken in turn.
    for (int f = 0; f <= 6; ++f) {
        ANIM_SetFrame(fig, f);
        ANIM_ComputePose(fig, owner);
        const int expected[] = {200, 216, 220, 224, 228, 232, 248};
        EXPECT_EQ(owner[2], expected[f]) << f;
        EXPECT_EQ(owner[0], 100);
    }
    auto poseThrough = [&](int heading, int last) {
        ANIM_Play(fig, TRAVEL, heading, 0);
        for (int f = 0; f <= last; ++f) {
            ANIM_SetFrame(fig, f);
            ANIM_ComputePose(fig, owner);
        }
    };
    blocked = 1;  // a wall or a replay keeps the owner where he was
    poseThrough(0, 6);
    EXPECT_EQ(owner[2], 248);
    blocked = 0;
    // Heading a quarter turn on: the same travel goes along x.
    poseThrough(256, 2);
    EXPECT_EQ(owner[2], 248);
    // Frames 1 and 2 cover 16 + 4 = 20. Travel refused during the blocked run is not made up here.
    EXPECT_EQ(owner[0], 100 - 20);
}

TEST_F(Playback, JointPositionsFollowTheSkeletonAndShiftOnAPureMove) {
    int32_t* owner = ANIM_OwnerPosition(fig);
    owner[0] = 100;
    owner[1] = 0;
    owner[2] = 200;
    ANIM_Play(fig, STILL, 0, 0);
    int32_t p[3];
    ANIM_GetJointPosition(fig, 0, p);
    EXPECT_EQ(p[0], 100);
    EXPECT_EQ(p[1], 11);  // root height 40 quarter units over the owner's y + 1
    EXPECT_EQ(p[2], 200);
    ANIM_GetJointPosition(fig, 8, p);
    EXPECT_EQ(p[1], 19);  // a chain of bones 16 high at height scale 1/4
    EXPECT_EQ(ANIM_BuildJointMatrices(fig, owner, 0), 0);
    owner[0] += 3;
    EXPECT_EQ(ANIM_BuildJointMatrices(fig, owner, 0), 1);
    const float* mats = ANIM_JointMatrices(fig);
    // Twelve floats to a joint with the translation from index 9, so this is the x of joint 8
    // after the matrices were only shifted. The forced rebuild below must agree with it.
    const float moved = mats[12 * 8 + 9];
    ANIM_GetJointPosition(fig, 8, p);
    EXPECT_EQ(p[0], 103);
    fig->matricesDirty = 1;
    ANIM_BuildJointMatrices(fig, owner, 0);
    EXPECT_FLOAT_EQ(mats[12 * 8 + 9], moved);
    int16_t ang[3];
    int32_t q[3];
    // No joint 99 exists, yet the output must still be written, since q starts uninitialised.
    ANIM_GetJointTransform(fig, 99, q, ang);
    EXPECT_EQ(q[0], 0);
}

TEST_F(Playback, AFrameOutsideTheSequenceIsPosedAtItsNearestEnd) {
    ANIM_Play(fig, INTERP, 0, 0);
    // INTERP has frames 0 to 4, so 50 poses as frame 4 and -7 as frame 0.
    ANIM_SetFrame(fig, 50);
    ANIM_ComputePose(fig, ANIM_OwnerPosition(fig));
    EXPECT_EQ(ANIM_JointAngles(fig)[0], 140);
    ANIM_SetFrame(fig, -7);
    ANIM_ComputePose(fig, ANIM_OwnerPosition(fig));
    EXPECT_EQ(ANIM_JointAngles(fig)[0], 100);
}
