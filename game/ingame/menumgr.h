#pragma once
// The manager menu: a side's line-up or full roster as a list of ten rows, player panels with
// statistics, skills and pitcher condition, and the substitution pages. One item-less menu
// record (owner only) driven by its own input, update and draw handlers.
#include <cstdint>

constexpr int32_t MENU_POSITIONS = 11;  // field slots 0..9 and the pinch hitter
constexpr int32_t MENU_PINCH_HITTER = 10;
// "C" .. "DH", "PH" by position code; "-" outside the table.
const char* MENU_MgrPositionText(int32_t position);

enum : int32_t {
    MGR_PAGE_LINEUP = 0,
    MGR_PAGE_SWAP = 1,
    MGR_PAGE_SUBSTITUTE = 2,
    MGR_PAGE_ROSTER = 3,
    MGR_PAGE_OTHER_FIELDER = 4,
    MGR_PAGE_NEW_PITCHER = 5,
};
constexpr int32_t MGR_LIST_ROWS = 10;
constexpr int32_t MGR_COLUMNS = 30;
constexpr int32_t MGR_SHOWN_COLUMNS = 5;
constexpr int32_t MGR_NO_PITCH = 12;
constexpr int32_t MGR_MESSAGE_UPDATES = 120;

// Keys only the manager menu gives a meaning.
enum : uint32_t {
    MGR_KEY_SIDE = 0x0100,
    MGR_KEY_GROUP = 0x0200,
    MGR_KEY_SWAP = 0x2000,
    MGR_KEY_ROSTER = 0x8000,
};

struct MenuManagerState {
    uint32_t pageSide;  // page in the low byte, side in the next: bit 8 switches sides
    int32_t firstRow;
    int32_t cursor;
    int32_t scroll;
    int32_t column;
    int32_t newPlayer;
    int32_t otherRow;
    int32_t filter;  // 0 season, 1 this game, 2 play-offs
    int32_t message;
    int32_t messageCount;
    int32_t blinkCounter;
    int32_t blinkPhase;
    uint8_t newPitcherNeeded;
};
extern MenuManagerState MENU_Mgr;

int32_t MENU_MgrPage();
int32_t MENU_MgrSide();
void MENU_MgrSetPage(int32_t page);
// The side of the menu owner's pad (2 when it plays for neither).
int32_t MENU_MgrOwnerSide();
int MENU_MgrIsOwnTeam();
int MENU_MgrSideIsBatting();

void MENU_OpenManagerMenu(int32_t side);
void MENU_MgrOpenForSide(int32_t side);
void MENU_MgrOpen(int first);
void MENU_MgrReset();
int MENU_MgrInput(uint32_t pressed);
void MENU_MgrDraw();
// Chooses the help panel of the current page and side.
void MENU_MgrSetHelpPanel();
void MENU_MgrShowMessage(int32_t message);

// Rows: batting positions on pages 0, 1 and 4, roster rows on the others.
int32_t MENU_MgrLineupRows();
int32_t MENU_MgrOrderSlot(int32_t row);
int32_t MENU_MgrRosterCount();
int MENU_MgrIsPitcher(int32_t rosterRow);
int MENU_MgrIsRowSelectable(int32_t row);
int32_t MENU_MgrPrevRow(int32_t row);
int32_t MENU_MgrNextRow(int32_t row);
int32_t MENU_MgrFirstEligibleRow();
void MENU_MgrScrollToCursor();
// The roster row a list row shows (-1 empty); slot takes the field slot in line-up mode.
int32_t MENU_MgrRowPlayer(int rosterMode, int32_t row, int32_t* slot);
// The rows the list shows now, from the scroll, at most ten.
int32_t MENU_MgrListedRows(int32_t rows[MGR_LIST_ROWS]);

// Substitutions.
int MENU_MgrIsEligible(int32_t row);
int MENU_MgrFreshPitcherExists();
int MENU_MgrPitcherSlotOpen();

// Mouse.
int32_t MENU_MgrVisibleRowCount();
int32_t MENU_MgrCursorVisibleRow();
void MENU_MgrListRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
int32_t MENU_MgrRowAtPoint(int32_t x, int32_t y);
void MENU_MgrCursorPoint(int32_t* x, int32_t* y);
void MENU_MgrPickRow(int32_t visibleIndex);

// Columns of the player panels.
constexpr int32_t MGR_CELL = 24;
struct MenuMgrColumn;
using MenuMgrFormatter = void (*)(char* out, int32_t side, int32_t row, const MenuMgrColumn& column);
struct MenuMgrColumn {
    const char* title;
    MenuMgrFormatter format;  // null: the statistics field
    int32_t group;            // 0..5
    int32_t field;
    int32_t split;  // index into the group's splits
};
const MenuMgrColumn* MENU_MgrColumns(int pitchers);
const char* MENU_MgrGroupName(int32_t group);
const char* MENU_MgrSplitName(int32_t group, int32_t split);
// The split the statistics reader takes for a group's split index.
uint32_t MENU_MgrStatSplit(int32_t group, int32_t split);
// A column's title and value for a player; false when the column is left out.
bool MENU_MgrCell(const MenuMgrColumn& column, int32_t side, int32_t row, char title[MGR_CELL],
                  char value[MGR_CELL]);

// Cell formatters; out holds MGR_CELL bytes.
void MENU_MgrColAverage(char* out, int32_t side, int32_t row, const MenuMgrColumn& column);
void MENU_MgrColEra(char* out, int32_t side, int32_t row, const MenuMgrColumn& column);
void MENU_MgrColEnergy(char* out, int32_t side, int32_t row, const MenuMgrColumn& column);
void MENU_MgrColEndurance(char* out, int32_t side, int32_t row, const MenuMgrColumn& column);
void MENU_MgrColSkill(char* out, int32_t side, int32_t row, const MenuMgrColumn& column);
void MENU_MgrColPitch(char* out, int32_t side, int32_t row, const MenuMgrColumn& column);
void MENU_MgrColBlank(char* out, int32_t side, int32_t row, const MenuMgrColumn& column);
void MENU_MgrColStatus(char* out, int32_t side, int32_t row, const MenuMgrColumn& column);
// The status word alone: "Playing", "Done", "Bnch" or "Thrw" and the condition suffixes.
void MENU_MgrStatusText(char* out, int32_t side, int32_t row);
// Energy left in per cent of the pitcher's endurance; -1 for a rating of 0.
int32_t MENU_MgrEnergyPercent(int32_t side, int32_t row);
// The n-th best pitch type (1..4), 12 when there is none; its name into name when found.
int32_t MENU_MgrNthBestPitch(char* name, int32_t side, int32_t row, int32_t n);
const char* MENU_MgrPitchName(int32_t type);
const char* MENU_MgrRoleText(int32_t side, int32_t row);
const char* MENU_MgrThrowsText(int32_t side, int32_t row);
const char* MENU_MgrBatsText(int32_t side, int32_t row);
