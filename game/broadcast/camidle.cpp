#include "game/broadcast/camidle.h"

#include "game/broadcast/camera.h"

// No named camera is defined yet: the view holds still and there is nothing to release.
void CAMERA_TickViewHold() {}
void CAMERA_UpdateViewMode() {}
void CAMERA_Update(int32_t) { ++CAMERA_State.stillFrames; }
void CAMERA_Shutdown() { CAMERA_State.stillFrames = 0; }
