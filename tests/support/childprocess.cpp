/*
 * Runs a program as a child process and talks to it in lines over two pipes. The constructor forks
 * and execs, say() and line() use the pipes, finish() closes the input and waits for a normal end,
 * and stop() kills. `pid` is positive only while there is a child to reap, so stop() and the
 * destructor can follow a finish() or a failed start.
 */
#include "tests/support/childprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

ChildProcess::ChildProcess(const std::string& path, const std::vector<std::string>& arguments,
                           const std::vector<std::pair<std::string, std::string>>& environment) {
    // The parent's ends are closed on exec: a second child must not hold the first one's
    // input open, or the first never sees it close.
    int to[2], from[2];
    if (pipe2(to, O_CLOEXEC) != 0) return;
    if (pipe2(from, O_CLOEXEC) != 0) {
        close(to[0]);
        close(to[1]);
        return;
    }
    // The pointers refer to the caller's strings, and execv needs the null pointer at the end.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
        // The copies dup2 makes do not carry the close-on-exec flag, so descriptors 0 and 1 stay
        // open in the new program.
        dup2(to[0], 0);
        dup2(from[1], 1);
        for (int fd : {to[0], to[1], from[0], from[1]}) close(fd);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output
        // inherited from the parent; finish() then reports 127.
        _exit(127);
    }
    // While the parent held the output's write end, line() could not see the child close it.
    close(to[0]);
    close(from[1]);
    in = to[1];
    out = from[0];
}

ChildProcess::~ChildProcess() {
    stop();
    if (in >= 0) close(in);
    if (out >= 0) close(out);
}

std::string ChildProcess::line(int milliseconds) {
    std::string text;
    char c;
    for (;;) {
        pollfd p{out, POLLIN, 0};
        // The time limit applies to each byte, not to the whole line.
        if (poll(&p, 1, milliseconds) <= 0) return text + "<timeout>";
        if (read(out, &c, 1) != 1) return text + "<closed>";
        if (c == '\n') return text;
        text += c;
    }
}

bool ChildProcess::say(const std::string& text) {
    const std::string l = text + "\n";
    return in >= 0 && write(in, l.data(), l.size()) == ssize_t(l.size());
}

int ChildProcess::finish(int milliseconds) {
    if (in >= 0) close(in);
    in = -1;
    if (pid <= 0) return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    int status = 0;
    // With WNOHANG, 0 means the child is still running. On a timeout `pid` is kept, so that stop()
    // can still reach it.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) return -1;  // the destructor kills it
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::stop() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}
