#pragma once
// The HUD's drawing pass over each frame and the scoreboards it draws: the score box, the
// base diamond with its runner markers, the inning line score and the contest's score box.
#include <cstdint>

constexpr int32_t HUD_LINE_COLUMNS = 12;  // nine innings, then R, H, E
constexpr int32_t HUD_LINE_BLANK = -1;

struct HudLineScore {
    char labels[HUD_LINE_COLUMNS][3];
    int32_t values[HUD_LINE_COLUMNS][2];  // by side: 0 home, 1 visitors
};
extern HudLineScore HUD_LineScore;

// The contest summary follows the player-info option: always without it, never with one
// of its two bits, and with both only when the at-bat cards show nothing.
int HUD_CardOptionShowsSummary();
// Camera shots the HUD stays away from.
int HUD_CameraHidesHud(int32_t namedCamera);

void HUD_DrawWidgets();
void HUD_ShowLineScore();
void HUD_HideLineScore();
void HUD_DrawScoreBox();
void HUD_DrawBaseDiamond();
void HUD_DrawBaseRunners(int32_t picture, int32_t x, int32_t y, int32_t size, int32_t mirrored);
void HUD_DrawContestScoreBox();
void HUD_FillLineScore();
void HUD_DrawLineScore();
void HUD_DrawLineScoreIfShown();
// 1 starts the timer; answers 2 while the line score shows and 0 when it is done.
int32_t HUD_ShowEndOfHalfLineScore(int32_t state);

// The contest's scoreboard keeps its score box away until the frame after it was drawn.
void HUD_SetContestSkipMark();
int HUD_ContestSkipMarked();

// Runner marker looks.
enum : int32_t { HUD_RUNNER_NORMAL, HUD_RUNNER_REACHING, HUD_RUNNER_DANGER };
struct PlayerActor;
int32_t HUD_RunnerLook(const PlayerActor* runner);
// The marker's centre for a runner's field position over a diamond picture.
void HUD_RunnerPoint(const int32_t pos[3], int32_t x, int32_t y, int32_t pictureWidth, int32_t pictureHeight,
                     int32_t size, int32_t mirrored, int32_t out[2]);
