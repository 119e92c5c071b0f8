#pragma once
// The front-end driver: runs the current screen until a match is to be played.
#include <cstdint>

// 1 when a match is to be played. With no screen to run it lets one timer tick pass, so
// the sync tasks run as every screen frame runs them, and answers 0.
int APP_RunFrontEnd(int32_t state);
