// A whole half-inning between two computer sides, driven tick by tick without rendering.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/league/gamelog.h"
#include "game/match/fielder.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "tests/game/match/flow_fixture.h"
#include "tests/game/match/halfinning.h"

namespace {

using flowtest::MatchFlow;

constexpr const char* kDigestFile = "BALLYARD_HALF_INNING_DIGEST";

// Enough ticks for the four walks and the run the last of them forces in.
constexpr int64_t kWalkTicks = 7000;
constexpr int32_t kNoSpeedRemembered = 85;

struct HalfInning : MatchFlow {
    static halfinning::Result play() { return halfinning::playHalf(200000); }
    static halfinning::Result walks() { return halfinning::playHalf(kWalkTicks, false); }
};

TEST_F(HalfInning, FourWalksForceInARunBookedInTheLineScoreTheTotalAndThePlayLog) {
    MatchState& m = MATCH_state;
    const halfinning::Result r = walks();
    EXPECT_TRUE(r.sawStartOfHalf);
    EXPECT_GE(r.pitches, 16);
    EXPECT_EQ(m.totals[1].runs, 1);
    EXPECT_EQ(m.runsByInning[1][0], 1);
    EXPECT_EQ(r.runsLogged, 1);
    EXPECT_EQ(m.totals[0].runs, 0);
    EXPECT_LE(m.outs, 1);  // the fifth batter may have struck out already
    halfinning::write_digest(kDigestFile, r.digest);
}

TEST_F(HalfInning, ThreeOutsEndTheHalfWithTheRunsBooked) {
    MatchState& m = MATCH_state;
    const halfinning::Result r = play();
    ASSERT_TRUE(r.finished) << "state " << int(m.flowState) << " outs " << int(m.outs) << " batters "
                            << int(m.battersThisHalf) << " count " << int(m.balls) << "-" << int(m.strikes)
                            << " runs " << int(m.totals[1].runs) << " pitches " << r.pitches
                            << " in position " << FIELDER_AllInPosition();
    EXPECT_TRUE(r.sawStartOfHalf);
    EXPECT_EQ(r.outsAtEnd, 3);
    EXPECT_GE(r.pitches, 4 * 4 + 3 * 3);
    EXPECT_EQ(m.totals[1].runs, 1);  // the fourth walk forced in the runner from third
    // The visitors batted: their line score, their total and the runs the play log booked agree.
    EXPECT_EQ(m.runsByInning[1][0], m.totals[1].runs);
    EXPECT_EQ(r.runsLogged, m.totals[1].runs);
    EXPECT_EQ(m.totals[0].runs, 0);
    EXPECT_EQ(m.battingSide, 0);  // the home half has begun
}

uint64_t digest_in_another_process() {
    return halfinning::digest_from_process(
        kDigestFile, "HalfInning.FourWalksForceInARunBookedInTheLineScoreTheTotalAndThePlayLog");
}

// A second match in the same process starts from what the first left behind (the match
// block is only cleared once after start-up, and the pitching and fielding code keep state of
// their own): it must still replay the first byte for byte.
TEST_F(HalfInning, ASecondMatchInTheSameProcessReplaysTheFirst) {
    auto block = [] {
        std::vector<uint8_t> b(sizeof(MatchState));
        std::memcpy(b.data(), &MATCH_state, b.size());
        return b;
    };
    const halfinning::Result first = walks();
    const std::vector<uint8_t> firstBlock = block();
    ASSERT_GE(first.pitches, 16);
    ASSERT_NE(PITCH_GetRememberedSpeed(0), kNoSpeedRemembered);
    TearDown();
    SetUp();
    EXPECT_EQ(PITCH_GetRememberedSpeed(0), kNoSpeedRemembered);
    EXPECT_EQ(PITCH_GetRememberedSpeed(1), kNoSpeedRemembered);
    EXPECT_EQ(PITCH_StaminaFraction(), 0);
    const halfinning::Result second = walks();
    const std::vector<uint8_t> secondBlock = block();
    EXPECT_EQ(second.pitches, first.pitches);
    size_t differ = 0;
    for (size_t i = 0; i < firstBlock.size(); ++i)
        if (firstBlock[i] != secondBlock[i] && differ++ < 8)
            ADD_FAILURE() << "byte 0x" << std::hex << i << " differs";
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(second.digest, first.digest);
}

TEST_F(HalfInning, TheSameSeedGivesTheSameDigestInThreeProcesses) {
    const halfinning::Result here = walks();
    ASSERT_EQ(MATCH_state.totals[1].runs, 1);
    EXPECT_EQ(digest_in_another_process(), here.digest);
    EXPECT_EQ(digest_in_another_process(), here.digest);
}

// Left to their own judgement, the computer's batters meet pitches and put some of them in
// fair territory within the first time through the order.
TEST_F(HalfInning, ComputerBattersLeftToThemselvesPutFairBallsInPlay) {
    MatchState& m = MATCH_state;
    constexpr int32_t kOrder = 9;
    int64_t ticks = 0;
    int batted = 0;
    bool wasBatted = false;
    for (; ticks < 200000 && m.battersThisHalf <= kOrder; ++ticks) {
        halfinning::step();
        const bool isBatted = m.ball.live && m.ball.kind == 1;
        if (isBatted && !wasBatted) ++batted;
        wasBatted = isBatted;
        if (isBatted && m.ball.fair) break;
    }
    // Fouls come too, but not batted ball after batted ball.
    EXPECT_TRUE(m.ball.kind == 1 && m.ball.fair) << "batters " << int(m.battersThisHalf) << " outs "
                                                 << int(m.outs) << " batted " << batted << " ticks " << ticks;
    EXPECT_LE(batted, 5);
}

}  // namespace
