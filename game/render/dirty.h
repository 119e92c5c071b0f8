#pragma once
// Dirty rectangles of the software render mode: the screen areas moving things were drawn
// over, restored from the still background after the flip. Outside the
// software render class the recording calls do nothing.
#include <cstddef>
#include <cstdint>

struct DirtyRect {
    int32_t doubled;                   // 1 when the display was line-doubled when it was opened
    int32_t left, top, right, bottom;  // inclusive
};
static_assert(sizeof(DirtyRect) == 20);
static_assert(offsetof(DirtyRect, left) == 4 && offsetof(DirtyRect, bottom) == 16);

constexpr int32_t DIRTY_MATCHCAPACITY = 500;
constexpr int32_t DIRTY_FRONTENDCAPACITY = 1000;

void DIRTY_Alloc(int32_t capacity);
void DIRTY_Free();
void DIRTY_Reset();
// A frame that opens more rectangles than the list holds has its list collapsed into one
// whole-screen rectangle, and records nothing more until the next flush or reset.
void DIRTY_NewRect();
void DIRTY_GrowRect(int32_t x, int32_t y);
void DIRTY_AddRect(int32_t x, int32_t y, int32_t width, int32_t height);
// Flips, restores the rectangles drawn on the page the module draws on next from the
// background window (this frame's and the last frame's, so that one page and two pages
// both come back clean; the whole screen after a frame drawn whole) and swaps the lists.
void DIRTY_Flush();
// Before a frame drawn over the kept background: when the last frame was drawn whole, what
// it drew is on no list, so the whole page about to be drawn on is restored.
void DIRTY_CleanPage();

// The lists, for the presenter's checks and for tests.
int32_t DIRTY_Capacity();
int32_t DIRTY_CurrentCount();
int32_t DIRTY_PreviousCount();
const DirtyRect* DIRTY_Current(int32_t index);
const DirtyRect* DIRTY_Previous(int32_t index);
