#pragma once
// Button maps and the numbered control conditions the match asks of a controller slot,
// with the helpers that turn a stick direction into octants, quadrants, a camera-relative
// direction or a target base, and the pitch choice by buttons.
#include <cstdint>

struct PadSlot;
struct PlayerActor;

constexpr int32_t PAD_MAP_ENTRIES = 34;
constexpr int32_t PAD_NO_DIRECTION = 1024;
constexpr int32_t PAD_NO_BASE = 19;
constexpr int32_t PAD_NO_PITCH = 12;

// Condition classes.
enum : int32_t { PAD_GENERAL = 1, PAD_FIELDING = 2, PAD_RUNNING = 3, PAD_PITCHING = 4, PAD_BATTING = 5 };

struct PadButtonMap {
    uint32_t mask[PAD_MAP_ENTRIES];
};

// The map a device type uses, and the id a slot stores for it (0..6).
const PadButtonMap* PAD_GetButtonMap(int32_t deviceType);
uint32_t PAD_ButtonMapId(int32_t deviceType);
const PadButtonMap* PAD_ButtonMapById(uint32_t id);  // the default map for an unknown id

int PAD_TestCondition(const PadSlot* slot, int32_t cls, int32_t number);
int PAD_TestGeneralCondition(const PadSlot* slot, int32_t number);
int PAD_TestFieldingCondition(const PadSlot* slot, int32_t number);
int PAD_TestRunnerCondition(const PadSlot* slot, int32_t number);
int PAD_TestPitchCondition(const PadSlot* slot, int32_t number);
int PAD_TestBatCondition(const PadSlot* slot, int32_t number);
// Side 0 or 1 tries the slots of that side, -1 every slot.
int PAD_AnyPadCondition(int32_t side, int32_t cls, int32_t number);

int32_t PAD_DirToOctant(int32_t direction);
int32_t PAD_DirToOctantIndex(int32_t direction);
int32_t PAD_DirToQuadrant(int32_t direction);
int32_t PAD_GetSlotDirection(const PadSlot* slot);
int32_t PAD_GetCameraDirection(const PadSlot* slot);
// 0 home, 1 first, 2 second, 3 third, PAD_NO_BASE without a direction.
int32_t PAD_GetBaseTarget(const PadSlot* slot);
int32_t PAD_BaseButtonPressed(const PadSlot* slot);
uint16_t PAD_PitchButtonMask(int32_t n);
int32_t PAD_GetSelectedPitch(const PadSlot* slot);

// The same questions of the slot that drives the actor.
int32_t PAD_GetPlayerDirection(const PlayerActor* actor);
int32_t PAD_GetPlayerCameraDirection(const PlayerActor* actor);
int32_t PAD_GetPlayerBaseTarget(const PlayerActor* actor);
int32_t PAD_PlayerBaseButtonPressed(const PlayerActor* actor);
int32_t PAD_GetPlayerSelectedPitch(const PlayerActor* actor);
