#pragma once
// The program as its main loop runs it, in the test's own process, on the sample install: the
// start-up the helper programs use, then main-loop passes whose front end takes a screen
// driver's clicks and whose matches play headless between two computer sides. It runs on the
// virtual clock, which a process reads once from BALLYARD_VIRTUAL_CLOCK: without it the tests
// skip. The start-up (and so the install and the seed) is the process's: tests that follow
// one another in a process go on from the main menu where the one before left the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/shell/appmain.h"
#include "game/shell/datadirs.h"
#include "game/shell/matchrecord.h"
#include "platform/winmm/vclock.h"
#include "tests/game/helpers/helperstart.h"
#include "tests/support/sampleinstall.h"
#include "tests/support/screendriver.h"
#include "tests/support/settingswriter.h"
#include "tests/support/tempdir.h"

namespace frontendmatch {

constexpr const char* kSeed = "1234";
constexpr uint8_t kNoSide = 2;

// What a match the program played left behind.
struct Played {
    int32_t runs[2] = {};  // home, visitors
    int32_t innings = 0;   // the inning it ended in
    int32_t runByte = 0;   // 5 when it was played to its end
    std::string record;    // the program's match record
};

class FrontEndMatch : public ::testing::Test {
  protected:
    void SetUp() override {
        if (MMTIMER_runstep() == 0)
            GTEST_SKIP() << "plays on the virtual clock: set BALLYARD_VIRTUAL_CLOCK=150 (ctest -R EndToEnd)";
        ASSERT_TRUE(start()) << "the program's start-up on the sample install failed";
        MainLoopState = 0;
    }

    // Main-loop passes with the driver's steps taken at the front end's frames. When the front
    // end leaves for a match while steps are left, the match is played (after the checks) and
    // the next pass goes on with them; when it leaves after the last step, its match is not
    // played and the run ends there (a script ends with leave()).
    void run(screendriver::Driver& d) {
        d.setFrameLimit(kFrameLimit);
        for (;;) {
            ASSERT_EQ(d.runPass(APP_MainLoopFrontEnd), 1);
            if (d.done()) return;
            ASSERT_NO_FATAL_FAILURE(play());
        }
    }

    // The steps that take the main menu into an exhibition match, which run() does not play.
    static void leave(screendriver::Driver& d) {
        d.click("TBSINGLEGAME");
        d.click("FORWARD");
    }

    // The root of the install (its Data folder holds the league's files).
    static std::string root() { return install()->path(); }

    // The innings index a match is shortened to at the hand-over when the front end left a
    // longer one (the exhibition screens fix three innings); -1 leaves it.
    int32_t shortestInnings = -1;
    // A tie after the innings ends the match (an exhibition may end tied; a play-off game
    // needs its winner and plays on).
    bool tiesEnd = false;
    std::vector<Played> matches;

  private:
    static constexpr int kFrameLimit = 20000;

    static std::unique_ptr<TempDir>& install() {
        static std::unique_ptr<TempDir> dir;
        return dir;
    }

    // Once a process: the sample install, the render module in its VEXHAL folder, then the
    // start-up and the front end's preparation.
    static bool start() {
        static int started = -1;
        if (started >= 0) return started == 1;
        started = 0;
        install() = std::make_unique<TempDir>();
        const std::string at = install()->path();
        std::string failed;
        if (!write_sample_install(at, &failed)) return false;
        static ScopedSettingsFile settings(sample_settings_path(at));
        std::error_code error;
        std::filesystem::create_directories(at + "/VEXHAL", error);
        std::filesystem::copy_file(std::string(HWSOFT_MODULEDIR) + "/hwsoft.so", at + "/VEXHAL/hwsoft.so",
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error) return false;
        setenv("BALLYARD_SEED", kSeed, 1);
        if (!HELPER_StartProgram("tests_game")) return false;
        APP_PrepareFrontEnd();
        started = 1;
        return true;
    }

    // The hand-over: both sides the computer's, the innings shortened, then the main loop's
    // match half; what the match left is kept.
    void play() {
        MatchState& m = MATCH_state;
        for (int pad = 0; pad < 8; ++pad)
            ASSERT_EQ(m.padSides[pad], kNoSide)
                << "pad " << pad << " plays a side: the match would wait for it";
        if (shortestInnings >= 0 && SETTINGS_block.innings > shortestInnings)
            SETTINGS_block.innings = static_cast<uint8_t>(shortestInnings);
        // A tie after the innings ends the match, as the direct-play match ends its ties.
        if (tiesEnd) m.tieInning = static_cast<uint8_t>(2 * SETTINGS_block.innings + 1);
        APP_MainLoopMatch();
        Played p;
        for (int side = 0; side < 2; ++side) p.runs[side] = m.totals[side].runs;
        p.innings = m.inning;
        p.runByte = m.runByte;
        p.record = APP_MatchRecordText();
        matches.push_back(p);
    }
};

}  // namespace frontendmatch
