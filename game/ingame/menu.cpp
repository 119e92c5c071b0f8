/*
 * Runs a stack of in-game menus from pad input, one tick at a time. Opening a page links it to the
 * page below, and closing it returns there or, at the bottom, resumes the match. MENU_Update
 * samples the pads, picks whose keys count, offers them to the current page's own handler and
 * falls back on MENU_Navigate, which moves the cursor, edits numbers and choices or opens pages.
 * All of this shares MENU_State, and a page can vanish during any of these steps, so the current
 * menu is tested again after them. Queued substitutions are applied when a page closes.
 */
#include "game/ingame/menu.h"

#include <cstdio>
#include <cstdlib>

#include "game/broadcast/camera.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/replay.h"
#include "game/broadcast/sfx.h"
#include "game/ingame/aim.h"
#include "game/ingame/menumgr.h"
#include "game/ingame/menupause.h"
#include "game/ingame/pad.h"
#include "game/ingame/padquery.h"
#include "game/league/settings.h"
#include "game/match/actor.h"
#include "game/match/manager.h"
#include "game/match/matchstate.h"
#include "game/league/stats.h"
#include "game/render/scenedetail.h"
#include "game/shell/joycfg.h"
#include "tolm/patch2/pc/key.h"

InGameMenuState MENU_State = {};
// Every entry must start at -1, because zeros would mean side 0 with roster index 0 going into all
// ten slots, and the first closing menu would carry that out.
MenuLineupChange MENU_PendingLineup = {-1, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}};

namespace {

// The four direction keys together: 0x10, 0x20, 0x40 and 0x80.
constexpr uint16_t kDirections = 0xF0;
constexpr int32_t kReplayCameraFree = 20;

InGameMenuState& S() { return MENU_State; }
bool netGame() { return MATCH_state.networkGame != 0; }
bool replayViewed() { return MATCH_state.replayShown != 0; }

// Keeps `open` in step with `current`. With a null menu `ownerOnly` keeps its old value, which
// does no harm since MENU_IsOwnerOnly also asks for `open` in that case.
void setCurrent(InGameMenu* menu) {
    S().current = menu;
    S().open = menu != nullptr;
    if (menu != nullptr) S().ownerOnly = menu->ownerOnly;
}

// The kind sits in the low byte and the flags far above it, so comparing the whole word would miss
// a number or choice that carries a flag.
uint32_t kindOf(const MenuItem& item) { return item.kindWord & 0xFF; }
bool shown(const MenuItem& item) { return (item.kindWord & MENU_ITEM_DISABLED) == 0; }
bool selectable(const MenuItem& item) { return shown(item) && (item.kindWord & MENU_ITEM_LABEL) == 0; }

void requestRedraw() { SCENE_FullRepaint = 1; }

// Falls back to row 0 when nothing can be selected, so the cursor stays a valid index for any menu
// that has items.
int32_t firstSelectable(const InGameMenu* menu) {
    for (int32_t i = 0; i < menu->count; ++i)
        if (selectable(menu->items[i])) return i;
    return 0;
}

// Brings the shown index in line with the game variable. With a value table the first match wins,
// and a variable that matches no entry leaves the index as it was.
void syncChoiceFromVariable(MenuChoice* c) {
    if (c->variable == nullptr) return;
    if (c->values == nullptr) {
        c->current = *c->variable;
        return;
    }
    for (int32_t i = 0; i < c->count; ++i)
        if (c->values[i] == *c->variable) {
            c->current = i;
            return;
        }
}

// Zeroing `previous` also means that a key still held down counts as newly pressed at the next
// MENU_ReadPads.
void clearPads() {
    for (int32_t p = 0; p < MENU_PADS; ++p) {
        S().pressed[p] = S().held[p] = S().previous[p] = 0;
        S().repeatPhase[p] = 0;
        S().repeatCounter[p] = 0;
    }
}

// Folds the analogue direction into the four direction bits; diagonals add nothing.
uint16_t foldDirection(uint16_t held, int32_t direction) {
    if ((held & kDirections) != 0 || direction == PAD_NO_DIRECTION) return held;
    // Adding 64 centres the eight 128-wide sectors on their headings, and the mask wraps the
    // circle of 1024. Direction 1000 gives 1064, wraps to 40 and lands in sector 0, up; 256 gives
    // 320, sector 2, right; 128 gives 192, sector 1, a diagonal.
    switch (((direction + 64) & 1023) >> 7) {
    case 0: return held | MENU_KEY_UP;
    case 2: return held | MENU_KEY_RIGHT;
    case 4: return held | MENU_KEY_DOWN;
    case 6: return held | MENU_KEY_LEFT;
    default: return held;
    }
}

// Adds repeated presses for keys in the repeat mask while they stay unchanged. It has to run after
// the fresh presses are stored, since it only adds bits to them, and before `previous` is
// overwritten, since it compares against the last tick.
void autoRepeat(int32_t p, uint16_t held) {
    InGameMenuState& s = S();
    const uint32_t mask = s.repeatMask;
    // Holding both of these buttons restarts the count each tick, so nothing repeats meanwhile.
    const bool bothStops = (held & 0x4) && (held & 0x8);
    if ((held & mask) == (s.previous[p] & mask) && !bothStops) {
        ++s.repeatCounter[p];
    } else {
        s.repeatCounter[p] = 0;
        s.repeatPhase[p] = 0;
    }
    // The first repeat comes on the 16th unchanged tick after the press, and later ones every 9
    // ticks. Any change in the masked keys goes back to the long delay.
    if ((s.repeatCounter[p] > 15 && s.repeatPhase[p] == 0) ||
        (s.repeatCounter[p] > 8 && s.repeatPhase[p] == 1)) {
        s.pressed[p] = static_cast<uint16_t>(s.pressed[p] | (held & mask));
        s.repeatCounter[p] = 0;
        s.repeatPhase[p] = 1;
    }
}

// The value is taken from the pad even when no menu is open, before the checks, and a negative one
// means no pick. The manager's menu handles its rows itself; elsewhere the value is a row index.
void mousePick(int32_t p) {
    const int32_t value = PAD_TakeMouseValue(p);
    InGameMenu* menu = S().current;
    if (menu == nullptr || value < 0) return;
    if (menu == MENU_ManagerMenu()) {
        MENU_MgrPickRow(value);
        return;
    }
    if (value != menu->current && value < menu->count) {
        SFX_Command(MENU_SOUND_MOVE);
        menu->current = static_cast<int8_t>(value);
    }
}

uint32_t anyPads(const uint16_t* masks) {
    uint32_t all = 0;
    for (int32_t p = 0; p < MENU_PADS; ++p) all |= masks[p];
    return all;
}

// Decides whose keys count. In a network game only the owner's pad does, and an invalid owner
// gives no keys. A replay viewed locally listens to all pads, and otherwise the owner is heard
// alone only while its pad has a side.
uint32_t ownerMask(const uint16_t* masks) {
    const int32_t owner = S().ownerPad;
    const bool ownerValid = owner >= 0 && owner < MENU_PADS;
    if (replayViewed() && !netGame()) return anyPads(masks);
    if (netGame()) return ownerValid ? masks[owner] : 0;
    return ownerValid && PAD_HasSide(owner) ? masks[owner] : anyPads(masks);
}

// Moves to the next selectable row, wrapping at both ends. The loop is bounded by the row count:
// with four rows, none selectable, starting on 1 it visits 2, 3, 0 and ends on 1 again.
void step(InGameMenu* menu, int32_t direction) {
    int32_t i = menu->current;
    for (int32_t n = 0; n < menu->count; ++n) {
        i += direction;
        if (i >= menu->count) i = 0;
        if (i < 0) i = menu->count - 1;
        if (selectable(menu->items[i])) break;
    }
    menu->current = static_cast<int8_t>(i);
}

// A number may share its 32-bit word with another one. The halves are read as signed: a word of
// 0xFFFE0005 gives 5 for the low half and -2 for the high half.
int32_t readValue(const MenuNumber* n) {
    const int32_t word = *n->variable;
    if (n->flags & MENU_NUMBER_LOW16) return static_cast<int16_t>(word & 0xFFFF);
    if (n->flags & MENU_NUMBER_HIGH16) return static_cast<int16_t>(static_cast<uint32_t>(word) >> 16);
    return word;
}

// Replaces just the number's own half and keeps the other. Writing 7 to the low half of 0xFFFE0005
// gives 0xFFFE0007.
void writeValue(MenuNumber* n, int32_t value) {
    const uint32_t word = static_cast<uint32_t>(*n->variable);
    const uint32_t low = static_cast<uint32_t>(value) & 0xFFFF;
    if (n->flags & MENU_NUMBER_LOW16)
        *n->variable = static_cast<int32_t>((word & 0xFFFF0000u) | low);
    else if (n->flags & MENU_NUMBER_HIGH16)
        *n->variable = static_cast<int32_t>((word & 0xFFFFu) | (low << 16));
    else
        *n->variable = value;
}

// The variable receives the table entry when there is a value table, else the index itself, the
// reverse of syncChoiceFromVariable.
void writeChoice(MenuChoice* c) {
    if (c->variable != nullptr) *c->variable = c->values != nullptr ? c->values[c->current] : c->current;
}

}  // namespace

// ---- queries ------------------------------------------------------------------------

InGameMenu* MENU_GetCurrent() { return S().current; }
int MENU_IsOpen() { return S().open; }
int32_t MENU_GetOwnerPad() { return S().ownerPad; }
int MENU_IsOwnerLocal() { return PAD_IsLocal(S().ownerPad); }
// With no current menu the answer comes from the stored flag, which covers a menu that
// MENU_SetOpen only makes look open.
int MENU_IsOwnerOnly() {
    if (S().current != nullptr) return S().current->ownerOnly;
    return S().open && S().ownerOnly;
}
uint32_t MENU_HeldKeys() { return S().heldKeys; }

// Opening leaves `current` alone, so other code can see an open menu while there is no page to
// update.
void MENU_SetOpen(int open, int32_t ownerPad, int ownerOnly) {
    if (!open) S().current = nullptr;
    S().open = open != 0;
    S().ownerPad = ownerPad;
    S().ownerOnly = ownerOnly != 0;
}

void MENU_SetHidden(int32_t flag) { S().hiddenInReplay = static_cast<uint8_t>(flag); }
int32_t MENU_IsHidden() { return S().hiddenInReplay; }
void MENU_ToggleHidden() { S().hiddenInReplay = S().hiddenInReplay ? 0 : 1; }
int MENU_HiddenInReplayView() {
    return CAMERA_State.replayTarget == kReplayCameraFree && S().hiddenInReplay != 0;
}
int MENU_IsTextEntryActive() { return S().textEntry; }
void MENU_SetRepeatMask(int32_t mask) { S().repeatMask = static_cast<uint32_t>(mask); }

// Passing -1 disables every item; an index outside the menu changes nothing.
void MENU_DisableItem(InGameMenu* menu, int32_t n) {
    for (int32_t i = 0; i < menu->count; ++i)
        if (n == -1 || n == i) menu->items[i].kindWord |= MENU_ITEM_DISABLED;
}

void MENU_EnableItem(InGameMenu* menu, int32_t n) {
    for (int32_t i = 0; i < menu->count; ++i)
        if (n == -1 || n == i) menu->items[i].kindWord &= ~MENU_ITEM_DISABLED;
}

int MENU_IsItemShown(int32_t n) {
    const InGameMenu* m = S().current;
    return m != nullptr && n >= 0 && n < m->count && shown(m->items[n]);
}

int MENU_IsItemSelectable(int32_t n) {
    const InGameMenu* m = S().current;
    return m != nullptr && n >= 0 && n < m->count && selectable(m->items[n]);
}

// ---- the stack ----------------------------------------------------------------------

void MENU_Push(InGameMenu* menu) {
    JOYCFG_SetInputMode(2);
    // The link is stored in the menu record itself, so a menu can be on the stack only once at a
    // time. Pushing it again would overwrite the way back.
    menu->previous = S().current;
    setCurrent(menu);
    menu->current = static_cast<int8_t>(firstSelectable(menu));
    // Choices are read from their variables now, as the game may have changed them since the page
    // was last shown.
    for (int32_t i = 0; i < menu->count; ++i)
        if (kindOf(menu->items[i]) == MENU_CHOICE && menu->items[i].data != nullptr)
            syncChoiceFromVariable(static_cast<MenuChoice*>(menu->items[i].data));
}

// Swaps the page without touching its `previous` link or its cursor, so a later pop follows
// whatever link the new menu already holds.
void MENU_Replace(InGameMenu* menu) {
    JOYCFG_SetInputMode(2);
    setCurrent(menu);
}

// Goes back one page, or closes everything from the bottom page. Either way the waiting
// substitutions are applied.
void MENU_Pop() {
    S().hiddenInReplay = 0;
    InGameMenu* previous = S().current != nullptr ? S().current->previous : nullptr;
    if (previous == nullptr) {
        MENU_CloseAll();
    } else {
        setCurrent(previous);
        MENU_ApplyPendingLineup();
    }
    requestRedraw();
}

// Ends the menu session and lets the match run again. It can be called from inside a page handler
// or MENU_Navigate, so callers must expect the current menu to be null afterwards.
void MENU_CloseAll() {
    requestRedraw();
    S().hiddenInReplay = 0;
    setCurrent(nullptr);
    // The resume call and the closing sound are left out in run state 4 and during an instant
    // replay.
    if (MATCH_state.runByte != 4 && !S().instantReplay) {
        GAMEAUDIO_OnResume();
        SFX_Command(MENU_SOUND_CLOSE);
    }
    // Anyone asking for pressed keys later in this tick now gets none, so the key that closed the
    // menu is not acted on twice.
    clearPads();
    S().menuOpened = 0;
    MATCH_state.paused = 0;
    if (!replayViewed()) REPLAY_ForgetLiveState();
    MENU_ApplyPendingLineup();
    AIM_MenuClosed();
    JOYCFG_ClearOwner();
    JOYCFG_SetInputMode(2);
    KEY_flush();
}

// ---- line-up changes ----------------------------------------------------------------

void MENU_ResetPendingLineup() {
    MENU_PendingLineup.side = -1;
    for (int32_t& s : MENU_PendingLineup.slots) s = -1;
}

// Carries out the queued substitutions and then empties the queue, so that the repeated calls from
// closing menus apply each change once. A side other than 0 or 1 means there is nothing to do.
void MENU_ApplyPendingLineup() {
    const int32_t side = MENU_PendingLineup.side;
    if (side == 0 || side == 1) {
        for (int32_t slot = 0; slot < MENU_LINEUP_SLOTS; ++slot) {
            const int32_t index = MENU_PendingLineup.slots[slot];
            if (index < 0 || index >= 25) continue;
            PlayerActor& actor = MATCH_state.actors[side * MENU_LINEUP_SLOTS + slot];
            // Records count from 1 with 25 per side, so record 29 is side 1, roster index 3: 28 %
            // 25 = 3. This must be read before the record is replaced below; -1 stands for an
            // actor without one.
            const int32_t previous = actor.record > 0 ? static_cast<int32_t>(actor.record - 1) % 25 : -1;
            // Only the slot bits change; the actor's other flags are kept.
            actor.flags =
                (actor.flags & ~ACTOR_SLOT_MASK) | (static_cast<uint32_t>(index) << ACTOR_SLOT_SHIFT);
            actor.record = static_cast<uint32_t>(side * 25 + index + 1);
            ACTOR_SetSpeedClass(&actor);
            if (SETTINGS_block.matchRunning) STATS_MarkAppeared(&actor, nullptr);
            MANAGER_PutInSubstitute(side, slot, previous);
        }
    }
    MENU_ResetPendingLineup();
}

// ---- input --------------------------------------------------------------------------

void MENU_ReadPads() {
    InGameMenuState& s = S();
    for (int32_t p = 0; p < MENU_PADS; ++p) {
        const uint16_t held = foldDirection(PAD_GetHeldButtons(p), PAD_GetDirection(p));
        // Keys down now that were up at the last sample.
        s.pressed[p] = static_cast<uint16_t>(held & ~s.previous[p]);
        autoRepeat(p, held);
        s.held[p] = held;
        s.previous[p] = held;
        mousePick(p);
    }
}

uint32_t MENU_GetOwnerHeld() { return ownerMask(S().held); }
uint32_t MENU_GetOwnerPressed() { return ownerMask(S().pressed); }

// Lets whichever pad is in use take over the menu. A pad with a side, found by the second loop,
// wins over one without, and within a loop the lowest number wins. When no key is held the owner
// stays as it was; a network game never changes it here.
void MENU_ReadSharedInput(uint32_t* held, uint32_t* pressed) {
    InGameMenuState& s = S();
    if (netGame()) {
        *held = MENU_GetOwnerHeld();
        *pressed = MENU_GetOwnerPressed();
        return;
    }
    int32_t chosen = -1;
    for (int32_t p = 0; p < MENU_PADS; ++p)
        if (PAD_IsSlotInUse(p) && !PAD_HasSide(p) && s.held[p] != 0) {
            chosen = p;
            break;
        }
    for (int32_t p = 0; p < 5; ++p)
        if (PAD_HasSide(p) && s.held[p] != 0) {
            chosen = p;
            break;
        }
    if (chosen < 0) {
        *held = 0;
        *pressed = 0;
        return;
    }
    s.ownerPad = chosen;
    *held = s.held[chosen];
    *pressed = s.pressed[chosen];
}

// ---- update -------------------------------------------------------------------------

namespace {

// The hidden menu only answers the keys that bring it back or close everything.
void hiddenKeys(uint32_t pressed) {
    if (pressed == MENU_KEY_DEL || pressed == MENU_KEY_TAB) {
        SFX_Command(MENU_SOUND_SELECT);
        S().hiddenInReplay = 0;
    } else if (pressed == MENU_KEY_ESC) {
        SFX_Command(MENU_SOUND_SELECT);
        if (S().hiddenInReplay == 1)
            S().hiddenInReplay = 0;
        else
            MENU_CloseAll();
    }
}

}  // namespace

// One tick of the menu system. The pads are read even with no menu open, so `previous` stays
// current and heldKeys can still be reported.
void MENU_Update() {
    InGameMenuState& s = S();
    // A pause request that was put off is repeated once no menu is in the way.
    if (s.pendingPause && s.current == nullptr) MENU_OpenPause(-1);
    if (s.current != nullptr && s.current->ownerOnly) JOYCFG_SetInputMode(2);
    MENU_ReadPads();
    if (replayViewed()) MENU_UpdateReplayButtons();
    if (s.current == nullptr) {
        s.textEntry = 0;
        s.heldKeys = MENU_GetOwnerHeld();
        return;
    }
    uint32_t held = 0, pressed = 0;
    if (s.current->ownerOnly) {
        held = MENU_GetOwnerHeld();
        pressed = MENU_GetOwnerPressed();
    } else {
        MENU_ReadSharedInput(&held, &pressed);
    }
    s.heldKeys = held;
    if (s.hiddenInReplay) {
        hiddenKeys(pressed);
        s.justOpened = 0;
        return;
    }
    int result = 1;
    // TAB is taken here before the page sees it. During text entry it does nothing, yet the result
    // of -1 still keeps it from both the page handler and the navigation.
    if (s.current->helpPanel != nullptr && pressed == MENU_KEY_TAB) {
        if (!s.textEntry) {
            SFX_Command(MENU_SOUND_SELECT);
            s.hiddenInReplay = 1;
        }
        result = -1;
    } else {
        result = s.current->inputHandler != nullptr ? s.current->inputHandler(pressed) : 1;
        // The handler may have closed all menus itself, in which case there is nothing left to
        // pop.
        if (s.current == nullptr) {
            s.justOpened = 0;
            return;
        }
        if (result == 0) MENU_Pop();
    }
    if (s.current == nullptr) {
        s.justOpened = 0;
        return;
    }
    if (s.current->count > 0 && result == 1) MENU_Navigate(pressed, held);
    // After a pop or a push this is already the new page's handler. The flag passed tells it that
    // this is its first tick, and it is cleared right after.
    if (s.current != nullptr && s.current->updateHandler != nullptr) s.current->updateHandler(s.justOpened);
    s.justOpened = 0;
}

// ---- default navigation -------------------------------------------------------------

namespace {

// After a volume step the player hears the new level.
void volumePreview(const MenuItem& item) {
    if (kindOf(item) != MENU_NUMBER || !MENU_IsVolumeItem(&item)) return;
    const int32_t value = MENU_NumberValue(static_cast<const MenuNumber*>(item.data));
    SFX_PlayEffectRaw(26, static_cast<int32_t>((static_cast<int64_t>(value) * 127 + 32768) / 65536));
}

void stepValue(MenuItem& item, bool up, uint32_t held) {
    // Steps are small unless one of the two BIG keys is held along with the direction.
    const bool small = (held & (MENU_KEY_BIG1 | MENU_KEY_BIG2)) == 0;
    if (kindOf(item) == MENU_NUMBER) {
        SFX_Command(MENU_SOUND_MOVE);
        auto* n = static_cast<MenuNumber*>(item.data);
        if (up)
            MENU_NumberIncrease(n, small);
        else
            MENU_NumberDecrease(n, small);
        volumePreview(item);
    } else if (kindOf(item) == MENU_CHOICE) {
        SFX_Command(MENU_SOUND_MOVE);
        auto* c = static_cast<MenuChoice*>(item.data);
        if (up)
            MENU_ChoiceNext(c);
        else
            MENU_ChoicePrevious(c);
    }
}

void selectItem(MenuItem& item, bool tab) {
    switch (kindOf(item)) {
    case MENU_SUBMENU:
        SFX_Command(MENU_SOUND_SELECT);
        // justOpened is set after the push so that MENU_Update, later in the same tick, passes it
        // to the new page's update handler.
        MENU_Push(static_cast<InGameMenu*>(item.data));
        S().justOpened = 1;
        break;
    case MENU_ACTION:
        SFX_Command(MENU_SOUND_SELECT);
        if (item.handler != nullptr) item.handler();
        break;
    case MENU_NUMBER:
        SFX_Command(MENU_SOUND_MOVE);
        // On a number TAB jumps to the middle of the range and ENTER to its maximum.
        if (tab)
            MENU_NumberCentre(static_cast<MenuNumber*>(item.data));
        else
            MENU_NumberToMaximum(static_cast<MenuNumber*>(item.data));
        break;
    case MENU_CHOICE:
        SFX_Command(MENU_SOUND_MOVE);
        MENU_ChoiceNext(static_cast<MenuChoice*>(item.data));
        break;
    default: break;
    }
}

}  // namespace

// Default keys for a page. Each case needs an exact match, so several keys pressed together are
// ignored. During text entry only up, down and ESC still work; the others are left to the typing.
void MENU_Navigate(uint32_t pressed, uint32_t held) {
    InGameMenu* menu = S().current;
    if (menu == nullptr || menu->count == 0) return;
    MenuItem& item = menu->items[menu->current];
    const bool typing = S().textEntry != 0;
    // Volumes belong to each machine, so a remote owner's left and right must not change them
    // here.
    if (netGame() && !MENU_IsOwnerLocal() && MENU_IsVolumeItem(&item) &&
        (pressed == MENU_KEY_RIGHT || pressed == MENU_KEY_LEFT || pressed == 0x8000 || pressed == 0x2000))
        return;
    switch (pressed) {
    case MENU_KEY_DOWN:
        SFX_Command(MENU_SOUND_MOVE);
        step(menu, 1);
        break;
    case MENU_KEY_UP:
        SFX_Command(MENU_SOUND_MOVE);
        step(menu, -1);
        break;
    case MENU_KEY_DEL:
        if (typing) break;
        SFX_Command(MENU_SOUND_SELECT);
        MENU_Pop();
        break;
    case MENU_KEY_ESC:
        SFX_Command(MENU_SOUND_SELECT);
        MENU_CloseAll();
        break;
    case MENU_KEY_RIGHT:
    case MENU_KEY_LEFT:
        if (!typing) stepValue(item, pressed == MENU_KEY_RIGHT, held);
        break;
    case MENU_KEY_TAB:
        if (typing) break;
        if (menu->helpPanel != nullptr) {
            SFX_Command(MENU_SOUND_SELECT);
            S().hiddenInReplay = 1;
        } else {
            selectItem(item, true);
        }
        break;
    case MENU_KEY_ENTER:
        if (!typing) selectItem(item, false);
        break;
    default: break;
    }
}

// ---- numbers and choices ------------------------------------------------------------

int32_t MENU_NumberValue(const MenuNumber* number) { return readValue(number); }

// The sum is made in 64 bits so it cannot wrap before it is limited: 60000 plus a step of 10000
// with a maximum of 65536 stores 65536. For a half-word number the limits must fit a signed 16-bit
// value, or it reads back wrongly.
void MENU_NumberIncrease(MenuNumber* n, int small) {
    const int64_t v = static_cast<int64_t>(readValue(n)) + (small ? n->smallStep : n->bigStep);
    writeValue(n, v > n->maximum ? n->maximum : static_cast<int32_t>(v));
}

void MENU_NumberDecrease(MenuNumber* n, int small) {
    const int64_t v = static_cast<int64_t>(readValue(n)) - (small ? n->smallStep : n->bigStep);
    writeValue(n, v < n->minimum ? n->minimum : static_cast<int32_t>(v));
}

void MENU_NumberCentre(MenuNumber* n) {
    // The division drops the fraction towards zero, so a range of -5 to 2 centres on -1.
    writeValue(n, static_cast<int32_t>((static_cast<int64_t>(n->maximum) + n->minimum) / 2));
}

void MENU_NumberToMaximum(MenuNumber* n) { writeValue(n, n->maximum); }

void MENU_ChoiceNext(MenuChoice* c) {
    // An empty choice has no valid index, so neither the index nor the variable is touched.
    if (c->count <= 0) return;
    c->current = c->current + 1 >= c->count ? 0 : c->current + 1;
    writeChoice(c);
}

void MENU_ChoicePrevious(MenuChoice* c) {
    if (c->count <= 0) return;
    // Wraps to the end: with three entries, going back from 0 gives 2.
    c->current = c->current - 1 < 0 ? c->count - 1 : c->current - 1;
    writeChoice(c);
}

namespace {

// 16.16 fraction digits, rounded to nearest.
int32_t fraction16(uint32_t magnitude) {
    return static_cast<int32_t>(((magnitude & 0xFFFFu) * 100000u + 32768u) / 65536u);
}

}  // namespace

void MENU_FormatNumber(char* out, int32_t size, int32_t value, uint32_t flags) {
    const char sign = value < 0 ? '-' : ' ';
    // Negating as unsigned also works for the lowest 32-bit value, which has no positive signed
    // counterpart.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // The low half of the flags picks the format, and the high half holds the storage and slider
    // flags.
    switch (flags & 0xFFFF) {
    case 1:
        std::snprintf(out, size, "%c%d.%05d", sign, static_cast<int32_t>(magnitude >> 16),
                      fraction16(magnitude));
        break;
    // Sixteenths with two rounded decimals: 40 gives 40 / 16 = 2 and (8 * 100 + 8) / 16 = 50,
    // printed as 2.50 after the sign column.
    case 2:
        std::snprintf(out, size, "%c%d.%02d", sign, static_cast<int32_t>(magnitude / 16),
                      static_cast<int32_t>(((magnitude & 15) * 100 + 8) / 16));
        break;
    case 3:
        magnitude = static_cast<uint32_t>(static_cast<uint64_t>(magnitude) * 100);
        std::snprintf(out, size, "%c%d.%05d%%", sign, static_cast<int32_t>(magnitude >> 16),
                      fraction16(magnitude));
        break;
    default: std::snprintf(out, size, "%6d", value); break;
    }
}

// ---- layout -------------------------------------------------------------------------

int MENU_PointInRect(int32_t x, int32_t y, int32_t w, int32_t h, int32_t px, int32_t py) {
    // The left and top edges are outside and the right and bottom ones inside: x = 10 with w = 5
    // accepts 11 to 15.
    return x < px && px <= x + w && y < py && py <= y + h;
}
