#pragma once
// The ball among the figures: its draw-list record, orientation and mesh, and the loose
// bat's record, and the ribbon that runs behind the ball through its last positions.
#include <cstdint>

#include "game/render/view.h"

// The ball's depth key of this frame (SCENE_BallDepth) and its transform (SCENE_OrientBall).
extern int32_t SCENE_BallKey;
extern float SCENE_BallTransform[12];
// Set while the ball is not to be drawn (held out of sight).
extern int32_t SCENE_BallHidden;
int SCENE_BallShown();

void SCENE_InsertBall();
void SCENE_InsertLooseBat();
void SCENE_ResetBallTrail();
int32_t SCENE_BallTrailCount();
// The trail's hide flag (the director hides it around its replays).
void SCENE_HideBallTrail();
void SCENE_ShowBallTrail();
int SCENE_BallTrailHidden();
void SCENE_OrientBall();
// The spin and wobble angles back to 0, as each scene load leaves them.
void SCENE_ResetBallSpin();
void SCENE_DrawBall(const float* transform, const ViewRecord* view, uint32_t colour);
// Stores this frame's point (field units x 4) and draws the ribbon; the transform is unused.
void SCENE_DrawBallTrail(const float* point, const float* transform, const ViewRecord* view);
constexpr int32_t TRAIL_SLOTS = 6;
// The ribbon's colour at a ball speed (miles per hour); the glowing ball's is always red.
uint32_t SCENE_TrailColour(int32_t mph, int glow);
// Reward 12 (the flaming ball) for either side.
int SCENE_BallGlows();
