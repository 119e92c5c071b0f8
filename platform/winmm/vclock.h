#pragma once
// A virtual millisecond clock under the one-shot timers: time moves only when the program
// (or a test) moves it, never with wall time. Each one-shot that falls due fires on the
// moving thread, through the settle routine the timer registers, so a tick's work is done
// before time moves on and tick schedules replay exactly.
//
// A run of the program takes it when BALLYARD_VIRTUAL_CLOCK=<ms> is set: the clock then
// moves by <ms> at each presented page, by the asked time at each sleep of the service,
// and one millisecond at each pass of a loop that waits on the clock.
#include <cstdint>

#include "platform/winmm/mmtimer.h"

// Runs a fired one-shot's callback and returns once the work it started is done.
using MMTIMER_Settle = void (*)(MMTIMER_Callback callback);
void MMTIMER_setsettle(MMTIMER_Settle settle);

const MMTIMER_Service* MMTIMER_virtual();
// Empties the virtual clock's timers and puts its time at start.
void MMTIMER_virtualreset(uint32_t start);
uint32_t MMTIMER_virtualnow();
// Moves the clock forward one millisecond at a time, firing what falls due.
void MMTIMER_advance(uint32_t milliseconds);
// Moves the clock without firing anything, as if the program had stalled.
void MMTIMER_stall(uint32_t milliseconds);
// Advances to the next armed one-shot and fires it; false when none is armed.
bool MMTIMER_advancetonext();

// The step of BALLYARD_VIRTUAL_CLOCK, 0 when unset or not a positive number of
// milliseconds; read once.
uint32_t MMTIMER_runstep();
// The service a run starts with: the virtual clock when the step is set, else the system's.
const MMTIMER_Service* MMTIMER_default();
// A page was presented: the run's virtual clock moves by its step.
void MMTIMER_presented();
// Paced by frames, the run's virtual clock moves by its step once at each frame's end, however
// many pages the frame presented: a driver that plays frame by frame, and compares runs whose
// pictures differ (a match taken up in another process), sees the frames fall alike.
void MMTIMER_pacebyframes(bool on);
void MMTIMER_frameended();
