#pragma once
// Shapes made in memory: a header and zeroed room for the pixels in one heap block.
#include <cstdint>

#include "tolm/cmn/loadshp.h"

SHAPE* SHAPE_create(int32_t width, int32_t height, int32_t depth, uint32_t flags);
