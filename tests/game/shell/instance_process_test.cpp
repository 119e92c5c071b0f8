// The single instance, the "KILL" launch and the quit, each in processes of its own:
// a private per-user folder, a recording URL opener first on PATH and the dummy video
// driver for every child.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/shell/appexit.h"
#include "game/shell/instance.h"
#include "tests/support/settingswriter.h"
#include "tests/support/tempdir.h"
#include "tests/support/waituntil.h"

extern char** environ;

namespace {

class ShellProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mkdir(dir_.file("run").c_str(), 0700), 0);
        ASSERT_TRUE(dir_.write("bin/xdg-open",
                               "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.opened\"\n"));
        ASSERT_EQ(chmod(dir_.file("bin/xdg-open").c_str(), 0755), 0);
        ASSERT_TRUE(dir_.write("inst/Data/keep", "x"));
        ASSERT_TRUE(write_settings_file(dir_.file("ballyard.ini"),
                                        {{"Install Dir", dir_.file("inst")}, {"CD Drive", dir_.file("cd")}}));
    }
    void TearDown() override {
        for (pid_t pid : children_) {
            if (kill(pid, 0) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    }

    // Starts the helper with the given mode; its output goes to <tag>.out and <tag>.err.
    pid_t start(const std::string& mode, const std::string& tag) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("XDG_RUNTIME_DIR=", 0) && v.rfind("PATH=", 0) && v.rfind("BALLYARD_SETTINGS=", 0) &&
                v.rfind("SDL_VIDEODRIVER=", 0))
                env.push_back(v);
        }
        const char* path = std::getenv("PATH");
        env.push_back("XDG_RUNTIME_DIR=" + dir_.file("run"));
        env.push_back("PATH=" + dir_.file("bin") + ":" + (path ? path : "/usr/bin:/bin"));
        env.push_back("BALLYARD_SETTINGS=" + dir_.file("ballyard.ini"));
        env.push_back("SDL_VIDEODRIVER=dummy");
        std::vector<char*> envp;
        for (std::string& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string program = SHELL_HELPER;
        std::vector<char*> argv{program.data(), const_cast<char*>(mode.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, dir_.file(tag + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, dir_.file(tag + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return -1;
        children_.push_back(pid);
        return pid;
    }
    std::string text(const std::string& relative) const {
        std::vector<uint8_t> bytes = dir_.read(relative);
        return std::string(bytes.begin(), bytes.end());
    }
    bool running(const std::string& tag) {
        return wait_until([&] { return text(tag + ".out") == "running\n"; }, 30);
    }
    // A game that holds the single instance, or -1.
    pid_t start_game(const std::string& tag) {
        const pid_t pid = start("claim", tag);
        return pid > 0 && running(tag) ? pid : -1;
    }
    // The child's exit status, or -1 when it did not end normally in time.
    int finish(pid_t pid) {
        int status = 0;
        const bool ended = wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30);
        if (!ended) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string opened() {
        if (!wait_until([&] { return dir_.exists("bin/xdg-open.opened"); }, 30)) return "";
        return text("bin/xdg-open.opened");
    }

    TempDir dir_;
    std::vector<pid_t> children_;
};

TEST_F(ShellProcess, ASecondInstanceSaysSoAndEnds) {
    const pid_t first = start_game("first");
    ASSERT_GT(first, 0);
    const pid_t second = start("claim", "second");
    ASSERT_GT(second, 0);
    EXPECT_EQ(finish(second), 0);
    EXPECT_NE(text("second.err").find("Another instance of Corvane is currently running.\nYou must shut down that "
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
    const uint32_t check = file[0] | (uint32_t{file[1]} << 8) | (uint32_t{file[2]} << 16) | (uint32_t{file[3]} << 24);
    EXPECT_EQ(check, APP_OptionsChecksum(file.data() + 4, APP_REMOPT_BLOCK));
    EXPECT_FALSE(dir_.exists("bin/xdg-open.opened"));
    EXPECT_EQ(text("inst/Data/NOTFOUND.TXT"), "File not found: " + dir_.file("inst/Data/remopt.bin") + "\n");
}

}  // namespace
