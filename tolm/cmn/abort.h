#pragma once
// The abort convention: a routine that detects misuse or an unrecoverable failure
// records where (SYS_abortfile, SYS_abortline) and calls SYS_aborthook with a
// printf-style message that begins with its own name and " - ". The handler
// normally does not return; when it does, the caller returns its failure value.
#include <sys/syscall.h>

#include <cstdint>

// The system headers name a system call SYS_exit; the runtime's routine of that name wins.
#undef SYS_exit

struct LOCK_Record;

using SYS_AbortHook = void (*)(const char* format, ...);
using SYS_AbortFilter = int (*)(const char* message);
using SYS_AbortRelease = LOCK_Record* (*)();
using SYS_AbortNotify = void (*)();
using SYS_AbortDump = void (*)();

extern SYS_AbortHook SYS_aborthook;
extern const char* SYS_abortfile;
extern int32_t SYS_abortline;
extern SYS_AbortFilter SYS_abortfilter;
extern SYS_AbortRelease SYS_abortrelease;
extern SYS_AbortNotify SYS_abortnotify;
extern int32_t SYS_abortshowfile;
extern int32_t SYS_abortdumps;
extern SYS_AbortDump SYS_abortdumphook;
extern int32_t SYS_reporterrors;

// Exit status of a fatal abort; SYS_exit and the normal ends keep 0.
constexpr int SYS_ABORTEXIT = 3;

void SYS_abort(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SYS_installabort();
int SYS_assertfail(const char* file, int line, const char* expression);
[[noreturn]] void SYS_exit();
void SYS_atexit(void (*routine)());

// Reports through the current abort hook with this source position.
#define SYS_ABORT(...)              \
    do {                            \
        SYS_abortfile = __FILE__;   \
        SYS_abortline = __LINE__;   \
        SYS_aborthook(__VA_ARGS__); \
    } while (0)
