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
    // The set-up overlays: OK, cancel, then each spinner's text, left and right arrows.
    MENU_SEAYES,
    MENU_SEANO,
    MENU_SEATEXT,
    MENU_SEALEFT = MENU_SEATEXT + 7,
    MENU_SEARIGHT = MENU_SEALEFT + 7,
    MENU_PLYES = MENU_SEARIGHT + 7,
    MENU_PLNO,
    MENU_PLTEXT,
    MENU_PLLEFT = MENU_PLTEXT + 3,
    MENU_PLRIGHT = MENU_PLLEFT + 3,
    MENU_ZHTYES = MENU_PLRIGHT + 3,
    MENU_ZHTNO,
    MENU_ZHTTEXT,
    MENU_ZHTLEFT = MENU_ZHTTEXT + 4,
    MENU_ZHTRIGHT = MENU_ZHTLEFT + 4,
    MENU_CONTESTOPTION = MENU_ZHTRIGHT + 4,
    // The sound overlay: the four sliders in volume order, the playback spinner, cancel, OK.
    MENU_MUSIC,
    MENU_SFX,
    MENU_CROWD,
    MENU_ANNOUNCER,
    MENU_PLAYBACKTEXT,
    MENU_PLAYBACKLEFT,
    MENU_PLAYBACKRIGHT,
    MENU_VOLNO,
    MENU_VOLYES,
    // The video overlay: its buttons, groups, spinners (left, right, text each), mode buttons.
    MENU_VIDYES,
    MENU_VIDNO,
    MENU_SOPT4,
    MENU_HARDGROUP,
    MENU_SOFTGROUP,
    MENU_HOPT5,
    MENU_SOFTSPIN,
    MENU_HARDSPIN = MENU_SOFTSPIN + 3 * 3,
    MENU_MODEBUTTON = MENU_HARDSPIN + 4 * 3,
    MENU_CURRENT = MENU_MODEBUTTON + 7,
    MENU_DEFAULT,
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
// The play-offs from p1..p3.
void MENU_StartPlayoffs(const int32_t options[3]);
// The contest from c1..c4; the contest kind (GameSettings byte 254: 0 the contest button, 2
// the club button) is set before. The kind and the state (byte 255) are left for the contest
// screens.
void MENU_StartContest(const int32_t options[4]);

// The set-up overlays of the main menu: 1 when OK started the mode.
int32_t MENU_SeasonOverlay();
int32_t MENU_PlayoffOverlay();
int32_t MENU_ContestOverlay();

// Tests only: called at the start of every pass of the main menu's loop (null: none).
void MENU_SetPassHookForTest(void (*hook)(void*), void* argument);
