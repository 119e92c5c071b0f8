#pragma once
// The runtime's timer: a thread that counts ticks at a chosen rate (100 a second in
// this program) and calls the tick hooks, driven by one-shot timers re-armed from an
// accumulated due time so that the average tick length stays exact.
#include <atomic>
#include <cstdint>

struct MMTIMER_Service;

extern std::atomic<uint32_t> TIMERHZ;          // ticks a second; 0 while no timer runs
extern std::atomic<uint32_t> TIMER_syncticks;  // advances with the ticks, never reset

using TIMER_Hook = void (*)();

void TIMER_init(int32_t frequency);  // 0 means 100
void TIMER_shutdown();
void TIMER_hold();
void TIMER_release();
uint32_t TIMER_ticks();
uint32_t TIMER_elapsed();
void TIMER_reset();
void TIMER_setalarm(uint32_t n);
int TIMER_alarmdue();
int TIMER_waitalarm();
uint32_t TIMER_wait(uint32_t n);
int32_t TIMER_waittasks(uint32_t n);
void TIMER_addhook(TIMER_Hook routine);
void TIMER_removehook(TIMER_Hook routine);
// The one-shot timer callback; TIMER_init calls it once itself to arm the first tick.
void TIMER_event();

// The millisecond clock and one-shot timers the timer runs on (null: the system's).
void TIMER_setservice(const MMTIMER_Service* service);
const MMTIMER_Service* TIMER_service();
// For a driver of a virtual clock: the reasons holding ticks back, how many ticks the
// timer thread has finished (hooks included), and a way to put the counter anywhere
// (near a wrap, say).
int32_t TIMER_holds();
uint32_t TIMER_passes();
void TIMER_setticks(uint32_t value);
