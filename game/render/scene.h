#pragma once
// Frame state of the match scene that the drawing helpers read, and the scene's match calls.
#include <cstdint>

// Set while the software low-resolution mode draws the frame at half height (line doubling).
extern int32_t SCENE_HalfHeight;
// The scene's point of interest, a tracked object of the cameras (field units).
extern int32_t SCENE_FocusPoint[3];

void SCENE_InitForMatch();
void SCENE_Purge();
void SCENE_PoseFigures();
void SCENE_RenderFrame();
void SCENE_AgeEffects();
void SCENE_ResetFrameCounters();
int32_t SCENE_FramesRendered();  // since the scene was loaded
