#include "game/render/scene.h"

int32_t SCENE_HalfHeight = 0;
int32_t SCENE_FocusPoint[3] = {0, 0, 0};

namespace {
int32_t frames = 0;
}  // namespace

void SCENE_ResetFrameCounters() { frames = 0; }
// No stadium or model is loaded yet: poses are left to playback and nothing is drawn.
void SCENE_PoseFigures() {}
void SCENE_RenderFrame() { ++frames; }
void SCENE_AgeEffects() {}
int32_t SCENE_FramesRendered() { return frames; }
