#pragma once
// Plays at a base when a runner and the ball meet there: force outs, tags, collisions, and
// the record of putouts and assists the bookkeeping reads.
#include <cstdint>

struct FigureAnim;
struct PlayerActor;

enum : uint32_t {
    FIELDER_TAG_PENDING = 1u << 25,  // PlayerActor::flags of the holder: a tag reach is under way
};

// PlayRecord kinds and the runner's base bits (base 4 has none).
enum : uint16_t {
    PLAY_RECORD_END = 0xFFFF,
    PLAY_RECORD_TAG = 256,
    PLAY_RECORD_FORCE = 512,  // an advancing runner
    PLAY_RECORD_NOT_ADVANCING = 1024,
    PLAY_RECORD_BASE0 = 2048,
};

// The call on a runner at a base; base 19 on a safe call means his own base.
void FIELDER_JudgeAtBase(PlayerActor* runner, int32_t out, int32_t base);
// Whether the ball holder's base puts a forced runner out; run whenever the holder moves or
// receives the ball.
void FIELDER_ForceAtBase();
// Per tick while someone holds a live ball: his tag attempts on the runners near him.
void FIELDER_TagWatch();
// Keeps a running tag reaching for the runner; 1 when it did.
int FIELDER_TryTag(PlayerActor* runner);
void FIELDER_TagOnSlide(PlayerActor* runner);
// A runner crashing into the fielder at the base: both fall; the ball may pop loose.
void FIELDER_TagCrash(PlayerActor* runner, PlayerActor* fielder);
// 1 when a runner coming home will crash into the holder standing on the plate.
int FIELDER_PlateBlocked(PlayerActor* runner);
void FIELDER_RecordPlay(const PlayerActor* fielder, const PlayerActor* runner, int32_t kind);
void FIELDER_ClearPlayRecord();
// End callback of the tag animation: the reach is over.
void FIELDER_TagEnd(FigureAnim* fig);
