#pragma once
// The in-game menu engine: a stack of static menu records, one current menu, a per-tick
// update that reads the pads and runs the page handlers and the default navigation, and a
// draw pass over the 3D frame. The menus and their pages live in menupause.cpp.
#include <cstdint>

struct InGameMenu;

// Item kinds and the kind word's flags.
enum : uint32_t { MENU_SUBMENU = 0, MENU_ACTION = 1, MENU_NUMBER = 2, MENU_CHOICE = 3 };
constexpr uint32_t MENU_ITEM_LABEL = 1u << 29;     // drawn, never selectable
constexpr uint32_t MENU_ITEM_DISABLED = 1u << 30;  // neither drawn nor selectable

struct MenuItem {
    const char* text;
    uint32_t kindWord;
    void* data;  // submenu: InGameMenu, number: MenuNumber, choice: MenuChoice
    void (*handler)();
};

struct MenuChoice {
    int32_t count;
    int32_t current;
    int32_t* variable;
    const int32_t* values;  // null: the variable holds the index
    const char* const* texts;
    const char* extra;
};

// Flags of a number: where the value lives in its word, slider drawing, the print format.
constexpr uint32_t MENU_NUMBER_LOW16 = 1u << 30;
constexpr uint32_t MENU_NUMBER_HIGH16 = 1u << 29;
constexpr uint32_t MENU_NUMBER_SLIDER = 1u << 28;
struct MenuNumber {
    int32_t minimum;
    int32_t maximum;
    int32_t smallStep;
    int32_t bigStep;
    uint32_t flags;
    int32_t* variable;
};

struct MenuHelpLine {
    const char* glyph;
    const char* glyph2;
    const char* padButton;
    const char* description;
};
struct MenuHelpPanel {
    int32_t count;
    const MenuHelpLine* lines;
};

struct InGameMenu {
    uint8_t count;
    int8_t current;
    uint8_t ownerOnly;
    uint8_t spare;
    InGameMenu* previous;
    // 0 pops the menu, 1 lets the default navigation run, anything else consumed the keys.
    int (*inputHandler)(uint32_t pressed);
    void (*updateHandler)(int first);
    void (*extraDraw)();
    const MenuHelpPanel* helpPanel;
    MenuItem* items;
};

// Menu keys: bits of a pad's held-button mask.
enum : uint32_t {
    MENU_KEY_DEL = 0x0001,
    MENU_KEY_ESC = 0x0008,
    MENU_KEY_UP = 0x0010,
    MENU_KEY_RIGHT = 0x0020,
    MENU_KEY_DOWN = 0x0040,
    MENU_KEY_LEFT = 0x0080,
    MENU_KEY_BIG1 = 0x0400,
    MENU_KEY_BIG2 = 0x0800,
    MENU_KEY_TAB = 0x1000,
    MENU_KEY_ENTER = 0x4000,
};

// Sound commands of the menus.
enum : int32_t {
    MENU_SOUND_OPEN = 100,
    MENU_SOUND_CLOSE = 101,
    MENU_SOUND_SELECT = 102,
    MENU_SOUND_MOVE = 103
};

constexpr int32_t MENU_PADS = 8;
constexpr int32_t MENU_LINEUP_SLOTS = 10;

// The engine's state, cleared as one block at match start. `open` mirrors whether a menu
// is current for the callers that only ask that; `hiddenInReplay` is the hidden word
// (1 while the help panel replaces the menu, other values while the replay viewer hides it).
struct InGameMenuState {
    uint8_t open;
    uint8_t hiddenInReplay;
    uint32_t heldKeys;  // held keys of the menu's input source at the last update
    int32_t ownerPad;
    uint8_t ownerOnly;
    int32_t replayControl;
    InGameMenu* current;
    uint16_t pressed[MENU_PADS];
    uint16_t held[MENU_PADS];
    uint16_t previous[MENU_PADS];
    uint8_t repeatPhase[MENU_PADS];
    int32_t repeatCounter[MENU_PADS];
    uint8_t workingSide[MENU_PADS];
    uint8_t justOpened;
    uint32_t repeatMask;
    uint8_t pendingPause;
    uint8_t instantReplay;
    int32_t savedCameraMode;
    uint8_t textEntry;
    uint8_t menuOpened;  // cleared by every close-all; a new opening then resets the line-up record
    uint8_t chatOpen;
};
extern InGameMenuState MENU_State;

// The manager's substitutions waiting for the menus to close: the side (-1 none) and per
// field slot the incoming roster index (-1 none).
struct MenuLineupChange {
    int32_t side;
    int32_t slots[MENU_LINEUP_SLOTS];
};
extern MenuLineupChange MENU_PendingLineup;
void MENU_ResetPendingLineup();
void MENU_ApplyPendingLineup();

InGameMenu* MENU_GetCurrent();
int MENU_IsOpen();
int32_t MENU_GetOwnerPad();
int MENU_IsOwnerLocal();
int MENU_IsOwnerOnly();
uint32_t MENU_HeldKeys();
// Makes a menu look open (or closed) for the pad `ownerPad` without running any page.
void MENU_SetOpen(int open, int32_t ownerPad, int ownerOnly);

void MENU_Push(InGameMenu* menu);
void MENU_Replace(InGameMenu* menu);
void MENU_Pop();
void MENU_CloseAll();

void MENU_SetHidden(int32_t flag);
int32_t MENU_IsHidden();
void MENU_ToggleHidden();
int MENU_HiddenInReplayView();
int MENU_IsTextEntryActive();
void MENU_SetRepeatMask(int32_t mask);

void MENU_DisableItem(InGameMenu* menu, int32_t n);
void MENU_EnableItem(InGameMenu* menu, int32_t n);
int MENU_IsItemShown(int32_t n);
int MENU_IsItemSelectable(int32_t n);

void MENU_ReadPads();
uint32_t MENU_GetOwnerHeld();
uint32_t MENU_GetOwnerPressed();
// The pause menu's input: the pad that holds a key becomes the owner.
void MENU_ReadSharedInput(uint32_t* held, uint32_t* pressed);

void MENU_Update();
void MENU_Navigate(uint32_t pressed, uint32_t held);
void MENU_Draw();
void MENU_DrawItems();
void MENU_DrawHintBar(const MenuHelpPanel* panel);

void MENU_NumberIncrease(MenuNumber* number, int small);
void MENU_NumberDecrease(MenuNumber* number, int small);
void MENU_NumberCentre(MenuNumber* number);
void MENU_NumberToMaximum(MenuNumber* number);
int32_t MENU_NumberValue(const MenuNumber* number);
// One of the sound page's three volume numbers (volumes are per machine).
int MENU_IsVolumeItem(const MenuItem* item);
void MENU_ChoiceNext(MenuChoice* choice);
void MENU_ChoicePrevious(MenuChoice* choice);
// Prints a number item's value in the format its flags name.
void MENU_FormatNumber(char* out, int32_t size, int32_t value, uint32_t flags);

void MENU_Layout(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
int32_t MENU_CountShownItems(int32_t* noValueItems);
int32_t MENU_WidestItemText();
int32_t MENU_ItemTextWidth(int32_t n);
int MENU_PointInRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t px, int32_t py);

// The pause menu and its pages (menupause.cpp).
void MENU_InitForMatch();
// Opens the pause menu for pad slot `pad`; -1 repeats a deferred request.
void MENU_OpenPause(int32_t pad);
// The replay viewer reports its control state for the replay buttons.
void MENU_ReplayControlState(int32_t request);
void MENU_UpdateReplayButtons();
