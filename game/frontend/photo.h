#pragma once
// Player photos from the photo archives, with the silhouette where a player has none.
#include <cstdint>

#include "tolm/cmn/loadshp.h"

// 0 with the block and its first shape set; 1 when memory is exhausted or the silhouette
// cannot be loaded either. hasPhoto gets the player's photo flag.
int FE_LoadPlayerPhoto(void** block, SHAPE** shape, int* hasPhoto, int32_t playerId, int large);
int FE_LoadPlayerPhotoAt(void** block, SHAPE** shape, int* hasPhoto, int32_t team, int32_t slot, int large);
int FE_LoadSilhouette(void** block, SHAPE** shape, int large);
