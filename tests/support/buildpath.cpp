/*
 * Turns a path given relative to the running program's own folder into a full one, building each
 * text on first request and keeping it for the life of the process, with a mutex around the table.
 */
#include "tests/support/buildpath.h"

#include <unistd.h>

#include <climits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace {

std::string own_folder() {
    char path[PATH_MAX];
    // readlink writes no terminating NUL, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) throw std::runtime_error("cannot read /proc/self/exe");
    std::string exe(path, static_cast<size_t>(n));
    return exe.substr(0, exe.find_last_of('/'));
}

}  // namespace

const char* ballyard_build_path(const char* relative) {
    static std::mutex lock;
    // Nodes of a map stay put, so the texts handed out stay valid.
    static std::map<std::string, std::string> made;
    std::lock_guard<std::mutex> hold(lock);
    auto [at, fresh] = made.try_emplace(relative);
    if (fresh) at->second = own_folder() + "/" + relative;
    return at->second.c_str();
}
