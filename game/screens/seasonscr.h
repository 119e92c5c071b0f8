#pragma once
// The season hub (screen 23): one day of the schedule, simulating games and days, the season
// calendar, the tab screens, and the computer's trade offers between days.
#include <cstdint>

// Wins of a and of b in their played games of days 0 through the current day (a tie counts
// for neither).
void SEASONSCR_HeadToHead(int32_t a, int32_t b, int32_t* winsA, int32_t* winsB);
// 1 when the team is in the season's list of user-controlled teams.
int32_t SEASONSCR_IsUserTeam(int32_t team);

int32_t SEASONSCR_HubScreen();

struct DayGameEntry {
    int32_t home, visitor;  // negative: an empty entry
    int32_t homeScore, visitorScore;
    int32_t cpu, played, allStar;
};

struct SeasonDayView {
    int32_t shownDay;
    int32_t month, dayOfMonth;  // 0-based
    int32_t gameCount;
    int32_t topRow;
    DayGameEntry games[15];
};

enum : int32_t {
    SEASONSCR_VISIBLE_SLOTS = 7,
    SEASONSCR_FIRST_GAME_SLOT = 94,  // "TEAMSLOT1"
    SEASONSCR_PROGRESS_ID = 1,       // the hub's progress routine in the simulation's table
};

// What the hub keeps while it runs (and, for the trade phase, across visits).
struct SeasonHubState {
    SeasonDayView view;
    int32_t seasonOver;
    int32_t hoverSlot;
    int32_t popupOpen;
    int32_t lastTradePhase;
    int32_t simulating;
    int32_t pauseHeard;
    int32_t lastPressedSlot;  // the game slot whose button acted last, -1 none
};
extern SeasonHubState SEASONSCR_hub;

const char* SEASONSCR_SlotName(int32_t slot);  // null past the table
SeasonDayView* SEASONSCR_View();
void SEASONSCR_DecodeDay(int32_t day);
void SEASONSCR_BuildDayView(int32_t day);
void SEASONSCR_StoreShownDate();
void SEASONSCR_DrawDay();
void SEASONSCR_DayOfYearToDate(int32_t dayOfYear, int32_t* month, int32_t* dayOfMonth);
int32_t SEASONSCR_DateToDayOfYear(int32_t dayOfMonth, int32_t month);
// Moves the shown day and the season past days without games, up to the last day.
void SEASONSCR_SkipEmptyDays();
void SEASONSCR_UpdateSlotHover();

// The simulation of games and days, and the trade offers between days.
int32_t SEASONSCR_SimulateGame(int32_t game);  // 1 recorded
int32_t SEASONSCR_SimulateDay();               // 0 stopped
void SEASONSCR_SimulateUntil(int32_t lastGame);
void SEASONSCR_FinishDay();
int32_t SEASONSCR_CheckTradeOffer();  // 1 the popup opened
void SEASONSCR_ShowTradeOffer(int32_t offeringTeam);
void SEASONSCR_SimProgress(int32_t stage);
