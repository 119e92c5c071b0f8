#pragma once
// The manager menu's texts that other panels share.
#include <cstdint>

constexpr int32_t MENU_POSITIONS = 11;  // field slots 0..9 and the pinch hitter
constexpr int32_t MENU_PINCH_HITTER = 10;
// "C" .. "DH", "PH" by position code; "-" outside the table.
const char* MENU_MgrPositionText(int32_t position);
