#pragma once
// Measuring text in the current front-end font.
#include <cstdint>

int32_t FE_TextWidth(const char* text);
