#pragma once
// Drawing the layout's elements inside the dirty-rectangle redraw, and turning elements
// marked dirty into dirty rectangles.

// The redraw routine: the visible elements that meet the clip rectangle, in list order.
void FE_DrawPass();
void FE_InvalidateAll();
void FE_InvalidateDirtyAreas();
