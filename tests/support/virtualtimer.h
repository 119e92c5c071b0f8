#pragma once
// A virtual millisecond clock for the runtime's timer: time moves only when a test
// (or the timer's own 1 ms sleeps) advances it, and each one-shot that falls due is
// fired on the advancing thread, which then waits until the timer thread has counted
// the tick and run its hooks. Tick schedules are thus exact and repeatable.
#include <cstdint>
#include <vector>

namespace virtualtimer {

// Puts the virtual clock under the timer (stopping any running timer first), with the
// tick count starting at `start`.
void install(uint32_t start = 0);
// Stops the timer and gives it back the system's clock.
void uninstall();

uint32_t now();
// Moves the clock forward one millisecond at a time, firing what falls due.
void advance(uint32_t milliseconds);
// Moves the clock without firing anything, as if the program had stalled.
void stall(uint32_t milliseconds);
// Advances to the next armed one-shot and fires it; false when none is armed.
bool nexttick();
// Delays the timer asked for, oldest first, and the tick count at each request.
struct Arm {
    uint32_t at;
    uint32_t delay;
};
std::vector<Arm> arms();
void clearlog();

// Failure switches for the timer's start-up paths.
void setavailable(bool available);
void setbeginperiod(bool ok);
void setarm(bool ok);
int endperiods();  // how often the period was ended

}  // namespace virtualtimer
