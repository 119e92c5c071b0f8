#pragma once
// The match's animation frame events and completion callbacks.
#include <cstdint>

struct FigureAnim;

enum : int32_t {
    PLAY_EVENT_HANDLERS = 65,   // ids 0..64
    PLAY_HANDOVER_REACH = 128,  // closer than this a throw is handed over
};

// Bits of PlayerActor::animEvents.
enum : uint16_t {
    EVENT_MARK0 = 1u << 0,
    EVENT_MARK1 = 1u << 1,
    EVENT_RELEASE = 1u << 2,  // the holder's throw release mark
    EVENT_SECOND = 1u << 3,   // the holder's second mark; on the batter: the pitch is released
    EVENT_MARK4 = 1u << 4,
    EVENT_MARK5 = 1u << 5,
};

// Gives the event handlers to the animation dispatch and the callbacks to its table.
void PLAY_InstallAnimEvents();
// Entries of the callback table (a head's callback word is 0 or 1..this).
int32_t PLAY_CallbackCount();
// The id a head keeps for one of the table's callbacks (0 when it is not in the table).
uint32_t PLAY_CallbackId(void (*callback)(FigureAnim*));
// Runs handler `id` for the figure; ids above 64 do nothing.
void PLAY_HandleEvent(FigureAnim* fig, int id);

// Completion callbacks; heads keep them by their place in the table.
void PLAY_WalkOffDone(FigureAnim* fig);
void PLAY_BatterOutDone(FigureAnim* fig);
void PLAY_BatterRunStart(FigureAnim* fig);
void PLAY_BatterStartsRun(FigureAnim* fig);
void PLAY_ThrowRelease(FigureAnim* fig);
void PLAY_TossRelease(FigureAnim* fig);
void PLAY_BounceThrowRelease(FigureAnim* fig);
void PLAY_BatterToFirstDone(FigureAnim* fig);
void PLAY_RunnerLegDone(FigureAnim* fig);
void PLAY_PitchoutCatchDone(FigureAnim* fig);
void PLAY_PitchLeavesHand(FigureAnim* fig);
void PLAY_ClearAnimFlags(FigureAnim* fig);

void PLAY_PitchRelease(FigureAnim* fig);
void PLAY_SetupPitchFlight();
// The joint a toss leaves from: 12, or 8 once the reliever cinematic signals it.
void PLAY_SetTossJoint(int32_t joint);
