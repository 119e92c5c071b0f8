#pragma once
// The pitcher's mound: the only relief of the field, a flat top on a conical slope.
#include <cstdint>

int32_t MOUND_Height(const int32_t* point);
int32_t MOUND_HeightFixed(const int32_t* point);
int MOUND_Normal(const int32_t* point, int32_t* normal);
int MOUND_NormalFixed(const int32_t* point, int32_t* normal);
