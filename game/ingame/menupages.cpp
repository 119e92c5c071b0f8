// The pages under the pause menu that read keys themselves: replay saving with name entry,
// the chat box, the controller page and the resolution list.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/broadcast/sfx.h"
#include "game/ingame/aim.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/menupause.h"
#include "game/ingame/pad.h"
#include "game/ingame/padquery.h"
#include "game/league/savefiles.h"
#include "game/league/settings.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/netplay/chat.h"
#include "game/render/scene.h"
#include "game/render/scenedetail.h"
#include "game/render/uniform.h"
#include "game/render/stadtex.h"
#include "game/shell/joycfg.h"
#include "game/shell/vmode.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/pc/inittmr.h"

// Serves the pause menu pages that need more than moving a cursor: typing a replay name or a chat
// line, assigning pads to sides, and switching the screen mode. Open routines prepare their page
// when first is set, and input routines then act on keys call by call. The replay pages share
// MENU_Slots, where chosen counts over all slots and texts holds just the visible window. The
// controller page edits a working copy of the sides, which reaches the match state when the page
// is left.
MenuReplaySlots MENU_Slots = {};

namespace {

constexpr int32_t kReplayKind = 5;
// At this scroll the window ends on the last slot, so names[scroll + i] stays inside the array.
constexpr int32_t kMaxScroll = MENU_REPLAY_SLOTS - MENU_VISIBLE_SLOTS;
constexpr int32_t kNameMax = 29;
// Tabs cannot be typed into a name, so no typed name can be mistaken for this marker.
constexpr char kEmptySlot[] = "\tEmpty Slot\t";
constexpr uint32_t kKeyEscape = 27, kKeyBackspace = 8, kKeyEnter = 13, kKeyTab = 9;

bool netGame() { return MATCH_state.networkGame != 0; }

// Ends name entry; both ways out of MENU_ReplayNameInput must pass through here, or textEntry
// would stay set.
void toGameInput() {
    MENU_State.textEntry = 0;
    JOYCFG_ClearOwner();
    JOYCFG_SetInputMode(2);
}

char* chosenText() {
    const int32_t i = MENU_Slots.chosen - MENU_Slots.scroll;
    return i >= 0 && i < MENU_VISIBLE_SLOTS ? MENU_Slots.texts[i] : nullptr;
}

// Takes off a single underscore, so one typed by the player survives: "a_" is shown as "a__" and
// comes back as "a_". Each call must therefore match one appendCursor.
void removeCursor(char* text) {
    const size_t n = std::strlen(text);
    if (n > 0 && text[n - 1] == '_') text[n - 1] = 0;
}

void appendCursor(char* text) {
    const size_t n = std::strlen(text);
    // Two bytes are written, the cursor and the terminator, hence the test on n + 1.
    if (n + 1 < MENU_SLOT_TEXT) text[n] = '_', text[n + 1] = 0;
}

// Adds a typed key to the name when it fits in characters and in drawn width.
void typeKey(char* name, uint32_t key) {
    // Expects the name without its cursor, which would otherwise be counted and end up in the
    // middle of the text.
    const size_t n = std::strlen(name);
    if (key == kKeyBackspace) {
        if (n > 0) name[n - 1] = 0;
        return;
    }
    if (key < 32 || key > 127 || key == kKeyTab || n >= kNameMax) return;
    char wider[MENU_SLOT_TEXT + 1];
    std::snprintf(wider, sizeof wider, "%s%c", name, static_cast<char>(key));
    // The longer name is measured before it is accepted, so a refused letter leaves the name as it
    // was.
    if (HUD_TextWidth(wider) >= MENU_ReplayNameWidthLimit(VMODE_Screen.width)) return;
    name[n] = static_cast<char>(key), name[n + 1] = 0;
}

}  // namespace

// ---- replay save and name pages -----------------------------------------------------

int32_t MENU_ReplayNameWidthLimit(int32_t screenWidth) {
    // Each bound belongs to the next step up: a width of 639 gives 100, and 640 gives 130.
    if (screenWidth < 512) return 85;
    if (screenWidth < 640) return 100;
    if (screenWidth < 1024) return 130;
    if (screenWidth < 1280) return 200;
    return 270;
}

void MENU_ReadReplaySlots() {
    // Zeroed first, so an entry the index does not fill has an empty name and shows as an empty
    // slot.
    SaveIndexEntry entries[MENU_REPLAY_SLOTS] = {};
    SAVE_ReadIndex(kReplayKind, entries, MENU_REPLAY_SLOTS);
    for (int32_t i = 0; i < MENU_REPLAY_SLOTS; ++i)
        std::snprintf(MENU_Slots.names[i], sizeof MENU_Slots.names[i], "%.31s", entries[i].name);
    MENU_FillReplaySlotTexts();
}

// Rewrites every visible line from the stored names, which also wipes a half-typed name or cursor.
void MENU_FillReplaySlotTexts() {
    for (int32_t i = 0; i < MENU_VISIBLE_SLOTS; ++i) {
        const char* name = MENU_Slots.names[MENU_Slots.scroll + i];
        std::snprintf(MENU_Slots.texts[i], MENU_SLOT_TEXT, "%s", name[0] ? name : kEmptySlot);
    }
}

void MENU_ReplaySaveUpdate(int first) {
    if (first) {
        MENU_ReadReplaySlots();
        KEY_flush();
    }
    InGameMenu* page = MENU_ReplaySavePage();
    // Item 0 is the title, so slots start at item 1. Item 3 at scroll 5 is slot 7, shown to the
    // player as 8.
    MENU_Slots.chosen = page->current + MENU_Slots.scroll - 1;
    // The title is overwritten in place, so its text must point to a writable buffer of at least
    // 32 bytes.
    std::snprintf(const_cast<char*>(page->items[0].text), 32, "REPLAY SAVE ( %d )", MENU_Slots.chosen + 1);
}

// Moves the window when the cursor pushes against its top or bottom line. Other keys give 1; at
// either end of the list the key is used up without scroll or sound. The new chosen slot is worked
// out later by MENU_ReplaySaveUpdate.
int MENU_ReplaySaveInput(uint32_t pressed) {
    const int32_t current = MENU_ReplaySavePage()->current;
    const int32_t before = MENU_Slots.scroll;
    if (pressed == MENU_KEY_DOWN && current >= 10) {
        if (MENU_Slots.scroll < kMaxScroll) ++MENU_Slots.scroll, SFX_Command(MENU_SOUND_MOVE);
    } else if (pressed == MENU_KEY_UP && current <= 1) {
        if (MENU_Slots.scroll >= 1) --MENU_Slots.scroll, SFX_Command(MENU_SOUND_MOVE);
    } else {
        return 1;
    }
    if (MENU_Slots.scroll != before) MENU_FillReplaySlotTexts();
    return -1;
}

void MENU_ReplayNameOpen(int first) {
    if (!first) return;
    // Set even when the menu's owner is on another machine; the typing set-up below is for a local
    // owner.
    MENU_State.textEntry = 1;
    // The reverse of the sum in MENU_ReplaySaveUpdate: slot 7 at scroll 5 puts the cursor on item
    // 3.
    MENU_ReplayNamePage()->current = static_cast<int8_t>(MENU_Slots.chosen - MENU_Slots.scroll + 1);
    if (!MENU_IsOwnerLocal()) return;
    JOYCFG_SetOwnerReplaySave();
    JOYCFG_SetInputMode(2);
    char* text = chosenText();
    if (text == nullptr) return;
    // An empty slot starts with a blank name, while an existing name is kept for editing.
    if (std::strcmp(text, kEmptySlot) == 0) text[0] = 0;
    // The cursor also makes the text non-empty, without which MENU_ReplayNameInput would ignore
    // all typing.
    appendCursor(text);
    // Drops the keys pressed before the page opened, so they do not land in the name.
    KEY_flush();
}

int MENU_ReplayNameInput(uint32_t pressed) {
    const bool local = MENU_IsOwnerLocal() != 0;
    if (pressed == MENU_KEY_ESC || (!local && pressed == MENU_KEY_ENTER)) {
        // Reading the index again throws away the typed text.
        if (pressed == MENU_KEY_ESC) MENU_ReadReplaySlots();
        toGameInput();
        return 0;
    }
    char* text = chosenText();
    if (!local || text == nullptr || text[0] == 0) return -1;
    const uint32_t key = KEY_get() & 0xFF;
    // The cursor is lifted before the name is saved or changed, and put back below if the page
    // stays open.
    removeCursor(text);
    if (key == kKeyEnter) {
        SFX_Command(MENU_SOUND_SELECT);
        const int32_t result = SAVE_WriteReplaySlot(MENU_Slots.chosen, text);
        // After a zero result the page stays open with the name intact for another try, except in
        // a network game, which moves on either way.
        if (result != 0 || netGame()) {
            MENU_ReadReplaySlots();
            toGameInput();
            return 0;
        }
    } else if (key != 0) {
        typeKey(text, key);
    }
    appendCursor(text);
    KEY_flush();
    return -1;
}

// ---- chat box -----------------------------------------------------------------------

namespace {

constexpr int32_t kChatMax = 63;
char chatLine[kChatMax + 1];
uint32_t chatBlinkTime = 0;
bool chatCursorOn = false;

// Enter sends a line only if it has text, and clears it in either case. A letter is added at 62
// characters at most, making 63 and the terminator, which fills chatLine exactly.
void chatKey(uint32_t key) {
    const size_t n = std::strlen(chatLine);
    if (key == kKeyBackspace) {
        if (n > 0) chatLine[n - 1] = 0;
    } else if (key == kKeyEnter) {
        if (n > 0) CHAT_SendText(chatLine);
        chatLine[0] = 0;
    } else if (key >= 32 && key <= 127 && n <= 62) {
        char wider[kChatMax + 2];
        std::snprintf(wider, sizeof wider, "%s%c", chatLine, static_cast<char>(key));
        // The line may be half a screen wide but stays under 320: a screen of 512 gives 256, one
        // of 800 gives 320 rather than 400.
        const int32_t half = VMODE_Screen.width / 2;
        if (HUD_TextWidth(wider) < (half > 320 ? 320 : half))
            chatLine[n] = static_cast<char>(key), chatLine[n + 1] = 0;
    }
}

}  // namespace

// Gives the live buffer, so its contents change as the player types.
const char* MENU_ChatLine() { return chatLine; }

void MENU_ChatOpen(int first) {
    if (!first) return;
    chatLine[0] = 0;
    // Zero is already past, so the first draw flips the cursor and starts the blink timing.
    chatBlinkTime = 0;
    MENU_State.chatOpen = 1;
    MENU_State.textEntry = 1;
    JOYCFG_SetOwnerChat();
    KEY_flush();
}

int MENU_ChatInput(uint32_t) {
    // Takes up to 11 waiting keys per call, so fast typing is not held to one letter at a time.
    for (int32_t i = 0; i < 11; ++i) {
        const uint32_t key = KEY_get() & 0xFF;
        // Escape merely ends the reading here; closing the box is decided by the owner's menu key
        // below.
        if (key == 0 || key == kKeyEscape) break;
        if (key != kKeyTab) chatKey(key);
    }
    if (MENU_GetOwnerPressed() == MENU_KEY_ESC) {
        MENU_CloseAll();
        MENU_State.chatOpen = 0;
        return -1;
    }
    return 1;
}

void MENU_ChatDraw() {
    const uint32_t now = TIMER_ticks();
    if (now >= chatBlinkTime) {
        chatCursorOn = !chatCursorOn;
        // Half of the timer's ticks per second, so the cursor changes twice a second.
        chatBlinkTime = now + TIMERHZ.load() / 2;
    }
    const int32_t L = HUD_Metrics.lineHeight, p = HUD_Padding();
    // Twelve text lines between the paddings: the title takes the first and the typed line the
    // last.
    const int32_t w = VMODE_Screen.width * 2 / 3, h = 12 * L + 2 * p;
    const int32_t x = (VMODE_Screen.width - w) / 2, y = (VMODE_Screen.height - h) / 2;
    HUD_DrawBox(x, y, w, h, 1);
    HUD_SetTextColour(HUD_WHITE);
    HUD_DrawTextCentred("Chat Box", x + w / 2, y + p);
    char line[96];
    std::snprintf(line, sizeof line, "%s%s%c", "SEND: ", chatLine, chatCursorOn ? '_' : ' ');
    HUD_DrawText(line, x + p, y + p + 11 * L);
}

// ---- controller page ----------------------------------------------------------------

namespace {

constexpr int32_t kMovingPads = 5;
// Sides 0 and 1 are the teams; this third value also picks the middle column when the page is
// drawn.
constexpr uint8_t kComputer = 2;

uint8_t otherSide(uint8_t side) { return side == 0 ? 1 : 0; }

// One step of pad p toward side 0 (right) or side 1 (left); past the computer column it stays.
void movePad(int32_t p, bool right) {
    uint8_t* side = MENU_State.workingSide;
    const uint8_t toward = right ? 0 : 1, away = otherSide(toward);
    // Changing teams takes two steps, from 1 to 2 and then from 2 to 0. Other pads are rebalanced
    // only on arrival at a team.
    if (side[p] == kComputer)
        side[p] = toward, MENU_ControllerRebalance(p, toward), SFX_Command(MENU_SOUND_MOVE);
    else if (side[p] == away)
        side[p] = kComputer, SFX_Command(MENU_SOUND_MOVE);
}

// Works in separate passes because a change affects everyone on that team. If one pad leaves side
// 1, each pad that was or will be on side 1 gives up its player, moved or not, before players are
// handed out again.
void applySides() {
    SFX_Command(MENU_SOUND_SELECT);
    bool changed[2] = {false, false};
    for (int32_t p = 0; p < MENU_PADS; ++p) {
        const uint8_t before = MATCH_state.padSides[p], after = MENU_State.workingSide[p];
        if (before == after) continue;
        if (before < 2) changed[before] = true;
        if (after < 2) changed[after] = true;
    }
    // Needs the finished changed flags and the old sides, so it can be merged neither with the
    // loop above nor with the copy below.
    for (int32_t p = 0; p < MENU_PADS; ++p) {
        const uint8_t before = MATCH_state.padSides[p], after = MENU_State.workingSide[p];
        if ((before < 2 && changed[before]) || (after < 2 && changed[after])) PAD_ReleaseSlotPlayer(p);
    }
    for (int32_t p = 0; p < MENU_PADS; ++p) MATCH_state.padSides[p] = MENU_State.workingSide[p];
    PAD_AssignBatterAndFielders();
}

// A side whose human control no longer matches the match start is marked for good.
void markControlChanged() {
    for (int32_t side = 0; side < 2; ++side) {
        const uint8_t noHuman = MATCH_IsSideHuman(side) ? 0 : 1;
        // Set here but never cleared, so putting the pads back later does not remove the mark.
        if (noHuman != MATCH_state.noHuman[side]) MATCH_state.controlChanged[side] = 1;
    }
}

}  // namespace

void MENU_ControllerPageOpen(int first) {
    if (!first) return;
    for (int32_t p = 0; p < MENU_PADS; ++p) {
        const uint8_t side = MATCH_state.padSides[p];
        // Anything but a team becomes the computer, which keeps the working values within 0 to 2.
        MENU_State.workingSide[p] = side < 2 ? side : kComputer;
    }
}

// Leaves pad p alone on side s. Another pad found there goes to the opposite side if no third pad
// holds it, otherwise to the computer. With two such pads, the first crosses over and the second,
// now finding it there, goes to the computer.
void MENU_ControllerRebalance(int32_t p, int32_t s) {
    uint8_t* side = MENU_State.workingSide;
    const uint8_t other = otherSide(static_cast<uint8_t>(s));
    for (int32_t q = 0; q < MENU_PADS; ++q) {
        if (q == p || side[q] != s) continue;
        bool third = false;
        for (int32_t r = 0; r < MENU_PADS; ++r)
            if (r != p && r != q && side[r] == other) third = true;
        side[q] = third ? kComputer : other;
    }
}

int MENU_ControllerPageInput(uint32_t) {
    JOYCFG_SetInputMode(1);
    for (int32_t p = 0; p < kMovingPads; ++p) {
        const bool inUse = PAD_IsSlotInUse(p) != 0;
        uint32_t keys = inUse ? MENU_State.pressed[p] : 0;
        // In a network game each pad may still move itself, but closing the page is left to the
        // owner's pad.
        if (netGame() && p != MENU_State.ownerPad) keys &= ~(MENU_KEY_ESC | MENU_KEY_DEL);
        if (keys == MENU_KEY_RIGHT || keys == MENU_KEY_LEFT) movePad(p, keys == MENU_KEY_RIGHT);
        if (keys != MENU_KEY_ESC && keys != MENU_KEY_DEL) continue;
        // Both keys apply the changes; neither cancels them. Escape then closes all menus, delete
        // just this page.
        applySides();
        if (keys == MENU_KEY_ESC)
            MENU_CloseAll();
        else
            MENU_Pop();
        // Comes after applySides, so that the comparison is made with the new sides in force.
        markControlChanged();
        return -1;
    }
    return -1;
}

namespace {

constexpr int32_t kAnyDirection = 1024, kArrowRight = 0x100, kArrowLeft = 0x300;

// An arrow glyph that moves pad p: the mouse's own arrows give its pad the direction, the
// other pads' arrows (not in a network game) move them through the click routine.
void padArrow(int32_t p, const char* glyph, int32_t direction, int32_t x, int32_t y) {
    HUD_DrawText(glyph, x, y);
    const int32_t w = HUD_TextWidth(glyph), L = HUD_Metrics.lineHeight;
    if (PAD_GetDeviceType(p) == 4) {
        AIM_AddHotspot(0, direction, x, y, w, L, 1, AIM_SPOT_PRESS);
    } else if (!netGame()) {
        const int32_t spot = AIM_AddHotspot(0, direction, x, y, w, L, 1, AIM_SPOT_PRESS);
        AIM_SetHotspotCallback(spot, MENU_ControllerPageClick);
        // MENU_ControllerPageClick reads this back to know which pad to move.
        AIM_SetHotspotData(spot, p);
    }
}

// The right arrow unless the pad is on side 0, the left arrow unless it is on side 1, either
// side of the pad's icon.
void drawPadArrows(int32_t p, uint8_t side, int32_t cx, int32_t y, int32_t iconWidth) {
    const int32_t gap = 2 * HUD_Padding();
    if (side != 0) padArrow(p, "\x87", kArrowRight, cx + iconWidth / 2 + gap, y);
    // The glyph's own width is taken off too, so both arrows keep the same gap from the icon.
    if (side != 1) padArrow(p, "\x86", kArrowLeft, cx - iconWidth / 2 - gap - HUD_TextWidth("\x86"), y);
}

constexpr int32_t kKeyboardIcon = UNIFORM_PT_PADICONS,
                  kJoystickIcon = kKeyboardIcon + UNIFORM_PT_PADICON_VARIANTS,
                  kMouseIcon = kJoystickIcon + UNIFORM_PT_PADICON_VARIANTS;
// Indexed by device type: types 1 to 3 share the joystick picture, and type 4 is the mouse.
constexpr int32_t kDeviceIcons[5] = {kKeyboardIcon, kJoystickIcon, kJoystickIcon, kJoystickIcon, kMouseIcon};
constexpr uint32_t kPadColours[UNIFORM_PT_PADICON_VARIANTS] = {0xFFFFFF50, 0xFFAA0000, 0xFFAA0000, 0xFF0000AA,
                                                               0xFF00AA00};

// The pad's colour setting picks both its line's colour and its picture's variant.
int32_t padVariant(int32_t p) { return std::min(PAD_GetConfigNibble(p), UNIFORM_PT_PADICON_VARIANTS - 1); }

int32_t padIcon(int32_t p) {
    const int32_t type = PAD_GetDeviceType(p);
    // A type outside the table falls back to the joystick picture. The variants of a picture
    // follow one another, so the variant is simply added.
    return (type >= 0 && type < 5 ? kDeviceIcons[type] : kJoystickIcon) + padVariant(p);
}

// Mouse pads are left out while the offence plays from the defensive view.
bool padListed(int32_t p) {
    if (!PAD_IsSlotInUse(p)) return false;
    return !(PAD_GetDeviceType(p) == 4 && SETTINGS_block.cameraView[1] == 3);
}

// The visitors' panel over the left column, the home team's over the right one.
void drawTeamPanels(const int32_t* columns, int32_t top) {
    for (int32_t side = 0; side < 2; ++side)
        HUD_DrawPanelShape(side, columns[side] - HUD_PanelShapeWidth(side) / 2, top);
}

void drawPadRow(int32_t p, int32_t x, int32_t w, int32_t ry, const int32_t* columns) {
    HUD_FillRect(x + 8, ry, w - 16, 2, kPadColours[padVariant(p)]);
    // Guards the columns array, which has three entries.
    const uint8_t side = MENU_State.workingSide[p] < 3 ? MENU_State.workingSide[p] : kComputer;
    const int32_t icon = padIcon(p), iw = HUD_ShapeWidth(icon), ih = HUD_ShapeHeight(icon);
    // The coloured line is 2 high, so ry + 1 is its middle, and the icon is centred there.
    HUD_DrawShape(icon, columns[side] - iw / 2, ry + 1 - ih / 2);
    if (PAD_IsLocal(p)) drawPadArrows(p, side, columns[side], ry + 1 - HUD_Metrics.lineHeight / 2, iw);
}

}  // namespace

void MENU_ControllerPageDraw() {
    const int32_t w = VMODE_Screen.width * 2 / 3, h = VMODE_Screen.height * 2 / 3;
    const int32_t x = (VMODE_Screen.width - w) / 2, y = (VMODE_Screen.height - h) / 2;
    HUD_DrawBox(x, y, w, h, 1);
    // In order of side value: side 0 on the right, side 1 on the left, the computer in the middle.
    // On a screen 1200 wide the box starts at 200 and is 800 wide, giving 866, 333 and 600.
    const int32_t columns[3] = {x + w * 5 / 6, x + w / 6, x + w / 2};
    drawTeamPanels(columns, y + HUD_Padding());
    int32_t pads = 0;
    // Counted ahead of drawing because the spacing depends on the total.
    for (int32_t p = 0; p < 4; ++p) pads += padListed(p) ? 1 : 0;
    if (pads == 0) return;
    HUD_SetTextColour(HUD_WHITE);
    HUD_DrawTextCentred("CPU", columns[kComputer], y + HUD_Padding());
    int32_t row = 0;
    for (int32_t p = 0; p < 4; ++p) {
        if (!padListed(p)) continue;
        ++row;
        // Spreads the rows evenly without touching the box edges: two pads in a height of 400 sit
        // at 133 and 266.
        drawPadRow(p, x, w, y + row * h / (pads + 1), columns);
    }
    // After the arrows, which lie inside the box: a click elsewhere in the box is swallowed,
    // one outside it acts as ESC.
    AIM_AddHotspot(0, kAnyDirection, x, y, w, h, 1, AIM_SPOT_PRESS | AIM_SPOT_NO_OUTLINE);
    AIM_AddHotspot(MENU_KEY_ESC, kAnyDirection, 0, 0, VMODE_Screen.width, VMODE_Screen.height, 1,
                   AIM_SPOT_PRESS);
}

int MENU_ControllerPageClick(AimHotspot* spot, int, int) {
    if (spot == nullptr) return 0;
    const int32_t cx = AIM_GetCursorX(), cy = AIM_GetCursorY();
    const bool inside =
        cx >= spot->x && cx < spot->x + spot->width && cy >= spot->y && cy < spot->y + spot->height;
    // Only buttons this hotspot accepts count as a click.
    const int32_t down = AIM_MouseButtons() & spot->buttons;
    if (inside && down) {
        movePad(spot->data, spot->direction == kArrowRight);
        AIM_SetReleaseMask(static_cast<uint32_t>(down));
    }
    // Gives 1 for a cursor inside the spot even when no button was down and no pad moved.
    return inside ? 1 : 0;
}

// ---- resolution list ----------------------------------------------------------------

void MENU_ResolutionListOpen(int first) {
    // Starts the list on the item of the mode now in use.
    if (first) MENU_ResolutionList()->current = static_cast<int8_t>(VMODE_CurrentMenuItem());
}

void MENU_ResolutionConfirmOpen(int first) {
    if (first) MENU_ResolutionWarning()->current = 2;
}

void MENU_ApplyResolution() {
    // The click that chose the mode is let go first, the mouse read every 10 timer ticks.
    while (AIM_MouseButtons() != 0 && TIMERHZ.load() != 0) {
        AIM_UpdateCursor();
        // Asked again after the update, so there is no further wait once the button is up.
        if (AIM_MouseButtons() != 0) TIMER_wait(10);
    }
    // With the owner on another machine the screen mode stays as it is, but the page still closes
    // and the screen is repainted.
    if (MENU_IsOwnerLocal()) {
        // List items count from 1 and modes from 0, so item 3 is mode 2.
        const int32_t mode = MENU_ResolutionList()->current - 1;
        DTEX_flush();
        VMODE_SwitchTo(mode);
        // Must follow the switch, as VMODE_Screen would otherwise still give the old size.
        HUD_SetScreenSize(VMODE_Screen.width, VMODE_Screen.height);
        SCENE_ReserveTextureSlots();
    }
    SCENE_FullRepaint = 1;
    SCENE_ForgetScreen();
    MENU_Pop();
}
