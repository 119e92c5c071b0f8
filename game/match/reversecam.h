#pragma once
#include <cstdint>
// Set while the fielding camera has turned to a reverse view that keeps the ball in sight
// (the camera's fielding choice sets it, a director script clears it); the frame then leaves
// out the chase radar.
extern uint8_t MATCH_ReverseCameraUsed;
