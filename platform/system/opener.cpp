/*
 * Starts xdg-open with this process's environment and returns without waiting for it; a null or
 * empty address starts nothing.
 */
#include "platform/system/opener.h"

#include <spawn.h>

extern char** environ;

pid_t url_open(const char* address) {
    if (!address || !address[0]) return -1;
    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(address), nullptr};
    pid_t pid = -1;
    return posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}
