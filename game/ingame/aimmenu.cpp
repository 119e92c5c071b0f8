// The mouse in the in-game menus and during replays.
#include <algorithm>

#include "game/ingame/aim.h"
#include "game/ingame/aimstate.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/menu.h"
#include "game/ingame/menumgr.h"
#include "game/ingame/menupause.h"
#include "game/ingame/pad.h"
#include "game/ingame/padquery.h"
#include "game/match/matchstate.h"
#include "tolm/pc/screensize.h"

namespace {

AimState& S() { return AIM_state; }
// The menu the cursor was last placed on, used only for comparison, so it is never read through
// after that menu has gone.
const InGameMenu* seenMenu = nullptr;

bool isItemShown(const InGameMenu* m, int32_t i) { return !(m->items[i].kindWord & MENU_ITEM_DISABLED); }
bool isItemPickable(const InGameMenu* m, int32_t i) {
    return isItemShown(m, i) && !(m->items[i].kindWord & MENU_ITEM_LABEL);
}

// The screen row of item n among the shown ones.
int32_t rowOfItem(const InGameMenu* m, int32_t n) {
    // Disabled items take up no row. With item 1 of four disabled, item 3 is on row 2, and
    // itemAtRow turns row 2 back into 3.
    int32_t row = 0;
    for (int32_t i = 0; i < n && i < m->count; ++i)
        if (isItemShown(m, i)) ++row;
    return row;
}

int32_t itemAtRow(const InGameMenu* m, int32_t row) {
    for (int32_t i = 0; i < m->count; ++i) {
        if (!isItemShown(m, i)) continue;
        // A label fills its row but cannot be picked, so it gives -1 as a row past the end does.
        if (row-- == 0) return isItemPickable(m, i) ? i : -1;
    }
    return -1;
}

int32_t currentItem(const InGameMenu* menu) {
    return menu == MENU_ManagerMenu() ? MENU_MgrCursorVisibleRow() : menu->current;
}

// A press counts once the earlier buttons are let go and the ignored ticks are over.
bool pressesCount() { return S().releaseMask == 0 && AIMS_Ignore() == 0; }

// A pick of a new row waits until the menu has taken the previous one.
bool pickPending(const InGameMenu* menu) {
    AimState& s = S();
    // s.value holds the picked row, -1 for none. The pick is dropped once the menu's current item
    // matches it, when there is no menu, or when it is past the end of an ordinary menu: a pick of
    // 4 in a menu of 3 does not wait.
    if (s.value < 0) return false;
    const bool ordinary = menu != MENU_ManagerMenu();
    if (menu != nullptr && currentItem(menu) != s.value && (!ordinary || s.value < menu->count)) return true;
    s.value = -1;
    return false;
}

void pressOnItem(const InGameMenu* menu, int32_t item) {
    AimState& s = S();
    // The left button wins when both are down.
    const bool l = (s.mouseButtons & 1) != 0, r = (s.mouseButtons & 2) != 0;
    if (!pressesCount() || (!l && !r)) return;
    if (menu == MENU_ManagerMenu()) {
        AIMS_SetOutputs(l ? static_cast<uint32_t>(MENU_KEY_ENTER) : 0x2000u, AIM_NO_DIRECTION);
        s.releaseMask = l ? 1 : 2;
        return;
    }
    const uint32_t kind = menu->items[item].kindWord & 0xFF;
    if (kind == MENU_NUMBER || kind == MENU_CHOICE) {
        // On a number or choice the buttons step the value through a direction, so no key is sent.
        AIMS_SetOutputs(0, l ? 768 : 256);
        s.releaseMask = l ? 1 : 2;
    } else {
        AIMS_SetOutputs(l ? MENU_KEY_ENTER : MENU_KEY_DEL, AIM_NO_DIRECTION);
        s.releaseMask = l ? 1 : 2;
    }
}

// Moving to another row only picks it; a press acts on a row that is already current. The menu
// therefore takes the new row before it gets a key.
void menuPointer(const InGameMenu* menu) {
    AimState& s = S();
    int32_t x = 0, y = 0, w = 0, h = 0;
    MENU_Layout(&x, &y, &w, &h);
    // The width from the layout is widened by the padding on both sides, while the height is used
    // as it comes.
    const bool inside =
        s.cursorX >= x && s.cursorX < x + w + 2 * HUD_Padding() && s.cursorY >= y && s.cursorY < y + h;
    if (!inside) {
        s.trackedItem = -1;
        if ((s.mouseButtons & 2) && pressesCount()) {
            AIMS_SetOutputs(MENU_KEY_DEL, AIM_NO_DIRECTION);
            s.releaseMask = 2;
        }
        return;
    }
    int32_t item = -1;
    if (menu == MENU_ManagerMenu()) {
        item = MENU_MgrRowAtPoint(s.cursorX, s.cursorY);
    } else if (HUD_Metrics.lineHeight > 0) {
        // The division rounds towards zero, so a cursor in the top padding, when that is smaller
        // than a line, falls on row 0.
        item = itemAtRow(menu, (s.cursorY - y - HUD_Padding()) / HUD_Metrics.lineHeight);
    }
    if (item < 0) return;
    if (item != currentItem(menu)) {
        s.value = item;
        s.trackedItem = item;
        s.direction = AIM_NO_DIRECTION;
        return;
    }
    s.trackedItem = item;
    pressOnItem(menu, item);
}

}  // namespace

void AIM_MenuOpened() {
    AimState& s = S();
    if (AIMS_InReplay()) return;
    // Both buttons must come up first, so the click that opened the menu does not also pick an
    // item in it.
    s.releaseMask = 3;
    s.savedCursor = {s.cursorX, s.cursorY};
    s.savedPointer = s.pointer;
    s.savedAnchor = s.anchor;
    s.savedHold = s.holdOrigin;
    AIMS_SetOutputs(0, AIM_NO_DIRECTION);
    s.value = -1;
    s.state &= ~AIMS_CURSOR_HIDDEN;
    s.trackedItem = -1;
    AIMS_SetIgnore(1);
    const GRAPH_SCREENSIZE z = GRAPH_screensize();
    // AIM_PlaceOnMenuItem leaves the cursor alone when there is no current menu, so it is centred
    // beforehand. The match's cursor has to be saved before this.
    AIM_SetCursor(z.width / 2, z.height / 2);
    seenMenu = MENU_GetCurrent();
    AIM_PlaceOnMenuItem(0);
    AIMS_Publish();
}

void AIM_MenuClosed() {
    AimState& s = S();
    if (AIMS_InReplay()) return;
    // The click that closed the menu must not reach the match as a press.
    s.releaseMask = 3;
    AIM_UpdateActivity();
    AIMS_SetOutputs(0, AIM_NO_DIRECTION);
    s.value = -1;
    s.captured = -1;
    s.selected = -1;
    s.trackedItem = -1;
    seenMenu = nullptr;
    AIM_SetCursor(s.savedCursor.x, s.savedCursor.y);
    s.anchor = s.savedAnchor;
    s.holdOrigin = s.savedHold;
    const int32_t st = AIM_GetState();
    // A throw or pickoff choice cut off by the menu is not resumed; the state goes back to the one
    // it would return to.
    if (st == AIM_THROW_LEFT || st == AIM_THROW_RIGHT || st == AIM_PICKOFF) AIM_SetState(AIMS_Return());
    AIM_UpdateForPlayState(0);
    AIMS_Publish();
}

void AIM_PlaceOnMenuItem(int pick) {
    AimState& s = S();
    const InGameMenu* menu = MENU_GetCurrent();
    if (menu == nullptr) {
        s.trackedItem = -1;
        return;
    }
    int32_t x = 0, y = 0, w = 0, h = 0;
    MENU_Layout(&x, &y, &w, &h);
    // An index outside the menu puts the cursor on the first row but tracks no item.
    const int32_t current = menu->current >= 0 && menu->current < menu->count ? menu->current : -1;
    const int32_t row = current >= 0 ? rowOfItem(menu, current) : 0;
    // Aims at the middle of the row: with y 100, padding 4, line height 16 and row 2 the cursor
    // goes to 144, which menuPointer turns back into row 2.
    AIM_SetCursor(x + (w + 2 * HUD_Padding()) / 2,
                  y + HUD_Padding() + row * HUD_Metrics.lineHeight + HUD_Metrics.lineHeight / 2);
    s.trackedItem = current;
    if (pick && current >= 0) {
        s.value = current;
        AIMS_Publish();
    }
}

void AIM_MenuStep() {
    AimState& s = S();
    s.anchor = {s.cursorX, s.cursorY};
    if (AIMS_SettleButtons()) return;
    AIMS_SetOutputs(0, AIM_NO_DIRECTION);
    const InGameMenu* menu = MENU_GetCurrent();
    // Until the menu has taken the last pick, neither hot spots nor rows are looked at, so a
    // second pick cannot overwrite it.
    if (pickPending(menu)) return;
    if (MENU_IsTextEntryActive() || MENU_State.chatOpen) return;
    if (!MENU_IsOwnerLocal() && MENU_IsOwnerOnly()) return;
    if (AIM_ProcessHotspots() == 2 || menu == nullptr) return;
    if (menu != seenMenu) {
        seenMenu = menu;
        s.trackedItem = -1;
        AIM_PlaceOnMenuItem(0);
    }
    // The menu's current item changed by some means other than the pointer, so the cursor follows
    // it.
    if (s.trackedItem >= 0 && currentItem(menu) != s.trackedItem) {
        AIM_PlaceOnMenuItem(0);
        return;
    }
    if (MENU_IsHidden()) return;
    menuPointer(menu);
}

void AIM_ReplayStep() {
    AimState& s = S();
    s.anchor = {s.cursorX, s.cursorY};
    if (AIMS_SettleButtons()) return;
    // Hot spots answer only when the menu's owner is local; the anchor and button settling go on
    // regardless.
    if (MENU_IsOwnerLocal()) AIM_ProcessHotspots();
}
