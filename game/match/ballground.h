#pragma once
// The ground constants of the current stadium, six 16.16 words: restitution factor, retention,
// roll friction, impact-sound factor, drag per tick, drag per tick under dark lighting.
#include <cstdint>

enum : int32_t {
    BALL_GROUND_RESTITUTION = 0,
    BALL_GROUND_RETENTION = 1,
    BALL_GROUND_ROLL = 2,
    BALL_GROUND_IMPACT = 3,
    BALL_GROUND_DRAG = 4,
    BALL_GROUND_DARK_DRAG = 5,
};

extern int32_t BALL_Ground[6];
void BALL_SetGround(const int32_t row[6]);
// The table's row of a stadium (0..37; others read row 0).
void BALL_GroundRow(int32_t stadium, int32_t row[6]);
