#pragma once
// Catches reports sent through the abort hook for the length of a scope.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "tolm/cmn/abort.h"

namespace abortrecorder {

inline std::string text;

inline void hook(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
}

struct Scope {
    Scope() : saved(SYS_aborthook) {
        SYS_aborthook = hook;
        text.clear();
    }
    ~Scope() { SYS_aborthook = saved; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    SYS_AbortHook saved;
};

}  // namespace abortrecorder
