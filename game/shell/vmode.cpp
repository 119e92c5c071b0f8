#include "game/shell/vmode.h"

int32_t RenderClass = RENDERCLASS_NONE;
SoftwareWindows SoftwareModeWindows = {nullptr, nullptr};
