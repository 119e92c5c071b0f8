#pragma once
// Listens to what the sound output hands the device: the loudest sample so far, and an
// event set once a buffer passes the level, so a test can wait for sound to be heard.
#include <cstdint>

namespace soundpeak {

void start(int32_t level);         // installs the device monitor
bool wait(uint32_t milliseconds);  // true once a buffer passed the level
int32_t loudest();
void stop();  // removes the monitor

}  // namespace soundpeak
