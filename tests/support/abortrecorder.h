#pragma once
// Catches reports sent through the abort hook for the length of a scope, so that a test
// can see what a routine reported and go on. Two views of the same record: the reports
// one by one (AbortCapture) and their text run together (abortrecorder::text).
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "tolm/cmn/abort.h"

namespace abortrecorder {

inline std::string text;
inline std::vector<std::string> reports;
// Reports can come from worker threads.
inline std::mutex lock;

inline void hook(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::lock_guard<std::mutex> hold(lock);
    text += line;
    reports.emplace_back(line);
}

inline void clear() {
    std::lock_guard<std::mutex> hold(lock);
    text.clear();
    reports.clear();
}

// Puts the hook in place and clears the record; puts back the hook and the error switch.
struct Scope {
    Scope() : saved(SYS_aborthook), savedSwitch(SYS_reporterrors) {
        clear();
        SYS_aborthook = hook;
    }
    ~Scope() {
        SYS_aborthook = saved;
        SYS_reporterrors = savedSwitch;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    SYS_AbortHook saved;
    int32_t savedSwitch;
};

}  // namespace abortrecorder

class AbortCapture : abortrecorder::Scope {
  public:
    // Every formatted report since the capture began (or was cleared).
    static std::vector<std::string> reports() {
        std::lock_guard<std::mutex> hold(abortrecorder::lock);
        return abortrecorder::reports;
    }
    // The latest report, or nothing.
    static std::string last() {
        std::lock_guard<std::mutex> hold(abortrecorder::lock);
        return abortrecorder::reports.empty() ? std::string() : abortrecorder::reports.back();
    }
    static void clear() { abortrecorder::clear(); }
};
