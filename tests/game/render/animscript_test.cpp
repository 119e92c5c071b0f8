/*
 * Tests the small command scripts that drive a figure's own model animation, held in fig->act. A
 * test points the figure at a label with start() and calls steps(), which reads commands until one
 * takes time, then advances that play or wait. The scripts come from the models bank or from a
 * custom bank that useScripts() builds out of raw words. In act.step, 0 means at rest or about to
 * read, 1 waiting, 2 playing forward, 3 playing backward and 5 stopped on a bad command.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/render/anim.h"
#include "tests/game/render/anim_fixture.h"
#include "tests/support/animwriter.h"

namespace {

constexpr uint16_t S = SCRIPT_SEPARATOR;
// Operands taken by each command, by number: command 0 has a sequence and a speed, the others one
// value each.
constexpr uint8_t counts[6] = {2, 1, 1, 1, 1, 1};

int sounds = 0, lastSample = -1;
void playSound(int sample, int volume) {
    ++sounds;
    lastSample = sample;
    EXPECT_EQ(volume, 127);
}

struct ActionScripts : ::testing::Test {
    animtest::Match* m = nullptr;
    FigureAnim* fig = nullptr;
    int keep = 0;
    ScriptBank custom{};
    // A member because the bank is given a pointer to these words, which must stay in place while
    // the script runs.
    std::vector<uint16_t> words;
    void SetUp() override {
        ANIM_MatchHooks h{};
        h.playSound = playSound;
        m = new animtest::Match({}, h);
        fig = m->fig(0);
        // Taken once the match exists, so TearDown drops only the labels added after it.
        keep = SCRIPT_LabelCount();
        sounds = 0;
    }
    void TearDown() override {
        // The custom bank is part of this fixture, so it is taken out of use before the fixture
        // goes away.
        ANIM_UseScriptBank(nullptr);
        SCRIPT_TruncateLabels(keep);
        delete m;
    }
    void useScripts(std::vector<uint16_t> w) {
        words = std::move(w);
        SCRIPT_InitBank(&custom, words.data(), static_cast<uint32_t>(words.size()), "FIGTEST", counts, 6);
        ANIM_UseScriptBank(&custom);
    }
    void start(int label, const ScriptBank* bank) {
        SCRIPT_Start(&fig->act.script, bank, label);
        fig->act.step = 0;
    }
    void steps(int n, int32_t rate = 65536) {
        for (int i = 0; i < n; ++i) ANIM_StepScript(fig, rate);
    }
};

}  // namespace

TEST_F(ActionScripts, TheModelsBankAndTheMorphFileAreReady) {
    ASSERT_NE(ANIM_ModelsBank(), nullptr);
    EXPECT_EQ(ANIM_ModelsBank()->scriptCount, 18);
    EXPECT_EQ(ANIM_FindScript(18), 0);
    // The top bit of a model number is ignored in the search.
    EXPECT_EQ(ANIM_FindScript(18 | 0x8000), 0);
    EXPECT_EQ(ANIM_FindScript(5), -1);
    EXPECT_EQ(ANIM_MorphSequenceCount(0), 2);
    EXPECT_EQ(ANIM_MorphFrameCount(0, 1), 60);
    EXPECT_EQ(ANIM_Morph()->frame, -1);
    EXPECT_EQ(ANIM_Morph()->vertices, 20 * 4);
}

TEST_F(ActionScripts, AResetScriptSetsItsRegistersAndThenRests) {
    fig->act.script.a = 5;
    steps(3);
    EXPECT_EQ(fig->act.step, 0);
    EXPECT_EQ(fig->act.script.a, 0);
    EXPECT_EQ(fig->act.frame, -1);
}

TEST_F(ActionScripts, PlayingRowsClampTheirSpeedAndAdvanceAboutSpeedOver40) {
    const ScriptBank* models = ANIM_ModelsBank();
    // Labels count from one and rows from zero, so label 2 is row 1.
    for (int label : {2, 3}) {  // row 1 jumps to row 2
        start(label, models);
        steps(1);
        EXPECT_EQ(fig->act.sequence, 1);
        EXPECT_EQ(fig->act.speed, 20);
        EXPECT_EQ(fig->act.step, 2);
        EXPECT_EQ(fig->act.target, 59);
        // Speed 20 adds 20 * 1638 = 32760 a step. Two steps give 65520, just under the 65536 of a
        // whole frame, and the third passes it.
        steps(2);
        EXPECT_EQ(fig->act.frame, 0);
        steps(1);
        EXPECT_EQ(fig->act.frame, 1);
        steps(200, 131072);  // the rate cancels out of a play
        EXPECT_EQ(fig->act.frame, 59);
        EXPECT_EQ(fig->act.step, 0);
    }
}

TEST_F(ActionScripts, CommandsOfTheFigureScripts) {
    useScripts({0, 1,  1,  1,  0xFFFE, S,               // 1: speed 1 plays at 2, to the frame count
                2, 3,  S,                               // 2: wait
                3, 9,  5,  10, 0,      0, 9, 4, 40, S,  // 3: sound, set frame, sequence, backward
                0, 7,  20, S,                           // 4: no such sequence
                5, 70, S,                               // 5: no such frame
                9, S,                                   // 6: no such command
                S});
    start(1, &custom);
    steps(1);
    EXPECT_EQ(fig->act.speed, 2);
    EXPECT_EQ(fig->act.target, 60);
    steps(1);
    // 1638 is 65536 / 40 rounded down.
    EXPECT_EQ(fig->act.position, 2 * 1638);

    start(2, &custom);
    steps(1);
    EXPECT_EQ(fig->act.step, 1);
    steps(2, 3277);  // a twentieth of a frame's time: one unit a step
    EXPECT_EQ(fig->act.step, 1);
    steps(1, 3277);
    EXPECT_EQ(fig->act.step, 0);

    fig->act.sequence = 0;
    start(3, &custom);
    steps(1);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(lastSample, 9);
    EXPECT_EQ(fig->act.step, 3);
    // Sequence 0 has 45 frames, so playing back by 40 from frame 44 aims at frame 4. The earlier
    // "set frame 10" is overridden by the sequence command.
    EXPECT_EQ(fig->act.frame, 44);  // a fresh sequence plays back from its last frame
    EXPECT_EQ(fig->act.target, 4);
    steps(400);
    EXPECT_EQ(fig->act.frame, 4);
    EXPECT_EQ(fig->act.step, 0);

    // A bad command parks the script at step 5, and further steps leave it there.
    for (int label : {4, 5, 6}) {
        start(label, &custom);
        steps(1);
        EXPECT_EQ(fig->act.step, 5) << label;
        steps(1);
        EXPECT_EQ(fig->act.step, 5);
    }
}

TEST_F(ActionScripts, AFigureWithoutAModelEntrySkipsSetSequence) {
    useScripts({0, 1, 30, 2, 1, S, S});
    // No entry for the model is not an error, unlike a missing sequence: the command is passed
    // over and the script goes on to its wait.
    fig->act.model = 77;
    fig->act.sequence = 0;
    start(1, &custom);
    steps(1);
    EXPECT_EQ(fig->act.sequence, 0);
    EXPECT_EQ(fig->act.step, 1);
}

TEST_F(ActionScripts, PosesAreSavedAroundReplaysAndPausedMatchesStepNothing) {
    fig->act.sequence = 1;
    fig->act.frame = 12;
    m->fig(21)->act.frame = 3;
    ANIM_SaveScriptPose();
    fig->act.frame = 30;
    m->fig(21)->act.frame = 7;
    ANIM_RestoreScriptPose();
    EXPECT_EQ(fig->act.frame, 12);
    EXPECT_EQ(m->fig(21)->act.frame, 3);

    start(3, ANIM_ModelsBank());
    // The second argument is the pause: nonzero leaves the script unread.
    ANIM_StepAllScripts(65536, 1);
    EXPECT_EQ(fig->act.step, 0);
    ANIM_StepAllScripts(65536, 0);
    EXPECT_EQ(fig->act.step, 2);
}
