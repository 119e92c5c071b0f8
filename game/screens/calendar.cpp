/*
 * Shows one month of one club's schedule as a grid of day cells and lets the player hand unplayed
 * games to the computer or take them back. Opening picks the season's current day and a club,
 * fills the cells from the season record, draws them and wires the month buttons. After that, act
 * serves the club arrows, the month buttons and the cells. All steps share cal: a new month or
 * club has to be stored there first, then the cells refilled, then drawn, since draw_cell reads
 * the cells and not the record. A flipped game goes back to the record at once.
 */
#include "game/screens/calendar.h"

#include <cstdio>
#include <iterator>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/screens/screenloop.h"
#include "game/screens/seasonscr.h"
#include "game/shell/instance.h"

namespace {

constexpr int32_t kSoundWeb = 1014;
constexpr uint32_t kCodeForward = 4096, kCodeBack = 8192;
constexpr int32_t kFaceDisabled = 3;
constexpr int32_t kApril = 3, kAugust = 7, kOctober = 9, kMarch = 2;
constexpr int32_t kMonthButtons = 7;
constexpr int32_t kDefaultTeam = 25, kAllStarTeam = 31, kFirstLeagueTeams = 14, kTeams = 30;
constexpr int32_t kEmptyLogoFrame = 32;
constexpr int32_t kMonthNameText = 173;
constexpr int32_t kMonthButtonTexts[kMonthButtons] = {860, 177, 861, 862, 863, 864, 865};
constexpr uint32_t kPast = 0xFFFFFF, kAhead = 0xFF0000;
constexpr uint32_t kSeasonOver = 1u << 8;

// A name's index here is its slot number. DAY0 to DAY34, MONTH1 to MONTH7 and MONTHBUT1 to
// MONTHBUT7 must each stay together and in order, since the code reaches them by adding to
// kFirstCell, kFirstGrid and kFirstButton.
constexpr const char* kNames[] = {
    "HELPTEXT1",   "DAY0",      "DAY1",        "DAY2",        "DAY3",       "DAY4",      "DAY5",
    "DAY6",        "DAY7",      "DAY8",        "DAY9",        "DAY10",      "DAY11",     "DAY12",
    "DAY13",       "DAY14",     "DAY15",       "DAY16",       "DAY17",      "DAY18",     "DAY19",
    "DAY20",       "DAY21",     "DAY22",       "DAY23",       "DAY24",      "DAY25",     "DAY26",
    "DAY27",       "DAY28",     "DAY29",       "DAY30",       "DAY31",      "DAY32",     "DAY33",
    "DAY34",       "SEAMONTH",  "SEAYEAR",     "SEAMONTHSHD", "SEAYEARSHD", "TEAMLOGO",  "TEAMNAME",
    "SHDTEAMNAME", "CITYNAME",  "SHDCITYNAME", "STATLEFT",    "STATRIGHT",  "MONTH1",    "MONTH2",
    "MONTH3",      "MONTH4",    "MONTH5",      "MONTH6",      "MONTH7",     "MONTHBUT1", "MONTHBUT2",
    "MONTHBUT3",   "MONTHBUT4", "MONTHBUT5",   "MONTHBUT6",   "MONTHBUT7",
};
constexpr int32_t kSlots = static_cast<int32_t>(std::size(kNames));
constexpr int32_t slot(const char* name) { return SCREENS_SlotOf(kNames, name); }
constexpr int32_t kFirstCell = slot("DAY0"), kFirstGrid = slot("MONTH1"), kFirstButton = slot("MONTHBUT1");

FeBinding binding[kSlots + 1];
CalendarState cal;
FeOptionGroup months;
bool ending = false;
// Each cell has its own static text, so the pointers handed to FEELEM_SetTextRef stay valid after
// drawing. Twelve bytes hold any int32_t with its sign and terminator.
char dates[SEASONSCR_CALENDAR_CELLS][12];
char scores[SEASONSCR_CALENDAR_CELLS][24];

const uint8_t* rec() { return LEAGUE_GetSeasonRecord(); }
int32_t season_first_day() { return static_cast<int32_t>(SEASON_RecordWord(SEASON_OPTIONS) & 0x1FF); }
int32_t day_count() { return rec()[SEASON_CALENDAR]; }

bool user_team(int32_t team) { return SEASON_IsUserTeam(rec(), team) != 0; }
int32_t month_length(int32_t month) {
    return SEASONSCR_DateToDayOfYear(0, month + 1) - SEASONSCR_DateToDayOfYear(0, month);
}

// The schedule day of a cell, or -1 when the cell holds no day of the season.
int32_t schedule_day(int32_t i) {
    const int32_t f = cal.firstDay, w = cal.weekday, s = season_first_day();
    // Only April and August use the cells before the 1st for the end of the previous month; in
    // other months those cells hold no day.
    const bool leading = cal.month == kApril || cal.month == kAugust;
    if (f + i < s || i >= month_length(cal.month) + w || (i < w && !leading)) return -1;
    // Cell w is the 1st of the month. With f 91, w 6 and s 93, cell 8 is the 3rd and gives 91 - 6
    // + 8 - 93 = 0, the first schedule day.
    const int32_t day = f - w + i - s;
    return day >= 0 && day < day_count() && day < SEASON_MAX_DAYS ? day : -1;
}

// The cell of the shown club from one game word; false when the club does not play in it.
bool read_game(uint32_t word, CalendarCell* c) {
    const int32_t home = SEASON_TeamA(word), visitor = SEASON_TeamB(word);
    const int32_t homeRuns = SEASON_RunsA(word), visitorRuns = SEASON_RunsB(word);
    // An all-star game also fills the cell of a club that is not named in the word. The runs of
    // side 31 count as own for clubs from 14 up, those of the other side for clubs 0 to 13,
    // whichever side is at home.
    const bool firstLeague = cal.team < kFirstLeagueTeams;
    *c = CalendarCell{-1, 0, 0, 0, 0, 0, 0};
    if (home == cal.team) {
        *c = {visitor, 0, 0, homeRuns, visitorRuns, 0, 1};
    } else if (visitor == cal.team) {
        *c = {home, 0, 0, visitorRuns, homeRuns, 0, 0};
    } else if (visitor == kAllStarTeam) {
        *c = {home, 0, 0, firstLeague ? homeRuns : visitorRuns, firstLeague ? visitorRuns : homeRuns, 1, 0};
    } else if (home == kAllStarTeam) {
        *c = {visitor, 0, 0, firstLeague ? visitorRuns : homeRuns, firstLeague ? homeRuns : visitorRuns,
              1,       0};
    } else {
        return false;
    }
    c->cpu = (word & SEASON_GAME_COMPUTER) != 0;
    c->played = (word & SEASON_GAME_PLAYED) != 0;
    if (!c->played) c->ownScore = c->opponentScore = 0;
    return true;
}

// The cell is emptied first, so days off and days outside the season end with opponent -1. The
// first matching game of the day wins; SEASONSCR_ToggleCellControl searches in the same order, so
// that the flag shown and the flag stored belong to one game.
void fill_cell(int32_t i) {
    CalendarCell& c = cal.cells[i];
    c = CalendarCell{-1, 0, 0, 0, 0, 0, 0};
    const int32_t day = schedule_day(i);
    if (day < 0) return;
    for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g)
        if (read_game(SEASON_GameWord(rec(), day, g), &c)) return;
}

// ---- drawing ------------------------------------------------------------------------------

FeElement* cell_part(int32_t i, const char* name) {
    FeElement* cell = FE_GetElement(kFirstCell + i);
    return cell != nullptr ? FELAYOUT_FindByName(cell->child, name) : nullptr;
}

void set_pair(int32_t i, const char* a, const char* b, const char* text) {
    FEELEM_SetTextRef(cell_part(i, a), text);
    FEELEM_SetTextRef(cell_part(i, b), text);
}

void draw_date(int32_t i) {
    const int32_t w = cal.weekday;
    int32_t date = -1;
    // Leading cells get their dates from fixed offsets: August shows 30 and 31 in cells 0 and 1,
    // and April reaches 31 in cell 5. This fits an August that starts at weekday 2 and an April
    // that starts at weekday 6.
    if (i < w)
        date = cal.month == kApril ? i + 26 : cal.month == kAugust ? i + 30 : -1;
    else if (i < w + month_length(cal.month))
        date = i - w + 1;
    FeElement* e = cell_part(i, "DATE");
    if (date < 0) {
        FEELEM_Hide(e);
        return;
    }
    std::snprintf(dates[i], sizeof dates[i], "%i", date);
    FEELEM_SetTextRef(e, dates[i]);
    FEELEM_Show(e);
}

void show_frame(int32_t i, const char* shown) {
    // The names are compared as pointers, and equal literals need not share an address. Showing
    // last makes the wanted frame visible even if the loop has just hidden it.
    for (const char* frame : {"YFRAMEBUTTON", "BFRAMEBUTTON", "GFRAMEBUTTON"})
        if (frame != shown) FEELEM_Hide(cell_part(i, frame));
    FEELEM_Show(cell_part(i, shown));
}

void draw_cell(int32_t i) {
    const CalendarCell& c = cal.cells[i];
    draw_date(i);
    if (c.opponent < 0) {
        FEELEM_SetShapeFrame(cell_part(i, "LOGOBOX1"), kEmptyLogoFrame);
        set_pair(i, "SCORE", "SHDSCORE", " ");
        set_pair(i, "WONLOST", "SHDWONLOST", " ");
        show_frame(i, "GFRAMEBUTTON");
        FEELEM_ShowButtonFace(cell_part(i, "GFRAMEBUTTON"), kFaceDisabled);
        return;
    }
    FEELEM_SetShapeFrame(cell_part(i, "LOGOBOX1"), c.opponent);
    if (c.played) {
        // The score reads visitor first: a club that wins 5 to 3 at home shows 3-5 and W. An
        // all-star cell has home 0, so there the own side comes first.
        const int32_t visitorScore = c.home ? c.opponentScore : c.ownScore;
        const int32_t homeScore = c.home ? c.ownScore : c.opponentScore;
        std::snprintf(scores[i], sizeof scores[i], "%i-%i", visitorScore, homeScore);
        set_pair(i, "SCORE", "SHDSCORE", scores[i]);
        set_pair(i, "WONLOST", "SHDWONLOST", c.ownScore > c.opponentScore ? "W" : "L");
    } else {
        set_pair(i, "SCORE", "SHDSCORE", c.cpu ? "CPU" : "User");
        set_pair(i, "WONLOST", "SHDWONLOST", " ");
    }
    show_frame(i, c.home ? "BFRAMEBUTTON" : "YFRAMEBUTTON");
}

void draw_cells() {
    FE_SetTeamCityAndName(slot("CITYNAME"), slot("TEAMNAME"), cal.team);
    FE_SetTeamCityAndName(slot("SHDCITYNAME"), slot("SHDTEAMNAME"), cal.team);
    FE_SetShapeFrame(slot("TEAMLOGO"), cal.team);
    FE_SetTextId(slot("SEAMONTH"), kMonthNameText + cal.month);
    FE_SetTextId(slot("SEAMONTHSHD"), kMonthNameText + cal.month);
    for (const char* name : {"USERCPUTEXT", "SHDUSERCPUTEXT"}) {
        if (user_team(cal.team))
            FEELEM_ShowByName(FELAYOUT_Root(), name);
        else
            FEELEM_HideByName(FELAYOUT_Root(), name);
    }
    for (int32_t i = 0; i < SEASONSCR_CALENDAR_CELLS; ++i) draw_cell(i);
}

// Months before the shown one take kPast, later ones kAhead, and the shown month is decided day by
// day. With weekday 6 and dayOfMonth 9, an unplayed game or free day from cell 15 on, which is the
// 10th, counts as ahead.
void colour_months() {
    for (int32_t m = kApril; m <= kOctober; ++m) {
        FeElement* grid = FE_GetElement(kFirstGrid + m - kApril);
        if (grid == nullptr) continue;
        for (int32_t k = 1; k <= SEASONSCR_CALENDAR_CELLS; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "%s%i", "DAY", k);
            uint32_t colour = m < cal.month ? kPast : kAhead;
            if (m == cal.month) {
                const int32_t i = k - 1;
                const bool ahead =
                    !cal.cells[i].played && i > cal.weekday && i >= cal.weekday + cal.dayOfMonth;
                colour = ahead ? kAhead : kPast;
            }
            FEELEM_SetTextColour(FELAYOUT_FindByName(grid->child, name), colour);
        }
    }
}

// ---- opening and each frame ---------------------------------------------------------------

int32_t group_value(int32_t month) { return month <= kApril ? 0 : month - kApril; }

void wire_months() {
    for (int32_t k = 0; k < kMonthButtons; ++k) FE_SetTextId(kFirstButton + k, kMonthButtonTexts[k]);
    months = FeOptionGroup{};
    months.count = kMonthButtons;
    months.value = group_value(cal.month);
    for (int32_t k = 0; k < kMonthButtons; ++k) {
        months.values[k] = k;
        months.slots[k] = static_cast<int16_t>(kFirstButton + k);
    }
    FE_InitOptionGroups(&months);
}

void open() {
    for (int32_t i = 0; i < kSlots; ++i) binding[i] = {kNames[i], nullptr};
    binding[kSlots] = {nullptr, nullptr};
    ending = false;
    SCREEN_Load(binding, "zseacal.big", "cal2.fel");
    SCREEN_Start();
    SCREEN_SetHelpElements(slot("HELPTEXT1"), -1, -1);
    SEASONSCR_CalendarFromToday();
    draw_cells();
    wire_months();
    colour_months();
    // March has no button, so the screen moves on to April. The colours are set before the switch:
    // with March in cal all seven grids count as ahead, while after it April would be the current
    // month, judged day by day.
    if (cal.month == kMarch) {
        SEASONSCR_CalendarSetMonth(kApril);
        SEASONSCR_CalendarFillCells();
        draw_cells();
    }
}

void step_team(int32_t direction) {
    // Adding kTeams keeps the remainder from going negative: from club 0 a step of -1 gives 29.
    cal.team = (cal.team + direction + kTeams) % kTeams;
    SEASONSCR_CalendarFillCells();
    draw_cells();
    SFX_Command(kSoundWeb);
}

bool month_buttons() {
    for (int32_t k = 0; k < kMonthButtons; ++k) {
        // The button of the month on show is passed over, so the result can stay false and act
        // goes on to the cells.
        if (!FE_IsPressedNow(kFirstButton + k) || cal.month == kApril + k) continue;
        months.value = k;
        FE_RefreshOptionGroups(&months);
        SEASONSCR_CalendarSetMonth(kApril + k);
        SEASONSCR_CalendarFillCells();
        draw_cells();
        return true;
    }
    return false;
}

void cell_buttons() {
    for (int32_t i = 0; i < SEASONSCR_CALENDAR_CELLS; ++i) {
        const bool pressed = FEELEM_IsPressedNow(cell_part(i, "YFRAMEBUTTON")) ||
                             FEELEM_IsPressedNow(cell_part(i, "BFRAMEBUTTON"));
        CalendarCell& c = cal.cells[i];
        // An all-star game is no game of the shown club: there is nothing of his to hand over.
        if (!pressed || c.opponent < 0 || c.played || c.allStar) continue;
        // The flip comes first because SEASONSCR_ToggleCellControl copies this flag into the
        // record and does not invert the stored bit.
        c.cpu = !c.cpu;
        draw_cells();
        SEASONSCR_ToggleCellControl(i);
        SFX_Command(kSoundWeb);
    }
}

// True only when another screen has been chosen. Otherwise one call serves at most one group of
// controls: the club arrows, then the months, then the cells.
bool act(uint32_t code) {
    if (code == kCodeForward || code == kCodeBack) {
        SCREEN_GoTo(SCREEN_SEASONHUB);
        return true;
    }
    if (FE_IsPressedNowByName("QZNETBUT")) {
        SFX_Command(kSoundWeb);
        APP_OpenWebPage(1);
    }
    if (FE_IsPressedNow(slot("STATLEFT")))
        step_team(-1);
    else if (FE_IsPressedNow(slot("STATRIGHT")))
        step_team(1);
    else if (!month_buttons())
        cell_buttons();
    return false;
}

}  // namespace

CalendarState* SEASONSCR_Calendar() { return &cal; }

// Leaves the cells as they were, so the caller has to run SEASONSCR_CalendarFillCells before
// drawing.
void SEASONSCR_CalendarSetMonth(int32_t month) {
    cal.month = month;
    cal.dayOfMonth = 0;
    cal.firstDay = SEASONSCR_DateToDayOfYear(0, month);
    cal.weekday = FE_DayOfWeek(cal.firstDay);
}

void SEASONSCR_CalendarFromToday() {
    int32_t day = SEASON_GetCurrentDay();
    // A finished season stands on its last schedule day, index count - 1, or on 0 with an empty
    // calendar.
    if (SEASON_RecordWord(SEASON_CURRENT_GAME) & kSeasonOver) day = day_count() > 0 ? day_count() - 1 : 0;
    cal.team = kDefaultTeam;
    for (int32_t k = 0; k < kTeams; ++k) {
        // Read as a signed byte, 255 becomes -1 and is passed over, like other values outside 0 to
        // 29.
        const int8_t team = static_cast<int8_t>(rec()[SEASON_USER_TEAMS + k]);
        if (team >= 0 && team < kTeams) {
            cal.team = team;
            break;
        }
    }
    int32_t month = 0, dayOfMonth = 0;
    SEASONSCR_DayOfYearToDate(day + season_first_day(), &month, &dayOfMonth);
    SEASONSCR_CalendarSetMonth(month);
    // Has to follow SEASONSCR_CalendarSetMonth, which clears it.
    cal.dayOfMonth = dayOfMonth;
    SEASONSCR_CalendarFillCells();
}

// Works from the month, weekday, first day and club in cal. What the cells held is lost, so a
// flipped flag survives a change of month only because SEASONSCR_ToggleCellControl has stored it.
void SEASONSCR_CalendarFillCells() {
    for (int32_t i = 0; i < SEASONSCR_CALENDAR_CELLS; ++i) fill_cell(i);
}

void SEASONSCR_ToggleCellControl(int32_t i) {
    if (i < 0 || i >= SEASONSCR_CALENDAR_CELLS) return;
    const int32_t day = schedule_day(i);
    if (day < 0) return;
    uint8_t* season = LEAGUE_GetSeasonRecord();
    for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g) {
        const uint32_t word = SEASON_GameWord(season, day, g);
        if (SEASON_TeamA(word) != cal.team && SEASON_TeamB(word) != cal.team) continue;
        const uint32_t cpu = cal.cells[i].cpu ? uint32_t{SEASON_GAME_COMPUTER} : 0u;
        SEASON_SetGameWord(season, day, g, (word & ~SEASON_GAME_COMPUTER) | cpu);
        return;
    }
}

const char* SEASONSCR_CalendarSlotName(int32_t s) {
    if (s < 0 || s >= kSlots) return nullptr;
    return kNames[s];
}

int32_t SEASONSCR_CalendarScreen() {
    open();
    SCREENS_RunLoop(act);
    return 0;
}
