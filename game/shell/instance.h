#pragma once
// One running game at a time, the shutdown request a later "KILL" launch sends it, and
// the exits through a web page.
#include <cstdint>

constexpr char APP_PRIMARY_MUTEX[] = "CV2001PrimaryInstanceMutex";
constexpr char APP_SHUTDOWN_EVENT[] = "CV2001ShutdownGameEvent";

// The web-page table: 0 the product's online page, 1 the maker's home page.
extern char APP_WebPages[2][256];

// Holds the primary mutex and starts the shutdown monitor: 1; after its message, 0 when
// another instance runs and -1 when no lock can be made or the monitor cannot start.
int APP_ClaimInstance();
// Asks the running instance to end; with none running, opens web page 0 and exits.
int APP_EndRunningInstance();

// 1 taken, 0 held by another, -1 no lock can be made.
int APP_CreatePrimaryMutex(const char* name);
int APP_DropPrimaryMutex(const char* name);
int APP_IsOtherInstanceRunning(const char* name);
int APP_StartShutdownMonitor(const char* name);
int APP_SignalShutdown(const char* name);
void APP_RequestShutdown();
int32_t APP_ShutdownRequested();
// Sync task: opens web page 0 (and so ends the program) once a shutdown was asked for.
int32_t APP_CheckShutdownRequest(int32_t argument, int32_t late);

// Opens entry n of the table, waits 250 ms and ends the program with status 0.
[[noreturn]] void APP_OpenWebPage(int32_t n);
// Starts the URL opener; answers 1 whether or not it could be started.
int APP_ShellOpen(const char* address);
