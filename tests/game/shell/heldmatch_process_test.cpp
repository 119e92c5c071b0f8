// A seeded computer-only match left mid-inning, saved with its held game, and taken up by
// another process plays on as the match that was never left: the same record to the end,
// the block's digest and the play log's included. Drawing its frames changes nothing of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/shell/process_fixture.h"
#include "tests/support/sampleinstall.h"

namespace {

// The helper lies beside netpeer, in the build's top folder.
std::string helper() {
    std::string path = NETPEER;
    return path.substr(0, path.size() - std::string("netpeer").size()) + "heldmatch";
}

const std::vector<std::string> kSeeded = {"BALLYARD_SEED=1234", "BALLYARD_VIRTUAL_CLOCK=150"};
constexpr int kBound = 300;  // seconds for one run under the sanitizers

// The record without the frame count, which says how the frames fell, not how the match went.
std::string record(const std::string& out, int* frames) {
    std::istringstream lines(out);
    std::string line, kept;
    while (std::getline(lines, line)) {
        if (line.rfind("frames ", 0) == 0)
            *frames = std::stoi(line.substr(7));
        else
            kept += line + "\n";
    }
    return kept;
}

class HeldMatch : public ShellProcessTest {
  protected:
    void SetUp() override {
        ShellProcessTest::SetUp();
        install_sample();
    }
    // Runs the helper to its end; its standard output.
    std::string run(const std::vector<std::string>& args, const std::string& tag) {
        const pid_t pid = spawn(helper(), args, tag, kSeeded);
        EXPECT_GT(pid, 0);
        if (pid <= 0) return "";
        EXPECT_EQ(finish(pid, kBound), 0) << text(tag + ".err").substr(0, 2000);
        return text(tag + ".out");
    }
};

// Frames the match is left after; each leave is saved, taken up by a third process and played
// to the end: 250 as a batted ball is fielded, 310 with one still in the air, 400 between
// plays, 600 with a pitch on its way to the plate.
const int kLeavePoints[] = {250, 310, 400, 600};

TEST_F(HeldMatch, LeftMidInningAndTakenUpInAnotherProcessItEndsAsTheUninterruptedMatch) {
    int played = 0;
    const std::string uninterrupted = record(run({"play", "0"}, "play"), &played);
    ASSERT_NE(uninterrupted.find("digest state"), std::string::npos) << uninterrupted;
    ASSERT_NE(uninterrupted.find("run 5"), std::string::npos) << "played to its end\n" << uninterrupted;
    for (const int leftAt : kLeavePoints) {
        SCOPED_TRACE("left at frame " + std::to_string(leftAt));
        ASSERT_GT(played, leftAt + 100) << "the match is left well before its end";
        int held = 0, resumed = 0;
        const std::string hold = run({"hold", "0", std::to_string(leftAt)}, "hold");
        record(hold, &held);
        ASSERT_EQ(held, leftAt);
        ASSERT_NE(hold.find("held\n"), std::string::npos) << hold;

        const std::string taken = record(run({"resume"}, "resume"), &resumed);
        EXPECT_EQ(resumed, played - leftAt) << "the frames fall as in the uninterrupted match";
        // Every line of the record: the block's digest, the play log's, the box score.
        EXPECT_EQ(taken, uninterrupted);
    }
}

// Frames fall by the wall clock, differently on every machine of a network match: the same
// frames played with nothing drawn, and drawn on the software module (every third frame twice,
// with no tick between), leave the same block at every digest on the way and the same record.
TEST_F(HeldMatch, DrawingTheFramesChangesNothingOfTheMatch) {
    const std::string frames = "800";  // a few at-bats, a replay among them
    const std::string headless = run({"headless", "1", frames}, "headless");
    ASSERT_NE(headless.find("frame 800 digest state"), std::string::npos) << headless;
    ASSERT_NE(headless.find("\ndigest state"), std::string::npos) << headless;
    const std::string drawn = run({"drawn", "1", frames}, "drawn");
    std::istringstream a(headless), b(drawn);
    std::string x, y;
    while (std::getline(a, x)) {
        ASSERT_TRUE(std::getline(b, y)) << "the drawn play ends before: " << x;
        ASSERT_EQ(y, x) << "the drawn play parts here";
    }
    EXPECT_FALSE(std::getline(b, y)) << y;
}

// One process plays the seeded match's first frames twice, the generators put back as a new
// process has them: whatever the first play left (statics, caches, pools) the match start
// resets, so both plays leave the same block at every digest on the way and the same record.
TEST_F(HeldMatch, TwoPlaysOfOneSeedInOneProcessLeaveOneRecord) {
    const std::string out = run({"twice", "1", "600"}, "twice");
    const size_t again = out.find("again\n");
    ASSERT_NE(again, std::string::npos) << out;
    const std::string first = out.substr(0, again), second = out.substr(again + 6);
    ASSERT_NE(first.find("frame 600 digest state"), std::string::npos) << first;
    ASSERT_NE(first.find("\ndigest state"), std::string::npos) << first;
    EXPECT_EQ(second, first);
}

// The words of a line that starts with the tag, as numbers.
std::vector<int> numbers(const std::string& out, const std::string& tag) {
    std::istringstream lines(out);
    std::string line;
    std::vector<int> values;
    while (std::getline(lines, line)) {
        if (line.rfind(tag + " ", 0) != 0 && line != tag) continue;
        std::istringstream words(line.substr(tag.size()));
        for (int v; words >> v;) values.push_back(v);
    }
    return values;
}

// Through the first at-bats the picture is staged: after the introduction and the batter's
// walk-up the director stages the ball put in play, the camera is evaluated from many
// definitions, and the view moves on in many frames, nothing drawn.
TEST_F(HeldMatch, TheCameraCutsBetweenViewsThroughTheFirstAtBats) {
    const std::string out = run({"shots", "1", "400"}, "shots");
    ASSERT_EQ(numbers(out, "frames"), std::vector<int>{400}) << out;
    const std::vector<int> labels = numbers(out, "labels");
    auto started = [&](int label) { return std::find(labels.begin(), labels.end(), label) != labels.end(); };
    EXPECT_TRUE(started(50)) << "the introduction\n" << out;
    EXPECT_TRUE(started(46)) << "a batter walking up\n" << out;
    EXPECT_TRUE(started(13) || started(20) || started(33)) << "a batted ball's shots\n" << out;
    EXPECT_GE(numbers(out, "definitions").size(), 6u) << out;
    const std::vector<int> moved = numbers(out, "moved");
    ASSERT_EQ(moved.size(), 1u) << out;
    EXPECT_GE(moved[0], 40) << "frames whose view moved\n" << out;
}

}  // namespace
