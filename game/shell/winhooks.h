#pragma once
// The shell's handlers in the main window: the quit hook, activation, the cursor, system
// commands and power requests; the lost-display exit and a few small routines.
#include <cstdint>

#include "tolm/pc/startup.h"

void APP_InstallWindowHooks();

int32_t APP_OnActivateApp(GRAPH_DISPLAY* display, WindowHandle window, uint32_t message, uintptr_t wparam,
                          intptr_t lparam, intptr_t* result);
int32_t APP_OnSetCursor(GRAPH_DISPLAY* display, WindowHandle window, uint32_t message, uintptr_t wparam,
                        intptr_t lparam, intptr_t* result);
int32_t APP_OnSysCommand(GRAPH_DISPLAY* display, WindowHandle window, uint32_t message, uintptr_t wparam,
                         intptr_t lparam, intptr_t* result);
int32_t APP_OnPowerBroadcast(GRAPH_DISPLAY* display, WindowHandle window, uint32_t message, uintptr_t wparam,
                             intptr_t lparam, intptr_t* result);

// On the window thread when its message loop ends: only registers the quit task.
void APP_OnQuit();
// Sync task: removes itself, writes remopt.bin and ends the program with status 0.
int32_t APP_QuitTask(int32_t argument, int32_t late);

// 1 while the application has not been switched away from.
int APP_IsActive();
// In full screen after the application was switched away: gives the display back,
// says so and ends the process at once with status 1 (no exit routines run).
void APP_LostResourceExit();

int32_t APP_True(int32_t modifier = 0, int32_t key = 0);
void APP_NoOp();
void APP_HideCursor();
