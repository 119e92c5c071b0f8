// The manager menu's substitutions: who may come in on each page, and the keys that change
// the line-up. The match's manager routines carry a choice out; a human side's changes wait
// in the pending line-up until the menus close.
#include <utility>

#include "game/broadcast/sfx.h"
#include "game/ingame/menu.h"
#include "game/ingame/menumgr.h"
#include "game/league/settings.h"
#include "game/league/stats.h"
#include "game/match/bullpen.h"
#include "game/match/manager.h"
#include "game/match/managerutil.h"
#include "game/render/scenedetail.h"

using namespace mgr;

namespace {

// Runs the substitution pages as a chain of steps driven by key presses. Each Enter handler stores
// the row under the cursor in the shared menu state, sets the next page and puts the cursor on
// that page's first eligible row. Who is eligible depends on the page and on firstRow, so both
// must be set before a row is looked for. A plain change takes two picks; bringing a non-pitcher
// in for the pitcher while fielding takes four, and nothing is carried out until the last.
constexpr int32_t kPitcherSlot = 1, kHitterSlot = 9;
constexpr int32_t kStatusColumn = 5;
constexpr int32_t kMessagePitcherSlot = 1, kMessageOtherSlot = 2;

MenuManagerState& S() { return MENU_Mgr; }
int32_t side() { return MENU_MgrSide(); }
bool designatedHitter() { return SETTINGS_block.dhRule[2] != 0; }
bool fielding() { return side() == fielding_side(); }

// A player promised to one slot, or as reliever, must not be offered again before the menus close.
// Reliever values of kNoReliever and above mean that none is pending.
bool alreadyPending(int32_t row) {
    if (M().pendingReliever < kNoReliever && M().pendingReliever == row) return true;
    for (int32_t s : MENU_PendingLineup.slots)
        if (s == row) return true;
    return false;
}

// Leaves firstRow, newPlayer and newPitcherNeeded alone, so callers can still test or clear them
// afterwards.
void backToLineup() {
    MENU_MgrSetPage(MGR_PAGE_LINEUP);
    S().scroll = 0;
    S().cursor = 0;
    MENU_MgrSetHelpPanel();
}

// The players in the line-up slot and the pitcher's slot exchange positions; a pending
// substitution for the replaced slot goes with its incoming pitcher to the mound.
void pitcherToMound(int32_t slot) {
    MANAGER_SwapFieldSlots(side(), slot, kPitcherSlot);
    // The pending line-up belongs to one side; when it is the other side's, its slots must not be
    // touched.
    if (MENU_PendingLineup.side != side()) return;
    std::swap(MENU_PendingLineup.slots[slot], MENU_PendingLineup.slots[kPitcherSlot]);
}

int chooseFromLineup() {
    if (!MENU_MgrIsOwnTeam()) return -1;
    SFX_Command(MENU_SOUND_SELECT);
    // Saved before the page changes, because from here on the cursor points into the list of
    // substitutes.
    S().firstRow = S().cursor;
    MENU_MgrSetPage(MGR_PAGE_SUBSTITUTE);
    S().scroll = 0;
    const int32_t first = MENU_MgrFirstEligibleRow();
    // Nobody may come in, so the page and cursor go back to the chosen player and a message says
    // why.
    if (first < 0) {
        S().cursor = S().firstRow;
        MENU_MgrSetPage(MGR_PAGE_LINEUP);
        MENU_MgrShowMessage(MENU_MgrOrderSlot(S().firstRow) == kPitcherSlot ? kMessagePitcherSlot
                                                                            : kMessageOtherSlot);
    } else {
        S().cursor = first;
        MENU_MgrScrollToCursor();
    }
    MENU_MgrSetHelpPanel();
    return -1;
}

int chooseSubstitute() {
    SFX_Command(MENU_SOUND_SELECT);
    S().newPlayer = S().otherRow = -1;
    const int32_t slot = MENU_MgrOrderSlot(S().firstRow);
    const int32_t chosen = S().cursor;
    const bool pitcher = MENU_MgrIsPitcher(chosen) != 0;
    // A non-pitcher for the pitcher in the field would leave the mound empty. He is only
    // remembered here; chooseNewPitcher makes the change once a leaving fielder and a new pitcher
    // are picked too.
    if (fielding() && slot == kPitcherSlot && !pitcher) {
        S().newPlayer = chosen;
        S().scroll = 0;
        MENU_MgrSetPage(MGR_PAGE_OTHER_FIELDER);
        S().cursor = MENU_MgrFirstEligibleRow();
        MENU_MgrSetHelpPanel();
        return -1;
    }
    // Read before the substitution, since the answer depends on the page, on who holds the
    // pitcher's slot and on which pitchers are unused.
    const bool slotOpen = MENU_MgrPitcherSlotOpen() != 0;
    MANAGER_MakeSubstitution(side(), slot, chosen, 0);
    // Reached when a new pitcher is demanded, as then pitchers alone are eligible for whichever
    // slot was picked. One brought in for slot 4 is moved on to slot 1.
    if (slotOpen && slot != kPitcherSlot && pitcher) pitcherToMound(slot);
    backToLineup();
    if (!S().newPitcherNeeded) return -1;
    S().newPitcherNeeded = 0;
    MENU_CloseAll();
    return 0;
}

int chooseOtherFielder() {
    SFX_Command(MENU_SOUND_SELECT);
    S().otherRow = S().cursor;
    S().scroll = 0;
    MENU_MgrSetPage(MGR_PAGE_NEW_PITCHER);
    S().cursor = MENU_MgrFirstEligibleRow();
    MENU_MgrScrollToCursor();
    MENU_MgrSetHelpPanel();
    return -1;
}

// Last step of the double change. With the leaving fielder in slot 6, newPlayer goes into slot 6,
// the chosen pitcher into slot 1, and then the batting places of slots 6 and 1 are exchanged.
int chooseNewPitcher() {
    SFX_Command(MENU_SOUND_SELECT);
    const int32_t other = MENU_MgrOrderSlot(S().otherRow);
    MANAGER_MakeSubstitution(side(), other, S().newPlayer, 0);
    MANAGER_MakeSubstitution(side(), kPitcherSlot, S().cursor, 0);
    MANAGER_SwapBattingOrder(side(), other, kPitcherSlot);
    backToLineup();
    S().newPitcherNeeded = 0;
    MENU_CloseAll();
    return 0;
}

// The cursor is negative when a page has no eligible row, so Enter does nothing there. The new
// pitcher page also needs newPlayer, which backKey resets to -1.
int enterKey() {
    switch (MENU_MgrPage()) {
    case MGR_PAGE_LINEUP: return chooseFromLineup();
    case MGR_PAGE_SUBSTITUTE: return S().cursor >= 0 ? chooseSubstitute() : -1;
    case MGR_PAGE_OTHER_FIELDER: return S().cursor >= 0 ? chooseOtherFielder() : -1;
    case MGR_PAGE_NEW_PITCHER: return S().cursor >= 0 && S().newPlayer >= 0 ? chooseNewPitcher() : -1;
    default: return -1;
    }
}

void swapKey() {
    const int32_t page = MENU_MgrPage();
    // Taken before the cursor moves; on the swap page this is the second player's slot.
    const int32_t cursorSlot = MENU_MgrOrderSlot(S().cursor);
    if (page == MGR_PAGE_LINEUP) {
        if (!MENU_MgrIsOwnTeam() || !fielding() || cursorSlot == kPitcherSlot || cursorSlot == kHitterSlot)
            return;
        SFX_Command(MENU_SOUND_SELECT);
        MENU_MgrSetPage(MGR_PAGE_SWAP);
        S().firstRow = S().cursor;
        // The cursor moves on so that the second pick does not start on the first player.
        S().cursor = MENU_MgrNextRow(S().cursor);
        MENU_MgrSetHelpPanel();
    } else if (page == MGR_PAGE_SWAP) {
        const int32_t firstSlot = MENU_MgrOrderSlot(S().firstRow);
        if (firstSlot == kPitcherSlot) return;
        SFX_Command(MENU_SOUND_SELECT);
        MANAGER_SwapFieldSlots(side(), firstSlot, cursorSlot);
        MENU_MgrSetPage(MGR_PAGE_LINEUP);
        MENU_MgrSetHelpPanel();
    } else if (page == MGR_PAGE_SUBSTITUTE || page == MGR_PAGE_ROSTER) {
        const int32_t row = S().cursor;
        // Warming up is for the side's own pitchers who have not yet appeared.
        if (!MENU_MgrIsOwnTeam() || !MENU_MgrIsPitcher(row) || STATS_HasAppeared(side(), row)) return;
        S().column = kStatusColumn;
        if (MANAGER_ToggleWarmup(2, side(), row)) SFX_Command(MENU_SOUND_SELECT);
    }
}

int backKey(uint32_t pressed) {
    const int32_t page = MENU_MgrPage();
    // While a new pitcher is demanded, the substitute page may be left for the line-up, but the
    // line-up itself may not be left.
    if (S().newPitcherNeeded && page != MGR_PAGE_SUBSTITUTE) return -1;
    SFX_Command(MENU_SOUND_SELECT);
    if (page == MGR_PAGE_LINEUP || page == MGR_PAGE_ROSTER) {
        S().newPlayer = S().otherRow = -1;
        if (pressed == MENU_KEY_ESC) MENU_CloseAll();
        return 0;
    }
    backToLineup();
    S().newPlayer = S().otherRow = -1;
    SCENE_FullRepaint = 1;
    // The cursor is now on row 0, and the chosen column is kept only if that player is a pitcher.
    if (!MENU_MgrIsPitcher(0)) S().column = 0;
    return -1;
}

}  // namespace

int MENU_MgrFreshPitcherExists() {
    for (int32_t r = 0; r < MENU_MgrRosterCount(); ++r)
        if (MENU_MgrIsPitcher(r) && !STATS_HasAppeared(side(), r)) return 1;
    return 0;
}

// At bat, the slot is open when its present holder is no pitcher, as after a pinch hitter. In the
// field it is open on the substitute page alone, and only with an unused pitcher left to take the
// mound. With the designated hitter it never is.
int MENU_MgrPitcherSlotOpen() {
    if (designatedHitter()) return 0;
    if (!fielding()) return !is_pitcher(side(), roster_slot(slot_actor(side(), kPitcherSlot)));
    return MENU_MgrPage() == MGR_PAGE_SUBSTITUTE && MENU_MgrFreshPitcherExists();
}

int MENU_MgrIsEligible(int32_t row) {
    const int32_t page = MENU_MgrPage();
    // These rows are players going out, so having appeared does not rule them out.
    if (page == MGR_PAGE_OTHER_FIELDER) return row >= 0 && row < 9;
    if (row < 0 || row >= MENU_MgrRosterCount() || alreadyPending(row)) return 0;
    const bool pitcher = MENU_MgrIsPitcher(row) != 0;
    bool allowed;
    if (page == MGR_PAGE_SUBSTITUTE && S().newPitcherNeeded) {
        allowed = pitcher;
    } else {
        const int32_t slot = page == MGR_PAGE_NEW_PITCHER ? kPitcherSlot : MENU_MgrOrderSlot(S().firstRow);
        // A non-pitcher may take the pitcher's slot only while an unused pitcher remains to follow
        // him. On the new pitcher page in the field MENU_MgrPitcherSlotOpen gives 0, which leaves
        // pitchers alone.
        if (slot == kPitcherSlot)
            allowed = pitcher || (!fielding() && !designatedHitter() && MENU_MgrFreshPitcherExists()) ||
                      (fielding() && MENU_MgrPitcherSlotOpen());
        else
            allowed = !pitcher;
    }
    return allowed && !STATS_HasAppeared(side(), row);
}

int MENU_MgrSubstitutionKeys(uint32_t pressed) {
    // Escape and delete must be the sole key pressed, while Enter and swap are tested as bits,
    // Enter first.
    if (pressed == MENU_KEY_ESC || pressed == MENU_KEY_DEL) return backKey(pressed);
    if (pressed & MENU_KEY_ENTER) return enterKey();
    if (pressed & MGR_KEY_SWAP) swapKey();
    return -1;
}
