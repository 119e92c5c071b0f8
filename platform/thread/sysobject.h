#pragma once
// Waitable objects of our own in place of the system's events and thread handles.
// A handle is a counted reference; every create or duplicate is matched by one close.
#include <cstddef>
#include <cstdint>

struct SysObject;
using SYS_Handle = SysObject*;

namespace sysobj {

constexpr uint32_t WAIT_FOREVER = 0xFFFFFFFFu;
constexpr int WAIT_MAXOBJECTS = 64;
constexpr int WAIT_TIMEOUT = -1;
constexpr int WAIT_FAILED = -2;

SYS_Handle event_create(bool manual_reset, bool initially_set);
void event_set(SYS_Handle event);
void event_reset(SYS_Handle event);
// Releases the threads waiting right now (all of them for a manual-reset event, one for an
// auto-reset event) and leaves the event unsignalled.
void event_pulse(SYS_Handle event);

SYS_Handle handle_duplicate(SYS_Handle handle);
void handle_close(SYS_Handle handle);

// Index of the object that satisfied the wait, WAIT_TIMEOUT or WAIT_FAILED.
// An auto-reset event is reset by the wait it satisfies; a thread is signalled once it ended.
int wait_any(int count, const SYS_Handle* handles, uint32_t milliseconds);
int wait_one(SYS_Handle handle, uint32_t milliseconds);

// Threads. A new thread does not run its routine before thread_resume.
SYS_Handle thread_create(void (*routine)(void*), void* argument, size_t stack_size, uint32_t* thread_id);
void thread_resume(SYS_Handle thread);
// A new handle on the calling thread (the same object for threads made by thread_create).
SYS_Handle thread_current();
uint32_t thread_current_id();
[[noreturn]] void thread_exit_current();
// Priorities are kept on the object; the scheduler is not asked (best effort by design:
// raising a priority needs privileges a game does not have).
void thread_set_priority(SYS_Handle thread, int priority);
int thread_priority(SYS_Handle thread);
// There is no safe way to stop another thread from outside: the request is recorded, wakes
// the thread's alertable sleeps, and the thread ends when it next looks.
void thread_request_stop(SYS_Handle thread);
bool thread_stop_requested();

// Sleeps; an alertable sleep ends early when a stop is requested for the calling thread.
void sleep_ms(uint32_t milliseconds, bool alertable);

}  // namespace sysobj
