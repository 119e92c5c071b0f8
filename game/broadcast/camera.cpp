#include "game/broadcast/camera.h"

CameraState CAMERA_State = {0};
