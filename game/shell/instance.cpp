#include "game/shell/instance.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "game/shell/appexit.h"
#include "game/shell/checks.h"
#include "platform/system/instance.h"
#include "platform/system/namedevent.h"
#include "platform/system/opener.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/thread.h"

char APP_WebPages[2][256] = {"https://ballyard.example.org/online", "https://ballyard.example.org/"};

namespace {

std::atomic<int32_t> g_shutdown{0};
char g_mutexname[256];
bool g_mutexheld = false;

// The monitor's own copy of the event name and the event it waits on.
char g_eventname[256];
int g_eventfd = -1;
THREAD_Record g_monitor;

void copy_name(char* out, const char* name) {
    std::strncpy(out, name ? name : "", 255);
    out[255] = '\0';
}

void monitor_thread() {
    if (named_event_wait(g_eventfd)) APP_RequestShutdown();
}

}  // namespace

int APP_ClaimInstance() {
    const int lock = APP_CreatePrimaryMutex(APP_PRIMARY_MUTEX);
    if (lock != 1) {
        APP_MessageBox(
            "Another instance of Corvane is currently running.\nYou must shut down that instance before "
            "you can start another\n",
            0);
        return lock < 0 ? -1 : 0;
    }
    if (!APP_StartShutdownMonitor(APP_SHUTDOWN_EVENT)) {
        APP_MessageBox("Unable to create an event monitor thread\n", 0);
        return -1;
    }
    SYNCTASK_add(APP_CheckShutdownRequest, 0, 0);
    return 1;
}

int APP_EndRunningInstance() {
    if (!APP_IsOtherInstanceRunning(APP_PRIMARY_MUTEX)) APP_OpenWebPage(0);
    return APP_SignalShutdown(APP_SHUTDOWN_EVENT);
}

int APP_CreatePrimaryMutex(const char* name) {
    const int taken = instance_lock(name);
    if (taken != 1) return taken < 0 ? -1 : 0;
    copy_name(g_mutexname, name);
    g_mutexheld = true;
    return 1;
}

int APP_DropPrimaryMutex(const char*) {
    if (g_mutexheld) {
        instance_unlock(g_mutexname);
        g_mutexheld = false;
    }
    return 1;
}

int APP_IsOtherInstanceRunning(const char* name) {
    if (g_mutexheld) return 0;
    if (APP_CreatePrimaryMutex(name) != 1) return 1;
    APP_DropPrimaryMutex(name);
    return 0;
}

int APP_StartShutdownMonitor(const char* name) {
    copy_name(g_eventname, name);
    // The event is made here, so a failure is reported and a signal sent from now on
    // is kept until the thread reads it.
    g_eventfd = named_event_open(g_eventname);
    if (g_eventfd < 0) return 0;
    if (!SYS_threadcreate(monitor_thread, 0, THREAD_NORMAL, &g_monitor)) {
        named_event_close(g_eventfd);
        g_eventfd = -1;
        return 0;
    }
    return 1;
}

int APP_SignalShutdown(const char* name) {
    // The running game may still be making its event: keep trying through the second
    // the signaller waits anyway.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (!named_event_signal(name) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_until(end);
    return 1;
}

void APP_RequestShutdown() { g_shutdown = 1; }
int32_t APP_ShutdownRequested() { return g_shutdown; }

int32_t APP_CheckShutdownRequest(int32_t, int32_t) {
    if (g_shutdown) APP_OpenWebPage(0);
    return 0;
}

void APP_OpenWebPage(int32_t n) {
    APP_ShellOpen(APP_WebPages[n == 1 ? 1 : 0]);
    SYS_sleep(250);
    APP_Exit();
}

int APP_ShellOpen(const char* address) {
    // The opener outlives the program, which ends 250 ms later; a failure changes nothing.
    url_open(address);
    return 1;
}
