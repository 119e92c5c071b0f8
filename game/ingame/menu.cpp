#include "game/ingame/menu.h"

namespace {
int32_t repeatMask = 0;
}  // namespace

void MENU_InitForMatch() { repeatMask = 0; }
// No menu is shown yet: nothing to update and nothing open.
void MENU_Update() {}
int MENU_IsOpen() { return 0; }
void MENU_SetRepeatMask(int32_t mask) { repeatMask = mask; }
