#pragma once
// The play-off books inside the SeasonRecord.
#include <cstdint>

// A fresh play-off record: the whole SeasonRecord zeroed.
void PLAYOFF_ResetSeasonRecord(uint8_t* record);
