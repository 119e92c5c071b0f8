#include "game/ingame/menu.h"

InGameMenuState MENU_State = {0, 0, 0};

int MENU_IsOpen() { return MENU_State.open; }
int MENU_HiddenInReplayView() { return MENU_State.hiddenInReplay; }
uint32_t MENU_HeldKeys() { return MENU_State.heldKeys; }
