#pragma once
// The final-score display at the end of a game. It shows while the match's final-display byte
// is set and clears that byte when dismissed: by any pad's skip control, or, in a game no
// controller plays, by itself after FINALSCORE_TICKS.
#include <cstdint>

constexpr int32_t FINALSCORE_TICKS = 600;

// Puts the display up (the flow's game-over state).
void FINALSCORE_Show();
// One game tick of the display.
void FINALSCORE_Update();
