#pragma once
// Debugger output of the shell.

// Formats into one static buffer (cut to it) and passes it to the debug output;
// answers the formatted length.
int APP_DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
