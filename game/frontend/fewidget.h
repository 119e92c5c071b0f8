#pragma once
// Widget operations on bound elements.
#include <cstdint>

struct FeElement;

// Frame n of a multi-frame shape element, for 0 <= n < its frame count; other n are ignored.
void FEELEM_SetShapeFrame(FeElement* element, int32_t n);
void FEELEM_ChangeShapeFrame(FeElement* element, int32_t n);
void FE_SetShapeFrame(int32_t slot, int32_t n);
void FE_SetShapeFrameByName(const char* name, int32_t n);
void FEELEM_SetShapeFrameByName(FeElement* start, const char* name, int32_t n);

// Longest text a field takes while edited; values above 78 give 78.
void FE_SetTextMaxLength(int32_t n);
int32_t FE_GetTextMaxLength();
