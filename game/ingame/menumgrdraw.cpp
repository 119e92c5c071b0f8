// The manager menu's drawing: the band with its header tabs, the list rows, the player
// panels, the help panel of each page, and the list geometry the mouse picks rows with.
#include <cstdio>

#include "game/broadcast/sfx.h"
#include "game/ingame/aim.h"
#include "game/ingame/huddraw.h"
#include "game/ingame/menu.h"
#include "game/ingame/menumgr.h"
#include "game/ingame/menupause.h"
#include "game/league/settings.h"
#include "game/match/managerutil.h"
#include "game/shell/lang.h"
#include "game/shell/vmode.h"

using namespace mgr;

namespace {

// Draws the manager menu as a band centred on the screen: the list in the left half, one or two
// player panels in the right half and the tabs just above. Both the drawing and the mouse
// functions take their layout from band() and their rows from MENU_MgrListedRows, so a pointer
// position maps to the row painted there. Drawing changes neither page nor cursor, but it
// registers the hotspots that stand for keys. The help panel is one shared buffer that drawing
// does not refresh; MENU_MgrSetHelpPanel has to be called again whenever page, side or owner
// changes.
constexpr uint32_t kRowBlue = 0xFF0000AA;
// One line of column headings plus the ten list rows.
constexpr int32_t kBandLines = 11;
// The arrows register a hotspot with key 0 and a direction; the tabs and labels register a key
// with kAnyDirection.
constexpr int32_t kAnyDirection = 1024, kDirectionLeft = 0x300, kDirectionRight = 0x100;
// Title 0 is left free to mean "no title", for which drawPanel draws the side's panel shape.
constexpr int32_t kTitleReplace = 1, kTitleSwap = 2, kTitleDoubleSwitch = 3, kTitlePinchHit = 4,
                  kTitleWith = 5;

const char* T(int32_t n) { return LANG_GameTexts[n]; }
MenuManagerState& S() { return MENU_Mgr; }

// ---- help panels ----

const char kEsc[] = "\x84", kDel[] = "\x85", kUpDown[] = "\x89\x88", kSides[] = "\x86\x87", kTab[] = "\x80",
           kBack[] = "\x84\x85";

MenuHelpLine line(const char* glyph, const char* text) { return {glyph, glyph, "", text}; }

// The line-up page for the owner's own team while it is fielding fills all ten lines, so one more
// line there needs a larger value.
constexpr int32_t kHelpLines = 10;
MenuHelpLine helpLines[kHelpLines];
// The menu record keeps a pointer to this panel, so panel and lines have static storage and are
// rewritten in place.
MenuHelpPanel helpPanel{0, helpLines};

// Lines beyond the limit are dropped silently.
void add(const char* glyph, int32_t text) {
    if (helpPanel.count < kHelpLines) helpLines[helpPanel.count++] = line(glyph, T(text));
}

void pauseKeys() {
    add(kEsc, 1);
    add(kDel, 225);
    add(kUpDown, 226);
}

void lineupHelp() {
    const bool own = MENU_MgrIsOwnTeam() != 0;
    pauseKeys();
    add(kSides, 321);
    add("2", 322);
    add("3", 324);
    // "D" is listed only while the owner's team is in the field, "S" whenever the team shown is
    // the owner's.
    if (own && !MENU_MgrSideIsBatting()) add("D", 330);
    if (own) add("S", 329);
    add("A", 328);
}

void substituteHelp(bool pitcherSlot) {
    add("S", 329);
    if (pitcherSlot) add("D", 326);
    add(kBack, 36);
    add(kUpDown, 226);
    add(kSides, 321);
    add("2", 322);
}

void fillHelp() {
    // add() appends, so the count must go back to zero before each refill.
    helpPanel.count = 0;
    switch (MENU_MgrPage()) {
    case MGR_PAGE_LINEUP: lineupHelp(); break;
    case MGR_PAGE_SWAP:
        add("S", 330);
        add(kBack, 36);
        add(kUpDown, 226);
        add(kSides, 321);
        add("2", 322);
        break;
    // The "D" line appears only when the row being replaced holds the pitcher's slot.
    case MGR_PAGE_SUBSTITUTE: substituteHelp(MENU_MgrOrderSlot(S().firstRow) == 1); break;
    case MGR_PAGE_ROSTER:
        pauseKeys();
        add(kSides, 321);
        add("2", 322);
        add("3", 324);
        add("A", 325);
        if (MENU_MgrIsOwnTeam()) add("D", 326);
        break;
    default: substituteHelp(false); break;
    }
    // Added last, so it closes the list on each page.
    add(kTab, 227);
}

// ---- geometry ----

struct Band {
    // L is the height of a text line and m the padding inside the band.
    int32_t x, y, w, h, L, m;
};

// With a line height of 10 and a padding of 4 the band is 11 * 10 + 8 = 118 high, and on a screen
// 480 high it starts at y 181.
Band band() {
    Band b{};
    b.L = HUD_Metrics.lineHeight;
    b.m = HUD_Padding();
    b.h = kBandLines * b.L + 2 * b.m;
    b.x = HUD_ScaleX(16.0f);
    b.w = VMODE_Screen.width - 2 * b.x;
    b.y = (VMODE_Screen.height - b.h) / 2;
    return b;
}

// The first line inside the padding belongs to the column headings.
int32_t listTop(const Band& b) { return b.y + b.m + b.L; }
int32_t listWidth(const Band& b) { return b.w / 2; }

// ---- header ----

int32_t tab(const char* text, int32_t x, int32_t y, int32_t key, bool hotspot) {
    const int32_t w = HUD_TextWidth(text);
    uint32_t colour = HUD_WHITE;
    // Plain titles register no hotspot and stay white; the hover colour needs the index that
    // AIM_AddHotspot returns.
    if (hotspot) {
        const int32_t spot = AIM_AddHotspot(key, kAnyDirection, x, y, w, HUD_Metrics.lineHeight, 1, 0);
        if (AIM_HotspotUnderCursor(spot)) colour = HUD_PALE_YELLOW;
    }
    HUD_SetTextColourExact(colour);
    HUD_DrawText(text, x, y);
    // Returns where the next tab starts, two paddings after this text.
    return x + w + 2 * HUD_Padding();
}

void drawHeader(const Band& b) {
    const int32_t page = MENU_MgrPage();
    // The tabs sit one line and one padding above the band, outside the box, which is why
    // MENU_MgrDraw marks that strip dirty separately.
    const int32_t y = b.y - b.L - b.m;
    int32_t x = b.x + b.m;
    if (page == MGR_PAGE_SUBSTITUTE || page == MGR_PAGE_OTHER_FIELDER || page == MGR_PAGE_NEW_PITCHER) {
        const char* title = page == MGR_PAGE_SUBSTITUTE      ? "Substitute"
                            : page == MGR_PAGE_OTHER_FIELDER ? "Other Fielder"
                                                             : "New Pitcher";
        tab(title, x, y, 0, false);
    } else if (MENU_MgrIsOwnTeam() && S().newPitcherNeeded) {
        // The notice takes the place of both tabs, so neither can be clicked while it shows.
        tab("New Pitcher Needed", x, y, 0, false);
    } else {
        // The swap page shows the same labels without hotspots, matching MENU_MgrInput, which
        // takes these two keys only on the line-up and roster pages.
        const bool spots = page != MGR_PAGE_SWAP;
        x = tab(MENU_MgrIsOwnTeam() ? "Your Team" : "Opponent's Team", x, y, MGR_KEY_SIDE, spots);
        tab(page == MGR_PAGE_ROSTER ? "Full Roster" : "Lineup", x, y, MGR_KEY_ROSTER, spots);
    }
    const int32_t ly = b.y + b.m;
    HUD_SetTextColourExact(HUD_WHITE);
    HUD_DrawText(T(65), b.x + b.m, ly);
    // The offsets 48, 72 and 104 are repeated in drawRow; headings and cells line up only while
    // they stay equal.
    HUD_DrawText(T(150), b.x + HUD_ScaleX(48.0f), ly);
    HUD_DrawText("No.", b.x + HUD_ScaleX(72.0f), ly);
    HUD_DrawText(T(24), b.x + HUD_ScaleX(104.0f), ly);
}

// ---- rows ----

bool rosterMode() {
    // Must name the same pages as rosterPage() in menumgr.cpp, or a list row would be read as the
    // wrong kind of index.
    return MENU_MgrPage() == MGR_PAGE_SUBSTITUTE || MENU_MgrPage() == MGR_PAGE_ROSTER ||
           MENU_MgrPage() == MGR_PAGE_NEW_PITCHER;
}

void drawRow(const Band& b, int32_t y, int32_t row) {
    const int32_t side = MENU_MgrSide();
    int32_t slot = -1;
    const int32_t player = MENU_MgrRowPlayer(rosterMode(), row, &slot);
    // A row without a player leaves its line empty.
    if (player < 0) return;
    const bool pitcher = is_pitcher(side, player);
    const char* position;
    if (!rosterMode())
        position =
            slot == 1 && !pitcher ? MENU_MgrPositionText(MENU_PINCH_HITTER) : MENU_MgrPositionText(slot);
    else
        position = pitcher ? MENU_MgrRoleText(side, player) : MENU_MgrPositionText(field(side, player, 10));
    char number[8];
    std::snprintf(number, sizeof number, "%d", field(side, player, 7));
    HUD_DrawText(position, b.x + b.m, y);
    // Pitchers show the throwing hand, other players the batting side.
    HUD_DrawText(pitcher ? MENU_MgrThrowsText(side, player) : MENU_MgrBatsText(side, player),
                 b.x + HUD_ScaleX(48.0f), y);
    HUD_DrawText(number, b.x + HUD_ScaleX(72.0f), y);
    HUD_DrawText(M().names[side][player], b.x + HUD_ScaleX(104.0f), y);
}

void drawRows(const Band& b) {
    int32_t rows[MGR_LIST_ROWS];
    const int32_t n = MENU_MgrListedRows(rows);
    for (int32_t i = 0; i < n; ++i) {
        // Black is the dark grey of rows the cursor cannot take.
        if (rows[i] == S().cursor)
            HUD_SetTextColourExact(HUD_PALE_YELLOW);
        else if (!MENU_MgrIsRowSelectable(rows[i]))
            HUD_SetTextColour(HUD_BLACK & 0xFF000000);
        else
            HUD_SetTextColourExact(HUD_WHITE);
        // Placed by list index, not by row number, so skipped rows leave no gaps.
        // MENU_MgrRowAtPoint reverses this sum, and drawRow uses the colour set just above.
        drawRow(b, listTop(b) + i * b.L, rows[i]);
    }
}

// ---- panels ----

const char* filterLabel() {
    switch (S().filter) {
    case 1: return T(20);
    case 2: return T(358);
    default: return SETTINGS_block.statMode == 1 ? T(356) : "'99";
    }
}

const char* titleText(int32_t title) {
    switch (title) {
    case kTitleReplace: return "Replace";
    case kTitleSwap: return "Swap";
    case kTitleDoubleSwitch: return "Double Switch";
    case kTitlePinchHit: return "Pinch Hit For";
    case kTitleWith: return "With";
    default: return "";
    }
}

void drawGroupLine(int32_t x, int32_t y, int32_t group, int32_t split) {
    const int32_t L = HUD_Metrics.lineHeight;
    char text[96];
    // Groups 0 to 2 hold statistics, which have a filter and a split; the skill and condition
    // groups have neither.
    const bool stats = group <= 2;
    HUD_SetTextColourExact(HUD_GOLD);
    if (stats) {
        const char* label = filterLabel();
        // Clicking the label stands for BIG2, the key that switches the filter.
        AIM_AddHotspot(MENU_KEY_BIG2, kAnyDirection, x, y, HUD_TextWidth(label), L, 1, 0);
        HUD_DrawText(label, x, y);
    } else if (group != 5) {
        HUD_DrawText("Skills", x, y);
    }
    int32_t gx = x + HUD_ScaleX(64.0f);
    AIM_AddHotspot(0, kDirectionLeft, gx, y, HUD_TextWidth("\x86"), L, 1, 0);
    HUD_DrawText("\x86", gx, y);
    // Each width is added as it is drawn, so the right arrow follows the group name however long
    // that is.
    gx += HUD_TextWidth("\x86");
    if (stats)
        std::snprintf(text, sizeof text, " %s (%s) ", MENU_MgrGroupName(group),
                      MENU_MgrSplitName(group, split));
    else
        std::snprintf(text, sizeof text, " %s ", MENU_MgrGroupName(group));
    if (stats) {
        const int32_t spot =
            AIM_AddHotspot(MGR_KEY_GROUP, kAnyDirection, gx, y, HUD_TextWidth(text), L, 1, 0);
        HUD_SetTextColourExact(AIM_HotspotUnderCursor(spot) ? HUD_PALE_YELLOW : HUD_GOLD);
    }
    HUD_DrawText(text, gx, y);
    gx += HUD_TextWidth(text);
    // Hovering may have left the pale yellow set, so the arrow needs its gold back.
    HUD_SetTextColourExact(HUD_GOLD);
    AIM_AddHotspot(0, kDirectionRight, gx, y, HUD_TextWidth("\x87"), L, 1, 0);
    HUD_DrawText("\x87", gx, y);
}

void drawCells(int32_t x, int32_t y, int32_t side, int32_t player) {
    const MenuMgrColumn* columns = MENU_MgrColumns(is_pitcher(side, player));
    const int32_t step = HUD_ScaleX(56.0f);
    int32_t cx = x;
    for (int32_t i = 0; i < MGR_SHOWN_COLUMNS; ++i) {
        // The index wraps at 30: starting from column 25, the view shows 25 to 29.
        const MenuMgrColumn& c = columns[(S().column + i) % MGR_COLUMNS];
        char title[MGR_CELL], value[MGR_CELL];
        // A dropped column does not advance cx, so the next one closes the gap. Blank columns
        // return true and keep their place.
        if (!MENU_MgrCell(c, side, player, title, value)) continue;
        HUD_SetTextColourExact(HUD_WHITE);
        HUD_DrawText(title, cx, y);
        HUD_DrawText(value, cx, y + HUD_Metrics.lineHeight);
        cx += step;
    }
}

void drawPanel(int32_t panel, int rosterRows, int32_t row, int32_t title) {
    const Band b = band();
    const int32_t L = b.L;
    const int32_t w = b.w / 2 - b.m;
    const int32_t x = b.x + b.w / 2 + b.m;
    // Each panel takes five lines: title or shape, name, group, column titles and values. Panel 1
    // therefore starts five lines below panel 0.
    const int32_t y = b.y + b.m + panel * 5 * L;
    const int32_t side = MENU_MgrSide();
    const int32_t player = MENU_MgrRowPlayer(rosterRows, row, nullptr);
    if (title != 0) {
        HUD_SetTextColourExact(HUD_WHITE);
        HUD_DrawText(titleText(title), x, y);
    } else {
        HUD_DrawPanelShape(side, x, y);
    }
    // With no player the title or shape stays and the rest is left out.
    if (player < 0) return;
    HUD_FillRect(x, y + L, w, L, kRowBlue);
    HUD_SetTextColourExact(HUD_WHITE);
    HUD_DrawText(M().names[side][player], x + b.m, y + L);
    // The first shown column names the group for all five, which holds because each block of five
    // columns has one group and split.
    const MenuMgrColumn& first = MENU_MgrColumns(is_pitcher(side, player))[S().column % MGR_COLUMNS];
    drawGroupLine(x, y + 2 * L, first.group, first.split);
    drawCells(x, y + 3 * L, side, player);
}

int32_t firstPanelTitle() {
    const int32_t page = MENU_MgrPage();
    if (page == MGR_PAGE_SWAP) return kTitleSwap;
    if (page == MGR_PAGE_OTHER_FIELDER || page == MGR_PAGE_NEW_PITCHER) return kTitleDoubleSwitch;
    // On the substitute page, a non-pitcher chosen for the pitcher's slot is a pinch hitter while
    // the side bats and half of a double switch while it fields. Other choices read "Replace".
    const bool pitcherSlot = MENU_MgrOrderSlot(S().firstRow) == 1;
    if (pitcherSlot && !MENU_MgrIsPitcher(S().cursor))
        return MENU_MgrSideIsBatting() ? kTitlePinchHit : kTitleDoubleSwitch;
    return kTitleReplace;
}

void drawPanels() {
    const int32_t page = MENU_MgrPage();
    if (page == MGR_PAGE_LINEUP || page == MGR_PAGE_ROSTER) {
        drawPanel(0, page == MGR_PAGE_ROSTER, S().cursor, 0);
        return;
    }
    // firstRow is a batting position on these pages, so the upper panel always reads it as a
    // line-up row. Only the lower panel follows the page, since its cursor may be a roster row.
    drawPanel(0, 0, S().firstRow, firstPanelTitle());
    drawPanel(1, rosterMode(), S().cursor, kTitleWith);
}

void drawMessage(const Band& b) {
    const char* text = T(S().message == 1 ? 147 : 148);
    HUD_SetTextColourExact(HUD_WHITE);
    HUD_DrawTextCentred(text, b.x + b.w / 2, b.y + (b.h - b.L) / 2);
}

}  // namespace

void MENU_MgrSetHelpPanel() {
    // Refilled before it is attached, so the menu record points to lines for the current page and
    // side.
    fillHelp();
    MENU_ManagerMenu()->helpPanel = &helpPanel;
}

void MENU_MgrDraw() {
    const Band b = band();
    HUD_DrawBox(b.x, b.y, b.w, b.h, 1);
    HUD_MarkDirtyRect(b.x, b.y - b.L - b.m, b.w, b.L + b.m);
    // A message replaces tabs, list and panels, so none of their hotspots are registered in that
    // pass.
    if (S().message != 0) {
        drawMessage(b);
        return;
    }
    drawHeader(b);
    drawRows(b);
    drawPanels();
}

// ---- mouse --------------------------------------------------------------------------

void MENU_MgrListRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    const Band b = band();
    // Any of the four pointers may be null when the caller does not need the value.
    if (x) *x = b.x;
    if (y) *y = listTop(b);
    if (width) *width = listWidth(b);
    // Covers ten lines even when fewer rows are listed, so a point inside it need not have a row.
    if (height) *height = MGR_LIST_ROWS * b.L;
}

int32_t MENU_MgrVisibleRowCount() {
    int32_t rows[MGR_LIST_ROWS];
    return MENU_MgrListedRows(rows);
}

int32_t MENU_MgrCursorVisibleRow() {
    int32_t rows[MGR_LIST_ROWS];
    const int32_t n = MENU_MgrListedRows(rows);
    for (int32_t i = 0; i < n; ++i)
        if (rows[i] == S().cursor) return i;
    // The cursor's row may be scrolled out or filtered from the list, which gives -1.
    return -1;
}

int32_t MENU_MgrRowAtPoint(int32_t px, int32_t py) {
    int32_t x, y, w, h;
    MENU_MgrListRect(&x, &y, &w, &h);
    // The right and bottom edges lie outside. The line height is tested here because the next line
    // divides by it.
    if (px < x || px >= x + w || py < y || py >= y + h || HUD_Metrics.lineHeight <= 0) return -1;
    // This is an index into the visible list, not a row number: 25 units below the top with a line
    // height of 10 gives 2. It can exceed the rows listed; MENU_MgrPickRow checks that.
    return (py - y) / HUD_Metrics.lineHeight;
}

void MENU_MgrCursorPoint(int32_t* px, int32_t* py) {
    int32_t x, y, w, h;
    MENU_MgrListRect(&x, &y, &w, &h);
    const int32_t row = MENU_MgrCursorVisibleRow();
    if (px) *px = x + w / 2;
    // Aims at the middle of the line: list row 3 with a line height of 10 lies 35 below the top. A
    // cursor that is not listed uses the first line.
    if (py) *py = y + (row < 0 ? 0 : row) * HUD_Metrics.lineHeight + HUD_Metrics.lineHeight / 2;
}

void MENU_MgrPickRow(int32_t visibleIndex) {
    int32_t rows[MGR_LIST_ROWS];
    const int32_t n = MENU_MgrListedRows(rows);
    // A pick may come from a peer's input frame: only a row on the list counts.
    if (visibleIndex < 0 || visibleIndex >= n || !MENU_MgrIsRowSelectable(rows[visibleIndex])) return;
    // Picking the row already under the cursor makes no sound.
    if (rows[visibleIndex] == S().cursor) return;
    SFX_Command(MENU_SOUND_MOVE);
    // No scrolling follows, unlike a key move, because a picked row is already on show.
    S().cursor = rows[visibleIndex];
}
