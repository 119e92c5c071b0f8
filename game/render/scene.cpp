#include "game/render/scene.h"

int32_t SCENE_HalfHeight = 0;
int32_t SCENE_FocusPoint[3] = {0, 0, 0};
