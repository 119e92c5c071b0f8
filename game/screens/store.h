#pragma once
// The season store's purchase sets: legends and bonus stadiums unlocked for this season only.
#include <cstdint>

int STORE_IsLegendBought(int32_t legend);    // 0..20
int STORE_IsStadiumBought(int32_t stadium);  // 0..7
// Locks again what the store unlocked this season; the caller empties the sets.
void STORE_RevertSeasonPurchases();
void STORE_ClearSeasonPurchases();
