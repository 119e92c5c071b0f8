/*
 * Ends the process on a fatal error after showing a message, with hooks that let the program
 * filter the message, release a lock, be notified and write a dump. Callers reach SYS_abort
 * through SYS_aborthook, normally with the SYS_ABORT macro, which stores the position first.
 * SYS_assertfail is a separate path that lets the user retry or ignore.
 */
#include "tolm/cmn/abort.h"

#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/system/msgbox.h"
#include "tolm/cmn/print.h"
#include "tolm/pc/thread.h"

SYS_AbortHook SYS_aborthook = SYS_abort;
const char* SYS_abortfile = nullptr;
int32_t SYS_abortline = 0;
SYS_AbortFilter SYS_abortfilter = nullptr;
SYS_AbortRelease SYS_abortrelease = nullptr;
SYS_AbortNotify SYS_abortnotify = nullptr;
int32_t SYS_abortshowfile = 0;
int32_t SYS_abortdumps = 0;
SYS_AbortDump SYS_abortdumphook = nullptr;
int32_t SYS_reporterrors = 0;

namespace {
std::atomic<int32_t> g_aborting{0};
}

void SYS_abort(const char* format, ...) {
    // An abort raised while another is in progress, from a hook or another thread, returns at
    // once. The flag is cleared only when the filter drops the message.
    if (g_aborting.exchange(1) != 0) return;
    char message[512];
    message[0] = '\0';
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    // A filter result of 0 cancels the abort, and the caller carries on with its failure value.
    if (SYS_abortfilter && SYS_abortfilter(message) == 0) {
        g_aborting.store(0);
        return;
    }
    char title[128];
    if (SYS_abortshowfile && SYS_abortfile)
        std::snprintf(title, sizeof title, "Abort from file \"%s\", line %d", SYS_abortfile, SYS_abortline);
    else
        std::snprintf(title, sizeof title, "Abort Message");
    // The record handed back is kept across the message box and the dump, then left before the
    // exit.
    LOCK_Record* held = SYS_abortrelease ? SYS_abortrelease() : nullptr;
    if (SYS_abortnotify) SYS_abortnotify();
    msgbox_show(message, title, MsgButtons::OkCancel, MSG_OK);
    if (SYS_abortdumps && SYS_abortdumphook) {
        PRINT_printf(PRINT_ALERT, "%s", title);
        PRINT_printf(PRINT_ALERT, "\n");
        PRINT_printf(PRINT_ALERT, "  %s", message);
        SYS_abortdumphook();
    }
    if (held) LOCK_leave(held);
    // A fatal failure never ends with status 0. Worker threads end the process at once,
    // without the exit routines, which may wait on the very thread that failed.
    if (THREAD_iscurrent(nullptr)) std::exit(SYS_ABORTEXIT);
    std::fflush(nullptr);
    _exit(SYS_ABORTEXIT);
}

void SYS_installabort() { SYS_aborthook = SYS_abort; }

// Returns 1 for Retry and 0 for Ignore; other answers end the process.
int SYS_assertfail(const char* file, int line, const char* expression) {
    PRINT_alertf("%s(%d) : Assertion Failed: %s\n", file, line, expression);
    char text[512];
    std::snprintf(text, sizeof text,
                  "Assertion Failed!\n\nFile:\t%s\nLine:\t%d\n\n\n%s is FALSE\n\n\n(Press Retry to debug the "
                  "application)",
                  file, line, expression);
    switch (msgbox_show(text, "TOLM Library", MsgButtons::AbortRetryIgnore, MSG_ABORT)) {
    case MSG_RETRY: return 1;
    case MSG_IGNORE: return 0;
    default:
        // A failed assertion is a failure: the exit routines run, the status says so.
        std::exit(SYS_ABORTEXIT);
    }
}

void SYS_exit() { std::exit(0); }

void SYS_atexit(void (*routine)()) { std::atexit(routine); }
