/*
 * Keeps the current pointer shape, null until one is set.
 */
#include "game/frontend/fepointer.h"

namespace {
const SHAPE* pointerShape = nullptr;
}

void FE_SetPointerShape(const SHAPE* shape) { pointerShape = shape; }
const SHAPE* FE_GetPointerShape() { return pointerShape; }
