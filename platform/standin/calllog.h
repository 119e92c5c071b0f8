#pragma once
// The call log every stand-in library keeps for tests: one line a call while logging
// is on, handed out and emptied by the library's log entry. Beside it the settings the
// stand-ins take from the environment.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

inline void standin_note(bool logging, std::string& log, const char* format, va_list args) {
    if (!logging) return;
    char line[256];
    std::vsnprintf(line, sizeof line, format, args);
    log += line;
    log += '\n';
}

// The lines noted since the last call (valid until the next one); logging goes on or off.
inline const char* standin_takelog(std::string& log, bool& logging, int32_t on) {
    static std::string answered;
    answered = log;
    log.clear();
    logging = on != 0;
    return answered.c_str();
}

// A number from the environment, decimal or hexadecimal after 0x; the fallback when unset.
inline int64_t standin_setting(const char* name, int64_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::strtoll(value, nullptr, 0) : fallback;
}

// Defines a stand-in's note(format, ...) and calllog(on) over its library block `lib`,
// which holds `logging` and `log`.
#define STANDIN_CALLLOG(lib)                                  \
    void note(const char* format, ...) {                      \
        va_list args;                                         \
        va_start(args, format);                               \
        standin_note((lib).logging, (lib).log, format, args); \
        va_end(args);                                         \
    }                                                         \
    const char* calllog(int32_t on) { return standin_takelog((lib).log, (lib).logging, on); }
