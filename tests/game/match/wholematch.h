#pragma once
// A whole match between two computer sides run through the match loop's frames on a manual
// clock: each frame the game tick counter moves on by the most a frame may run, as if the
// timer thread had counted that many ticks, and nothing is drawn anywhere.
#include <cstdint>
#include <vector>

#include "game/league/stats.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "tests/game/match/halfinning.h"

namespace wholematch {

constexpr int32_t kTicksPerFrame = 10;
constexpr int32_t kBattingRuns = 11;
constexpr int32_t kFirstHit = 2, kLastHit = 5;  // singles .. home runs

struct Half {
    int32_t inning = 0;
    int32_t side = 0;
    int32_t outs = 0;
};

struct Result {
    bool finished = false;
    int64_t ticks = 0;
    std::vector<Half> halves;  // every half that was played, the last one included
    uint64_t digest = 0;
};

inline uint64_t digest()
{
    const MatchState& m = MATCH_state;
    uint64_t h = halfinning::fnv1a(&m, sizeof m);
    return halfinning::fnv1a(m.log, m.logLength, h);
}

// Plays frames until the run byte leaves 1 or the tick budget is spent.
inline Result play(int64_t budget)
{
    MatchState& m = MATCH_state;
    Result r;
    Half current{m.inning, m.battingSide & 1, 0};
    bool started = false;
    while (m.runByte == 1 && r.ticks < budget) {
        m.tickCounter = m.previousFrameTick + kTicksPerFrame;
        MATCH_Frame();
        r.ticks += kTicksPerFrame;
        if (m.flowState < 2 || m.flowState > 25) continue;
        if (!started || m.inning != current.inning || (m.battingSide & 1) != current.side) {
            if (started) r.halves.push_back(current);
            current = Half{m.inning, m.battingSide & 1, 0};
            started = true;
        }
        if (m.outs > current.outs) current.outs = m.outs;
    }
    if (started) r.halves.push_back(current);
    r.finished = m.runByte == 5;
    r.digest = digest();
    return r;
}

inline int32_t line_score(int32_t side)
{
    int32_t sum = 0;
    for (uint8_t runs : MATCH_state.runsByInning[side]) sum += runs;
    return sum;
}

inline int32_t batters_runs(int32_t side) { return STATS_SumMatchTeamStat(side, 1, kBattingRuns, 0); }

inline int32_t batters_hits(int32_t side)
{
    int32_t sum = 0;
    for (int32_t f = kFirstHit; f <= kLastHit; ++f) sum += STATS_SumMatchTeamStat(side, 1, f, 0);
    return sum;
}

}  // namespace wholematch
