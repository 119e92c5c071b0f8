#include "game/shell/vmode.h"

#include <atomic>

namespace {
// Read by the lost-display exit on whichever thread finds the display gone.
std::atomic<int32_t> g_driverClass{0};
}  // namespace

int32_t VMODE_GetDriverClass() { return g_driverClass; }
void VMODE_SetDriverClass(int32_t driverClass) { g_driverClass = driverClass; }
