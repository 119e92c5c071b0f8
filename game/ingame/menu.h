#pragma once
// The in-game menu engine as the match and the presentation see it: whether a menu is
// open, the menu owner's held keys and the replay view's hidden flag. The engine and its
// pages join this module.
#include <cstdint>

struct InGameMenuState {
    uint8_t open;
    uint8_t hiddenInReplay;
    uint32_t heldKeys;  // held keys of the menu owner's pad
    int32_t ownerPad;   // the pad that opened it
    uint8_t ownerOnly;  // only its owner controls it
    int32_t replayControl;  // the replay's last reported control state
};
extern InGameMenuState MENU_State;

int MENU_IsOpen();
int MENU_HiddenInReplayView();
uint32_t MENU_HeldKeys();
void MENU_SetOpen(int open, int32_t ownerPad, int ownerOnly);
int32_t MENU_GetOwnerPad();
int MENU_IsOwnerOnly();
// The replay's control state for its menu page (0 paused, 1 playing, 2 backward, 5 at the
// oldest frame, 6 at the newest, 7 leave, 9 camera control, 10 page key alone).
void MENU_ReplayControlState(int32_t state);

// The match's calls into the menus (pause, options, substitutions).

void MENU_InitForMatch();
void MENU_Update();
void MENU_SetRepeatMask(int32_t mask);
// The pause menu, opened for the pad that asked.
void MENU_OpenPause(int32_t pad);
// Draws the open menu over the frame.
void MENU_Draw();
