#pragma once
// A helper program run as a second process for tests: its standard input and output
// are pipes, it reads lines, and it is killed when the record goes.
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

class ChildProcess {
  public:
    // Starts `path` with the arguments and, in the child only, the environment values.
    ChildProcess(const std::string& path, const std::vector<std::string>& arguments,
                 const std::vector<std::pair<std::string, std::string>>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid > 0; }
    // The child's next line, or what came followed by "<timeout>" or "<closed>".
    std::string line(int milliseconds = 60000);
    bool say(const std::string& text);
    // Closes the child's input, then waits for its exit status (-1 when it had to be killed).
    int finish(int milliseconds = 60000);
    // Kills the child at once and reaps it.
    void stop();

  private:
    pid_t pid = -1;
    int in = -1, out = -1;
};
