/*
 * Connects the shell to the main window's messages and deals with the player switching away or
 * quitting. APP_InstallWindowHooks sets the handlers and keeps the earlier ones for activation and
 * system commands, so that those messages can be passed on. The activation handler records a
 * switch in g_deactivated on the window thread; APP_IsActive and APP_LostResourceExit read it from
 * the main thread. Quitting takes two steps: APP_OnQuit registers APP_QuitTask, which saves the
 * options and then exits.
 */
#include "game/shell/winhooks.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "game/shell/appexit.h"
#include "game/shell/checks.h"
#include "game/shell/vmode.h"
#include "platform/window/messages.h"
#include "sound/sound.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/thread.h"

namespace {

constexpr uintptr_t kQuerySuspend = 0;  // the power broadcast's suspend query

// Set on the window thread, read on the main thread.
std::atomic<int32_t> g_deactivated{0};
std::atomic<GRAPH_MSGHANDLER> g_prevActivate{nullptr};
std::atomic<GRAPH_MSGHANDLER> g_prevSysCommand{nullptr};

bool is_game_window(GRAPH_DISPLAY* display, WindowHandle window) {
    return display && window && window == display->window.load();
}

}  // namespace

void APP_InstallWindowHooks() {
    GRAPH_quithook = APP_OnQuit;
    // Fetched before the next line replaces it: read afterwards, it would be APP_OnActivateApp
    // itself, which would then call itself without end.
    g_prevActivate = GRAPH_getmsghandler(WINMSG_ACTIVATEAPP);
    GRAPH_setmsghandler(WINMSG_ACTIVATEAPP, APP_OnActivateApp);
    GRAPH_setmsghandler(WINMSG_SETCURSOR, APP_OnSetCursor);
    g_prevSysCommand = GRAPH_getmsghandler(WINMSG_SYSCOMMAND);
    GRAPH_setmsghandler(WINMSG_SYSCOMMAND, APP_OnSysCommand);
    GRAPH_setmsghandler(WINMSG_POWERBROADCAST, APP_OnPowerBroadcast);
}

int32_t APP_OnActivateApp(GRAPH_DISPLAY* display, WindowHandle window, uint32_t message, uintptr_t wparam,
                          intptr_t lparam, intptr_t* result) {
    if (!is_game_window(display, window)) return 0;
    if (wparam == 0)
        g_deactivated = 1;
    else if (!display->fullscreen)
        g_deactivated = 0;  // full screen stays lost until the program notices
    const GRAPH_MSGHANDLER previous = g_prevActivate;
    return previous ? previous(display, window, message, wparam, lparam, result) : 0;
}

int32_t APP_OnSetCursor(GRAPH_DISPLAY* display, WindowHandle window, uint32_t, uintptr_t wparam, intptr_t,
                        intptr_t* result) {
    // Here wparam is the window under the cursor. The message counts as handled for other windows
    // too, but the cursor is hidden just for the main one.
    if (display && window && reinterpret_cast<WindowHandle>(wparam) == display->window.load())
        APP_HideCursor();
    *result = 1;
    return 1;
}

// Windows uses the low four bits of wparam internally, so they are masked off before the compare.
int32_t APP_OnSysCommand(GRAPH_DISPLAY* display, WindowHandle window, uint32_t message, uintptr_t wparam,
                         intptr_t lparam, intptr_t* result) {
    // The screen saver is never held off by the game.
    if ((wparam & 0xFFF0) == SYSCMD_SCREENSAVE) return 0;
    const GRAPH_MSGHANDLER previous = g_prevSysCommand;
    return previous ? previous(display, window, message, wparam, lparam, result) : 0;
}

int32_t APP_OnPowerBroadcast(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t wparam, intptr_t,
                             intptr_t* result) {
    // Other power events return 0 and leave result untouched.
    if (wparam != kQuerySuspend) return 0;
    *result = GRAPH_QUERYDENY;
    return 1;
}

void APP_OnQuit() { SYNCTASK_add(APP_QuitTask, 1, 10); }

int32_t APP_QuitTask(int32_t, int32_t) {
    SYNCTASK_remove(APP_QuitTask);
    APP_SaveRemOpt();
    APP_Exit();
}

int APP_IsActive() { return g_deactivated ? 0 : 1; }

void APP_LostResourceExit() {
    // Windowed play returns here. In full screen the flag survives reactivation, so the loss is
    // still seen after the player comes back.
    if (!GRAPH_display.fullscreen || !g_deactivated) return;
    WINDOW_unset();
    if (VEXHAL_procs.pageflip) VEXHAL_procs.pageflip();
    SYS_setlockedbydriver(0);
    SOUND_shutdown();
    // Classes 1 to 3 are the Voodoo modules; the software and DirectX 6 classes skip
    // GRAPH_closemode.
    const int32_t driverClass = VMODE_GetDriverClass();
    if (driverClass >= 1 && driverClass <= 3) GRAPH_closemode();
    char text[640];
    std::snprintf(
        text, sizeof text,
        "%s has lost access to a vital system resource and has terminated.\nThis is usually caused by "
        "running another application while playing the game.\nIf you want try to prevent this in the "
        "future, disable any programs that start\nautomatically when the system is idle.  If you are "
        "dialed into an ISP, try\nincreasing the ISP idle timeout.",
        APP_TITLE);
    APP_MessageBox(text, 0);
    // The program did not end normally, and says so; its exit routines would touch the
    // display it no longer has.
    std::_Exit(1);
}

int32_t APP_True(int32_t, int32_t) { return 1; }
void APP_NoOp() {}
void APP_HideCursor() { window_set_cursor_shape(false); }
