#pragma once
// Sync tasks: periodic callbacks that run inside every wait of the runtime (and
// wherever the game calls the runner), on the waiting thread, at most once a tick.
#include <cstdint>

// (argument of the runner, ticks late) -> result ORed into the runner's result.
using SYNCTASK_Function = int32_t (*)(int32_t argument, int32_t late);

constexpr int SYNCTASK_SLOTS = 16;

// First run delay ticks from now, then every period ticks (0: every tick). A function
// already installed gets the new period and due time.
void SYNCTASK_add(SYNCTASK_Function function, int32_t period, int32_t delay);
void SYNCTASK_remove(SYNCTASK_Function function);
int32_t SYNCTASK_run(int32_t argument);
