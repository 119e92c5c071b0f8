#include "game/ingame/hud.h"

#include <cstring>

uint8_t HUD_block[HUD_BLOCK_SIZE];

void HUD_ClearWidgets() { std::memset(HUD_block, 0, sizeof HUD_block); }

// No widget is posted yet, so there is nothing to age or draw.
void HUD_UpdateWidgets() {}
void HUD_UpdatePitchMeter() {}
int HUD_IsWidgetShown(int32_t) { return 0; }
// Widgets are drawn with the HUD's widget list; until it is built a post shows nothing.
void HUD_PostWidget(int32_t, int32_t) {}
void HUD_RemoveWidget(int32_t) {}
void HUD_ShowMessage(const char*) {}
// The widget list keeps nothing yet, so a frame's pass draws nothing.
void HUD_DrawWidgets() {}
// Scales of the 640 x 480 layouts on the screen in use.
float HUD_ScaleX = 1.0f, HUD_ScaleY = 1.0f;
void HUD_SetScreenSize(int32_t width, int32_t height)
{
    HUD_ScaleX = static_cast<float>(width) / 640.0f;
    HUD_ScaleY = static_cast<float>(height) / 480.0f;
}
