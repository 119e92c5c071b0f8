#pragma once
// Frame state of the match scene that the drawing helpers read, and the scene's match calls.
#include <cstdint>

struct ViewRecord;

// Set while the software low-resolution mode draws the frame at half height (line doubling).
extern int32_t SCENE_HalfHeight;
// The scene's point of interest, a tracked object of the cameras (field units).
extern int32_t SCENE_FocusPoint[3];

// Frames per second and sixtieths of a second per frame, measured by the last frame.
extern float SCENE_FrameRate;
extern float SCENE_FrameTime;
// The top screen row the field reaches in the last frame.
extern int32_t SCENE_HorizonRow;
// Day-night blend of this match time (hardware modules): 0..1, and in 16.16 by 1/64 steps.
extern float SCENE_BlendFactor;
extern int32_t SCENE_BlendFixed;
// Whether the last frame was presented whole (not by dirty rectangles).
extern int32_t SCENE_PresentWhole;
// The views of the last frame: the full screen and the one drawn with (half height in the
// software low-resolution mode).
extern ViewRecord SCENE_View;
extern ViewRecord SCENE_DrawView;
// The full-screen view's inverse (screen points back to the field).
extern ViewRecord SCENE_InverseView;

void SCENE_InitForMatch();
void SCENE_Purge();
void SCENE_PoseFigures();
void SCENE_RenderFrame();
void SCENE_EndFrame();
void SCENE_AgeEffects();
void SCENE_ResetFrameCounters();
// After a change of video mode: the next frame times itself afresh (the switch's seconds are
// no frame time), the horizon is found again, the camera's still view is dropped so that the
// frame counts as moved, and the old page's dirty rectangles are forgotten.
void SCENE_ForgetScreen();
int32_t SCENE_FramesRendered();  // since the scene was loaded
// A short-lived effect (dust cloud 0, puffs 3..5) at a point, turned by a 16-bit angle.
void SCENE_AddEffect(int32_t kind, const int32_t position[3], int32_t angle);

void SCENE_ShowOverlays();
void SCENE_HideOverlays();
int SCENE_OverlaysShown();
void SCENE_SetCatchWatch(int32_t on);
void SCENE_SetSkyEffect(int32_t on);
// Whether a key is held; never while a text line is typed in the menus or the in-match chat
// is shown.
int SCENE_IsKeyDown(int32_t scan);
int32_t SCENE_FindHorizonRow(const ViewRecord* view);
// The batting side's strike-zone outline, and whether this frame draws it (the switch is
// on, a human side bats, the pitch is awaited and nothing covers the field).
void SCENE_DrawStrikeZone(const ViewRecord* view);
int SCENE_StrikeZoneWanted();
void SCENE_SelectWindow();

// The banner clock: one step per 4 timer ticks (2 in the contest's software mode).
extern int32_t SCENE_BannerClock;
void SCENE_ResetBannerState();
// The controls help's page, device type and held-control mask back to 0 (a scene load).
void SCENE_ResetHelpState();
void SCENE_TickBannerClock();
// The clock back to 0; its next tick only records the timer.
void SCENE_RestartBannerClock();
// A banner shown once none runs (the ending banners), and the reward banner's request.
void SCENE_QueueBanner(int32_t id);
int32_t SCENE_QueuedBanner();  // -1 none
void SCENE_RequestRewardBanner();
// The frame's banner step: starts the reward or the queued banner when none runs, else
// advances the clock and draws the running one.
void SCENE_RunBanner();
