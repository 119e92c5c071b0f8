// The ballyard program itself, windowed, on a sample install in a temporary folder.
#include <gtest/gtest.h>

#include <string>

#include "game/shell/instance.h"
#include "tests/game/shell/process_fixture.h"
#include "tests/support/sampleinstall.h"
#include "tests/support/settingswriter.h"

namespace {

constexpr char kInstanceMessage[] =
    "Another instance of Corvane is currently running.\nYou must shut down that instance before you can start "
    "another\n";

class Ballyard : public ShellProcessTest {
protected:
    void SetUp() override {
        ShellProcessTest::SetUp();
        std::string failed;
        ASSERT_TRUE(write_sample_install(dir_.file("inst"), &failed)) << failed;
        settings_ = sample_settings_path(dir_.file("inst"));
    }
    pid_t start(const std::vector<std::string>& args, const std::string& tag) {
        return spawn(BALLYARD_PROGRAM, args, tag);
    }
    // A windowed game that has gone through its start-up into the main loop, or -1.
    pid_t start_game(const std::string& tag) {
        const pid_t pid = start({"-w"}, tag);
        if (pid <= 0) return -1;
        const bool looping = wait_until(
            [&] { return text(tag + ".err").find("main loop\n") != std::string::npos || !alive(pid); }, 60);
        return looping && alive(pid) ? pid : -1;
    }
};

TEST_F(Ballyard, StartsKeepsRunningAndTurnsASecondStartAway) {
    const pid_t game = start_game("game");
    ASSERT_GT(game, 0) << text("game.err");
    const pid_t second = start({"-w"}, "second");
    ASSERT_GT(second, 0);
    EXPECT_EQ(finish(second), 0);
    EXPECT_NE(text("second.err").find(kInstanceMessage), std::string::npos) << text("second.err");
    EXPECT_TRUE(alive(game)) << "the running game goes on";
    EXPECT_EQ(text("game.err").find("Abort"), std::string::npos) << text("game.err");
    EXPECT_FALSE(dir_.exists("bin/xdg-open.opened"));
}

TEST_F(Ballyard, KillEndsTheRunningGameThenItself) {
    const pid_t game = start_game("game");
    ASSERT_GT(game, 0) << text("game.err");
    const pid_t killer = start({"KILL"}, "killer");
    ASSERT_GT(killer, 0);
    EXPECT_EQ(finish(game), 0);
    EXPECT_EQ(finish(killer), 0);
    EXPECT_EQ(opened(), std::string(APP_WebPages[0]) + "\n");
}

TEST_F(Ballyard, WithoutACdDriveItSaysSoAndEndsWithOne) {
    ASSERT_TRUE(write_settings_file(settings_, {{"Install Dir", dir_.file("inst")}}));
    const pid_t game = start({"-w"}, "game");
    ASSERT_GT(game, 0);
    EXPECT_EQ(finish(game), 1);
    const std::string err = text("game.err");
    EXPECT_NE(err.find("Cannot Load CD"), std::string::npos) << err;
    EXPECT_NE(err.find("has not been properly installed"), std::string::npos) << err;
    EXPECT_EQ(err.find("main loop"), std::string::npos) << err;
}

}  // namespace
