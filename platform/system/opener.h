#pragma once
// Opening an address with the desktop's URL opener (xdg-open found on PATH), started
// with an argument vector, never through a shell.
#include <sys/types.h>

// The opener's process id, or -1 when it could not be started. The caller may reap it.
pid_t url_open(const char* address);
