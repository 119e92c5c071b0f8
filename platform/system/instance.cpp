/*
 * Finds one folder per user, turns caller-given names into file paths inside it, and holds
 * advisory locks on files there. The folder is worked out once and its result, even a failure, is
 * kept for the life of the process. Locking goes from name to path to an open descriptor, which is
 * remembered under the name so that unlocking can close it.
 */
#include "platform/system/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace {

bool safe_dir(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat does not follow a symbolic link, so a link planted under this name fails the directory
    // test.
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
        // A dot is kept only after another character, so no result is "." or "..": "../x" becomes
        // "_._x".
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || (c == '.' && !out.empty());
        out += plain ? c : '_';
    }
    if (out.empty()) out.push_back('_');
    return out;
}

// Lock descriptors this process holds, by lock name.
std::mutex g_heldlock;
// Keyed by the name as given, not by the file name. "a b" and "a_b" compete for one file, but each
// must be unlocked by the spelling that took it.
std::multimap<std::string, int> g_held;

}  // namespace

const char* user_runtime_dir() {
    static std::once_flag once;
    static std::string dir;
    std::call_once(once, [] { dir = make_dir(); });
    return dir.empty() ? nullptr : dir.c_str();
}

std::string user_runtime_file(const char* name, const char* suffix) {
    const char* dir = user_runtime_dir();
    if (!dir || !name) return std::string();
    return std::string(dir) + "/" + file_name(name) + (suffix ? suffix : "");
}

int instance_lock(const char* name) {
    std::string path = user_runtime_file(name, ".lock");
    if (path.empty()) return -1;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may overwrite errno.
        int err = errno;
        close(fd);
        return err == EWOULDBLOCK ? 0 : -1;
    }
    // The descriptor stays open: the lock lasts as long as the process, or until unlocked.
    std::lock_guard<std::mutex> hold(g_heldlock);
    g_held.emplace(name, fd);
    return 1;
}

int instance_unlock(const char* name) {
    if (!name) return 0;
    std::lock_guard<std::mutex> hold(g_heldlock);
    auto range = g_held.equal_range(name);
    if (range.first == range.second) return 0;
    // Closing the descriptor drops its flock; the file itself stays for the next taker.
    for (auto it = range.first; it != range.second; ++it) close(it->second);
    g_held.erase(range.first, range.second);
    return 1;
}
