#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/system/instance.h"
#include "tolm/pc/thread.h"

namespace {

// A child with pipes on its standard input and output.
struct Child {
    pid_t pid = -1;
    int in = -1;   // we write
    int out = -1;  // we read
};

Child start(const std::string& name) {
    int to[2], from[2];
    if (pipe(to) != 0 || pipe(from) != 0) return {};
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
        dup2(to[0], 0);
        dup2(from[1], 1);
        close(to[0]);
        close(to[1]);
        close(from[0]);
        close(from[1]);
        execl(SINGLE_INSTANCE_HELPER, SINGLE_INSTANCE_HELPER, name.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(to[0]);
    close(from[1]);
    c.in = to[1];
    c.out = from[0];
    return c;
}

// Everything the child writes until it closes its output, within a generous bound.
std::string read_all(int fd, int timeout_ms) {
    std::string text;
    char buf[256];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return text + "<timeout>";
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return text;
        text.append(buf, static_cast<size_t>(n));
        if (text == "first\n") return text;
    }
}

int finish(Child& c) {
    close(c.in);
    int status = 0;
    waitpid(c.pid, &status, 0);
    close(c.out);
    return status;
}

TEST(SingleInstance, SecondProcessEndsAtOnce) {
    std::string name = "instance-test-" + std::to_string(getpid());
    Child first = start(name);
    ASSERT_GT(first.pid, 0);
    EXPECT_EQ(read_all(first.out, 30000), "first\n");
    Child second = start(name);
    ASSERT_GT(second.pid, 0);
    EXPECT_EQ(read_all(second.out, 30000), "");  // its output closes without a word
    int status = finish(second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);  // a normal end, not a failure
    status = finish(first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // With the first instance gone the name is free again.
    Child third = start(name);
    EXPECT_EQ(read_all(third.out, 30000), "first\n");
    finish(third);
}

TEST(SingleInstance, LockIsPerNameAndHeldForTheProcess) {
    std::string name = "lock-test/" + std::to_string(getpid());  // a slash cannot leave the folder
    EXPECT_EQ(instance_lock(name.c_str()), 1);
    EXPECT_EQ(instance_lock(name.c_str()), 0);
    EXPECT_EQ(instance_lock((name + "b").c_str()), 1);
    const char* dir = user_runtime_dir();
    ASSERT_NE(dir, nullptr);
    struct stat st {};
    ASSERT_EQ(stat(dir, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
}

}  // namespace
