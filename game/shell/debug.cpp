/*
 * Formats a message under a lock, because callers share one static buffer, and passes it on before
 * the lock is released.
 */
#include "game/shell/debug.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/system/msgbox.h"

int APP_DebugPrintf(const char* format, ...) {
    static char buffer[1024];
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    debug_output(buffer);
    return n;
}
