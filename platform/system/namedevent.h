#pragma once
// Named events between processes of one user: a FIFO in the per-user folder. The
// process that waits holds the FIFO open for reading; another signals it by writing
// one byte. A signal with nobody waiting is lost, as with an event nobody opened.

// Creates (or opens) the event for waiting: a descriptor, or -1 when it cannot be made
// safely (not a FIFO, not the user's).
int named_event_open(const char* name);
// Blocks until the event is signalled: 1, or 0 when the descriptor fails.
int named_event_wait(int fd);
void named_event_close(int fd);
// 1 when a waiter was there to take the signal.
int named_event_signal(const char* name);
