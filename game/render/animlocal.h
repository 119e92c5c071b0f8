#pragma once
// Shared between the animation modules; not for callers outside game/render.
#include <cstdint>

#include "game/render/anim.h"

// Blocks are named after their contents, as the runtime's heaps will label them.
void* anim_alloc(const char* name, int32_t size);
void anim_free(void* block);
const ANIM_MatchHooks& anim_hooks();
void anim_free_joints();
// Reads a whole file through the file source into a block of its size.
uint8_t* anim_load_file(const char* name, uint32_t* size);
