// The hub's day view: the day's games decoded from the schedule, the shown date, the seven
// game slots and the trade popup's elements.
#include <algorithm>
#include <cstdio>

#include "game/frontend/feelem.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fewidget.h"
#include "game/league/league.h"
#include "game/league/matchside.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/screens/seasonhub.h"
#include "game/screens/trade.h"
#include "game/shell/lang.h"

namespace {

using namespace seasonhub;

// February has 28 days here, so the date conversions below know no leap years and a year is 365
// days.
constexpr int32_t kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Both numbers lie above the club range 0 to 29, so an all-star side can't be mistaken for a club.
constexpr int32_t kAllStarHome = 31, kAllStarVisitor = 30;
constexpr int32_t kNoUserClub = 25;

// Indexes 0 to 2 hold the buttons and match kPopupAccept, kPopupDecline and kPopupReview; index 3
// holds the overlay that contains them.
FeElement* popupElements[4] = {};  // "OV2", "ACCEPT", "DECLINE", "REVIEW"

SeasonDayView& view() { return SEASONSCR_hub.view; }
uint8_t* rec() { return LEAGUE_GetSeasonRecord(); }

// Sign-extends a field already masked to seven bits: 5 stays 5, while 0x7F is 127 - 128 = -1. A
// negative team marks a slot without a game.
int32_t signed7(uint32_t bits) {
    return (bits & 0x40) ? static_cast<int32_t>(bits) - 128 : static_cast<int32_t>(bits);
}

void set_text(FeElement* e, const char* text) {
    if (e) FEELEM_SetText(e, text);
}
void set_face(FeElement* e, int32_t face) {
    if (e) FEELEM_ShowButtonFace(e, face);
}
void show(FeElement* e, bool on) {
    if (!e) return;
    if (on)
        FEELEM_Show(e);
    else
        FEELEM_Hide(e);
}

void draw_slot_teams(int32_t v) {
    FeElement* s = game_slot(v);
    const int32_t g = view().topRow + v;
    // Games past gameCount are blank entries, so their slots are left as they are;
    // hide_unused_slots deals with them.
    if (!s || g >= view().gameCount) return;
    const DayGameEntry& e = view().games[g];
    set_text(FEELEM_ChildNamed(s, "HOMETEAM"), front_end_text(LANG_TeamTextId948(e.home)));
    set_text(FEELEM_ChildNamed(s, "AWAYTEAM"), front_end_text(LANG_TeamTextId948(e.visitor)));
}

void draw_slot(int32_t v) {
    FeElement* s = game_slot(v);
    const int32_t g = view().topRow + v;
    if (!s || g >= view().gameCount) return;
    FEELEM_Show(s);
    draw_slot_teams(v);
    const DayGameEntry& e = view().games[g];
    FeElement* score = FEELEM_ChildNamed(s, "SCORETXT");
    if (e.played) {
        char text[16];
        std::snprintf(text, sizeof text, "%d-%d", e.visitorScore, e.homeScore);
        set_text(score, text);
    }
    show(score, e.played != 0);
    show(FEELEM_ChildNamed(s, "ATSHP"), e.played == 0);
    // A played game gets disabled faces on both buttons, and the score takes the place of the
    // ATSHP element.
    const int32_t face = e.played ? kFaceDisabled : kFaceNormal;
    set_face(FEELEM_ChildNamed(s, "SIMBUTTON"), face);
    set_face(FEELEM_ChildNamed(s, "PLAYBUTTON"), face);
    for (const char* name : {"CPUBUT", "CPUTXT"}) show(FEELEM_ChildNamed(s, name), e.cpu != 0);
    for (const char* name : {"USERBUT", "USERTXT"}) show(FEELEM_ChildNamed(s, name), e.cpu == 0);
}

void hide_unused_slots() {
    // Counting starts at 1, so the first slot stays up even on a day without games. With three
    // games, slots 3 to 6 are hidden.
    for (int32_t v = 1; v < SEASONSCR_VISIBLE_SLOTS; ++v)
        if (v + 1 > view().gameCount) show(game_slot(v), false);
}

}  // namespace

namespace seasonhub {

const char* front_end_text(int32_t id) {
    // An id outside the table, such as a negative one, gives an empty string instead of a read
    // past its ends.
    return id >= 0 && id < LANG_FRONTEND_TEXTS ? LANG_FrontEndTexts[id] : "";
}
const char* month_name(int32_t month) { return front_end_text(kMonthText + std::clamp(month, 0, 11)); }
int32_t last_day() { return std::max(SEASON_GetDayCount() - 1, 0); }
// The low nine bits of the options word hold the zero-based day of the year on which season day 0
// falls.
int32_t first_day_of_year() { return static_cast<int32_t>(SEASON_RecordWord(SEASON_OPTIONS) & 0x1FF); }

bool day_empty(int32_t day) {
    if (day < 0 || day >= SEASON_MAX_DAYS) return true;
    // Bit 0x40 is the sign bit of the home team's seven-bit field, so a set bit means no game in
    // that slot. Days outside the schedule count as empty.
    for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g)
        if ((SEASON_GameWord(rec(), day, g) & 0x40) == 0) return false;
    return true;
}

bool day_complete(int32_t day) {
    if (day < 0 || day >= SEASON_MAX_DAYS) return true;
    for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g) {
        const uint32_t w = SEASON_GameWord(rec(), day, g);
        // Slots without a game are passed over, so an empty day also counts as complete.
        if ((w & 0x40) == 0 && (w & SEASON_GAME_PLAYED) == 0) return false;
    }
    return true;
}

int32_t held_runs(int32_t side) {
    // Without a match in memory the runs read as 0, and held_inning gives 1, so callers can format
    // both without checking.
    return LEAGUE_MatchState() ? static_cast<int32_t>(LEAGUE_MatchRead(MATCH_TEAM_TOTALS + 12 * side, 1)) : 0;
}
int32_t held_inning() {
    return LEAGUE_MatchState() ? static_cast<int32_t>(LEAGUE_MatchRead(MATCH_INNING, 1)) : 1;
}

FeElement* game_slot(int32_t visible) {
    return visible >= 0 && visible < SEASONSCR_VISIBLE_SLOTS
               ? FE_GetElement(SEASONSCR_FIRST_GAME_SLOT + visible)
               : nullptr;
}
FeElement* game_slot_child(int32_t visible, const char* name) {
    FeElement* s = game_slot(visible);
    return s ? FEELEM_ChildNamed(s, name) : nullptr;
}

void draw_logos() {
    // The clamp keeps the index inside the 15 entries of a day, whatever the scroll row and
    // hovered slot add up to.
    const DayGameEntry& e = view().games[std::clamp(view().topRow + SEASONSCR_hub.hoverSlot, 0, 14)];
    FE_SetShapeFrameByName("HOMELOGO", e.home);
    FE_SetShapeFrameByName("AWAYLOGO", e.visitor);
}

void find_popup() {
    // The pointers belong to the loaded layout, so this has to run after each load, and
    // forget_popup after the unload. If OV2 is absent, the buttons become null too.
    FeElement* root = FELAYOUT_Root();
    popupElements[3] = root ? FELAYOUT_FindByName(root, "OV2") : nullptr;
    FeElement* ov = popupElements[3];
    popupElements[kPopupAccept] = ov ? FEELEM_ChildNamed(ov, "ACCEPT") : nullptr;
    popupElements[kPopupDecline] = ov ? FEELEM_ChildNamed(ov, "DECLINE") : nullptr;
    popupElements[kPopupReview] = ov ? FEELEM_ChildNamed(ov, "REVIEW") : nullptr;
}
void forget_popup() {
    for (FeElement*& e : popupElements) e = nullptr;
}
void hide_popup() { show(popupElements[3], false); }
FeElement* popup_element(int32_t which) { return which >= 0 && which < 3 ? popupElements[which] : nullptr; }
FeElement* popup() { return popupElements[3]; }

void store_front_end_club() {
    const uint8_t* users = rec() + SEASON_USER_TEAMS;
    for (int32_t k = 0; k < 30; ++k)
        if (users[k] < 30) {
            TRADE_SetFrontEndClub(users[k]);
            return;
        }
    TRADE_SetFrontEndClub(kNoUserClub);
}

void move_to_current_day() {
    // The order matters: the view must hold the current day before empty days are skipped, and the
    // date is stored and drawn only once the final day is known.
    SEASONSCR_BuildDayView(SEASON_GetCurrentDay());
    SEASONSCR_SkipEmptyDays();
    SEASONSCR_StoreShownDate();
    SEASONSCR_DrawDay();
}

void set_season_over() {
    SEASONSCR_hub.seasonOver = 1;
    FEELEM_ShowButtonFaceByName(FELAYOUT_Root(), "FORWARD", kFaceNormal);
    FEELEM_ShowButtonFaceByName(FELAYOUT_Root(), "SIMALL", kFaceDisabled);
    FEELEM_ShowButtonFaceByName(FELAYOUT_Root(), "SIMALLTXT", kFaceDisabled);
}

}  // namespace seasonhub

SeasonDayView* SEASONSCR_View() { return &view(); }

void SEASONSCR_DecodeDay(int32_t day) {
    SeasonDayView& v = view();
    // The date survives the reset below because decoding doesn't work it out;
    // SEASONSCR_StoreShownDate does. The rest of the view, scroll row included, starts afresh.
    const int32_t month = v.month, dayOfMonth = v.dayOfMonth;
    v = SeasonDayView{};
    v.month = month;
    v.dayOfMonth = dayOfMonth;
    v.shownDay = std::clamp(day, 0, SEASON_MAX_DAYS - 1);
    for (int32_t g = 0; g < SEASON_GAMES_PER_DAY; ++g) {
        const uint32_t w = SEASON_GameWord(rec(), v.shownDay, g);
        DayGameEntry& e = v.games[g];
        // The home team is in bits 0 to 6 and the visitor in bits 7 to 13. The word 0x283 is 5 *
        // 128 + 3, so home is 3 and visitor 5.
        e.home = signed7(w & 0x7F);
        e.visitor = signed7((w >> 7) & 0x7F);
        e.homeScore = SEASON_RunsA(w);
        e.visitorScore = SEASON_RunsB(w);
        e.cpu = (w & SEASON_GAME_COMPUTER) != 0;
        e.played = (w & SEASON_GAME_PLAYED) != 0;
        e.allStar = (w & SEASON_GAME_ALL_STAR) != 0;
        if (e.allStar) {
            e.home = kAllStarHome;
            e.visitor = kAllStarVisitor;
        }
        // This is a count, yet callers use it as the end of an index range, so a day's games must
        // fill the entries from the front without gaps.
        if (e.home >= 0) ++v.gameCount;
    }
    const DayGameEntry& first = v.games[0];
    if (first.home == kAllStarHome || first.home == kAllStarVisitor || first.visitor == kAllStarHome ||
        first.visitor == kAllStarVisitor)
        v.gameCount = 1;
}

void SEASONSCR_BuildDayView(int32_t day) {
    // Decoding comes first because the slots and the scroll bar are both set from the new game
    // count.
    SEASONSCR_DecodeDay(day);
    hide_unused_slots();
    FE_SetScrollBarByName("TEAMSCROLLBAR", view().gameCount - 6, 0);
}

void SEASONSCR_SkipEmptyDays() {
    bool moved = false;
    // This moves the season's own current day along with the view, so it belongs where the shown
    // day is the current one. Browsing by date skips empty days separately, without advancing. The
    // last day ends the search even if it is empty.
    while (day_empty(view().shownDay) && view().shownDay < last_day()) {
        SEASON_AdvanceDay();
        SEASONSCR_BuildDayView(view().shownDay + 1);
        moved = true;
    }
    if (moved) store_front_end_club();
}

// Both results count from zero. Day 90 loses 31, 28 and 31 for the first three months, which
// leaves month 3 and day 0: 1 April.
void SEASONSCR_DayOfYearToDate(int32_t dayOfYear, int32_t* month, int32_t* dayOfMonth) {
    int32_t m = 0;
    while (m < 12 && dayOfYear >= kMonthLengths[m]) dayOfYear -= kMonthLengths[m++];
    *month = std::min(m, 11);
    *dayOfMonth = dayOfYear;
}

int32_t SEASONSCR_DateToDayOfYear(int32_t dayOfMonth, int32_t month) {
    // The reverse of SEASONSCR_DayOfYearToDate: day 0 of month 3 gives 31 + 28 + 31 = 90.
    int32_t day = dayOfMonth;
    for (int32_t m = 0; m < month && m < 12; ++m) day += kMonthLengths[m];
    return day;
}

void SEASONSCR_StoreShownDate() {
    SeasonDayView& v = view();
    SEASONSCR_DayOfYearToDate(first_day_of_year() + v.shownDay, &v.month, &v.dayOfMonth);
    // Only bits 9 to 12 (month from zero) and 13 to 18 (day from one) are replaced, because the
    // same word holds the season-over bit 8 and the low bits the hub reads. For 1 April the new
    // part is 3 << 9 | 1 << 13 = 9728.
    uint32_t word = SEASON_RecordWord(SEASON_CURRENT_GAME) & ~(0xFu << 9 | 0x3Fu << 13);
    word |= static_cast<uint32_t>(v.month) << 9 | static_cast<uint32_t>(v.dayOfMonth + 1) << 13;
    SEASON_SetRecordWord(SEASON_CURRENT_GAME, word);
}

void SEASONSCR_DrawDay() {
    char text[16];
    FeElement* root = FELAYOUT_Root();
    if (!root) return;
    if (FeElement* e = FELAYOUT_FindByName(root, "SEAMONTH")) FEELEM_SetText(e, month_name(view().month));
    std::snprintf(text, sizeof text, "%i", view().dayOfMonth + 1);
    if (FeElement* e = FELAYOUT_FindByName(root, "SEADATE")) FEELEM_SetText(e, text);
    for (int32_t v = 0; v < SEASONSCR_VISIBLE_SLOTS; ++v) draw_slot(v);
    hide_unused_slots();
    // A redraw shows the logos of the top row's game; they follow the pointer again once the
    // hovered slot changes.
    const DayGameEntry& top = view().games[std::clamp(view().topRow, 0, 14)];
    FE_SetShapeFrameByName("HOMELOGO", top.home);
    FE_SetShapeFrameByName("AWAYLOGO", top.visitor);
}

void SEASONSCR_UpdateSlotHover() {
    for (int32_t v = 0; v < SEASONSCR_VISIBLE_SLOTS; ++v) {
        FeElement* s = game_slot(v);
        if (!s) continue;
        const bool inside = FE_PointInRect(FE_input.pointerX, FE_input.pointerY, FEELEM_GetX(s),
                                           FEELEM_GetY(s), FEELEM_GetWidth(s), FEELEM_GetHeight(s));
        if (!inside) {
            // The slot may lie past the day's games, so the index stops at the last entry, 14.
            const int32_t g = std::min(view().topRow + v, 14);
            FEELEM_HideByName(s, "TEAMPOPUP");
            FEELEM_ShowByName(s, view().games[g].played ? "PLAYEDGROUP" : "STARTGROUP");
        } else if (v != SEASONSCR_hub.hoverSlot && !SEASONSCR_hub.popupOpen) {
            SEASONSCR_hub.hoverSlot = v;
            draw_slot_teams(v);
            draw_logos();
        }
    }
}
