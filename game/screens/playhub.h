#pragma once
// Screen 24, the play-off hub: the current round's series with their scores and last line
// scores, who plays each series, playing or simulating the next game, moving the bracket on,
// the series summary and the load/save overlay.
#include <cstdint>

constexpr int32_t PLAYOFF_HUB_PROGRESS_ID = 2;  // the hub's routine in the simulation's table

// The innings a line score shows for runs by inning (index 0 = inning 1) of both teams:
// through the last inning in which either team scored and at least the game's innings
// (innings index x 2 + 1); beyond nine only the last nine. The home team's last half shows
// blank when it scored none there, the game went past the first inning and the home team led.
struct PlayoffLineView {
    int32_t first, last;  // innings numbered from 1
    bool blankLastBottom;
};
PlayoffLineView PLAYOFF_LineScoreView(const int32_t awayRuns[25], const int32_t homeRuns[25],
                                      int32_t inningsIndex, int32_t lastInning = 0);

const char* PLAYOFF_HubSlotName(int32_t slot);  // null past the last
int32_t PLAYOFF_HubScreen();
// The live line score of the game being simulated, after each half-inning.
void PLAYOFF_HubSimProgress(int32_t stage);
