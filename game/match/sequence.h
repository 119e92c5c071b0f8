#pragma once
// Sequence routes: the batter-runner's run to first base and a scoring runner's run over
// home plate, whose legs carry action codes.
#include <cstdint>

struct PlayerActor;
struct RouteLeg;

enum : int32_t {
    SEQUENCE_BATTER_LEGS = 6,
    SEQUENCE_SCORING_LEGS = 2,
    SEQUENCE_SPECIAL_PLAYER = 123,  // identifier of the one player with his own celebration
    SEQUENCE_SPECIAL_CELEBRATION = 58,
    SEQUENCE_CELEBRATIONS = 0x8000,  // four of them in the action-animation range
};

// Copies legs from a table up to and including the one whose y is 999 (at most six), each
// with the base code; sets the route's leg count and its end point.
void ROUTE_CopyLegs(PlayerActor* route, RouteLeg* legs, const RouteLeg* table, int32_t code);
void ROUTE_BuildBatterRun(PlayerActor* actor, int32_t code);
void ROUTE_BuildScoring(PlayerActor* actor, int32_t code);
// The celebration the last scoring route chose for this player (58 or 0x8000..0x8003).
int32_t SEQUENCE_Celebration(const PlayerActor* actor);
// The player's 16-bit identifier from his side's table.
int32_t SEQUENCE_Identifier(const PlayerActor* actor);
// Heading of the first base's stance: toward the pitcher's spot.
int32_t SEQUENCE_FirstBaseFacing();
