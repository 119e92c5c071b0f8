#pragma once
// The pause menu and the pages under it: instant replay and its control buttons, replay
// saving with name entry, the chat box, the controller page, the two view pages, options,
// sound, graphics with the resolution list, quit and exit.
#include <cstdint>

struct AimHotspot;

#include "game/ingame/menu.h"

// Pause menu items.
enum : int32_t {
    PAUSE_INSTANT_REPLAY = 0,
    PAUSE_REPLAY_SAVE = 1,
    PAUSE_CHAT = 2,
    PAUSE_CONTROLLERS = 3,
    PAUSE_OFFENCE_VIEW = 4,
    PAUSE_DEFENCE_VIEW = 5,
    PAUSE_OPTIONS = 6,
    PAUSE_SOUND = 7,
    PAUSE_GRAPHICS = 8,
    PAUSE_MANAGER = 9,
    PAUSE_QUIT = 10,
    PAUSE_EXIT = 11,
    PAUSE_ITEMS = 12,
};

InGameMenu* MENU_PauseMenu();
InGameMenu* MENU_ReplaySavePage();
InGameMenu* MENU_ReplayNamePage();
InGameMenu* MENU_ChatBox();
InGameMenu* MENU_ControllerPage();
InGameMenu* MENU_OffenceViewPage();
InGameMenu* MENU_DefenceViewPage();
InGameMenu* MENU_OptionsPage();
InGameMenu* MENU_SoundPage();
InGameMenu* MENU_GraphicsPage();
InGameMenu* MENU_ResolutionList();
InGameMenu* MENU_ResolutionWarning();
InGameMenu* MENU_QuitPage();
InGameMenu* MENU_ExitPage();
// The manager menu behind pause item 9 (menumgr.cpp drives it).
InGameMenu* MENU_ManagerMenu();

int MENU_ManagerBarred();
void MENU_StartInstantReplay();

// Replay control buttons: state (0 idle, 1 released, 2 lit) and countdown.
constexpr int32_t MENU_REPLAY_BUTTONS = 12;
struct MenuReplayButton {
    int32_t state;
    int32_t countdown;
    int32_t extra[4];
};
struct MenuReplayButtons {
    MenuReplayButton buttons[MENU_REPLAY_BUTTONS];
    int32_t current;
    int32_t pressed;
};
extern MenuReplayButtons MENU_ReplayButtons;
void MENU_ResetReplayButtons();

// Replay slots: the save index of the replay kind, ten visible texts and the scroll.
constexpr int32_t MENU_REPLAY_SLOTS = 40;
constexpr int32_t MENU_VISIBLE_SLOTS = 10;
constexpr int32_t MENU_SLOT_TEXT = 31;
struct MenuReplaySlots {
    char names[MENU_REPLAY_SLOTS][32];
    char texts[MENU_VISIBLE_SLOTS][MENU_SLOT_TEXT];
    int32_t scroll;
    int32_t chosen;
};
extern MenuReplaySlots MENU_Slots;
void MENU_ReadReplaySlots();
void MENU_FillReplaySlotTexts();
int MENU_ReplaySaveInput(uint32_t pressed);
void MENU_ReplaySaveUpdate(int first);
void MENU_ReplayNameOpen(int first);
int MENU_ReplayNameInput(uint32_t pressed);
// The widest a replay name may be drawn on a screen of this width.
int32_t MENU_ReplayNameWidthLimit(int32_t screenWidth);

void MENU_ChatOpen(int first);
int MENU_ChatInput(uint32_t pressed);
void MENU_ChatDraw();
const char* MENU_ChatLine();

void MENU_ControllerPageOpen(int first);
int MENU_ControllerPageInput(uint32_t pressed);
void MENU_ControllerRebalance(int32_t pad, int32_t side);
void MENU_ControllerPageDraw();
// The arrow of another pad under the cursor with its button down moves that pad; whether
// the cursor was inside.
int MENU_ControllerPageClick(AimHotspot* spot, int pressed, int mode);

// The camera view settings of the view pages' items.
extern const int32_t MENU_ViewSettings[5];
void MENU_ViewPageUpdate(int first);

int MENU_OptionsPageLoad(uint32_t pressed);
void MENU_OptionsPageUpdate(int first);
int MENU_SoundPageLoad(uint32_t pressed);
void MENU_SoundPageUpdate(int first);

void MENU_ResolutionListOpen(int first);
void MENU_ResolutionConfirmOpen(int first);
void MENU_ApplyResolution();

void MENU_QuitPageOpen(int first);
void MENU_ExitPageOpen(int first);
void MENU_QuitMatch();
void MENU_QuitMatchNoResume();
void MENU_ExitProgram();
