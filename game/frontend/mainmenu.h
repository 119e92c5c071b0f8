#pragma once
// Screen 1, the main menu: the mode of play, the option overlays, the reset of the rosters,
// the credits and the question before the program ends.
#include <cstdint>

#include "game/frontend/fescreen.h"

// Binding slots of the main menu's own elements; the load/save overlay's elements follow
// from MENU_LOADSAVEBASE in that overlay's order.
enum : int32_t {
    MENU_BACK = 0,
    MENU_NETBUTTON,
    MENU_QUIT,
    MENU_QUITNO,
    MENU_QUITYES,
    MENU_WEBCHECK,
    MENU_WEBCHECKNO,
    MENU_WEBCHECKYES,
    MENU_QUICKSTART,
    MENU_RESET,
    MENU_RESETOVERLAY,
    MENU_RESETNO,
    MENU_RESETYES,
    MENU_GAMEOPT,
    MENU_GAMEOPTIONS,
    MENU_GLOBALOPT,
    MENU_GLOBALOPTIONS,
    MENU_SINGLEGAME,
    MENU_SEASON,
    MENU_SEASONOPTIONS,
    MENU_PLAYOFFS,
    MENU_PLAYOFFOPTIONS,
    MENU_CONTEST,
    MENU_CONTESTOPTIONS,
    MENU_CLUB,
    MENU_CREDITS,
    MENU_NETPLAY,
    MENU_LOADGAME,
    MENU_HELP1,
    MENU_HELP2,
    MENU_COMERR,
    MENU_COMERROK,
    MENU_COMERRTITLE,
    MENU_OWNSLOTS,
    MENU_LOADSAVEBASE = 128,
    MENU_LOADSAVESLOTS = 33,  // the overlay's 32 and "OVLOADED"
};

// The element names by slot (ended by a null name); tests and the layout writer check their
// layouts against it.
const char* MENU_SlotName(int32_t slot);

int32_t SCREEN_MainMenu();
// 1 when the rosters were reset.
int32_t MENU_ResetRosters();
// The rosters back to the built-in lists, no free agents and no season statistics.
void FE_ClearFreeAgents();
// A random exhibition between two different league teams.
void MENU_QuickStart();
// The exhibition with the menu's two teams.
void MENU_StartExhibition();
// The season from the set-up's seven choices (s1..s7 as options[0..6]).
void MENU_StartSeason(const int32_t options[7]);

// Tests only: called at the start of every pass of the main menu's loop (null: none).
void MENU_SetPassHookForTest(void (*hook)(void*), void* argument);
