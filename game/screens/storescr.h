#pragma once
// Screen 30, the season store: upgrades for the user's players, legend players and bonus
// stadiums bought with a team's points budget; forward returns to the screen it came from.
#include <cstdint>

int32_t STORE_Screen();
// The element names in slot order, null past the last (the layout writer checks against it).
const char* STORE_SlotName(int32_t slot);
// Rows the two lists show at once.
constexpr int32_t STORE_LIST_ROWS = 11;
// The first row shown so that `selected` stays among the rows shown from `first`.
int32_t STORE_FirstShownRow(int32_t first, int32_t selected);
