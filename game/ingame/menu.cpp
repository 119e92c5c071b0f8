#include "game/ingame/menu.h"

InGameMenuState MENU_State = {0, 0, 0, 0, 0, 0};

int MENU_IsOpen() { return MENU_State.open; }
int MENU_HiddenInReplayView() { return MENU_State.hiddenInReplay; }
uint32_t MENU_HeldKeys() { return MENU_State.heldKeys; }

void MENU_SetOpen(int open, int32_t ownerPad, int ownerOnly)
{
    MENU_State.open = open != 0;
    MENU_State.ownerPad = ownerPad;
    MENU_State.ownerOnly = ownerOnly != 0;
}

int32_t MENU_GetOwnerPad() { return MENU_State.ownerPad; }
int MENU_IsOwnerOnly() { return MENU_State.open && MENU_State.ownerOnly; }
void MENU_ReplayControlState(int32_t state) { MENU_State.replayControl = state; }

namespace {
int32_t repeatMask = 0;
}  // namespace

void MENU_InitForMatch() { repeatMask = 0; }
// No menu is shown yet: nothing to update.
void MENU_Update() {}
void MENU_SetRepeatMask(int32_t mask) { repeatMask = mask; }

// The pause pages are not built yet: the menu opens empty for its owner, which pauses the match.
void MENU_OpenPause(int32_t pad) { MENU_SetOpen(1, pad, 0); }
// Menus have no pages to draw until the menu engine holds them.
void MENU_Draw() {}
