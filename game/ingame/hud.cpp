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
