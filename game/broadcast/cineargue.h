#pragma once
// The argument after a close call: the batter at home plate, or a chosen player at a base,
// walks up to that base's umpire and argues while the camera cuts to the base.
#include <cstdint>

struct CineScene;
struct PlayerActor;

enum : uint16_t { ARGUE_NONE = 0xFFFF };

struct ArgueState {
    uint16_t base;    // 0 home plate (the batter), 1-3 a base, 4 home plate with an arguer
    uint32_t arguer;  // actor handle, 0 none
    uint8_t pending;  // set with base and arguer when a call is disputed
};
extern ArgueState ARGUE_State;

// Sets up an argument for the end of the play to start.
void ARGUE_Request(uint16_t base, uint32_t arguer);
void ARGUE_Reset();  // no argument
void ARGUE_StartScene();
void ARGUE_EndScene();
const CineScene* ARGUE_PickSequence();
const CineScene* ARGUE_PickBaseSequence();
PlayerActor* ARGUE_GetArguer();
void ARGUE_WalkToBase();
void ARGUE_OnEnd();
int16_t ARGUE_Heading(uint16_t base);

extern const CineScene* const ARGUE_Scenes[5];
