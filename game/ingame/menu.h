#pragma once
// The in-game menus (pause, options, substitutions).
#include <cstdint>

void MENU_InitForMatch();
void MENU_Update();
int MENU_IsOpen();
void MENU_SetRepeatMask(int32_t mask);
