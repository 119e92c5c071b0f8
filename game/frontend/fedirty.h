#pragma once
// The front end redraws only what changed: elements add their areas as dirty rectangles,
// and once a frame zoneflip copies this and the previous frame's areas to the display
// (the display is double-buffered) and redraws this frame's areas for the next one. The
// lists are the runtime's zone manager; during a match the match renderer's block.
#include <cstdint>

#include "tolm/pc/zone.h"

void FE_StartDirtyRects(ZONE_CLEAR redraw, int32_t count);
void FE_AddDirtyRect(int32_t x, int32_t y, int32_t width, int32_t height);
void FE_EndDirtyRects();
void FE_SelectDrawWindow();
void FE_PresentFrame();
void zoneflip();
void FE_MergeDirtyRects();
void FE_MergeRect(const ZONE* rect);
int FE_IntersectRects(ZONE* out, const ZONE* a, const ZONE* b);
