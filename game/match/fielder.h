#pragma once
// The fielders: taking the field, their stations, tags and the fielding AI's entry points.
#include <cstdint>

struct PlayerActor;

void FIELDER_Reset();
void FIELDER_RequestPick();
int32_t FIELDER_PickRequests();  // since FIELDER_Reset
void FIELDER_NearestThree();
void FIELDER_ChooseThrowTarget();
void FIELDER_RunJobs();

// The nine fielders stand in their team's dugout.
void FIELDER_StartInDugout();
// To their spots: at once (the catcher crouched) or walking out.
void FIELDER_TakeField(int32_t instant);
void FIELDER_IdleAnims();
int FIELDER_AllInPosition();
void FIELDER_SendToStations(int32_t mode);
void FIELDER_GrabBall(PlayerActor* fielder);
void FIELDER_CatchStep(PlayerActor* fielder);
void FIELDER_ResetCoverers();
// Throw speed in whole units a tick, and a throw's flight ticks (speed 0: his own, x 1.1).
int32_t FIELDER_ThrowSpeed(const PlayerActor* actor);
int32_t FIELDER_ThrowTicks(PlayerActor* actor, const int32_t from[3], const int32_t to[3], int32_t speed);
// Per base: the pitcher's throw there, the tag's reach and a margin, in ticks.
void FIELDER_InitTagTimes();
void FIELDER_ClearTagPending();
void FIELDER_WalkToDugout(PlayerActor* actor);
// Where a throw at the current speed should meet the receiver.
void FIELDER_LeadPoint(const PlayerActor* receiver, int32_t speed, int32_t out[3]);

// Ticks from the start of tag animations 111 and 109 to their contact event, and its frame.
void FIELDER_InitTagAnims();
int32_t FIELDER_TagTicks(int32_t anim);
int32_t FIELDER_TagFrame(int32_t anim);

// The fielder who goes for the loose ball and a second choice: indices into the fielding
// team's actors, with the point each goes to. True when the first pick is settled.
struct FieldPoint;
bool FIELDER_PickChaser(int32_t pick[2], FieldPoint points[2]);
