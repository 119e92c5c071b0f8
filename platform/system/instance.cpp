#include "platform/system/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

bool safe_dir(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

std::string make_dir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        std::string path = std::string(runtime) + "/ballyard";
        if (safe_dir(path)) return path;
    }
    std::string path = "/tmp/ballyard-" + std::to_string(geteuid());
    return safe_dir(path) ? path : std::string();
}

// Names become one path component: anything but letters, digits, '-', '_' and '.' turns into '_'.
std::string file_name(const char* name) {
    std::string out;
    for (const char* p = name; *p; p++) {
        char c = *p;
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || (c == '.' && !out.empty());
        out += plain ? c : '_';
    }
    if (out.empty()) out.push_back('_');
    return out + ".lock";
}

}  // namespace

const char* user_runtime_dir() {
    static std::once_flag once;
    static std::string dir;
    std::call_once(once, [] { dir = make_dir(); });
    return dir.empty() ? nullptr : dir.c_str();
}

int instance_lock(const char* name) {
    const char* dir = user_runtime_dir();
    if (!dir || !name) return -1;
    std::string path = std::string(dir) + "/" + file_name(name);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        close(fd);
        return err == EWOULDBLOCK ? 0 : -1;
    }
    return 1;  // the descriptor stays open: the lock lasts as long as the process
}
