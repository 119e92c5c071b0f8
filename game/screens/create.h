#pragma once
// What the created-player screens keep for the front-end model: the player being created and
// the memory arena the screens and the model share.
#include <cstdint>

struct SHAPE;

struct CreatedPlayer {
    int32_t position;  // position code 0..8
    SHAPE* face;       // the imported face picture, or null
};
extern CreatedPlayer CREATE_Player;

constexpr int32_t CREATE_ARENASIZE = 800000;

// Makes the arena "fecreate" when there is none (the screens that show the model call it
// when they open).
void CREATE_ArenaCreate();
// A 4-byte aligned block from the arena "fecreate" (made on first use); aborts when full.
void* CREATE_ArenaAlloc(int32_t size);
// Bytes handed out since the arena was last emptied.
int32_t CREATE_ArenaUsed();
// Empties the arena (its blocks are gone) and gives its memory back.
void CREATE_ArenaFree();
