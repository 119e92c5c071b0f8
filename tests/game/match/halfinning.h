#pragma once
// Plays the first half-inning of a prepared match tick by tick, as the match loop runs the
// game without drawing. The first four batters are walked intentionally (pitch-outs, which no
// control error brings into the zone, whatever the generator's phase), and the rest swing
// through every pitch, so runners (and a forced-in run) come from walks and outs from
// strikeouts. The swinging batters' strikes are also forced through the pitch's one-shot
// outcome word, as the controller codes force them.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/ingame/hud.h"
#include "game/league/gamelog.h"
#include "game/match/flow.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"

extern char** environ;

namespace halfinning {

constexpr uint8_t kTakeEveryPitch = 10;
constexpr uint8_t kSwingThrough = 9;
constexpr uint8_t kIntentionalWalk = 7;
constexpr int32_t kForceStrike = 1;
constexpr int32_t kWalkers = 4;
constexpr int32_t kLogRun = 34;

struct Result {
    bool finished = false;
    bool sawStartOfHalf = false;
    int outsAtEnd = 0;
    int pitches = 0;
    int runsLogged = 0;
    int64_t ticks = 0;
    uint64_t digest = 0;
};

inline uint64_t fnv1a(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// One game tick as the match loop plays it, the computer managers left to themselves.
inline void step() {
    MatchState& m = MATCH_state;
    // What the clock counts for each game tick.
    m.frameTicks = 1;
    ++m.tickCounter;
    ++m.processedTicks;
    ++m.playTimers[5];
    MATCH_StepBall();
    MATCH_StepFigures();
    MATCH_StepPlayAI();
    PLAY_RunState();
    ++m.stateCalls;
    HUD_UpdateWidgets();  // the flow waits on some of them, as the due-up panel
}

// One game tick; the strategy byte is the CPU manager's, held here between ticks.
inline void tick() {
    MatchState& m = MATCH_state;
    const bool walker = m.battersThisHalf <= kWalkers;
    m.cpuBatStrategy = walker ? kTakeEveryPitch : kSwingThrough;
    // The walkers see only pitch-outs. Waste pitches aimed wide are not enough: a control
    // error brings some of them into the zone, so the walks would hang on the generator's phase.
    if (walker) m.pitchApproach = kIntentionalWalk;
    if (!walker && m.flowState == 8 && m.forcedOutcome == 0) m.forcedOutcome = kForceStrike;
    step();
}

inline int runs_in_log() {
    int n = 0;
    const uint8_t* p = nullptr;
    for (int found = GAMELOG_FindFirst(kLogRun, &p); found; found = GAMELOG_FindNext(kLogRun, &p)) ++n;
    return n;
}

// From the match's first tick until the other side comes to bat, within the tick limit;
// with untilEnd false the limit's ticks are played whatever happens.
inline Result playHalf(int64_t limit, bool untilEnd = true) {
    MatchState& m = MATCH_state;
    Result r;
    int32_t side = -1;
    uint8_t released = m.pitchReleased;
    int maxOuts = 0;
    for (; r.ticks < limit; ++r.ticks) {
        tick();
        if (m.flowState == 1) r.sawStartOfHalf = true;
        if (side < 0 && m.flowState >= 2) side = m.battingSide;
        if (m.pitchReleased && !released) ++r.pitches;
        released = m.pitchReleased;
        if (m.outs > maxOuts) maxOuts = m.outs;
        if (untilEnd && side >= 0 && m.battingSide != side) {
            r.finished = true;
            ++r.ticks;
            break;
        }
    }
    r.outsAtEnd = maxOuts;
    r.runsLogged = runs_in_log();
    r.digest = fnv1a(&m, sizeof m);
    r.digest = fnv1a(m.log, m.logLength, r.digest);
    return r;
}

// Where the environment variable names a file, the digest is written there for the process
// that started this one.
inline void write_digest(const char* variable, uint64_t digest) {
    const char* path = std::getenv(variable);
    if (path == nullptr) return;
    if (FILE* f = std::fopen(path, "w")) {
        std::fprintf(f, "%016llx\n", static_cast<unsigned long long>(digest));
        std::fclose(f);
    }
}

// Runs one test of this program in a fresh process, the variable naming a file, and answers
// the digest that test wrote there (0 when none).
inline uint64_t digest_from_process(const char* variable, const char* test) {
    char path[] = "/tmp/matchdigestXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 0;
    close(fd);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(variable) + "=" + path);
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string filter = std::string("--gtest_filter=") + test;
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    uint64_t digest = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (FILE* f = std::fopen(path, "r")) {
            unsigned long long v = 0;
            if (std::fscanf(f, "%llx", &v) == 1) digest = v;
            std::fclose(f);
        }
    }
    unlink(path);
    return digest;
}

}  // namespace halfinning
