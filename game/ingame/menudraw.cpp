// The menu box, its items, the key-hint bar and the help panel, over the 3D frame.
#include <cstdio>
#include <cstring>

#include "game/ingame/aim.h"
#include "game/ingame/hudboard.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/hudmeter.h"
#include "game/ingame/menu.h"
#include "game/ingame/menupause.h"
#include "game/match/matchstate.h"
#include "game/shell/lang.h"
#include "game/shell/vmode.h"

namespace {

// Indexed by the lowest bit of the row number, so the two shades alternate line by line.
constexpr uint32_t kSliderEmpty[2] = {0xFFB52001, 0xFFDA4F18};
constexpr uint32_t kSliderFull[2] = {0xFFBD9018, 0xFFE5BC4E};

// Null for a disabled item, which the callers skip. Labels do pass, since they are drawn.
const MenuItem* shownItem(const InGameMenu* m, int32_t i) {
    const MenuItem& item = m->items[i];
    return (item.kindWord & MENU_ITEM_DISABLED) ? nullptr : &item;
}

int32_t floorScaled(float units, float scale) { return static_cast<int32_t>(units * scale); }

struct Box {
    int32_t x, y, w, h;
};

Box layout() {
    Box b{};
    MENU_Layout(&b.x, &b.y, &b.w, &b.h);
    return b;
}

// The bar starts at 60% of the box width and stops short of the right side. With b.w = 400 and a
// padding of 8 it is 400 - 8 - 12 - 240 = 140 pixels wide.
void drawSlider(const MenuNumber* n, const Box& b, int32_t y, bool current) {
    const int32_t L = HUD_Metrics.lineHeight;
    const int32_t left = b.x + b.w * 6 / 10;
    const int32_t width = b.x + b.w - HUD_Padding() - 12 - left;
    // Four pixels less than a text line keeps the sliders of neighbouring rows apart.
    const int32_t height = L > 4 ? L - 4 : L;
    // Two pixels go to the frame, so anything narrower has no inside to fill.
    if (width <= 2) return;
    const int32_t range = n->maximum - n->minimum;
    const int32_t value = MENU_NumberValue(n);
    // In a 140-pixel bar the inside is 138, so 50 in a range of 0 to 100 fills 69. An empty range
    // gives an empty bar instead of a division by zero, and the 64-bit product leaves room for
    // large values.
    const int32_t filled =
        range > 0 ? static_cast<int32_t>(static_cast<int64_t>(value - n->minimum) * (width - 2) / range) : 0;
    // The whole rectangle gets the frame colour, and the rows below cover all but a one-pixel
    // edge.
    HUD_FillRect(left, y, width, height, current ? HUD_WHITE : HUD_BLACK);
    for (int32_t row = 1; row < height - 1; ++row) {
        HUD_FillRect(left + 1, y + row, width - 2, 1, kSliderEmpty[row & 1]);
        if (filled > 0) HUD_FillRect(left + 1, y + row, filled, 1, kSliderFull[row & 1]);
    }
}

void drawItem(const MenuItem& item, const Box& b, int32_t y, bool current) {
    HUD_SetTextColourExact(current ? HUD_PALE_YELLOW : HUD_WHITE);
    const char* text = item.text != nullptr ? item.text : "";
    switch (item.kindWord & 0xFF) {
    case MENU_NUMBER: {
        const auto* n = static_cast<const MenuNumber*>(item.data);
        HUD_DrawText(text, b.x + 12, y);
        if (n->flags & MENU_NUMBER_SLIDER) {
            drawSlider(n, b, y, current);
        } else {
            char value[32];
            MENU_FormatNumber(value, sizeof value, MENU_NumberValue(n), n->flags);
            HUD_DrawText(value, b.x + b.w * 3 / 4, y);
        }
        break;
    }
    case MENU_CHOICE: {
        auto* c = static_cast<MenuChoice*>(item.data);
        // A choice without a value table is read again at each draw, so a change made elsewhere
        // shows at once. One with a table relies on the index set by MENU_Push and the choice
        // keys.
        if (c->values == nullptr && c->variable != nullptr) c->current = *c->variable;
        HUD_DrawText(text, b.x + 12, y);
        // An index outside the list draws the caption alone.
        if (c->texts != nullptr && c->current >= 0 && c->current < c->count)
            HUD_DrawText(c->texts[c->current], b.x + b.w * 6 / 10, y);
        break;
    }
    default: HUD_DrawTextCentred(text, b.x + b.w / 2, y); break;
    }
}

// Takes the menu's place in the middle of the screen, with keys on the left and descriptions on
// the right. In a network game only the owner's machine shows it. Five lines of height 16 make a
// box of 5 * 16 + 12 = 92.
void drawHelpPanel(const MenuHelpPanel* panel) {
    if (MATCH_state.networkGame && !MENU_IsOwnerLocal()) return;
    const int32_t L = HUD_Metrics.lineHeight;
    const int32_t w = floorScaled(280.0f, HUD_Metrics.xScale) + 12;
    const int32_t h = panel->count * L + 12;
    const int32_t x = (VMODE_Screen.width - w) / 2, y = (VMODE_Screen.height - h) / 2;
    HUD_DrawBox(x, y, w, h, 1);
    HUD_SetTextColour(HUD_WHITE);
    for (int32_t i = 0; i < panel->count; ++i) {
        const MenuHelpLine& line = panel->lines[i];
        HUD_DrawText(line.glyph, x + 12, y + 6 + i * L);
        HUD_DrawTextRight(line.description, x + w - 12, y + 6 + i * L);
    }
}

// One part of the hint bar: a key and its action, whose text gives the key while the left
// button is pressed on it (key 0: no target).
struct BarPart {
    const char* key;
    char action[88];
    int32_t value;
};

constexpr int32_t kAnyDirection = 1024;

int32_t partWidth(const BarPart& part) { return HUD_TextWidth(part.key) + HUD_TextWidth(part.action); }

// The action text lights up under the cursor; otherwise the part is one white text.
void drawPart(const BarPart& part, int32_t x, int32_t y, uint32_t colour) {
    // The longest key text here has 8 characters and keyPart limits the action to 80, so both fit
    // with the terminator.
    char whole[96];
    std::snprintf(whole, sizeof whole, "%s%s", part.key, part.action);
    if (part.value == 0) {
        HUD_SetTextColourExact(colour);
        HUD_DrawText(whole, x, y);
        return;
    }
    const int32_t ax = x + HUD_TextWidth(part.key);
    // The target covers just the action text and is added anew with each draw. It has to exist
    // before the cursor can be tested against it to choose the colour.
    const int32_t spot = AIM_AddHotspot(part.value, kAnyDirection, ax, y, HUD_TextWidth(part.action),
                                        HUD_Metrics.lineHeight, 1, AIM_SPOT_PRESS);
    if (!AIM_HotspotUnderCursor(spot)) {
        HUD_SetTextColourExact(colour);
        HUD_DrawText(whole, x, y);
        return;
    }
    HUD_SetTextColourExact(colour);
    HUD_DrawText(part.key, x, y);
    HUD_SetTextColourExact(HUD_PALE_YELLOW);
    HUD_DrawText(part.action, ax, y);
}

// One bar of key and action texts, centred, with twice the frame margin between parts; on
// the controller page the ENTER part is black and no target.
void drawBar(BarPart* parts, int32_t count, bool blackEnter) {
    const int32_t gap = 2 * HUD_Padding();
    int32_t total = 0;
    // The gap counts between parts but not after the last. Parts of 100 and 60 with a padding of 8
    // total 176 and start at x = 232 on a 640-wide screen.
    for (int32_t i = 0; i < count; ++i) total += partWidth(parts[i]) + (i + 1 < count ? gap : 0);
    const int32_t L = HUD_Metrics.lineHeight;
    int32_t x = (VMODE_Screen.width - total) / 2;
    // Puts the bottom of the box one text line above the screen's lower edge, the same place as in
    // drawTextEntryBar.
    const int32_t y = VMODE_Screen.height - 2 * L - HUD_Padding();
    HUD_DrawBox(x - HUD_Padding(), y - HUD_Padding(), total + 2 * HUD_Padding(), L + 2 * HUD_Padding(), 1);
    for (int32_t i = 0; i < count; ++i) {
        const bool black = blackEnter && i == 2;
        // The key value must be cleared before the part is drawn, since zero is what keeps
        // drawPart from adding a target.
        if (black) parts[i].value = 0;
        drawPart(parts[i], x, y, black ? HUD_BLACK : HUD_WHITE);
        x += partWidth(parts[i]) + gap;
    }
}

void drawTextEntryBar() {
    const char* text = "ESC - Cancel    ENTER - Save";
    const int32_t L = HUD_Metrics.lineHeight, p = HUD_Padding();
    const int32_t w = HUD_TextWidth(text) + 2 * p, h = L + 2 * p;
    const int32_t x = (VMODE_Screen.width - w) / 2, y = VMODE_Screen.height - 2 * L - 2 * p;
    HUD_FillRect(x, y, w, h, HUD_BLACK);
    HUD_FillRect(x, y, w, 3, HUD_FRAME_GREY);
    HUD_FillRect(x, y + h - 3, w, 3, HUD_FRAME_GREY);
    HUD_FillRect(x, y, 3, h, HUD_FRAME_GREY);
    HUD_FillRect(x + w - 3, y, 3, h, HUD_FRAME_GREY);
    HUD_SetTextColour(HUD_WHITE);
    HUD_DrawText(text, x + p, y + p);
}

// Joins a fixed key name with the language table's text at index `text`, cut to 80 characters so
// it fits the action buffer.
BarPart keyPart(const char* key, int32_t text, int32_t value) {
    BarPart part{key, "", value};
    std::snprintf(part.action, sizeof part.action, "%.80s", LANG_GameTexts[text]);
    return part;
}

}  // namespace

// Computes the menu box from the current menu's shown items, so it follows items being enabled or
// disabled. Each output pointer may be null.
void MENU_Layout(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    const float sx = HUD_Metrics.xScale, sy = HUD_Metrics.yScale;
    const int32_t m = floorScaled(3.0f, sy) + floorScaled(2.0f, sx);
    const int32_t L = HUD_Metrics.lineHeight;
    int32_t noValue = 0;
    const int32_t n = MENU_CountShownItems(&noValue);
    // A page with numbers or choices gets a fixed width to hold its value column; one with plain
    // texts only is as wide as its longest text plus a margin.
    const int32_t w = noValue ? static_cast<int32_t>(static_cast<float>(MENU_WidestItemText()) + 10.0f * sx)
                              : floorScaled(339.0f, sx) + 2 * m;
    int32_t top = (VMODE_Screen.height - 2 * m - L * n) / 2;
    // Highest position allowed for the box. At scale 1 with 16-pixel lines this is 24 + 48 + 12 +
    // 10 + 2 = 96: on a 480-line screen five rows start at 195, while twenty would start at 75 and
    // are moved down to 96.
    const int32_t lowest = 3 * L / 2 + 3 * L + 4 * floorScaled(3.0f, sy) + 5 * floorScaled(2.0f, sx) + 2;
    if (top < lowest) top = lowest;
    if (x) *x = (VMODE_Screen.width - w) / 2 - m;
    if (y) *y = top;
    if (width) *width = w;
    if (height) *height = L * n + 2 * m;
}

// `noValueItems` receives a flag, not a count: 1 if no shown item is a number or choice, which is
// also the result without a menu.
int32_t MENU_CountShownItems(int32_t* noValueItems) {
    const InGameMenu* m = MENU_GetCurrent();
    int32_t count = 0;
    bool values = false;
    for (int32_t i = 0; m != nullptr && i < m->count; ++i) {
        const MenuItem* item = shownItem(m, i);
        if (item == nullptr) continue;
        ++count;
        const uint32_t kind = item->kindWord & 0xFF;
        if (kind == MENU_NUMBER || kind == MENU_CHOICE) values = true;
    }
    if (noValueItems) *noValueItems = values ? 0 : 1;
    return count;
}

// Measures disabled items as well; MENU_WidestItemText leaves those out itself.
int32_t MENU_ItemTextWidth(int32_t n) {
    const InGameMenu* m = MENU_GetCurrent();
    if (m == nullptr || n < 0 || n >= m->count || m->items[n].text == nullptr) return 0;
    return HUD_TextWidth(m->items[n].text);
}

int32_t MENU_WidestItemText() {
    const InGameMenu* m = MENU_GetCurrent();
    int32_t widest = 0;
    for (int32_t i = 0; m != nullptr && i < m->count; ++i)
        if (shownItem(m, i) != nullptr && MENU_ItemTextWidth(i) > widest) widest = MENU_ItemTextWidth(i);
    return widest;
}

// The match's scoreboards and the wind stay in view behind the pause menu.
static void drawPauseBackdrop() {
    if (!MATCH_state.contest) HUD_DrawLineScore();
    HUD_DrawScoreBox();
    HUD_DrawWind();
}

void MENU_DrawItems() {
    const InGameMenu* m = MENU_GetCurrent();
    if (m == nullptr || MENU_CountShownItems(nullptr) == 0) return;
    if (m == MENU_PauseMenu()) drawPauseBackdrop();
    const Box b = layout();
    // The layout width lacks the side padding, so it is added here, while the height already
    // includes its margins. The dirty rectangle must match the box.
    HUD_DrawBox(b.x, b.y, b.w + 2 * HUD_Padding(), b.h, 1);
    HUD_MarkDirtyRect(b.x, b.y, b.w + 2 * HUD_Padding(), b.h);
    int32_t y = b.y + HUD_Padding();
    for (int32_t i = 0; i < m->count; ++i) {
        const MenuItem* item = shownItem(m, i);
        if (item == nullptr) continue;
        // No row is highlighted while justOpened is set, and a label never is.
        const bool current = i == m->current && !MENU_State.justOpened && !(item->kindWord & MENU_ITEM_LABEL);
        drawItem(*item, b, y, current);
        // Advances for shown items only, so disabled ones leave no gap and the rows match the
        // count behind the box height.
        y += HUD_Metrics.lineHeight;
    }
}

// Draws one thing at most, and the order of the tests sets the priority: help panel, replay, chat
// or networked controller page, text entry, then the normal keys. A menu without a help panel gets
// no bar in any state.
void MENU_DrawHintBar(const MenuHelpPanel* panel) {
    if (panel == nullptr) return;
    // Only the value 1 stands for the help panel; other hidden values go on to the tests below.
    if (MENU_State.hiddenInReplay == 1) {
        drawHelpPanel(panel);
        return;
    }
    if (MATCH_state.replayShown != 0) {
        if (!MENU_IsOwnerLocal()) return;
        BarPart tab = keyPart("TAB - ", 227, MENU_KEY_TAB);
        drawBar(&tab, 1, false);
        return;
    }
    if (MENU_State.chatOpen || (MATCH_state.networkGame && MENU_GetCurrent() == MENU_ControllerPage())) {
        // The key value 0 makes this a plain text that cannot be clicked.
        BarPart esc = keyPart("ESC - ", 1, 0);
        drawBar(&esc, 1, false);
        return;
    }
    if (MENU_State.textEntry) {
        drawTextEntryBar();
        return;
    }
    if (!MENU_IsOwnerLocal()) return;
    // drawBar finds the ENTER part by its position, index 2, so a change of order here needs one
    // there too.
    BarPart parts[4] = {keyPart("ESC - ", 1, MENU_KEY_ESC), keyPart("DEL - ", 317, MENU_KEY_DEL),
                        keyPart("ENTER - ", 316, MENU_KEY_ENTER), keyPart("TAB - ", 227, MENU_KEY_TAB)};
    drawBar(parts, 4, MENU_GetCurrent() == MENU_ControllerPage());
}

void MENU_Draw() {
    InGameMenu* m = MENU_GetCurrent();
    if (m == nullptr) return;
    // Any hidden value suppresses the box and the page's own drawing, but the hint bar below is
    // still asked, since it draws the help panel and the replay's TAB hint.
    if (MENU_State.hiddenInReplay == 0) {
        MENU_DrawItems();
        if (m->extraDraw != nullptr) m->extraDraw();
    }
    MENU_DrawHintBar(m->helpPanel);
}
