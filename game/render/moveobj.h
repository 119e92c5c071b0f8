#pragma once
// Stadium parts that move during play: drawn objects and the collision meshes under them.
#include <cstdint>

struct StadiumObjects;

constexpr uint16_t MOTION_KIND = 0x000F;
constexpr uint16_t MOTION_RUNNING = 0x0010;
constexpr uint16_t MOTION_WAITING = 0x0020;
constexpr uint16_t MOTION_RETURN = 0x0040;
constexpr uint16_t MOTION_TRIGGERS = 0x0F00;

// Event bits of this frame (a home run sets 0x100); the frame renderer zeroes it.
extern uint32_t STADIUM_EventWord;

// The fields a motion works on, pointing into an object or a mesh.
struct MotionState {
    uint16_t* flags;
    float* speed;
    float* axis;
    float* lower;
    float* upper;
    uint16_t* delay;
    uint16_t* reload;
};

int STADIUM_HasMovingObjects();
void STADIUM_MoveObjects(int32_t tickCounter, int32_t ticks);
void STADIUM_LatchMotion(MotionState* motion);
void STADIUM_ReverseMotion(MotionState* motion);
