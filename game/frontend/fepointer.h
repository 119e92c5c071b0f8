#pragma once
// The shape the front end draws as its mouse pointer.
#include "tolm/cmn/loadshp.h"

// Null: no pointer is drawn.
void FE_SetPointerShape(const SHAPE* shape);
const SHAPE* FE_GetPointerShape();
