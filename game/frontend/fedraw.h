#pragma once
// Drawing the layout's elements inside the dirty-rectangle redraw, and turning elements
// marked dirty into dirty rectangles.
#include <cstdint>

struct FeElement;

// The redraw routine: the visible elements that meet the clip rectangle, in list order.
void FE_DrawPass();
// Whether [x, x + width) x [y, y + height) meets the current clip rectangle.
int32_t FEELEM_IsOnScreen(const FeElement* element);
void FEELEM_DrawShape(FeElement* element);
void FEELEM_DrawBox(const FeElement* element);
void FE_InvalidateAll();
void FE_InvalidateDirtyAreas();
// A fill of the current window: alpha 256 (or more) solid, 1..255 blended, 0 nothing.
void FE_FillArea(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb, int32_t alpha);
// The text colour and its background as the current window's pixels.
void FE_SetTextColours(uint32_t argb, uint32_t background);
