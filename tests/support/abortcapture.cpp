/*
 * Formats what reaches the abort hook and keeps it in one list for the whole program, so starting
 * a second capture clears what the first had collected.
 */
#include "tests/support/abortcapture.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

std::mutex g_lock;
std::vector<std::string> g_reports;

void capture(const char* format, ...) {
    // Longer reports are cut to 1023 characters.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard<std::mutex> hold(g_lock);
    g_reports.emplace_back(text);
}

}  // namespace

AbortCapture::AbortCapture() : saved_hook_(SYS_aborthook), saved_switch_(SYS_reporterrors) {
    clear();
    SYS_aborthook = capture;
}

// The switch is restored too, so a test may change it freely.
AbortCapture::~AbortCapture() {
    SYS_aborthook = saved_hook_;
    SYS_reporterrors = saved_switch_;
}

std::vector<std::string> AbortCapture::reports() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_reports;
}

void AbortCapture::clear() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_reports.clear();
}
