#pragma once
// The secondary timer: a thread woken on every tick that calls up to 8 callbacks
// under its lock (the network connections poll there).
using LOWTIMER_Callback = void (*)();

constexpr int LOWTIMER_SLOTS = 8;

void LOWTIMER_add(LOWTIMER_Callback callback);
void LOWTIMER_remove(LOWTIMER_Callback callback);
void LOWTIMER_stop();
void LOWTIMER_signal();
int wininittimer();  // starts the thread; 0 when it could not
