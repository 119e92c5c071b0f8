#pragma once
// The HUD's widget block (copied whole into a match snapshot) and its per-tick updates.
#include <cstdint>

constexpr int32_t HUD_BLOCK_SIZE = 264;
extern uint8_t HUD_block[HUD_BLOCK_SIZE];

void HUD_ClearWidgets();
void HUD_UpdateWidgets();
void HUD_UpdatePitchMeter();
int HUD_IsWidgetShown(int32_t kind);
// Posting and removing a widget (value: what it shows, such as a speed).
void HUD_PostWidget(int32_t kind, int32_t value);
void HUD_RemoveWidget(int32_t kind);
// A short message in place of the message widget (13).
void HUD_ShowMessage(const char* text);
// The per-frame drawing pass over the 3D picture.
void HUD_DrawWidgets();
// The HUD's scale follows the screen (layouts are made for 640 x 480).
void HUD_SetScreenSize(int32_t width, int32_t height);
extern float HUD_ScaleX, HUD_ScaleY;
