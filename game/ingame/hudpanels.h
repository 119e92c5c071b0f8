#pragma once
// The panels the HUD pass draws for its widgets and the match situation: the at-bat cards
// and notices, the call and contest panels, the pitch meter, the strategy panels and the
// replay controls.
#include <cstdint>

// At-bat cards and notices.
int32_t HUD_CardPhaseTest();
void HUD_DrawAtBatCards();
void HUD_DrawPitcherLine();
void HUD_DrawBatterStats(int32_t x, int32_t automatic, int32_t y);
void HUD_DrawBatterRatings(int32_t x, int32_t automatic, int32_t y);
void HUD_DrawDueUp();
void HUD_DrawSubstitutionNotices(int32_t state);
// The field slot of the k-th batter due up (the designated hitter for the pitcher).
int32_t HUD_DueUpSlot(int32_t side, int32_t k);

// What the contest panels show of the home-run contest.
struct HudContestFigures {
    int32_t participant;   // now batting, 0 or 1
    int32_t pointScoring;  // points, else home runs
    int32_t countsOuts;    // the turn counts outs, else pitches
    int32_t turnCount;
    int32_t score[2];
    int32_t homeRuns, points, targets;
    int32_t totalDistance;  // feet
    int32_t longest;        // feet, -1 none
    int32_t inningHomeRuns, inningPoints, inningTargets, streak;
    int8_t controller[2];  // -1 the computer
    const char* names[2];
    int32_t hitCount;
    const int32_t (*hits)[2];  // landing points, field x and z
};
// The figures the contest now gives.
HudContestFigures HUD_ContestFigures();
void HUD_DrawContestSummaryOf(const HudContestFigures& f);
void HUD_DrawContestScoreboardOf(const HudContestFigures& f);

// Notices and contest panels.
void HUD_DrawCallText(const char* text);
void HUD_DrawHomeRunDistance(int32_t state);
void HUD_DrawPitchSpeed(int32_t mph);
void HUD_DrawSideBar(const char* left, const char* centre, const char* right);
// The landing-spot marker, while the batted ball flies toward its predicted landing point
// and the marker option is on.
void HUD_DrawLandingMarker();
// Projects count field points (x, y, z) through the current camera to screen points (x, y).
void HUD_ProjectFieldPoints(int32_t count, const int32_t* points, int32_t* screen);
void HUD_DrawContestSummary();
void HUD_DrawContestScoreboard();
void HUD_DrawDemoNotice();
// "1 Out", "2 Outs", "1 Pitch", "2 Pitches": the suffix is left off only for exactly 1.
void HUD_FormatCount(char* out, int32_t size, int32_t count, const char* word, const char* suffix);
// Where a contest hit landing at field (x, z) shows on the scoreboard's field picture with
// its home plate at (cx, cy); 0 for a hit too short to plot.
int HUD_ContestPlotPoint(int32_t x, int32_t z, int32_t cx, int32_t cy, int32_t out[2]);

// Pitch meter.
void HUD_UpdatePitchMeterTone();
void HUD_DrawPitchMeter();
void HUD_ResetPitchMeterCountdown();

// Strategy panels, the pitch menu and the replay controls.
void HUD_DrawPitchMenu();
void HUD_DrawReplayControls();
