#pragma once
// The call log every stand-in library keeps for tests: one line a call while logging
// is on, handed out and emptied by the library's log entry.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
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
