#pragma once
// The camera state the renderers read.
#include <cstdint>

struct CameraState {
    int32_t stillFrames;  // frames in which the live view did not change
};
extern CameraState CAMERA_State;
