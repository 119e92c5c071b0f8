#include "platform/system/namedevent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/system/instance.h"

namespace {

bool is_own_fifo(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && st.st_uid == geteuid();
}

}  // namespace

int named_event_open(const char* name) {
    std::string path = user_runtime_file(name, ".event");
    if (path.empty()) return -1;
    if (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) return -1;
    // Read and write: opening does not wait for a writer, and reads never see an end
    // of file between two signalling processes.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    if (!is_own_fifo(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

int named_event_wait(int fd) {
    char byte;
    for (;;) {
        ssize_t n = read(fd, &byte, 1);
        if (n == 1) return 1;
        if (n < 0 && errno == EINTR) continue;
        return 0;
    }
}

void named_event_close(int fd) {
    if (fd >= 0) close(fd);
}

int named_event_signal(const char* name) {
    std::string path = user_runtime_file(name, ".event");
    if (path.empty()) return 0;
    // Without a reader the open fails (ENXIO) instead of waiting for one.
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return 0;
    int ok = 0;
    if (is_own_fifo(fd)) {
        const char byte = 1;
        ok = write(fd, &byte, 1) == 1 ? 1 : 0;
    }
    close(fd);
    return ok;
}
