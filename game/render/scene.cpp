#include "game/render/scene.h"

int32_t SCENE_HalfHeight = 0;
