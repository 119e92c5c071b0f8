// The single instance, the "KILL" launch and the quit, each in processes of its own:
// a private per-user folder, a recording URL opener first on PATH and the dummy video
// driver for every child.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/appexit.h"
#include "game/shell/instance.h"
#include "tests/game/shell/process_fixture.h"
#include "tests/support/settingswriter.h"

namespace {

class ShellProcess : public ShellProcessTest {
  protected:
    void SetUp() override {
        ShellProcessTest::SetUp();
        ASSERT_TRUE(dir_.write("inst/Data/keep", "x"));
        ASSERT_TRUE(write_settings_file(dir_.file("ballyard.ini"),
                                        {{"Install Dir", dir_.file("inst")}, {"CD Drive", dir_.file("cd")}}));
    }

    // Starts the helper with the given mode; its output goes to <tag>.out and <tag>.err.
    pid_t start(const std::string& mode, const std::string& tag) { return spawn(SHELL_HELPER, {mode}, tag); }
    bool running(const std::string& tag) {
        return wait_until([&] { return text(tag + ".out") == "running\n"; }, 30);
    }
    // A game that holds the single instance, or -1.
    pid_t start_game(const std::string& tag) {
        const pid_t pid = start("claim", tag);
        return pid > 0 && running(tag) ? pid : -1;
    }
};

TEST_F(ShellProcess, ASecondInstanceSaysSoAndEnds) {
    const pid_t first = start_game("first");
    ASSERT_GT(first, 0);
    const pid_t second = start("claim", "second");
    ASSERT_GT(second, 0);
    EXPECT_EQ(finish(second), 0);
    EXPECT_NE(text("second.err")
                  .find("Another instance of Corvane is currently running.\nYou must shut down that "
                        "instance before you can start another\n"),
              std::string::npos)
        << text("second.err");
    EXPECT_EQ(text("second.out"), "");
    EXPECT_EQ(kill(first, 0), 0) << "the first instance must go on";
}

TEST_F(ShellProcess, KillEndsTheRunningGameThroughItsWebPage) {
    const pid_t game = start_game("game");
    ASSERT_GT(game, 0);
    const pid_t killer = start("KILL", "killer");
    ASSERT_GT(killer, 0);
    EXPECT_EQ(finish(game), 0);
    EXPECT_EQ(finish(killer), 0);
    EXPECT_EQ(opened(), std::string(APP_WebPages[0]) + "\n");
    // With the game gone, a new one may start.
    EXPECT_GT(start_game("next"), 0);
}

TEST_F(ShellProcess, KillWithNoGameRunningOpensThePageItself) {
    const pid_t killer = start("KILL", "killer");
    ASSERT_GT(killer, 0);
    EXPECT_EQ(finish(killer), 0);
    EXPECT_EQ(opened(), std::string(APP_WebPages[0]) + "\n");
}

TEST_F(ShellProcess, ClosingTheWindowWritesRemOptAndEnds) {
    const pid_t game = start("quit", "game");
    ASSERT_GT(game, 0);
    EXPECT_EQ(finish(game), 0) << text("game.err");
    const std::vector<uint8_t> file = dir_.read("inst/Data/remopt.bin");
    ASSERT_EQ(file.size(), static_cast<size_t>(APP_REMOPT_SIZE));
    const uint32_t check =
        file[0] | (uint32_t{file[1]} << 8) | (uint32_t{file[2]} << 16) | (uint32_t{file[3]} << 24);
    EXPECT_EQ(check, APP_OptionsChecksum(file.data() + 4, APP_REMOPT_BLOCK));
    EXPECT_FALSE(dir_.exists("bin/xdg-open.opened"));
    EXPECT_EQ(text("inst/Data/NOTFOUND.TXT"), "File not found: " + dir_.file("inst/Data/remopt.bin") + "\n");
}

}  // namespace
