#include "game/broadcast/camidle.h"

// No named camera is running yet: the view holds still and there is nothing to release.
void CAMERA_TickViewHold() {}
void CAMERA_UpdateViewMode() {}
void CAMERA_Update(int32_t) {}
void CAMERA_Shutdown() {}
