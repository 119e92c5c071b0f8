#pragma once
// Programs of the shell started as processes of their own: a private per-user folder, a
// recording URL opener first on PATH, the dummy video and audio drivers and a settings
// file for every child, each child's output in <tag>.out and <tag>.err of the temporary
// folder, which is also its current folder.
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

#include "tests/support/tempdir.h"
#include "tests/support/waituntil.h"

extern char** environ;

class ShellProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mkdir(dir_.file("run").c_str(), 0700), 0);
        ASSERT_TRUE(dir_.write("bin/xdg-open",
                               "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.opened\"\n"));
        ASSERT_EQ(chmod(dir_.file("bin/xdg-open").c_str(), 0755), 0);
    }
    void TearDown() override {
        for (pid_t pid : children_) {
            if (kill(pid, 0) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    }

    // Starts program with the arguments; -1 when it cannot be started.
    pid_t spawn(const std::string& program, const std::vector<std::string>& args, const std::string& tag) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("XDG_RUNTIME_DIR=", 0) && v.rfind("PATH=", 0) && v.rfind("BALLYARD_SETTINGS=", 0) &&
                v.rfind("SDL_VIDEODRIVER=", 0) && v.rfind("SDL_AUDIODRIVER=", 0))
                env.push_back(v);
        }
        const char* path = std::getenv("PATH");
        env.push_back("XDG_RUNTIME_DIR=" + dir_.file("run"));
        env.push_back("PATH=" + dir_.file("bin") + ":" + (path ? path : "/usr/bin:/bin"));
        env.push_back("BALLYARD_SETTINGS=" + settings_);
        env.push_back("SDL_VIDEODRIVER=dummy");
        env.push_back("SDL_AUDIODRIVER=dummy");
        std::vector<char*> envp;
        for (std::string& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::vector<std::string> words{program};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir_.path().c_str());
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
    // The child's exit status, or -1 when it did not end normally in time.
    int finish(pid_t pid) {
        int status = 0;
        const bool ended = wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30);
        if (!ended) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Whether the child is still running (it is reaped when it has ended).
    bool alive(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }
    std::string opened() {
        if (!wait_until([&] { return dir_.exists("bin/xdg-open.opened"); }, 30)) return "";
        return text("bin/xdg-open.opened");
    }

    TempDir dir_;
    std::string settings_ = dir_.file("ballyard.ini");
    std::vector<pid_t> children_;
};
