#include "game/shell/vmode.h"

std::atomic<int32_t> RenderClass{RENDERCLASS_NONE};
SoftwareWindows SoftwareModeWindows = {nullptr, nullptr};

int32_t VMODE_GetDriverClass() { return RenderClass; }
void VMODE_SetDriverClass(int32_t driverClass) { RenderClass = driverClass; }
