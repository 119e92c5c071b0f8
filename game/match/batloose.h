#pragma once
// The bat the batter lets go: it tumbles, clatters, settles and lies there for a while.
#include <cstdint>

struct PlayerActor;

void BAT_Clear();
int BAT_IsLoose();
PlayerActor* BAT_GetOwner();
// The bat's far end (16.16), for the renderer.
void BAT_GetTipPosition(int32_t out[3]);

// out = m x v, each row's dot product truncated; m is nine floats, row by row.
void BAT_RotateVector(const int32_t v[3], const float* m, int32_t out[3]);
void BAT_MultiplyMatrix(const float* a, const float* b, float* out);

// The tumble from the hand's angles and positions at release (a0, p0) and n frames later
// (a1, p1): spin, orientation, velocity and position of the loose bat.
void BAT_StartTumble(const int16_t a0[3], const int16_t a1[3], const int32_t p0[3], const int32_t p1[3],
                     int32_t n);
// Both ends against the ground for a bat at p (16.16) moving at v with spin w (radians,
// 16.16); the three are updated. Returns how many ends touched.
int BAT_GroundContact(int32_t p[3], int32_t v[3], int32_t w[3]);
// The spin in 8,192ths of a turn per tick.
void BAT_GetSpin(int32_t out[3]);
