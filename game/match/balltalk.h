#pragma once
// What the booth says about a batted ball on its way: the call when a ball a fielder dropped
// comes down, the lines at the wall, a ball gone out of play, one hugging a foul line, and
// the receiver who lets a throw get by him.
#include <cstdint>

struct PlayerActor;

// Priority codes of these lines.
enum : int32_t { BALL_LINE_PRIORITY = 12, BALL_MISSED_CATCH_PRIORITY = 20 };
// Kinds of the wall line: after a catch there, a first bounce short of it, the ball striking
// it, the ball going over it in foul ground.
enum : int16_t { BALL_WALL_CATCH = 0, BALL_WALL_BOUNCE = 1, BALL_WALL_STRUCK = 2, BALL_WALL_OVER_FOUL = 3 };
// Kinds of the out-of-play line: the ball gone foul, the ball hugging a foul line.
enum : int16_t { BALL_OUT_OF_PLAY = 0, BALL_HUGGING_LINE = 2 };
constexpr int16_t BALL_MISSED_CATCH_CALL = 0;

// A dropped fly lands: the fielder charged with the drop is named.
void BALL_SayDroppedFly();
// The wall line of the kind, only after the booth sent the ball to the wall.
void BALL_SayWallLine(int16_t kind);
// The out-of-play line of the kind, only for a ball whose landing lies in a known zone.
void BALL_SayOutOfPlay(int16_t kind);
// The receiver missed the throw (outside the home-run contest).
void BALL_SayMissedCatch(const PlayerActor* receiver);
