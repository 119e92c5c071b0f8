/*
 * Checks how stadium objects move: wrapping slides, triggered slides, back-and-forth slides and
 * turns. Most tests build a quad with motion data, load it through the fixture, advance it with
 * STADIUM_MoveObjects, whose second argument is the elapsed ticks, and read the vertices back.
 * Position, flags and delay carry over between those calls, so the expected values depend on their
 * order. The last test runs the latch and reverse steps directly on local variables.
 */
#include <gtest/gtest.h>

#include "tests/game/render/stadium_fixture.h"

using namespace stadiumwriter;

namespace {

// A one-vertex-wide mover: a quad at x 0..10 sliding along x.
Object slider(uint16_t flags, int16_t speed, int16_t upper, uint16_t delay = 0) {
    Object o = quad(0x10, 0, 2000, 10, 2100, 40);
    o.motion.flags = flags;
    o.motion.speed = speed;
    // 32767 loads as 1.0, a unit axis, so the speed is the distance moved per tick.
    o.motion.axis = {32767, 0, 0};
    o.motion.lower = 0;
    o.motion.upper = upper;
    o.motion.delay = delay;
    return o;
}

}  // namespace

struct MovingObjects : StadiumFixture {
    StadiumObject* mover() { return STADIUM_Objects.groups[11].objects[0]; }
    float x() { return mover()->vertices[0]; }
};

TEST_F(MovingObjects, UntriggeredSlideWraps) {
    ASSERT_EQ(load({slider(1, 3, 10)}), 1);
    // Vertex 0 sits at x 0; vertex 2 at x 10 is already at the limit and wraps at once.
    STADIUM_MoveObjects(0, 2);
    EXPECT_FLOAT_EQ(x(), 6.0f);
    // Coordinates lie three to a vertex, so index 6 is the x of vertex 2: 10 + 3 * 2 - 10 = 6.
    EXPECT_FLOAT_EQ(mover()->vertices[6], 6.0f);
    STADIUM_MoveObjects(0, 2);  // 12 reaches the limit: back by the span
    EXPECT_FLOAT_EQ(x(), 2.0f);
    EXPECT_EQ(mover()->motion, 1);
}

TEST_F(MovingObjects, TriggeredSlideRunsWaitsJumpsBackAndWaitsForTheNextTrigger) {
    Object o = slider(1 | 0x100, 5, 100, 3);
    o.vertices = {{0, 40, 0}, {0, 40, 1}, {1, 40, 1}, {1, 40, 0}};
    // With one shared x the whole quad reaches the limit of 100 in the same step.
    for (auto& v : o.vertices) v[0] = 0;  // every vertex at x 0
    ASSERT_EQ(load({o}), 1);
    STADIUM_MoveObjects(0, 4);
    EXPECT_FLOAT_EQ(x(), 0.0f) << "still without its trigger";
    STADIUM_EventWord = 0x200;  // another trigger bit
    STADIUM_MoveObjects(0, 4);
    EXPECT_FLOAT_EQ(x(), 0.0f);
    STADIUM_EventWord = 0x100;
    STADIUM_MoveObjects(0, 10);
    // The trigger only starts the run: with the word cleared, the next ten ticks still carry x
    // from 50 to 100.
    STADIUM_EventWord = 0;
    EXPECT_FLOAT_EQ(x(), 50.0f);
    EXPECT_TRUE(mover()->motion & MOTION_RUNNING);
    STADIUM_MoveObjects(0, 10);  // reaches 100: the run ends there
    EXPECT_FLOAT_EQ(x(), 100.0f);
    EXPECT_EQ(mover()->motion & (MOTION_RUNNING | MOTION_WAITING | MOTION_RETURN),
              MOTION_WAITING | MOTION_RETURN);
    STADIUM_MoveObjects(0, 2);  // delay 3 -> 1
    EXPECT_FLOAT_EQ(x(), 100.0f);
    EXPECT_EQ(mover()->delay, 1);
    // Two ticks use up the remaining delay of 1, x becomes 100 + 5 * 2 - 100 = 10, and the delay
    // is reloaded to 3.
    STADIUM_MoveObjects(0, 2);  // delay over: the step and the jump back in one frame
    EXPECT_FLOAT_EQ(x(), 10.0f);
    EXPECT_EQ(mover()->motion & (MOTION_RUNNING | MOTION_WAITING | MOTION_RETURN), 0);
    EXPECT_EQ(mover()->delay, 3);
    STADIUM_MoveObjects(0, 10);
    EXPECT_FLOAT_EQ(x(), 10.0f) << "waits for the next trigger";
    STADIUM_EventWord = 0x100;
    STADIUM_MoveObjects(0, 2);
    EXPECT_FLOAT_EQ(x(), 20.0f);
}

TEST_F(MovingObjects, BackAndForthReversesWithMirroredLimits) {
    Object o = slider(2, 10, 30);
    for (auto& v : o.vertices) v[0] = 0;
    ASSERT_EQ(load({o}), 1);
    std::vector<float> path;
    for (int i = 0; i < 8; ++i) {
        STADIUM_MoveObjects(0, 1);
        path.push_back(x());
    }
    EXPECT_EQ(path, (std::vector<float>{10, 20, 30, 20, 10, 0, 10, 20}));
    // The path turned twice, at 30 and at 0, so axis and limits are back at their loaded values.
    EXPECT_FLOAT_EQ(mover()->axis[0], 1.0f);
    EXPECT_FLOAT_EQ(mover()->lower, 0.0f);
    EXPECT_FLOAT_EQ(mover()->upper, 30.0f);
}

TEST_F(MovingObjects, TurnRotatesAboutTheAxisByArcminutes) {
    Object o = slider(3, 5400, 0);  // 90 degrees a tick
    o.vertices = {{100, 0, 0}, {100, 0, 0}, {100, 0, 0}, {100, 0, 0}};
    o.motion.axis = {0, 32767, 0};
    ASSERT_EQ(load({o}), 1);
    STADIUM_MoveObjects(0, 1);
    // 5400 arcminutes about +y take (100, 0, 0) to (0, 0, -100).
    EXPECT_NEAR(mover()->vertices[0], 0.0f, 1e-3);
    EXPECT_NEAR(mover()->vertices[2], -100.0f, 1e-3);
}

TEST_F(MovingObjects, LatchLeavesUntriggeredObjectsAlone) {
    uint16_t flags = 1 | MOTION_RUNNING;
    float speed = 1, axis[3] = {1, 0, 0}, lower = 0, upper = 5;
    uint16_t delay = 0, reload = 7;
    // The state holds pointers, so both calls below act on these locals.
    MotionState s{&flags, &speed, axis, &lower, &upper, &delay, &reload};
    STADIUM_LatchMotion(&s);
    EXPECT_EQ(flags, 1 | MOTION_RUNNING);
    STADIUM_ReverseMotion(&s);
    EXPECT_FLOAT_EQ(axis[0], -1.0f);
    // Limits are measured along the axis, so reversing it negates and swaps them: 0..5 becomes
    // -5..0.
    EXPECT_FLOAT_EQ(lower, -5.0f);
    EXPECT_FLOAT_EQ(upper, 0.0f);
}
