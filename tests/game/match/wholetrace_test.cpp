// A whole match between two computer sides, played twice in one process from one seed: every
// sound the match plays and every line the booth says come in the same order, at the same
// ticks, with the same arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/broadcast/gameaudio.h"
#include "game/broadcast/pbpquery.h"
#include "game/broadcast/stadiumbanks.h"
#include "game/broadcast/pbptrigger.h"
#include "game/broadcast/linewatch.h"
#include "game/broadcast/phrases.h"
#include "game/league/heldgame.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "tests/game/match/flow_fixture.h"
#include "tests/game/match/wholematch.h"
#include "tests/support/abortrecorder.h"

namespace {

constexpr int64_t kBudget = 3000000;
constexpr int32_t kInningsSetting = 1;  // three innings
constexpr int32_t kLineMark = -1;       // opens a line's words in the trace

std::vector<int32_t>* trace = nullptr;

void traceSound(int32_t sample, int32_t volume) {
    if (trace) trace->insert(trace->end(), {MATCH_state.processedTicks, sample, volume});
}

void traceLine(const char* name, const int16_t* args, int32_t count, int32_t priority) {
    if (!trace) return;
    trace->insert(trace->end(), {kLineMark, MATCH_state.processedTicks, priority});
    for (const char* c = name; *c; ++c) trace->push_back(*c);
    trace->insert(trace->end(), args, args + count);
}

struct SeededWholeMatch : flowtest::MatchFlow {
    struct Run {
        wholematch::Result result;
        std::vector<int32_t> trace;
        int32_t lines = 0;
    };

    // One match from the fixture's seeds, the booth and the crowd starting afresh.
    static Run play() {
        Run run;
        startPresentation();
        trace = &run.trace;
        GAMEAUDIO_SetPlayObserverForTest(traceSound);
        PBP_SetLineObserverForTest(traceLine);
        SETTINGS_block.innings = kInningsSetting;
        {
            AbortCapture aborts;
            MATCH_Start(0);
        }
        run.result = wholematch::play(kBudget);
        PBP_SetLineObserverForTest(nullptr);
        GAMEAUDIO_SetPlayObserverForTest(nullptr);
        trace = nullptr;
        for (size_t i = 0; i < run.trace.size(); ++i) run.lines += run.trace[i] == kLineMark;
        return run;
    }

    void TearDown() override {
        MATCH_Exit();
        SAVE_SetHeldGame(nullptr);
        MatchFlow::TearDown();
    }
};

TEST_F(SeededWholeMatch, OneSeedGivesTheSameSoundsAndLines) {
    const Run first = play();
    ASSERT_TRUE(first.result.finished);
    EXPECT_GT(first.lines, 50);
    TearDown();
    SetUp();
    const Run second = play();
    ASSERT_TRUE(second.result.finished);
    EXPECT_EQ(second.result.digest, first.result.digest);
    size_t firstDifference = 0;
    while (firstDifference < first.trace.size() && firstDifference < second.trace.size() &&
           first.trace[firstDifference] == second.trace[firstDifference])
        ++firstDifference;
    EXPECT_EQ(firstDifference, std::max(first.trace.size(), second.trace.size()))
        << "the traces part at word " << firstDifference << " of " << first.trace.size() << " and "
        << second.trace.size();
}

}  // namespace
