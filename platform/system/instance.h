#pragma once
// Per-user places: lock files, pipes and sockets live in a folder only the user can enter.

// The per-user folder ($XDG_RUNTIME_DIR/ballyard, else /tmp/ballyard-<uid>), created with
// owner-only permissions; null when it cannot be made safe (someone else owns it).
const char* user_runtime_dir();

// Takes the per-user lock of that name for the life of the process.
// 1 taken, 0 another process holds it, -1 the lock file cannot be made.
int instance_lock(const char* name);
