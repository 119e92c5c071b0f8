#pragma once
// Frame state of the match scene that the drawing helpers read.
#include <cstdint>

// Set while the software low-resolution mode draws the frame at half height (line doubling).
extern int32_t SCENE_HalfHeight;
// The scene's point of interest, a tracked object of the cameras (field units).
extern int32_t SCENE_FocusPoint[3];
