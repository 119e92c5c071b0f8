// The manager menu's state, its opening, rows, scrolling and navigation keys.
#include "game/ingame/menumgr.h"

#include "game/broadcast/sfx.h"
#include "game/ingame/menu.h"
#include "game/ingame/menupause.h"
#include "game/league/settings.h"
#include "game/match/managerutil.h"

using namespace mgr;

// Keeps the manager menu's single shared state record, MENU_Mgr, and turns key presses into
// changes to it. The opening functions choose the side, the line-up page and a starting cursor;
// after that MENU_MgrInput is the entry point. While a message shows, input only counts it down;
// otherwise the navigation keys are applied first and the same key mask then goes to
// MENU_MgrSubstitutionKeys. Cursor steps and list contents both depend on the current page, so the
// page must be set before rows are stepped, listed or tested. The help panel is rebuilt after page
// and side are final, because its lines are chosen from both.
MenuManagerState MENU_Mgr = {};

namespace {

// The index is the field slot or position code, so slot 1 is "P" and slot 9 is "DH", the two slots
// the swap page refuses.
constexpr const char* kPositions[MENU_POSITIONS] = {"C",  "P",  "1B", "2B", "SS", "3B",
                                                    "LF", "CF", "RF", "DH", "PH"};
// The 30 columns are shown five at a time, so the first shown column is one of 0, 5, 10, 15, 20 or
// 25.
constexpr int32_t kColumnStep = 5, kLastColumn = 25;

MenuManagerState& S() { return MENU_Mgr; }
bool playoffGame() { return SETTINGS_block.gameMode == 2; }
bool rosterPage(int32_t page) {
    return page == MGR_PAGE_SUBSTITUTE || page == MGR_PAGE_ROSTER || page == MGR_PAGE_NEW_PITCHER;
}

// Replaces only the second byte and leaves the page alone: side 1 on page 3 gives 0x0103.
void setSide(int32_t side) {
    S().pageSide = (S().pageSide & ~0xFF00u) | (static_cast<uint32_t>(side & 0xFF) << 8);
}

// The modulo brings the stored order position into the line-up: with nine rows, position 11 gives
// row 2.
int32_t currentBatterRow(int32_t side) {
    const int32_t rows = MENU_MgrLineupRows();
    return rows > 0 ? M().orderPosition[side & 1] % rows : 0;
}

// Wraps at both ends and skips rows the page refuses. The loop is bounded by the row count, so it
// also ends when no row is selectable, and then the cursor stays. From row 8 of nine, a step down
// tries row 0 next.
int32_t stepLineup(int32_t row, int32_t direction) {
    const int32_t rows = MENU_MgrLineupRows();
    int32_t r = row;
    for (int32_t n = 0; n < rows; ++n) {
        r += direction;
        if (r >= rows) r = 0;
        if (r < 0) r = rows - 1;
        if (MENU_MgrIsRowSelectable(r)) return r;
    }
    return row;
}

// Unlike stepLineup this does not wrap: with no eligible row left in that direction the old row is
// returned.
int32_t stepEligible(int32_t row, int32_t direction) {
    for (int32_t r = row + direction; r >= 0 && r < MENU_MgrRosterCount(); r += direction)
        if (MENU_MgrIsEligible(r)) return r;
    return row;
}

int32_t stepRow(int32_t row, int32_t direction) {
    switch (MENU_MgrPage()) {
    case MGR_PAGE_SUBSTITUTE:
    case MGR_PAGE_NEW_PITCHER: return stepEligible(row, direction);
    case MGR_PAGE_ROSTER: {
        const int32_t r = row + direction;
        return r >= 0 && r < MENU_MgrRosterCount() ? r : row;
    }
    default: return stepLineup(row, direction);
    }
}

// Has to agree with the filter in MENU_MgrListedRows for the roster pages, since scrolling counts
// rows with it.
bool listed(int32_t row) { return MENU_MgrPage() == MGR_PAGE_ROSTER || MENU_MgrIsEligible(row); }

// Both ends are included, and an empty range (from above to) gives 0.
int32_t listedBetween(int32_t from, int32_t to) {
    int32_t n = 0;
    for (int32_t r = from; r <= to; ++r) n += listed(r) ? 1 : 0;
    return n;
}

void moveCursor(int32_t direction) {
    SFX_Command(MENU_SOUND_MOVE);
    const bool wasPitcher = MENU_MgrIsPitcher(S().cursor) != 0;
    S().cursor = stepRow(S().cursor, direction);
    if (rosterPage(MENU_MgrPage())) MENU_MgrScrollToCursor();
    if (wasPitcher && !MENU_MgrIsPitcher(S().cursor)) S().column = 0;
}

// Filter 1 is one end of the toggle; the other end is 2 in a play-off game and 0 otherwise.
void toggleFilter() {
    SFX_Command(MENU_SOUND_MOVE);
    S().filter = S().filter == 1 ? (playoffGame() ? 2 : 0) : 1;
}

void switchSide() {
    SFX_Command(MENU_SOUND_MOVE);
    // Bit 8 is the lowest bit of the side byte, so flipping it swaps sides 0 and 1 without
    // touching the page.
    S().pageSide ^= 0x100u;
    // The line-up starts on the batter whose turn it is for the new side. Scroll needs no reset
    // there, because MENU_MgrListedRows ignores it on line-up pages.
    if (MENU_MgrPage() == MGR_PAGE_LINEUP) {
        S().cursor = currentBatterRow(MENU_MgrSide());
    } else {
        S().cursor = 0;
        S().scroll = 0;
    }
    MENU_MgrSetHelpPanel();
}

void switchList() {
    SFX_Command(MENU_SOUND_MOVE);
    if (MENU_MgrPage() == MGR_PAGE_LINEUP) {
        MENU_MgrSetPage(MGR_PAGE_ROSTER);
        S().scroll = 0;
        S().cursor = 0;
    } else {
        MENU_MgrSetPage(MGR_PAGE_LINEUP);
        S().scroll = 0;
        S().cursor = currentBatterRow(MENU_MgrSide());
    }
    // Comes last because the panel's lines depend on the page just set.
    MENU_MgrSetHelpPanel();
}

void advanceBlink() {
    S().blinkCounter = (S().blinkCounter + 1) & 31;
    const int32_t c = S().blinkCounter;
    // Over 32 updates the phase climbs from 0 to 3 and falls back to 0, four updates a step:
    // counter 5 gives 1, counter 20 gives (31 - 20) / 4 = 2.
    S().blinkPhase = c < 16 ? c / 4 : (31 - c) / 4;
}

}  // namespace

int MENU_MgrSubstitutionKeys(uint32_t pressed);  // menumgrsubs.cpp

const char* MENU_MgrPositionText(int32_t position) {
    return position >= 0 && position < MENU_POSITIONS ? kPositions[position] : "-";
}

int32_t MENU_MgrPage() { return static_cast<int32_t>(S().pageSide & 0xFF); }
int32_t MENU_MgrSide() { return static_cast<int32_t>((S().pageSide >> 8) & 1); }
void MENU_MgrSetPage(int32_t page) {
    S().pageSide = (S().pageSide & ~0xFFu) | static_cast<uint32_t>(page & 0xFF);
}

// The result 2 matches neither side, so MENU_MgrIsOwnTeam is then false for both of them.
int32_t MENU_MgrOwnerSide() {
    const int32_t owner = MENU_State.ownerPad;
    return owner >= 0 && owner < MENU_PADS ? M().padSides[owner] : 2;
}
int MENU_MgrIsOwnTeam() { return MENU_MgrSide() == MENU_MgrOwnerSide(); }
int MENU_MgrSideIsBatting() { return MENU_MgrSide() == batting_side(); }

// ---- opening ------------------------------------------------------------------------

void MENU_MgrOpenForSide(int32_t side) {
    // While this is set, the header shows "New Pitcher Needed" in place of the two tabs for the
    // owner's own team.
    S().newPitcherNeeded = 1;
    S().firstRow = 0;
    S().column = 0;
    S().scroll = 0;
    // Zero is the line-up page; setSide then fills in the side byte.
    S().pageSide = 0;
    setSide(side);
    S().cursor = 0;
    MENU_MgrSetHelpPanel();
}

void MENU_OpenManagerMenu(int32_t side) {
    MENU_Push(MENU_ManagerMenu());
    for (int32_t p = 0; p < MENU_PADS; ++p) MENU_State.previous[p] = M().pads[p].held;
    // Pad 0 stays the owner when no pad plays for the side; otherwise the lowest-numbered matching
    // pad wins. This must be settled before MENU_MgrOpenForSide, whose help panel asks for the
    // owner's side.
    MENU_State.ownerPad = 0;
    for (int32_t p = 0; p < MENU_PADS; ++p)
        if (M().padSides[p] == side) {
            MENU_State.ownerPad = p;
            break;
        }
    MENU_MgrOpenForSide(side);
}

void MENU_MgrOpen(int first) {
    // With first at zero the state is left as it was, so cursor, page and filter survive.
    if (!first) return;
    const int32_t ownerSide = MENU_MgrOwnerSide();
    S().pageSide = 0;
    // An owner who plays for neither side is shown the batting side. The side has to be stored
    // before the next line, which reads it back.
    setSide(ownerSide == 0 || ownerSide == 1 ? ownerSide : batting_side());
    S().cursor = currentBatterRow(MENU_MgrSide());
    S().filter = playoffGame() ? 2 : 0;
    S().scroll = 0;
    S().column = 0;
    MENU_MgrSetHelpPanel();
}

void MENU_MgrReset() {
    S().cursor = S().scroll = S().column = S().filter = 0;
    // Row 0 is a real player, so "none" has to be -1.
    S().newPlayer = S().otherRow = -1;
}

void MENU_MgrShowMessage(int32_t message) {
    S().message = message;
    // MENU_MgrInput clears the message only once the count drops below zero, so 120 means it goes
    // on the 121st input call.
    S().messageCount = MGR_MESSAGE_UPDATES;
}

// ---- rows ---------------------------------------------------------------------------

int32_t MENU_MgrLineupRows() { return SETTINGS_block.dhRule[2] ? 10 : 9; }

// Only the last decimal digit of the order entry is the slot: an entry of 11 gives slot 1. Rows
// outside the ten list rows give -1.
int32_t MENU_MgrOrderSlot(int32_t row) {
    if (row < 0 || row >= MGR_LIST_ROWS) return -1;
    return M().battingOrder[MENU_MgrSide()][row] % 10;
}

int32_t MENU_MgrRosterCount() {
    const int32_t n = M().rosterCounts[MENU_MgrSide()];
    return n < 25 ? n : 25;
}

int MENU_MgrIsRowSelectable(int32_t row) {
    const int32_t slot = MENU_MgrOrderSlot(row);
    switch (MENU_MgrPage()) {
    case MGR_PAGE_LINEUP: return row >= 0 && row < MENU_MgrLineupRows();
    // The row already picked as the first half of the swap is refused, and so are the pitcher and
    // DH slots.
    case MGR_PAGE_SWAP: return row < MENU_MgrLineupRows() && row != S().firstRow && slot != 1 && slot != 9;
    case MGR_PAGE_OTHER_FIELDER: return row < 9 && slot != 1;
    case MGR_PAGE_ROSTER: return row >= 0 && row < MENU_MgrRosterCount();
    default: return MENU_MgrIsEligible(row);
    }
}

int32_t MENU_MgrPrevRow(int32_t row) { return stepRow(row, -1); }
int32_t MENU_MgrNextRow(int32_t row) { return stepRow(row, 1); }

// Returns -1 when nothing qualifies, which callers must tell apart from row 0.
int32_t MENU_MgrFirstEligibleRow() {
    const int32_t count =
        MENU_MgrPage() == MGR_PAGE_OTHER_FIELDER ? MENU_MgrLineupRows() : MENU_MgrRosterCount();
    for (int32_t r = 0; r < count; ++r)
        if (MENU_MgrPage() == MGR_PAGE_OTHER_FIELDER ? MENU_MgrIsRowSelectable(r) != 0
                                                     : MENU_MgrIsEligible(r) != 0)
            return r;
    return -1;
}

// Keeps about five listed rows above the cursor. With fewer than five listed rows up to and
// including it, the list returns to the top; with fewer than five from it to the end, the scroll
// stays. On the roster page with 25 rows, cursor 12 gives scroll 7, and cursor 20 gives 15, which
// already shows rows 15 to 24, so stepping on to 24 needs no more scrolling.
void MENU_MgrScrollToCursor() {
    const int32_t cursor = S().cursor;
    if (listedBetween(0, cursor) < 5) {
        S().scroll = 0;
        return;
    }
    if (listedBetween(cursor, MENU_MgrRosterCount() - 1) < 5) return;
    int32_t top = cursor;
    for (int32_t found = 0; found < 5 && top > 0;) {
        --top;
        // Only listed rows count, so hidden ineligible ones do not use up the five.
        if (listed(top)) ++found;
    }
    S().scroll = top;
}

// Line-up rows resolve in a fixed order: a reliever waiting for the fielding side's pitcher slot,
// then a pending line-up change for the slot, then the player standing in the slot now.
int32_t MENU_MgrRowPlayer(int rosterMode, int32_t row, int32_t* slot) {
    const int32_t side = MENU_MgrSide();
    if (rosterMode) {
        if (slot) *slot = -1;
        return row >= 0 && row < MENU_MgrRosterCount() ? row : -1;
    }
    if (row < 0 || row >= MENU_MgrLineupRows()) {
        if (slot) *slot = -1;
        return -1;
    }
    const int32_t s = MENU_MgrOrderSlot(row);
    if (slot) *slot = s;
    if (s == 1 && side == fielding_side() && M().pendingReliever < kNoReliever) return M().pendingReliever;
    if (MENU_PendingLineup.side == side && MENU_PendingLineup.slots[s] >= 0)
        return MENU_PendingLineup.slots[s];
    return roster_slot(slot_actor(side, s));
}

int32_t MENU_MgrListedRows(int32_t rows[MGR_LIST_ROWS]) {
    const int32_t page = MENU_MgrPage();
    // The swap page is left out on purpose of the page test: its refused rows stay in the list and
    // are drawn dark.
    const bool skipIneligible =
        page == MGR_PAGE_SUBSTITUTE || page == MGR_PAGE_OTHER_FIELDER || page == MGR_PAGE_NEW_PITCHER;
    const int32_t end = page == MGR_PAGE_LINEUP || page == MGR_PAGE_SWAP || page == MGR_PAGE_OTHER_FIELDER
                            ? MENU_MgrLineupRows()
                            : MENU_MgrRosterCount();
    int32_t n = 0;
    for (int32_t r = rosterPage(page) ? S().scroll : 0; r < end && n < MGR_LIST_ROWS; ++r)
        if (!skipIneligible || MENU_MgrIsEligible(r)) rows[n++] = r;
    return n;
}

// ---- input --------------------------------------------------------------------------

int MENU_MgrInput(uint32_t pressed) {
    advanceBlink();
    if (S().message != 0) {
        // The call that clears the message still returns -1, so its keys are dropped too.
        if (--S().messageCount < 0) S().message = 0;
        return -1;
    }
    const int32_t page = MENU_MgrPage();
    if (pressed & MENU_KEY_UP)
        moveCursor(-1);
    else if (pressed & MENU_KEY_DOWN)
        moveCursor(1);
    if (pressed & MENU_KEY_LEFT) {
        SFX_Command(MENU_SOUND_MOVE);
        S().column = S().column == 0 ? kLastColumn : S().column - kColumnStep;
    } else if (pressed & MENU_KEY_RIGHT) {
        SFX_Command(MENU_SOUND_MOVE);
        S().column = S().column >= kLastColumn ? 0 : S().column + kColumnStep;
    }
    if ((pressed & MGR_KEY_SIDE) && (page == MGR_PAGE_LINEUP || page == MGR_PAGE_ROSTER)) switchSide();
    // BIG2 switches the filter on every page, BIG1 only on the roster pages.
    if ((pressed & MENU_KEY_BIG2) || ((pressed & MENU_KEY_BIG1) && rosterPage(page))) toggleFilter();
    if ((pressed & MGR_KEY_ROSTER) && (page == MGR_PAGE_LINEUP || page == MGR_PAGE_ROSTER)) switchList();
    // Runs after the navigation keys, so it sees the cursor, side and page they have just set.
    return MENU_MgrSubstitutionKeys(pressed);
}
