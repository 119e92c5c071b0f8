#pragma once
// Per-user places: lock files, pipes and sockets live in a folder only the user can enter.
#include <string>

// The per-user folder ($XDG_RUNTIME_DIR/ballyard, else /tmp/ballyard-<uid>), created with
// owner-only permissions; null when it cannot be made safe (someone else owns it).
const char* user_runtime_dir();

// The path in the per-user folder for a name (reduced to one safe path component)
// with the suffix behind it; "" when there is no per-user folder.
std::string user_runtime_file(const char* name, const char* suffix);

// Takes the per-user lock of that name for the life of the process (or until
// instance_unlock). 1 taken, 0 another holder has it (another process, or another
// take in this one), -1 the lock file cannot be made.
int instance_lock(const char* name);
// Gives up every lock of that name this process took; 1 when one was held.
int instance_unlock(const char* name);
