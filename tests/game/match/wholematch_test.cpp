// A whole match between two computer sides through the match loop, from the first pitch to
// the dismissed final display.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/league/heldgame.h"
#include "game/league/stats.h"
#include "game/match/flow.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/render/scene.h"
#include "game/render/stadiumobj.h"
#include "tests/game/match/flow_fixture.h"
#include "tests/game/match/wholematch.h"
#include "tests/support/abortrecorder.h"

namespace {

constexpr const char* kDigestFile = "BALLYARD_WHOLE_MATCH_DIGEST";
constexpr int64_t kBudget = 3000000;
constexpr int32_t kInningsSetting = 1;  // three innings
constexpr int32_t kWins = 41, kLosses = 42;

// Where the chaser of a stalled play is and what he does.
std::string chaserText() {
    MatchState& m = MATCH_state;
    const PlayerActor* c = MATCH_Actor(m, m.chaser);
    if (!c) return "";
    char text[200];
    std::snprintf(text, sizeof text,
                  "; chaser at %d,%d,%d goal %d,%d,%d legs %d/%d action 0x%x flags 0x%x flags2 0x%x",
                  c->pos[0], c->pos[1], c->pos[2], c->goal[0], c->goal[1], c->goal[2], c->legIndex,
                  c->legCount, c->action, c->flags, c->flags2);
    return text;
}

struct WholeMatch : flowtest::MatchFlow {
    // One match from the fixture's seeds, the booth and the crowd starting afresh: their
    // run-long memories (the phrase histories among them) would otherwise carry the last
    // match's lines into this one's picks and its commentary style.
    static wholematch::Result play() {
        startPresentation();
        SETTINGS_block.innings = kInningsSetting;
        {
            AbortCapture aborts;
            MATCH_Start(0);
        }
        const wholematch::Result r = wholematch::play(kBudget);
        return r;
    }

    void TearDown() override {
        MATCH_Exit();
        // A match cut short is held for resuming; the next test starts afresh.
        SAVE_SetHeldGame(nullptr);
        MatchFlow::TearDown();
    }

    static int32_t pitchingTotal(int32_t field) {
        int32_t n = 0;
        for (int32_t side = 0; side < 2; ++side) n += STATS_SumMatchTeamStat(side, 1, field, 9);
        return n;
    }
};

TEST_F(WholeMatch, TwoComputerSidesPlayToTheFinalDisplayAndBookEveryRun) {
    MatchState& m = MATCH_state;
    const wholematch::Result r = play();
    const PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    ASSERT_TRUE(r.finished) << "state " << int(m.flowState) << " inning " << int(m.inning) << " outs "
                            << int(m.outs) << " after " << r.ticks << " ticks; cinematic " << int(m.cinematic)
                            << " bank " << PLAY_DeliveryBank() << " reliever " << m.pendingReliever
                            << " menus " << int(m.cpuManager[0]) << "/" << int(m.cpuManager[1])
                            << " pitcher action 0x" << std::hex << (pitcher ? pitcher->action : 0u)
                            << std::dec << " count " << int(m.balls) << "-" << int(m.strikes) << " pitches "
                            << m.sidePitches[0] << "/" << m.sidePitches[1] << "; ball at " << m.ball.pos[0]
                            << "," << m.ball.pos[1] << "," << m.ball.pos[2] << " live " << int(m.ball.live)
                            << " moving " << int(m.ball.moving) << " kind " << int(m.ball.kind) << " fair "
                            << int(m.ball.fair) << " foul " << int(m.ball.foul) << " out of play "
                            << int(m.ball.outOfPlay) << " holder " << m.holder << " chaser " << m.chaser
                            << " hit type " << int(m.hitType) << " stalled " << r.stalled << " vel "
                            << m.ball.vel[0] << "," << m.ball.vel[1] << "," << m.ball.vel[2] << chaserText();
    ASSERT_GE(r.halves.size(), 5u);
    EXPECT_EQ(r.walls, 24) << "played in the sample park, walled from its own model";
    // Every half but the last ends on three outs; the last one too unless the home side
    // walked off.
    for (size_t i = 0; i + 1 < r.halves.size(); ++i)
        EXPECT_EQ(r.halves[i].outs, 3) << "inning " << r.halves[i].inning << " side " << r.halves[i].side;
    const wholematch::Half& last = r.halves.back();
    if (last.outs != 3) {
        EXPECT_EQ(last.side, 0);
        EXPECT_GT(m.totals[0].runs, m.totals[1].runs);
    }
    EXPECT_NE(m.totals[0].runs, m.totals[1].runs);
    for (int32_t side = 0; side < 2; ++side) {
        // Every run is on the line score under the inning it was scored in, except the runs of
        // innings past the line score's last, which reach only the totals.
        for (int32_t i = 0; i < wholematch::kLineInnings; ++i)
            EXPECT_EQ(m.runsByInning[side][i], r.runsSeen[side][i]) << "side " << side << " inning " << i + 1;
        EXPECT_EQ(wholematch::line_score(side) + r.runsSeen[side][wholematch::kLineInnings],
                  m.totals[side].runs)
            << "side " << side;
        EXPECT_EQ(wholematch::batters_runs(side), m.totals[side].runs) << "side " << side;
        EXPECT_EQ(wholematch::batters_hits(side), m.totals[side].hits) << "side " << side;
    }
    EXPECT_EQ(pitchingTotal(kWins), 1);
    EXPECT_EQ(pitchingTotal(kLosses), 1);
    const int32_t winner = m.totals[0].runs > m.totals[1].runs ? 0 : 1;
    EXPECT_EQ(m.gameResult[0], winner);
    EXPECT_EQ(STATS_GetMatchStat(winner, m.gameResult[1], 1, kWins, 9), 1);
    EXPECT_EQ(STATS_GetMatchStat(1 - winner, m.gameResult[2], 1, kLosses, 9), 1);
    halfinning::write_digest(kDigestFile, r.digest);
}

uint64_t digest_in_another_process() {
    return halfinning::digest_from_process(kDigestFile,
                                           "WholeMatch.TwoComputerSidesPlayToTheFinalDisplayAndBookEveryRun");
}

TEST_F(WholeMatch, TheSameSeedReplaysTheMatchHereAndInAnotherProcess) {
    const wholematch::Result first = play();
    ASSERT_TRUE(first.finished);
    TearDown();
    SetUp();
    const wholematch::Result second = play();
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.ticks, first.ticks);
    EXPECT_EQ(second.digest, first.digest);
    EXPECT_EQ(digest_in_another_process(), first.digest);
}

// A park's moving part is a collision mesh the ball strikes: it steps once a game tick of play,
// however many frames are drawn (here most frames are drawn twice before the clock moves on,
// and the render module, if any, draws none of them in this process).
TEST_F(WholeMatch, TheParksMovingPartsStepWithTheTicksPlayedNotWithTheFramesDrawn) {
    SETTINGS_block.innings = kInningsSetting;
    {
        AbortCapture aborts;
        MATCH_Start(0);
    }
    CollisionQuad quad{};
    quad.plane[1] = 1.0f;  // a floor
    float high = 0, low = 0;
    CollisionMesh lift{};
    lift.count = 1;
    lift.quads = &quad;
    lift.motion = 1;  // an endless slide, started by no event
    lift.speed = 1.0f;
    lift.axis[1] = 1.0f;
    lift.upper = 1e9f;
    lift.high = &high;
    lift.low = &low;
    CollisionGroup& moving = STADIUM_Objects.moving;
    const CollisionGroup saved = moving;
    moving.count = 1;
    moving.meshes[0] = &lift;
    MatchState& m = MATCH_state;
    const uint32_t rate = TIMERHZ.exchange(wholematch::kTimerRate);
    for (int32_t frame = 0; frame < 60 && m.runByte == 1; ++frame) {
        for (int32_t i = 0; i <= frame % 3; ++i) MATCH_ClockTick();
        MATCH_Frame();
        if (frame % 3 != 2) SCENE_RenderFrame();
    }
    TIMERHZ.store(rate);
    moving = saved;
    EXPECT_GT(m.stateCalls, 20u) << "the match played";
    EXPECT_FLOAT_EQ(high, static_cast<float>(m.stateCalls));
    EXPECT_FLOAT_EQ(quad.plane[3], -high) << "its floor rose with it";
}

}  // namespace
