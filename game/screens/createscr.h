#pragma once
// The create-a-player screen (36) and its league-player entry (31): the action buttons, the
// field rows with their arrows, the name entry, the player list overlay, saving, deleting
// and leaving with the question of signing the new players.
#include <cstdint>

// Menu flags handed to the menu loop.
enum : int32_t {
    CREATE_MENU_REFRESH = 1,   // rows and scroll bar drawn on entry
    CREATE_MENU_NAME = 2,      // name entry: the rows wait for the name
    CREATE_MENU_IDLE = 4,      // the editor is not active: arrows ignored
    CREATE_MENU_EXISTING = 8,  // an existing player: position and jersey locked
};

// Commands the menu answers.
enum : int32_t {
    CREATE_CMD_FORWARD = 1,
    CREATE_CMD_CREATE = 2,
    CREATE_CMD_EDIT = 3,
    CREATE_CMD_DELETE = 4,
    CREATE_CMD_SAVE = 5,
    CREATE_CMD_IMPORTFACE = 8,
    CREATE_CMD_RESTORE = 9,
    CREATE_CMD_SAVELEAGUE = 10,
    CREATE_CMD_WEB = 11,
};

// What outlives a visit so that the face editor can return into the same player.
struct CreateHandBack {
    int32_t menuFlags;
    int32_t returning;   // set when the face editor was opened from here
    int32_t fromEntry;   // entered through screen 31 (the face editor clears it)
    int32_t skinResult;  // the face editor's skin tone, -1 none
    int32_t savedCount;  // players saved since the entry through screen 31
};
CreateHandBack* CREATE_GetHandBack();

// The screen's state for one visit.
struct CreateScreenState {
    int32_t mode;  // 0 choose, 1 new player, 2 pick one to edit, 255 go on as is
    int32_t menuFlags;
    int32_t edited;
    int32_t editSlot, editId;
    int32_t scroll;
    int32_t newPass;
    int32_t viewField;  // the field whose model view shows, -2 none yet
    int32_t stanceKind, stanceNumber;
};
extern CreateScreenState CREATE_screen;

int32_t CREATE_Screen();
int32_t CREATE_EditEntry();
int32_t CREATE_RunMenu(int32_t edited, int32_t menuFlags);
const char* CREATE_SlotName(int32_t slot);  // null past the binding table
