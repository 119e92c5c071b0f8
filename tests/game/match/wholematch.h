#pragma once
// A whole match between two computer sides run through the match loop's frames on a manual
// clock: before each frame the match clock is called by hand as the timer thread would call
// it, at a timer rate of 60, ten times (so a frame runs about the most ticks it may), and
// nothing is drawn anywhere.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/league/stats.h"
#include "game/match/align.h"
#include "game/match/ballwall.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/render/stadiumobj.h"
#include "game/shell/vmode.h"
#include "tests/game/match/halfinning.h"
#include "tests/support/stadiumwriter.h"
#include "tolm/pc/inittmr.h"

namespace wholematch {

constexpr int32_t kTimerRate = 60;
constexpr int32_t kClockCallsPerFrame = 10;
// No state of a computer-only game lasts this long; one that does has stalled.
constexpr int32_t kStallTicks = 30000;
constexpr int32_t kBattingRuns = 11;
constexpr int32_t kFirstHit = 2, kLastHit = 5;  // singles .. home runs

// Without a render module the stadium's walls are never built from its model, and a ball
// would roll on for ever; tests of a single ball play in a round park of this radius.
constexpr int32_t kParkRadius = 4200;
constexpr int16_t kWallTop = 160;

// The line score holds innings 1..25; runs of later innings reach only the totals.
constexpr int32_t kLineInnings = 25;

inline std::vector<WallPoint>& park_walls() {
    static std::vector<WallPoint> points;
    if (points.empty())
        for (int i = 0; i < 256; ++i) {
            const double a = i * 2 * 3.14159265358979 / 256;
            points.push_back({static_cast<int16_t>(std::lround(kParkRadius * std::cos(a))),
                              static_cast<int16_t>(std::lround(kParkRadius * std::sin(a))), kWallTop, 0});
        }
    return points;
}

// The walls stand while the match runs; the stadium code never frees this table.
struct ParkWalls {
    StadiumWalls saved = STADIUM_Walls;
    ParkWalls() { STADIUM_Walls = {static_cast<int32_t>(park_walls().size()), park_walls().data()}; }
    ~ParkWalls() { STADIUM_Walls = saved; }
};

// The sample park: its model's objects loaded and its walls built from them, as the stadium's
// load does when a render module runs (the wall build needs one), for as long as a match runs.
struct SamplePark {
    std::vector<uint8_t> file = stadiumwriter::park().objects[0];
    bool loaded = false;
    SamplePark() {
        STADIUM_FreeWalls();
        STADIUM_FreeObjects(&STADIUM_Objects);
        std::memset(STADIUM_WallHeaders, 0, sizeof STADIUM_WallHeaders);
        loaded = STADIUM_LoadObjects(file.data(), file.size(), &STADIUM_Objects, STADIUM_WallHeaders) == 1;
        const int32_t renderClass = RenderClass.exchange(RENDERCLASS_SOFTWARE);
        STADIUM_BuildWalls(STADIUM_WallHeaders, STADIUM_WALLHEADERS);
        RenderClass = renderClass;
    }
    ~SamplePark() {
        STADIUM_FreeWalls();
        STADIUM_FreeObjects(&STADIUM_Objects);
        std::memset(STADIUM_WallHeaders, 0, sizeof STADIUM_WallHeaders);
    }
};

struct Half {
    int32_t inning = 0;
    int32_t side = 0;
    int32_t outs = 0;
};

struct Result {
    bool finished = false;
    bool stalled = false;
    int64_t ticks = 0;
    std::vector<Half> halves;  // every half that was played, the last one included
    uint64_t digest = 0;
    int32_t walls = 0;  // wall points of the park the match was played in
    // Runs seen reaching each side's total, by the inning they were scored in; the last entry
    // holds the runs of innings past the line score.
    std::array<std::array<int32_t, kLineInnings + 1>, 2> runsSeen{};
};

// Books the runs that reached the totals since the last frame under the current inning.
inline void tally_runs(Result& r, std::array<int32_t, 2>& seen) {
    const MatchState& m = MATCH_state;
    const int32_t inning = m.inning >= 1 && m.inning <= kLineInnings ? m.inning - 1 : kLineInnings;
    for (int32_t side = 0; side < 2; ++side) {
        r.runsSeen[side][inning] += m.totals[side].runs - seen[side];
        seen[side] = m.totals[side].runs;
    }
}

inline uint64_t digest() {
    const MatchState& m = MATCH_state;
    uint64_t h = halfinning::fnv1a(&m, sizeof m);
    return halfinning::fnv1a(m.log, m.logLength, h);
}

// Plays frames until the run byte leaves 1 or the tick budget is spent.
inline Result play(int64_t budget) {
    MatchState& m = MATCH_state;
    Result r;
    SamplePark park;
    r.walls = park.loaded ? STADIUM_Walls.count : -1;
    MANAGER_BuildOutfieldRows();
    Half current{m.inning, m.battingSide & 1, 0};
    bool started = false;
    const uint32_t rate = TIMERHZ.exchange(kTimerRate);
    const int32_t first = m.processedTicks;
    int32_t state = -1;
    int64_t stateSince = 0;
    std::array<int32_t, 2> seen{m.totals[0].runs, m.totals[1].runs};
    while (m.runByte == 1 && r.ticks < budget) {
        for (int32_t i = 0; i < kClockCallsPerFrame; ++i) MATCH_ClockTick();
        MATCH_Frame();
        r.ticks = m.processedTicks - first;
        tally_runs(r, seen);
        if (m.flowState != state) {
            state = m.flowState;
            stateSince = r.ticks;
        } else if (r.ticks - stateSince > kStallTicks) {
            r.stalled = true;
            break;
        }
        if (m.flowState < 2 || m.flowState > 25) continue;
        if (!started || m.inning != current.inning || (m.battingSide & 1) != current.side) {
            if (started) r.halves.push_back(current);
            current = Half{m.inning, m.battingSide & 1, 0};
            started = true;
        }
        if (m.outs > current.outs) current.outs = m.outs;
    }
    TIMERHZ.store(rate);
    if (started) r.halves.push_back(current);
    r.finished = m.runByte == 5;
    r.digest = digest();
    return r;
}

inline int32_t line_score(int32_t side) {
    int32_t sum = 0;
    for (uint8_t runs : MATCH_state.runsByInning[side]) sum += runs;
    return sum;
}

inline int32_t batters_runs(int32_t side) { return STATS_SumMatchTeamStat(side, 1, kBattingRuns, 0); }

inline int32_t batters_hits(int32_t side) {
    int32_t sum = 0;
    for (int32_t f = kFirstHit; f <= kLastHit; ++f) sum += STATS_SumMatchTeamStat(side, 1, f, 0);
    return sum;
}

}  // namespace wholematch
