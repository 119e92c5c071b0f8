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

#include "tests/support/sampleinstall.h"
#include "tests/support/tempdir.h"
#include "tests/support/urlopener.h"
#include "tests/support/waituntil.h"

extern char** environ;

class ShellProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(mkdir(dir_.file("run").c_str(), 0700), 0);
        ASSERT_TRUE(urlopener::install(dir_.file("bin")));
    }
    void TearDown() override {
        for (pid_t pid : children_) {
            if (kill(pid, 0) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    }

    // The fixture writers' sample install in "inst", the settings pointing at it.
    void install_sample() {
        std::string failed;
        ASSERT_TRUE(write_sample_install(dir_.file("inst"), &failed)) << failed;
        settings_ = sample_settings_path(dir_.file("inst"));
    }

    // Starts program with the arguments; -1 when it cannot be started.
    // `extra` entries (NAME=value) are added, or replace the fixture's own of the same name.
    pid_t spawn(const std::string& program, const std::vector<std::string>& args, const std::string& tag,
                const std::vector<std::string>& extra = {}) {
        std::vector<std::string> own = {
            "XDG_RUNTIME_DIR=" + dir_.file("run"), "PATH=" + urlopener::path_first(dir_.file("bin")),
            "BALLYARD_SETTINGS=" + settings_, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
        own.insert(own.end(), extra.begin(), extra.end());
        auto named = [&](const std::string& v) {
            for (const std::string& o : own)
                if (v.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0) return true;
            return false;
        };
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (!named(*e)) env.push_back(*e);
        // A later entry of a name wins over an earlier one.
        for (size_t i = 0; i < own.size(); ++i) {
            bool later = false;
            for (size_t j = i + 1; j < own.size(); ++j)
                later =
                    later || own[j].compare(0, own[j].find('=') + 1, own[i], 0, own[i].find('=') + 1) == 0;
            if (!later) env.push_back(own[i]);
        }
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
        posix_spawn_file_actions_addopen(&actions, 1, dir_.file(tag + ".out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, dir_.file(tag + ".err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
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
    int finish(pid_t pid, int seconds = 30) {
        int status = 0;
        const bool ended = wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds);
        if (!ended) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Whether the child is still running (it is reaped when it has ended).
    bool alive(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }
    std::string opened() { return urlopener::opened(dir_.file("bin")); }

    TempDir dir_;
    std::string settings_ = dir_.file("ballyard.ini");
    std::vector<pid_t> children_;
};
