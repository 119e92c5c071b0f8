#pragma once
// Stands in for the abort handler during a test: keeps the last report and returns,
// as a handler that lets the caller go on does.
#include "tolm/cmn/abort.h"

#include <cstdarg>
#include <cstdio>
#include <string>

class AbortCapture {
public:
    AbortCapture() : saved_(SYS_aborthook) {
        last().clear();
        SYS_aborthook = capture;
    }
    ~AbortCapture() { SYS_aborthook = saved_; }
    AbortCapture(const AbortCapture&) = delete;
    AbortCapture& operator=(const AbortCapture&) = delete;

    static std::string& last() {
        static std::string text;
        return text;
    }

private:
    static void capture(const char* format, ...) {
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        last() = text;
    }
    SYS_AbortHook saved_;
};
