/*
 * Formats the module's texts into a 512-byte buffer, cutting longer ones short, and passes them to
 * the host's message routine or stderr. A fatal text also restores the display and ends the
 * process; a debug text above POWERVR.debuglevel is dropped.
 */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "modules/sgl/module/powervr.h"

void POWERVR_fatal(const char* format, ...) {
    static bool ending = false;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fputs(text, stderr);
    std::fflush(stderr);
    // A fault met while restoring must not restore again.
    if (!ending) {
        ending = true;
        VEXHAL_restore();
        if (POWERVR.host.message != nullptr) POWERVR.host.message(0, text);
    }
    std::_Exit(1);
}

void POWERVR_debug(int32_t level, const char* format, ...) {
    if (POWERVR.debuglevel < level) return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Level 0 belongs to fatal texts, so debug level n reaches the host as n + 1.
    if (POWERVR.host.message != nullptr)
        POWERVR.host.message(level + 1, text);
    else
        std::fputs(text, stderr);
}
